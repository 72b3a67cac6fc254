/*
 * Runs one query with bound values, hands out its rows in turn and keeps what an error message
 * needs. A statement that cannot be prepared raises nothing in the constructor: the first next()
 * reports it as SQLITE_ERROR. The cell readers describe the row next() last reached, so they
 * belong after a SQLITE_ROW.
 */
#include "mapview/QueryRows.h"

#include "db/SqliteDB.h"

#include <cstdint>

namespace mapview {

QueryRows::QueryRows(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values)
    : m_statement(db, sql), m_values(values) {
    if (m_statement.ok()) m_statement.bindAll(values);
}

QueryRows::~QueryRows() = default;

void QueryRows::rebind(const std::vector<db::SqlValue>& values) {
    m_values = values;
    m_engineText.clear();
    if (!m_statement.ok()) return;
    m_statement.reset();
    m_statement.bindAll(values);
}

int QueryRows::next() {
    if (!m_statement.ok()) {
        m_engineText = m_statement.errorText();
        return db::SQLITE_ERROR;
    }
    const int rc = m_statement.step();
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) m_engineText = m_statement.errorText();
    return rc;
}

bool QueryRows::isNull(int column) const {
    return m_statement.columnType(column) == db::SQLITE_NULL;
}

std::int64_t QueryRows::int64(int column) const {
    return m_statement.columnInt64(column);
}

double QueryRows::real(int column) const {
    return m_statement.columnDouble(column);
}

QString QueryRows::text(int column) const {
    return m_statement.columnText(column);
}

QString StatementText(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString shown;
    std::size_t next = 0;
    for (const QChar c : sql) {
        // For "id=? AND n=?" with 7 and 3 this gives "id=7 AND n=3"; a '?' left over once the
        // values run out stays as it is.
        if (c == QLatin1Char('?') && next < values.size())
            shown += db::literal(values[next++]);
        else
            shown += c;
    }
    return shown;
}

QString QueryRows::errorText() const {
    // Both texts go into one arg() call, so a "%2" inside the statement is not taken for a
    // placeholder.
    return QStringLiteral("%1\n%2").arg(StatementText(m_statement.sql(), m_values), m_engineText);
}

} // namespace mapview
