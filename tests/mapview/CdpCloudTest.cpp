// The CDP cloud: relation rows of the shown acquired lines turned into source-receiver midpoints.
#include "mapview/CdpCloud.h"

#include "EveryKindFixture.h"
#include "MapviewTestSupport.h"
#include "platform/Progress.h"

using namespace mapview;

namespace {

// lineIndex is a position in the state's vAL, not a line id. Two positions may carry the same id,
// so lines have to be compared through vAL.
MapSpsPoint point(int lineIndex, int number, int index, int e, int n, int project = 0) {
    MapSpsPoint p;
    p.project_index = project;
    p.line_index = lineIndex;
    p.pointNumber = number;
    p.pointIndex = index;
    p.easting = e;
    p.northing = n;
    return p;
}

// first and last give the start and direction of the receiver run, points its length. No line is
// set here, so allPairs applies each relation in the state to the line it is asked about.
MapRelation relation(int sp, int si, int first, int last, int points) {
    MapRelation r;
    r.sourcePoint = sp;
    r.sourceIndex = si;
    r.firstReceiver = first;
    r.lastReceiver = last;
    r.receiverPoints = points;
    return r;
}

// The midpoints as the rule reads: every matching source, every wanted receiver by a scan in list order.
std::vector<std::pair<int, int>> allPairs(const ViewState& s, int lineIndex) {
    std::vector<std::pair<int, int>> out;
    // Lines are compared by id, so points filed under another vAL entry with the same id count
    // too.
    const RowId line = s.vAL[std::size_t(lineIndex)].line_id;
    for (const MapRelation& r : s.m_relations2D)
        for (const MapSpsPoint& src : s.vS2D) {
            if (s.vAL[std::size_t(src.line_index)].line_id != line || src.pointNumber != r.sourcePoint ||
                src.pointIndex != r.sourceIndex)
                continue;
            // receiverPoints alone sets the length of the run; lastReceiver only decides its
            // direction. With 11100, 10400 and 8 the wanted numbers go 11100, 11000 and so on down
            // to 10400. Equal ends count as downwards, which makes no difference for a single
            // point.
            for (int k = 0; k < r.receiverPoints; ++k) {
                const int wanted =
                    r.firstReceiver < r.lastReceiver ? r.firstReceiver + 100 * k : r.firstReceiver - 100 * k;
                for (const MapSpsPoint& t : s.vR2D) {
                    // A receiver with index 0 is passed over and the scan goes on, so a later
                    // entry with the same number could still be taken.
                    if (s.vAL[std::size_t(t.line_index)].line_id != line || t.pointNumber != wanted ||
                        t.pointIndex == 0)
                        continue;
                    // Integer division truncates towards zero: (-3001 + 1000) / 2 is -1000, where
                    // rounding down would give -1001.
                    out.emplace_back((src.easting + t.easting) / 2, (src.northing + t.northing) / 2);
                    break;
                }
            }
        }
    return out;
}

TEST(CdpCloudMidpoints, EqualTheAllPairsLoop) {
    ViewState s;
    for (const RowId id : {RowId(5), RowId(6), RowId(5)}) { // the third entry is line 5 again
        MapSpsLine2D l;
        l.line_id = id;
        s.vAL.push_back(l);
    }
    for (int p = 0; p < 12; ++p) {
        s.vR2D.push_back(
            point(p % 2 == 0 ? 0 : 2, 10000 + p * 100, p == 4 ? 0 : 1, 1000 + p * 37, -2000 - p * 11));
        s.vR2D.push_back(point(1, 10000 + p * 100, 1, 99999, 99999)); // the other line's receivers
    }
    s.vR2D.push_back(point(0, 10300, 2, 7, 7)); // a second receiver at a point: never chosen
    s.vS2D.push_back(point(0, 10500, 1, 3001, 4001, 4));
    s.vS2D.push_back(point(1, 10500, 1, 5, 5));
    s.vS2D.push_back(point(2, 10500, 1, -3001, 4003, 2)); // listed twice through the third entry
    s.vS2D.push_back(point(0, 10800, 2, 10, 20));
    s.m_relations2D.push_back(relation(10500, 1, 10000, 10700, 8));
    s.m_relations2D.push_back(relation(10800, 2, 11100, 10400, 8)); // downwards
    s.m_relations2D.push_back(relation(10900, 1, 10000, 10100, 2)); // no such source
    // Only 11000 and 11100 exist, so the two sources give 4 midpoints. With 14 from the first
    // relation and 7 from the downward one the total is 25.
    s.m_relations2D.push_back(relation(10500, 1, 11000, 11300, 4)); // partly beyond the receivers

    const CdpCloud cloud(s);
    platform::NullProgress progress;
    ASSERT_TRUE(cloud.AddMidpoints(s, 0, progress));
    const std::vector<std::pair<int, int>> expected = allPairs(s, 0);
    ASSERT_EQ(s.vector_cloud.size(), expected.size());
    // An empty expected list would let the loop below pass without checking anything.
    ASSERT_GT(expected.size(), 20u);
    // Position by position, so the order has to agree as well: relation, then source, then
    // receiver along the run.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.vector_cloud[i].easting, expected[i].first) << i;
        EXPECT_EQ(s.vector_cloud[i].northing, expected[i].second) << i;
        // Midpoints whose source is filed under entry 2 also carry 0, the entry passed to
        // AddMidpoints.
        EXPECT_EQ(s.vector_cloud[i].line_index, 0);
        EXPECT_EQ(s.vector_cloud[i].draw, 1);
    }
    // The 4 can only come from the source, since the receivers all carry project 0.
    EXPECT_EQ(s.vector_cloud[0].project_index, 4);
}

// The relation finds its source and wants a single receiver, but that receiver has index 0.
// AddMidpoints still returns true: a line without midpoints is not a failure.
TEST(CdpCloudMidpoints, ReceiverWithIndexZeroNeverContributes) {
    ViewState s;
    MapSpsLine2D l;
    l.line_id = 9;
    s.vAL.push_back(l);
    s.vR2D.push_back(point(0, 10100, 0, 100, 100));
    s.vS2D.push_back(point(0, 10000, 1, 0, 0));
    s.m_relations2D.push_back(relation(10000, 1, 10100, 10100, 1));
    const CdpCloud cloud(s);
    platform::NullProgress progress;
    ASSERT_TRUE(cloud.AddMidpoints(s, 0, progress));
    EXPECT_TRUE(s.vector_cloud.empty());
}

class CdpCloudRelations : public mapviewtest::MainDatabase {};
INSTANTIATE_ON_BOTH_LIBRARIES(CdpCloudRelations);

TEST_P(CdpCloudRelations, LoadLineRelationsAppendsInStoredOrder) {
    auto sps =
        support::createSpsDatabase(m_dir.file(QStringLiteral("sps2D.db")), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(sps->IsOpen());
    support::execOrFail(*sps, QStringLiteral("INSERT INTO relations (aproject_id, id, source_line_name, "
                                             "source_point_number, source_point_index, receiver_line_name, "
                                             "from_receiver, to_receiver, receiver_index, rpoints) VALUES "
                                             "(0, 70000, 100, 10500, 1, 200, 11000, 10000, 1, 11), "
                                             "(0, 70001, 100, 1, 1, 1, 1, 1, 1, 1), "
                                             "(0, 70000, 100, 10400, 2, 200, 10000, 11000, 1, 11)"));
    ViewState s;
    // An entry already present tells appending from replacing; the loaded rows then start at
    // position 1.
    s.m_relations2D.push_back(MapRelation{});
    platform::NullProgress progress;
    QString error;
    ASSERT_TRUE(CdpCloud::LoadLineRelations(s, sps.get(), 70000, progress, error)) << error.toStdString();
    ASSERT_EQ(s.m_relations2D.size(), 3u); // appended
    // The field holds the line id less one: 70000 becomes 69999.
    EXPECT_EQ(s.m_relations2D[1].lineIdLess1, 69999);
    // The ends are not sorted on loading, because their order carries the direction of the run.
    EXPECT_EQ(s.m_relations2D[1].firstReceiver, 11000);
    EXPECT_EQ(s.m_relations2D[1].lastReceiver, 10000);
    EXPECT_EQ(s.m_relations2D[2].sourceIndex, 2);
    EXPECT_EQ(s.m_relations2D[2].receiverPoints, 11);

    support::execOrFail(*sps, QStringLiteral("DROP TABLE relations"));
    // With the table gone the load returns false, and the error text holds both the statement and
    // SQLite's reason.
    EXPECT_FALSE(CdpCloud::LoadLineRelations(s, sps.get(), 70000, progress, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("SELECT id,source_line_name"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("no such table: relations")));
}

// ----- the command on the view

class CdpCloudCommand : public mapviewtest::EveryKindFixture {
protected:
    void SetUp() override {
        EveryKindFixture::SetUp();
        united();
    }
    // n shown acquired lines with one receiver each, as a display would leave them.
    void showLines(int n) {
        ViewState& s = m_view->state();
        for (int i = 0; i < n; ++i) {
            MapSpsLine2D l;
            l.line_id = 100 + i;
            s.vAL.push_back(l);
            s.vR2D.push_back(point(i, 10100, 1, 65000000 + i * 100, 24500000));
            // The source lies 200 below its receiver in easting, so the midpoint of line i falls
            // at 65000000 + i * 100 - 100.
            s.vS2D.push_back(point(i, 10000, 1, 65000000 + i * 100 - 200, 24500000));
        }
        s.m_viewMode = VIEW_MODE_MAP;
        // Only line id 100, the first entry, gets a relation, so a full run yields one midpoint
        // however many lines are shown.
        support::execOrFail(*m_app->m_sps2DDb,
                            QStringLiteral("INSERT INTO relations (aproject_id, id, source_point_number, "
                                           "source_point_index, from_receiver, to_receiver, receiver_index, "
                                           "rpoints) VALUES (0, 100, 10000, 1, 10100, 10100, 1, 1)"));
    }
};

TEST_F(CdpCloudCommand, ElevenLinesAskFirstAndTenDoNot) {
    showLines(11);
    m_ui.expectMessage(QStringLiteral("Now there are 11 lines on the screen."), platform::IDNO);
    EXPECT_TRUE(enabled(CzelmorView::ID_CDPCLOUD));
    // Answering No still counts as a handled command: run returns true, while the cloud stays
    // empty and the switch off.
    ASSERT_TRUE(run(CzelmorView::ID_CDPCLOUD));
    EXPECT_TRUE(m_view->state().vector_cloud.empty());
    EXPECT_EQ(m_view->state().m_showCdpCloud, 0);

    m_view->state().vAL.pop_back();
    ASSERT_TRUE(run(CzelmorView::ID_CDPCLOUD));
    ASSERT_EQ(m_view->state().vector_cloud.size(), 1u);
    EXPECT_EQ(m_view->state().vector_cloud[0].easting, 65000000 - 100);
    EXPECT_EQ(m_view->state().m_showCdpCloud, 1);
    EXPECT_EQ(m_view->state().vAL[0].relationsRead, 1);
    // The relation rows are gone once the midpoints exist; relationsRead on the line records that
    // they were read.
    EXPECT_TRUE(m_view->state().m_relations2D.empty());
    // Computed once: the command waits for the next clear screen.
    EXPECT_FALSE(enabled(CzelmorView::ID_CDPCLOUD));
}

TEST_F(CdpCloudCommand, FailingRelationsQueryLeavesTheSwitch) {
    showLines(2);
    // A table of the connection's own that hides the file's, once the rows written above are taken up:
    // the file is then unchanged, so the kept connection is not opened afresh (which would lay out a
    // missing table anew) and the query fails.
    ASSERT_TRUE(m_app->TakeUpSps(db::SpsKind::TwoD, QStringLiteral("1")).ok());
    // SQLite looks up an unqualified table name among the temporary tables first, so the query
    // meets this one-column table and not the file's.
    support::execOrFail(*m_app->m_sps2DDb, QStringLiteral("CREATE TEMP TABLE relations (hidden)"));
    m_ui.expectMessage(QStringLiteral("no such column"));
    EXPECT_FALSE(m_view->OnCdpCloud());
    EXPECT_EQ(m_view->state().m_showCdpCloud, 0);
}

} // namespace
