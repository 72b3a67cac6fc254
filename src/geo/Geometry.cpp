/*
 * Answers plane geometry questions on easting/northing coordinates: crossings, distances,
 * containment, grid positions, sides and areas. The functions keep no state and hand extra results
 * back through reference arguments. The nearest point of a polyline is found in two stages: each
 * segment is weighed against the best so far, then the winner is settled once, when the number of
 * segments is known.
 */
#include "geo/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace geo {

namespace {

// Truncates toward zero; values beyond the int range are held at its ends instead of overflowing.
int truncToInt(double v) {
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Written as a negated test so that NaN, which fails every comparison, also ends here instead
    // of reaching the cast.
    if (!(v >= lo)) return std::numeric_limits<int>::min();
    if (v > hi) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

double distance(double ax, double ay, double bx, double by) {
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

} // namespace

// Solves the two infinite lines by determinants, then accepts the point if it lies in both
// segments' boxes. The diagonals (0,0)-(10,10) and (0,10)-(10,0) give det -200, k1 0 and k2 -100,
// hence (5,5).
int IntersectSegments(const RealSegment& first, const RealSegment& second, RealPoint& out) {
    const double d1x = first.x2 - first.x1;
    const double d1y = first.y2 - first.y1;
    const double d2x = second.x2 - second.x1;
    const double d2y = second.y2 - second.y1;
    const double det = d1x * d2y - d2x * d1y;
    // Parallel or zero-length segments leave out untouched; past this line out is written even
    // when the result is 0.
    if (std::abs(det) < 1e-5) return 0;
    const double k1 = first.y2 * first.x1 - first.y1 * first.x2;
    const double k2 = second.y2 * second.x1 - second.y1 * second.x2;
    out.x = (k2 * d1x - k1 * d2x) / det;
    out.y = -(k1 * d2y - k2 * d1y) / det;
    return PointWithinSegmentBox(first, out) && PointWithinSegmentBox(second, out) ? 1 : 0;
}

int PointWithinSegmentBox(const RealSegment& segment, const RealPoint& point) {
    // The margin absorbs rounding and gives upright or level segments a box with some width: a
    // segment at x = 5 accepts 4.9 to 5.1. Only the box is tested, so the caller must know that
    // the point is on the line.
    constexpr double margin = 0.1;
    return std::min(segment.x1, segment.x2) - margin <= point.x &&
                   point.x <= std::max(segment.x1, segment.x2) + margin &&
                   std::min(segment.y1, segment.y2) - margin <= point.y &&
                   point.y <= std::max(segment.y1, segment.y2) + margin
               ? 1
               : 0;
}

// Projects the point onto the infinite line through the segment. For (0,0)-(10,0), the point (3,4)
// gives foot (3,0), inside 1 and distance 4. The point (13,4) gives t = 1.3, inside 0 and distance
// 5 to the end, while foot stays at (13,0), off the segment.
double PointSegmentDistance(IntPoint point, IntPoint start, IntPoint end, IntPoint& foot, int& inside) {
    const double dx = double(end.x) - start.x;
    const double dy = double(end.y) - start.y;
    const double len2 = dx * dx + dy * dy;
    // A segment without length has no direction to project on, and len2 is a divisor below.
    if (len2 == 0.0) {
        foot = start;
        inside = 0;
        return distance(point.x, point.y, start.x, start.y);
    }
    const double k1 = dy * start.x - dx * start.y;
    const double k2 = dx * point.x + dy * point.y;
    foot.x = truncToInt((dy * k1 + dx * k2) / len2);
    foot.y = truncToInt((dy * k2 - dx * k1) / len2);
    // Whether the perpendicular falls on the segment is decided on the exact values, in both directions.
    const double t = ((double(point.x) - start.x) * dx + (double(point.y) - start.y) * dy) / len2;
    if (t >= 0.0 && t <= 1.0) {
        inside = 1;
        return distance(point.x, point.y, foot.x, foot.y);
    }
    inside = 0;
    return std::min(distance(point.x, point.y, start.x, start.y), distance(point.x, point.y, end.x, end.y));
}

double PointSegmentDistanceD(const RealPoint& point, const RealPoint& start, const RealPoint& end,
                             RealPoint& foot, int& inside) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) {
        foot = start;
        inside = 0;
        return distance(point.x, point.y, start.x, start.y);
    }
    const double k1 = dy * start.x - dx * start.y;
    const double k2 = dx * point.x + dy * point.y;
    // The foot is cut to whole units as in the integer version, but without the limits of int.
    foot.x = std::trunc((dy * k1 + dx * k2) / len2);
    foot.y = std::trunc((dy * k2 - dx * k1) / len2);
    const double t = ((point.x - start.x) * dx + (point.y - start.y) * dy) / len2;
    if (t >= 0.0 && t <= 1.0) {
        inside = 1;
        return distance(point.x, point.y, foot.x, foot.y);
    }
    inside = 0;
    return std::min(distance(point.x, point.y, start.x, start.y), distance(point.x, point.y, end.x, end.y));
}

void WeighPolylineSegment(PolylineFoot& nearest, IntPoint point, int segment, IntPoint start, IntPoint end) {
    IntPoint foot;
    int inside = 0;
    const double d = PointSegmentDistance(point, start, end, foot, inside);
    // Strictly nearer only: on a tie, as at a shared vertex, the earlier segment stays. The
    // negated form also turns away a NaN distance.
    if (!(d < nearest.distance)) return;
    nearest.distance = d;
    nearest.segment = segment;
    nearest.segmentStart = start;
    nearest.segmentEnd = end;
    nearest.foot = foot;
    const double dx = double(end.x) - start.x;
    const double dy = double(end.y) - start.y;
    const double len2 = dx * dx + dy * dy;
    // Left unclamped on purpose of the settling step: 1.3 tells it that the point lies past this
    // segment's end.
    nearest.along =
        len2 == 0.0 ? 0.0 : ((double(point.x) - start.x) * dx + (double(point.y) - start.y) * dy) / len2;
    nearest.beyond = false;
}

// Call once, after all segments are weighed. With two segments, along 1.3 on segment 0 moves the
// foot to the shared vertex and sets along to 1; on segment 1, the last, it sets beyond and keeps
// the foot on the extension.
void SettlePolylineFoot(PolylineFoot& nearest, int segments) {
    if (nearest.segment < 0) return;
    // Before the start of a segment: its start is the nearest point, unless it is the line's first point.
    if (nearest.along < 0.0) {
        if (nearest.segment == 0) {
            nearest.beyond = true;
            return;
        }
        nearest.foot = nearest.segmentStart;
        nearest.along = 0.0;
    } else if (nearest.along > 1.0) {
        if (nearest.segment == segments - 1) {
            nearest.beyond = true;
            return;
        }
        nearest.foot = nearest.segmentEnd;
        nearest.along = 1.0;
    } else if (nearest.segmentStart == nearest.segmentEnd) {
        nearest.foot = nearest.segmentStart;
    }
}

PolylineFoot NearestPolylinePoint(const std::vector<IntPoint>& polyline, IntPoint point) {
    PolylineFoot nearest;
    // Testing the size first keeps the unsigned subtraction from wrapping on an empty polyline.
    const int segments = polyline.size() < 2 ? 0 : int(polyline.size() - 1);
    for (int i = 0; i < segments; ++i)
        WeighPolylineSegment(nearest, point, i, polyline[std::size_t(i)], polyline[std::size_t(i) + 1]);
    SettlePolylineFoot(nearest, segments);
    return nearest;
}

// Counts the edges crossed to the left of the point; an odd count means inside. In the square
// (0,0)-(10,10), the point (5,5) crosses only the edge at x = 0, so the result is 1.
int PointInPolygon(const RealPoint& point, const RealPoint* vertices, int count) {
    if (count <= 0 || !vertices) return 0;
    int inside = 0;
    // Starting j at the last vertex includes the closing edge, so the ring need not repeat its
    // first vertex.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const RealPoint& vi = vertices[i];
        const RealPoint& vj = vertices[j];
        // The first test guarantees vi.y != vj.y before the division.
        if (((point.y > vi.y && point.y <= vj.y) || (point.y > vj.y && point.y <= vi.y)) &&
            point.x > vi.x + (point.y - vi.y) / (vj.y - vi.y) * (vj.x - vi.x))
            inside = !inside;
    }
    return inside;
}

void IlXlToEastNorth(int il, int xl, RealPoint& out, const BinGrid& grid) {
    // Crosslines turning clockwise from the inlines (difference -1 or 4 when truncated) make a left-handed
    // grid.
    const double turn = std::trunc(grid.xlAngle - grid.ilAngle);
    if (turn == -1.0 || turn == 4.0) {
        const double c = std::cos(grid.xlAngle);
        const double s = std::sin(grid.xlAngle);
        out.x = grid.originEasting + il * grid.xlBinSize * c - xl * grid.ilBinSize * s;
        out.y = grid.originNorthing + il * grid.xlBinSize * s + xl * grid.ilBinSize * c;
    } else {
        // Only one angle is used and the other axis is taken as perpendicular. With ilAngle 0,
        // both bins 25, il 2 and xl 3, the point lies 75 east and 50 north of the origin.
        const double c = std::cos(grid.ilAngle);
        const double s = std::sin(grid.ilAngle);
        out.x = grid.originEasting + xl * grid.ilBinSize * c - il * grid.xlBinSize * s;
        out.y = grid.originNorthing + xl * grid.ilBinSize * s + il * grid.xlBinSize * c;
    }
}

int SideOfLine(IntPoint from, IntPoint to, IntPoint point) {
    // Differences in 64 bits: two far-apart ints would overflow 32.
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const double t = std::atan2(double(dy), double(dx));
    const double c = std::cos(t);
    const double s = std::sin(t);
    // Compares heights after turning the line level: 1 means right of the direction from-to, 0
    // left or on it. From (0,0) to (10,0), the point (5,-3) gives 1.
    return point.y * c - point.x * s < from.y * c - from.x * s ? 1 : 0;
}

double RealPolygonAreaKm2(const std::vector<RealPoint>& ring) {
    const std::size_t n = ring.size();
    if (n < 2) return 0.0;
    // Shoelace sum relative to the first vertex, so that large coordinates keep their precision.
    const double x0 = ring[0].x;
    const double y0 = ring[0].y;
    double sum = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double xi = ring[i].x - x0, yi = ring[i].y - y0;
        const double xp = ring[i - 1].x - x0, yp = ring[i - 1].y - y0;
        sum += (yi + yp) * (xp - xi);
    }
    // An open ring gets its closing edge back to the first vertex.
    if (!(ring[n - 1] == ring[0])) {
        const double xl = ring[n - 1].x - x0, yl = ring[n - 1].y - y0;
        sum += (0.0 + yl) * (xl - 0.0);
    }
    // The sum is twice the signed area, so this halves it and turns square metres into square
    // kilometres; abs drops the ring's direction. A square of 1000 m sums to 2000000 either way
    // round, giving 1.
    return std::abs(sum / 2000000.0);
}

float PolygonAreaKm2(std::vector<FloatPoint> ring) {
    std::vector<RealPoint> real;
    real.reserve(ring.size());
    for (const FloatPoint& p : ring)
        real.push_back({p.x, p.y});
    // Summed in double and narrowed only at the end, so float rounding does not build up over the
    // vertices.
    return static_cast<float>(RealPolygonAreaKm2(real));
}

} // namespace geo
