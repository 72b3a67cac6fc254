/*
 * Turns the outcome of a row write into the message for the person; the longer overload builds the
 * texts that list unstored values itself and leaves the remaining outcomes to the shorter one.
 */
#include "db/EditOutcomeText.h"

#include "db/EditedRow.h"
#include "db/ListedRow.h"

#include <QLatin1Char>

namespace db {

QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome) {
    switch (outcome.kind) {
    case RowEditOutcome::Kind::Unchanged:
    case RowEditOutcome::Kind::Written:
        return QString();
    case RowEditOutcome::Kind::Deleted:
        return SaidBy(outcome.writers, DeletedByAnotherUserMessage(what), DeletedSinceReadMessage(what));
    case RowEditOutcome::Kind::ChangedElsewhere:
        return SaidBy(outcome.writers, ChangedByAnotherUserMessage(what, outcome),
                      ChangedSinceReadMessage(what, outcome));
    case RowEditOutcome::Kind::Failed:
        return outcome.message + QLatin1Char('\n') + NotWrittenText(what, outcome.changed);
    }
    return QString();
}

QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome,
                        const std::vector<ColumnEdit>& notWritten, const std::vector<ColumnEdit>& ownWrites) {
    // The values the caller lists, else the columns the write itself was refused for.
    const std::vector<ColumnEdit>& values = notWritten.empty() ? outcome.changed : notWritten;
    // Handled before the delegation below, since the shorter overload lists no values for this
    // kind and cannot pass on ownWrites.
    if (outcome.kind == RowEditOutcome::Kind::ChangedElsewhere)
        return SaidBy(outcome.writers, ChangedByAnotherUserMessage(what, outcome, ownWrites),
                      ChangedSinceReadMessage(what, outcome, ownWrites)) +
               QLatin1Char('\n') + NotWrittenText(what, values);
    if (outcome.kind == RowEditOutcome::Kind::Failed)
        return outcome.message + QLatin1Char('\n') + NotWrittenText(what, values);
    // A deleted row gets its message here, without notWritten or ownWrites; Written and Unchanged
    // give an empty text.
    return EditOutcomeText(what, outcome);
}

} // namespace db
