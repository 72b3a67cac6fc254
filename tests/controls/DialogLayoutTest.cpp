/*
 * Checks how dialog controls follow a resize. Layout works in two passes: the first records each
 * control's distances from the built size, the second places it from those distances in the
 * current size. The tests drive this through real dialogs, where controls are found by object
 * names that spell their ids, and through RecordCtrlMap and PlaceCtrlMap, which need just
 * rectangles and sizes. Expected rectangles follow from the size difference between the built and
 * the new dialog.
 */
#include "controls/DialogLayout.h"

#include "support/Printers.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace controls {
// Stands in the namespace of CtrlRect so that gtest finds it by argument-dependent lookup and
// prints readable rectangles on failure.
void PrintTo(const CtrlRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
} // namespace controls

namespace {

using namespace controls;

QRect rectOf(const QWidget& w) {
    return w.geometry();
}

// Resizes a shown dialog and lets the resize arrive.
void resizeTo(QDialog& dialog, int width, int height) {
    dialog.resize(width, height);
    QCoreApplication::processEvents();
}

// A table window as the program builds them: the list fills the dialog, the buttons stand at the top right.
class TableWindow : public QDialog {
public:
    TableWindow() {
        // Size and geometries must be set before the record pass below, since it takes its
        // distances from them.
        resize(600, 400);
        list.setObjectName(QStringLiteral("1001"));
        list.setGeometry(10, 10, 480, 380);
        filter.setObjectName(QStringLiteral("1002"));
        filter.setGeometry(500, 10, 90, 25);
        close.setObjectName(QStringLiteral("1003"));
        close.setGeometry(500, 40, 90, 25);
        // Anchors go left, top, right, bottom. With an edge on every side the list keeps its four
        // margins and so stretches.
        layout.AddCtrlMapEntry(1001, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
        // The right margin is held and the left side follows from the recorded width of 90, so the
        // button slides without stretching.
        layout.AddCtrlMapEntry(1002, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
        layout.AddCtrlMapEntry(1003, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
        // True records the built layout and false places from it; the other order would place from
        // distances not yet taken.
        layout.LayoutControls(true);
        layout.LayoutControls(false);
    }
    // Being members, the controls are destroyed before the QDialog base and leave its child list
    // in time, so it does not delete them again.
    QTableView list{this};
    QPushButton filter{QStringLiteral("Filter"), this};
    QPushButton close{QStringLiteral("Close"), this};
    DialogLayout layout{this};
};

// An editor such as the comment dialog: the text fills it, OK and Cancel stay at the bottom left.
class CommentWindow : public QDialog {
public:
    CommentWindow() {
        resize(400, 300);
        edit.setObjectName(QStringLiteral("1000"));
        edit.setGeometry(10, 10, 380, 240);
        ok.setObjectName(QStringLiteral("1"));
        ok.setGeometry(10, 260, 80, 25);
        cancel.setObjectName(QStringLiteral("2"));
        cancel.setGeometry(100, 260, 80, 25);
        layout.AddCtrlMapEntry(1000, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
        // The bottom margin is held and the top follows from the height of 25, so the button moves
        // down with the lower edge.
        layout.AddCtrlMapEntry(1, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
        layout.AddCtrlMapEntry(2, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
        layout.LayoutControls(true);
        layout.LayoutControls(false);
    }
    QPlainTextEdit edit{this};
    QPushButton ok{QStringLiteral("OK"), this};
    QPushButton cancel{QStringLiteral("Cancel"), this};
    DialogLayout layout{this};
};

TEST(DialogLayout, TableWindowGrowsItsListAndMovesItsButtonsRight) {
    TableWindow dlg;
    dlg.show();
    EXPECT_EQ(rectOf(dlg.list), QRect(10, 10, 480, 380)); // the built layout is kept as it is
    resizeTo(dlg, 700, 450);
    // The rectangles below hold for this size alone: 100 more across and 50 more down turn 480 x
    // 380 into 580 x 430.
    ASSERT_EQ(dlg.size(), QSize(700, 450));
    EXPECT_EQ(rectOf(dlg.list), QRect(10, 10, 580, 430));
    EXPECT_EQ(rectOf(dlg.filter), QRect(600, 10, 90, 25));
    EXPECT_EQ(rectOf(dlg.close), QRect(600, 40, 90, 25));
    // And back again.
    resizeTo(dlg, 600, 400);
    // Placing must not alter the recorded distances, or the controls would drift with repeated
    // resizing.
    EXPECT_EQ(rectOf(dlg.list), QRect(10, 10, 480, 380));
    EXPECT_EQ(rectOf(dlg.close), QRect(500, 40, 90, 25));
}

TEST(DialogLayout, CommentDialogKeepsOkAndCancelAtTheBottomLeft) {
    CommentWindow dlg;
    dlg.show();
    resizeTo(dlg, 500, 350);
    // From 400 x 300 to 500 x 350 the text gains 100 and 50, while the buttons just drop from 260
    // to 310.
    EXPECT_EQ(rectOf(dlg.edit), QRect(10, 10, 480, 290));
    EXPECT_EQ(rectOf(dlg.ok), QRect(10, 310, 80, 25));
    EXPECT_EQ(rectOf(dlg.cancel), QRect(100, 310, 80, 25));
}

TEST(DialogLayout, MinimumSizeHolds) {
    TableWindow dlg;
    dlg.layout.ClampMinimumSize(DialogLayout::kMinimumSize);
    dlg.show();
    resizeTo(dlg, 300, 200);
    EXPECT_EQ(dlg.size(), QSize(430, 314));
    // The dialog stops 170 narrower and 86 lower than built, so the list shrinks from 480 x 380 to
    // 310 x 294.
    EXPECT_EQ(rectOf(dlg.list), QRect(10, 10, 310, 294));
    EXPECT_EQ(rectOf(dlg.filter), QRect(330, 10, 90, 25));

    TableWindow browse;
    browse.layout.ClampMinimumSize(DialogLayout::kBrowseMinimumSize);
    browse.show();
    // A width of 500 would satisfy the first minimum of 430, but the browse minimum holds it at
    // 570.
    resizeTo(browse, 500, 200);
    EXPECT_EQ(browse.size(), QSize(570, 314));
}

TEST(DialogLayout, MapEndsWithOneTerminator) {
    DialogLayout layout;
    EXPECT_TRUE(layout.ctrlMap().empty());
    layout.AddCtrlMapEntry(1001, 1, 1, 1, 1);
    layout.AddCtrlMapEntry(1002, 2, 1, 1, 2, CTRLMAP_CENTERX);
    // Two entries plus the terminator with id 0; a map without entries has no terminator. The
    // assertion also guards the indexing below.
    ASSERT_EQ(layout.ctrlMap().size(), 3u);
    EXPECT_EQ(layout.ctrlMap()[0].controlId, 1001);
    EXPECT_EQ(layout.ctrlMap()[1].controlId, 1002);
    EXPECT_EQ(layout.ctrlMap()[1].centerFlags, CTRLMAP_CENTERX);
    EXPECT_EQ(layout.ctrlMap()[2].controlId, 0);
    // Offsets stay zero until a record pass fills them.
    EXPECT_EQ(layout.ctrlMap()[1].offsetLeft, 0);
    EXPECT_EQ(layout.ctrlMap()[1].multiplierX, 0u);
}

TEST(DialogLayout, MissingControlsAreSkipped) {
    QDialog dlg;
    dlg.resize(300, 200);
    QPushButton there(&dlg);
    there.setObjectName(QStringLiteral("1005"));
    there.setGeometry(10, 10, 50, 20);
    DialogLayout layout(&dlg);
    // A missing control must not end the pass: the entry after it is still recorded and moves from
    // 10 to 110 when the dialog grows by 100.
    layout.AddCtrlMapEntry(1004, 1, 1, 1, 1); // not in the dialog
    layout.AddCtrlMapEntry(1005, 2, 1, 1, 2);
    layout.LayoutControls(true);
    dlg.show();
    resizeTo(dlg, 400, 200);
    EXPECT_EQ(rectOf(there), QRect(110, 10, 50, 20));
}

// The pure passes: a control recorded at 'built' in a 400 x 300 client, then placed in 500 x 350.
struct PlaceCase {
    const char* name;
    CtrlMap entry;
    CtrlRect built;
    // Empty when the entry yields no position, at the built size as well as the new one.
    std::optional<CtrlRect> placed;
};

class LayoutPasses : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LayoutPasses, PlaceTheControlFromItsAnchors) {
    const PlaceCase& c = GetParam();
    // Sibling 1010 stands at (100,100)-(200,150) in both sizes.
    const SiblingRect sibling = [](int id) -> std::optional<CtrlRect> {
        if (id == 1010) return CtrlRect{100, 100, 200, 150};
        return std::nullopt;
    };
    // Recording writes offsets into the entry, and the test parameter is const, so work on a copy.
    CtrlMap entry = c.entry;
    ASSERT_TRUE(RecordCtrlMap(entry, c.built, QSize(400, 300), sibling));
    EXPECT_EQ(PlaceCtrlMap(entry, c.built, QSize(400, 300), sibling),
              c.placed ? std::optional(c.built) : std::nullopt)
        << c.name << ": the built size gives the built layout";
    EXPECT_EQ(PlaceCtrlMap(entry, c.built, QSize(500, 350), sibling), c.placed) << c.name;
}

// Anchor 1 holds an edge distance, 2 keeps the size, 4 is a ratio that needs a multiplier, and a
// value such as 1010 is the id of a sibling to stand beside.
CtrlMap anchors(int l, int t, int r, int b, int flags = 0, unsigned mx = 0, unsigned my = 0) {
    CtrlMap e;
    e.controlId = 1020;
    e.leftAnchor = l;
    e.topAnchor = t;
    e.rightAnchor = r;
    e.bottomAnchor = b;
    e.centerFlags = flags;
    e.multiplierX = mx;
    e.multiplierY = my;
    return e;
}

// Centring keeps the size around the new middle: in a width of 500 that is 250, so a control 100
// wide spans 200 to 300. Sides tied to sibling 1010 stay put because it does not move, and with
// size kept on both sides there is no edge to follow, so the built rectangle remains.
INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutPasses,
    ::testing::Values(
        PlaceCase{"fill", anchors(1, 1, 1, 1), {10, 10, 390, 290}, CtrlRect{10, 10, 490, 340}},
        PlaceCase{"top right", anchors(2, 1, 1, 2), {300, 10, 390, 35}, CtrlRect{400, 10, 490, 35}},
        PlaceCase{"bottom left", anchors(1, 2, 2, 1), {10, 260, 90, 285}, CtrlRect{10, 310, 90, 335}},
        PlaceCase{"bottom right", anchors(2, 2, 1, 1), {300, 260, 390, 285}, CtrlRect{400, 310, 490, 335}},
        PlaceCase{"fixed", anchors(1, 1, 2, 2), {20, 30, 120, 60}, CtrlRect{20, 30, 120, 60}},
        PlaceCase{"centred across",
                  anchors(1, 1, 1, 2, CTRLMAP_CENTERX),
                  {150, 260, 250, 285},
                  CtrlRect{200, 260, 300, 285}},
        PlaceCase{"centred both ways",
                  anchors(1, 1, 1, 1, CTRLMAP_CENTERX | CTRLMAP_CENTERY),
                  {150, 140, 250, 160},
                  CtrlRect{200, 165, 300, 185}},
        PlaceCase{
            "ratio without multiplier never moves", anchors(1, 1, 4, 1), {10, 10, 200, 100}, std::nullopt},
        PlaceCase{
            "ratio on the left without multiplier", anchors(4, 1, 1, 2), {10, 10, 200, 100}, std::nullopt},
        PlaceCase{"ratio with a multiplier",
                  anchors(1, 1, 4, 2, 0, 1, 0),
                  {0, 10, 400, 40},
                  CtrlRect{0, 10, 500, 40}},
        PlaceCase{
            "right of a sibling", anchors(1010, 1, 1, 1), {210, 10, 390, 290}, CtrlRect{210, 10, 490, 340}},
        PlaceCase{
            "left of a sibling", anchors(2, 1, 1010, 2), {40, 110, 90, 130}, CtrlRect{40, 110, 90, 130}},
        PlaceCase{
            "below a sibling", anchors(1, 1010, 1, 1), {10, 160, 390, 290}, CtrlRect{10, 160, 490, 340}},
        PlaceCase{"both sides keep size", anchors(2, 2, 2, 2), {20, 30, 120, 60}, CtrlRect{20, 30, 120, 60}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
        // Spaces are not allowed in gtest names, so "top right" becomes "top_right". The cast is
        // needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(DialogLayout, RecordPassTakesOffsetsFromTheBuiltLayout) {
    CtrlMap e = anchors(2, 1, 1, 2);
    // A side that keeps size stores the extent, not a distance: 390 - 300 = 90 across and 35 - 10
    // = 25 down.
    ASSERT_TRUE(RecordCtrlMap(e, CtrlRect{300, 10, 390, 35}, QSize(400, 300), {}));
    EXPECT_EQ(e.offsetLeft, 90);  // width
    EXPECT_EQ(e.offsetTop, 10);   // distance from the top
    EXPECT_EQ(e.offsetRight, 10); // distance from the right edge
    EXPECT_EQ(e.offsetBottom, 25);

    CtrlMap centred = anchors(1, 1, 1, 1, CTRLMAP_CENTERX);
    // The odd width of 101 shows the rounding: the left offset gets half of it, the right offset
    // the whole.
    ASSERT_TRUE(RecordCtrlMap(centred, CtrlRect{150, 10, 251, 35}, QSize(400, 300), {}));
    EXPECT_EQ(centred.offsetLeft, 50); // half the width, truncated
    EXPECT_EQ(centred.offsetRight, 101);

    // Recording fails when an anchor names a sibling that cannot be looked up; the earlier calls
    // pass no lookup either, but their anchors need none.
    CtrlMap orphan = anchors(1099, 1, 1, 1);
    EXPECT_FALSE(RecordCtrlMap(orphan, CtrlRect{10, 10, 20, 20}, QSize(400, 300), {}));
}

} // namespace
