#include "controls/PickerWrite.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <QSet>

#include <cstdint>
#include <optional>

namespace controls {

namespace {

// A rowid that reads as an integer is bound as one, so that it meets the column as stored.
db::SqlValue idValue(const QString& text) {
    bool numeric = false;
    const qint64 id = text.toLongLong(&numeric);
    return numeric ? db::SqlValue(std::int64_t(id)) : db::SqlValue(text);
}

// Binds the key (as the picker holds it) and the rowid to the parameters the statement has.
void bindKeyAndRow(Statement& statement, const QString& key, const QString& rowid) {
    int count = 2;
    if (statement.handle()) count = statement.db().Api()->bind_parameter_count(statement.handle());
    if (count >= 1) statement.bind(1, key);
    if (count >= 2) statement.bind(2, idValue(rowid));
}

// The statement as the person reads it, with the values bound, and the engine's text.
QString failed(const Statement& statement) {
    return statement.renderedSql() + QLatin1Char('\n') + statement.errorText();
}

// The first row of a query as texts; nullopt with failure set when it fails, an empty list for no row.
std::optional<QStringList> firstRow(CSqliteDB& db, const QString& sql, const QString& key,
                                    const QString& rowid, QString& failure) {
    Statement query(db, sql);
    if (query.ok()) bindKeyAndRow(query, key, rowid);
    const int rc = query.ok() ? query.step() : db::SQLITE_ERROR;
    if (rc == db::SQLITE_DONE) return QStringList();
    if (rc != db::SQLITE_ROW) {
        failure = failed(query);
        return std::nullopt;
    }
    QStringList cells;
    for (int c = 0; c < query.columnCount(); ++c)
        cells.append(query.columnText(c));
    return cells;
}

// Runs a statement that writes; changed gets the rows it changed.
bool run(CSqliteDB& db, const QString& sql, const QString& key, const QString& rowid, QString& failure,
         int* changed = nullptr) {
    Statement statement(db, sql);
    if (statement.ok()) bindKeyAndRow(statement, key, rowid);
    if (!statement.ok() || statement.exec() != 0) {
        failure = failed(statement);
        return false;
    }
    if (changed) *changed = db.Changes();
    return true;
}

QString named(const PickerMembership& m, const PickedRow& row) {
    return QStringLiteral("%1 %2").arg(m.rowWord, row.name.isEmpty() ? row.rowid : row.name);
}

} // namespace

PickerDifference pickerDifference(const std::vector<PickedRow>& listed, const std::vector<PickedRow>& now) {
    QSet<QString> before;
    for (const PickedRow& row : listed)
        before.insert(row.rowid);
    QSet<QString> after;
    for (const PickedRow& row : now)
        after.insert(row.rowid);
    PickerDifference difference;
    QSet<QString> seen;
    for (const PickedRow& row : now)
        if (!before.contains(row.rowid) && !seen.contains(row.rowid)) {
            seen.insert(row.rowid);
            difference.added.push_back(row);
        }
    for (const PickedRow& row : listed)
        if (!after.contains(row.rowid) && !seen.contains(row.rowid)) {
            seen.insert(row.rowid);
            difference.removed.push_back(row);
        }
    return difference;
}

PickerWriteOutcome writePickerDifference(CSqliteDB& db, const QString& key, const PickerMembership& m,
                                         const PickerDifference& difference, platform::Progress* progress) {
    PickerWriteOutcome outcome;
    // Immediate: no other program's commit falls between what is looked at here and what is written.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) {
        outcome.failure = QStringLiteral("BEGIN\n") + db.m_errorText;
        return outcome;
    }
    QString failure;
    auto fail = [&]() {
        outcome = PickerWriteOutcome();
        outcome.failure = failure;
        return outcome;
    };
    auto cancelled = [&]() {
        outcome = PickerWriteOutcome();
        outcome.cancelled = true;
        return outcome;
    };

    // The row as listed, looked at again: Same when it may be written, else why not in text.
    enum class Seen { Same, Gone, Changed, Broken };
    QString why;
    auto stillListed = [&](const PickedRow& row) -> Seen {
        const std::optional<QStringList> stored = firstRow(db, m.rowSql, key, row.rowid, failure);
        if (!stored) return Seen::Broken;
        if (stored->isEmpty()) {
            why = QStringLiteral("%1: deleted by another program.").arg(named(m, row));
            return Seen::Gone;
        }
        for (int c = 0; c < row.identity.size(); ++c) {
            const QString now = c < stored->size() ? stored->at(c) : QString();
            if (now != row.identity.at(c)) {
                why = QStringLiteral("%1: changed by another program, now stored as %2.")
                          .arg(named(m, row), stored->mid(0, row.identity.size()).join(QStringLiteral(", ")));
                return Seen::Changed;
            }
        }
        return Seen::Same;
    };
    auto memberCount = [&](const PickedRow& row, bool& broken) -> qint64 {
        const std::optional<QStringList> count = firstRow(db, m.memberSql, key, row.rowid, failure);
        if (!count) {
            broken = true;
            return 0;
        }
        return count->isEmpty() ? 0 : count->front().toLongLong();
    };
    // The other key the row belongs to now, or the empty text.
    auto elsewhere = [&](const PickedRow& row, bool& broken) -> QString {
        if (m.elsewhereSql.isEmpty()) return QString();
        const std::optional<QStringList> other = firstRow(db, m.elsewhereSql, key, row.rowid, failure);
        if (!other) {
            broken = true;
            return QString();
        }
        if (other->isEmpty()) return QString();
        return other->front().isEmpty() ? QStringLiteral("?") : other->front();
    };

    for (const PickedRow& row : difference.added) {
        if (progress && !progress->step()) return cancelled();
        const Seen seen = stillListed(row);
        if (seen == Seen::Broken) return fail();
        if (seen != Seen::Same) {
            outcome.skipped.append(why);
            continue;
        }
        bool broken = false;
        const qint64 count = memberCount(row, broken);
        if (broken) return fail();
        // Another program put it where the person did: nothing to add, nothing to double.
        if (count > 0) continue;
        const QString other = elsewhere(row, broken);
        if (broken) return fail();
        if (!other.isEmpty()) {
            outcome.skipped.append(QStringLiteral("%1: another program gave it to %2 %3; it stays there.")
                                       .arg(named(m, row), m.keyWord, other));
            continue;
        }
        int changed = 0;
        if (!run(db, m.addSql, key, row.rowid, failure, &changed)) return fail();
        if (changed == 0) {
            outcome.skipped.append(QStringLiteral("%1: deleted by another program.").arg(named(m, row)));
            continue;
        }
        for (const QString& sql : m.afterAdd)
            if (!run(db, sql, key, row.rowid, failure)) return fail();
        ++outcome.added;
    }
    for (const PickedRow& row : difference.removed) {
        if (progress && !progress->step()) return cancelled();
        bool broken = false;
        const qint64 count = memberCount(row, broken);
        if (broken) return fail();
        if (count == 0) {
            // Gone from the key already: taken out by another program, or given to another key, where it
            // stays.
            const QString other = elsewhere(row, broken);
            if (broken) return fail();
            if (!other.isEmpty()) {
                outcome.skipped.append(
                    QStringLiteral("%1: another program moved it to %2 %3; it stays there.")
                        .arg(named(m, row), m.keyWord, other));
                continue;
            }
            const Seen seen = stillListed(row);
            if (seen == Seen::Broken) return fail();
            if (seen == Seen::Gone) outcome.skipped.append(why);
            continue;
        }
        // A link to a row that is gone is a link to nothing: it goes whatever the row's name was.
        const Seen seen = stillListed(row);
        if (seen == Seen::Broken) return fail();
        if (seen == Seen::Changed) {
            outcome.skipped.append(why);
            continue;
        }
        int changed = 0;
        if (!run(db, m.removeSql, key, row.rowid, failure, &changed)) return fail();
        for (const QString& sql : m.afterRemove)
            if (!run(db, sql, key, row.rowid, failure)) return fail();
        if (changed > 0) ++outcome.removed;
    }
    for (const QString& sql : m.cleanupSql) {
        Statement cleanup(db, sql);
        int count = 1 + int(m.cleanupValues.size());
        if (cleanup.handle()) count = db.Api()->bind_parameter_count(cleanup.handle());
        if (count >= 1) cleanup.bind(1, key);
        for (std::size_t i = 0; i < m.cleanupValues.size() && int(i) + 2 <= count; ++i)
            cleanup.bind(int(i) + 2, m.cleanupValues[i]);
        if (!cleanup.ok() || cleanup.exec() != 0) {
            failure = failed(cleanup);
            return fail();
        }
    }
    if (progress && progress->cancelled()) return cancelled();
    if (transaction.commit() != 0) {
        failure = QStringLiteral("COMMIT\n") + transaction.errorText();
        return fail();
    }
    return outcome;
}

QString pickerSkippedMessage(const PickerWriteOutcome& outcome) {
    if (outcome.skipped.isEmpty()) return QString();
    return QStringLiteral("%1 of your changes %2 not made: another program changed what %3 on since the list "
                          "was read. The lists show what is stored now.\n\n%4")
        .arg(outcome.skipped.size())
        .arg(outcome.skipped.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(outcome.skipped.size() == 1 ? QStringLiteral("it depended") : QStringLiteral("they depended"))
        .arg(outcome.skipped.join(QLatin1Char('\n')));
}

} // namespace controls
