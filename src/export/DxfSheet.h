#pragma once

#include <QString>

class QIODevice;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfGroups;
class DxfLayerTable;

// The sheet of a DXF drawing: the map window and the geometry around it, the coordinate ticks,
// annotations and crosses, the frames and the side label with scale bar, scale, projection, titles,
// credit line and date. The map page's choices are copied in before the window is computed.
class DxfSheet {
public:
    static constexpr const char* kWrongWindow = "Wrong window limits";
    static constexpr const char* kCreditFormat = "Created by Halvendor - zelmor v. %1";

    // Takes the frame (or, without one, the rectangle of the last map paint) as the map window and lays
    // out the sheet; false when the window is turned the wrong way or one side is more than 20 times
    // the other. Sets the clip window of groups.
    bool ComputeDxfWindow(const mapview::ViewState& view, DxfGroups& groups);
    // The sheet's LAYER entries: the side label's, then the crosses'.
    void DeclareSideLabelLayers(DxfLayerTable& table) const;
    void DeclareCrossLayers(DxfLayerTable& table) const;
    // Ticks, crosses and coordinates; nothing unless the axis is drawn.
    void WriteDxfAxes(DxfGroups& groups, QIODevice& entities) const;
    // Frames and, with the side label, the label; the scale block goes into blocks.
    void WriteDxfSheet(DxfGroups& groups, QIODevice& blocks, QIODevice& entities) const;
    void WriteDxfScaleBar(DxfGroups& groups, QIODevice& blocks, QIODevice& entities) const;
    void WriteDxfScaleBlock(DxfGroups& groups, QIODevice& blocks, float lengthKm, float ratio) const;
    void WriteDxfScaleText(DxfGroups& groups, QIODevice& entities) const;
    void WriteDxfProjectionText(DxfGroups& groups, QIODevice& entities) const;
    void WriteDxfTitles(DxfGroups& groups, QIODevice& entities) const;

    // The tick interval for the window (10 m at least) and the scale bar length in kilometres.
    double TickInterval() const;
    float ScaleBarLength() const;
    // n centimetres on paper in metres.
    float Centimetres(float n) const;

    // ----- the map page's choices
    float m_scale = 0.0f;
    int m_drawAxis = 1;
    int m_drawCrosses = 0;
    int m_drawSideLabel = 1;
    int m_annotationGap = 1;
    float m_axisTextSize = 0.0f;
    float m_cornerTextSize = 0.0f;
    QString m_title1;
    QString m_title2;
    QString m_subtitle;
    QString m_client;
    // The projection of the displayed data.
    QString m_projection;
    // Today as day.month.year.
    QString m_date;

    // ----- the geometry, in metres
    double m_mapWest = 0.0;
    double m_mapSouth = 0.0;
    double m_mapEast = 0.0;
    double m_mapNorth = 0.0;
    int m_frameDefined = 0;
    double m_mapMinSide = 0.0;
    double m_labelGap = 0.0;
    double m_sheetMargin = 0.0;
    double m_labelWidth = 0.0;
    double m_labelHeight = 0.0;
    double m_labelTop = 0.0;
    double m_labelRight = 0.0;
    double m_labelLeft = 0.0;
    double m_labelBottom = 0.0;
    double m_extMinX = 0.0;
    double m_extMinY = 0.0;
    double m_extMaxX = 0.0;
    double m_extMaxY = 0.0;

private:
    void centredText(DxfGroups& groups, QIODevice& entities, const QString& text, double height, double y,
                     const QString& style) const;
};

} // namespace mapexport
