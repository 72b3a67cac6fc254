#pragma once

#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;
class CSqliteDBRecordSet;

namespace controls {

// Why the names a picker was given cannot go into a statement: the engine's own wording for a table or
// column the open database does not have, or for a closed connection. Empty when all of them are plain
// names of the database's tables and columns ("rowid" is every table's).
// Whether name is a plain SQL name (a letter or underscore, then letters, digits and underscores): table
// and column names reach a statement only so.
bool IsPlainName(const QString& name);

QString CheckTableColumns(CSqliteDB& db, const QString& table, const QStringList& columns);

// Runs sql with values bound into set, after CheckTableColumns(table, columns). Empty on success,
// otherwise the engine's message.
QString QueryPicker(CSqliteDB& db, CSqliteDBRecordSet& set, const QString& sql, const QString& table,
                    const QStringList& columns, const std::vector<db::SqlValue>& values = {});

// The statement as the person reads it in an error box: the bound values written in as literals.
QString ReadableSql(const QString& sql, const std::vector<db::SqlValue>& values);

} // namespace controls
