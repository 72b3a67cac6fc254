/*
 * Helper steps in SQLite for moving SPS rows between files attached to one connection. The schema
 * queries supply table names, column names and CREATE statements, from which a caller builds its
 * SQL; run and number then execute it. The queries keep no state between calls and report a
 * failure as false, with the statement and the engine's text in message. CancelWatch does hold
 * state: it hooks itself into the connection for its lifetime, so it has to be made before the
 * long statement and outlive it.
 */
#include "maintenance/SpsMove.h"

#include "db/DatabaseFile.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "platform/Progress.h"

namespace maintenance {

// SQLite keeps one progress handler per connection, so a second watch on db would replace this
// one. Without the API entry or an open handle nothing is installed, and the statement runs with
// no way to interrupt it.
SpsMove::CancelWatch::CancelWatch(CSqliteDB& db, platform::Progress& progress, int pos)
    : m_db(db), m_progress(progress), m_pos(pos) {
    const db::SqliteApi* api = m_db.Api();
    if (api && api->progress_handler && m_db.m_db)
        api->progress_handler(m_db.m_db, kProgressSteps, &CancelWatch::onProgress, this);
}

// The engine holds a raw pointer to this object; left installed, it would be called after the
// watch is gone.
SpsMove::CancelWatch::~CancelWatch() {
    const db::SqliteApi* api = m_db.Api();
    if (api && api->progress_handler && m_db.m_db) api->progress_handler(m_db.m_db, 0, nullptr, nullptr);
}

int SpsMove::CancelWatch::onProgress(void* self) {
    auto* watch = static_cast<CancelWatch*>(self);
    // Setting the position it has lets the window handle its events without moving the bar.
    if (!watch->m_cancelled) {
        watch->m_progress.setPos(watch->m_pos);
        if (watch->m_progress.cancelled()) watch->m_cancelled = true;
    }
    // A nonzero result makes SQLite end the statement with an interrupt error, so a caller asks
    // cancelled() before it treats the error as a failure. The flag stays set, and later calls
    // keep interrupting.
    return watch->m_cancelled ? 1 : 0;
}

void SpsMove::removeWithJournal(const QString& path) {
    db::RemoveDatabaseFile(path);
}

bool SpsMove::run(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                  QString& message) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == 0) return true;
    // Both texts go in with one arg call, so a % sequence inside the SQL is not taken for a place
    // marker.
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

bool SpsMove::number(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                     long long& value, QString& message) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    // A query that gives no row is a failure too, and value then keeps what it held.
    const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
    if (rc == db::SQLITE_ROW) {
        value = statement.columnInt64(0);
        return true;
    }
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

bool SpsMove::tables(CSqliteDB& db, const QString& schema, QStringList& names, QString& message) {
    names.clear();
    // The escaped underscore is a literal one. Unescaped it would match any character, and a table
    // named sqlitedata would be left out as well.
    const QString sql =
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
            .arg(db::quoteIdentifier(schema));
    Statement statement(db, sql);
    // The first step replaces SQLITE_ROW; SQLITE_MISUSE stays when the statement was not prepared,
    // so the test for SQLITE_DONE below fails. After a failure names may hold part of the list.
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
        names.append(statement.columnText(0));
    if (rc == db::SQLITE_DONE) return true;
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

// table_info gives no rows for an unknown table, so that case ends as true with an empty list.
bool SpsMove::columns(CSqliteDB& db, const QString& schema, const QString& table, QStringList& names,
                      QString& message) {
    names.clear();
    const QString sql = QStringLiteral("PRAGMA %1.table_info(%2)")
                            .arg(db::quoteIdentifier(schema), db::quoteIdentifier(table));
    Statement statement(db, sql);
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
        names.append(statement.columnText(1));
    if (rc == db::SQLITE_DONE) return true;
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

// True with indexed false means that the queries worked and found no such index. An INTEGER
// PRIMARY KEY is the rowid itself and is not listed as an index, so it gives false too.
bool SpsMove::leadingIndex(CSqliteDB& db, const QString& schema, const QString& table, const QString& column,
                           bool& indexed, QString& message) {
    indexed = false;
    const QString quotedSchema = db::quoteIdentifier(schema);
    QStringList indexes;
    {
        const QString sql =
            QStringLiteral("PRAGMA %1.index_list(%2)").arg(quotedSchema, db::quoteIdentifier(table));
        Statement statement(db, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        // seq, name, unique, origin, partial: a partial index leaves rows out, so it cannot stand for the
        // table.
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            if (statement.columnCount() < 5 || statement.columnInt64(4) == 0)
                indexes.append(statement.columnText(1));
        if (rc != db::SQLITE_DONE) {
            message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
            return false;
        }
    }
    for (const QString& index : indexes) {
        const QString sql =
            QStringLiteral("PRAGMA %1.index_info(%2)").arg(quotedSchema, db::quoteIdentifier(index));
        Statement statement(db, sql);
        // seqno, cid, name; the first row is the index's first column.
        const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
        if (rc == db::SQLITE_ROW) {
            if (statement.columnText(2).compare(column, Qt::CaseInsensitive) == 0) {
                indexed = true;
                return true;
            }
        } else if (rc != db::SQLITE_DONE) {
            message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
            return false;
        }
    }
    return true;
}

bool SpsMove::createStatement(CSqliteDB& db, const QString& schema, const QString& table, QString& sql,
                              QString& message) {
    const QString query = QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                              .arg(db::quoteIdentifier(schema));
    Statement statement(db, query);
    if (statement.ok()) statement.bind(1, table);
    if (!statement.ok() || statement.step() != db::SQLITE_ROW) {
        message = QStringLiteral("%1\n%2").arg(query, statement.errorText());
        return false;
    }
    // The stored text names the table without a schema, so running it makes the table in main. A
    // semicolon is refused wherever it stands, even inside a quoted default.
    sql = statement.columnText(0).trimmed();
    // The engine keeps the text of one CREATE TABLE statement there; anything else is not run.
    if (!sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1Char(';'))) {
        message = QStringLiteral("%1\nThe table cannot be created from this statement.").arg(sql);
        return false;
    }
    return true;
}

// Order and spelling come from target: Id, name, x against NAME, id gives Id and name. The same
// list on both sides of an INSERT ... SELECT pairs columns by name, whatever their order in the
// two files.
QString SpsMove::commonColumns(const QStringList& target, const QStringList& source) {
    QStringList common;
    for (const QString& column : target)
        if (source.contains(column, Qt::CaseInsensitive)) common.append(db::quoteIdentifier(column));
    return common.join(QLatin1Char(','));
}

// 3 and 3.0 pass; 2.5 fails because its cast gives 2, and '7' stored as text fails the typeof
// test. NULL gives false, not NULL, since its typeof is 'null'.
QString SpsMove::validKey(const QString& column) {
    const QString c = db::quoteIdentifier(column);
    return QStringLiteral("(typeof(%1) IN ('integer','real') AND %1 >= 1 AND %1 <= 2147483647 AND "
                          "%1 = CAST(%1 AS INTEGER))")
        .arg(c);
}

} // namespace maintenance
