#include "geo/GridToGeographic.h"

#include <cmath>

namespace geo {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 180.0 / kPi;

// Passes allowed to the iterations below; each converges in a handful, so the bound only stops a loop
// whose tolerance the arithmetic cannot reach.
constexpr int kMaxPasses = 50;

// Geodetic latitude (radians) of a geocentric point on an ellipsoid of semi-major axis a and squared
// eccentricity e2, by the fixed-point iteration phi = atan2(z + e2 nu(phi) sin phi, p) until two passes
// agree to 1e-12 rad. The iteration runs on tan phi, which needs no trigonometric call per pass.
double latitudeFromGeocentric(double x, double y, double z, double a, double e2) {
    const double p = std::sqrt(x * x + y * y);
    double t = z / (p * (1.0 - e2));
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // a e2 sin(phi) / sqrt(1 - e2 sin^2(phi)) written with tan(phi).
        const double next = (z + a * e2 * t / std::sqrt(1.0 + (1.0 - e2) * t * t)) / p;
        // The change of phi is the change of tan(phi) times cos^2(phi).
        const double delta = std::abs(next - t) / (1.0 + t * t);
        t = next;
        if (delta <= 1e-12) break;
    }
    return std::atan(t);
}

// OSGB36 latitude and longitude (radians) of a National Grid point, with the prime-vertical radius of
// curvature (scaled by F0) at the foot latitude, which the datum shift reuses.
struct Osgb36Point {
    double phi;
    double lambda;
    double nu;
};

Osgb36Point gridToOsgb36(double easting, double northing) {
    constexpr double aF0 = 6375020.480988971;
    constexpr double bF0 = 6353722.489488311;
    constexpr double aF0OneMinusE2 = 6332495.651397012;
    constexpr double e2 = 0.006670540074149134;
    constexpr double phi0 = 0.8552113334772214;
    constexpr double lambda0 = -0.03490658503988659;
    constexpr double e0 = 400000.0;
    constexpr double n0 = -100000.0;
    constexpr double c1 = 1.0016767257673973;
    constexpr double c2 = 0.0050280722824740985;
    constexpr double c3 = 5.258157614724851e-06;
    constexpr double c4 = 6.831502002843111e-09;

    // Foot latitude: the latitude whose meridian arc equals the northing. The residual is compared by
    // its size, so points north of ~600 km and south of the false origin converge as well.
    double phiP = phi0;
    double m = 0.0;
    for (int pass = 0; pass < kMaxPasses && std::abs(northing - n0 - m) >= 0.00001; ++pass) {
        phiP += (northing - n0 - m) / aF0;
        const double d = phiP - phi0;
        const double s = phiP + phi0;
        // The double and triple angles from the single ones: two trigonometric calls instead of six.
        const double sd = std::sin(d), cd = std::cos(d), cs = std::cos(s);
        const double sin2d = 2.0 * sd * cd;
        const double cos2s = 2.0 * cs * cs - 1.0;
        const double sin3d = sd * (3.0 - 4.0 * sd * sd);
        const double cos3s = cs * (4.0 * cs * cs - 3.0);
        m = bF0 * (c1 * d - c2 * sd * cs + c3 * sin2d * cos2s - c4 * sin3d * cos3s);
    }

    const double sinP = std::sin(phiP);
    const double w = 1.0 - e2 * sinP * sinP;
    const double nu = aF0 / std::sqrt(w);
    const double rho = aF0OneMinusE2 / (w * std::sqrt(w));
    const double eta2 = nu / rho - 1.0;
    const double t = std::tan(phiP);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double secP = 1.0 / std::cos(phiP);
    const double e = easting - e0;
    const double nu3 = nu * nu * nu;
    const double nu5 = nu3 * nu * nu;
    const double nu7 = nu5 * nu * nu;

    const double vii = t / (2.0 * rho * nu);
    const double viii = t / (24.0 * rho * nu3) * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2);
    const double ix = t / (720.0 * rho * nu5) * (61.0 + 90.0 * t2 + 45.0 * t4);
    const double x = secP / nu;
    const double xi = secP / (6.0 * nu3) * (nu / rho + 2.0 * t2);
    const double xii = secP / (120.0 * nu5) * (5.0 + 28.0 * t2 + 24.0 * t4);
    const double xiia = secP / (5040.0 * nu7) * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6);

    const double e2p = e * e;
    const double e3p = e2p * e;
    const double e4p = e2p * e2p;
    const double e5p = e4p * e;
    const double e6p = e4p * e2p;
    const double e7p = e6p * e;
    Osgb36Point out;
    out.phi = phiP - vii * e2p + viii * e4p - ix * e6p;
    out.lambda = lambda0 + x * e - xi * e3p + xii * e5p - xiia * e7p;
    out.nu = nu;
    return out;
}

} // namespace

void LambertIIExtendedToGeographic(double easting, double northing, double& longitude, double& latitude) {
    constexpr double n = 0.7289686274;
    constexpr double c = 11745793.39;
    constexpr double minusInvN = -1.3718011481052113;
    constexpr double e = 0.08248325676;
    constexpr double halfE = 0.04124162838;
    constexpr double parisLongitude = 2.337229167;

    const double dx = easting - 600000.0;
    const double dy = northing - 8199695.768;
    const double gamma = std::atan(dx / -dy);
    longitude = gamma * 180.0 / kPi / n + parisLongitude;

    const double r = std::sqrt(dx * dx + dy * dy);
    const double l = std::exp(std::log(std::abs(r / c)) * minusInvN);
    // phi = 2 atan(u) - pi/2 with u = ((1 + e sin phi) / (1 - e sin phi))^(e/2) L, repeated until two
    // passes agree to 1e-11 rad. sin and cos of 2 atan(u) - pi/2 are (u^2 - 1)/(u^2 + 1) and
    // 2u/(u^2 + 1), so the passes carry sin phi and need no trigonometric call; the change of phi is the
    // change of sin phi over cos phi.
    double u = l;
    double sinPhi = (u * u - 1.0) / (u * u + 1.0);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const double es = e * sinPhi;
        u = std::pow((1.0 + es) / (1.0 - es), halfE) * l;
        const double next = (u * u - 1.0) / (u * u + 1.0);
        const double cosPhi = 2.0 * u / (u * u + 1.0);
        const double delta = std::abs(next - sinPhi) / cosPhi;
        sinPhi = next;
        if (delta <= 1e-11) break;
    }
    const double phi = 2.0 * std::atan(u) - kPi / 2.0;
    latitude = phi * 180.0 / kPi;
}

void NtfToWgs84(double longitude, double latitude, double& longitudeOut, double& latitudeOut) {
    // Clarke 1880 (IGN) geocentric coordinates at height 0, shifted onto WGS84.
    constexpr double a = 6378249.2;
    constexpr double e = 0.08248325676;
    constexpr double e2 = e * e;
    constexpr double wgsA = 6378137.0;
    constexpr double wgsE2 = 0.0066943799901413165; // f = 1/298.257223563

    const double phi = latitude / kDegPerRad;
    const double lambda = longitude / kDegPerRad;
    const double s = std::sin(phi);
    const double nu = a / std::sqrt(1.0 - e2 * s * s);
    const double x = nu * std::cos(phi) * std::cos(lambda) - 168.0;
    const double y = nu * std::cos(phi) * std::sin(lambda) - 60.0;
    const double z = nu * (1.0 - e2) * s + 320.0;

    latitudeOut = latitudeFromGeocentric(x, y, z, wgsA, wgsE2) * kDegPerRad;
    longitudeOut = std::atan2(y, x) * kDegPerRad;
}

void BritishGridToOsgb36(double easting, double northing, double& longitude, double& latitude) {
    const Osgb36Point p = gridToOsgb36(easting, northing);
    longitude = p.lambda * kDegPerRad;
    latitude = p.phi * kDegPerRad;
}

void BritishGridToWgs84(double easting, double northing, double& longitude, double& latitude) {
    constexpr double f0 = 0.9996012717;
    constexpr double oneMinusE2 = 0.9933294599258509;
    constexpr double tx = 446.448;
    constexpr double ty = -125.157;
    constexpr double tz = 542.06;
    constexpr double s = 1.0 + (-20.4894e-6);
    constexpr double rx = 7.281901490265231e-07;
    constexpr double ry = 1.1974897923405538e-06;
    constexpr double rz = 4.082616008623402e-06;
    constexpr double wgsA = 6378137.0;
    constexpr double wgsE2 = 0.006694380035512815;

    const Osgb36Point p = gridToOsgb36(easting, northing);
    // OSGB36 geocentric coordinates at height 0; the radius is the one taken at the foot latitude.
    const double r = p.nu / f0;
    const double x = r * std::cos(p.phi) * std::cos(p.lambda);
    const double y = r * std::cos(p.phi) * std::sin(p.lambda);
    const double z = r * oneMinusE2 * std::sin(p.phi);

    const double xw = tx + s * x - rz * y + ry * z;
    const double yw = ty + rz * x + s * y - rx * z;
    const double zw = tz - ry * x + rx * y + s * z;

    latitude = latitudeFromGeocentric(xw, yw, zw, wgsA, wgsE2) * kDegPerRad;
    longitude = std::atan2(yw, xw) * kDegPerRad;
}

void EovToHd72(double y, double x, double& longitude, double& latitude) {
    constexpr double r = 6379296.419;
    constexpr double phiK = 0.8220500776893291;
    constexpr double phiP0 = 0.8224382088565245;
    constexpr double phi0 = 0.8232136305239921;
    constexpr double lambda0 = 0.33246029532857035;
    constexpr double n = 1.0007197049;
    constexpr double a2MinusB2 = 272342738332.96875;
    constexpr double b = 6356774.516;
    constexpr double rho = 206264.80624709636;

    // Oblique cylinder to the Gauss sphere, then the sphere to the ellipsoid.
    const double phiPP = 2.0 * (std::atan(std::exp((x - 200000.0) / r)) - kPi / 4.0);
    const double lambdaPP = (y - 650000.0) / r;
    const double phiP =
        std::asin(std::cos(phiPP) * std::sin(phiK) * std::cos(lambdaPP) + std::sin(phiPP) * std::cos(phiK));
    const double delta = (phiP - phiP0) * rho;
    const double cos0 = std::cos(phi0);
    const double eta2 = cos0 * cos0 * a2MinusB2 / (b * b);
    const double v = std::sqrt(1.0 + eta2);
    const double t = std::tan(phi0);
    const double lambdaP = std::asin(std::sin(lambdaPP) * std::cos(phiPP) / std::cos(phiP));
    longitude = (lambdaP / n + lambda0) * kDegPerRad;
    const double d = delta / rho;
    latitude = (phi0 + v * d - 1.5 * eta2 * t * d * d +
                (eta2 / (2.0 * v)) * (t * t - 1.0 - eta2 + 5.0 * eta2 * t * t) * d * d * d) *
               kDegPerRad;
}

void EovToWgs84(double y, double x, double& longitude, double& latitude) {
    double hdLongitude = 0.0;
    double hdLatitude = 0.0;
    EovToHd72(y, x, hdLongitude, hdLatitude);
    Hd72ToWgs84(hdLatitude, hdLongitude, 0.0, longitude, latitude);
}

void Hd72ToWgs84(double latitude, double longitude, double height, double& longitudeOut,
                 double& latitudeOut) {
    constexpr double a = 6378160.0;
    constexpr double e2 = 0.006694605356917775;
    constexpr double oneMinusE2 = 0.9933053946430822;
    constexpr double tx = 52.684;
    constexpr double ty = -71.194;
    constexpr double tz = -13.975;
    constexpr double k = 1.0000010191;
    constexpr double rx = 1.5126186850617524e-06;
    constexpr double ry = 5.153569430194368e-07;
    constexpr double rz = 1.8078702168574598e-06;
    constexpr double wgsA = 6378137.0;
    constexpr double wgsB = 6356752.3142;
    constexpr double e2a = 42697.67279723619;
    constexpr double ep2b = 42841.31160397719;

    const double phi = latitude / kDegPerRad;
    const double lambda = longitude / kDegPerRad;
    const double sp = std::sin(phi);
    const double nu = a / std::sqrt(1.0 - e2 * sp * sp);
    const double x = (nu + height) * std::cos(phi) * std::cos(lambda);
    const double y = (nu + height) * std::cos(phi) * std::sin(lambda);
    const double z = (nu * oneMinusE2 + height) * sp;

    const double xw = k * (x + rz * y - ry * z) + tx;
    const double yw = k * (-rz * x + y + rx * z) + ty;
    const double zw = k * (ry * x - rx * y + z) + tz;

    // Closed-form geodetic latitude on WGS84.
    const double p = std::sqrt(xw * xw + yw * yw);
    const double theta = std::atan2(zw * wgsA, p * wgsB);
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    latitudeOut = std::atan2(zw + ep2b * st * st * st, p - e2a * ct * ct * ct) * kDegPerRad;
    longitudeOut = std::atan2(yw, xw) * kDegPerRad;
}

} // namespace geo
