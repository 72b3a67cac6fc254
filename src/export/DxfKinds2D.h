#pragma once

#include "export/DxfCdpLine.h"
#include "export/DxfKind.h"

#include <QString>

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The sizes and steps of annotated 2D lines as typed on their page.
struct Dxf2DLineTexts {
    QString m_projectNameSize = QStringLiteral("5");
    QString m_lineNameSize = QStringLiteral("2.5");
    QString m_pointNumberSize = QStringLiteral("1.5");
    QString m_tickSize = QStringLiteral("0.5");
    QString m_ticksBetween = QStringLiteral("10");
    QString m_annotationsBetween = QStringLiteral("100");
};

// The processed 2D lines of a DXF drawing: one annotated block per drawn line on the layers of its layer
// number, the project names at the mean of each run of lines of a project, and the report rows.
class DxfCdp2DKind : public DxfKind, public Dxf2DLineTexts {
public:
    DxfKindId id() const override { return DxfKindId::Cdp2D; }
    QString tabText() const override { return QStringLiteral("2D CDP"); }
    QString sectionTitle() const override { return QStringLiteral("\n\n2D CDP parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    // Makes the layers of number n and the 2D CDP sizes current; false for a number outside 0 to 7.
    bool SelectCdpLineLayers(int n);
    void WriteDxf2DCdpLines(DxfExport& exporter);

    // Converted, in drawing units.
    float m_cdpProjectNameSize = 0.0f;
    float m_cdpLineNameSize = 0.0f;
    float m_cdpPointNumberSize = 0.0f;
    float m_cdpTickSize = 0.0f;
    int m_cdpPointsPerTick = 0;
    int m_cdpPointsPerAnnotation = 0;

    DxfLineStyle m_style;
};

// The acquired 2D lines of a DXF drawing: the receiver lines as annotated blocks like the processed
// lines, with receiver numbers, and the source points as circles.
class DxfSps2DKind : public DxfKind, public Dxf2DLineTexts {
public:
    DxfKindId id() const override { return DxfKindId::Sps2D; }
    QString tabText() const override { return QStringLiteral("2D SPS"); }
    QString sectionTitle() const override { return QStringLiteral("\n\n2D SPS parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    bool SelectSpsLineLayers(int n);
    void WriteDxf2DSpsLines(DxfExport& exporter);
    void WriteDxfSpsSourcePoints(DxfExport& exporter);

    QString m_sourcePointRadius = QStringLiteral("0.05");

    float m_spsProjectNameSize = 0.0f;
    float m_spsLineNameSize = 0.0f;
    float m_spsReceiverNumberSize = 0.0f;
    float m_spsSourceRadius = 0.0f;
    float m_spsTickSize = 0.0f;
    int m_spsReceiversPerTick = 0;
    int m_spsReceiversPerAnnotation = 0;

    DxfLineStyle m_style;
};

// An integer the way the C library reads one (wtol): 0 when the text is no number, clamped to int.
int DxfCount(const QString& text);

} // namespace mapexport
