/*
 * Finds what lies nearest to a well, either a 2D line or the inline and crossline of each 3D
 * project around it, and formats the results as report text. The 2D search works in the stored
 * integer units, which are divided by the factor only when printed; the 3D search works in metres,
 * with the grid origin divided by the factor on reading. Both return a result whose ok and error
 * tell of a failed statement, while finding nothing is a normal outcome. The distance and polygon
 * calculations are left to the geo functions.
 */
#include "wells/NearestLines.h"

#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "geo/Geometry.h"
#include "platform/Progress.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace wells {

namespace {

// Puts the SQL on the first line and the reason below it. The connection's text steps in when the
// statement has none of its own.
QString failure(const Statement& s) {
    return QStringLiteral("%1\n%2").arg(s.sql(),
                                        s.errorText().isEmpty() ? s.db().m_errorText : s.errorText());
}

// Metres of a stored value, in integer division as the report prints them.
int metres(int stored, int factor) {
    return factor == 0 ? stored : stored / factor;
}

} // namespace

// True means that the query worked, not that the well exists: for an unknown rowid it returns true
// with found false and leaves the record untouched. False comes with a text in error.
bool ReadWell(CSqliteDB& db, const QString& rowid, WellRecord& well, bool& found, QString& error) {
    // The star makes the column numbers below depend on the table's column order, shifted by one
    // for the rowid in front.
    Statement s(db, QStringLiteral("SELECT rowid, * FROM wells WHERE rowid=?"));
    s.bindAll({rowid.toLongLong()});
    found = false;
    const int rc = s.ok() ? s.step() : -1;
    if (rc == db::SQLITE_ROW) {
        // Columns: rowid, xid, well, country_id, projection_id, easting, northing, ...
        well.rowid = s.columnText(0);
        well.name = s.columnText(2);
        well.countryId = s.columnText(3);
        well.projectionId = s.columnText(4);
        well.easting = s.columnText(5);
        well.northing = s.columnText(6);
        found = true;
        return true;
    }
    if (rc == db::SQLITE_DONE) return true;
    error = failure(s);
    return false;
}

namespace {

// The nearest segment of one line so far, its points taken in stored order.
struct LineState {
    std::int64_t lineId = 0;
    // Means something only once hasPoint is set.
    geo::IntPoint last;
    bool hasPoint = false;
    // Segments weighed so far, which is also the index of the next one.
    int segments = 0;
    geo::PolylineFoot nearest;
};

} // namespace

// Works in three steps: it lists the lines of the projection, weighs every stored point against
// the well in a single pass, then reads name and points of the winner alone. The well must be in
// the same scaled integer units as cdpcoords.
NearestLineSearch FindNearestLine(CSqliteDB& db, const QString& projectionId, geo::IntPoint well,
                                  platform::Progress& progress) {
    NearestLineSearch search;
    auto fail = [&search](const Statement& s) {
        search.ok = false;
        search.error = failure(s);
        return search;
    };
    // The lines of the projection in the order of their query: ties go to the first of them.
    Statement lines(db, QStringLiteral("SELECT rowid FROM lines WHERE projection_id=?"));
    lines.bindAll({projectionId});
    if (!lines.ok()) return fail(lines);
    std::vector<std::int64_t> lineOrder;
    // Maps a line's rowid to its place in lineOrder. The vectors states and seen use the same
    // places.
    std::unordered_map<std::int64_t, std::size_t> index;
    int rc = 0;
    while ((rc = lines.step()) == db::SQLITE_ROW) {
        const std::int64_t id = lines.columnInt64(0);
        if (index.emplace(id, lineOrder.size()).second) lineOrder.push_back(id);
    }
    if (rc != db::SQLITE_DONE) return fail(lines);
    progress.start(QStringLiteral("Searching nearest line..."), 0, int(lineOrder.size()));

    // One pass over the table in stored order: each line's points arrive in the order they were stored,
    // so its segments are weighed one by one without keeping the polyline.
    Statement points(db, QStringLiteral("SELECT line_id, easting, northing FROM cdpcoords"));
    if (!points.ok()) return fail(points);
    // Gets its full size before the pass and is not resized after, so the cached pointer into it
    // stays valid.
    std::vector<LineState> states(lineOrder.size());
    // Marks the lines that have at least one point; the others take no part in the choice below.
    std::vector<char> seen(lineOrder.size(), 0);
    int seenCount = 0;
    std::int64_t cachedId = 0;
    LineState* cached = nullptr;
    bool cachedKnown = false;
    while ((rc = points.step()) == db::SQLITE_ROW) {
        const std::int64_t id = points.columnInt64(0);
        // Looks a line up only when the id changes from one row to the next. A null is remembered
        // too, so the points of a line outside the projection cost one lookup per run. If a line's
        // rows come in several runs, its state carries on where it stopped.
        if (!cachedKnown || id != cachedId) {
            cachedId = id;
            cachedKnown = true;
            const auto it = index.find(id);
            cached = it == index.end() ? nullptr : &states[it->second];
            if (cached && !seen[it->second]) {
                seen[it->second] = 1;
                cached->lineId = id;
                ++seenCount;
                progress.setPos(seenCount);
                // Asked only when a new line turns up, not for each point.
                if (progress.cancelled()) {
                    search.cancelled = true;
                    break;
                }
            }
        }
        if (!cached) continue;
        const geo::IntPoint p{points.columnInt(1), points.columnInt(2)};
        // The first point of a line only opens it. Points A, B and C give segment 0 from A to B
        // and segment 1 from B to C, and leave the count at 2.
        if (cached->hasPoint)
            geo::WeighPolylineSegment(cached->nearest, well, cached->segments++, cached->last, p);
        cached->last = p;
        cached->hasPoint = true;
    }
    // After a cancel rc still says SQLITE_ROW, which is no failure. The choice below then covers
    // only the lines read so far, so the caller has to look at cancelled.
    if (!search.cancelled && rc != db::SQLITE_DONE) return fail(points);

    // The first line at the smallest distance, in the order of the lines query.
    NearestLine& best = search.nearest;
    double bestDistance = 2147483647.0;
    geo::PolylineFoot bestFoot;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!seen[i]) continue;
        // Needs the final segment count, so it runs after the last point and before the distance
        // is read.
        geo::SettlePolylineFoot(states[i].nearest, states[i].segments);
        // Lines are compared by whole stored units: 105.2 and 105.9 both count as 105, and the
        // earlier line is kept.
        const int distance = int(std::trunc(states[i].nearest.distance));
        if (double(distance) < bestDistance) {
            bestDistance = double(distance);
            bestFoot = states[i].nearest;
            best.found = true;
            best.lineRowid = QString::number(states[i].lineId);
            best.distance = distance;
            best.foot = bestFoot.foot;
            best.segmentStart = bestFoot.segmentStart;
            best.segmentEnd = bestFoot.segmentEnd;
        }
    }
    if (!best.found) return search;

    Statement line(db, QStringLiteral("SELECT line FROM lines WHERE rowid=?"));
    line.bindAll({best.lineRowid.toLongLong()});
    rc = line.ok() ? line.step() : -1;
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return fail(line);
    if (rc == db::SQLITE_ROW) best.lineName = line.columnText(0);
    // The pass above kept no polylines, so the winner's points are read again. They have to come
    // in stored order, because bestFoot was weighed on segments in that order.
    Statement cdps(
        db,
        QStringLiteral("SELECT cdpnumber, easting, northing FROM cdpcoords WHERE line_id=? ORDER BY rowid"));
    cdps.bindAll({best.lineRowid.toLongLong()});
    if (!cdps.ok()) return fail(cdps);
    std::vector<app::CdpPoint> polyline;
    while ((rc = cdps.step()) == db::SQLITE_ROW)
        polyline.push_back({cdps.columnInt(0), cdps.columnInt(1), cdps.columnInt(2)});
    if (rc != db::SQLITE_DONE) return fail(cdps);
    best.cdp = app::CdpAtNearestPoint(polyline, bestFoot);
    // The side is taken relative to the direction of the nearest segment, from its start to its
    // end. A distance of 1250 becomes -1250 when the result is nonzero, and best.distance itself
    // stays positive.
    const int right = geo::SideOfLine(best.segmentStart, best.segmentEnd, well);
    best.signedDistance = right ? -best.distance : best.distance;
    return search;
}

QString FormatNearestLineReport(const QString& wellName, geo::IntPoint well, const NearestLine& nearest,
                                int factor) {
    QString out =
        QStringLiteral("Distance is positiv if the well above the minCDP->maxCDP line, otherwise it is "
                       "negative.\n\n");
    out += QStringLiteral("well        : %1\n").arg(wellName);
    out += QStringLiteral("easting     : %1\n").arg(metres(well.x, factor));
    out += QStringLiteral("northing    : %1\n\n").arg(metres(well.y, factor));
    if (!nearest.found) {
        out +=
            QStringLiteral("No processed line with CDP coordinates in the projection system of the well.\n");
        return out;
    }
    out += QStringLiteral("nearest line: %1\n").arg(nearest.lineName);
    out += QStringLiteral("nearest.x   : %1\n").arg(metres(nearest.foot.x, factor));
    out += QStringLiteral("neaerest.y  : %1\n").arg(metres(nearest.foot.y, factor));
    out += QStringLiteral("CDP         : %1\n").arg(nearest.cdp);
    out += QStringLiteral("distance    : %1 meter\n\n").arg(metres(nearest.signedDistance, factor));
    return out;
}

namespace {

double planeDistance(const geo::RealPoint& a, const geo::RealPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Meant for values from zero up, such as distances: 2.4 gives 2 and 2.5 gives 3, but -1.6 would
// give -1.
int roundedHalfUp(double value) {
    return int(std::trunc(value + 0.5));
}

} // namespace

// Treats each inline as a segment from xlMin to xlMax and keeps the one nearest to the point. The
// crossline then follows from how far along that segment the foot lies.
InlinePosition NearestInline(const geo::BinGrid& grid, geo::RealPoint point, int ilMin, int ilMax, int xlMin,
                             int xlMax) {
    InlinePosition position;
    double best = 3.2e10;
    int bestIl = ilMin;
    geo::RealPoint a, b, f;
    geo::IlXlToEastNorth(ilMin, xlMin, a, grid);
    geo::IlXlToEastNorth(ilMin, xlMax, b, grid);
    // Start values from the first inline, so that a, b and f belong to bestIl even if no inline
    // comes below the starting distance.
    f = a;
    // Every inline of the outline is tried, the last one included; the smaller inline wins a tie.
    for (long long il = ilMin; il <= ilMax; ++il) {
        geo::RealPoint ia, ib, foot;
        geo::IlXlToEastNorth(int(il), xlMin, ia, grid);
        geo::IlXlToEastNorth(int(il), xlMax, ib, grid);
        int inside = 0;
        const double q = geo::PointSegmentDistanceD(point, ia, ib, foot, inside);
        if (q < best) {
            best = q;
            bestIl = int(il);
            a = ia;
            b = ib;
            f = foot;
        }
    }
    // The foot's share of the segment gives the crossline, rounded to a whole number. With
    // crosslines 100 to 300, a length of 5000 and the foot 1234 from the start, 0.2468 * 200 + 100
    // is 149.36, so the result is 149.
    const double length = planeDistance(b, a);
    // An outline one crossline wide has no length to divide by: its crossline is the only one.
    const int xl =
        length > 0.0
            ? int(std::trunc(planeDistance(a, f) / length * double(xlMax - xlMin) + double(xlMin) + 0.5))
            : xlMin;
    // The crossline distance runs from the foot on the inline to the rounded crossline, not from
    // the point itself.
    geo::RealPoint g;
    geo::IlXlToEastNorth(bestIl, xl, g, grid);
    position.inlineNumber = bestIl;
    position.xlineNumber = xl;
    position.inlineDistance = best;
    position.xlineDistance = planeDistance(g, f);
    return position;
}

// Goes from the projection to its country, then to that country's 3D projects, and adds a position
// for each project whose outline contains the point. Overlapping outlines therefore give several
// positions, in the order of the projects query. The point must be in metres.
InlineSearch FindWell3DPositions(CSqliteDB& db, geo::RealPoint point, const QString& projectionId,
                                 int factor) {
    InlineSearch search;
    auto fail = [&search](const Statement& s) {
        search.ok = false;
        search.error = failure(s);
        return search;
    };
    Statement country(db, QStringLiteral("SELECT country_id FROM projections WHERE rowid=?"));
    country.bindAll({projectionId});
    const int rcCountry = country.ok() ? country.step() : -1;
    if (rcCountry != db::SQLITE_ROW && rcCountry != db::SQLITE_DONE) return fail(country);
    const QString countryId = rcCountry == db::SQLITE_ROW ? country.columnText(0) : QString();

    Statement projects(
        db, QStringLiteral("SELECT rowid, project, projectnumber2 FROM projects WHERE country_id=? "
                           "AND projectnumber1 LIKE '3%'"));
    projects.bindAll({countryId});
    if (!projects.ok()) return fail(projects);
    struct Project {
        QString rowid;
        QString name;
    };
    std::vector<Project> list;
    int rc = 0;
    while ((rc = projects.step()) == db::SQLITE_ROW)
        list.push_back({projects.columnText(0), projects.columnText(1)});
    if (rc != db::SQLITE_DONE) return fail(projects);

    // Both statements are prepared once and used again for each project. Only the first stored
    // grid of a project counts.
    Statement grids(db,
                    QStringLiteral("SELECT rowid, * FROM grids3d WHERE project_id=? ORDER BY rowid LIMIT 1"));
    Statement outline(db,
                      QStringLiteral("SELECT rowid, * FROM poligons3d WHERE project_id=? ORDER BY rowid"));
    if (!grids.ok()) return fail(grids);
    if (!outline.ok()) return fail(outline);
    const double f = factor == 0 ? 1.0 : double(factor);
    for (const Project& project : list) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes first.
        grids.reset();
        grids.bindAll({project.rowid.toLongLong()});
        rc = grids.step();
        // A project without a grid, or further down without an outline, is passed over and is no
        // error.
        if (rc == db::SQLITE_DONE) continue;
        if (rc != db::SQLITE_ROW) return fail(grids);
        // Columns with the rowid in front: il_binsize 9, xl_binsize 10, origoeast 11, origonorth 12,
        // il_easting 13, xl_easting 14.
        geo::BinGrid grid;
        // Bin sizes and angles have fixed scales of their own, apart from the coordinate factor: a
        // stored 2500 is a bin size of 25.0. Columns 13 and 14 are used as angles, whatever their
        // names say.
        grid.ilBinSize = grids.columnDouble(9) / 100.0;
        grid.xlBinSize = grids.columnDouble(10) / 100.0;
        grid.originEasting = grids.columnDouble(11) / f;
        grid.originNorthing = grids.columnDouble(12) / f;
        grid.ilAngle = grids.columnDouble(13) / 1000000.0;
        grid.xlAngle = grids.columnDouble(14) / 1000000.0;
        grids.reset();

        outline.reset();
        outline.bindAll({project.rowid.toLongLong()});
        std::vector<std::pair<int, int>> nodes;
        while ((rc = outline.step()) == db::SQLITE_ROW)
            nodes.emplace_back(outline.columnInt(3), outline.columnInt(4));
        if (rc != db::SQLITE_DONE) return fail(outline);
        // Also protects the size below: with no nodes, nodes.size() - 1 would wrap around to a
        // huge number.
        if (nodes.empty()) continue;

        // The last outline row repeats the first.
        std::vector<geo::RealPoint> polygon(nodes.size() - 1);
        // Leaves out the closing row, so five rows give a polygon of four corners.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
            geo::IlXlToEastNorth(nodes[i].first, nodes[i].second, polygon[i], grid);
        if (!geo::PointInPolygon(point, polygon.data(), int(polygon.size()))) continue;

        // The smallest inline and crossline ranges that hold the whole outline. Where the outline
        // is not a rectangle in these numbers, the inlines tried reach beyond it.
        int ilMin = nodes.front().first, ilMax = ilMin, xlMin = nodes.front().second, xlMax = xlMin;
        for (const auto& [il, xl] : nodes) {
            ilMin = std::min(ilMin, il);
            ilMax = std::max(ilMax, il);
            xlMin = std::min(xlMin, xl);
            xlMax = std::max(xlMax, xl);
        }
        InlinePosition position = NearestInline(grid, point, ilMin, ilMax, xlMin, xlMax);
        position.projectRowid = project.rowid;
        position.project = project.name;
        search.positions.push_back(position);
    }
    return search;
}

// The distances are already in metres, so no factor is needed. They are rounded, so 12.5 prints as
// 13, whereas the line report cuts its figures off.
QString FormatInlineBlock(const InlinePosition& position) {
    QString out;
    out += QStringLiteral("3D project  : %1\n").arg(position.project);
    out += QStringLiteral("IL number   : %1\n").arg(position.inlineNumber);
    out += QStringLiteral("XL number   : %1\n").arg(position.xlineNumber);
    out += QStringLiteral("distance fom IL: %1 meter\n").arg(roundedHalfUp(position.inlineDistance));
    out += QStringLiteral("distance fom XL: %1 meter\n\n").arg(roundedHalfUp(position.xlineDistance));
    return out;
}

} // namespace wells
