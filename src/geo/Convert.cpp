/*
 * Converts points between Lambert zones through polar coordinates around each cone's apex.
 * SelectZones must succeed before ConvertPoint runs, because the zones start with zero constants
 * and the ratio of exponents would be 0/0.
 */
#include "geo/Convert.h"

#include <cmath>

namespace geo {

// The position in this list is the zone index, so its order must match the LZ_ values and the
// constructor's table: "L2E" gives 2.
int LambertZoneFromName(const QString& name) {
    static const char* const names[LambertZoneCount] = {"L1", "L2", "L2E", "L3", "L4"};
    for (int i = 0; i < LambertZoneCount; ++i)
        if (name == QLatin1String(names[i])) return i;
    return -1;
}

} // namespace geo

CConvert::CConvert()
    : m_zones{{
          {QStringLiteral("L1"), 0.7604059656, 11603796.98, 600000.0, 5657616.674},
          {QStringLiteral("L2"), 0.7289686274, 11745793.39, 600000.0, 6199695.768},
          {QStringLiteral("L2E"), 0.7289686274, 11745793.39, 600000.0, 8199695.768},
          {QStringLiteral("L3"), 0.6959127966, 11947992.52, 600000.0, 6791905.085},
          {QStringLiteral("L4"), 0.6712679322, 12136281.99, 234.358, 7239161.542},
      }} {}

bool CConvert::SelectZones(int from, int to) {
    // An index outside the table would read past it; refuse it and keep the previous choice.
    if (from < 0 || from >= geo::LambertZoneCount || to < 0 || to >= geo::LambertZoneCount) return false;
    m_source = m_zones[from];
    m_target = m_zones[to];
    return true;
}

void CConvert::ConvertPoint(double& x, double& y) const {
    const double nS = m_source.n, cS = m_source.c, xS = m_source.xs, yS = m_source.ys;
    const double nT = m_target.n, cT = m_target.c, xT = m_target.xs, yT = m_target.ys;
    // Angle and distance from the source cone's apex, rescaled onto the target cone.
    const double gamma = std::atan((xS - x) / (y - yS));
    const double r = std::sqrt((x - xS) * (x - xS) + (y - yS) * (y - yS));
    const double ratio = nT / nS;
    // Equals cT * (r / cS)^ratio. From L2 to L2E, n and c agree, so ratio is 1 and rT equals r;
    // only the pole differs, and y grows by 2000000.
    const double rT = cT * std::exp(-ratio * std::log(cS / r));
    const double gammaT = gamma * ratio;
    x = xT + rT * std::sin(gammaT);
    y = yT - rT * std::cos(gammaT);
}
