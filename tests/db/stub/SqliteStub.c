/* A stand-in SQLite library for load tests: every entry point exists as a trivial function, except the
   key functions and, with STUB_WITHOUT_STEP, sqlite3_step. */
#include <stddef.h>

/* Opening, executing and closing report success, while each prepare call fails and yields no
   statement, so a caller that checks return codes never gets a statement to bind or step. Nothing
   is remembered between calls: arguments are ignored, and results are constants or fixed
   addresses. The two handle types stay incomplete because the functions only pass their pointers
   along. */
typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

/* Only its address matters: it gives callers a non-null connection. Both open functions share it,
   so two connections compare equal and closing one has no effect on the other. */
static int fakeHandle;

/* The path is ignored, so a missing file opens too. The result is written without a null check, so
   db must point to storage. */
int sqlite3_open16(const void* f, sqlite3** db) { (void)f; *db = (sqlite3*)&fakeHandle; return 0; }
int sqlite3_open_v2(const char* f, sqlite3** db, int fl, const char* v) { (void)f; (void)fl; (void)v; *db = (sqlite3*)&fakeHandle; return 0; }
/* 1 is SQLITE_ERROR. The statement is cleared, but the tail pointer t is left unwritten, so a
   caller must not read it afterwards. */
int sqlite3_prepare16(sqlite3* d, const void* s, int n, sqlite3_stmt** st, const void** t) { (void)d; (void)s; (void)n; (void)t; *st = NULL; return 1; }
int sqlite3_prepare16_v2(sqlite3* d, const void* s, int n, sqlite3_stmt** st, const void** t) { (void)d; (void)s; (void)n; (void)t; *st = NULL; return 1; }
int sqlite3_prepare_v2(sqlite3* d, const char* s, int n, sqlite3_stmt** st, const char** t) { (void)d; (void)s; (void)n; (void)t; *st = NULL; return 1; }
#ifndef STUB_WITHOUT_STEP
/* 101 is SQLITE_DONE, so a loop that reads rows ends at once. */
int sqlite3_step(sqlite3_stmt* s) { (void)s; return 101; }
#endif
int sqlite3_finalize(sqlite3_stmt* s) { (void)s; return 0; }
int sqlite3_column_count(sqlite3_stmt* s) { (void)s; return 0; }
/* 5 is SQLITE_NULL, which agrees with the null text and blob pointers and the zero lengths below. */
int sqlite3_column_type(sqlite3_stmt* s, int c) { (void)s; (void)c; return 5; }
const void* sqlite3_column_name16(sqlite3_stmt* s, int c) { (void)s; (void)c; return NULL; }
const void* sqlite3_column_text16(sqlite3_stmt* s, int c) { (void)s; (void)c; return NULL; }
int sqlite3_column_int(sqlite3_stmt* s, int c) { (void)s; (void)c; return 0; }
double sqlite3_column_double(sqlite3_stmt* s, int c) { (void)s; (void)c; return 0; }
const void* sqlite3_column_blob(sqlite3_stmt* s, int c) { (void)s; (void)c; return NULL; }
/* The functions ending in 16 deal in UTF-16, so the text is spelled out in 16-bit units with its
   own terminator; wchar_t is wider on some platforms. */
static const unsigned short stubMessage[] = {'s', 't', 'u', 'b', 0};
const void* sqlite3_errmsg16(sqlite3* d) { (void)d; return stubMessage; }
const char* sqlite3_errmsg(sqlite3* d) { (void)d; return "stub"; }
/* The error pointer is optional, as in SQLite; when given it is cleared, so the caller finds no
   message to free. */
int sqlite3_exec(sqlite3* d, const char* s, void* cb, void* a, char** e) { (void)d; (void)s; (void)cb; (void)a; if (e) *e = NULL; return 0; }
int sqlite3_close(sqlite3* d) { (void)d; return 0; }
const char* sqlite3_libversion(void) { return "0.0.0-stub"; }
void* sqlite3_update_hook(sqlite3* d, void* cb, void* a) { (void)d; (void)cb; (void)a; return NULL; }
int sqlite3_set_authorizer(sqlite3* d, void* cb, void* a) { (void)d; (void)cb; (void)a; return 0; }
int sqlite3_bind_int(sqlite3_stmt* s, int i, int v) { (void)s; (void)i; (void)v; return 0; }
int sqlite3_bind_int64(sqlite3_stmt* s, int i, long long v) { (void)s; (void)i; (void)v; return 0; }
int sqlite3_bind_double(sqlite3_stmt* s, int i, double v) { (void)s; (void)i; (void)v; return 0; }
int sqlite3_bind_text16(sqlite3_stmt* s, int i, const void* v, int n, void* d) { (void)s; (void)i; (void)v; (void)n; (void)d; return 0; }
int sqlite3_bind_null(sqlite3_stmt* s, int i) { (void)s; (void)i; return 0; }
int sqlite3_bind_parameter_count(sqlite3_stmt* s) { (void)s; return 0; }
int sqlite3_reset(sqlite3_stmt* s) { (void)s; return 0; }
int sqlite3_clear_bindings(sqlite3_stmt* s) { (void)s; return 0; }
int sqlite3_changes(sqlite3* d) { (void)d; return 0; }
long long sqlite3_last_insert_rowid(sqlite3* d) { (void)d; return 0; }
int sqlite3_busy_timeout(sqlite3* d, int ms) { (void)d; (void)ms; return 0; }
void sqlite3_free(void* p) { (void)p; }
long long sqlite3_column_int64(sqlite3_stmt* s, int c) { (void)s; (void)c; return 0; }
int sqlite3_column_bytes16(sqlite3_stmt* s, int c) { (void)s; (void)c; return 0; }
int sqlite3_column_bytes(sqlite3_stmt* s, int c) { (void)s; (void)c; return 0; }
int sqlite3_bind_blob(sqlite3_stmt* s, int i, const void* v, int n, void (*d)(void*)) { (void)s; (void)i; (void)v; (void)n; (void)d; return 0; }
