/*
 * Runs a list of statements as one unit and builds the list that empties the references to a row.
 * The two fit together: each statement from ClearReferencesSql has one placeholder, so a single id
 * serves a whole chain.
 */
#include "reference/StatementChain.h"

#include "db/ReferenceIds.h"
#include "db/SqliteDB.h"

namespace reference {

ChainResult RunStatementChain(CSqliteDB& db, const QStringList& statements,
                              const std::vector<db::SqlValue>& values) {
    ChainResult result;
    // No return below calls a rollback: that falls to transaction when it goes out of scope
    // without a commit.
    Transaction transaction(db);
    if (!transaction.ok()) {
        result.failedSql = QStringLiteral("BEGIN");
        result.errorText = transaction.errorText();
        return result;
    }
    for (const QString& sql : statements) {
        Statement statement(db, sql);
        if (statement.ok()) statement.bindAll(values);
        // A statement that failed to prepare is neither bound nor run.
        if (!statement.ok() || statement.exec() != 0) {
            result.failedSql = sql;
            result.errorText = statement.errorText();
            return result;
        }
    }
    if (transaction.commit() != 0) {
        result.failedSql = QStringLiteral("COMMIT");
        result.errorText = db.m_errorText;
        return result;
    }
    result.ok = true;
    return result;
}

QStringList ClearReferencesSql(const QString& table) {
    // The names come from the built-in list of referring columns, never from data.
    QStringList statements;
    // A reference from column country_id of projects gives "UPDATE projects SET country_id=''
    // WHERE country_id=?".
    for (const db::IdReference& reference : db::ReferencesTo(table))
        statements.append(
            QStringLiteral("UPDATE %1 SET %2='' WHERE %2=?").arg(reference.table, reference.column));
    return statements;
}

} // namespace reference
