#include "app/CdpAtPoint.h"

#include <gtest/gtest.h>

using app::CdpPoint;
using app::FindCdpOnPolyline;

TEST(CdpAtPoint, InterpolatesAlongTheLongerAxisAndTruncates) {
    const struct {
        std::vector<CdpPoint> points;
        int x, y;
        int expected;
    } cases[] = {
        {{{1000, 0, 0}, {1010, 1000, 1}}, 250, 0, 1002}, // 1000 + 250 * 10 / 1000 = 1002.5
        {{{1000, 0, 0}, {1010, 1000, 1}}, 250, 2, -1},   // beyond the pair's northing range
        {{{1000, 0, 0}, {1010, 1000, 0}}, 250, 0, 1002}, // on an east-west pair
        {{{1000, 0, 0}, {1010, 0, 1000}}, 0, 500, 1005}, // on a north-south pair
        {{{1000, 0, 0}, {1010, 0, 1000}}, 1, 500, -1},   // beside a north-south pair
        {{{1000, 0, 0}, {1010, 1000, 0}, {1020, 2000, 10}}, 1500, 5, 1015},
        {{{1000, 0, 0}}, 0, 0, -1},                           // one point: no pair
        {{}, 0, 0, 0},                                        // no point
        {{{1010, 1000, 1000}, {1000, 0, 0}}, 1000, 1000, -1}, // westward: the far end is excluded
        {{{1010, 1000, 1000}, {1000, 0, 0}}, 500, 500, 1005},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCdpOnPolyline(c.points, c.x, c.y), c.expected) << c.x << "," << c.y;
}
