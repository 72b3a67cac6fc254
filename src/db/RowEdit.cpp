/*
 * Writes a person's edits of one row without overwriting what somebody else stored in the
 * meantime. Each ColumnEdit carries the value read and the value wanted; ChangedColumns drops
 * those that make no difference, and WriteRowEdit compares the rest with the file before it runs
 * one UPDATE. The result is a RowEditOutcome, whose kind says what happened and whose lists name
 * the columns concerned. The message functions turn that outcome into text. AddFill puts the
 * editor's own values into the edits and has to run before the write.
 */
#include "db/RowEdit.h"

#include "db/ListedRow.h"
#include "db/SqliteDB.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace db {

namespace {

// Values of the same type compare directly, so two NULLs are equal. Across types only numbers can
// match: 5 equals 5.0, but the text "5" does not equal the number 5, and NULL does not equal an
// empty text.
bool sameValue(const SqlValue& a, const SqlValue& b) {
    if (a.index() == b.index()) return a == b;
    // An integer and a real of the same value are one value to the engine.
    const auto number = [](const SqlValue& v, double& out) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            out = double(*i);
            return true;
        }
        if (const auto* d = std::get_if<double>(&v)) {
            out = *d;
            return true;
        }
        return false;
    };
    double x = 0, y = 0;
    return number(a, x) && number(b, y) && x == y;
}

// after is before as a text control gives it back: nothing the person could see has changed.
bool sameAsShown(const SqlValue& before, const SqlValue& after) {
    // Only before is converted, so the direction matters. A stored "a\r\nb" that comes back as
    // "a\nb" is unchanged, while "a\nb" turned into "a\r\nb" is an edit.
    const auto* shown = std::get_if<QString>(&before);
    const auto* given = std::get_if<QString>(&after);
    return shown && given && *given == AsTextControlGivesBack(*shown);
}

// A refusal keeps the columns it did not write, so that the message can name them.
RowEditOutcome failed(const QString& text, std::vector<ColumnEdit> notWritten = {}) {
    RowEditOutcome outcome;
    outcome.kind = RowEditOutcome::Kind::Failed;
    outcome.message = text;
    outcome.changed = std::move(notWritten);
    return outcome;
}

} // namespace

// Empty means NULL or a text of length zero. A zero or a text of blanks is a value, and a fill
// does not replace it.
bool IsEmptyValue(const SqlValue& value) {
    if (std::holds_alternative<std::nullptr_t>(value)) return true;
    const auto* text = std::get_if<QString>(&value);
    return text && text->isEmpty();
}

QString AsTextControlGivesBack(QString text) {
    // The pair has to go first: were the single \r replaced before it, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

std::vector<ColumnEdit> ChangedColumns(const std::vector<ColumnEdit>& edits,
                                       const std::vector<Affinity>& affinities) {
    std::vector<ColumnEdit> changed;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // affinities runs parallel to edits. A column without an entry counts as Blob, the
        // affinity under which the engine converts nothing.
        const Affinity affinity = i < affinities.size() ? affinities[i] : Affinity::Blob;
        ColumnEdit stored{edits[i].column, StoredAs(edits[i].before, affinity),
                          StoredAs(edits[i].after, affinity), edits[i].fill};
        // Both sides are compared in the form the column stores, so a number typed as text into a
        // numeric column is no change when it stands for the same number. The edits returned keep
        // that form, which WriteRowEdit needs to compare them with values read from the file.
        if (!sameValue(stored.before, stored.after) && !sameAsShown(stored.before, stored.after))
            changed.push_back(std::move(stored));
    }
    return changed;
}

void AddFill(std::vector<ColumnEdit>& edits, const QString& column, const SqlValue& value) {
    if (IsEmptyValue(value)) return;
    for (ColumnEdit& e : edits) {
        if (e.column != column) continue;
        // A fill only takes a field that was empty when read and that the person left alone. NULL
        // changed to an empty text already counts as touched and stays as given. A column missing
        // from edits is not added.
        if (!IsEmptyValue(e.before) || !sameValue(e.before, e.after)) return;
        e.after = value;
        e.fill = true;
        return;
    }
}

RowEditOutcome WriteRowEdit(CSqliteDB& db, const QString& table, std::int64_t rowid,
                            const std::vector<ColumnEdit>& edits, bool ownTransaction) {
    RowEditOutcome outcome;
    outcome.kind = RowEditOutcome::Kind::Unchanged;
    // Values given exactly as they were read need no look at the schema.
    bool given = false;
    for (const ColumnEdit& e : edits)
        given = given || !sameValue(e.before, e.after);
    if (!given) return outcome;
    QStringList names;
    for (const ColumnEdit& e : edits)
        names << e.column;
    const platform::Result<std::vector<Affinity>> affinities = ColumnAffinities(db, table, names);
    if (!affinities) return failed(affinities.message(), edits);
    std::vector<ColumnEdit> changed = ChangedColumns(edits, *affinities);
    outcome.changed = changed;
    if (changed.empty()) return outcome;
    // Declared before the statements below, so on each return they are destroyed before the
    // transaction is. With ownTransaction false the caller has to hold a transaction if the check
    // and the UPDATE are to see the same state.
    std::unique_ptr<Transaction> transaction;
    if (ownTransaction) {
        // IMMEDIATE: the checks and the write see one state of the file, and two programs never wait on
        // each other's read locks.
        transaction = std::make_unique<Transaction>(db, Transaction::Begin::Immediate);
        if (!transaction->ok())
            return failed(QStringLiteral("BEGIN IMMEDIATE\n%1").arg(transaction->errorText()), changed);
    }
    // The SELECT lists the columns in the order of changed, so result column i belongs to
    // changed[i].
    QStringList columns;
    for (const ColumnEdit& e : changed)
        columns << quoteIdentifier(e.column);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                               .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table));
    Statement read(db, select);
    if (!read.ok()) return failed(read.sql() + QLatin1Char('\n') + read.errorText(), changed);
    read.bindAll({rowid});
    const int rc = read.step();
    // No row has this rowid any more. The outcome still lists the edits that were not written.
    if (rc == SQLITE_DONE) {
        outcome.kind = RowEditOutcome::Kind::Deleted;
        return outcome;
    }
    if (rc != SQLITE_ROW)
        return failed(StatementWithValues(select, {rowid}) + QLatin1Char('\n') + read.errorText(), changed);
    std::vector<ColumnEdit> written;
    for (int i = 0; i < int(changed.size()); ++i) {
        const SqlValue stored = read.columnValue(i);
        const ColumnEdit& e = changed[std::size_t(i)];
        if (e.fill) {
            // The editor's own filling of an empty field gives way to any value the file holds now.
            if (IsEmptyValue(stored)) {
                written.push_back(e);
            } else {
                // The stored value wins over the fill and is reported, so the caller can show what
                // the field holds now. This is no conflict, and the other columns are still
                // written.
                outcome.keptColumns << e.column;
                outcome.keptValues.push_back(stored);
            }
            continue;
        }
        // With 3 read and 5 wanted, a stored 3 is untouched and a stored 5 means somebody already
        // wrote the same value; both may go on. A stored 7 is a conflict. The loop runs to the end
        // so that the outcome names every conflicting column, not just the first.
        if (!sameValue(stored, e.before) && !sameValue(stored, e.after)) {
            outcome.otherColumns << e.column;
            outcome.otherValues.push_back(stored);
        }
        written.push_back(e);
    }
    // The SELECT still stands on its row; the reset ends that read before the UPDATE and the
    // commit.
    read.reset();
    // One conflict refuses the whole edit, including columns nobody else touched, so a row never
    // gets half of it.
    if (!outcome.otherColumns.isEmpty()) {
        outcome.kind = RowEditOutcome::Kind::ChangedElsewhere;
        return outcome;
    }
    changed = std::move(written);
    // From here on the list holds just the columns to be written. If none is left, the kind is
    // still Unchanged and keptColumns tells why.
    outcome.changed = changed;
    // Only fills that the file no longer needs: nothing to write.
    if (changed.empty()) return outcome;
    QStringList sets;
    std::vector<SqlValue> values;
    for (const ColumnEdit& e : changed) {
        sets << quoteIdentifier(e.column) + QStringLiteral("=?");
        values.push_back(e.after);
    }
    // The rowid goes last because its mark follows those of the SET list: a=1 and b=2 on row 9
    // bind 1, 2, 9.
    values.push_back(rowid);
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                               .arg(quoteIdentifier(table), sets.join(QStringLiteral(", ")));
    Statement write(db, update);
    if (!write.ok()) return failed(write.sql() + QLatin1Char('\n') + write.errorText(), changed);
    write.bindAll(values);
    if (write.exec() != 0)
        return failed(StatementWithValues(update, values) + QLatin1Char('\n') + write.errorText(), changed);
    // The engine counts a matched row even when its values stay the same, so zero means the row is
    // gone. Without an own transaction that can happen after the SELECT found it.
    if (db.Changes() == 0) {
        outcome.kind = RowEditOutcome::Kind::Deleted;
        return outcome;
    }
    // Written is set only after the own commit succeeded. Under the caller's transaction it means
    // that the UPDATE ran, and the caller's commit still decides whether it lasts.
    if (transaction && transaction->commit() != 0)
        return failed(QStringLiteral("COMMIT\n%1").arg(transaction->errorText()), changed);
    outcome.kind = RowEditOutcome::Kind::Written;
    return outcome;
}

RowEditOutcome WriteRowEdit(CSqliteDB& db, const QString& table, std::int64_t rowid,
                            const std::vector<ColumnEdit>& edits, const ListingMark& readAt,
                            bool ownTransaction) {
    // The writers are looked up after the write has returned and its own transaction object is
    // gone, and just for the two outcomes whose message depends on who wrote.
    RowEditOutcome outcome = WriteRowEdit(db, table, rowid, edits, ownTransaction);
    if (outcome.kind == RowEditOutcome::Kind::Deleted ||
        outcome.kind == RowEditOutcome::Kind::ChangedElsewhere)
        outcome.writers = WrittenSince(db, readAt);
    return outcome;
}

QString DeletedByAnotherUserMessage(const QString& what) {
    return QStringLiteral("%1 was deleted by another user; the list is refreshed").arg(what);
}

QString DeletedSinceListedMessage(const QString& what) {
    return QStringLiteral("%1 was deleted since it was listed; the list is refreshed").arg(what);
}

QString DeletedSinceListingMessage(CSqliteDB& db, const ListingMark& listedAt, const QString& what) {
    // The wording that names another user goes first and the neutral one second; swapping them
    // would blame the wrong side.
    return SaidSince(db, listedAt, DeletedByAnotherUserMessage(what), DeletedSinceListedMessage(what));
}

QString DeletedSinceReadMessage(CSqliteDB& db, const ListingMark& readAt, const QString& what) {
    return SaidSince(db, readAt, DeletedByAnotherUserMessage(what), DeletedSinceReadMessage(what));
}

QString DeletedSinceReadMessage(const QString& what) {
    return QStringLiteral("%1 was deleted since it was read; the list is refreshed").arg(what);
}

namespace {

// The columns found changed and what the write left, after intro ("Another user changed %1 since it was
// read").
QString changedMessage(const QString& intro, const RowEditOutcome& outcome,
                       const std::vector<ColumnEdit>& ownWrites) {
    QStringList parts;
    // otherColumns and otherValues run in parallel. A column depth that now holds 7 reads "depth
    // is now 7".
    for (int i = 0; i < outcome.otherColumns.size(); ++i)
        parts << QStringLiteral("%1 is now %2")
                     .arg(outcome.otherColumns[i], literal(outcome.otherValues[std::size_t(i)]));
    QString written = QStringLiteral("Nothing was written");
    // ownWrites are edits the editor stored before this refused write. They stay in the file, so
    // the message must not claim that nothing was written.
    if (!ownWrites.empty()) {
        QStringList own;
        for (const ColumnEdit& e : ownWrites)
            own << QStringLiteral("%1 %2").arg(e.column, literal(e.after));
        written = QStringLiteral("What the editor wrote at once is stored (%1); nothing else was written")
                      .arg(own.join(QStringLiteral(", ")));
    }
    // All three texts go into one arg call, which replaces the markers in a single pass; a "%2"
    // inside a stored value is therefore left as it is.
    return QStringLiteral("%1: %2.\n%3; the list is refreshed.")
        .arg(intro, parts.join(QStringLiteral(", ")), written);
}

} // namespace

QString ChangedByAnotherUserMessage(const QString& what, const RowEditOutcome& outcome,
                                    const std::vector<ColumnEdit>& ownWrites) {
    return changedMessage(QStringLiteral("Another user changed %1 since it was read").arg(what), outcome,
                          ownWrites);
}

QString ChangedSinceReadMessage(const QString& what, const RowEditOutcome& outcome,
                                const std::vector<ColumnEdit>& ownWrites) {
    return changedMessage(QStringLiteral("%1 changed since it was read").arg(what), outcome, ownWrites);
}

QString ChangedSinceReadMessage(const QString& what, const RowEditOutcome& outcome, WritesSince writers,
                                const std::vector<ColumnEdit>& ownWrites) {
    return SaidBy(writers, ChangedByAnotherUserMessage(what, outcome, ownWrites),
                  ChangedSinceReadMessage(what, outcome, ownWrites));
}

// Meant for messages: the values are listed after the SQL in the order of its marks, and the marks
// themselves stay in the text.
QString StatementWithValues(const QString& sql, const std::vector<SqlValue>& values) {
    if (values.empty()) return sql;
    QStringList shown;
    for (const SqlValue& v : values)
        shown << literal(v);
    return QStringLiteral("%1\n(values: %2)").arg(sql, shown.join(QStringLiteral(", ")));
}

} // namespace db
