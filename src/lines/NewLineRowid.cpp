/*
 * Leaves the choice to db::IdAboveReferences, given the table name "lines".
 */
#include "lines/NewLineRowid.h"

#include "db/ReferenceIds.h"

#include <QString>

namespace lines {

platform::Result<std::int64_t> newLineRowid(CSqliteDB& db) {
    return db::IdAboveReferences(db, QStringLiteral("lines"));
}

} // namespace lines
