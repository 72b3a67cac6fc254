#include "geo/GridToGeographic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace geo;

namespace {

// Grid point and the longitude/latitude a reference tool gives for it.
struct GeoCase {
    double easting;
    double northing;
    double longitude;
    double latitude;
};

using Conversion = std::function<void(double, double, double&, double&)>;

// Ground distance in metres between two nearby longitude/latitude pairs (a sphere is plenty at this scale).
double offsetMetres(double lon, double lat, double refLon, double refLat) {
    constexpr double metresPerDegree = 6378137.0 * 3.141592653589793 / 180.0;
    const double north = (lat - refLat) * metresPerDegree;
    const double east = (lon - refLon) * metresPerDegree * std::cos(refLat * 3.141592653589793 / 180.0);
    return std::sqrt(north * north + east * east);
}

template <std::size_t N>
void expectWithin(const GeoCase (&cases)[N], const Conversion& convert, double toleranceMetres) {
    for (const GeoCase& c : cases) {
        double lon = 0.0, lat = 0.0;
        convert(c.easting, c.northing, lon, lat);
        EXPECT_LT(offsetMetres(lon, lat, c.longitude, c.latitude), toleranceMetres)
            << "grid " << c.easting << " " << c.northing << " gave " << lon << " " << lat;
    }
}

// Lambert II extended to NTF with Greenwich longitudes, PROJ 9.1.1 (cs2cs prints latitude first):
//   echo "E N" | cs2cs -f %.10f EPSG:27572 EPSG:4275
const GeoCase kLambertNtf[] = {
    {600000, 2200000, 2.3372291667, 46.8000000000},  {150000, 2400000, -3.7490496000, 48.4420336682},
    {1000000, 2100000, 7.4841113758, 45.7824300130}, {350000, 1800000, -0.7316070135, 43.1586551345},
    {650000, 2700000, 3.0517800623, 51.2897873057},  {700000, 1750000, 3.5557691054, 42.7463878801},
    {1200000, 1750000, 9.6280709416, 42.5032696366}, {400000, 2600000, -0.4688168616, 50.3630677053},
};

// Lambert II extended to WGS84 through the NTF to WGS84 shift (-168, -60, 320) m, PROJ 9.1.1:
//   echo "E N 0" | cct -d 10 +proj=pipeline +step +inv +proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0
//     +k_0=0.99987742 +x_0=600000 +y_0=2200000 +ellps=clrk80ign +pm=paris +step +proj=cart
//     +ellps=clrk80ign +step +proj=helmert +x=-168 +y=-60 +z=320 +step +inv +proj=cart +ellps=WGS84
const GeoCase kLambertWgs84[] = {
    {600000, 2200000, 2.3365336084, 46.7999487811},  {150000, 2400000, -3.7500072976, 48.4419226391},
    {1000000, 2100000, 7.4836277939, 45.7824185753}, {350000, 1800000, -0.7323710505, 43.1586469851},
    {650000, 2700000, 3.0510494029, 51.2897167272},  {700000, 1750000, 3.5551649588, 42.7464148369},
    {1200000, 1750000, 9.6276931024, 42.5033283327}, {400000, 2600000, -0.4696793816, 50.3629733688},
};

// British National Grid to OSGB36, PROJ 9.1.1:
//   echo "E N 0" | cct -d 10 -I +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000
//     +y_0=-100000 +ellps=airy
const GeoCase kBritishOsgb36[] = {
    {651409.903, 313177.270, 1.7179215844, 52.6575703026}, {400000, -150000, -2.0000000000, 48.5501633141},
    {150000, 30000, -5.4975445793, 50.1167156279},         {80000, 850000, -7.3326854393, 57.4274945578},
    {200000, 800000, -5.2975835263, 57.0477619261},        {450000, 1150000, -1.0971549483, 60.2317796546},
    {400000, 1220000, -2.0000000000, 60.8634042539},       {300000, 1300000, -3.8830347023, 61.5687038761},
    {530000, 180000, -0.1267476799, 51.5034800370},        {330000, 560000, -3.0925066145, 54.9296849141},
};

// British National Grid to WGS84 through the seven-parameter OSGB36 to WGS84 shift, PROJ 9.1.1:
//   echo "E N 0" | cct -d 10 +proj=pipeline +step +inv +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717
//     +x_0=400000 +y_0=-100000 +ellps=airy +step +proj=cart +ellps=airy +step +proj=helmert +x=446.448
//     +y=-125.157 +z=542.06 +rx=0.1502 +ry=0.2470 +rz=0.8421 +s=-20.4894 +convention=position_vector
//     +step +inv +proj=cart +ellps=WGS84
const GeoCase kBritishWgs84[] = {
    {651409.903, 313177.270, 1.7160519459, 52.6579786003}, {400000, -150000, -2.0012934894, 48.5509853250},
    {150000, 30000, -5.4984960900, 50.1173159337},         {80000, 850000, -7.3336201015, 57.4272118796},
    {200000, 800000, -5.2987777084, 57.0475463389},        {450000, 1150000, -1.0990952502, 60.2312390856},
    {400000, 1220000, -2.0018511899, 60.8627726122},       {300000, 1300000, -3.8846495744, 61.5679588502},
    {530000, 180000, -0.1283539821, 51.5039908276},        {330000, 560000, -3.0939002151, 54.9297500533},
};

// EOV to HD72, PROJ 9.1.1 (cs2cs prints latitude first):
//   echo "Y X" | cs2cs -f %.10f EPSG:23700 EPSG:4237
const GeoCase kEovHd72[] = {
    {650000, 200000, 19.0485717778, 47.1443937222}, {450000, 100000, 16.4563337151, 46.2149660894},
    {900000, 300000, 22.3992230830, 47.9956410277}, {550000, 250000, 17.7190209829, 47.5864975510},
    {800000, 80000, 20.9866319499, 46.0481583777},  {480000, 330000, 16.7575864497, 48.2912042316},
    {920000, 120000, 22.5586750375, 46.3701775737}, {600000, 60000, 18.4045649984, 45.8831273643},
};

// EOV to WGS84 through the seven-parameter HD72 to WGS84 shift, PROJ 9.1.1:
//   echo "Y X 0" | cct -d 10 +proj=pipeline +step +inv +proj=somerc +lat_0=47.1443937222222
//     +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 +y_0=200000 +ellps=GRS67 +step +proj=cart
//     +ellps=GRS67 +step +proj=helmert +x=52.684 +y=-71.194 +z=-13.975 +rx=0.312 +ry=0.1063 +rz=0.3729
//     +s=1.0191 +convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84
const GeoCase kEovWgs84[] = {
    {650000, 200000, 19.0474523303, 47.1441253313}, {450000, 100000, 16.4552466825, 46.2146783158},
    {900000, 300000, 22.3980693419, 47.9953996373}, {550000, 250000, 17.7179021987, 47.5862178077},
    {800000, 80000, 20.9855200049, 46.0479068242},  {480000, 330000, 16.7564614657, 48.2909156909},
    {920000, 120000, 22.5575495318, 46.3699385136}, {600000, 60000, 18.4034707119, 45.8828554163},
};

TEST(GridToGeographic, LambertIIExtendedMatchesTheNtfReferenceWithinOneCentimetre) {
    expectWithin(kLambertNtf, LambertIIExtendedToGeographic, 0.01);
}

TEST(GridToGeographic, LambertIIExtendedOriginIsOnTheParisMeridianAt46Point8) {
    double lon = 0.0, lat = 0.0;
    LambertIIExtendedToGeographic(600000.0, 2200000.0, lon, lat);
    EXPECT_NEAR(lon, 2.337229167, 1e-7);
    EXPECT_NEAR(lat, 46.8, 1e-7);
}

TEST(GridToGeographic, NtfShiftedToWgs84MatchesTheThreeParameterPipelineWithinOneCentimetre) {
    expectWithin(
        kLambertWgs84,
        [](double e, double n, double& lon, double& lat) {
            double ntfLon = 0.0, ntfLat = 0.0;
            LambertIIExtendedToGeographic(e, n, ntfLon, ntfLat);
            NtfToWgs84(ntfLon, ntfLat, lon, lat);
        },
        0.01);
}

TEST(GridToGeographic, NtfToWgs84MovesPointsTensOfMetres) {
    // Without the shift points land tens of metres off; the shift must actually be applied.
    for (const GeoCase& c : kLambertNtf) {
        double lon = 0.0, lat = 0.0;
        NtfToWgs84(c.longitude, c.latitude, lon, lat);
        const double moved = offsetMetres(lon, lat, c.longitude, c.latitude);
        EXPECT_GT(moved, 30.0);
        EXPECT_LT(moved, 80.0);
    }
}

TEST(GridToGeographic, BritishGridOsgb36StageMatchesInverseTransverseMercatorWithinOneCentimetre) {
    expectWithin(kBritishOsgb36, BritishGridToOsgb36, 0.01);
}

TEST(GridToGeographic, BritishGridToWgs84MatchesTheHelmertPipelineWithinAQuarterMetre) {
    expectWithin(kBritishWgs84, BritishGridToWgs84, 0.25);
}

TEST(GridToGeographic, BritishGridWorkedExampleGivesThePublishedOsgb36Position) {
    // 52°39'27.2531" N, 1°43'4.5177" E for E 651409.903, N 313177.270.
    double lon = 0.0, lat = 0.0;
    BritishGridToOsgb36(651409.903, 313177.270, lon, lat);
    EXPECT_NEAR(lat, 52.0 + 39.0 / 60.0 + 27.2531 / 3600.0, 5e-8);
    EXPECT_NEAR(lon, 1.0 + 43.0 / 60.0 + 4.5177 / 3600.0, 5e-8);
}

TEST(GridToGeographic, BritishGridFarNorthAndSouthOfTheOriginConverge) {
    // Far north the meridian arc must be solved to its size, not only while the residual is positive;
    // south of the false origin the foot latitude lies below 49 degrees.
    const GeoCase cases[] = {
        {400000, 1220000, -2.0000000000, 60.8634042539},
        {300000, 1300000, -3.8830347023, 61.5687038761},
        {400000, -150000, -2.0000000000, 48.5501633141},
    };
    for (const GeoCase& c : cases) {
        double lon = 0.0, lat = 0.0;
        BritishGridToOsgb36(c.easting, c.northing, lon, lat);
        EXPECT_NEAR(lat, c.latitude, 1e-7) << c.northing;
        EXPECT_NEAR(lon, c.longitude, 1e-7) << c.northing;
    }
}

TEST(GridToGeographic, EovHd72StageMatchesTheReferenceWithinOneCentimetre) {
    expectWithin(kEovHd72, EovToHd72, 0.01);
}

TEST(GridToGeographic, EovToWgs84MatchesTheSevenParameterPipelineWithinOneCentimetre) {
    expectWithin(kEovWgs84, EovToWgs84, 0.01);
}

TEST(GridToGeographic, EovOriginGivesTheKnownHd72AndWgs84Positions) {
    double lon = 0.0, lat = 0.0;
    EovToHd72(650000.0, 200000.0, lon, lat);
    EXPECT_NEAR(lat, 47.1443937, 5e-8);
    EXPECT_NEAR(lon, 19.0485718, 5e-8);
    EovToWgs84(650000.0, 200000.0, lon, lat);
    EXPECT_NEAR(lat, 47.1441253, 5e-8);
    EXPECT_NEAR(lon, 19.0474523, 5e-8);
}

TEST(GridToGeographic, Hd72ToWgs84TakesTheHeightIntoAccount) {
    double lon0 = 0.0, lat0 = 0.0, lon1 = 0.0, lat1 = 0.0;
    Hd72ToWgs84(47.1443937222, 19.0485717778, 0.0, lon0, lat0);
    Hd72ToWgs84(47.1443937222, 19.0485717778, 1000.0, lon1, lat1);
    EXPECT_NEAR(lat0, 47.1441253, 5e-8);
    // A kilometre of height moves the shifted latitude and longitude by well under a metre.
    EXPECT_LT(offsetMetres(lon1, lat1, lon0, lat0), 1.0);
}

TEST(GridToGeographic, ProjectionIdsAreTheFixedRowids) {
    EXPECT_EQ(PROJID_EOV, 1);
    EXPECT_EQ(PROJID_L2E, 13);
    EXPECT_EQ(PROJID_BRITISH_GRID, 21);
}

} // namespace
