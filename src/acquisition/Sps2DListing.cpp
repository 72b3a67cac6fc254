#include "acquisition/Sps2DListing.h"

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

// The number a text begins with, as the C library reads it; 0 when it begins with none.
double leadingNumber(QStringView text) {
    char buffer[128];
    qsizetype n = 0;
    while (n < text.size() && n < qsizetype(sizeof buffer) - 1) {
        const char16_t c = text[n].unicode();
        if (c == 0 || c > 0x7f) break;
        buffer[n] = char(c);
        ++n;
    }
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

// A double truncated toward zero as a whole number's text; values beyond 64 bits stop at the limit.
QString truncatedText(double value) {
    if (std::isnan(value)) return QStringLiteral("0");
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return QString::number(std::numeric_limits<qint64>::max());
    if (value <= -limit) return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(std::trunc(value)));
}

double perFactor(QStringView stored, int factor) {
    return leadingNumber(stored) / double(factor == 0 ? 1 : factor);
}

// The cells of an acquired line: names from the application's caches, the processed lines that refer to
// it from one grouped query made before the first row, statistics formatted.
class Sps2DRowBuilder : public controls::TableRowBuilder {
public:
    Sps2DRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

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
            QString& ids = m_procIds[statement.columnText(0)];
            if (!ids.isEmpty()) ids += QLatin1Char(',');
            ids += statement.columnText(1);
        }
        if (rc != db::SQLITE_DONE) {
            messages.append(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
        return true;
    }

    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        const int factor = m_app.m_coordinateFactor;
        auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
        const QString rowid = text(AQ_ROWID);
        cells.push_back(rowid);
        cells.push_back(text(AQ_LINE));
        cells.push_back(m_app.GetCountryName(text(AQ_COUNTRY_ID)));
        cells.push_back(m_app.GetContractorName(text(AQ_CONTRACTOR_ID)));
        cells.push_back(m_app.GetProjectionName(text(AQ_PROJECTION_ID)));
        cells.push_back(text(AQ_YEAR));
        cells.push_back(m_app.GetInstrumentName(text(AQ_INSTRUMENT_ID)));
        cells.push_back(m_procIds.value(rowid));
        cells.push_back(text(AQ_RECORDS));
        cells.push_back(text(AQ_SOURCES));
        cells.push_back(text(AQ_GFPS));
        cells.push_back(text(AQ_TRACES));
        cells.push_back(SourcePointCell(set.cell(row, AQ_MINSRP), factor));
        cells.push_back(SourcePointCell(set.cell(row, AQ_MAXSRP), factor));
        cells.push_back(ReceiverPointCell(set.cell(row, AQ_MINGFP), factor));
        cells.push_back(ReceiverPointCell(set.cell(row, AQ_MAXGFP), factor));
        cells.push_back(GapCell(set.cell(row, AQ_GFPGAP)));
        cells.push_back(text(AQ_GFPLENGTH));
        cells.push_back(text(AQ_SRPLENGTH));
        cells.push_back(text(AQ_COMMENT));
        // Filled by the statistics update.
        cells.push_back(QString());
    }

private:
    CzelmorApp& m_app;
    CSqliteDB& m_db;
    QHash<QString, QString> m_procIds;
};

struct ColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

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
    return truncatedText(leadingNumber(stored) + 0.5);
}

controls::TableFilter Sps2DFilter::byCountry(const QString& rowid, const QString& name) {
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
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM alines");
    return QStringLiteral("SELECT alines.rowid,alines.* FROM alines WHERE %1").arg(condition);
}

controls::TableSpec sps2DTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("339");
    spec.captionFormat = QStringLiteral("2D acquired lines %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Acquired lines selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of %d 2D sps...");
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
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<Sps2DRowBuilder>(app, db);
    };
    spec.saved = Sps2DFilter::keys();
    // A new country filter replaces the old one without a question.
    spec.replacesWithoutAsking = [](const QString& current, const QString& added) {
        return current.contains(QLatin1String("country_id")) && added.contains(QLatin1String("country_id"));
    };
    return spec;
}

} // namespace acquisition
