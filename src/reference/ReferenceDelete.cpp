/*
 * Deletes a row that others may refer to, provided the reference counts are still those the person
 * was asked about. askAndDelete reads the counts, puts the question through the ask callback and
 * hands the returned statements to deleteCounted, which counts again inside a write transaction
 * and either commits or leaves with another outcome. Differing counts go round the loop as the
 * figures of the next question. The public overloads pass either a listed row to look at first or
 * a null pointer.
 */
#include "reference/ReferenceDelete.h"

#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

namespace reference {

namespace {

// The delete of rowid after the count; with table set, after a look at the listed row first.
ReferenceDeleteResult deleteCounted(CSqliteDB& db, const ReferenceCounts& counts,
                                    const std::vector<std::int64_t>& asked, const QStringList& statements,
                                    std::int64_t rowid, const QString& table, const db::ListedRow* listed) {
    // The outcome starts as Failed, so the early returns that set only message report a failure.
    // Returns before commit rely on the transaction's end to drop what the statements did.
    ReferenceDeleteResult result;
    // Immediate: no other program can store a row referring to it between the count and the delete.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) {
        result.message = QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
        return result;
    }
    if (listed) {
        // A row stored since under the listed id is another row: its references were never asked about.
        const platform::Result<db::ListedRowState> state = db::LookAtListedRow(db, table, *listed);
        if (!state) {
            result.message = state.message();
            return result;
        }
        if (!state->stillChosen()) {
            result.outcome = ReferenceDeleteResult::Outcome::Gone;
            // The look names who did it; the caller's text blames another user for a row gone.
            if (state->kind == db::ListedRowState::Kind::Changed || state->own) result.message = state->text;
            return result;
        }
    }
    const platform::Result<std::vector<std::int64_t>> now = counts();
    if (!now) {
        result.message = now.message();
        return result;
    }
    // The vectors are compared figure by figure, not by total: {3, 0} asked and {0, 3} now is a
    // recount.
    if (*now != asked) {
        result.outcome = ReferenceDeleteResult::Outcome::Recounted;
        result.counts = *now;
        return result;
    }
    for (qsizetype i = 0; i < statements.size(); ++i) {
        Statement statement(db, statements[i]);
        if (statement.ok()) statement.bindAll({rowid});
        if (!statement.ok() || statement.exec() != 0) {
            result.message = QStringLiteral("%1\n%2").arg(statements[i], statement.errorText());
            return result;
        }
        // Only the last statement, the row's own delete, has to change something; earlier ones may
        // match no rows. Zero changes here means the row itself is no longer there, and the return
        // skips the commit.
        if (i + 1 == statements.size() && db.Changes() == 0) {
            result.outcome = ReferenceDeleteResult::Outcome::Gone;
            return result;
        }
    }
    if (transaction.commit() != 0) {
        result.message = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
        return result;
    }
    result.outcome = ReferenceDeleteResult::Outcome::Deleted;
    return result;
}

AskedDelete askAndDelete(CSqliteDB& db, const ReferenceCounts& counts, const ReferenceQuestion& ask,
                         std::int64_t rowid, const QString& table, const db::ListedRow* listed,
                         const QString& goneText, const std::function<void(const QString&)>& tell) {
    // The counts the question states are read after this mark: a recount that differs names another program
    // only where another connection wrote the file since.
    db::ListingMark askedAt = db::MarkListing(db);
    platform::Result<std::vector<std::int64_t>> asked = counts();
    QString changed;
    for (;;) {
        // Only the first count can end here: a recount that failed comes back as Failed, and
        // Recounted puts a plain vector into asked.
        if (!asked) {
            tell(asked.message());
            return AskedDelete::Failed;
        }
        const std::optional<QStringList> statements = ask(*asked, changed);
        if (!statements) return AskedDelete::Declined;
        // Marked before deleteCounted counts again. If that recount becomes the next question's
        // figures, this becomes their askedAt, and a write between mark and count is still noticed
        // as later than the mark.
        const db::ListingMark recountedAt = db::MarkListing(db);
        const ReferenceDeleteResult deleted =
            deleteCounted(db, counts, *asked, *statements, rowid, table, listed);
        switch (deleted.outcome) {
        case ReferenceDeleteResult::Outcome::Deleted:
            return AskedDelete::Deleted;
        case ReferenceDeleteResult::Outcome::Recounted:
            // With {2} asked and {3} stored, the next question states 3, and the delete then goes
            // through only if 3 is counted again.
            asked = deleted.counts;
            // Needs the mark of the question just answered, so askedAt may move on only after this
            // call.
            changed = db::SaidSince(db, askedAt, ReferencesChangedText(), ReferencesChangedSinceText());
            askedAt = recountedAt;
            continue;
        case ReferenceDeleteResult::Outcome::Gone:
            // The message is filled where the look found another row under the id or this
            // connection's own change; otherwise the caller's goneText is told.
            tell(deleted.message.isEmpty() ? goneText : deleted.message);
            return AskedDelete::Gone;
        case ReferenceDeleteResult::Outcome::Failed:
            tell(deleted.message);
            return AskedDelete::Failed;
        }
    }
}

} // namespace

ReferenceDeleteResult DeleteCountedReference(CSqliteDB& db, const ReferenceCounts& counts,
                                             const std::vector<std::int64_t>& asked,
                                             const QStringList& statements, std::int64_t rowid) {
    // The null listed row skips the look, so the empty table name is never used.
    return deleteCounted(db, counts, asked, statements, rowid, QString(), nullptr);
}

ReferenceDeleteResult DeleteCountedReference(CSqliteDB& db, const ReferenceCounts& counts,
                                             const std::vector<std::int64_t>& asked,
                                             const QStringList& statements, const QString& table,
                                             const db::ListedRow& listed) {
    return deleteCounted(db, counts, asked, statements, listed.rowid, table, &listed);
}

QString ReferencesChangedText() {
    return QStringLiteral("Another program changed the rows that refer to it since the question: nothing is "
                          "deleted yet.\n");
}

QString ReferencesChangedSinceText() {
    return QStringLiteral("The rows that refer to it changed since the question: nothing is deleted yet.\n");
}

AskedDelete AskAndDeleteReference(CSqliteDB& db, const ReferenceCounts& counts, const ReferenceQuestion& ask,
                                  std::int64_t rowid, const QString& goneText,
                                  const std::function<void(const QString&)>& tell) {
    return askAndDelete(db, counts, ask, rowid, QString(), nullptr, goneText, tell);
}

AskedDelete AskAndDeleteReference(CSqliteDB& db, const ReferenceCounts& counts, const ReferenceQuestion& ask,
                                  const QString& table, const db::ListedRow& listed, const QString& goneText,
                                  const std::function<void(const QString&)>& tell) {
    return askAndDelete(db, counts, ask, listed.rowid, table, &listed, goneText, tell);
}

ReferenceCounts RowsReferringTo(CSqliteDB& db, const QString& table, std::int64_t rowid) {
    // Holds db by reference and must not outlive it; table and rowid are copies. Each call counts
    // afresh, so one function serves both the question and the recount.
    return [&db, table, rowid]() -> platform::Result<std::vector<std::int64_t>> {
        const platform::Result<std::int64_t> users = db::CountReferences(db, table, rowid);
        if (!users) return platform::Result<std::vector<std::int64_t>>::failure(users.message());
        return std::vector<std::int64_t>{users.value()};
    };
}

} // namespace reference
