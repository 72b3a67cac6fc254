/*
 * Finds the CDP number that belongs to a position on a line, by interpolating between two
 * consecutive points. FindCdpAtPoint loads a line's points from the main database and hands them
 * to FindCdpOnPolyline, which searches for the pair itself. CdpAtNearestPoint starts from a
 * segment already found by the geometry code. Both depend on the order of the points, because only
 * neighbours form a pair.
 */
#include "app/CdpAtPoint.h"

#include "app/zelmorApp.h"

#include <cmath>

namespace app {

namespace {

// Whether a pair holds the point, its ends as stored.
bool pairHolds(float x, float y, float x1, float y1, float x2, float y2) {
    // For a slanting pair this tests the box around it, not the distance to the line: the pair
    // (0,0) to (100,50) holds (10,40).
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // A vertical or horizontal pair holds exactly the points on it.
    if (dx == 0.0f && dy == 0.0f) return false;
    if (dx == 0.0f) return x == x1 && std::fmin(y1, y2) <= y && y <= std::fmax(y1, y2);
    if (dy == 0.0f) return y == y1 && std::fmin(x1, x2) <= x && x <= std::fmax(x1, x2);
    const bool eastTest = dx > 0 ? (x1 <= x && x <= x2) : (x2 < x && x < x1);
    const bool northTest = dy < 0 ? (y2 <= y && y <= y1) : (y1 <= y && y <= y2);
    return eastTest && northTest;
}

} // namespace

int FindCdpOnPolyline(const std::vector<CdpPoint>& points, int px, int py) {
    if (points.empty()) return 0;
    const float x = float(px);
    const float y = float(py);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const float x1 = float(points[i].easting);
        const float y1 = float(points[i].northing);
        const float x2 = float(points[i + 1].easting);
        const float y2 = float(points[i + 1].northing);
        if (!pairHolds(x, y, x1, y1, x2, y2)) continue;
        const float c1 = float(points[i].cdp);
        const float c2 = float(points[i + 1].cdp);
        const float dx = x2 - x1;
        const float dy = y2 - y1;
        // The longer axis cannot be zero here, since pairHolds refuses two equal points. Example:
        // CDP 100 at (0,0), 120 at (40,10) and the point (10,5) give 100 + 10 * 20 / 40 = 105.
        const float cdp = std::fabs(dx) > std::fabs(dy) ? c1 + std::fabs(x - x1) * (c2 - c1) / std::fabs(dx)
                                                        : c1 + std::fabs(y - y1) * (c2 - c1) / std::fabs(dy);
        return int(std::trunc(cdp));
    }
    return -1;
}

int CdpAtNearestPoint(const std::vector<CdpPoint>& points, const geo::PolylineFoot& nearest) {
    // The segment number is an index into points, so the foot must have been computed over this
    // same list.
    if (nearest.beyond || nearest.segment < 0 || std::size_t(nearest.segment) + 1 >= points.size()) return -1;
    const double c1 = points[std::size_t(nearest.segment)].cdp;
    const double c2 = points[std::size_t(nearest.segment) + 1].cdp;
    if (nearest.along <= 0.0) return int(c1);
    if (nearest.along >= 1.0) return int(c2);
    // A hair's rounding of along must not take a whole CDP off a value that is exact.
    const double cdp = c1 + nearest.along * (c2 - c1);
    const double nearestWhole = std::round(cdp);
    // A computed 102.9999999 gives 103, while 102.6 is cut to 102.
    return int(std::fabs(cdp - nearestWhole) < 1e-6 ? nearestWhole : std::trunc(cdp));
}

} // namespace app

// A failed query returns 0, the same as a line without points; -1 means that no pair holds the
// position. Ordering by rowid fixes which points are neighbours.
int CzelmorApp::FindCdpAtPoint(const QString& lineRowid, int x, int y) {
    if (!QueryMainSql(QStringLiteral("SELECT rowid,* FROM cdpcoords WHERE line_id=? ORDER BY rowid"),
                      {lineRowid.toLongLong()}))
        return 0;
    const CSqliteDBRecordSet& set = *m_querySet;
    std::vector<app::CdpPoint> points;
    points.reserve(std::size_t(set.GetRowCount()));
    // Columns: rowid, line_id, cdpnumber, easting, northing.
    for (int r = 0; r < set.GetRowCount(); ++r)
        points.push_back({set.cell(r, 2).toInt(), set.cell(r, 3).toInt(), set.cell(r, 4).toInt()});
    return app::FindCdpOnPolyline(points, x, y);
}
