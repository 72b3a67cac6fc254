#include "db/TextEncoding.h"

#include "db/DatabaseFile.h"
#include "db/Factory.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace db {

QString FileTextEncoding(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return QString();
    switch (quint8(header[56]) << 24 | quint8(header[57]) << 16 | quint8(header[58]) << 8 |
            quint8(header[59])) {
    case 1:
        return QStringLiteral("UTF-8");
    case 2:
        return QStringLiteral("UTF-16le");
    case 3:
        return QStringLiteral("UTF-16be");
    default:
        return QString();
    }
}

namespace {

constexpr int SQLITE_FCNTL_FILE_POINTER = 7;
constexpr int SQLITE_IOERR_SHORT_READ = 10 | 2 << 8;

// The start of the engine's sqlite3_file and sqlite3_io_methods.
struct EngineFile;
struct EngineIoMethods {
    int version;
    int (*close)(EngineFile*);
    int (*read)(EngineFile*, void*, int, sqlite3_int64);
    int (*write)(EngineFile*, const void*, int, sqlite3_int64);
    int (*truncate)(EngineFile*, sqlite3_int64);
    int (*sync)(EngineFile*, int);
    int (*fileSize)(EngineFile*, sqlite3_int64*);
};
struct EngineFile {
    const EngineIoMethods* methods;
};

// The unix file layer reads and writes at most 128 KiB less one byte in one call (a longer write is cut and
// answered as a full disk); the engine's own pages never come near that, and larger reads and writes go
// in pieces of this size.
constexpr int kEngineIoPiece = 64 * 1024;

EngineFile* engineFile(CSqliteDB& db) {
    EngineFile* file = nullptr;
    if (!db.IsOpen() || !db.Api() || !db.Api()->file_control ||
        db.Api()->file_control(db.m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->methods)
        return nullptr;
    return file;
}

// A digest of every byte of the file of db, read through the engine's handle.
std::optional<QByteArray> engineFileDigest(CSqliteDB& db) {
    EngineFile* file = engineFile(db);
    sqlite3_int64 size = 0;
    if (!file || file->methods->fileSize(file, &size) != SQLITE_OK) return std::nullopt;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    constexpr int kChunk = kEngineIoPiece;
    QByteArray chunk;
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        chunk.resize(int(std::min<sqlite3_int64>(kChunk, size - at)));
        if (file->methods->read(file, chunk.data(), int(chunk.size()), at) != SQLITE_OK) return std::nullopt;
        digest.addData(chunk);
    }
    return digest.result();
}

// Whether a journal that may be hot lies beside the file: under the name given, or under the one its
// links lead to, where the engine looks. As the engine judges it, a journal whose first byte is zero
// holds nothing to roll back: that is what a persistent journal is between transactions, which must
// not cost a read of the whole file at every look.
bool journalBeside(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& name : {path, canonical}) {
        if (name.isEmpty()) continue;
        QFile journal(name + QStringLiteral("-journal"));
        char first = 0;
        if (journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0) return true;
    }
    return false;
}

} // namespace

std::optional<QByteArray> EngineFileBytes(CSqliteDB& db, qint64 offset, int size) {
    EngineFile* file = engineFile(db);
    if (!file || size < 0) return std::nullopt;
    QByteArray bytes(size, '\0');
    for (int at = 0; at < size; at += kEngineIoPiece) {
        const int piece = std::min(kEngineIoPiece, size - at);
        const int rc = file->methods->read(file, bytes.data() + at, piece, offset + at);
        if (rc == SQLITE_OK) continue;
        if (rc != SQLITE_IOERR_SHORT_READ) return std::nullopt;
        sqlite3_int64 length = 0;
        if (file->methods->fileSize(file, &length) != SQLITE_OK) return std::nullopt;
        bytes.truncate(int(std::clamp<sqlite3_int64>(length - offset, 0, size)));
        return bytes;
    }
    return bytes;
}

int EngineFileWrite(CSqliteDB& db, qint64 offset, const QByteArray& bytes) {
    EngineFile* file = engineFile(db);
    if (!file) return SQLITE_ERROR;
    const int size = int(bytes.size());
    for (int at = 0; at < size; at += kEngineIoPiece)
        if (const int rc = file->methods->write(file, bytes.constData() + at,
                                                std::min(kEngineIoPiece, size - at), offset + at);
            rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

int EngineFileTruncate(CSqliteDB& db, qint64 size) {
    EngineFile* file = engineFile(db);
    return file ? file->methods->truncate(file, size) : SQLITE_ERROR;
}

int EngineFileSync(CSqliteDB& db) {
    // SQLITE_SYNC_FULL: the data and the file's size reach the disk.
    EngineFile* file = engineFile(db);
    return file ? file->methods->sync(file, 3) : SQLITE_ERROR;
}

std::optional<qint64> EngineFileSize(CSqliteDB& db) {
    EngineFile* file = engineFile(db);
    sqlite3_int64 size = 0;
    if (!file || file->methods->fileSize(file, &size) != SQLITE_OK) return std::nullopt;
    return qint64(size);
}

bool HotJournalBeside(const QString& path) {
    return journalBeside(path);
}

QString ReadSchema(CSqliteDB& db, bool& rolledBack) {
    rolledBack = false;
    // The digest costs a read of the whole file; only a journal beside it can make the read change it.
    const std::optional<QByteArray> before =
        journalBeside(db.m_fileName) ? engineFileDigest(db) : std::nullopt;
    QString error;
    {
        Statement read(db, QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
        const int rc = read.ok() ? read.step() : SQLITE_ERROR;
        if (rc != SQLITE_ROW) error = read.errorText();
        if (rc != SQLITE_ROW && error.isEmpty()) error = db.EngineMessage();
    }
    if (before) rolledBack = engineFileDigest(db) != before;
    return error;
}

EngineTextEncoding ReadTextEncoding(const QString& library, const QString& path) {
    EngineTextEncoding read;
    if (!QFileInfo(path).isFile()) return read;
    // A read-only connection first, which leaves the file as it is (it folds no log in when it closes);
    // it refuses a file behind a hot journal, which only a connection that may write rolls back.
    for (const int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE}) {
        CSqliteDB connection(library);
        if (connection.Open(path, QString(), flags) != 0) continue;
        connection.SetLockWait(kLockWaitMs);
        bool rolledBack = false;
        const bool readable = ReadSchema(connection, rolledBack).isEmpty();
        read.rolledBack = read.rolledBack || rolledBack;
        if (!readable) continue;
        // A database without a page has no encoding yet; the engine would answer with its default.
        Statement pages(connection, QStringLiteral("PRAGMA page_count"));
        if (!pages.ok() || pages.step() != SQLITE_ROW || pages.columnInt64(0) <= 0) return read;
        pages.reset();
        read.encoding = ConnectionTextEncoding(connection);
        return read;
    }
    // No connection reads it here (a file or folder this user may not write holding a log or a journal,
    // say): what the header records is what there is to go by.
    read.encoding = FileTextEncoding(path);
    return read;
}

QString DatabaseTextEncoding(const QString& library, const QString& path) {
    return ReadTextEncoding(library, path).encoding;
}

QString ConnectionTextEncoding(CSqliteDB& db, const QString& schema) {
    // A record set of the connection's kind, so that a networked connection asks its server.
    const std::unique_ptr<CSqliteDBRecordSet> set =
        db.CanPrepare() ? std::make_unique<CSqliteDBRecordSet>() : CreateRecordSet();
    if (set->Query(QStringLiteral("PRAGMA %1.encoding").arg(quoteIdentifier(schema)), db) !=
            CSqliteDBRecordSet::SRS_OK ||
        set->GetRowCount() < 1)
        return QString();
    return set->cell(0, 0).toString();
}

} // namespace db
