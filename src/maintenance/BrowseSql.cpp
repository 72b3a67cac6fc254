#include "maintenance/BrowseSql.h"

#include "db/DatabaseFile.h"
#include "db/ReadOnlyAuthorizer.h"
#include "db/Schema.h"
#include "db/SpsOwner.h"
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
    kCreateTable = 2,
    kCreateView = 8,
    kDropTable = 11,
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

// Where the statement of sql that starts at offset ends: after its semicolon, past quotes, comments and the
// body of a trigger, or at the end of the text. Used where the engine could not read it.
int statementEnd(const QByteArray& sql, int offset) {
    const int size = int(sql.size());
    QList<QByteArray> words;
    int i = offset;
    while (i < size) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++i;
            while (i < size && sql[i] != close)
                ++i;
            ++i;
        } else if (c == '-' && i + 1 < size && sql[i + 1] == '-') {
            while (i < size && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < size && sql[i + 1] == '*') {
            i += 2;
            while (i < size && !(sql[i] == '*' && i + 1 < size && sql[i + 1] == '/'))
                ++i;
            i += 2;
        } else if (std::isalnum(uchar(c)) || c == '_') {
            const int start = i;
            while (i < size && (std::isalnum(uchar(sql[i])) || sql[i] == '_'))
                ++i;
            words.append(sql.mid(start, i - start).toUpper());
        } else if (c == ';') {
            // A trigger's body holds statements of its own: the trigger ends at "END;".
            const bool trigger = words.size() >= 2 && words[0] == "CREATE" &&
                                 (words[1] == "TRIGGER" || (words.size() >= 3 && words[2] == "TRIGGER"));
            if (!trigger || words.last() == "END") return i + 1;
            words.append(QByteArray(";"));
            ++i;
        } else {
            ++i;
        }
    }
    return size;
}

// The names a statement of the program's opening makes ("CREATE ... IF NOT EXISTS name").
QStringList namesMadeBy(const QStringList& statements) {
    static const QRegularExpression made(QStringLiteral("IF NOT EXISTS\\s+(\\w+)"));
    QStringList names;
    for (const QString& statement : statements)
        if (const QRegularExpressionMatch match = made.match(statement); match.hasMatch())
            names.append(match.captured(1).toLower());
    return names;
}
QStringList namesMadeBy(std::span<const char* const> statements) {
    QStringList texts;
    for (const char* statement : statements)
        texts.append(QString::fromLatin1(statement));
    return namesMadeBy(texts);
}

// The first n lines of text, or its last n lines.
QString firstLines(const QString& text, int n) {
    qsizetype at = -1;
    for (int k = 0; k < n; ++k)
        if ((at = text.indexOf(QLatin1Char('\n'), at + 1)) < 0) return text;
    return text.left(at);
}
QString lastLines(const QString& text, int n) {
    qsizetype at = text.size();
    for (int k = 0; k < n; ++k)
        if (at <= 0 || (at = text.lastIndexOf(QLatin1Char('\n'), at - 1)) < 0) return text;
    return text.mid(at + 1);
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
    const int rc = FreeSqlRule(&guard, action, detail3, detail4, database);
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

QString BrowseSql::ProgramNameRule(const Guard& guard, int action, const char* detail3, const char* detail4,
                                   const char* database) {
    // The engine names the table of an ALTER TABLE in its fourth detail, the database in its third.
    const bool alter = action == kAlterTable;
    if (!(alter || action == kCreateTable || action == kCreateView || action == kDropTable ||
          action == kDropView || action == kCreateVtable || action == kDropVtable))
        return QString();
    const char* name = alter ? detail4 : detail3;
    // A TEMP object goes with the connection, which is opened again when the window lets it go.
    if (!name || same(alter ? detail3 : database, "temp")) return QString();
    const QString lower = QString::fromUtf8(name).toLower();
    if (!guard.programNames.contains(lower)) return QString();
    return ProgramNameMessage(QString::fromUtf8(name), guard.programTables.contains(lower));
}

int BrowseSql::FreeSqlRule(Guard* guard, int action, const char* detail3, const char* detail4,
                           const char* database) {
    // The file's tables and names that the program's opening checks or uses: an altered column list, a view
    // or table in their place would leave the file unopenable for the program.
    if (const QString refused = ProgramNameRule(*guard, action, detail3, detail4, database);
        !refused.isEmpty()) {
        guard->forbidden = refused;
        return db::SQLITE_DENY;
    }
    if (action == kAlterTable) guard->altered = true;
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
        // The key and the settings the key is derived and used with, read or set: the file must open with
        // the key the program keeps.
        if (name == "key" || name == "hexkey" || name.startsWith("rekey") || name.startsWith("hexrekey") ||
            name == "kdf_iter" || name == "fast_kdf_iter" || name.startsWith("cipher")) {
            guard->forbidden = SettingMessage(QString::fromLatin1(name));
            return db::SQLITE_DENY;
        }
        // Settings that outlive the browser and would change what the program's own connection or its
        // file does afterwards: a read-only connection, a schema cookie the engine trusts, another
        // journal (a write-ahead log ends the multi-file commit), a lock kept for good, rows from writes,
        // and the heap limits, which hold for the whole process and outlive every connection.
        static const char* const kept[] = {"writable_schema", "query_only",     "schema_version",
                                           "journal_mode",    "locking_mode",   "count_changes",
                                           "hard_heap_limit", "soft_heap_limit"};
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
            guard->setting = true;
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
    return api && m_db.m_db ? m_db.EngineMessage() : m_db.m_errorText;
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
    // It changes the file (the transaction statements and settings aside).
    bool changes = false;
    // It gives a setting of the connection a value, which no rollback takes back.
    bool setting = false;
    // It alters a table: what it renames is checked after it ran.
    bool altered = false;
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
    // A setting given: it stays at once, inside a transaction too.
    void stays(const QString& statement) { m_committed.statements.append(statement); }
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

BrowseSql::BrowseSql(CSqliteDB& db, bool root, DatabaseFile::Kind kind)
    : m_db(db), m_ledger(std::make_unique<Ledger>()) {
    m_guard.root = root;
    const bool main = kind == DatabaseFile::Kind::Main;
    for (const SchemaTable& table : main ? schema::MainSchema() : schema::SpsSchema())
        m_guard.programTables.append(table.tableName().toLower());
    // The marks of the lines' SPS rows and the main database's identity, on both sides, and the whole-file
    // record of earlier releases.
    if (main) {
        m_guard.programTables.append(QString::fromLatin1(db::spsOwner::kMainTable));
        m_guard.programTables.append(QString::fromLatin1(db::spsOwner::kIdentityTable));
    } else {
        m_guard.programTables.append(QString::fromLatin1(db::spsOwner::kTable));
        m_guard.programTables.append(QString::fromLatin1(db::spsOwner::kWriterTable));
        m_guard.programTables.append(QString::fromLatin1(db::spsOwner::kLegacyTable));
    }
    m_guard.programNames = m_guard.programTables;
    // The opening also makes its temporary table and its indexes by name: a table or view of such a name
    // makes it fail.
    if (main) {
        m_guard.programNames += namesMadeBy(schema::MainExtraStatements());
        m_guard.programNames += namesMadeBy(schema::MainIndexStatements());
    } else {
        m_guard.programNames += namesMadeBy(schema::Sps2DIndexStatements());
        m_guard.programNames += namesMadeBy(schema::Sps3DIndexStatements());
    }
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
        // The engine's tail lies where it stopped reading: the statement is shown to its end, and a long one
        // around that place.
        const int end = std::max(prepared.next, statementEnd(sql, offset));
        int start = offset;
        while (start < end && QChar::isSpace(uchar(sql[start])))
            ++start;
        const int stopped = tail ? int(tail - sql.constData()) : -1;
        const qsizetype failedAt = stopped > start && stopped < end
                                       ? QString::fromUtf8(sql.constData() + start, stopped - start).size()
                                       : -1;
        const QString whole = QString::fromUtf8(sql.constData() + start, end - start).trimmed();
        result.error = QStringLiteral("%1\n%2").arg(ShownStatement(whole, failedAt), engineMessage());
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
    // A pragma given a value that leaves the file as it is sets the connection: it stays, whatever the
    // transaction does. One that writes the file (user_version) is a change like any other.
    prepared.setting = word != "EXPLAIN" && m_guard.setting &&
                       (!api->stmt_readonly || api->stmt_readonly(prepared.statement) != 0);
    prepared.altered = m_guard.altered;
    // What the statement does stays said when it completes: a change of the file, never the transaction
    // statements themselves.
    prepared.changes = word != "EXPLAIN" && !prepared.setting &&
                       ((m_guard.writes && m_guard.transactionAction == 0) || (word == "VACUUM"));
    prepared.counted = word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE";
    prepared.with = word == "WITH";
    return true;
}

long long BrowseSql::totalChanges() const {
    const db::SqliteApi* api = m_db.Api();
    return api && api->total_changes && m_db.m_db ? api->total_changes(m_db.m_db) : 0;
}

bool BrowseSql::stepOne(Prepared& prepared, BrowseResult& result, long long& changed) {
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
            if (index >= kPageRows) continue;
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
        result.error = QStringLiteral("%1\n%2").arg(ShownStatement(prepared.text), message);
        return false;
    }
    return true;
}

QStringList BrowseSql::programObjects() {
    const db::SqliteApi* api = m_db.Api();
    QStringList found;
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view')";
    // The browser's own reading, inside the unit the statement ran in.
    m_guard.own = true;
    if (api->prepare_v2(m_db.m_db, sql.constData(), int(sql.size()), &statement, nullptr) == db::SQLITE_OK) {
        while (api->step(statement) == db::SQLITE_ROW) {
            const QString name = BrowsePage::columnText(*api, statement, 0).toString().toLower();
            if (m_guard.programNames.contains(name)) found.append(name);
        }
    }
    if (statement) api->finalize(statement);
    m_guard.own = false;
    return found;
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
        result.error = QStringLiteral("%1\nDatabase not connected").arg(ShownStatement(text.trimmed()));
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
            // A failure that ended a transaction open before it (a conflict's ROLLBACK, a trigger's
            // RAISE(ROLLBACK)) undid what it held, the texts' before this one too.
            if (!succeeded && !m_ledger->empty()) {
                result.engineRolledBack = true;
                result.undone += m_ledger->pending();
                if (unit) result.undone += unitDone;
            }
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
        const QStringList namesBefore = prepared.altered ? programObjects() : QStringList();
        ok = stepOne(prepared, result, changed);
        if (ok && prepared.altered) {
            // A rename of another table to a name the program relies on: its unit takes it back.
            for (const QString& name : programObjects())
                if (ok && !namesBefore.contains(name)) {
                    ok = false;
                    result.error = QStringLiteral("%1\n%2").arg(
                        ShownStatement(prepared.text),
                        ProgramNameMessage(name, m_guard.programTables.contains(name)));
                }
        }
        if (ok && prepared.setting) {
            m_ledger->stays(listed(prepared.text));
            result.settings.append(listed(prepared.text));
        } else if (ok) {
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
        if (result.engineRolledBack)
            result.error += QLatin1Char('\n') + EngineRolledBackMessage(result.undone);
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

BrowseSql::Commit BrowseSql::CommitOpen(QString& error) {
    if (!TransactionOpen()) {
        m_ledger->clear();
        return Commit::Done;
    }
    // Another program reading the file for a moment holds the commit back: it waits for it, as the
    // rewrite of a file does, and then the connection waits as it did before.
    // The connection's own wait (with its window and Cancel) is put back afterwards, not the engine's plain
    // timeout, which would replace it.
    const int before = m_db.LockWait();
    m_db.SetLockWait(db::kLockWaitMs);
    BrowseResult result;
    const bool committed = own(QStringLiteral("COMMIT"), result) && !inTransaction();
    m_db.SetLockWait(before);
    if (committed) {
        m_ledger->clear();
        return Commit::Done;
    }
    error = m_db.m_errorText;
    if (inTransaction()) return Commit::Refused;
    m_ledger->clear();
    return Commit::RolledBackByEngine;
}

QString BrowseSql::RollBack() {
    if (!TransactionOpen()) {
        m_ledger->clear();
        return QString();
    }
    BrowseResult result;
    if (!own(QStringLiteral("ROLLBACK"), result) && inTransaction())
        return RollbackFailedMessage(m_db.m_errorText);
    m_ledger->clear();
    return RolledBackMessage();
}

QString BrowseSql::CommitRefusedQuestion(const QString& file, const QString& error, bool mayStay) {
    return QStringLiteral(
               "The transaction on %1 could not be committed:\n%2\n\nTry again? No rolls it back.%3")
        .arg(file, error,
             mayStay ? QStringLiteral(" Cancel leaves it open, and the window with it.") : QString());
}

QString BrowseSql::EngineRolledBackMessage(const BrowseDone& undone) {
    const QString start = QStringLiteral("The engine rolled back the transaction that was open");
    if (!undone.known) return start + QStringLiteral(": its changes are undone.");
    if (undone.empty()) return start + QStringLiteral("; it held no changes.");
    return start + QStringLiteral(": its changes are undone (%1 changed by %2).")
                       .arg(Counted(undone.rows, "row", "rows"),
                            Counted(undone.statements.size(), "statement", "statements"));
}

QString BrowseSql::ShownStatement(const QString& statement, qsizetype failedAt) {
    constexpr qsizetype kWhole = 2000;
    constexpr int kWholeLines = 24;
    constexpr qsizetype kPart = 600;
    constexpr int kPartLines = 8;
    if (statement.size() <= kWhole && statement.count(QLatin1Char('\n')) < kWholeLines) return statement;
    const auto leftOut = [](qsizetype characters) {
        return QStringLiteral("\n[... %1 left out here ...]\n")
            .arg(Counted(characters, "character", "characters"));
    };
    const QString head = firstLines(statement.left(kPart), kPartLines);
    if (failedAt > head.size() && failedAt < statement.size()) {
        // The lines before the place where the engine stopped, and a few after it.
        const qsizetype from = std::max(head.size(), failedAt - kPart / 2);
        const QString before = lastLines(statement.mid(from, failedAt - from), kPartLines / 2);
        const QString after = firstLines(statement.mid(failedAt, kPart / 2), kPartLines / 2);
        const qsizetype skipped = failedAt - before.size() - head.size();
        const qsizetype rest = statement.size() - failedAt - after.size();
        return head + (skipped > 0 ? leftOut(skipped) : QString()) + before + after +
               (rest > 0 ? leftOut(rest) : QString());
    }
    const QString end = lastLines(statement.right(kPart), kPartLines);
    const qsizetype skipped = statement.size() - head.size() - end.size();
    return head + (skipped > 0 ? leftOut(skipped) : QString()) + end;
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
        lines.append(QStringLiteral("and %1 more")
                         .arg(Counted(statements.size() - kShown, "statement", "statements")));
    return lines.join(QLatin1Char('\n'));
}

QString BrowseSql::OpenTransactionMessage(const BrowseDone& pending) {
    if (!pending.known) return QStringLiteral("A transaction is open: its changes are not committed yet.");
    if (pending.empty()) return QStringLiteral("A transaction is open; it holds no changes now.");
    return QStringLiteral("A transaction is open: its changes are not committed yet (%1 changed by %2).")
        .arg(Counted(pending.rows, "row", "rows"),
             Counted(pending.statements.size(), "statement", "statements"));
}

QString BrowseSql::CommitQuestion(const QString& file, const BrowseDone& pending) {
    QString holds;
    if (!pending.known)
        holds = QStringLiteral("What it holds is not known here.");
    else if (pending.empty())
        holds = QStringLiteral("It holds no changes.");
    else
        holds = QStringLiteral("Not committed yet:\n%1\n%2 changed")
                    .arg(ListStatements(pending.statements), Counted(pending.rows, "row", "rows"));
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
    // The engine's own word as well: a statement that may write is run once, never again for a page.
    if (rc != db::SQLITE_OK || !statement || !blank(sql, next) || m_guard.writes || m_guard.otherFunction ||
        api->column_count(statement) == 0 || (api->stmt_readonly && api->stmt_readonly(statement) == 0)) {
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
        result.error = QStringLiteral("%1\n%2").arg(ShownStatement(text.trimmed()), page->error());
        return true;
    }
    result.ok = true;
    result.hasRows = true;
    result.pageable = true;
    result.rowsStatement = text.trimmed();
    result.records = records;
    result.cells = page;
    return true;
}

BrowseResult BrowseSql::Page(const QString& statement, long long firstRow) {
    BrowseResult result;
    if (openPage(statement, firstRow, result)) return result;
    result.error = QStringLiteral("%1\n%2").arg(ShownStatement(statement), NotPagedMessage());
    return result;
}

} // namespace maintenance
