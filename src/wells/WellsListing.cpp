/*
 * Converts well coordinates between the stored integers and the metres people see and type, builds
 * the SQL conditions of the wells filters, and describes the wells table for the table window. A
 * stored coordinate is metres times the coordinate factor, so showing divides and storing
 * multiplies. For a listing, WellsListingSql turns a filter's condition into the query, and
 * WellRowBuilder then turns each result row, read by the WQ_ positions, into cells in WC_ order.
 * The queries, both enums and the column array therefore have to change together.
 */
#include "wells/WellsListing.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/CombineFilter.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/StrictNumbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace wells {

// A factor of 0 counts as 1, so the division is defined. Stored 65000123 with factor 100 is
// 650001.23 and shows as "650001.2".
QString MetresCell(QStringView stored, int factor) {
    const double value = app::LeadingNumber(stored) / double(factor == 0 ? 1 : factor);
    return QString::asprintf("%.1f", value);
}

QString BottomCell(QStringView stored, int factor) {
    // The test is on the stored integer, before dividing: with factor 100 a stored 4 is not "none"
    // and shows as "0.0", while 0 shows empty.
    if (app::IntegerValue(stored) == 0) return QString();
    return MetresCell(stored, factor);
}

std::int64_t MetresToStored(double metres, int factor) {
    const double value = std::round(metres * double(factor));
    // NaN has to go first: both comparisons below are false for it, and casting it to an integer
    // is undefined.
    if (std::isnan(value)) return 0;
    // As a double this literal becomes 2^63, one above the largest 64-bit integer. That is why the
    // test uses >=: the value 2^63 itself must be limited too, or the cast would overflow.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

platform::Result<std::int64_t> ReadTypedMetres(const QString& caption, const QString& typed, int factor,
                                               bool blankIsZero) {
    if (blankIsZero && typed.trimmed().isEmpty()) return std::int64_t(0);
    // The scaled value comes back in 32 bits, so the range is narrower than that of
    // MetresToStored: with factor 100 nothing above 21474836.47 m can be returned.
    const platform::Result<std::int32_t> value = platform::readScaledValue(typed, factor);
    if (!value)
        return platform::Result<std::int64_t>::failure(
            QStringLiteral("%1: %2").arg(caption, value.message()));
    return std::int64_t(*value);
}

db::SqlValue StoredTypedMetres(const QString& caption, const QString& typed, int factor, bool blankIsZero,
                               QString* refusal) {
    const platform::Result<std::int64_t> value = ReadTypedMetres(caption, typed, factor, blankIsZero);
    if (value) return *value;
    // One refusal string can be passed for several fields in turn, and the first failure stays in
    // it. With a null refusal the NULL returned is the sole sign of a failure.
    if (refusal && refusal->isEmpty()) *refusal = value.message();
    return nullptr;
}

// The column name country_id in this condition is also what replacesWithoutAsking in
// wellsTableSpec searches for, so the two must keep the same spelling.
controls::TableFilter WellsFilter::byCountry(const QString& rowid, const QString& name) {
    return {QStringLiteral("wells.country_id==") + db::quoteLiteral(rowid), QStringLiteral("in %1").arg(name),
            2};
}

controls::TableFilter WellsFilter::byProjection(const QString& rowid, const QString& name) {
    return {QStringLiteral("wells.projection_id=") + db::quoteLiteral(rowid),
            QStringLiteral("in %1 projection system").arg(name), 3};
}

// An empty text gives LIKE '%%', which keeps every well whose name is not NULL.
controls::TableFilter WellsFilter::bySubstring(const QString& typed) {
    // The typed text keeps '%' and '_' as wildcards of LIKE.
    return {QStringLiteral("wells.well LIKE ") +
                db::quoteLiteral(QLatin1Char('%') + typed + QLatin1Char('%')),
            QStringLiteral("'%1' in well name").arg(typed), 1};
}

controls::TableFilter WellsFilter::withVsp() {
    // EXISTS keeps a well once however many avsp rows point to it; a join would list it once for
    // each.
    return {QStringLiteral("EXISTS (SELECT 1 FROM avsp WHERE avsp.well_id=wells.rowid AND avsp.well_id!='')"),
            QStringLiteral("with VSP"), 3};
}

controls::SavedFilterKeys WellsFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("wells");
    keys.defaultText = QStringLiteral("Wells");
    return keys;
}

// Both forms put rowid before the table's columns, which the WQ_ positions rely on. The condition
// goes in by a single arg() call, so a "%1" inside it, as in LIKE '%1%', stays as it is.
QString WellsListingSql(const QString& condition) {
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM wells");
    return QStringLiteral("SELECT wells.rowid,wells.* FROM wells WHERE %1").arg(condition);
}

namespace {

// The cells of a well: names from the application's caches, metres with one decimal.
class WellRowBuilder : public controls::TableRowBuilder {
public:
    explicit WellRowBuilder(CzelmorApp& app) : m_app(app) {}

    // The order of the pushes is the WC_ order, one cell for each column of kWellColumns. WQ_XID
    // is read by the query but gets no cell.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        const int factor = m_app.m_coordinateFactor;
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        cells.push_back(text(WQ_ROWID));
        cells.push_back(text(WQ_WELL));
        cells.push_back(m_app.GetCountryName(text(WQ_COUNTRY_ID)));
        cells.push_back(m_app.GetProjectionName(text(WQ_PROJECTION_ID)));
        cells.push_back(MetresCell(set.cell(row, WQ_EASTING), factor));
        cells.push_back(MetresCell(set.cell(row, WQ_NORTHING), factor));
        cells.push_back(BottomCell(set.cell(row, WQ_EBOTTOM), factor));
        cells.push_back(BottomCell(set.cell(row, WQ_NBOTTOM), factor));
        cells.push_back(text(WQ_COMMENT));
    }

private:
    CzelmorApp& m_app;
};

// Rows stand in WC_ order. The size catches a row too many at compile time, but a missing one
// would compile and leave a column with a null heading.
constexpr ColumnSpec kWellColumns[WC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},
    {"well", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"projection system", LVCFMT_LEFT, 120, LCX_COL_TEXT},
    {"easting top", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"northing top", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"easting bottom", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"northing bottom", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"comment", LVCFMT_LEFT, 200, LCX_COL_TEXT},
};

} // namespace

controls::TableSpec wellsTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("366");
    spec.captionFormat = QStringLiteral("Wells %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Wells selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of wells...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Wells");
    AddColumns(spec, kWellColumns);
    spec.rowidColumn = WC_ROWID;
    spec.nameColumn = WC_WELL;
    spec.sortColumn = WC_ROWID;
    spec.countSql = QStringLiteral("SELECT count() FROM wells");
    spec.listingSql = WellsListingSql;
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM wells");
    // This query and allRowsSql must return the same columns in the same order as WellsListingSql,
    // since the row builder reads by position.
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM wells WHERE rowid=?");
    spec.rowidResultColumn = WQ_ROWID;
    // The lambda and the builder keep a reference to app, which therefore has to outlive the
    // description and its builders.
    spec.rowBuilder = [&app](CSqliteDB&) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<WellRowBuilder>(app);
    };
    spec.saved = WellsFilter::keys();
    spec.joinTextFormat = QString::fromLatin1(controls::kFilterTextFormatParenthesized);
    // A new country filter replaces the old one without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        // This is a plain text search, so a joined condition that holds a country part beside
        // others counts as a country filter too.
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    return spec;
}

} // namespace wells
