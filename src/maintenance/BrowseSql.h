#pragma once

#include "db/CellTable.h"
#include "maintenance/DatabaseFiles.h"

#include <QString>
#include <QStringList>

#include <memory>

class CSqliteDB;
struct sqlite3_stmt;

namespace maintenance {

// What statements did that stays: the rows they changed (those their triggers changed included) and the
// statements that changed the file or a setting, as typed.
struct BrowseDone {
    long long rows = 0;
    QStringList statements;
    // False for a transaction the browser did not see begin: what it holds is not known.
    bool known = true;
    bool empty() const { return rows == 0 && statements.isEmpty(); }
    BrowseDone& operator+=(const BrowseDone& other) {
        rows += other.rows;
        statements += other.statements;
        known = known && other.known;
        return *this;
    }
};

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
    // The rows the text changed that stay changed, also after a failure (in an open transaction too).
    long long changed = 0;
    // What the text did that stays (committed, and the settings it gave), and what the transaction still
    // open holds.
    BrowseDone kept;
    BrowseDone pending;
    // The settings the text gave a value: they belong to no transaction and stay, whatever follows.
    QStringList settings;
    // A transaction is still open on the connection when the text ends.
    bool transactionOpen = false;
    // The engine ended a transaction that was open on its own (a conflict's ROLLBACK): what it held is
    // undone.
    bool engineRolledBack = false;
    BrowseDone undone;
    // The statement whose rows are shown, for the next page; only a statement that reads is run again
    // for one (pageable).
    QString rowsStatement;
    bool pageable = false;
};

// Runs the browser's free SQL on one connection. Reading statements always run; changing statements only
// with the root right. An authorizer refuses every read of users.password, denies ATTACH and DETACH, the
// key and cipher pragmas and setting writable_schema. Without the root right every statement also stays
// under the rules of stored conditions (db::readOnlyAuthorizer: reading the file, plain SQL functions
// only) from its preparing until it is finalized, so that a function cannot run statements of its own
// unchecked; the reading pragmas keep working. The statements of a text run one by one inside a unit that
// rolls back when one fails, whatever functions they call. A statement that touches the transaction itself
// (the text's own BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT or RELEASE, VACUUM, or a setting that cannot
// change inside a transaction), as the engine names it when preparing, runs as typed outside the unit: the
// unit so far is kept first, and a new one starts after it. What the statements did is kept as it stays,
// committed or pending, also from text to text while a transaction of theirs is open; a setting given a
// value belongs to no transaction and stays. Settings that would change the program's own connection or
// file afterwards, process-wide limits, the key settings, and functions that take a pointer are refused, and
// so is every change of the tables and names the program's opening of the file checks or uses.
class BrowseSql {
public:
    static constexpr int kPageRows = 1'000'000;

    // kind: the file's kind, which decides the tables and names the program relies on.
    BrowseSql(CSqliteDB& db, bool root, DatabaseFile::Kind kind);
    ~BrowseSql();
    BrowseSql(const BrowseSql&) = delete;
    BrowseSql& operator=(const BrowseSql&) = delete;

    BrowseResult Run(const QString& text);
    // A transaction that the texts left open on the connection, and what it holds.
    bool TransactionOpen() const;
    BrowseDone Pending() const;
    enum class Commit { Done, Refused, RolledBackByEngine };
    // Commits that transaction, waiting up to db::kLockWaitMs for other programs' locks. Refused leaves it
    // open (the engine's text in error); the engine may also have rolled it back on its own.
    Commit CommitOpen(QString& error);
    // Rolls that transaction back; what was done, to be said (empty when no transaction is open).
    QString RollBack();
    // The rows of a reading statement from firstRow on (0-based), one page, under the same guard. A
    // statement that may write is never run again: it gets an error.
    BrowseResult Page(const QString& statement, long long firstRow);

    // The authorizer; context is the guard's state. Without the root right it adds the rules of stored
    // conditions to its own.
    static int Authorize(void* context, int action, const char* detail3, const char* detail4,
                         const char* database, const char* trigger);

    static QString RootMessage() { return QStringLiteral("Changing the database needs the root right."); }
    static QString PasswordMessage() { return QStringLiteral("Passwords cannot be read."); }
    static QString FunctionMessage(const QString& function) {
        return QStringLiteral("The SQL function %1 needs the root right.").arg(function);
    }
    static QString ReadingMessage() {
        return QStringLiteral("Without the root right only plain reading statements can run here.");
    }
    // "1 row", "2 rows".
    static QString Counted(long long count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
    }
    static QString KeptMessage(long long rows) {
        return QStringLiteral("%1 changed before the failure %2 changed.")
            .arg(Counted(rows, "row", "rows"), QLatin1String(rows == 1 ? "stays" : "stay"));
    }
    // What stays done after a text: the statements committed and the settings given.
    static QString StaysDoneMessage(const QStringList& statements) {
        return QStringLiteral("Done and stays:\n%1").arg(ListStatements(statements));
    }
    // The same on the status line.
    static QString StaysDoneStatus(const QStringList& statements) {
        return QStringLiteral("Done and stays: %1").arg(statements.join(QStringLiteral("; ")));
    }
    // What a transaction the engine ended on its own held.
    static QString EngineRolledBackMessage(const BrowseDone& undone);
    // The rows a statement that may write returned, of which only the first page is shown.
    static QString FirstPageMessage(long long records) {
        return QStringLiteral("%1 returned; only the first %2 are shown")
            .arg(Counted(records, "record", "records"))
            .arg(kPageRows);
    }
    static QString NotPagedMessage() {
        return QStringLiteral("The statement may change the database: it is not run again for another page.");
    }
    // What a transaction that is open holds now.
    static QString OpenTransactionMessage(const BrowseDone& pending);
    static QString CommitQuestion(const QString& file, const BrowseDone& pending);
    static QString CommittedMessage() { return QStringLiteral("The transaction was committed."); }
    static QString RolledBackMessage() {
        return QStringLiteral("The transaction was rolled back: its changes are undone.");
    }
    static QString CommitFailedMessage(const QString& error) {
        return QStringLiteral("The transaction could not be committed:\n%1").arg(error);
    }
    // Asked when a commit is refused (another program still holds the file, a deferred constraint):
    // Yes tries again, No rolls back, and where the window may stay, Cancel leaves the transaction open.
    static QString CommitRefusedQuestion(const QString& file, const QString& error, bool mayStay);
    static QString RollbackFailedMessage(const QString& error) {
        return QStringLiteral("The transaction could not be rolled back:\n%1").arg(error);
    }
    static QString NulMessage(qsizetype position) {
        return QStringLiteral("The text holds a NUL character (character %1). Nothing was run.")
            .arg(position);
    }
    static QString SettingMessage(const QString& pragma) {
        return QStringLiteral("PRAGMA %1 cannot be set here: the program relies on it.").arg(pragma);
    }
    static QString PointerFunctionMessage(const QString& function) {
        return QStringLiteral("The SQL function %1 cannot run here: it takes a pointer.").arg(function);
    }
    static QString ProgramNameMessage(const QString& name, bool table) {
        return QStringLiteral("The %1 %2 cannot be changed here: the program relies on it.")
            .arg(QLatin1String(table ? "table" : "name"), name);
    }
    // A statement as a message box shows it: whole, or a very long one shortened around failedAt (its
    // character where the engine stopped reading, -1 when not known) or its end, saying so.
    static QString ShownStatement(const QString& statement, qsizetype failedAt = -1);
    // The statements one to a line, the first ten of them.
    static QString ListStatements(const QStringList& statements);

    struct Guard {
        bool root = false;
        bool refusedChange = false;
        bool passwordRead = false;
        // Without the root right: a function outside the plain ones, or another action reading statements
        // do not take.
        QString refusedFunction;
        bool refusedReading = false;
        // A statement refused with or without the root right, and why.
        QString forbidden;
        void clearRefusals() {
            refusedChange = false;
            refusedFunction.clear();
            refusedReading = false;
            forbidden.clear();
        }
        // Whether the statement prepared may change the file or its transaction (allowed to the root).
        bool writes = false;
        // With the root right: the statement calls a function outside the plain ones, which may change
        // something or run statements of its own, so it is not read again page by page.
        bool otherFunction = false;
        // The statement prepared touches the transaction (its action and the engine's details: the
        // operation and a savepoint's name), or is a setting that cannot change inside one.
        int transactionAction = 0;
        QByteArray transactionOperation;
        QByteArray savepointName;
        bool outsideUnit = false;
        // The statement gives a pragma a value; it alters a table other than the program's (a rename may
        // give it a name the program relies on).
        bool setting = false;
        bool altered = false;
        void clearStatement() {
            transactionAction = 0;
            transactionOperation.clear();
            savepointName.clear();
            outsideUnit = false;
            setting = false;
            altered = false;
        }
        // The program's tables in the file and the other names its opening uses there (lower case).
        QStringList programTables;
        QStringList programNames;
        // The browser's own unit statements are running: they pass unchecked and unrecorded.
        bool own = false;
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
    struct Prepared;
    class Ledger;

    // The authorizer's own rules, the same with and without the root right but for changes.
    static int FreeSqlRule(Guard* guard, int action, const char* detail3, const char* detail4,
                           const char* database);
    // A change of a table or name the program relies on: the refusal said, empty when the change may run.
    static QString ProgramNameRule(const Guard& guard, int action, const char* detail3, const char* detail4,
                                   const char* database);
    // A text of one reading statement that returns columns gets a page read on demand; false when the text
    // is not such a statement, and the text then runs as a unit.
    bool openPage(const QString& text, long long firstRow, BrowseResult& result);
    // The number of rows a reading statement returns: count(*) over it, or its rows stepped through.
    bool countRows(const QByteArray& statement, long long& count, QString& error);
    // Prepares the statement of sql (UTF-8) that starts at offset, under the guard; false with the error
    // in result when it cannot be prepared or may not run.
    bool prepareOne(const QByteArray& sql, int offset, Prepared& prepared, BrowseResult& result);
    // Steps a prepared statement to its end, once; its first kPageRows rows go to result when it returns
    // columns (records counts them all), the rows it changed to changed. False with the error in result.
    bool stepOne(Prepared& prepared, BrowseResult& result, long long& changed);
    // Runs one of the browser's own statements (its unit); false with the error in result.
    bool own(const QString& sql, BrowseResult& result);
    // Whether the connection is inside a transaction (false where the library cannot tell).
    bool inTransaction() const;
    // The tables and views of the file that bear a name the program relies on (lower case).
    QStringList programObjects();
    // The engine's count of rows changed since the connection opened (0 where the library cannot tell).
    long long totalChanges() const;
    QString engineMessage() const;
    // A statement as one line of a message.
    static QString listed(const QString& statement);

    CSqliteDB& m_db;
    Guard m_guard;
    std::unique_ptr<Ledger> m_ledger;
};

} // namespace maintenance
