/*
 * Cuts an inline or crossline of a 3D project down to the stretches inside the project's outline.
 * ClipIlXlLine builds the whole line from the bin grid, gathers its crossings with the outline
 * edges, sorts them and appends a record for each. The connect flag of a record tells whether the
 * stretch to the next record is inside; with more than two crossings IsStretchInsidePoligon
 * decides it by counting edges along a ray. Outlines share one vertex array in the state, and a
 * project's index and point count select its part.
 */
#include "mapview/IlXlClip.h"

#include "geo/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace mapview {

namespace {

// 45 degrees in radians: below it the crossings are sorted by northing, from it on by easting.
constexpr double kQuarterPi = 3.141592653589793 / 4.0;

// One crossing of the line with an outline edge, with its rounded position.
struct Crossing {
    // The exact position serves for sorting and interpolation, the rounded one for spotting
    // duplicates and for the stored record.
    geo::RealPoint at;
    int easting = 0;
    int northing = 0;
};

// The outline's edges: consecutive stored vertices, the ring closed by its repeated first vertex.
template <typename Visit> void forEachEdge(const ViewState& state, const MapProject3D& project, Visit visit) {
    // A negative index or count is taken as 0 and the end is capped at the array size, so a bad
    // project record cannot read outside it. Five stored points give four edges; fewer than two
    // give none.
    const std::size_t first = std::size_t(std::max(0, project.index));
    const std::size_t end =
        std::min(state.m_poligonPoints.size(), first + std::size_t(std::max(0, project.pointCount)));
    for (std::size_t k = first; k + 1 < end; ++k) {
        const MapPoligonPoint& v = state.m_poligonPoints[k];
        const MapPoligonPoint& w = state.m_poligonPoints[k + 1];
        visit(geo::RealSegment{v.eastingExact, v.northingExact, w.eastingExact, w.northingExact});
    }
}

} // namespace

int RoundStored(double value) {
    // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2.
    const double r = std::floor(value + 0.5);
    // Written as a negation so that NaN, which fails every comparison, also ends here. Both limits
    // are checked before the cast, since converting a double outside int's range is undefined.
    if (!(r >= double(INT_MIN))) return INT_MIN;
    if (r > double(INT_MAX)) return INT_MAX;
    return int(r);
}

// Despite their names, ileasting and xleasting are used as the grid's angles.
geo::BinGrid GridOf(const MapProject3D& project) {
    geo::BinGrid grid;
    grid.ilAngle = project.ileasting;
    grid.xlAngle = project.xleasting;
    grid.originEasting = project.origo_east;
    grid.originNorthing = project.origo_north;
    grid.ilBinSize = project.ilbinsize;
    grid.xlBinSize = project.xlbinsize;
    return grid;
}

int ClipIlXlLine(ViewState& state, DisplayList<MapIlXlLine>& list, int number, int projectIndex) {
    if (projectIndex < 0 || std::size_t(projectIndex) >= state.m_projects3D.size()) return 0;
    const MapProject3D& project = state.m_projects3D[std::size_t(projectIndex)];
    // The direction is told by the address of the list, so a copy of m_xlines or a temporary list
    // would be treated as inlines.
    const bool isXline = &list == &state.m_xlines;
    const geo::BinGrid grid = GridOf(project);

    IlXlEnds ends;
    int otherMin = 0;
    int otherMax = 0;
    double referenceAngle = 0.0;
    // An inline keeps its own number and spans the crossline range, and a crossline the reverse.
    // The range is kept for interpolating the other number at each crossing.
    if (!isXline) {
        geo::IlXlToEastNorth(number, project.minxl, ends.a, grid);
        geo::IlXlToEastNorth(number, project.maxxl, ends.b, grid);
        otherMin = project.minxl;
        otherMax = project.maxxl;
        referenceAngle = project.xleasting;
    } else {
        geo::IlXlToEastNorth(project.minil, number, ends.a, grid);
        geo::IlXlToEastNorth(project.maxil, number, ends.b, grid);
        otherMin = project.minil;
        otherMax = project.maxil;
        referenceAngle = project.ileasting;
    }
    const geo::RealSegment line{ends.a.x, ends.a.y, ends.b.x, ends.b.y};

    // The crossings in the order of the edges. A line through a vertex shared by two consecutive edges
    // meets both: the second hit at the same rounded point is the same crossing.
    std::vector<Crossing> crossings;
    bool anyVertex = false;
    double minE = 0.0, maxE = 0.0, minN = 0.0, maxN = 0.0;
    forEachEdge(state, project, [&](const geo::RealSegment& edge) {
        // The bounding box must grow before the intersection test, because the lambda returns
        // early for edges that the line misses.
        for (const geo::RealPoint v : {geo::RealPoint{edge.x1, edge.y1}, geo::RealPoint{edge.x2, edge.y2}}) {
            if (!anyVertex) {
                minE = maxE = v.x;
                minN = maxN = v.y;
                anyVertex = true;
            }
            minE = std::min(minE, v.x);
            maxE = std::max(maxE, v.x);
            minN = std::min(minN, v.y);
            maxN = std::max(maxN, v.y);
        }
        geo::RealPoint at;
        if (geo::IntersectSegments(line, edge, at) != 1) return;
        Crossing c{at, RoundStored(at.x), RoundStored(at.y)};
        if (!crossings.empty() && crossings.back().easting == c.easting &&
            crossings.back().northing == c.northing)
            return;
        crossings.push_back(c);
    });
    if (crossings.empty()) return 0;

    // Ordered along the line; crossings of equal rank keep the order in which the edges met them.
    if (referenceAngle < kQuarterPi)
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& l, const Crossing& r) { return l.at.y < r.at.y; });
    else
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& l, const Crossing& r) { return l.at.x < r.at.x; });

    // The inside test's ray ends beyond the outline by more than its own size, whatever the signs.
    const geo::RealPoint rayEnd{maxE + (maxE - minE) + 1.0, maxN + (maxN - minN) + 1.0};

    const float dx = std::fabs(float(ends.b.x - ends.a.x));
    const float dy = std::fabs(float(ends.b.y - ends.a.y));
    const std::size_t n = crossings.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Crossing& c = crossings[i];
        // The share of the way from end a to end b, measured on the longer axis to keep the
        // divisor large; it stays 0 when both ends coincide. For a range of 100 to 300, a crossing
        // 50 units along an extent of 200 gives 0.25 and thus other = 150.
        float t = 0.0f;
        if (dx > dy)
            t = float(std::fabs(c.at.x - ends.a.x)) / dx;
        else if (dy > 0.0f)
            t = float(std::fabs(c.at.y - ends.a.y)) / dy;

        MapIlXlLine record;
        record.project_index = projectIndex;
        record.lineNumber = number;
        record.other = float(otherMax - otherMin) * t + float(otherMin);
        record.easting = c.easting;
        record.northing = c.northing;
        record.layer = 0;
        record.draw = 1;
        // The last record has no stretch after it. Exactly two crossings are joined without a
        // test. With more, the outline may leave gaps: a line across both arms of a U shape has
        // four crossings and gets 1, 0, 1, 0.
        if (i + 1 == n) {
            record.connect = 0;
        } else if (n == 2) {
            record.connect = 1;
        } else {
            const Crossing& next = crossings[i + 1];
            // The values are widened before adding because the sum of two ints could overflow.
            const geo::RealPoint mid{(double(c.easting) + double(next.easting)) / 2.0,
                                     (double(c.northing) + double(next.northing)) / 2.0};
            record.connect = std::uint8_t(IsStretchInsidePoligon(state, mid, projectIndex, rayEnd, ends));
        }
        list.push_back(record);
    }
    return int(n);
}

int IsStretchInsidePoligon(const ViewState& state, const geo::RealPoint& midpoint, int projectIndex,
                           const geo::RealPoint& rayEnd, const IlXlEnds& ends) {
    if (projectIndex < 0 || std::size_t(projectIndex) >= state.m_projects3D.size()) return 0;
    const MapProject3D& project = state.m_projects3D[std::size_t(projectIndex)];
    geo::RealSegment ray{midpoint.x, midpoint.y, midpoint.x, midpoint.y};
    if (std::fabs(ends.b.y - ends.a.y) > std::fabs(ends.b.x - ends.a.x))
        ray.x2 = rayEnd.x;
    else
        ray.y2 = rayEnd.y;
    int count = 0;
    forEachEdge(state, project, [&](const geo::RealSegment& edge) {
        geo::RealPoint at;
        if (geo::IntersectSegments(ray, edge, at) == 1) ++count;
    });
    // An odd count means inside: 1 or 3 edges give 1, while 0 or 2 give 0.
    return count % 2;
}

} // namespace mapview
