/*
 * Saves an editor's values through stored.write, shows the person a message when the outcome has a
 * text, and answers whether the editor may close.
 */
#include "acquisition/AcquiredEdit.h"

#include "db/EditOutcomeText.h"
#include "db/RowEdit.h"
#include "platform/Ui.h"

namespace acquisition {

bool WriteAcquiredEdit(CSqliteDB& db, db::EditedRow& stored, const db::EditedRow::TypedValues& typed,
                       const QString& what, bool& deleted, const db::EditedRow::TypedValues& defaults) {
    const db::RowEditOutcome outcome = stored.write(db, typed, defaults);
    // A refusal says what the editor had already written itself.
    const QString refused =
        outcome.kind == db::RowEditOutcome::Kind::ChangedElsewhere
            ? db::ChangedSinceReadMessage(what, outcome, outcome.writers, stored.ownWrites())
            : db::EditOutcomeText(what, outcome);
    if (!refused.isEmpty()) platform::ui().messageBox(refused);
    // Checked before ok(): with the row gone there is nothing left to edit, so the editor may
    // close.
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        deleted = true;
        return true;
    }
    return outcome.ok();
}

} // namespace acquisition
