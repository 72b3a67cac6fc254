#include "sps/SpsRecordEdits.h"

#include "app/Numbers.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace sps {

namespace {

constexpr SpsModColumn kPointModColumns[] = {
    {"Line number", "line_name", 100, false},
    {"point number", "point_number", 100, false},
    {"point index", "point_index", 1, false},
    {"point code", "point_code", 1, true},
    {"static correction", "static_correction", 1, false},
    {"point depth", "point_depth", 10, false},
    {"seismic datum", "seismic_datum", 1, false},
    {"uphole time", "uphole_time", 1, false},
    {"water depth", "water_depth", 10, false},
    {"easting", "easting", 100, false},
    {"northing", "northing", 100, false},
    {"elevation", "elevation", 10, false},
    {"day of year", "dayofyear", 1, false},
    {"hhmmss", "hhmmss", 1, false},
};

constexpr SpsModColumn kRelationModColumns[] = {
    {"field tape number", "field_tape_number", 1, true},
    {"field record number", "field_record_number", 1, false},
    {"field record increment", "field_record_increment", 1, false},
    {"instrument code", "instrument_code", 1, true},
    {"source line number", "source_line_name", 100, false},
    {"source point number", "source_point_number", 100, false},
    {"source point index", "source_point_index", 1, false},
    {"from channel", "from_channel", 1, false},
    {"to channel", "to_channel", 1, false},
    {"channel increment", "channel_increment", 1, false},
    {"receiver line number", "receiver_line_name", 100, false},
    {"from receiver", "from_receiver", 100, false},
    {"to receiver", "to_receiver", 100, false},
    {"receiver index", "receiver_index", 1, false},
};

constexpr int kPointCode = 3;
constexpr int kDayOfYear = 12;
constexpr int kTime = 13;

bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

QString outOfRange(double value) {
    return QStringLiteral("%1 does not fit into a 32-bit integer!").arg(value, 0, 'f', 2);
}

// A computed value as the 32-bit integer a column stores, rounded to the nearest.
platform::Result<std::int64_t> stored(double value) {
    if (!std::isfinite(value)) return platform::Result<std::int64_t>::failure(outOfRange(value));
    const double r = std::round(value);
    if (r < double(std::numeric_limits<std::int32_t>::min()) ||
        r > double(std::numeric_limits<std::int32_t>::max()))
        return platform::Result<std::int64_t>::failure(outOfRange(value));
    return std::int64_t(r);
}

platform::Result<std::int64_t> storedInteger(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return platform::Result<std::int64_t>::failure(outOfRange(double(value)));
    return std::int64_t(value);
}

QString fixed(double value, int decimals) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

QString spsRenderedSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString out;
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c == u'?' && next < values.size())
            out += db::literal(values[next++]);
        else
            out += c;
    }
    return out;
}

std::span<const SpsModColumn> pointModColumns() {
    return kPointModColumns;
}

std::span<const SpsModColumn> relationModColumns() {
    return kRelationModColumns;
}

const std::vector<QString>& spsOperationTexts() {
    static const std::vector<QString> texts = {QStringLiteral("replace by"), QStringLiteral("add"),
                                               QStringLiteral("multiply by"), QStringLiteral("devide by")};
    return texts;
}

double leadingDecimal(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i].unicode()))
        ++i;
    std::string number;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') number += '-';
        ++i;
    }
    const std::size_t signLength = number.size();
    while (i < n && isDigit(text[i].unicode()))
        number += char(text[i++].unicode());
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && isDigit(text[i].unicode()))
            number += char(text[i++].unicode());
    }
    if (number.size() == signLength || number == "." || number == "-.") return 0.0;
    // An exponent counts only with a digit after its sign.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'-' || text[j] == u'+')) exponent += char(text[j++].unicode());
        if (j < n && isDigit(text[j].unicode())) {
            while (j < n && isDigit(text[j].unicode()))
                exponent += char(text[j++].unicode());
            number += exponent;
        }
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        return number[0] == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
    return r.ec == std::errc() ? value : 0.0;
}

bool PointOperationRefused(int columnIndex, int operation) {
    if (operation == SPS_OP_REPLACE) return false;
    return columnIndex == kPointCode || columnIndex == kDayOfYear || columnIndex == kTime;
}

bool DivisorRefused(bool relations, int columnIndex, const QString& newValue) {
    const std::span<const SpsModColumn> columns = relations ? relationModColumns() : pointModColumns();
    if (columnIndex < 0 || columnIndex >= int(columns.size())) return false;
    if (relations && columns[std::size_t(columnIndex)].scale == 1) return app::IntegerValue(newValue) == 0;
    return leadingDecimal(newValue) == 0.0;
}

platform::Result<SpsCellChange> PointColumnChange(int columnIndex, int operation, const QString& newValue,
                                                  QStringView cell) {
    using R = platform::Result<SpsCellChange>;
    if (columnIndex < 0 || columnIndex >= int(std::size(kPointModColumns)))
        return R::failure(QStringLiteral("No such column"));
    const SpsModColumn& column = kPointModColumns[columnIndex];
    if (PointOperationRefused(columnIndex, operation))
        return R::failure(QStringLiteral("Erre az oszlopra nincs értelmezve ez a művelet"));
    SpsCellChange change;
    if (column.text) {
        // Stored as typed, without the blank a quoted literal used to put in front of it.
        change.value = newValue;
        change.shown = newValue;
        return change;
    }
    const double v = leadingDecimal(newValue);
    const double n = leadingDecimal(cell);
    if (column.scale > 1) {
        double value = 0.0;
        switch (operation) {
        case SPS_OP_ADD:
            value = (n + v) * column.scale;
            break;
        case SPS_OP_MULTIPLY:
            value = n * v * column.scale;
            break;
        case SPS_OP_DIVIDE:
            value = n / v * column.scale;
            break;
        default:
            value = v * column.scale;
            break;
        }
        const platform::Result<std::int64_t> r = stored(value);
        if (!r) return R::failure(r.message());
        change.value = *r;
        change.shown = fixed(double(*r) / column.scale, column.scale == 100 && columnIndex < 2 ? 2 : 1);
        return change;
    }
    platform::Result<std::int64_t> r = std::int64_t(0);
    switch (operation) {
    case SPS_OP_ADD:
        r = stored(std::trunc(n + v));
        break;
    case SPS_OP_MULTIPLY:
        r = stored(std::trunc(n * v));
        break;
    case SPS_OP_DIVIDE:
        r = stored(std::trunc(n / v));
        break;
    default:
        r = storedInteger(app::IntegerValue(newValue));
        break;
    }
    if (!r) return R::failure(r.message());
    if (columnIndex == kTime) {
        // The time of day: six digits, hhmmss.
        change.value = QString::asprintf("%06lld", static_cast<long long>(*r));
    } else {
        change.value = *r;
    }
    change.shown = QString::number(*r);
    return change;
}

platform::Result<SpsCellChange> RelationColumnChange(int columnIndex, int operation, const QString& newValue,
                                                     QStringView cell) {
    using R = platform::Result<SpsCellChange>;
    if (columnIndex < 0 || columnIndex >= int(std::size(kRelationModColumns)))
        return R::failure(QStringLiteral("No such column"));
    const SpsModColumn& column = kRelationModColumns[columnIndex];
    SpsCellChange change;
    platform::Result<std::int64_t> r = std::int64_t(0);
    if (column.scale > 1) {
        const double v = leadingDecimal(newValue);
        const platform::Result<std::int64_t> s = stored(leadingDecimal(cell) * column.scale);
        if (!s) return R::failure(s.message());
        switch (operation) {
        case SPS_OP_ADD: {
            const platform::Result<std::int64_t> added = stored(v * column.scale);
            if (!added) return R::failure(added.message());
            r = storedInteger(*s + *added);
            break;
        }
        case SPS_OP_MULTIPLY:
            r = stored(double(*s) * v);
            break;
        case SPS_OP_DIVIDE:
            r = stored(double(*s) / v);
            break;
        default:
            r = stored(v * column.scale);
            break;
        }
        if (!r) return R::failure(r.message());
        change.value = *r;
        change.shown = fixed(double(*r) / column.scale, 2);
        return change;
    }
    const long long v = app::IntegerValue(newValue);
    const long long s = app::IntegerValue(cell);
    switch (operation) {
    case SPS_OP_ADD:
        r = storedInteger(s + v);
        break;
    case SPS_OP_MULTIPLY:
        r = stored(double(s) * double(v));
        break;
    case SPS_OP_DIVIDE:
        if (v == 0) return R::failure(QStringLiteral("Nullával nem lehet osztani!"));
        r = storedInteger(s / v);
        break;
    default:
        r = storedInteger(v);
        break;
    }
    if (!r) return R::failure(r.message());
    if (column.text)
        change.value = QString::number(*r);
    else
        change.value = *r;
    change.shown = QString::number(*r);
    return change;
}

SpsWriteOutcome RunSpsRows(CSqliteDB& db, const QString& sql,
                           const std::vector<std::vector<db::SqlValue>>& rows) {
    SpsWriteOutcome outcome;
    Transaction transaction(db);
    if (!transaction.ok()) {
        outcome.ok = false;
        outcome.statement = QStringLiteral("BEGIN");
        outcome.error = db.m_errorText;
        return outcome;
    }
    Statement statement(db, sql);
    if (!statement.ok()) {
        outcome.ok = false;
        outcome.statement = sql;
        outcome.error = statement.errorText();
        return outcome;
    }
    for (const std::vector<db::SqlValue>& values : rows) {
        statement.bindAll(values);
        if (statement.exec() != db::SQLITE_OK) {
            outcome.ok = false;
            outcome.statement = spsRenderedSql(sql, values);
            outcome.error = statement.errorText().isEmpty() ? db.m_errorText : statement.errorText();
            return outcome;
        }
    }
    if (transaction.commit() != db::SQLITE_OK) {
        outcome.ok = false;
        outcome.statement = QStringLiteral("COMMIT");
        outcome.error = db.m_errorText;
    }
    return outcome;
}

db::SqlValue spsKeyValue(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (ok) return std::int64_t(value);
    return text;
}

QString spsUpdateSql(const QString& table, const std::vector<std::pair<QString, db::SqlValue>>& columns) {
    if (columns.empty()) return QString();
    QStringList assignments;
    for (const auto& [column, value] : columns) {
        (void)value;
        assignments << QStringLiteral("%1 = ?").arg(column);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
        .arg(table, assignments.join(QStringLiteral(", ")));
}

} // namespace sps
