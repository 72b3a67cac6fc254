#pragma once

namespace geo {

// Projection ids (rowids of the projections table) of the grids that convert to longitude and latitude.
enum : int {
    PROJID_EOV = 1,
    PROJID_L2E = 13,
    PROJID_BRITISH_GRID = 21,
};

// Grid metres to decimal degrees (longitude east and latitude north positive); the longitude goes into the
// first output, the latitude into the second.

// Lambert II extended to NTF longitude and latitude (Greenwich longitudes, no datum shift).
void LambertIIExtendedToGeographic(double easting, double northing, double& longitude, double& latitude);
// NTF longitude and latitude (Greenwich, height 0) to WGS84 with the three-parameter shift (-168, -60, 320)
// m.
void NtfToWgs84(double longitude, double latitude, double& longitudeOut, double& latitudeOut);

// British National Grid to OSGB36 longitude and latitude (the first stage of BritishGridToWgs84).
void BritishGridToOsgb36(double easting, double northing, double& longitude, double& latitude);
// British National Grid to WGS84 through the OSGB36 seven-parameter shift.
void BritishGridToWgs84(double easting, double northing, double& longitude, double& latitude);

// EOV easting y and northing x to HD72 longitude and latitude (the first stage of EovToWgs84).
void EovToHd72(double y, double x, double& longitude, double& latitude);
// EOV easting y and northing x to WGS84.
void EovToWgs84(double y, double x, double& longitude, double& latitude);
// HD72 latitude, longitude (degrees) and ellipsoidal height (metres) to WGS84 with the seven-parameter shift.
void Hd72ToWgs84(double latitude, double longitude, double height, double& longitudeOut, double& latitudeOut);

} // namespace geo
