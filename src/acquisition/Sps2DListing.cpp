/*
 * Describes the table of 2D acquired lines to the generic table code: its columns, captions, SQL,
 * filters and the builder that turns a record into cells. sps2DTableSpec gathers all of it, and
 * its rowBuilder makes an Sps2DRowBuilder for a given database. That builder needs prepare()
 * before the first row, since it fills the two maps in which each row's processed lines are looked
 * up. The cell functions format stored statistics, and the filter functions supply conditions that
 * Sps2DListingSql puts after WHERE.
 */
#include "acquisition/Sps2DListing.h"

#include "app/FillNames.h"
#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteApi.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QHash>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace acquisition {

namespace {

// A double truncated toward zero as a whole number's text; values beyond 64 bits stop at the limit.
QString truncatedText(double value) {
    // NaN fails both limit comparisons below and has no integer value to cast to, so it is caught
    // first.
    if (std::isnan(value)) return QStringLiteral("0");
    // As a double this rounds up to 2^63, one above the largest qint64, so >= stops the first
    // value that would not fit the cast.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return QString::number(std::numeric_limits<qint64>::max());
    if (value <= -limit) return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(std::trunc(value)));
}

// A factor of 0 counts as 1. Stored 12345 with factor 100 is 123.45, shown as 123.45 for a source
// point and as 123 for a receiver point.
double perFactor(QStringView stored, int factor) {
    return app::LeadingNumber(stored) / double(factor == 0 ? 1 : factor);
}

// The cells of an acquired line: names from the application's caches, the processed lines that refer to
// it from one grouped query made before the first row, statistics formatted.
class Sps2DRowBuilder : public controls::TableRowBuilder {
public:
    Sps2DRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

    // Meant to run once per builder: ids are appended to the maps, which are not emptied first. On
    // failure the SQL and the database message go into messages and the result is false.
    bool prepare(QStringList& messages) override {
        // The referring processed lines of every acquired line at once, in rowid order per line.
        const QString sql = QStringLiteral(
            "SELECT aline_id,rowid FROM lines WHERE aline_id IS NOT NULL AND aline_id!='' ORDER BY rowid");
        Statement statement(m_db, sql);
        if (!statement.ok()) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
        int rc = 0;
        while ((rc = statement.step()) == db::SQLITE_ROW) {
            QString& ids = processedLinesOf(statement);
            if (!ids.isEmpty()) ids += QLatin1Char(',');
            ids += QString::number(statement.columnInt64(1));
        }
        if (rc != db::SQLITE_DONE) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
        return true;
    }

    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        writeCells(set, row, [&cells](QStringView cell) { cells.push_back(cell.toString()); });
    }
    void appendRowTo(const CSqliteDBRecordSet& set, int row, PackedCellTable& rows) override {
        const std::size_t start = rows.rowStart();
        writeCells(set, row, [&rows](QStringView cell) { rows.addCell(cell); });
        rows.endRow(start);
    }

private:
    // Each cell of the row goes to add(QStringView), in column order.
    template <typename Add> void writeCells(const CSqliteDBRecordSet& set, int row, Add&& add) {
        // Both append methods come through here, so they cannot differ in cell order. The 21 add()
        // calls must stay in the order of kColumns, which has as many entries.
        const int factor = m_app.m_coordinateFactor;
        auto text = [&set, row](int column) { return set.cell(row, column); };
        const QStringView rowid = text(AQ_ROWID);
        add(rowid);
        add(text(AQ_LINE));
        add(m_names.name(&CzelmorApp::GetCountryName, text(AQ_COUNTRY_ID)));
        add(m_names.name(&CzelmorApp::GetContractorName, text(AQ_CONTRACTOR_ID)));
        add(m_names.name(&CzelmorApp::GetProjectionName, text(AQ_PROJECTION_ID)));
        add(text(AQ_YEAR));
        add(m_names.name(&CzelmorApp::GetInstrumentName, text(AQ_INSTRUMENT_ID)));
        add(processedLines(rowid));
        add(text(AQ_RECORDS));
        add(text(AQ_SOURCES));
        add(text(AQ_GFPS));
        add(text(AQ_TRACES));
        add(SourcePointCell(text(AQ_MINSRP), factor));
        add(SourcePointCell(text(AQ_MAXSRP), factor));
        add(ReceiverPointCell(text(AQ_MINGFP), factor));
        add(ReceiverPointCell(text(AQ_MAXGFP), factor));
        add(GapCell(text(AQ_GFPGAP)));
        add(text(AQ_GFPLENGTH));
        add(text(AQ_SRPLENGTH));
        add(text(AQ_COMMENT));
        // Filled by the statistics update.
        add(QStringView());
    }

    // The list of an acquired line's processed lines, kept by number where its id is a plain integer and by
    // its text otherwise, so that an id matches a rowid exactly when their texts are equal.
    QString& processedLinesOf(const Statement& statement) {
        // A stored integer and a text that IsPlainInteger accepts land in the same map, so 12
        // stored either way leads to one list. operator[] creates an empty list for a new id.
        if (statement.columnType(0) == db::SQLITE_INTEGER) return m_byNumber[statement.columnInt64(0)];
        const QString id = statement.columnText(0);
        if (app::IsPlainInteger(id)) return m_byNumber[id.toLongLong()];
        return m_byText[id];
    }
    QString processedLines(QStringView rowid) const {
        // Must choose between the maps by the same test as processedLinesOf, or lists would be
        // missed. value() returns an empty text for a line without processed lines and inserts
        // nothing.
        if (app::IsPlainInteger(rowid)) return m_byNumber.value(rowid.toLongLong());
        return m_byText.value(rowid.toString());
    }

    CzelmorApp& m_app;
    CSqliteDB& m_db;
    QHash<qint64, QString> m_byNumber;
    QHash<QString, QString> m_byText;
    // Initialised from m_app, so it must stay declared after it.
    app::FillNames m_names{m_app};
};

struct ColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

// The order must match the AC_ constants, which serve as column positions in the spec. An entry
// too many does not compile, but one too few is filled with zeros without an error.
constexpr ColumnSpec kColumns[AC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},     {"line", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},      {"contractor", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"projection", LVCFMT_LEFT, 50, LCX_COL_TEXT},    {"year", LVCFMT_LEFT, 40, LCX_COL_TEXT},
    {"instrument", LVCFMT_LEFT, 60, LCX_COL_TEXT},    {"proc_id", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},
    {"# records", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"# sp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"# gp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},      {"trc/rec", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"minsrp", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},    {"maxsrp", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"mingfp", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},    {"maxgfp", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"gfpgap", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},    {"gfplength", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},
    {"srplength", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC}, {"comment", LVCFMT_LEFT, 150, LCX_COL_TEXT},
    {"check", LVCFMT_LEFT, 150, LCX_COL_TEXT},
};

} // namespace

QString SourcePointCell(QStringView stored, int factor) {
    return QString::asprintf("%.2f", perFactor(stored, factor));
}

QString ReceiverPointCell(QStringView stored, int factor) {
    return truncatedText(perFactor(stored, factor));
}

QString GapCell(QStringView stored) {
    // Adding 0.5 before cutting rounds a non-negative gap to the nearest whole number: 24.4 gives
    // 24 and 24.5 gives 25.
    return truncatedText(app::LeadingNumber(stored) + 0.5);
}

controls::TableFilter Sps2DFilter::byCountry(const QString& rowid, const QString& name) {
    // The condition is SQL text, not a bound value, so rowid goes through quoteLiteral. The name
    // country_id is also what replacesWithoutAsking looks for.
    return {QStringLiteral("alines.country_id=") + db::quoteLiteral(rowid), QStringLiteral("in %1").arg(name),
            2};
}

controls::TableFilter Sps2DFilter::byProjection(const QString& rowid, const QString& name) {
    return {QStringLiteral("alines.projection_id=") + db::quoteLiteral(rowid),
            QStringLiteral("in projection system %1").arg(name), 4};
}

controls::TableFilter Sps2DFilter::byYear(const QString& year) {
    return {QStringLiteral("alines.year =") + db::quoteLiteral(year),
            QStringLiteral("acquired in %1.").arg(year), 3};
}

controls::TableFilter Sps2DFilter::inLineName(const QString& typed) {
    // The typed text keeps '%' and '_' as wildcards of LIKE; a quote is doubled by the quoting helper.
    return {QStringLiteral("alines.line LIKE ") +
                db::quoteLiteral(QLatin1Char('%') + typed + QLatin1Char('%')),
            QStringLiteral("'%1' in line name").arg(typed), 2};
}

controls::SavedFilterKeys Sps2DFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("sps2D");
    keys.defaultText = QStringLiteral("all processed lines");
    return keys;
}

QString Sps2DListingSql(const QString& condition) {
    // Both forms return rowid first and then the table's columns, so the AQ_ positions hold for
    // either; the second qualifies its names as the filters do.
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM alines");
    return QStringLiteral("SELECT alines.rowid,alines.* FROM alines WHERE %1").arg(condition);
}

controls::TableSpec sps2DTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("339");
    spec.captionFormat = QStringLiteral("2D acquired lines %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Acquired lines selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of %d 2D sps...");
    spec.queryText = QStringLiteral("Querying database table of acquired lines ...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("acquired line");
    for (const ColumnSpec& column : kColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = AC_ROWID;
    spec.nameColumn = AC_LINE;
    spec.sortColumn = AC_LINE;
    spec.countSql = QStringLiteral("SELECT count() FROM alines");
    spec.listingSql = Sps2DListingSql;
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM alines");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM alines WHERE rowid=?");
    spec.rowidResultColumn = AQ_ROWID;
    // app is captured by reference and must outlive the returned spec.
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<Sps2DRowBuilder>(app, db);
    };
    spec.saved = Sps2DFilter::keys();
    // A new country filter replaces the old one without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        // True only when both conditions contain country_id, so a country filter added to a year
        // filter does not count as a replacement.
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    return spec;
}

} // namespace acquisition
