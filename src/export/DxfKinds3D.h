#pragma once

#include "export/DxfKind.h"

#include <QString>

#include <vector>

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfExport;

// A corner of a project's poligon: its inline and crossline and its position in metres.
struct DxfPoligonCorner {
    int iline = 0;
    int xline = 0;
    double x = 0.0;
    double y = 0.0;
};

// An end of an inline or crossline piece: the crossing number there and the position in metres.
struct DxfIlXlPoint {
    double crossing = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// The 3D processing projects of a DXF drawing: each drawn project's poligon as a block with the IL-XL of
// its corners, the name at the centre of the visible poligon, and the inline and crossline pieces of the
// project's step grid as blocks with end and middle labels and ticks, each on the layers of its number.
class DxfCdp3DKind : public DxfKind {
public:
    DxfKindId id() const override { return DxfKindId::Cdp3D; }
    QString tabText() const override { return QStringLiteral("3D CDP"); }
    QString sectionTitle() const override { return QStringLiteral("\n\n3D CDP parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    void WriteDxf3DProjects(DxfExport& e);
    // Writes the block when a pair of corners is visible; the centre of the visible corners comes back
    // with the number of them (0: nothing written).
    int WriteDxfPoligonBlock(DxfExport& e, const QString& name, const std::vector<DxfPoligonCorner>& corners,
                             int layer, double& centreX, double& centreY);
    // The pieces of the inline (or crossline) list on the step grid of the drawn projects.
    void WriteDxfDisplayedIlXl(DxfExport& e, bool inlines);
    // One piece p[0] (smaller crossing number) to p[1] on its layer.
    void WriteDxfIlXlLine(DxfExport& e, const QString& name, const DxfIlXlPoint (&p)[2], bool inlines,
                          int layer);
    // The position and direction at crossing number m on the piece; false when m is not on it.
    static bool PositionOnIlXlLine(const DxfIlXlPoint (&p)[2], double m, double& angle, double& x, double& y);

    QString m_projectNameSize = QStringLiteral("2");
    QString m_ilxlMiddleSizeText = QStringLiteral("2.5");
    QString m_ilxlEndSizeText = QStringLiteral("2.5");
    QString m_cornerSize = QStringLiteral("2.5");
    QString m_tickSize = QStringLiteral("0.5");
    QString m_ticksBetween = QStringLiteral("10");

    float m_project3DNameSize = 0.0f;
    float m_ilxlMiddleSize = 0.0f;
    float m_ilxlEndSize = 0.0f;
    float m_ilxlCornerSize = 0.0f;
    float m_ilxlTickSize = 0.0f;
    int m_ilxlPerTick = 0;
};

// The 3D SPS points of a DXF drawing: receivers as circles with the acquisition project names, sources as
// filled discs.
class DxfSps3DKind : public DxfKind {
public:
    DxfKindId id() const override { return DxfKindId::Sps3D; }
    QString tabText() const override { return QStringLiteral("3D SPS"); }
    QString sectionTitle() const override { return QStringLiteral("\n\n3D SPS parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void declarePointLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    void WriteDxf3DSpsReceivers(DxfExport& e);
    void WriteDxf3DSpsSources(DxfExport& e);

    QString m_projectNameSize = QStringLiteral("2");
    float m_receiverRadius = 0.1f;
    float m_sourceRadius = 0.1f;

    float m_sps3DProjectNameSize = 0.0f;
    float m_receiver3DRadius = 0.0f;
    float m_source3DRadius = 0.0f;
};

} // namespace mapexport
