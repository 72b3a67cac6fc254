/*
 * Paints the current view into a 32-bit image, either the caller's own or a temporary one that is
 * then copied to the device. Each paint first copies the transform's origin and scale into
 * members, and the drawing routines use these to turn world positions into pixels. Shapes and
 * horizontal texts go through the raster, which can hold work back, while turned texts are painted
 * by Qt, so the raster has to be flushed before Qt draws. Pen, brush and text colour are shared
 * members that a routine sets before it calls the primitives. The state, transform and painter
 * pointers are valid only while a paint runs.
 */
#include "mapview/MapPainter.h"

#include "mapview/MapAxes.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapview {

namespace {

// Swaps red and blue and sets full opacity: the red 0x000000FF becomes 0xFFFF0000.
std::uint32_t toArgb(platform::ColorRef c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The image a painter paints into, when the map can write its pixels straight into it.
QImage* directImage(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
    // The raster writes pixels without going through the painter, so a transform or a clip region
    // set on the painter would have no effect on them; such painters take the off-screen route in
    // draw().
    if (!painter.deviceTransform().isIdentity() || painter.hasClipping()) return nullptr;
    auto* image = static_cast<QImage*>(device);
    // An image that shares its pixels with another copy is refused too, as is one whose logical
    // and real pixels differ in size.
    if (!MapRaster::Supports(*image) || image->devicePixelRatio() != 1.0 || !image->isDetached())
        return nullptr;
    return image;
}

} // namespace

// Only the axis font is fixed here. The label font depends on the resolution and the label height
// of a paint, so useLabelFont() sets it later. The colours are held by reference and must outlive
// the painter.
MapPainter::MapPainter(const MapColors& colors) : m_colors(colors) {
    QFont axis(QString::fromLatin1(kAxisFontFamily));
    axis.setPixelSize(kAxisFontPixels);
    m_axisText.setFont(axis);
}

void MapPainter::draw(QPainter& painter, const MapTransform& transform, ViewState& state) {
    const MapRect client = transform.clientRect();
    // This returns before paint(), so the derived sizes and the drawn counters in the state keep
    // their earlier values.
    if (state.m_viewMode == VIEW_MODE_NONE) {
        painter.fillRect(QRect(client.left, client.top, client.width(), client.height()), Qt::white);
        return;
    }
    if (QImage* image = directImage(painter)) {
        painter.save();
        paint(painter, *image, transform, state);
        painter.restore();
        return;
    }
    // Any other device gets the map through an image of the client area's extent.
    QImage image(std::max(1, client.right), std::max(1, client.bottom), QImage::Format_RGB32);
    if (QPaintDevice* device = painter.device()) {
        // The image takes over the device's resolution because label heights are turned into
        // pixels through it; 96 dpi gives 3780 dots per metre.
        image.setDotsPerMeterX(int(std::lround(device->logicalDpiX() / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(device->logicalDpiY() / 0.0254)));
    }
    image.fill(Qt::white);
    {
        // The inner block ends this painter before the image is used as the source of drawImage().
        QPainter imagePainter(&image);
        paint(imagePainter, image, transform, state);
    }
    // The image reaches from 0 to the client's right and bottom edges, so the same rectangle
    // serves as source and target without shifting.
    const QRect area(client.left, client.top, client.width(), client.height());
    painter.drawImage(area, image, area);
}

void MapPainter::paint(QPainter& painter, QImage& image, const MapTransform& transform, ViewState& state) {
    m_painter = &painter;
    m_state = &state;
    m_transform = &transform;
    // An invalid colour differs from every real pen, so the first text of the paint sets the pen
    // on what may be a new painter.
    m_painterPen = QColor();
    m_ilXlIndexed = false;
    m_inlinesByNumber.clear();
    m_xlinesByNumber.clear();
    m_dpi = image.logicalDpiY() > 0 ? image.logicalDpiY() : 96;
    // Colour and size changes leave sprites nobody asks for; they are dropped between paints only, since
    // the routines hold on to the ones they use.
    if (m_sprites.size() > 64) m_sprites.clear();
    // When the raster can't use the image, the pointers are cleared again and the symbol counts of
    // the previous paint stay.
    if (!m_raster.attach(image)) {
        m_painter = nullptr;
        m_state = nullptr;
        m_transform = nullptr;
        return;
    }

    // The bottom left corner of the map area stands for the origin easting and northing. These six
    // values must be set before the first devicePoint() call.
    m_vx = transform.mapArea().left;
    m_vy = transform.mapArea().bottom;
    m_ox = transform.originEasting();
    m_oy = transform.originNorthing();
    m_sx = transform.pixelsPerUnitX();
    m_sy = transform.pixelsPerUnitY();

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);

    // The map area in the background colour; the axis bands are painted by the axes.
    m_raster.fillRect(transform.mapArea(), pixelColor(MapColor::Background));

    // Sizes of this paint: label height in tenths of a point, tick length in stored units, point symbols
    // in pixels.
    state.m_labelHeight = 5 * state.m_fontSize;
    // The label height set just before is half the font size in points: a font size of 16 gives 80
    // tenths, or 8 points.
    state.m_tickLength = 100 * state.m_tickSize;
    state.m_pointPixels = state.m_pointSize / 10;

    if (!state.m_frame.isEmpty()) {
        // Northing grows upwards and pixel rows grow downwards, so the corners are sorted by min
        // and max. The added 1 puts the right and bottom edges one past the far corner.
        const MapPoint a = devicePoint(state.m_frame.left, state.m_frame.top);
        const MapPoint b = devicePoint(state.m_frame.right, state.m_frame.bottom);
        m_raster.rectangle(
            MapRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1},
            pixelColor(MapColor::Frame), pixelColor(MapColor::Background));
    }

    // The elevation and spread profiles draw themselves; the map mode draws here.
    if (state.m_viewMode == VIEW_MODE_MAP) {
        // The visible world rectangle is stored before the map routines run, so they find the one
        // of this paint.
        state.m_visibleRect = transform.mapAreaWorld();
        drawMap();
    } else if (state.m_viewMode == VIEW_MODE_ELEVATION) {
        DrawElevations();
        DrawElevationAxes();
    } else if (state.m_viewMode == VIEW_MODE_SPREAD) {
        DrawSpread();
        DrawSpreadAxes();
    }

    // A marked point of (0, 0) means there is none; one coordinate alone may be zero. It is drawn
    // after the axes and so lies on top of everything.
    if (state.m_markedPoint.x != 0 || state.m_markedPoint.y != 0) {
        select(MapColor::MarkedPoint, MapColor::MarkedPoint, MapColor::MarkedPoint);
        circle(state.m_markedPoint.x, state.m_markedPoint.y, 3 * state.m_pointPixels);
    }

    m_symbolsPainted = m_raster.symbolsPainted();
    m_symbolsSkipped = m_raster.symbolsSkipped();
    m_raster.detach();
    m_painter = nullptr;
    m_state = nullptr;
    m_transform = nullptr;
}

// Clears the drawn counters, then calls the routines in painting order, later ones covering
// earlier ones. The axes come last so that their bands hide whatever ran past the map area at the
// left and bottom.
void MapPainter::drawMap() {
    ViewState& s = *m_state;
    s.m_drawn2DLines = s.m_drawnSps2D = s.m_drawnReceivers2D = s.m_drawnSources2D = 0;
    s.m_drawnSps3D = s.m_drawnReceivers3D = s.m_drawnSources3D = 0;
    s.m_drawnWells = s.m_drawnUpholes = s.m_drawnPoligons3D = s.m_drawnInlines = s.m_drawnXlines = 0;
    s.m_cdpLineCount = 0;

    DrawPoligons3D();
    DrawInlines();
    DrawXlines();
    DrawWells();
    DrawUpholes();
    DrawBorder();
    DrawRivers();
    DrawPermits();
    DrawReceivers2D();
    DrawSources2D();
    DrawCdpCloud();
    DrawReceivers3D();
    DrawSources3D();
    DrawEnvelopes2D();
    DrawEnvelopes3D();
    DrawCdpLines();
    DrawAxes();
}

// ----- drawing state and primitives

void MapPainter::select(MapColor pen, MapColor brush, MapColor text) {
    // Pen and brush are kept as image pixels for the raster, while the text colour stays a
    // ColorRef, the form that the text routines and the sink take.
    m_pen = pixelColor(pen);
    m_brush = pixelColor(brush);
    m_textColor = colorRef(text);
}

std::uint32_t MapPainter::pixelColor(MapColor c) const {
    return toArgb(m_colors.color(c));
}

// Finds a sprite by radius and both colours, or adds one. The deque keeps references to its
// elements valid when one is appended, so sprites already handed out stay usable for the rest of
// the paint.
const MapSprite& MapPainter::sprite(int radius, std::uint32_t pen, std::uint32_t brush) {
    for (const MapSprite& s : m_sprites)
        if (s.radius() == radius && s.pen() == pen && s.brush() == brush) return s;
    return m_sprites.emplace_back(radius, pen, brush);
}

void MapPainter::circle(double easting, double northing, int radius) {
    if (radius <= 0) return;
    m_raster.symbol(devicePoint(easting, northing), sprite(radius, m_pen, m_brush));
}

// The given colour counts only for the single pixel. The circle uses the current pen and brush, so
// select() has to come first.
void MapPainter::pointSymbol(double easting, double northing, std::uint32_t pixelColor) {
    if (m_state->m_pointPixels > 0)
        circle(easting, northing, m_state->m_pointPixels);
    else
        pixel(easting, northing, pixelColor);
}

void MapPainter::pixel(double easting, double northing, std::uint32_t color) {
    m_raster.pixel(devicePoint(easting, northing), color);
}

void MapPainter::segment(double e1, double n1, double e2, double n2, std::uint32_t color) {
    m_raster.line(devicePoint(e1, n1), devicePoint(e2, n2), color);
}

void MapPainter::dottedSegment(double e1, double n1, double e2, double n2, std::uint32_t color) {
    m_raster.dottedLine(devicePoint(e1, n1), devicePoint(e2, n2), color);
}

// Draws in the current pen, which the caller must have set, and reports both ends to the sink as
// world and pixel positions.
void MapPainter::tick(MapTickKind kind, MapPoint worldFrom, MapPoint worldTo) {
    const MapPoint a = devicePoint(worldFrom.x, worldFrom.y);
    const MapPoint b = devicePoint(worldTo.x, worldTo.y);
    m_raster.line(a, b, m_pen);
    if (m_sink) {
        MapTick t;
        t.kind = kind;
        t.worldFrom = QPoint(worldFrom.x, worldFrom.y);
        t.worldTo = QPoint(worldTo.x, worldTo.y);
        t.deviceFrom = QPoint(a.x, a.y);
        t.deviceTo = QPoint(b.x, b.y);
        // Takes the pen apart again for the sink, undoing toArgb(): 0xFFFF0000 gives red 255,
        // green 0 and blue 0.
        const std::uint32_t rgb = m_pen & 0xFFFFFFu;
        t.color = platform::Rgb(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
        m_sink->tick(t);
    }
}

// ----- text

void MapPainter::useLabelFont() {
    // The label height is in tenths of a point; the font's em height in pixels follows the device's
    // resolution.
    const int pixels = std::max(1, int((std::int64_t(m_dpi) * m_state->m_labelHeight + 360) / 720));
    // A point is 1/72 inch, hence 720 for tenths, and 360 rounds to the nearest: 96 dpi and a
    // height of 80 give 8040 / 720 = 11 pixels. The stored size starts at -1, so the first call
    // always sets the font.
    if (pixels == m_labelFontPixels) return;
    // A new font frees the masks of the old one, which the raster may still have to paint.
    m_raster.flush();
    QFont font(QString::fromLatin1(kLabelFontFamily));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    m_labelText.setFont(font);
    m_labelFontPixels = pixels;
}

void MapPainter::text(MapLabelKind kind, const QString& text, double x, double y, int angle, int align,
                      platform::ColorRef color) {
    // With labels switched off the sink hears nothing either.
    if (m_state->m_labelHeight <= 0) return;
    if (m_state->m_horizontalLabels == 1) angle = 0;
    useLabelFont();
    const MapPoint d = devicePoint(x, y);
    emitText(kind, text, QPointF(x, y), QPoint(d.x, d.y), angle, align, color);
}

// The sink gets the label even when paintText() returned early because the text was empty or out
// of reach.
void MapPainter::emitText(MapLabelKind kind, const QString& text, QPointF world, QPoint device, int angle,
                          int align, platform::ColorRef color) {
    const bool axis = kind == MapLabelKind::AxisLabel;
    paintText(device, text, angle, align, color, axis ? m_axisText : m_labelText);
    if (m_sink) {
        MapLabel label;
        label.kind = kind;
        label.text = text;
        label.world = world;
        label.device = device;
        label.angle = angle;
        label.align = align;
        label.color = color;
        label.height = axis ? 0 : m_state->m_labelHeight;
        m_sink->label(label);
    }
}

void MapPainter::paintText(const QPoint& at, const QString& text, int angle, int align,
                           platform::ColorRef color, MapTextCache& fontCache) {
    if (text.isEmpty()) return;
    // The raster skips a symbol repeated on the same pixel. A text may now cover that symbol, so a
    // repeat after it has to be painted again.
    m_raster.forgetLastSymbol();
    const QColor pen = platform::toQColor(color);
    if (pen != m_painterPen) {
        m_painter->setPen(pen);
        m_painterPen = pen;
    }
    // A text whose anchor lies further off the image than the text reaches is not painted.
    const int reach =
        int(std::min(2.0e9, fontCache.font().pixelSize() * 2.0 + text.size() * fontCache.font().pixelSize()));
    // The reach is two font sizes plus one for each character: 5 characters at 12 pixels give 84,
    // so an anchor at x = -90 is dropped and one at -80 goes on. It is worked out as a double and
    // capped to fit an int.
    if (at.x() < -reach || at.y() < -reach || at.x() > m_raster.width() + reach ||
        at.y() > m_raster.height() + reach)
        return;
    // Masks waiting in the raster belong to this cache, so they are painted before a full cache is
    // asked for another text.
    if (fontCache.full()) m_raster.flush();
    MapTextCache::Shaped& shaped = fontCache.shape(text);
    // The reference point sits at the text's left, right or centre and at its top, baseline or bottom,
    // in the text's own turned frame.
    double dx = 0.0;
    // The offsets lead from the anchor to the start of the baseline. For centre and bottom, 6 | 8
    // = 14, the masks give back 6 and 8; an advance of 40 then makes dx -20.
    switch (align & kTextAlignHorizontalMask) {
    case TEXT_ALIGN_RIGHT:
        dx = -shaped.advance;
        break;
    case TEXT_ALIGN_CENTER:
        dx = -shaped.advance / 2.0;
        break;
    default:
        break;
    }
    double dy = 0.0;
    switch (align & kTextAlignVerticalMask) {
    case TEXT_ALIGN_BASELINE:
        break;
    case TEXT_ALIGN_BOTTOM:
        // Raises the baseline by the descent, so that the lowest letters end at the anchor.
        dy = -fontCache.descent();
        break;
    default:
        // Top alignment puts the baseline one ascent below the anchor.
        dy = fontCache.ascent();
        break;
    }
    if (angle == 0) {
        // Horizontal texts recur (numbers on every line, names at every paint): their masks are
        // painted straight into the image.
        m_raster.mask(MapPoint{at.x(), at.y()}, fontCache.mask(shaped, dx, dy), toArgb(color));
        return;
    }
    // Angles turn clockwise on the screen, so that a label runs along its line as the routines
    // compute it with northing upwards.
    // Qt paints these into the image itself: what the raster holds goes in first.
    m_raster.flush();
    QTransform turn;
    // Moving to the anchor before rotating makes the text turn about the anchor. Angles are tenths
    // of a degree, so 450 turns by 45 degrees.
    turn.translate(at.x(), at.y());
    turn.rotate(angle / 10.0);
    m_painter->setTransform(turn);
    for (const QGlyphRun& run : shaped.runs)
        m_painter->drawGlyphRun(QPointF(dx, dy), run);
    // Going back to the identity loses nothing, since painters with a transform of their own never
    // get here.
    m_painter->resetTransform();
}

// ----- label routines shared by several kinds

void MapPainter::DrawLabel(double x, double y, const QString& label, platform::ColorRef color) {
    text(MapLabelKind::Label, label, x, y, 0, TEXT_ALIGN_BASELINE | TEXT_ALIGN_RIGHT, color);
}

void MapPainter::DrawProjectName(const QString& name, double x, double y) {
    text(MapLabelKind::ProjectName, name, x, y, 0, TEXT_ALIGN_BOTTOM | TEXT_ALIGN_LEFT,
         colorRef(MapColor::ProjectNames));
}

void MapPainter::drawRunName(const ProjectRun& run, const QString& name) {
    // An empty run would divide by zero, and an easting sum of 0 is taken as no position. The mean
    // drops its fraction: a sum of 3001 over 3 points gives 1000.
    if (run.count == 0 || run.sumEasting == 0) return;
    DrawProjectName(name, double(run.sumEasting / run.count), double(run.sumNorthing / run.count));
}

// Draws a tick at right angles to a line whose direction is given in radians, then a label just
// beyond its end. For angle 0 and a tick length of 500 the tick runs 500 units north, the label
// sits at 550, and the turn is about -900, so the text reads upwards along the tick.
void MapPainter::DrawTickLabel(double x, double y, const QString& label, double angle, int align) {
    const double g = m_state->m_tickLength;
    const int x0 = int(x + 0.5);
    const int y0 = int(y + 0.5);
    const MapPoint end{x0 + int(-g * std::sin(angle) + 0.5), y0 + int(g * std::cos(angle) + 0.5)};
    tick(MapTickKind::LineEnd, MapPoint{x0, y0}, end);
    // The tick stays when labels are off; only the text is left out.
    if (m_state->m_labelHeight <= 0) return;
    const double lx = x0 + int(-1.1 * g * std::sin(angle) + 0.5);
    const double ly = y0 + int(1.1 * g * std::cos(angle) + 0.5);
    const int turn = int(((std::numbers::pi / 2 - angle) * 180.0 / std::numbers::pi - 180.0) * 10.0);
    text(MapLabelKind::TickLabel, label, lx, ly, turn, align | TEXT_ALIGN_BASELINE, m_textColor);
}

// ----- border, rivers, axes

void MapPainter::DrawBorder() {
    const ViewState& s = *m_state;
    if (s.m_borderPoints.empty() || !s.m_showBorder) return;
    m_pen = pixelColor(MapColor::Border);
    const auto& p = s.m_borderPoints;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        if (std::int64_t(p[i + 1].ident) == std::int64_t(p[i].ident) + 1)
            segment(p[i].easting, p[i].northing, p[i + 1].easting, p[i + 1].northing, m_pen);
}

void MapPainter::DrawRivers() {
    const ViewState& s = *m_state;
    if (s.m_riverPoints.empty() || !s.m_showRivers) return;
    m_pen = pixelColor(MapColor::Rivers);
    const auto& p = s.m_riverPoints;
    MapPoint at = devicePoint(p[0].easting, p[0].northing);
    int interval = p[0].interval_id;
    // A change of interval starts a new piece without a joining line: intervals 4, 4, 5, 5 give
    // two separate lines. The first pass only joins the first point to itself. Each later point is
    // converted once and kept as the start of the next line.
    for (const MapOutlinePoint& q : p) {
        const MapPoint to = devicePoint(q.easting, q.northing);
        if (q.interval_id == interval)
            m_raster.line(at, to, m_pen);
        else
            interval = q.interval_id;
        at = to;
    }
}

void MapPainter::DrawAxes() {
    const ViewState& s = *m_state;
    const MapTransform& t = *m_transform;
    const std::uint32_t axis = pixelColor(MapColor::Axis);
    const platform::ColorRef textColor = colorRef(MapColor::AxisText);
    const std::uint32_t grid = pixelColor(MapColor::Grid);
    m_pen = pixelColor(MapColor::AxisText);
    m_brush = axis;
    const MapRect area = t.mapArea();
    const MapRect leftBand = t.leftAxisBand();
    const MapAxes axes = MapAxes::Compute(t, s.m_coordinateFactor);

    // The band is filled before its ticks and labels, which would otherwise be covered.
    m_raster.rectangle(t.bottomAxisBand(), m_pen, axis);
    for (const AxisTick& e : axes.m_eastings) {
        // A pixel column depends on the easting alone, so any northing would do here.
        const int x = devicePoint(e.position, 0).x;
        const MapPoint from{x, area.bottom};
        const MapPoint to{x, area.bottom + 5};
        m_raster.line(from, to, m_pen);
        if (m_sink) {
            MapTick tk;
            tk.kind = MapTickKind::AxisEasting;
            tk.deviceFrom = QPoint(from.x, from.y);
            tk.deviceTo = QPoint(to.x, to.y);
            // An axis tick has no length in world units, so both world ends hold just the axis
            // position.
            tk.worldFrom = tk.worldTo = QPoint(e.position, 0);
            tk.color = textColor;
            m_sink->tick(tk);
        }
        // The label hangs from the lower end of the tick, its top left corner on that pixel.
        emitText(MapLabelKind::AxisLabel, e.label, t.toWorld(QPointF(to.x, to.y)), QPoint(to.x, to.y), 0,
                 TEXT_ALIGN_LEFT | TEXT_ALIGN_TOP, textColor);
        // Grid lines cross the whole map area and lie over the map, which is already drawn.
        if (s.m_showGrid) m_raster.line(from, MapPoint{x, area.top}, grid);
    }

    // This band is painted after the easting labels and covers any part of them that reaches into
    // it.
    m_raster.rectangle(leftBand, m_pen, axis);
    for (const AxisTick& n : axes.m_northings) {
        const int y = devicePoint(0, n.position).y;
        const MapPoint from{leftBand.right, y};
        const MapPoint to{leftBand.right - 4, y};
        m_raster.line(from, to, m_pen);
        if (m_sink) {
            MapTick tk;
            tk.kind = MapTickKind::AxisNorthing;
            tk.deviceFrom = QPoint(from.x, from.y);
            tk.deviceTo = QPoint(to.x, to.y);
            tk.worldFrom = tk.worldTo = QPoint(0, n.position);
            tk.color = textColor;
            m_sink->tick(tk);
        }
        // The label ends at the tick's left end and stands above it, so it stays inside the band
        // as far as its width allows.
        emitText(MapLabelKind::AxisLabel, n.label, t.toWorld(QPointF(to.x, to.y)), QPoint(to.x, to.y), 0,
                 TEXT_ALIGN_RIGHT | TEXT_ALIGN_BOTTOM, textColor);
        if (s.m_showGrid) m_raster.line(from, MapPoint{area.right, y}, grid);
    }
}

} // namespace mapview
