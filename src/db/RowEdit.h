#pragma once

#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace db {

// One column an editor changed: the value the editor was filled with (as stored, read from the file when
// the editor opened) and the value the person gave it, both in the stored form.
struct ColumnEdit {
    QString column;
    SqlValue before;
    SqlValue after;
};

// What writing an edited row did.
struct RowEditOutcome {
    enum class Kind {
        Unchanged,        // the person changed nothing: nothing was written
        Written,          // the changed columns were written
        Deleted,          // the row is no longer in the file: nothing was written
        ChangedElsewhere, // another program changed a column the person changed too: nothing was written
        Failed,           // the engine refused: nothing was written (message holds its text)
    };
    Kind kind = Kind::Failed;
    // The columns another program changed meanwhile (ChangedElsewhere), with their stored values.
    QStringList otherColumns;
    std::vector<SqlValue> otherValues;
    // The engine's message with the refused statement and its bound values (Failed).
    QString message;
    bool ok() const { return kind == Kind::Written || kind == Kind::Unchanged; }
};

// The edits among edits whose value changed (before and after differ).
std::vector<ColumnEdit> ChangedColumns(const std::vector<ColumnEdit>& edits);

// Writes the columns of edits whose value changed, and only those, to the row of rowid in table, in one
// transaction that first checks that the row is still there and that each changed column still holds
// the value the editor was filled with. A column the person did not change is never written, so what
// another program stored there stays. Nothing is written unless every check holds. Table and column names
// come from the program's schema; they are quoted. Inside a transaction the caller already holds, pass
// ownTransaction false.
RowEditOutcome WriteRowEdit(CSqliteDB& db, const QString& table, std::int64_t rowid,
                            const std::vector<ColumnEdit>& edits, bool ownTransaction = true);

// "%1 was deleted by another user; the list is refreshed": what a write to a row that another program
// deleted says. what names the row ("Well W-1").
QString DeletedByAnotherUserMessage(const QString& what);

// "Another user changed %1 of %2 since it was read: ...; nothing was written." with each column and the
// value the file now holds.
QString ChangedByAnotherUserMessage(const QString& what, const RowEditOutcome& outcome);

// A statement's text with the values it had bound, for a failure's message: "sql\n(values: 1, 'x')".
// Never NULL in place of a value that was bound.
QString StatementWithValues(const QString& sql, const std::vector<SqlValue>& values);

} // namespace db
