#pragma once

#include "geo/GeoTypes.h"

namespace geo {

// Outcodes of a point against the clip window.
enum : int {
    CLIP_LEFT = 0x1,
    CLIP_RIGHT = 0x10,
    CLIP_BELOW = 0x100,
    CLIP_ABOVE = 0x1000,
};

} // namespace geo

// Clips segments to a rectangular window (Cohen-Sutherland); points on the window's edge are inside.
class CClip {
public:
    // 1: wholly inside, unchanged; -1: clipped, the clipped ends written back; 0: wholly outside, unchanged.
    int ClipSegment(geo::FloatSegment& segment) const;

    float m_xmin = 0.0f;
    float m_xmax = 0.0f;
    float m_ymax = 0.0f;
    float m_ymin = 0.0f;

private:
    int outcode(float x, float y) const;
};
