#pragma once

#include "export/DxfGroups.h"
#include "export/DxfKind.h"

#include <QString>

#include <vector>

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfExport;

// The wells of a DXF drawing: twelve symbol blocks, each drawn well as an INSERT of its shape's symbol with
// the name as an attribute, deviated wells with their bottom and path, VSP offsets as circles joined by a
// line, and the report lists of wells with and without VSP.
class DxfWellsKind : public DxfKind {
public:
    static constexpr int kShapeCount = 12;
    static constexpr int WELL_SHAPE_CIRCLE = 0;
    static constexpr int WELL_SHAPE_FILLED_CIRCLE = 3;

    DxfKindId id() const override { return DxfKindId::Wells; }
    QString tabText() const override { return QStringLiteral("Wells"); }
    QString sectionTitle() const override { return QStringLiteral("\n\nWell parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    // The twelve shape names in index order.
    static const QStringList& ShapeNames();
    // The symbol block of shape index k.
    void WriteDxfWellBlock(DxfGroups& groups, QIODevice& blocks, int k) const;
    void WriteDxfWells(DxfExport& e);

    QString m_wellNameSizeText = QStringLiteral("3.0");
    QString m_wellCircleRadiusText = QStringLiteral("1.5");
    QString m_offsetRadius = QStringLiteral("0.2");

    float m_wellNameSize = 0.0f;     // H
    float m_wellCircleRadius = 0.0f; // R
    float m_offsetPointRadius = 0.0f;
    float m_wellTextOffset = 0.0f;   // r, the block radius in units of H
    float m_wellTextOffset2 = 0.0f;  // 2r, the attribute's x
    float m_wellTextOffsetY = -0.5f; // the attribute's y
};

// The upholes of a DXF drawing: one triangle symbol block inserted at each drawn uphole inside the window,
// with the name as an attribute, on the layers of the uphole's number.
class DxfUpholesKind : public DxfKind {
public:
    // The symbol's proportion: the block radius in units of the symbol diameter.
    static constexpr float kSymbolProportion = 0.25f;

    DxfKindId id() const override { return DxfKindId::Upholes; }
    QString tabText() const override { return QStringLiteral("Upholes"); }
    QString sectionTitle() const override { return QStringLiteral("\n\nUpholes parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    void WriteDxfUpholeBlock(DxfExport& e) const;
    void WriteDxfUpholes(DxfExport& e);

    QString m_upholeNameSizeText = QStringLiteral("1.5");
    QString m_symbolDiameter = QStringLiteral("1.5");

    float m_upholeTextHeight = 0.0f;
    float m_upholeSymbolSize = 0.0f;
};

// The permits of a DXF drawing: each drawn permit's outline as a block of lines carrying its name, on the
// layer of its number, and one report row per outline point.
class DxfPermitsKind : public DxfKind {
public:
    DxfKindId id() const override { return DxfKindId::Permits; }
    QString tabText() const override { return QStringLiteral("Permits"); }
    QString sectionTitle() const override { return QStringLiteral("\n\nPermit parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override;
    std::vector<DxfKindParameter> parameters() const override;
    QStringList parameterTexts() const override;
    void convert(float scale) override;
    void declareLayers(DxfExport& exporter, DxfLayerTable& table) const override;
    void write(DxfExport& exporter) override;

    void WriteDxfPermits(DxfExport& e);
    void WriteDxfPermitOutline(DxfExport& e, const QString& name, const std::vector<DxfNumberedPoint>& points,
                               int layer);

    QString m_permitNameSizeText = QStringLiteral("2.0");
    float m_permitTextHeight = 0.0f;
};

} // namespace mapexport
