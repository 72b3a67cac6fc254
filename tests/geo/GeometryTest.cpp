#include "geo/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace geo;

namespace {

constexpr double kPi = 3.141592653589793;

TEST(Geometry, IntersectSegmentsCases) {
    const struct {
        RealSegment first;
        RealSegment second;
        int result;
        bool written;
        RealPoint out;
    } cases[] = {
        // Crossing diagonals.
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 1, true, {5, 5}},
        // Parallel: nothing written.
        {{0, 0, 10, 10}, {0, 1, 10, 11}, 0, false, {}},
        // Lines cross beyond the first segment: the crossing is still written.
        {{0, 0, 1, 0}, {5, -1, 5, 1}, 0, true, {5, 0}},
        // Crossing 0.05 beyond an end counts; the box is widened by 0.1.
        {{0, 0, 10, 0}, {10.05, -1, 10.05, 1}, 1, true, {10.05, 0}},
        {{0, 0, 10, 0}, {10.2, -1, 10.2, 1}, 0, true, {10.2, 0}},
        // Touching at a shared end.
        {{0, 0, 10, 0}, {10, 0, 20, 5}, 1, true, {10, 0}},
    };
    for (const auto& c : cases) {
        RealPoint out{-777, -777};
        EXPECT_EQ(IntersectSegments(c.first, c.second, out), c.result);
        if (c.written) {
            EXPECT_NEAR(out.x, c.out.x, 1e-9);
            EXPECT_NEAR(out.y, c.out.y, 1e-9);
        } else {
            EXPECT_EQ(out, (RealPoint{-777, -777}));
        }
    }
}

TEST(Geometry, PointWithinSegmentBoxHasATenthMargin) {
    const RealSegment horizontal{0, 0, 10, 0};
    EXPECT_EQ(PointWithinSegmentBox(horizontal, {10.1, 0}), 1);
    EXPECT_EQ(PointWithinSegmentBox(horizontal, {-0.1, 0}), 1);
    EXPECT_EQ(PointWithinSegmentBox(horizontal, {10.11, 0}), 0);
    EXPECT_EQ(PointWithinSegmentBox(horizontal, {5, 0.11}), 0);
    EXPECT_EQ(PointWithinSegmentBox({10, 10, 0, 0}, {5, 5}), 1);
}

struct DistanceCase {
    IntPoint point;
    IntPoint start;
    IntPoint end;
    double distance;
    int inside;
    IntPoint foot;
};

const DistanceCase kDistanceCases[] = {
    // Foot between the ends.
    {{5, 3}, {0, 0}, {10, 0}, 3.0, 1, {5, 0}},
    // Beyond the end: the nearer end decides, the foot is still written.
    {{15, 3}, {0, 0}, {10, 0}, std::sqrt(34.0), 0, {15, 0}},
    // Vertical segment: a point 10 beyond its end is outside, at sqrt(109) from the end.
    {{3, 20}, {0, 0}, {0, 10}, std::sqrt(109.0), 0, {0, 20}},
    {{3, 5}, {0, 0}, {0, 10}, 3.0, 1, {0, 5}},
    // Straight above the start (and the end): on the segment.
    {{0, 5}, {0, 0}, {10, 0}, 5.0, 1, {0, 0}},
    {{10, -4}, {0, 0}, {10, 0}, 4.0, 1, {10, 0}},
    // End west of start.
    {{4, -2}, {10, 0}, {0, 0}, 2.0, 1, {4, 0}},
    // Before the start.
    {{-3, 4}, {0, 0}, {10, 0}, 5.0, 0, {-3, 0}},
    // Zero length: the foot is the start, outside, distance to it.
    {{3, 4}, {7, 7}, {7, 7}, 5.0, 0, {7, 7}},
    // Slanted segment, the foot truncated toward zero: exact foot (2.5, 2.5).
    {{0, 5}, {0, 0}, {10, 10}, std::sqrt(4.0 + 9.0), 1, {2, 2}},
};

TEST(Geometry, PointSegmentDistanceCases) {
    for (const DistanceCase& c : kDistanceCases) {
        IntPoint foot{-99, -99};
        int inside = -1;
        const double d = PointSegmentDistance(c.point, c.start, c.end, foot, inside);
        EXPECT_DOUBLE_EQ(d, c.distance) << c.point.x << "," << c.point.y;
        EXPECT_EQ(inside, c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(foot, c.foot) << c.point.x << "," << c.point.y;
    }
}

TEST(Geometry, PointSegmentDistanceDAgreesOnWholeNumbers) {
    for (const DistanceCase& c : kDistanceCases) {
        RealPoint foot{-99, -99};
        int inside = -1;
        const double d = PointSegmentDistanceD({double(c.point.x), double(c.point.y)},
                                               {double(c.start.x), double(c.start.y)},
                                               {double(c.end.x), double(c.end.y)}, foot, inside);
        EXPECT_DOUBLE_EQ(d, c.distance) << c.point.x << "," << c.point.y;
        EXPECT_EQ(inside, c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(foot, (RealPoint{double(c.foot.x), double(c.foot.y)})) << c.point.x << "," << c.point.y;
    }
}

TEST(Geometry, PointSegmentDistanceDTruncatesTheFootButMeasuresToTheRealEnds) {
    RealPoint foot;
    int inside = -1;
    // Foot at (5.7, 0) becomes (5, 0); the distance is taken from it.
    double d = PointSegmentDistanceD({5.7, 2.0}, {0.0, 0.0}, {10.0, 0.0}, foot, inside);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(foot, (RealPoint{5.0, 0.0}));
    EXPECT_DOUBLE_EQ(d, std::sqrt(0.7 * 0.7 + 4.0));
    // Negative coordinates truncate toward zero.
    d = PointSegmentDistanceD({-5.7, -2.0}, {0.0, 0.0}, {-10.0, 0.0}, foot, inside);
    EXPECT_EQ(foot, (RealPoint{-5.0, 0.0}));
    // Beyond an end the untruncated end decides.
    d = PointSegmentDistanceD({12.5, 0.0}, {0.3, 0.0}, {10.4, 0.0}, foot, inside);
    EXPECT_EQ(inside, 0);
    EXPECT_DOUBLE_EQ(d, 12.5 - 10.4);
}

TEST(Geometry, NearestPolylinePoint) {
    EXPECT_EQ(NearestPolylinePoint({}, {0, 0}).distance, 2147483647.0);
    EXPECT_EQ(NearestPolylinePoint({{1, 1}}, {0, 0}).segment, -1);

    // Two segments at the same distance: the first one is reported.
    const std::vector<IntPoint> hat{{0, 0}, {10, 10}, {20, 0}};
    PolylineFoot f = NearestPolylinePoint(hat, {10, 0});
    EXPECT_DOUBLE_EQ(f.distance, std::sqrt(50.0));
    EXPECT_EQ(f.segment, 0);
    EXPECT_EQ(f.segmentStart, (IntPoint{0, 0}));
    EXPECT_EQ(f.segmentEnd, (IntPoint{10, 10}));
    EXPECT_EQ(f.foot, (IntPoint{5, 5}));
    EXPECT_DOUBLE_EQ(f.along, 0.5);
    EXPECT_FALSE(f.beyond);

    const struct {
        IntPoint point;
        int segment;
        IntPoint foot;
        double along;
        bool beyond;
    } cases[] = {
        // The nearer, later segment wins.
        {{150, 97}, 2, {150, 100}, 0.5, false},
        // Outside the bend at (100, 0): the bend itself, on the earlier segment, never its extension.
        {{200, -100}, 0, {100, 0}, 1.0, false},
        {{141, -1}, 0, {100, 0}, 1.0, false},
        // Inside the bend at (100, 100) the perpendicular falls on a segment.
        {{90, 95}, 1, {100, 95}, 0.95, false},
        // Beyond the first and the last point of the whole line: the foot on the extension.
        {{-50, 10}, 0, {-50, 0}, -0.5, true},
        {{250, 120}, 2, {250, 100}, 1.5, true},
    };
    const std::vector<IntPoint> line{{0, 0}, {100, 0}, {100, 100}, {200, 100}};
    for (const auto& c : cases) {
        f = NearestPolylinePoint(line, c.point);
        EXPECT_EQ(f.segment, c.segment) << c.point.x << "," << c.point.y;
        EXPECT_EQ(f.foot, c.foot) << c.point.x << "," << c.point.y;
        EXPECT_DOUBLE_EQ(f.along, c.along) << c.point.x << "," << c.point.y;
        EXPECT_EQ(f.beyond, c.beyond) << c.point.x << "," << c.point.y;
    }
}

TEST(Geometry, PointInPolygonWithAndWithoutClosingVertex) {
    const RealPoint open[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const RealPoint closed[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const struct {
        RealPoint point;
        int inside;
    } cases[] = {
        {{0.5, 0.5}, 1},  {{1.5, 0.5}, 0},     {{-0.5, 0.5}, 0}, {{0.5, 1.5}, 0},
        {{0.5, -0.5}, 0}, {{0.999, 0.001}, 1}, {{0.5, 0.0}, 0},  {{0.5, 1.0}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.point, open, 4), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(PointInPolygon(c.point, closed, 5), c.inside) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(PointInPolygon({0.5, 0.5}, open, 0), 0);
    EXPECT_EQ(PointInPolygon({0.5, 0.5}, nullptr, 0), 0);

    // A concave ring: the notch is outside.
    const RealPoint u[] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_EQ(PointInPolygon({1.5, 2.0}, u, 8), 0);
    EXPECT_EQ(PointInPolygon({0.5, 2.0}, u, 8), 1);
    EXPECT_EQ(PointInPolygon({2.5, 2.0}, u, 8), 1);
}

TEST(Geometry, IlXlToEastNorthFollowsTheGridHand) {
    BinGrid grid{0.0, kPi / 2, 1000.0, 2000.0, 25.0, 12.5};
    RealPoint out;
    IlXlToEastNorth(2, 4, out, grid);
    EXPECT_NEAR(out.x, 1100.0, 1e-9);
    EXPECT_NEAR(out.y, 2025.0, 1e-9);

    grid.xlAngle = -kPi / 2;
    IlXlToEastNorth(2, 4, out, grid);
    EXPECT_NEAR(out.x, 1100.0, 1e-9);
    EXPECT_NEAR(out.y, 1975.0, 1e-9);

    // A difference that truncates to 4 counts as turning clockwise too: the crossline angle is used.
    grid = {kPi / 2, kPi / 2 + 4.2, 0.0, 0.0, 10.0, 20.0};
    IlXlToEastNorth(1, 0, out, grid);
    EXPECT_NEAR(out.x, 20.0 * std::cos(kPi / 2 + 4.2), 1e-9);
    EXPECT_NEAR(out.y, 20.0 * std::sin(kPi / 2 + 4.2), 1e-9);

    // A rotated right-handed grid: crossline numbers advance along the inline angle.
    grid = {kPi / 6, kPi / 6 + kPi / 2, 500.0, 700.0, 25.0, 50.0};
    IlXlToEastNorth(0, 10, out, grid);
    EXPECT_NEAR(out.x, 500.0 + 250.0 * std::cos(kPi / 6), 1e-9);
    EXPECT_NEAR(out.y, 700.0 + 250.0 * std::sin(kPi / 6), 1e-9);
    IlXlToEastNorth(3, 0, out, grid);
    EXPECT_NEAR(out.x, 500.0 - 150.0 * std::sin(kPi / 6), 1e-9);
    EXPECT_NEAR(out.y, 700.0 + 150.0 * std::cos(kPi / 6), 1e-9);
}

TEST(Geometry, SideOfLine) {
    EXPECT_EQ(SideOfLine({0, 0}, {10, 0}, {5, -1}), 1);
    EXPECT_EQ(SideOfLine({0, 0}, {10, 0}, {5, 1}), 0);
    EXPECT_EQ(SideOfLine({0, 0}, {10, 0}, {5, 0}), 0);
    // Direction matters.
    EXPECT_EQ(SideOfLine({10, 0}, {0, 0}, {5, 1}), 1);
    EXPECT_EQ(SideOfLine({0, 0}, {0, 10}, {3, 5}), 1);
    EXPECT_EQ(SideOfLine({0, 0}, {0, 10}, {-3, 5}), 0);
    // Far-apart ends in stored units.
    EXPECT_EQ(SideOfLine({-2000000000, 0}, {2000000000, 0}, {0, -5}), 1);
}

TEST(Geometry, PolygonAreaOfSquaresAndTriangles) {
    const std::vector<FloatPoint> square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    const std::vector<FloatPoint> squareCw{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};
    const std::vector<FloatPoint> triangleClosed{{0, 1000}, {1000, 1000}, {1000, 2000}, {0, 1000}};
    const std::vector<FloatPoint> triangleOpen{{0, 1000}, {1000, 1000}, {1000, 2000}};
    EXPECT_FLOAT_EQ(PolygonAreaKm2(square), 1.0f);
    EXPECT_FLOAT_EQ(PolygonAreaKm2(squareCw), 1.0f);
    EXPECT_FLOAT_EQ(PolygonAreaKm2(triangleClosed), 0.5f);
    EXPECT_FLOAT_EQ(PolygonAreaKm2(triangleOpen), 0.5f);
    EXPECT_EQ(PolygonAreaKm2({}), 0.0f);
    EXPECT_EQ(PolygonAreaKm2({{5, 5}}), 0.0f);
    EXPECT_EQ(PolygonAreaKm2({{5, 5}, {500, 5}}), 0.0f);
}

TEST(Geometry, RealPolygonAreaKeepsTheCentimetresOfNorthingsInMillions) {
    // A quadrilateral of about 391 km² at northings of 2,000,000 m, to the centimetre: its points in single
    // precision lie up to 0.125 m off, and the area 0.002 km² off.
    const std::vector<RealPoint> ring{
        {650000.32, 2000000.57}, {669552.32, 2000000.57}, {669553.20, 2020001.27}, {650000.67, 2020001.04}};
    EXPECT_NEAR(RealPolygonAreaKm2(ring), 391.0567380043, 1e-8);
    std::vector<RealPoint> closed = ring;
    closed.push_back(ring.front());
    EXPECT_NEAR(RealPolygonAreaKm2(closed), 391.0567380043, 1e-8);
    EXPECT_EQ(RealPolygonAreaKm2({}), 0.0);
    EXPECT_EQ(RealPolygonAreaKm2({{5, 5}}), 0.0);
}

TEST(Geometry, PolygonAreaOfALargeCircleFarFromTheOrigin) {
    // 2000 vertices on a 500 m circle at Lambert coordinates; floats there are only 0.25 m apart.
    std::vector<FloatPoint> ring;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2.0 * kPi * i / 2000.0;
        ring.push_back({float(600000.0 + 500.0 * std::cos(a)), float(2200000.0 + 500.0 * std::sin(a))});
    }
    EXPECT_NEAR(PolygonAreaKm2(ring), kPi / 4.0, 1e-4);
    ring.push_back(ring.front());
    EXPECT_NEAR(PolygonAreaKm2(ring), kPi / 4.0, 1e-4);
}

} // namespace
