// The frame of the map: its corners and rounding, the frame dialog, and the frame commands.
#include "mapview/Frame.h"
#include "mapview/FrameCorners.h"

#include "ViewTestSupport.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Profile.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace mapview;
using mapviewtest::ViewFixture;

namespace {

// The argument order is easting before northing, upper left before lower right, and matches the
// field order of FrameCorners. Expected and actual corners built here can therefore be compared
// directly.
FrameCorners corners(const char* ulE, const char* ulN, const char* lrE, const char* lrN) {
    return FrameCorners{QString::fromLatin1(ulE), QString::fromLatin1(ulN), QString::fromLatin1(lrE),
                        QString::fromLatin1(lrN)};
}

// Corner texts and MapRect use different scales and orders. The rectangle holds the text value
// times 100, ordered left, top, right, bottom, and top is the smaller northing. The lower right
// northing 244001 thus rounds to 244000 and becomes top 24400000, while the upper left 245999
// becomes bottom 24590000.
TEST(FrameCornersRounding, RoundsDownToTheStepAndTheFrameAgrees) {
    FrameCorners c = corners("650123", "245999", "651876", "244001");
    ASSERT_TRUE(c.Round(100));
    EXPECT_EQ(c, corners("650100", "245900", "651800", "244000"));
    EXPECT_EQ(c.ToFrame(100), (MapRect{65010000, 24400000, 65180000, 24590000}));
}

TEST(FrameCornersRounding, SmallAndNegativeCorners) {
    struct Case {
        const char* value;
        int step;
        int rounded;
    };
    // Rounding goes towards minus infinity, not towards zero: -250 by 100 gives -300 and -1 by
    // 10000 gives -10000, while -300 is already a multiple and stays. Text that is no number, such
    // as "x", counts as 0 and still rounds successfully.
    const Case cases[] = {{"50", 100, 0},        {"-250", 100, -300}, {"-300", 100, -300},
                          {"0", 10, 0},          {"99.9", 100, 0},    {"7", 1, 7},
                          {"-1", 10000, -10000}, {"x", 10, 0},        {"12345", 10000, 10000}};
    for (const Case& c : cases) {
        FrameCorners f = corners(c.value, c.value, c.value, c.value);
        ASSERT_TRUE(f.Round(c.step)) << c.value;
        EXPECT_EQ(f.upperLeftEasting, QString::number(c.rounded)) << c.value << " by " << c.step;
        // The argument of ToFrame is a scale here, not a step: 7 rounded by 1 must give 700.
        EXPECT_EQ(f.ToFrame(100).left, c.rounded * 100) << c.value << " by " << c.step;
    }
}

// Round is all or nothing. One empty text makes it return false and leaves the other three corners
// unrounded too.
TEST(FrameCornersRounding, OneEmptyCornerMeansNoRounding) {
    FrameCorners c = corners("650123", "", "651876", "244001");
    EXPECT_FALSE(c.Round(100));
    EXPECT_EQ(c, corners("650123", "", "651876", "244001"));
}

class FrameDialog : public ViewFixture {
protected:
    QLineEdit* edit(CFrame& d, int id) { return d.edit(id); }
    void type(CFrame& d, const char* ulE, const char* ulN, const char* lrE, const char* lrN) {
        d.edit(CFrame::IDC_UPPERLEFT_E)->setText(QString::fromLatin1(ulE));
        d.edit(CFrame::IDC_UPPERLEFT_N)->setText(QString::fromLatin1(ulN));
        d.edit(CFrame::IDC_LOWERRIGHT_E)->setText(QString::fromLatin1(lrE));
        d.edit(CFrame::IDC_LOWERRIGHT_N)->setText(QString::fromLatin1(lrN));
    }
    QStringList texts(CFrame& d) {
        QStringList out;
        for (const int id : {CFrame::IDC_UPPERLEFT_E, CFrame::IDC_UPPERLEFT_N, CFrame::IDC_LOWERRIGHT_E,
                             CFrame::IDC_LOWERRIGHT_N})
            out << d.edit(id)->text();
        return out;
    }
};

TEST_F(FrameDialog, RoundingButtonShowsTheFrameAtOnce) {
    CFrame d(*m_app);
    std::vector<MapRect> applied;
    // The callback records each frame the dialog applies, so the rounding can be checked without a
    // map view.
    d.m_applyFrame = [&](const MapRect& r) { applied.push_back(r); };
    d.OnInitDialog();
    type(d, "650123", "245999", "651876", "244001");
    // The radio button is found by its control id written as the object name, and click() also
    // exercises the connection from the button to the rounding.
    d.findChild<QRadioButton*>(QString::number(CFrame::IDC_ROUND_100))->click();
    EXPECT_EQ(texts(d), (QStringList{"650100", "245900", "651800", "244000"}));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (MapRect{65010000, 24400000, 65180000, 24590000}));
    // With an edit empty nothing happens.
    d.edit(CFrame::IDC_UPPERLEFT_N)->clear();
    // Rounding by 1000 would turn 650100 into 650000, so the unchanged easting below shows that
    // the filled edits are left alone as well.
    d.OnRound(1000);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(d.edit(CFrame::IDC_UPPERLEFT_E)->text(), QStringLiteral("650100"));
}

TEST_F(FrameDialog, OkChecksProjectionAndCorners) {
    CFrame d(*m_app);
    d.OnInitDialog();
    EXPECT_TRUE(d.projectionLabel()->isEnabled());
    // These corners are valid, which leaves the missing projection as the sole reason for OK to be
    // refused.
    type(d, "650000", "246000", "651000", "245000");
    m_ui.expectMessage(QStringLiteral("Projection system should be specified!"));
    d.OnOK();
    // The result is still 0, so the refused OK has not accepted the dialog.
    EXPECT_EQ(d.result(), 0);

    // The handler stands in for the user choosing a row. It has to be registered before
    // OnProjectionClicked, which runs the selection dialog.
    m_ui.onModal<CSelectOne>([](CSelectOne& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select projection!"));
        EXPECT_EQ(dlg.m_table, QStringLiteral("projections"));
        EXPECT_EQ(dlg.m_column, QStringLiteral("projection"));
        dlg.m_rowid = QStringLiteral("2");
        dlg.m_value = QStringLiteral("GK");
        return platform::IDOK;
    });
    d.OnProjectionClicked();
    EXPECT_EQ(d.m_projectionId, QStringLiteral("2"));

    // Equal eastings are refused, so the frame needs a width above zero. The next case asks the
    // same of its height, with both northings at 245000.
    type(d, "651000", "246000", "651000", "245000");
    m_ui.expectMessage(QStringLiteral("Easting coordinates are wrong!"));
    d.OnOK();
    type(d, "650000", "245000", "651000", "245000");
    m_ui.expectMessage(QStringLiteral("Northing coordinates are wrong!"));
    d.OnOK();
    EXPECT_EQ(d.result(), 0);
    // The projection chosen in the dialog reaches the application only through an accepted OK.
    EXPECT_TRUE(m_app->m_currentProjectionId.isEmpty());

    type(d, "650000", "246000", "651000", "245000");
    d.OnOK();
    EXPECT_EQ(d.result(), platform::IDOK);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("2"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("upperlefte")), QStringLiteral("650000"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("upperleftn")), QStringLiteral("246000"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("lowerrighte")), QStringLiteral("651000"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("lowerrightn")), QStringLiteral("245000"));

    // Restored in a later dialog; a current projection cannot be changed there.
    CFrame later(*m_app);
    later.OnInitDialog();
    EXPECT_FALSE(later.projectionLabel()->isEnabled());
    EXPECT_EQ(later.m_projection, QStringLiteral("GK"));
    later.OnRestore();
    EXPECT_EQ(texts(later), (QStringList{"650000", "246000", "651000", "245000"}));
}

TEST_F(FrameDialog, RestoreOnFreshSettingsGivesEmptyEdits) {
    CFrame d(*m_app);
    // The corners must be set before OnInitDialog, which copies them into the edits.
    d.m_corners = corners("1", "2", "3", "4");
    d.OnInitDialog();
    EXPECT_EQ(texts(d), (QStringList{"1", "2", "3", "4"}));
    // With nothing saved, restoring overwrites the edits with empty texts instead of keeping 1 to
    // 4.
    d.OnRestore();
    EXPECT_EQ(texts(d), (QStringList{"", "", "", ""}));
}

TEST_F(FrameDialog, SpecifyFrameSetsTheFrameAndCancelPutsTheMapBack) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    // Grabbing paints the view at once, before its zoom window and extent are recorded for the
    // later comparisons.
    m_view->grab();
    // This is a reference, so later checks see the current state, while zoom and extent are copies
    // from before any frame.
    ViewState& s = m_view->state();
    const MapRect zoom = s.m_zoomWindow;
    const int extent[] = {s.m_minEasting, s.m_maxEasting, s.m_minNorthing, s.m_maxNorthing};
    EXPECT_FALSE(enabled(CzelmorView::ID_CLEAR_FRAME));

    // The dialog starts from the shown map area; a rounding shows at once, and Cancel takes it back.
    m_ui.onModal<CFrame>([&](CFrame& d) {
        const MapRect area = m_view->PrepareTransform().mapAreaWorld();
        EXPECT_EQ(d.edit(CFrame::IDC_UPPERLEFT_E)->text(), QString::number(area.left / 100));
        EXPECT_EQ(d.edit(CFrame::IDC_LOWERRIGHT_N)->text(), QString::number(area.top / 100));
        d.OnRound(1000);
        // The frame is already set while the dialog is open, so Cancel has a real change to undo.
        EXPECT_EQ(s.m_frameSet, 1);
        return platform::IDCANCEL;
    });
    ASSERT_TRUE(run(CzelmorView::ID_FRAME));
    EXPECT_EQ(s.m_frameSet, 0);
    EXPECT_TRUE(s.m_frame.isNull());
    EXPECT_EQ(s.m_zoomWindow, zoom);
    EXPECT_EQ(s.m_minEasting, extent[0]);
    EXPECT_EQ(s.m_maxNorthing, extent[3]);

    // With a current projection present, OK passes the projection check without a selection
    // dialog.
    m_app->m_currentProjectionId = QStringLiteral("1");
    m_ui.onModal<CFrame>([&](CFrame& d) {
        d.edit(CFrame::IDC_UPPERLEFT_E)->setText(QStringLiteral("650050"));
        d.edit(CFrame::IDC_UPPERLEFT_N)->setText(QStringLiteral("245250"));
        d.edit(CFrame::IDC_LOWERRIGHT_E)->setText(QStringLiteral("650150"));
        d.edit(CFrame::IDC_LOWERRIGHT_N)->setText(QStringLiteral("245010"));
        d.OnOK();
        return d.result();
    });
    ASSERT_TRUE(run(CzelmorView::ID_FRAME));
    // The edits hold hundredths of these values: easting 650050 becomes left 65005000, and the
    // lower right northing 245010 becomes top 24501000.
    EXPECT_EQ(s.m_frame, (MapRect{65005000, 24501000, 65015000, 24525000}));
    EXPECT_EQ(s.m_minEasting, 65005000);
    EXPECT_EQ(s.m_maxNorthing, 24525000);
    // An accepted frame narrows the extent to itself and drops the zoom window, whereas Cancel
    // kept the zoom.
    EXPECT_TRUE(s.m_zoomWindow.isNull());
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_MAP);

    // A second dialog starts from the frame.
    m_ui.onModal<CFrame>([&](CFrame& d) {
        EXPECT_EQ(d.edit(CFrame::IDC_UPPERLEFT_N)->text(), QStringLiteral("245250"));
        EXPECT_EQ(d.edit(CFrame::IDC_LOWERRIGHT_N)->text(), QStringLiteral("245010"));
        return platform::IDCANCEL;
    });
    ASSERT_TRUE(run(CzelmorView::ID_FRAME));
    // Cancel returns to the state before this dialog, so a frame accepted earlier survives.
    EXPECT_EQ(s.m_frame, (MapRect{65005000, 24501000, 65015000, 24525000}));

    ASSERT_TRUE(run(CzelmorView::ID_CLEAR_FRAME));
    EXPECT_EQ(s.m_frameSet, 0);
    EXPECT_TRUE(s.m_frame.isNull());
    // Clearing brings back the extent from before the frame, not the narrowed one.
    EXPECT_EQ(s.m_minEasting, extent[0]);
    EXPECT_EQ(s.m_maxNorthing, extent[3]);
    EXPECT_FALSE(enabled(CzelmorView::ID_CLEAR_FRAME));
}

TEST_F(FrameDialog, WithoutDialogTheShownAreaBecomesTheFrame) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    m_view->grab();
    const MapRect area = m_view->PrepareTransform().mapAreaWorld();
    const MapRect zoom = m_view->state().m_zoomWindow;
    ASSERT_TRUE(m_view->SetFrame(false));
    const ViewState& s = m_view->state();
    // Dividing and multiplying by 100 drops the part that whole corner texts cannot hold, so
    // 65005078 would become 65005000.
    EXPECT_EQ(s.m_frame, (MapRect{area.left / 100 * 100, area.top / 100 * 100, area.right / 100 * 100,
                                  area.bottom / 100 * 100}));
    EXPECT_EQ(s.m_frameSet, 1);
    // Unlike a frame accepted in the dialog, this one leaves the zoom window as it was.
    EXPECT_EQ(s.m_zoomWindow, zoom);
}

} // namespace
