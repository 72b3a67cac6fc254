#pragma once

#include "db/Statement.h"
#include "platform/Result.h"

#include <QStringList>

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

// The ids other tables keep of a table's rows. Rows are deleted without their users (the reference check
// reports those; deletes of other programs and the country sub-database leave them too), and the engine
// hands a freed rowid out again, so a new row must not take an id that stored rows still point at: it
// would take over their references (an old uphole's layers, a deleted VSP's offset points).
namespace db {

// One column of another table that holds ids of a table's rows.
struct IdReference {
    QString table;
    QString column;
};

// The columns that refer to rows of table; empty for a table nobody refers to.
const std::vector<IdReference>& ReferencesTo(const QString& table);

// One index per referring column of the main layout ("CREATE INDEX IF NOT EXISTS table_column ON table
// (column)"): the highest id a column holds is then read from the index's last entry, and a new row's id
// costs no scan however many rows refer.
QStringList ReferenceIndexStatements();

// An id above the table's own ids and above every id the other tables hold for it: the id to insert a new
// row with (explicitly, as the engine would otherwise reuse a freed one). Call it inside the write
// transaction of the insert, so that nothing can come between.
platform::Result<std::int64_t> IdAboveReferences(CSqliteDB& db, const QString& table);

// Inserts one row of table, its columns given the values, with the id IdAboveReferences gives, both in one
// IMMEDIATE transaction. The new id, or the statement with its values and the engine's text.
platform::Result<std::int64_t> InsertAboveReferences(CSqliteDB& db, const QString& table,
                                                     const QStringList& columns,
                                                     const std::vector<SqlValue>& values);

// How many rows of the other tables refer to id of table.
platform::Result<std::int64_t> CountReferences(CSqliteDB& db, const QString& table, std::int64_t id);

} // namespace db
