#include "mapview/QueryRows.h"

#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <cmath>
#include <cstdint>

namespace mapview {

QueryRows::QueryRows(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values)
    : m_statement(db, sql), m_values(values) {
    if (m_statement.ok()) m_statement.bindAll(values);
}

QueryRows::~QueryRows() = default;

void QueryRows::rebind(const std::vector<db::SqlValue>& values) {
    m_values = values;
    m_queried = false;
    m_row = -1;
    m_engineText.clear();
    if (m_result) m_result->Clear();
    if (!m_statement.ok()) return;
    if (m_statement.handle()) m_statement.reset();
    m_statement.bindAll(values);
}

int QueryRows::next() {
    if (!m_statement.ok()) {
        m_engineText = m_statement.errorText();
        return db::SQLITE_ERROR;
    }
    if (m_statement.handle()) {
        const int rc = m_statement.step();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) m_engineText = m_statement.errorText();
        return rc;
    }
    if (!m_queried) {
        m_queried = true;
        if (!m_result) m_result = db::CreateRecordSet();
        if (m_result->Query(m_statement) != CSqliteDBRecordSet::SRS_OK) {
            m_engineText = m_result->m_errorText;
            return db::SQLITE_ERROR;
        }
    }
    if (m_row + 1 >= m_result->GetRowCount()) return db::SQLITE_DONE;
    ++m_row;
    return db::SQLITE_ROW;
}

bool QueryRows::isNull(int column) const {
    if (m_statement.handle()) return m_statement.columnType(column) == db::SQLITE_NULL;
    return !m_result || m_row < 0 || m_result->cell(m_row, column).isEmpty();
}

std::int64_t QueryRows::int64(int column) const {
    if (m_statement.handle()) return m_statement.columnInt64(column);
    if (isNull(column)) return 0;
    const QStringView cell = m_result->cell(m_row, column);
    bool ok = false;
    const qlonglong whole = cell.toLongLong(&ok);
    if (ok) return whole;
    // A real cell reads as the engine would read it: rounded toward zero, held inside 64 bits.
    const double value = cell.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return std::int64_t(value);
}

double QueryRows::real(int column) const {
    if (m_statement.handle()) return m_statement.columnDouble(column);
    if (isNull(column)) return 0.0;
    return m_result->cell(m_row, column).toDouble();
}

QString QueryRows::text(int column) const {
    if (m_statement.handle()) return m_statement.columnText(column);
    if (isNull(column)) return QString();
    return m_result->cell(m_row, column).toString();
}

QString StatementText(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString shown;
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            shown += db::literal(values[next++]);
        else
            shown += c;
    }
    return shown;
}

QString QueryRows::errorText() const {
    return QStringLiteral("%1\n%2").arg(StatementText(m_statement.sql(), m_values), m_engineText);
}

} // namespace mapview
