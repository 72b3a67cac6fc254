#include "geo/Clip.h"

#include <gtest/gtest.h>

using namespace geo;

namespace {

CClip window0To10() {
    CClip clip;
    clip.m_xmin = 0.0f;
    clip.m_xmax = 10.0f;
    clip.m_ymin = 0.0f;
    clip.m_ymax = 10.0f;
    return clip;
}

TEST(Clip, ClipSegmentCases) {
    const struct {
        FloatSegment in;
        int result;
        FloatSegment out;
    } cases[] = {
        // Wholly inside: unchanged.
        {{2, 2, 8, 8}, 1, {2, 2, 8, 8}},
        // Entering from the left.
        {{-5, 5, 5, 5}, -1, {0, 5, 5, 5}},
        // Wholly outside, though it spans two outcodes: unchanged.
        {{-5, -5, -1, 20}, 0, {-5, -5, -1, 20}},
        // Crossing the whole window.
        {{-5, 5, 15, 5}, -1, {0, 5, 10, 5}},
        // Starting on the edge and leaving: shrinks to the edge point.
        {{10, 5, 20, 5}, -1, {10, 5, 10, 5}},
        // On the edge counts as inside.
        {{0, 0, 10, 10}, 1, {0, 0, 10, 10}},
        // Diagonal through a corner region, clipped on two edges.
        {{-5, 5, 5, 15}, -1, {0, 10, 0, 10}},
        {{-2, 4, 14, 12}, -1, {0, 5, 10, 10}},
        // Below then above.
        {{5, -5, 5, 15}, -1, {5, 0, 5, 10}},
        // Both ends beyond one edge after a first clip: outside, segment as it came.
        {{-4, 8, 4, 16}, 0, {-4, 8, 4, 16}},
    };
    const CClip clip = window0To10();
    for (const auto& c : cases) {
        FloatSegment s = c.in;
        EXPECT_EQ(clip.ClipSegment(s), c.result)
            << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2;
        EXPECT_EQ(s, c.out) << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2;
    }
}

TEST(Clip, OutcodesKeepTheirValues) {
    EXPECT_EQ(CLIP_LEFT, 0x1);
    EXPECT_EQ(CLIP_RIGHT, 0x10);
    EXPECT_EQ(CLIP_BELOW, 0x100);
    EXPECT_EQ(CLIP_ABOVE, 0x1000);
}

} // namespace
