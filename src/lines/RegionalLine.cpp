/*
 * Supplies the calculations and database access behind regional lines, which are made up of linked
 * component lines. Coordinates loaded by loadCdpPoints can go to computeCdpNaturalia, which
 * derives the CDP gap, range and length as display text. Other functions turn a component into
 * table cells, write a regional line's row and provide the SQL by which a picker links and unlinks
 * components. There is no shared state: results are returned, and changes go through the database
 * handle or the edited row passed in.
 */
#include "lines/RegionalLine.h"

#include "app/Numbers.h"
#include "db/Statement.h"
#include "lines/LineRecord.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cmath>

namespace lines {

namespace {

// Both texts go into a single arg call, which replaces in one pass, so a percent sequence inside
// the SQL is not mistaken for a placeholder.
QString regionalFailed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

// Cuts the decimals towards zero: 1234.9 gives 1234 and -1234.9 gives -1234. Infinity and NaN
// become 0, because converting them to an integer is undefined in C++.
std::int64_t truncated(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::trunc(value));
}

} // namespace

// Averages the distance per CDP over neighbouring points and derives the length from it. CDP 100
// at (0, 0) and CDP 102 at (30, 40) lie 50 apart over 2 steps, so the gap is 25.00 and the length
// 50. No points give a default result; a single point gives a gap of 0.00.
CdpNaturalia computeCdpNaturalia(const std::vector<CdpPoint>& points) {
    CdpNaturalia n;
    if (points.empty()) return n;
    double sum = 0;
    int pairs = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::int64_t step = points[i + 1].cdp - points[i].cdp;
        // Two neighbours with the same CDP number would divide by zero. Such a pair adds nothing
        // to the sum and is not counted in the mean.
        if (step == 0) continue;
        const double de = points[i].easting - points[i + 1].easting;
        const double dn = points[i].northing - points[i + 1].northing;
        sum += std::sqrt(de * de + dn * dn) / double(step);
        ++pairs;
    }
    const float gap = pairs > 0 ? float(sum / pairs) : 0.0f;
    n.cdpGap = QString::asprintf("%.2f", double(gap));
    // The smallest and largest numbers are searched for, so first and last CDP do not depend on
    // the order of the points. The iterators are valid because the empty case has already
    // returned.
    const auto [minIt, maxIt] = std::minmax_element(
        points.begin(), points.end(), [](const CdpPoint& a, const CdpPoint& b) { return a.cdp < b.cdp; });
    n.firstCdp = QString::number(minIt->cdp);
    n.lastCdp = QString::number(maxIt->cdp);
    // Uses the gap as rounded for display, so the length agrees with the shown figures: a mean of
    // 12.504 over 1000 CDPs gives 12500, not 12504.
    n.cdpLength = FormatThousands(truncated(n.cdpGap.toDouble() * double(maxIt->cdp - minIt->cdp)));
    return n;
}

// Reads all CDP points of one line and divides the stored coordinates by factor: with factor 10, a
// stored 5123456 becomes 512345.6. A factor of 0 counts as 1. A line without coordinates is a
// success with an empty vector.
platform::Result<std::vector<CdpPoint>> loadCdpPoints(CSqliteDB& db, const QString& lineRowid, int factor) {
    const QString sql = QStringLiteral("SELECT cdpnumber, easting,northing FROM cdpcoords WHERE line_id = ?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, std::int64_t(app::IntegerValue(lineRowid)));
    std::vector<CdpPoint> points;
    const double divisor = factor != 0 ? double(factor) : 1.0;
    // A statement that could not be prepared or bound gets a code that is neither row nor done, so
    // the loop is skipped and the failure return below is reached.
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        points.push_back(
            {query.columnInt64(0), query.columnDouble(1) / divisor, query.columnDouble(2) / divisor});
        rc = query.step();
    }
    // Anything but a regular end fails the whole call, so a caller does not get part of the points
    // as if they were all.
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<CdpPoint>>::failure(regionalFailed(sql, query.errorText()));
    return points;
}

// Multiplies the gap by the difference of the point numbers: a gap of 25 from 101 to 501 gives
// 10000. The decimals are cut, not rounded.
QString componentGfpLength(QStringView gfpGap, QStringView minPoint, QStringView maxPoint) {
    return FormatThousands(
        truncated(DecimalValue(gfpGap) * double(app::IntegerValue(maxPoint) - app::IntegerValue(minPoint))));
}

QString componentCdpLength(QStringView firstCdp, QStringView lastCdp, QStringView cdpGap) {
    return FormatThousands(
        truncated(double(app::IntegerValue(lastCdp) - app::IntegerValue(firstCdp)) * DecimalValue(cdpGap)));
}

// Returns CC_COUNT cells in every case, so the row fits the table even when the component was not
// found and its cells stay blank. The coordinate mark is set independently of that.
QStringList componentCells(const RegionalComponent& c, const QString& processorName,
                           const QString& processingTypeName) {
    QStringList cells;
    for (int i = 0; i < CC_COUNT; ++i)
        cells.append(QString());
    if (c.found) {
        cells[CC_ROWID] = c.rowid;
        cells[CC_LINE] = c.line;
        cells[CC_PROCESSOR] = processorName;
        cells[CC_RECORDS] = c.numberOfRecords;
        cells[CC_MINGFP] = gfpPointText(c.minGfp);
        cells[CC_MAXGFP] = gfpPointText(c.maxGfp);
        cells[CC_GFPGAP] = c.gfpGap;
        // Calculates from the two point cells filled above, so those have to be set first.
        cells[CC_GFPLENGTH] = componentGfpLength(c.gfpGap, cells[CC_MINGFP], cells[CC_MAXGFP]);
        cells[CC_MINCDP] = c.firstCdp;
        cells[CC_MAXCDP] = c.lastCdp;
        // Only the display is rounded; the length below uses the stored gap. A gap of 12.509 shows
        // as 12.51, while over 100 CDPs it gives 1250.9, cut to 1250.
        cells[CC_CDPGAP] = QString::asprintf("%.2f", DecimalValue(c.cdpGap));
        cells[CC_CDPLENGTH] = componentCdpLength(c.firstCdp, c.lastCdp, c.cdpGap);
        cells[CC_TYPE] = processingTypeName;
        cells[CC_COMMENT] = c.comment;
    }
    if (c.hasCoordinates) cells[CC_CDPXY] = QStringLiteral("X");
    return cells;
}

QStringList regionalLineColumns() {
    return lineReferenceColumns() + QStringList{QStringLiteral("cdpgap"), QStringLiteral("firstcdp"),
                                                QStringLiteral("lastcdp"), QStringLiteral("year"),
                                                QStringLiteral("comment")};
}

db::RowEditOutcome writeRegionalLine(CSqliteDB& db, db::EditedRow& stored, const RegionalLineWrite& v,
                                     const db::EditedRow::TypedValues& defaults) {
    const QStringList columns = regionalLineColumns();
    // Values are matched to columns by position alone. The first seven must follow the order of
    // lineReferenceColumns and the last five that of regionalLineColumns; a new column needs its
    // value at the same place, or the loop reads past the array.
    const QString values[] = {v.line,         v.countryId,        v.clientId, v.projectId, v.processorId,
                              v.projectionId, v.processingTypeId, v.cdpGap,   v.firstCdp,  v.lastCdp,
                              v.year,         v.comment};
    db::EditedRow::TypedValues typed;
    for (int i = 0; i < columns.size(); ++i)
        typed.emplace_back(columns[i], values[i]);
    return stored.write(db, typed, defaults);
}

// Describes the links as SQL that takes the regional line first and the component second. The row
// query has no use for the first value and therefore names ?2 explicitly.
controls::PickerMembership componentLinksMembership() {
    controls::PickerMembership m;
    m.rowSql = QStringLiteral("SELECT line FROM lines WHERE rowid=?2");
    m.memberSql = QStringLiteral("SELECT count() FROM rlLink2D WHERE rline_id=? AND line_id=?");
    // Selecting from lines instead of inserting the id directly means that no link is created if
    // the line no longer exists.
    m.addSql =
        QStringLiteral("INSERT INTO rlLink2D ( rline_id, line_id) SELECT ?, rowid FROM lines WHERE rowid=?");
    m.removeSql = QStringLiteral("DELETE FROM rlLink2D WHERE rline_id=? AND line_id=?");
    // The cleanup statements take just the regional line's id. This one removes links to lines
    // that have been deleted.
    m.cleanupSql.append(
        QStringLiteral("DELETE FROM rlLink2D WHERE rline_id=? AND line_id NOT IN (SELECT rowid FROM lines)"));
    // Every component carries the component type, whoever linked it.
    m.cleanupSql.append(
        QStringLiteral("UPDATE lines SET processingtype_id = %1 WHERE rowid IN (SELECT line_id FROM "
                       "rlLink2D WHERE rline_id=?)")
            .arg(PROCESSING_TYPE_COMPONENT));
    m.rowWord = QStringLiteral("line");
    m.keyWord = QStringLiteral("regional line");
    return m;
}

} // namespace lines
