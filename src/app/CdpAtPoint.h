#pragma once

#include "geo/Geometry.h"

#include <vector>

namespace app {

// One CDP point of a processed line in stored units.
struct CdpPoint {
    int cdp = 0;
    int easting = 0;
    int northing = 0;
};

// The CDP number at (x, y) interpolated between the first pair of consecutive points that holds it:
// in single precision along the pair's longer axis, truncated toward zero. A pair holds the point when it
// lies within the pair's ranges (the far end excluded when the line runs westward); a pair running
// exactly east-west or north-south holds it only when the point lies on it. -1 when no pair holds the
// point (one point included), 0 for a line without points.
int FindCdpOnPolyline(const std::vector<CdpPoint>& points, int x, int y);

// The CDP number at the nearest point of a line to a well, found over the same points in the same order:
// the nearest segment's two CDP numbers interpolated at the nearest point, truncated toward zero (at a
// point of the line, that point's number). -1 when the well lies beyond the line's first or last point,
// or the line has fewer than two points.
int CdpAtNearestPoint(const std::vector<CdpPoint>& points, const geo::PolylineFoot& nearest);

} // namespace app
