#include "mapview/MapAxes.h"

#include <climits>
#include <cstdint>

namespace mapview {

int MapAxes::LabelBase(int width) {
    const std::int64_t c = std::int64_t(width) / 10;
    std::int64_t v = 1;
    if (c > 10) {
        v = 10;
        while (c / v > 10)
            v *= 10;
    }
    return int(v);
}

int MapAxes::LabelStep(int width) {
    const int c = width / 10;
    return c - c % LabelBase(width);
}

std::vector<AxisTick> MapAxes::Ticks(int from, int to, int base, int step, int coordinateFactor) {
    std::vector<AxisTick> ticks;
    if (base <= 0 || step < 0 || coordinateFactor == 0) return ticks;
    // Wider than int, so that a step past the largest coordinate ends the loop instead of wrapping.
    for (std::int64_t x = std::int64_t(from) - from % base; x < to; x += step) {
        ticks.push_back(AxisTick{int(x), QString::number(int(x) / coordinateFactor)});
        if (step == 0) break;
    }
    return ticks;
}

MapAxes MapAxes::Compute(const MapTransform& transform, int coordinateFactor) {
    MapAxes axes;
    const MapRect area = transform.mapAreaWorld();
    const std::int64_t width = std::int64_t(area.right) - area.left;
    const int w = width > INT_MAX ? INT_MAX : int(width);
    axes.m_base = LabelBase(w);
    axes.m_step = LabelStep(w);
    // Eastings from the western edge to the eastern one, northings from the southern edge to the northern.
    axes.m_eastings = Ticks(area.left, area.right, axes.m_base, axes.m_step, coordinateFactor);
    axes.m_northings = Ticks(area.top, area.bottom, axes.m_base, axes.m_step, coordinateFactor);
    return axes;
}

} // namespace mapview
