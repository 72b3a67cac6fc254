// Objects of the current projection added into the frame: lines clipped into runs, 3D outlines and permits
// clipped, wells, VSPs and upholes lying inside, and the ribbon box that starts them.
#include "mapview/FrameLoader.h"
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayedObjects.h"
#include "mapview/DisplayedObjectsLists.h"

#include "ViewTestSupport.h"
#include "controls/ReportFile.h"
#include "controls/SelectOne.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "support/LoopbackPeer.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QFile>

using namespace mapview;

namespace {

TEST(FrameCdpInterpolation, TakesTheLongerExtentAndRounds) {
    struct Case {
        geo::FloatPoint at;
        geo::IntPoint p1;
        int cdp1;
        geo::IntPoint p2;
        int cdp2;
        int expected;
    };
    const Case cases[] = {
        {{600.0f, 120.0f}, {0, 0}, 10, {1000, 200}, 20, 16},    // along x: 20 - 400 x 10 / 1000
        {{100.0f, 600.0f}, {0, 0}, 10, {200, 1000}, 20, 16},    // along y
        {{0.0f, 0.0f}, {0, 0}, 10, {1000, 200}, 20, 10},        // the first end keeps its CDP
        {{1000.0f, 200.0f}, {0, 0}, 10, {1000, 200}, 20, 20},   // the second end too
        {{5.0f, 5.0f}, {5, 5}, 7, {5, 5}, 9, 9},                // no length: the second CDP
        {{1000.0f, 500.0f}, {0, 500}, 10, {1500, 500}, 25, 20}, // 25 - 500 x 15 / 1500
        {{700.0f, 0.0f}, {1000, 0}, 40, {0, 0}, 30, 37},        // downwards: 30 + 700 x 10 / 1000
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameLoader::InterpolateClippedCdp(c.at, c.p1, c.cdp1, c.p2, c.cdp2), c.expected)
            << c.at.x << "," << c.at.y;
}

// The frame loaders on a main database file of each SQLite build.
class FrameLoading : public mapviewtest::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        exec("INSERT INTO clients (xid, client) VALUES (1, 'MOL'), (2, 'OMV')");
        exec("INSERT INTO projects (xid, project, projectnumber1, projectnumber2, projection_id, client_id) "
             "VALUES (3, 'Pannon', '2D', 2019001, 1, 1)");
        m_state.m_frame = MapRect{1000, 0, 2000, 1000};
        m_state.m_frameSet = 1;
        m_state.m_viewMode = VIEW_MODE_MAP;
    }

    void exec(const char* sql) { support::execOrFail(*m_db, QString::fromLatin1(sql)); }

    // A processed line of a projection and client, with its CDPs.
    void line(RowId id, const char* name, int projection, int client,
              const std::vector<mapviewtest::Cdp>& cdps) {
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO lines (xid, line, project_id, projection_id, client_id) "
                           "VALUES (?, ?, 3, ?, ?)"),
            {std::int64_t(id), QString::fromLatin1(name), std::int64_t(projection), std::int64_t(client)});
        addCdps(id, cdps);
    }

    std::vector<std::tuple<int, int, int, int, int>> points() const {
        std::vector<std::tuple<int, int, int, int, int>> out;
        for (const MapCdpPoint& p : m_state.vC)
            out.emplace_back(p.vL_index, p.cdpnumber, p.type, p.easting, p.northing);
        return out;
    }

    ViewState m_state;
    support::RecordingProgress m_progress;
};
INSTANTIATE_ON_BOTH_LIBRARIES(FrameLoading);

TEST_P(FrameLoading, LineCrossingTwiceGivesTwoRunsStartingAndEndingOnTheEdge) {
    // Eastwards at 500, up outside the frame at 3000, and back westwards at 800.
    line(1, "L-1", 1, 1,
         {{10, 0, 500}, {25, 1500, 500}, {40, 3000, 500}, {55, 3000, 800}, {70, 1500, 800}, {85, 0, 800}});
    // Another projection's line lies in the frame too.
    line(2, "L-2", 2, 1, {{1, 1200, 100}, {2, 1300, 100}});
    FrameLoader loader(m_state, *m_db, m_progress);
    ASSERT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QString()), 1) << loader.errorText().toStdString();

    ASSERT_EQ(m_state.vL.size(), 1u);
    const MapLine2D& l = m_state.vL[0];
    EXPECT_EQ(l.linename, QStringLiteral("L-1"));
    EXPECT_EQ(l.line_id, 1);
    EXPECT_EQ(l.project_id, 3);
    EXPECT_EQ(l.type, LINE_TYPE_IN_FRAME);
    EXPECT_EQ(l.frame, 1);
    EXPECT_EQ(l.draw, 1);
    ASSERT_EQ(m_state.vP2D.size(), 1u);
    EXPECT_EQ(m_state.vP2D[0].project, QStringLiteral("Pannon-2019001"));
    EXPECT_EQ(m_state.vP2D[0].projectnumber, 2019001);
    EXPECT_EQ(m_state.vP2D[0].frame, 1);
    const std::vector<std::tuple<int, int, int, int, int>> expected = {
        {0, 20, 1, 1000, 500}, {0, 25, 1, 1500, 500}, {0, 30, 1, 2000, 500},
        {0, 65, 1, 2000, 800}, {0, 70, 1, 1500, 800}, {0, 75, 1, 1000, 800}};
    EXPECT_EQ(points(), expected);
    EXPECT_EQ(m_progress.titles(), QStringList{QString::fromLatin1(FrameLoader::kLinesCaption)});
    EXPECT_TRUE(m_progress.finished());
    EXPECT_EQ(loader.changedLists(), unsigned(kListProjects2DInFrame | kListLines2DInFrame));
    // The extent takes in the frame.
    EXPECT_GE(m_state.m_maxEasting, 2000);
}

TEST_P(FrameLoading, SegmentClippedAtTheFrameEdgeTakesTheInterpolatedCdp) {
    line(1, "L-1", 1, 1, {{10, 0, 0}, {20, 1000, 200}});
    m_state.m_frame = MapRect{0, 0, 600, 1000};
    FrameLoader loader(m_state, *m_db, m_progress);
    ASSERT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QString()), 1);
    const std::vector<std::tuple<int, int, int, int, int>> expected = {{0, 10, 1, 0, 0},
                                                                       {0, 16, 1, 600, 120}};
    EXPECT_EQ(points(), expected);
}

TEST_P(FrameLoading, DisplayedLineGetsAFurtherRunOfItsOwn) {
    line(1, "L-1", 1, 1, {{1, 1200, 100}, {2, 1300, 100}});
    MapLine2D shown;
    shown.linename = QStringLiteral("L-1");
    shown.line_id = 1;
    m_state.vL.push_back(shown);
    m_state.vC.push_back(MapCdpPoint{0, 1, LINE_TYPE_NORMAL, 1200, 100});
    m_state.vC.push_back(MapCdpPoint{0, 2, LINE_TYPE_NORMAL, 1300, 100});
    FrameLoader loader(m_state, *m_db, m_progress);
    ASSERT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QString()), 1);
    EXPECT_EQ(m_state.vL.size(), 1u);
    EXPECT_EQ(loader.lastFrameLine(), 0);
    const std::vector<std::tuple<int, int, int, int, int>> expected = {
        {0, 1, 0, 1200, 100}, {0, 2, 0, 1300, 100}, {0, 1, 1, 1200, 100}, {0, 2, 1, 1300, 100}};
    EXPECT_EQ(points(), expected);
}

TEST_P(FrameLoading, ClientFilterAndCancelKeepWhatWasAdded) {
    line(1, "A", 1, 1, {{1, 1100, 100}, {2, 1200, 100}});
    line(2, "B", 1, 2, {{1, 1100, 200}, {2, 1200, 200}});
    line(3, "C", 1, 1, {{1, 1100, 300}, {2, 1200, 300}});
    {
        FrameLoader loader(m_state, *m_db, m_progress);
        ASSERT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QStringLiteral("1")), 1);
        ASSERT_EQ(m_state.vL.size(), 2u);
        EXPECT_EQ(m_state.vL[0].linename, QStringLiteral("A"));
        EXPECT_EQ(m_state.vL[1].linename, QStringLiteral("C"));
    }
    // The second line's step cancels: the first line stays and the loader finishes.
    ViewState fresh;
    fresh.m_frame = m_state.m_frame;
    fresh.m_frameSet = 1;
    fresh.m_zoomWindow = MapRect{1, 2, 3, 4};
    support::RecordingProgress cancelling(2);
    FrameLoader loader(fresh, *m_db, cancelling);
    ASSERT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QString()), 1);
    ASSERT_EQ(fresh.vL.size(), 1u);
    EXPECT_EQ(fresh.vL[0].linename, QStringLiteral("A"));
    EXPECT_EQ(fresh.vC.size(), 2u);
    EXPECT_TRUE(cancelling.finished());
    EXPECT_TRUE(fresh.m_zoomWindow.isNull());
    EXPECT_LE(fresh.m_minEasting, 1000);
}

TEST_P(FrameLoading, WellsInsideAreAddedAndANameShownIsPassedOverEvenElsewhere) {
    exec("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES "
         "(5, 'W-1', 1, 1500, 500), (6, 'W-1', 1, 1600, 600), (7, 'W-2', 1, 2000, 500), "
         "(8, 'W-3', 2, 1500, 500), (9, 'W-4', 1, 1000, 0)");
    exec("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (4, 'V-9', 9), (3, 'V-9b', 9)");
    MapWell shown;
    shown.well = QStringLiteral("W-1");
    shown.well_id = 5;
    shown.easting = 1500;
    shown.northing = 500;
    m_state.m_wells.push_back(shown);
    controls::ReportFile listing(m_dir.file(QStringLiteral("input")));
    ASSERT_TRUE(listing.open());
    FrameLoader loader(m_state, *m_db, m_progress);
    loader.setListing(&listing);
    ASSERT_EQ(loader.AddWellsInFrame(QStringLiteral("1")), 1);
    listing.close();

    // 5 is shown, 6 has its name though it lies elsewhere, 7 lies on the right edge (outside), 8 is of
    // another projection.
    ASSERT_EQ(m_state.m_wells.size(), 2u);
    const MapWell& corner = m_state.m_wells[1];
    EXPECT_EQ(corner.well_id, 9); // the upper-left corner is inside
    EXPECT_EQ(corner.well, QStringLiteral("W-4"));
    EXPECT_EQ(corner.vsp_id, 3); // its first VSP
    EXPECT_EQ(corner.inFrame, 1);
    EXPECT_EQ(corner.easting, 1000);
    EXPECT_EQ(m_state.m_wellsInFrameCount, 1);
    EXPECT_EQ(m_state.m_showWellsInFrame, 1);
    EXPECT_EQ(loader.changedLists(), unsigned(kListWellsInFrame));
    EXPECT_EQ(m_progress.upper(), 4);

    QFile file(m_dir.file(QStringLiteral("input")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("Reading wells in the defined frame\r\n\r\n1500 500\r\n1600 600\r\n2000 500\r\n"
                             "1000 0\r\n"));
}

// A well and its VSPs are both added whichever item comes first; a name already listed, of either kind, is
// passed over, so a VSP named exactly like its well is the one of the two that comes second.
TEST_P(FrameLoading, WellsAndVspsPassOverTheNamesAlreadyListedInEitherOrder) {
    exec("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES (6, 'W-6', 1, 1600, 600)");
    exec("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (4, 'VSP-W-6', 6), (5, 'W-6', 6)");
    struct Case {
        const char* what;
        bool vspsFirst;
        std::vector<std::tuple<QString, RowId, RowId>> wells; // name, well rowid, VSP rowid
    };
    const Case cases[] = {
        {"wells then VSPs", false, {{"W-6", 6, 4}, {"VSP-W-6", 6, 4}}},
        {"VSPs then wells", true, {{"VSP-W-6", 6, 4}, {"W-6", 6, 5}}},
    };
    for (const Case& c : cases) {
        ViewState state;
        state.m_frame = m_state.m_frame;
        state.m_frameSet = 1;
        FrameLoader loader(state, *m_db, m_progress);
        // Twice each: the second round adds nothing.
        for (int round = 0; round < 2; ++round)
            for (bool vsps : {c.vspsFirst, !c.vspsFirst})
                ASSERT_EQ(vsps ? loader.AddVspsInFrame(QStringLiteral("1"))
                               : loader.AddWellsInFrame(QStringLiteral("1")),
                          1)
                    << c.what << ": " << loader.errorText().toStdString();
        std::vector<std::tuple<QString, RowId, RowId>> wells;
        for (const MapWell& w : state.m_wells) {
            wells.emplace_back(w.well, w.well_id, w.vsp_id);
            EXPECT_EQ(w.inFrame, 1) << c.what;
        }
        EXPECT_EQ(wells, c.wells) << c.what;
        EXPECT_EQ(state.m_wellsInFrameCount, 2) << c.what;
    }
}

TEST_P(FrameLoading, VspsAndUpholesInsideAreAdded) {
    exec("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES "
         "(6, 'W-6', 1, 1600, 600), (7, 'W-7', 1, 5000, 500)");
    exec("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (4, 'V-4', 6), (5, 'V-5', 7), (8, 'V-8', 6)");
    exec("INSERT INTO upholes (xid, uphole, projection_id, easting, northing, year, comment) VALUES "
         "(1, 'U-1', 1, 1100, 100, 2001, 'dry'), (2, 'U-2', 1, 900, 100, 2002, ''), "
         "(3, 'U-3', 1, 1999, 999, 2003, 'x')");
    MapUphole fromFile;
    fromFile.uphole = QStringLiteral("U-3");
    m_state.m_upholes.push_back(fromFile); // a name from a text file is shown: U-3 is passed over
    FrameLoader loader(m_state, *m_db, m_progress);
    ASSERT_EQ(loader.AddVspsInFrame(QStringLiteral("1")), 1);
    ASSERT_EQ(m_state.m_wells.size(), 2u);
    EXPECT_EQ(m_state.m_wells[0].well, QStringLiteral("V-4"));
    EXPECT_EQ(m_state.m_wells[0].vsp_id, 4);
    EXPECT_EQ(m_state.m_wells[0].well_id, 6);
    EXPECT_EQ(m_state.m_wells[1].well, QStringLiteral("V-8"));
    EXPECT_EQ(m_state.m_wells[1].easting, 1600);
    // A second run adds no VSP twice.
    ASSERT_EQ(loader.AddVspsInFrame(QStringLiteral("1")), 1);
    EXPECT_EQ(m_state.m_wells.size(), 2u);

    ASSERT_EQ(loader.AddUpholesInFrame(QStringLiteral("1")), 1);
    ASSERT_EQ(m_state.m_upholes.size(), 2u);
    const MapUphole& u = m_state.m_upholes[1];
    EXPECT_EQ(u.uphole, QStringLiteral("U-1"));
    EXPECT_EQ(u.uphole_id, 1);
    EXPECT_EQ(u.year, QStringLiteral("2001"));
    EXPECT_EQ(u.comment, QStringLiteral("dry"));
    EXPECT_EQ(u.inFrame, 1);
    EXPECT_EQ(m_state.m_upholeCount, 1);
    EXPECT_EQ(m_state.m_showUpholes, 1);
    // A second run adds no uphole twice.
    ASSERT_EQ(loader.AddUpholesInFrame(QStringLiteral("1")), 1);
    EXPECT_EQ(m_state.m_upholes.size(), 2u);
}

TEST_P(FrameLoading, PermitIsClippedAtTheEdge) {
    exec("INSERT INTO permits (xid, permit, projection_id) VALUES (1, 'P-1', 1), (2, 'P-2', 1), (3, 'P-3', "
         "2)");
    exec("INSERT INTO permits_coords VALUES (1, 500, 500), (1, 1500, 500), (1, 1500, 700), "
         "(2, 5000, 5000), (2, 6000, 5000), (3, 1500, 500), (3, 1600, 500)");
    FrameLoader loader(m_state, *m_db, m_progress);
    ASSERT_EQ(loader.AddPermitsInFrame(QStringLiteral("1")), 1);
    ASSERT_EQ(m_state.m_permits.size(), 1u);
    EXPECT_EQ(m_state.m_permits[0].permit, QStringLiteral("P-1"));
    EXPECT_EQ(m_state.m_permits[0].permit_id, 1);
    std::vector<std::tuple<RowId, int, int>> points;
    for (const MapPermitPoint& p : m_state.m_permitPoints)
        points.emplace_back(p.permit_id, p.easting, p.northing);
    const std::vector<std::tuple<RowId, int, int>> expected = {
        {1, 1000, 500}, {1, 1500, 500}, {1, 1500, 500}, {1, 1500, 700}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(m_state.m_showPermits, 1);
}

TEST_P(FrameLoading, OutlineIsClippedWhileShownAndGridlessProjectsAreSkippedAndNoted) {
    // A square of 10 x 10 bins of 100: inline runs north, crossline east, from (0, 0).
    exec("INSERT INTO projects (xid, project, projectnumber2, projection_id, client_id) VALUES "
         "(5, 'Cube', 2020005, 1, 1), (6, 'Bare', 2020006, 1, 1), (7, 'Shown', 2020007, 1, 1)");
    exec("INSERT INTO grids3d (project_id, il_binsize, xl_binsize, origoeast, origonorth, il_easting, "
         "xl_easting) VALUES (5, 100, 100, 0, 0, 0, 1570796), (7, 100, 100, 0, 0, 0, 1570796)");
    for (int project : {5, 6, 7})
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO poligons3D (project_id, inline, xline) VALUES (?, 0, 0), "
                           "(?, 0, 10), (?, 10, 10), (?, 10, 0), (?, 0, 0)"),
            {std::int64_t(project), std::int64_t(project), std::int64_t(project), std::int64_t(project),
             std::int64_t(project)});
    MapProject3D shown;
    shown.project = QStringLiteral("Shown");
    shown.project_id = 7;
    m_state.m_projects3D.push_back(shown);
    m_state.m_projects3DCount = 1;
    m_state.m_frame = MapRect{500, -100, 2000, 2000};
    controls::ReportFile listing(m_dir.file(QStringLiteral("input")));
    ASSERT_TRUE(listing.open());
    FrameLoader loader(m_state, *m_db, m_progress);
    loader.setListing(&listing);
    ASSERT_EQ(loader.AddPoligonsInFrame(QStringLiteral("1"), QString()), 1)
        << loader.errorText().toStdString();
    listing.close();

    ASSERT_EQ(m_state.m_projects3D.size(), 2u);
    const MapProject3D& p = m_state.m_projects3D[1];
    EXPECT_EQ(p.project, QStringLiteral("Cube"));
    EXPECT_EQ(p.projectnumber, QStringLiteral("2020005"));
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.pointCount, 6);
    EXPECT_EQ(p.inFrame, 1);
    EXPECT_EQ(p.ilxl_step, 100);
    EXPECT_EQ(p.maxil, 10);
    EXPECT_EQ(p.maxxl, 10);
    EXPECT_DOUBLE_EQ(p.xleasting, 1.570796);
    std::vector<std::tuple<int, int, int, int, int, int>> points;
    for (const MapPoligonPoint& q : m_state.m_poligonPoints) {
        EXPECT_EQ(q.extra, 1);
        points.emplace_back(q.project_index, q.iline, q.xline, q.easting, q.northing, q.connect);
    }
    // Bottom edge cut at x = 500, the east side whole, the top edge cut, the west side outside.
    const std::vector<std::tuple<int, int, int, int, int, int>> expected = {
        {1, 0, 0, 500, 0, 1},       {1, 0, 10, 1000, 0, 0},     {1, 0, 10, 1000, 0, 1},
        {1, 10, 10, 1000, 1000, 1}, {1, 10, 10, 1000, 1000, 1}, {1, 10, 0, 500, 1000, 0}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(m_state.m_projects3DInFrameCount, 1);
    EXPECT_EQ(m_state.m_projects3DCount, 1);
    EXPECT_EQ(m_state.m_framePoligonsAdded, 1);
    EXPECT_EQ(loader.projectsAdded(), 1);

    QFile file(m_dir.file(QStringLiteral("input")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Adding 3D areas into the defined frame.\r\n\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bare has no bin grid, it is not added.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shown is already displayed, it is not added again.")));
}

TEST_P(FrameLoading, FailingOutlineReadDoesNotFinish) {
    exec("INSERT INTO projects (xid, project, projectnumber2, projection_id) VALUES (5, 'Cube', 1, 1)");
    exec("INSERT INTO poligons3D (project_id, inline, xline) VALUES (5, 0, 0), (5, 0, 10)");
    exec("DROP TABLE grids3d");
    FrameLoader loader(m_state, *m_db, m_progress);
    EXPECT_EQ(loader.AddPoligonsInFrame(QStringLiteral("1"), QString()), 0);
    EXPECT_TRUE(loader.errorText().startsWith(QStringLiteral(
        "SELECT il_binsize,xl_binsize,origoeast,origonorth,il_easting,xl_easting FROM grids3d WHERE "
        "project_id = 5 ORDER BY rowid LIMIT 1\n")))
        << loader.errorText().toStdString();
    EXPECT_EQ(m_state.m_framePoligonsAdded, 0);
    EXPECT_TRUE(m_state.m_poligonPoints.empty());
}

TEST_P(FrameLoading, NetworkedDatabaseGivesWhatTheLocalOneGives) {
    line(1, "L-1", 1, 1, {{10, 0, 500}, {25, 1500, 500}, {40, 3000, 500}});
    line(2, "L-2", 1, 1, {{1, 1200, 100}, {2, 1300, 100}});
    exec("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES (6, 'W-6', 1, 1600, 600)");
    exec("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (4, 'V-4', 6)");
    const auto load = [](CSqliteDB& db, ViewState& state) {
        state.m_frame = MapRect{1000, 0, 2000, 1000};
        state.m_frameSet = 1;
        support::RecordingProgress progress;
        FrameLoader loader(state, db, progress);
        EXPECT_EQ(loader.AddLinesInFrame(QStringLiteral("1"), QString()), 1)
            << loader.errorText().toStdString();
        EXPECT_EQ(loader.AddWellsInFrame(QStringLiteral("1")), 1) << loader.errorText().toStdString();
    };
    ViewState local;
    load(*m_db, local);
    ASSERT_EQ(local.vC.size(), 5u);
    ASSERT_EQ(local.m_wells.size(), 1u);

    support::LoopbackPeer peer({m_dir.path(), QString(), QString::fromLatin1(GetParam()), 0});
    CSqliteDBEx remote(QString::fromLatin1(GetParam()));
    ASSERT_EQ(remote.Connect(QStringLiteral("127.0.0.1"), peer.port(), QString(), QString(),
                             QStringLiteral("main.db"), QString()),
              0)
        << remote.m_errorText.toStdString();
    db::registerNetworkedClasses(
        [](const QString& library) { return std::make_unique<CSqliteDBEx>(library); },
        [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
    db::setNetworkMode(true);
    ViewState networked;
    load(remote, networked);
    db::setNetworkMode(false);
    ASSERT_EQ(networked.vC.size(), local.vC.size());
    for (std::size_t i = 0; i < local.vC.size(); ++i) {
        EXPECT_EQ(networked.vC[i].cdpnumber, local.vC[i].cdpnumber);
        EXPECT_EQ(networked.vC[i].easting, local.vC[i].easting);
        EXPECT_EQ(networked.vC[i].vL_index, local.vC[i].vL_index);
    }
    ASSERT_EQ(networked.vL.size(), 2u);
    EXPECT_EQ(networked.vL[1].linename, QStringLiteral("L-2"));
    EXPECT_EQ(networked.vP2D[0].project, local.vP2D[0].project);
    ASSERT_EQ(networked.m_wells.size(), 1u);
    EXPECT_EQ(networked.m_wells[0].vsp_id, 4);
}

// The ribbon box on the program's map view.
class FrameBox : public mapviewtest::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        showFrame();
        ASSERT_TRUE(display({12}));
        m_view->grab();
        m_app->m_currentProjectionId = QStringLiteral("1");
        exec(QStringLiteral("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES "
                            "(1, 'W-1', 1, 65010000, 24520000), (2, 'W-2', 2, 65010000, 24520000)"));
        exec(QStringLiteral("INSERT INTO permits (xid, permit, projection_id) VALUES (1, 'P-1', 1)"));
        exec(QStringLiteral("INSERT INTO permits_coords VALUES (1, 65008000, 24519000), "
                            "(1, 65012000, 24521000)"));
    }

    // Chooses an item of the box as the person would.
    void choose(int item) {
        QComboBox* box = m_view->frameCombo();
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(item);
        ASSERT_TRUE(run(CzelmorView::ID_COMBO_FRAME));
        EXPECT_EQ(box->currentIndex(), 0);
    }

    QString listing(const char* name) {
        QFile file(QDir(m_app->m_workingDirectory).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(FrameBox, ItemsDispatchToTheirLoadersAndTheShownAreaBecomesTheFrame) {
    QComboBox* box = m_view->frameCombo();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 7);
    EXPECT_EQ(box->itemText(4), QStringLiteral("VSP"));
    const MapRect area = m_view->PrepareTransform().mapAreaWorld();
    ViewState& s = m_view->state();
    ASSERT_EQ(s.m_frameSet, 0);

    // "Draw objects" does nothing.
    const std::size_t progresses = m_ui.progresses().size();
    choose(0);
    EXPECT_EQ(s.m_frameSet, 0);
    EXPECT_EQ(m_ui.progresses().size(), progresses);

    choose(CzelmorView::FRAME_ITEM_WELLS);
    EXPECT_EQ(s.m_frameSet, 1);
    EXPECT_EQ(s.m_frame, (MapRect{area.left / 100 * 100, area.top / 100 * 100, area.right / 100 * 100,
                                  area.bottom / 100 * 100}));
    ASSERT_EQ(s.m_wells.size(), 1u);
    EXPECT_EQ(s.m_wells[0].well, QStringLiteral("W-1"));
    EXPECT_EQ(s.m_wells[0].inFrame, 1);
    QComboBox* wells = m_view->DisplayedCombo(mapview::ID_COMBO_WELLSFRAME);
    ASSERT_NE(wells, nullptr);
    EXPECT_GT(wells->count(), 0);

    // The lines: no client filter; line 12 is shown and gets its run in the frame.
    m_ui.expectMessage(QStringLiteral("Do you want to select according to client?"), platform::IDNO);
    const std::size_t before = s.vC.size();
    choose(CzelmorView::FRAME_ITEM_LINES);
    EXPECT_GT(s.vC.size(), before);
    for (std::size_t i = before; i < s.vC.size(); ++i)
        EXPECT_EQ(s.vC[i].type, LINE_TYPE_IN_FRAME);
    EXPECT_TRUE(s.m_zoomWindow.isNull());

    choose(CzelmorView::FRAME_ITEM_PERMITS);
    ASSERT_EQ(s.m_permits.size(), 1u);
    EXPECT_EQ(s.m_showPermits, 1);
}

TEST_F(FrameBox, WellAndItsVspAreBothListedWhicheverItemComesFirst) {
    exec(QStringLiteral("INSERT INTO avsp (xid, vsp_name, well_id) VALUES (1, 'VSP-W-1', 1)"));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    CDisplayedObjects* dialog = m_view->displayedObjects();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        CzelmorView::FrameItem first;
        CzelmorView::FrameItem second;
        QStringList names;
    };
    const Case cases[] = {
        {CzelmorView::FRAME_ITEM_VSPS, CzelmorView::FRAME_ITEM_WELLS, {"VSP-W-1", "W-1"}},
        {CzelmorView::FRAME_ITEM_WELLS, CzelmorView::FRAME_ITEM_VSPS, {"W-1", "VSP-W-1"}},
    };
    ViewState& s = m_view->state();
    for (const Case& c : cases) {
        const std::string what = c.names.join(QLatin1Char(',')).toStdString();
        s.m_wells.clear();
        s.m_wellsInFrameCount = 0;
        choose(c.first);
        choose(c.second);

        QStringList names;
        for (const MapWell& w : s.m_wells)
            names << w.well;
        EXPECT_EQ(names, c.names) << what;
        EXPECT_EQ(s.m_wellsInFrameCount, 2) << what;

        // The dialog's list and the ribbon's box of the wells in the frame.
        QStringList listed;
        CListCtrlEx* list = dialog->list(CDisplayedObjects::IDC_WELLSFRAME);
        ASSERT_NE(list, nullptr);
        for (int r = 0; r < list->GetItemCount(); ++r)
            listed << list->GetCellText(r, 1);
        QStringList sorted = c.names; // the dialog sorts its lists by name
        sorted.sort();
        EXPECT_EQ(listed, sorted) << what;
        QComboBox* box = m_view->DisplayedCombo(mapview::ID_COMBO_WELLSFRAME);
        ASSERT_NE(box, nullptr);
        QStringList boxed;
        const QString drawn = DrawnMark(true) + QLatin1Char(' ');
        for (int i = 1; i < box->count(); ++i)
            boxed << box->itemText(i).mid(box->itemText(i).startsWith(drawn) ? drawn.size() : 0);
        EXPECT_EQ(boxed, c.names) << what;

        // "List displayed objects".
        ASSERT_TRUE(run(CzelmorView::ID_LIST_DISPLAYEDOBJECTS));
        const QDir dir(m_app->m_workingDirectory);
        const QStringList reports = dir.entryList({QStringLiteral("Displayed objects_*.txt")}, QDir::Files);
        ASSERT_EQ(reports.size(), 1) << what;
        QFile report(dir.filePath(reports[0]));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            QString::fromUtf8(report.readAll())
                .contains(
                    QStringLiteral("Wells in frame:\r\n  1. %1\r\n  2. %2\r\n").arg(c.names[0], c.names[1])))
            << what;
        report.close();
        ASSERT_TRUE(QFile::remove(dir.filePath(reports[0])));
    }
}

TEST_F(FrameBox, ClientIsAskedForLinesAndOutlines) {
    m_ui.expectMessage(QStringLiteral("Do you want to select according to client?"), platform::IDYES);
    m_ui.onModal<CSelectOne>([](CSelectOne& d) {
        EXPECT_EQ(d.m_caption, QStringLiteral("Select client!"));
        EXPECT_EQ(d.m_table, QStringLiteral("clients"));
        EXPECT_EQ(d.m_column, QStringLiteral("client"));
        d.m_rowid = QStringLiteral("2"); // nobody's client
        d.m_value = QStringLiteral("Nobody");
        return platform::IDOK;
    });
    const std::size_t lines = m_view->state().vL.size();
    ASSERT_TRUE(m_view->AddLinesInFrame());
    EXPECT_EQ(m_view->state().vL.size(), lines);

    m_ui.expectMessage(QStringLiteral("Do you want to select according to client?"), platform::IDNO);
    ASSERT_TRUE(m_view->AddPoligonsInFrame());
}

TEST_F(FrameBox, NoProjectionGivesTheMessageAndQueriesNothing) {
    m_app->m_currentProjectionId.clear();
    const std::size_t progresses = m_ui.progresses().size();
    for (int item = CzelmorView::FRAME_ITEM_LINES; item <= CzelmorView::FRAME_ITEM_PERMITS; ++item) {
        m_ui.expectMessage(QStringLiteral("Projection system should be specified!"));
        choose(item);
    }
    EXPECT_EQ(m_ui.progresses().size(), progresses);
    EXPECT_EQ(m_view->state().m_frameSet, 0);
    EXPECT_TRUE(m_view->state().m_wells.empty());
    EXPECT_TRUE(listing("input").isEmpty());
}

TEST_F(FrameBox, ListingsAreAppendedTo) {
    {
        QFile input(QDir(m_app->m_workingDirectory).filePath(QStringLiteral("input")));
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        input.write("earlier\r\n");
        QFile permits(QDir(m_app->m_workingDirectory).filePath(QStringLiteral("addpermits")));
        ASSERT_TRUE(permits.open(QIODevice::WriteOnly));
        permits.write("before\r\n");
    }
    ASSERT_TRUE(m_view->AddWellsInFrame());
    ASSERT_TRUE(m_view->AddUpholesInFrame());
    ASSERT_TRUE(m_view->AddPermitsInFrame());
    EXPECT_EQ(listing("input"),
              QStringLiteral("earlier\r\nReading wells in the defined frame\r\n\r\n"
                             "65010000 24520000\r\nReading upholes in the defined frame\r\n\r\n"));
    EXPECT_EQ(listing("addpermits"),
              QStringLiteral("before\r\nAdding permits into the defined frame.\r\n\r\n"));
}

TEST_F(FrameBox, FailingReadShowsTheStatementAndTheEngineText) {
    exec(QStringLiteral("DROP TABLE permits_coords"));
    m_ui.expectMessage(
        QStringLiteral("SELECT permit_id,easting,northing FROM permits_coords ORDER BY rowid\n"));
    EXPECT_FALSE(m_view->AddPermitsInFrame());
    EXPECT_EQ(m_view->state().m_showPermits, 0);
}

TEST_F(FrameBox, DisabledOutsideTheMap) {
    EXPECT_TRUE(enabled(CzelmorView::ID_COMBO_FRAME));
    m_view->OnClearScreen();
    EXPECT_FALSE(enabled(CzelmorView::ID_COMBO_FRAME));
}

} // namespace
