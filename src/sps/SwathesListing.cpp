/*
 * Describes the swathes list to the table-window kit and compares a swath's shown figures with
 * freshly counted ones. swathesTableSpec gathers the columns, the SQL and a factory for
 * SwathRowBuilder. During a fill the builder first collects the project links in prepare, then
 * turns each result row into display cells in appendRow. RecountSwath stands apart from this: it
 * works on plain figures and touches no database.
 */
#include "sps/SwathesListing.h"

#include "controls/ListCtrlDefs.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <QHash>

#include <memory>

namespace sps {

namespace {

// Plain literals and numbers keep the table constexpr; swathesTableSpec makes the QString headings
// from them.
struct ColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

// The entries must stand in the order of SwathesColumn, because the SW_ constants are used as
// column indexes. A surplus entry fails to compile, but a missing one leaves a null heading at the
// end.
constexpr ColumnSpec kColumns[SW_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},   {"aproject_id", LVCFMT_LEFT, 150, LCX_COL_HIDDEN},
    {"project", LVCFMT_LEFT, 150, LCX_COL_TEXT},    {"swath", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"proc_id", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC}, {"#of ffids", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"#of sp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},  {"#of rp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"#of rl", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},  {"trcs/rec", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"gfpgap", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},  {"comment", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"check", LVCFMT_LEFT, 500, LCX_COL_TEXT},
};

// Result columns of the listing: the swath's rowid and columns, then its project's name.
enum : int {
    // These number the SELECT list of kListing from 0, so a column added there needs its constant
    // at the same place here. The order differs from the display order: the project's name is
    // result column 10 but display column 2.
    Q_ROWID,
    Q_APROJECT_ID,
    Q_SWATH,
    Q_FFIDS,
    Q_SOURCES,
    Q_RECEIVERS,
    Q_LINES,
    Q_TRACES,
    Q_GAP,
    Q_COMMENT,
    Q_PROJECT
};

// The LEFT JOIN keeps a swath whose aproject_id matches no project; its project name is then NULL.
// The text ends without a WHERE, because conditions are appended to it.
const QString kListing = QStringLiteral(
    "SELECT swathes.rowid, swathes.aproject_id, swathes.swath, swathes.numberofffids, "
    "swathes.numberofsources, "
    "swathes.numberofreceivers, swathes.numberofrl, swathes.tracesperrecord, swathes.gfpgap, "
    "swathes.comment, "
    "aprojects3D.project FROM swathes LEFT JOIN aprojects3D ON aprojects3D.rowid = swathes.aproject_id");

// The rows of a fill: the processing projects of every swath are read once, in one grouped query.
class SwathRowBuilder : public controls::TableRowBuilder {
public:
    explicit SwathRowBuilder(CSqliteDB& db) : m_db(db) {}

    bool prepare(QStringList& messages) override {
        std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
        const QString sql = QStringLiteral("SELECT swath_id, project_id FROM link3Dpps GROUP BY swath_id, "
                                           "project_id ORDER BY swath_id, project_id");
        // Without the links the swathes are still listed, with empty "proc_id" cells.
        if (set->Query(sql, m_db) != CSqliteDBRecordSet::SRS_OK) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, set->m_errorText));
            return true;
        }
        for (int r = 0; r < set->GetRowCount(); ++r) {
            // The first link of a swath creates its empty entry, later ones add a comma first: the
            // rows (7, 2) and (7, 5) give "2,5" under the key "7". Grouping by both columns keeps
            // a repeated link from being listed twice.
            QString& ids = m_projects[set->cell(r, 0).toString()];
            if (!ids.isEmpty()) ids += QLatin1Char(',');
            ids += set->cell(r, 1).toString();
        }
        return true;
    }

    // Puts the cells in SwathesColumn order, whatever the order of the query. The project ids are
    // looked up by the rowid as text, the form prepare used for its keys, and a swath without
    // links gets an empty cell. The last cell, SW_CHECK, starts empty.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        const auto text = [&](int column) { return set.cell(row, column).toString(); };
        const QString rowid = text(Q_ROWID);
        cells = {
            rowid,         text(Q_APROJECT_ID), text(Q_PROJECT),   text(Q_SWATH), m_projects.value(rowid),
            text(Q_FFIDS), text(Q_SOURCES),     text(Q_RECEIVERS), text(Q_LINES), text(Q_TRACES),
            text(Q_GAP),   text(Q_COMMENT),     QString()};
    }

private:
    CSqliteDB& m_db;
    QHash<QString, QString> m_projects;
};

} // namespace

controls::TableSpec swathesTableSpec() {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("413");
    spec.captionFormat = QStringLiteral("Swathes%s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("swathes selected (%d/%d)");
    spec.fillText = QStringLiteral("Listing %d swathes...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Swathes");
    for (const ColumnSpec& column : kColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = SW_ROWID;
    // The selection tools name a swath by its project.
    spec.nameColumn = SW_PROJECT;
    spec.sortColumn = SW_APROJECT_ID;
    // A condition has to name its columns with their table, since both joined tables have a rowid.
    spec.listingSql = [](const QString& condition) {
        return condition.isEmpty() ? kListing : kListing + QStringLiteral(" WHERE ") + condition;
    };
    spec.allRowsSql = kListing;
    // Has the same result columns as the full listing, so the Q_ constants fit a single row too.
    spec.rowSql = kListing + QStringLiteral(" WHERE swathes.rowid = ?");
    spec.rowidResultColumn = Q_ROWID;
    // Each call makes a new builder with an empty map, so the project links are read again.
    spec.rowBuilder = [](CSqliteDB& db) { return std::make_unique<SwathRowBuilder>(db); };
    // Every opening lists all swathes; the total is the number of rows of the last full load.
    spec.saved.kept = false;
    spec.filters = false;
    spec.unfilteredFillCounts = true;
    return spec;
}

// The returned figures are the counted ones, except that the gap becomes 0 when there are no
// receivers.
SwathRecount RecountSwath(const AcquisitionFigures& counted, const SwathFigures& shown) {
    SwathRecount out;
    SwathFigures& f = out.figures;
    f.records = counted.numberOfRecords;
    f.traces = counted.tracesPerRecord;
    f.receivers = counted.numberOfReceivers;
    f.sources = counted.numberOfSources;
    f.gap = counted.receiverGap;
    f.lines = counted.numberOfReceiverLines;
    QString& note = out.note;
    const auto compare = [&note](const char* format, int shownValue, int value) {
        // The shown value comes first: 120 shown against 118 counted adds "#rec:120!=118 ". The
        // trailing space in the formats separates one difference from the next.
        if (shownValue != value) note += QString::fromLatin1(format).arg(shownValue).arg(value);
    };
    if (f.records > 0) {
        compare("#rec:%1!=%2 ", shown.records, f.records);
        compare("trcnt:%1!=%2 ", shown.traces, f.traces);
    } else {
        note = QStringLiteral("No relation records");
    }
    compare("#rp: %1!=%2 ", shown.receivers, f.receivers);
    compare("#sp: %1!=%2 ", shown.sources, f.sources);
    // The gap is measured between receivers of point index 1; without them there is none to compare.
    if (f.receivers > 0) {
        compare("gfpgap:%1!=%2 ", shown.gap, f.gap);
        compare("#rl:%1!=%2 ", shown.lines, f.lines);
    } else {
        note = QStringLiteral(" no receiver records");
        f.gap = 0;
    }
    return out;
}

} // namespace sps
