/*
 * Turns stored grid coordinates into WGS84 degrees through a function pointer chosen once from the
 * projection id. convert() scales to metres and hands over to convertMetres(), which holds the
 * check for a missing conversion.
 */
#include "export/KmlConversion.h"

#include "geo/GridToGeographic.h"

namespace mapexport {

namespace {

void lambertToWgs84(double easting, double northing, double& longitude, double& latitude) {
    // The grid gives NTF positions; Google Earth expects WGS84, some 33 to 74 m away.
    double ntfLongitude = 0.0, ntfLatitude = 0.0;
    geo::LambertIIExtendedToGeographic(easting, northing, ntfLongitude, ntfLatitude);
    geo::NtfToWgs84(ntfLongitude, ntfLatitude, longitude, latitude);
}

} // namespace

// An unknown id leaves m_convert null, which supported() reports.
KmlConversion::KmlConversion(int projectionId, int coordinateFactor) : m_factor(coordinateFactor) {
    switch (projectionId) {
    case geo::PROJID_EOV:
        m_convert = &geo::EovToWgs84;
        break;
    case geo::PROJID_L2E:
        m_convert = &lambertToWgs84;
        break;
    case geo::PROJID_BRITISH_GRID:
        m_convert = &geo::BritishGridToWgs84;
        break;
    default:
        break;
    }
}

// Must name the same ids as the constructor's switch; one added only here would pass the check and
// then convert to 0, 0.
bool KmlConversion::IsSupported(int projectionId) {
    return projectionId == geo::PROJID_EOV || projectionId == geo::PROJID_L2E ||
           projectionId == geo::PROJID_BRITISH_GRID;
}

void KmlConversion::convert(int easting, int northing, double& longitude, double& latitude) const {
    // m_factor is a double, so fractions survive: with factor 10, a stored 6500005 becomes
    // 650000.5 m.
    convertMetres(double(easting) / m_factor, double(northing) / m_factor, longitude, latitude);
}

void KmlConversion::convertMetres(double easting, double northing, double& longitude,
                                  double& latitude) const {
    // Also catches a zero factor from convert(), whose floating-point division has already run. As
    // 0, 0 is a real position, callers should ask supported() first.
    if (!m_convert || m_factor <= 0.0) {
        longitude = latitude = 0.0;
        return;
    }
    m_convert(easting, northing, longitude, latitude);
}

} // namespace mapexport
