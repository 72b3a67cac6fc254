#pragma once

#include "db/RowEdit.h"

#include <QString>

#include <vector>

namespace db {

// What an editor tells the person when the write of an edited row was not made: the row was deleted
// (DeletedByAnotherUserMessage), another program changed it (ChangedByAnotherUserMessage) or the engine
// refused (its message); a row only the program itself changed or deleted since it was read
// (RowEditOutcome::writers) is said without blame. Empty when the write was made or nothing was changed. what names the row
// ("Project P-1").
QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome);

// The same; a write another program's change or the engine refused also lists notWritten, the person's
// values it did not store (NotWrittenText), so that the message keeps them. ownWrites are the columns the
// editor had already written itself (EditedRow::ownWrites): the message says they are stored.
QString EditOutcomeText(const QString& what, const RowEditOutcome& outcome,
                        const std::vector<ColumnEdit>& notWritten,
                        const std::vector<ColumnEdit>& ownWrites = {});

} // namespace db
