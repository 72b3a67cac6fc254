/*
 * Checks how 3D projects are loaded for display: their outlines are turned into map coordinates,
 * and inlines and crosslines are clipped to them. The ProjectLoader tests insert project, grid and
 * outline rows, put the ids into the ViewState, call reload and then read the lists that
 * DisplayLoader filled. A clipped line is a run of crossing records, in which connect tells
 * whether the line goes on to the next one. The density and clipping tests work on a ViewState
 * built by hand, and one loader test compares its stretches with those of a Python script.
 */
#include "mapview/DisplayLoader.h"
#include "mapview/IlXlClip.h"
#include "mapview/IlXlDensity.h"
#include "mapview/ViewState.h"

#include "MapviewTestSupport.h"
#include "geo/Geometry.h"
#include "support/ScriptedUi.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mapview;
using Outcome = ReloadResult::Outcome;

namespace {

// An outline corner by inline and crossline number. The outlines here are closed rings, with the
// first corner repeated at the end.
struct Node {
    int il;
    int xl;
};

// Angles as stored: radians times 1,000,000.
constexpr int kEast = 0;
// A quarter turn. With kEast and kNorth as the two angles, a point's easting grows with its
// crossline and its northing with its inline.
constexpr int kNorth = 1570796;

class ProjectLoader : public mapviewtest::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        m_state.ResetDisplayLists();
    }

    // Each call makes a new loader, so what one reload leaves for the next is in m_state. Call
    // ResetDisplayLists in between to start afresh.
    ReloadResult reload() {
        support::RecordingProgress progress;
        DisplayLoader loader(m_state, *m_db, progress);
        return loader.ReloadDisplayedObjects();
    }

    // A 3D project with a bin grid (bin sizes 100, so one bin is one metre) and its outline.
    void add3DProject(RowId id, const QString& name, const std::vector<Node>& outline,
                      double originE = 100000, double originN = 200000, int ilAngle = kEast,
                      int xlAngle = kNorth, int binSize = 100, bool withGrid = true) {
        // The number shown is made of both parts: id 5 gives 2020005 and 3D, hence 20200053D.
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO projects (xid, project, projectnumber1, projectnumber2) "
                           "VALUES (?, ?, '3D', ?)"),
            {std::int64_t(id), name, std::int64_t(2020000 + id)});
        // Without this row the project still has its outline, but nothing to turn the corners into
        // coordinates with.
        if (withGrid)
            support::insertRow(
                *m_db,
                QStringLiteral("INSERT INTO grids3d (project_id, il_binsize, xl_binsize, origoeast, "
                               "origonorth, il_easting, xl_easting) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {std::int64_t(id), std::int64_t(binSize), std::int64_t(binSize), originE, originN,
                 std::int64_t(ilAngle), std::int64_t(xlAngle)});
        for (const Node& n : outline)
            support::insertRow(
                *m_db, QStringLiteral("INSERT INTO poligons3d (project_id, inline, xline) VALUES (?, ?, ?)"),
                {std::int64_t(id), std::int64_t(n.il), std::int64_t(n.xl)});
    }

    // Takes records by line number alone, in list order. Projects share line numbers, so this fits
    // a state with one project; the tests with two look at project_index as well.
    std::vector<MapIlXlLine> linesOf(const DisplayList<MapIlXlLine>& list, int number) const {
        std::vector<MapIlXlLine> out;
        for (const MapIlXlLine& r : list)
            if (r.lineNumber == number) out.push_back(r);
        return out;
    }
    // 1 draws on to the next record and 0 ends a stretch, so {1, 0, 1, 0} is two stretches with a
    // gap between them.
    static std::vector<int> connects(const std::vector<MapIlXlLine>& records) {
        std::vector<int> out;
        for (const MapIlXlLine& r : records)
            out.push_back(r.connect);
        return out;
    }

    ViewState m_state;
};
INSTANTIATE_ON_BOTH_LIBRARIES(ProjectLoader);

// The U: a base across crosslines 0 to 30 and two arms, crosslines 0 to 10 and 20 to 30, up to inline 20.
const std::vector<Node> kUShape = {{0, 0},   {0, 30},  {20, 30}, {20, 20}, {10, 20},
                                   {10, 10}, {20, 10}, {20, 0},  {0, 0}};

TEST_P(ProjectLoader, ConvexOutlineGivesTwoJoinedCrossingsPerLine) {
    add3DProject(5, QStringLiteral("Square"), {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    m_state.m_projectIdsToDisplay3D = {5};
    const ReloadResult r = reload();
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.changedLists & kListPoligons3D, unsigned(kListPoligons3D));

    ASSERT_EQ(m_state.m_projects3D.size(), 1u);
    const MapProject3D& p = m_state.m_projects3D[0];
    EXPECT_EQ(p.project, QStringLiteral("Square"));
    EXPECT_EQ(p.projectnumber, QStringLiteral("20200053D"));
    EXPECT_EQ(p.project_id, 5);
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.pointCount, 5);
    EXPECT_EQ(p.minil, 0);
    EXPECT_EQ(p.maxil, 10);
    EXPECT_EQ(p.minxl, 0);
    EXPECT_EQ(p.maxxl, 10);
    EXPECT_DOUBLE_EQ(p.xleasting, 1.570796);
    EXPECT_EQ(p.draw, 1);
    EXPECT_EQ(p.ilxl_step, 0);
    EXPECT_EQ(m_state.m_projects3DCount, 1);

    ASSERT_EQ(m_state.m_poligonPoints.size(), 5u);
    // Inline 10, crossline 0: easting from the crossline, northing from the inline.
    EXPECT_EQ(m_state.m_poligonPoints[3].easting, 100000);
    EXPECT_EQ(m_state.m_poligonPoints[3].northing, 201000);
    EXPECT_EQ(m_state.m_poligonPoints[3].connect, 1);

    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const std::vector<MapIlXlLine> il = linesOf(m_state.m_inlines, n);
        ASSERT_EQ(il.size(), 2u);
        EXPECT_EQ(connects(il), (std::vector<int>{1, 0}));
        EXPECT_EQ(il[0].easting, 100000);
        EXPECT_EQ(il[1].easting, 101000);
        EXPECT_EQ(il[0].northing, 200000 + n * 100);
        EXPECT_FLOAT_EQ(il[0].other, 0.0f);
        EXPECT_FLOAT_EQ(il[1].other, 10.0f);
        EXPECT_EQ(il[0].draw, 1);
        const std::vector<MapIlXlLine> xl = linesOf(m_state.m_xlines, n);
        ASSERT_EQ(xl.size(), 2u);
        EXPECT_EQ(connects(xl), (std::vector<int>{1, 0}));
        EXPECT_LT(xl[0].northing, xl[1].northing);
    }
}

TEST_P(ProjectLoader, UShapedOutlineLeavesTheGapBetweenItsArmsOpen) {
    add3DProject(6, QStringLiteral("U"), kUShape);
    // The same outline far in the negative quadrant.
    add3DProject(7, QStringLiteral("U-negative"), kUShape, -5000000, -3000000);
    m_state.m_projectIdsToDisplay3D = {6, 7};
    ASSERT_EQ(reload().result, 1);

    // Both projects must give the same stretches: the order of the crossings may not depend on the
    // sign of the coordinates.
    for (int project = 0; project < 2; ++project) {
        SCOPED_TRACE(project);
        std::vector<MapIlXlLine> il;
        for (const MapIlXlLine& r : m_state.m_inlines)
            if (r.project_index == project && r.lineNumber == 15) il.push_back(r);
        // Inline 15 meets the arms at crosslines 0, 10, 20 and 30. The record at 10 ends the first
        // stretch, which leaves 10 to 20 open.
        ASSERT_EQ(il.size(), 4u);
        EXPECT_EQ(connects(il), (std::vector<int>{1, 0, 1, 0}));
        EXPECT_FLOAT_EQ(il[1].other, 10.0f);
        EXPECT_FLOAT_EQ(il[2].other, 20.0f);
        // Through the base, below the arms: one stretch.
        std::vector<MapIlXlLine> base;
        for (const MapIlXlLine& r : m_state.m_inlines)
            if (r.project_index == project && r.lineNumber == 5) base.push_back(r);
        EXPECT_EQ(connects(base), (std::vector<int>{1, 0}));
    }
}

TEST_P(ProjectLoader, SharedVertexGivesOneCrossingAndTheRingStartTwo) {
    // A triangle whose apex, shared by two edges, lies on inline 5.
    add3DProject(8, QStringLiteral("Triangle"), {{0, 0}, {5, 10}, {10, 0}, {0, 0}});
    // A diamond whose first vertex lies on inline 5 too.
    add3DProject(9, QStringLiteral("Diamond"), {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}});
    m_state.m_projectIdsToDisplay3D = {8, 9};
    ASSERT_EQ(reload().result, 1);

    // Inline 5 meets the triangle at crossline 0 and at its apex, which two successive edges share
    // and which counts once. The diamond's corner (5, 0) is both the first and the last of its
    // ring, and the edges that meet there are the first and last ones, so it counts twice, at
    // easting 100000.
    std::vector<MapIlXlLine> triangle, diamond;
    for (const MapIlXlLine& r : m_state.m_inlines)
        if (r.lineNumber == 5) (r.project_index == 0 ? triangle : diamond).push_back(r);
    ASSERT_EQ(triangle.size(), 2u);
    EXPECT_EQ(triangle[0].easting, 100000);
    EXPECT_EQ(triangle[1].easting, 101000);
    ASSERT_EQ(diamond.size(), 3u);
    EXPECT_EQ(diamond[0].easting, 100000);
    EXPECT_EQ(diamond[1].easting, 100000);
    EXPECT_EQ(diamond[2].easting, 101000);
}

TEST_P(ProjectLoader, ProjectWithoutBinGridIsNamedAndNotShown) {
    add3DProject(5, QStringLiteral("Square"), {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    add3DProject(11, QStringLiteral("No grid"), {{0, 0}, {0, 10}, {10, 10}, {0, 0}}, 0, 0, kEast, kNorth, 100,
                 false);
    m_state.m_projectIdsToDisplay3D = {11, 5};
    const ReloadResult r = reload();
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.notices, QStringList{QStringLiteral(
                             "The following 3D projects have no bin grid and are not displayed:\nNo grid")});
    // Project 11 is asked for first, yet the square is the single entry: a project without a grid
    // takes up no place.
    ASSERT_EQ(m_state.m_projects3D.size(), 1u);
    EXPECT_EQ(m_state.m_projects3D[0].project, QStringLiteral("Square"));
    EXPECT_EQ(m_state.m_projects3DCount, 1);
    // Nothing was pulled to the origin.
    EXPECT_EQ(m_state.m_minEasting, 100000);

    // Only projects without a grid: nothing to show, and they are still named.
    m_state.ResetDisplayLists();
    m_state.m_projectIdsToDisplay3D = {11};
    const ReloadResult alone = reload();
    EXPECT_EQ(alone.outcome, Outcome::NoData);
    EXPECT_EQ(alone.notices.size(), 1);
}

TEST(IlXlDensity, DrawingRuleFollowsStepAndShift) {
    struct Case {
        int step;
        int shift;
        int number;
        bool shown;
    };
    // A line is shown when its number minus the shift is a multiple of the step. With step 10 and
    // shift 5, -15 gives -20 and is shown, while -14 gives -19 and is not. A step of 0 shows no
    // line and must not reach a remainder, which is undefined for zero.
    const Case cases[] = {
        {100, 0, 0, true},    {100, 0, 100, true}, {100, 0, 200, true}, {100, 0, 50, false},
        {100, 0, 101, false}, {10, 5, 5, true},    {10, 5, 15, true},   {10, 5, 25, true},
        {10, 5, 10, false},   {10, 5, -5, true},   {10, 5, 0, false},   {10, 5, -15, true},
        {10, 5, -14, false},  {0, 0, 0, false},    {0, 0, 100, false},  {7, 3, -4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << "/" << c.shift << " line " << c.number);
        MapProject3D p;
        p.ilxl_step = c.step;
        p.extra_il = c.shift;
        // The crossline shift has the opposite sign, so the negated line number must give the same
        // answer, and a mix-up of the two shifts would show.
        p.extra_xl = -c.shift;
        EXPECT_EQ(IlXlLineShown(p, c.number, true), c.shown);
        EXPECT_EQ(IlXlLineShown(p, -c.number, false), c.shown);
        p.draw = 0;
        EXPECT_FALSE(IlXlLineShown(p, c.number, true));
    }
}

TEST(IlXlDensity, DensityCommandsSetTheProjectsAndSwitchLinesOn) {
    ViewState s;
    s.m_projects3D.resize(3);
    // With nothing selected no project changes its step, but both kinds of lines are on
    // afterwards.
    SetDensitySelected(s, {}, IlXlDensity{10, 5, 5});
    for (const MapProject3D& p : s.m_projects3D)
        EXPECT_EQ(p.ilxl_step, 0);
    EXPECT_EQ(s.m_showInlines, 1);
    EXPECT_EQ(s.m_showXlines, 1);

    // Of 2, 7 and -1 just 2 is an index into three projects; the others are passed over. The
    // values are the step, the inline shift and the crossline shift.
    SetDensitySelected(s, {2, 7, -1}, IlXlDensity{10, 5, 3});
    EXPECT_EQ(s.m_projects3D[0].ilxl_step, 0);
    EXPECT_EQ(s.m_projects3D[2].ilxl_step, 10);
    EXPECT_EQ(s.m_projects3D[2].extra_il, 5);
    EXPECT_EQ(s.m_projects3D[2].extra_xl, 3);

    // Switched off by hand, so the ones found below come from SetDensityAll. A default IlXlDensity
    // is step 100 without shifts.
    s.m_showInlines = s.m_showXlines = 0;
    SetDensityAll(s, IlXlDensity{});
    for (const MapProject3D& p : s.m_projects3D) {
        EXPECT_EQ(p.ilxl_step, 100);
        EXPECT_EQ(p.extra_il, 0);
        EXPECT_EQ(p.extra_xl, 0);
    }
    EXPECT_EQ(s.m_showInlines, 1);
    EXPECT_EQ(s.m_showXlines, 1);
}

// A stretch of a clipped line, its ends in the order along the line from a to b.
struct Stretch {
    double x1, y1, x2, y2;
};

std::vector<Stretch> ordered(std::vector<Stretch> stretches, const geo::RealPoint& a,
                             const geo::RealPoint& b) {
    // The two sides may give stretches and their ends in different orders. along is the dot
    // product with the direction from a to b and grows along the line, so it serves both to turn
    // the ends round and to sort. It is not divided by the length, as just the order counts.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const auto along = [&](double x, double y) { return (x - a.x) * dx + (y - a.y) * dy; };
    for (Stretch& s : stretches)
        if (along(s.x1, s.y1) > along(s.x2, s.y2)) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
    std::sort(stretches.begin(), stretches.end(),
              [&](const Stretch& l, const Stretch& r) { return along(l.x1, l.y1) < along(r.x1, r.y1); });
    return stretches;
}

TEST_P(ProjectLoader, RotatedConcaveOutlineAgreesWithShapely) {
    // 45 degrees, 25 m bins, a concave outline whose vertices no tested line passes through.
    const std::vector<Node> outline = {{0, 0},   {0, 40},  {30, 40}, {30, 28}, {12, 25},
                                       {14, 12}, {30, 10}, {30, 0},  {0, 0}};
    add3DProject(12, QStringLiteral("Rotated"), outline, 65000000, 24500000, 785398, 2356194, 2500);
    m_state.m_projectIdsToDisplay3D = {12};
    ASSERT_EQ(reload().result, 1);
    ASSERT_EQ(m_state.m_projects3D.size(), 1u);
    const MapProject3D& project = m_state.m_projects3D[0];
    const geo::BinGrid grid = GridOf(project);

    // The lines to compare: every inline and crossline that meets no vertex.
    struct Line {
        bool isInline;
        int number;
        geo::RealPoint a, b;
    };
    std::vector<Line> lines;
    for (int il = project.minil; il <= project.maxil; ++il) {
        // On a line through a corner the number of crossings depends on how shared corners are
        // counted, so it is not compared.
        if (std::any_of(outline.begin(), outline.end(), [il](const Node& n) { return n.il == il; })) continue;
        Line l{true, il, {}, {}};
        geo::IlXlToEastNorth(il, project.minxl, l.a, grid);
        geo::IlXlToEastNorth(il, project.maxxl, l.b, grid);
        lines.push_back(l);
    }
    for (int xl = project.minxl; xl <= project.maxxl; ++xl) {
        if (std::any_of(outline.begin(), outline.end(), [xl](const Node& n) { return n.xl == xl; })) continue;
        Line l{false, xl, {}, {}};
        geo::IlXlToEastNorth(project.minil, xl, l.a, grid);
        geo::IlXlToEastNorth(project.maxil, xl, l.b, grid);
        lines.push_back(l);
    }
    ASSERT_GT(lines.size(), 40u);

    // The script reads the number of corners, the corners and then one row for each line to clip.
    QString input = QString::number(m_state.m_poligonPoints.size()) + QLatin1Char('\n');
    for (const MapPoligonPoint& v : m_state.m_poligonPoints)
        input += QString::asprintf("%.6f %.6f\n", v.eastingExact, v.northingExact);
    for (const Line& l : lines)
        input += QString::asprintf("%.6f %.6f %.6f %.6f\n", l.a.x, l.a.y, l.b.x, l.b.y);

    QProcess python;
    python.start(QStringLiteral(ZELMOR_PYTHON3), {QStringLiteral(ZELMOR_CLIP_SCRIPT)});
    ASSERT_TRUE(python.waitForStarted()) << "python3 with shapely is needed (Debian python3-shapely)";
    python.write(input.toUtf8());
    // Ends the script's input. A script that reads to the end would otherwise keep waiting until
    // the time below runs out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Row i answers line i. A closing line break leaves an empty last piece, so there may be more
    // rows than lines, but not fewer.
    ASSERT_GE(rows.size(), int(lines.size()));

    int stretchesCompared = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        SCOPED_TRACE(testing::Message() << (l.isInline ? "inline " : "xline ") << l.number);
        std::vector<Stretch> expected;
        for (const QString& part : rows[int(i)].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList v = part.split(QLatin1Char(' '));
            expected.push_back(Stretch{v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble()});
        }
        std::vector<Stretch> got;
        const std::vector<MapIlXlLine> records =
            linesOf(l.isInline ? m_state.m_inlines : m_state.m_xlines, l.number);
        // Written as k + 1 < size() because size() - 1 would wrap round for an empty list. A
        // record with connect 0 ends a stretch and starts no pair.
        for (std::size_t k = 0; k + 1 < records.size(); ++k)
            if (records[k].connect)
                got.push_back(Stretch{double(records[k].easting), double(records[k].northing),
                                      double(records[k + 1].easting), double(records[k + 1].northing)});
        expected = ordered(expected, l.a, l.b);
        got = ordered(got, l.a, l.b);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Coordinates are in hundredths of a metre, so the tolerance is one centimetre.
            EXPECT_NEAR(got[k].x1, expected[k].x1, 1.0);
            EXPECT_NEAR(got[k].y1, expected[k].y1, 1.0);
            EXPECT_NEAR(got[k].x2, expected[k].x2, 1.0);
            EXPECT_NEAR(got[k].y2, expected[k].y2, 1.0);
            ++stretchesCompared;
        }
    }
    // Some lines cross both arms of the outline.
    EXPECT_GT(stretchesCompared, int(lines.size()));
}

TEST(IlXlClip, LineWithoutOutlineGivesNothing) {
    ViewState s;
    MapProject3D p;
    p.ilbinsize = p.xlbinsize = 100;
    p.maxxl = 10;
    // The project has bin sizes and a crossline range, but the state holds no outline points. Both
    // calls return 0 and leave the target list empty.
    s.m_projects3D.push_back(p);
    EXPECT_EQ(ClipIlXlLine(s, s.m_inlines, 3, 0), 0);
    EXPECT_EQ(ClipIlXlLine(s, s.m_inlines, 3, 4), 0);
    EXPECT_TRUE(s.m_inlines.empty());
}

} // namespace
