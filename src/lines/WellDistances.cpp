/*
 * Loads a line's CDP points and the wells of a projection, then measures each well against the
 * polyline through those points. Coordinates and distances stay integers in stored units until
 * signedMetres turns a distance into metres. The loaders feed computeWellDistances, whose records
 * nearestWell then searches.
 */
#include "lines/WellDistances.h"

#include "db/Statement.h"
#include "geo/Geometry.h"

#include <cmath>

namespace lines {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

int WellDistance::side() const {
    return geo::SideOfLine(segmentStart, segmentEnd, wellPoint);
}

int WellDistance::signedMetres() const {
    // Dividing before the sign is set truncates both sides alike: 1299 gives 12, or -12 on the
    // right. Below 100 the result is 0 and the side no longer shows.
    const int metres = distance / 100;
    return side() == 1 ? -metres : metres;
}

platform::Result<std::vector<app::CdpPoint>> loadCdpPolyline(CSqliteDB& db, const QString& lineRowid) {
    const QString sql =
        QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = ? ORDER BY rowid");
    Statement query(db, sql);
    std::vector<app::CdpPoint> points;
    // A statement that failed to prepare gets 1, SQLite's general error code, which skips the loop
    // and ends in the failure return below.
    int rc = query.ok() ? query.bindAll({lineRowid.toLongLong()}).step() : 1;
    while (rc == db::SQLITE_ROW) {
        points.push_back({int(query.columnInt64(0)), int(query.columnInt64(1)), int(query.columnInt64(2))});
        rc = query.step();
    }
    // An error in mid-query discards the points already read, since a shortened polyline would
    // give wrong distances. A line without points ends in SQLITE_DONE and succeeds with an empty
    // vector.
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<app::CdpPoint>>::failure(failed(sql, query.errorText()));
    return points;
}

// The query names no order, so which of two equally near wells comes first is left to SQLite.
platform::Result<std::vector<WellPoint>> loadWellsOfProjection(CSqliteDB& db, const QString& projectionId) {
    const QString sql =
        QStringLiteral("SELECT rowid,well,easting,northing FROM wells WHERE projection_id = ?");
    Statement query(db, sql);
    std::vector<WellPoint> wells;
    int rc = query.ok() ? query.bindAll({projectionId}).step() : 1;
    while (rc == db::SQLITE_ROW) {
        WellPoint w;
        w.rowid = query.columnInt64(0);
        w.name = query.columnText(1);
        w.point = {int(query.columnInt64(2)), int(query.columnInt64(3))};
        wells.push_back(std::move(w));
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<WellPoint>>::failure(failed(sql, query.errorText()));
    return wells;
}

std::vector<WellDistance> computeWellDistances(const std::vector<app::CdpPoint>& polyline,
                                               const std::vector<WellPoint>& wells,
                                               platform::Progress& progress) {
    std::vector<WellDistance> records;
    if (polyline.empty()) return records;
    std::vector<geo::IntPoint> points;
    points.reserve(polyline.size() + 1);
    for (const app::CdpPoint& p : polyline)
        points.push_back({p.easting, p.northing});
    // A single point is a segment of zero length, so that every well still gets its distance.
    if (points.size() == 1) points.push_back(points.front());
    records.reserve(wells.size());
    for (const WellPoint& w : wells) {
        WellDistance record;
        record.wellId = w.rowid;
        record.well = w.name;
        record.wellPoint = w.point;
        const double d =
            geo::NearestPolylineSegment(points, w.point, record.foot, record.segmentStart, record.segmentEnd);
        // Converting a double beyond the int range is undefined in C++, so such distances are held
        // at the largest int; 250.9 becomes 250.
        record.distance = d >= 2147483647.0 ? 2147483647 : int(std::trunc(d));
        records.push_back(std::move(record));
        // The record is stored before the step, so a cancel keeps the well just measured.
        if (!progress.step()) break;
    }
    return records;
}

// The pointer leads into the caller's vector and is valid only while that vector lives and is not
// changed.
const WellDistance* nearestWell(const std::vector<WellDistance>& records) {
    const WellDistance* best = nullptr;
    for (const WellDistance& r : records)
        if (!best || r.distance < best->distance) best = &r;
    return best;
}

} // namespace lines
