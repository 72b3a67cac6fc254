/*
 * Describes the table of upholes to the generic table window: its queries, columns, captions,
 * filters and the way a database row becomes display cells. The window's spec carries SQL texts
 * and callbacks; a filter supplies a condition, the listing query puts it after WHERE, and the row
 * builder turns each result row into cells. Two sets of positions are in play: UQ_ for columns of
 * the query result and UC_ for columns on screen. Cells, column specs and UC_ must agree in order,
 * as must the queries and UQ_.
 */
#include "wells/UpholesListing.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/CombineFilter.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "wells/WellsListing.h"

namespace wells {

// Divides the leading number of the stored text and prints two decimals: 1234 with divisor 10
// gives 123.40. A divisor of 0 counts as 1, so the number is shown undivided instead of as
// infinity or NaN.
QString HundredthsCell(QStringView stored, int divisor) {
    return QString::asprintf("%.2f", app::LeadingNumber(stored) / double(divisor == 0 ? 1 : divisor));
}

controls::TableFilter UpholesFilter::byCountry(const QString& rowid, const QString& name) {
    // The column name in this condition is also what replacesWithoutAsking in upholesTableSpec
    // searches for, so the two must change together.
    return {QStringLiteral("country_id==") + db::quoteLiteral(rowid), QStringLiteral("in %1").arg(name), 2};
}

controls::TableFilter UpholesFilter::byProjection(const QString& rowid, const QString& name) {
    return {QStringLiteral("projection_id=") + db::quoteLiteral(rowid),
            QStringLiteral("in %1 projection system").arg(name), 3};
}

// Typing ab lists names that contain ab anywhere; an empty text becomes %%, which matches any name
// that is not NULL.
controls::TableFilter UpholesFilter::bySubstring(const QString& typed) {
    // The typed text keeps '%' and '_' as wildcards of LIKE.
    return {QStringLiteral("uphole LIKE ") + db::quoteLiteral(QLatin1Char('%') + typed + QLatin1Char('%')),
            QStringLiteral("'%1' in uphole name").arg(typed), 1};
}

controls::SavedFilterKeys UpholesFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("upholes");
    keys.hasIndexKey = false;
    keys.defaultText = QStringLiteral("All processing projects");
    return keys;
}

namespace {

// The cells of an uphole: names from the application's caches, metres and elevation with two decimals.
class UpholeRowBuilder : public controls::TableRowBuilder {
public:
    explicit UpholeRowBuilder(CzelmorApp& app) : m_app(app) {}

    // Cells are told apart only by the order in which they are pushed, which must be the order of
    // kColumns. A cell added, dropped or moved here needs the same change there and in UC_.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        // Read from the application for each row, so rows built after a change of the factor use
        // the new one. With a factor of 100 a stored 1234567 shows as 12345.67.
        const int factor = m_app.m_coordinateFactor;
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        cells.push_back(text(UQ_ROWID));
        cells.push_back(text(UQ_UPHOLE));
        cells.push_back(text(UQ_LINE));
        cells.push_back(text(UQ_RECEIVER));
        // The row holds only ids for country and projection; the names are looked up here, which
        // spares the listing query a join.
        cells.push_back(m_app.GetCountryName(text(UQ_COUNTRY_ID)));
        cells.push_back(m_app.GetProjectionName(text(UQ_PROJECTION_ID)));
        cells.push_back(text(UQ_YEAR));
        cells.push_back(text(UQ_SOURCE));
        cells.push_back(HundredthsCell(set.cell(row, UQ_EASTING), factor));
        cells.push_back(HundredthsCell(set.cell(row, UQ_NORTHING), factor));
        // The elevation is kept in tenths of a metre.
        cells.push_back(HundredthsCell(set.cell(row, UQ_ELEVATION), 10));
        cells.push_back(text(UQ_NUMOFLAYERS));
        cells.push_back(text(UQ_CONTROL));
        cells.push_back(text(UQ_COMMENT));
    }

private:
    // Held by reference, so the application must outlive the builder.
    CzelmorApp& m_app;
};

// Indexed by UC_, since the spec picks its rowid, name and sort columns that way. More entries
// than UC_COUNT fail to compile, but fewer would silently leave empty specs at the end.
constexpr ColumnSpec kColumns[UC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},     {"uphole", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"line", LVCFMT_LEFT, 100, LCX_COL_TEXT},         {"receiver", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},      {"projection system", LVCFMT_LEFT, 120, LCX_COL_TEXT},
    {"year", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},      {"source", LVCFMT_LEFT, 50, LCX_COL_TEXT},
    {"easting", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},   {"northing", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"elevation", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC}, {"#layers", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"control", LVCFMT_RIGHT, 50, LCX_COL_TEXT},      {"comment", LVCFMT_LEFT, 200, LCX_COL_TEXT},
};

} // namespace

controls::TableSpec upholesTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("437");
    spec.captionFormat = QStringLiteral("Upholes %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Upholes selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of upholes...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Uphole");
    AddColumns(spec, kColumns);
    // A position among the displayed cells, unlike rowidResultColumn below, which is one in the
    // query result.
    spec.rowidColumn = UC_ROWID;
    spec.nameColumn = UC_UPHOLE;
    spec.sortColumn = UC_ROWID;
    spec.countSql = QStringLiteral("SELECT count() FROM upholes");
    spec.listingSql = [](const QString& condition) {
        // Without a condition the WHERE has to go too, as SQL does not accept an empty one.
        if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM upholes");
        return QStringLiteral("SELECT rowid,* FROM upholes WHERE %1").arg(condition);
    };
    // SQLite's * leaves out the implicit rowid, so each row query names it first. All of them must
    // return the same columns, because one builder reads them by UQ_ position; a change in the
    // table's column order shifts those positions.
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM upholes");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM upholes WHERE rowid=?");
    spec.rowidResultColumn = UQ_ROWID;
    // The lambda keeps a reference to app, so app must outlive the spec and its copies. The
    // database argument goes unused because names come from the application.
    spec.rowBuilder = [&app](CSqliteDB&) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<UpholeRowBuilder>(app);
    };
    spec.saved = UpholesFilter::keys();
    spec.joinTextFormat = QString::fromLatin1(controls::kFilterTextFormatParenthesized);
    // A country filter after any condition holding a country filter replaces the whole condition.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        // Both texts must mention the column: adding a projection filter to a country filter gives
        // false, while a second country filter gives true.
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    // Inserts and imports are listed unfiltered; that fill keeps the caption's total in step.
    spec.unfilteredFillCounts = true;
    return spec;
}

} // namespace wells
