#include "controls/PickerWrite.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace controls {

namespace {

// A rowid that reads as an integer is bound as one, so that it meets the column as stored.
db::SqlValue idValue(const QString& text) {
    bool numeric = false;
    const qint64 id = text.toLongLong(&numeric);
    return numeric ? db::SqlValue(std::int64_t(id)) : db::SqlValue(text);
}

// The statement as the person reads it, with the values bound, and the engine's text.
QString failed(const Statement& statement) {
    return statement.renderedSql() + QLatin1Char('\n') + statement.errorText();
}

// One statement of a membership, prepared at its first use and run again for every row of the OK with the
// key and the row's rowid bound to the parameters it has.
class RowStatement {
public:
    RowStatement(CSqliteDB& db, const QString& sql) : m_db(db), m_sql(sql) {}
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    // The first row of the query as texts; nullopt with failure set when it fails, an empty list for no
    // row.
    std::optional<QStringList> firstRow(const QString& key, const QString& rowid, QString& failure) {
        Statement* query = bound(key, rowid);
        const int rc = query ? query->step() : db::SQLITE_ERROR;
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) {
            failure = failed(*m_statement);
            return std::nullopt;
        }
        QStringList cells;
        if (rc == db::SQLITE_ROW)
            for (int c = 0; c < query->columnCount(); ++c)
                cells.append(query->columnText(c));
        query->reset();
        return cells;
    }

    // Runs a statement that writes; changed gets the rows it changed.
    bool run(const QString& key, const QString& rowid, QString& failure, int* changed = nullptr) {
        Statement* statement = bound(key, rowid);
        if (!statement || statement->exec() != 0) {
            failure = failed(*m_statement);
            return false;
        }
        if (changed) *changed = m_db.Changes();
        return true;
    }

private:
    // The statement with the key and rowid bound; null when it cannot be prepared (its text tells why).
    Statement* bound(const QString& key, const QString& rowid) {
        if (!m_statement) {
            m_statement = std::make_unique<Statement>(m_db, m_sql);
            m_parameters = 2;
            if (m_statement->handle()) m_parameters = m_db.Api()->bind_parameter_count(m_statement->handle());
        }
        if (!m_statement->ok()) return nullptr;
        if (m_parameters >= 1) m_statement->bind(1, key);
        if (m_parameters >= 2) m_statement->bind(2, idValue(rowid));
        return m_statement.get();
    }

    CSqliteDB& m_db;
    QString m_sql;
    std::unique_ptr<Statement> m_statement;
    int m_parameters = 0;
};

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
                                         const PickerDifference& difference, const db::ListingMark& listedAt,
                                         platform::Progress* progress) {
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
    // Prepared once for every row of the OK; they go before the transaction ends.
    RowStatement rowQuery(db, m.rowSql);
    RowStatement memberQuery(db, m.memberSql);
    RowStatement elsewhereQuery(db, m.elsewhereSql);
    RowStatement add(db, m.addSql);
    RowStatement remove(db, m.removeSql);
    std::vector<std::unique_ptr<RowStatement>> afterAdd;
    for (const QString& sql : m.afterAdd)
        afterAdd.push_back(std::make_unique<RowStatement>(db, sql));
    std::vector<std::unique_ptr<RowStatement>> afterRemove;
    for (const QString& sql : m.afterRemove)
        afterRemove.push_back(std::make_unique<RowStatement>(db, sql));

    // Who wrote the file since the lists were read, looked at once, at the first row found otherwise (inside
    // the transaction: nobody else writes meanwhile).
    bool writersKnown = false;
    auto writers = [&]() -> db::WritesSince {
        if (!writersKnown) {
            outcome.writers = db::WrittenSince(db, listedAt);
            writersKnown = true;
        }
        return outcome.writers;
    };
    // The text of what was found, by who wrote since.
    auto said = [&](const QString& byOther, const QString& byNobody) {
        return db::SaidBy(writers(), byOther, byNobody);
    };
    auto deleted = [&](const PickedRow& row) {
        return said(QStringLiteral("%1: deleted by another program.").arg(named(m, row)),
                    QStringLiteral("%1: deleted since the list was read.").arg(named(m, row)));
    };

    // The row as listed, looked at again: Same when it may be written, else why not in text. A row the
    // program itself changed since the listing is still the row the person moved, unless the change is in
    // a column deciding whether it may belong to the key at all.
    enum class Seen { Same, Gone, Changed, Broken };
    QString why;
    auto stillListed = [&](const PickedRow& row) -> Seen {
        const std::optional<QStringList> stored = rowQuery.firstRow(key, row.rowid, failure);
        if (!stored) return Seen::Broken;
        if (stored->isEmpty()) {
            why = deleted(row);
            return Seen::Gone;
        }
        bool changed = false;
        bool conditionChanged = false;
        for (int c = 0; c < row.identity.size(); ++c) {
            const QString now = c < stored->size() ? stored->at(c) : QString();
            if (now == row.identity.at(c)) continue;
            changed = true;
            const auto& conditions = m.conditionColumns;
            if (std::find(conditions.begin(), conditions.end(), c) != conditions.end())
                conditionChanged = true;
        }
        if (!changed) return Seen::Same;
        if (!conditionChanged && writers() != db::WritesSince::Other) return Seen::Same;
        const QString nowStored = stored->mid(0, row.identity.size()).join(QStringLiteral(", "));
        why = said(
            QStringLiteral("%1: changed by another program, now stored as %2.").arg(named(m, row), nowStored),
            QStringLiteral("%1: changed since the list was read, now stored as %2.")
                .arg(named(m, row), nowStored));
        return Seen::Changed;
    };
    auto memberCount = [&](const PickedRow& row, bool& broken) -> qint64 {
        const std::optional<QStringList> count = memberQuery.firstRow(key, row.rowid, failure);
        if (!count) {
            broken = true;
            return 0;
        }
        return count->isEmpty() ? 0 : count->front().toLongLong();
    };
    // The other key the row belongs to now, or the empty text.
    auto elsewhere = [&](const PickedRow& row, bool& broken) -> QString {
        if (m.elsewhereSql.isEmpty()) return QString();
        const std::optional<QStringList> other = elsewhereQuery.firstRow(key, row.rowid, failure);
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
            outcome.skipped.append(
                said(QStringLiteral("%1: another program gave it to %2 %3; it stays there.")
                         .arg(named(m, row), m.keyWord, other),
                     QStringLiteral("%1: given to %2 %3 since the list was read; it stays there.")
                         .arg(named(m, row), m.keyWord, other)));
            continue;
        }
        int changed = 0;
        if (!add.run(key, row.rowid, failure, &changed)) return fail();
        if (changed == 0) {
            outcome.skipped.append(deleted(row));
            continue;
        }
        for (const auto& after : afterAdd)
            if (!after->run(key, row.rowid, failure)) return fail();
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
                    said(QStringLiteral("%1: another program moved it to %2 %3; it stays there.")
                             .arg(named(m, row), m.keyWord, other),
                         QStringLiteral("%1: moved to %2 %3 since the list was read; it stays there.")
                             .arg(named(m, row), m.keyWord, other)));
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
        if (!remove.run(key, row.rowid, failure, &changed)) return fail();
        for (const auto& after : afterRemove)
            if (!after->run(key, row.rowid, failure)) return fail();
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
    const QString text =
        db::SaidBy(outcome.writers,
                   QStringLiteral("%1 of your changes %2 not made: another program changed what %3 on since "
                                  "the list was read. The lists show what is stored now.\n\n%4"),
                   QStringLiteral("%1 of your changes %2 not made: what %3 on changed since the list was "
                                  "read. The lists show what is stored now.\n\n%4"));
    return text.arg(outcome.skipped.size())
        .arg(outcome.skipped.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(outcome.skipped.size() == 1 ? QStringLiteral("it depended") : QStringLiteral("they depended"))
        .arg(outcome.skipped.join(QLatin1Char('\n')));
}

} // namespace controls
