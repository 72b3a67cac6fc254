#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The parts of the SQLite C interface this program calls, resolved by name from a library loaded at run
// time. The engine is never linked.
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

namespace db {

enum : int {
    SQLITE_OK = 0,
    SQLITE_ERROR = 1,
    SQLITE_DENY = 1,
    SQLITE_BUSY = 5,
    SQLITE_LOCKED = 6,
    SQLITE_READONLY = 8,
    SQLITE_MISUSE = 21,
    SQLITE_INTERRUPT = 9,
    SQLITE_CANTOPEN = 14,
    SQLITE_NOTADB = 26,
    SQLITE_ROW = 100,
    SQLITE_DONE = 101,
};

enum : int {
    SQLITE_INTEGER = 1,
    SQLITE_FLOAT = 2,
    SQLITE_TEXT = 3,
    SQLITE_BLOB = 4,
    SQLITE_NULL = 5,
};

enum : int {
    SQLITE_OPEN_READONLY = 0x1,
    SQLITE_OPEN_READWRITE = 0x2,
    SQLITE_OPEN_CREATE = 0x4,
};

// sqlite3_db_config: whether fts3_tokenizer(name, pointer) may install a tokenizer from a pointer that SQL
// gives it (the engine would call any address).
enum : int {
    SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER = 1004,
};

// Authorizer action codes the read-only query mode lets through.
enum : int {
    SQLITE_READ = 20,
    SQLITE_SELECT = 21,
    SQLITE_FUNCTION = 31,
};

using sqlite3_destructor_type = void (*)(void*);
inline const sqlite3_destructor_type SQLITE_TRANSIENT = reinterpret_cast<sqlite3_destructor_type>(-1);
using sqlite3_int64 = long long;
using AuthorizerCallback = int (*)(void*, int, const char*, const char*, const char*, const char*);

// One loaded library and its entry points. Shared by every connection that loaded the same file.
struct SqliteApi {
    // The 18 entry points every connection needs.
    int (*open16)(const void*, sqlite3**) = nullptr;
    int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
    int (*prepare16)(sqlite3*, const void*, int, sqlite3_stmt**, const void**) = nullptr;
    int (*step)(sqlite3_stmt*) = nullptr;
    int (*finalize)(sqlite3_stmt*) = nullptr;
    int (*column_count)(sqlite3_stmt*) = nullptr;
    int (*column_type)(sqlite3_stmt*, int) = nullptr;
    const void* (*column_name16)(sqlite3_stmt*, int) = nullptr;
    const void* (*column_text16)(sqlite3_stmt*, int) = nullptr;
    int (*column_int)(sqlite3_stmt*, int) = nullptr;
    double (*column_double)(sqlite3_stmt*, int) = nullptr;
    const void* (*column_blob)(sqlite3_stmt*, int) = nullptr;
    const void* (*errmsg16)(sqlite3*) = nullptr;
    int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
    int (*close)(sqlite3*) = nullptr;
    const char* (*libversion)() = nullptr;
    void* (*update_hook)(sqlite3*, void (*)(void*, int, const char*, const char*, sqlite3_int64),
                         void*) = nullptr;
    int (*set_authorizer)(sqlite3*, AuthorizerCallback, void*) = nullptr;

    // Needed by bound statements; every real build has them, so they are required as well.
    int (*prepare16_v2)(sqlite3*, const void*, int, sqlite3_stmt**, const void**) = nullptr;
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*bind_int)(sqlite3_stmt*, int, int) = nullptr;
    int (*bind_int64)(sqlite3_stmt*, int, sqlite3_int64) = nullptr;
    int (*bind_double)(sqlite3_stmt*, int, double) = nullptr;
    int (*bind_text16)(sqlite3_stmt*, int, const void*, int, sqlite3_destructor_type) = nullptr;
    int (*bind_null)(sqlite3_stmt*, int) = nullptr;
    int (*bind_parameter_count)(sqlite3_stmt*) = nullptr;
    int (*reset)(sqlite3_stmt*) = nullptr;
    int (*clear_bindings)(sqlite3_stmt*) = nullptr;
    int (*changes)(sqlite3*) = nullptr;
    sqlite3_int64 (*last_insert_rowid)(sqlite3*) = nullptr;
    int (*busy_timeout)(sqlite3*, int) = nullptr;
    void (*free)(void*) = nullptr;
    sqlite3_int64 (*column_int64)(sqlite3_stmt*, int) = nullptr;
    int (*column_bytes16)(sqlite3_stmt*, int) = nullptr;
    const char* (*errmsg)(sqlite3*) = nullptr;
    int (*column_bytes)(sqlite3_stmt*, int) = nullptr;
    int (*bind_blob)(sqlite3_stmt*, int, const void*, int, sqlite3_destructor_type) = nullptr;

    // Optional: without them a stored condition cannot be cancelled, and a failed ROLLBACK cannot tell
    // whether the engine already rolled back.
    void (*progress_handler)(sqlite3*, int, int (*)(void*), void*) = nullptr;
    int (*get_autocommit)(sqlite3*) = nullptr;

    // Optional: the raw browser counts the rows its statements changed with the rows their triggers changed,
    // and each connection switches off what lets SQL hand the engine a pointer.
    int (*total_changes)(sqlite3*) = nullptr;
    // Optional: whether a prepared statement leaves the file as it is (the raw browser reads only such a
    // statement again for a further page).
    int (*stmt_readonly)(sqlite3_stmt*) = nullptr;
    int (*db_config)(sqlite3*, int, ...) = nullptr;
    // Optional: counts the commits the program's own connections make (db::CountOwnCommits); without it every
    // change another connection made to a listed row is taken as another program's.
    void* (*commit_hook)(sqlite3*, int (*)(void*), void*) = nullptr;

    // Optional: the rewrite of a file into another text encoding reads text as the file stores it and
    // writes the copy into the original through the backup interface; it refuses to run without them.
    const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, sqlite3_destructor_type) = nullptr;
    sqlite3_backup* (*backup_init)(sqlite3*, const char*, sqlite3*, const char*) = nullptr;
    int (*backup_step)(sqlite3_backup*, int) = nullptr;
    int (*backup_finish)(sqlite3_backup*) = nullptr;
    int (*backup_remaining)(sqlite3_backup*) = nullptr;
    int (*backup_pagecount)(sqlite3_backup*) = nullptr;
    int (*file_control)(sqlite3*, const char*, int, void*) = nullptr;
    // Optional: the wait for another program's lock with the progress window and its Cancel; without it the
    // connection waits as sqlite3_busy_timeout waits, without a window.
    int (*busy_handler)(sqlite3*, int (*)(void*, int), void*) = nullptr;
    // Optional: the file of an attached database, read without a statement (which would reset the
    // connection's error code).
    const char* (*db_filename)(sqlite3*, const char*) = nullptr;
    // Optional: the engine's text for a result code, for a failure whose connection text says nothing.
    const char* (*errstr)(int) = nullptr;
    // Optional: the result code of the connection's last failure, which tells a file whose key changed
    // meanwhile from other failures.
    int (*errcode)(sqlite3*) = nullptr;
    bool backupSupported() const {
        return column_text && bind_text && backup_init && backup_step && backup_finish && backup_remaining &&
               backup_pagecount && file_control;
    }

    // Present only in builds with database encryption.
    int (*key)(sqlite3*, const void*, int) = nullptr;
    int (*rekey)(sqlite3*, const void*, int) = nullptr;

    void* handle = nullptr;
    QString path;
    bool resolved = false;

    SqliteApi() = default;
    SqliteApi(const SqliteApi&) = delete;
    SqliteApi& operator=(const SqliteApi&) = delete;
    ~SqliteApi();

    bool encryptionSupported() const { return key && rekey; }

    // The library at path (a file name the dynamic loader searches for, or a full path), loaded once per
    // process and kept until the process ends: unloading an engine leaks the strings it keeps in globals
    // (the temporary directory), which no shutdown call frees. Null when it cannot be loaded or lacks a
    // required entry point.
    static std::shared_ptr<const SqliteApi> load(const QString& path);

    // The library a connection uses when none is named: ZELMOR_SQLITE_LIBRARY when set, otherwise
    // "libsqlcipher.so.0" when it can be loaded, otherwise "libsqlite3.so.0".
    static QString defaultLibrary();
};

} // namespace db
