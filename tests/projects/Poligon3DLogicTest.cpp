/*
 * Checks the parsing and geometry behind the 3D polygon work, and the two small dialogs that ask
 * for a point and for inline and xline ranges. The parsing tests feed literal text and compare
 * points, vertices or the refusal; the locating tests place a point on a simple grid whose
 * distances can be worked out by hand. The dialog tests set the members before show, type into the
 * boxes as a user would, and read the members back after OK, with ScriptedUi standing in for the
 * message boxes.
 */
#include "projects/EditMinMaxIlXl.h"
#include "projects/Find3D.h"
#include "projects/LibriGd.h"
#include "projects/Poligon3D.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"

#include <QBuffer>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using projects::libriGd::Point;
namespace poligon3d = projects::poligon3d;

TEST(LibriGd, TheHeaderIsSkippedAndEachLineGivesTheTextsAfterXAndY) {
    // The header line holds two items with X and Y of its own, so it would pass for a point if it
    // were not skipped for being first.
    const QByteArray card = "* LIBRI GD  1\t\tXAXIS4,YAXIS19,\r\n\t\t\tX3042,Y1880,\r\n\t\t\tX2725,Y1215,\r\n"
                            "\t\t\tX2595,Y1089,\r\n";
    QBuffer buffer;
    buffer.setData(card);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const std::vector<Point> points = projects::libriGd::ReadPoints(buffer);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (Point{"3042", "1880"}));
    EXPECT_EQ(points[1], (Point{"2725", "1215"}));
    EXPECT_EQ(points[2], (Point{"2595", "1089"}));
}

TEST(LibriGd, LinesOfAnotherNumberOfItemsAreSkippedAndTextsAreNotTrimmed) {
    struct Case {
        const char* line;
        bool point;
        const char* il;
        const char* xl;
    };
    // Empty items do not count: X1,,Y2, has two items and is a point, X5, has one and is not. The
    // text kept starts after the last X or Y, so XAX9 gives 9 and not AX9. Without such a letter
    // the item is taken whole, lower case x12 included, and blanks stay, as in ' 18'.
    const Case cases[] = {
        {"X5,", false, "", ""},           {"X1,Y2,Z3", false, "", ""},     {"", false, "", ""},
        {",,,", false, "", ""},           {"X1,,Y2,", true, "1", "2"},     {"17, 18", true, "17", " 18"},
        {"XAX9 ,YY 4", true, "9 ", " 4"}, {"x12,y13", true, "x12", "y13"},
    };
    for (const Case& c : cases) {
        const std::optional<Point> point = projects::libriGd::ParseLine(QString::fromLatin1(c.line));
        ASSERT_EQ(point.has_value(), c.point) << c.line;
        if (point) {
            EXPECT_EQ(point->inlineText, QString::fromLatin1(c.il)) << c.line;
            EXPECT_EQ(point->xlineText, QString::fromLatin1(c.xl)) << c.line;
        }
    }
    // A card of a header only, and a first line that looks like a point.
    EXPECT_TRUE(projects::libriGd::ParsePoints("X1,Y2").empty());
    // The first line is dropped whatever it holds, so only X3,Y4 is left.
    EXPECT_EQ(projects::libriGd::ParsePoints("X1,Y2\nX3,Y4").size(), 1u);
    EXPECT_TRUE(
        projects::libriGd::Description().startsWith(QStringLiteral("Format of Libri GD:\n\n* LIBRI GD")));
}

TEST(PoligonText, BlanksSeparateTabsDoNotAndEmptyLinesAreSkipped) {
    // Runs of blanks count as one separator, blanks at either end are ignored, and signed numbers
    // are read, +7 as 7.
    const poligon3d::TextRead good = poligon3d::ParseText("10 20\r\n\r\n  30    40  \n-5 +7\n");
    EXPECT_FALSE(good.refusedColumns.has_value());
    EXPECT_EQ(good.vertices, (std::vector<poligon3d::Vertex>{{10, 20}, {30, 40}, {-5, 7}}));

    // A first line of two words is a header; a field that is not wholly an integer refuses the file.
    const poligon3d::TextRead header = poligon3d::ParseText("Inline Xline\n10 20\n");
    EXPECT_EQ(header.header, QStringLiteral("Inline Xline"));
    EXPECT_EQ(header.vertices, (std::vector<poligon3d::Vertex>{{10, 20}}));
    // The refusal gives the file name, the line's number counted from 1, the line itself and the
    // first field that failed. A first line such as 10 20.5 is refused and not taken for a header.
    // 3000000000 is a whole number but lies above 2147483647, so it has its own wording.
    const std::pair<const char*, const char*> strict[] = {
        {"10 20\nabc 12x\n", "p.txt\n2. line:\nabc 12x\n'abc' is not a number"},
        {"10 20.5\n", "p.txt\n1. line:\n10 20.5\n'20.5' is not a number"},
        {"10 3000000000\n", "p.txt\n1. line:\n10 3000000000\n3000000000 does not fit"},
    };
    for (const auto& [text, refusal] : strict) {
        const poligon3d::TextRead read = poligon3d::ParseText(text, QStringLiteral("p.txt"));
        EXPECT_EQ(read.refusal, QString::fromLatin1(refusal)) << text;
        // A refusal drops the vertices read before it as well, here the 10 20 of the first text.
        EXPECT_TRUE(read.vertices.empty()) << text;
    }

    struct Case {
        const char* text;
        int columns;
    };
    // A tab does not separate, so 10, tab, 20 is one column. A line of blanks only is refused with
    // 0 columns, unlike a line with no characters at all, which is skipped.
    const Case refused[] = {{"10 20\n10\t20\n", 1}, {"1 2 3\n", 3}, {"1 2\n   \n", 0}};
    for (const Case& c : refused) {
        const poligon3d::TextRead read = poligon3d::ParseText(c.text);
        ASSERT_TRUE(read.refusedColumns.has_value()) << c.text;
        EXPECT_EQ(*read.refusedColumns, c.columns) << c.text;
        EXPECT_TRUE(read.vertices.empty());
    }
}

TEST(PoligonRectangle, TheFiveVerticesCloseTheRangesRectangle) {
    // The arguments are two ranges, 10 to 20 and 5 to 8; the first corner is repeated at the end
    // to close the outline.
    EXPECT_EQ(poligon3d::RectangleVertices(10, 20, 5, 8),
              (std::vector<poligon3d::Vertex>{{10, 5}, {20, 5}, {20, 8}, {10, 8}, {10, 5}}));
}

// Inlines run north 25 m apart, xlines east binSize apart, from the origin.
geo::BinGrid northGrid(double binSize = 25.0) {
    geo::BinGrid grid;
    grid.ilAngle = 0.0;
    grid.xlAngle = 1.570796;
    // This is the step along an inline, and so the spacing of the xlines; xlBinSize is the spacing
    // of the inlines. With binSize 10 the point 405, 50 lies at xline 40.5 on inline 2.
    grid.ilBinSize = binSize;
    grid.xlBinSize = 25.0;
    return grid;
}

TEST(PoligonLocate, TheNearestInlineAndTheXlineByItsShare) {
    struct Case {
        const char* what;
        double x, y, binSize;
        int minIl, maxIl, minXl, maxXl;
        int il;
        double ilDistance;
        int xl;
        double xlDistance;
    };
    // Worked from the spacing: y 30 lies 5 m from inline 1 at 25 m and 20 m from inline 2, and x
    // 1000 / 25 is xline 40. An inline ends at its outermost xlines, so distance is taken to its
    // end: with the smallest xline 10 at x 250, the point at x -50 is 300 m away, and the xline
    // distance is then 0. The last case has an inline of no length, as its smallest and largest
    // xline are equal.
    const Case cases[] = {
        {"inside", 1000, 30, 25, 0, 100, 0, 100, 1, 5.0, 40, 0.0},
        {"a tie keeps the smaller inline", 1000, 37.5, 25, 0, 100, 0, 100, 1, 12.5, 40, 0.0},
        {"the largest inline is a candidate", 500, 2510, 25, 0, 100, 0, 100, 100, 10.0, 20, 0.0},
        {"exactly one half rounds down", 405, 50, 10, 0, 100, 0, 100, 2, 0.0, 40, 5.0},
        {"above one half rounds up", 406, 50, 10, 0, 100, 0, 100, 2, 0.0, 41, 4.0},
        {"below one half rounds down", 404, 50, 10, 0, 100, 0, 100, 2, 0.0, 40, 4.0},
        {"beyond the smallest xline", -50, 50, 25, 0, 100, 10, 100, 2, 300.0, 10, 0.0},
        {"beyond the largest xline", 3000, 50, 25, 0, 100, 10, 100, 2, 500.0, 100, 0.0},
        {"an offset range", 1000, 260, 25, 10, 20, 30, 60, 10, 10.0, 40, 0.0},
        {"a single xline", 125, 30, 25, 0, 100, 5, 5, 1, 5.0, 5, 0.0},
    };
    for (const Case& c : cases) {
        const poligon3d::GridPosition found =
            poligon3d::LocatePoint({c.x, c.y}, northGrid(c.binSize), c.minIl, c.maxIl, c.minXl, c.maxXl);
        EXPECT_EQ(found.inlineNumber, c.il) << c.what;
        EXPECT_NEAR(found.inlineDistance, c.ilDistance, 1e-6) << c.what;
        EXPECT_EQ(found.xlineNumber, c.xl) << c.what;
        EXPECT_NEAR(found.xlineDistance, c.xlDistance, 1e-6) << c.what;
    }
}

TEST(PoligonLocate, RangesReachingThe32BitLimitEnd) {
    // The range ends at the largest 32-bit int, where a counter stepped past the end would
    // overflow; the search has to stop and give the inline nearest the origin.
    const poligon3d::GridPosition found =
        poligon3d::LocatePoint({0, 0}, northGrid(), 2147483645, 2147483647, 0, 10);
    EXPECT_EQ(found.inlineNumber, 2147483645);
    // Too large a number is held at the limit. Below, leading blanks are passed over and reading
    // stops at the first character that is no digit.
    EXPECT_EQ(poligon3d::Int32Value(u"99999999999"), 2147483647);
    EXPECT_EQ(poligon3d::Int32Value(u" -12abc"), -12);
}

TEST(Find3D, OkRefusesAnEmptyEastingThenAnEmptyNorthingAndStaysOpen) {
    support::ScriptedUi ui;
    CFind3D dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Specify a point!"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("464"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Both empty: only the easting is named.
    ui.expectMessage(QStringLiteral("Easting coordinate is emty!"));
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());
    ui.verify();
    EXPECT_EQ(ui.messages().size(), 1u);

    // An easting typed, the northing box never entered.
    dlg.easting()->setFocus();
    QTest::keyClicks(dlg.easting(), QStringLiteral("1000.5"));
    ui.expectMessage(QStringLiteral("Northing coordinate is emty!"));
    // OnOK is called while the focus is still in the easting box, so the typed text must count
    // without the box being left.
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());
    ui.verify();

    dlg.northing()->setFocus();
    QTest::keyClicks(dlg.northing(), QStringLiteral("37.5"));
    dlg.OnOK();
    // The easting typed before the refused OK is still there, so only the northing had to be
    // added.
    EXPECT_EQ(dlg.result(), int(platform::IDOK));
    EXPECT_EQ(dlg.m_easting, QStringLiteral("1000.5"));
    EXPECT_EQ(dlg.m_northing, QStringLiteral("37.5"));
}

TEST(Find3D, AnEastingConfirmedWithEnterCounts) {
    support::ScriptedUi ui;
    CFind3D dlg;
    // A member set before show is the box's starting text, and it satisfies the check on OK
    // without being typed.
    dlg.m_northing = QStringLiteral("12");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.northing()->text(), QStringLiteral("12"));
    dlg.easting()->setFocus();
    QTest::keyClicks(dlg.easting(), QStringLiteral("640"));
    // Enter inside the box confirms the dialog, and the text just typed is taken along.
    QTest::keyClick(dlg.easting(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(platform::IDOK));
    EXPECT_EQ(dlg.m_easting, QStringLiteral("640"));
    EXPECT_TRUE(ui.messages().empty());

    CFind3D cancelled;
    cancelled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancelled));
    // Escape closes with IDCANCEL although both boxes are empty, so the check for empty boxes
    // belongs to OK alone.
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), int(platform::IDCANCEL));
}

TEST(EditMinMaxIlXl, ShowsThePresetsAndReturnsTheTextsAsTyped) {
    support::ScriptedUi ui;
    CEditMinMaxIlXl dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Set min-max of inlines and xlines"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("472"));
    dlg.m_minInline = QStringLiteral("10");
    dlg.m_maxInline = QStringLiteral("20");
    dlg.m_minXline = QStringLiteral("5");
    dlg.m_maxXline = QString();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.edit(CEditMinMaxIlXl::IDC_MIN_INLINE)->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.edit(CEditMinMaxIlXl::IDC_MAX_INLINE)->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg.edit(CEditMinMaxIlXl::IDC_MIN_XLINE)->text(), QStringLiteral("5"));
    EXPECT_EQ(dlg.edit(CEditMinMaxIlXl::IDC_MAX_XLINE)->text(), QString());
    // A typed range that is no whole number is refused, named, and the dialog stays open; Enter closes
    // with whole numbers.
    QLineEdit* maxXline = dlg.edit(CEditMinMaxIlXl::IDC_MAX_XLINE);
    maxXline->setFocus();
    // The box starts empty, so its whole text is now 9a.
    QTest::keyClicks(maxXline, QStringLiteral("9a"));
    ui.expectMessage(QStringLiteral("xline range: '9a' is not a whole number"));
    QTest::keyClick(maxXline, Qt::Key_Return);
    ui.verify();
    EXPECT_TRUE(dlg.isVisible());
    // The result is still 0, as neither OK nor cancel has gone through.
    EXPECT_EQ(dlg.result(), 0);
    // The refusal leaves the typed text and the caret in place, so one Backspace turns 9a into 9.
    QTest::keyClick(maxXline, Qt::Key_Backspace);
    QTest::keyClick(maxXline, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(platform::IDOK));
    EXPECT_EQ(dlg.m_maxXline, QStringLiteral("9"));
    EXPECT_EQ(dlg.m_minInline, QStringLiteral("10"));
    EXPECT_EQ(ui.messages().size(), 1u);

    CEditMinMaxIlXl cancelled;
    cancelled.m_minInline = QStringLiteral("1");
    cancelled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancelled));
    cancelled.edit(CEditMinMaxIlXl::IDC_MIN_INLINE)->setText(QStringLiteral("7"));
    cancelled.reject();
    EXPECT_EQ(cancelled.result(), int(platform::IDCANCEL));
}

} // namespace
