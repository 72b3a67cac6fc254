#pragma once

#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace reference {

// Some columns of one row as the file holds them, read when an editor opens: the editor shows these,
// and writes back only what the person changed of them.
struct StoredRow {
    // The read ran; false with the statement and the engine's text in error.
    bool read = false;
    // The row is there; false when another program deleted it.
    bool found = false;
    QString error;
    std::vector<db::SqlValue> values;
    // When it was read (taken just before the read): a write that finds the row deleted or changed since
    // names who did it.
    db::ListingMark readAt;

    // A value as an editor's box shows it (NULL as empty).
    QString text(int column) const;
};

// Reads columns of the row of rowid in table (names from the program's schema).
StoredRow ReadStoredRow(CSqliteDB& db, const QString& table, std::int64_t rowid, const QStringList& columns);

// What an editor says when the row it opens on is not there to edit: that another user deleted it (what
// names the row), or the statement and the engine's text when it could not be read.
QString NotReadMessage(const StoredRow& stored, const QString& what);
// The same for a row a window listed at listedAt: another user is named only where another connection wrote
// the file since; a row the program itself deleted from another window is said without blame.
QString NotReadMessage(CSqliteDB& db, const db::ListingMark& listedAt, const StoredRow& stored,
                       const QString& what);

// The value an edit writes for a field: the stored value when the field still holds the text the editor
// showed at opening (the person did not change it, so another program's value or a stored precision the
// box cannot show stays), else given.
db::SqlValue EditedValue(const QString& shown, const QString& now, const db::SqlValue& stored,
                         const db::SqlValue& given);

// An id chosen in an editor, in the stored form: an integer, or the text itself when it is none (empty).
db::SqlValue IdValue(const QString& text);

// What a refused write says: the engine's text, then the values the person gave, which were not written
// and are to be given again.
QString NotWrittenMessage(const QString& engineText, const QStringList& given);

} // namespace reference
