#pragma once

#include "mapview/MapColors.h"
#include "mapview/MapPaintSink.h"
#include "mapview/MapRaster.h"
#include "mapview/MapSprite.h"
#include "mapview/MapTextCache.h"
#include "mapview/MapTransform.h"
#include "mapview/ViewState.h"

#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mapview {

// Paints the view: the background, the frame, every display list of the map in its fixed order with its
// symbols and labels, the axes and the grid, and the marked point. One painter serves the window (into
// its back buffer) and the bitmap export. A paint writes the drawn flags, the drawn-point counters and the
// sizes derived from the annotation settings back into the state; it never touches the database.
class MapPainter {
public:
    // Label fonts (the map's own font face is not found on Linux) and the axis font.
    static constexpr const char* kLabelFontFamily = "DejaVu Sans Mono";
    static constexpr const char* kAxisFontFamily = "DejaVu Sans";
    static constexpr int kAxisFontPixels = 12;

    // The colours are read at every paint, so a colour change shows at the next one.
    explicit MapPainter(const MapColors& colors);

    // Every label and tick is also handed to sink (none by default).
    void setSink(MapPaintSink* sink) { m_sink = sink; }

    // Paints the whole client area of transform. With nothing shown it is white; otherwise the map area
    // gets the background colour and the map mode draws the map. The painter's state is kept. Painting is
    // fastest into a QImage of a 32-bit format with no transform or clipping on the painter; any other
    // device gets an off-screen image first.
    void draw(QPainter& painter, const MapTransform& transform, ViewState& state);

    // Point symbols painted and skipped (the same symbol again on the same pixel) by the last paint.
    std::int64_t symbolsPainted() const { return m_symbolsPainted; }
    std::int64_t symbolsSkipped() const { return m_symbolsSkipped; }

private:
    // The run of consecutive drawn points of one project, whose name goes at their mean position.
    struct ProjectRun {
        int project = -1;
        std::int64_t sumEasting = 0;
        std::int64_t sumNorthing = 0;
        std::int64_t count = 0;
        void add(int projectIndex, int easting, int northing) {
            project = projectIndex;
            sumEasting += easting;
            sumNorthing += northing;
            ++count;
        }
        void reset() { *this = ProjectRun(); }
    };

    void paint(QPainter& painter, QImage& image, const MapTransform& transform, ViewState& state);
    void drawMap();

    // The drawing routines, in the order of the map.
    void DrawPoligons3D();
    void DrawInlines();
    void DrawXlines();
    void drawIlXlLines(bool inlines);
    void DrawWells();
    void DrawUpholes();
    void DrawBorder();
    void DrawRivers();
    void DrawPermits();
    void DrawReceivers2D();
    void DrawSources2D();
    void drawSps2D(bool sources);
    void DrawCdpCloud();
    void DrawReceivers3D();
    void DrawSources3D();
    void drawSps3D(bool sources);
    void DrawEnvelopes2D();
    void DrawEnvelopes3D();
    void DrawCdpLines();
    void DrawAxes();
    // The profile modes of one acquired line.
    void DrawElevations();
    void DrawElevationAxes();
    void DrawSpread();
    void DrawSpreadAxes();
    void drawProfileAxes(bool spread);

    // The label routines.
    void DrawLabel(double x, double y, const QString& text, platform::ColorRef color);
    void DrawTickLabel(double x, double y, const QString& text, double angle, int align);
    void DrawCdpNumber(int i, int j);
    void DrawCdpLineName(int a, int b);
    void DrawProjectName(const QString& text, double x, double y);
    void DrawReceiverTick(const DisplayList<MapSpsPoint>& list, int i, int j, bool labelled);
    void DrawSourceLabel(const DisplayList<MapSpsPoint>& list, int i, int j, bool labelled);
    void DrawSpsLineName(const DisplayList<MapSpsPoint>& list, int i);
    void DrawSps3DLabel(const DisplayList<MapSpsPoint>& list, int a, int b, const QString& text,
                        platform::ColorRef color);
    void drawIlXlEndLabel(const DisplayList<MapIlXlLine>& list, int i, const char* prefix);
    void drawIlXlNumbers(const DisplayList<MapIlXlLine>& list, int a, bool inlines);
    void drawRunName(const ProjectRun& run, const QString& name);

    // Drawing state, as the selected pen, brush and text colour of a drawing context.
    void select(MapColor pen, MapColor brush, MapColor text);
    platform::ColorRef colorRef(MapColor c) const { return m_colors.color(c); }
    std::uint32_t pixelColor(MapColor c) const;

    // World (stored units) to pixels.
    QPointF toDevice(double easting, double northing) const {
        return QPointF(m_vx + (easting - m_ox) * m_sx, m_vy - (northing - m_oy) * m_sy);
    }
    MapPoint devicePoint(double easting, double northing) const {
        const QPointF p = toDevice(easting, northing);
        return MapPoint{roundDevice(p.x()), roundDevice(p.y())};
    }
    // Pixels further out than the limit are off any image; holding coordinates inside it keeps every
    // later computation in range.
    static int roundDevice(double v) {
        constexpr double kLimit = double(1 << 28);
        if (!(v > -kLimit)) return -int(kLimit);
        if (!(v < kLimit)) return int(kLimit);
#if defined(__SSE2__)
        // The processor's own conversion rounds as lrint does, without a call for every point.
        return _mm_cvtsd_si32(_mm_set_sd(v));
#else
        return int(std::lrint(v));
#endif
    }

    const MapSprite& sprite(int radius, std::uint32_t pen, std::uint32_t brush);
    // A circle of radius pixels in the current pen and brush; nothing for radius 0.
    void circle(double easting, double northing, int radius);
    // The point symbol: the circle of the point size, or the pixel in pixelColor when that is 0.
    void pointSymbol(double easting, double northing, std::uint32_t pixel);
    void pixel(double easting, double northing, std::uint32_t color);
    void segment(double e1, double n1, double e2, double n2, std::uint32_t color);
    void dottedSegment(double e1, double n1, double e2, double n2, std::uint32_t color);
    void tick(MapTickKind kind, MapPoint worldFrom, MapPoint worldTo);

    // A label at a world point (nothing while the label height is 0; horizontal when asked for).
    void text(MapLabelKind kind, const QString& text, double x, double y, int angle, int align,
              platform::ColorRef color);
    // Paints a text and hands it to the sink.
    void emitText(MapLabelKind kind, const QString& text, QPointF world, QPoint device, int angle, int align,
                  platform::ColorRef color);
    void paintText(const QPoint& at, const QString& text, int angle, int align, platform::ColorRef color,
                   MapTextCache& fontCache);
    void useLabelFont();

    const MapColors& m_colors;
    MapPaintSink* m_sink = nullptr;

    // Valid during a paint.
    QPainter* m_painter = nullptr;
    ViewState* m_state = nullptr;
    const MapTransform* m_transform = nullptr;
    MapRaster m_raster;
    double m_vx = 0.0, m_vy = 0.0, m_ox = 0.0, m_oy = 0.0, m_sx = 1.0, m_sy = 1.0;
    std::uint32_t m_pen = 0;
    std::uint32_t m_brush = 0;
    platform::ColorRef m_textColor = 0;
    int m_dpi = 96;

    std::deque<MapSprite> m_sprites;
    MapTextCache m_labelText;
    int m_labelFontPixels = -1;
    MapTextCache m_axisText;
    QColor m_painterPen;

    // Crossline (or inline) records by their line number, in list order, for the numbers along lines.
    std::unordered_map<int, std::vector<int>> m_inlinesByNumber;
    std::unordered_map<int, std::vector<int>> m_xlinesByNumber;
    bool m_ilXlIndexed = false;

    std::int64_t m_symbolsPainted = 0;
    std::int64_t m_symbolsSkipped = 0;
};

} // namespace mapview
