#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// The encoding of the database at path as the engine reads it, on the SQLite library file library. A
// connection reads the file's schema first, as every reader does, also where it is still only in the
// write-ahead log; a journal that a writer stopped before its commit ended (whose header may already
// carry another encoding) is rolled back by that read, and rolledBack tells whether the file's bytes
// changed so. Where no connection can read the file, the header tells; empty for a missing, empty or
// unreadable file.
struct EngineTextEncoding {
    QString encoding;
    bool rolledBack = false;
};
EngineTextEncoding ReadTextEncoding(const QString& library, const QString& path);
QString DatabaseTextEncoding(const QString& library, const QString& path);

// Whether a journal that a stopped writer may have left lies beside the database file at path, under the
// name given or the one its links lead to: the first connection that reads the file rolls it back.
bool HotJournalBeside(const QString& path);

// The first read of the file of the connection db (its schema "main"), where the engine rolls back a hot
// journal; rolledBack is set when that changed the file's bytes. Empty on success, else the engine's
// text.
QString ReadSchema(CSqliteDB& db, bool& rolledBack);

// size bytes of the file of the connection db (its schema "main") from offset, read through the engine's
// own file handle: a descriptor of ours, once closed, would drop the engine's locks on the file. Short at
// the end of the file; nothing when the handle cannot be reached.
std::optional<QByteArray> EngineFileBytes(CSqliteDB& db, qint64 offset, int size);

// Writes through the same handle, for a caller that holds the file's exclusive lock on db: bytes at offset
// (of any length: the file layer takes them in pieces it accepts), the file cut to size, the file synced,
// and its size. The engine's result code (SQLITE_OK on success);
// SQLITE_ERROR when the handle cannot be reached.
int EngineFileWrite(CSqliteDB& db, qint64 offset, const QByteArray& bytes);
int EngineFileTruncate(CSqliteDB& db, qint64 size);
int EngineFileSync(CSqliteDB& db);
std::optional<qint64> EngineFileSize(CSqliteDB& db);

// The encoding of a schema on an open connection; empty when it cannot be read.
QString ConnectionTextEncoding(CSqliteDB& db, const QString& schema = QStringLiteral("main"));

} // namespace db
