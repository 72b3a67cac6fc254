#pragma once

#include <QString>

#include <array>

namespace geo {

// One French NTF Lambert zone: the cone exponent, the projection constant and the pole, metres.
struct LambertZoneDef {
    QString name;
    double n = 0.0;
    double c = 0.0;
    double xs = 0.0;
    double ys = 0.0;
};

// Zone indexes of the zone table, the zone pickers and the callers.
enum : int {
    LZ_L1 = 0,
    LZ_L2 = 1,
    LZ_L2E = 2,
    LZ_L3 = 3,
    LZ_L4 = 4,
};

inline constexpr int LambertZoneCount = 5;

// The zone index of a projection system's name ("L1", "L2", "L2E", "L3", "L4", exact and case-sensitive),
// or -1 for any other name.
int LambertZoneFromName(const QString& name);

} // namespace geo

// Converts plane coordinates from one French Lambert zone into another, one point at a time.
class CConvert {
public:
    CConvert();

    // Chooses the source and target zones (indexes LZ_L1 to LZ_L4); false when either is out of range.
    bool SelectZones(int from, int to);
    // Converts the point (easting x, northing y, metres) from the source zone to the target zone in place.
    void ConvertPoint(double& x, double& y) const;

    const std::array<geo::LambertZoneDef, geo::LambertZoneCount>& zones() const { return m_zones; }
    const geo::LambertZoneDef& source() const { return m_source; }
    const geo::LambertZoneDef& target() const { return m_target; }

private:
    std::array<geo::LambertZoneDef, geo::LambertZoneCount> m_zones;
    geo::LambertZoneDef m_source;
    geo::LambertZoneDef m_target;
};
