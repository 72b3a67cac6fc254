#pragma once

namespace geo {

// Plane points and segments on easting/northing coordinates, easting first.

struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct RealPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const RealPoint&, const RealPoint&) = default;
};

struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const FloatPoint&, const FloatPoint&) = default;
};

struct RealSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

struct FloatSegment {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    friend bool operator==(const FloatSegment&, const FloatSegment&) = default;
};

// A 3D bin grid: inline and crossline directions (radians counter-clockwise from east), origin and bin sizes.
struct BinGrid {
    double ilAngle = 0.0;
    double xlAngle = 0.0;
    double originEasting = 0.0;
    double originNorthing = 0.0;
    // Bin size along an inline: multiplies the crossline number.
    double ilBinSize = 0.0;
    // Bin size along a crossline: multiplies the inline number.
    double xlBinSize = 0.0;
};

} // namespace geo
