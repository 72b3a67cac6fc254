/*
 * Builds a single-precision window from the current bounds on each call, so a changed bound counts
 * from the next clip.
 */
#include "geo/Clip.h"

#include "geo/ClipWindow.h"

using namespace geo;

int CClip::outcode(float x, float y) const {
    return ClipWindow<float>{m_xmin, m_xmax, m_ymin, m_ymax}.outcode(x, y);
}

int CClip::ClipSegment(FloatSegment& segment) const {
    return ClipWindow<float>{m_xmin, m_xmax, m_ymin, m_ymax}.clip(segment.x1, segment.y1, segment.x2,
                                                                  segment.y2);
}
