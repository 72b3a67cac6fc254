/*
 * Describes the permits table to the table window and computes the area shown for each permit.
 * permitsTableSpec supplies the queries, the columns and a factory for PermitRowBuilder, which
 * turns a result row into cells. A fill calls prepare first, which reads all outlines through
 * PermitAreas; a row built without prepare reads its own outline through PermitArea. Both ways
 * collect the points with readOutlines and hand them to the same area function.
 */
#include "wells/PermitsListing.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteApi.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "geo/Geometry.h"
#include "wells/WellWrite.h"
#include "wells/WellsListing.h"

#include <vector>

namespace wells {

namespace {

// Easting and northing must be neighbouring columns, in that order. A stored 45012345 becomes
// 450123.45 metres.
geo::RealPoint outlinePoint(const Statement& s, int eastingColumn) {
    // Stored units are hundredths of a metre; single precision would lose decimetres at northings of
    // millions of metres.
    return {s.columnDouble(eastingColumn) / 100.0, s.columnDouble(eastingColumn + 1) / 100.0};
}

// Runs a query whose rows hold permit_id (when grouped), easting and northing into outlines.
bool readOutlines(Statement& s, bool grouped,
                  std::unordered_map<std::int64_t, std::vector<geo::RealPoint>>& outlines, QString& error) {
    // A statement that failed to prepare skips the loop with -1 and ends in the error branch.
    // Without grouping, all points are collected under key 0. Points are appended as rows arrive,
    // so the query has to deliver them in ring order.
    int rc = s.ok() ? s.step() : -1;
    while (rc == db::SQLITE_ROW) {
        outlines[grouped ? s.columnInt64(0) : 0].push_back(outlinePoint(s, grouped ? 1 : 0));
        rc = s.step();
    }
    if (rc == db::SQLITE_DONE) return true;
    error = WriteFailure(s);
    return false;
}

} // namespace

bool PermitAreas(CSqliteDB& db, std::unordered_map<std::int64_t, double>& areas, QString& error) {
    // One pass in stored order: permits_coords has no index on permit_id, so a query per permit would scan
    // the whole table each time.
    Statement s(db, QStringLiteral("SELECT permit_id,easting,northing FROM permits_coords ORDER BY rowid"));
    std::unordered_map<std::int64_t, std::vector<geo::RealPoint>> outlines;
    if (!readOutlines(s, true, outlines, error)) return false;
    areas.reserve(outlines.size());
    // Only permits with stored points get an entry; callers treat a missing id as area 0. After a
    // failed read this loop is not reached and areas stays as it was.
    for (auto& [id, ring] : outlines)
        areas[id] = geo::RealPolygonAreaKm2(ring);
    return true;
}

bool PermitArea(CSqliteDB& db, std::int64_t permitId, double& area, QString& error) {
    Statement s(
        db, QStringLiteral("SELECT easting,northing FROM permits_coords WHERE permit_id =? ORDER BY rowid"));
    s.bindAll({permitId});
    std::unordered_map<std::int64_t, std::vector<geo::RealPoint>> outlines;
    if (!readOutlines(s, false, outlines, error)) return false;
    // No rows leave the map empty and give 0.0; otherwise the single ring is under key 0.
    area = outlines.empty() ? 0.0 : geo::RealPolygonAreaKm2(outlines[0]);
    return true;
}

// The condition is pasted after WHERE by listingSql and not bound, so the rowid goes through
// db::quoteLiteral. The name is used only in the descriptive text.
controls::TableFilter PermitsFilter::byCountry(const QString& rowid, const QString& name) {
    return {QStringLiteral("country_id==") + db::quoteLiteral(rowid), QStringLiteral("in %1").arg(name), 1};
}

controls::TableFilter PermitsFilter::byProjection(const QString& rowid, const QString& name) {
    return {QStringLiteral("projection_id=") + db::quoteLiteral(rowid),
            QStringLiteral("in %1 projection system").arg(name), 2};
}

namespace {

// The cells of a permit with the area of its outline. A fill reads every outline once; a single row
// reads its own.
class PermitRowBuilder : public controls::TableRowBuilder {
public:
    PermitRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

    bool prepare(QStringList& messages) override {
        QString error;
        // Without the outlines every area reads 0.00.
        if (!PermitAreas(m_db, m_areas, error)) messages.append(error);
        // Set even when the outlines could not be read, so that a fill does not fall back to one
        // query per permit. Returning true lets the fill go on with the other columns.
        m_prepared = true;
        return true;
    }

    // Cells are pushed in the order of PermitsColumn, while the values are fetched by
    // PermitsResultColumn; the two numberings differ, so a new column has to be added to both
    // sides.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        const QString rowid = text(PQ_ROWID);
        double area = 0.0;
        if (m_prepared) {
            // A permit without an outline is not in the map and keeps the area 0.0.
            const auto found = m_areas.find(rowid.toLongLong());
            if (found != m_areas.end()) area = found->second;
        } else {
            // The error text is not passed on here; a failed read leaves the area at 0.0.
            QString error;
            PermitArea(m_db, rowid.toLongLong(), area, error);
        }
        cells.push_back(rowid);
        cells.push_back(text(PQ_PERMIT));
        cells.push_back(m_app.GetCountryName(text(PQ_COUNTRY_ID)));
        cells.push_back(m_app.GetProjectionName(text(PQ_PROJECTION_ID)));
        cells.push_back(QString::asprintf("%.2f", area));
    }

private:
    CzelmorApp& m_app;
    CSqliteDB& m_db;
    std::unordered_map<std::int64_t, double> m_areas;
    bool m_prepared = false;
};

// The position in this array is the column number, so the order must follow PermitsColumn.
constexpr ColumnSpec kColumns[PC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC}, {"permit", LVCFMT_LEFT, 150, LCX_COL_TEXT},
    {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},  {"projection", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"sqkm", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
};

} // namespace

// The row builder factory keeps a reference to app, so app must outlive the returned spec.
controls::TableSpec permitsTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("402");
    spec.captionFormat = QStringLiteral("%d permits");
    spec.selectedCaptionFormat = QStringLiteral("permits selected (%d/%d)");
    spec.fillText = QStringLiteral("Reading permits...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Permits");
    AddColumns(spec, kColumns);
    spec.rowidColumn = PC_ROWID;
    spec.nameColumn = PC_PERMIT;
    spec.sortColumn = PC_ROWID;
    spec.countSql = QStringLiteral("SELECT count() FROM permits");
    // Without a condition the WHERE is left out, as an empty one would not be valid SQL. The
    // listing queries put rowid before * because the PQ_ columns count from there.
    spec.listingSql = [](const QString& condition) {
        if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM permits");
        return QStringLiteral("SELECT rowid, * FROM permits WHERE %1").arg(condition);
    };
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM permits");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM permits WHERE rowid=?");
    spec.rowidResultColumn = PQ_ROWID;
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        // Each call makes a new builder, which starts unprepared and with no areas from an earlier
        // one.
        return std::make_unique<PermitRowBuilder>(app, db);
    };
    // The filter lives while the window is open; each filter replaces the other.
    spec.saved.kept = false;
    spec.unfilteredFillCounts = true;
    spec.searchBox = false;
    return spec;
}

} // namespace wells
