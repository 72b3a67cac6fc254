/*
 * Loads a SQLite engine at run time through the dynamic loader and turns its exported names into a
 * table of function pointers. load() looks in a process-wide cache first, and otherwise opens the
 * library, resolves the names and shares one read-only table among the callers that give the same
 * path. A missing required name makes the load fail, while a missing optional one leaves a null
 * pointer that callers must test. defaultLibrary() supplies a path for load() and probes its first
 * choice through the same cache.
 */
#include "db/SqliteApi.h"

#include <QHash>

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace db {

namespace {

// Held for the whole of load(), dlopen included, so two threads asking for one path cannot both
// load it.
std::mutex g_cacheMutex;
// Keyed by the path as given, so two spellings of one file get separate tables. Failures are not
// entered, and a later call tries again.
QHash<QString, std::shared_ptr<const SqliteApi>> g_cache;

// dlsym checks the name alone: the signature comes from the member's declaration, and a wrong one
// there would still compile.
template <typename F> bool resolve(void* handle, const char* name, F& target) {
    target = reinterpret_cast<F>(dlsym(handle, name));
    return target != nullptr;
}

} // namespace

SqliteApi::~SqliteApi() {
    // A library that resolved is kept loaded (see load); only one that failed to resolve is closed.
    if (handle && !resolved) dlclose(handle);
}

std::shared_ptr<const SqliteApi> SqliteApi::load(const QString& path) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (auto cached = g_cache.value(path)) return cached;

    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // this engine's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto api = std::make_shared<SqliteApi>();
    api->handle = handle;
    api->path = path;
    void* h = handle;
    bool ok = true;
    // One missing name leaves ok false for good, since false & true stays false.
    ok &= resolve(h, "sqlite3_open16", api->open16);
    ok &= resolve(h, "sqlite3_open_v2", api->open_v2);
    ok &= resolve(h, "sqlite3_prepare16", api->prepare16);
    ok &= resolve(h, "sqlite3_step", api->step);
    ok &= resolve(h, "sqlite3_finalize", api->finalize);
    ok &= resolve(h, "sqlite3_column_count", api->column_count);
    ok &= resolve(h, "sqlite3_column_type", api->column_type);
    ok &= resolve(h, "sqlite3_column_name16", api->column_name16);
    ok &= resolve(h, "sqlite3_column_text16", api->column_text16);
    ok &= resolve(h, "sqlite3_column_int", api->column_int);
    ok &= resolve(h, "sqlite3_column_double", api->column_double);
    ok &= resolve(h, "sqlite3_column_blob", api->column_blob);
    ok &= resolve(h, "sqlite3_errmsg16", api->errmsg16);
    ok &= resolve(h, "sqlite3_exec", api->exec);
    ok &= resolve(h, "sqlite3_close", api->close);
    ok &= resolve(h, "sqlite3_libversion", api->libversion);
    ok &= resolve(h, "sqlite3_update_hook", api->update_hook);
    ok &= resolve(h, "sqlite3_set_authorizer", api->set_authorizer);
    ok &= resolve(h, "sqlite3_prepare16_v2", api->prepare16_v2);
    ok &= resolve(h, "sqlite3_prepare_v2", api->prepare_v2);
    ok &= resolve(h, "sqlite3_bind_int", api->bind_int);
    ok &= resolve(h, "sqlite3_bind_int64", api->bind_int64);
    ok &= resolve(h, "sqlite3_bind_double", api->bind_double);
    ok &= resolve(h, "sqlite3_bind_text16", api->bind_text16);
    ok &= resolve(h, "sqlite3_bind_null", api->bind_null);
    ok &= resolve(h, "sqlite3_bind_parameter_count", api->bind_parameter_count);
    ok &= resolve(h, "sqlite3_reset", api->reset);
    ok &= resolve(h, "sqlite3_clear_bindings", api->clear_bindings);
    ok &= resolve(h, "sqlite3_changes", api->changes);
    ok &= resolve(h, "sqlite3_last_insert_rowid", api->last_insert_rowid);
    ok &= resolve(h, "sqlite3_busy_timeout", api->busy_timeout);
    ok &= resolve(h, "sqlite3_free", api->free);
    ok &= resolve(h, "sqlite3_column_int64", api->column_int64);
    ok &= resolve(h, "sqlite3_column_bytes16", api->column_bytes16);
    ok &= resolve(h, "sqlite3_errmsg", api->errmsg);
    ok &= resolve(h, "sqlite3_column_bytes", api->column_bytes);
    ok &= resolve(h, "sqlite3_bind_blob", api->bind_blob);
    // From here on the result is dropped, so a missing name does not fail the load.
    resolve(h, "sqlite3_progress_handler", api->progress_handler);
    resolve(h, "sqlite3_get_autocommit", api->get_autocommit);
    resolve(h, "sqlite3_total_changes", api->total_changes);
    resolve(h, "sqlite3_stmt_readonly", api->stmt_readonly);
    resolve(h, "sqlite3_db_config", api->db_config);
    resolve(h, "sqlite3_commit_hook", api->commit_hook);
    resolve(h, "sqlite3_column_text", api->column_text);
    resolve(h, "sqlite3_bind_text", api->bind_text);
    resolve(h, "sqlite3_backup_init", api->backup_init);
    resolve(h, "sqlite3_backup_step", api->backup_step);
    resolve(h, "sqlite3_backup_finish", api->backup_finish);
    resolve(h, "sqlite3_errstr", api->errstr);
    resolve(h, "sqlite3_errcode", api->errcode);
    resolve(h, "sqlite3_backup_remaining", api->backup_remaining);
    resolve(h, "sqlite3_backup_pagecount", api->backup_pagecount);
    resolve(h, "sqlite3_file_control", api->file_control);
    resolve(h, "sqlite3_busy_handler", api->busy_handler);
    resolve(h, "sqlite3_db_filename", api->db_filename);
    resolve(h, "sqlite3_key", api->key);
    resolve(h, "sqlite3_rekey", api->rekey);
    if (!ok) return nullptr; // the handle is released with api
    // Set before the table is shared as const; the destructor reads it to leave the library open.
    api->resolved = true;
    g_cache.insert(path, api);
    return api;
}

QString SqliteApi::defaultLibrary() {
    // Read on every call, ahead of the remembered choice; an empty value counts as unset.
    if (const char* named = std::getenv("ZELMOR_SQLITE_LIBRARY"); named && *named)
        return QString::fromLocal8Bit(named);
    // Settled once, by the first call that gets this far.
    static const QString chosen = [] {
        const QString cipher = QStringLiteral("libsqlcipher.so.0");
        // Loaded through the cache, which keeps it for the connections that follow.
        if (load(cipher)) return cipher;
        // Returned without a trial load, so load() may still give null for it.
        return QStringLiteral("libsqlite3.so.0");
    }();
    return chosen;
}

} // namespace db
