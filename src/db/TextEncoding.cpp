#include "db/TextEncoding.h"

#include "db/Factory.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kRowsPerStep = 10000;

// Writes what the system holds of a file or folder to the disk.
bool syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// One schema entry of the source file.
struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

// The rewrite of one file; every failure leaves the original untouched and removes the part file.
class Rewrite {
public:
    Rewrite(const QString& library, const QString& path, const QString& encoding,
            platform::Progress& progress)
        : m_source(library), m_target(library), m_path(path), m_part(EncodingPartFile(path)),
          m_encoding(encoding), m_progress(progress) {}

    platform::Status run() {
        removeWithCompanions(m_part);
        platform::Status status = build();
        m_target.Close();
        m_source.Close();
        if (status) status = replace();
        if (!status) removeWithCompanions(m_part);
        return status;
    }

private:
    platform::Status fail(const QString& what, const QString& engineText) const {
        return platform::Status::failure(
            QStringLiteral("The conversion of %1 to %2 failed; the file is unchanged.\n%3\n%4")
                .arg(m_path, m_encoding, what, engineText));
    }

    platform::Status cancelledStatus() const {
        return platform::Status::failure(
            QStringLiteral("The conversion of %1 to %2 was cancelled; the file is unchanged.")
                .arg(m_path, m_encoding));
    }

    // Runs sql on db; empty on success, else the engine's text.
    static QString execute(CSqliteDB& db, const QString& sql) {
        return db.Execute(sql) == SQLITE_OK ? QString() : db.m_errorText;
    }

    // The first column of a one-row query.
    static QString single(CSqliteDB& db, const QString& sql, QString& error) {
        Statement statement(db, sql);
        const int rc = statement.ok() ? statement.step() : SQLITE_ERROR;
        if (rc == SQLITE_ROW) return statement.columnText(0);
        if (rc != SQLITE_DONE) error = statement.errorText();
        return QString();
    }

    platform::Status build() {
        if (m_source.Open(m_path, QString(), SQLITE_OPEN_READWRITE) != 0)
            return fail(QStringLiteral("open"), m_source.m_errorText);
        QString error;
        const QString pageSize = single(m_source, QStringLiteral("PRAGMA page_size"), error);
        const QString autoVacuum = single(m_source, QStringLiteral("PRAGMA auto_vacuum"), error);
        const QString userVersion = single(m_source, QStringLiteral("PRAGMA user_version"), error);
        const QString applicationId = single(m_source, QStringLiteral("PRAGMA application_id"), error);
        if (!error.isEmpty()) return fail(QStringLiteral("PRAGMA"), error);

        std::vector<SchemaEntry> entries;
        {
            Statement schema(m_source,
                             QStringLiteral("SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT "
                                            "NULL ORDER BY rowid"));
            int rc = SQLITE_ERROR;
            while (schema.ok() && (rc = schema.step()) == SQLITE_ROW)
                entries.push_back({schema.columnText(0), schema.columnText(1), schema.columnText(2)});
            if (rc != SQLITE_DONE) return fail(QStringLiteral("sqlite_master"), schema.errorText());
        }
        bool sequences = false;
        QStringList statistics;
        qint64 rows = 0;
        std::vector<QString> tables;
        for (const SchemaEntry& entry : entries) {
            if (entry.type != QLatin1String("table")) continue;
            if (entry.name == QLatin1String("sqlite_sequence")) {
                sequences = true;
                continue;
            }
            if (entry.name.startsWith(QLatin1String("sqlite_stat"))) {
                statistics.append(entry.name);
                continue;
            }
            if (entry.name.startsWith(QLatin1String("sqlite_"))) continue;
            tables.push_back(entry.name);
            const QString count = single(
                m_source, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(entry.name)), error);
            if (!error.isEmpty()) return fail(entry.name, error);
            rows += count.toLongLong();
        }

        if (m_target.Open(m_part, QString()) != 0)
            return fail(QStringLiteral("open ") + m_part, m_target.m_errorText);
        // The encoding, page size and vacuum mode take effect only before the first table. The part file
        // needs no journal: until the rename it is nobody's database.
        for (const QString& sql : {QStringLiteral("PRAGMA encoding = %1").arg(quoteLiteral(m_encoding)),
                                   QStringLiteral("PRAGMA page_size = %1").arg(pageSize.toInt()),
                                   QStringLiteral("PRAGMA auto_vacuum = %1").arg(autoVacuum.toInt()),
                                   QStringLiteral("PRAGMA journal_mode = OFF"),
                                   QStringLiteral("PRAGMA synchronous = OFF"), QStringLiteral("BEGIN")})
            if (const QString e = execute(m_target, sql); !e.isEmpty()) return fail(sql, e);
        if (ConnectionTextEncoding(m_target) != m_encoding)
            return fail(QStringLiteral("PRAGMA encoding"),
                        QStringLiteral("the encoding %1 was not taken").arg(m_encoding));

        for (const SchemaEntry& entry : entries)
            if (entry.type == QLatin1String("table") && !entry.name.startsWith(QLatin1String("sqlite_")))
                if (const QString e = execute(m_target, entry.sql); !e.isEmpty()) return fail(entry.sql, e);

        m_progress.start(
            QStringLiteral("Converting %1 to %2...").arg(QFileInfo(m_path).fileName(), m_encoding), 0,
            int(rows / kRowsPerStep) + 1);
        for (const QString& table : tables)
            if (platform::Status copied = copyRows(table); !copied) return copied;
        if (sequences) {
            if (platform::Status copied = copyRows(QStringLiteral("sqlite_sequence"),
                                                   QStringLiteral("DELETE FROM sqlite_sequence"));
                !copied)
                return copied;
        }
        for (const SchemaEntry& entry : entries)
            if (entry.type != QLatin1String("table"))
                if (const QString e = execute(m_target, entry.sql); !e.isEmpty()) return fail(entry.sql, e);
        // The statistics tables can only be made by ANALYZE; they then get the original's rows, which may
        // be older than the rows themselves.
        if (!statistics.isEmpty()) {
            if (const QString e = execute(m_target, QStringLiteral("ANALYZE")); !e.isEmpty())
                return fail(QStringLiteral("ANALYZE"), e);
            QStringList made;
            {
                Statement names(m_target,
                                QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name "
                                               "LIKE 'sqlite\\_stat%' ESCAPE '\\'"));
                while (names.ok() && names.step() == SQLITE_ROW)
                    made.append(names.columnText(0));
            }
            for (const QString& table : made) {
                const QString empty = QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table));
                if (!statistics.contains(table)) {
                    if (const QString e = execute(m_target, empty); !e.isEmpty()) return fail(empty, e);
                } else if (platform::Status copied = copyRows(table, empty); !copied) {
                    return copied;
                }
            }
        }
        for (const QString& sql :
             {QStringLiteral("PRAGMA user_version = %1").arg(userVersion.toLongLong()),
              QStringLiteral("PRAGMA application_id = %1").arg(applicationId.toLongLong()),
              QStringLiteral("COMMIT")})
            if (const QString e = execute(m_target, sql); !e.isEmpty()) return fail(sql, e);
        m_progress.finish();

        const QString check = single(m_target, QStringLiteral("PRAGMA integrity_check"), error);
        if (check != QLatin1String("ok"))
            return fail(QStringLiteral("PRAGMA integrity_check"), error.isEmpty() ? check : error);
        return {};
    }

    // Copies every row of table in rowid order, its rowid kept; a table without rowid in its key order.
    platform::Status copyRows(const QString& table, const QString& first = QString()) {
        if (!first.isEmpty())
            if (const QString e = execute(m_target, first); !e.isEmpty()) return fail(first, e);
        const QString name = quoteIdentifier(table);
        auto read = std::make_unique<Statement>(
            m_source, QStringLiteral("SELECT rowid,* FROM %1 ORDER BY rowid").arg(name));
        bool rowid = read->ok();
        if (!rowid)
            read = std::make_unique<Statement>(m_source, QStringLiteral("SELECT * FROM %1").arg(name));
        if (!read->ok()) return fail(read->sql(), read->errorText());
        const int columns = read->columnCount();
        const SqliteApi& api = *m_source.Api();
        sqlite3_stmt* in = read->handle();
        QStringList names;
        QStringList marks;
        for (int c = 0; c < columns; ++c) {
            const auto* text = static_cast<const char16_t*>(api.column_name16(in, c));
            names.append(c == 0 && rowid ? QStringLiteral("rowid")
                                         : quoteIdentifier(QString::fromUtf16(text)));
            marks.append(QStringLiteral("?"));
        }
        Statement write(m_target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!write.ok()) return fail(write.sql(), write.errorText());
        sqlite3_stmt* out = write.handle();
        const SqliteApi& put = *m_target.Api();
        int rc = SQLITE_ERROR;
        while ((rc = api.step(in)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const int at = c + 1;
                switch (api.column_type(in, c)) {
                case SQLITE_INTEGER:
                    put.bind_int64(out, at, api.column_int64(in, c));
                    break;
                case SQLITE_FLOAT:
                    put.bind_double(out, at, api.column_double(in, c));
                    break;
                case SQLITE_TEXT: {
                    const void* text = api.column_text16(in, c);
                    put.bind_text16(out, at, text, api.column_bytes16(in, c), SQLITE_TRANSIENT);
                    break;
                }
                case SQLITE_BLOB: {
                    const void* blob = api.column_blob(in, c);
                    put.bind_blob(out, at, blob, api.column_bytes(in, c), SQLITE_TRANSIENT);
                    break;
                }
                default:
                    put.bind_null(out, at);
                    break;
                }
            }
            const int written = put.step(out);
            put.reset(out);
            if (written != SQLITE_DONE) return fail(write.sql(), m_target.EngineMessage());
            if (++m_rows % kRowsPerStep == 0 && (!m_progress.step() || m_progress.cancelled()))
                return cancelledStatus();
        }
        if (rc != SQLITE_DONE) return fail(read->sql(), m_source.EngineMessage());
        return {};
    }

    // The part file to disk, then over the original in one rename.
    platform::Status replace() {
        // A journal or write-ahead log left beside the original belongs to it, not to the copy: some other
        // connection still holds the file.
        for (const char* suffix : {"-journal", "-wal"})
            if (QFileInfo::exists(m_path + QLatin1String(suffix)))
                return fail(QStringLiteral("rename"),
                            QStringLiteral("%1%2 exists: another program holds the file open")
                                .arg(m_path, QLatin1String(suffix)));
        if (!syncPath(m_part, false))
            return fail(QStringLiteral("fsync ") + m_part, QString::fromLocal8Bit(std::strerror(errno)));
        if (::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_path).constData()) != 0)
            return fail(QStringLiteral("rename ") + m_part, QString::fromLocal8Bit(std::strerror(errno)));
        syncPath(QFileInfo(m_path).absolutePath(), true);
        return {};
    }

    CSqliteDB m_source;
    CSqliteDB m_target;
    QString m_path;
    QString m_part;
    QString m_encoding;
    platform::Progress& m_progress;
    qint64 m_rows = 0;
};

} // namespace

QString EncodingPartFile(const QString& path) {
    return path + QStringLiteral(".encoding.part");
}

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

platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress) {
    return Rewrite(library, path, encoding, progress).run();
}

} // namespace db
