/*
 * Grows two DisplayList containers by push_back until their storage has moved many times, then
 * reads elements back, once with flat 20-byte points and once with records that hold a QString.
 */
#include "mapview/LargeAllocator.h"
#include "mapview/MapRecords.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

TEST(LargeAllocator, SmallAndLargeListsHoldTheirRecords) {
    // 20-byte records: the list passes from heap blocks to mapped blocks of several MiB as it grows.
    DisplayList<MapCdpPoint> points;
    constexpr int kCount = 600000;
    for (int i = 0; i < kCount; ++i)
        points.push_back(MapCdpPoint{i / 1000, i, 0, 50000000 + i, 500000000 - i});
    // 600000 records of 20 bytes take 12,000,000 bytes, above the 4,194,304 required here.
    ASSERT_GE(points.capacity() * sizeof(MapCdpPoint), std::size_t(4) << 20);
    for (int i = 0; i < kCount; i += 997) {
        EXPECT_EQ(points[std::size_t(i)].cdpnumber, i);
        EXPECT_EQ(points[std::size_t(i)].northing, 500000000 - i);
    }
    DisplayList<MapCdpPoint> copy = points;
    EXPECT_EQ(copy.back().easting, 50000000 + kCount - 1);
    // Swapping with an empty temporary gives the storage back, which clear() need not do; the copy
    // must keep its own records afterwards.
    DisplayList<MapCdpPoint>().swap(points);
    EXPECT_EQ(points.capacity(), 0u);
    EXPECT_EQ(copy.size(), std::size_t(kCount));
}

TEST(LargeAllocator, RecordsWithTextSurviveGrowth) {
    DisplayList<MapLine2D> lines;
    for (int i = 0; i < 200000; ++i) {
        MapLine2D l;
        l.linename = QStringLiteral("L-%1").arg(i);
        l.line_id = 100000 + i;
        lines.push_back(std::move(l));
    }
    EXPECT_EQ(lines[123456].linename, QStringLiteral("L-123456"));
    EXPECT_EQ(lines[123456].line_id, 223456);
}

} // namespace
