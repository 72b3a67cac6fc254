// The regional line editor's reading of a CDP-coordinate file, its insert of the rows, and the well
// distances.
#include "lines/UkooaRegionalReader.h"

#include "LinesTestSupport.h"
#include "lines/WellSearch.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace lines;

// Only the rows with exactly four fields come through: "bad row" has two and "L1 A 2 3 4" has
// five, so X, Y and Z remain. Blanks and a tab both part the fields, and the last row needs no
// line end.
TEST(UkooaRegionalReader, SkipsRowsWithoutFourFieldsAndIgnoresTheName) {
    const auto rows =
        readRegionalRows("X 101 12.29 7.5\r\n\r\nbad row\r\nY\t102\t4.35\t0\nL1 A 2 3 4\nZ 12345678 1 1");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    // The CDP number is padded on the left to five characters; the eight digits of row Z are kept
    // whole.
    EXPECT_EQ((*rows)[0].cdpText, QStringLiteral("  101"));
    EXPECT_EQ((*rows)[0].easting, 1229);
    EXPECT_EQ((*rows)[0].northing, 750);
    EXPECT_EQ((*rows)[1].cdpText, QStringLiteral("  102"));
    // Coordinates are held times 100. In binary floating point 4.35 * 100 falls just below 435, so
    // cutting off the decimals would give 434.
    EXPECT_EQ((*rows)[1].easting, 435);
    EXPECT_EQ((*rows)[1].northing, 0);
    EXPECT_EQ((*rows)[2].cdpText, QStringLiteral("12345678"));
}

TEST(UkooaRegionalReader, CoordinateBeyond32BitsStopsTheReading) {
    const auto rows = readRegionalRows("X 1 0 0\nshort row\nX 2 0 -9e9\n");
    ASSERT_FALSE(rows);
    // The skipped "short row" still counts, so the failing row is named as the third.
    EXPECT_TRUE(rows.message().startsWith(QStringLiteral("3. line:\nX 2 0 -9e9\n")));
}

class RegionalInsert : public linestest::LinesDbTest {};
INSTANTIATE_ON_BOTH_LIBRARIES(RegionalInsert);

TEST_P(RegionalInsert, CdpTextBecomesAnIntegerThroughTheColumnsAffinity) {
    const auto rows = readRegionalRows("R 101 1.5 2.5\nR 7 -3 4\n");
    ASSERT_TRUE(rows);
    ASSERT_TRUE(insertRegionalRows(db(), QStringLiteral("9"), *rows));
    // typeof proves that the padded text "  101" and the line id "9" are stored as integers, not
    // as text.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT line_id,typeof(line_id),cdpnumber,typeof(cdpnumber),"
                                             "easting,northing FROM cdpcoords ORDER BY rowid")),
        QStringLiteral("9|integer|101|integer|150|250\n9|integer|7|integer|-300|400"));
}

TEST(WellDistances, CancelKeepsTheRecordsMadeSoFar) {
    const std::vector<geo::IntPoint> line{{0, 0}, {1000, 0}};
    std::vector<lines::WellRow> wells;
    for (int i = 0; i < 5; ++i)
        wells.push_back({i + 1, QStringLiteral("W%1").arg(i), {100 * i, 300}});
    support::RecordingProgress progress(2);
    bool cancelled = false;
    const auto records = lines::ComputeWellDistances(line, wells, progress, &cancelled);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(cancelled);
    // The second well stands at (100, 300), so its foot on the line along y = 0 is (100, 0), 300
    // units away.
    EXPECT_EQ(records[1].wellRowid, 2);
    EXPECT_EQ(records[1].distance, 300);
    EXPECT_EQ(records[1].foot, (geo::IntPoint{100, 0}));
    EXPECT_EQ(lines::WellSide(records[1]), 0);
    EXPECT_EQ(lines::SignedMetres(records[1], 100), 3);
    EXPECT_TRUE(lines::ComputeWellDistances({}, wells, progress).empty());
}
