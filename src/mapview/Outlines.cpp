/*
 * Fills an outline display list from stored rows, either point by point or as clipped segments
 * that go to metres for CClip and back through stored with the same factor.
 */
#include "mapview/Outlines.h"

#include "geo/Clip.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mapview {

namespace {

// Cuts toward zero and clamps before the cast, because converting a double beyond the int range is
// undefined.
int stored(float metres, int factor) {
    const double v = std::trunc(double(metres) * factor);
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

} // namespace

void LoadOutline(DisplayList<MapOutlinePoint>& out, const std::vector<OutlineRow>& rows, const MapRect* frame,
                 int factor, bool breakAtIntervals) {
    out.clear();
    if (!frame) {
        out.reserve(rows.size());
        for (const OutlineRow& r : rows)
            out.push_back(MapOutlinePoint{r.ident, r.interval, r.easting, r.northing});
        return;
    }
    const int f = factor != 0 ? factor : 1;
    CClip clip;
    clip.m_xmin = float(frame->left / f);
    clip.m_xmax = float(frame->right / f);
    clip.m_ymin = float(frame->top / f);
    clip.m_ymax = float(frame->bottom / f);
    // Written as i + 1 < size so that an empty list gives no pass; size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const OutlineRow& a = rows[i];
        const OutlineRow& b = rows[i + 1];
        if (breakAtIntervals && a.interval != b.interval) continue;
        geo::FloatSegment segment{float(double(a.easting) / f), float(double(a.northing) / f),
                                  float(double(b.easting) / f), float(double(b.northing) / f)};
        // Kept segments are stored as pairs, so a point shared by two of them appears twice.
        if (clip.ClipSegment(segment) == 0) continue;
        out.push_back(MapOutlinePoint{a.ident, a.interval, stored(segment.x1, f), stored(segment.y1, f)});
        out.push_back(MapOutlinePoint{b.ident, b.interval, stored(segment.x2, f), stored(segment.y2, f)});
    }
}

} // namespace mapview
