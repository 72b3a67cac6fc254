// The processed 2D lines, the 3D outlines with their inlines and crosslines, and the envelopes.
#include "mapview/AnnotationStep.h"
#include "mapview/IlXlDensity.h"
#include "mapview/MapPainter.h"

#include "geo/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace mapview {

namespace {

// Paints polylines and their labels from flat point lists in ViewState. The loops walk a list in
// order, find a point's line or project by index, skip what is hidden and join neighbours that
// share an owner, so the order of the lists is part of the data. DrawCdpLines projects its points
// with devicePoint itself, while the other loops hand map coordinates to helpers such as segment
// and DrawLabel. Pen, brush and text colour are painter state set through select, which therefore
// comes before the drawing. Inline and crossline drawing also shares an index by line number,
// built on first use.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The index is signed 64-bit, so -1 is rejected as negative instead of turning into a huge
// unsigned position. Callers lean on this at list edges: for a list of one point DrawCdpLines ends
// with DrawCdpNumber(0, -1), and the label falls back to its default direction.
template <typename List> bool validIndex(const List& list, std::int64_t i) {
    return i >= 0 && i < std::int64_t(list.size());
}

} // namespace

// ----- processed 2D lines

void MapPainter::DrawCdpLines() {
    ViewState& s = *m_state;
    // The counters tell what this paint drew, so they are cleared even when there is nothing to draw.
    s.m_cdpPointCount = 0;
    s.m_cdpLineCount = 0;
    if (s.vC.empty()) return;

    const MapCdpPoint* c = s.vC.data();
    const int n = int(s.vC.size());
    const int ends = s.m_annCdpLineEnds;
    const AnnotationStep onStep(s.m_annCdpFrequency);
    const int radius = s.m_pointPixels;
    const std::uint32_t cdpPixel = pixelColor(MapColor::CdpLines);

    // Per line: whether it is drawn and its project; the points of a line are consecutive.
    int line = INT_MIN;
    bool lineDrawn = false;
    int lineProject = -1;
    // INT_MIN stands for no kind yet, so the first drawn point selects its colours and fetches the
    // sprite.
    int type = INT_MIN;
    const MapSprite* symbol = nullptr;
    bool firstDrawn = true;
    // The next point's pixel, kept as two numbers: the point the next round starts from.
    bool haveNext = false;
    int nextX = 0, nextY = 0;
    ProjectRun run;
    auto runName = [&]() {
        if (validIndex(s.vP2D, run.project)) drawRunName(run, s.vP2D[std::size_t(run.project)].project);
    };

    for (int i = 0; i < n; ++i) {
        const MapCdpPoint& p = c[i];
        // Visibility is looked up once per line, when vL_index changes, and reused for the points
        // that follow. An index out of range, of the line or of its project, leaves lineDrawn
        // false and hides the points.
        if (p.vL_index != line) {
            line = p.vL_index;
            lineDrawn = false;
            lineProject = -1;
            if (validIndex(s.vL, line)) {
                const MapLine2D& l = s.vL[std::size_t(line)];
                lineProject = l.vP2D_index;
                lineDrawn =
                    l.draw && validIndex(s.vP2D, lineProject) && s.vP2D[std::size_t(lineProject)].draw;
            }
        }
        if (!lineDrawn) {
            haveNext = false;
            continue;
        }
        s.m_drawn2DLines = 1;
        ++s.m_cdpPointCount;

        // Pen, brush and text colour by the point's kind; an unknown kind keeps the ones in use.
        if (p.type != type) {
            type = p.type;
            switch (type) {
            case LINE_TYPE_NORMAL:
                select(MapColor::CdpLines, MapColor::CdpLines, MapColor::CdpLines);
                break;
            case LINE_TYPE_IN_FRAME:
                select(MapColor::CdpLinesInFrame, MapColor::CdpLinesInFrame, MapColor::CdpLinesInFrame);
                break;
            case LINE_TYPE_REGIONAL:
                select(MapColor::Regional, MapColor::Regional, MapColor::Regional);
                break;
            case LINE_TYPE_SELECTED:
                select(MapColor::Selected, MapColor::Selected, MapColor::Selected);
                break;
            default:
                break;
            }
            // The sprite is made from the current pen and brush, so it has to be fetched again
            // after select. A radius of 0 leaves it null, and the points become single pixels in
            // the CdpLines colour whatever their kind.
            symbol = radius > 0 ? &sprite(radius, m_pen, m_brush) : nullptr;
        }

        // On a continuing line this pixel was found in the round before, as the far end of its
        // segment, so a point is projected once. With points 0, 1 and 2 on one line, round 0
        // projects 0 and 1, round 1 projects 2 and round 2 projects none.
        MapPoint at{nextX, nextY};
        if (!haveNext) at = devicePoint(p.easting, p.northing);
        if (symbol)
            m_raster.symbol(at, *symbol);
        else
            m_raster.pixel(at, cdpPixel);

        const bool nextOnLine = i + 1 < n && c[i + 1].vL_index == p.vL_index;
        haveNext = nextOnLine;
        if (nextOnLine) {
            const MapPoint next = devicePoint(c[i + 1].easting, c[i + 1].northing);
            m_raster.line(at, next, m_pen);
            nextX = next.x;
            nextY = next.y;
        }

        // Annotation. The last point of the list ends its line below, after the loop.
        const bool starts = firstDrawn || (i > 0 && c[i - 1].vL_index != p.vL_index);
        // Stays false for the last point of the list. The code after the loop closes that line,
        // and its number would otherwise be drawn twice.
        const bool endsLine = i + 1 < n && !nextOnLine;
        const bool numbered = onStep(p.cdpnumber);
        if (starts) {
            // The second argument is the neighbour that gives the label its direction: the next
            // point where a line starts, the one before where it ends. Ends are numbered when the
            // option is on or the number falls on the step; points in between depend on the step
            // alone.
            if (ends || numbered) DrawCdpNumber(i, i + 1);
            if (s.m_annCdpLineNames) DrawCdpLineName(i, i + 1);
            ++s.m_cdpLineCount;
            if (endsLine && (ends || numbered)) DrawCdpNumber(i, i - 1);
        } else if (endsLine) {
            if (ends || numbered) DrawCdpNumber(i, i - 1);
        } else if (i + 1 < n) {
            if (numbered) DrawCdpNumber(i, i + 1);
        }

        // Project names at the mean position of each run of one project's points.
        if (run.count > 0 && lineProject != run.project) {
            if (s.m_annCdpProjectNames) runName();
            run.reset();
        }
        // The point is added after the check above, so the first point of a new project does not
        // shift the mean of the old one. For projects 5, 5, 7 the third point names and resets the
        // run of 5, then opens the run of 7.
        run.add(lineProject, p.easting, p.northing);
        firstDrawn = false;
    }

    // The last point of the list ends its line.
    const int last = n - 1;
    // lineDrawn still describes the line of the last point, as the loop brought it up to date
    // there. The open run is named here because inside the loop a run is closed only by a point of
    // another project.
    if (lineDrawn) {
        pointSymbol(c[last].easting, c[last].northing, cdpPixel);
        if (ends || onStep(c[last].cdpnumber)) DrawCdpNumber(last, last - 1);
        if (s.m_annCdpProjectNames && s.m_labelHeight > 0) runName();
    }
}

// Writes the number of point i; j is the neighbour that supplies the direction. The pair is taken
// in index order, so the labels at both ends of a straight line are turned and shifted alike.
void MapPainter::DrawCdpNumber(int i, int j) {
    const ViewState& s = *m_state;
    if (s.m_labelHeight <= 0) return;
    const MapCdpPoint& p = s.vC[std::size_t(i)];
    if (s.m_pointPixels > 0)
        circle(p.easting, p.northing, 2 * s.m_pointPixels);
    else
        pixel(p.easting, p.northing, pixelColor(MapColor::CdpLines));
    // Along the line in the direction of increasing index; a lone point reads as running east.
    double dx = 1.0, dy = 0.0;
    if (validIndex(s.vC, j)) {
        const MapCdpPoint& a = s.vC[std::size_t(std::min(i, j))];
        const MapCdpPoint& b = s.vC[std::size_t(std::max(i, j))];
        dx = double(b.easting) - a.easting;
        dy = double(b.northing) - a.northing;
    }
    const double a = std::atan2(dy, dx);
    const double size = s.m_pointSize;
    const int h = s.m_labelHeight;
    // The text moves 2 * size to the left of the line, then h / 2 along it and a further h / 5 to
    // the left, with whole-number division of h. For a line running east with size 3 and h 10 the
    // shift is 5 east and 6 + 2 = 8 north.
    const double x =
        p.easting + int(-2.0 * size * std::sin(a)) + int((h / 2) * std::cos(a) - (h / 5) * std::sin(a));
    const double y =
        p.northing + int(2.0 * size * std::cos(a)) + int((h / 2) * std::sin(a) + (h / 5) * std::cos(a));
    // With dx first, atan2 gives the bearing clockwise from north. The angle is in tenths of a
    // degree: a line running east gives (90 - 180) * 10 = -900, one running north gives -1800.
    const int angle = int((std::atan2(dx, dy) * kDegrees - 180.0) * 10.0);
    text(MapLabelKind::CdpNumber, QLatin1Char(' ') + QString::number(p.cdpnumber), x, y, angle,
         TEXT_ALIGN_BASELINE | TEXT_ALIGN_LEFT, m_textColor);
}

void MapPainter::DrawCdpLineName(int a, int b) {
    const ViewState& s = *m_state;
    if (s.m_labelHeight <= 0) return;
    const MapCdpPoint& p = s.vC[std::size_t(a)];
    if (!validIndex(s.vL, p.vL_index)) return;
    double dx = 1.0, dy = 0.0;
    if (validIndex(s.vC, b)) {
        dx = double(s.vC[std::size_t(b)].easting) - p.easting;
        dy = double(s.vC[std::size_t(b)].northing) - p.northing;
    }
    // Here 90 degrees are taken off the bearing, not 180 as for the numbers, so a line running
    // east gives 0 and one running north gives -900. Without a valid neighbour b the direction
    // stays east and the angle is 0.
    const int angle = int((std::atan2(dx, dy) * kDegrees - 90.0) * 10.0);
    text(MapLabelKind::CdpLineName, QLatin1Char(' ') + s.vL[std::size_t(p.vL_index)].linename, p.easting,
         p.northing, angle, TEXT_ALIGN_RIGHT | TEXT_ALIGN_TOP, colorRef(MapColor::CdpLineNames));
}

// ----- 3D processing projects

void MapPainter::DrawPoligons3D() {
    ViewState& s = *m_state;
    select(MapColor::Poligons, MapColor::Poligons, MapColor::ProjectNames);
    const std::uint32_t cdpPixel = pixelColor(MapColor::CdpLines);
    const auto& pts = s.m_poligonPoints;
    int previous = -1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const MapPoligonPoint& p = pts[i];
        if (!validIndex(s.m_projects3D, p.project_index) ||
            !s.m_projects3D[std::size_t(p.project_index)].draw)
            continue;
        s.m_drawnPoligons3D = 1;
        pixel(p.easting, p.northing, cdpPixel);
        if (s.m_pointPixels > 0) circle(p.easting, p.northing, s.m_pointPixels);
        // previous is the project of the last drawn point. The segment starts at pts[i - 1], so
        // the points of one outline are expected side by side in the list. A point that opens an
        // outline gets the project name instead.
        if (p.project_index == previous && i > 0) {
            // The point continues the outline of the point before it.
            const MapPoligonPoint& q = pts[i - 1];
            segment(q.easting, q.northing, p.easting, p.northing, m_pen);
            // The corner label belongs to q, the start of the segment. An outline of points 0 to 3
            // gets labels at 0, 1 and 2, and its last point gets none.
            if (s.m_annPoligonCorners)
                DrawLabel(q.easting, q.northing, QStringLiteral("(%1,%2 )").arg(q.iline).arg(q.xline),
                          colorRef(MapColor::IxLines));
        } else if (s.m_annPoligonNames) {
            DrawLabel(p.easting, p.northing, s.m_projects3D[std::size_t(p.project_index)].project,
                      colorRef(MapColor::ProjectNames));
        }
        previous = p.project_index;
    }
}

void MapPainter::DrawInlines() {
    drawIlXlLines(true);
}

void MapPainter::DrawXlines() {
    drawIlXlLines(false);
}

void MapPainter::drawIlXlLines(bool inlines) {
    ViewState& s = *m_state;
    if (!(inlines ? s.m_showInlines : s.m_showXlines)) return;
    const MapColor color = inlines ? MapColor::IxLines : MapColor::XLines;
    select(color, color, color);
    const auto& list = inlines ? s.m_inlines : s.m_xlines;
    const int annotateEnds = inlines ? s.m_annInlineEnds : s.m_annXlineEnds;
    const std::uint32_t cdpPixel = pixelColor(MapColor::CdpLines);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MapIlXlLine& r = list[i];
        if (!validIndex(s.m_projects3D, r.project_index)) continue;
        const MapProject3D& project = s.m_projects3D[std::size_t(r.project_index)];
        // The decision takes the project and the line number, not the single record, so records
        // with the same project and number are shown or hidden together.
        if (!IlXlLineShown(project, r.lineNumber, inlines)) continue;
        (inlines ? s.m_drawnInlines : s.m_drawnXlines) = 1;
        pixel(r.easting, r.northing, cdpPixel);
        if (s.m_pointPixels > 0) circle(r.easting, r.northing, s.m_pointPixels);
        if (annotateEnds) drawIlXlEndLabel(list, int(i), inlines ? "IL" : "XL");
        // connect tells whether this record is joined to the next one, and the size test keeps the
        // last record from reading past the end. The frequency must not be 0 when drawIlXlNumbers
        // runs, because it is the divisor there.
        if (r.connect && i + 1 < list.size()) {
            segment(r.easting, r.northing, list[i + 1].easting, list[i + 1].northing, m_pen);
            if (s.m_annIlXlFrequency != 0) drawIlXlNumbers(list, int(i), inlines);
        }
    }
}

// Finds out from the neighbours' line numbers whether record i starts or ends a line. For numbers
// 100, 100, 104, 104 records 0 and 2 are starts, aligned right, and records 1 and 3 are ends,
// aligned left. The first and last record are handled first, so that i - 1 and i + 1 exist in the
// later tests. A list of one record has no direction and gets no label.
void MapPainter::drawIlXlEndLabel(const DisplayList<MapIlXlLine>& list, int i, const char* prefix) {
    const int n = int(list.size());
    if (n < 2) return;
    auto number = [&](int k) { return list[std::size_t(k)].lineNumber; };
    int from = 0;
    int align = TEXT_ALIGN_LEFT;
    if (i == 0) {
        from = 1;
        align = TEXT_ALIGN_RIGHT;
    } else if (i == n - 1) {
        from = n - 2;
    } else if (number(i + 1) == number(i) && number(i - 1) != number(i)) {
        from = i + 1;
        align = TEXT_ALIGN_RIGHT;
    } else if (number(i + 1) != number(i)) {
        from = i - 1;
    } else {
        return; // inside a line
    }
    // The difference from the later point of the list to the earlier one, turned a quarter.
    const MapIlXlLine& earlier = list[std::size_t(std::min(i, from))];
    const MapIlXlLine& later = list[std::size_t(std::max(i, from))];
    // Taking the pair in list order gives both ends of a straight line the same angle, in radians.
    // A line running north gives -pi/2 + pi/2 = 0, one running east gives pi + pi/2.
    const double angle =
        std::atan2(double(earlier.northing) - later.northing, double(earlier.easting) - later.easting) +
        std::numbers::pi / 2;
    const MapIlXlLine& p = list[std::size_t(i)];
    DrawTickLabel(p.easting, p.northing,
                  QString::fromLatin1(prefix) + QString::number(p.lineNumber) + QStringLiteral("  "), angle,
                  align);
}

// Writes the numbers of crossing lines along the segment from record a to a + 1, so the caller
// makes sure that a + 1 exists. The other values of the two records bound the numbers to try; the
// index supplies candidate segments and the intersection gives the place.
void MapPainter::drawIlXlNumbers(const DisplayList<MapIlXlLine>& list, int a, bool inlines) {
    ViewState& s = *m_state;
    const auto& crossing = inlines ? s.m_xlines : s.m_inlines;
    // Built on the first call for both directions and then kept, which saves a scan of the
    // crossing list for each number. The entries are positions in m_xlines and m_inlines, so those
    // lists must stay unchanged while the index is in use.
    if (!m_ilXlIndexed) {
        // Records by line number in list order; a segment from the last record is never tried.
        for (std::size_t j = 0; j + 1 < s.m_xlines.size(); ++j)
            m_xlinesByNumber[s.m_xlines[j].lineNumber].push_back(int(j));
        for (std::size_t j = 0; j + 1 < s.m_inlines.size(); ++j)
            m_inlinesByNumber[s.m_inlines[j].lineNumber].push_back(int(j));
        m_ilXlIndexed = true;
    }
    const auto& byNumber = inlines ? m_xlinesByNumber : m_inlinesByNumber;
    const MapIlXlLine& p = list[std::size_t(a)];
    const MapIlXlLine& q = list[std::size_t(a) + 1];
    const double lo = std::min(p.other, q.other);
    const double hi = std::max(p.other, q.other);
    // Checked before the conversions below: turning a non-finite or out-of-range double into an
    // integer is undefined behaviour, and find takes the number as an int.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo < INT_MIN || hi > INT_MAX) return;
    const geo::RealSegment own{double(p.easting), double(p.northing), double(q.easting), double(q.northing)};
    double dx = own.x2 - own.x1;
    double dy = own.y2 - own.y1;
    // Turning the segment to run eastward keeps the angle between -pi/2 and pi/2. A difference of
    // (-10, 10) becomes (10, -10), which is -45 degrees rather than 135.
    if (dx < 0) {
        dx = -dx;
        dy = -dy;
    }
    const double angle = std::atan2(dy, dx);
    // The 64-bit counter can step past INT_MAX, so the loop also ends when hi is that large. For a
    // range of 995.5 to 1012 it starts at 995, and with a frequency of 10 it looks up 1000 and
    // 1010.
    for (std::int64_t number = std::int64_t(lo); number <= hi; ++number) {
        if (number % s.m_annIlXlFrequency != 0) continue;
        const auto found = byNumber.find(int(number));
        if (found == byNumber.end()) continue;
        for (const int j : found->second) {
            const MapIlXlLine& c0 = crossing[std::size_t(j)];
            const MapIlXlLine& c1 = crossing[std::size_t(j) + 1];
            const geo::RealSegment other{double(c0.easting), double(c0.northing), double(c1.easting),
                                         double(c1.northing)};
            geo::RealPoint at;
            if (geo::IntersectSegments(other, own, at) != 1) continue;
            // The label takes the colour of the crossing line. Pen and text colour are put back
            // afterwards because drawIlXlLines goes on drawing its own segments with m_pen.
            const std::uint32_t pen = m_pen;
            const platform::ColorRef textColor = m_textColor;
            const MapColor color = inlines ? MapColor::XLines : MapColor::IxLines;
            m_pen = pixelColor(color);
            m_textColor = colorRef(color);
            DrawTickLabel(at.x, at.y, QString::number(number), angle, TEXT_ALIGN_LEFT);
            m_pen = pen;
            m_textColor = textColor;
            // One label per number is enough on this segment, so the remaining records of that
            // line are not tried.
            break;
        }
    }
}

// ----- envelopes

void MapPainter::DrawEnvelopes2D() {
    const ViewState& s = *m_state;
    select(MapColor::Contoures2D, MapColor::Contoures2D, MapColor::Contoures2D);
    const auto& pts = s.m_envelopePoints2D;
    int current = -1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const MapEnvelopePoint2D& p = pts[i];
        if (!validIndex(s.m_envelopeProjects2D, p.vAP2D_index)) continue;
        const MapEnvelopeProject2D& project = s.m_envelopeProjects2D[std::size_t(p.vAP2D_index)];
        if (!project.draw || !p.draw) continue;
        // A point of the same project as the last drawn one continues the outline; otherwise a new
        // outline begins, and its first point carries the project name and number if the option is
        // on.
        if (i > 0 && p.vAP2D_index == current)
            segment(pts[i - 1].easting, pts[i - 1].northing, p.easting, p.northing, m_pen);
        else if (s.m_annSps2DProjectNames)
            DrawLabel(p.easting, p.northing,
                      QStringLiteral("%1 - %2").arg(project.project).arg(project.projnumber),
                      colorRef(MapColor::ProjectNames));
        current = p.vAP2D_index;
    }
}

// Works like DrawEnvelopes2D, but has no draw flag per point and also sets a pixel at each visible
// point. The names depend on m_annPoligonNames, the same option that DrawPoligons3D uses.
void MapPainter::DrawEnvelopes3D() {
    const ViewState& s = *m_state;
    if (!s.m_show3DEnvelopes) return;
    select(MapColor::Contoures, MapColor::Poligons, MapColor::Contoures);
    const std::uint32_t cdpPixel = pixelColor(MapColor::CdpLines);
    const auto& pts = s.m_envelopePoints3D;
    int current = -1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const MapEnvelopePoint3D& p = pts[i];
        if (!validIndex(s.m_envelopeProjects3D, p.project_index)) continue;
        const MapSpsProject3D& project = s.m_envelopeProjects3D[std::size_t(p.project_index)];
        if (!project.draw) continue;
        pixel(p.easting, p.northing, cdpPixel);
        if (i > 0 && p.project_index == current)
            segment(pts[i - 1].easting, pts[i - 1].northing, p.easting, p.northing, m_pen);
        else if (s.m_annPoligonNames)
            DrawLabel(p.easting, p.northing, project.project, colorRef(MapColor::ProjectNames));
        current = p.project_index;
    }
}

} // namespace mapview
