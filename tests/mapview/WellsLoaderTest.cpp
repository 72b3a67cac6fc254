#include "mapview/DisplayLoader.h"
#include "mapview/ViewState.h"

#include "MapviewTestSupport.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace mapview;
using Outcome = ReloadResult::Outcome;

namespace {

class WellsLoader : public mapviewtest::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        m_state.ResetDisplayLists();
        // Well 1 with two VSPs (rowids 4 and 2: the lower one counts), well 2 without a VSP, well 3
        // deviated. VSP 2 has two offset points, VSP 4 one; VSP 9 belongs to no requested well.
        exec("INSERT INTO wells (xid, well, easting, northing, e_bottom, n_bottom) VALUES "
             "(1, 'W-1', 65000000, 24500000, 0, 0), (2, 'W-2', 65010000, 24510000, 0, 0), "
             "(3, 'W-3', 65020000, 24520000, 65021000, 24521000)");
        exec("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (4, 'V-4', 1), (2, 'V-2', 1), (9, 'V-9', 3)");
        exec("INSERT INTO vspcoords VALUES (4, 1, 1), (2, 65000100, 24500100), (9, 5, 5), "
             "(2, 65000200, 24500200)");
        exec("INSERT INTO upholes (xid, uphole, year, easting, northing, comment) VALUES "
             "(1, 'U-1', 2001, 65000500, 24500500, 'dry'), (2, 'U-2', 2002, 65000600, 24500600, '')");
        exec("INSERT INTO permits (xid, permit) VALUES (1, 'Permit-1'), (2, 'Bare')");
        exec("INSERT INTO permits_coords VALUES (1, 65000000, 24500000), (1, 65100000, 24500000), "
             "(1, 65100000, 24600000), (1, 65000000, 24500000)");
    }

    void exec(const char* sql) { support::execOrFail(*m_db, QString::fromLatin1(sql)); }

    ReloadResult reload(support::RecordingProgress& progress) {
        DisplayLoader loader(m_state, *m_db, progress);
        return loader.ReloadDisplayedObjects();
    }
    ReloadResult reload() {
        support::RecordingProgress progress;
        return reload(progress);
    }

    ViewState m_state;
};
INSTANTIATE_ON_BOTH_LIBRARIES(WellsLoader);

TEST_P(WellsLoader, WellsComeWithTheOffsetPointsOfTheirFirstVsp) {
    m_state.m_wellIdsToDisplay = {1, 2, 1, 3, 77};
    support::RecordingProgress progress;
    const ReloadResult r = reload(progress);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(progress.titles(), QStringList{QStringLiteral("Reading well's coordinates of 5 wells...")});
    EXPECT_EQ(r.changedLists & kListWells, unsigned(kListWells));

    // Requested twice stands twice; the deleted well 77 adds nothing.
    ASSERT_EQ(m_state.m_wells.size(), 4u);
    EXPECT_EQ(m_state.m_wellCount, 4);
    const MapWell& w1 = m_state.m_wells[0];
    EXPECT_EQ(w1.well, QStringLiteral("W-1"));
    EXPECT_EQ(w1.well_id, 1);
    EXPECT_EQ(w1.vsp_id, 2);
    EXPECT_EQ(w1.easting, 65000000);
    EXPECT_EQ(w1.draw, 1);
    EXPECT_EQ(w1.layer, 0);
    EXPECT_EQ(w1.inFrame, 0);
    EXPECT_EQ(m_state.m_wells[1].vsp_id, 0);
    EXPECT_EQ(m_state.m_wells[2].vsp_id, 2);
    EXPECT_EQ(m_state.m_wells[3].e_bottom, 65021000);
    EXPECT_EQ(m_state.m_wells[3].n_bottom, 24521000);
    EXPECT_EQ(m_state.m_wells[3].vsp_id, 9);

    // VSP 2's points, in stored order, for each appearance of well 1; then VSP 9's for well 3.
    ASSERT_EQ(m_state.m_vspPoints.size(), 5u);
    const int expectedWell[] = {0, 0, 2, 2, 3};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_state.m_vspPoints[i].wellIndex, expectedWell[i]) << i;
    EXPECT_EQ(m_state.m_vspPoints[0].easting, 65000100);
    EXPECT_EQ(m_state.m_vspPoints[1].easting, 65000200);
    EXPECT_EQ(m_state.m_vspPoints[0].vsp_id, 2);
    EXPECT_EQ(m_state.m_vspPoints[4].vsp_id, 9);
    EXPECT_EQ(m_state.m_showWells, 1);
    EXPECT_TRUE(m_state.m_wellIdsToDisplay.empty());
}

TEST_P(WellsLoader, UpholesAndPermitsLoadAndSetTheirSwitches) {
    m_state.m_upholeIdsToDisplay = {2, 1, 99};
    m_state.m_permitIdsToDisplay = {2, 1, 55};
    support::RecordingProgress progress;
    ASSERT_EQ(reload(progress).result, 1);
    EXPECT_EQ(progress.titles(), (QStringList{QStringLiteral("Reading uphole's coordinates of 3 uphole..."),
                                              QStringLiteral("Reading permit's coordinates ...")}));

    ASSERT_EQ(m_state.m_upholes.size(), 2u);
    EXPECT_EQ(m_state.m_upholeCount, 2);
    EXPECT_EQ(m_state.m_upholes[0].uphole, QStringLiteral("U-2"));
    EXPECT_EQ(m_state.m_upholes[1].year, QStringLiteral("2001"));
    EXPECT_EQ(m_state.m_upholes[1].comment, QStringLiteral("dry"));
    EXPECT_EQ(m_state.m_upholes[1].uphole_id, 1);
    EXPECT_EQ(m_state.m_upholes[1].easting, 65000500);
    EXPECT_EQ(m_state.m_showUpholes, 1);

    // A permit without points is kept; a missing one keeps its place with an empty name.
    ASSERT_EQ(m_state.m_permits.size(), 3u);
    EXPECT_EQ(m_state.m_permits[0].permit, QStringLiteral("Bare"));
    EXPECT_EQ(m_state.m_permits[1].permit, QStringLiteral("Permit-1"));
    EXPECT_TRUE(m_state.m_permits[2].permit.isEmpty());
    EXPECT_EQ(m_state.m_permits[2].permit_id, 55);
    ASSERT_EQ(m_state.m_permitPoints.size(), 4u);
    for (const MapPermitPoint& p : m_state.m_permitPoints)
        EXPECT_EQ(p.permit_id, 1);
    EXPECT_EQ(m_state.m_permitPoints[2].northing, 24600000);
    EXPECT_EQ(m_state.m_showPermits, 1);
}

TEST_P(WellsLoader, SwitchesAreSetEvenWhenNothingWasFound) {
    m_state.m_wellIdsToDisplay = {50};
    m_state.m_upholeIdsToDisplay = {50};
    m_state.m_permitIdsToDisplay = {2};
    const ReloadResult r = reload();
    // Only a permit without outline: no extent, nothing to show.
    EXPECT_EQ(r.outcome, Outcome::NoData);
    EXPECT_EQ(m_state.m_showWells, 1);
    EXPECT_EQ(m_state.m_showUpholes, 1);
    EXPECT_EQ(m_state.m_showPermits, 1);
    EXPECT_TRUE(m_state.m_wells.empty());
    EXPECT_EQ(m_state.m_permits.size(), 1u);
}

TEST_P(WellsLoader, CancelKeepsTheWellsReadBeforeIt) {
    m_state.m_wellIdsToDisplay = {1, 2, 3, 1};
    support::RecordingProgress progress(3);
    ASSERT_EQ(reload(progress).result, 1);
    EXPECT_EQ(m_state.m_wells.size(), 2u);
    EXPECT_EQ(m_state.m_wellCount, 2);
    EXPECT_EQ(m_state.m_vspPoints.size(), 2u);
    EXPECT_TRUE(m_state.m_wellIdsToDisplay.empty());
    EXPECT_EQ(m_state.m_showWells, 1);
}

TEST_P(WellsLoader, FailedQueryKeepsTheRequestsAndTheSwitch) {
    exec("DROP TABLE vspcoords");
    m_state.m_wellIdsToDisplay = {1, 2};
    m_state.m_upholeIdsToDisplay = {1};
    const ReloadResult r = reload();
    EXPECT_EQ(r.outcome, Outcome::LoaderFailed);
    EXPECT_TRUE(r.message.startsWith(
        QStringLiteral("SELECT vsp_id,easting,northing FROM vspcoords ORDER BY rowid\n")))
        << r.message.toStdString();
    EXPECT_EQ(m_state.m_wellIdsToDisplay.size(), 2u);
    EXPECT_EQ(m_state.m_upholeIdsToDisplay.size(), 1u);
    EXPECT_EQ(m_state.m_showWells, 0);
    EXPECT_TRUE(m_state.m_upholes.empty());
}

} // namespace
