#pragma once

#include "db/ListedRow.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CSqliteDB;

namespace reference {

// What deleting a reference row (a projection system, client or country) found inside its transaction.
struct ReferenceDeleteResult {
    enum class Outcome {
        Deleted,
        // The rows referring to it are no longer what the person was told: nothing is deleted, and counts
        // holds the figures stored now, to ask again with.
        Recounted,
        // Another program deleted the row itself: nothing is deleted.
        Gone,
        Failed
    };
    Outcome outcome = Outcome::Failed;
    QString message;
    std::vector<std::int64_t> counts;
};

// The figures a delete's question states (how many rows refer to the row), counted again inside the delete.
using ReferenceCounts = std::function<platform::Result<std::vector<std::int64_t>>()>;

// The one figure of a delete whose question counts the rows of every table that refers to table's row
// rowid (db::CountReferences).
ReferenceCounts RowsReferringTo(CSqliteDB& db, const QString& table, std::int64_t rowid);

// A write that depends on rows a window listed or compared looks at those rows again inside its
// transaction: a row another program added, changed or deleted since is never doubled, overwritten,
// orphaned or counted as done. The write skips it and says so, refuses naming it, or asks again with what
// is stored now. For a delete, that means counting its references again inside the delete.
//
// Runs statements (each binding rowid once; the last deletes the row itself) in one immediate
// transaction, after counting again: when the counts differ from asked, nothing is deleted.
ReferenceDeleteResult DeleteCountedReference(CSqliteDB& db, const ReferenceCounts& counts,
                                             const std::vector<std::int64_t>& asked,
                                             const QStringList& statements, std::int64_t rowid);
// The same for a row a window listed: inside the transaction and before the count, the row under listed's
// id in table must still be the one listed (db::ListedRowCheck); a row deleted since, or another row that
// took its id, is Gone with the look's text in message, and nothing is deleted.
ReferenceDeleteResult DeleteCountedReference(CSqliteDB& db, const ReferenceCounts& counts,
                                             const std::vector<std::int64_t>& asked,
                                             const QStringList& statements, const QString& table,
                                             const db::ListedRow& listed);

// What the question says first when it is asked again because the references changed meanwhile: another
// program's change, or (ReferencesChangedSinceText) one the program itself made from another window.
QString ReferencesChangedText();
QString ReferencesChangedSinceText();

// How a delete the person was asked about ended.
enum class AskedDelete { Deleted, Declined, Gone, Failed };

// The question of a delete, with the counts stored now and, when asked again, the text that says why
// (ReferencesChangedText), else empty: the statements to run for the answers given (see
// DeleteCountedReference), or nothing where the person declined.
using ReferenceQuestion = std::function<std::optional<QStringList>(const std::vector<std::int64_t>& counts,
                                                                   const QString& changed)>;

// Counts, asks and deletes the reference row rowid, asking again with the counts stored now for as long
// as another program changes them between the question and the delete. Every failure, and goneText where
// another program deleted the row itself, is told through tell.
AskedDelete AskAndDeleteReference(CSqliteDB& db, const ReferenceCounts& counts, const ReferenceQuestion& ask,
                                  std::int64_t rowid, const QString& goneText,
                                  const std::function<void(const QString&)>& tell);
// The same for the row a window listed as listed in table: the delete looks at the row first, and a row
// another program deleted or replaced under its id is left, said (goneText where it is gone, what the look
// found where another row holds its id) and Gone.
AskedDelete AskAndDeleteReference(CSqliteDB& db, const ReferenceCounts& counts, const ReferenceQuestion& ask,
                                  const QString& table, const db::ListedRow& listed, const QString& goneText,
                                  const std::function<void(const QString&)>& tell);

} // namespace reference
