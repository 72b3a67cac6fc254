/*
 * Pins how MapAxes spaces axis labels and where the ticks fall. LabelBase, LabelStep and Ticks are
 * checked with plain integers, then Compute is run on a MapTransform and compared with LabelStep,
 * so a wrong rule and a wrong hookup fail in different tests.
 */
#include "mapview/MapAxes.h"
#include "mapview/ViewMode.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <climits>

using namespace mapview;

namespace {

TEST(MapAxes, LabelBaseAndStepFromTheWidth) {
    // The step is a tenth of the width cut down to a multiple of the base: 735000 gives 73500,
    // then 70000. Exact powers of ten keep the smaller base, so 100 has base 1 while 110 has 10.
    const struct {
        int width;
        int base;
        int step;
    } cases[] = {
        {123456, 10000, 10000}, // a tenth is 12,345: labels every 10,000 units
        {9, 1, 0},              // narrower than 10 units: one label per axis
        {0, 1, 0},
        {50, 1, 5},
        {100, 1, 10},
        {110, 10, 10},
        {1000, 10, 100},
        {1010, 10, 100},
        {19999, 1000, 1000},
        {20000, 1000, 2000},
        {735000, 10000, 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(MapAxes::LabelBase(c.width), c.base);
        EXPECT_EQ(MapAxes::LabelStep(c.width), c.step);
    }
}

TEST(MapAxes, TicksStartRoundedTowardZeroAndLabelMetres) {
    // The start 15050 is cut to a multiple of 10000, so the first tick lies left of the area; the
    // end 50000 is exclusive.
    const std::vector<AxisTick> ticks = MapAxes::Ticks(15050, 50000, 10000, 10000, 100);
    const std::vector<AxisTick> expected = {{10000, QStringLiteral("100")},
                                            {20000, QStringLiteral("200")},
                                            {30000, QStringLiteral("300")},
                                            {40000, QStringLiteral("400")}};
    EXPECT_EQ(ticks, expected);

    // West of zero the first tick moves toward zero, inside the area.
    const std::vector<AxisTick> negative = MapAxes::Ticks(-15050, 0, 10000, 10000, 100);
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(negative[0].position, -10000);
    EXPECT_EQ(negative[0].label, QStringLiteral("-100"));
}

TEST(MapAxes, ZeroStepGivesOneTick) {
    // A step of 0 could not advance a loop, so one tick stays at the start; 12345 / 100 labels it
    // 123.
    const std::vector<AxisTick> ticks = MapAxes::Ticks(12345, 12350, 1, 0, 100);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].position, 12345);
    EXPECT_EQ(ticks[0].label, QStringLiteral("123"));
}

TEST(MapAxes, NearTheLargestCoordinateTheLoopEnds) {
    // The start is cut to 2147483620; after 2147483640 another 10 would overflow int.
    const std::vector<AxisTick> ticks = MapAxes::Ticks(INT_MAX - 25, INT_MAX, 10, 10, 100);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(MapAxes, BothAxesUseTheStepOfTheWidth) {
    // About 123,456 units across 735 x 575 pixels of map area.
    const MapTransform t(VIEW_MODE_MAP, MapRect{0, 0, 800, 600}, MapRect{0, 96584, 123456, 0});
    const MapAxes axes = MapAxes::Compute(t, 100);
    const MapRect area = t.mapAreaWorld();
    EXPECT_EQ(axes.m_step, MapAxes::LabelStep(area.right - area.left));
    ASSERT_GE(axes.m_eastings.size(), 2u);
    ASSERT_GE(axes.m_northings.size(), 2u);
    EXPECT_EQ(axes.m_eastings[1].position - axes.m_eastings[0].position, axes.m_step);
    EXPECT_EQ(axes.m_northings[1].position - axes.m_northings[0].position, axes.m_step);
    for (const AxisTick& tick : axes.m_eastings) {
        // Only the end is checked, since rounding toward zero may put the first tick before the
        // left edge.
        EXPECT_LT(tick.position, area.right);
        EXPECT_EQ(tick.label, QString::number(tick.position / 100));
    }
    for (const AxisTick& tick : axes.m_northings)
        EXPECT_LT(tick.position, area.bottom);
}

} // namespace
