#include "db/ListedRow.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <QStringList>

#include <memory>

namespace db {

namespace {

QString selectIdentity(const QString& table, const QStringList& identityColumns) {
    QStringList columns{QStringLiteral("rowid")};
    for (const QString& column : identityColumns)
        columns.append(quoteIdentifier(column));
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
        .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table));
}

QStringList identityColumns(const ListedRow& row) {
    QStringList columns;
    for (const auto& [column, listed] : row.identity)
        columns.append(column);
    return columns;
}

} // namespace

ListedRowCheck::ListedRowCheck(CSqliteDB& db, const QString& table, const QStringList& identityColumns)
    : m_stored(db, selectIdentity(table, identityColumns)), m_columns(identityColumns) {}

platform::Result<ListedRowState> ListedRowCheck::look(const ListedRow& row) {
    const int rc = m_stored.ok() ? m_stored.bindAll({row.rowid}).step() : SQLITE_ERROR;
    if (rc == SQLITE_DONE) {
        m_stored.reset();
        return ListedRowState{
            ListedRowState::Kind::Gone,
            QStringLiteral("%1: deleted by another program since it was listed.").arg(row.what)};
    }
    if (rc != SQLITE_ROW) {
        const QString failure = m_stored.renderedSql() + QLatin1Char('\n') + m_stored.errorText();
        m_stored.reset();
        return platform::Result<ListedRowState>::failure(failure);
    }
    QStringList now;
    for (int i = 0; i < m_columns.size() && i < int(row.identity.size()); ++i) {
        const QString value = m_stored.columnText(i + 1);
        if (value != row.identity[std::size_t(i)].second)
            now.append(QStringLiteral("%1 %2").arg(m_columns[i], quoteLiteral(value)));
    }
    m_stored.reset();
    if (now.isEmpty()) return ListedRowState{};
    return ListedRowState{ListedRowState::Kind::Changed,
                          QStringLiteral("%1: changed by another program since it was listed (now %2).")
                              .arg(row.what, now.join(QStringLiteral(", ")))};
}

platform::Result<ListedRowState> LookAtListedRow(CSqliteDB& db, const QString& table, const ListedRow& row) {
    ListedRowCheck check(db, table, identityColumns(row));
    return check.look(row);
}

ListedRowsOutcome DeleteListedRows(CSqliteDB& db, const QString& table, const std::vector<ListedRow>& rows,
                                   const QStringList& statements) {
    ListedRowsOutcome outcome;
    // Immediate: no other program's commit falls between the look at a row and its delete.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) {
        // What was not deleted is named (the first twenty rows, the rest counted).
        QStringList named;
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i)
            named.append(rows[i].what);
        if (rows.size() > 20) named.append(QStringLiteral("and %1 more").arg(rows.size() - 20));
        outcome.failure = QStringLiteral("BEGIN\n%1\nNot deleted: %2")
                              .arg(transaction.errorText(), named.join(QStringLiteral(", ")));
        return outcome;
    }
    std::vector<std::unique_ptr<Statement>> prepared;
    for (const QString& sql : statements) {
        prepared.push_back(std::make_unique<Statement>(db, sql));
        if (!prepared.back()->ok()) {
            outcome.failure = sql + QLatin1Char('\n') + prepared.back()->errorText();
            return outcome;
        }
    }
    ListedRowCheck check(db, table, rows.empty() ? QStringList() : identityColumns(rows.front()));
    for (const ListedRow& row : rows) {
        const platform::Result<ListedRowState> state = check.look(row);
        if (!state) {
            outcome = ListedRowsOutcome();
            outcome.failure = state.message();
            return outcome;
        }
        if (!state->same()) {
            outcome.leftIds.push_back(row.rowid);
            outcome.left.push_back(*state);
            continue;
        }
        for (const std::unique_ptr<Statement>& statement : prepared) {
            if (statement->bindAll({row.rowid}).exec() != 0) {
                const QString failure = statement->renderedSql() + QLatin1Char('\n') + statement->errorText();
                outcome = ListedRowsOutcome();
                outcome.failure = failure;
                return outcome;
            }
        }
        outcome.done.push_back(row.rowid);
    }
    if (transaction.commit() != 0) {
        outcome = ListedRowsOutcome();
        outcome.failure = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    }
    return outcome;
}

QString ListedRowsLeftMessage(const QString& intro, const ListedRowsOutcome& outcome) {
    if (outcome.left.empty()) return QString();
    QString text = intro;
    for (const ListedRowState& state : outcome.left)
        text += QLatin1Char('\n') + state.text;
    return text;
}

} // namespace db
