// The acquisition figures of a line or swath, counted from its SPS rows, on both SQLite libraries.
#include "SpsTestSupport.h"

#include "db/Statement.h"
#include "sps/AcquisitionStatistics.h"
#include "support/DbFixture.h"
#include "support/TempDir.h"

#include <memory>

using namespace sps;

namespace {

// Fills a new SPS database with a few relation, receiver and source rows, lets
// ComputeAcquisitionFigures count them and compares the figures with values worked out by hand;
// the length test sets the figures itself. Rows are stored in the order of the helper calls, which
// matters for relations, where runs of equal record numbers count. The test parameter names the
// SQLite library to load.
class AcquisitionStatisticsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_db =
            support::createSpsDatabase(m_dir.file(QStringLiteral("sps.db")), QString::fromLatin1(GetParam()));
    }
    void relation(const char* record, int rpoints, const char* id = "1") {
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO relations (aproject_id,id,field_record_number,rpoints) "
                           "VALUES (0,?,?,?)"),
            {QString::fromLatin1(id), QString::fromLatin1(record), std::int64_t(rpoints)});
    }
    // Coordinates are in hundredths of a metre, so an easting of 2500 is 25 metres.
    void receiver(long long line, long long point, long long east, long long north, const char* code = "G1",
                  int index = 1, const char* id = "1") {
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO receivers (aproject_id,id,line_name,point_number,point_index,"
                           "point_code,easting,northing) VALUES (0,?,?,?,?,?,?,?)"),
            {QString::fromLatin1(id), std::int64_t(line), std::int64_t(point), std::int64_t(index),
             QString::fromLatin1(code), std::int64_t(east), std::int64_t(north)});
    }
    void source(long long point, const char* code = "E1") {
        support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO sources (aproject_id,id,line_name,point_number,point_code) "
                           "VALUES (0,1,100,?,?)"),
            {std::int64_t(point), QString::fromLatin1(code)});
    }
    AcquisitionFigures figures() {
        const auto f = ComputeAcquisitionFigures(*m_db, QStringLiteral("0"), QStringLiteral("1"));
        // A failure is recorded here and default figures are returned, so the test runs on to its
        // own checks.
        EXPECT_TRUE(f.ok()) << f.message().toStdString();
        return f.ok() ? *f : AcquisitionFigures{};
    }

    // Declared before m_db so that the database object is destroyed first, while its folder still
    // exists.
    support::TempDir m_dir;
    std::unique_ptr<CSqliteDB> m_db;
};

} // namespace

TEST_P(AcquisitionStatisticsTest, RecordsAndTracesFollowTheRunsInLoadOrder) {
    // Two runs: record 5 gives 2 x 96 = 192 traces and record 6 gives 3 x 96 = 288; the largest
    // run sets the traces per record.
    for (const char* r : {"5", "5", "6", "6", "6"})
        relation(r, 96);
    relation("9", 500, "2"); // another line
    AcquisitionFigures f = figures();
    EXPECT_EQ(f.numberOfRecords, 2);
    EXPECT_EQ(f.tracesPerRecord, 288);
    support::execOrFail(*m_db, QStringLiteral("DELETE FROM relations"));
    // Record 5 comes back after 6. Its runs of 192 and 96 stay apart; summed by number they would
    // give 288. There are still two different records.
    for (const char* r : {"5", "5", "6", "5"})
        relation(r, 96);
    f = figures();
    EXPECT_EQ(f.numberOfRecords, 2);
    EXPECT_EQ(f.tracesPerRecord, 192) << "5, 5, 6, 5 are three runs";
    support::execOrFail(*m_db, QStringLiteral("DELETE FROM relations"));
    EXPECT_EQ(figures().tracesPerRecord, 0);
}

TEST_P(AcquisitionStatisticsTest, TheReceiverGapPairsNeighboursOfOneLine) {
    // Eastings 0, 25, 50 and 100 metres on one line: (25 + 25 + 50) / 3 = 33.33.
    receiver(100, 10100, 0, 500);
    receiver(100, 10200, 2500, 500);
    receiver(100, 10300, 5099, 500); // whole metres: 50
    receiver(100, 10400, 10000, 500);
    receiver(200, 20100, 900000, 500); // a new line pairs with nothing before it
    receiver(100, 10500, 99, 99, "KL");
    receiver(100, 10600, 99, 99, "G1", 2);
    AcquisitionFigures f = figures();
    EXPECT_EQ(f.receiverGap, 33);
    // Seven rows went in; the KL row and the one with index 2 do not count.
    EXPECT_EQ(f.numberOfReceivers, 5);
    EXPECT_EQ(f.numberOfReceiverLines, 2);
    EXPECT_EQ(f.minReceiverPoint, 10100);
    EXPECT_EQ(f.maxReceiverPoint, 20100) << "KL left out, other indexes counted";
    support::execOrFail(*m_db, QStringLiteral("DELETE FROM receivers"));
    // One receiver on each of two lines forms no pair, so there is nothing to average.
    receiver(100, 10100, 0, 0);
    receiver(200, 10200, 2500, 0);
    EXPECT_EQ(figures().receiverGap, 0) << "no pair gives 0";
}

TEST_P(AcquisitionStatisticsTest, SourcesCountKlButTheirExtremesDoNot) {
    source(10100);
    source(10300);
    // Unlike a KL receiver, a KL source is counted, but its 99900 does not become the maximum.
    source(99900, "KL");
    const AcquisitionFigures f = figures();
    EXPECT_EQ(f.numberOfSources, 3);
    EXPECT_EQ(f.minSourcePoint, 10100);
    EXPECT_EQ(f.maxSourcePoint, 10300);
}

TEST_P(AcquisitionStatisticsTest, LengthsInSixtyFourBits) {
    AcquisitionFigures f;
    // (120000 - 100100) x 25 / 100 = 4975.
    f.minReceiverPoint = 100100;
    f.maxReceiverPoint = 120000;
    f.receiverGap = 25;
    EXPECT_EQ(f.gfpLength(), 4975);
    // The difference is 4294967294, already beyond a signed 32-bit integer; times 5000 and divided
    // by 100 it gives 214748364700.
    f.minReceiverPoint = -2147483647;
    f.maxReceiverPoint = 2147483647;
    f.receiverGap = 5000;
    EXPECT_EQ(f.gfpLength(), 214748364700LL);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AcquisitionStatisticsTest,
                         ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // A test name may hold just letters, digits and underscores, so the
                             // library's file name with its dots cannot serve.
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });
