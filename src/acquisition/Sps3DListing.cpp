/*
 * Supplies the table window with its description of the 3D acquisition projects: texts, columns,
 * queries, filters and the code that turns one result row into cells. sps3DTableSpec gathers these
 * into one value, and its factory makes an Sps3DRowBuilder for the database it is given. The
 * builder first runs two grouped counts in prepare and keeps them by project rowid; appendRow then
 * reads those maps and the application's name look-ups, so prepare has to succeed before the first
 * row is built.
 */
#include "acquisition/Sps3DListing.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteApi.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QHash>

namespace acquisition {

namespace {

// The cells of a project: names from the application's caches, the swath and envelope counts from two
// grouped queries made before the first row.
class Sps3DRowBuilder : public controls::TableRowBuilder {
public:
    Sps3DRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

    // Counts whole tables once instead of querying per project. The && stops at the first failing
    // query, whose text and error are then in messages.
    bool prepare(QStringList& messages) override {
        return count(QStringLiteral("SELECT aproject_id,count() FROM swathes GROUP BY aproject_id"),
                     m_swathes, messages) &&
               count(QStringLiteral("SELECT project_id,count() FROM contoures3D GROUP BY project_id"),
                     m_contours, messages);
    }

    // Pushes the cells by position, so their order has to follow Sps3DColumn, not the result
    // columns: the projection id is result column 5 but its name is cell 7.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        const QString rowid = text(PQ_ROWID);
        cells.push_back(rowid);
        cells.push_back(text(PQ_PROJECT));
        cells.push_back(m_app.GetCountryName(text(PQ_COUNTRY_ID)));
        cells.push_back(m_app.GetContractorName(text(PQ_CONTRACTOR_ID)));
        cells.push_back(text(PQ_YEAR));
        // GROUP BY yields no row for a project without swathes, so a rowid absent from the map
        // means zero. The same holds for the contours.
        cells.push_back(m_swathes.value(rowid, QStringLiteral("0")));
        cells.push_back(m_contours.value(rowid, QStringLiteral("0")));
        cells.push_back(m_app.GetProjectionName(text(PQ_PROJECTION_ID)));
        cells.push_back(text(PQ_COMMENT));
    }

private:
    bool count(const QString& sql, QHash<QString, QString>& counts, QStringList& messages) {
        Statement statement(m_db, sql);
        if (!statement.ok()) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
        int rc = 0;
        while ((rc = statement.step()) == db::SQLITE_ROW)
            counts.insert(statement.columnText(0), statement.columnText(1));
        // The loop ends on anything but a row; only SQLITE_DONE proves that the counts are
        // complete.
        if (rc != db::SQLITE_DONE) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
        return true;
    }

    CzelmorApp& m_app;
    CSqliteDB& m_db;
    QHash<QString, QString> m_swathes;
    QHash<QString, QString> m_contours;
};

struct ProjectColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

// Entries are matched to Sps3DColumn by position. One too many does not compile, but one too few
// does and leaves a last column without heading or width.
constexpr ProjectColumnSpec kProjectColumns[PC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},   {"projects", LVCFMT_LEFT, 180, LCX_COL_TEXT},
    {"country", LVCFMT_LEFT, 110, LCX_COL_TEXT},    {"conractor", LVCFMT_LEFT, 140, LCX_COL_TEXT},
    {"year", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},    {"#ofsw", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"contour", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC}, {"projection", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"comment", LVCFMT_LEFT, 450, LCX_COL_TEXT},
};

} // namespace

// For rowid 12 and name France the condition compares country_id with the quoted 12, and the text
// reads "in France".
controls::TableFilter Sps3DFilter::byCountry(const QString& rowid, const QString& name) {
    return {QStringLiteral("aprojects3D.country_id==") + db::quoteLiteral(rowid),
            QStringLiteral("in %1").arg(name), 4};
}

controls::TableFilter Sps3DFilter::byContractor(const QString& rowid, const QString& name) {
    return {QStringLiteral("aprojects3D.contractor_id==") + db::quoteLiteral(rowid),
            QStringLiteral("acquired by %1").arg(name), 4};
}

controls::SavedFilterKeys Sps3DFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("sps3D");
    keys.defaultText = QStringLiteral("3D acquisition projects");
    return keys;
}

// The condition is inserted as it stands, so its literals must already be quoted. Both forms put
// rowid first and then the table's columns, the layout the PQ_ indexes rely on.
QString Sps3DListingSql(const QString& condition) {
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM aprojects3D");
    // The projects alone: a join with clients would list nothing while clients is empty.
    return QStringLiteral("SELECT aprojects3D.rowid,aprojects3D.* FROM aprojects3D WHERE %1").arg(condition);
}

controls::TableSpec sps3DTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("332");
    spec.captionFormat = QStringLiteral("3D acquisition projects %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("3D acquisition projects selected (%d/%d)");
    spec.fillText = QStringLiteral("Reading projects is progressing...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("3D acquisitions");
    for (const ProjectColumnSpec& column : kProjectColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = PC_ROWID;
    spec.nameColumn = PC_PROJECT;
    spec.sortColumn = PC_ROWID;
    spec.countSql = QStringLiteral("SELECT count() FROM aprojects3D");
    spec.listingSql = Sps3DListingSql;
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM aprojects3d");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM aprojects3D WHERE rowid=?");
    spec.rowidResultColumn = PQ_ROWID;
    // The application is captured by reference and must outlive the spec. Each call makes a new
    // builder with empty count maps.
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<Sps3DRowBuilder>(app, db);
    };
    spec.saved = Sps3DFilter::keys();
    spec.joinTextFormat = QString::fromLatin1(controls::kFilterTextFormatParenthesized);
    spec.joinTextSuffix = QStringLiteral(" projects");
    // A new country filter replaces the old one without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        // Both texts must name the column: a contractor filter followed by a country filter gives
        // false, while a joined condition that contains country_id counts as a country filter.
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    // A cancelled fill hides the window with the rows read so far.
    spec.closeWhenFillCancelled = true;
    return spec;
}

} // namespace acquisition
