#pragma once

#include "db/SqliteDB.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

class CSqliteDBRecordSet;

namespace db {

// A value bound to a statement parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, QString>;

// The one quoting helper for SQL literals that must stay text (stored filters, the networked connection).
QString quoteLiteral(QStringView text);
// A quoted identifier, for names checked against the schema.
QString quoteIdentifier(QStringView name);
// A value as an SQL literal: NULL, a C-locale number or a quoted text.
QString literal(const SqlValue& value);

} // namespace db

// One prepared statement with bound values, finalized when it goes. On a connection that cannot
// prepare statements the values are rendered into the text as literals instead.
class Statement {
public:
    Statement(CSqliteDB& db, const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Prepared (or kept as text on a connection that cannot prepare).
    bool ok() const { return m_ok; }
    const QString& errorText() const { return m_errorText; }
    const QString& sql() const { return m_sql; }
    CSqliteDB& db() const { return m_db; }
    sqlite3_stmt* handle() const { return m_stmt; }

    // Parameters are numbered from 1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, const db::SqlValue& value);
    // Binds values to parameters 1..n.
    Statement& bindAll(std::initializer_list<db::SqlValue> values);
    Statement& bindAll(const std::vector<db::SqlValue>& values);

    // SQLITE_ROW, SQLITE_DONE or the engine's error code (text in errorText()). On a connection that
    // cannot prepare, a query runs whole at its first step and its rows are then stepped through.
    int step();
    // Runs the statement to its end and resets it: 0 on success, otherwise the engine's code.
    int exec();
    void reset();

    int columnCount() const;
    int columnType(int column) const;
    std::int64_t columnInt64(int column) const;
    int columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;

    // The text with every bound value written in as a literal (for connections that cannot prepare).
    QString renderedSql() const;

private:
    bool bound(int rc);
    // On a connection that cannot prepare: whether the text gives rows, and the cell of the current row.
    bool givesRows() const;
    QString textCell(int column) const;

    CSqliteDB& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
    QString m_errorText;
    std::vector<db::SqlValue> m_values;
    // A query on a connection that cannot prepare: its whole result, and the row step() is on.
    std::unique_ptr<CSqliteDBRecordSet> m_rows;
    int m_row = -1;
};

// Runs one statement with bound values on db: 0 on success, otherwise the engine's code with the
// message in db.m_errorText.
int ExecuteBound(CSqliteDB& db, const QString& sql, std::initializer_list<db::SqlValue> values);

// BEGIN on construction; ROLLBACK when it goes without a successful commit().
class Transaction {
public:
    explicit Transaction(CSqliteDB& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // BEGIN succeeded.
    bool ok() const { return m_active; }
    // 0 on success; otherwise the code of COMMIT, and the transaction is rolled back.
    int commit();
    // 0 once the transaction is no longer open. A ROLLBACK that fails while the transaction stays open
    // returns the engine's code, keeps the guard active and puts the failure into errorText().
    int rollback();
    const QString& errorText() const { return m_errorText; }

private:
    CSqliteDB& m_db;
    bool m_active = false;
    QString m_errorText;
};
