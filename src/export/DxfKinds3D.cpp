/*
 * Draws the 3D processing projects and 3D SPS points of the view into the DXF files and lists them
 * in the optional report. convert() has to run first, because layer declarations and writers read
 * the sizes it derives from the parameter texts. A project outline or line piece is clipped, then
 * written to two files in step: its geometry as a block to the blocks file, its insert with labels
 * to the entities file. SPS points go straight to the entities file. Both kinds share the view,
 * files, block names and list counter held by DxfExport.
 */
#include "export/DxfKinds3D.h"

#include "controls/ReportFile.h"
#include "export/DxfCdpLine.h"
#include "export/DxfExport.h"
#include "export/DxfKinds2D.h"
#include "export/DxfLayers.h"
#include "mapview/ViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mapexport {

using namespace DxfLayerNames;

namespace {

// The report is optional: without a report file the text is dropped, so callers need not test for
// one.
void dxf3DReport(DxfExport& e, const QString& text) {
    if (e.m_reportFile) *e.m_reportFile << text;
}

QString formatted(const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return QString::fromLatin1(text);
}

bool inside(const DxfGroups& g, double x, double y) {
    return g.DxfOutcode(x, y) == 0;
}

// The fraction of the way from (x0, y0) to (x1, y1) at which (x, y) lies, measured along the longer axis;
// 0 for a segment without length.
double fractionAlong(double x0, double y0, double x1, double y1, double x, double y) {
    const double dx = std::fabs(x1 - x0);
    const double dy = std::fabs(y1 - y0);
    // The strict test leaves dx above 0 here, so the division is defined; equal lengths use dy.
    // From (0, 0) to (10, 4), the point (5, 2) gives 5 / 10 = 0.5.
    if (dx > dy) return std::fabs(x - x0) / dx;
    if (dy > 0.0) return std::fabs(y - y0) / dy;
    return 0.0;
}

// Bounds the index into the layer families: 3 stays 3, while -1 and 8 both become 0.
std::size_t layerIndex(int layer) {
    return layer >= 0 && layer <= 7 ? std::size_t(layer) : 0;
}

} // namespace

// ----- 3D processing projects

bool DxfCdp3DKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnPoligons3D != 0;
}

// parameterTexts() returns its texts in this same order, so an entry added or moved here has to be
// added or moved there too.
std::vector<DxfKindParameter> DxfCdp3DKind::parameters() const {
    return {
        {QStringLiteral("size of projectnames in mm:")},  {QStringLiteral("size of IL/XL in middle in mm:")},
        {QStringLiteral("size of IL/XL at ends in mm:")}, {QStringLiteral("size of IL/XL at corners in mm:")},
        {QStringLiteral("size of ticks in mm:")},         {QStringLiteral("number of IL/XL between ticks"), false, true}};
}

QStringList DxfCdp3DKind::parameterTexts() const {
    return {m_projectNameSize, m_ilxlMiddleSizeText, m_ilxlEndSizeText,
            m_cornerSize,      m_tickSize,           m_ticksBetween};
}

// Until this has run, all sizes are 0, and a size of 0 leaves out the project name and the corner,
// middle and end labels. A text changed later has no effect before the next call.
void DxfCdp3DKind::convert(float scale) {
    m_project3DNameSize = DxfExport::ConvertSize(m_projectNameSize, scale);
    m_ilxlMiddleSize = DxfExport::ConvertSize(m_ilxlMiddleSizeText, scale);
    m_ilxlEndSize = DxfExport::ConvertSize(m_ilxlEndSizeText, scale);
    m_ilxlCornerSize = DxfExport::ConvertSize(m_cornerSize, scale);
    m_ilxlTickSize = DxfExport::ConvertSize(m_tickSize, scale);
    m_ilxlPerTick = DxfCount(m_ticksBetween);
}

// A layer family gets entries for the numbers from 0 to 7 that occur in the view's lists. The draw
// flag of a single project is not looked at, so a hidden project still declares its layer.
void DxfCdp3DKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    const mapview::ViewState& v = e.m_view;
    if (!drawn(v)) return;
    for (int n = 0; n < 8; ++n)
        if (std::any_of(v.m_projects3D.begin(), v.m_projects3D.end(),
                        [n](const mapview::MapProject3D& p) { return p.layer == n; }))
            table.add(kPoligon[std::size_t(n)], DxfLayerColor(n));
    if (m_project3DNameSize != 0.0) table.add(kCdp3DProject, 4);
    table.add(kCdp3DCorners, 1);
    const auto lines = [&](const auto& list, const Family& family) {
        for (int n = 0; n < 8; ++n)
            if (std::any_of(list.begin(), list.end(),
                            [n](const mapview::MapIlXlLine& l) { return l.layer == n; }))
                table.add(family[std::size_t(n)], DxfLayerColor(n));
    };
    if (v.m_drawnInlines) lines(v.m_inlines, kInline);
    if (v.m_drawnXlines) lines(v.m_xlines, kXline);
    if (v.m_drawnInlines || v.m_drawnXlines) table.add(kCdp3DNumbers, 3);
}

void DxfCdp3DKind::write(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    e.m_listCounter = 0;
    WriteDxf3DProjects(e);
    if (v.m_drawnInlines) {
        e.m_listCounter = 0;
        WriteDxfDisplayedIlXl(e, true);
    }
    if (v.m_drawnXlines) {
        e.m_listCounter = 0;
        WriteDxfDisplayedIlXl(e, false);
    }
}

void DxfCdp3DKind::WriteDxf3DProjects(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    dxf3DReport(e, QStringLiteral("\n3D PROCESSING PROJECTS:\n\n"));
    // The corners of every project, found in one pass.
    std::vector<std::vector<std::size_t>> cornersOf(v.m_projects3D.size());
    for (std::size_t i = 0; i < v.m_poligonPoints.size(); ++i) {
        const int project = v.m_poligonPoints[i].project_index;
        // A point whose project index is negative or past the list is dropped. The others keep
        // their list order, which is the order the outline is drawn in.
        if (project >= 0 && std::size_t(project) < cornersOf.size())
            cornersOf[std::size_t(project)].push_back(i);
    }
    std::vector<DxfPoligonCorner> corners;
    for (std::size_t i = 0; i < v.m_projects3D.size(); ++i) {
        const mapview::MapProject3D& p = v.m_projects3D[i];
        if (!p.draw) continue;
        dxf3DReport(e, QStringLiteral("\n3D porject: %1\n").arg(p.project));
        dxf3DReport(e, QStringLiteral("IL-XL step: %1\n\n").arg(p.ilxl_step));
        dxf3DReport(e, QStringLiteral("shift IL: %1\n").arg(p.extra_il));
        dxf3DReport(e, QStringLiteral("shift XL: %1\n\n").arg(p.extra_xl));
        dxf3DReport(e, QStringLiteral("IL-XL at poligon corners:\n"));
        corners.clear();
        for (const std::size_t k : cornersOf[i]) {
            const mapview::MapPoligonPoint& c = v.m_poligonPoints[k];
            if (c.extra && !v.m_framePoligonsAdded) continue;
            corners.push_back({c.iline, c.xline, double(c.easting) / 100.0, double(c.northing) / 100.0});
        }
        if (corners.size() < 2) continue;
        double cx = 0.0, cy = 0.0;
        if (WriteDxfPoligonBlock(e, p.project, corners, p.layer, cx, cy) == 0) continue;
        if (m_project3DNameSize != 0.0 && cx != 0.0 && cy != 0.0)
            e.m_groups.WriteDxfText(*e.m_entitiesFile, kCdp3DProject, p.project, cx, cy, m_project3DNameSize,
                                    0.0);
    }
}

// Clips all pairs of corners first, then writes the block and its insert side by side. The
// geometry keeps its drawing coordinates, so the insert stands at (0, 0) with scale 1. Only
// neighbouring corners are joined: a closed outline needs its first corner repeated at the end of
// the list.
int DxfCdp3DKind::WriteDxfPoligonBlock(DxfExport& e, const QString& name,
                                       const std::vector<DxfPoligonCorner>& p, int layer, double& centreX,
                                       double& centreY) {
    DxfGroups& g = e.m_groups;
    const std::size_t n = p.size();
    std::vector<geo::RealSegment> clipped(n > 0 ? n - 1 : 0);
    std::vector<bool> visible(clipped.size(), false);
    bool any = false;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        clipped[k] = {p[k].x, p[k].y, p[k + 1].x, p[k + 1].y};
        visible[k] = g.ClipDxfSegment(clipped[k]) != 0;
        any = any || visible[k];
    }
    // Nothing has been written or named yet, so an outline outside the drawing leaves no empty
    // block behind. Past this point n is at least 2 and count will reach at least 1, which the
    // index n - 2 and the division for the centre rely on.
    if (!any) return 0;
    if (layer < 0 || layer > 7)
        dxf3DReport(
            e,
            QStringLiteral("layer %1 is not a layer from 0 to 7: the poligon goes on layer 0\n").arg(layer));
    const QString& poligonLayer = kPoligon[layerIndex(layer)];
    // The corner labels are attributes: the insert and the block say so only when they are written.
    const bool attributes = m_ilxlCornerSize != 0.0f;
    const QString block = e.TakeBlockName(name);
    // In DXF an insert that announces attributes is followed by them and by a closing SEQEND. The
    // loop below therefore sends only the corner attributes to the entities file, while lines and
    // attribute definitions go to the blocks file.
    g.WriteDxfInsert(*e.m_entitiesFile, poligonLayer, block, attributes ? 1 : 0, 0.0, 0.0, 1.0, 1.0, 0.0);
    g.WriteDxfBlockHeader(*e.m_blocksFile, poligonLayer, block, attributes ? 2 : 0, 0.0, 0.0);
    static const QString simplex = QStringLiteral("SIMPLEX");
    static const QString tag = QStringLiteral("NAME");
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    // IL and XL at a point of pair k, by the fraction along the pair's longer axis.
    const auto ilxlAt = [&](std::size_t k, double x, double y) {
        // A clipped end lies between two corners, so its numbers are interpolated. With IL 100 at
        // corner k, 200 at the next corner and a fraction of 0.25, the IL is 100 + 100 * 0.25 =
        // 125.
        const double t = fractionAlong(p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, x, y);
        const double il = double(p[k].iline) + double(p[k + 1].iline - p[k].iline) * t;
        const double xl = double(p[k].xline) + double(p[k + 1].xline - p[k].xline) * t;
        return formatted("%8.2f %8.2f\n", il, xl);
    };
    std::size_t lastVisible = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (!visible[k]) continue;
        lastVisible = k;
        const geo::RealSegment& s = clipped[k];
        g.WriteDxfLine(*e.m_blocksFile, poligonLayer, s.x1, s.y1, s.x2, s.y2);
        dxf3DReport(e, ilxlAt(k, s.x2, s.y2));
        // Adds just the start of each visible pair, so the repeated first corner of a closed
        // outline counts once. For (0, 0), (10, 0), (10, 10), (0, 10), (0, 0), all visible, the
        // four starts sum to (20, 20) and the centre is (5, 5).
        sumX += s.x1;
        sumY += s.y1;
        ++count;
        if (m_ilxlCornerSize != 0.0) {
            const QString text = QStringLiteral("%1-%2").arg(p[k].iline).arg(p[k].xline);
            g.WriteDxfAttdef(*e.m_blocksFile, kCdp3DCorners, tag, QStringLiteral("Name"), text, s.x1, s.y1,
                             m_ilxlCornerSize, 0.0);
            g.WriteDxfTextStyle(*e.m_blocksFile, simplex);
            g.WriteDxfAttrib(*e.m_entitiesFile, kCdp3DCorners, tag, text, s.x1, s.y1, m_ilxlCornerSize, 0.0);
            g.WriteDxfTextStyle(*e.m_entitiesFile, simplex);
        }
    }
    // The closing line: the start of the last pair, along the last visible pair.
    const std::size_t last = n - 2;
    const double lx = visible[last] ? clipped[last].x1 : p[last].x;
    const double ly = visible[last] ? clipped[last].y1 : p[last].y;
    dxf3DReport(e, ilxlAt(lastVisible, lx, ly));
    centreX = sumX / double(count);
    centreY = sumY / double(count);
    if (attributes) g.WriteDxfSeqEnd(*e.m_entitiesFile, poligonLayer);
    g.WriteDxfBlockEnd(*e.m_blocksFile, poligonLayer);
    return count;
}

// Walks neighbouring entries of the list: entry j starts a piece and entry j + 1 ends it, so the
// last entry starts none. Pieces are written project by project, and only while the 3D poligons
// are drawn.
void DxfCdp3DKind::WriteDxfDisplayedIlXl(DxfExport& e, bool inlines) {
    const mapview::ViewState& v = e.m_view;
    const auto& list = inlines ? v.m_inlines : v.m_xlines;
    if (!v.m_drawnPoligons3D || list.empty()) return;
    // The entries of every project, found in one pass.
    std::vector<std::vector<std::size_t>> entriesOf(v.m_projects3D.size());
    for (std::size_t j = 0; j + 1 < list.size(); ++j) {
        const int project = list[j].project_index;
        if (project >= 0 && std::size_t(project) < entriesOf.size())
            entriesOf[std::size_t(project)].push_back(j);
    }
    const double f = double(v.m_coordinateFactor);
    for (std::size_t i = 0; i < v.m_projects3D.size(); ++i) {
        const mapview::MapProject3D& p = v.m_projects3D[i];
        // A step of 0 has no grid and would divide by zero in the remainder test below.
        if (!p.draw || p.ilxl_step == 0) continue;
        dxf3DReport(e, QStringLiteral("\n%1 %2\n")
                           .arg(inlines ? QStringLiteral("Displayed inlines of")
                                        : QStringLiteral("Displayed xlines of"),
                                p.project));
        e.m_listCounter = 0;
        const long long shift = inlines ? p.extra_il : p.extra_xl;
        for (const std::size_t j : entriesOf[i]) {
            const mapview::MapIlXlLine& a = list[j];
            const mapview::MapIlXlLine& b = list[j + 1];
            if ((a.lineNumber - shift) % p.ilxl_step != 0 || !a.connect) continue;
            geo::RealSegment s{double(a.easting) / f, double(a.northing) / f, double(b.easting) / f,
                               double(b.northing) / f};
            // The clipped copy only decides whether the piece is visible. WriteDxfIlXlLine() gets
            // the full piece and clips it again, because it interpolates the crossing numbers
            // between the unclipped ends.
            if (e.m_groups.ClipDxfSegment(s) == 0) continue;
            DxfIlXlPoint piece[2];
            const DxfIlXlPoint pa{a.other, double(a.easting) / f, double(a.northing) / f};
            const DxfIlXlPoint pb{b.other, double(b.easting) / f, double(b.northing) / f};
            // PositionOnIlXlLine() accepts numbers from p[0] up to p[1], so the smaller crossing
            // goes first: 300 to 100 is turned into 100 to 300, each number keeping its own
            // position.
            if (pa.crossing < pb.crossing) {
                piece[0] = pa;
                piece[1] = pb;
            } else {
                piece[0] = pb;
                piece[1] = pa;
            }
            const QString name = QStringLiteral("%1%2")
                                     .arg(inlines ? QStringLiteral("IL") : QStringLiteral("XL"))
                                     .arg(a.lineNumber);
            WriteDxfIlXlLine(e, name, piece, inlines, a.layer);
        }
        dxf3DReport(e, QStringLiteral("\n"));
    }
}

// Interpolates linearly between the two ends. The angle is in radians and points from p[0] to
// p[1]; on false all three results are 0.
bool DxfCdp3DKind::PositionOnIlXlLine(const DxfIlXlPoint (&p)[2], double m, double& angle, double& x,
                                      double& y) {
    angle = x = y = 0.0;
    const double c0 = p[0].crossing, c1 = p[1].crossing;
    // The negated form also rejects a NaN in m or in either end number.
    if (!(c0 <= m && m <= c1)) return false;
    angle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    if (c1 == c0) {
        // Both ends carry the number: the first end stands for it.
        x = p[0].x;
        y = p[0].y;
        return true;
    }
    // Each end is weighted by the distance of m from the other end. With 100 at x = 0 and 200 at x
    // = 50, number 150 gives (50 * 50 + 50 * 0) / 100 = 25.
    x = ((m - c0) * p[1].x + (c1 - m) * p[0].x) / (c1 - c0);
    y = ((m - c0) * p[1].y + (c1 - m) * p[0].y) / (c1 - c0);
    return true;
}

void DxfCdp3DKind::WriteDxfIlXlLine(DxfExport& e, const QString& name, const DxfIlXlPoint (&p)[2],
                                    bool inlines, int layer) {
    DxfGroups& g = e.m_groups;
    geo::RealSegment s{p[0].x, p[0].y, p[1].x, p[1].y};
    if (g.ClipDxfSegment(s) == 0) return;
    DxfLineStyle style;
    style.lineLayer = (inlines ? kInline : kXline)[layerIndex(layer)];
    style.nameLayer = style.lineLayer;
    style.tickLayer = kCdp3DNumbers;
    const long long a = (long long)(p[0].crossing + 0.5);
    const long long m = (long long)(p[1].crossing + 0.5) - a;
    // Crossing numbers at the visible ends. A piece from 100 to 200 that clipping leaves from
    // fraction 0.25 to 0.75 gives 125 and 175.
    const double from = double(a) + double(m) * fractionAlong(p[0].x, p[0].y, p[1].x, p[1].y, s.x1, s.y1);
    const double to = double(a) + double(m) * fractionAlong(p[0].x, p[0].y, p[1].x, p[1].y, s.x2, s.y2);
    const double angle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    double ma = 0.0, mx = 0.0, my = 0.0;
    // The labels are attributes: the insert and the block say so only when one of them is written.
    const bool named = !name.isEmpty();
    // The labels are settled before anything is written, since the insert and the block header go
    // out first and carry the attribute flags.
    const bool startLabel = named && m_ilxlEndSize > 0.0f && inside(g, s.x1, s.y1);
    const bool endLabel = named && m_ilxlEndSize > 0.0f && inside(g, s.x2, s.y2);
    const bool middleLabel = named && m_ilxlMiddleSize > 0.0f &&
                             PositionOnIlXlLine(p, (from + to) * 0.5, ma, mx, my) && inside(g, mx, my);
    const bool attributes = startLabel || endLabel || middleLabel;

    const QString block = e.TakeBlockName(name);
    g.WriteDxfInsert(*e.m_entitiesFile, style.lineLayer, block, attributes ? 1 : 0, 0.0, 0.0, 1.0, 1.0, 0.0);
    g.WriteDxfBlockHeader(*e.m_blocksFile, style.lineLayer, block, attributes ? 2 : 0, 0.0, 0.0);
    g.WriteDxfLine(*e.m_blocksFile, style.lineLayer, s.x1, s.y1, s.x2, s.y2);

    ++e.m_listCounter;
    char row[200];
    std::snprintf(row, sizeof row, "%3d. %6s from %9.2f to %9.2f\n", e.m_listCounter,
                  name.toLatin1().constData(), from, to);
    dxf3DReport(e, QString::fromLatin1(row));

    DxfAnnotatedLine labels(e, style);
    if (startLabel) labels.WriteDxfLineStartLabel(name, angle, s.x1, s.y1, m_ilxlEndSize);
    if (endLabel) labels.WriteDxfLineEndLabel(name, angle, s.x2, s.y2, m_ilxlEndSize);
    if (middleLabel) labels.WriteDxfLineMiddleLabel(name, ma, mx, my, m_ilxlMiddleSize);

    const int K = m_ilxlPerTick;
    // The conversion to long long is undefined for a value that is not finite, and the remainder
    // is undefined for a K of 0.
    if (K > 0 && std::isfinite(from) && std::isfinite(to)) {
        // The search needs at most K - 1 steps to reach a multiple of K. With K = 10, from = 123.4
        // and to = 160, the ticks stand at 130, 140 and 150; 160 itself is excluded.
        long long L = (long long)from;
        while (L % K != 0)
            ++L;
        for (; double(L) < to; L += K) {
            double ta = 0.0, tx = 0.0, ty = 0.0;
            // Cutting the fraction can start L just before the visible part: from = 120.4 starts
            // at 120. Such a tick is dropped here when it is off the piece or outside the drawing.
            if (!PositionOnIlXlLine(p, double(L), ta, tx, ty) || !inside(g, tx, ty)) continue;
            // The tick stands at right angles, to the left of the piece's direction: at angle 0 it
            // runs from (tx, ty) to (tx, ty + m_ilxlTickSize).
            g.WriteDxfLine(*e.m_blocksFile, kCdp3DNumbers, tx, ty, tx - m_ilxlTickSize * std::sin(ta),
                           ty + m_ilxlTickSize * std::cos(ta));
        }
    }
    if (attributes) g.WriteDxfSeqEnd(*e.m_entitiesFile, style.lineLayer);
    g.WriteDxfBlockEnd(*e.m_blocksFile, style.lineLayer);
}

// ----- 3D SPS points

bool DxfSps3DKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnSps3D != 0;
}

std::vector<DxfKindParameter> DxfSps3DKind::parameters() const {
    return {{QStringLiteral("size of projectnames in mm:"), false},
            {QStringLiteral("radius of receiver points in mm:"), true},
            {QStringLiteral("radius of source points in mm:"), true}};
}

// Nine significant digits are enough to bring a float back unchanged, so 0.1f appears as
// 0.100000001.
QStringList DxfSps3DKind::parameterTexts() const {
    return {m_projectNameSize, QString::number(double(m_receiverRadius), 'g', 9),
            QString::number(double(m_sourceRadius), 'g', 9)};
}

void DxfSps3DKind::convert(float scale) {
    m_sps3DProjectNameSize = DxfExport::ConvertSize(m_projectNameSize, scale);
    // Goes from millimetres to centimetres to metres and then applies the scale: 0.1 mm at a scale
    // of 10000 gives 0.0001 * 10000 = 1 m.
    m_receiver3DRadius = ((m_receiverRadius * 0.1f) / 100.0f) * scale;
    m_source3DRadius = ((m_sourceRadius * 0.1f) / 100.0f) * scale;
}

void DxfSps3DKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (drawn(e.m_view) && m_sps3DProjectNameSize != 0.0f) table.add(kSps3DProjectNames, 4);
}

void DxfSps3DKind::declarePointLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    table.add(kReceiverPoints, 3);
    table.add(kSourcePoints, 1);
}

void DxfSps3DKind::write(DxfExport& e) {
    if (e.m_view.m_drawnReceivers3D) {
        e.m_listCounter = 0;
        WriteDxf3DSpsReceivers(e);
    }
    if (e.m_view.m_drawnSources3D) {
        e.m_listCounter = 0;
        WriteDxf3DSpsSources(e);
    }
}

namespace {

// The project of a 3D point when its swath and that swath's project are drawn; null otherwise.
const mapview::MapSpsProject3D* drawnProject(const mapview::ViewState& v, const mapview::MapSpsPoint& point) {
    // The point names its swath by index and the swath names its project. Either index may be
    // negative or past its list, and such a point counts as not drawn.
    if (point.line_index < 0 || std::size_t(point.line_index) >= v.m_swathes.size()) return nullptr;
    const mapview::MapSwath& swath = v.m_swathes[std::size_t(point.line_index)];
    if (!swath.draw || swath.project_index < 0 ||
        std::size_t(swath.project_index) >= v.m_spsProjects3D.size())
        return nullptr;
    const mapview::MapSpsProject3D& project = v.m_spsProjects3D[std::size_t(swath.project_index)];
    return project.draw ? &project : nullptr;
}

} // namespace

// A report row is written when the project name changes from one receiver to the next, so the list
// order matters: projects A, A, B, A give three rows, 1 A, 2 B and 3 A.
void DxfSps3DKind::WriteDxf3DSpsReceivers(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    DxfGroups& g = e.m_groups;
    if (!v.m_receivers3D.empty()) dxf3DReport(e, QStringLiteral("\n3D SPS:\n"));
    QString lastLabel;
    QString previous;
    bool first = true;
    double lastX = 0.0, lastY = 0.0;
    for (const mapview::MapSpsPoint& point : v.m_receivers3D) {
        const mapview::MapSpsProject3D* project = drawnProject(v, point);
        if (!project) continue;
        const double x = double(point.easting) / 100.0;
        const double y = double(point.northing) / 100.0;
        // previous starts empty and would equal a project with an empty name; first makes the
        // opening row appear in that case as well.
        if (first || project->project != previous) {
            ++e.m_listCounter;
            dxf3DReport(e,
                        QString::asprintf("%2.d ", e.m_listCounter) + project->project + QLatin1Char('\n'));
        }
        first = false;
        previous = project->project;
        if (inside(g, x, y)) g.WriteDxfCircle(*e.m_entitiesFile, kReceiverPoints, x, y, m_receiver3DRadius);
        // The name stands at the receiver where it changes. lastLabel starts empty, so a list with
        // nothing but empty names writes none.
        if (project->project != lastLabel && m_sps3DProjectNameSize != 0.0f) {
            g.WriteDxfText(*e.m_entitiesFile, kSps3DProjectNames, project->project, x, y,
                           m_sps3DProjectNameSize, 0.0f);
            lastLabel = project->project;
        }
        lastX = x;
        lastY = y;
    }
    // The closing name, only when a name was written and can be seen.
    if (!lastLabel.isEmpty() && m_sps3DProjectNameSize > 0.0f)
        g.WriteDxfText(*e.m_entitiesFile, kSps3DProjectNames, lastLabel, lastX, lastY, m_sps3DProjectNameSize,
                       0.0f);
}

// Sources add no project names and no report rows, so this pass keeps no state from one point to
// the next.
void DxfSps3DKind::WriteDxf3DSpsSources(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    DxfGroups& g = e.m_groups;
    for (const mapview::MapSpsPoint& point : v.m_sources3D) {
        if (!drawnProject(v, point)) continue;
        const double x = double(point.easting) / 100.0;
        const double y = double(point.northing) / 100.0;
        if (inside(g, x, y)) g.WriteDxfDisc(*e.m_entitiesFile, kSourcePoints, x, y, m_source3DRadius);
    }
}

} // namespace mapexport
