/*
 * Checks the conversion of points between Lambert zones against reference values, zone constants
 * and round trips. A conversion takes two steps: SelectZones sets the source and target zone, then
 * ConvertPoint overwrites x and y with the result. The pair stays set in the converter for the
 * points that follow, so a new direction needs a new SelectZones call first. One converter serves
 * many pairs in turn, which also shows that an earlier pair leaves nothing behind.
 */
#include "geo/Convert.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace geo;

namespace {

// The point x, y is in the zone from; the expected pair is the same place in the zone to, in
// metres.
struct ZoneCase {
    int from;
    int to;
    double x;
    double y;
    double expectedX;
    double expectedY;
};

// Reference values from PROJ 9.1.1, one line per case (zones L1, L2, L3, L4, L2E are EPSG 27561, 27562,
// 27563, 27564, 27572):
//   echo "X Y" | cs2cs -f %.4f EPSG:<from> EPSG:<to>
const ZoneCase kZoneCases[] = {
    {LZ_L1, LZ_L2, 650000, 250000, 650075.3901, 550353.1394},
    {LZ_L1, LZ_L2E, 450000, 120000, 449921.9969, 2420146.7594},
    {LZ_L1, LZ_L3, 780000, 180000, 780767.1739, 780793.6407},
    {LZ_L2, LZ_L1, 600000, 200000, 600000.0000, -100293.8632},
    {LZ_L2, LZ_L2E, 380000, 90000, 380000.0000, 2090000.0000},
    {LZ_L2, LZ_L3, 820000, 300000, 820413.0652, 600116.4420},
    {LZ_L2E, LZ_L1, 620000, 2650000, 619954.5600, 349450.7221},
    {LZ_L2E, LZ_L2, 150000, 2400000, 150000.0000, 400000.0000},
    {LZ_L2E, LZ_L3, 900000, 1800000, 899454.6632, 99975.6415},
    {LZ_L2E, LZ_L4, 1180000, 1750000, 578830.6587, 249156.6096},
    {LZ_L3, LZ_L2, 700000, 150000, 700145.0702, -150177.1386},
    {LZ_L3, LZ_L2E, 480000, 310000, 479964.9226, 2009979.2841},
    {LZ_L4, LZ_L2E, 570000, 180000, 1171628.9460, 1680572.1905},
    {LZ_L4, LZ_L3, 590000, 260000, 1189853.5672, 60094.7355},
};

TEST(LambertZones, ConversionsMatchProjWithinTwoCentimetres) {
    CConvert convert;
    for (const ZoneCase& c : kZoneCases) {
        // Stops the test on a refused pair, since the point would otherwise be checked against a
        // conversion that was not set up.
        ASSERT_TRUE(convert.SelectZones(c.from, c.to));
        // Works on copies because ConvertPoint writes into its arguments and the table is const.
        double x = c.x, y = c.y;
        convert.ConvertPoint(x, y);
        EXPECT_NEAR(x, c.expectedX, 0.02) << c.from << "->" << c.to << " " << c.x << " " << c.y;
        EXPECT_NEAR(y, c.expectedY, 0.02) << c.from << "->" << c.to << " " << c.x << " " << c.y;
    }
}

TEST(LambertZones, TableHoldsThePublishedConstants) {
    CConvert convert;
    const auto& z = convert.zones();
    EXPECT_EQ(z[LZ_L1].name, "L1");
    EXPECT_EQ(z[LZ_L2].name, "L2");
    EXPECT_EQ(z[LZ_L2E].name, "L2E");
    EXPECT_EQ(z[LZ_L3].name, "L3");
    EXPECT_EQ(z[LZ_L4].name, "L4");
    // With the same n and a ys 2000000 larger, L2E differs from L2 in northing only: 200000
    // becomes 2200000.
    EXPECT_DOUBLE_EQ(z[LZ_L2E].ys - z[LZ_L2].ys, 2000000.0);
    EXPECT_DOUBLE_EQ(z[LZ_L2E].n, z[LZ_L2].n);
    EXPECT_DOUBLE_EQ(z[LZ_L4].xs, 234.358);
    EXPECT_DOUBLE_EQ(z[LZ_L3].c, 11947992.52);
    // Until zones are selected, both ends have an empty name.
    EXPECT_TRUE(convert.source().name.isEmpty());
    EXPECT_TRUE(convert.target().name.isEmpty());
}

TEST(LambertZones, L2AndL2EDifferByTwoMillionMetresOfNorthing) {
    CConvert convert;
    convert.SelectZones(LZ_L2, LZ_L2E);
    double x = 512345.67, y = 187654.32;
    convert.ConvertPoint(x, y);
    EXPECT_NEAR(x, 512345.67, 1e-6);
    EXPECT_NEAR(y, 2187654.32, 1e-6);
    convert.SelectZones(LZ_L2E, LZ_L2);
    // Feeds the converted point back, so northing 2187654.32 must return to 187654.32.
    convert.ConvertPoint(x, y);
    EXPECT_NEAR(x, 512345.67, 1e-6);
    EXPECT_NEAR(y, 187654.32, 1e-6);
}

TEST(LambertZones, RoundTripAndSameZoneKeepThePoint) {
    CConvert convert;
    for (int zone = LZ_L1; zone <= LZ_L4; ++zone) {
        convert.SelectZones(zone, zone);
        // L2E northings carry the extra 2000000, so its test point gets them too.
        double x = 601234.56, y = zone == LZ_L2E ? 2201234.56 : 201234.56;
        const double x0 = x, y0 = y;
        convert.ConvertPoint(x, y);
        EXPECT_NEAR(x, x0, 1e-6) << zone;
        EXPECT_NEAR(y, y0, 1e-6) << zone;
    }
    double x = 650000.0, y = 250000.0;
    // By the reference table this point passes through about (650075.39, 550353.14) in L2 before
    // coming back.
    convert.SelectZones(LZ_L1, LZ_L2);
    convert.ConvertPoint(x, y);
    convert.SelectZones(LZ_L2, LZ_L1);
    convert.ConvertPoint(x, y);
    EXPECT_NEAR(x, 650000.0, 0.005);
    EXPECT_NEAR(y, 250000.0, 0.005);
}

TEST(LambertZones, SelectZonesRefusesIndexesOutsideTheTable) {
    CConvert convert;
    EXPECT_FALSE(convert.SelectZones(-1, LZ_L2));
    EXPECT_FALSE(convert.SelectZones(LZ_L2, 5));
    // A valid pair is still accepted after two refusals, and the names show which argument is the
    // source.
    ASSERT_TRUE(convert.SelectZones(LZ_L3, LZ_L4));
    EXPECT_EQ(convert.source().name, "L3");
    EXPECT_EQ(convert.target().name, "L4");
}

TEST(LambertZones, ZoneFromNameIsExact) {
    const struct {
        const char* name;
        int zone;
    } cases[] = {
        {"L1", LZ_L1}, {"L2", LZ_L2}, {"L2E", LZ_L2E}, {"L3", LZ_L3}, {"L4", LZ_L4}, {"l2", -1},
        {"L2 ", -1},   {"L2EX", -1},  {"", -1},        {" L2", -1},   {"L5", -1},    {"l2e", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LambertZoneFromName(QString::fromLatin1(c.name)), c.zone) << c.name;
    // A null QString is distinct from the empty one in the table; both give -1.
    EXPECT_EQ(LambertZoneFromName(QString()), -1);
}

} // namespace
