#include "maintenance/BrowseSql.h"

#include "db/ReadOnlyAuthorizer.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "maintenance/BrowsePage.h"
#include "maintenance/CheckText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace maintenance {

namespace {

// Authorizer action codes besides those the database layer names.
enum : int {
    kCreateIndex = 1,
    kDropView = 17,
    kDelete = 9,
    kInsert = 18,
    kPragma = 19,
    kTransaction = 22,
    kUpdate = 23,
    kAttach = 24,
    kDetach = 25,
    kAlterTable = 26,
    kReindex = 27,
    kAnalyze = 28,
    kCreateVtable = 29,
    kDropVtable = 30,
    kSavepoint = 32,
};

bool same(const char* a, const char* b) {
    return a && b && QByteArrayView(a).compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

// The first word of one statement's text, past blanks and comments, in upper case.
QByteArray firstWord(const char* sql, int size) {
    int i = 0;
    while (i < size) {
        if (QChar::isSpace(uchar(sql[i]))) {
            ++i;
        } else if (sql[i] == '-' && i + 1 < size && sql[i + 1] == '-') {
            while (i < size && sql[i] != '\n')
                ++i;
        } else if (sql[i] == '/' && i + 1 < size && sql[i + 1] == '*') {
            i += 2;
            while (i < size && !(sql[i] == '*' && i + 1 < size && sql[i + 1] == '/'))
                ++i;
            i += 2;
        } else {
            break;
        }
    }
    int end = i;
    while (end < size && (std::isalnum(uchar(sql[end])) || sql[end] == '_'))
        ++end;
    return i < size ? QByteArray(sql + i, end - i).toUpper() : QByteArray();
}

// Whether what follows a statement holds nothing but blanks and semicolons.
bool blank(const QByteArray& sql, int from) {
    for (int i = from; i < sql.size(); ++i)
        if (sql[i] != ';' && !QChar::isSpace(uchar(sql[i]))) return false;
    return true;
}

} // namespace

BrowseSql::Scope::Scope(CSqliteDB& db, Guard& guard) : m_db(db) {
    const db::SqliteApi* api = db.Api();
    if (api && api->set_authorizer && db.m_db)
        m_ok = api->set_authorizer(db.m_db, &BrowseSql::Authorize, &guard) == 0;
}

BrowseSql::Scope::~Scope() {
    if (m_ok) m_db.Api()->set_authorizer(m_db.m_db, nullptr, nullptr);
}

int BrowseSql::Authorize(void* context, int action, const char* detail3, const char* detail4,
                         const char* database, const char* trigger) {
    Guard& guard = *static_cast<Guard*>(context);
    if (guard.own) return db::SQLITE_OK;
    const int rc = FreeSqlRule(&guard, action, detail3, detail4);
    if (rc != db::SQLITE_OK) return rc;
    if (guard.root) {
        if (action == db::SQLITE_FUNCTION && !db::isReadOnlyFunction(detail4)) guard.otherFunction = true;
        return rc;
    }
    // Pragmas keep FreeSqlRule's rules (with an argument only those that read; never the key ones): the
    // stored-condition rules refuse every pragma, table_info too.
    if (action == kPragma) return rc;
    if (db::readOnlyAuthorizer(nullptr, action, detail3, detail4, database, trigger) == db::SQLITE_OK)
        return rc;
    if (action == db::SQLITE_FUNCTION)
        guard.refusedFunction = QString::fromUtf8(detail4 ? detail4 : "");
    else
        guard.refusedReading = true;
    return db::SQLITE_DENY;
}

int BrowseSql::FreeSqlRule(Guard* guard, int action, const char* detail3, const char* detail4) {
    switch (action) {
    case db::SQLITE_READ:
        // The password reads as NULL wherever it is named.
        // No statement reads the password: an ignored read still showed it on some libraries, so it is
        // refused.
        if (same(detail3, "users") && same(detail4, "password")) {
            guard->passwordRead = true;
            return db::SQLITE_DENY;
        }
        return db::SQLITE_OK;
    case kAttach:
    case kDetach:
        return db::SQLITE_DENY;
    case kPragma: {
        const QByteArray name = QByteArray(detail3 ? detail3 : "").toLower();
        if (name == "key" || name == "rekey" || name == "hexkey" || name == "hexrekey" ||
            name.startsWith("cipher"))
            return db::SQLITE_DENY;
        // Settings that outlive the browser and would change what the program's own connection or its
        // file does afterwards: a read-only connection, a schema cookie the engine trusts, another
        // journal (a write-ahead log ends the multi-file commit), a lock kept for good, rows from writes.
        static const char* const kept[] = {"writable_schema", "query_only",   "schema_version",
                                           "journal_mode",    "locking_mode", "count_changes"};
        for (const char* setting : kept)
            if (detail4 && name == setting) {
                guard->forbidden = SettingMessage(QString::fromLatin1(setting));
                return db::SQLITE_DENY;
            }
        // These take an argument only to say what to read.
        static const char* const reading[] = {"table_info",        "table_xinfo",     "index_info",
                                              "index_xinfo",       "index_list",      "foreign_key_list",
                                              "foreign_key_check", "integrity_check", "quick_check"};
        bool reads = false;
        for (const char* r : reading)
            reads = reads || name == r;
        if (detail4 && !reads) {
            if (!guard->root) {
                guard->refusedChange = true;
                return db::SQLITE_DENY;
            }
            guard->writes = true;
            // SQLite refuses these inside a transaction (journal_mode into or out of WAL, synchronous,
            // temp_store and its directory once the temporary database is open) or ignores them there
            // (foreign_keys).
            static const char* const settings[] = {"journal_mode", "synchronous", "temp_store",
                                                   "temp_store_directory", "foreign_keys"};
            for (const char* setting : settings)
                guard->outsideUnit = guard->outsideUnit || name == setting;
        }
        return db::SQLITE_OK;
    }
    case db::SQLITE_FUNCTION:
        // fts3_tokenizer takes a pointer from SQL and returns one; the engine would call any address given.
        if (same(detail4, "fts3_tokenizer")) {
            guard->forbidden = PointerFunctionMessage(QString::fromUtf8(detail4));
            return db::SQLITE_DENY;
        }
        return db::SQLITE_OK;
    case db::SQLITE_SELECT:
        return db::SQLITE_OK;
    case kTransaction:
    case kSavepoint:
        guard->writes = true;
        guard->transactionAction = action;
        guard->transactionOperation = QByteArray(detail3 ? detail3 : "").toUpper();
        guard->savepointName = QByteArray(detail4 ? detail4 : "");
        return db::SQLITE_OK;
    default:
        break;
    }
    const bool changes = (action >= kCreateIndex && action <= kDropView) || action == kInsert ||
                         action == kUpdate || action == kAlterTable || action == kReindex ||
                         action == kAnalyze || action == kCreateVtable || action == kDropVtable;
    if (changes) {
        if (!guard->root) {
            guard->refusedChange = true;
            return db::SQLITE_DENY;
        }
        guard->writes = true;
    }
    return db::SQLITE_OK;
}

QString BrowseSql::engineMessage() const {
    const db::SqliteApi* api = m_db.Api();
    if (m_guard.passwordRead) return PasswordMessage();
    if (!m_guard.forbidden.isEmpty()) return m_guard.forbidden;
    if (m_guard.refusedChange) return RootMessage();
    if (!m_guard.refusedFunction.isEmpty()) return FunctionMessage(m_guard.refusedFunction);
    if (m_guard.refusedReading) return ReadingMessage();
    return api && api->errmsg && m_db.m_db ? QString::fromUtf8(api->errmsg(m_db.m_db)) : m_db.m_errorText;
}

// One statement of a text, prepared under the browser's guard.
struct BrowseSql::Prepared {
    const db::SqliteApi* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    // Without the root right the guard stays until the statement is finalized: what a function prepares
    // while the statement steps is checked as well.
    std::optional<Scope> guard;
    // Where the following statement starts.
    int next = 0;
    QString text;
    // It runs outside the unit; its transaction action (0 for none).
    bool outsideUnit = false;
    int transactionAction = 0;
    QByteArray operation;
    QByteArray savepoint;
    // It changes the file or a setting (the transaction statements aside).
    bool changes = false;
    // Its first word names a statement whose changed rows the engine counts.
    bool counted = false;
    bool with = false;

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() { finalize(); }
    void finalize() {
        if (statement) api->finalize(statement);
        statement = nullptr;
        guard.reset();
    }
};

// What a text did, as it stays: committed, or pending in the levels of a transaction that is still open
// (kept from text to text while it is). Each level holds what was done since it began.
class BrowseSql::Ledger {
public:
    // A text starts: what it commits is counted anew. The levels of a transaction still open stay; those of
    // one that ended since the last text go.
    void start(bool open) {
        m_committed = BrowseDone();
        if (!open)
            m_levels.clear();
        else
            adoptOpen();
    }
    const BrowseDone& committed() const { return m_committed; }
    BrowseDone pending() const { return pendingFrom(0); }
    bool empty() const { return m_levels.empty(); }

    void add(const BrowseDone& done) {
        if (m_levels.empty())
            m_committed += done;
        else
            m_levels.back().done += done;
    }
    // A transaction statement of the text that succeeded.
    void apply(int action, const QByteArray& operation, const QByteArray& name) {
        if (action == kTransaction) {
            if (operation == "BEGIN")
                m_levels.push_back({QByteArray(), BrowseDone(), true});
            else if (operation == "COMMIT" || operation == "END")
                commit();
            else
                rollback();
            return;
        }
        if (operation == "BEGIN") {
            m_levels.push_back({name, BrowseDone(), m_levels.empty()});
            return;
        }
        const int at = find(name);
        if (at < 0) {
            // A savepoint the browser did not see begin: every level it knows lies above it.
            BrowseDone kept = operation == "RELEASE" ? pending() : BrowseDone();
            kept.known = false;
            m_levels.assign(1, {QByteArray(), kept, false});
            return;
        }
        if (operation == "RELEASE") {
            const Level released = m_levels[size_t(at)];
            const BrowseDone done = pendingFrom(at);
            m_levels.resize(size_t(at));
            if (!m_levels.empty())
                m_levels.back().done += done;
            else if (released.opens)
                m_committed += done;
            else
                m_levels.push_back({QByteArray(), done, false});
        } else {
            // ROLLBACK TO keeps the savepoint and cancels what followed it.
            m_levels.resize(size_t(at) + 1);
            m_levels.back().done = BrowseDone();
        }
    }
    // The engine ended the transaction: a statement that succeeded committed it, a failure rolled it back.
    void ended(bool committed) {
        if (committed)
            commit();
        else
            rollback();
    }
    // A transaction is open that the browser did not see begin: what it holds is not known.
    void adoptOpen() {
        if (m_levels.empty()) {
            BrowseDone unknown;
            unknown.known = false;
            m_levels.push_back({QByteArray(), unknown, false});
        }
    }
    void clear() { m_levels.clear(); }

private:
    struct Level {
        QByteArray name; // empty for the transaction itself
        BrowseDone done;
        bool opens = false; // the level began the transaction
    };
    void commit() {
        m_committed += pending();
        m_levels.clear();
    }
    void rollback() { m_levels.clear(); }
    BrowseDone pendingFrom(int at) const {
        BrowseDone done;
        for (size_t i = size_t(at); i < m_levels.size(); ++i)
            done += m_levels[i].done;
        return done;
    }
    // The latest savepoint of that name (the engine compares names without case).
    int find(const QByteArray& name) const {
        for (int i = int(m_levels.size()) - 1; i >= 0; --i)
            if (!m_levels[size_t(i)].name.isEmpty() &&
                m_levels[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    std::vector<Level> m_levels;
    BrowseDone m_committed;
};

BrowseSql::BrowseSql(CSqliteDB& db, bool root) : m_db(db), m_ledger(std::make_unique<Ledger>()) {
    m_guard.root = root;
}

BrowseSql::~BrowseSql() = default;

bool BrowseSql::prepareOne(const QByteArray& sql, int offset, Prepared& prepared, BrowseResult& result) {
    const db::SqliteApi* api = m_db.Api();
    prepared.api = api;
    prepared.outsideUnit = false;
    prepared.transactionAction = 0;
    prepared.operation.clear();
    prepared.savepoint.clear();
    const char* tail = nullptr;
    m_guard.clearRefusals();
    m_guard.clearStatement();
    m_guard.writes = false;
    prepared.guard.emplace(m_db, m_guard);
    if (!prepared.guard->ok()) {
        result.error = QStringLiteral("The statement cannot be checked on this connection.");
        return false;
    }
    // The length counts the text's terminating NUL, so the engine reads the text in place instead of
    // copying the rest of it for every statement.
    const int rc = api->prepare_v2(m_db.m_db, sql.constData() + offset, int(sql.size() - offset + 1),
                                   &prepared.statement, &tail);
    if (m_guard.root) prepared.guard.reset();
    prepared.next = tail ? std::min(int(tail - sql.constData()), int(sql.size())) : int(sql.size());
    prepared.text = QString::fromUtf8(sql.constData() + offset, prepared.next - offset).trimmed();
    const QByteArray word = firstWord(sql.constData() + offset, prepared.next - offset);
    // An EXPLAIN only lists the program of its statement, which it does not run. The engine announces the
    // rest before it settles a setting while preparing, so a statement refused inside a transaction is
    // known as well.
    if (word != "EXPLAIN") {
        prepared.transactionAction = m_guard.transactionAction;
        prepared.operation = m_guard.transactionOperation;
        prepared.savepoint = m_guard.savepointName;
        // VACUUM, which no authorizer call announces, cannot run inside a transaction.
        prepared.outsideUnit = m_guard.transactionAction != 0 || m_guard.outsideUnit || word == "VACUUM";
    }
    if (rc != db::SQLITE_OK) {
        result.error = QStringLiteral("%1\n%2").arg(prepared.text, engineMessage());
        return false;
    }
    if (!prepared.statement) return true;
    // VACUUM INTO writes another file, which no authorizer call announces either.
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (word == "VACUUM" && into.match(prepared.text).hasMatch()) {
        prepared.outsideUnit = false;
        result.error =
            QStringLiteral("%1\nThe database cannot be written to another file here.").arg(prepared.text);
        return false;
    }
    // What the statement does stays said when it completes: a change of the file or a setting, never the
    // transaction statements themselves.
    prepared.changes =
        word != "EXPLAIN" && ((m_guard.writes && m_guard.transactionAction == 0) || (word == "VACUUM"));
    prepared.counted = word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE";
    prepared.with = word == "WITH";
    return true;
}

long long BrowseSql::totalChanges() const {
    const db::SqliteApi* api = m_db.Api();
    return api && api->total_changes && m_db.m_db ? api->total_changes(m_db.m_db) : 0;
}

bool BrowseSql::stepOne(Prepared& prepared, BrowseResult& result, long long firstRow, long long& changed) {
    const db::SqliteApi* api = m_db.Api();
    sqlite3_stmt* statement = prepared.statement;
    changed = 0;
    const long long before = totalChanges();
    int rc;
    const int columns = api->column_count(statement);
    if (columns > 0) {
        // A statement that returns columns shows its rows, whatever its first word.
        result.hasRows = true;
        result.rowsStatement = prepared.text;
        result.columns.clear();
        for (int c = 0; c < columns; ++c)
            result.columns.append(
                QString::fromUtf16(static_cast<const char16_t*>(api->column_name16(statement, c))));
        auto cells = std::make_shared<PackedCellTable>(columns);
        result.records = 0;
        std::vector<QString> row(static_cast<size_t>(columns));
        while ((rc = api->step(statement)) == db::SQLITE_ROW) {
            const long long index = result.records++;
            if (index < firstRow || index >= firstRow + kPageRows) continue;
            for (int c = 0; c < columns; ++c)
                row[size_t(c)] = BrowsePage::columnText(*api, statement, c).toString();
            cells->appendRow(row);
        }
        result.cells = cells;
    } else {
        rc = api->step(statement);
        while (rc == db::SQLITE_ROW)
            rc = api->step(statement);
    }
    if (rc == db::SQLITE_DONE) {
        if (api->total_changes) {
            // The engine's running total counts the rows of every INSERT, UPDATE and DELETE, those its
            // triggers ran included (a view written through its trigger, rows an AFTER trigger adds).
            changed = totalChanges() - before;
        } else if (prepared.counted || (prepared.with && columns == 0)) {
            // Without it only the statement's own rows are known.
            changed = api->changes(m_db.m_db);
        }
    }
    const QString message = rc == db::SQLITE_DONE ? QString() : engineMessage();
    api->finalize(statement);
    prepared.statement = nullptr;
    prepared.guard.reset();
    if (rc != db::SQLITE_DONE) {
        result.error = QStringLiteral("%1\n%2").arg(prepared.text, message);
        return false;
    }
    return true;
}

bool BrowseSql::own(const QString& sql, BrowseResult& result) {
    m_guard.own = true;
    const int rc = m_db.Execute(sql);
    m_guard.own = false;
    if (rc == 0) return true;
    if (result.error.isEmpty()) result.error = QStringLiteral("%1\n%2").arg(sql, m_db.m_errorText);
    return false;
}

bool BrowseSql::inTransaction() const {
    const db::SqliteApi* api = m_db.Api();
    return api && api->get_autocommit && m_db.m_db && api->get_autocommit(m_db.m_db) == 0;
}

BrowseResult BrowseSql::Run(const QString& text) {
    BrowseResult result;
    if (!m_db.IsOpen() || !m_db.Api()) {
        result.error = QStringLiteral("%1\nDatabase not connected").arg(text);
        return result;
    }
    const bool tells = m_db.Api()->get_autocommit != nullptr;
    m_ledger->start(inTransaction());
    const auto finish = [&] {
        result.transactionOpen = inTransaction();
        if (!result.transactionOpen) m_ledger->clear();
        result.kept = m_ledger->committed();
        result.pending = m_ledger->pending();
        result.changed = result.kept.rows + result.pending.rows;
    };
    // The engine would stop reading at a NUL and take the rest for nothing: the text is refused whole.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) {
        result.error = NulMessage(nul + 1);
        finish();
        return result;
    }
    if (openPage(text, 0, result)) {
        finish();
        return result;
    }
    const QByteArray sql = text.toUtf8();
    // The unit: statements since the last one that ran outside it, undone together when one fails.
    bool unit = false;
    BrowseDone unitDone;
    const auto undoUnit = [&] {
        if (!unit) return;
        own(QStringLiteral("ROLLBACK TO browse"), result);
        own(QStringLiteral("RELEASE browse"), result);
        unit = false;
        unitDone = BrowseDone();
    };
    const auto keepUnit = [&] {
        if (!unit) return true;
        if (!own(QStringLiteral("RELEASE browse"), result)) {
            undoUnit();
            return false;
        }
        unit = false;
        m_ledger->add(unitDone);
        unitDone = BrowseDone();
        return true;
    };
    // After each statement: where the engine says the transaction ended, or one is open that nothing here
    // began, the ledger follows it.
    const auto settle = [&](bool succeeded) {
        if (!tells) return;
        if (!inTransaction()) {
            if (unit && succeeded) m_ledger->add(unitDone);
            unit = false;
            unitDone = BrowseDone();
            if (!m_ledger->empty()) m_ledger->ended(succeeded);
        } else if (!unit) {
            m_ledger->adoptOpen();
        }
    };
    int offset = 0;
    bool ok = true;
    while (ok && offset < sql.size()) {
        Prepared prepared;
        bool ready = prepareOne(sql, offset, prepared, result);
        if (prepared.outsideUnit && unit) {
            // What ran so far is kept before the statement runs as typed. The engine settles some settings
            // while preparing, and refuses some there, so the statement is prepared again outside the unit.
            prepared.finalize();
            result.error.clear();
            ready = keepUnit() && prepareOne(sql, offset, prepared, result);
        }
        if (!ready) {
            ok = false;
            break;
        }
        if (!prepared.statement && prepared.next <= offset) break;
        offset = prepared.next;
        if (!prepared.statement) continue;
        if (!prepared.outsideUnit && !unit) {
            if (!own(QStringLiteral("SAVEPOINT browse"), result)) {
                ok = false;
                break;
            }
            unit = true;
        }
        long long changed = 0;
        ok = stepOne(prepared, result, 0, changed);
        if (ok) {
            BrowseDone done;
            done.rows = changed;
            if (prepared.changes || changed > 0) done.statements.append(listed(prepared.text));
            if (prepared.outsideUnit)
                m_ledger->add(done);
            else
                unitDone += done;
            if (prepared.transactionAction != 0)
                m_ledger->apply(prepared.transactionAction, prepared.operation, prepared.savepoint);
        }
        settle(ok);
    }
    if (ok)
        ok = keepUnit();
    else
        undoUnit();
    settle(ok);
    result.ok = ok;
    finish();
    if (!ok) {
        result.hasRows = false;
        result.cells.reset();
        if (!result.kept.statements.isEmpty())
            result.error += QLatin1Char('\n') + StaysDoneMessage(result.kept.statements);
        if (result.kept.rows > 0) result.error += QLatin1Char('\n') + KeptMessage(result.kept.rows);
        if (result.transactionOpen)
            result.error += QLatin1Char('\n') + OpenTransactionMessage(result.pending);
    }
    return result;
}

bool BrowseSql::TransactionOpen() const {
    return m_db.IsOpen() && inTransaction();
}

BrowseDone BrowseSql::Pending() const {
    return TransactionOpen() ? m_ledger->pending() : BrowseDone();
}

QString BrowseSql::End(bool commit) {
    if (!TransactionOpen()) {
        m_ledger->clear();
        return QString();
    }
    BrowseResult result;
    QString said;
    if (commit) {
        if (own(QStringLiteral("COMMIT"), result) && !inTransaction()) {
            m_ledger->clear();
            return CommittedMessage();
        }
        // A commit the engine refused (a deferred constraint, a lock another program holds) leaves the
        // transaction open: it is rolled back rather than left to the next writer.
        said = CommitFailedMessage(m_db.m_errorText) + QLatin1Char('\n');
    }
    result.error.clear();
    if (!own(QStringLiteral("ROLLBACK"), result) && inTransaction()) {
        return said + RollbackFailedMessage(m_db.m_errorText);
    }
    m_ledger->clear();
    return said + RolledBackMessage();
}

QString BrowseSql::listed(const QString& statement) {
    // One line per statement in the messages, a long one cut.
    QString line = statement.simplified();
    while (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    constexpr int kWidth = 100;
    if (line.size() > kWidth) line = line.left(kWidth - 3) + QStringLiteral("...");
    return line;
}

QString BrowseSql::ListStatements(const QStringList& statements) {
    constexpr int kShown = 10;
    QStringList lines = statements.mid(0, kShown);
    if (statements.size() > kShown)
        lines.append(QStringLiteral("and %1 more statements").arg(statements.size() - kShown));
    return lines.join(QLatin1Char('\n'));
}

QString BrowseSql::OpenTransactionMessage(const BrowseDone& pending) {
    if (!pending.known) return QStringLiteral("A transaction is open: its changes are not committed yet.");
    if (pending.empty()) return QStringLiteral("A transaction is open; it holds no changes now.");
    return QStringLiteral("A transaction is open: its changes are not committed yet (%1 rows changed by %2 "
                          "statements).")
        .arg(pending.rows)
        .arg(pending.statements.size());
}

QString BrowseSql::CommitQuestion(const QString& file, const BrowseDone& pending) {
    QString holds;
    if (!pending.known)
        holds = QStringLiteral("What it holds is not known here.");
    else if (pending.empty())
        holds = QStringLiteral("It holds no changes.");
    else
        holds = QStringLiteral("Not committed yet:\n%1\n%2 rows changed")
                    .arg(ListStatements(pending.statements))
                    .arg(pending.rows);
    return QStringLiteral(
               "A transaction begun in the browser is still open on %1.\n%2\n\nCommit it? No rolls "
               "it back.")
        .arg(file, holds);
}

bool BrowseSql::countRows(const QByteArray& statement, long long& count, QString& error) {
    const db::SqliteApi* api = m_db.Api();
    QByteArray body = statement.trimmed();
    while (body.endsWith(';'))
        body.chop(1);
    // A line comment at the end must not swallow the closing parenthesis.
    const QByteArray wrapped = "SELECT count(*) FROM (" + body + "\n)";
    for (int attempt = 0; attempt < 2; ++attempt) {
        // First count(*) over the statement; where that cannot be prepared, its rows are stepped through.
        const bool direct = attempt == 0;
        const QByteArray& sql = direct ? wrapped : statement;
        sqlite3_stmt* counting = nullptr;
        std::optional<Scope> installed(std::in_place, m_db, m_guard);
        int rc = installed->ok()
                     ? api->prepare_v2(m_db.m_db, sql.constData(), int(sql.size() + 1), &counting, nullptr)
                     : db::SQLITE_MISUSE;
        // Without the root right the guard stays while the count steps, as in runOne.
        if (m_guard.root) installed.reset();
        if (rc != db::SQLITE_OK || !counting) {
            if (counting) api->finalize(counting);
            error = engineMessage();
            continue;
        }
        count = 0;
        while ((rc = api->step(counting)) == db::SQLITE_ROW)
            count = direct ? api->column_int64(counting, 0) : count + 1;
        if (rc != db::SQLITE_DONE) error = engineMessage();
        api->finalize(counting);
        if (rc == db::SQLITE_DONE) return true;
    }
    return false;
}

bool BrowseSql::openPage(const QString& text, long long firstRow, BrowseResult& result) {
    const db::SqliteApi* api = m_db.Api();
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc;
    m_guard.clearRefusals();
    m_guard.writes = false;
    m_guard.otherFunction = false;
    {
        Scope installed(m_db, m_guard);
        if (!installed.ok()) return false;
        rc = api->prepare_v2(m_db.m_db, sql.constData(), int(sql.size() + 1), &statement, &tail);
    }
    const int next = tail ? std::min(int(tail - sql.constData()), int(sql.size())) : int(sql.size());
    // Only one statement that reads and returns columns; any other text runs as a unit, where a failure
    // shows.
    if (rc != db::SQLITE_OK || !statement || !blank(sql, next) || m_guard.writes || m_guard.otherFunction ||
        api->column_count(statement) == 0) {
        if (statement) api->finalize(statement);
        return false;
    }
    long long records = 0;
    QString error;
    if (!countRows(sql.left(next), records, error)) {
        api->finalize(statement);
        return false;
    }
    result.columns.clear();
    for (int c = 0; c < api->column_count(statement); ++c)
        result.columns.append(
            QString::fromUtf16(static_cast<const char16_t*>(api->column_name16(statement, c))));
    const long long rows = std::clamp(records - firstRow, 0LL, (long long)kPageRows);
    auto page = std::make_shared<BrowsePage>(m_db, m_guard.root, statement, int(rows));
    if (!page->skip(firstRow)) {
        result.error = QStringLiteral("%1\n%2").arg(text.trimmed(), page->error());
        return true;
    }
    result.ok = true;
    result.hasRows = true;
    result.rowsStatement = text.trimmed();
    result.records = records;
    result.cells = page;
    return true;
}

BrowseResult BrowseSql::Page(const QString& statement, long long firstRow) {
    BrowseResult result;
    if (openPage(statement, firstRow, result)) return result;
    const QByteArray sql = statement.toUtf8();
    Prepared prepared;
    long long changed = 0;
    result.ok = prepareOne(sql, 0, prepared, result) &&
                (!prepared.statement || stepOne(prepared, result, firstRow, changed));
    return result;
}

} // namespace maintenance
