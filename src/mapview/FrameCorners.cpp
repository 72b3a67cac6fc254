/*
 * Converts between the frame as a rectangle in stored units and the four corner texts of the
 * dialog. FromFrame divides by the factor to fill the texts, and Round and ToFrame read them back
 * through CornerValue. Results outside int are clamped rather than wrapped.
 */
#include "mapview/FrameCorners.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace mapview {

namespace {

int clampInt(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// The product is taken in 64 bits, where two ints cannot overflow: 30000000 times 100 is clamped
// to 2147483647.
int stored(const QString& text, int factor) {
    return int(std::clamp<std::int64_t>(std::int64_t(CornerValue(text)) * factor, INT_MIN, INT_MAX));
}

} // namespace

int CornerValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? clampInt(std::trunc(v)) : 0;
}

int FloorToStep(int value, int step) {
    if (step <= 0) return value;
    // C++ remainders take the sign of value, so a negative one is lifted by step: -1234 with step
    // 100 gives -34, then 66, and the result is -1300.
    std::int64_t r = std::int64_t(value) % step;
    if (r < 0) r += step;
    return int(std::max<std::int64_t>(std::int64_t(value) - r, INT_MIN));
}

FrameCorners FrameCorners::FromFrame(const MapRect& frame, int factor) {
    const int f = factor != 0 ? factor : 1;
    FrameCorners c;
    c.upperLeftEasting = QString::number(frame.left / f);
    c.lowerRightEasting = QString::number(frame.right / f);
    c.upperLeftNorthing = QString::number(frame.bottom / f);
    c.lowerRightNorthing = QString::number(frame.top / f);
    return c;
}

bool FrameCorners::Round(int step) {
    // All four are tested before the first is written, so a refused call leaves no corner half
    // rounded.
    if (upperLeftEasting.isEmpty() || upperLeftNorthing.isEmpty() || lowerRightEasting.isEmpty() ||
        lowerRightNorthing.isEmpty())
        return false;
    for (QString* corner : {&lowerRightEasting, &lowerRightNorthing, &upperLeftEasting, &upperLeftNorthing})
        *corner = QString::number(FloorToStep(CornerValue(*corner), step));
    return true;
}

MapRect FrameCorners::ToFrame(int factor) const {
    return MapRect{stored(upperLeftEasting, factor), stored(lowerRightNorthing, factor),
                   stored(lowerRightEasting, factor), stored(upperLeftNorthing, factor)};
}

} // namespace mapview
