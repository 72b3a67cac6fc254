#pragma once

#include "db/CellTable.h"

#include <QString>
#include <QStringList>

#include <memory>

class CSqliteDB;
struct sqlite3_stmt;

namespace maintenance {

// What a text of statements gave: the rows of its last statement that returns columns (one page of them)
// and their true number, or the number of rows the others changed.
struct BrowseResult {
    bool ok = false;
    // The box of a failure.
    QString error;
    bool hasRows = false;
    QStringList columns;
    // The shown page: read as the list asks for its rows when the text was one reading statement.
    std::shared_ptr<CellTable> cells;
    long long records = 0;
    int changed = 0;
    // The statement whose rows are shown, for the next page.
    QString rowsStatement;
};

// Runs the browser's free SQL on one connection. Reading statements always run; changing statements only
// with the root right. An authorizer refuses every read of users.password, denies ATTACH and DETACH, the
// key and cipher pragmas and setting writable_schema. Without the root right every statement also stays
// under the rules of stored conditions (db::readOnlyAuthorizer: reading the file, plain SQL functions
// only) from its preparing until it is finalized, so that a function cannot run statements of its own
// unchecked; the reading pragmas keep working. A text of statements runs as one unit that rolls back when
// one fails, whatever functions its statements call, unless it holds a statement that cannot run inside a
// transaction (then it runs as typed, once).
class BrowseSql {
public:
    static constexpr int kPageRows = 1'000'000;

    BrowseSql(CSqliteDB& db, bool root);

    BrowseResult Run(const QString& text);
    // The rows of statement from firstRow on (0-based), one page; the statement runs under the same guard.
    BrowseResult Page(const QString& statement, long long firstRow);

    // The authorizer; context is the guard's state. Without the root right it adds the rules of stored
    // conditions to its own.
    static int Authorize(void* context, int action, const char* detail3, const char* detail4,
                         const char* database, const char* trigger);
    // Whether a text holds a statement that cannot run inside the browser's unit: its own BEGIN, COMMIT,
    // END, ROLLBACK, SAVEPOINT or RELEASE, VACUUM, or a setting of journal_mode, synchronous, temp_store,
    // temp_store_directory or foreign_keys.
    static bool RunsAsTyped(const QString& text);

    static QString RootMessage() { return QStringLiteral("Changing the database needs the root right."); }
    static QString PasswordMessage() { return QStringLiteral("Passwords cannot be read."); }
    static QString FunctionMessage(const QString& function) {
        return QStringLiteral("The SQL function %1 needs the root right.").arg(function);
    }
    static QString ReadingMessage() {
        return QStringLiteral("Without the root right only plain reading statements can run here.");
    }

    struct Guard {
        bool root = false;
        bool refusedChange = false;
        bool passwordRead = false;
        // Without the root right: a function outside the plain ones, or another action reading statements
        // do not take.
        QString refusedFunction;
        bool refusedReading = false;
        void clearRefusals() {
            refusedChange = false;
            refusedFunction.clear();
            refusedReading = false;
        }
        // Whether the statement prepared may change the file or its transaction (allowed to the root).
        bool writes = false;
        // With the root right: the statement calls a function outside the plain ones, which may change
        // something or run statements of its own, so it is not read again page by page.
        bool otherFunction = false;
    };

    // Installs a guard's authorizer on a connection for its lifetime, and removes it again.
    class Scope {
    public:
        Scope(CSqliteDB& db, Guard& guard);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool ok() const { return m_ok; }

    private:
        CSqliteDB& m_db;
        bool m_ok = false;
    };

private:
    // The authorizer's own rules, the same with and without the root right but for changes.
    static int FreeSqlRule(Guard* guard, int action, const char* detail3, const char* detail4);
    // A text of one reading statement that returns columns gets a page read on demand; false when the text
    // is not such a statement, and the text then runs as a unit.
    bool openPage(const QString& text, long long firstRow, BrowseResult& result);
    // The number of rows a reading statement returns: count(*) over it, or its rows stepped through.
    bool countRows(const QByteArray& statement, long long& count, QString& error);
    // Runs one statement from sql (UTF-8) at offset; next is where the following statement starts. rows
    // receives its rows (from firstRow, at most kPageRows) when it returns columns.
    bool runOne(const QByteArray& sql, int offset, int& next, BrowseResult& result, long long firstRow,
                bool& empty);
    QString engineMessage() const;

    CSqliteDB& m_db;
    Guard m_guard;
};

} // namespace maintenance
