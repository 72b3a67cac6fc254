/*
 * Paints small hand-built maps with MapPainter and checks what comes out in three ways: the colour
 * of chosen pixels, the labels and ticks handed to a recording sink, and the counters that the
 * paint leaves in ViewState. A test fills the lists and switches of the fixture's state, calls
 * render(), and then reads the image, the sink and the state. render() empties the sink and
 * rebuilds the transform from the current zoom window, so its results describe the latest paint.
 * Most pixel tests first set the font size to 0, so that no text covers a sampled point. Lists
 * refer to one another by index or id, so a test that starts afresh clears lines and points
 * together.
 */
#include "mapview/MapPainter.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace mapview;
using platform::ColorRef;
using platform::Rgb;

// Records every label and tick of a paint.
class RecordingSink : public MapPaintSink {
public:
    void label(const MapLabel& l) override { labels.push_back(l); }
    void tick(const MapTick& t) override { ticks.push_back(t); }

    // Returns copies in the order in which they were reported. Tests compare whole lists, so that
    // order is part of what they check, and the copies stay valid after the next render() has
    // emptied the sink.
    std::vector<MapLabel> of(MapLabelKind kind) const {
        std::vector<MapLabel> out;
        std::copy_if(labels.begin(), labels.end(), std::back_inserter(out),
                     [&](const MapLabel& l) { return l.kind == kind; });
        return out;
    }
    // Goes through of(), so the texts keep the paint order too. The loop runs over a temporary
    // vector, which the range-based for keeps alive until it ends.
    std::vector<QString> texts(MapLabelKind kind) const {
        std::vector<QString> out;
        for (const MapLabel& l : of(kind))
            out.push_back(l.text);
        return out;
    }
    int tickCount(MapTickKind kind) const {
        return int(
            std::count_if(ticks.begin(), ticks.end(), [&](const MapTick& t) { return t.kind == kind; }));
    }
    void clear() {
        labels.clear();
        ticks.clear();
    }

    std::vector<MapLabel> labels;
    std::vector<MapTick> ticks;
};

// Builds the colour channel by channel in Qt's own form. qRgb() sets alpha to 255, which is also
// what QImage::pixel() reports for a format without alpha, so the two values can be compared
// whole.
QRgb argb(ColorRef c) {
    return qRgb(platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c));
}

// Distinct colours, so that every pixel tells which object painted it.
constexpr ColorRef kBackground = Rgb(0, 0, 0);
constexpr ColorRef kAxis = Rgb(200, 200, 200);
constexpr ColorRef kAxisText = Rgb(10, 10, 10);
constexpr ColorRef kCdp = Rgb(255, 255, 0);
constexpr ColorRef kInFrame = Rgb(0, 255, 255);
constexpr ColorRef kRegional = Rgb(255, 0, 0);
constexpr ColorRef kSelected = Rgb(255, 255, 255);
constexpr ColorRef kPermit = Rgb(0, 200, 0);
// Object colours must differ from (255, 0, 255), the fill that render() lays down first. A colour
// equal to it could not be told from a pixel that was not painted.
constexpr ColorRef kBorder = Rgb(200, 0, 200);
constexpr ColorRef kMarked = Rgb(255, 128, 0);
constexpr ColorRef kFrame = Rgb(0, 0, 255);
constexpr ColorRef kGrid = Rgb(90, 90, 90);
constexpr ColorRef kRivers = Rgb(0, 100, 255);
constexpr ColorRef kWells = Rgb(240, 240, 240);
constexpr ColorRef kUpholes = Rgb(100, 50, 0);
constexpr ColorRef kReceivers = Rgb(0, 128, 0);

// A map of 4000 x 3000 stored units (40 x 30 m) on a 400 x 300 pixel map area: ten units a pixel, world
// (e, n) at pixel (65 + e / 10, 300 - n / 10).
class MapPainterTest : public ::testing::Test {
protected:
    // The map area of 400 x 300 pixels plus the axis bands: 65 columns on the left (65 + 400 =
    // 465) and 25 rows at the bottom (300 + 25 = 325). pixelOf() relies on the same 65 and 300.
    static constexpr int kWidth = 465;
    static constexpr int kHeight = 325;

    // The painter is built before any colour is set, yet it paints with the colours set below and
    // with those that single tests add later. It must therefore go on reading m_colors and not a
    // snapshot taken here.
    MapPainterTest() : m_painter(m_colors) {
        m_state.ResetDisplayLists();
        m_state.m_viewMode = VIEW_MODE_MAP;
        // Left, top, right, bottom, with the larger northing as the top because northings grow
        // upwards while pixel rows grow downwards. m_frame has the smaller northing second
        // instead, so the two rectangles are not interchangeable.
        m_state.m_zoomWindow = MapRect{0, 3000, 4000, 0};
        m_colors.setColor(MapColor::Background, kBackground);
        m_colors.setColor(MapColor::Axis, kAxis);
        m_colors.setColor(MapColor::AxisText, kAxisText);
        m_colors.setColor(MapColor::CdpLines, kCdp);
        m_colors.setColor(MapColor::CdpLinesInFrame, kInFrame);
        m_colors.setColor(MapColor::Regional, kRegional);
        m_colors.setColor(MapColor::Selected, kSelected);
        m_colors.setColor(MapColor::Permits, kPermit);
        m_colors.setColor(MapColor::Border, kBorder);
        m_colors.setColor(MapColor::MarkedPoint, kMarked);
        m_colors.setColor(MapColor::Frame, kFrame);
        m_colors.setColor(MapColor::Grid, kGrid);
        m_colors.setColor(MapColor::Rivers, kRivers);
        m_colors.setColor(MapColor::Wells, kWells);
        m_colors.setColor(MapColor::Upholes, kUpholes);
        m_colors.setColor(MapColor::ReceiverPoints, kReceivers);
        // The sink is handed over by address, so one registration serves each later draw,
        // including the draws that a test makes without render().
        m_painter.setSink(&m_sink);
    }

    // Holds for the fixture's default zoom window only; a test with another window has to work out
    // its own pixels. Integer division drops the remainder: (2000, 1500) gives pixel (265, 150),
    // and so does (2009, 1509) in its column, while its row stays 150 as well.
    static QPoint pixelOf(int easting, int northing) {
        return QPoint(65 + easting / 10, 300 - northing / 10);
    }

    // Made anew at each call, so a test can change m_zoomWindow or m_viewMode between two paints
    // and have the next one follow it.
    MapTransform transform() const {
        return MapTransform(m_state.m_viewMode, MapRect{0, 0, kWidth, kHeight}, m_state.m_zoomWindow);
    }

    // Paints the current state once on a fresh image. The draw also writes to m_state: counters
    // such as m_cdpPointCount and derived sizes such as m_pointPixels are to be read after this
    // call, not before it.
    QImage render() {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        // A colour that no object uses, so an area the painter leaves out shows up as magenta
        // instead of passing for background.
        image.fill(Qt::magenta);
        // Without this the labels and ticks of earlier paints would add up, and tests that render
        // several times would count them twice.
        m_sink.clear();
        QPainter painter(&image);
        m_painter.draw(painter, transform(), m_state);
        return image;
    }

    QRgb at(const QImage& image, int easting, int northing) const {
        const QPoint p = pixelOf(easting, northing);
        return image.pixel(p);
    }

    // Returns the index in vP2D, which lines refer to, and not the id. The id is one higher
    // because it is taken from the size before the push: the first project has index 0 and id 1.
    int addProject(const QString& name) {
        MapProject2D p;
        p.project = name;
        p.project_id = RowId(m_state.vP2D.size() + 1);
        m_state.vP2D.push_back(p);
        return int(m_state.vP2D.size()) - 1;
    }

    // A processed line through the given (cdp, easting, northing) points.
    int addLine(const QString& name, int project, int type, const std::vector<std::array<int, 3>>& points) {
        // The line is stored before its points because they carry its index in vL. Its points go
        // to the end of vC in one block and in the order given, and they repeat the line's type.
        MapLine2D l;
        l.linename = name;
        l.line_id = RowId(m_state.vL.size() + 1);
        l.vP2D_index = project;
        l.type = type;
        m_state.vL.push_back(l);
        const int index = int(m_state.vL.size()) - 1;
        for (const auto& p : points) {
            MapCdpPoint c;
            c.vL_index = index;
            c.cdpnumber = p[0];
            c.type = type;
            c.easting = p[1];
            c.northing = p[2];
            m_state.vC.push_back(c);
        }
        return index;
    }

    // CDP first..last every 100 units from (e0, n0) in the direction (de, dn) per CDP.
    int addStraightLine(const QString& name, int project, int type, int first, int last, int e0, int n0,
                        int de, int dn) {
        // Both ends are included, and (de, dn) is the step from one CDP to the next. First 3, last
        // 12, e0 500 and de 100 give ten points at eastings 500 to 1400. A last below first gives
        // a line without points.
        std::vector<std::array<int, 3>> points;
        for (int c = first; c <= last; ++c)
            points.push_back({c, e0 + (c - first) * de, n0 + (c - first) * dn});
        return addLine(name, project, type, points);
    }

    // A font size of 0 leads to a label height of 0, which drops the labels of map objects. Axis
    // labels are still reported to the sink, and ticks, symbols and lines are painted as before.
    void labelsOff() { m_state.m_fontSize = 0; }

    // Members are built in the order of declaration, and m_painter takes m_colors in its
    // constructor, so m_colors has to stay above it.
    MapColors m_colors;
    MapPainter m_painter;
    ViewState m_state;
    RecordingSink m_sink;
};

// ----- pixels

TEST_F(MapPainterTest, EmptyViewIsWhite) {
    m_state.m_viewMode = VIEW_MODE_NONE;
    // The view is given a line that would be painted in map mode, so the white image and the zero
    // count come from the view mode and not from a lack of data.
    addStraightLine("L1", addProject("P"), LINE_TYPE_NORMAL, 1, 10, 500, 500, 100, 0);
    const QImage image = render();
    // Samples a seventh of the columns and rows. ASSERT stops at the first wrong pixel, where
    // EXPECT would report thousands of them.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    EXPECT_TRUE(m_sink.labels.empty());
    EXPECT_EQ(m_state.m_cdpPointCount, 0);
}

TEST_F(MapPainterTest, MapAreaTakesTheBackgroundAndTheBandsTheAxisColours) {
    labelsOff();
    const QImage image = render();
    EXPECT_EQ(image.pixel(200, 150), argb(kBackground));
    EXPECT_EQ(image.pixel(kWidth - 1, 0), argb(kBackground));
    // Axis bands: filled in the axis colour, outlined in the axis text colour.
    EXPECT_EQ(image.pixel(20, 150), argb(kAxis));
    // The left band covers columns 0 to 64 and the bottom band rows 300 to 324. These four samples
    // lie on outlines: the two sides of the left band, the top row of the bottom band and its
    // right-hand end.
    EXPECT_EQ(image.pixel(0, 150), argb(kAxisText));
    EXPECT_EQ(image.pixel(64, 150), argb(kAxisText));
    EXPECT_EQ(image.pixel(300, kHeight - 25), argb(kAxisText));
    EXPECT_EQ(image.pixel(kWidth - 1, kHeight - 10), argb(kAxisText));
    // One pixel in from the right edge and two up from the bottom edge, so just inside the
    // outline, where the fill must show again.
    EXPECT_EQ(image.pixel(kWidth - 2, kHeight - 3), argb(kAxis));
    // No magenta survives anywhere on the client area.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 255)) << x << "," << y;
}

TEST_F(MapPainterTest, AxisTicksStepByTheWidthAndTheGridCrossesTheMap) {
    labelsOff();
    m_state.m_showGrid = 1;
    const QImage image = render();
    // 4000 units wide: ticks every 400 units (4 m) from 0, ten of them; northings with the same step.
    EXPECT_EQ(m_sink.tickCount(MapTickKind::AxisEasting), 10);
    // Northings 0, 400 and so on up to 2800 make eight. The step comes from the width of 4000 even
    // though the height is 3000; the eastings end at 3600, so the right edge at 4000 has no tick.
    EXPECT_EQ(m_sink.tickCount(MapTickKind::AxisNorthing), 8);
    const std::vector<QString> labels = m_sink.texts(MapLabelKind::AxisLabel);
    ASSERT_FALSE(labels.empty());
    // Labels are in metres and positions in stored units of a centimetre: the second tick, at 400
    // units, reads 4.
    EXPECT_EQ(labels[0], QStringLiteral("0"));
    EXPECT_EQ(labels[1], QStringLiteral("4"));
    // Tick below the map at easting 800, grid lines over the map at easting 800 and northing 1200.
    EXPECT_EQ(image.pixel(65 + 80, 302), argb(kAxisText));
    EXPECT_EQ(at(image, 800, 2000), argb(kGrid));
    // Easting 2010 is one pixel to the right of the grid line at 2000, so only the line at
    // northing 1200 can colour this pixel. The next check, one pixel higher, shows that the grid
    // line is a single pixel thick there.
    EXPECT_EQ(at(image, 2010, 1200), argb(kGrid));
    EXPECT_EQ(at(image, 2010, 1210), argb(kBackground));

    m_state.m_showGrid = 0;
    const QImage plain = render();
    EXPECT_EQ(at(plain, 800, 2000), argb(kBackground));
}

TEST_F(MapPainterTest, CdpLineLiesOverThePermitAndTheBorder) {
    labelsOff();
    addStraightLine("L1", addProject("P"), LINE_TYPE_NORMAL, 1, 31, 500, 1500, 100, 0);
    // A permit outline and a border, both crossing the line at easting 2000.
    MapPermit permit;
    permit.permit = "T1";
    // The points below are tied to the permit by this id and not by its place in the list, which
    // is 0.
    permit.permit_id = 77;
    m_state.m_permits.push_back(permit);
    for (const auto& p : {std::array<int, 2>{2000, 500}, {2000, 2500}, {3000, 2500}})
        m_state.m_permitPoints.push_back(MapPermitPoint{77, p[0], p[1]});
    m_state.m_showPermits = 1;
    // Idents 10, 11 and 12 run on, so the points join into one diagonal from (1000, 2000) through
    // (2000, 1000) to (3000, 0). It meets the CDP line, which has northing 1500, at easting 1500,
    // and it passes through the two points sampled for kBorder.
    for (int k = 0; k < 3; ++k)
        m_state.m_borderPoints.push_back(MapOutlinePoint{10 + k, 1, 1000 + 1000 * k, 2000 - 1000 * k});
    m_state.m_showBorder = 1;

    const QImage image = render();
    EXPECT_EQ(at(image, 2000, 1500), argb(kCdp));   // the crossing: the line on top
    EXPECT_EQ(at(image, 2000, 800), argb(kPermit)); // the permit elsewhere
    EXPECT_EQ(at(image, 2500, 2500), argb(kPermit));
    EXPECT_EQ(at(image, 1500, 1500), argb(kCdp)); // the border crosses the line here
    EXPECT_EQ(at(image, 1200, 1800), argb(kBorder));
    EXPECT_EQ(at(image, 2600, 400), argb(kBorder));
    EXPECT_EQ(m_state.m_drawnPermits, 1);
    EXPECT_EQ(m_state.m_drawn2DLines, 1);
    EXPECT_EQ(m_state.m_cdpPointCount, 31);
    EXPECT_EQ(m_state.m_cdpLineCount, 1);
}

TEST_F(MapPainterTest, BorderPointsWithoutConsecutiveIdentsAreNotJoined) {
    labelsOff();
    m_state.m_showBorder = 1;
    // The three points share the second field and lie on one level, so the idents alone decide: 1
    // and 2 are joined, 2 and 5 are not. The samples are the midpoints of the two stretches.
    m_state.m_borderPoints.push_back(MapOutlinePoint{1, 0, 500, 1000});
    m_state.m_borderPoints.push_back(MapOutlinePoint{2, 0, 1500, 1000});
    m_state.m_borderPoints.push_back(MapOutlinePoint{5, 0, 2500, 1000});
    const QImage image = render();
    EXPECT_EQ(at(image, 1000, 1000), argb(kBorder));
    EXPECT_EQ(at(image, 2000, 1000), argb(kBackground));
}

TEST_F(MapPainterTest, RiversBreakWhereTheirIntervalChanges) {
    labelsOff();
    m_state.m_showRivers = 1;
    // Idents run from 1 to 4 without a gap, so they would allow one unbroken river. The break
    // between eastings 1500 and 2500 comes from the second field, which changes there from 4 to 9.
    m_state.m_riverPoints.push_back(MapOutlinePoint{1, 4, 500, 2000});
    m_state.m_riverPoints.push_back(MapOutlinePoint{2, 4, 1500, 2000});
    m_state.m_riverPoints.push_back(MapOutlinePoint{3, 9, 2500, 2000});
    m_state.m_riverPoints.push_back(MapOutlinePoint{4, 9, 3500, 2000});
    const QImage image = render();
    EXPECT_EQ(at(image, 1000, 2000), argb(kRivers));
    EXPECT_EQ(at(image, 2000, 2000), argb(kBackground));
    EXPECT_EQ(at(image, 3000, 2000), argb(kRivers));
}

TEST_F(MapPainterTest, MarkedPointIsDrawnOnTopOfEverything) {
    labelsOff();
    addStraightLine("L1", addProject("P"), LINE_TYPE_NORMAL, 1, 31, 500, 1500, 100, 0);
    // The point lies on a CDP of the line and on the grid line at easting 2000, so three objects
    // compete for this pixel.
    m_state.m_markedPoint = MapPoint{2000, 1500};
    m_state.m_showGrid = 1;
    const QImage image = render();
    // Point size 25: symbols of 2 pixels, the marked point a circle of 6.
    EXPECT_EQ(at(image, 2000, 1500), argb(kMarked));
    // Easting 2060 is six pixels from the centre and still within the circle, as is northing 1560
    // above it. Easting 2100, ten pixels away, is outside, and the line shows again.
    EXPECT_EQ(at(image, 2060, 1500), argb(kMarked));
    EXPECT_EQ(at(image, 2000, 1560), argb(kMarked));
    EXPECT_EQ(at(image, 2100, 1500), argb(kCdp));
    // 25 units at ten a pixel are 2.5, and the fraction is dropped. In the same way a size of 5
    // gives 0 pixels and a size of 50 gives 5 in the tests below.
    EXPECT_EQ(m_state.m_pointPixels, 2);
}

TEST_F(MapPainterTest, LineTypesTakeTheirColours) {
    labelsOff();
    struct Case {
        int type;
        ColorRef color;
    };
    const Case cases[] = {{LINE_TYPE_NORMAL, kCdp},
                          {LINE_TYPE_IN_FRAME, kInFrame},
                          {LINE_TYPE_REGIONAL, kRegional},
                          {LINE_TYPE_SELECTED, kSelected}};
    const int project = addProject("P");
    int row = 0;
    // The lines lie one above the other at northings 500, 1100, 1700 and 2300, 60 pixels apart, so
    // no symbol of one reaches another.
    for (const Case& c : cases)
        addStraightLine(QStringLiteral("L%1").arg(c.type), project, c.type, 1, 21, 1000, 500 + 600 * row++,
                        100, 0);
    const QImage image = render();
    // Starts again from the first row, so that the second loop finds the same northings as the
    // first.
    row = 0;
    for (const Case& c : cases) {
        const int n = 500 + 600 * row++;
        EXPECT_EQ(at(image, 1000, n), argb(c.color)) << "type " << c.type;
        // Halfway between the CDPs at 1500 and 1600 and five pixels from both, beyond their
        // symbols of two pixels. This tests the segment, while the samples around it test the
        // first and last CDP.
        EXPECT_EQ(at(image, 1550, n), argb(c.color)) << "type " << c.type;
        EXPECT_EQ(at(image, 3000, n), argb(c.color)) << "type " << c.type;
    }
    EXPECT_EQ(m_state.m_cdpLineCount, 4);
    EXPECT_EQ(m_state.m_cdpPointCount, 4 * 21);
}

TEST_F(MapPainterTest, UnknownTypeKeepsTheColourInUse) {
    labelsOff();
    const int project = addProject("P");
    // This line has to come first. Type 9 sets no colour of its own, so line B is painted in
    // whatever colour was in use before it, here the regional one.
    addStraightLine("A", project, LINE_TYPE_REGIONAL, 1, 5, 500, 1000, 100, 0);
    addStraightLine("B", project, 9, 1, 5, 500, 2000, 100, 0);
    const QImage image = render();
    EXPECT_EQ(at(image, 700, 2000), argb(kRegional));
}

TEST_F(MapPainterTest, PointSizeZeroPaintsSinglePixelsInTheCdpColour) {
    labelsOff();
    m_state.m_pointSize = 5; // a point of 0 pixels
    // Three CDPs at eastings 1000, 2000 and 3000 leave 100 pixels of plain segment between
    // neighbours, so segment and point can be sampled apart.
    addStraightLine("S", addProject("P"), LINE_TYPE_SELECTED, 1, 3, 1000, 1000, 1000, 0);
    const QImage image = render();
    EXPECT_EQ(m_state.m_pointPixels, 0);
    EXPECT_EQ(at(image, 1500, 1000), argb(kSelected)); // the segments in the line's colour
    EXPECT_EQ(at(image, 3000, 1000), argb(kCdp));      // the last point: its pixel
    // One pixel above the first CDP. A symbol with any extent would cover it, so the background
    // here shows that the point is a single pixel.
    EXPECT_EQ(at(image, 1000, 1010), argb(kBackground));
}

TEST_F(MapPainterTest, DrawFlagOffDrawsNothing) {
    labelsOff();
    const int p1 = addProject("P1");
    const int p2 = addProject("P2");
    const int hidden = addStraightLine("HIDDEN", p1, LINE_TYPE_NORMAL, 1, 21, 500, 1000, 100, 0);
    addStraightLine("IN_HIDDEN_PROJECT", p2, LINE_TYPE_NORMAL, 1, 21, 500, 2000, 100, 0);
    // Two ways of hiding are tested side by side: a line with its own flag off in a visible
    // project, and a visible line in a project whose flag is off. Neither may be painted or
    // counted.
    m_state.vL[std::size_t(hidden)].draw = 0;
    m_state.vP2D[std::size_t(p2)].draw = 0;
    MapWell well;
    well.well = "W";
    well.easting = 3000;
    well.northing = 500;
    well.draw = 0;
    m_state.m_wells.push_back(well);
    // The show switches are on for wells and upholes, so that their own draw flags are what keeps
    // them off the map.
    m_state.m_showWells = 1;
    MapUphole uphole;
    uphole.uphole = "U";
    uphole.easting = 3500;
    uphole.northing = 500;
    uphole.draw = 0;
    m_state.m_upholes.push_back(uphole);
    m_state.m_showUpholes = 1;

    const QImage image = render();
    // The step equals the CDP spacing, so the loop looks at the position of all 21 CDPs on both
    // lines.
    for (int e = 500; e <= 2500; e += 100) {
        EXPECT_EQ(at(image, e, 1000), argb(kBackground));
        EXPECT_EQ(at(image, e, 2000), argb(kBackground));
    }
    EXPECT_EQ(at(image, 3000, 500), argb(kBackground));
    EXPECT_EQ(at(image, 3500, 500), argb(kBackground));
    EXPECT_EQ(m_state.m_drawn2DLines, 0);
    EXPECT_EQ(m_state.m_cdpPointCount, 0);
    EXPECT_EQ(m_state.m_cdpLineCount, 0);
    EXPECT_EQ(m_state.m_drawnWells, 0);
    EXPECT_EQ(m_state.m_drawnUpholes, 0);
}

TEST_F(MapPainterTest, SwitchedOffKindsDrawNothing) {
    labelsOff();
    MapWell well;
    well.well = "W";
    well.easting = 1000;
    well.northing = 1000;
    m_state.m_wells.push_back(well);
    MapUphole uphole;
    uphole.uphole = "U";
    uphole.easting = 2000;
    uphole.northing = 1000;
    m_state.m_upholes.push_back(uphole);
    m_state.m_borderPoints.push_back(MapOutlinePoint{1, 0, 500, 2000});
    m_state.m_borderPoints.push_back(MapOutlinePoint{2, 0, 3500, 2000});
    // The first paint takes the show switches as the fixture leaves them. The second one uses the
    // same objects with the switches on, which proves that they were there to be painted.
    const QImage off = render();
    EXPECT_EQ(at(off, 1000, 1000), argb(kBackground));
    EXPECT_EQ(at(off, 2000, 1000), argb(kBackground));
    EXPECT_EQ(at(off, 2000, 2000), argb(kBackground));

    m_state.m_showWells = m_state.m_showUpholes = m_state.m_showBorder = 1;
    const QImage on = render();
    EXPECT_EQ(at(on, 1000, 1000), argb(kWells));
    EXPECT_EQ(at(on, 2000, 1000), argb(kUpholes));
    EXPECT_EQ(at(on, 2000, 2000), argb(kBorder));
    EXPECT_EQ(m_state.m_drawnWells, 1);
    EXPECT_EQ(m_state.m_drawnUpholes, 1);
}

TEST_F(MapPainterTest, EmptyCdpListDrawsNoLineEvenWithLines) {
    labelsOff();
    MapLine2D line;
    line.linename = "NO_POINTS";
    m_state.vL.push_back(line);
    addProject("P");
    // A leftover value that the paint must overwrite. Starting from 0 the test would also pass if
    // the counter were left untouched when there are no points.
    m_state.m_cdpPointCount = 5;
    const QImage image = render();
    EXPECT_EQ(m_state.m_drawn2DLines, 0);
    EXPECT_EQ(m_state.m_cdpLineCount, 0);
    EXPECT_EQ(m_state.m_cdpPointCount, 0);
    EXPECT_EQ(image.pixel(200, 150), argb(kBackground));
    EXPECT_TRUE(m_sink.of(MapLabelKind::CdpLineName).empty());
}

TEST_F(MapPainterTest, FrameIsOutlinedInItsColour) {
    labelsOff();
    m_state.m_frame = MapRect{1000, 1000, 3000, 2000}; // left, smallest northing, right, largest northing
    const QImage image = render();
    EXPECT_EQ(at(image, 1000, 1500), argb(kFrame));
    EXPECT_EQ(at(image, 3000, 1500), argb(kFrame));
    EXPECT_EQ(at(image, 2000, 2000), argb(kFrame));
    EXPECT_EQ(at(image, 2000, 1000), argb(kFrame));
    // The middle stays in the background colour, so the frame is an outline and is not filled.
    EXPECT_EQ(at(image, 2000, 1500), argb(kBackground));
}

TEST_F(MapPainterTest, AnyOtherDeviceGetsTheSameMap) {
    labelsOff();
    const int project = addProject("P");
    addStraightLine("L1", project, LINE_TYPE_REGIONAL, 1, 31, 500, 1500, 100, 0);
    m_state.m_markedPoint = MapPoint{2000, 1500};
    const QImage direct = render();

    // Not filled beforehand, so the compared pixels have to come from the paint itself.
    QImage other(kWidth, kHeight, QImage::Format_RGB888);
    {
        // The inner scope ends the painter before the pixels are read. Qt does not allow a paint
        // device to be destroyed or replaced while a painter is active on it.
        QPainter painter(&other);
        m_painter.draw(painter, transform(), m_state);
    }
    // One sample for each of four kinds of content: the line, the marked point, the map background
    // and the axis band.
    for (const QPoint p : {pixelOf(1000, 1500), pixelOf(2000, 1500), QPoint(200, 100), QPoint(20, 150)})
        EXPECT_EQ(other.pixel(p), direct.pixel(p)) << p.x() << "," << p.y();

    // QPixmap needs a running QGuiApplication, unlike QImage. Its pixel format depends on the
    // platform, so it is turned into an image before the colours are read.
    QPixmap pixmap(kWidth, kHeight);
    {
        QPainter painter(&pixmap);
        m_painter.draw(painter, transform(), m_state);
    }
    const QImage fromPixmap = pixmap.toImage();
    EXPECT_EQ(fromPixmap.pixel(pixelOf(1000, 1500)), argb(kRegional));
    EXPECT_EQ(fromPixmap.pixel(pixelOf(2000, 1500)), argb(kMarked));
}

TEST_F(MapPainterTest, LaterDrawnColourWinsOnASharedPixel) {
    labelsOff();
    const int project = addProject("P");
    addStraightLine("FIRST", project, LINE_TYPE_NORMAL, 1, 11, 1000, 1500, 100, 0);
    addStraightLine("SECOND", project, LINE_TYPE_SELECTED, 1, 11, 1000, 1500, 100, 0);
    EXPECT_EQ(at(render(), 1500, 1500), argb(kSelected));

    // Points hold indexes into vL, so both lists are cleared together. The same two lines are then
    // added the other way round, which shows that the order in the list decides and that a
    // selected line has no precedence.
    m_state.vC.clear();
    m_state.vL.clear();
    addStraightLine("SECOND", project, LINE_TYPE_SELECTED, 1, 11, 1000, 1500, 100, 0);
    addStraightLine("FIRST", project, LINE_TYPE_NORMAL, 1, 11, 1000, 1500, 100, 0);
    EXPECT_EQ(at(render(), 1500, 1500), argb(kCdp));
}

// ----- labels and counters through the sink

TEST_F(MapPainterTest, CdpNumbersAtTheEndsAndAtTheFrequency) {
    const int project = addProject("P");
    addStraightLine("A", project, LINE_TYPE_NORMAL, 1, 20, 500, 1000, 100, 0);
    addStraightLine("B", project, LINE_TYPE_NORMAL, 3, 12, 500, 2000, 100, 0);
    struct Case {
        int ends;
        int frequency;
        std::vector<QString> numbers;
    };
    // The frequency picks CDP numbers that are multiples of it and does not count from the start
    // of the line: line B begins at 3 and gets 5 and 10. With both settings on, 20 is an end and a
    // multiple of 5 but is written once. Numbers come line by line, in CDP order.
    const Case cases[] = {
        {1, 0, {" 1", " 20", " 3", " 12"}},
        {0, 5, {" 5", " 10", " 15", " 20", " 5", " 10"}},
        {1, 5, {" 1", " 5", " 10", " 15", " 20", " 3", " 5", " 10", " 12"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        m_state.m_annCdpLineEnds = c.ends;
        m_state.m_annCdpFrequency = c.frequency;
        render();
        EXPECT_EQ(m_sink.texts(MapLabelKind::CdpNumber), c.numbers) << c.ends << " " << c.frequency;
    }
    m_state.m_annCdpLineEnds = 1;
    m_state.m_annCdpFrequency = 0;
    m_state.m_annCdpLineNames = 1;
    render();
    EXPECT_EQ(m_sink.texts(MapLabelKind::CdpLineName), (std::vector<QString>{" A", " B"}));
    EXPECT_EQ(m_state.m_cdpLineCount, 2);
}

TEST_F(MapPainterTest, CdpNumberSitsBesideTheLineAndTurnsAcrossIt) {
    m_state.m_horizontalLabels = 0;
    // Leaves just the numbers at the two line ends, which this test does not switch on itself but
    // takes from the state's defaults.
    m_state.m_annCdpFrequency = 0;
    addStraightLine("EAST", addProject("P"), LINE_TYPE_NORMAL, 1, 10, 500, 1000, 100, 0);
    render();
    const std::vector<MapLabel> numbers = m_sink.of(MapLabelKind::CdpNumber);
    ASSERT_EQ(numbers.size(), 2u);
    // Label height 250, point size 25: 125 along the line, 2 x 25 + 250 / 5 across it to the left.
    EXPECT_EQ(numbers[0].world, QPointF(500 + 125, 1000 + 100));
    EXPECT_EQ(numbers[0].angle, -900);
    EXPECT_EQ(numbers[0].align, TEXT_ALIGN_BASELINE | TEXT_ALIGN_LEFT);
    EXPECT_EQ(numbers[0].height, 250);
    // The last number also reads along the direction of increasing index.
    EXPECT_EQ(numbers[1].world, QPointF(1400 + 125, 1000 + 100));
    EXPECT_EQ(numbers[1].angle, -900);
    EXPECT_EQ(numbers[1].color, kCdp);
}

TEST_F(MapPainterTest, LineNameTurnsAlongItsLine) {
    m_state.m_annCdpLineNames = 1;
    struct Case {
        int de;
        int dn;
        int tilted;
    };
    // The tilt is the line's direction, counted anticlockwise from east, with the sign reversed
    // and in tenths of a degree. A step of (100, 100) is 45 degrees and gives -450; due south is
    // -90 degrees and gives 900; due west gives -1800. With horizontal labels the angle is 0
    // whatever the direction.
    const Case cases[] = {{100, 0, 0}, {0, 100, -900}, {100, 100, -450}, {0, -100, 900}, {-100, 0, -1800}};
    const int project = addProject("P");
    for (const Case& c : cases) {
        for (const int horizontal : {0, 1}) {
            // Clears the line of the previous case, whose name would otherwise be reported as well
            // and break the check for a single label.
            m_state.vC.clear();
            m_state.vL.clear();
            addStraightLine("NAMED", project, LINE_TYPE_NORMAL, 1, 5, 2000, 1500, c.de, c.dn);
            m_state.m_horizontalLabels = horizontal;
            render();
            const std::vector<MapLabel> names = m_sink.of(MapLabelKind::CdpLineName);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].angle, horizontal ? 0 : c.tilted) << c.de << "," << c.dn;
            EXPECT_EQ(names[0].text, QStringLiteral(" NAMED"));
            // The anchor is the first CDP in all five directions, so the turn changes the angle
            // and the anchor stays where it is.
            EXPECT_EQ(names[0].world, QPointF(2000, 1500));
            EXPECT_EQ(names[0].align, TEXT_ALIGN_RIGHT | TEXT_ALIGN_TOP);
        }
    }
}

TEST_F(MapPainterTest, ProjectNamesAtTheMeanOfEachRun) {
    const int a = addProject("ALPHA");
    const int b = addProject("BETA");
    addStraightLine("A1", a, LINE_TYPE_NORMAL, 1, 3, 1000, 1000, 100, 0);
    addStraightLine("A2", a, LINE_TYPE_NORMAL, 1, 3, 1000, 2000, 100, 0);
    addStraightLine("B1", b, LINE_TYPE_NORMAL, 1, 5, 2000, 500, 0, 100);
    render();
    const std::vector<MapLabel> names = m_sink.of(MapLabelKind::ProjectName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].text, QStringLiteral("ALPHA"));
    // The mean over the points of both lines of ALPHA: eastings 1000, 1100 and 1200 give 1100, and
    // northings 1000 and 2000, three points each, give 1500. BETA has northings 500 to 900 and so
    // a mean of 700.
    EXPECT_EQ(names[0].world, QPointF(1100, 1500));
    EXPECT_EQ(names[0].align, TEXT_ALIGN_BOTTOM | TEXT_ALIGN_LEFT);
    EXPECT_EQ(names[1].text, QStringLiteral("BETA"));
    EXPECT_EQ(names[1].world, QPointF(2000, 700));

    m_state.m_annCdpProjectNames = 0;
    render();
    EXPECT_TRUE(m_sink.of(MapLabelKind::ProjectName).empty());
}

TEST_F(MapPainterTest, LabelHeightZeroSuppressesLabelsButKeepsTicks) {
    const int project = addProject("P");
    addStraightLine("L", project, LINE_TYPE_NORMAL, 1, 60, 500, 500, 50, 0);
    // A 2D acquired line with receivers every 100 units.
    MapSpsProject2D sp;
    sp.project = "SPS";
    m_state.vP2DSPS.push_back(sp);
    MapSpsLine2D al;
    al.line = "AL1";
    m_state.vAL.push_back(al);
    for (int k = 0; k < 10; ++k) {
        MapSpsPoint r;
        // Point numbers are stored in hundredths: 10000 stands for point 100. With ten receivers
        // from 100 to 109, a frequency of 5 finds numbers to label.
        r.pointNumber = (100 + k) * 100;
        r.easting = 500 + 100 * k;
        r.northing = 2500;
        m_state.vR2D.push_back(r);
    }
    m_state.m_show2DReceivers = 1;
    m_state.m_annReceivers2DFrequency = 5;
    // A 3D project with one inline crossing its outline twice.
    MapProject3D p3;
    p3.project = "GRID";
    p3.ilxl_step = 1;
    m_state.m_projects3D.push_back(p3);
    // The two records share number 7 and are the two ends of one inline from (2000, 1000) to
    // (3500, 1000). Two ends give the two labels and the two end ticks expected below.
    MapIlXlLine in1{0, 7, 0.0f, 1, 0, 2000, 1000, 0};
    MapIlXlLine in2{0, 7, 0.0f, 0, 0, 3500, 1000, 0};
    m_state.m_inlines.push_back(in1);
    m_state.m_inlines.push_back(in2);
    m_state.m_showInlines = 1;
    m_state.m_annInlineEnds = 1;

    render();
    EXPECT_FALSE(m_sink.of(MapLabelKind::CdpNumber).empty());
    EXPECT_FALSE(m_sink.of(MapLabelKind::ReceiverLabel).empty());
    EXPECT_EQ(m_sink.texts(MapLabelKind::TickLabel), (std::vector<QString>{"IL7  ", "IL7  "}));
    // Kept from the paint with labels, to be compared with the paint without them. The check for
    // exactly two end ticks further down rules out that both paints agree merely because neither
    // drew a tick.
    const int receiverTicks = m_sink.tickCount(MapTickKind::Receiver);
    const int endTicks = m_sink.tickCount(MapTickKind::LineEnd);

    m_state.m_fontSize = 0;
    render();
    EXPECT_EQ(m_state.m_labelHeight, 0);
    // Axis labels are the one kind that may remain, since they do not follow m_labelHeight.
    for (const MapLabel& l : m_sink.labels)
        EXPECT_EQ(l.kind, MapLabelKind::AxisLabel) << l.text.toStdString();
    EXPECT_EQ(m_sink.tickCount(MapTickKind::Receiver), receiverTicks);
    EXPECT_EQ(m_sink.tickCount(MapTickKind::LineEnd), endTicks);
    EXPECT_EQ(endTicks, 2);
    EXPECT_EQ(m_state.m_receiver2DCount, 10);
}

TEST_F(MapPainterTest, CountersAndLabelsAreUnchangedWhenPointsShareAPixel) {
    // 200 lines of 100 CDPs one unit apart: at ten units a pixel most CDPs share their pixel.
    const int project = addProject("P");
    for (int l = 0; l < 200; ++l)
        addStraightLine(QStringLiteral("L%1").arg(l), project, l % 4, 1, 100, 100 + l * 18, 200 + l * 13, 1,
                        1);
    // Labels follow the CDP numbers and not the pixels, so numbers 10, 20 and so on are reported
    // even where the symbol of their CDP is skipped.
    m_state.m_annCdpFrequency = 10;
    render();
    const int points = m_state.m_cdpPointCount;
    const int lines = m_state.m_cdpLineCount;
    // Axis labels are taken out because their number may change with the zoom window, while the
    // labels of the lines must not.
    const std::size_t labels = m_sink.labels.size() - m_sink.of(MapLabelKind::AxisLabel).size();
    EXPECT_EQ(points, 200 * 100);
    EXPECT_EQ(lines, 200);
    // A line of 100 CDPs spans 99 units in each direction, about ten pixels, so roughly ten CDPs
    // fall on one pixel. Skipping the repeats must save more symbols than are painted, or it
    // brings little.
    EXPECT_GT(m_painter.symbolsSkipped(), m_painter.symbolsPainted());

    // Zoomed far in, no two points share a pixel; what is counted and labelled stays the same.
    m_state.m_zoomWindow = MapRect{0, 60, 80, 0};
    render();
    EXPECT_EQ(m_state.m_cdpPointCount, points);
    EXPECT_EQ(m_state.m_cdpLineCount, lines);
    EXPECT_EQ(m_sink.labels.size() - m_sink.of(MapLabelKind::AxisLabel).size(), labels);
    // A line gets its two ends, 1 and 100, and the nine multiples from 10 to 90. The number 100 is
    // a multiple too but counts once, as an end.
    EXPECT_EQ(m_sink.of(MapLabelKind::CdpNumber).size(), std::size_t(200 * (2 + 9)));
}

TEST_F(MapPainterTest, ReceiverTicksAtLineEndsAndFrequency) {
    MapSpsProject2D sp;
    sp.project = "SPS";
    m_state.vP2DSPS.push_back(sp);
    for (int l = 0; l < 2; ++l) {
        MapSpsLine2D al;
        al.line = QStringLiteral("AL%1").arg(l + 1);
        m_state.vAL.push_back(al);
        for (int k = 0; k < 10; ++k) {
            MapSpsPoint r;
            r.line_index = l;
            // Receivers 101 to 110, stored in hundredths. The range holds two multiples of five,
            // 105 inside the line and 110 at its end, which the cases below treat differently.
            r.pointNumber = (101 + k) * 100;
            r.easting = 500 + 100 * k;
            r.northing = 1000 + 1000 * l;
            m_state.vR2D.push_back(r);
        }
    }
    m_state.m_show2DReceivers = 1;
    struct Case {
        int ends;
        int frequency;
        int ticks;
        std::vector<QString> labels;
    };
    // Without either setting the first line's last receiver still gets its short tick.
    const Case cases[] = {
        {0, 0, 1, {}},
        {1, 0, 4, {"101", "110", "101", "110"}},
        {0, 5, 1 + 2 * 8, {"105", "105"}},
    };
    for (const Case& c : cases) {
        m_state.m_annReceivers2DEnds = c.ends;
        m_state.m_annReceivers2DFrequency = c.frequency;
        render();
        EXPECT_EQ(m_sink.tickCount(MapTickKind::Receiver), c.ticks) << c.ends << " " << c.frequency;
        EXPECT_EQ(m_sink.texts(MapLabelKind::ReceiverLabel), c.labels) << c.ends << " " << c.frequency;
        EXPECT_EQ(m_state.m_receiver2DCount, 20);
        // One project with two lines and twenty receivers counts as 1, so this is not a count of
        // lines or points.
        EXPECT_EQ(m_state.m_drawnReceivers2D, 1);
    }
    // The line name at each line's last receiver.
    EXPECT_EQ(m_sink.texts(MapLabelKind::SpsLineName), (std::vector<QString>{"AL1", "AL2"}));
    // A tick goes to the left of the line, twice as long when labelled.
    m_state.m_annReceivers2DEnds = 1;
    render();
    // Taking the front relies on receiver ticks being reported before the ticks of the axes. If
    // the paint order changes, pick the first tick of kind Receiver instead.
    const MapTick& first = m_sink.ticks.front();
    EXPECT_EQ(first.worldFrom, QPoint(500, 1000));
    // The line runs east, so left of it is north and the easting stays the same. The end at
    // northing 21000 lies far above the map's 3000, which shows that the sink gets world positions
    // before any clipping.
    EXPECT_EQ(first.worldTo, QPoint(500, 1000 + 2 * 10000));
}

TEST_F(MapPainterTest, ReceiverCounterDescribesThePaintEvenWhenSwitchedOff) {
    MapSpsProject2D sp;
    m_state.vP2DSPS.push_back(sp);
    m_state.vAL.push_back(MapSpsLine2D());
    // A default receiver is enough, as only the counter matters here. The second paint must bring
    // it back to 0 even though the receivers themselves are skipped.
    m_state.vR2D.push_back(MapSpsPoint());
    m_state.m_show2DReceivers = 1;
    render();
    EXPECT_EQ(m_state.m_receiver2DCount, 1);
    m_state.m_show2DReceivers = 0;
    render();
    EXPECT_EQ(m_state.m_receiver2DCount, 0);
    EXPECT_EQ(m_state.m_drawnReceivers2D, 0);
}

TEST_F(MapPainterTest, ThreeDLinesRunningExactlyEastOrNorthGetNoLabels) {
    MapSpsProject3D project;
    project.project = "S3D";
    m_state.m_spsProjects3D.push_back(project);
    MapSwath swath;
    swath.swath = "SW";
    m_state.m_swathes.push_back(swath);
    // Adds five receivers numbered 10 to 14, with line and point numbers stored in hundredths. All
    // three calls use the same settings, so the direction is what separates the lines.
    auto addLine3D = [&](int line, int e0, int n0, int de, int dn) {
        for (int k = 0; k < 5; ++k) {
            MapSpsPoint r;
            r.lineNumber = line * 100;
            r.pointNumber = (10 + k) * 100;
            r.pointIndex = 1;
            r.easting = e0 + k * de;
            r.northing = n0 + k * dn;
            m_state.m_receivers3D.push_back(r);
        }
    };
    addLine3D(1, 500, 500, 100, 0);   // east
    addLine3D(2, 500, 1000, 0, 100);  // north
    addLine3D(3, 2000, 500, 100, 70); // slanted
    m_state.m_show3DReceivers = 1;
    m_state.m_annReceivers3DLineNumbers = 1;
    m_state.m_annReceivers3DEnds = 1;
    m_state.m_annReceivers3DFrequency = 2;
    render();
    const std::vector<QString> expected{"10", "3 - 10", "12", "3 - 14"};
    EXPECT_EQ(m_sink.texts(MapLabelKind::Sps3DLabel), expected);
    // The two lines without labels are still counted: three lines of five receivers.
    EXPECT_EQ(m_state.m_receiver3DCount, 15);
    EXPECT_EQ(m_sink.texts(MapLabelKind::Label), (std::vector<QString>{"S3D"}));
}

TEST_F(MapPainterTest, WellBottomNeedsBothCoordinates) {
    m_state.m_showWells = 1;
    m_state.m_annWellNames = 1;
    struct Case {
        int e;
        int n;
        std::vector<QString> labels;
    };
    // A coordinate of 0 stands for a missing one, so a bottom with just one of them set is ignored
    // and the well keeps its plain name. With both set, the name is written twice, with a suffix
    // for either end.
    const Case cases[] = {
        {0, 0, {"W"}},
        {1500, 0, {"W"}},
        {0, 1500, {"W"}},
        {1500, 2500, {"W_top", "W_bottom"}},
    };
    for (const Case& c : cases) {
        m_state.m_wells.clear();
        MapWell w;
        w.well = "W";
        w.easting = 1000;
        w.northing = 1000;
        w.e_bottom = c.e;
        w.n_bottom = c.n;
        m_state.m_wells.push_back(w);
        render();
        EXPECT_EQ(m_sink.texts(MapLabelKind::Label), c.labels) << c.e << "," << c.n;
    }
}

TEST_F(MapPainterTest, PermitWithoutPointsDrawsNothing) {
    labelsOff();
    MapPermit permit;
    permit.permit_id = 5;
    m_state.m_permits.push_back(permit);
    // These points carry id 6 while the permit has id 5, so they must not be joined to it, nor
    // drawn by themselves.
    m_state.m_permitPoints.push_back(MapPermitPoint{6, 1000, 1000});
    m_state.m_permitPoints.push_back(MapPermitPoint{6, 3000, 1000});
    m_state.m_showPermits = 1;
    const QImage image = render();
    EXPECT_EQ(at(image, 2000, 1000), argb(kBackground));
    // The counter goes up for a permit that is switched on, even if it has no points and leaves
    // nothing on the map.
    EXPECT_EQ(m_state.m_drawnPermits, 1);
}

TEST_F(MapPainterTest, CrosslineNumbersWhereTheyCrossTheInlines) {
    m_state.m_horizontalLabels = 0;
    m_state.m_annIlXlFrequency = 5;
    m_colors.setColor(MapColor::XLines, Rgb(1, 2, 3));
    MapProject3D grid;
    grid.project = "G";
    grid.ilxl_step = 1;
    m_state.m_projects3D.push_back(grid);
    // One inline, number 100, from crossline 1 at easting 1000 to crossline 20 at easting 3000, at
    // northing 1500. The crosslines below run north from inline 90 to inline 110 and so cross it
    // halfway, at eastings 1500, 2000 and 2500.
    m_state.m_inlines.push_back(MapIlXlLine{0, 100, 1.0f, 1, 0, 1000, 1500, 0});
    m_state.m_inlines.push_back(MapIlXlLine{0, 100, 20.0f, 0, 0, 3000, 1500, 0});
    for (const int xl : {5, 10, 15}) {
        const int e = 1000 + 100 * xl;
        m_state.m_xlines.push_back(MapIlXlLine{0, xl, 90.0f, 1, 0, e, 500, 0});
        m_state.m_xlines.push_back(MapIlXlLine{0, xl, 110.0f, 0, 0, e, 2500, 0});
    }
    m_state.m_showInlines = 1;
    render();
    const std::vector<MapLabel> numbers = m_sink.of(MapLabelKind::TickLabel);
    ASSERT_EQ(numbers.size(), 3u);
    const int g = m_state.m_tickLength;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(numbers[k].text, QString::number(5 * int(k + 1)));
        // The number stands beyond the crossing by 1.1 tick lengths to the north, rounded to the
        // nearest unit by adding 0.5 before the cut to int.
        EXPECT_EQ(numbers[k].world, QPointF(1500 + 500 * int(k), 1500 + int(1.1 * g + 0.5)));
        EXPECT_EQ(numbers[k].angle, -900);
        EXPECT_EQ(numbers[k].color, Rgb(1, 2, 3));
        EXPECT_EQ(numbers[k].align, TEXT_ALIGN_BASELINE | TEXT_ALIGN_LEFT);
    }
    EXPECT_EQ(m_sink.tickCount(MapTickKind::LineEnd), 3);
    EXPECT_EQ(m_state.m_drawnInlines, 1);
    // The crosslines are not switched on and none is drawn, yet their end points are still used to
    // place the numbers on the inline.
    EXPECT_EQ(m_state.m_drawnXlines, 0);

    // Inlines off the density step are not drawn.
    m_state.m_projects3D[0].ilxl_step = 3;
    render();
    EXPECT_EQ(m_state.m_drawnInlines, 0);
    EXPECT_TRUE(m_sink.of(MapLabelKind::TickLabel).empty());
}

TEST_F(MapPainterTest, PoligonCornersAndNamesAndEnvelopeNames) {
    MapProject3D grid;
    grid.project = "AREA";
    m_state.m_projects3D.push_back(grid);
    for (const auto& p : {std::array<int, 4>{1, 1, 1000, 1000}, {1, 9, 2000, 1000}, {5, 9, 2000, 2000}}) {
        MapPoligonPoint q;
        q.iline = p[0];
        q.xline = p[1];
        q.easting = p[2];
        q.northing = p[3];
        m_state.m_poligonPoints.push_back(q);
    }
    m_state.m_annPoligonCorners = 1;
    MapEnvelopeProject2D env;
    env.project = "ENV";
    env.projnumber = 42;
    m_state.m_envelopeProjects2D.push_back(env);
    // Both points belong to the same envelope, so its name is written once, followed by the
    // project number.
    m_state.m_envelopePoints2D.push_back(MapEnvelopePoint2D{0, 3000, 500, 1});
    m_state.m_envelopePoints2D.push_back(MapEnvelopePoint2D{0, 3500, 500, 1});
    render();
    // Three outline points give two corner labels: the last point gets none. An outline that
    // closes by repeating its first point, as the one in the last test does, therefore has no
    // corner labelled twice.
    EXPECT_EQ(m_sink.texts(MapLabelKind::Label),
              (std::vector<QString>{"AREA", "(1,1 )", "(1,9 )", "ENV - 42"}));
    EXPECT_EQ(m_state.m_drawnPoligons3D, 1);
}

TEST_F(MapPainterTest, CdpCloudCirclesOnlyAboveFivePixels) {
    labelsOff();
    m_colors.setColor(MapColor::CdpCloud, Rgb(7, 8, 9));
    MapSpsLine2D line;
    line.relationsRead = 1;
    m_state.vAL.push_back(line);
    m_state.vAL.push_back(MapSpsLine2D()); // relations not read: its cloud is not drawn
    m_state.vector_cloud.push_back(MapCloudPoint{0, 0, 1, 1000, 1000});
    m_state.vector_cloud.push_back(MapCloudPoint{0, 1, 1, 2000, 1000});
    m_state.m_showCdpCloud = 1;
    // 50 units are exactly five pixels, which is not yet enough for a circle: the point is one
    // pixel and its neighbour stays background. At 60, which is six pixels, the neighbour is
    // covered.
    m_state.m_pointSize = 50;
    QImage image = render();
    EXPECT_EQ(at(image, 1000, 1000), argb(Rgb(7, 8, 9)));
    EXPECT_EQ(at(image, 1010, 1000), argb(kBackground));
    EXPECT_EQ(at(image, 2000, 1000), argb(kBackground));
    m_state.m_pointSize = 60;
    image = render();
    EXPECT_EQ(at(image, 1010, 1000), argb(Rgb(7, 8, 9)));
}

TEST_F(MapPainterTest, SourcesGetSymbolsWhereReceiversGetTicks) {
    labelsOff();
    m_colors.setColor(MapColor::SourcePoints, Rgb(250, 0, 250));
    m_state.vP2DSPS.push_back(MapSpsProject2D());
    for (int l = 0; l < 2; ++l) {
        m_state.vAL.push_back(MapSpsLine2D());
        for (int k = 0; k < 5; ++k) {
            MapSpsPoint p;
            p.line_index = l;
            p.pointNumber = (10 + k) * 100;
            p.easting = 1000 + 500 * k;
            p.northing = 1000 + 1000 * l;
            m_state.vS2D.push_back(p);
        }
    }
    m_state.m_show2DSources = 1;
    m_state.m_pointSize = 30;
    const QImage image = render();
    // Without annotation a line's last source has its symbol (three pixels), the others none; the
    // segments join them all.
    const QRgb source = argb(Rgb(250, 0, 250));
    // Northing 1020 is two pixels above the line, so it is off the segments but within a symbol of
    // three pixels. It therefore tells a source with a symbol from one without.
    EXPECT_EQ(at(image, 3000, 1020), source);
    EXPECT_EQ(at(image, 2500, 1020), argb(kBackground));
    EXPECT_EQ(at(image, 1000, 1020), argb(kBackground));
    // Five pixels before the last source and so outside its symbol: the colour here comes from the
    // segment.
    EXPECT_EQ(at(image, 2950, 1000), source);
    EXPECT_EQ(at(image, 2950, 2000), source);
    EXPECT_EQ(m_state.m_source2DCount, 10);
    EXPECT_EQ(m_state.m_drawnSources2D, 1);
    EXPECT_EQ(m_state.m_drawnReceivers2D, 0);
    EXPECT_EQ(m_state.m_drawnSps2D, 1);

    m_state.m_fontSize = 50;
    m_state.m_annSources2DFrequency = 2;
    const QImage labelled = render();
    EXPECT_EQ(at(labelled, 2000, 1020), source);
    // The sources are numbered 10 to 14, and a frequency of 2 labels 12 on either line; 10 and 14
    // are even but are line ends. Source labels have two decimals where receiver labels such as
    // 105 have none.
    EXPECT_EQ(m_sink.texts(MapLabelKind::SourceLabel), (std::vector<QString>{"12.00", "12.00"}));
}

TEST_F(MapPainterTest, WellBottomAndOffsetPointsAreJoinedByDottedLines) {
    labelsOff();
    m_colors.setColor(MapColor::Vsps, Rgb(0, 128, 255));
    MapWell well;
    well.well = "V";
    well.easting = 1000;
    well.northing = 1000;
    well.e_bottom = 3000;
    well.n_bottom = 1000;
    // Ties the offset points to the well, which carry the same 4 in their second field.
    well.vsp_id = 4;
    m_state.m_wells.push_back(well);
    for (const auto& p : {std::array<int, 2>{1000, 2000}, {2000, 2000}, {3000, 2000}})
        m_state.m_vspPoints.push_back(MapVspPoint{0, 4, p[0], p[1]});
    m_state.m_showWells = 1;
    const QImage image = render();
    int dotted = 0, gaps = 0;
    // Starts and stops 20 pixels away from the well and its bottom, so their symbols are not
    // counted. Out of 160 pixels, more than 20 must be coloured and more than 20 bare, which
    // proves a broken line without fixing the exact dot pattern.
    for (int e = 1200; e < 2800; e += 10) {
        const QRgb c = at(image, e, 1000);
        dotted += c == argb(Rgb(0, 128, 255));
        gaps += c == argb(kBackground);
    }
    EXPECT_GT(dotted, 20);
    EXPECT_GT(gaps, 20);
    // From the well to the first offset point dotted, then solid between the offset points.
    EXPECT_EQ(at(image, 1000, 1080), argb(Rgb(0, 128, 255)));
    EXPECT_EQ(at(image, 1000, 1100), argb(kBackground));
    // Looks at each pixel between the first and last offset point, so a single gap in the solid
    // line fails the test.
    for (int e = 1100; e < 2900; e += 10)
        EXPECT_EQ(at(image, e, 2000), argb(Rgb(0, 128, 255))) << e;
}

TEST_F(MapPainterTest, ALoneOffsetPointHasItsCircleAsThePairsEndsHave) {
    // Well 0 has one offset point, well 1 two (a pair), well 2 one again; the lone points of wells 0 and 2
    // lie next to the pair in the list, so only the well each point belongs to may pair it.
    labelsOff();
    const ColorRef vspColor = Rgb(0, 128, 255);
    m_colors.setColor(MapColor::Vsps, vspColor);
    m_state.m_pointSize = 50; // circles of five pixels
    const std::array<int, 2> wells[] = {{500, 500}, {1500, 500}, {2500, 500}};
    for (std::size_t w = 0; w < std::size(wells); ++w) {
        MapWell well;
        well.well = QStringLiteral("V%1").arg(w);
        well.easting = wells[w][0];
        well.northing = wells[w][1];
        // Ids start at 1 while the well index starts at 0. An offset point carries both, so the
        // two have to be built to match in the list below.
        well.vsp_id = RowId(w + 1);
        m_state.m_wells.push_back(well);
    }
    const std::array<int, 3> offsets[] = {{0, 500, 2500}, {1, 1500, 2000}, {1, 1500, 2500}, {2, 2500, 2500}};
    for (const auto& o : offsets)
        m_state.m_vspPoints.push_back(MapVspPoint{o[0], RowId(o[0] + 1), o[1], o[2]});
    m_state.m_showWells = 1;
    const QImage image = render();
    // Each circle is filled, so a pixel three to the side of its centre, off every line, is in it.
    for (const auto& o : offsets) {
        SCOPED_TRACE(o[0]);
        EXPECT_EQ(at(image, o[1] + 30, o[2]), argb(vspColor));
        EXPECT_EQ(at(image, o[1] - 30, o[2]), argb(vspColor));
        EXPECT_EQ(at(image, o[1] + 100, o[2]), argb(kBackground));
    }
    // The lone points are reached from their wells by dotted lines, as a pair is.
    for (const int e : {500, 1500, 2500}) {
        // The range from 700 to 1900 stays clear of the well symbols at 500 and of the nearest
        // circle, which is centred at 2000 and reaches 50 units down, so only the connecting line
        // is sampled.
        int dotted = 0;
        for (int n = 700; n < 1900; n += 10)
            dotted += at(image, e, n) == argb(vspColor);
        EXPECT_GT(dotted, 20) << e;
    }
    // Solid only between the pair.
    for (int n = 2100; n < 2400; n += 10)
        EXPECT_EQ(at(image, 1500, n), argb(vspColor)) << n;
    int gaps = 0;
    for (int n = 700; n < 1900; n += 10)
        gaps += at(image, 500, n) == argb(kBackground);
    EXPECT_GT(gaps, 20);
}

TEST_F(MapPainterTest, WritesTheSeededMapAsAnImage) {
    // A map of every kind; the picture goes to ZELMOR_ARTIFACT_DIR when it is set.
    m_state.m_zoomWindow = MapRect{0, 30000, 40000, 0};
    m_state.m_horizontalLabels = 0;
    m_state.m_fontSize = 16;
    m_state.m_tickSize = 2;
    m_state.m_showGrid = 1;
    m_state.m_frame = MapRect{2000, 2000, 38000, 28000};
    const int project = addProject("DEMO-2D");
    addStraightLine("EW-1", project, LINE_TYPE_NORMAL, 1, 120, 3000, 8000, 250, 30);
    addStraightLine("NS-2", project, LINE_TYPE_SELECTED, 1, 80, 12000, 3000, 20, 250);
    addStraightLine("REG-3", project, LINE_TYPE_REGIONAL, 1, 100, 5000, 26000, 300, -150);
    m_state.m_showPermits = m_state.m_showBorder = m_state.m_showWells = m_state.m_showUpholes = 1;
    m_state.m_annWellNames = m_state.m_annUpholeNames = 1;
    MapPermit permit;
    permit.permit_id = 1;
    m_state.m_permits.push_back(permit);
    // The first corner is repeated at the end to close the outline.
    for (const auto& p :
         {std::array<int, 2>{21000, 4500}, {36500, 4500}, {36500, 15500}, {21000, 15500}, {21000, 4500}})
        m_state.m_permitPoints.push_back(MapPermitPoint{1, p[0], p[1]});
    for (int k = 0; k < 8; ++k)
        m_state.m_borderPoints.push_back(MapOutlinePoint{k, 0, 1000 + 5000 * k, 1000 + (k % 2) * 1500});
    MapWell well;
    well.well = "WELL-1";
    well.easting = 30000;
    well.northing = 22000;
    well.e_bottom = 33000;
    well.n_bottom = 20000;
    m_state.m_wells.push_back(well);
    MapUphole uphole;
    uphole.uphole = "UH-7";
    uphole.easting = 16000;
    uphole.northing = 18000;
    m_state.m_upholes.push_back(uphole);
    // This is the position of CDP 41 on line NS-2, 40 steps of (20, 250) from its start, which
    // gives (12800, 13000).
    m_state.m_markedPoint = MapPoint{12000 + 20 * 40, 3000 + 250 * 40};
    // An acquired line with receivers and sources.
    MapSpsProject2D sps;
    sps.project = "SPS-2D";
    m_state.vP2DSPS.push_back(sps);
    MapSpsLine2D aline;
    aline.line = "AL-9";
    m_state.vAL.push_back(aline);
    for (int k = 0; k < 60; ++k) {
        MapSpsPoint r;
        r.pointNumber = (1001 + k) * 100;
        r.easting = 22000 + 230 * k;
        r.northing = 24000 - 60 * k;
        m_state.vR2D.push_back(r);
        // Every fourth receiver position also gets a source: k = 0, 4 and so on up to 56, which
        // makes the 15 sources checked below.
        if (k % 4 == 0) m_state.vS2D.push_back(r);
    }
    m_state.m_show2DReceivers = m_state.m_show2DSources = 1;
    m_state.m_annReceivers2DFrequency = 10;
    m_state.m_annSources2DFrequency = 20;
    // A 3D outline with two inlines.
    MapProject3D grid;
    grid.project = "GRID-3D";
    grid.ilxl_step = 1;
    m_state.m_projects3D.push_back(grid);
    for (const auto& p : {std::array<int, 4>{1, 1, 24000, 17500},
                          {1, 40, 33000, 17500},
                          {30, 40, 33000, 21500},
                          {30, 1, 24000, 21500},
                          {1, 1, 24000, 17500}}) {
        MapPoligonPoint q;
        q.iline = p[0];
        q.xline = p[1];
        q.easting = p[2];
        q.northing = p[3];
        m_state.m_poligonPoints.push_back(q);
    }
    m_state.m_inlines.push_back(MapIlXlLine{0, 10, 1.0f, 1, 0, 24000, 18800, 0});
    m_state.m_inlines.push_back(MapIlXlLine{0, 10, 40.0f, 0, 0, 33000, 18800, 0});
    m_state.m_inlines.push_back(MapIlXlLine{0, 20, 1.0f, 1, 0, 24000, 20200, 0});
    m_state.m_inlines.push_back(MapIlXlLine{0, 20, 40.0f, 0, 0, 33000, 20200, 0});
    m_state.m_showInlines = 1;
    m_state.m_annInlineEnds = 1;
    m_state.m_showRivers = 1;
    // The idents run on and the second field stays 1, so the river is one unbroken line. The
    // remainder takes the values 0, 2, 4, 1, 3 in turn, which makes the northing swing between
    // 12000 and 14400.
    for (int k = 0; k < 12; ++k)
        m_state.m_riverPoints.push_back(MapOutlinePoint{k, 1, 2500 + 3000 * k, 12000 + ((k * 7) % 5) * 600});
    const QImage image = render();
    // Pixel (355, 255) lies on the southern side of the permit, which runs at northing 4500 from
    // easting 21000 to 36500.
    EXPECT_EQ(image.pixel(65 + 29000 / 100, 300 - 4500 / 100), argb(kPermit)); // a hundred units a pixel
    // Two inlines are painted but the counter is 1: it counts the 3D project and not its lines.
    EXPECT_EQ(m_state.m_drawnInlines, 1);
    EXPECT_EQ(m_state.m_drawnPoligons3D, 1);
    EXPECT_EQ(m_state.m_source2DCount, 15);
    EXPECT_EQ(m_state.m_cdpLineCount, 3);
    EXPECT_FALSE(m_sink.of(MapLabelKind::CdpLineName).empty());
    const QByteArray dir = qgetenv("ZELMOR_ARTIFACT_DIR");
    // An unset variable and one set to nothing both give an empty array, and then no file is
    // written. The checks above run in either case.
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(
            image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("map-painter.png"))));
    }
}

} // namespace
