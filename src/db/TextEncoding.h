#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>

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

// The encoding of a schema on an open connection; empty when it cannot be read.
QString ConnectionTextEncoding(CSqliteDB& db, const QString& schema = QStringLiteral("main"));

// Rewrites the database file at path into encoding, on the SQLite library file library: every table
// with its rows in rowid order (rowids kept), then its indexes, triggers and views, the AUTOINCREMENT
// counters, the statistics and the user version. The copy is built beside it as "<path>.encoding.part",
// checked with integrity_check, written to disk and only then renamed over the original, so a failure,
// a Cancel or a kill leaves the original as it was. No connection may hold the file meanwhile. Progress
// steps once per 10,000 rows. A failure names the file and what failed.
platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress);

// The part file RewriteInEncoding builds for path.
QString EncodingPartFile(const QString& path);

} // namespace db
