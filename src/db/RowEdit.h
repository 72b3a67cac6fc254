#pragma once

#include "db/ColumnAffinity.h"
#include "db/ListedRow.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace db {

// One column an editor changed: the value the editor was filled with (as stored, read from the file when
// the editor opened, or as the editor itself wrote it since) and the value the person gave it; the column
// turns both into what it stores before they are compared or written. A fill is a value the editor put
// in for a field stored empty (a country's first projection), not one the person gave: it is written only
// where the file still holds nothing in that column, and another program's value there stays, unnamed.
struct ColumnEdit {
    QString column;
    SqlValue before;
    SqlValue after;
    bool fill = false;
};

// Whether value is what the editors call an empty field: NULL or an empty text.
bool IsEmptyValue(const SqlValue& value);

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
    // The columns whose value changed, before and after as the columns store them: what was written
    // (Written), or would have been.
    std::vector<ColumnEdit> changed;
    // The fills left out because the file already held a value there (another program's), with that value:
    // the row keeps it, and nothing is refused for it.
    QStringList keptColumns;
    std::vector<SqlValue> keptValues;
    // Who wrote the file since the editor read the row (Deleted, ChangedElsewhere): another program unless
    // the editor knows when it read it (EditedRow); the program itself or nobody is blamed on nobody.
    WritesSince writers = WritesSince::Other;
    bool ok() const { return kind == Kind::Written || kind == Kind::Unchanged; }
};

// text as a text control (one line or several) gives it back once it has shown it: CR LF and CR as LF,
// the line and paragraph separators (U+2028, U+2029) as LF, and the no-break space (U+00A0) as a blank.
// The person cannot see the difference, so a text given back this way is the text shown, unchanged.
QString AsTextControlGivesBack(QString text);

// The edits among edits whose value changed once each column's affinity (in the order of edits) has made
// before and after what the column stores: '2' and 2 are one value in an INTEGER column, '02' and '2'
// two in a TEXT column, NULL and '' two everywhere. A text given as a text control gives back the text
// it was filled with (AsTextControlGivesBack) is unchanged. The edits come back in that stored form.
std::vector<ColumnEdit> ChangedColumns(const std::vector<ColumnEdit>& edits,
                                       const std::vector<Affinity>& affinities);

// Makes the edit of column in edits a fill of value: a field read empty that the person left as it was
// read takes the default the editor showed for it, and WriteRowEdit stores it only where the file still
// holds nothing there. An edit the person made, a field read with a value, or an empty value stays as it is.
void AddFill(std::vector<ColumnEdit>& edits, const QString& column, const SqlValue& value);

// Writes the columns of edits whose value changed, and only those, to the row of rowid in table, in one
// transaction that first checks that the row is still there and that each changed column still holds
// the value the editor was filled with (or already the one given). Values are compared and written as the
// file's columns store them (ChangedColumns). A column the person did not change is never written, so what
// another program stored there stays. A fill is written only where the column is still empty; where it
// is not, the fill is left out (keptColumns) and the rest is written. Nothing is written unless every
// check holds. Table and column names
// come from the program's schema; they are quoted. Inside a transaction the caller already holds, pass
// ownTransaction false.
RowEditOutcome WriteRowEdit(CSqliteDB& db, const QString& table, std::int64_t rowid,
                            const std::vector<ColumnEdit>& edits, bool ownTransaction = true);
// The same for a row read at readAt (MarkListing before the read): a row found deleted or changed names who
// wrote the file since (RowEditOutcome::writers).
RowEditOutcome WriteRowEdit(CSqliteDB& db, const QString& table, std::int64_t rowid,
                            const std::vector<ColumnEdit>& edits, const ListingMark& readAt,
                            bool ownTransaction = true);

// "%1 was deleted by another user; the list is refreshed": what a write to a row that another program
// deleted says. what names the row ("Well W-1").
QString DeletedByAnotherUserMessage(const QString& what);
// "%1 was deleted since it was listed; the list is refreshed": the same where no other connection wrote the
// file since the listing (the program itself deleted it, from another window).
QString DeletedSinceListedMessage(const QString& what);

// "%1 was deleted since it was read; the list is refreshed": the same where only the program itself wrote
// the file since the editor read the row.
QString DeletedSinceReadMessage(const QString& what);

// DeletedByAnotherUserMessage where another program wrote the file since listedAt, the list's mark, else
// DeletedSinceListedMessage: a row the program itself deleted from another window is said without blame.
QString DeletedSinceListingMessage(CSqliteDB& db, const ListingMark& listedAt, const QString& what);

// DeletedByAnotherUserMessage where another program wrote the file since readAt, the mark taken before the
// row was read, else DeletedSinceReadMessage.
QString DeletedSinceReadMessage(CSqliteDB& db, const ListingMark& readAt, const QString& what);

// "Another user changed %1 since it was read: ...; nothing was written." with each column and the value
// the file now holds. When the editor had already written some columns itself (ownWrites: a picker that
// writes at once), the message says that those are stored and only the rest was not written.
QString ChangedByAnotherUserMessage(const QString& what, const RowEditOutcome& outcome,
                                    const std::vector<ColumnEdit>& ownWrites = {});
// "%1 changed since it was read: ...": the same where only the program itself wrote the file since the
// editor read the row (another of its windows).
QString ChangedSinceReadMessage(const QString& what, const RowEditOutcome& outcome,
                                const std::vector<ColumnEdit>& ownWrites = {});
// ChangedByAnotherUserMessage or ChangedSinceReadMessage, by who wrote the file since the row was read
// (RowEditOutcome::writers).
QString ChangedSinceReadMessage(const QString& what, const RowEditOutcome& outcome, WritesSince writers,
                                const std::vector<ColumnEdit>& ownWrites = {});

// A statement's text with the values it had bound, for a failure's message: "sql\n(values: 1, 'x')".
// Never NULL in place of a value that was bound.
QString StatementWithValues(const QString& sql, const std::vector<SqlValue>& values);

} // namespace db
