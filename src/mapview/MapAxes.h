#pragma once

#include "mapview/MapTransform.h"

#include <QString>

#include <vector>

namespace mapview {

// A tick of an axis: its world position and its label in whole metres.
struct AxisTick {
    int position = 0;
    QString label;
    friend bool operator==(const AxisTick&, const AxisTick&) = default;
};

// The ticks and labels of the two axes of the map: both axes step by the same amount, taken from the
// width of the map area, so the northing labels keep the spacing of the easting labels.
class MapAxes {
public:
    // The smallest power of ten, at least 10, that a tenth of the width divided by it is at most 10
    // (1 while a tenth of the width is at most 10).
    static int LabelBase(int width);
    // A tenth of the width rounded down to a multiple of the base; 0 for a width below 10 units.
    static int LabelStep(int width);
    // Ticks from `from` rounded toward zero to a multiple of base, while below `to`; a single tick when
    // step is 0. Labels are the positions divided by the coordinate factor.
    static std::vector<AxisTick> Ticks(int from, int to, int base, int step, int coordinateFactor);

    // The ticks of both axes for the map area of transform.
    static MapAxes Compute(const MapTransform& transform, int coordinateFactor);

    int m_base = 1;
    int m_step = 0;
    std::vector<AxisTick> m_eastings;
    std::vector<AxisTick> m_northings;
};

} // namespace mapview
