/*
 * Limits a connection to reading its main database through a fixed list of functions, and lets a
 * progress window interrupt what runs there. The engine calls readOnlyAuthorizer while it prepares
 * a statement, and function names are looked up in kAllowedFunctions. ReadOnlyAuthorizer ties this
 * to a scope: its constructor installs the authorizer, the taken flag and, given a window, a
 * progress handler, and its destructor takes them away. Construction can leave nothing installed,
 * so ok() has to be asked first.
 */
#include "db/ReadOnlyAuthorizer.h"

#include "db/SqliteDB.h"
#include "platform/Progress.h"

#include <QByteArrayView>

#include <cstring>
#include <iterator>

namespace db {

namespace {

// Lower case, as the engine registers its built-in functions; compared without regard to case.
constexpr const char* kAllowedFunctions[] = {
    // core scalar functions
    "abs",
    "char",
    "coalesce",
    "glob",
    "hex",
    "ifnull",
    "instr",
    "length",
    "like",
    "likelihood",
    "likely",
    "lower",
    "ltrim",
    "max",
    "min",
    "nullif",
    "quote",
    "random",
    "replace",
    "round",
    "rtrim",
    "substr",
    "substring",
    "trim",
    "typeof",
    "unicode",
    "unlikely",
    "upper",
    // date and time functions
    "date",
    "time",
    "datetime",
    "julianday",
    "strftime",
    // aggregate functions
    "avg",
    "count",
    "group_concat",
    "sum",
    "total",
};

} // namespace

bool isReadOnlyFunction(const char* name) {
    if (!name) return false;
    // The whole name has to match: "SUBSTR" is found as "substr", while "sub" is refused.
    const QByteArrayView wanted(name, qsizetype(std::strlen(name)));
    for (const char* allowed : kAllowedFunctions)
        if (wanted.compare(QByteArrayView(allowed), Qt::CaseInsensitive) == 0) return true;
    return false;
}

int readOnlyAuthorizer(void*, int action, const char*, const char* detail4, const char* database,
                       const char*) {
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ:
        // Some engine versions read without naming a database (count() of a whole table).
        return !database || std::strcmp(database, "main") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return isReadOnlyFunction(detail4) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

bool installReadOnlyAuthorizer(const SqliteApi& api, sqlite3* connection) {
    if (!api.set_authorizer || !connection) return false;
    return api.set_authorizer(connection, &readOnlyAuthorizer, nullptr) == SQLITE_OK;
}

void removeAuthorizer(const SqliteApi& api, sqlite3* connection) {
    if (api.set_authorizer && connection) api.set_authorizer(connection, nullptr, nullptr);
}

ReadOnlyAuthorizer::ReadOnlyAuthorizer(CSqliteDB& db, platform::Progress* progress)
    : m_db(db), m_progress(progress) {
    const SqliteApi* api = db.Api();
    // A second guard on a taken connection stops here with ok() false, and its destructor then
    // leaves the first guard's authorizer and flag alone.
    if (!api || !db.IsOpen() || db.m_takenByReadOnly) return;
    m_installed = installReadOnlyAuthorizer(*api, db.m_db);
    if (!m_installed) return;
    db.m_takenByReadOnly = true;
    if (m_progress && api->progress_handler)
        api->progress_handler(db.m_db, kProgressSteps, &onProgress, this);
}

ReadOnlyAuthorizer::~ReadOnlyAuthorizer() {
    if (!m_installed) return;
    const SqliteApi* api = m_db.Api();
    if (m_progress && api->progress_handler) api->progress_handler(m_db.m_db, 0, nullptr, nullptr);
    removeAuthorizer(*api, m_db.m_db);
    m_db.m_takenByReadOnly = false;
}

int ReadOnlyAuthorizer::onProgress(void* self) {
    // A cancel sticks: later calls return 1 without asking the window again, so further statements
    // under the same guard are interrupted too.
    auto* guard = static_cast<ReadOnlyAuthorizer*>(self);
    // step() lets the progress window handle its events; its Cancel ends the statement.
    if (!guard->m_cancelled && !guard->m_progress->step()) guard->m_cancelled = true;
    return guard->m_cancelled ? 1 : 0;
}

} // namespace db
