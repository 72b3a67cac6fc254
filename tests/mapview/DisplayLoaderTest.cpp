#include "mapview/DisplayLoader.h"
#include "mapview/ViewState.h"

#include "MapviewTestSupport.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace mapview;
using mapviewtest::Cdp;
using Outcome = ReloadResult::Outcome;

namespace {

class Reload : public mapviewtest::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        m_state.ResetDisplayLists();
    }

    ReloadResult reload(support::RecordingProgress& progress) {
        DisplayLoader loader(m_state, *m_db, progress);
        return loader.ReloadDisplayedObjects();
    }
    ReloadResult reload() {
        support::RecordingProgress progress;
        return reload(progress);
    }

    // Two lines with CDPs and one without, all of one project, plus a regional line of another project.
    void addStandardLines() {
        addProject(3, QStringLiteral("P-North"), 1234);
        addProject(4, QStringLiteral("P-Regional"), 77);
        addLine(10, QStringLiteral("L-10"), 3);
        addLine(11, QStringLiteral("L-11 empty"), 3);
        addLine(12, QStringLiteral("L-12"), 3);
        addLine(20, QStringLiteral("R-20"), 4, 5);
        addCdps(10, {{101, 70000000, 520000000}, {102, 70002500, 520001000}, {103, 70005000, 520002000}});
        addCdps(12, {{1, 71000000, 521000000}, {2, 71000100, 521000300}});
        addCdps(20, {{5, 69000000, 519000000}});
    }

    ViewState m_state;
};
INSTANTIATE_ON_BOTH_LIBRARIES(Reload);

TEST_P(Reload, LoadsRequestedLinesInOrderAndSkipsLineWithoutCdps) {
    addStandardLines();
    m_state.m_lineIdsToDisplay = {10, 11, 12};
    support::RecordingProgress progress;
    const ReloadResult r = reload(progress);

    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.outcome, Outcome::Shown);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_FALSE(r.clearCurrentProjection);

    ASSERT_EQ(m_state.vP2D.size(), 1u);
    EXPECT_EQ(m_state.vP2D[0].project, QStringLiteral("P-North"));
    EXPECT_EQ(m_state.vP2D[0].project_id, 3);
    EXPECT_EQ(m_state.vP2D[0].projectnumber, 1234);
    EXPECT_EQ(m_state.vP2D[0].draw, 1);
    EXPECT_EQ(m_state.vP2D[0].frame, 0);
    EXPECT_EQ(m_state.vP2D[0].layer, 0);

    ASSERT_EQ(m_state.vL.size(), 2u);
    EXPECT_EQ(m_state.vL[0].linename, QStringLiteral("L-10"));
    EXPECT_EQ(m_state.vL[0].line_id, 10);
    EXPECT_EQ(m_state.vL[1].linename, QStringLiteral("L-12"));
    EXPECT_EQ(m_state.vL[1].line_id, 12);
    for (const MapLine2D& l : m_state.vL) {
        EXPECT_EQ(l.project_id, 3);
        EXPECT_EQ(l.vP2D_index, 0);
        EXPECT_EQ(l.type, LINE_TYPE_NORMAL);
        EXPECT_EQ(l.draw, 1);
        EXPECT_EQ(l.assigned, 0);
        EXPECT_EQ(l.frame, 0);
        EXPECT_EQ(l.layer, 0);
    }

    const struct {
        int line;
        int cdp;
        int e;
        int n;
    } expected[] = {{0, 101, 70000000, 520000000},
                    {0, 102, 70002500, 520001000},
                    {0, 103, 70005000, 520002000},
                    {1, 1, 71000000, 521000000},
                    {1, 2, 71000100, 521000300}};
    ASSERT_EQ(m_state.vC.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_state.vC[i].vL_index, expected[i].line);
        EXPECT_EQ(m_state.vC[i].cdpnumber, expected[i].cdp);
        EXPECT_EQ(m_state.vC[i].easting, expected[i].e);
        EXPECT_EQ(m_state.vC[i].northing, expected[i].n);
        EXPECT_EQ(m_state.vC[i].type, LINE_TYPE_NORMAL);
    }

    // The map is shown fitted to the new extent; the requests are used up.
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_MAP);
    EXPECT_TRUE(m_state.m_zoomWindow.isNull());
    EXPECT_TRUE(m_state.m_lineIdsToDisplay.empty());
    EXPECT_EQ(m_state.m_minEasting, 70000000);
    EXPECT_EQ(m_state.m_maxEasting, 71000100);
    EXPECT_EQ(m_state.m_minNorthing, 520000000);
    EXPECT_EQ(m_state.m_maxNorthing, 521000300);

    EXPECT_EQ(progress.titles(), QStringList{QStringLiteral("Reading CDP coordinates of 3 lines...")});
    EXPECT_EQ(progress.lower(), 0);
    EXPECT_EQ(progress.upper(), 3);
    EXPECT_EQ(progress.steps(), 3);
    EXPECT_TRUE(progress.finished());
}

TEST_P(Reload, LaterReloadAppendsAndFindsTheProjectAgain) {
    addStandardLines();
    m_state.m_lineIdsToDisplay = {10};
    ASSERT_EQ(reload().result, 1);
    m_state.m_zoomWindow = MapRect{1, 2, 3, 4};
    m_state.m_selectedCdpCount = 7;
    m_state.m_lineIdsToDisplay = {20, 12, 10};
    ASSERT_EQ(reload().result, 1);

    // A line asked for again stands twice; the regional line brings its own project.
    ASSERT_EQ(m_state.vL.size(), 4u);
    EXPECT_EQ(m_state.vL[1].line_id, 20);
    EXPECT_EQ(m_state.vL[1].type, LINE_TYPE_REGIONAL);
    EXPECT_EQ(m_state.vL[1].vP2D_index, 1);
    EXPECT_EQ(m_state.vL[2].vP2D_index, 0);
    EXPECT_EQ(m_state.vL[3].line_id, 10);
    ASSERT_EQ(m_state.vP2D.size(), 2u);
    EXPECT_EQ(m_state.vP2D[1].project, QStringLiteral("P-Regional"));
    EXPECT_EQ(m_state.vP2D[1].projectnumber, 77);
    ASSERT_EQ(m_state.vC.size(), 3u + 1u + 2u + 3u);
    EXPECT_EQ(m_state.vC[3].type, LINE_TYPE_REGIONAL);
    EXPECT_EQ(m_state.vC[3].vL_index, 1);
    EXPECT_EQ(m_state.vC.back().vL_index, 3);
    EXPECT_TRUE(m_state.m_zoomWindow.isNull());
    EXPECT_EQ(m_state.m_selectedCdpCount, 0);
    EXPECT_EQ(m_state.m_minEasting, 69000000);
}

TEST_P(Reload, LargeRowidsAndCdpNumbersSurviveExactly) {
    addProject(3, QStringLiteral("small"), 1);
    addProject(65539, QStringLiteral("wraps onto 3 in 16 bits"), 2);
    addProject(70000, QStringLiteral("big"), 3000000);
    addLine(70000, QStringLiteral("seventy thousand"), 70000);
    addLine(65546, QStringLiteral("wraps onto 10"), 65539);
    addLine(10, QStringLiteral("ten"), 3);
    addCdps(70000, {{40000, 55000000, 480000000}, {70001, 55000100, 480000100}});
    addCdps(65546, {{32768, 55000200, 480000200}});
    addCdps(10, {{1, 55000300, 480000300}});
    m_state.m_lineIdsToDisplay = {70000, 65546, 10};
    ASSERT_EQ(reload().result, 1);

    ASSERT_EQ(m_state.vL.size(), 3u);
    EXPECT_EQ(m_state.vL[0].line_id, 70000);
    EXPECT_EQ(m_state.vL[0].project_id, 70000);
    EXPECT_EQ(m_state.vL[1].line_id, 65546);
    EXPECT_EQ(m_state.vL[2].line_id, 10);
    // Rowids that differ by 65536 stay two projects.
    ASSERT_EQ(m_state.vP2D.size(), 3u);
    EXPECT_EQ(m_state.vP2D[0].project_id, 70000);
    EXPECT_EQ(m_state.vP2D[0].projectnumber, 3000000);
    EXPECT_EQ(m_state.vP2D[1].project_id, 65539);
    EXPECT_EQ(m_state.vP2D[2].project_id, 3);
    EXPECT_EQ(m_state.vL[2].vP2D_index, 2);
    ASSERT_EQ(m_state.vC.size(), 4u);
    EXPECT_EQ(m_state.vC[0].cdpnumber, 40000);
    EXPECT_EQ(m_state.vC[1].cdpnumber, 70001);
    EXPECT_EQ(m_state.vC[2].cdpnumber, 32768);
}

TEST_P(Reload, FailingQueryReportsStatementAndKeepsEarlierLists) {
    addStandardLines();
    m_state.m_lineIdsToDisplay = {10};
    ASSERT_EQ(reload().result, 1);
    const auto lines = m_state.vL.size();
    const auto points = m_state.vC.size();
    const int maxEasting = m_state.m_maxEasting;

    support::execOrFail(*m_db, QStringLiteral("DROP TABLE cdpcoords"));
    m_state.m_lineIdsToDisplay = {12};
    const ReloadResult r = reload();

    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outcome, Outcome::LoaderFailed);
    EXPECT_EQ(r.message,
              QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = 12\n"
                             "no such table: cdpcoords"));
    EXPECT_FALSE(r.clearCurrentProjection);
    EXPECT_EQ(m_state.vL.size(), lines);
    EXPECT_EQ(m_state.vC.size(), points);
    EXPECT_EQ(m_state.m_maxEasting, maxEasting);
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_MAP);
    // The failed loader's request stays for the caller to drop.
    EXPECT_EQ(m_state.m_lineIdsToDisplay, std::vector<RowId>{12});
}

TEST_P(Reload, FailingLookUpStopsTheLoad) {
    addStandardLines();
    support::execOrFail(*m_db, QStringLiteral("DROP TABLE lines"));
    m_state.m_lineIdsToDisplay = {10};
    const ReloadResult r = reload();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outcome, Outcome::LoaderFailed);
    EXPECT_EQ(r.message,
              QStringLiteral("SELECT line,processingtype_id,project_id FROM lines WHERE rowid = 10\n"
                             "no such table: lines"));
    EXPECT_TRUE(m_state.vL.empty());
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_NONE);
}

TEST_P(Reload, CancelKeepsTheLinesReadSoFar) {
    addStandardLines();
    m_state.m_lineIdsToDisplay = {10, 12, 20};
    support::RecordingProgress progress(2);
    const ReloadResult r = reload(progress);

    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(m_state.vL.size(), 1u);
    EXPECT_EQ(m_state.vL[0].line_id, 10);
    EXPECT_EQ(m_state.vC.size(), 3u);
    EXPECT_TRUE(m_state.m_lineIdsToDisplay.empty());
    EXPECT_EQ(progress.steps(), 2);
    EXPECT_TRUE(progress.finished());
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_MAP);
}

TEST_P(Reload, NothingToShowAsksToEmptyTheProjection) {
    addStandardLines();
    m_state.m_lineIdsToDisplay = {11};
    const ReloadResult r = reload();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outcome, Outcome::NoData);
    EXPECT_EQ(r.message, QStringLiteral("No data to display!"));
    EXPECT_TRUE(r.clearCurrentProjection);
    EXPECT_TRUE(m_state.vP2D.empty());
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_NONE);
}

TEST_P(Reload, ZeroLargestCoordinateIsRefused) {
    addProject(1, QStringLiteral("west"), 1);
    addLine(1, QStringLiteral("on the axis"), 1);
    addCdps(1, {{1, -200000, 100000}, {2, 0, 300000}});
    m_state.m_lineIdsToDisplay = {1};
    const ReloadResult r = reload();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outcome, Outcome::ZeroCoordinates);
    EXPECT_EQ(r.message, QStringLiteral("Zero coordinates are encountered!"));
    EXPECT_FALSE(r.clearCurrentProjection);
    // What was loaded stays; the view is not switched to the map.
    EXPECT_EQ(m_state.vC.size(), 2u);
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_NONE);
    EXPECT_EQ(m_state.m_maxEasting, 0);
}

TEST_P(Reload, SinglePointAtOriginIsShownTenMetresWide) {
    addProject(1, QStringLiteral("origin"), 1);
    addLine(1, QStringLiteral("dot"), 1);
    addCdps(1, {{1, 0, 0}});
    m_state.m_lineIdsToDisplay = {1};
    EXPECT_EQ(reload().result, 1);
    EXPECT_EQ(m_state.m_minEasting, -500);
    EXPECT_EQ(m_state.m_maxEasting, 500);
    EXPECT_EQ(m_state.m_minNorthing, -500);
    EXPECT_EQ(m_state.m_maxNorthing, 500);
}

TEST_P(Reload, RequestsForRowsThatAreGoneAreConsumed) {
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{1, 2, 100, 200}};
    m_state.m_envelopeProjectIdsToDisplay2D = {1};
    m_state.m_projectIdsToDisplay3D = {2};
    m_state.m_swathesToDisplay = {MapSwath{0, QStringLiteral("3"), QStringLiteral("S1"), 1}};
    m_state.m_envelopeProjectsToDisplay3D = {MapSpsProject3D{QStringLiteral("P"), 4, 1}};
    m_state.m_wellIdsToDisplay = {5};
    m_state.m_upholeIdsToDisplay = {6};
    m_state.m_permitIdsToDisplay = {7};
    const ReloadResult r = reload();
    EXPECT_EQ(r.outcome, Outcome::NoData);
    EXPECT_EQ(r.notices, QStringList{QStringLiteral(
                             "The following 3D projects have no bin grid and are not displayed:\n2")});
    // Only the permit keeps its place (without a name); nothing has a point.
    EXPECT_EQ(m_state.m_permits.size(), 1u);
    EXPECT_EQ(m_state.vAL.size(), 1u);
    EXPECT_TRUE(m_state.m_wells.empty());
    EXPECT_TRUE(m_state.m_upholes.empty());
    EXPECT_TRUE(m_state.m_swathes.empty());
    EXPECT_TRUE(m_state.m_spsLinesToDisplay.empty());
    EXPECT_TRUE(m_state.m_envelopeProjectIdsToDisplay2D.empty());
    EXPECT_TRUE(m_state.m_projectIdsToDisplay3D.empty());
    EXPECT_TRUE(m_state.m_swathesToDisplay.empty());
    EXPECT_TRUE(m_state.m_envelopeProjectsToDisplay3D.empty());
    EXPECT_TRUE(m_state.m_wellIdsToDisplay.empty());
    EXPECT_TRUE(m_state.m_upholeIdsToDisplay.empty());
    EXPECT_TRUE(m_state.m_permitIdsToDisplay.empty());
}

TEST_P(Reload, PermitsWithoutOutlineGiveNoMap) {
    // Permits count as data but have no point, so there is no extent to fit.
    m_state.m_permits.push_back(MapPermit{QStringLiteral("P1"), 1, 1, 0});
    const ReloadResult r = reload();
    EXPECT_EQ(r.outcome, Outcome::NoData);
    EXPECT_TRUE(r.clearCurrentProjection);
    EXPECT_EQ(m_state.m_viewMode, VIEW_MODE_NONE);
}

TEST_P(Reload, LineMissingFromLinesTableStillShowsItsCdps) {
    // Coordinates whose line row is gone load under an empty name and project 0, as the look-ups find
    // nothing.
    addCdps(99, {{1, 100000, 200000}, {2, 101000, 201000}});
    m_state.m_lineIdsToDisplay = {99};
    ASSERT_EQ(reload().result, 1);
    ASSERT_EQ(m_state.vL.size(), 1u);
    EXPECT_TRUE(m_state.vL[0].linename.isEmpty());
    EXPECT_EQ(m_state.vL[0].project_id, 0);
    ASSERT_EQ(m_state.vP2D.size(), 1u);
    EXPECT_TRUE(m_state.vP2D[0].project.isEmpty());
}

} // namespace
