#pragma once

#include "db/DatabaseFile.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class CSqliteDB;

// The rewrite of a database file into another text encoding, in place and under SQLite's own locks, so
// that a file another tool made can be attached to a main database of another encoding.
namespace db {

// Rewrites the database file at path into encoding ("UTF-8", "UTF-16le" or "UTF-16be"), on the SQLite
// library file library. Every table gets its rows with their rowids (a table without rowid, as the
// engine tells, in key order; an rtree table is made again and fills its own tables), every value of
// the same storage class and content (text as the same characters, blobs byte for byte), every name and
// definition as the same characters; then the engine's own tables with their rows exactly
// (sqlite_sequence, whether or not a table still counts in it, and the statistics tables, those of
// other builds too, as far as the engine lets a table of their name be made), the indexes, triggers and
// views and the header pragmas. Any other virtual table (full-text or another module) is refused: its
// content cannot be carried exactly. A file or a folder this user may not write is refused before
// anything is tried. The copy is built beside the file as a part file of a new name, under a read lock
// on the original and while the original is on a rollback journal (a file in WAL is taken out of it
// first, waiting for other programs up to the busy timeout), checked with integrity_check, and then
// written into the original in place with the engine's backup, under the original's write lock and
// rollback journal: the file keeps its mode, owner and links, a program that holds it open sees the
// change or gets an error, and a failure, a Cancel or a kill leaves its rows as they were. When another
// program committed between the copy and the write (also by putting the file into WAL meanwhile), the
// copy is made again. Text that the new encoding cannot carry unchanged (invalid UTF-8 or UTF-16, in a
// row or in the schema), a value the engine does not take, a row that breaks a constraint of its table,
// a collation only another program knows, a lock not given within the busy timeout and a file that
// keeps changing are refused. A failure names the file, what failed in words with the engine's text,
// and what to do; it says "the file is unchanged" only when the file is byte for byte as it was, says
// that its rows are as any program reads them when the engine rolled back a stopped writer's journal
// as the file was first read, and says so when a file taken out of WAL was put back into it. Progress
// steps once per 10,000 rows and once per written block of pages.
platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress);

// What a caller may change in a rewrite: the wait for a lock, the pages written per progress step, a
// call after each copy is built, before it is written (where another program's commit would fall), and
// a call on the copy's connection before its rows are written (where a test lowers an engine limit).
struct RewriteOptions {
    int busyTimeoutMs = kLockWaitMs;
    int pagesPerStep = 1024;
    std::function<void()> afterCopy;
    std::function<void(CSqliteDB& copy)> beforeRows;
    // The caller's own read of the file's encoding rolled back a journal that a stopped writer left
    // (ReadTextEncoding): a refusal then says that the rows are as any program reads them, since the
    // file's bytes are no longer as they were.
    bool journalRolledBack = false;
    // Where a key change leaves a note on success (a file taken out of WAL that could not go back).
    QString* note = nullptr;
    // A call once a key change wrote every byte, before its journal goes (where a kill would leave it).
    std::function<void(const QString& journal)> beforeJournalRemoved;
};
platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress, const RewriteOptions& options);

// Changes the key of the database file at path, read with key (empty: a file without a key), to newKey
// (empty: a file without a key), on the SQLite library file library, which must encrypt. SQLCipher's
// re-key never encrypts a file without a key nor takes the key off one, so the file is copied as a
// conversion into another encoding is (every row with its rowid, every table, index, trigger and view,
// the page size (a keyed copy has the cipher's own), vacuum mode, user_version and application_id; a file
// in WAL goes back into it), into a
// part file under the new key, and the copy's bytes are then written into the original in place under
// its exclusive lock, behind a rollback journal in the engine's own format: the file keeps its mode,
// owner and links, another program that holds it makes the change refused with the file unchanged, a
// failure or a Cancel puts every byte back, and a kill leaves the journal that the next program to open
// the file rolls back. The journal and a keyed copy take the file's mode and group, so that any user who
// may write the file can roll back what a stop left; a copy without a key of a keyed file keeps no name
// while it is written (a stop leaves nothing of it). Refusals are told as those of RewriteInEncoding.
platform::Status RewriteWithKey(const QString& library, const QString& path, const QString& key,
                                const QString& newKey, platform::Progress& progress,
                                const RewriteOptions& options = RewriteOptions());

// The part files beside path that rewrites made and did not remove (a killed run leaves its own):
// "<file name>.encoding-<six characters>.part". The next rewrite of the file, and the next opening of a
// main database, removes them before anything else.
QStringList EncodingPartFiles(const QString& path);

} // namespace db
