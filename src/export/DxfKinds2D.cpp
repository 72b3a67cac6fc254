/*
 * Turns the displayed 2D lines, processed and acquired, into DXF entities and report rows. In both
 * kinds convert must run first, because declareLayers and write read the converted sizes. For
 * lines, write hands a filter over the point list to the shared WalkLineRuns, which gathers the
 * points of one line and passes them to DxfAnnotatedLine. The kind's m_style links the two: the
 * select callback refills it for each line just before the writer gets it. Source points bypass
 * the walk and become plain circles.
 */
#include "export/DxfKinds2D.h"

#include "app/Numbers.h"
#include "controls/ReportFile.h"
#include "export/DxfExport.h"
#include "export/DxfLayers.h"
#include "mapview/ViewState.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace mapexport {

using namespace DxfLayerNames;

int DxfCount(const QString& text) {
    // Clamped before the cast, so a typed 3000000000 becomes 2147483647 instead of wrapping to a
    // negative step.
    return int(std::clamp<long long>(app::IntegerValue(text), INT_MIN, INT_MAX));
}

namespace {

void report(DxfExport& e, const QString& text) {
    // The report is optional: without a file the rows are dropped and the drawing is written just
    // the same.
    if (e.m_reportFile) *e.m_reportFile << text;
}

// One kept point of a walk over a point list: its line, number and position in metres.
struct WalkPoint {
    int line = 0;
    DxfNumberedPoint point;
};

// What the walk needs of the lines and projects of one kind.
struct WalkLines {
    // The name, layer and project callbacks index their line list unchecked, so the walk's point
    // source may hand out only valid line indices.
    std::function<QString(int line)> name;
    std::function<int(int line)> layer;
    std::function<int(int line)> project;
    std::function<QString(int project)> projectName;
    // Makes the line's layers and the kind's sizes current; false when the layer number is refused.
    std::function<bool(int layer)> select;
};

// Walks the kept points of one kind line by line: each finished line gets its project header, its
// block and its report row; each run of lines of one project its name at the mean of its points.
template <class Next>
void WalkLineRuns(DxfExport& e, DxfLineStyle& style, const WalkLines& lines, const QString& projectNameLayer,
                  Next next) {
    // Holds the points of the current line only, while the sums below run on over all lines of a
    // project run.
    std::vector<DxfNumberedPoint> buffer;
    double sumX = 0.0, sumY = 0.0;
    long long count = 0;
    // INT_MIN means no project has been reported yet, so a first line with project index -1 still
    // gets a header.
    int lastReported = INT_MIN;
    int row = 0;
    int current = -1;

    // Closes a line once its last point is in. nextProject is the project of the line that
    // follows, and a difference from this line's project also closes the project run.
    const auto finish = [&](int line, int nextProject) {
        const int project = lines.project(line);
        // Compared with the last header only, so a project that comes back after another one gets
        // a new header.
        if (project != lastReported) {
            report(e, QStringLiteral("\n%1 project:\n").arg(lines.projectName(project)));
            report(e, QStringLiteral("    layer  line\n"));
            lastReported = project;
        }
        const int layer = lines.layer(line);
        // A refused layer number costs the line its block, but its report row is still written and
        // its points still count towards the project's mean.
        if (lines.select(layer)) {
            DxfAnnotatedLine writer(e, style);
            writer.WriteDxfCdpLine(lines.name(line), buffer);
        }
        buffer.clear();
        // The row number runs through the whole walk and does not restart with a project. The
        // first row of a line on layer 3 starts "  1.    3  ".
        report(e, QString::asprintf("%3d.%5d  ", ++row, layer) + lines.name(line) + QLatin1Char('\n'));
        // The name waits for the end of the run, when the mean is complete. Lines with points at x
        // 100 and 200, then 600, put it at x 300: each point weighs the same, not each line. A
        // height of zero leaves the name out.
        if (nextProject != project) {
            if (style.projectNameHeight != 0.0 && count > 0)
                e.m_groups.WriteDxfText(*e.m_entitiesFile, projectNameLayer, lines.projectName(project),
                                        sumX / double(count), sumY / double(count), style.projectNameHeight,
                                        0.0);
            // Reset even when no name was written, or the next project's mean would include this
            // run's points.
            sumX = sumY = 0.0;
            count = 0;
        }
    };

    WalkPoint p;
    while (next(p)) {
        // A line ends only when a point of another line turns up, so the points of one line must
        // lie together in the list. It is finished before the new point is added, which keeps that
        // point out of the old block and the old mean.
        if (current >= 0 && p.line != current) finish(current, lines.project(p.line));
        current = p.line;
        buffer.push_back(p.point);
        sumX += p.point.x;
        sumY += p.point.y;
        ++count;
    }
    // The last line has no successor to end it. INT_MIN matches no project index, so the last
    // project's name is written too.
    if (current >= 0) finish(current, INT_MIN);
}

} // namespace

// ----- 2D CDP lines

bool DxfCdp2DKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawn2DLines != 0;
}

// Labels pair by position with parameterTexts, so both lists must change together. The steps set
// the third field, count, because they are whole numbers.
std::vector<DxfKindParameter> DxfCdp2DKind::parameters() const {
    return {{QStringLiteral("size of project names in mm:")},
            {QStringLiteral("size of line names in mm:")},
            {QStringLiteral("size of CDP points in mm:")},
            {QStringLiteral("size of ticks in mm:")},
            {QStringLiteral("number of CDP points between ticks:"), false, true},
            {QStringLiteral("number of CDP points between annotations:"), false, true}};
}

QStringList DxfCdp2DKind::parameterTexts() const {
    return {m_projectNameSize, m_lineNameSize, m_pointNumberSize,
            m_tickSize,        m_ticksBetween, m_annotationsBetween};
}

void DxfCdp2DKind::convert(float scale) {
    // Results go to separate fields and the typed texts stay untouched, so converting again starts
    // from the texts rather than scaling twice. The two steps are counts and take no scale.
    m_cdpProjectNameSize = DxfExport::ConvertSize(m_projectNameSize, scale);
    m_cdpLineNameSize = DxfExport::ConvertSize(m_lineNameSize, scale);
    m_cdpPointNumberSize = DxfExport::ConvertSize(m_pointNumberSize, scale);
    m_cdpTickSize = DxfExport::ConvertSize(m_tickSize, scale);
    m_cdpPointsPerTick = DxfCount(m_ticksBetween);
    m_cdpPointsPerAnnotation = DxfCount(m_annotationsBetween);
}

void DxfCdp2DKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    for (int n = 0; n < 8; ++n) {
        // One line with the number is enough, whether or not its draw flag is set.
        const bool used = std::any_of(e.m_view.vL.begin(), e.m_view.vL.end(),
                                      [n](const mapview::MapLine2D& l) { return l.layer == n; });
        if (!used) continue;
        const std::size_t i = std::size_t(n);
        table.add(kCdpLine[i], DxfLayerColor(n));
        table.add(kCdpShape[i], DxfLayerColor(n));
        table.add(kCdpName[i], 1);
        table.add(kCdpNumber[i], 3);
    }
    // At size zero the walk writes no project names, so their layer is not declared either.
    if (m_cdpProjectNameSize != 0.0f) table.add(kCdpProjectNames, 4);
}

bool DxfCdp2DKind::SelectCdpLineLayers(int n) {
    // The layer name tables are indexed by n and declareLayers covers the same 0 to 7. Returning
    // here leaves the style of the previous line in place.
    if (n < 0 || n > 7) return false;
    const std::size_t i = std::size_t(n);
    m_style.lineLayer = kCdpLine[i];
    m_style.nameLayer = kCdpName[i];
    m_style.tickLayer = kCdpShape[i];
    m_style.numberLayer = kCdpNumber[i];
    m_style.projectNameLayer = kCdpProjectNames;
    m_style.projectNameHeight = m_cdpProjectNameSize;
    m_style.lineNameHeight = m_cdpLineNameSize;
    m_style.numberHeight = m_cdpPointNumberSize;
    m_style.tickSize = m_cdpTickSize;
    m_style.ticksStep = m_cdpPointsPerTick;
    m_style.annotationsStep = m_cdpPointsPerAnnotation;
    return true;
}

void DxfCdp2DKind::WriteDxf2DCdpLines(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    // Depends on the point list alone, so the heading appears even if every point is then filtered
    // out.
    if (!v.vC.empty()) report(e, QStringLiteral("\n2D CDP lines:\n\n"));
    // The project-name height is that of the kind, whatever line comes first.
    m_style.projectNameHeight = m_cdpProjectNameSize;
    const int lineCount = int(v.vL.size());
    const int projectCount = int(v.vP2D.size());
    WalkLines lines;
    lines.name = [&](int l) { return v.vL[std::size_t(l)].linename; };
    lines.layer = [&](int l) { return v.vL[std::size_t(l)].layer; };
    lines.project = [&](int l) { return v.vL[std::size_t(l)].vP2D_index; };
    lines.projectName = [&](int p) {
        // A project index outside the list gives an empty name, and the line is still written
        // under that blank project.
        return p >= 0 && p < projectCount ? v.vP2D[std::size_t(p)].project : QString();
    };
    lines.select = [this](int layer) { return SelectCdpLineLayers(layer); };
    // Stored coordinates are divided as doubles to keep the fraction: with a factor of 100, 12345
    // becomes 123.45.
    const double f = double(v.m_coordinateFactor);
    // Declared outside the callback so that each call goes on where the last one stopped.
    std::size_t i = 0;
    WalkLineRuns(e, m_style, lines, kCdpProjectNames, [&](WalkPoint& out) {
        for (; i < v.vC.size(); ++i) {
            const mapview::MapCdpPoint& c = v.vC[i];
            // Skips points without a valid line and points of lines not drawn. The range tests
            // must come first, as they guard the access to vL.
            if (c.vL_index < 0 || c.vL_index >= lineCount || !v.vL[std::size_t(c.vL_index)].draw) continue;
            out.line = c.vL_index;
            out.point = {c.cdpnumber, double(c.easting) / f, double(c.northing) / f};
            // The return skips the loop's own increment. Without this step the same point would be
            // handed out forever.
            ++i;
            return true;
        }
        return false;
    });
}

void DxfCdp2DKind::write(DxfExport& e) {
    WriteDxf2DCdpLines(e);
}

// ----- 2D SPS lines

bool DxfSps2DKind::drawn(const mapview::ViewState& view) const {
    return view.m_drawnSps2D != 0;
}

std::vector<DxfKindParameter> DxfSps2DKind::parameters() const {
    return {{QStringLiteral("size of project names in mm")},
            {QStringLiteral("size of line names in mm")},
            {QStringLiteral("size of receiver numbers in mm")},
            {QStringLiteral("radius of source points in mm")},
            {QStringLiteral("size of receiver's ticks in mm")},
            {QStringLiteral("number of receivers between ticks:"), false, true},
            {QStringLiteral("number of receivers between annotations:"), false, true}};
}

// The source radius stands fourth, matching its label in parameters.
QStringList DxfSps2DKind::parameterTexts() const {
    return {m_projectNameSize, m_lineNameSize, m_pointNumberSize,   m_sourcePointRadius,
            m_tickSize,        m_ticksBetween, m_annotationsBetween};
}

void DxfSps2DKind::convert(float scale) {
    m_spsProjectNameSize = DxfExport::ConvertSize(m_projectNameSize, scale);
    m_spsLineNameSize = DxfExport::ConvertSize(m_lineNameSize, scale);
    m_spsReceiverNumberSize = DxfExport::ConvertSize(m_pointNumberSize, scale);
    m_spsSourceRadius = DxfExport::ConvertSize(m_sourcePointRadius, scale);
    m_spsTickSize = DxfExport::ConvertSize(m_tickSize, scale);
    m_spsReceiversPerTick = DxfCount(m_ticksBetween);
    m_spsReceiversPerAnnotation = DxfCount(m_annotationsBetween);
}

void DxfSps2DKind::declareLayers(DxfExport& e, DxfLayerTable& table) const {
    if (!drawn(e.m_view)) return;
    for (int n = 0; n < 8; ++n) {
        const bool used = std::any_of(e.m_view.vAL.begin(), e.m_view.vAL.end(),
                                      [n](const mapview::MapSpsLine2D& l) { return l.layer == n; });
        if (!used) continue;
        const std::size_t i = std::size_t(n);
        table.add(kSpsLines[i], DxfLayerColor(n));
        table.add(kSpsShapes[i], DxfLayerColor(n));
        table.add(kSpsNames[i], 1);
        table.add(kSpsNumbers[i], 3);
    }
    if (m_spsProjectNameSize != 0.0f) table.add(kSps2DProjectNames, 4);
    // Follows the same flag that write tests for the circles, whereas the line layers above are
    // declared even when only sources are drawn.
    if (e.m_view.m_drawnSources2D) table.add(kSps2DSources, 1);
}

bool DxfSps2DKind::SelectSpsLineLayers(int n) {
    // Same limits as for the processed lines, with the SPS layer names and receiver sizes.
    if (n < 0 || n > 7) return false;
    const std::size_t i = std::size_t(n);
    m_style.lineLayer = kSpsLines[i];
    m_style.nameLayer = kSpsNames[i];
    m_style.tickLayer = kSpsShapes[i];
    m_style.numberLayer = kSpsNumbers[i];
    m_style.projectNameLayer = kSps2DProjectNames;
    m_style.projectNameHeight = m_spsProjectNameSize;
    m_style.lineNameHeight = m_spsLineNameSize;
    m_style.numberHeight = m_spsReceiverNumberSize;
    m_style.tickSize = m_spsTickSize;
    m_style.ticksStep = m_spsReceiversPerTick;
    m_style.annotationsStep = m_spsReceiversPerAnnotation;
    return true;
}

void DxfSps2DKind::WriteDxf2DSpsLines(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    if (!v.vR2D.empty()) report(e, QStringLiteral("\n2D SPS lines:\n\n"));
    m_style.projectNameHeight = m_spsProjectNameSize;
    const int lineCount = int(v.vAL.size());
    const int projectCount = int(v.vP2DSPS.size());
    WalkLines lines;
    lines.name = [&](int l) { return v.vAL[std::size_t(l)].line; };
    lines.layer = [&](int l) { return v.vAL[std::size_t(l)].layer; };
    lines.project = [&](int l) { return v.vAL[std::size_t(l)].project_index; };
    lines.projectName = [&](int p) {
        return p >= 0 && p < projectCount ? v.vP2DSPS[std::size_t(p)].project : QString();
    };
    lines.select = [this](int layer) { return SelectSpsLineLayers(layer); };
    const double f = double(v.m_coordinateFactor);
    std::size_t i = 0;
    WalkLineRuns(e, m_style, lines, kSps2DProjectNames, [&](WalkPoint& out) {
        for (; i < v.vR2D.size(); ++i) {
            const mapview::MapSpsPoint& r = v.vR2D[i];
            if (r.line_index < 0 || r.line_index >= lineCount || !v.vAL[std::size_t(r.line_index)].draw)
                continue;
            // The division below is on integers, so a point number of 10150 is annotated as 101.
            out.line = r.line_index;
            // A receiver is numbered by its point number without the fraction.
            out.point = {r.pointNumber / 100, double(r.easting) / f, double(r.northing) / f};
            ++i;
            return true;
        }
        return false;
    });
}

void DxfSps2DKind::WriteDxfSpsSourcePoints(DxfExport& e) {
    const mapview::ViewState& v = e.m_view;
    const int lineCount = int(v.vAL.size());
    const double f = double(v.m_coordinateFactor);
    for (const mapview::MapSpsPoint& s : v.vS2D) {
        if (s.line_index < 0 || s.line_index >= lineCount || !v.vAL[std::size_t(s.line_index)].draw) continue;
        const double x = double(s.easting) / f;
        const double y = double(s.northing) / f;
        // Only the centre is tested against the clip window: a circle centred just outside is left
        // out even if its rim would reach in.
        if (e.m_groups.DxfOutcode(x, y) == 0)
            e.m_groups.WriteDxfCircle(*e.m_entitiesFile, kSps2DSources, x, y, m_spsSourceRadius);
    }
}

void DxfSps2DKind::write(DxfExport& e) {
    // Receivers and sources have separate flags, so either can be written alone; with both set,
    // the circles follow the lines in the entities.
    if (e.m_view.m_drawnReceivers2D) WriteDxf2DSpsLines(e);
    if (e.m_view.m_drawnSources2D) {
        e.m_listCounter = 0;
        WriteDxfSpsSourcePoints(e);
    }
}

} // namespace mapexport
