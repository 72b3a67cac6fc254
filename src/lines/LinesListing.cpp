/*
 * Describes the processed-lines table to the generic table control: its columns, the SQL that
 * reads it and the code that turns a result row into cell texts. linesTableSpec hands out a
 * factory for LineRowBuilder, whose prepare() loads the project and acquired-line names that
 * appendRow() then uses for each row. Results are read by LQ_ positions, which follow "rowid, *"
 * and so depend on the column order of the lines table, while cells are written in the order of
 * kLinesColumns.
 */
#include "lines/LinesListing.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/LineReferenceNames.h"
#include "lines/LinesFilter.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lines {

// Entry for entry this must match the order of the push_back calls in appendLineCells. The array
// size does not reveal a forgotten entry, as the places left over at the end are silently
// zero-filled.
const std::array<LinesColumnSpec, LC_COUNT> kLinesColumns = {{
    {"rowid", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},     {"line", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"project", LVCFMT_LEFT, 100, LCX_COL_TEXT},      {"project_id", LVCFMT_LEFT, 100, LCX_COL_NUMERIC},
    {"project#", LVCFMT_LEFT, 70, LCX_COL_TEXT},      {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"year", LVCFMT_LEFT, 60, LCX_COL_TEXT},          {"client", LVCFMT_LEFT, 80, LCX_COL_TEXT},
    {"cpdxy", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},     {"aline_id", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"aline", LVCFMT_LEFT, 100, LCX_COL_TEXT},        {"type", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"processor", LVCFMT_LEFT, 100, LCX_COL_TEXT},    {"projection", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"# records", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"mingfp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"maxgfp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},    {"gfpgap", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"gfplength", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"mincdp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"maxcdp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},    {"cdpgap", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"cdplength", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"comment", LVCFMT_LEFT, 340, LCX_COL_TEXT},
}};

namespace {

// A double truncated toward zero; values beyond 64 bits stop at the limit and NaN gives 0, so no
// conversion is undefined.
qint64 truncated(double value) {
    // NaN compares false with both limits and would reach the cast, so it is sorted out first.
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, one above the largest qint64, which is why the
    // test below is >= and not >.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<qint64>::max();
    if (value <= -limit) return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace

// The condition is pasted in as it stands, so its values must already be quoted, as LinesFilter
// does. The typeof column comes last to leave the positions of the columns before it unchanged.
QString listingSql(const QString& condition) {
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid, *, typeof(project_id)  FROM lines");
    return QStringLiteral("SELECT DISTINCT rowid,*,typeof(project_id) FROM lines WHERE %1").arg(condition);
}

// Hundredths cut to a whole number, not rounded: "12345" gives "123" and "-150" gives "-1".
QString gfpCell(QStringView stored) {
    return QString::number(truncated(app::LeadingNumber(stored) / 100.0));
}

// Distance covered between two numbers at a given gap: last 103, first 100 and gap 12.5 make 37.5,
// shown as "37". A last number below the first gives a negative length.
QString lengthCell(QStringView last, QStringView first, QStringView gap) {
    const long long a = app::IntegerValue(last);
    const long long b = app::IntegerValue(first);
    // The difference is taken as a double, so it cannot overflow.
    const double difference = double(a) - double(b);
    return QString::number(truncated(difference * app::LeadingNumber(gap)));
}

// Adds one row to the end of out and leaves the earlier cells alone. The cells lie row after row
// without separators, so each call must push exactly one text per column; one too few or too many
// would shift every row after it.
void appendLineCells(const CSqliteDBRecordSet& set, int row, LineReferenceNames& names, CzelmorApp& app,
                     std::vector<QString>& out) {
    auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
    const QString projectId = text(LQ_PROJECT_ID);
    const QString alineId = text(LQ_ALINE_ID);
    const QString mingfp = gfpCell(set.cell(row, LQ_MINGFP));
    const QString maxgfp = gfpCell(set.cell(row, LQ_MAXGFP));
    const QString gfpgap = text(LQ_GFPGAP);
    const QString firstcdp = text(LQ_FIRSTCDP);
    const QString lastcdp = text(LQ_LASTCDP);
    const QString cdpgap = text(LQ_CDPGAP);

    out.push_back(text(LQ_ROWID));
    out.push_back(text(LQ_LINE));
    out.push_back(names.projectName(projectId));
    out.push_back(projectId);
    out.push_back(names.projectNumber(projectId));
    out.push_back(app.GetCountryName(text(LQ_COUNTRY_ID)));
    out.push_back(text(LQ_YEAR));
    out.push_back(app.GetClientName(text(LQ_CLIENT_ID)));
    out.push_back(text(LQ_CDPCOORDS));
    out.push_back(alineId);
    out.push_back(names.alineName(alineId));
    out.push_back(app.GetProcessingTypeName(text(LQ_PROCESSINGTYPE_ID)));
    out.push_back(app.GetProcessorName(text(LQ_PROCESSOR_ID)));
    out.push_back(app.GetProjectionName(text(LQ_PROJECTION_ID)));
    out.push_back(text(LQ_NUMBEROFRECORDS));
    out.push_back(mingfp);
    out.push_back(maxgfp);
    out.push_back(gfpgap);
    // Works on the shortened values, not the stored ones: 10050 and 20000 become 100 and 200, so a
    // gap of 25 gives 2500, where the stored numbers would give 2487.
    out.push_back(lengthCell(maxgfp, mingfp, gfpgap));
    out.push_back(firstcdp);
    out.push_back(lastcdp);
    out.push_back(cdpgap);
    out.push_back(lengthCell(lastcdp, firstcdp, cdpgap));
    out.push_back(text(LQ_COMMENT));
}

namespace {

// The rows of a fill: the projects and acquired lines are read once, the other names come from the
// application's caches.
class LineRowBuilder : public controls::TableRowBuilder {
public:
    LineRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db), m_names(app) {}

    // Has to run before the first appendRow(); without it every project and acquired-line name
    // would cost a query of its own. Unreadable projects end the preparation with false, whereas
    // unreadable acquired lines only add a message and leave their names empty.
    bool prepare(QStringList& messages) override {
        std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
        const QString projects = QStringLiteral("SELECT rowid,project,projectnumber2 FROM projects");
        if (set->Query(projects, m_db) != CSqliteDBRecordSet::SRS_OK) {
            messages.append(QStringLiteral("%1\n%2").arg(projects, set->m_errorText));
            return false;
        }
        // Copies the texts out of the set, which is why the same set can take the next query.
        m_names.setProjects(*set);
        const QString alines = QStringLiteral("SELECT rowid,line FROM alines");
        if (set->Query(alines, m_db) == CSqliteDBRecordSet::SRS_OK) {
            m_names.setAlines(*set);
        } else {
            messages.append(QStringLiteral("%1\n%2").arg(alines, set->m_errorText));
            m_names.setAlinesUnavailable();
        }
        return true;
    }
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        appendLineCells(set, row, m_names, m_app, cells);
    }

private:
    CzelmorApp& m_app;
    CSqliteDB& m_db;
    LineReferenceNames m_names;
};

} // namespace

controls::TableSpec linesTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("336");
    spec.captionFormat = QStringLiteral("Processed lines %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Processed lines selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of %d processed lines...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("processed line");
    for (const LinesColumnSpec& column : kLinesColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = LC_ROWID;
    spec.nameColumn = LC_LINE;
    spec.sortColumn = LC_LINE;
    spec.countSql = QStringLiteral("SELECT count() FROM lines");
    spec.listingSql = listingSql;
    // Neither this query nor rowSql has the typeof column. The LQ_ positions still hold, since
    // that column stands last in listingSql and appendLineCells does not read it.
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM lines");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM lines WHERE rowid=?");
    spec.rowidResultColumn = LQ_ROWID;
    // The application is captured by reference and must outlive the spec. Each call makes a
    // builder with no names loaded, so each needs its own prepare().
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<LineRowBuilder>(app, db);
    };
    spec.saved = LinesFilter::keys();
    // A new country filter replaces the old one without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        // Looks at the whole text of both conditions, so a current filter that merely contains a
        // country test among others counts as well.
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    // listingSql reads from lines alone, where a plain reference to a projects column cannot be
    // resolved.
    spec.dropsCondition = [](const QString& joined) { return joined.contains(QLatin1String("projects.")); };
    return spec;
}

} // namespace lines
