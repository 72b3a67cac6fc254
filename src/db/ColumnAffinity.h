#pragma once

#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class CSqliteDB;

namespace db {

// The kind of value a column turns what it is given into, as the engine decides it from the column's
// declared type.
enum class Affinity { Text, Numeric, Integer, Real, Blob };

// The engine's text of a stored value; NULL gives an empty text.
QString StoredText(const SqlValue& value);

// The affinity of a column declared with this type ("INT", "TEXT", "REAL", "" ...).
Affinity AffinityOf(QStringView declaredType);

// value as a column of that affinity stores it: a numeric text in a number column is the number (the
// text '2' in an INTEGER column is 2, '2.0' too), a number in a TEXT column is its text; NULL stays NULL
// and an empty text stays an empty text.
SqlValue StoredAs(const SqlValue& value, Affinity affinity);

// The affinities of columns of table, read from the file's own schema. A column the table does not
// declare keeps what it is given (Blob).
platform::Result<std::vector<Affinity>> ColumnAffinities(CSqliteDB& db, const QString& table,
                                                         const QStringList& columns);

} // namespace db
