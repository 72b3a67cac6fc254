#pragma once

#include <QString>

class CSqliteDB;

// The text encoding of SQLite database files. SQLite attaches only files of the main file's encoding,
// and files made by other tools are often UTF-8 while this program's connections make UTF-16 files, so
// an SPS file is made in its main database's encoding and an existing one of another encoding is
// rewritten once into it (db/EncodingRewrite.h).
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

} // namespace db
