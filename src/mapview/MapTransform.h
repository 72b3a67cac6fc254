#pragma once

#include "mapview/MapRect.h"

#include <QPointF>

namespace mapview {

// The view's world-to-screen mapping for one client size: the two axis bands, the map area, and the
// conversion between pixels and stored world units. In the map mode both axes share one scale and the
// shown window is centred in the map area; the elevation and spread modes scale each axis on its own.
// Northing grows upwards in every mode. With nothing shown (mode 0) world units are pixels.
class MapTransform {
public:
    static constexpr int kLeftAxisBandWidth = 65;
    static constexpr int kBottomAxisBandHeight = 25;

    MapTransform() = default;
    // zoomWindow: left = smallest easting, top = largest northing, right = largest easting,
    // bottom = smallest northing; ignored in mode 0.
    MapTransform(int viewMode, const MapRect& clientRect, const MapRect& zoomWindow);

    // The window that shows the whole extent: in the map mode widened by a twentieth of its width and
    // height on each side, in the elevation and spread modes the extent itself.
    static MapRect FitWindow(int viewMode, int minEasting, int maxEasting, int minNorthing, int maxNorthing);

    int viewMode() const { return m_mode; }
    const MapRect& zoomWindow() const { return m_window; }

    // In pixels.
    const MapRect& clientRect() const { return m_client; }
    const MapRect& leftAxisBand() const { return m_leftBand; }
    const MapRect& bottomAxisBand() const { return m_bottomBand; }
    const MapRect& mapArea() const { return m_mapArea; }

    // In world units. The map area is normalised: left is its western edge, right its eastern edge,
    // top its southern edge and bottom its northern edge. The bands are converted corner by corner.
    MapRect leftAxisBandWorld() const { return toWorldRect(m_leftBand); }
    MapRect bottomAxisBandWorld() const { return toWorldRect(m_bottomBand); }
    MapRect mapAreaWorld() const;

    QPointF toDevice(double easting, double northing) const;
    QPointF toWorld(QPointF device) const;
    // Rounded to the nearest pixel or unit, held inside the int range.
    MapPoint toDevice(MapPoint world) const;
    MapPoint toWorld(MapPoint device) const;

    // Pixels per world unit along each axis (equal in the map mode).
    double pixelsPerUnitX() const { return m_sx; }
    double pixelsPerUnitY() const { return m_sy; }
    // World units that a length of the given pixels spans horizontally.
    double unitsForPixels(double pixels) const { return pixels / m_sx; }
    // The world point at the lower-left corner of the map area.
    double originEasting() const { return m_orgX; }
    double originNorthing() const { return m_orgY; }

private:
    MapRect toWorldRect(const MapRect& device) const;

    int m_mode = 0;
    MapRect m_client;
    MapRect m_leftBand;
    MapRect m_bottomBand;
    MapRect m_mapArea;
    MapRect m_window;
    double m_sx = 1.0;
    double m_sy = 1.0;
    double m_orgX = 0.0;
    double m_orgY = 0.0;
    // Device position of the world origin point: the lower-left corner of the map area.
    double m_vpX = 0.0;
    double m_vpY = 0.0;
};

} // namespace mapview
