#pragma once

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <QString>
#include <QStringView>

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

    // Cells of the current row. On a connection that cannot prepare, the result keeps each cell as the
    // engine's text, NULL apart: a cell reads as the type its column has in the result's first row when
    // its text is exactly how the engine writes a value of that type, otherwise as TEXT (never guessed
    // from the text alone), and the numbers read from the text as the engine reads numbers from text.
    int columnCount() const;
    int columnType(int column) const {
        return m_stmt ? m_db.Api()->column_type(m_stmt, column) : remoteType(column);
    }
    std::int64_t columnInt64(int column) const {
        return m_stmt ? m_db.Api()->column_int64(m_stmt, column) : remoteInt64(column);
    }
    int columnInt(int column) const {
        return m_stmt ? m_db.Api()->column_int(m_stmt, column) : int(remoteInt64(column));
    }
    double columnDouble(int column) const {
        return m_stmt ? m_db.Api()->column_double(m_stmt, column) : remoteDouble(column);
    }
    QString columnText(int column) const;
    // The cell as the engine holds it: an integer, a real, a text or NULL, so that a value read is
    // written back or compared exactly.
    db::SqlValue columnValue(int column) const;
    // The cell as text without a copy, valid until the next step or reset (a null view for NULL).
    QStringView columnTextView(int column) const {
        if (!m_stmt) return remoteText(column);
        const auto* text = static_cast<const char16_t*>(m_db.Api()->column_text16(m_stmt, column));
        if (!text) return QStringView();
        return QStringView(text, m_db.Api()->column_bytes16(m_stmt, column) / 2);
    }

    // The text with every bound value written in as a literal (for connections that cannot prepare).
    QString renderedSql() const;

private:
    bool bound(int rc);
    // On a connection that cannot prepare: whether the text gives rows, and the cell of the current row.
    bool givesRows() const;
    bool onRow(int column) const;
    QStringView remoteText(int column) const;
    int remoteType(int column) const;
    std::int64_t remoteInt64(int column) const;
    double remoteDouble(int column) const;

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
    // Immediate (every write): the write lock on every file of the connection is taken at BEGIN, waiting
    // for another program's write to end, so that what is read inside is what the write changes. The engine
    // never waits for a connection that read first and then asks for the write lock: a write begun
    // deferred would be refused at once by another program's short write. Read: a snapshot for reading
    // only, which takes no write lock (and may run on a file this user cannot write). Exclusive: no other
    // program may even read until the end.
    enum class Begin { Read, Immediate, Exclusive };
    explicit Transaction(CSqliteDB& db, Begin begin = Begin::Immediate);
    // The statement that begins a transaction of the kind: every BEGIN the program runs is one of these.
    static QString beginSql(Begin begin);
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
