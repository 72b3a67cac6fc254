/*
 * Exercises the data behind the map without a window or a database: display and request lists,
 * extent, zoom window, annotation settings and line selection. Helpers fill a state completely or
 * build three small lines; a test then calls an operation and compares the plain fields.
 * Coordinates are whole centimetres. m_frame and the click boxes keep the smaller northing in top,
 * m_zoomWindow the larger one. Points refer to their line by index into vL, and lines to their
 * project by index into vP2D, so removing entries means renumbering what is left.
 */
#include "mapview/ViewState.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace mapview;

namespace {

// The extent tests need only a position from these points; fields not set here keep the values the
// type starts with.
MapSpsPoint spsPoint(int easting, int northing) {
    MapSpsPoint p;
    p.pointIndex = 1;
    p.easting = easting;
    p.northing = northing;
    return p;
}

MapUphole uphole(int easting, int northing) {
    MapUphole u;
    u.easting = easting;
    u.northing = northing;
    return u;
}

// One record in every display list and every request list, and every switch, flag and counter set.
void fillEverything(ViewState& s) {
    s.vP2D.push_back({QStringLiteral("p"), 1, 2, 1, 0, 0});
    s.vL.push_back({});
    s.vC.push_back({0, 1, 0, 100, 200});
    s.vP2DSPS.push_back({});
    s.vAL.push_back({});
    s.vR2D.push_back({});
    s.vS2D.push_back({});
    s.m_relations2D.push_back({});
    s.vector_cloud.push_back({});
    s.m_envelopeProjects2D.push_back({});
    s.m_envelopePoints2D.push_back({});
    s.m_projects3D.push_back({});
    s.m_inlines.push_back({});
    s.m_xlines.push_back({});
    s.m_poligonPoints.push_back({});
    s.m_spsProjects3D.push_back({});
    s.m_swathes.push_back({});
    s.m_receivers3D.push_back({});
    s.m_sources3D.push_back({});
    s.m_envelopeProjects3D.push_back({});
    s.m_envelopePoints3D.push_back({});
    s.m_wells.push_back({});
    s.m_vspPoints.push_back({});
    s.m_upholes.push_back({});
    s.m_borderPoints.push_back({});
    s.m_riverPoints.push_back({});
    s.m_permits.push_back({});
    s.m_permitPoints.push_back({});
    s.m_elevationReceivers.push_back({});
    s.m_elevationSources.push_back({});
    s.m_spreadSources.push_back({});
    s.m_spreadReceivers.push_back({});
    // Zero differs from the -1 that a reset writes, so a reset that skipped this field would be
    // noticed.
    s.m_currentSpreadRecord = 0;

    s.m_lineIdsToDisplay.push_back(1);
    s.m_spsLinesToDisplay.push_back({});
    s.m_envelopeProjectIdsToDisplay2D.push_back(1);
    s.m_projectIdsToDisplay3D.push_back(1);
    s.m_swathesToDisplay.push_back({});
    s.m_envelopeProjectsToDisplay3D.push_back({});
    s.m_wellIdsToDisplay.push_back(1);
    s.m_upholeIdsToDisplay.push_back(1);
    s.m_permitIdsToDisplay.push_back(1);

    // A field added to this loop or the next belongs in switchesFlagsAndCounters() as well, or the
    // reset tests will not look at it.
    for (int* f : {&s.m_showCdpCloud,     &s.m_show3DEnvelopes,  &s.m_showBorder,      &s.m_showRivers,
                   &s.m_showWells,        &s.m_showWellsInFrame, &s.m_showUpholes,     &s.m_showPermits,
                   &s.m_show2DReceivers,  &s.m_show2DSources,    &s.m_show3DReceivers, &s.m_show3DSources,
                   &s.m_showInlines,      &s.m_showXlines,       &s.m_drawn2DLines,    &s.m_drawnSps2D,
                   &s.m_drawnReceivers2D, &s.m_drawnSources2D,   &s.m_drawnSps3D,      &s.m_drawnReceivers3D,
                   &s.m_drawnSources3D,   &s.m_drawnWells,       &s.m_drawnUpholes,    &s.m_drawnPoligons3D,
                   &s.m_drawnInlines,     &s.m_drawnXlines,      &s.m_drawnPermits})
        *f = 1;
    for (int* c : {&s.m_cdpLineCount, &s.m_projects3DCount, &s.m_cdpPointCount, &s.m_receiver2DCount,
                   &s.m_source2DCount, &s.m_receiver3DCount, &s.m_source3DCount, &s.m_wellCount,
                   &s.m_wellsInFrameCount, &s.m_upholeCount, &s.m_selectedCdpCount})
        *c = 40000;
    s.m_showGrid = 1;
    s.m_frameSet = 1;
    s.m_markedPoint = {5, 6};
    s.m_elevationOneKind = 1;
    s.m_elevationShowSources = 1;
    // This field and m_horizontalLabels are 1 after a reset, and m_displayedObjectsClosed is 1
    // after ClearScreen(), so all three start from 0 here. Starting from 1, a reset that forgot
    // them would still pass.
    s.m_comboAllSwitchedOn.fill(0);
    s.m_fontSize = 3;
    s.m_tickSize = 4;
    s.m_pointSize = 5;
    s.m_pointPixels = 9;
    s.m_annCdpFrequency = 7;
    s.m_annIlXlFrequency = 8;
    s.m_annWellNames = 1;
    s.m_horizontalLabels = 0;
    s.m_regionalProjectId = QStringLiteral("12");
    s.m_frame = {100, 200, 300, 400};
    s.m_zoomWindow = {1, 4, 3, 2};
    s.m_viewMode = VIEW_MODE_MAP;
    s.m_displayedObjectsClosed = 0;
}

// fillEverything() puts one record into each of these lists, so the sum is 32 when all are filled
// and 0 only when all are empty. A new display list has to be added here, in fillEverything() and
// to the expected 32.
std::size_t displayRecords(const ViewState& s) {
    return s.vP2D.size() + s.vL.size() + s.vC.size() + s.vP2DSPS.size() + s.vAL.size() + s.vR2D.size() +
           s.vS2D.size() + s.m_relations2D.size() + s.vector_cloud.size() + s.m_envelopeProjects2D.size() +
           s.m_envelopePoints2D.size() + s.m_projects3D.size() + s.m_inlines.size() + s.m_xlines.size() +
           s.m_poligonPoints.size() + s.m_spsProjects3D.size() + s.m_swathes.size() + s.m_receivers3D.size() +
           s.m_sources3D.size() + s.m_envelopeProjects3D.size() + s.m_envelopePoints3D.size() +
           s.m_wells.size() + s.m_vspPoints.size() + s.m_upholes.size() + s.m_borderPoints.size() +
           s.m_riverPoints.size() + s.m_permits.size() + s.m_permitPoints.size() +
           s.m_elevationReceivers.size() + s.m_elevationSources.size() + s.m_spreadSources.size() +
           s.m_spreadReceivers.size();
}

// The same check for the nine request lists, kept apart because ClearRequests() empties these and
// leaves the display lists alone.
std::size_t requestRecords(const ViewState& s) {
    return s.m_lineIdsToDisplay.size() + s.m_spsLinesToDisplay.size() +
           s.m_envelopeProjectIdsToDisplay2D.size() + s.m_projectIdsToDisplay3D.size() +
           s.m_swathesToDisplay.size() + s.m_envelopeProjectsToDisplay3D.size() +
           s.m_wellIdsToDisplay.size() + s.m_upholeIdsToDisplay.size() + s.m_permitIdsToDisplay.size();
}

// Counts the fields that are not zero instead of adding their values, so a 1 weighs as much as a
// 40000 and a negative value cannot cancel a positive one. A result of 0 therefore means that
// every field listed here is zero. The casts give the braced list the single element type it
// needs.
int switchesFlagsAndCounters(const ViewState& s) {
    int sum = 0;
    for (int v : {s.m_showCdpCloud,     s.m_show3DEnvelopes,     s.m_showBorder,      s.m_showRivers,
                  s.m_showWells,        s.m_showWellsInFrame,    s.m_showUpholes,     s.m_showPermits,
                  s.m_show2DReceivers,  s.m_show2DSources,       s.m_show3DReceivers, s.m_show3DSources,
                  s.m_showInlines,      s.m_showXlines,          s.m_drawn2DLines,    s.m_drawnSps2D,
                  s.m_drawnReceivers2D, s.m_drawnSources2D,      s.m_drawnSps3D,      s.m_drawnReceivers3D,
                  s.m_drawnSources3D,   s.m_drawnWells,          s.m_drawnUpholes,    s.m_drawnPoligons3D,
                  s.m_drawnInlines,     s.m_drawnXlines,         s.m_drawnPermits,    s.m_cdpLineCount,
                  s.m_projects3DCount,  s.m_cdpPointCount,       s.m_receiver2DCount, s.m_source2DCount,
                  s.m_receiver3DCount,  s.m_source3DCount,       s.m_wellCount,       s.m_wellsInFrameCount,
                  s.m_upholeCount,      s.m_selectedCdpCount,    int(s.m_showGrid),   int(s.m_frameSet),
                  s.m_elevationOneKind, s.m_elevationShowSources})
        sum += v != 0;
    return sum;
}

// Both ResetDisplayLists() and ClearScreen() have to end at this table, so a changed default is
// edited in one place. The frequencies differ by kind: 50 for CDP points and 2D receivers, 0 for
// the others.
void expectAnnotationDefaults(const ViewState& s) {
    const struct {
        const char* name;
        int actual;
        int expected;
    } cases[] = {
        {"cdp project names", s.m_annCdpProjectNames, 1},
        {"cdp line names", s.m_annCdpLineNames, 1},
        {"cdp line ends", s.m_annCdpLineEnds, 1},
        {"cdp frequency", s.m_annCdpFrequency, 50},
        {"poligon names", s.m_annPoligonNames, 1},
        {"poligon corners", s.m_annPoligonCorners, 0},
        {"inline ends", s.m_annInlineEnds, 0},
        {"xline ends", s.m_annXlineEnds, 0},
        {"il/xl frequency", s.m_annIlXlFrequency, 0},
        {"2D sps project names", s.m_annSps2DProjectNames, 1},
        {"2D receiver line names", s.m_annReceivers2DLineNames, 1},
        {"2D receiver ends", s.m_annReceivers2DEnds, 1},
        {"2D receiver frequency", s.m_annReceivers2DFrequency, 50},
        {"2D source line names", s.m_annSources2DLineNames, 0},
        {"2D source ends", s.m_annSources2DEnds, 0},
        {"2D source frequency", s.m_annSources2DFrequency, 0},
        {"3D sps project names", s.m_annSps3DProjectNames, 1},
        {"3D receiver line numbers", s.m_annReceivers3DLineNumbers, 0},
        {"3D receiver ends", s.m_annReceivers3DEnds, 0},
        {"3D receiver frequency", s.m_annReceivers3DFrequency, 0},
        {"3D source line numbers", s.m_annSources3DLineNumbers, 0},
        {"3D source ends", s.m_annSources3DEnds, 0},
        {"3D source frequency", s.m_annSources3DFrequency, 0},
        {"well names", s.m_annWellNames, 0},
        {"uphole names", s.m_annUpholeNames, 0},
        {"permit names", s.m_annPermitNames, 0},
        {"connect 3D receivers", s.m_connectReceivers3D, 1},
        {"connect 3D sources", s.m_connectSources3D, 1},
        {"horizontal labels", s.m_horizontalLabels, 1},
    };
    // The name is streamed into the message because all rows fail on the same source line.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(ViewState, ResetEmptiesEveryListAndRunsTheAnnotationDefaults) {
    ViewState s;
    fillEverything(s);
    // The sums are checked before the reset because a list that was never filled would look
    // emptied afterwards.
    ASSERT_EQ(displayRecords(s), 32u);
    ASSERT_EQ(requestRecords(s), 9u);
    s.ResetDisplayLists();

    EXPECT_EQ(displayRecords(s), 0u);
    EXPECT_EQ(requestRecords(s), 0u);
    EXPECT_EQ(switchesFlagsAndCounters(s), 0);
    // A default MapPoint stands for no marked point; fillEverything() had set {5, 6}.
    EXPECT_EQ(s.m_markedPoint, MapPoint());
    EXPECT_EQ(s.m_currentSpreadRecord, -1);
    for (int flag : s.m_comboAllSwitchedOn)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(s.m_fontSize, 50);
    EXPECT_EQ(s.m_tickSize, 100);
    EXPECT_EQ(s.m_pointSize, 25);
    EXPECT_EQ(s.m_pointPixels, 2);
    EXPECT_TRUE(s.m_regionalProjectId.isEmpty());
    expectAnnotationDefaults(s);

    // The reset alone leaves the frame, the zoom window and the mode to its callers.
    EXPECT_EQ(s.m_frame, (MapRect{100, 200, 300, 400}));
    EXPECT_EQ(s.m_zoomWindow, (MapRect{1, 4, 3, 2}));
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_MAP);
}

TEST(ViewState, ClearScreenEmptiesEverythingAndShowsNothing) {
    ViewState s;
    fillEverything(s);
    // ClearScreen() goes further than the reset above: the frame and the zoom window become null
    // and the mode goes back to none, where ResetDisplayLists() leaves all three as they were.
    s.ClearScreen();
    EXPECT_EQ(displayRecords(s), 0u);
    EXPECT_EQ(requestRecords(s), 0u);
    EXPECT_EQ(switchesFlagsAndCounters(s), 0);
    EXPECT_TRUE(s.m_frame.isNull());
    EXPECT_TRUE(s.m_zoomWindow.isNull());
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_NONE);
    EXPECT_EQ(s.m_displayedObjectsClosed, 1);
    expectAnnotationDefaults(s);
}

TEST(ViewState, ClearRequestsLeavesTheDisplayLists) {
    ViewState s;
    fillEverything(s);
    s.ClearRequests();
    EXPECT_EQ(requestRecords(s), 0u);
    EXPECT_EQ(displayRecords(s), 32u);
}

// Each case puts one list into a fresh state and says whether its record may stretch the extent. A
// list added to the extent needs a row here.
TEST(ViewState, ExtentCountsExactlyThePointLists) {
    const struct {
        const char* list;
        std::function<void(ViewState&)> add;
        bool counts;
    } cases[] = {
        {"vC",
         [](ViewState& s) {
             s.vC.push_back({0, 1, 0, 50000, 70000});
         },
         true},
        {"m_poligonPoints",
         [](ViewState& s) {
             s.m_poligonPoints.push_back({0, 1, 1, 1.0, 2.0, 50000, 70000, 0, 0});
         },
         true},
        {"m_wells",
         [](ViewState& s) {
             // The well's bottom coordinates are left at zero and must not count as a position;
             // otherwise the smallest easting would be near 0 instead of 49500.
             s.m_wells.push_back({{}, 50000, 70000});
         },
         true},
        {"m_vspPoints",
         [](ViewState& s) {
             s.m_vspPoints.push_back({0, 1, 50000, 70000});
         },
         true},
        {"m_upholes", [](ViewState& s) { s.m_upholes.push_back(uphole(50000, 70000)); }, true},
        {"m_envelopePoints2D",
         [](ViewState& s) {
             s.m_envelopePoints2D.push_back({0, 50000, 70000, 1});
         },
         true},
        {"m_borderPoints",
         [](ViewState& s) {
             s.m_borderPoints.push_back({1, 1, 50000, 70000});
         },
         true},
        {"m_riverPoints",
         [](ViewState& s) {
             s.m_riverPoints.push_back({1, 1, 50000, 70000});
         },
         true},
        {"vR2D", [](ViewState& s) { s.vR2D.push_back(spsPoint(50000, 70000)); }, true},
        {"vS2D", [](ViewState& s) { s.vS2D.push_back(spsPoint(50000, 70000)); }, true},
        {"m_receivers3D", [](ViewState& s) { s.m_receivers3D.push_back(spsPoint(50000, 70000)); }, true},
        {"m_sources3D", [](ViewState& s) { s.m_sources3D.push_back(spsPoint(50000, 70000)); }, true},
        {"vector_cloud",
         [](ViewState& s) {
             s.vector_cloud.push_back({0, 0, 1, 50000, 70000});
         },
         true},
        {"m_envelopePoints3D",
         [](ViewState& s) {
             s.m_envelopePoints3D.push_back({0, 50000, 70000});
         },
         true},
        {"m_permitPoints",
         [](ViewState& s) {
             s.m_permitPoints.push_back({1, 50000, 70000});
         },
         true},
        {"m_inlines",
         [](ViewState& s) {
             // Inlines and crosslines carry coordinates too, yet they do not stretch the extent,
             // so a state holding nothing else has none.
             s.m_inlines.push_back({0, 1, 1.0f, 1, 0, 50000, 70000, 0});
         },
         false},
        {"m_xlines",
         [](ViewState& s) {
             s.m_xlines.push_back({0, 1, 1.0f, 1, 0, 50000, 70000, 0});
         },
         false},
        {"vP2D, vL, m_projects3D",
         [](ViewState& s) {
             // Project and line records are headers without positions that count; the extent of a
             // line comes from its points in vC.
             s.vP2D.push_back({});
             s.vL.push_back({});
             s.m_projects3D.push_back({});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // A new state for each case keeps the record of one list from hiding that another is
        // ignored.
        ViewState s;
        c.add(s);
        s.ComputeExtent();
        if (c.counts) {
            // The four limits are read only once an extent is known to exist. A single point has
            // width 0 in both directions, so each side moves out by 500 units: 50000 becomes 49500
            // to 50500.
            ASSERT_TRUE(s.HasExtent());
            // One point: 10 m (1000 stored units) around it.
            EXPECT_EQ(s.m_minEasting, 49500);
            EXPECT_EQ(s.m_maxEasting, 50500);
            EXPECT_EQ(s.m_minNorthing, 69500);
            EXPECT_EQ(s.m_maxNorthing, 70500);
        } else {
            EXPECT_FALSE(s.HasExtent());
        }
    }
}

// A zero bottom coordinate means that this coordinate is not given, and easting and northing are
// judged separately. W1 adds the bottom easting 150000 but no northing, W2 the bottom northing
// 190000 but no easting. The eastings 100000, 150000 and 110000 give 100000 to 150000; the
// northings 200000, 210000 and 190000 give 190000 to 210000.
TEST(ViewState, ExtentTakesWellBottomsOneByOneAndTheFrame) {
    ViewState s;
    s.m_wells.push_back({QStringLiteral("W1"), 100000, 200000, 150000, 0});
    s.m_wells.push_back({QStringLiteral("W2"), 110000, 210000, 0, 190000});
    s.ComputeExtent();
    EXPECT_EQ(s.m_minEasting, 100000);
    EXPECT_EQ(s.m_maxEasting, 150000);
    EXPECT_EQ(s.m_minNorthing, 190000);
    EXPECT_EQ(s.m_maxNorthing, 210000);

    // The frame is joined to the data and does not replace it: its right edge 120000 lies inside
    // the wells' 150000, so m_maxEasting stays, while the other three limits move out to the
    // frame.
    s.m_frame = {90000, 180000, 120000, 260000};
    s.ComputeExtent();
    EXPECT_EQ(s.m_minEasting, 90000);
    EXPECT_EQ(s.m_maxEasting, 150000);
    EXPECT_EQ(s.m_minNorthing, 180000);
    EXPECT_EQ(s.m_maxNorthing, 260000);
}

// The eastings lie 999 apart, one short of 1000, so that direction grows by 500 on both sides to
// 99500 and 101499. The northings lie 50000 apart and stay as they are.
TEST(ViewState, ExtentWidensEachNarrowDirectionOnItsOwn) {
    ViewState s;
    s.vC.push_back({0, 1, 0, 100000, 200000});
    s.vC.push_back({0, 2, 0, 100999, 250000});
    s.ComputeExtent();
    EXPECT_EQ(s.m_minEasting, 99500);
    EXPECT_EQ(s.m_maxEasting, 101499);
    EXPECT_EQ(s.m_minNorthing, 200000);
    EXPECT_EQ(s.m_maxNorthing, 250000);

    // Exactly 10 m wide is wide enough.
    s.vC[1].easting = 101000;
    // The second call starts from the points again and not from the earlier limits, or the widened
    // 99500 would remain.
    s.ComputeExtent();
    EXPECT_EQ(s.m_minEasting, 100000);
    EXPECT_EQ(s.m_maxEasting, 101000);
}

// Widening by 500 would pass both ends of int. The limits stop at INT_MAX and INT_MIN, while the
// opposite side still moves the full step: INT_MAX - 10 - 500 is INT_MAX - 510.
TEST(ViewState, ExtentNearTheIntLimitsDoesNotWrap) {
    ViewState s;
    s.vC.push_back({0, 1, 0, INT_MAX - 10, INT_MIN + 10});
    s.ComputeExtent();
    EXPECT_EQ(s.m_maxEasting, INT_MAX);
    EXPECT_EQ(s.m_minEasting, INT_MAX - 510);
    EXPECT_EQ(s.m_minNorthing, INT_MIN);
    EXPECT_TRUE(s.HasExtent());
}

// The cloud, VSP, border and river points and the frame stretch the extent, but together they are
// not enough to count as data to show. Each of the ten lists in the loop is enough by itself.
TEST(ViewState, DataToShowIsDecidedByTheMapKinds) {
    ViewState s;
    s.vector_cloud.push_back({});
    s.m_vspPoints.push_back({});
    s.m_borderPoints.push_back({});
    s.m_riverPoints.push_back({});
    s.m_frame = {1, 1, 100, 100};
    EXPECT_FALSE(s.HasDataToShow());
    // std::function is needed because every lambda has a type of its own. The records carry no
    // values, so the answer depends on a list having an entry and not on where the entry lies.
    for (const auto& add : std::vector<std::function<void(ViewState&)>>{
             [](ViewState& v) { v.vC.push_back({}); }, [](ViewState& v) { v.m_poligonPoints.push_back({}); },
             [](ViewState& v) { v.m_wells.push_back({}); }, [](ViewState& v) { v.vR2D.push_back({}); },
             [](ViewState& v) { v.vS2D.push_back({}); },
             [](ViewState& v) { v.m_envelopePoints2D.push_back({}); },
             [](ViewState& v) { v.m_receivers3D.push_back({}); },
             [](ViewState& v) { v.m_envelopePoints3D.push_back({}); },
             [](ViewState& v) { v.m_upholes.push_back({}); },
             [](ViewState& v) { v.m_permits.push_back({}); }}) {
        ViewState v;
        add(v);
        EXPECT_TRUE(v.HasDataToShow());
    }
}

} // namespace

TEST(ViewState, SetAllAndClearAllWriteTheirColumns) {
    ViewState s;
    s.ResetDisplayLists();
    // These values differ from the defaults, so the checks below can tell a field that a preset
    // writes from one that it leaves alone.
    s.m_annIlXlFrequency = 7;
    s.m_pointSize = 30;
    s.m_pointPixels = 3;
    s.m_horizontalLabels = 0;

    s.AnnotationSetAll();
    // The array copies the values, so it has to be built after the call it checks; the same holds
    // for clearAll below.
    const int setAll[] = {s.m_annCdpProjectNames,
                          s.m_annCdpLineNames,
                          s.m_annCdpLineEnds,
                          s.m_annPoligonNames,
                          s.m_annPoligonCorners,
                          s.m_annInlineEnds,
                          s.m_annXlineEnds,
                          s.m_annSps2DProjectNames,
                          s.m_annReceivers2DLineNames,
                          s.m_annReceivers2DEnds,
                          s.m_annSources2DLineNames,
                          s.m_annSources2DEnds,
                          s.m_annSps3DProjectNames,
                          s.m_annReceivers3DLineNumbers,
                          s.m_annReceivers3DEnds,
                          s.m_annSources3DLineNumbers,
                          s.m_annSources3DEnds,
                          s.m_annWellNames,
                          s.m_annUpholeNames,
                          s.m_annPermitNames,
                          s.m_connectReceivers3D,
                          s.m_connectSources3D,
                          s.m_horizontalLabels};
    for (int v : setAll)
        EXPECT_EQ(v, 1);
    EXPECT_EQ(s.m_annCdpFrequency, 50);
    EXPECT_EQ(s.m_annReceivers2DFrequency, 50);
    EXPECT_EQ(s.m_annSources2DFrequency, 50);
    // The 3D frequencies are 0 even with everything switched on, unlike the CDP and 2D ones.
    EXPECT_EQ(s.m_annReceivers3DFrequency, 0);
    EXPECT_EQ(s.m_annSources3DFrequency, 0);
    EXPECT_EQ(s.m_annIlXlFrequency, 7); // kept
    EXPECT_EQ(s.m_pointPixels, 3);

    // AnnotationSetAll() has just written 1 here. It goes back to 0 because AnnotationClearAll()
    // is expected to write 1 too, the one label setting it switches on.
    s.m_horizontalLabels = 0;
    s.AnnotationClearAll();
    const int clearAll[] = {s.m_annCdpProjectNames,
                            s.m_annCdpLineNames,
                            s.m_annCdpLineEnds,
                            s.m_annCdpFrequency,
                            s.m_annPoligonNames,
                            s.m_annPoligonCorners,
                            s.m_annInlineEnds,
                            s.m_annXlineEnds,
                            s.m_annSps2DProjectNames,
                            s.m_annReceivers2DLineNames,
                            s.m_annReceivers2DEnds,
                            s.m_annReceivers2DFrequency,
                            s.m_annSources2DLineNames,
                            s.m_annSources2DEnds,
                            s.m_annSources2DFrequency,
                            s.m_annSps3DProjectNames,
                            s.m_annReceivers3DLineNumbers,
                            s.m_annReceivers3DEnds,
                            s.m_annReceivers3DFrequency,
                            s.m_annSources3DLineNumbers,
                            s.m_annSources3DEnds,
                            s.m_annSources3DFrequency,
                            s.m_annWellNames,
                            s.m_annUpholeNames,
                            s.m_annPermitNames,
                            s.m_connectReceivers3D,
                            s.m_connectSources3D,
                            s.m_pointPixels};
    for (int v : clearAll)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.m_horizontalLabels, 1);
    EXPECT_EQ(s.m_annIlXlFrequency, 7);
    // Clearing takes m_pointPixels to 0 but not m_pointSize, so the two point settings no longer
    // move together here.
    EXPECT_EQ(s.m_pointSize, 30); // kept
}

// Each side moves by a tenth of the window, inwards or outwards. For {0, 2000, 1000, 0} that is
// 100 in easting and 200 in northing. A height of 25 gives a step of 2. At height 19 ZoomIn()
// returns false and changes nothing, not even the 1000 wide easting, while ZoomOut() still works
// with a step of 1. The last case is 20 high but only 10 wide and still zooms, so the limit looks
// at the height alone.
TEST(ViewState, ZoomStepsATenthOfTheWindowAndStopsBelowTwentyUnits) {
    struct Case {
        MapRect window;
        bool zoomed;
        MapRect afterIn;
        MapRect afterOut;
    };
    const Case cases[] = {
        {{0, 2000, 1000, 0}, true, {100, 1800, 900, 200}, {-100, 2200, 1100, -200}},
        {{0, 25, 1000, 0}, true, {100, 23, 900, 2}, {-100, 27, 1100, -2}}, // tenths truncate toward zero
        {{0, 19, 1000, 0}, false, {0, 19, 1000, 0}, {-100, 20, 1100, -1}},
        {{-5, 10, 5, -10}, true, {-4, 8, 4, -8}, {-6, 12, 6, -12}},
    };
    for (const Case& c : cases) {
        ViewState s;
        s.m_zoomWindow = c.window;
        EXPECT_EQ(s.ZoomIn(), c.zoomed);
        EXPECT_EQ(s.m_zoomWindow, c.afterIn);
        // The window is put back so that ZoomOut() is measured from the same start and not from
        // the result of ZoomIn().
        s.m_zoomWindow = c.window;
        s.ZoomOut();
        EXPECT_EQ(s.m_zoomWindow, c.afterOut);
    }
    ViewState s;
    s.m_zoomWindow = {1, 2, 3, 4};
    s.ZoomReset();
    EXPECT_TRUE(s.m_zoomWindow.isNull());
}

TEST(ViewState, ZoomWindowArithmeticStaysInsideInt) {
    ViewState s;
    // The window is wider than int can hold, so its size has to be worked out in a larger type. A
    // tenth of it is over 400 million units, far more than the 10 left at each edge, and each edge
    // stops at its limit.
    s.m_zoomWindow = {INT_MIN + 10, INT_MAX - 10, INT_MAX - 10, INT_MIN + 10};
    s.ZoomOut();
    EXPECT_EQ(s.m_zoomWindow, (MapRect{INT_MIN, INT_MAX, INT_MAX, INT_MIN}));
    // The first argument moves the eastings, the second the northings. Left and top are already at
    // their limits and have to stay there instead of wrapping round.
    s.OffsetZoomWindow(-100, 100);
    EXPECT_EQ(s.m_zoomWindow.left, INT_MIN);
    EXPECT_EQ(s.m_zoomWindow.top, INT_MAX);
}

TEST(ViewState, PointSizeStepsByOnePixelAndNeverGoesBelowZero) {
    ViewState s;
    // One step is 1 pixel and 10 units of size, so 25 becomes 35.
    s.ResetDisplayLists(); // 2 pixels, size 25
    s.PointSizeLarger();
    EXPECT_EQ(s.m_pointPixels, 3);
    EXPECT_EQ(s.m_pointSize, 35);
    // Size 5 is less than one step, so the subtraction would give -5; both values stop at 0.
    s.m_pointSize = 5;
    s.m_pointPixels = 0;
    s.PointSizeSmaller();
    EXPECT_EQ(s.m_pointSize, 0);
    EXPECT_EQ(s.m_pointPixels, 0);
    s.PointSizeLarger();
    // The reset goes to 0 for both values, not back to the 2 pixels and size 25 of
    // ResetDisplayLists().
    s.PointSizeReset();
    EXPECT_EQ(s.m_pointSize, 0);
    EXPECT_EQ(s.m_pointPixels, 0);
}

namespace {

// Three lines: 0 along y = 0, 1 (regional) along y = 100 with a point in common box with line 0, 2 (in the
// frame) far away.
ViewState threeLines() {
    ViewState s;
    s.vL.resize(3);
    // type is the current state and loadedType the one that deselection returns to, so the two
    // start out equal.
    s.vL[1].type = s.vL[1].loadedType = LINE_TYPE_REGIONAL;
    s.vL[2].type = s.vL[2].loadedType = LINE_TYPE_IN_FRAME;
    // The first field is the index into vL, the third the current type, then come easting and
    // northing, and the last is the loaded type.
    s.vC.push_back({0, 1, LINE_TYPE_NORMAL, 0, 0, LINE_TYPE_NORMAL});
    s.vC.push_back({0, 2, LINE_TYPE_NORMAL, 10, 0, LINE_TYPE_NORMAL});
    s.vC.push_back({0, 3, LINE_TYPE_NORMAL, 20, 0, LINE_TYPE_NORMAL});
    s.vC.push_back({1, 1, LINE_TYPE_REGIONAL, 0, 100, LINE_TYPE_REGIONAL});
    s.vC.push_back({1, 2, LINE_TYPE_REGIONAL, 12, 5, LINE_TYPE_REGIONAL});
    s.vC.push_back({2, 1, LINE_TYPE_IN_FRAME, 5000, 5000, LINE_TYPE_IN_FRAME});
    return s;
}

std::vector<int> lineTypes(const ViewState& s) {
    std::vector<int> types;
    for (const MapLine2D& l : s.vL)
        types.push_back(l.type);
    return types;
}

std::vector<int> pointTypes(const ViewState& s) {
    std::vector<int> types;
    for (const MapCdpPoint& p : s.vC)
        types.push_back(p.type);
    return types;
}

} // namespace

TEST(ViewState, ClickFindsTheFirstLineWithAPointInTheBox) {
    const ViewState s = threeLines();
    EXPECT_EQ(s.CdpLineAt({8, -3, 14, 6}), 0);
    EXPECT_EQ(s.CdpLineAt({11, 3, 14, 6}), 1);
    EXPECT_EQ(s.CdpLineAt({4990, 4990, 5000, 5000}), -1); // right and bottom edges are outside
    EXPECT_EQ(s.CdpLineAt({4990, 4990, 5001, 5001}), 2);
    EXPECT_EQ(s.CdpLineAt({100, 100, 200, 200}), -1);
}

TEST(ViewState, ShiftClickTogglesEachLineInTheBoxOnce) {
    ViewState s = threeLines();
    // Both points of line 0 at x 10 and 20 are outside; its point at 10 and line 1's point at 12 are in.
    EXPECT_EQ(s.ToggleLinesIn({8, -3, 15, 6}), 2);
    EXPECT_EQ(lineTypes(s), (std::vector<int>{LINE_TYPE_SELECTED, LINE_TYPE_SELECTED, LINE_TYPE_IN_FRAME}));
    EXPECT_EQ(s.m_selectedCdpCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.vC[std::size_t(i)].type, LINE_TYPE_SELECTED);
    EXPECT_EQ(s.vC[5].type, LINE_TYPE_IN_FRAME);

    // A box with several points of one line toggles it once; the regional line comes back as regional.
    EXPECT_EQ(s.ToggleLinesIn({-1, -1, 25, 200}), 2);
    EXPECT_EQ(lineTypes(s), (std::vector<int>{LINE_TYPE_NORMAL, LINE_TYPE_REGIONAL, LINE_TYPE_IN_FRAME}));
    EXPECT_EQ(s.m_selectedCdpCount, 0);
    EXPECT_EQ(pointTypes(s),
              (std::vector<int>{0, 0, 0, LINE_TYPE_REGIONAL, LINE_TYPE_REGIONAL, LINE_TYPE_IN_FRAME}));
    EXPECT_EQ(s.ToggleLinesIn({100, 100, 200, 200}), 0);
}

// Deselecting must not fall back to LINE_TYPE_NORMAL, so the cases cover a normal, a regional and
// an in-frame line, each compared with an untouched copy.
TEST(ViewState, DeselectionGivesBackTheLoadedTypes) {
    struct Case {
        // The index of the line to toggle, and the types expected in vL after the first toggle.
        int line;
        std::vector<int> selectedLines;
    };
    // Each line alone: selected, then back to the type it was loaded with.
    const Case cases[] = {
        {0, {LINE_TYPE_SELECTED, LINE_TYPE_REGIONAL, LINE_TYPE_IN_FRAME}},
        {1, {LINE_TYPE_NORMAL, LINE_TYPE_SELECTED, LINE_TYPE_IN_FRAME}},
        {2, {LINE_TYPE_NORMAL, LINE_TYPE_REGIONAL, LINE_TYPE_SELECTED}},
    };
    const ViewState loaded = threeLines();
    for (const Case& c : cases) {
        ViewState s = threeLines();
        s.ToggleLine(c.line);
        EXPECT_EQ(lineTypes(s), c.selectedLines) << c.line;
        s.ToggleLine(c.line);
        EXPECT_EQ(lineTypes(s), lineTypes(loaded)) << c.line;
        EXPECT_EQ(pointTypes(s), pointTypes(loaded)) << c.line;
        EXPECT_EQ(s.m_selectedCdpCount, 0);
    }

    // A point flips on its own: one already selected goes back while its line's others become selected.
    ViewState s = threeLines();
    // The point is selected behind the state's back, so the counter has to be set by hand to
    // match.
    s.vC[1].type = LINE_TYPE_SELECTED;
    s.m_selectedCdpCount = 1;
    s.ToggleLine(0);
    EXPECT_EQ(pointTypes(s), (std::vector<int>{LINE_TYPE_SELECTED, 0, LINE_TYPE_SELECTED, LINE_TYPE_REGIONAL,
                                               LINE_TYPE_REGIONAL, LINE_TYPE_IN_FRAME}));
    // One point was counted before; it goes back while the other two become selected, so 1 - 1 + 2
    // = 2.
    EXPECT_EQ(s.m_selectedCdpCount, 2);
    // Indices on either side of the valid 0 to 2 are ignored and leave the counter as it was.
    s.ToggleLine(-1);
    s.ToggleLine(3);
    EXPECT_EQ(s.m_selectedCdpCount, 2);

    // Unselecting every line gives each line and point its loaded type and forgets the marked point.
    s.ToggleLine(1);
    s.ToggleLine(2);
    s.m_markedPoint = MapPoint{7, 8};
    s.UnselectLines();
    EXPECT_EQ(lineTypes(s), lineTypes(loaded));
    EXPECT_EQ(pointTypes(s), pointTypes(loaded));
    EXPECT_EQ(s.m_selectedCdpCount, 0);
    EXPECT_EQ(s.m_markedPoint, MapPoint());
}

TEST(ViewState, RemovedLinesTakeTheirPointsAndEmptiedProjectsAlong) {
    // Lines 0 and 2 in project 0, line 1 in project 1; line 1 is selected and shown a second time at the end.
    ViewState s = threeLines();
    // There are three projects: index 0 keeps its lines, index 1 will lose all of them, and index
    // 2 has none from the start.
    s.vP2D.resize(3);
    s.vP2D[2].project_id = 9; // a project no line points to
    const RowId ids[] = {10, 11, 12};
    const std::int32_t projects[] = {0, 1, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        s.vL[i].line_id = ids[i];
        s.vL[i].vP2D_index = projects[i];
    }
    s.vP2D[0].project_id = 3;
    s.vP2D[1].project_id = 5;
    // The copy is made before the toggling, so it shares the id 11 and project 1 with the original
    // but stays unselected. Its own point, added next, refers to it by index 3.
    s.vL.push_back(s.vL[1]);
    s.vC.push_back({3, 1, LINE_TYPE_REGIONAL, 0, 100, LINE_TYPE_REGIONAL});
    s.ToggleLine(1);
    s.ToggleLine(0);
    ASSERT_EQ(s.m_selectedCdpCount, 5);

    // An empty list and an unknown id remove nothing and return 0.
    EXPECT_EQ(s.RemoveLines({}), 0u);
    EXPECT_EQ(s.RemoveLines({99}), 0u);
    EXPECT_EQ(s.vL.size(), 4u);
    // Lines are matched by id, so both entries with id 11 go, and the result counts entries
    // removed, not ids asked for. The unknown 99 is passed over.
    EXPECT_EQ(s.RemoveLines({11, 99}), 2u);
    std::vector<RowId> lines;
    std::vector<std::int32_t> lineProjects;
    for (const MapLine2D& l : s.vL) {
        lines.push_back(l.line_id);
        lineProjects.push_back(l.vP2D_index);
    }
    EXPECT_EQ(lines, (std::vector<RowId>{10, 12}));
    // Project 0 keeps its place, so the lines that are left still point to index 0.
    EXPECT_EQ(lineProjects, (std::vector<std::int32_t>{0, 0}));
    std::vector<RowId> projectIds;
    for (const MapProject2D& p : s.vP2D)
        projectIds.push_back(p.project_id);
    // Project 5 goes because the removal took its last lines. Project 9 stays although no line
    // points to it, since it was empty before.
    EXPECT_EQ(projectIds, (std::vector<RowId>{3, 9}));
    std::vector<std::int32_t> pointLines;
    for (const MapCdpPoint& p : s.vC)
        pointLines.push_back(p.vL_index);
    EXPECT_EQ(pointLines, (std::vector<std::int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(pointTypes(s), (std::vector<int>{LINE_TYPE_SELECTED, LINE_TYPE_SELECTED, LINE_TYPE_SELECTED,
                                               LINE_TYPE_IN_FRAME}));
    // The two selected points of the removed line leave the counter: 5 - 2 = 3.
    EXPECT_EQ(s.m_selectedCdpCount, 3);
    // A click where the removed line lay finds nothing.
    EXPECT_EQ(s.CdpLineAt({11, 3, 14, 6}), -1);
}

// The limits are exactly the frame's, although it is only 300 units in each direction: SetFrame()
// does not widen to 1000 as ComputeExtent() does. The old window has to go, or the map would keep
// showing the earlier part instead of the frame.
TEST(ViewState, FrameBecomesTheExtentAndTheMapShowsItWhole) {
    ViewState s;
    s.m_zoomWindow = {1, 2, 3, 4};
    s.SetFrame({100, 200, 400, 500});
    EXPECT_EQ(s.m_frame, (MapRect{100, 200, 400, 500}));
    EXPECT_EQ(s.m_frameSet, 1);
    EXPECT_EQ(s.m_minEasting, 100);
    EXPECT_EQ(s.m_maxEasting, 400);
    EXPECT_EQ(s.m_minNorthing, 200);
    EXPECT_EQ(s.m_maxNorthing, 500);
    EXPECT_TRUE(s.m_zoomWindow.isNull());
}
