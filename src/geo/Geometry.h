#pragma once

#include "geo/GeoTypes.h"

#include <vector>

namespace geo {

// Crossing of the two segments' lines, written into out unless they are parallel (|det| < 1e-5);
// 1 when the crossing lies within both segments' boxes (widened by 0.1), else 0.
int IntersectSegments(const RealSegment& first, const RealSegment& second, RealPoint& out);

// 1 when point lies in the segment's bounding box widened by 0.1 on every side (bounds inclusive).
int PointWithinSegmentBox(const RealSegment& segment, const RealPoint& point);

// Distance from point to the segment start-end. foot receives the foot of the perpendicular on the
// segment's line, truncated toward zero (start itself for a segment of zero length); inside is 1 when the
// perpendicular falls on the segment, and the distance is then taken to the foot, else to the nearer end.
double PointSegmentDistance(IntPoint point, IntPoint start, IntPoint end, IntPoint& foot, int& inside);
// The same on doubles; the foot's coordinates are truncated toward zero to whole numbers.
double PointSegmentDistanceD(const RealPoint& point, const RealPoint& start, const RealPoint& end,
                             RealPoint& foot, int& inside);

// Smallest PointSegmentDistance from point to the polyline's segments, with that segment's foot and ends
// (the earlier segment on ties). Fewer than two points give 2147483647.0 and leave the outputs alone.
double NearestPolylineSegment(const std::vector<IntPoint>& polyline, IntPoint point, IntPoint& foot,
                              IntPoint& segmentStart, IntPoint& segmentEnd);

// Even-odd crossing test; the vertex list may repeat its first vertex at the end.
int PointInPolygon(const RealPoint& point, const RealPoint* vertices, int count);

// Coordinates of inline il, crossline xl of a bin grid.
void IlXlToEastNorth(int il, int xl, RealPoint& out, const BinGrid& grid);

// 1 when point lies strictly to the right of the directed line from -> to, else 0.
int SideOfLine(IntPoint from, IntPoint to, IntPoint point);

// Area of the ring in square kilometres (coordinates in metres), closed or not, in either orientation.
double RealPolygonAreaKm2(const std::vector<RealPoint>& ring);
// The same of a ring of single-precision points, in single precision.
float PolygonAreaKm2(std::vector<FloatPoint> ring);

} // namespace geo
