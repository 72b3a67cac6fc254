#pragma once

#include "db/Statement.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CSqliteDB;

namespace mapview {

// The statement as the person reads it in an error message: each '?' replaced by its value as a literal.
QString StatementText(const QString& sql, const std::vector<db::SqlValue>& values);

// The rows of one query with bound values, read one at a time (on a connection that only runs text, the
// statement takes them in turn from its whole result).
class QueryRows {
public:
    QueryRows(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values);
    ~QueryRows();
    QueryRows(const QueryRows&) = delete;
    QueryRows& operator=(const QueryRows&) = delete;

    // Moves to the next row: SQLITE_ROW, SQLITE_DONE, or the engine's code with the text in errorText().
    int next();
    // Runs the statement again from its first row with new values.
    void rebind(const std::vector<db::SqlValue>& values);

    // Cells of the current row, read as Statement reads them; NULL reads as null, 0 and "".
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;

    // "statement\nengine text" of the failure, the statement with its values written in.
    QString errorText() const;

private:
    Statement m_statement;
    std::vector<db::SqlValue> m_values;
    QString m_engineText;
};

} // namespace mapview
