/*
 * Draws wells, upholes and permit outlines into the DXF files and lists them in the optional
 * report. convert() has to run before the writers, which read the sizes it sets. Wells and upholes
 * share symbol blocks that are defined once around the origin and placed by one insert per symbol,
 * with the name as an attribute. Each permit outline, well path and line of offset points gets a
 * block of its own instead. Block definitions go to the blocks file and inserts to the entities
 * file, so an insert and its attributes stay together.
 */
#include "export/DxfKindsWells.h"

#include "controls/ReportFile.h"
#include "export/DxfCdpLine.h"
#include "export/DxfExport.h"
#include "export/DxfLayers.h"
#include "mapview/ViewState.h"

#include <QHash>

#include <algorithm>

namespace mapexport {

using namespace DxfLayerNames;

namespace {

void wellsReport(DxfExport& e, const QString& text) {
    if (e.m_reportFile) *e.m_reportFile << text;
}

// Entities on layer 0 inside a block take on the layer of the insert that places it, so one
// definition serves symbols on different layers.
const QString& layerZero() {
    static const QString zero = QStringLiteral("0");
    return zero;
}

} // namespace

// ----- wells

bool DxfWellsKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnWells != 0;
}

std::vector<DxfKindParameter> DxfWellsKind::parameters() const {
    return {{QStringLiteral("size of well names in mm:")},
            {QStringLiteral("radius of well circle in mm:")},
            {QStringLiteral("radius of offset point in mm:")}};
}

QStringList DxfWellsKind::parameterTexts() const {
    return {m_wellNameSizeText, m_wellCircleRadiusText, m_offsetRadius};
}

// With names, the blocks are measured in name heights, because the insert scales them by that
// height. For height 4 and radius 2 the offset is 2 * 0.5 / 4 = 0.25 and its double 0.5. Scaled by
// 4, the label then starts 2 to the right of the well, which is where WriteDxfWells() puts the
// attribute.
void DxfWellsKind::convert(float scale) {
    m_wellNameSize = DxfExport::ConvertSize(m_wellNameSizeText, scale);
    m_wellCircleRadius = DxfExport::ConvertSize(m_wellCircleRadiusText, scale);
    m_offsetPointRadius = DxfExport::ConvertSize(m_offsetRadius, scale);
    // Without a name height the blocks are drawn at half a unit and inserted at the symbol size.
    m_wellTextOffset = m_wellNameSize > 0.0f ? m_wellCircleRadius * 0.5f / m_wellNameSize : 0.5f;
    m_wellTextOffset2 = 2.0f * m_wellTextOffset;
    m_wellTextOffsetY = -0.5f;
}

// The position in this list is the shape number that a well carries as its layer, and the switch
// in WriteDxfWellBlock() follows the same order. Reordering one without the other would pair names
// with the wrong symbols.
const QStringList& DxfWellsKind::ShapeNames() {
    static const QStringList names = {QStringLiteral("circle"),
                                      QStringLiteral("square"),
                                      QStringLiteral("square on vertex"),
                                      QStringLiteral("filled circle"),
                                      QStringLiteral("hair circle"),
                                      QStringLiteral("filled hair circle"),
                                      QStringLiteral("upperhair filled circle"),
                                      QStringLiteral("hair semicircle"),
                                      QStringLiteral("upperhair semicircle"),
                                      QStringLiteral("upperhair circle"),
                                      QStringLiteral("semicircle"),
                                      QStringLiteral("triangle")};
    return names;
}

void DxfWellsKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    for (int k = 0; k < kShapeCount; ++k)
        if (std::any_of(e.m_view.m_wells.begin(), e.m_view.m_wells.end(),
                        [k](const mapview::MapWell& w) { return w.layer == k; })) {
            table.add(kWellShapes[std::size_t(k)], 6);
            table.add(kWellNames[std::size_t(k)], 6);
        }
}

// Draws shape k around the origin; the insert moves and scales it. The block name also serves as
// the tag of the attribute definition, and the attribute written beside each insert uses the same
// tag.
void DxfWellsKind::WriteDxfWellBlock(DxfGroups& g, QIODevice& f, int k) const {
    const QString& zero = layerZero();
    const QString& name = kWellBlocks[std::size_t(k)];
    const float r = m_wellTextOffset;
    g.WriteDxfBlockHeader(f, zero, name, 2, 0.0f, 0.0f);
    switch (k) {
    case 0:
        g.WriteDxfCircle(f, zero, 0.0f, 0.0f, r);
        break;
    case 1:
        // The corners of a DXF trace run in a zigzag: lower left, lower right, upper left, upper
        // right. Going round the square instead would fold it into a bow tie. The square on its
        // vertex below follows the same order.
        g.WriteDxfTrace(f, zero, -r, -r, r, -r, -r, r, r, r);
        break;
    case 2:
        g.WriteDxfTrace(f, zero, 0.0f, -r, r, 0.0f, -r, 0.0f, 0.0f, r);
        break;
    case 3:
        g.WriteDxfDisc(f, zero, 0.0f, 0.0f, r);
        break;
    case 4:
        g.WriteDxfCrossedCircle(f, zero, 0.0f, 0.0f, r);
        break;
    case 5:
        g.WriteDxfCrossedCircle(f, zero, 0.0f, 0.0f, r);
        g.WriteDxfDisc(f, zero, 0.0f, 0.0f, r);
        break;
    case 6:
        g.WriteDxfHairCircle(f, zero, 0.0f, 0.0f, r);
        g.WriteDxfDisc(f, zero, 0.0f, 0.0f, r);
        break;
    case 7:
        g.WriteDxfCrossedCircle(f, zero, 0.0f, 0.0f, r);
        g.WriteDxfFilledCircle(f, zero, 0.0f, 0.0f, r);
        break;
    case 8:
        g.WriteDxfHairCircle(f, zero, 0.0f, 0.0f, r);
        g.WriteDxfFilledCircle(f, zero, 0.0f, 0.0f, r);
        break;
    case 9:
        g.WriteDxfHairCircle(f, zero, 0.0f, 0.0f, r);
        break;
    case 10:
        g.WriteDxfFilledCircle(f, zero, 0.0f, 0.0f, r);
        break;
    default:
        g.WriteDxfTriangle(f, zero, 0.0f, 0.0f, r);
        break;
    }
    g.WriteDxfAttdef(f, zero, name, QStringLiteral("Well"), QString(), m_wellTextOffset2, m_wellTextOffsetY,
                     1.0f, 0.0f);
    g.WriteDxfBlockEnd(f, zero);
}

void DxfWellsKind::write(DxfExport& e) {
    e.m_listCounter = 0;
    WriteDxfWells(e);
}

// Writes the shape blocks, then goes through the wells once for symbols, paths and offset points.
// The names are collected on the way and listed at the end, because the report groups them by
// whether a well has a VSP.
void DxfWellsKind::WriteDxfWells(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    DxfGroups& g = e.m_groups;
    for (int k = 0; k < kShapeCount; ++k)
        WriteDxfWellBlock(g, *e.m_blocksFile, k);

    // The offset points of every well, found in one pass.
    std::vector<std::vector<std::size_t>> offsetsOf(v.m_wells.size());
    for (std::size_t i = 0; i < v.m_vspPoints.size(); ++i) {
        const int well = v.m_vspPoints[i].wellIndex;
        // A point whose well index is negative or past the list is dropped. The rest keep their
        // order, which is the order they are handed on in as one line.
        if (well >= 0 && std::size_t(well) < offsetsOf.size()) offsetsOf[std::size_t(well)].push_back(i);
    }

    DxfLineStyle style;
    style.lineLayer = kWellNames[0];
    style.nameLayer = style.tickLayer = style.numberLayer = style.projectNameLayer = kWellBlocks[0];
    const double factor = double(v.m_coordinateFactor);
    const float H = m_wellNameSize;
    const float R = m_wellCircleRadius;
    const bool named = H > 0.0f;
    const float scale = named ? H : R;
    QStringList withVsp, withoutVsp;
    std::vector<DxfNumberedPoint> buffer;

    // Without a name height no attribute follows the insert, and the insert says so.
    const auto symbol = [&](int k, double x, double y, const QString& label) {
        const std::size_t s = std::size_t(k);
        g.WriteDxfInsert(*e.m_entitiesFile, kWellShapes[s], kWellBlocks[s], named ? 1 : 0, x, y, scale, scale,
                         0.0);
        if (!named) return;
        // The attribute has its own position and height in drawing units, so the insert's scale
        // does not reach it. Lowering it by half its height centres the label on the well: at y =
        // 100 and H = 4 it starts at 98.
        g.WriteDxfAttrib(*e.m_entitiesFile, kWellNames[s], kWellBlocks[s], label, x + R, y - 0.5 * H, H, 0.0);
        // The width factor adds to the attribute just written and has to follow it directly;
        // SEQEND then closes the insert.
        g.WriteDxfWidthFactor(*e.m_entitiesFile, 0.8);
        g.WriteDxfSeqEnd(*e.m_entitiesFile, kWellShapes[s]);
    };

    for (std::size_t i = 0; i < v.m_wells.size(); ++i) {
        const mapview::MapWell& w = v.m_wells[i];
        if (!w.draw) continue;
        const double x = double(w.easting) / factor;
        const double y = double(w.northing) / factor;
        // A bottom position counts only when both coordinates differ from 0. Otherwise the well
        // gets a single symbol and its plain name.
        const bool deviated = w.e_bottom != 0 && w.n_bottom != 0;
        const double xb = double(w.e_bottom) / factor;
        const double yb = double(w.n_bottom) / factor;
        const QString label = deviated ? w.well + QStringLiteral("_top") : w.well;
        buffer.clear();
        // The top decides: when it lies outside the drawing, the well gets no symbol, no path and
        // no row in the report, even if its bottom lies inside. The offset points further down do
        // not depend on this test.
        if (g.DxfOutcode(x, y) == 0) {
            (w.vsp_id != 0 ? withVsp : withoutVsp) << w.well;
            // A number without a shape falls back to the circle, so the lookups by shape number
            // stay within their arrays.
            const int k = w.layer >= 0 && w.layer < kShapeCount ? w.layer : WELL_SHAPE_CIRCLE;
            symbol(k, x, y, label);
            if (deviated) {
                symbol(WELL_SHAPE_FILLED_CIRCLE, xb, yb, w.well + QStringLiteral("_bottom"));
                buffer = {{0, x, y}, {0, xb, yb}};
                // The path carries no name label: its block is named after what it is.
                DxfAnnotatedLine(e, style).WriteDxfCdpLine(QString(), buffer, kWellPathBlock + w.well);
                // The buffer is used again for the offset points; without this the two path ends
                // would lead into their line.
                buffer.clear();
            }
        }
        for (const std::size_t k : offsetsOf[i]) {
            const mapview::MapVspPoint& p = v.m_vspPoints[k];
            const double px = double(p.easting) / factor;
            const double py = double(p.northing) / factor;
            g.WriteDxfCircle(*e.m_entitiesFile, kWellNames[0], px, py, m_offsetPointRadius);
            buffer.push_back({int(p.vsp_id), px, py});
        }
        if (!buffer.empty())
            DxfAnnotatedLine(e, style).WriteDxfCdpLine(QString(), buffer, kVspBlock + w.well);
    }

    const auto list = [&](const char* title, const QStringList& names) {
        if (names.isEmpty()) return;
        wellsReport(e, QString::fromLatin1(title));
        for (qsizetype n = 0; n < names.size(); ++n)
            wellsReport(e, QString::asprintf("%3d. ", int(n + 1)) + names[n] + QLatin1Char('\n'));
    };
    list("\nWells without VSP:\n", withoutVsp);
    list("\nWells with VSP:\n", withVsp);
    wellsReport(e, QStringLiteral("\n"));
}

// ----- upholes

bool DxfUpholesKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnUpholes != 0;
}

std::vector<DxfKindParameter> DxfUpholesKind::parameters() const {
    return {{QStringLiteral("size of uphole names in mm:")},
            {QStringLiteral("diameetr of uphole circles in mm:")}};
}

QStringList DxfUpholesKind::parameterTexts() const {
    return {m_upholeNameSizeText, m_symbolDiameter};
}

void DxfUpholesKind::convert(float scale) {
    m_upholeTextHeight = DxfExport::ConvertSize(m_upholeNameSizeText, scale);
    m_upholeSymbolSize = DxfExport::ConvertSize(m_symbolDiameter, scale);
}

void DxfUpholesKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    for (int n = 0; n < 8; ++n)
        if (std::any_of(e.m_view.m_upholes.begin(), e.m_view.m_upholes.end(),
                        [n](const mapview::MapUphole& u) { return u.layer == n; })) {
            table.add(kUphole[std::size_t(n)], DxfLayerColor(n));
            table.add(kUpholeNames[std::size_t(n)], DxfLayerColor(n));
        }
}

// One block serves all upholes: it is drawn around the origin on layer 0, and the insert brings
// position, size and layer.
void DxfUpholesKind::WriteDxfUpholeBlock(DxfExport& e) const {
    DxfGroups& g = e.m_groups;
    QIODevice& f = *e.m_blocksFile;
    const QString& zero = layerZero();
    const float s = kSymbolProportion;
    g.WriteDxfBlockHeader(f, zero, kUpholeBlock, 2, 0.0f, 0.0f);
    g.WriteDxfTriangle(f, zero, 0.0f, 0.0f, s);
    g.WriteDxfAttdef(f, zero, kUpholeBlock, QStringLiteral("Uphole"), QString(), 2.0f * s, -0.5f, 1.0f, 0.0f);
    g.WriteDxfBlockEnd(f, zero);
}

void DxfUpholesKind::write(DxfExport& e) {
    e.m_listCounter = 0;
    WriteDxfUpholes(e);
}

// Upholes that are hidden, outside the drawing or without a valid layer are skipped before the
// counter moves, so the report rows stay consecutive: if the first two of three are skipped, the
// third is row 1.
void DxfUpholesKind::WriteDxfUpholes(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    DxfGroups& g = e.m_groups;
    WriteDxfUpholeBlock(e);
    wellsReport(e, QStringLiteral("\nUpholes:\n"));
    const double f = double(v.m_coordinateFactor);
    const float d = m_upholeSymbolSize;
    const float h = m_upholeTextHeight;
    for (const mapview::MapUphole& u : v.m_upholes) {
        if (!u.draw) continue;
        const double x = double(u.easting) / f;
        const double y = double(u.northing) / f;
        if (g.DxfOutcode(x, y) != 0) continue;
        // Layer numbers come from the page, 0 to 7; another has no layers and is left out.
        if (u.layer < 0 || u.layer > 7) continue;
        const std::size_t n = std::size_t(u.layer);
        // Without a name height no attribute follows the insert, and the insert says so.
        const bool named = h != 0.0f;
        g.WriteDxfInsert(*e.m_entitiesFile, kUphole[n], kUpholeBlock, named ? 1 : 0, x, y, d, d, 0.0);
        if (named) {
            g.WriteDxfAttrib(*e.m_entitiesFile, kUpholeNames[n], kUpholeBlock, u.uphole, x + d, y - h / 2, h,
                             0.0);
            g.WriteDxfWidthFactor(*e.m_entitiesFile, 0.8);
            g.WriteDxfSeqEnd(*e.m_entitiesFile, kUphole[n]);
        }
        ++e.m_listCounter;
        wellsReport(e, QString::asprintf("%3d. ", e.m_listCounter) + u.uphole + QLatin1Char('\n'));
    }
}

// ----- permits

bool DxfPermitsKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnPermits != 0;
}

std::vector<DxfKindParameter> DxfPermitsKind::parameters() const {
    return {{QStringLiteral("size of permit name names in mm:")}};
}

QStringList DxfPermitsKind::parameterTexts() const {
    return {m_permitNameSizeText};
}

void DxfPermitsKind::convert(float scale) {
    m_permitTextHeight = DxfExport::ConvertSize(m_permitNameSizeText, scale);
}

void DxfPermitsKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    for (int n = 0; n < 8; ++n)
        if (std::any_of(e.m_view.m_permits.begin(), e.m_view.m_permits.end(),
                        [n](const mapview::MapPermit& p) { return p.layer == n; }))
            table.add(kPermits[std::size_t(n)], DxfLayerColor(n));
    table.add(kPermitNames, 1);
}

void DxfPermitsKind::write(DxfExport& e) {
    e.m_listCounter = 0;
    WriteDxfPermits(e);
}

// Cuts the point list into runs of the same permit and writes an outline when the permit changes.
// The points of one permit have to be neighbours in the list: the order A, A, B, B, A, A gives
// three outlines, two of them for A.
void DxfPermitsKind::WriteDxfPermits(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    wellsReport(e, QStringLiteral("\nPermits\n"));
    QHash<mapview::RowId, std::size_t> byId;
    byId.reserve(qsizetype(v.m_permits.size()));
    // The first permit with an id wins; a plain insert would let a later duplicate replace it.
    for (std::size_t i = 0; i < v.m_permits.size(); ++i)
        if (!byId.contains(v.m_permits[i].permit_id)) byId.insert(v.m_permits[i].permit_id, i);
    const double f = double(v.m_coordinateFactor);
    std::vector<DxfNumberedPoint> buffer;
    const mapview::MapPermit* previous = nullptr;
    for (const mapview::MapPermitPoint& point : v.m_permitPoints) {
        const auto it = byId.constFind(point.permit_id);
        // Points of an unknown permit, like those of a hidden one below, are passed over without
        // ending the current run.
        if (it == byId.constEnd()) continue;
        const mapview::MapPermit& permit = v.m_permits[*it];
        if (!permit.draw) continue;
        if (previous && previous->permit_id != permit.permit_id) {
            // A single point makes no outline; it must not open the next permit's.
            if (buffer.size() > 1) WriteDxfPermitOutline(e, previous->permit, buffer, previous->layer);
            buffer.clear();
        }
        previous = &permit;
        buffer.push_back({1, double(point.easting) / f, double(point.northing) / f});
        ++e.m_listCounter;
        wellsReport(e, QString::asprintf("%3d. ", e.m_listCounter) + permit.permit + QLatin1Char('\n'));
    }
    // No further permit follows the last run to trigger its outline, so it is written here.
    if (previous && !buffer.empty()) WriteDxfPermitOutline(e, previous->permit, buffer, previous->layer);
}

// Joins neighbouring points only, so a closed outline needs its first point repeated at the end. p
// must hold at least one point, since the name position starts from the last one. When nothing is
// visible or the number has no layer, the method leaves before a block name is taken.
void DxfPermitsKind::WriteDxfPermitOutline(DxfExport& e, const QString& name,
                                           const std::vector<DxfNumberedPoint>& p, int layer) {
    DxfGroups& g = e.m_groups;
    if (g.ClipDxfPolyline(p) == 0) return;
    // Layer numbers come from the page, 0 to 7; another has no layers and is left out.
    if (layer < 0 || layer > 7) return;
    const QString& lineLayer = kPermits[std::size_t(layer)];
    const bool framed = e.m_sheet.m_frameDefined != 0;
    const QString block = e.TakeBlockName(name);
    // The name attribute is written for every outline that gets this far, so insert and block
    // header announce it unconditionally. The lines keep their drawing coordinates, hence the
    // insert at (0, 0) with scale 1.
    g.WriteDxfInsert(*e.m_entitiesFile, lineLayer, block, 1, 0.0, 0.0, 1.0, 1.0, 0.0);
    g.WriteDxfBlockHeader(*e.m_blocksFile, lineLayer, block, 2, 0.0, 0.0);
    double nameX = p.back().x;
    double nameY = p.back().y;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // Without a frame the segments go out whole and the name keeps the last point of the
        // outline. With a frame, if only the first two of four segments can be seen, the name
        // moves to the visible end of the second.
        if (!framed) {
            g.WriteDxfLine(*e.m_blocksFile, lineLayer, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
            continue;
        }
        geo::RealSegment s{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y};
        if (g.ClipDxfSegment(s) == 0) continue;
        g.WriteDxfLine(*e.m_blocksFile, lineLayer, s.x1, s.y1, s.x2, s.y2);
        // The name stands at the end of the last segment that can be seen.
        nameX = s.x2;
        nameY = s.y2;
    }
    static const QString simplex = QStringLiteral("SIMPLEX");
    static const QString tag = QStringLiteral("NAME");
    // Definition and attribute carry the same tag, text, position and height. The text style adds
    // to the entity just written, so it follows each of them directly in the same file.
    g.WriteDxfAttdef(*e.m_blocksFile, kPermitNames, tag, QStringLiteral("Name"), name, nameX, nameY,
                     m_permitTextHeight, 0.0);
    g.WriteDxfTextStyle(*e.m_blocksFile, simplex);
    g.WriteDxfAttrib(*e.m_entitiesFile, kPermitNames, tag, name, nameX, nameY, m_permitTextHeight, 0.0);
    g.WriteDxfTextStyle(*e.m_entitiesFile, simplex);
    g.WriteDxfSeqEnd(*e.m_entitiesFile, lineLayer);
    g.WriteDxfBlockEnd(*e.m_blocksFile, lineLayer);
}

} // namespace mapexport
