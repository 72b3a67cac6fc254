#include "db/EditOutcomeText.h"

#include "db/EditedRow.h"

#include <QLatin1Char>

namespace db {

QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome) {
    switch (outcome.kind) {
    case RowEditOutcome::Kind::Unchanged:
    case RowEditOutcome::Kind::Written:
        return QString();
    case RowEditOutcome::Kind::Deleted:
        return DeletedByAnotherUserMessage(what);
    case RowEditOutcome::Kind::ChangedElsewhere:
        return ChangedByAnotherUserMessage(what, outcome);
    case RowEditOutcome::Kind::Failed:
        return outcome.message;
    }
    return QString();
}

QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome,
                        const std::vector<ColumnEdit>& notWritten, const std::vector<ColumnEdit>& ownWrites) {
    if (outcome.kind == RowEditOutcome::Kind::ChangedElsewhere)
        return ChangedByAnotherUserMessage(what, outcome, ownWrites) + QLatin1Char('\n') +
               NotWrittenText(notWritten);
    const QString text = EditOutcomeText(what, outcome);
    if (outcome.kind == RowEditOutcome::Kind::Failed) return text + QLatin1Char('\n') + NotWrittenText(notWritten);
    return text;
}

} // namespace db
