/*
 * Measures the distance of wells from a line's polyline and formats the results as text for a
 * nearest-well report and a table of wells. LoadLinePolyline returns CDP points while
 * ComputeWellDistances takes plain points, so the caller converts between the two. Records come
 * out in the order of the wells, so an index from NearestWellIndex also finds the well in the list
 * passed in; after a cancel there are fewer records than wells may hold. The factor is the number
 * of stored units per metre and must be the same in each formatting call.
 */
#include "lines/WellSearch.h"

#include "db/Statement.h"
#include "geo/Geometry.h"
#include "lines/UkooaFormat.h"
#include "platform/Progress.h"

#include <cmath>

namespace lines {

namespace {

QString wellSearchFailed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

QString metres(int stored, int factor) {
    // A factor of 0 counts as 1, which avoids a division by zero. With factor 100, 12345 prints as
    // 123.45.
    return QString::asprintf("%.2f", double(stored) / double(factor != 0 ? factor : 1));
}

} // namespace

// The row order decides which points form a segment and which way it runs, so another order would
// change both the distances and their signs.
platform::Result<std::vector<app::CdpPoint>> LoadLinePolyline(CSqliteDB& db, std::int64_t lineRowid) {
    const QString sql = QStringLiteral(
        "SELECT rowid,cdpnumber,easting,northing FROM cdpcoords WHERE line_id=? ORDER BY rowid");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, lineRowid);
    std::vector<app::CdpPoint> points;
    // The 1 stands for a statement that could not be prepared: the loop is skipped and the error
    // text returned.
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        points.push_back({query.columnInt(1), query.columnInt(2), query.columnInt(3)});
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<app::CdpPoint>>::failure(
            wellSearchFailed(sql, query.errorText()));
    return points;
}

platform::Result<std::vector<WellRow>> LoadWellsOfProjection(CSqliteDB& db, const QString& projectionId) {
    const QString sql = QStringLiteral("SELECT rowid,well,easting,northing FROM wells WHERE projection_id=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, projectionId);
    std::vector<WellRow> wells;
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        wells.push_back(
            {query.columnInt64(0), query.columnText(1), {query.columnInt(2), query.columnInt(3)}});
        rc = query.step();
    }
    // Any end other than SQLITE_DONE drops the wells read so far, so that a nearest well is not
    // picked from part of the list.
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<WellRow>>::failure(wellSearchFailed(sql, query.errorText()));
    return wells;
}

// The cancelled pointer may be null. It is cleared first, so it also holds a valid answer when an
// empty polyline returns early, before progress is started.
std::vector<WellDistance> ComputeWellDistances(const std::vector<geo::IntPoint>& polyline,
                                               const std::vector<WellRow>& wells,
                                               platform::Progress& progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    std::vector<WellDistance> records;
    if (polyline.empty()) return records;
    records.reserve(wells.size());
    progress.start(QStringLiteral("Searching nearest well..."), 0, int(wells.size()));
    for (const WellRow& well : wells) {
        WellDistance record;
        record.wellRowid = well.rowid;
        record.well = well.point;
        double best = 0.0;
        // In this case record.nearest is left as constructed, so later code must take the foot and
        // the segment from the record's own fields, which both branches fill.
        if (polyline.size() == 1) {
            // One point is one segment of zero length: the distance is to the point itself.
            int inside = 0;
            best = geo::PointSegmentDistance(well.point, polyline.front(), polyline.front(), record.foot,
                                             inside);
            record.segmentStart = record.segmentEnd = polyline.front();
        } else {
            record.nearest = geo::NearestPolylinePoint(polyline, well.point);
            best = record.nearest.distance;
            record.foot = record.nearest.foot;
            record.segmentStart = record.nearest.segmentStart;
            record.segmentEnd = record.nearest.segmentEnd;
        }
        // Cuts off the fraction of a stored unit: 1234.9 becomes 1234.
        record.distance = std::int64_t(std::trunc(best));
        records.push_back(record);
        // The record is already stored, so a cancelled search still includes the well just
        // measured. The loop is left by break and not by return, so that progress.finish() runs.
        if (!progress.step()) {
            if (cancelled) *cancelled = true;
            break;
        }
    }
    progress.finish();
    return records;
}

// Returns -1 when there are no records, which a caller must check before indexing. The strict
// comparison keeps the first of equal distances.
int NearestWellIndex(const std::vector<WellDistance>& records) {
    int best = -1;
    for (int i = 0; i < int(records.size()); ++i)
        if (best < 0 || records[size_t(i)].distance < records[size_t(best)].distance) best = i;
    return best;
}

int WellSide(const WellDistance& record) {
    // A segment of zero length has no direction and thus no side; 0 leaves the distance positive
    // in SignedMetres.
    if (record.segmentStart == record.segmentEnd) return 0;
    return geo::SideOfLine(record.segmentStart, record.segmentEnd, record.well);
}

std::int64_t SignedMetres(const WellDistance& record, int factor) {
    // Truncated to whole metres before the sign is set: 1299 with factor 100 gives 12, or -12 on
    // side 1, which the reports call the front.
    const std::int64_t m = record.distance / (factor != 0 ? factor : 1);
    return WellSide(record) == 1 ? -m : m;
}

// The well and the record must belong together: name and coordinates come from the one, the
// distance from the other, and nothing here compares them.
QString FormatNearestWellReport(const QString& lineName, const WellRow& well, const WellDistance& record,
                                int cdp, int factor) {
    QString out = QStringLiteral(
        "Distance is negativ if well is in 'front' of the line, positive if it is 'behind' the line.\n\n");
    out += QStringLiteral("Nearest well to the %1 line:\n\n").arg(lineName);
    out += QStringLiteral("well:     %1\n").arg(well.name);
    out += QStringLiteral("easting:  %1\n").arg(metres(well.point.x, factor));
    out += QStringLiteral("northing: %1\n").arg(metres(well.point.y, factor));
    out += QStringLiteral("distance: %1 meter\n").arg(SignedMetres(record, factor));
    out += QStringLiteral("CDP:      %1\n").arg(cdp);
    return out;
}

QString FormatWellStripHeader(int nameWidth) {
    QString out = QStringLiteral(
        "Distance is negativ if well is in 'front' of the line, positive if it is 'behind' the line.\n");
    out += QStringLiteral("CDP is -1, if the well falls 'outside' of the line.\n\n");
    // The six blanks stand over the row number, which FormatWellStripRow writes as 4 characters
    // plus a full stop and a blank. Both functions need the same nameWidth for the columns to line
    // up.
    out += padded(QString(), 6) + padded(QStringLiteral("well"), nameWidth);
    for (const char* heading : {"dist", "easting", "northing", "CDP"})
        out += QLatin1Char('\t') + padded(QString::fromLatin1(heading), 10);
    out += QLatin1Char('\n');
    return out;
}

// metresValue is printed as given and must already be in signed whole metres, as SignedMetres
// returns it, whereas the well's coordinates are in stored units and are divided by the factor
// here. Number 7 starts the row as three blanks, then "7. ".
QString FormatWellStripRow(int number, const WellRow& well, std::int64_t metresValue, int cdp, int factor,
                           int nameWidth) {
    return padded(QString::number(number), 4) + QStringLiteral(". ") + padded(well.name, nameWidth) +
           QLatin1Char('\t') + padded(QString::number(metresValue), 10) + QLatin1Char('\t') +
           padded(metres(well.point.x, factor), 10) + QLatin1Char('\t') +
           padded(metres(well.point.y, factor), 10) + QLatin1Char('\t') + padded(QString::number(cdp), 10) +
           QLatin1Char('\n');
}

} // namespace lines
