#include "wells/NearestLines.h"
#include "wells/NearestReports.h"

#include "WellsTestSupport.h"
#include "platform/Progress.h"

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
    void OnClearScreen() override {
        ++clears;
        m_requests.ClearRequests();
        switches.clear();
    }
    void SetSwitch(app::ViewSwitch which, int value) override { switches[int(which)] = value; }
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
    void SetUp() override {
        WellsAppTest::SetUp();
        app::Windows::setView(&m_view);
    }
    void TearDown() override {
        app::Windows::setView(nullptr);
        WellsAppTest::TearDown();
    }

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

    wells::NearestLineSearch search(int projection, int e, int n) {
        platform::NullProgress progress;
        return wells::FindNearestLine(db(), QString::number(projection), {e, n}, progress);
    }

    ReportsView m_view;
};

TEST_P(NearestLinesTest, TheSignFollowsTheStoredDirection) {
    // West to east, the well 100 m north of it: positive; the same line stored east to west: negative.
    addLine(1, "WE", 1, {{100, 65000000, 24000000}, {200, 65100000, 24000000}});
    auto found = search(1, 65050000, 24010000);
    ASSERT_TRUE(found.ok);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.signedDistance, 10000);
    EXPECT_EQ(found.nearest.cdp, 150);

    exec(QStringLiteral("DELETE FROM cdpcoords"));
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
    const auto found = search(1, 65050000, 24000000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.lineName, QStringLiteral("SOUTH"));
    EXPECT_EQ(found.nearest.distance, 10000);
}

TEST_P(NearestLinesTest, AFootOnANorthSouthSegmentGetsItsCdp) {
    addLine(1, "NS", 1, {{1000, 65000000, 24000000}, {1100, 65000000, 24100000}});
    const auto found = search(1, 65020000, 24050000);
    ASSERT_TRUE(found.nearest.found);
    EXPECT_EQ(found.nearest.foot, (geo::IntPoint{65000000, 24050000}));
    EXPECT_EQ(found.nearest.cdp, 1050);
}

TEST_P(NearestLinesTest, TheReportShowsTheLineAndTheWellOnTheMap) {
    addLine(5, "L-5", 1, {{100, 65000000, 24000000}, {200, 65100000, 24000000}});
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
    EXPECT_EQ(m_ui.startedPrograms().size() + m_ui.openedDocuments().size(), 1u);
}

TEST_P(NearestLinesTest, NoUsableLineSaysSoAndShowsTheWellAlone) {
    addLine(1, "SINGLE", 1, {{1, 65050000, 24000100}});
    addWell(9, "W-9", 1, 65050000, 24010000);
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
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO grids3d (project_id,il_binsize,xl_binsize,origoeast,origonorth,"
                           "il_easting,xl_easting) VALUES (?,1000,1000,0,0,0,1570796)"),
            {std::int64_t(rowid)});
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
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(NearestInlineTest);

} // namespace
