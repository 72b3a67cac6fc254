/*
 * Checks how the elevations and the spread of an acquired line are read from an SPS database into
 * a ViewState, and how the map view then shows, steps through and lists them. The ProfilesLogic
 * tests write rows, call a Profiles loader and compare the outcome, the message, the lists and the
 * extent it left in the state. The ProfileView tests write through the application's own SPS
 * connection and go by way of the view and its ribbon commands. Rows have to be written before the
 * load that is to find them. The ProfilesTicks tests work on plain numbers and text.
 */
#include "mapview/Profiles.h"

#include "EveryKindFixture.h"
#include "MapviewTestSupport.h"
#include "mapview/MapPaintSink.h"
#include "mapview/MapPainter.h"
#include "mapview/SelectRecord.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

using namespace mapview;

namespace {

// An SPS file of acquired line 70000 on each SQLite build.
class ProfilesLogic : public mapviewtest::MainDatabase {
protected:
    // The test parameter names the SQLite library that opens the new file. A failed ASSERT here
    // keeps the test body from running on a closed database.
    void SetUp() override {
        MainDatabase::SetUp();
        m_sps = support::createSpsDatabase(m_dir.file(QStringLiteral("sps2D.db")),
                                           QString::fromLatin1(GetParam()));
        ASSERT_TRUE(m_sps->IsOpen());
        m_state.ResetDisplayLists();
    }
    // Adds one row for line kLine to receivers or sources. The table name goes in with arg because
    // SQL cannot bind a name; the values are bound in the order id, number, index, code,
    // elevation. Numbers are in hundredths of a point and elevations in tenths, so 10100 with 1234
    // is point 101 at 123.4.
    void point(const char* table, int number, int elevation, int index = 1, const char* code = "") {
        support::insertRow(
            *m_sps,
            QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, point_index, "
                           "point_code, easting, northing, elevation) VALUES (0, ?, 100, ?, ?, ?, 1, 1, ?)")
                .arg(QLatin1String(table)),
            {std::int64_t(kLine), std::int64_t(number), std::int64_t(index), QString::fromLatin1(code),
             std::int64_t(elevation)});
    }
    // Adds one relations row: the channels fromChannel to toChannel of a shot lie on the receivers
    // fromReceiver to toReceiver. Either pair may run downwards. Receivers are in hundredths like
    // the points, so 10100 to 10300 means the three receivers 101, 102 and 103.
    void relation(int ffid, int sp, int index, int fromChannel, int toChannel, int fromReceiver,
                  int toReceiver) {
        support::insertRow(
            *m_sps,
            QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, "
                           "source_point_number, source_point_index, from_channel, to_channel, "
                           "from_receiver, to_receiver) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {std::int64_t(kLine), std::int64_t(ffid), std::int64_t(sp), std::int64_t(index),
             std::int64_t(fromChannel), std::int64_t(toChannel), std::int64_t(fromReceiver),
             std::int64_t(toReceiver)});
    }

    // The dropped-table test has 70000 written out in its expected statement, so a change here
    // must be made there too.
    static constexpr RowId kLine = 70000;
    std::unique_ptr<CSqliteDB> m_sps;
    // Two loads within one test share this state, so the second has to replace what the first
    // left.
    ViewState m_state;
};
INSTANTIATE_ON_BOTH_LIBRARIES(ProfilesLogic);

// A row counts when both its point number and its elevation are non-zero. Of the four receivers,
// point 0 at 1500 and point 10300 at 0 drop out. Had they stayed, the extent would run from 0 to
// 10300 and from 0 to 1500 instead of 10100 to 10200 and 1234 to 1250.
TEST_P(ProfilesLogic, ElevationsLeaveOutZeroPointsAlsoFromTheExtent) {
    point("receivers", 10100, 1234);
    point("receivers", 0, 1500);
    point("receivers", 10300, 0);
    point("receivers", 10200, 1250, 2);
    point("sources", 10150, 1240);
    const ProfileResult r = Profiles::LoadElevations(m_state, m_sps.get(), kLine);
    ASSERT_EQ(r.outcome, ProfileResult::Outcome::Shown) << r.message.toStdString();
    ASSERT_EQ(m_state.m_elevationReceivers.size(), 2u);
    EXPECT_EQ(m_state.m_elevationReceivers[1].pointIndex, 2);
    ASSERT_EQ(m_state.m_elevationSources.size(), 1u);
    // A profile keeps its point numbers in the easting fields and its elevations in the northing
    // fields, both in stored units.
    EXPECT_EQ(m_state.m_minEasting, 10100);
    EXPECT_EQ(m_state.m_maxEasting, 10200);
    EXPECT_EQ(m_state.m_minNorthing, 1234);
    EXPECT_EQ(m_state.m_maxNorthing, 1250);
    // The listing turns the stored units back: receiver 10100 prints as 101 without decimals,
    // source 10150 as 101.50 and elevation 1234 as 123.4. Column widths and blank lines are
    // compared too, so a change of format has to be made here as well.
    EXPECT_EQ(Profiles::ElevationListing(m_state),
              QStringLiteral("ord. receiverpoint ix       elevation\n   0           101 1      123.4\n"
                             "   1           102 2      125.0\n\n\nord.   sourcepoint ix    elevation\n"
                             "   0        101.50 1      124.0\n"));
}

TEST_P(ProfilesLogic, SinglePointGetsARangeAndNothingGivesTheMessage) {
    ProfileResult r = Profiles::LoadElevations(m_state, m_sps.get(), kLine);
    // Empty is a different outcome from a failed query: the tables exist and the statements run,
    // they just give no row.
    EXPECT_EQ(r.outcome, ProfileResult::Outcome::Empty);
    EXPECT_EQ(r.message, QStringLiteral("No elevations are entered yet!"));
    point("receivers", 10100, 1234);
    r = Profiles::LoadElevations(m_state, m_sps.get(), kLine);
    ASSERT_EQ(r.outcome, ProfileResult::Outcome::Shown);
    // One point has no width or height, so each side moves out by one: 10100 becomes 10099 to
    // 10101, and 1234 becomes 1233 to 1235. A range of zero would give the drawing no scale.
    EXPECT_EQ(m_state.m_minEasting, 10099);
    EXPECT_EQ(m_state.m_maxEasting, 10101);
    EXPECT_EQ(m_state.m_minNorthing, 1233);
    EXPECT_EQ(m_state.m_maxNorthing, 1235);
}

TEST_P(ProfilesLogic, DroppedTableGivesTheStatementAndEngineText) {
    support::execOrFail(*m_sps, QStringLiteral("DROP TABLE receivers"));
    const ProfileResult r = Profiles::LoadElevations(m_state, m_sps.get(), kLine);
    EXPECT_EQ(r.outcome, ProfileResult::Outcome::QueryFailed);
    // The message holds the statement, a line break and then the engine's text. Just the start is
    // compared, because the engine's wording may differ between the libraries.
    EXPECT_TRUE(r.message.startsWith(QStringLiteral(
        "SELECT point_number,elevation,point_index FROM receivers WHERE id=70000 ORDER BY rowid\n")))
        << r.message.toStdString();
    EXPECT_TRUE(m_state.m_elevationReceivers.empty());
}

// Neighbouring rows of the same shot are joined into one record, so these four rows give three
// records. Point 10000 under FFID 9 opens a new one, as the FFID differs and another shot lies
// between. recordIndex in a receiver is the index of its record in m_spreadSources.
TEST_P(ProfilesLogic, SpreadRecordsReceiversAndChannels) {
    point("sources", 10000, 10, 1, "E1");
    point("sources", 10300, 10, 1, "E2");
    // Two receiver lines of one shot, another shot, then the first point again.
    relation(7, 10000, 1, 1, 3, 10100, 10300);
    relation(7, 10000, 1, 10, 8, 10500, 10700);
    relation(8, 10300, 1, 5, 1, 10500, 10100);
    relation(9, 10000, 1, 1, 1, 10200, 10200);
    const ProfileResult r = Profiles::LoadSpread(m_state, m_sps.get(), kLine);
    ASSERT_EQ(r.outcome, ProfileResult::Outcome::Shown) << r.message.toStdString();
    ASSERT_EQ(m_state.m_spreadSources.size(), 3u);
    EXPECT_EQ(m_state.m_spreadSources[0].ffid, 7);
    EXPECT_EQ(m_state.m_spreadSources[0].pointCode, QStringLiteral("E1"));
    EXPECT_EQ(m_state.m_spreadSources[1].pointCode, QStringLiteral("E2"));
    EXPECT_EQ(m_state.m_spreadSources[2].ffid, 9);
    // Receivers lie 100 apart and both ends count: 10100 to 10300 gives 3, 10500 to 10700 gives 3,
    // 10500 down to 10100 gives 5, and the row that starts and ends at 10200 gives 1.
    ASSERT_EQ(m_state.m_spreadReceivers.size(), 3u + 3u + 5u + 1u);
    struct Expected {
        int point, y, record, channel;
    };
    // Receivers come out in rising order whichever way the row runs, and from_channel goes with
    // the lowest: the row from 10500 to 10100 with channels 5 to 1 starts at 10100 with channel 5.
    // y is source minus receiver, times 100: (10000 - 10100) * 100 = -10000 in the first entry,
    // (10300 - 10100) * 100 = 20000 in the seventh.
    const Expected expected[] = {{10100, -10000, 0, 1},  {10200, -20000, 0, 2}, {10300, -30000, 0, 3},
                                 {10500, -50000, 0, 10}, {10600, -60000, 0, 9}, {10700, -70000, 0, 8},
                                 {10100, 20000, 1, 5},   {10200, 10000, 1, 4},  {10300, 0, 1, 3},
                                 {10400, -10000, 1, 2},  {10500, -20000, 1, 1}, {10200, -20000, 2, 1}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SpreadReceiver& got = m_state.m_spreadReceivers[i];
        EXPECT_EQ(got.pointNumber, expected[i].point) << i;
        EXPECT_EQ(got.y, expected[i].y) << i;
        EXPECT_EQ(got.recordIndex, expected[i].record) << i;
        EXPECT_EQ(got.channel, expected[i].channel) << i;
    }
    // Source points count for the extent too: the lowest receiver is 10100, and 10000 comes from a
    // source.
    EXPECT_EQ(m_state.m_minEasting, 10000);
    EXPECT_EQ(m_state.m_maxEasting, 10700);
    EXPECT_EQ(m_state.m_minNorthing, -70000);
    EXPECT_EQ(m_state.m_maxNorthing, 20000);
    // A load makes the first record current. The finders below return the index of a matching
    // record, or -1 when there is none.
    EXPECT_EQ(m_state.m_currentSpreadRecord, 0);
    EXPECT_EQ(Profiles::FindFfid(m_state, 9), 2);
    EXPECT_EQ(Profiles::FindSourcePoint(m_state, 10300), 1);
    EXPECT_EQ(Profiles::FindFfid(m_state, 99), -1);
}

TEST_P(ProfilesLogic, ASpreadWhoseHeightLeavesThirtyTwoBitsStopsAtTheLimit) {
    // (30000000 - 100) * 100 is 2999990000, more than the 2147483647 an int can hold. The height
    // has to be worked out in a wider type and then held at INT_MAX, since overflow of a signed
    // int is undefined. Points and channels keep their own values.
    point("sources", 30000000, 10, 1, "E1");
    relation(7, 30000000, 1, 1, 2, 100, 200);
    const ProfileResult r = Profiles::LoadSpread(m_state, m_sps.get(), kLine);
    ASSERT_EQ(r.outcome, ProfileResult::Outcome::Shown) << r.message.toStdString();
    ASSERT_EQ(m_state.m_spreadReceivers.size(), 2u);
    EXPECT_EQ(m_state.m_spreadReceivers[0].pointNumber, 100);
    EXPECT_EQ(m_state.m_spreadReceivers[0].y, INT_MAX);
    EXPECT_EQ(m_state.m_spreadReceivers[1].pointNumber, 200);
    EXPECT_EQ(m_state.m_spreadReceivers[1].y, INT_MAX);
    EXPECT_EQ(m_state.m_spreadReceivers[1].channel, 2);
}

// A spread large enough to be written in parts by several threads: shots of four receiver lines each,
// spreads of different lengths running either way, channels counting up and down, some rows that need
// 64-bit steps (a channel past the 32-bit range) and some of one receiver; the list is compared record by
// record with what each row gives, and rows of another line beside them stay out.
TEST_P(ProfilesLogic, ALargeSpreadWrittenInPartsHoldsEveryRowsReceiversInOrder) {
    // Four rows per shot make 6400 rows. n / 4 is the same for rows 0 to 3, for rows 4 to 7 and so
    // on, so they share FFID and source point and 1600 records come out.
    constexpr int kShots = 1600;
    // Both inserts run in one transaction, committed before the load. The second writes the same
    // rows under kLine + 1, so a load that did not filter by id would find twice the receivers.
    support::execOrFail(*m_sps, QStringLiteral("BEGIN"));
    for (const RowId line : {kLine, kLine + 1})
        support::execOrFail(
            *m_sps,
            QStringLiteral(
                "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < %1 * 4 - 1) "
                "INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
                "source_point_index, from_channel, to_channel, from_receiver, to_receiver) "
                "SELECT 0, %2, n / 4 + 1, 10000 + (n / 4) * 100, 1, "
                "CASE WHEN n % 97 = 5 THEN 3000000000 ELSE (n % 4) * 100 + 1 END, "
                "CASE WHEN n % 97 = 5 THEN 2999999000 WHEN n % 2 = 0 THEN (n % 4) * 100 + 1 + (n % 7) * 10 "
                "ELSE (n % 4) * 100 + 1 - (n % 7) * 10 END, "
                "CASE WHEN n % 3 = 0 THEN 5000 + (n % 50) * 100 + (n % 7 + 1) * 1000 ELSE 5000 + (n % 50) * "
                "100 END, "
                "CASE WHEN n % 3 = 0 THEN 5000 + (n % 50) * 100 ELSE 5000 + (n % 50) * 100 + (n % 11) * 1000 "
                "+ (n % 5 = 0) * 10000 END FROM k")
                .arg(kShots)
                .arg(line));
    support::execOrFail(*m_sps, QStringLiteral("COMMIT"));
    const ProfileResult r = Profiles::LoadSpread(m_state, m_sps.get(), kLine);
    ASSERT_EQ(r.outcome, ProfileResult::Outcome::Shown) << r.message.toStdString();
    ASSERT_EQ(m_state.m_spreadSources.size(), std::size_t(kShots));

    std::vector<SpreadReceiver> expected;
    // The loop repeats the SQL expressions term by term, and a change to one needs the same change
    // in the other. Whole-number division, the remainder and a comparison used as 0 or 1 work
    // alike in SQLite and C++ for these n.
    for (int n = 0; n < kShots * 4; ++n) {
        // First true at n = 5: the channels count down from 3000000000. No spread here has more
        // than 201 receivers, so the count stays above INT_MAX and these rows hold INT_MAX
        // throughout.
        const std::int64_t fromChannel = n % 97 == 5 ? 3000000000LL : (n % 4) * 100 + 1;
        const std::int64_t toChannel = n % 97 == 5    ? 2999999000LL
                                       : n % 2 == 0 ? (n % 4) * 100 + 1 + (n % 7) * 10
                                                    : (n % 4) * 100 + 1 - (n % 7) * 10;
        // a is from_receiver and b is to_receiver. n = 3 runs down from 9300 to 5300, n = 2 runs
        // up from 5200 to 7200, and n = 11 gives 6100 for both, a spread of one receiver.
        const int a = n % 3 == 0 ? 5000 + (n % 50) * 100 + (n % 7 + 1) * 1000 : 5000 + (n % 50) * 100;
        const int b = n % 3 == 0 ? 5000 + (n % 50) * 100
                                 : 5000 + (n % 50) * 100 + (n % 11) * 1000 + (n % 5 == 0) * 10000;
        const int sp = 10000 + (n / 4) * 100;
        // Just the direction comes from to_channel; the number of receivers decides how far the
        // count goes. For n = 3 the channels go from 301 towards 271, but 41 receivers take them
        // on to 261. Equal channels count downwards.
        const std::int64_t step = fromChannel < toChannel ? 1 : -1;
        std::int64_t channel = fromChannel;
        for (int point = std::min(a, b); point <= std::max(a, b); point += 100, channel += step) {
            const std::int64_t y = (std::int64_t(sp) - point) * 100;
            expected.push_back(SpreadReceiver{point, int(y), n / 4,
                                              int(std::clamp<std::int64_t>(channel, INT_MIN, INT_MAX))});
        }
    }
    // This is 262144 receivers. With a smaller kShots the list could fall short of it, and the
    // writing in parts would go untested.
    ASSERT_GE(expected.size(), std::size_t(1) << 18); // written in parts
    ASSERT_EQ(m_state.m_spreadReceivers.size(), expected.size());
    // One receiver too many or too few shifts the rest of the list, so the first five differences
    // are printed and the others just counted. ++wrong stands behind !same and so runs for
    // differing receivers alone.
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SpreadReceiver& got = m_state.m_spreadReceivers[i];
        const bool same = got.pointNumber == expected[i].pointNumber && got.y == expected[i].y &&
                          got.recordIndex == expected[i].recordIndex && got.channel == expected[i].channel;
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "receiver " << i << ": point " << got.pointNumber << " y " << got.y << " record "
                          << got.recordIndex << " channel " << got.channel << ", expected point "
                          << expected[i].pointNumber << " y " << expected[i].y << " record "
                          << expected[i].recordIndex << " channel " << expected[i].channel;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ProfilesLogic, NoRelationsGiveTheMessageAndAFailedReadEmptiesTheLists) {
    ProfileResult r = Profiles::LoadSpread(m_state, m_sps.get(), kLine);
    EXPECT_EQ(r.message, QStringLiteral("No spreads are entered yet!"));
    // With a relations row present the load gets past the empty case and fails on the missing
    // sources table instead. Both lists must then be empty, so that no half-read spread is left to
    // be drawn.
    relation(7, 10000, 1, 1, 3, 10100, 10300);
    support::execOrFail(*m_sps, QStringLiteral("DROP TABLE sources"));
    r = Profiles::LoadSpread(m_state, m_sps.get(), kLine);
    EXPECT_EQ(r.outcome, ProfileResult::Outcome::QueryFailed);
    EXPECT_TRUE(m_state.m_spreadSources.empty());
    EXPECT_TRUE(m_state.m_spreadReceivers.empty());
}

TEST(ProfilesTicks, TicksFollowTheTenthOfTheRange) {
    // The step is a tenth of the range, (10200 - 10100) / 10 = 10, and the upper end gets no tick.
    EXPECT_EQ(Profiles::AxisTicks(10100, 10200),
              (std::vector<int>{10100, 10110, 10120, 10130, 10140, 10150, 10160, 10170, 10180, 10190}));
    // Under ten units: a single tick.
    EXPECT_EQ(Profiles::AxisTicks(1230, 1238), (std::vector<int>{1230}));
    // Spread ticks start at 0, the height of the source, and go up and then down by (20000 +
    // 70000) / 10 = 9000. 27000 lies above the range and -72000 below it, so neither is given.
    EXPECT_EQ(Profiles::SpreadTicks(-70000, 20000),
              (std::vector<int>{0, 9000, 18000, -9000, -18000, -27000, -36000, -45000, -54000, -63000}));
}

TEST(ProfilesTicks, TypedSourcePointsAreRounded) {
    int stored = 0;
    // A typed point is stored in hundredths. 25.07 has no exact binary form, so cutting off its
    // product with 100 could end at 2506, where rounding gives 2507. Text that is no number
    // returns false.
    ASSERT_TRUE(Profiles::ParseSourcePoint(QStringLiteral("25.07"), stored));
    EXPECT_EQ(stored, 2507);
    EXPECT_FALSE(Profiles::ParseSourcePoint(QStringLiteral("x"), stored));
}

// ----- the view's profile modes

class ProfileView : public mapviewtest::EveryKindFixture {
protected:
    void SetUp() override {
        EveryKindFixture::SetUp();
        united();
        exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (70000, 'A-70000')"));
    }
    // Writes over the application's 2D SPS connection, the one the view's loads read. That is also
    // why a TEMP table made here can hide a table of the file.
    void sps(const QString& sql) { support::execOrFail(*m_app->m_sps2DDb, sql); }
};

TEST_F(ProfileView, ElevationModeShowsTheProfileAndItsToggles) {
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1200), (0, 70000, 10200, 1, 1300)"));
    sps(QStringLiteral("INSERT INTO sources (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10150, 1, 1250)"));
    EXPECT_FALSE(enabled(CzelmorView::ID_SPREAD_TOGGLE));
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_ELEVATION);
    EXPECT_EQ(m_frame->ribbon().categoryName(m_frame->ribbon().currentCategory()), QStringLiteral("Spread"));
    ViewState& s = m_view->state();
    // Receivers come first in the pair, sources second. While m_elevationOneKind is 0 both are
    // visible and m_elevationShowSources has no effect; otherwise it chooses the kind.
    const auto shown = [&s] {
        return std::pair<bool, bool>(s.m_elevationOneKind == 0 || s.m_elevationShowSources == 0,
                                     s.m_elevationOneKind == 0 || s.m_elevationShowSources == 1);
    };
    EXPECT_EQ(shown(), std::make_pair(true, true));
    // From both kinds the first toggle goes to the sources alone, and the next to the receivers
    // alone.
    ASSERT_TRUE(run(CzelmorView::ID_SPREAD_TOGGLE));
    EXPECT_EQ(shown(), std::make_pair(false, true));
    ASSERT_TRUE(run(CzelmorView::ID_SPREAD_TOGGLE));
    EXPECT_EQ(shown(), std::make_pair(true, false));
    ASSERT_TRUE(run(CzelmorView::ID_SPREAD_BOTHONE));
    EXPECT_EQ(shown(), std::make_pair(true, true));
    // Going back to one kind brings the receivers again, the kind that was visible before both
    // were switched on.
    ASSERT_TRUE(run(CzelmorView::ID_SPREAD_BOTHONE));
    EXPECT_EQ(shown(), std::make_pair(true, false));

    // The listing waits for the developer.
    EXPECT_FALSE(enabled(CzelmorView::ID_LIST_ELEVATION));
    m_app->m_userName = app::defaultDeveloperUserName();
    ASSERT_TRUE(run(CzelmorView::ID_LIST_ELEVATION));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("elevations_*.txt")}, QDir::Files).size(), 1);
}

TEST_F(ProfileView, MissingElevationsAndAFailedQueryLeaveTheScreenClear) {
    // The expected message has to be given before the call, because it comes up while
    // DisplayElevations runs.
    m_ui.expectMessage(QStringLiteral("No elevations are entered yet!"));
    EXPECT_FALSE(m_view->DisplayElevations(70000));
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_NONE);
    // A table of the connection's own that hides the file's, once the rows written above are taken up:
    // the file is then unchanged, so the kept connection is not opened afresh (which would lay out a
    // missing table anew) and the query fails.
    ASSERT_TRUE(m_app->TakeUpSps(db::SpsKind::TwoD, QStringLiteral("1")).ok());
    // SQLite looks for an unqualified name among the temporary tables first, so the load's SELECT
    // meets a table whose single column is hidden and finds no point_number in it.
    sps(QStringLiteral("CREATE TEMP TABLE receivers (hidden)"));
    m_ui.expectMessage(QStringLiteral("no such column"));
    EXPECT_FALSE(m_view->DisplayElevations(70000));
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_NONE);
}

// Keeps what the painter reports in the order of the calls. The spread's axis test pairs labels
// with ticks by position, so the lists must not be sorted.
class RecordingSink : public MapPaintSink {
public:
    void label(const MapLabel& l) override { labels.push_back(l); }
    void tick(const MapTick& t) override { ticks.push_back(t); }
    std::vector<MapLabel> labels;
    std::vector<MapTick> ticks;
};

TEST_F(ProfileView, ElevationAxesLabelPointsAndMetres) {
    // The elevations 1230 and 1238 are less than ten apart, so their axis gets one tick, at 1230
    // with the label 123.0. Point 10100 is labelled 101.00.
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1230), (0, 70000, 10200, 1, 1238)"));
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    MapColors colors;
    MapPainter painter(colors);
    RecordingSink sink;
    painter.setSink(&sink);
    QImage image(800, 500, QImage::Format_RGB32);
    const MapTransform t = m_view->state().PrepareTransform(MapRect{0, 0, 800, 500});
    // qp is declared after image, so it is destroyed first and painting ends while the image still
    // exists. The sink is set before draw, which fills it.
    QPainter qp(&image);
    painter.draw(qp, t, m_view->state());
    QStringList labels;
    int northingTicks = 0;
    for (const MapLabel& l : sink.labels)
        labels.append(l.text);
    for (const MapTick& tk : sink.ticks)
        if (tk.kind == MapTickKind::AxisNorthing) ++northingTicks;
    EXPECT_TRUE(labels.contains(QStringLiteral("101.00"))) << labels.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("123.0"))) << labels.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(northingTicks, 1);
}

TEST_F(ProfileView, ASpreadWritesIntoTheMemoryOfTheSpreadBeforeAndTheClearScreenGivesItBack) {
    sps(QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
                       "source_point_index, from_channel, to_channel, from_receiver, to_receiver) VALUES "
                       "(0, 70000, 7, 2507, 1, 1, 3, 2407, 2607), (0, 70000, 8, 2607, 1, 1, 3, 2507, 2707)"));
    ASSERT_TRUE(m_view->DisplaySpread(70000));
    ViewState& s = m_view->state();
    ASSERT_EQ(s.m_spreadReceivers.size(), 6u);
    // Kept for comparing addresses and not to be read through: a load that allocated anew would
    // leave it dangling.
    const SpreadReceiver* const memory = s.m_spreadReceivers.data();
    // The same line again, and a line of fewer receivers: both in the list's own memory, written anew.
    ASSERT_TRUE(m_view->DisplaySpread(70000));
    EXPECT_EQ(s.m_spreadReceivers.data(), memory);
    ASSERT_EQ(s.m_spreadReceivers.size(), 6u);
    EXPECT_EQ(s.m_spreadReceivers[5].pointNumber, 2707);
    EXPECT_EQ(s.m_spreadReceivers[5].recordIndex, 1);
    exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (70001, 'A-70001')"));
    sps(QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
                       "source_point_index, from_channel, to_channel, from_receiver, to_receiver) VALUES "
                       "(0, 70001, 9, 3000, 1, 1, 2, 2900, 3000)"));
    ASSERT_TRUE(m_view->DisplaySpread(70001));
    EXPECT_EQ(s.m_spreadReceivers.data(), memory);
    ASSERT_EQ(s.m_spreadReceivers.size(), 2u);
    EXPECT_EQ(s.m_spreadReceivers[0].pointNumber, 2900);
    EXPECT_EQ(s.m_spreadReceivers[1].pointNumber, 3000);
    EXPECT_EQ(s.m_spreadSources.size(), 1u);

    ASSERT_TRUE(run(CzelmorView::ID_CLEAR_SCREEN));
    // A size of 0 would not prove it, since a cleared vector keeps its memory; the capacity does.
    EXPECT_EQ(s.m_spreadReceivers.capacity(), 0u);
}

TEST_F(ProfileView, SpreadModeStepsThroughTheRecords) {
    sps(QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
                       "source_point_index, from_channel, to_channel, from_receiver, to_receiver) VALUES "
                       "(0, 70000, 7, 2507, 1, 1, 3, 2407, 2607), (0, 70000, 8, 2607, 1, 1, 3, 2507, 2707)"));
    ASSERT_TRUE(m_view->DisplaySpread(70000));
    ViewState& s = m_view->state();
    EXPECT_EQ(s.m_viewMode, VIEW_MODE_SPREAD);
    EXPECT_EQ(s.m_spreadSources.size(), 2u);
    EXPECT_TRUE(enabled(CzelmorView::ID_SELECT_RECORD));

    // The search below has to land on record 0, so the test moves to record 1 first. Otherwise an
    // edit without effect would pass as well.
    m_view->state().m_currentSpreadRecord = 1;
    m_view->ShowSpreadRecord();
    // "25.07" finds source point 2507.
    QLineEdit* edit = nullptr;
    // The ribbon may give the line edit itself or a widget that contains it, so both are tried.
    for (QWidget* w : m_frame->ribbon().elements(CzelmorView::ID_EDIT_SOURCEPOINT)) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            edit = e;
        else if (auto* inner = w->findChild<QLineEdit*>())
            edit = inner;
    }
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("25.07"));
    ASSERT_TRUE(run(CzelmorView::ID_EDIT_SOURCEPOINT));
    EXPECT_EQ(s.m_currentSpreadRecord, 0);
    // 30 becomes 3000, which neither record has. The message writes it with two decimals and the
    // current record stays.
    edit->setText(QStringLiteral("30"));
    m_ui.expectMessage(QStringLiteral("30.00 source point not found!"));
    ASSERT_TRUE(run(CzelmorView::ID_EDIT_SOURCEPOINT));
    EXPECT_EQ(s.m_currentSpreadRecord, 0);

    // The "-1" row empties the edits and moves the slider to 0.
    m_ui.onModal<CSelectRecord>([](CSelectRecord& d) {
        // Two records and the -1 row make three. Selecting row 0 and calling OnOK acts for the
        // user; the handler must be registered before the command opens the dialog.
        EXPECT_EQ(d.list()->GetItemCount(), 3);
        EXPECT_EQ(d.list()->GetCellText(0, 0), QStringLiteral("-1"));
        d.list()->SetItemSelected(0, true);
        d.OnOK();
        return d.result();
    });
    ASSERT_TRUE(run(CzelmorView::ID_SELECT_RECORD));
    EXPECT_EQ(s.m_currentSpreadRecord, -1);
    EXPECT_TRUE(edit->text().isEmpty());

    // Like the elevation listing, this command is off until the user name is the developer's.
    EXPECT_FALSE(enabled(CzelmorView::ID_LIST_SPREAD));
    m_app->m_userName = app::defaultDeveloperUserName();
    ASSERT_TRUE(run(CzelmorView::ID_LIST_SPREAD));
}

} // namespace

namespace {

// How many pixels of the image have the colour.
int pixelsOf(const QImage& image, const QColor& color) {
    int n = 0;
    // Just an exact match counts, so pixels blended at an edge are left out. The callers therefore
    // ask for some or none, not for a fixed number.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) ++n;
    return n;
}

TEST_F(ProfileView, ReceiversOnlyLeaveTheSourcePlotEmpty) {
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1200), (0, 70000, 10200, 1, 1300)"));
    showFrame();
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    // The colour comes from the view's own settings, so another default colour does not upset the
    // counts. No sources were written, so the view of sources alone must have no pixel in it.
    const QColor receiver = platform::toQColor(m_view->colors().color(MapColor::ReceiverPoints));
    EXPECT_GT(pixelsOf(m_view->grab().toImage(), receiver), 0);
    m_view->OnToggle(); // sources only
    EXPECT_EQ(pixelsOf(m_view->grab().toImage(), receiver), 0);
    m_view->OnToggle(); // receivers only
    EXPECT_GT(pixelsOf(m_view->grab().toImage(), receiver), 0);
}

TEST_F(ProfileView, OnePointAndEqualElevationsDraw) {
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1200)"));
    showFrame();
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    EXPECT_FALSE(m_view->grab().toImage().isNull());
    // The second point has the same elevation, so there is now a width of 200 but still no height.
    // The vertical range must be opened all the same to give a scale.
    sps(QStringLiteral("INSERT INTO sources (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10300, 1, 1200)"));
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    EXPECT_LT(m_view->state().m_minNorthing, m_view->state().m_maxNorthing);
    EXPECT_FALSE(m_view->grab().toImage().isNull());
}

TEST_F(ProfileView, ActiveRecordInTheMarkedColourAndAxisInPoints) {
    // Receivers up to 10 points from the source: the y axis runs over -100000..0.
    sps(QStringLiteral(
        "INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
        "source_point_index, from_channel, to_channel, from_receiver, to_receiver) VALUES "
        "(0, 70000, 7, 10000, 1, 1, 11, 10000, 11000), (0, 70000, 8, 10000, 2, 1, 2, 10100, 10200)"));
    showFrame();
    ASSERT_TRUE(m_view->DisplaySpread(70000));
    ViewState& s = m_view->state();
    EXPECT_EQ(s.m_spreadReceivers[2].y, -20000); // two points above the source
    const QColor marked = platform::toQColor(m_view->colors().color(MapColor::MarkedPoint));
    EXPECT_GT(pixelsOf(m_view->grab().toImage(), marked), 0);
    // The load had made record 0 current; -1 means none is, so nothing may be left in the marked
    // colour.
    s.m_currentSpreadRecord = -1;
    m_view->ShowSpreadRecord();
    EXPECT_EQ(pixelsOf(m_view->grab().toImage(), marked), 0);

    MapColors colors;
    MapPainter painter(colors);
    RecordingSink sink;
    painter.setSink(&sink);
    QImage image(800, 500, QImage::Format_RGB32);
    const MapTransform t = s.PrepareTransform(MapRect{0, 0, 800, 500});
    QPainter qp(&image);
    painter.draw(qp, t, s);
    // The tick at -20000 carries the label 2 (the labels follow the ticks in order).
    std::vector<int> ys;
    // Ticks and labels arrive in separate lists. The vertical ticks are picked by kind and their
    // labels by alignment, and the counts must agree before a position in one is used in the
    // other. The range of 100000 gives a step of 10000, so -20000 is among the ticks.
    for (const MapTick& tk : sink.ticks)
        if (tk.kind == MapTickKind::AxisNorthing) ys.push_back(tk.worldFrom.y());
    QStringList yLabels;
    for (const MapLabel& l : sink.labels)
        if (l.align == (TEXT_ALIGN_RIGHT | TEXT_ALIGN_BASELINE)) yLabels << l.text;
    ASSERT_EQ(int(ys.size()), yLabels.size());
    const auto at = std::find(ys.begin(), ys.end(), -20000);
    ASSERT_NE(at, ys.end());
    EXPECT_EQ(yLabels[int(at - ys.begin())], QStringLiteral("2"));

    // A missing FFID keeps the record.
    QLineEdit* record = nullptr;
    for (QWidget* w : m_frame->ribbon().elements(CzelmorView::ID_EDIT_RECORD)) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            record = e;
        else if (auto* inner = w->findChild<QLineEdit*>())
            record = inner;
    }
    ASSERT_NE(record, nullptr);
    // Starting from record 1 tells the two results apart: 99 must leave it at 1, and 7 must change
    // it to 0.
    s.m_currentSpreadRecord = 1;
    record->setText(QStringLiteral("99"));
    m_ui.expectMessage(QStringLiteral("FFID 99 not found!"));
    ASSERT_TRUE(run(CzelmorView::ID_EDIT_RECORD));
    EXPECT_EQ(s.m_currentSpreadRecord, 1);
    record->setText(QStringLiteral("7"));
    ASSERT_TRUE(run(CzelmorView::ID_EDIT_RECORD));
    EXPECT_EQ(s.m_currentSpreadRecord, 0);
}

TEST_F(ProfileView, WindowsReachTheProfilesThroughTheView) {
    sps(QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, source_point_number, "
                       "source_point_index, from_channel, to_channel, from_receiver, to_receiver) VALUES "
                       "(0, 70000, 7, 10000, 1, 1, 3, 10100, 10300)"));
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1200)"));
    // A window below the map knows only the seam.
    app::View* view = app::Windows::view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->canLoad(app::ObjectKind::Profiles));
    const std::int64_t alineId = 70000;
    ASSERT_TRUE(view->DisplaySpread(alineId));
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_SPREAD);
    EXPECT_EQ(m_view->state().m_spreadReceivers.size(), 3u);
    // The spread is loaded first so that this load has something to remove: no spread record may
    // stay in the state once the elevations are shown.
    ASSERT_TRUE(view->DisplayElevations(alineId));
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_ELEVATION);
    EXPECT_TRUE(m_view->state().m_spreadSources.empty());
}

TEST_F(ProfileView, ListingsWriteTheProfilesAsListed) {
    sps(QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, point_index, elevation) VALUES "
                       "(0, 70000, 10100, 1, 1234)"));
    ASSERT_TRUE(m_view->DisplayElevations(70000));
    m_app->m_userName = app::defaultDeveloperUserName();
    ASSERT_TRUE(run(CzelmorView::ID_LIST_ELEVATION));
    // The part of the name after elevations_ is not fixed, so the file is found by a pattern.
    // There must be exactly one before files[0] is used.
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("elevations_*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(m_dir.path()).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Line ends may be CRLF in the file and are brought to a line feed before comparing. Without
    // sources the second table still has its heading.
    const QString text =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(text.contains(
        QStringLiteral("ord. receiverpoint ix       elevation\n   0           101 1      123.4\n"
                       "\n\nord.   sourcepoint ix    elevation\n")))
        << text.toStdString();
}

} // namespace
