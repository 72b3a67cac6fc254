#include "geo/Clip.h"

using namespace geo;

int CClip::outcode(float x, float y) const {
    int code = 0;
    if (x < m_xmin)
        code |= CLIP_LEFT;
    else if (x > m_xmax)
        code |= CLIP_RIGHT;
    if (y < m_ymin)
        code |= CLIP_BELOW;
    else if (y > m_ymax)
        code |= CLIP_ABOVE;
    return code;
}

int CClip::ClipSegment(FloatSegment& segment) const {
    float x1 = segment.x1, y1 = segment.y1, x2 = segment.x2, y2 = segment.y2;
    int c1 = outcode(x1, y1);
    int c2 = outcode(x2, y2);
    int result = 1;
    // Each pass puts one end on a window edge; rounding at a corner could otherwise send the ends back
    // and forth without end, so a segment not settled after this many passes counts as outside.
    for (int pass = 0; pass < 16; ++pass) {
        if (c1 == 0 && c2 == 0) {
            segment = {x1, y1, x2, y2};
            return result;
        }
        if ((c1 & c2) != 0) return 0;
        result = -1;
        const int c = c1 != 0 ? c1 : c2;
        float x = 0.0f, y = 0.0f;
        if (c & CLIP_LEFT) {
            x = m_xmin;
            y = y1 + (m_xmin - x1) * (y2 - y1) / (x2 - x1);
        } else if (c & CLIP_RIGHT) {
            x = m_xmax;
            y = y1 + (m_xmax - x1) * (y2 - y1) / (x2 - x1);
        } else if (c & CLIP_BELOW) {
            x = x1 + (m_ymin - y1) * (x2 - x1) / (y2 - y1);
            y = m_ymin;
        } else {
            x = x1 + (m_ymax - y1) * (x2 - x1) / (y2 - y1);
            y = m_ymax;
        }
        if (c == c1) {
            x1 = x;
            y1 = y;
            c1 = outcode(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            c2 = outcode(x2, y2);
        }
    }
    return 0;
}
