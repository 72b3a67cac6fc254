/*
 * Tests the search for the processed line nearest to a well and for the nearest inline and
 * crossline of the 3D projects around it, together with the reports and the map display that
 * follow. The fixture writes lines, wells and projects straight into the database, in whole
 * centimetres, and installs a view that records what it is asked to show. Small hand-made
 * geometries pin down signs, ties, bends and line ends. A larger random set is compared with
 * shapely, run as a separate Python process that gets the lines and wells on its input and answers
 * one row for each well.
 */
#include "wells/NearestLines.h"
#include "wells/NearestReports.h"

#include "WellsTestSupport.h"
#include "lines/WellSearch.h"
#include "platform/Progress.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>

#include <array>

#include <cmath>
#include <map>

using namespace wellstest;

namespace {

// A view that records what the reports ask of the map.
class ReportsView : public app::View {
public:
    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    // Copies the requests before clearing them, since the tests look at them only after the report
    // has returned. The switches are copied too, which shows whether a switch was set before or
    // after the reload.
    bool ReloadDisplayedObjects() override {
        ++reloads;
        reloadedLines = m_requests.m_lineIdsToDisplay;
        reloadedWells = m_requests.m_wellIdsToDisplay;
        reloadedProjects = m_requests.m_projectIdsToDisplay3D;
        switchesAtReload = switches;
        m_requests.ClearRequests();
        return true;
    }
    void ListLineCrossings(const QString&) override {}
    bool canLoad(app::ObjectKind) const override { return true; }
    // Clearing drops the switches as well, so a report that sets them before it clears the screen
    // would end with all of them at 0.
    void OnClearScreen() override {
        ++clears;
        m_requests.ClearRequests();
        switches.clear();
    }
    void SetSwitch(app::ViewSwitch which, int value) override { switches[int(which)] = value; }
    // A switch that was never set counts as 0. The lookup uses find so that reading adds no entry,
    // as the tests check whether the map is empty.
    int Switch(app::ViewSwitch which) const override {
        const auto it = switches.find(int(which));
        return it == switches.end() ? 0 : it->second;
    }

    int reloads = 0;
    int clears = 0;
    std::vector<std::int64_t> reloadedLines, reloadedWells, reloadedProjects;
    std::map<int, int> switches, switchesAtReload;

private:
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

class NearestLinesTest : public WellsAppTest {
protected:
    // The view is installed after the base set-up and taken out before the base tear-down, so the
    // application never holds a pointer to a view that is gone.
    void SetUp() override {
        WellsAppTest::SetUp();
        app::Windows::setView(&m_view);
    }
    void TearDown() override {
        app::Windows::setView(nullptr);
        WellsAppTest::TearDown();
    }

    // Each entry is CDP number, easting, northing, and the rows are inserted in the order given.
    // That order is the line's stored direction, so a caller must not sort it. An empty list gives
    // a line without coordinates.
    void addLine(int rowid, const char* name, int projection,
                 std::initializer_list<std::array<int, 3>> cdps) {
        support::insertRow(db(), QStringLiteral("INSERT INTO lines (xid,line,projection_id) VALUES (?,?,?)"),
                           {std::int64_t(rowid), QString::fromLatin1(name), std::int64_t(projection)});
        for (const auto& c : cdps)
            support::insertRow(
                db(),
                QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) "
                               "VALUES (?,?,?,?)"),
                {std::int64_t(rowid), std::int64_t(c[0]), std::int64_t(c[1]), std::int64_t(c[2])});
    }
    void addWell(int rowid, const char* name, int projection, int easting, int northing) {
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,"
                           "e_bottom,n_bottom) VALUES (?,?,1,?,?,?,0,0)"),
            {std::int64_t(rowid), QString::fromLatin1(name), std::int64_t(projection), std::int64_t(easting),
             std::int64_t(northing)});
    }

    // The position is in centimetres, and the projection id limits which lines are considered.
    wells::NearestLineSearch search(int projection, int e, int n) {
        platform::NullProgress progress;
        return wells::FindNearestLine(db(), QString::number(projection), {e, n}, progress);
    }

    ReportsView m_view;
};

TEST_P(NearestLinesTest, TheSignFollowsTheStoredDirection) {
    // West to east, the well 100 m north of it: positive; the same line stored east to west: negative.
    addLine(1, "WE", 1, {{100, 65000000, 24000000}, {200, 65100000, 24000000}});
    // The foot is halfway along the line, so the CDP is halfway from 100 to 200. The well lies to
    // the left of the direction of travel, which is the positive side.
    auto found = search(1, 65050000, 24010000);
    ASSERT_TRUE(found.ok);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.signedDistance, 10000);
    EXPECT_EQ(found.nearest.cdp, 150);

    exec(QStringLiteral("DELETE FROM cdpcoords"));
    // The CDP numbers keep their places and only the insertion order is reversed. A search that
    // sorted by CDP number would still see a line running east and give a positive distance.
    // Projection 2 also keeps this line apart from the first.
    addLine(2, "EW", 2, {{200, 65100000, 24000000}, {100, 65000000, 24000000}});
    found = search(2, 65050000, 24010000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.signedDistance, -10000);
}

TEST_P(NearestLinesTest, ATieGivesTheFirstLineAndASingleCdpLineIsNeverReported) {
    addLine(1, "SINGLE", 1, {{1, 65050000, 24000100}});
    addLine(2, "SOUTH", 1, {{10, 65000000, 23990000}, {20, 65100000, 23990000}});
    addLine(3, "NORTH", 1, {{10, 65000000, 24010000}, {20, 65100000, 24010000}});
    addLine(4, "EMPTY", 1, {});
    // SINGLE is just 1 m from the well and would win if one CDP were enough. SOUTH and NORTH are
    // both 100 m away, so the line met first is kept and a later equal distance does not replace
    // it.
    const auto found = search(1, 65050000, 24000000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.lineName, QStringLiteral("SOUTH"));
    EXPECT_EQ(found.nearest.distance, 10000);
}

TEST_P(NearestLinesTest, AFootOnANorthSouthSegmentGetsItsCdp) {
    addLine(1, "NS", 1, {{1000, 65000000, 24000000}, {1100, 65000000, 24100000}});
    // Both points have the same easting, so interpolating the CDP over easting would divide by
    // zero. Half of the northing span gives 1000 + 0.5 * 100 = 1050.
    const auto found = search(1, 65020000, 24050000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.foot, (geo::IntPoint{65000000, 24050000}));
    EXPECT_EQ(found.nearest.cdp, 1050);
}

TEST_P(NearestLinesTest, AWellNearestToABendGetsTheBendAndItsCdp) {
    // East to the bend at CDP 41, then north; the well 100 m east and 100 m south of the bend.
    addLine(1, "BEND", 1, {{1, 65000000, 25000000}, {41, 65040000, 25000000}, {81, 65040000, 25040000}});
    const auto found = search(1, 65050000, 24990000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.distance, 14142);
    EXPECT_EQ(found.nearest.foot, (geo::IntPoint{65040000, 25000000}));
    EXPECT_EQ(found.nearest.cdp, 41);
    const QString report =
        wells::FormatNearestLineReport(QStringLiteral("W"), {65050000, 24990000}, found.nearest, 100);
    EXPECT_TRUE(report.contains(QStringLiteral("nearest.x   : 650400"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("CDP         : 41\n"))) << report.toStdString();
    // Beyond the line's first point the foot stays on the extension, and the CDP says "outside".
    const auto outside = search(1, 64990000, 25001000);
    EXPECT_EQ(outside.nearest.foot, (geo::IntPoint{64990000, 25000000}));
    EXPECT_EQ(outside.nearest.cdp, -1);

    // The strips and the nearest well of a line (regional lines included) measure the same way.
    platform::NullProgress progress;
    const std::vector<app::CdpPoint> points{
        {1, 65000000, 25000000}, {41, 65040000, 25000000}, {81, 65040000, 25040000}};
    // The records come in the order of the wells passed in, so the first is the well at the bend
    // and the second the well beyond the line's start.
    const auto records = lines::ComputeWellDistances(
        {{65000000, 25000000}, {65040000, 25000000}, {65040000, 25040000}},
        {{1, QStringLiteral("W"), {65050000, 24990000}}, {2, QStringLiteral("X"), {64990000, 25001000}}},
        progress);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].foot, (geo::IntPoint{65040000, 25000000}));
    EXPECT_EQ(app::CdpAtNearestPoint(points, records[0].nearest), 41);
    EXPECT_EQ(app::CdpAtNearestPoint(points, records[1].nearest), -1);
}

// Random lines with bends and wells around them: the nearest point and its CDP agree with shapely.
TEST(NearestPoint, AgreesWithShapelyOnRandomLinesWithBends) {
    // The fixed seed gives the same lines and wells on each run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    struct Case {
        std::vector<geo::IntPoint> line;
        std::vector<app::CdpPoint> cdps;
        std::vector<double> cumulative;
        std::vector<geo::IntPoint> wells;
    };
    std::vector<Case> cases(150);
    QString input;
    for (Case& c : cases) {
        // Three to eight vertices, so each line has at least one bend.
        const int vertices = 3 + int(random.bounded(6));
        geo::IntPoint p{65000000 + int(random.bounded(1000000)), 25000000 + int(random.bounded(1000000))};
        double heading = random.bounded(6.283);
        double along = 0.0;
        int cdp = 100 + int(random.bounded(1000));
        for (int v = 0; v < vertices; ++v) {
            if (v > 0) {
                heading += random.bounded(2.4) - 1.2;
                const double length = 50000.0 + random.bounded(400000.0);
                const geo::IntPoint q{p.x + int(std::lround(length * std::cos(heading))),
                                      p.y + int(std::lround(length * std::sin(heading)))};
                // The length is measured again between the rounded points, because those are what
                // both sides of the comparison receive. Using the unrounded length would let the
                // running totals drift away from shapely's.
                const double real = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
                along += real;
                // One CDP for each 1250 units. A segment is about 50000 units or longer, so its
                // numbers rise by at least 40 and no segment has zero length.
                cdp += int(std::lround(real / 1250.0));
                p = q;
            }
            c.line.push_back(p);
            c.cdps.push_back({cdp, p.x, p.y});
            c.cumulative.push_back(along);
        }
        // A line starts with P and its vertices, and the W rows after it belong to that line. The
        // results are read back in the same order, so the two loops over cases and wells must stay
        // in step.
        input += QStringLiteral("P");
        for (const geo::IntPoint& v : c.line)
            input += QStringLiteral(" %1 %2").arg(v.x).arg(v.y);
        input += QLatin1Char('\n');
        for (int w = 0; w < 12; ++w) {
            // Some wells about a vertex, the others anywhere around the line.
            const geo::IntPoint& at = c.line[std::size_t(random.bounded(int(c.line.size())))];
            // Odd wells fall within 300 m of a vertex, which makes bends and ends likely to be
            // nearest; even ones spread up to 3 km.
            const int spread = w % 2 ? 30000 : 300000;
            const geo::IntPoint well{at.x + int(random.bounded(2 * spread)) - spread,
                                     at.y + int(random.bounded(2 * spread)) - spread};
            c.wells.push_back(well);
            input += QStringLiteral("W %1 %2\n").arg(well.x).arg(well.y);
        }
    }
    QProcess python;
    python.start(QStringLiteral(ZELMOR_PYTHON3), {QStringLiteral(ZELMOR_NEAREST_SCRIPT)});
    ASSERT_TRUE(python.waitForStarted()) << "python3 with shapely is needed (Debian python3-shapely)";
    python.write(input.toUtf8());
    // Marks the end of the input. A script reading to the end would otherwise wait until the
    // 60-second limit below.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));

    int row = 0;
    int atVertex = 0;
    int outside = 0;
    for (const Case& c : cases) {
        for (const geo::IntPoint& well : c.wells) {
            const QStringList v = rows[row++].split(QLatin1Char(' '));
            ASSERT_EQ(v.size(), 4);
            const double distance = v[0].toDouble();
            const double x = v[1].toDouble(), y = v[2].toDouble(), along = v[3].toDouble();
            SCOPED_TRACE(testing::Message() << "well " << well.x << "," << well.y);
            // The distance is compared before the cases part, so it must also agree for wells
            // beyond an end.
            const geo::PolylineFoot nearest = geo::NearestPolylinePoint(c.line, well);
            // The distance is taken to the foot in whole units.
            EXPECT_NEAR(nearest.distance, distance, 2.0);
            const int cdp = app::CdpAtNearestPoint(c.cdps, nearest);
            // Beyond the first or last point the line has no CDP there.
            const double total = c.cumulative.back();
            // True when the well projects behind end a, seen towards its neighbour b: the dot
            // product of a-to-well and a-to-b is negative. With a at (0,0), b at (10,0) and the
            // well at (-3,4) it is -30.
            const auto beyond = [&](std::size_t a, std::size_t b) {
                return (double(well.x) - c.line[a].x) * (double(c.line[b].x) - c.line[a].x) +
                           (double(well.y) - c.line[a].y) * (double(c.line[b].y) - c.line[a].y) <
                       0.0;
            };
            const std::size_t n = c.line.size();
            // Both conditions are needed. A well may lie behind an end segment and still be
            // nearest to another part of the line, and a well exactly square to an end point is at
            // along 0 without being beyond it.
            if ((along < 1e-3 && beyond(0, 1)) || (std::fabs(along - total) < 1e-3 && beyond(n - 1, n - 2))) {
                EXPECT_TRUE(nearest.beyond);
                EXPECT_EQ(cdp, -1);
                ++outside;
                continue;
            }
            EXPECT_FALSE(nearest.beyond);
            EXPECT_NEAR(nearest.foot.x, x, 2.0);
            EXPECT_NEAR(nearest.foot.y, y, 2.0);
            // The CDP of shapely's point, interpolated on its segment.
            std::size_t s = 0;
            // Stops at the last segment at the latest, so s + 1 stays a valid index even if along
            // exceeds the total by a rounding error. With totals 0, 100000 and 300000, an along of
            // 200000 gives s = 1 and t = 0.5.
            while (s + 2 < n && along > c.cumulative[s + 1])
                ++s;
            const double t = (along - c.cumulative[s]) / (c.cumulative[s + 1] - c.cumulative[s]);
            const double expected = c.cdps[s].cdp + t * (c.cdps[s + 1].cdp - c.cdps[s].cdp);
            EXPECT_NEAR(cdp, expected, 1.0);
            // CDP numbers start at 100 or more here, so -1 can only mean outside.
            EXPECT_NE(cdp, -1);
            // A fraction of exactly 0 or 1 on the segment means that a vertex is the nearest
            // point.
            if (nearest.along == 0.0 || nearest.along == 1.0) ++atVertex;
        }
    }
    // The data hold wells nearest to a bend, and wells beyond the ends.
    EXPECT_GT(atVertex, 50);
    EXPECT_GT(outside, 10);
}

TEST_P(NearestLinesTest, TheReportShowsTheLineAndTheWellOnTheMap) {
    addLine(5, "L-5", 1, {{100, 65000000, 24000000}, {200, 65100000, 24000000}});
    // L-6 has the same coordinates as L-5 but another projection system. It is the current one
    // when the report starts, yet the well's own system decides and becomes the current one.
    addLine(6, "L-6", 3, {{100, 65000000, 24000000}, {200, 65100000, 24000000}});
    addWell(9, "W-9", 1, 65050000, 24010000);
    m_app->m_currentProjectionId = QStringLiteral("3");
    wells::ListNearestLineToWell(app(), nullptr, QStringLiteral("9"));
    const QString path = reportPath(m_dir.path(), QStringLiteral("Nearest_line_to_well_ W-9_"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(body(readAll(path)), golden("nearest_line.txt"));
    EXPECT_EQ(m_view.reloadedLines, (std::vector<std::int64_t>{5}));
    EXPECT_EQ(m_view.reloadedWells, (std::vector<std::int64_t>{9}));
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
    // The report is shown exactly once, whether by a started program or as an opened document.
    EXPECT_EQ(m_ui.startedPrograms().size() + m_ui.openedDocuments().size(), 1u);
}

TEST_P(NearestLinesTest, NoUsableLineSaysSoAndShowsTheWellAlone) {
    addLine(1, "SINGLE", 1, {{1, 65050000, 24000100}});
    addWell(9, "W-9", 1, 65050000, 24010000);
    // Having no line to report is not a failure: the file is still written and the well still goes
    // to the map.
    wells::ListNearestLineToWell(app(), nullptr, QStringLiteral("9"));
    const QString path = reportPath(m_dir.path(), QStringLiteral("Nearest_line_to_well_"));
    EXPECT_TRUE(QString::fromUtf8(readAll(path))
                    .contains(QStringLiteral(
                        "No processed line with CDP coordinates in the projection system of the well.")));
    EXPECT_TRUE(m_view.reloadedLines.empty());
    EXPECT_EQ(m_view.reloadedWells, (std::vector<std::int64_t>{9}));
}

// 3D ----------------------------------------------------------------------------------------------

class NearestInlineTest : public NearestLinesTest {
protected:
    // A project with a north-aligned grid at the origin (in metres) with 10 m bins: inline il runs along
    // northing il * 10, crossline xl along easting xl * 10.
    void addProject(int rowid, const char* name, int ilMin, int ilMax, int xlMin, int xlMax,
                    const char* number = "3D") {
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id) "
                           "VALUES (?,?,?,1,1)"),
            {std::int64_t(rowid), QString::fromLatin1(name), QString::fromLatin1(number)});
        // Bin sizes are in centimetres and angles in millionths of a radian, so 1000 is 10 m and
        // 1570796 a quarter turn, the same grid as the one built in metres in the NearestInline
        // test.
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO grids3d (project_id,il_binsize,xl_binsize,origoeast,origonorth,"
                           "il_easting,xl_easting) VALUES (?,1000,1000,0,0,0,1570796)"),
            {std::int64_t(rowid)});
        // The outline as inline and crossline pairs, with the first corner repeated to close the
        // ring.
        const int corners[5][2] = {
            {ilMin, xlMin}, {ilMin, xlMax}, {ilMax, xlMax}, {ilMax, xlMin}, {ilMin, xlMin}};
        for (const auto& c : corners)
            support::insertRow(
                db(), QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (?,?,?)"),
                {std::int64_t(rowid), std::int64_t(c[0]), std::int64_t(c[1])});
    }
};

TEST(NearestInline, TheCrosslineExampleGives130) {
    geo::BinGrid grid;
    grid.ilAngle = 0.0;
    grid.xlAngle = 1.570796;
    grid.ilBinSize = 10.0;
    grid.xlBinSize = 10.0;
    // Crosslines 100 to 200 along easting 1000 to 2000; 30 % of the way from A is easting 1300.
    const auto p = wells::NearestInline(grid, {1300.0, 502.0}, 40, 60, 100, 200);
    // Northing 502 over 10 m bins is 50.2, so inline 50 is nearest and lies 2 m away.
    EXPECT_EQ(p.inlineNumber, 50);
    EXPECT_EQ(p.xlineNumber, 130);
    EXPECT_NEAR(p.inlineDistance, 2.0, 1e-6);
    // The last inline is tried too.
    EXPECT_EQ(wells::NearestInline(grid, {1300.0, 601.0}, 40, 60, 100, 200).inlineNumber, 60);
    // One crossline: the crossline is defined.
    const auto one = wells::NearestInline(grid, {1000.0, 455.0}, 40, 60, 100, 100);
    EXPECT_EQ(one.xlineNumber, 100);
    EXPECT_TRUE(one.inlineNumber == 45 || one.inlineNumber == 46);
    EXPECT_TRUE(std::isfinite(one.xlineDistance));
}

TEST_P(NearestInlineTest, TwoOverlappingProjectsGiveTwoBlocksAndTheSwitchesFollowTheReload) {
    // P-A covers 0 to 1000 m and P-B 400 to 600 m, so both hold the well. P-2D has the same
    // outline as P-A but is not a 3D project, and P-Far starts at 5000 m.
    addProject(1, "P-A", 0, 100, 0, 100);
    addProject(2, "P-B", 40, 60, 40, 60);
    addProject(3, "P-2D", 0, 100, 0, 100, "2D");
    addProject(4, "P-Far", 500, 600, 500, 600);
    addWell(9, "W-9", 1, 50200, 50300); // 502 m east, 503 m north
    wells::ListNearestInlineToWell(app(), nullptr, QStringLiteral("9"));
    const QString path = reportPath(m_dir.path(), QStringLiteral("Nearest_inline_to_well_W-9_"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(body(readAll(path)), golden("nearest_inline.txt"));
    EXPECT_EQ(m_view.clears, 1);
    EXPECT_EQ(m_view.reloadedProjects, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(m_view.reloadedWells, (std::vector<std::int64_t>{9}));
    // No switch is on during the reload, yet all five are on afterwards, so they are set last.
    EXPECT_TRUE(m_view.switchesAtReload.empty());
    for (const auto which : {app::ViewSwitch::Inlines, app::ViewSwitch::Xlines, app::ViewSwitch::InlineEnds,
                             app::ViewSwitch::XlineEnds, app::ViewSwitch::WellNames})
        EXPECT_EQ(m_view.Switch(which), 1);
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
}

TEST_P(NearestInlineTest, AWellInNoProjectGetsTheMessageAndTheMapKeepsWhatItShowed) {
    addProject(1, "P-A", 0, 100, 0, 100);
    addWell(9, "W-9", 1, 250000, 250000);
    m_view.requests().m_lineIdsToDisplay.push_back(77);
    m_ui.expectMessage(QStringLiteral("The well does not fall in any 3D processing projects."));
    EXPECT_FALSE(wells::ListNearestInlineToWell(app(), nullptr, QStringLiteral("9")));
    EXPECT_EQ(m_view.clears, 0);
    EXPECT_EQ(m_view.reloads, 0);
    EXPECT_EQ(m_view.requests().m_lineIdsToDisplay, (std::vector<std::int64_t>{77}));
    EXPECT_TRUE(m_ui.openedDocuments().empty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(NearestLinesTest);
// Needs its own line: a fixture that derives from NearestLinesTest takes over its helpers but not
// its tests.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(NearestInlineTest);

} // namespace
