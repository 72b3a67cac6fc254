#pragma once

#include "db/SqliteApi.h"

class CSqliteDB;

namespace platform {
class Progress;
}

namespace db {

// Authorizer action codes the read-only mode looks at besides SELECT, READ and FUNCTION.
enum : int {
    SQLITE_ATTACH = 24,
    SQLITE_RECURSIVE = 33,
};

// Whether text that is stored outside the program may call the SQL function of this name: the core
// scalar, date and time, and aggregate functions that only compute a value from their arguments.
// Engine internals, extension loading, encryption functions and functions that allocate a value of a
// size given by an argument are refused, as is every name the list does not hold.
bool isReadOnlyFunction(const char* name);

// The authorizer of the read-only mode: SELECT, READ of the main database (or of none), and FUNCTION
// for the functions isReadOnlyFunction allows; everything else is denied.
int readOnlyAuthorizer(void* context, int action, const char* detail3, const char* detail4,
                       const char* database, const char* trigger);

// Installs the read-only authorizer on a connection of the library api. It checks every statement the
// connection prepares from then on, including statements a function prepares while another steps,
// until removeAuthorizer. Installing or removing an authorizer expires the connection's prepared
// statements. False when the library cannot install one.
bool installReadOnlyAuthorizer(const SqliteApi& api, sqlite3* connection);
void removeAuthorizer(const SqliteApi& api, sqlite3* connection);

// Keeps the read-only authorizer on an open connection from construction until destruction, and marks
// the connection as taken: while it lives, other statements on the connection are refused (an
// authorizer cannot tell them apart). With a progress window, the engine asks it every few thousand
// steps; its Cancel interrupts the statement.
class ReadOnlyAuthorizer {
public:
    explicit ReadOnlyAuthorizer(CSqliteDB& db, platform::Progress* progress = nullptr);
    ~ReadOnlyAuthorizer();
    ReadOnlyAuthorizer(const ReadOnlyAuthorizer&) = delete;
    ReadOnlyAuthorizer& operator=(const ReadOnlyAuthorizer&) = delete;

    // The authorizer is in place.
    bool ok() const { return m_installed; }
    // The progress window's Cancel interrupted the statement.
    bool cancelled() const { return m_cancelled; }

    // Engine steps between two looks at the progress window.
    static constexpr int kProgressSteps = 4096;

private:
    static int onProgress(void* self);

    CSqliteDB& m_db;
    platform::Progress* m_progress;
    bool m_installed = false;
    bool m_cancelled = false;
};

} // namespace db
