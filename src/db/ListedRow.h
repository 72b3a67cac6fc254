#pragma once

#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CSqliteDB;

namespace db {

// A row a window listed by its rowid, with what identifies it besides the id as the window listed it.
struct ListedRow {
    std::int64_t rowid = 0;
    // Column and value as listed: the row is still the one listed while each column holds that value (as
    // text: an integer column's 7 is "7", NULL is the empty text).
    std::vector<std::pair<QString, QString>> identity;
    // How a message names the row ("Well W2 (2)").
    QString what;
};

// A listed row looked at again: still the one listed, deleted, or another row (or changed) under its id;
// text names the row and what another program did to it.
struct ListedRowState {
    enum class Kind { Same, Gone, Changed };
    Kind kind = Kind::Same;
    QString text;
    bool same() const { return kind == Kind::Same; }
};

// Looks at rows of one table a window listed, inside the caller's transaction, with one statement prepared
// once for every row of the same identity columns.
class ListedRowCheck {
public:
    ListedRowCheck(CSqliteDB& db, const QString& table, const QStringList& identityColumns);
    // Whether the row listed as row is still that row (each identity column holding its listed value), or
    // what another program did to it since it was listed (deleted it, or gave its id or its identity other
    // values); a failure with the statement and the engine's text.
    platform::Result<ListedRowState> look(const ListedRow& row);

private:
    Statement m_stored;
    QStringList m_columns;
};

// ListedRowCheck for one row.
platform::Result<ListedRowState> LookAtListedRow(CSqliteDB& db, const QString& table, const ListedRow& row);

// What a write over listed rows did.
struct ListedRowsOutcome {
    // The rowids written, in the order listed.
    std::vector<std::int64_t> done;
    // The rows left as stored (no longer the rows listed), never counted in done, and why.
    std::vector<std::int64_t> leftIds;
    std::vector<ListedRowState> left;
    // "statement\nengine text" of a failure: nothing was written.
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// Deletes each row of rows from table that is still the row listed, in one immediate transaction: for
// each, statements run in order with ?1 bound to its rowid (the rows that hang on it, then the row
// itself), after LookAtListedRow; a row that is no longer the one listed is left as stored and named.
// A failure rolls every row back.
ListedRowsOutcome DeleteListedRows(CSqliteDB& db, const QString& table, const std::vector<ListedRow>& rows,
                                   const QStringList& statements);

// The message after a write that left rows: intro and the rows' texts, one a line; empty when none was left.
QString ListedRowsLeftMessage(const QString& intro, const ListedRowsOutcome& outcome);

} // namespace db
