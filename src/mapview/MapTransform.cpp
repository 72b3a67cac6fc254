#include "mapview/MapTransform.h"

#include "mapview/ViewMode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace mapview {

namespace {

int clampToInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

int roundToInt(double v) {
    if (std::isnan(v)) return 0;
    return int(std::llround(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

} // namespace

MapRect MapTransform::FitWindow(int viewMode, int minEasting, int maxEasting, int minNorthing,
                                int maxNorthing) {
    std::int64_t left = minEasting, top = maxNorthing, right = maxEasting, bottom = minNorthing;
    if (viewMode == VIEW_MODE_MAP) {
        // A twentieth of the width and of the height on each side (bottom - top is negative, so the
        // top moves north and the bottom south).
        const std::int64_t dx = (right - left) / 20;
        const std::int64_t dy = (bottom - top) / 20;
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    return MapRect{clampToInt(left), clampToInt(top), clampToInt(right), clampToInt(bottom)};
}

MapTransform::MapTransform(int viewMode, const MapRect& clientRect, const MapRect& zoomWindow)
    : m_mode(viewMode), m_client(clientRect) {
    m_leftBand = MapRect{m_client.left, m_client.top, m_client.left + kLeftAxisBandWidth, m_client.bottom};
    m_bottomBand =
        MapRect{m_leftBand.right, m_client.bottom - kBottomAxisBandHeight, m_client.right, m_client.bottom};
    m_mapArea = MapRect{m_leftBand.right, m_client.top, m_client.right, m_bottomBand.top};
    if (m_mode == VIEW_MODE_NONE) return;

    m_window = zoomWindow;
    const double west = std::min<double>(zoomWindow.left, zoomWindow.right);
    const double south = std::min<double>(zoomWindow.top, zoomWindow.bottom);
    // A window or map area without extent (a client smaller than the axis bands, a zoom down to a
    // line) is taken as one unit or one pixel wide, so the mapping stays finite.
    const double w = std::max(1.0, std::abs(double(zoomWindow.right) - double(zoomWindow.left)));
    const double h = std::max(1.0, std::abs(double(zoomWindow.bottom) - double(zoomWindow.top)));
    const double wp = std::max(1, m_mapArea.width());
    const double hp = std::max(1, m_mapArea.height());

    m_vpX = m_mapArea.left;
    m_vpY = m_mapArea.bottom;

    if (m_mode == VIEW_MODE_MAP) {
        // One scale for both axes; the direction with less room decides it and the window is centred
        // along the other.
        if (float(h) / float(w) >= float(hp) / float(wp)) {
            m_sx = m_sy = hp / h;
            m_orgX = west + w / 2.0 - (wp / m_sx) / 2.0;
            m_orgY = south;
        } else {
            m_sx = m_sy = wp / w;
            m_orgX = west;
            m_orgY = south + h / 2.0 - (hp / m_sy) / 2.0;
        }
    } else {
        m_sx = wp / w;
        m_sy = hp / h;
        m_orgX = west;
        m_orgY = south;
    }
}

QPointF MapTransform::toDevice(double easting, double northing) const {
    if (m_mode == VIEW_MODE_NONE) return QPointF(easting, northing);
    return QPointF(m_vpX + (easting - m_orgX) * m_sx, m_vpY - (northing - m_orgY) * m_sy);
}

QPointF MapTransform::toWorld(QPointF device) const {
    if (m_mode == VIEW_MODE_NONE) return device;
    return QPointF(m_orgX + (device.x() - m_vpX) / m_sx, m_orgY - (device.y() - m_vpY) / m_sy);
}

MapPoint MapTransform::toDevice(MapPoint world) const {
    const QPointF p = toDevice(double(world.x), double(world.y));
    return MapPoint{roundToInt(p.x()), roundToInt(p.y())};
}

MapPoint MapTransform::toWorld(MapPoint device) const {
    const QPointF p = toWorld(QPointF(device.x, device.y));
    return MapPoint{roundToInt(p.x()), roundToInt(p.y())};
}

MapRect MapTransform::toWorldRect(const MapRect& device) const {
    const MapPoint a = toWorld(MapPoint{device.left, device.top});
    const MapPoint b = toWorld(MapPoint{device.right, device.bottom});
    return MapRect{a.x, a.y, b.x, b.y};
}

MapRect MapTransform::mapAreaWorld() const {
    MapRect r = toWorldRect(m_mapArea);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

} // namespace mapview
