// MapPainter: the elevation profile and the recording spread of an acquired line, with their axes.
#include "mapview/MapPainter.h"
#include "mapview/Profiles.h"

namespace mapview {

// Draws two charts of an acquired line with point numbers across: elevations as stems with a
// circle at the elevation end, and shot records as chains of receivers joined by lines. One
// routine, drawProfileAxes(), paints the axes of both and is told by a flag which vertical ticks
// and labels to use. In the drawing methods select() comes before the shapes it colours, so the
// order of calls decides the colours as well as which shape lies on top.
void MapPainter::DrawElevations() {
    ViewState& s = *m_state;
    const MapRect area = m_transform->mapAreaWorld();
    // With m_elevationOneKind at 0 both kinds are drawn; otherwise m_elevationShowSources picks
    // receivers (0) or sources (1).
    const bool receivers = s.m_elevationOneKind == 0 || s.m_elevationShowSources == 0;
    const bool sources = s.m_elevationOneKind == 0 || s.m_elevationShowSources == 1;
    const auto draw = [&](const DisplayList<ElevationPoint>& list, MapColor color) {
        select(color, color, color);
        for (const ElevationPoint& p : list) {
            segment(p.pointNumber, area.top, p.pointNumber, p.elevation, m_pen);
            circle(p.pointNumber, p.elevation, s.m_pointPixels);
        }
    };
    if (receivers) draw(s.m_elevationReceivers, MapColor::ReceiverPoints);
    if (sources) draw(s.m_elevationSources, MapColor::SourcePoints);
}

void MapPainter::drawProfileAxes(bool spread) {
    const ViewState& s = *m_state;
    const MapTransform& t = *m_transform;
    const std::uint32_t axis = pixelColor(MapColor::Axis);
    const platform::ColorRef textColor = colorRef(MapColor::AxisText);
    const std::uint32_t grid = pixelColor(MapColor::Grid);
    m_pen = pixelColor(MapColor::AxisText);
    m_brush = axis;
    const MapRect area = t.mapArea();
    const MapRect world = t.mapAreaWorld();
    const MapRect leftBand = t.leftAxisBand();

    // The band is filled before its ticks are drawn, because the fill would paint over them.
    m_raster.rectangle(t.bottomAxisBand(), m_pen, axis);
    for (const int x : Profiles::AxisTicks(world.left, world.right)) {
        const int dx = devicePoint(x, 0).x;
        const MapPoint from{dx, area.bottom};
        const MapPoint to{dx, area.bottom + 5};
        // The raster leaves out the end pixel, so the tick covers area.bottom to area.bottom + 4,
        // while the sink is given the full end point.
        m_raster.line(from, to, m_pen);
        if (m_sink) {
            MapTick tk;
            tk.kind = MapTickKind::AxisEasting;
            tk.deviceFrom = QPoint(from.x, from.y);
            tk.deviceTo = QPoint(to.x, to.y);
            tk.worldFrom = tk.worldTo = QPoint(x, 0);
            tk.color = textColor;
            m_sink->tick(tk);
        }
        // Point numbers are stored times 100, so x 10150 is labelled 101.50.
        emitText(MapLabelKind::AxisLabel, QString::asprintf("%.2f", x / 100.0),
                 t.toWorld(QPointF(to.x, to.y)), QPoint(to.x, to.y), 0, TEXT_ALIGN_CENTER | TEXT_ALIGN_TOP,
                 textColor);
        // The grid line starts on the tick's first pixel and, painted later, gives that pixel the
        // grid colour.
        if (s.m_showGrid) m_raster.line(from, MapPoint{dx, area.top}, grid);
    }

    m_raster.rectangle(leftBand, m_pen, axis);
    const std::vector<int> ys = spread ? Profiles::SpreadTicks(world.top, world.bottom)
                                       : Profiles::AxisTicks(world.top, world.bottom);
    // Elevations are stored times 10, so y 1234 is labelled 123.4. In the spread, y is divided by
    // -10000 in whole numbers, so y -250000 is labelled 25.
    for (const int y : ys) {
        const int dy = devicePoint(0, y).y;
        const MapPoint from{area.left, dy};
        const MapPoint to{area.left - 4, dy};
        m_raster.line(from, to, m_pen);
        if (m_sink) {
            MapTick tk;
            tk.kind = MapTickKind::AxisNorthing;
            tk.deviceFrom = QPoint(from.x, from.y);
            tk.deviceTo = QPoint(to.x, to.y);
            tk.worldFrom = tk.worldTo = QPoint(0, y);
            tk.color = textColor;
            m_sink->tick(tk);
        }
        // The spread's distances read in points from the source.
        const QString label = spread ? QString::number(y / -10000) : QString::asprintf("%.1f", y / 10.0);
        const QPoint at(to.x, to.y + (spread ? 4 : 8));
        emitText(MapLabelKind::AxisLabel, label, t.toWorld(QPointF(at)), at, 0,
                 TEXT_ALIGN_RIGHT | TEXT_ALIGN_BASELINE, textColor);
        if (s.m_showGrid) m_raster.line(from, MapPoint{area.right, dy}, grid);
    }
}

void MapPainter::DrawElevationAxes() {
    drawProfileAxes(false);
}

void MapPainter::DrawSpread() {
    ViewState& s = *m_state;
    const int current = s.m_currentSpreadRecord;
    for (std::size_t i = 0; i < s.m_spreadReceivers.size(); ++i) {
        const SpreadReceiver& r = s.m_spreadReceivers[i];
        const MapColor color = r.recordIndex == current ? MapColor::MarkedPoint : MapColor::ReceiverPoints;
        select(color, color, color);
        circle(r.pointNumber, r.y, s.m_pointPixels);
        // Only list neighbours with the same record index are joined, so the receivers of a record
        // must stand together; a change of index starts a new chain.
        if (i > 0 && s.m_spreadReceivers[i - 1].recordIndex == r.recordIndex) {
            const SpreadReceiver& q = s.m_spreadReceivers[i - 1];
            segment(q.pointNumber, q.y, r.pointNumber, r.y, m_pen);
        }
    }
    if (!s.m_spreadReceivers.empty()) {
        const SpreadReceiver& last = s.m_spreadReceivers.back();
        // The index is checked at both ends before it is used. The line keeps the pen of the last
        // receiver, as the source colours are selected only afterwards.
        if (last.recordIndex >= 0 && std::size_t(last.recordIndex) < s.m_spreadSources.size())
            segment(last.pointNumber, last.y, s.m_spreadSources[std::size_t(last.recordIndex)].sourcePoint, 0,
                    m_pen);
    }
    // Sources come last, so their circles lie over the receivers and the joining lines.
    select(MapColor::SourcePoints, MapColor::SourcePoints, MapColor::SourcePoints);
    for (const SpreadSource& source : s.m_spreadSources)
        circle(source.sourcePoint, 0, s.m_pointPixels);
}

void MapPainter::DrawSpreadAxes() {
    drawProfileAxes(true);
}

} // namespace mapview
