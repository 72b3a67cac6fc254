/*
 * Checks how SPS points, swathes and envelopes get from database files into the map's display
 * lists. A test fills the main database and the SPS files, puts requests into the view state and
 * calls reload(), then compares the lists, the requests still waiting, the warnings and the
 * progress steps. The loader reaches the SPS files through an SpsConnections object; one
 * implementation puts all ids into one file, the other spreads them over blocks, and both count
 * how often a connection is asked for. The last tests use that to compare alternating files with a
 * single one.
 */
#include "mapview/DisplayLoader.h"
#include "mapview/SpsConnections.h"
#include "mapview/ViewState.h"

#include "MapviewTestSupport.h"
#include "support/NetworkedFile.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace mapview;
using Outcome = ReloadResult::Outcome;

namespace {

// The united SPS files of a test, counting how often the loaders asked for them.
class UnitedSps : public SpsConnections {
public:
    // One number for every id tells the loader that all requests lie in the same file, which lets
    // a single connection serve them.
    long long sps2DFile(RowId) const override { return -1; }
    long long sps3DFile(RowId) const override { return -1; }
    // The id is ignored and the call is counted even when db2D is null, which is how a test plays
    // a file that cannot be had.
    CSqliteDB* sps2DFor(RowId) override {
        ++asked2D;
        return db2D;
    }
    CSqliteDB* sps3DFor(RowId) override {
        ++asked3D;
        return db3D;
    }

    CSqliteDB* db2D = nullptr;
    CSqliteDB* db3D = nullptr;
    int asked2D = 0;
    int asked3D = 0;
};

// SPS files in blocks: the test says which file holds each id; the connections asked for are counted per
// file, and a file without a connection holds nothing.
class BlockSps : public SpsConnections {
public:
    // The 2D and 3D questions go through the same function, so a test that uses both must keep
    // line ids and project ids apart, such as 1 to 7 against 71 and 72.
    long long sps2DFile(RowId id) const override { return fileOf(id); }
    long long sps3DFile(RowId id) const override { return fileOf(id); }
    CSqliteDB* sps2DFor(RowId id) override { return ask(id); }
    CSqliteDB* sps3DFor(RowId id) override { return ask(id); }

    std::function<long long(RowId)> fileOf;
    std::map<long long, CSqliteDB*> files;
    std::map<long long, int> asked;

private:
    CSqliteDB* ask(RowId id) {
        const long long file = fileOf(id);
        // Counting comes before the lookup, so a file without a connection is counted too, and the
        // first question for a number starts from 0.
        ++asked[file];
        const auto it = files.find(file);
        return it == files.end() ? nullptr : it->second;
    }
};

// The columns of a point that vary between rows. Point numbers are kept in hundredths, so 1150 is
// point 11.50; a project id of 0 and the id of the line or swath are added by addPoints.
struct SpsRow {
    int line;
    int point;
    int index;
    const char* code;
    int easting;
    int northing;
    int elevation;
};

// Each test gets fresh SPS files, one 2D and one 3D, on the same library as the main database.
// Data is put in through the add functions, requests through m_state, and reload() runs the loader
// on them.
class SpsLoader : public mapviewtest::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        const QString library = QString::fromLatin1(GetParam());
        m_sps2D = support::createSpsDatabase(m_dir.file(QStringLiteral("sps2D.db")), library);
        m_sps3D = support::createSpsDatabase(m_dir.file(QStringLiteral("sps3D.db")), library);
        m_connections.db2D = m_sps2D.get();
        m_connections.db3D = m_sps3D.get();
        m_state.ResetDisplayLists();
    }

    // The loader lives for one call only, so whatever carries over to a second load sits in
    // m_state, m_warnings or the connections.
    ReloadResult reload(support::RecordingProgress& progress) {
        DisplayLoader loader(m_state, *m_db, progress);
        loader.setSpsConnections(m_spsConnections);
        loader.setWarningSink([this](const QString& text) { m_warnings.append(text); });
        return loader.ReloadDisplayedObjects();
    }
    ReloadResult reload() {
        support::RecordingProgress progress;
        return reload(progress);
    }

    void addAline(RowId rowid, const QString& name) {
        support::insertRow(*m_db, QStringLiteral("INSERT INTO alines (xid, line) VALUES (?, ?)"),
                           {std::int64_t(rowid), name});
    }
    // The row of lines is what ties an acquired line to a project; a request names this row first
    // and the acquired line second, or 0 when there is none.
    void addLineOfAline(RowId rowid, RowId projectId, RowId alineId) {
        support::insertRow(
            *m_db, QStringLiteral("INSERT INTO lines (xid, line, project_id, aline_id) VALUES (?, ?, ?, ?)"),
            {std::int64_t(rowid), QStringLiteral("P-%1").arg(rowid), std::int64_t(projectId),
             std::int64_t(alineId)});
    }
    // Works for receivers and sources alike, since both tables have the same columns; rows are
    // stored in the order given, which several tests rely on.
    void addPoints(CSqliteDB& db, const char* table, const QString& id, const std::vector<SpsRow>& rows) {
        Transaction tr(db);
        Statement st(
            db, QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, point_index, "
                               "point_code, easting, northing, elevation) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(QLatin1String(table)));
        for (const SpsRow& r : rows) {
            st.bindAll({id.toLongLong(), std::int64_t(r.line), std::int64_t(r.point), std::int64_t(r.index),
                        QString::fromLatin1(r.code), std::int64_t(r.easting), std::int64_t(r.northing),
                        std::int64_t(r.elevation)});
            // ASSERT_EQ leaves this function only, not the calling test, and it needs a function
            // that returns void.
            ASSERT_EQ(st.exec(), 0) << st.errorText().toStdString();
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    // Keeps the order of the list, so comparing the numbers checks the order of loading as well.
    static std::vector<int> pointNumbers(const DisplayList<MapSpsPoint>& list) {
        std::vector<int> out;
        for (const MapSpsPoint& p : list)
            out.push_back(p.pointNumber);
        return out;
    }

    std::unique_ptr<CSqliteDB> m_sps2D;
    std::unique_ptr<CSqliteDB> m_sps3D;
    UnitedSps m_connections;
    // What reload() hands to the loader. A test may point it at its own object, but must set it
    // back before any load that comes after that object is gone.
    SpsConnections* m_spsConnections = &m_connections;
    ViewState m_state;
    QStringList m_warnings;
};
INSTANTIATE_ON_BOTH_LIBRARIES(SpsLoader);

// A code is skipped only when it is exactly KL: kl, KLX, K and the empty code stay. A range
// applies to receivers and sources alike, includes both its ends, and counts only when neither end
// is 0.
TEST_P(SpsLoader, CodesAndPointRangesDecideWhichPointsAreLoaded) {
    addAline(1, QStringLiteral("A-1"));
    // Receivers: one point per code; sources: points 9.00 to 21.00.
    addPoints(*m_sps2D, "receivers", QStringLiteral("1"),
              {{100, 1000, 1, "KL", 1, 1, 10},
               {100, 1100, 1, "kl", 2, 2, 20},
               {100, 1200, 1, "KLX", 3, 3, 30},
               {100, 1300, 1, "K", 4, 4, 40},
               {100, 1400, 1, "", 5, 5, 50}});
    addPoints(*m_sps2D, "sources", QStringLiteral("1"),
              {{100, 900, 1, "", 1, 1, 0},
               {100, 1000, 1, "", 1, 1, 0},
               {100, 1500, 1, "", 1, 1, 0},
               {100, 2000, 1, "", 1, 1, 0},
               {100, 2100, 1, "", 1, 1, 0},
               {100, 1600, 1, "KL", 1, 1, 0}});

    struct Case {
        const char* name;
        std::int32_t first;
        std::int32_t last;
        std::vector<int> receivers;
        std::vector<int> sources;
    };
    // With 1150 to 1300, receiver 1100 falls below and 1400 above, leaving 1200 and 1300; the
    // sources jump from 1000 to 1500, so none is left. With 0 at one end the whole range is
    // ignored, so sources 1500 to 2100 appear despite a last end of 1300.
    const Case cases[] = {
        {"no range", 0, 0, {1100, 1200, 1300, 1400}, {900, 1000, 1500, 2000, 2100}},
        {"10.00 to 20.00", 1000, 2000, {1100, 1200, 1300, 1400}, {1000, 1500, 2000}},
        {"11.50 to 13.00", 1150, 1300, {1200, 1300}, {}},
        {"first end 0", 0, 1300, {1100, 1200, 1300, 1400}, {900, 1000, 1500, 2000, 2100}},
        {"last end 0", 1300, 0, {1100, 1200, 1300, 1400}, {900, 1000, 1500, 2000, 2100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.ResetDisplayLists();
        // A finished load empties the requests, so each case has to put its own in again. The
        // leading 0 means that no row of lines belongs to it.
        m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, c.first, c.last}};
        const ReloadResult r = reload();
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(pointNumbers(m_state.vR2D), c.receivers);
        EXPECT_EQ(pointNumbers(m_state.vS2D), c.sources);
        EXPECT_TRUE(m_state.m_spsLinesToDisplay.empty());
    }
    // The fields of a loaded receiver.
    m_state.ResetDisplayLists();
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}};
    ASSERT_EQ(reload().result, 1);
    ASSERT_EQ(m_state.vR2D.size(), 4u);
    const MapSpsPoint& p = m_state.vR2D[1];
    EXPECT_EQ(p.project_index, 0);
    EXPECT_EQ(p.line_index, 0);
    EXPECT_EQ(p.lineNumber, 100);
    EXPECT_EQ(p.pointNumber, 1200);
    EXPECT_EQ(p.pointIndex, 1);
    EXPECT_EQ(p.easting, 3);
    EXPECT_EQ(p.northing, 3);
    EXPECT_EQ(p.elevation, 30);
    // For 2D points the code serves the filter only; it is not kept with the point.
    EXPECT_TRUE(p.point_code.isEmpty());
    EXPECT_EQ(m_state.m_show2DReceivers, 1);
    EXPECT_EQ(m_state.m_show2DSources, 1);
    EXPECT_TRUE(m_warnings.isEmpty());
}

TEST_P(SpsLoader, OutOfOrderReceiversAreAllLoadedWithOneWarningPerLine) {
    addAline(1, QStringLiteral("A-1"));
    addAline(2, QStringLiteral("A-2"));
    addPoints(*m_sps2D, "receivers", QStringLiteral("1"),
              {{100, 10100, 1, "", 1, 1, 0},
               {100, 10200, 1, "", 2, 2, 0},
               {100, 10000, 1, "", 3, 3, 0},
               {100, 10300, 1, "", 4, 4, 0},
               {100, 10250, 1, "", 5, 5, 0}});
    addPoints(*m_sps2D, "receivers", QStringLiteral("2"),
              {{200, 500, 1, "", 6, 6, 0}, {200, 400, 1, "", 7, 7, 0}});
    // Sources stored out of order come in point-number order.
    addPoints(*m_sps2D, "sources", QStringLiteral("1"),
              {{100, 10300, 1, "", 1, 1, 0}, {100, 10100, 1, "", 1, 1, 0}, {100, 10200, 1, "", 1, 1, 0}});
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}, MapSpsLineRequest{0, 2, 0, 0}};

    ASSERT_EQ(reload().result, 1);
    // Receivers keep the order in which they were stored, line by line in request order, while the
    // sources are sorted.
    EXPECT_EQ(pointNumbers(m_state.vR2D), (std::vector<int>{10100, 10200, 10000, 10300, 10250, 500, 400}));
    EXPECT_EQ(pointNumbers(m_state.vS2D), (std::vector<int>{10100, 10200, 10300}));
    // Only the first fall of A-1 is reported, as 100 after 102: the texts show the stored numbers
    // divided by 100. The second fall, 10300 to 10250, adds nothing.
    EXPECT_EQ(m_warnings,
              (QStringList{
                  QStringLiteral("In line A-1\n100 receiver point number is smaller then previous "
                                 "point number(102)"),
                  QStringLiteral("In line A-2\n4 receiver point number is smaller then previous "
                                 "point number(5)"),
              }));
}

TEST_P(SpsLoader, LinesOfOneProjectShareTheirProjectEntry) {
    addProject(3, QStringLiteral("P-North"), 1234);
    addProject(4, QStringLiteral("P-South"), 99);
    for (RowId a = 1; a <= 5; ++a)
        addAline(a, QStringLiteral("A-%1").arg(a));
    addLineOfAline(10, 3, 1);
    addLineOfAline(11, 3, 2);
    addLineOfAline(12, 4, 3);
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{10, 1, 0, 0}, MapSpsLineRequest{0, 4, 0, 0},
                                   MapSpsLineRequest{11, 2, 0, 0}, MapSpsLineRequest{12, 3, 0, 0},
                                   MapSpsLineRequest{0, 5, 0, 0}};
    // The lines have no points: they are listed, but nothing makes a map.
    EXPECT_EQ(reload().outcome, Outcome::NoData);

    ASSERT_EQ(m_state.vP2DSPS.size(), 3u);
    EXPECT_EQ(m_state.vP2DSPS[0].project, QStringLiteral("P-North"));
    EXPECT_EQ(m_state.vP2DSPS[0].project_id, 3);
    EXPECT_EQ(m_state.vP2DSPS[0].projectnumber, 1234);
    EXPECT_EQ(m_state.vP2DSPS[0].draw, 1);
    EXPECT_TRUE(m_state.vP2DSPS[1].project.isEmpty());
    EXPECT_EQ(m_state.vP2DSPS[1].project_id, 0);
    EXPECT_EQ(m_state.vP2DSPS[1].projectnumber, 0);
    EXPECT_EQ(m_state.vP2DSPS[2].project, QStringLiteral("P-South"));

    ASSERT_EQ(m_state.vAL.size(), 5u);
    const int expectedProject[] = {0, 1, 0, 2, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m_state.vAL[i].project_index, expectedProject[i]) << i;
        EXPECT_EQ(m_state.vAL[i].draw, 1);
        EXPECT_EQ(m_state.vAL[i].relationsRead, 0);
    }
    EXPECT_EQ(m_state.vAL[2].line, QStringLiteral("A-2"));
    EXPECT_EQ(m_state.vAL[2].line_id, 2);
    EXPECT_EQ(m_state.vAL[2].project_id, 3);
    // Without receivers the point switches stay off.
    EXPECT_EQ(m_state.m_show2DReceivers, 0);
    EXPECT_EQ(m_state.m_show2DSources, 0);
}

// Swathes name their project by its position in m_spsProjects3D. A position outside that list is
// passed over without failing the load, and points keep their codes, unlike those of 2D lines.
TEST_P(SpsLoader, SwathesLoadTheirCodedPointsAndSkipStaleProjects) {
    m_state.m_spsProjects3D = {MapSpsProject3D{QStringLiteral("A3D"), 7, 1}};
    addPoints(*m_sps3D, "receivers", QStringLiteral("21"),
              {{1000, 500, 1, "KL", 1, 1, 0},
               {1000, 510, 1, "G1", 100, 200, 30},
               {1000, 520, 1, "G1", 110, 200, 31},
               {1100, 500, 1, "V", 120, 210, 32}});
    addPoints(*m_sps3D, "sources", QStringLiteral("21"),
              {{2000, 700, 2, "E", 1, 1, 0},
               {2000, 700, 1, "E", 2, 2, 0},
               {1900, 800, 1, "E", 3, 3, 0},
               {2000, 650, 1, "KL", 4, 4, 0}});
    addPoints(*m_sps3D, "receivers", QStringLiteral("22"), {{1, 1, 1, "G1", 5, 5, 0}});
    // Only position 0 exists. Position 5 lies past the end and -1 before the start, the two ways
    // an index can be stale.
    m_state.m_swathesToDisplay = {MapSwath{0, QStringLiteral("21"), QStringLiteral("S-21"), 0},
                                  MapSwath{5, QStringLiteral("22"), QStringLiteral("stale"), 1},
                                  MapSwath{-1, QStringLiteral("22"), QStringLiteral("negative"), 1}};
    ASSERT_EQ(reload().result, 1);

    ASSERT_EQ(m_state.m_swathes.size(), 1u);
    EXPECT_EQ(m_state.m_swathes[0].swath, QStringLiteral("S-21"));
    EXPECT_EQ(m_state.m_swathes[0].draw, 1);
    ASSERT_EQ(m_state.m_receivers3D.size(), 3u);
    EXPECT_EQ(m_state.m_receivers3D[0].point_code, QStringLiteral("G1"));
    EXPECT_EQ(m_state.m_receivers3D[0].line_index, 0);
    EXPECT_EQ(m_state.m_receivers3D[0].lineNumber, 1000);
    EXPECT_EQ(m_state.m_receivers3D[0].pointNumber, 510);
    EXPECT_EQ(m_state.m_receivers3D[0].easting, 100);
    EXPECT_EQ(m_state.m_receivers3D[0].elevation, 30);
    EXPECT_EQ(m_state.m_receivers3D[2].point_code, QStringLiteral("V"));
    // Repeated codes share one string.
    EXPECT_EQ(m_state.m_receivers3D[0].point_code.constData(),
              m_state.m_receivers3D[1].point_code.constData());

    ASSERT_EQ(m_state.m_sources3D.size(), 3u);
    EXPECT_EQ(m_state.m_sources3D[0].lineNumber, 1900);
    EXPECT_EQ(m_state.m_sources3D[1].pointIndex, 1);
    EXPECT_EQ(m_state.m_sources3D[2].pointIndex, 2);
    EXPECT_EQ(m_state.m_show3DReceivers, 1);
    EXPECT_EQ(m_state.m_show3DSources, 1);
    EXPECT_TRUE(m_state.m_swathesToDisplay.empty());
}

TEST_P(SpsLoader, EnvelopesKeepTheirStoredOrder) {
    addProject(3, QStringLiteral("P-North"), 1234);
    // The first point is repeated at the end to close the outline, and the second is the smallest,
    // so sorted or deduplicated points would fail the checks below.
    for (const auto& [e, n] :
         std::vector<std::pair<int, int>>{{300, 300}, {100, 100}, {200, 250}, {300, 300}})
        support::insertRow(*m_db, QStringLiteral("INSERT INTO contoures2D VALUES (3, ?, ?)"),
                           {std::int64_t(e), std::int64_t(n)});
    for (const auto& [e, n] : std::vector<std::pair<int, int>>{{900, 900}, {500, 700}, {900, 900}})
        support::insertRow(*m_db, QStringLiteral("INSERT INTO contoures3D VALUES (9, ?, ?)"),
                           {std::int64_t(e), std::int64_t(n)});
    m_state.m_envelopeProjectIdsToDisplay2D = {3};
    m_state.m_envelopeProjectsToDisplay3D = {MapSpsProject3D{QStringLiteral("E3D"), 9, 0}};
    support::RecordingProgress progress;
    ASSERT_EQ(reload(progress).result, 1);

    ASSERT_EQ(m_state.m_envelopeProjects2D.size(), 1u);
    EXPECT_EQ(m_state.m_envelopeProjects2D[0].project, QStringLiteral("P-North"));
    EXPECT_EQ(m_state.m_envelopeProjects2D[0].projnumber, 1234);
    ASSERT_EQ(m_state.m_envelopePoints2D.size(), 4u);
    EXPECT_EQ(m_state.m_envelopePoints2D[1].easting, 100);
    EXPECT_EQ(m_state.m_envelopePoints2D[2].northing, 250);
    ASSERT_EQ(m_state.m_envelopeProjects3D.size(), 1u);
    EXPECT_EQ(m_state.m_envelopeProjects3D[0].project, QStringLiteral("E3D"));
    EXPECT_EQ(m_state.m_envelopeProjects3D[0].draw, 1);
    ASSERT_EQ(m_state.m_envelopePoints3D.size(), 3u);
    EXPECT_EQ(m_state.m_envelopePoints3D[1].easting, 500);
    EXPECT_EQ(m_state.m_envelopePoints3D[1].northing, 700);
    EXPECT_EQ(m_state.m_show3DEnvelopes, 1);
    EXPECT_EQ(progress.titles(), (QStringList{QStringLiteral("Reading 2D contoures"),
                                              QStringLiteral("Creating envelopes of 1 projects")}));
}

// A failed read gives result 0. What was loaded before it stays on the map, and the SPS and well
// requests stay waiting instead of being used up.
TEST_P(SpsLoader, FailedReceiverQueryKeepsEarlierRecordsAndItsRequests) {
    addProject(3, QStringLiteral("P-North"), 1234);
    addLine(10, QStringLiteral("L-10"), 3);
    addCdps(10, {{1, 70000000, 520000000}});
    addAline(1, QStringLiteral("A-1"));
    support::execOrFail(*m_sps2D, QStringLiteral("DROP TABLE receivers"));
    m_state.m_lineIdsToDisplay = {10};
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}};
    m_state.m_wellIdsToDisplay = {1};

    const ReloadResult r = reload();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outcome, Outcome::LoaderFailed);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral(
        "SELECT line_name,point_number,point_index,point_code,easting,northing,elevation FROM receivers")))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("\n")));
    EXPECT_EQ(m_state.vC.size(), 1u);
    EXPECT_EQ(m_state.m_spsLinesToDisplay.size(), 1u);
    EXPECT_EQ(m_state.m_wellIdsToDisplay.size(), 1u);
    EXPECT_EQ(m_state.m_show2DReceivers, 0);
}

// A cancelled load still counts as a success: what was read stays, and the remaining requests are
// dropped instead of waiting for the next load.
TEST_P(SpsLoader, CancelKeepsTheRequestsReadBeforeIt) {
    m_state.m_spsProjects3D = {MapSpsProject3D{QStringLiteral("A3D"), 7, 1}};
    for (int i = 0; i < 4; ++i) {
        addPoints(*m_sps3D, "receivers", QString::number(30 + i), {{1, 100 + i, 1, "G", 10 + i, 10, 0}});
        m_state.m_swathesToDisplay.push_back(
            MapSwath{0, QString::number(30 + i), QStringLiteral("S%1").arg(i), 1});
    }
    // Swathes step after each: a cancel at the second step keeps two.
    support::RecordingProgress progress(2);
    ASSERT_EQ(reload(progress).result, 1);
    EXPECT_EQ(m_state.m_swathes.size(), 2u);
    EXPECT_EQ(m_state.m_receivers3D.size(), 2u);
    EXPECT_TRUE(m_state.m_swathesToDisplay.empty());
    EXPECT_EQ(progress.titles(), QStringList{QStringLiteral("Reading SPS coordinates of 4 swathes...")});
    EXPECT_EQ(progress.upper(), 4);
    EXPECT_TRUE(progress.finished());

    // Acquired lines step before each: a cancel at the third step keeps two.
    for (RowId a = 1; a <= 4; ++a) {
        addAline(a, QStringLiteral("A-%1").arg(a));
        addPoints(*m_sps2D, "receivers", QString::number(a), {{1, 100, 1, "", 5, 5, 0}});
        m_state.m_spsLinesToDisplay.push_back(MapSpsLineRequest{0, a, 0, 0});
    }
    support::RecordingProgress second(3);
    ASSERT_EQ(reload(second).result, 1);
    EXPECT_EQ(m_state.vAL.size(), 2u);
    EXPECT_EQ(m_state.vR2D.size(), 2u);
    EXPECT_TRUE(m_state.m_spsLinesToDisplay.empty());
}

TEST_P(SpsLoader, LinesWithoutAnSpsFileComeWithoutPoints) {
    addAline(1, QStringLiteral("A-1"));
    addPoints(*m_sps2D, "receivers", QStringLiteral("1"), {{1, 100, 1, "", 5, 5, 0}});
    m_connections.db2D = nullptr;
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}};
    const ReloadResult r = reload();
    // The line is listed, but with no point there is nothing to show.
    EXPECT_EQ(r.outcome, Outcome::NoData);
    EXPECT_EQ(m_state.vAL.size(), 1u);
    EXPECT_TRUE(m_state.vR2D.empty());
}

TEST_P(SpsLoader, OneConnectionServesEveryRequestOfTheSameFile) {
    for (RowId a = 1; a <= 3; ++a) {
        addAline(a, QStringLiteral("A-%1").arg(a));
        addPoints(*m_sps2D, "receivers", QString::number(a), {{1, 100, 1, "", 5, 5, 0}});
    }
    m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}, MapSpsLineRequest{0, 2, 0, 0},
                                   MapSpsLineRequest{0, 3, 0, 0}};
    ASSERT_EQ(reload().result, 1);
    EXPECT_EQ(m_state.vR2D.size(), 3u);
    // Three lines with receivers and sources lead to one question, because sps2DFile gives the
    // same number for all of them.
    EXPECT_EQ(m_connections.asked2D, 1);
}

// The points of one load, each with its code, and whether that code was NULL.
QStringList loadedPoints(const ViewState& state) {
    // A code that is null gets the mark null after its quotes, since an empty and a null QString
    // compare equal and would look the same here.
    QStringList out;
    // The last two values go in through one arg() call, so percent signs inside a code are not
    // taken for place markers.
    const auto add = [&out](const char* kind, const DisplayList<MapSpsPoint>& list) {
        for (const MapSpsPoint& p : list)
            out.append(QStringLiteral("%1 %2/%3/%4 %5,%6,%7 '%8'%9")
                           .arg(QLatin1String(kind))
                           .arg(p.lineNumber)
                           .arg(p.pointNumber)
                           .arg(p.pointIndex)
                           .arg(p.easting)
                           .arg(p.northing)
                           .arg(p.elevation)
                           .arg(p.point_code, p.point_code.isNull() ? QStringLiteral(" null") : QString()));
    };
    add("R2D", state.vR2D);
    add("S2D", state.vS2D);
    add("R3D", state.m_receivers3D);
    add("S3D", state.m_sources3D);
    return out;
}

TEST_P(SpsLoader, PointsAndCodesReadTheSameThroughTheServer) {
    addAline(1, QStringLiteral("A-1"));
    m_state.m_spsProjects3D = {MapSpsProject3D{QStringLiteral("A3D"), 7, 1}};
    // Filled by the sqlite3 tool; codes that look like numbers, or like nothing, stay what they are.
    const char* rows = "INSERT INTO %1 (aproject_id,id,line_name,point_number,point_index,point_code,easting,"
                       "northing,elevation) VALUES "
                       "(7,%2,1000,500,1,'KL',1,1,0),(7,%2,1000,510,1,'007',100,200,30),"
                       "(7,%2,1000,520,2,'',110,200,31),(7,%2,1000,530,1,NULL,111,201,-5),"
                       "(7,%2,1100,500,1,'nan',120,210,32),(7,%2,1100,510,1,'KL ',121,211,33),"
                       "(7,%2,1100,520,1,'1.50',122,212,34);";
    for (const char* table : {"receivers", "sources"}) {
        ASSERT_EQ(support::sqlite3Tool(m_sps2D->m_fileName,
                                       QString::fromLatin1(rows).arg(QLatin1String(table)).arg(1)),
                  QString());
        ASSERT_EQ(support::sqlite3Tool(m_sps3D->m_fileName,
                                       QString::fromLatin1(rows).arg(QLatin1String(table)).arg(21)),
                  QString());
    }
    const auto request = [this] {
        m_state.ResetDisplayLists();
        m_state.m_spsProjects3D = {MapSpsProject3D{QStringLiteral("A3D"), 7, 1}};
        m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}};
        m_state.m_swathesToDisplay = {MapSwath{0, QStringLiteral("21"), QStringLiteral("S-21"), 0}};
    };
    request();
    ASSERT_EQ(reload().result, 1);
    const QStringList local = loadedPoints(m_state);
    // Four lists with six points each: of the seven rows only the one coded KL is skipped. 'KL '
    // with its trailing blank is another code and stays.
    ASSERT_EQ(local.size(), 4 * 6) << local.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(local.contains(QStringLiteral("R3D 1000/510/1 100,200,30 '007'")));
    EXPECT_TRUE(local.contains(QStringLiteral("R3D 1000/520/2 110,200,31 ''")));
    // The stored NULL arrives as an empty code, not a null one; contains() compares whole entries,
    // so a null mark at the end would make this fail.
    EXPECT_TRUE(local.contains(QStringLiteral("R3D 1000/530/1 111,201,-5 ''")));
    EXPECT_TRUE(local.contains(QStringLiteral("S3D 1100/500/1 120,210,32 'nan'")));

    const QString library = QString::fromLatin1(GetParam());
    support::NetworkedFile remote2D(m_sps2D->m_fileName, library);
    support::NetworkedFile remote3D(m_sps3D->m_fileName, library);
    ASSERT_TRUE(remote2D.connected()) << remote2D.errorText();
    ASSERT_TRUE(remote3D.connected()) << remote3D.errorText();
    m_connections.db2D = &remote2D.db();
    m_connections.db3D = &remote3D.db();
    request();
    ASSERT_EQ(reload().result, 1);
    EXPECT_EQ(loadedPoints(m_state), local);
    // Each file sees one query for receivers and one for sources, so points are not fetched one at
    // a time.
    EXPECT_EQ(remote2D.queries(), 2);
    EXPECT_EQ(remote3D.queries(), 2);
    // The remote connections are locals of this test, so the fixture goes back to its own before
    // they are destroyed.
    m_connections.db2D = m_sps2D.get();
    m_connections.db3D = m_sps3D.get();
}

// Everything a load of SPS lines and swathes leaves in the map's lists, links included.
QStringList loadedSpsLists(const ViewState& state) {
    // Unlike loadedPoints, this includes the project and line positions stored in each entry, so a
    // point attached to the wrong line makes two loads differ even when its coordinates are right.
    QStringList out;
    for (const MapSpsProject2D& p : state.vP2DSPS)
        out.append(QStringLiteral("P2D %1 %2 %3 %4")
                       .arg(p.project)
                       .arg(p.project_id)
                       .arg(p.projectnumber)
                       .arg(p.draw));
    for (const MapSpsLine2D& l : state.vAL)
        out.append(QStringLiteral("AL %1 %2 %3 %4 %5")
                       .arg(l.line)
                       .arg(l.line_id)
                       .arg(l.project_id)
                       .arg(l.project_index)
                       .arg(l.draw));
    for (const MapSwath& w : state.m_swathes)
        out.append(
            QStringLiteral("SW %1 %2 %3 %4").arg(w.project_index).arg(w.swath_id, w.swath).arg(w.draw));
    const auto add = [&out](const char* kind, const DisplayList<MapSpsPoint>& list) {
        for (const MapSpsPoint& p : list)
            out.append(QStringLiteral("%1 %2/%3 %4/%5/%6 %7,%8,%9 '%10'")
                           .arg(QLatin1String(kind))
                           .arg(p.project_index)
                           .arg(p.line_index)
                           .arg(p.lineNumber)
                           .arg(p.pointNumber)
                           .arg(p.pointIndex)
                           .arg(p.easting)
                           .arg(p.northing)
                           .arg(p.elevation)
                           .arg(p.point_code));
    };
    add("R2D", state.vR2D);
    add("S2D", state.vS2D);
    add("R3D", state.m_receivers3D);
    add("S3D", state.m_sources3D);
    return out;
}

// The engine's work on a set of connections, counted every hundred virtual-machine steps: what a load read,
// whatever the order it read it in.
class EngineWork {
public:
    // SQLite keeps one progress handler for a connection, so a second object on the same
    // connection takes over the counting and the first one stops. The connections must be open and
    // must outlive this object.
    explicit EngineWork(std::vector<CSqliteDB*> dbs) : m_dbs(std::move(dbs)) {
        for (CSqliteDB* db : m_dbs)
            db->Api()->progress_handler(db->m_db, 100, &EngineWork::tick, this);
    }
    // The handlers hold a pointer to this object and must be removed before it goes; a null
    // handler switches them off.
    ~EngineWork() {
        for (CSqliteDB* db : m_dbs)
            db->Api()->progress_handler(db->m_db, 0, nullptr, nullptr);
    }
    // A copy would not be registered with the connections, and its destructor would remove the
    // handlers of the original.
    EngineWork(const EngineWork&) = delete;
    EngineWork& operator=(const EngineWork&) = delete;
    long long count() const { return m_count; }

private:
    // Returning 0 lets the running statement go on; any other value would make SQLite interrupt
    // it.
    static int tick(void* self) {
        ++static_cast<EngineWork*>(self)->m_count;
        return 0;
    }
    std::vector<CSqliteDB*> m_dbs;
    long long m_count = 0;
};

// Progress that keeps, at every step, the bar's position and the engine's work done so far.
class WorkProgress : public support::RecordingProgress {
public:
    // The work object is held by reference and must outlive this one; -1 as step serves for a load
    // without a cancel.
    WorkProgress(const EngineWork& work, int cancelAtStep) : RecordingProgress(cancelAtStep), m_work(work) {}
    // The base class steps first, so pos() already includes this step when the pair is noted, and
    // its answer is passed on so that a cancel still reaches the loader.
    bool step() override {
        const bool goOn = RecordingProgress::step();
        marks.emplace_back(pos(), m_work.count());
        return goOn;
    }
    std::vector<std::pair<int, long long>> marks;

private:
    const EngineWork& m_work;
};

// The points of the first `lines` lines of a load, each with its line's index.
QStringList pointsOfLines(const ViewState& state, std::size_t lines) {
    // Receivers come first, then sources, each in loading order. The line's index is the second
    // field, which the test below cuts out again to select points by line.
    QStringList out;
    for (const auto* list : {&state.vR2D, &state.vS2D})
        for (const MapSpsPoint& p : *list)
            if (std::size_t(p.line_index) < lines)
                out.append(QStringLiteral("%1 %2 %3 %4")
                               .arg(QLatin1String(list == &state.vR2D ? "R" : "S"))
                               .arg(p.line_index)
                               .arg(p.pointNumber)
                               .arg(p.easting));
    return out;
}

// A load of many lines steps once per line as their points are read, whether they come from one file or
// from block files taken in turn: the bar keeps pace with the reading, and a Cancel at an early step stops
// the reading there, keeping the lines before it with all their points.
TEST_P(SpsLoader, TheBarFollowsTheReadingAndAnEarlyCancelStopsItInEveryOrder) {
    const QString library = QString::fromLatin1(GetParam());
    constexpr int kBlocks = 4;
    constexpr int kPerBlock = 40;
    constexpr int kLines = kBlocks * kPerBlock;
    std::vector<std::unique_ptr<CSqliteDB>> blocks;
    for (int b = 0; b < kBlocks; ++b)
        blocks.push_back(
            support::createSpsDatabase(m_dir.file(QStringLiteral("block%1.db").arg(b)), library));
    // Each line: 40 receivers and 10 sources, in the one file and in its block's file.
    std::vector<CSqliteDB*> everyFile{m_sps2D.get()};
    for (const auto& block : blocks)
        everyFile.push_back(block.get());
    for (CSqliteDB* db : everyFile) {
        Transaction tr(*db);
        for (const char* table : {"receivers", "sources"}) {
            Statement st(*db, QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, "
                                             "point_index, point_code, easting, northing, elevation) "
                                             "VALUES (0, ?, ?, ?, 1, '', ?, ?, 0)")
                                  .arg(QLatin1String(table)));
            // Receivers are numbered 100, 200 up to 4000 and sources 400, 800 up to 4000, so they
            // cover the same stretch in ascending order. Easting is line * 1000 + p, which tells
            // the lines apart.
            const bool receivers = table[0] == 'r';
            for (int a = 1; a <= kLines; ++a) {
                if (db != m_sps2D.get() && db != blocks[std::size_t((a - 1) / kPerBlock)].get()) continue;
                for (int p = 1; p <= (receivers ? 40 : 10); ++p)
                    ASSERT_EQ(st.bindAll({std::int64_t(a), std::int64_t(a),
                                          std::int64_t(p * (receivers ? 100 : 400)),
                                          std::int64_t(a * 1000 + p), std::int64_t(p)})
                                  .exec(),
                              0);
            }
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    {
        Transaction tr(*m_db);
        for (int a = 1; a <= kLines; ++a)
            addAline(a, QStringLiteral("A-%1").arg(a));
        ASSERT_EQ(tr.commit(), 0);
    }
    BlockSps blockFiles;
    blockFiles.fileOf = [](RowId id) -> long long { return (id - 1) / kPerBlock; };
    std::vector<CSqliteDB*> blockDbs;
    for (int b = 0; b < kBlocks; ++b) {
        blockFiles.files[b] = blocks[std::size_t(b)].get();
        blockDbs.push_back(blocks[std::size_t(b)].get());
    }
    // The name order runs 1, 41, 81, 121, 2, 42 and so on, so every request needs another file
    // than the one before; in id order the file changes only after 40 lines.
    std::vector<RowId> idOrder, nameOrder;
    for (int a = 1; a <= kLines; ++a)
        idOrder.push_back(a);
    // Names that put consecutive lines in different blocks.
    for (int within = 0; within < kPerBlock; ++within)
        for (int b = 0; b < kBlocks; ++b)
            nameOrder.push_back(b * kPerBlock + within + 1);

    struct Case {
        const char* name;
        SpsConnections* connections;
        std::vector<CSqliteDB*> files;
        const std::vector<RowId>* order;
    };
    const Case cases[] = {
        {"one file", &m_connections, {m_sps2D.get()}, &idOrder},
        {"blocks in name order", &blockFiles, blockDbs, &nameOrder},
        {"blocks in id order", &blockFiles, blockDbs, &idOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_spsConnections = c.connections;
        const auto load = [&](WorkProgress& progress) {
            m_state.ResetDisplayLists();
            for (const RowId a : *c.order)
                m_state.m_spsLinesToDisplay.push_back(MapSpsLineRequest{0, a, 0, 0});
            EXPECT_EQ(reload(progress).result, 1);
        };

        // The whole load: at every step the bar stands where the reading is.
        EngineWork fullWork(c.files);
        WorkProgress full(fullWork, -1);
        load(full);
        ASSERT_EQ(m_state.vAL.size(), std::size_t(kLines));
        ASSERT_EQ(m_state.vR2D.size() + m_state.vS2D.size(), std::size_t(kLines * 50));
        ASSERT_EQ(full.steps(), kLines);
        // Read before the second EngineWork below takes over the handlers, since this object
        // counts nothing after that.
        const double total = double(fullWork.count());
        ASSERT_GT(total, 0);
        double farthest = 0;
        int farthestAt = 0;
        for (const auto& [pos, work] : full.marks) {
            const double apart = std::abs(double(pos) / kLines - double(work) / total);
            if (apart > farthest) {
                farthest = apart;
                farthestAt = pos;
            }
        }
        EXPECT_LT(farthest, 0.05) << "the bar at " << farthestAt << " of " << kLines << " lines";
        const QStringList whole = pointsOfLines(m_state, std::size_t(kLines));

        // A Cancel at the fifth step: the reading stops within a few lines, and the lines before it are
        // on the map with every point.
        EngineWork cancelledWork(c.files);
        WorkProgress cancelled(cancelledWork, 5);
        load(cancelled);
        // Five of 160 lines are about 3 percent of the reading; the limit of a tenth leaves room
        // for work done ahead, but not for a full read.
        EXPECT_LT(double(cancelledWork.count()), total / 10) << cancelledWork.count() << " of " << total;
        EXPECT_LE(cancelled.steps(), 6);
        // How many lines survive depends on how far the reading had got, so 1 to 5 are accepted
        // and the exact number is used below.
        const std::size_t kept = m_state.vAL.size();
        EXPECT_GE(kept, 1u);
        EXPECT_LE(kept, 5u);
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(m_state.vAL[i].line_id, (*c.order)[i]);
        QStringList before;
        // Takes the points of the kept lines out of the full load: the second field is the line
        // index, and indexes 0 to kept - 1 remain.
        for (const QString& point : whole)
            if (point.section(QLatin1Char(' '), 1, 1).toULongLong() < kept) before.append(point);
        EXPECT_EQ(pointsOfLines(m_state, kept), before);
        // pointsOfLines leaves out points of later lines, so the totals are compared too; they
        // would reveal points whose line was not kept.
        EXPECT_EQ(m_state.vR2D.size() + m_state.vS2D.size(), std::size_t(before.size()));
        EXPECT_TRUE(m_state.m_spsLinesToDisplay.empty());
    }
    m_spsConnections = &m_connections;
}

// Lines and swathes whose files alternate at every request load the same lists and warnings as when one
// file holds them all, and each file is asked for once.
TEST_P(SpsLoader, AlternatingBlockFilesLoadWhatOneFileLoads) {
    const QString library = QString::fromLatin1(GetParam());
    addProject(3, QStringLiteral("P-North"), 1234);
    addProject(4, QStringLiteral("P-South"), 99);
    for (RowId a = 1; a <= 7; ++a)
        addAline(a, QStringLiteral("A-%1").arg(a));
    addLineOfAline(10, 3, 1);
    addLineOfAline(11, 4, 2);
    addLineOfAline(12, 3, 4);

    // Odd lines and swathes of project 71 in one block, even ones and project 72 in the other; line 7 in a
    // block whose file does not exist, and without points in the one file.
    auto oddA = support::createSpsDatabase(m_dir.file(QStringLiteral("2D_A.db")), library);
    auto evenB = support::createSpsDatabase(m_dir.file(QStringLiteral("2D_B.db")), library);
    auto swathA = support::createSpsDatabase(m_dir.file(QStringLiteral("3D_A.db")), library);
    auto swathB = support::createSpsDatabase(m_dir.file(QStringLiteral("3D_B.db")), library);
    // Every row is written twice, to the one file and to its block, so both ways of loading have
    // the same data to find.
    const auto add2D = [&](RowId a, const char* table, const std::vector<SpsRow>& rows) {
        addPoints(*m_sps2D, table, QString::number(a), rows);
        addPoints(a % 2 ? *oddA : *evenB, table, QString::number(a), rows);
    };
    for (RowId a = 1; a <= 6; ++a) {
        if (a == 5) continue; // a line without points
        const int l = int(a) * 100;
        add2D(a, "receivers",
              {{l, 10100, 1, "", l + 1, 1, 0},
               {l, 10200, 2, "", l + 2, 2, 0},
               {l, 10000 + int(a), 1, "", l + 3, 3, 0},
               {l, 10400, 1, "KL", l + 4, 4, 0},
               {l, 10300, 1, "", l + 5, 5, 0},
               {l, 10250, 1, "", l + 6, 6, 7}});
        add2D(a, "sources",
              {{l, 10300, 1, "", l, 1, 0}, {l, 10100, 1, "", l, 2, 0}, {l, 10200, 1, "", l, 3, 0}});
    }
    const auto add3D = [&](const QString& swath, bool inA, const char* table,
                           const std::vector<SpsRow>& rows) {
        addPoints(*m_sps3D, table, swath, rows);
        addPoints(inA ? *swathA : *swathB, table, swath, rows);
    };
    for (int w = 31; w <= 34; ++w) {
        add3D(QString::number(w), w % 2 == 1, "receivers",
              {{w, 200, 1, "G", w, 1, 0}, {w, 100, 1, "H", w, 2, 0}});
        add3D(QString::number(w), w % 2 == 1, "sources",
              {{w, 300, 1, "S", w, 3, 0}, {w + 1, 100, 2, "", w, 4, 0}});
    }

    // Runs the same requests on either set of files. The warnings are appended to the lists, so
    // one comparison covers both.
    const auto load = [&](SpsConnections& connections) {
        m_state.ResetDisplayLists();
        m_warnings.clear();
        m_spsConnections = &connections;
        m_state.m_spsLinesToDisplay = {MapSpsLineRequest{10, 1, 0, 0},        MapSpsLineRequest{11, 2, 0, 0},
                                       MapSpsLineRequest{0, 3, 10100, 10250}, MapSpsLineRequest{12, 4, 0, 0},
                                       MapSpsLineRequest{0, 5, 0, 0},         MapSpsLineRequest{0, 6, 0, 0},
                                       MapSpsLineRequest{0, 7, 0, 0},         MapSpsLineRequest{0, 3, 0, 0},
                                       MapSpsLineRequest{0, 2, 10000, 10150}};
        m_state.m_spsProjects3D = {MapSpsProject3D{QStringLiteral("A3D"), 71, 1},
                                   MapSpsProject3D{QStringLiteral("B3D"), 72, 1}};
        m_state.m_swathesToDisplay = {MapSwath{0, QStringLiteral("31"), QStringLiteral("S31"), 1},
                                      MapSwath{1, QStringLiteral("32"), QStringLiteral("S32"), 1},
                                      MapSwath{5, QStringLiteral("35"), QStringLiteral("stale"), 1},
                                      MapSwath{0, QStringLiteral("33"), QStringLiteral("S33"), 1},
                                      MapSwath{1, QStringLiteral("34"), QStringLiteral("S34"), 1}};
        EXPECT_EQ(reload().result, 1);
        return loadedSpsLists(m_state) + m_warnings;
    };

    m_connections.db3D = m_sps3D.get();
    const QStringList together = load(m_connections);
    ASSERT_EQ(m_state.vAL.size(), 9u);
    ASSERT_EQ(m_state.m_swathes.size(), 4u);
    EXPECT_EQ(m_warnings.size(), 6);

    BlockSps blocks;
    blocks.fileOf = [](RowId id) -> long long {
        if (id == 71) return 31;
        if (id == 72) return 32;
        return id == 7 ? 9 : 1 + id % 2;
    };
    blocks.files = {{1, evenB.get()}, {2, oddA.get()}, {31, swathA.get()}, {32, swathB.get()}};
    const QStringList alternating = load(blocks);
    EXPECT_EQ(alternating, together);
    EXPECT_EQ(blocks.asked, (std::map<long long, int>{{1, 1}, {2, 1}, {9, 1}, {31, 1}, {32, 1}}));
}

// A failed read stops the load at the first request, in the order asked, that it concerns: what came
// before stays, and a file first needed after it is never asked for.
TEST_P(SpsLoader, FailureInAlternatingBlocksStopsAtTheFirstRequestItConcerns) {
    const QString library = QString::fromLatin1(GetParam());
    for (RowId a = 1; a <= 4; ++a)
        addAline(a, QStringLiteral("A-%1").arg(a));
    struct Case {
        bool dropInOdd;
        std::size_t lines;
        std::vector<int> receivers;
        std::vector<int> sources;
        std::map<long long, int> asked;
    };
    const Case cases[] = {
        {true, 1, {101}, {}, {{1, 1}}},
        {false, 2, {101, 102}, {201}, {{1, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropInOdd);
        auto odd =
            support::createSpsDatabase(m_dir.file(QStringLiteral("odd%1.db").arg(c.dropInOdd)), library);
        auto even =
            support::createSpsDatabase(m_dir.file(QStringLiteral("even%1.db").arg(c.dropInOdd)), library);
        for (RowId a = 1; a <= 4; ++a) {
            CSqliteDB& db = a % 2 ? *odd : *even;
            addPoints(db, "receivers", QString::number(a), {{1, 100 + int(a), 1, "", 1, 1, 0}});
            addPoints(db, "sources", QString::number(a), {{1, 200 + int(a), 1, "", 1, 1, 0}});
        }
        support::execOrFail(c.dropInOdd ? *odd : *even, QStringLiteral("DROP TABLE sources"));
        BlockSps blocks;
        blocks.fileOf = [](RowId id) -> long long { return id % 2; };
        blocks.files = {{1, odd.get()}, {0, even.get()}};
        m_spsConnections = &blocks;
        m_state.ResetDisplayLists();
        m_state.m_spsLinesToDisplay = {MapSpsLineRequest{0, 1, 0, 0}, MapSpsLineRequest{0, 2, 0, 0},
                                       MapSpsLineRequest{0, 3, 0, 0}, MapSpsLineRequest{0, 4, 0, 0}};
        const ReloadResult r = reload();
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.outcome, Outcome::LoaderFailed);
        EXPECT_TRUE(r.message.contains(QStringLiteral("FROM sources"))) << r.message.toStdString();
        EXPECT_EQ(m_state.vAL.size(), c.lines);
        EXPECT_EQ(pointNumbers(m_state.vR2D), c.receivers);
        EXPECT_EQ(pointNumbers(m_state.vS2D), c.sources);
        EXPECT_EQ(blocks.asked, c.asked);
        // blocks ends with this pass of the loop, so the pointer must not keep it.
        m_spsConnections = &m_connections;
    }
}

} // namespace
