// SPS points, the CDP cloud, wells, upholes and permits.
#include "mapview/AnnotationStep.h"
#include "mapview/MapPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace mapview {

namespace {

// Paints survey points with their ticks, symbols, connecting lines and labels from lists in
// ViewState. Receivers and sources share one loop for 2D and one for 3D, where a flag picks the
// list, colours, options and counter. An SPS point is drawn when its line or swath and the owning
// project are found by index and switched on, and its label is turned by a neighbour in the list,
// so list order matters. Wells and permits first group their child points by owner, then draw
// owner by owner. Colours travel in m_pen, m_brush and m_textColor and are set before the drawing
// that uses them.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Takes a signed index so that a neighbour before the start is rejected. Such values are normal
// here: drawSps2D passes n - 2, which is -1 for a list of one point, and drawSps3D passes previous
// - 1.
template <typename List> bool validPointIndex(const List& list, std::int64_t i) {
    return i >= 0 && i < std::int64_t(list.size());
}

// Easting and northing differences between points i and j of a list in the direction of increasing
// index; a missing point gives a line running east.
template <typename List> void forward(const List& list, int i, int j, double& dx, double& dy) {
    dx = 1.0;
    dy = 0.0;
    // Equal indexes are treated like a missing point, as their difference would be (0, 0) and give
    // no direction.
    if (!validPointIndex(list, i) || !validPointIndex(list, j) || i == j) return;
    // Ordering the pair makes forward(3, 4) and forward(4, 3) return the same differences, so a
    // label does not flip when its neighbour lies on the other side.
    const auto& a = list[std::size_t(std::min(i, j))];
    const auto& b = list[std::size_t(std::max(i, j))];
    dx = double(b.easting) - a.easting;
    dy = double(b.northing) - a.northing;
}

} // namespace

// ----- 2D SPS points

void MapPainter::DrawReceivers2D() {
    drawSps2D(false);
}

void MapPainter::DrawSources2D() {
    drawSps2D(true);
}

// Draws the 2D points of one kind in a single pass. The count, the drawn flags and the options are
// chosen once at the top; after that the two kinds differ only in mark, which draws a symbol for a
// source and a tick for a receiver.
void MapPainter::drawSps2D(bool sources) {
    ViewState& s = *m_state;
    const auto& list = sources ? s.vS2D : s.vR2D;
    int& count = sources ? s.m_source2DCount : s.m_receiver2DCount;
    // The counter tells what the last paint drew, so it is cleared even when nothing is drawn.
    count = 0;
    if (!(sources ? s.m_show2DSources : s.m_show2DReceivers) || list.empty()) return;
    const MapColor color = sources ? MapColor::SourcePoints : MapColor::ReceiverPoints;
    m_pen = pixelColor(color);
    if (sources) m_brush = pixelColor(color);
    m_textColor = colorRef(color);
    const int ends = sources ? s.m_annSources2DEnds : s.m_annReceivers2DEnds;
    const AnnotationStep onStep(sources ? s.m_annSources2DFrequency : s.m_annReceivers2DFrequency);
    const int names = sources ? s.m_annSources2DLineNames : s.m_annReceivers2DLineNames;
    int& drawnKind = sources ? s.m_drawnSources2D : s.m_drawnReceivers2D;

    auto mark = [&](int i, int j, bool labelled) {
        if (sources)
            DrawSourceLabel(list, i, j, labelled);
        else
            DrawReceiverTick(list, i, j, labelled);
    };
    // A point needs both its line and its project to be valid and switched on. The same test is
    // used again for the last point after the loop.
    auto drawn = [&](const MapSpsPoint& p) {
        return validPointIndex(s.vAL, p.line_index) && s.vAL[std::size_t(p.line_index)].draw &&
               validPointIndex(s.vP2DSPS, p.project_index) && s.vP2DSPS[std::size_t(p.project_index)].draw;
    };
    ProjectRun run;
    auto runName = [&]() {
        if (s.m_annSps2DProjectNames && validPointIndex(s.vP2DSPS, run.project))
            drawRunName(run, s.vP2DSPS[std::size_t(run.project)].project);
    };

    const int n = int(list.size());
    bool firstDrawn = true;
    for (int i = 0; i < n; ++i) {
        const MapSpsPoint& p = list[std::size_t(i)];
        if (!drawn(p)) continue;
        s.m_drawnSps2D = 1;
        drawnKind = 1;
        ++count;
        const bool nextOnLine = i + 1 < n && list[std::size_t(i) + 1].line_index == p.line_index;
        if (nextOnLine) {
            const MapSpsPoint& q = list[std::size_t(i) + 1];
            segment(p.easting, p.northing, q.easting, q.northing, m_pen);
        }
        // firstDrawn covers the case where earlier points of the list were hidden, so the first
        // visible point starts a line even if the point before it has the same line index.
        const bool starts = firstDrawn || (i > 0 && list[std::size_t(i) - 1].line_index != p.line_index);
        // False for the last point of the list, whose name and end label are drawn after the loop.
        const bool endsLine = i + 1 < n && !nextOnLine;
        if (starts && ends) mark(i, i + 1, true);
        if (endsLine) {
            if (names) DrawSpsLineName(list, i);
            mark(i, i - 1, ends != 0);
        } else if (!starts && i + 1 < n && onStep.any()) {
            // With a step set, each point inside a line gets a mark, and the step decides only
            // whether it carries a number. The test uses the point number divided by 100, the
            // number that the receiver label shows.
            mark(i, i - 1, onStep(p.pointNumber / 100));
        }
        // The old run is named and cleared before the current point is added, so that this point
        // counts towards the mean position of its own project only.
        if (run.count > 0 && p.project_index != run.project) {
            runName();
            run.reset();
        }
        run.add(p.project_index, p.easting, p.northing);
        firstDrawn = false;
    }

    const MapSpsPoint& last = list[std::size_t(n) - 1];
    // Closes the line that ends with the list. The last run is named here too, since no point of
    // another project follows to close it in the loop.
    if (drawn(last)) {
        if (names) DrawSpsLineName(list, n - 1);
        if (ends) mark(n - 1, n - 2, true);
        runName();
    }
}

void MapPainter::DrawReceiverTick(const DisplayList<MapSpsPoint>& list, int i, int j, bool labelled) {
    const ViewState& s = *m_state;
    const MapSpsPoint& p = list[std::size_t(i)];
    double dx, dy;
    forward(list, i, j, dx, dy);
    const double a = std::atan2(dy, dx);
    // A labelled tick is twice as long as a plain one: with m_tickLength 10 they measure 20 and 10
    // map units. The end point lies to the left of the line's direction, so on a line running east
    // the tick points north.
    const double t = labelled ? 2.0 * s.m_tickLength : double(s.m_tickLength);
    const MapPoint end{int(p.easting - t * std::sin(a)), int(p.northing + t * std::cos(a))};
    // Both points hold map coordinates here, although DrawCdpLines uses the same MapPoint type for
    // device pixels.
    tick(MapTickKind::Receiver, MapPoint{p.easting, p.northing}, end);
    if (!labelled) return;
    const int h = s.m_labelHeight;
    // The label starts from the tick's end, moved h / 2 along the line and h / 5 further to the
    // left. With h 10 on a line running east that is 5 east and 2 north of the end.
    const int x = int(end.x + (h / 2) * std::cos(a) - (h / 5) * std::sin(a));
    const int y = int(end.y + (h / 2) * std::sin(a) + (h / 5) * std::cos(a));
    // The bearing from north less 180 degrees, in tenths of a degree, as in DrawCdpNumber: -900
    // for a line running east.
    const int angle = int((std::atan2(dx, dy) * kDegreesPerRadian - 180.0) * 10.0);
    text(MapLabelKind::ReceiverLabel, QString::number(p.pointNumber / 100), x, y, angle,
         TEXT_ALIGN_BASELINE | TEXT_ALIGN_LEFT, colorRef(MapColor::ReceiverPoints));
}

// Draws the source symbol whether or not a label is wanted. There is no tick, so the label is
// offset from the point itself, and the number keeps its hundredths: 10150 is written as 101.50.
void MapPainter::DrawSourceLabel(const DisplayList<MapSpsPoint>& list, int i, int j, bool labelled) {
    const ViewState& s = *m_state;
    const MapSpsPoint& p = list[std::size_t(i)];
    pointSymbol(p.easting, p.northing, pixelColor(MapColor::SourcePoints));
    if (!labelled) return;
    double dx, dy;
    forward(list, i, j, dx, dy);
    const double a = std::atan2(dy, dx);
    const int h = s.m_labelHeight;
    const int x = int(p.easting + (h / 2) * std::cos(a) - (h / 5) * std::sin(a));
    const int y = int(p.northing + (h / 2) * std::sin(a) + (h / 5) * std::cos(a));
    const int angle = int((std::atan2(dx, dy) * kDegreesPerRadian - 180.0) * 10.0);
    text(MapLabelKind::SourceLabel, QString::number(p.pointNumber / 100.0, 'f', 2), x, y, angle,
         TEXT_ALIGN_BASELINE | TEXT_ALIGN_LEFT, colorRef(MapColor::SourcePoints));
}

// The callers pass the last point of a line, so the segment that gives the direction is the one
// from i - 1. The line index of that neighbour is compared first, because it may belong to the
// line before.
void MapPainter::DrawSpsLineName(const DisplayList<MapSpsPoint>& list, int i) {
    const ViewState& s = *m_state;
    const MapSpsPoint& p = list[std::size_t(i)];
    if (!validPointIndex(s.vAL, p.line_index)) return;
    // Turned by the segment that ends at the point; a line of one point gets a horizontal name.
    int angle = 0;
    if (i > 0 && list[std::size_t(i) - 1].line_index == p.line_index) {
        const MapSpsPoint& q = list[std::size_t(i) - 1];
        angle = int(
            (std::atan2(double(p.easting) - q.easting, double(p.northing) - q.northing) * kDegreesPerRadian -
             180.0) *
            10.0);
    }
    text(MapLabelKind::SpsLineName, s.vAL[std::size_t(p.line_index)].line, p.easting, p.northing, angle,
         TEXT_ALIGN_RIGHT | TEXT_ALIGN_TOP, colorRef(MapColor::SpsLineName));
}

// ----- CDP cloud

void MapPainter::DrawCdpCloud() {
    const ViewState& s = *m_state;
    if (!s.m_showCdpCloud) return;
    select(MapColor::CdpCloud, MapColor::CdpCloud, MapColor::CdpCloud);
    const std::uint32_t color = m_pen;
    const bool circles = s.m_pointPixels > 5;
    // Pen and brush do not change within the loop, so one sprite serves the whole cloud.
    const MapSprite& dot = sprite(1, m_pen, m_brush);
    for (const MapCloudPoint& p : s.vector_cloud) {
        if (!validPointIndex(s.vAL, p.line_index) || !s.vAL[std::size_t(p.line_index)].relationsRead)
            continue;
        // Projected once and used for both the pixel and the dot, which matters in a list that may
        // be long. The dot has radius 1 and is added only when m_pointPixels is above 5.
        const MapPoint at = devicePoint(p.easting, p.northing);
        m_raster.pixel(at, color);
        if (circles) m_raster.symbol(at, dot);
    }
}

// ----- 3D SPS points

void MapPainter::DrawReceivers3D() {
    drawSps3D(false);
}

void MapPainter::DrawSources3D() {
    drawSps3D(true);
}

// Draws the 3D points of one kind. previous and previousFirst remember positions of drawn points,
// so hidden points in between do not count when lines are connected or a change of line is
// detected.
void MapPainter::drawSps3D(bool sources) {
    ViewState& s = *m_state;
    const auto& list = sources ? s.m_sources3D : s.m_receivers3D;
    int& count = sources ? s.m_source3DCount : s.m_receiver3DCount;
    count = 0;
    if (!(sources ? s.m_show3DSources : s.m_show3DReceivers) || list.empty()) return;
    const MapColor main = sources ? MapColor::SourcePoints : MapColor::ReceiverPoints;
    m_textColor = colorRef(main);
    const platform::ColorRef labelColor = colorRef(main);
    const AnnotationStep onStep(sources ? s.m_annSources3DFrequency : s.m_annReceivers3DFrequency);
    const int connect = sources ? s.m_connectSources3D : s.m_connectReceivers3D;
    const int lineNumbers = sources ? s.m_annSources3DLineNumbers : s.m_annReceivers3DLineNumbers;
    const int ends = sources ? s.m_annSources3DEnds : s.m_annReceivers3DEnds;
    int& drawnKind = sources ? s.m_drawnSources3D : s.m_drawnReceivers3D;

    auto lineLabel = [&](int k) {
        const MapSpsPoint& p = list[std::size_t(k)];
        const int l = p.lineNumber / 100;
        const int pt = p.pointNumber / 100;
        if (lineNumbers && ends) return QStringLiteral("%1 - %2").arg(l).arg(pt);
        if (lineNumbers) return QString::number(l) + QLatin1Char(' ');
        if (ends) return QString::number(pt);
        return QString();
    };
    const bool lineLabels = lineNumbers || ends;

    const int n = int(list.size());
    int previous = -1;      // the previous drawn point
    int previousFirst = -1; // the last drawn point of index 1
    QString previousProject;
    for (int i = 0; i < n; ++i) {
        const MapSpsPoint& p = list[std::size_t(i)];
        if (!validPointIndex(s.m_swathes, p.line_index)) continue;
        const MapSwath& swath = s.m_swathes[std::size_t(p.line_index)];
        if (!swath.draw || !validPointIndex(s.m_spsProjects3D, swath.project_index)) continue;
        const MapSpsProject3D& project = s.m_spsProjects3D[std::size_t(swath.project_index)];
        if (!project.draw) continue;
        s.m_drawnSps3D = 1;
        drawnKind = 1;

        // The colour by the point index.
        const bool first = p.pointIndex == 1;
        // Points of another index than 1 get the ReceiverPointsX pen, for sources as well; the
        // brush of a source stays SourcePoints. Labels keep the main colour in either case.
        const MapColor pen = first ? main : MapColor::ReceiverPointsX;
        m_pen = pixelColor(pen);
        m_brush = pixelColor(sources ? MapColor::SourcePoints : pen);
        // Point numbers go with circles only. At a size of 0 the point is a single pixel and the
        // step is not consulted.
        if (s.m_pointPixels > 0) {
            circle(p.easting, p.northing, s.m_pointPixels);
            if (onStep(p.pointNumber / 100))
                DrawSps3DLabel(list, i, i + 1, QString::number(p.pointNumber / 100), labelColor);
        } else {
            pixel(p.easting, p.northing, m_pen);
        }

        // Only points of index 1 are connected, and a point of another index in between does not
        // break the line. With indexes 1, 2, 1 on one line, the third point is compared with the
        // second for the line and then joined to the first.
        if (connect && first && previous >= 0 && previousFirst >= 0) {
            const MapSpsPoint& q = list[std::size_t(previous)];
            if (q.lineNumber == p.lineNumber && q.line_index == p.line_index) {
                const MapSpsPoint& from = list[std::size_t(previousFirst)];
                segment(from.easting, from.northing, p.easting, p.northing, m_pen);
            }
        }

        if (project.project != previousProject && s.m_annSps3DProjectNames)
            DrawLabel(p.easting, p.northing, project.project, colorRef(MapColor::ProjectNames));
        previousProject = project.project;

        if (lineLabels) {
            // A change of line number labels the end of the line just left and the start of the
            // new one. For line numbers 101, 101, 101, 102, 102 the labels go to points 0, 2 and
            // 3, and point 4 gets its label after the loop.
            if (previous < 0) {
                DrawSps3DLabel(list, i, i + 1, lineLabel(i), labelColor);
            } else if (list[std::size_t(previous)].lineNumber != p.lineNumber) {
                DrawSps3DLabel(list, previous, previous - 1, lineLabel(previous), labelColor);
                DrawSps3DLabel(list, i, i + 1, lineLabel(i), labelColor);
            }
        }
        ++count;
        previous = i;
        if (first) previousFirst = i;
    }
    if (lineLabels && previous >= 0)
        DrawSps3DLabel(list, previous, previous - 1, lineLabel(previous), labelColor);
}

// Labels point a in the direction given by its neighbour b, and draws nothing when no usable
// direction exists. Callers may pass a b just outside the list. Since b must be on the same line,
// a line of one point gets no label at either end.
void MapPainter::DrawSps3DLabel(const DisplayList<MapSpsPoint>& list, int a, int b, const QString& label,
                                platform::ColorRef color) {
    if (m_state->m_labelHeight <= 0 || !validPointIndex(list, b) || !validPointIndex(list, a)) return;
    const MapSpsPoint& p = list[std::size_t(a)];
    const MapSpsPoint& q = list[std::size_t(b)];
    // The direction comes from the point's own line: a neighbour on the next line would turn the label
    // across the gap between the lines.
    if (q.lineNumber != p.lineNumber || q.line_index != p.line_index) return;
    double dx, dy;
    forward(list, a, b, dx, dy);
    // Lines that run exactly east-west or north-south are not labelled.
    if (dx == 0.0 || dy == 0.0 || p.pointNumber == q.pointNumber) return;
    // The plain bearing in tenths of a degree, without the 180 degrees that the 2D labels take
    // off. forward puts the pair in index order, so the start and end labels of a straight line
    // have the same angle.
    const int angle = int(std::atan2(dx, dy) * kDegreesPerRadian * 10.0);
    text(MapLabelKind::Sps3DLabel, label, p.easting, p.northing, angle,
         TEXT_ALIGN_BASELINE | TEXT_ALIGN_RIGHT, color);
}

// ----- wells, upholes, permits

void MapPainter::DrawWells() {
    ViewState& s = *m_state;
    if (!s.m_showWells && !s.m_showWellsInFrame) return;
    const std::uint32_t wellPixel = pixelColor(MapColor::Wells);
    const std::uint32_t vspPixel = pixelColor(MapColor::Vsps);
    const platform::ColorRef wellText = colorRef(MapColor::Wells);

    // The offset points of each well, in list order.
    std::unordered_map<int, std::vector<int>> offsets;
    const auto& vsp = s.m_vspPoints;
    for (std::size_t k = 0; k < vsp.size(); ++k)
        offsets[vsp[k].wellIndex].push_back(int(k));

    for (std::size_t w = 0; w < s.m_wells.size(); ++w) {
        const MapWell& well = s.m_wells[w];
        if (!well.draw) continue;
        s.m_drawnWells = 1;
        // The two options are independent: a well in the frame depends on m_showWellsInFrame, any
        // other on m_showWells.
        if ((well.inFrame && !s.m_showWellsInFrame) || (!well.inFrame && !s.m_showWells)) continue;
        const MapColor color = well.vsp_id != 0 ? MapColor::Vsps : MapColor::Wells;
        select(color, color, color);
        pointSymbol(well.easting, well.northing, wellPixel);
        // A bottom position counts as present only when both coordinates are non-zero. The well
        // then has two symbols, and the endings _top and _bottom tell their names apart.
        const bool bottom = well.e_bottom != 0 && well.n_bottom != 0;
        if (s.m_annWellNames)
            DrawLabel(well.easting, well.northing, bottom ? well.well + QStringLiteral("_top") : well.well,
                      wellText);
        if (bottom) {
            dottedSegment(well.easting, well.northing, well.e_bottom, well.n_bottom, vspPixel);
            m_pen = vspPixel;
            pointSymbol(well.e_bottom, well.n_bottom, vspPixel);
            if (s.m_annWellNames)
                DrawLabel(well.e_bottom, well.n_bottom, well.well + QStringLiteral("_bottom"), wellText);
        }

        const auto found = offsets.find(int(w));
        if (found == offsets.end()) continue;
        // Runs of consecutive offset points, each reached by a dotted line from where the last one ended;
        // a run of one point has no pair to carry its circle, so it gets its own.
        double atE = well.easting, atN = well.northing;
        // -2 makes the first offset point start a run even at position 0, because previous + 1 is
        // then -1. Starting from -1 would take position 0 for a continuation and leave out the
        // dotted line from the well.
        int previous = -2;
        for (const int k : found->second) {
            const MapVspPoint& a = vsp[std::size_t(k)];
            const bool runStarts = k != previous + 1;
            const bool pairs = std::size_t(k) + 1 < vsp.size() && vsp[std::size_t(k) + 1].wellIndex == int(w);
            if (runStarts) dottedSegment(atE, atN, a.easting, a.northing, vspPixel);
            // select may have left the Wells colour in the pen, when vsp_id is 0, and the segment
            // below is drawn with m_pen.
            m_pen = vspPixel;
            // For offset points at 0, 1, 2 and 5 of one well, 0 and 1 draw the segments 0-1 and
            // 1-2 with circles at both ends. Point 2 has no partner and already has its circle.
            // Point 5 starts a new run, gets a dotted line from point 2 and draws its own circle.
            if (pairs) {
                const MapVspPoint& b = vsp[std::size_t(k) + 1];
                segment(a.easting, a.northing, b.easting, b.northing, m_pen);
                circle(a.easting, a.northing, s.m_pointPixels);
                circle(b.easting, b.northing, s.m_pointPixels);
            } else if (runStarts) {
                circle(a.easting, a.northing, s.m_pointPixels);
            }
            atE = a.easting;
            atN = a.northing;
            previous = k;
        }
    }
}

void MapPainter::DrawUpholes() {
    ViewState& s = *m_state;
    if (!s.m_showUpholes) return;
    const std::uint32_t upholePixel = pixelColor(MapColor::Upholes);
    for (const MapUphole& u : s.m_upholes) {
        if (!u.draw) continue;
        // Set only once an uphole with draw on is reached, so an empty or wholly hidden list
        // leaves the flag as it was.
        s.m_drawnUpholes = 1;
        select(MapColor::Upholes, MapColor::Upholes, MapColor::Upholes);
        pointSymbol(u.easting, u.northing, upholePixel);
        if (s.m_annUpholeNames) DrawLabel(u.easting, u.northing, u.uphole, colorRef(MapColor::Upholes));
    }
}

void MapPainter::DrawPermits() {
    ViewState& s = *m_state;
    if (s.m_permits.empty() || !s.m_showPermits) return;
    m_pen = pixelColor(MapColor::Permits);
    // Outline points by permit rowid, in list order.
    std::unordered_map<RowId, std::vector<int>> outlines;
    for (std::size_t k = 0; k < s.m_permitPoints.size(); ++k)
        outlines[s.m_permitPoints[k].permit_id].push_back(int(k));
    // Walking the permits rather than the map keeps the drawing order that of the list, as an
    // unordered_map has no defined order. A permit without points is skipped.
    for (const MapPermit& permit : s.m_permits) {
        const auto found = outlines.find(permit.permit_id);
        if (found == outlines.end()) continue;
        const std::vector<int>& points = found->second;
        // points[0] exists, because an entry in the map is created together with its first point.
        MapPoint at = devicePoint(s.m_permitPoints[std::size_t(points[0])].easting,
                                  s.m_permitPoints[std::size_t(points[0])].northing);
        // Joins successive points and adds no closing segment, so an outline is closed only if its
        // last point repeats the first. A single point draws nothing. Carrying the end over in at
        // means that a point is projected once.
        for (std::size_t k = 1; k < points.size(); ++k) {
            const MapPermitPoint& p = s.m_permitPoints[std::size_t(points[k])];
            const MapPoint to = devicePoint(p.easting, p.northing);
            m_raster.line(at, to, m_pen);
            at = to;
        }
    }
    s.m_drawnPermits = 1;
}

} // namespace mapview
