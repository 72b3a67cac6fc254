/*
 * Checks the mapping between client pixels and world units with sizes and windows whose results
 * can be worked out by hand. Each case builds a MapTransform from a mode, a client rectangle and a
 * zoom window, then asks it for points, scales or its map area. Map mode uses one scale for both
 * axes and centres the window, while elevation and spread stretch each axis on its own. The last
 * case goes through ViewState, which derives an empty zoom window from its extents before it hands
 * out a transform.
 */
#include "mapview/MapTransform.h"
#include "mapview/MapAxes.h"
#include "mapview/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mapview;

namespace {

MapRect client(int w, int h) {
    return MapRect{0, 0, w, h};
}

// A zoom window from its extent: left/right eastings, top the northern edge, bottom the southern.
MapRect window(int west, int south, int east, int north) {
    // North goes in as top, so top is greater than bottom, the reverse of a pixel rectangle.
    // Swapping the two would describe a window whose north lies below its south.
    return MapRect{west, north, east, south};
}

TEST(MapTransform, BandsAndMapAreaInPixels) {
    const MapTransform t(VIEW_MODE_MAP, client(800, 600), window(0, 0, 1000, 1000));
    // The left band takes 65 pixels over the full height and the bottom band 25 from the remaining
    // width, so 800 x 600 leaves a map area of 735 x 575. Later cases count on these two sizes.
    EXPECT_EQ(t.leftAxisBand(), (MapRect{0, 0, 65, 600}));
    EXPECT_EQ(t.bottomAxisBand(), (MapRect{65, 575, 800, 600}));
    EXPECT_EQ(t.mapArea(), (MapRect{65, 0, 800, 575}));
}

TEST(MapTransform, NothingShownMapsPixelsToThemselves) {
    const MapTransform t(VIEW_MODE_NONE, client(640, 480), window(100, 100, 200, 200));
    EXPECT_EQ(t.toWorld(MapPoint{10, 20}), (MapPoint{10, 20}));
    EXPECT_EQ(t.toDevice(MapPoint{10, 20}), (MapPoint{10, 20}));
    EXPECT_EQ(t.mapAreaWorld(), (MapRect{65, 0, 640, 455}));
}

TEST(MapTransform, FitWindowAddsATwentiethOnEachSideInTheMapOnly) {
    // A width of 2000 gives a margin of 100 and a height of 4000 one of 200, so 1000..3000 becomes
    // 900..3100 and 5000..9000 becomes 4800..9200.
    EXPECT_EQ(MapTransform::FitWindow(VIEW_MODE_MAP, 1000, 3000, 5000, 9000),
              (MapRect{900, 9200, 3100, 4800}));
    // The twentieths truncate toward zero.
    EXPECT_EQ(MapTransform::FitWindow(VIEW_MODE_MAP, 0, 39, 0, 19), (MapRect{-1, 19, 40, 0}));
    EXPECT_EQ(MapTransform::FitWindow(VIEW_MODE_ELEVATION, 1000, 3000, 5000, 9000),
              (MapRect{1000, 9000, 3000, 5000}));
    EXPECT_EQ(MapTransform::FitWindow(VIEW_MODE_SPREAD, -10, 10, -7, 3), (MapRect{-10, 3, 10, -7}));
}

struct RoundTripCase {
    int width;
    int height;
    MapRect window;
    int mode;
};

TEST(MapTransform, DeviceWorldRoundTripWithinOnePixel) {
    const RoundTripCase cases[] = {
        {800, 600, window(50000000, 500000000, 52000000, 503000000), VIEW_MODE_MAP},
        {300, 900, window(50000000, 500000000, 52000000, 503000000), VIEW_MODE_MAP},
        {1600, 200, window(-4000, -9000, 4000, -1000), VIEW_MODE_MAP},
        {800, 600, window(100, 100, 110, 105), VIEW_MODE_MAP}, // far more pixels than units
        {1024, 768, window(0, -5000, 400000, 9000), VIEW_MODE_ELEVATION},
        {500, 400, window(-100000, 0, 300000, 30000000), VIEW_MODE_SPREAD},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode << " window "
                                        << c.window.left << ".." << c.window.right);
        const MapTransform t(c.mode, client(c.width, c.height), c.window);
        // Where a pixel spans more than a unit, a whole-unit world point cannot name every pixel; a
        // whole-unit world point then survives the trip through the pixels instead.
        const bool pixelsFinerThanUnits = t.pixelsPerUnitX() > 1.0 || t.pixelsPerUnitY() > 1.0;
        const MapRect& area = t.mapArea();
        for (int x = area.left; x <= area.right; x += 37) {
            for (int y = area.top; y <= area.bottom; y += 29) {
                const QPointF w = t.toWorld(QPointF(x, y));
                // The QPointF trip does not round to whole units, so it must come back to within a
                // millionth of a pixel at every scale. The tolerance of one is for the MapPoint
                // trips below.
                const QPointF exact = t.toDevice(w.x(), w.y());
                EXPECT_NEAR(exact.x(), x, 1e-6);
                EXPECT_NEAR(exact.y(), y, 1e-6);
                const MapPoint world = t.toWorld(MapPoint{x, y});
                // With the window 100..110 x 100..105 on 800 x 600, a unit covers min(735/10,
                // 575/5) = 73.5 pixels, so many pixels share one world point and the pixel trip
                // could be off by dozens of pixels.
                if (pixelsFinerThanUnits) {
                    const MapPoint again = t.toWorld(t.toDevice(world));
                    EXPECT_LE(std::abs(again.x - world.x), 1) << x << "," << y;
                    EXPECT_LE(std::abs(again.y - world.y), 1) << x << "," << y;
                } else {
                    const MapPoint back = t.toDevice(world);
                    EXPECT_LE(std::abs(back.x - x), 1) << x << "," << y;
                    EXPECT_LE(std::abs(back.y - y), 1) << x << "," << y;
                }
            }
        }
    }
}

TEST(MapTransform, NorthingGrowsUpwards) {
    const MapTransform t(VIEW_MODE_MAP, client(800, 600), window(0, 0, 10000, 10000));
    EXPECT_LT(t.toDevice(5000.0, 9000.0).y(), t.toDevice(5000.0, 1000.0).y());
    EXPECT_LT(t.toDevice(1000.0, 5000.0).x(), t.toDevice(9000.0, 5000.0).x());
}

// The window's centre lands on the map area's centre and the tighter direction fills the map area.
void expectCentred(const MapTransform& t, const MapRect& w, bool tall) {
    const MapRect& a = t.mapArea();
    const QPointF centre = t.toDevice((w.left + w.right) / 2.0, (w.top + w.bottom) / 2.0);
    EXPECT_NEAR(centre.x(), (a.left + a.right) / 2.0, 0.5);
    EXPECT_NEAR(centre.y(), (a.top + a.bottom) / 2.0, 0.5);
    // Equal scales on both axes are what leaves slack in one direction, and tall says which one. A
    // tall window touches the top and bottom edges and stays strictly inside left and right; a
    // wide one does the opposite.
    EXPECT_DOUBLE_EQ(t.pixelsPerUnitX(), t.pixelsPerUnitY());
    const QPointF sw = t.toDevice(w.left, w.bottom);
    const QPointF ne = t.toDevice(w.right, w.top);
    if (tall) {
        EXPECT_NEAR(sw.y(), a.bottom, 1e-6);
        EXPECT_NEAR(ne.y(), a.top, 1e-6);
        EXPECT_GT(sw.x(), a.left);
        EXPECT_LT(ne.x(), a.right);
    } else {
        EXPECT_NEAR(sw.x(), a.left, 1e-6);
        EXPECT_NEAR(ne.x(), a.right, 1e-6);
        EXPECT_LT(sw.y(), a.bottom);
        EXPECT_GT(ne.y(), a.top);
    }
}

TEST(MapTransform, CentresTallAndWideWindows) {
    const MapRect tall = window(1000000, 2000000, 1100000, 2900000);
    const MapRect wide = window(1000000, 2000000, 1900000, 2100000);
    expectCentred(MapTransform(VIEW_MODE_MAP, client(800, 600), tall), tall, true);
    expectCentred(MapTransform(VIEW_MODE_MAP, client(300, 1200), tall), tall, true);
    expectCentred(MapTransform(VIEW_MODE_MAP, client(800, 600), wide), wide, false);
    expectCentred(MapTransform(VIEW_MODE_MAP, client(2000, 300), wide), wide, false);
}

TEST(MapTransform, ZoomBeyondOneUnitPerPixelStaysCentred) {
    // Windows from a few hundred units down to one unit across 735 x 575 pixels.
    for (int size : {100, 20, 3, 1}) {
        SCOPED_TRACE(size);
        // At size 1 the tall window is 1 x 2 units, which gives 575/2 = 287.5 pixels a unit. At
        // size 100 it is still 575/200 = 2.875, so the scale stays above 1 for every size.
        const MapRect tall = window(123456, 654321, 123456 + size, 654321 + 2 * size);
        const MapRect wide = window(123456, 654321, 123456 + 3 * size, 654321 + size);
        const MapTransform tt(VIEW_MODE_MAP, client(800, 600), tall);
        const MapTransform tw(VIEW_MODE_MAP, client(800, 600), wide);
        expectCentred(tt, tall, true);
        expectCentred(tw, wide, false);
        EXPECT_GT(tt.pixelsPerUnitX(), 1.0);
        // A one-pixel mouse step moves less than one unit, and back again.
        const MapPoint p = tt.toWorld(MapPoint{400, 300});
        // Exact equality can be asked for here because a unit covers several pixels, so rounding
        // to a whole pixel moves the point by only a fraction of a unit.
        EXPECT_EQ(tt.toWorld(tt.toDevice(p)), p);
    }
}

TEST(MapTransform, IsotropicScaleComesFromTheTighterDirection) {
    // 10,000 units wide and high into 735 x 575 pixels: the height limits.
    const MapTransform t(VIEW_MODE_MAP, client(800, 600), window(0, 0, 10000, 10000));
    EXPECT_DOUBLE_EQ(t.pixelsPerUnitX(), 575.0 / 10000.0);
    EXPECT_DOUBLE_EQ(t.pixelsPerUnitY(), 575.0 / 10000.0);
    EXPECT_DOUBLE_EQ(t.unitsForPixels(575), 10000.0);
}

TEST(MapTransform, ElevationAndSpreadFillTheMapAreaOnEachAxis) {
    for (int mode : {VIEW_MODE_ELEVATION, VIEW_MODE_SPREAD}) {
        const MapRect w = window(1000, -300, 5000, 1700);
        const MapTransform t(mode, client(1000, 500), w);
        const MapRect& a = t.mapArea();
        EXPECT_EQ(t.toDevice(MapPoint{w.left, w.bottom}), (MapPoint{a.left, a.bottom}));
        EXPECT_EQ(t.toDevice(MapPoint{w.right, w.top}), (MapPoint{a.right, a.top}));
        EXPECT_DOUBLE_EQ(t.pixelsPerUnitX(), 935.0 / 4000.0);
        EXPECT_DOUBLE_EQ(t.pixelsPerUnitY(), 475.0 / 2000.0);
    }
}

TEST(MapTransform, MapAreaInWorldUnitsIsNormalised) {
    const MapRect w = window(0, 0, 10000, 10000);
    const MapTransform t(VIEW_MODE_MAP, client(800, 600), w);
    const MapRect a = t.mapAreaWorld();
    // Top is the southern edge, bottom the northern edge; the height fits exactly.
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.bottom, 10000);
    // The scale is 0.0575, so 735 pixels span about 12783 units. The extra 2783 fall half on each
    // side, which puts the edges near -1391 and 11391.
    EXPECT_LT(a.left, 0);
    EXPECT_GT(a.right, 10000);
    EXPECT_NEAR((a.left + a.right) / 2.0, 5000.0, 1.0);
}

TEST(MapTransform, ClientSmallerThanTheAxisBandsStaysFinite) {
    // 20 is less than the 25 of the bottom band and 30 less than the 65 of the left one, so plain
    // subtraction would give a negative area; 65 x 25 leaves exactly zero. The scale must still be
    // positive, because the way back to the world needs its inverse.
    for (const MapRect& c : {client(800, 20), client(30, 600), client(0, 0), client(65, 25)}) {
        SCOPED_TRACE(testing::Message() << c.right << "x" << c.bottom);
        const MapTransform t(VIEW_MODE_MAP, c, window(1000, 1000, 5000, 3000));
        EXPECT_TRUE(std::isfinite(t.pixelsPerUnitX()));
        EXPECT_GT(t.pixelsPerUnitX(), 0.0);
        const QPointF d = t.toDevice(3000.0, 2000.0);
        EXPECT_TRUE(std::isfinite(d.x()) && std::isfinite(d.y()));
        const QPointF w = t.toWorld(QPointF(10, 10));
        EXPECT_TRUE(std::isfinite(w.x()) && std::isfinite(w.y()));
        // The number of axis values grows with the world range in the area, so a scale near zero
        // would make these lists run away.
        const MapAxes axes = MapAxes::Compute(t, 100);
        EXPECT_LT(axes.m_eastings.size(), 1000u);
        EXPECT_LT(axes.m_northings.size(), 1000u);
    }
}

TEST(MapTransform, DegenerateWindowStaysFinite) {
    const MapTransform t(VIEW_MODE_MAP, client(800, 600), window(5000, 7000, 5000, 7000));
    EXPECT_TRUE(std::isfinite(t.pixelsPerUnitX()));
    EXPECT_EQ(t.toDevice(MapPoint{5000, 7000}).y, 575);
}

TEST(ViewStateTransform, FitsTheEmptyZoomWindowOnce) {
    ViewState s;
    s.m_viewMode = VIEW_MODE_MAP;
    s.m_minEasting = 1000;
    s.m_maxEasting = 3000;
    s.m_minNorthing = 5000;
    s.m_maxNorthing = 9000;
    bool derived = false;
    // The window starts out null, so this call fits it and reports that through derived. The
    // result is kept in the state, and the second call uses it as it stands; otherwise a window
    // chosen by zooming would be lost at the next call.
    MapTransform t = s.PrepareTransform(client(800, 600), &derived);
    EXPECT_TRUE(derived);
    EXPECT_EQ(s.m_zoomWindow, (MapRect{900, 9200, 3100, 4800}));
    EXPECT_EQ(t.zoomWindow(), s.m_zoomWindow);
    t = s.PrepareTransform(client(800, 600), &derived);
    EXPECT_FALSE(derived);

    // With nothing shown the window is not touched.
    ViewState none;
    none.PrepareTransform(client(800, 600), &derived);
    EXPECT_FALSE(derived);
    EXPECT_TRUE(none.m_zoomWindow.isNull());
}

} // namespace
