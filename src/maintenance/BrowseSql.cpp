#include "maintenance/BrowseSql.h"

#include "db/ReadOnlyAuthorizer.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "maintenance/BrowsePage.h"
#include "maintenance/CheckText.h"

#include <QRegularExpression>

#include <algorithm>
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

BrowseSql::BrowseSql(CSqliteDB& db, bool root) : m_db(db) {
    m_guard.root = root;
}

int BrowseSql::Authorize(void* context, int action, const char* detail3, const char* detail4,
                         const char* database, const char* trigger) {
    Guard& guard = *static_cast<Guard*>(context);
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
        if (name == "writable_schema" && detail4) return db::SQLITE_DENY;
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
        }
        return db::SQLITE_OK;
    }
    case db::SQLITE_SELECT:
    case db::SQLITE_FUNCTION:
        return db::SQLITE_OK;
    case kTransaction:
    case kSavepoint:
        guard->writes = true;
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

bool BrowseSql::RunsAsTyped(const QString& text) {
    // Besides the text's own transaction statements: SQLite refuses VACUUM and these settings inside a
    // transaction (journal_mode into or out of WAL, synchronous, temp_store and its directory once the
    // temporary database is open) or ignores them there (foreign_keys). ATTACH and DETACH, refused there
    // as well, never run here.
    static const QRegularExpression own(
        QStringLiteral("(^|;)\\s*((BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|VACUUM)\\b|"
                       "PRAGMA\\s+(\\w+\\s*\\.\\s*)?(journal_mode|synchronous|temp_store|"
                       "temp_store_directory|foreign_keys)\\s*[=(])"),
        QRegularExpression::CaseInsensitiveOption);
    return own.match(text).hasMatch();
}

QString BrowseSql::engineMessage() const {
    const db::SqliteApi* api = m_db.Api();
    if (m_guard.passwordRead) return PasswordMessage();
    if (m_guard.refusedChange) return RootMessage();
    if (!m_guard.refusedFunction.isEmpty()) return FunctionMessage(m_guard.refusedFunction);
    if (m_guard.refusedReading) return ReadingMessage();
    return api && api->errmsg && m_db.m_db ? QString::fromUtf8(api->errmsg(m_db.m_db)) : m_db.m_errorText;
}

bool BrowseSql::runOne(const QByteArray& sql, int offset, int& next, BrowseResult& result, long long firstRow,
                       bool& empty) {
    const db::SqliteApi* api = m_db.Api();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc;
    m_guard.clearRefusals();
    // Without the root right the guard stays until the statement is finalized: what a function prepares
    // while the statement steps is checked as well.
    std::optional<Scope> installed(std::in_place, m_db, m_guard);
    if (!installed->ok()) {
        result.error = QStringLiteral("The statement cannot be checked on this connection.");
        return false;
    }
    rc = api->prepare_v2(m_db.m_db, sql.constData() + offset, int(sql.size() - offset), &statement, &tail);
    if (m_guard.root) installed.reset();
    next = tail ? int(tail - sql.constData()) : int(sql.size());
    empty = statement == nullptr;
    const QString text = QString::fromUtf8(sql.constData() + offset, next - offset).trimmed();
    if (rc != db::SQLITE_OK) {
        result.error = QStringLiteral("%1\n%2").arg(text, engineMessage());
        return false;
    }
    if (!statement) return true;
    // VACUUM INTO writes another file, which no authorizer call announces.
    static const QRegularExpression vacuumInto(QStringLiteral("^\\s*VACUUM\\b.*\\bINTO\\b"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    if (vacuumInto.match(text).hasMatch()) {
        api->finalize(statement);
        result.error = QStringLiteral("%1\nThe database cannot be written to another file here.").arg(text);
        return false;
    }
    const int columns = api->column_count(statement);
    if (columns > 0) {
        // A statement that returns columns shows its rows, whatever its first word.
        result.hasRows = true;
        result.rowsStatement = text;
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
        if (rc == db::SQLITE_DONE) result.changed += api->changes(m_db.m_db);
    }
    const QString message = rc == db::SQLITE_DONE ? QString() : engineMessage();
    api->finalize(statement);
    if (rc != db::SQLITE_DONE) {
        result.error = QStringLiteral("%1\n%2").arg(text, message);
        return false;
    }
    return true;
}

BrowseResult BrowseSql::Run(const QString& text) {
    BrowseResult result;
    if (!m_db.IsOpen() || !m_db.Api()) {
        result.error = QStringLiteral("%1\nDatabase not connected").arg(text);
        return result;
    }
    const bool asTyped = RunsAsTyped(text);
    if (!asTyped && openPage(text, 0, result)) return result;
    const QByteArray sql = text.toUtf8();
    // A unit of several statements is undone as a whole when one fails.
    if (!asTyped && m_db.Execute(QStringLiteral("SAVEPOINT browse")) != 0) {
        result.error = QStringLiteral("SAVEPOINT browse\n%1").arg(m_db.m_errorText);
        return result;
    }
    int offset = 0;
    bool ok = true;
    while (offset < sql.size()) {
        int next = offset;
        bool empty = false;
        if (!runOne(sql, offset, next, result, 0, empty)) {
            ok = false;
            break;
        }
        if (empty && next <= offset) break;
        offset = next;
    }
    if (!asTyped) {
        if (ok) {
            if (m_db.Execute(QStringLiteral("RELEASE browse")) != 0) {
                result.error = QStringLiteral("RELEASE browse\n%1").arg(m_db.m_errorText);
                m_db.Execute(QStringLiteral("ROLLBACK TO browse"));
                m_db.Execute(QStringLiteral("RELEASE browse"));
                ok = false;
            }
        } else {
            m_db.Execute(QStringLiteral("ROLLBACK TO browse"));
            m_db.Execute(QStringLiteral("RELEASE browse"));
        }
    }
    result.ok = ok;
    if (!ok) {
        result.hasRows = false;
        result.cells.reset();
        result.changed = 0;
    }
    return result;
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
                     ? api->prepare_v2(m_db.m_db, sql.constData(), int(sql.size()), &counting, nullptr)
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
        rc = api->prepare_v2(m_db.m_db, sql.constData(), int(sql.size()), &statement, &tail);
    }
    const int next = tail ? int(tail - sql.constData()) : int(sql.size());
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
    int next = 0;
    bool empty = false;
    result.ok = runOne(sql, 0, next, result, firstRow, empty);
    return result;
}

} // namespace maintenance
