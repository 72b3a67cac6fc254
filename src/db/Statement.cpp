#include "db/Statement.h"

#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace db {

QString quoteLiteral(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString quoteIdentifier(QStringView name) {
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : name) {
        if (c == QLatin1Char('"')) out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString literal(const SqlValue& value) {
    if (std::holds_alternative<std::nullptr_t>(value)) return QStringLiteral("NULL");
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value)) return QString::number(*d, 'g', 17);
    return quoteLiteral(std::get<QString>(value));
}

} // namespace db

using namespace db;

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text the engine writes for a 64-bit integer.
bool isEngineInteger(QStringView text) {
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 19 || (digits > 1 && text[i] == QLatin1Char('0'))) return false;
    for (; i < text.size(); ++i)
        if (!isDigit(text[i])) return false;
    bool fits = false;
    (void)text.toLongLong(&fits);
    return fits;
}

// The text the engine writes for a real: digits, a point and digits, perhaps an exponent; or an infinity.
bool isEngineReal(QStringView text) {
    if (text == u"Inf" || text == u"-Inf") return true;
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > from;
    };
    if (!digits() || i >= text.size() || text[i++] != QLatin1Char('.') || !digits()) return false;
    if (i == text.size()) return true;
    if (text[i++] != QLatin1Char('e') || i >= text.size()) return false;
    if (text[i] != QLatin1Char('+') && text[i] != QLatin1Char('-')) return false;
    ++i;
    return digits() && i == text.size();
}

qsizetype skipSpaces(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == QLatin1Char(' ') || (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r'))))
        ++i;
    return i;
}

// An integer read from text as the engine reads one: blanks, a sign and the digits that follow, held
// inside 64 bits; 0 without digits.
std::int64_t textToInteger(QStringView text) {
    qsizetype i = skipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    unsigned long long magnitude = 0;
    bool over = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const unsigned digit = unsigned(text[i].unicode() - u'0');
        if (magnitude > (~0ULL - digit) / 10)
            over = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    constexpr unsigned long long largest = std::numeric_limits<std::int64_t>::max();
    if (negative)
        return over || magnitude > largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                               : std::int64_t(0ULL - magnitude);
    return over || magnitude > largest ? std::numeric_limits<std::int64_t>::max() : std::int64_t(magnitude);
}

// A real read from text as the engine reads one: blanks, then the longest prefix that is a decimal
// number; 0 without digits ("nan" and "Inf" are no numbers to the engine).
double textToReal(QStringView text) {
    qsizetype i = skipSpaces(text);
    std::string number;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        if (text[i] == QLatin1Char('-')) number += '-';
        ++i;
    }
    bool any = false;
    const auto digits = [&] {
        while (i < text.size() && isDigit(text[i])) {
            number += char(text[i++].unicode());
            any = true;
        }
    };
    digits();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        digits();
    }
    if (!any) return 0.0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exponent += char(text[j++].unicode());
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                exponent += char(text[j++].unicode());
            number += exponent;
        }
    }
    double value = 0.0;
    const char* begin = number.data();
    const char* end = begin + number.size();
    const auto parsed = std::from_chars(begin, end, value);
    // A magnitude beyond the range of a double: the engine's infinity, or its zero for one too small.
    if (parsed.ec == std::errc::result_out_of_range) {
        const bool tiny =
            number.find_first_of("123456789") == std::string::npos || number.find("e-") != std::string::npos;
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return number.front() == '-' ? -magnitude : magnitude;
    }
    return value;
}

// A real as the engine turns it into an integer: toward zero, held inside 64 bits.
std::int64_t realToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    if (value >= double(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(value);
}

// The text of a real cell: the engine writes its infinities as words.
double realOfText(QStringView text) {
    if (text == u"Inf") return std::numeric_limits<double>::infinity();
    if (text == u"-Inf") return -std::numeric_limits<double>::infinity();
    return textToReal(text);
}

} // namespace

Statement::Statement(CSqliteDB& connection, const QString& sql) : m_db(connection), m_sql(sql) {
    if (!m_db.m_libraryLoaded) {
        m_errorText = QStringLiteral("Can't load sqlite library");
        return;
    }
    if (!m_db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return;
    }
    if (!m_db.CanPrepare()) {
        m_ok = true;
        return;
    }
    if (m_db.m_takenByReadOnly) {
        m_errorText = CSqliteDB::TakenMessage();
        return;
    }
    // A kept connection reads and writes the file as it is now.
    if (const platform::Status taken = m_db.TakeUpBeforeUse(); !taken) {
        m_errorText = taken.message();
        return;
    }
    if (!m_db.IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return;
    }
    const int rc = m_db.Api()->prepare16_v2(m_db.m_db, m_sql.utf16(), -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK || !m_stmt) {
        m_errorText = rc != SQLITE_OK ? m_db.EngineMessage() : QStringLiteral("empty statement");
        if (m_stmt) m_db.Api()->finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    m_ok = true;
}

Statement::~Statement() {
    if (m_stmt && m_db.Api()) m_db.Api()->finalize(m_stmt);
}

bool Statement::bound(int rc) {
    if (rc != SQLITE_OK) {
        m_errorText = m_db.EngineMessage();
        m_ok = false;
    }
    return rc == SQLITE_OK;
}

Statement& Statement::bind(int index, const SqlValue& value) {
    if (!m_ok) return *this;
    // The values are kept in both modes: a connection that cannot prepare runs them as literals, and the
    // text of a failure shows what was bound, not a NULL in each value's place.
    if (index >= 1) {
        if (size_t(index) > m_values.size()) m_values.resize(size_t(index));
        m_values[size_t(index - 1)] = value;
    }
    if (!m_stmt) return *this;
    const SqliteApi* api = m_db.Api();
    if (std::holds_alternative<std::nullptr_t>(value))
        bound(api->bind_null(m_stmt, index));
    else if (const auto* i = std::get_if<std::int64_t>(&value))
        bound(api->bind_int64(m_stmt, index, *i));
    else if (const auto* d = std::get_if<double>(&value))
        bound(api->bind_double(m_stmt, index, *d));
    else {
        const QString& s = std::get<QString>(value);
        bound(api->bind_text16(m_stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT));
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    return bind(index, SqlValue(value));
}
Statement& Statement::bind(int index, double value) {
    return bind(index, SqlValue(value));
}
Statement& Statement::bind(int index, const QString& value) {
    return bind(index, SqlValue(value));
}
Statement& Statement::bind(int index, std::nullptr_t) {
    return bind(index, SqlValue(nullptr));
}

Statement& Statement::bindAll(std::initializer_list<SqlValue> values) {
    int i = 1;
    for (const SqlValue& v : values)
        bind(i++, v);
    return *this;
}

Statement& Statement::bindAll(const std::vector<SqlValue>& values) {
    int i = 1;
    for (const SqlValue& v : values)
        bind(i++, v);
    return *this;
}

int Statement::step() {
    if (!m_ok) return SQLITE_MISUSE;
    if (!m_stmt) {
        // Text mode runs the whole statement at once: a query through a record set of the connection's
        // kind, whose rows are then stepped through, anything else as one execution.
        if (m_rows) return ++m_row < m_rows->GetRowCount() ? SQLITE_ROW : SQLITE_DONE;
        if (givesRows()) {
            m_rows = CreateRecordSet();
            const int rc = m_rows->Query(renderedSql(), m_db);
            if (rc != CSqliteDBRecordSet::SRS_OK) {
                m_errorText = m_rows->m_errorText;
                m_rows.reset();
                return rc;
            }
            m_row = 0;
            return m_rows->GetRowCount() > 0 ? SQLITE_ROW : SQLITE_DONE;
        }
        const int rc = m_db.Execute(renderedSql());
        if (rc != SQLITE_OK) {
            m_errorText = m_db.m_errorText;
            return rc;
        }
        return SQLITE_DONE;
    }
    if (m_db.m_takenByReadOnly) {
        m_errorText = CSqliteDB::TakenMessage();
        return SQLITE_BUSY;
    }
    const int rc = m_db.Api()->step(m_stmt);
    m_db.LockWaitEnded();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) m_db.NoteStatementSucceeded();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The statement's own code and message come from reset.
        const int code = m_db.Api()->reset(m_stmt);
        m_errorText = m_db.EngineMessage();
        return code != SQLITE_OK ? code : rc;
    }
    return rc;
}

int Statement::exec() {
    int rc;
    do {
        rc = step();
    } while (rc == SQLITE_ROW);
    if (rc == SQLITE_DONE) {
        reset();
        return SQLITE_OK;
    }
    reset();
    return rc;
}

void Statement::reset() {
    if (m_stmt) m_db.Api()->reset(m_stmt);
    m_rows.reset();
    m_row = -1;
}

bool Statement::givesRows() const {
    const QString text = m_sql.trimmed();
    for (const char* word : {"SELECT", "WITH", "PRAGMA", "VALUES", "EXPLAIN"}) {
        const QLatin1String keyword(word);
        if (text.startsWith(keyword, Qt::CaseInsensitive) &&
            (text.size() == keyword.size() || !text.at(keyword.size()).isLetterOrNumber()))
            return true;
    }
    return false;
}

int Statement::columnCount() const {
    if (!m_stmt) return m_rows ? m_rows->columnCount() : 0;
    return m_db.Api()->column_count(m_stmt);
}

bool Statement::onRow(int column) const {
    return m_rows && m_row >= 0 && m_row < m_rows->GetRowCount() && column >= 0 &&
           column < m_rows->columnCount();
}

QStringView Statement::remoteText(int column) const {
    if (!onRow(column) || m_rows->isNullCell(m_row, column)) return QStringView();
    return m_rows->cell(m_row, column);
}

int Statement::remoteType(int column) const {
    if (!onRow(column) || m_rows->isNullCell(m_row, column)) return SQLITE_NULL;
    const std::vector<unsigned>& types = m_rows->columnTypes();
    const int first = size_t(column) < types.size() ? int(types[size_t(column)]) : SQLITE_TEXT;
    const QStringView cell = m_rows->cell(m_row, column);
    // The first row's types are the engine's own; a NULL there may have come as an empty text.
    if (m_row == 0) return first == SQLITE_NULL && !cell.isEmpty() ? SQLITE_TEXT : first;
    // A column whose first value is a number has numeric affinity, or is an expression of numbers: there a
    // text in the engine's own form of a number is that number.
    if (first == SQLITE_INTEGER || first == SQLITE_FLOAT) {
        if (isEngineInteger(cell)) return SQLITE_INTEGER;
        if (isEngineReal(cell)) return SQLITE_FLOAT;
    }
    return SQLITE_TEXT;
}

std::int64_t Statement::remoteInt64(int column) const {
    switch (remoteType(column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_FLOAT:
        return realToInteger(realOfText(remoteText(column)));
    default: {
        // A real in the engine's exponent form whose column type the result does not tell reads as the
        // real (as a text it would read as the digits before its point, the same number without exponent).
        const QStringView text = remoteText(column);
        if (isEngineReal(text) && text.contains(QLatin1Char('e'))) return realToInteger(textToReal(text));
        return textToInteger(text);
    }
    }
}

double Statement::remoteDouble(int column) const {
    switch (remoteType(column)) {
    case SQLITE_NULL:
        return 0.0;
    case SQLITE_FLOAT:
        return realOfText(remoteText(column));
    default:
        return textToReal(remoteText(column));
    }
}

db::SqlValue Statement::columnValue(int column) const {
    switch (columnType(column)) {
    case SQLITE_INTEGER:
        return columnInt64(column);
    case SQLITE_FLOAT:
        return columnDouble(column);
    case SQLITE_NULL:
        return nullptr;
    default:
        return columnText(column);
    }
}

QString Statement::columnText(int column) const {
    if (!m_stmt) return remoteText(column).toString();
    const auto* text = static_cast<const char16_t*>(m_db.Api()->column_text16(m_stmt, column));
    if (!text) return QString();
    const int bytes = m_db.Api()->column_bytes16(m_stmt, column);
    return QString::fromUtf16(text, bytes / 2);
}

// What a connection that cannot prepare runs, and what a failure shows on every connection.
QString Statement::renderedSql() const {
    // Replaces each '?' outside quotes and comments by the literal of its value.
    QString out;
    out.reserve(m_sql.size() + 16 * qsizetype(m_values.size()));
    size_t next = 0;
    const qsizetype n = m_sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = m_sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = m_sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(m_sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            // "?NNN" names its value; a bare '?' takes the one after the largest used so far, as the
            // engine numbers them. A value never bound is NULL to the engine as well.
            qsizetype digits = i + 1;
            while (digits < n && m_sql[digits].isDigit())
                ++digits;
            size_t index = next;
            if (digits > i + 1) {
                index = size_t(QStringView(m_sql).mid(i + 1, digits - i - 1).toULongLong()) - 1;
                i = digits - 1;
            }
            out += index < m_values.size() ? literal(m_values[index]) : QStringLiteral("NULL");
            next = std::max(next, index + 1);
        } else {
            out += c;
        }
    }
    return out;
}

int ExecuteBound(CSqliteDB& db, const QString& sql, std::initializer_list<SqlValue> values) {
    Statement st(db, sql);
    if (!st.ok()) {
        db.m_errorText = st.errorText();
        return db.IsOpen() ? SQLITE_ERROR : 1;
    }
    st.bindAll(values);
    if (!st.ok()) {
        db.m_errorText = st.errorText();
        return SQLITE_ERROR;
    }
    const int rc = st.exec();
    db.m_errorText = rc == SQLITE_OK ? QString() : st.errorText();
    return rc;
}

QString Transaction::beginSql(Begin begin) {
    switch (begin) {
    case Begin::Read:
        return QStringLiteral("BEGIN DEFERRED");
    case Begin::Exclusive:
        return QStringLiteral("BEGIN EXCLUSIVE");
    case Begin::Immediate:
        break;
    }
    return QStringLiteral("BEGIN IMMEDIATE");
}

Transaction::Transaction(CSqliteDB& db, Begin begin) : m_db(db) {
    m_active = m_db.Execute(beginSql(begin)) == SQLITE_OK;
    if (!m_active) m_errorText = m_db.m_errorText;
}

Transaction::~Transaction() {
    rollback();
}

int Transaction::commit() {
    if (!m_active) return SQLITE_MISUSE;
    const int rc = m_db.Execute(QStringLiteral("COMMIT"));
    if (rc != SQLITE_OK) {
        m_errorText = m_db.m_errorText;
        rollback();
        return rc;
    }
    m_active = false;
    return SQLITE_OK;
}

int Transaction::rollback() {
    if (!m_active) return SQLITE_OK;
    // Keep the message of the failure that led here.
    const QString kept = m_db.m_errorText;
    const int rc = m_db.Execute(QStringLiteral("ROLLBACK"));
    const QString failure = m_db.m_errorText;
    m_db.m_errorText = kept;
    if (rc == SQLITE_OK) {
        m_active = false;
        return SQLITE_OK;
    }
    // A failed ROLLBACK with the connection back in autocommit found nothing to undo: the engine had
    // already rolled the transaction back (after a full disk or an interrupt, for example).
    const db::SqliteApi* api = m_db.Api();
    if (m_db.IsOpen() && m_db.m_db && api && api->get_autocommit && api->get_autocommit(m_db.m_db) != 0) {
        m_active = false;
        return SQLITE_OK;
    }
    // Otherwise the transaction is still open: the failure is reported and the guard tries again when
    // it goes.
    m_errorText = QStringLiteral("ROLLBACK\n%1").arg(failure);
    return rc;
}
