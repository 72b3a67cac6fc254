/*
 * Describes the table of VSP acquisitions to the table-window kit: its SQL, columns, texts,
 * filters and the way a database row becomes display cells. vspTableSpec gathers all this into one
 * TableSpec, whose callbacks build the listing query and create a VspRowBuilder for a given
 * connection. The builder takes values by VspResultColumn and appends them in VspColumn order, so
 * both enums, the column table and the order of appending must change together. The VspFilter
 * conditions name columns as avsp.*, which fits the filtered query.
 */
#include "wells/VspListing.h"

#include "app/zelmorApp.h"
#include "controls/CombineFilter.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteApi.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "wells/WellsListing.h"

namespace wells {

// Only the rowid enters the SQL; the name serves the caption text. For rowid 12 and the name
// Norway, the condition compares avsp.country_id with the quoted 12 and the text is "in Norway".
// The closing number differs for each of the three filters.
controls::TableFilter VspFilter::byCountry(const QString& rowid, const QString& name) {
    return {QStringLiteral("avsp.country_id==") + db::quoteLiteral(rowid), QStringLiteral("in %1").arg(name),
            1};
}

controls::TableFilter VspFilter::byContractor(const QString& rowid, const QString& name) {
    return {QStringLiteral("avsp.contractor_id==") + db::quoteLiteral(rowid),
            QStringLiteral("ordered by %1").arg(name), 2};
}

// The year is both the value compared and the text shown, as it is stored in the row itself and
// needs no lookup.
controls::TableFilter VspFilter::byYear(const QString& year) {
    return {QStringLiteral("avsp.year==") + db::quoteLiteral(year),
            QStringLiteral("acquired in %1").arg(year), 3};
}

controls::SavedFilterKeys VspFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("vsp");
    keys.defaultText = QStringLiteral("All VSP acquisition projects");
    return keys;
}

namespace {

// The cells of a VSP acquisition: the well's name looked up by its rowid, the other names from the
// application's caches and conversions.
class VspRowBuilder : public controls::TableRowBuilder {
public:
    // The well query is prepared once and reused for each row, so the builder must not outlive the
    // connection it was made for.
    VspRowBuilder(CzelmorApp& app, CSqliteDB& db)
        : m_app(app), m_well(db, QStringLiteral("SELECT well FROM wells WHERE rowid=?")) {}

    // One cell is appended for each VspColumn, in that order, which is not the order of the
    // result: the upper depth is shown before the lower one but follows it in `avsp`.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        const QString wellId = text(VQ_WELL_ID);
        cells.push_back(text(VQ_ROWID));
        cells.push_back(text(VQ_NAME));
        cells.push_back(wellName(wellId));
        cells.push_back(m_app.GetCountryName(text(VQ_COUNTRY_ID)));
        cells.push_back(text(VQ_YEAR));
        cells.push_back(m_app.GetContractorName(text(VQ_CONTRACTOR_ID)));
        cells.push_back(m_app.GetOffsetTypeName(text(VQ_TYPE_ID)));
        cells.push_back(m_app.GetSourceTypeName(text(VQ_SOURCE_ID)));
        cells.push_back(text(VQ_OFFSET));
        cells.push_back(text(VQ_UPPERDEPTH));
        cells.push_back(text(VQ_LOWERDEPTH));
        cells.push_back(text(VQ_STEP));
        cells.push_back(text(VQ_COMMENT));
        // The raw well id goes into the hidden last column, so the well can still be identified
        // when its name is empty or shared.
        cells.push_back(wellId);
    }

private:
    QString wellName(const QString& wellId) {
        bool number = false;
        const qlonglong id = wellId.toLongLong(&number);
        // An empty or non-numeric id names no well, so the cell stays blank without a query.
        if (!number || !m_well.ok()) return QString();
        m_well.bindAll({std::int64_t(id)});
        const QString name = m_well.step() == db::SQLITE_ROW ? m_well.columnText(0) : QString();
        // The name is taken out before the reset, which ends the row it came from. The reset
        // readies the statement for the next well and ends its read.
        m_well.reset();
        return name;
    }

    CzelmorApp& m_app;
    Statement m_well;
};

// Entries follow VspColumn. One too many would not compile, but a missing one would be silently
// zero-filled at the end, so a new column needs its entry at the matching place.
constexpr ColumnSpec kVspColumns[VC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},      {"vsp", LVCFMT_LEFT, 180, LCX_COL_TEXT},
    {"well", LVCFMT_LEFT, 90, LCX_COL_TEXT},           {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"year", LVCFMT_LEFT, 50, LCX_COL_TEXT},           {"contractor", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"type", LVCFMT_LEFT, 80, LCX_COL_TEXT},           {"source", LVCFMT_LEFT, 70, LCX_COL_TEXT},
    {"offset", LVCFMT_LEFT, 70, LCX_COL_TEXT},         {"upperdepth", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"lowerdepth", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"step", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},
    {"comment", LVCFMT_LEFT, 450, LCX_COL_TEXT},       {"well_id", LVCFMT_LEFT, 10, LCX_COL_HIDDEN},
};

} // namespace

controls::TableSpec vspTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("340");
    spec.captionFormat = QStringLiteral("Acquired VSP projects %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("VSP acquisitions selected (%d/%d)");
    spec.fillText = QStringLiteral("Reading vsp projects is progressing...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("VSP acquisition");
    AddColumns(spec, kVspColumns);
    // These indexes count displayed cells, while rowidResultColumn below counts result columns.
    // Both rowids are at 0 today, but they come from different enums.
    spec.rowidColumn = VC_ROWID;
    spec.nameColumn = VC_VSP;
    spec.sortColumn = VC_VSP;
    spec.countSql = QStringLiteral("SELECT count() FROM avsp");
    // The filtered list reads avsp alone: no condition refers to another table.
    spec.listingSql = [](const QString& condition) {
        // Both forms return the rowid followed by all columns of `avsp`, as VspResultColumn
        // expects. The year filter, for example, gives "... FROM avsp WHERE avsp.year==" and the
        // quoted year.
        if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM avsp");
        return QStringLiteral("SELECT avsp.rowid,avsp.* FROM avsp WHERE %1").arg(condition);
    };
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM avsp");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM avsp WHERE rowid=?");
    spec.rowidResultColumn = VQ_ROWID;
    // The application is captured by reference and must outlive the spec and its builders; the
    // connection is handed over with each call.
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<VspRowBuilder>(app, db);
    };
    spec.saved = VspFilter::keys();
    spec.joinTextFormat = QString::fromLatin1(controls::kFilterTextFormatParenthesized);
    spec.joinTextSuffix = QStringLiteral(" projects");
    // One country filter replaces another without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    return spec;
}

} // namespace wells
