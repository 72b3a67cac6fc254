// Coordinates in the document: stored grid coordinates converted by the current projection to WGS84,
// in double precision all the way, against PROJ's pipelines.
#include "ExportTestSupport.h"

#include "export/KmlConversion.h"

#include <cmath>

using namespace exporttest;

namespace {

struct Reference {
    double easting;
    double northing;
    double longitude;
    double latitude;
};

// Ground distance in metres between two nearby positions (a sphere is plenty at this scale).
double offsetMetres(double lon, double lat, double refLon, double refLat) {
    constexpr double metresPerDegree = 6378137.0 * 3.141592653589793 / 180.0;
    const double north = (lat - refLat) * metresPerDegree;
    const double east = (lon - refLon) * metresPerDegree * std::cos(refLat * 3.141592653589793 / 180.0);
    return std::sqrt(north * north + east * east);
}

// EOV to WGS84 through the coordinate-frame HD72 to WGS84 shift, PROJ 9.1.1:
//   printf "650123.45 234567.89 0\n..." | cct -d 10 +proj=pipeline +step +inv +proj=somerc
//     +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 +y_0=200000 +ellps=GRS67
//     +step +proj=push +v_3 +step +proj=cart +ellps=GRS67 +step +proj=helmert +x=52.684 +y=-71.194
//     +z=-13.975 +rx=0.312 +ry=0.1063 +rz=0.3729 +s=1.0191 +convention=coordinate_frame
//     +step +inv +proj=cart +ellps=WGS84 +step +proj=pop +v_3 +step +proj=unitconvert +xy_in=rad +xy_out=deg
const Reference kEov[] = {
    {650123.45, 234567.89, 19.0490840345, 47.4550716144},
    {812345.67, 98765.43, 21.1514797812, 46.2137897066},
    {523456.78, 287654.31, 17.3542478423, 47.9202001257},
};

// Lambert II extended to WGS84 through NTF to WGS 84 (1) (EPSG:1193, the geocentric shift -168, -60,
// 320 m), the pipeline projinfo gives for EPSG:27572 to EPSG:4326, PROJ 9.1.1:
//   printf "600123.45 2345678.91 0\n..." | cct -d 10 +proj=pipeline +step +inv +proj=lcc +lat_1=46.8
//     +lat_0=46.8 +lon_0=0 +k_0=0.99987742 +x_0=600000 +y_0=2200000 +ellps=clrk80ign +pm=paris
//     +step +proj=push +v_3 +step +proj=cart +ellps=clrk80ign +step +proj=helmert +x=-168 +y=-60 +z=320
//     +step +inv +proj=cart +ellps=WGS84 +step +proj=pop +v_3 +step +proj=unitconvert +xy_in=rad +xy_out=deg
const Reference kLambert[] = {
    {600123.45, 2345678.91, 2.3381736672, 48.1102871144},
    {987654.32, 2123456.78, 7.3444045740, 46.0001846870},
    {345678.91, 1876543.21, -0.8231205504, 43.8444708709},
};

// British National Grid to WGS84 through the Helmert shift OSGB36 to WGS 84 (6), forced instead of the
// OSTN15 grid, PROJ 9.1.1:
//   printf "530123.45 180234.56 0\n..." | cct -d 10 +proj=pipeline +step +inv +proj=tmerc +lat_0=49
//     +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy +step +proj=push +v_3
//     +step +proj=cart +ellps=airy +step +proj=helmert +x=446.448 +y=-125.157 +z=542.06 +rx=0.15
//     +ry=0.247 +rz=0.842 +s=-20.489 +convention=position_vector +step +inv +proj=cart +ellps=WGS84
//     +step +proj=pop +v_3 +step +proj=unitconvert +xy_in=rad +xy_out=deg
const Reference kBritish[] = {
    {530123.45, 180234.56, -0.1264898384, 51.5060703525},
    {412345.67, 1012345.67, -1.7868688074, 58.9980494172},
    {287654.32, 654321.98, -3.7923032709, 55.7691456152},
};

struct ProjectionCase {
    const char* what;
    int projectionId;
    const Reference* references;
    double toleranceMetres;
};

class KmlCoordinates : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(KmlCoordinates, DocumentPositionsMatchTheReferencePipeline) {
    const ProjectionCase& c = GetParam();
    support::TempDir dir;
    mapview::ViewState v = emptyView();
    for (int i = 0; i < 3; ++i)
        addWell(v, QStringLiteral("w%1").arg(i), 0, {c.references[i].easting, c.references[i].northing});
    mapexport::KmlParameters p = eovParameters();
    p.m_projectionId = c.projectionId;
    const QByteArray bytes = writeDocument(v, p);
    saveAndValidate(dir, QStringLiteral("coordinates.kml"), bytes);

    static const QRegularExpression point(
        QStringLiteral("<Point><coordinates>([^<]*)</coordinates></Point>"));
    auto it = point.globalMatch(QString::fromUtf8(bytes));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(it.hasNext());
        const auto [lon, lat] = lonLat(it.next().captured(1));
        const Reference& r = c.references[i];
        EXPECT_LT(offsetMetres(lon, lat, r.longitude, r.latitude), c.toleranceMetres)
            << r.easting << " " << r.northing << " gave " << lon << " " << lat;
    }
    EXPECT_FALSE(it.hasNext());
}

INSTANTIATE_TEST_SUITE_P(Projections, KmlCoordinates,
                         ::testing::Values(ProjectionCase{"Eov", 1, kEov, 0.01},
                                           ProjectionCase{"LambertIIExtended", 13, kLambert, 0.01},
                                           ProjectionCase{"BritishNationalGrid", 21, kBritish, 0.25}),
                         [](const ::testing::TestParamInfo<ProjectionCase>& info) {
                             return std::string(info.param.what);
                         });

TEST(KmlCoordinates, SinglePrecisionMetresWouldMissTheReference) {
    // The points above were chosen where single precision moves the metres: a conversion that went
    // through float would fail the tests, so they do test the precision.
    const mapexport::KmlConversion lambert(13, 100);
    double lon = 0, lat = 0;
    lambert.convertMetres(double(float(kLambert[0].easting)), double(float(kLambert[0].northing)), lon, lat);
    EXPECT_GT(offsetMetres(lon, lat, kLambert[0].longitude, kLambert[0].latitude), 0.05);
    const mapexport::KmlConversion eov(1, 100);
    eov.convertMetres(double(float(kEov[0].easting)), double(float(kEov[0].northing)), lon, lat);
    EXPECT_GT(offsetMetres(lon, lat, kEov[0].longitude, kEov[0].latitude), 0.01);
}

TEST(KmlCoordinates, LambertPositionsAreShiftedFromNtfToWgs84) {
    // Without the datum shift a Lambert point lands 33 to 74 m from its WGS84 position.
    const mapexport::KmlConversion lambert(13, 100);
    for (const Reference& r : kLambert) {
        double lon = 0, lat = 0;
        lambert.convert(stored(r.easting), stored(r.northing), lon, lat);
        EXPECT_LT(offsetMetres(lon, lat, r.longitude, r.latitude), 0.01);
    }
}

TEST(KmlCoordinates, OnlyTheThreeProjectionsConvert) {
    for (int id : {0, 2, 12, 14, 20, 22, -1})
        EXPECT_FALSE(mapexport::KmlConversion::IsSupported(id)) << id;
    for (int id : {1, 13, 21})
        EXPECT_TRUE(mapexport::KmlConversion::IsSupported(id)) << id;
    EXPECT_FALSE(mapexport::KmlConversion(1, 0).supported());
    EXPECT_TRUE(mapexport::KmlConversion(21, 100).supported());
}

} // namespace
