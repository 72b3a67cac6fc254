// CDP statistics of a line: gap, first and last CDP, row count.
#include "lines/CdpStatistics.h"

#include "LinesTestSupport.h"

#include <gtest/gtest.h>

using namespace lines;

namespace {

CdpStatistics statisticsOf(std::vector<UkooaCdpRecord> rows) {
    return CdpStatistics::compute(rows.data(), rows.size());
}

} // namespace

TEST(CdpStatistics, MeanDistancePerCdpStepFirstLastAndCount) {
    struct Case {
        std::vector<UkooaCdpRecord> rows;
        const char* gap;
        std::int64_t first;
        std::int64_t last;
    };
    // Coordinates are in hundredths, and the gap is the mean of the quotients of neighbouring
    // rows, not total distance over total CDPs. In the fifth case 1 to 2 covers 5.00 in one CDP
    // and 2 to 4 covers 0 in two, so the gap is (5.00 + 0) / 2 = 2.50. The last case runs from 30
    // down to 10 and still gives 10 as first and 30 as last: they are the smallest and largest
    // numbers, not the first and last rows.
    const Case cases[] = {
        {{{0, 100, 0, 0}, {0, 102, 2500, 0}, {0, 104, 5000, 0}}, "12.50", 100, 104},
        {{{0, 7, 123, 456}}, "0.00", 7, 7},
        // Equal consecutive CDP numbers give no step and no division by zero.
        {{{0, 1, 0, 0}, {0, 1, 1000, 0}, {0, 2, 2000, 0}}, "10.00", 1, 2},
        {{{0, 5, 0, 0}, {0, 5, 0, 0}}, "0.00", 5, 5},
        {{{0, 1, 0, 0}, {0, 2, 300, 400}, {0, 4, 300, 400}}, "2.50", 1, 4},
        {{{0, 30, 0, 0}, {0, 10, 0, 0}}, "0.00", 10, 30},
    };
    for (const Case& c : cases) {
        const CdpStatistics s = statisticsOf(c.rows);
        EXPECT_EQ(s.cdpgap, QString::fromLatin1(c.gap));
        EXPECT_EQ(s.firstcdp, c.first);
        EXPECT_EQ(s.lastcdp, c.last);
        EXPECT_EQ(s.cdpcoords, int(c.rows.size()));
    }
}

class CdpStatisticsDb : public linestest::LinesDbTest {};
INSTANTIATE_ON_BOTH_LIBRARIES(CdpStatisticsDb);

TEST_P(CdpStatisticsDb, UpdateReadsTheStoredRowsAndWritesTheLine) {
    const long long line = insertLine(QStringLiteral("L1"), nullptr, 1, 1, 1);
    insertCoords(line, {{{100, 0, 0}}, {{102, 2500, 0}}, {{104, 5000, 0}}});
    const long long single = insertLine(QStringLiteral("L2"), nullptr, 1, 1, 1);
    insertCoords(single, {{{9, 1, 1}}});
    ASSERT_TRUE(UpdateCdpStatistics(db(), line));
    ASSERT_TRUE(UpdateCdpStatistics(db(), single));
    // quote() shows the stored type: 12.5 and 0.0 without quotation marks are numbers, where text
    // would come out as '12.50'.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT quote(cdpgap),firstcdp,lastcdp,cdpcoords FROM lines "
                                             "ORDER BY rowid")),
        QStringLiteral("12.5|100|104|3\n0.0|9|9|1"));
}
