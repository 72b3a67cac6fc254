/*
 * Turns the result of writing an edited row into a message box and a yes or no. WriteEditedRow
 * pairs each editor field with the value read at opening, passes the pairs to db::WriteRowEdit and
 * lets SayEditOutcome report the result. It may end the editor itself with Cancel, so a caller
 * that gets false must return without calling done again.
 */
#include "reference/EditOutcome.h"

#include "db/ListedRow.h"
#include "platform/Ui.h"
#include "reference/StoredRow.h"

#include <QDialog>

namespace reference {

bool SayEditOutcome(const db::RowEditOutcome& outcome, const QString& what, const QStringList& given) {
    using Kind = db::RowEditOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Written:
    case Kind::Unchanged:
        return true;
    case Kind::Deleted:
        platform::ui().messageBox(db::SaidBy(outcome.writers, db::DeletedByAnotherUserMessage(what),
                                             db::DeletedSinceReadMessage(what)));
        return false;
    case Kind::ChangedElsewhere:
        platform::ui().messageBox(db::SaidBy(outcome.writers, db::ChangedByAnotherUserMessage(what, outcome),
                                             db::ChangedSinceReadMessage(what, outcome)));
        return false;
    case Kind::Failed:
        platform::ui().messageBox(NotWrittenMessage(outcome.message, given));
        return false;
    }
    // Reached only by a kind that no case above handles; it counts as not written.
    return false;
}

bool WriteEditedRow(CSqliteDB& db, QDialog& editor, const StoredRow& stored, const QString& table,
                    const QString& rowid, const QString& what, const std::vector<EditedField>& fields) {
    if (!stored.found) {
        // The row was gone, or could not be read, when the editor opened.
        platform::ui().messageBox(NotReadMessage(stored, what));
        editor.done(platform::IDCANCEL);
        return false;
    }
    std::vector<db::ColumnEdit> edits;
    QStringList given;
    // Fields and stored values match by position, so both must list the columns in the same order.
    // The loop stops at the shorter list.
    for (std::size_t i = 0; i < fields.size() && i < stored.values.size(); ++i) {
        const EditedField& f = fields[i];
        edits.push_back({f.column, stored.values[i], EditedValue(f.shown, f.now, stored.values[i], f.now)});
        given << db::literal(f.now);
    }
    const db::RowEditOutcome outcome = db::WriteRowEdit(db, table, rowid.toLongLong(), edits, stored.readAt);
    if (SayEditOutcome(outcome, what, given)) return true;
    if (outcome.kind != db::RowEditOutcome::Kind::Failed) editor.done(platform::IDCANCEL);
    return false;
}

} // namespace reference
