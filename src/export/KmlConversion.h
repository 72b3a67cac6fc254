#pragma once

namespace mapexport {

// Stored grid coordinates of the display lists to WGS84 longitude and latitude by the one current
// projection: EOV (1), Lambert II extended (13, shifted from NTF to WGS84) and the British National
// Grid (21).
class KmlConversion {
public:
    // factor: stored units per metre (the view's coordinate factor).
    KmlConversion(int projectionId, int coordinateFactor);

    // Whether the projection id has a conversion to WGS84 (1, 13 or 21).
    static bool IsSupported(int projectionId);
    bool supported() const { return m_convert != nullptr && m_factor > 0; }

    // Degrees, east and north positive. Metres are taken in double precision all the way.
    void convert(int easting, int northing, double& longitude, double& latitude) const;
    // The same from metres.
    void convertMetres(double easting, double northing, double& longitude, double& latitude) const;

private:
    using Convert = void (*)(double, double, double&, double&);
    Convert m_convert = nullptr;
    double m_factor = 0.0;
};

} // namespace mapexport
