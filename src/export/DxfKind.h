#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfExport;
class DxfLayerTable;

// The kinds of displayed objects a DXF drawing can hold, in the order of their tabs and report sections.
enum class DxfKindId { Cdp2D, Sps2D, Cdp3D, Sps3D, Wells, Upholes, Permits };

// One label of a kind's report section, with the format of its value.
struct DxfKindParameter {
    QString label;
    // "%*s%s\n" with the number as the drawing uses it, or "%*s%.1f\n" with the text read as a number.
    bool oneDecimal = false;
    // A count: a whole number (any other parameter is a decimal number).
    bool count = false;
};

// One kind of displayed object in a DXF export: when it takes part (its drawn flag), its tab and report
// section, how its page's texts become drawing units, the LAYER entries it declares and its writers.
// A kind lives for one export; the export dialog makes it from the registry.
class DxfKind {
public:
    virtual ~DxfKind() = default;

    virtual DxfKindId id() const = 0;
    virtual QString tabText() const = 0;
    // "\n\n<kind> parameters:\n\n"
    virtual QString sectionTitle() const = 0;
    // The drawn flag of the last map paint that opens the tab, the report section and the conversion.
    virtual bool drawn(const mapview::ViewState& view) const = 0;
    // The report labels in order.
    virtual std::vector<DxfKindParameter> parameters() const = 0;
    // The page's texts as typed, one for each parameter.
    virtual QStringList parameterTexts() const = 0;
    // Turns the page's texts into drawing units at the scale denominator.
    virtual void convert(float scale) = 0;
    // The kind's LAYER entries in the family order of the tables.
    virtual void declareLayers(DxfExport& exporter, DxfLayerTable& table) const = 0;
    // Entries declared after the border and rivers (the 3D SPS points).
    virtual void declarePointLayers(DxfExport&, DxfLayerTable&) const {}
    // Runs the kind's writers in order, each only when its flag is set.
    virtual void write(DxfExport& exporter) = 0;
};

// Makes a kind for one export, and the page that sets it (a child of parent) for the export dialog.
struct DxfKindEntry {
    std::function<std::unique_ptr<DxfKind>()> makeKind;
    std::function<QWidget*(DxfKind& kind, mapview::ViewState& view, QWidget* parent)> makePage;
};

// The kinds that plug into the DXF export; a kind nobody registered shows no tab and writes nothing.
class DxfKinds {
public:
    static void Register(DxfKindId id, DxfKindEntry entry);
    static const DxfKindEntry* Find(DxfKindId id);
    // Forgets every registration (tests).
    static void Reset();

    // Tabs and report sections: 2D CDP, 2D SPS, 3D CDP, 3D SPS, Wells, Upholes, Permits.
    static const std::vector<DxfKindId>& TabOrder();
    // Writers: the 3D SPS points come before the 3D processing projects.
    static const std::vector<DxfKindId>& WriterOrder();
    // LAYER families: 2D CDP, 2D SPS, 3D SPS, 3D CDP, Permits, Wells, Upholes.
    static const std::vector<DxfKindId>& LayerOrder();
};

} // namespace mapexport
