/*
 * Runs the pair finders, the report and listing formatters and the unit conversions of the wells
 * namespace on small rows built in memory, without a database or a window. The results are
 * compared with row indexes, literal text or golden files. The two pair tests hand the pairs they
 * got on to FormatCheckReport, so the finder and the report are checked as one chain.
 */
#include "wells/WellChecks.h"
#include "wells/WellsListing.h"

#include "WellsTestSupport.h"

#include <gtest/gtest.h>

using wells::ListedWell;

namespace {

ListedWell well(const char* rowid, const char* name, const char* e, const char* n) {
    return {QString::fromLatin1(rowid), QString::fromLatin1(name), QStringLiteral("Hungary"),
            QStringLiteral("EOV"),      QString::fromLatin1(e),    QString::fromLatin1(n)};
}

} // namespace

TEST(WellChecks, NeighbouringSameNamesFormOnePair) {
    const std::vector<ListedWell> rows = {well("1", "A", "1.0", "1.0"), well("2", "B", "2.0", "2.0"),
                                          well("3", "B", "3.0", "3.0"), well("4", "C", "4.0", "4.0")};
    const auto pairs = wells::SameNamePairs(rows);
    ASSERT_EQ(pairs.size(), 1u);
    // A pair holds zero-based positions in the vector, not rowids: (1, 2) are the rows with rowids
    // 2 and 3.
    EXPECT_EQ(pairs[0], std::make_pair(1, 2));
    EXPECT_EQ(wells::FormatCheckReport(rows, pairs, true), wellstest::golden("samename.txt"));
}

TEST(WellChecks, EveryPairWithinOneMetreIsReported) {
    // A chain 0.6 m apart: the ends are 1.2 m apart, so two pairs.
    const std::vector<ListedWell> chain = {well("7", "W-7", "650000.0", "240000.0"),
                                           well("8", "W-8", "650000.6", "240000.0"),
                                           well("9", "W-9", "650001.2", "240000.0")};
    const auto pairs = wells::ClosePairs(chain);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(0, 1));
    EXPECT_EQ(pairs[1], std::make_pair(1, 2));
    EXPECT_EQ(wells::FormatCheckReport(chain, pairs, false), wellstest::golden("closeness.txt"));

    // The limit itself counts: 1.0 east, and 0.6 east with 0.8 north, are exactly 1 m and give a
    // pair, while 0.8 with 0.8 is 1.13 m and gives none. 0.6 and 0.8 have no exact binary form, so
    // a bare comparison of doubles could miss the second case.
    const struct {
        const char* e2;
        const char* n2;
        std::size_t pairs;
    } cases[] = {{"650001.0", "240000.0", 1},
                 {"650000.6", "240000.8", 1},
                 {"650000.8", "240000.8", 0},
                 {"650001.1", "240000.0", 0}};
    for (const auto& c : cases) {
        const std::vector<ListedWell> two = {well("1", "A", "650000.0", "240000.0"),
                                             well("2", "B", c.e2, c.n2)};
        EXPECT_EQ(wells::ClosePairs(two).size(), c.pairs) << c.e2 << " " << c.n2;
    }
}

TEST(WellChecks, ListingsPadNamesToTheLongest) {
    const std::vector<ListedWell> rows = {well("1", "W-1", "650000.0", "240000.5"),
                                          well("2", "Long-well", "1.0", "-2.0")};
    // Names are padded to the nine characters of "Long-well", and a coordinate is right-aligned in
    // 14.
    EXPECT_EQ(wells::FormatThreeColumns(rows), QStringLiteral("W-1            650000.0      240000.5\n"
                                                              "Long-well           1.0          -2.0\n"));
    EXPECT_EQ(wells::FormatFiveColumns(rows),
              QStringLiteral("W-1      \tHungary\tEOV\t      650000.0      240000.5\n"
                             "Long-well\tHungary\tEOV\t           1.0          -2.0\n"));
}

TEST(WellChecks, MetresAreRoundedIntoStoredUnits) {
    // 0.29 * 100 is slightly below 29 in binary, so cutting off the fraction instead of rounding
    // would store 28.
    const struct {
        double metres;
        std::int64_t stored;
    } cases[] = {{652345.7, 65234570}, {-12.3, -1230}, {0.29, 29}, {650000.7, 65000070}, {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(wells::MetresToStored(c.metres, 100), c.stored) << c.metres;
    EXPECT_EQ(wells::MetresCell(u"65234570", 100), QStringLiteral("652345.7"));
    // A stored bottom of 0 gives an empty cell, not "0.0".
    EXPECT_EQ(wells::BottomCell(u"0", 100), QString());
    EXPECT_EQ(wells::BottomCell(u"150", 100), QStringLiteral("1.5"));
}
