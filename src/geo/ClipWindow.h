#pragma once

#include "geo/Clip.h"

namespace geo {

// A rectangular clip window in any real type: the outcode of a point and the Cohen-Sutherland clip of a
// segment, points on the window's edge inside. CClip runs it in single precision for the screen; the
// drawings written for other programs run it in double precision, so that they keep the centimetre.
template <class T> struct ClipWindow {
    T xmin = T(0);
    T xmax = T(0);
    T ymin = T(0);
    T ymax = T(0);

    int outcode(T x, T y) const {
        int code = 0;
        if (x < xmin)
            code |= CLIP_LEFT;
        else if (x > xmax)
            code |= CLIP_RIGHT;
        if (y < ymin)
            code |= CLIP_BELOW;
        else if (y > ymax)
            code |= CLIP_ABOVE;
        return code;
    }

    // 1: wholly inside, unchanged; -1: clipped, the clipped ends written back; 0: wholly outside, unchanged.
    int clip(T& sx1, T& sy1, T& sx2, T& sy2) const {
        T x1 = sx1, y1 = sy1, x2 = sx2, y2 = sy2;
        int c1 = outcode(x1, y1);
        int c2 = outcode(x2, y2);
        int result = 1;
        // Each pass puts one end on a window edge; rounding at a corner could otherwise send the ends back
        // and forth without end, so a segment not settled after this many passes counts as outside.
        for (int pass = 0; pass < 16; ++pass) {
            if (c1 == 0 && c2 == 0) {
                sx1 = x1;
                sy1 = y1;
                sx2 = x2;
                sy2 = y2;
                return result;
            }
            if ((c1 & c2) != 0) return 0;
            result = -1;
            const int c = c1 != 0 ? c1 : c2;
            T x = T(0), y = T(0);
            if (c & CLIP_LEFT) {
                x = xmin;
                y = y1 + (xmin - x1) * (y2 - y1) / (x2 - x1);
            } else if (c & CLIP_RIGHT) {
                x = xmax;
                y = y1 + (xmax - x1) * (y2 - y1) / (x2 - x1);
            } else if (c & CLIP_BELOW) {
                x = x1 + (ymin - y1) * (x2 - x1) / (y2 - y1);
                y = ymin;
            } else {
                x = x1 + (ymax - y1) * (x2 - x1) / (y2 - y1);
                y = ymax;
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
};

} // namespace geo
