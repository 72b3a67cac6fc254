// The CDP-coordinate file converted from a Circé point file reads back with the CDP-coordinate reader.
#include "LinesTestSupport.h"

#include "lines/UkooaBlockReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using lines::UkooaBlockReader;

namespace {

TEST(CirceReadBack, TheConvertedFileGivesItsLinesCdpsAndCoordinates) {
    // The 2D project editor's conversion, as its golden file holds it.
    const QByteArray file = linestest::readAll(QStringLiteral(ZELMOR_PROJECTS_TEST_DATA "/circe_p1.ukooa"));
    ASSERT_FALSE(file.isEmpty());
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes(file));
    QStringList names;
    for (const lines::UkooaLineBlock& block : reader.blocks())
        names.append(block.name);
    EXPECT_EQ(names, QStringList({"P-1", "L12_A", "Győr", "LONGLINENAME_EXACT20"}));
    std::vector<std::int64_t> values;
    for (const lines::UkooaCdpRecord& r : reader.rows())
        values.insert(values.end(), {r.cdp, r.easting, r.northing});
    EXPECT_EQ(values, (std::vector<std::int64_t>{1001, 65000012, 23000034, 1002, 65002512, 23000034, 101,
                                                 60000012, 12345670, 7, 150, 225, 5, 10000000, 20000000}));
}

} // namespace
