#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

class CSqliteDB;

// The text encoding of SQLite database files. SQLite attaches only files of the main file's encoding,
// and files made by other tools are often UTF-8 while this program's connections make UTF-16 files, so
// an SPS file is made in its main database's encoding and an existing one of another encoding is
// rewritten once into it.
namespace db {

// "UTF-8", "UTF-16le" or "UTF-16be", as PRAGMA encoding names them.
// The encoding a database file's header records; empty for a missing, empty or unreadable file, or one
// that is not a plain SQLite file (a keyed file hides its header).
QString FileTextEncoding(const QString& path);

// The encoding of the database at path, as a connection on the SQLite library file library sees it.
// The header tells it, except for a file whose schema is still only in the write-ahead log beside it
// (the program that wrote it ended without a checkpoint): such a file is opened, which folds the log in
// once no other connection holds it. Empty for a missing, empty or unreadable file.
QString DatabaseTextEncoding(const QString& library, const QString& path);

// The encoding of a schema on an open connection; empty when it cannot be read.
QString ConnectionTextEncoding(CSqliteDB& db, const QString& schema = QStringLiteral("main"));

// How long a rewrite waits for a lock another program holds before it gives up, in milliseconds.
inline constexpr int kRewriteBusyTimeoutMs = 5000;

// Rewrites the database file at path into encoding, on the SQLite library file library. Every table
// gets its rows with their rowids (a table without rowid in key order; a virtual table is created once
// and fills its own tables), every value of the same storage class and content (text as the same
// characters, blobs byte for byte); then the indexes, triggers and views, the AUTOINCREMENT counters,
// the statistics rows and the header pragmas. The copy is built beside it as "<path>.encoding.part"
// under a read lock on the original, checked with integrity_check, and then written into the original
// in place with the engine's backup, under the original's write lock and rollback journal: the file
// keeps its mode, owner and links, a program that holds it open sees the change or gets an error, and a
// failure, a Cancel or a kill leaves the original as it was. When another program committed between
// the copy and the write, the copy is made again. Text that the new encoding cannot carry unchanged,
// a lock that is not given within kRewriteBusyTimeoutMs and a file that keeps changing are refused with
// the original untouched. Progress steps once per 10,000 rows and once per written block of pages. A
// failure names the file and what failed.
platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress);

// What a caller may change in a rewrite: the wait for a lock, the pages written per progress step, and
// a call after each copy is built, before it is written (where another program's commit would fall).
struct RewriteOptions {
    int busyTimeoutMs = kRewriteBusyTimeoutMs;
    int pagesPerStep = 1024;
    std::function<void()> afterCopy;
};
platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress, const RewriteOptions& options);

// The part file RewriteInEncoding builds for path.
QString EncodingPartFile(const QString& path);

} // namespace db
