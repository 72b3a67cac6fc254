#include "db/TextEncoding.h"

#include "db/DatabaseFile.h"
#include "db/Factory.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <vector>

namespace db {

namespace {

constexpr int kRowsPerStep = 10000;
// Copies made before a write-back finds the original as it was read; then the rewrite gives up.
constexpr int kAttempts = 3;
constexpr int SQLITE_FCNTL_FILE_POINTER = 7;

// The tables the rtree, fts3/4 and fts5 modules keep beside a virtual table <name> as <name><suffix>.
constexpr const char* kShadowSuffixes[] = {"_node",     "_rowid",  "_parent",  "_content",
                                           "_segments", "_segdir", "_docsize", "_stat",
                                           "_idx",      "_data",   "_config"};

// One schema entry of the source file.
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
    bool isTable() const { return type == QLatin1String("table"); }
    bool isVirtual() const {
        return isTable() && sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive);
    }
};

// One column the copy reads and writes.
struct Column {
    QString name;
    int hidden = 0;
};

// Whether UTF-8 bytes come back as the same characters from the engine's conversion into UTF-16: well
// formed (no overlong forms, surrogates or code points past U+10FFFF) and without U+FFFE and U+FFFF,
// which the engine turns into U+FFFD.
bool carriedUtf8(const unsigned char* s, int n) {
    int i = 0;
    while (i < n) {
        const unsigned lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned point = 0;
        unsigned least = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned next = s[i + k];
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) || point == 0xFFFE ||
            point == 0xFFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// Whether UTF-16 code units pair every surrogate, so that the engine's conversion keeps them.
bool carriedUtf16(const char16_t* s, int units) {
    for (int i = 0; i < units; ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 >= units || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The bytes 18..27 of a database file's header as the connection's own file handle reads them: the
// format versions (1 for a rollback journal, 2 for WAL) and the change counter, which every commit on a
// rollback journal moves. Read through the engine's handle, since closing a descriptor of our own would
// drop the engine's POSIX locks on the file.
std::optional<QByteArray> headerStamp(CSqliteDB& db) {
    struct File;
    struct IoMethods {
        int version;
        int (*close)(File*);
        int (*read)(File*, void*, int, sqlite3_int64);
    };
    struct File {
        const IoMethods* methods;
    };
    File* file = nullptr;
    const SqliteApi& api = *db.Api();
    if (api.file_control(db.m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->methods)
        return std::nullopt;
    char bytes[10] = {};
    if (file->methods->read(file, bytes, int(sizeof bytes), 18) != SQLITE_OK) return std::nullopt;
    return QByteArray(bytes, int(sizeof bytes));
}

// The rewrite of one file; every failure leaves the original untouched and removes the part file.
class Rewrite {
public:
    Rewrite(const QString& library, const QString& path, const QString& encoding,
            platform::Progress& progress, const RewriteOptions& options)
        : m_library(library), m_path(path), m_part(EncodingPartFile(path)), m_encoding(encoding),
          m_progress(progress), m_options(options) {}

    platform::Status run() {
        RemoveDatabaseFile(m_part);
        platform::Status status = openOriginal();
        for (int attempt = 1; status && attempt <= kAttempts; ++attempt) {
            status = build();
            m_source.reset();
            if (!status) break;
            if (m_options.afterCopy) m_options.afterCopy();
            bool moved = false;
            status = writeBack(moved);
            m_target.reset();
            RemoveDatabaseFile(m_part);
            if (status && !moved) break;
            if (status && attempt == kAttempts)
                status = fail(QStringLiteral("another program kept changing the file while it was copied; "
                                             "close it there and try again."),
                              QStringLiteral("%1 copies were made").arg(kAttempts));
        }
        m_target.reset();
        m_source.reset();
        m_original.reset();
        RemoveDatabaseFile(m_part);
        return status;
    }

private:
    platform::Status fail(const QString& what, const QString& engineText) const {
        return platform::Status::failure(
            QStringLiteral("The conversion of %1 to %2 failed; the file is unchanged.\n%3\n%4")
                .arg(m_path, m_encoding, what, engineText));
    }

    platform::Status held(const QString& engineText) const {
        return fail(QStringLiteral("another program holds the file open; close it there and try again."),
                    engineText);
    }

    platform::Status refuse(const QString& why) const {
        return platform::Status::failure(
            QStringLiteral("%1 cannot be converted from %2 to %3; the file is unchanged.\n%4")
                .arg(m_path, m_sourceEncoding, m_encoding, why));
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

    std::unique_ptr<CSqliteDB> connect(const QString& path, int flags) const {
        auto db = std::make_unique<CSqliteDB>(m_library);
        if (db->Open(path, QString(), flags) != 0) return db;
        db->Api()->busy_timeout(db->m_db, m_options.busyTimeoutMs);
        return db;
    }

    // The original's own connection, which the write-back goes through. It leaves a write-ahead log
    // first (SPS files are kept on a rollback journal, and a backup cannot change a WAL file's page
    // size), lets the engine roll back a hot journal, and takes the write lock once: a file another
    // program holds is refused before anything is copied.
    platform::Status openOriginal() {
        const std::shared_ptr<const SqliteApi> api = SqliteApi::load(m_library);
        if (!api || !api->backupSupported())
            return fail(QStringLiteral("backup"),
                        QStringLiteral("%1 has no backup interface").arg(m_library));
        m_original = connect(m_path, SQLITE_OPEN_READWRITE);
        if (!m_original->IsOpen()) return fail(QStringLiteral("open"), m_original->m_errorText);
        QString error;
        single(*m_original, QStringLiteral("SELECT count(*) FROM sqlite_master"), error);
        if (!error.isEmpty()) return isBusy(*m_original) ? held(error) : fail(QStringLiteral("open"), error);
        if (platform::Status journal = UseRollbackJournal(*m_original); !journal)
            return held(journal.message());
        if (const QString e = execute(*m_original, QStringLiteral("BEGIN IMMEDIATE")); !e.isEmpty())
            return isBusy(*m_original) ? held(e) : fail(QStringLiteral("BEGIN IMMEDIATE"), e);
        execute(*m_original, QStringLiteral("ROLLBACK"));
        return {};
    }

    static bool isBusy(CSqliteDB& db) {
        const QString text = db.EngineMessage();
        return text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy"));
    }

    platform::Status build() {
        m_source = connect(m_path, SQLITE_OPEN_READWRITE);
        if (!m_source->IsOpen()) return fail(QStringLiteral("open"), m_source->m_errorText);
        // Everything is read under one read lock, so that no commit can fall inside the copy; the header
        // read under it is the one the write-back must find again.
        if (const QString e = execute(*m_source, QStringLiteral("BEGIN")); !e.isEmpty())
            return fail(QStringLiteral("BEGIN"), e);
        QString error;
        single(*m_source, QStringLiteral("SELECT count(*) FROM sqlite_master"), error);
        if (!error.isEmpty())
            return isBusy(*m_source) ? held(error) : fail(QStringLiteral("sqlite_master"), error);
        const std::optional<QByteArray> stamp = headerStamp(*m_source);
        if (!stamp) return fail(QStringLiteral("header"), QStringLiteral("the file header cannot be read"));
        m_stamp = *stamp;
        m_sourceEncoding = ConnectionTextEncoding(*m_source);
        m_utf8 = m_sourceEncoding == QLatin1String("UTF-8");
        const QString pageSize = single(*m_source, QStringLiteral("PRAGMA page_size"), error);
        const QString pageCount = single(*m_source, QStringLiteral("PRAGMA page_count"), error);
        const QString autoVacuum = single(*m_source, QStringLiteral("PRAGMA auto_vacuum"), error);
        const QString userVersion = single(*m_source, QStringLiteral("PRAGMA user_version"), error);
        const QString applicationId = single(*m_source, QStringLiteral("PRAGMA application_id"), error);
        if (!error.isEmpty()) return fail(QStringLiteral("PRAGMA"), error);

        std::vector<SchemaEntry> entries;
        {
            Statement schema(
                *m_source, QStringLiteral("SELECT type,name,tbl_name,sql FROM sqlite_master WHERE sql IS NOT "
                                          "NULL ORDER BY rowid"));
            int rc = SQLITE_ERROR;
            while (schema.ok() && (rc = schema.step()) == SQLITE_ROW)
                entries.push_back(
                    {schema.columnText(0), schema.columnText(1), schema.columnText(2), schema.columnText(3)});
            if (rc != SQLITE_DONE) return fail(QStringLiteral("sqlite_master"), schema.errorText());
        }
        // A virtual table's own tables fill when its rows are written into it; copied they would clash.
        QStringList shadows;
        for (const SchemaEntry& entry : entries)
            if (entry.isVirtual())
                for (const char* suffix : kShadowSuffixes)
                    shadows.append((entry.name + QLatin1String(suffix)).toLower());
        const auto shadow = [&shadows](const QString& table) { return shadows.contains(table.toLower()); };

        bool sequences = false;
        QStringList statistics;
        qint64 rows = 0;
        std::vector<QString> tables;
        for (const SchemaEntry& entry : entries) {
            if (!entry.isTable() || shadow(entry.name)) continue;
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
                *m_source, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(entry.name)), error);
            if (!error.isEmpty())
                return entry.isVirtual() ? virtualRefused(entry.name, error) : fail(entry.name, error);
            rows += count.toLongLong();
        }

        m_target = connect(m_part, CSqliteDB::kOpenReadWriteCreate);
        if (!m_target->IsOpen()) return fail(QStringLiteral("open ") + m_part, m_target->m_errorText);
        // The encoding, page size and vacuum mode take effect only before the first table. The part file
        // needs no journal: until it is written into the original it is nobody's database.
        for (const QString& sql : {QStringLiteral("PRAGMA encoding = %1").arg(quoteLiteral(m_encoding)),
                                   QStringLiteral("PRAGMA page_size = %1").arg(pageSize.toInt()),
                                   QStringLiteral("PRAGMA auto_vacuum = %1").arg(autoVacuum.toInt()),
                                   QStringLiteral("PRAGMA journal_mode = OFF"),
                                   QStringLiteral("PRAGMA synchronous = OFF"), QStringLiteral("BEGIN")})
            if (const QString e = execute(*m_target, sql); !e.isEmpty()) return fail(sql, e);
        if (ConnectionTextEncoding(*m_target) != m_encoding)
            return fail(QStringLiteral("PRAGMA encoding"),
                        QStringLiteral("the encoding %1 was not taken").arg(m_encoding));

        for (const SchemaEntry& entry : entries)
            if (entry.isTable() && !shadow(entry.name) && !entry.name.startsWith(QLatin1String("sqlite_")))
                if (const QString e = execute(*m_target, entry.sql); !e.isEmpty())
                    return entry.isVirtual() ? virtualRefused(entry.name, e) : fail(entry.sql, e);

        m_progress.start(
            QStringLiteral("Converting %1 to %2...").arg(QFileInfo(m_path).fileName(), m_encoding), 0,
            int(rows / kRowsPerStep + pageCount.toLongLong() / std::max(1, m_options.pagesPerStep)) + 2);
        for (const QString& table : tables)
            if (platform::Status copied = copyRows(table); !copied) return copied;
        if (sequences)
            if (platform::Status copied = copyRows(QStringLiteral("sqlite_sequence"),
                                                   QStringLiteral("DELETE FROM sqlite_sequence"));
                !copied)
                return copied;
        for (const SchemaEntry& entry : entries)
            if (!entry.isTable() && !shadow(entry.table))
                if (const QString e = execute(*m_target, entry.sql); !e.isEmpty()) return fail(entry.sql, e);
        // The statistics tables can be made only by ANALYZE; of sqlite_master it makes them and gathers
        // nothing, and they then get the original's rows.
        if (!statistics.isEmpty()) {
            if (const QString e = execute(*m_target, QStringLiteral("ANALYZE sqlite_master")); !e.isEmpty())
                return fail(QStringLiteral("ANALYZE sqlite_master"), e);
            QStringList made;
            {
                Statement names(*m_target,
                                QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name "
                                               "LIKE 'sqlite\\_stat%' ESCAPE '\\'"));
                while (names.ok() && names.step() == SQLITE_ROW)
                    made.append(names.columnText(0));
            }
            for (const QString& table : made) {
                const QString empty = QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table));
                if (!statistics.contains(table)) {
                    if (const QString e = execute(*m_target, empty); !e.isEmpty()) return fail(empty, e);
                } else if (platform::Status copied = copyRows(table, empty); !copied) {
                    return copied;
                }
            }
        }
        for (const QString& sql :
             {QStringLiteral("PRAGMA user_version = %1").arg(userVersion.toLongLong()),
              QStringLiteral("PRAGMA application_id = %1").arg(applicationId.toLongLong()),
              QStringLiteral("COMMIT")})
            if (const QString e = execute(*m_target, sql); !e.isEmpty()) return fail(sql, e);
        execute(*m_source, QStringLiteral("COMMIT"));
        m_source.reset();

        const QString check = single(*m_target, QStringLiteral("PRAGMA integrity_check"), error);
        if (check != QLatin1String("ok"))
            return fail(QStringLiteral("PRAGMA integrity_check"), error.isEmpty() ? check : error);
        return {};
    }

    // The columns of table the copy writes: all but generated ones (the engine computes them) and the
    // hidden columns of a virtual table. table_xinfo tells them apart where the engine has it.
    bool columnsOf(const QString& table, std::vector<Column>& columns, QString& error) {
        for (const char* pragma : {"table_xinfo", "table_info"}) {
            Statement info(
                *m_source,
                QStringLiteral("PRAGMA %1(%2)").arg(QLatin1String(pragma), quoteIdentifier(table)));
            if (!info.ok()) {
                error = info.errorText();
                return false;
            }
            const int hiddenColumn = info.columnCount() > 6 ? 6 : -1;
            int rc = SQLITE_ERROR;
            while ((rc = info.step()) == SQLITE_ROW)
                columns.push_back({info.columnText(1), hiddenColumn < 0 ? 0 : info.columnInt(hiddenColumn)});
            if (rc != SQLITE_DONE) {
                error = info.errorText();
                return false;
            }
            if (!columns.empty()) return true;
        }
        return true;
    }

    // Copies every row of table in rowid order, its rowid kept; a table without rowid in its key order.
    platform::Status copyRows(const QString& table, const QString& first = QString()) {
        if (!first.isEmpty())
            if (const QString e = execute(*m_target, first); !e.isEmpty()) return fail(first, e);
        const QString name = quoteIdentifier(table);
        std::vector<Column> all;
        QString error;
        if (!columnsOf(table, all, error)) return fail(QStringLiteral("PRAGMA table_info ") + table, error);
        // A column of the table may be named rowid: the rowid is read under the first of its names that
        // no column shadows.
        QString alias;
        for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
            const QString c = QString::fromLatin1(candidate);
            if (std::none_of(all.begin(), all.end(), [&c](const Column& column) {
                    return column.name.compare(c, Qt::CaseInsensitive) == 0;
                })) {
                alias = c;
                break;
            }
        }
        QStringList names;
        QStringList plain;
        for (const Column& column : all)
            if (column.hidden == 0) {
                names.append(quoteIdentifier(column.name));
                plain.append(column.name);
            }
        if (names.isEmpty()) return fail(table, QStringLiteral("no columns"));
        const QString list = names.join(QLatin1Char(','));
        auto read = std::make_unique<Statement>(
            *m_source, alias.isEmpty()
                           ? QString()
                           : QStringLiteral("SELECT %1,%2 FROM %3 ORDER BY %1").arg(alias, list, name));
        const bool rowid = !alias.isEmpty() && read->ok();
        if (!rowid) {
            static const QRegularExpression withoutRowid(QStringLiteral("\\)\\s*WITHOUT\\s+ROWID\\s*;?\\s*$"),
                                                         QRegularExpression::CaseInsensitiveOption);
            if (!sqlOf(table).contains(withoutRowid))
                return refuse(
                    alias.isEmpty()
                        ? QStringLiteral("Table %1 has columns named rowid, _rowid_ and oid, so its "
                                         "rowids cannot be read and kept. Rename one of them with "
                                         "the program that made the file, then open it again.")
                              .arg(table)
                        : QStringLiteral("The rows of table %1 cannot be read with their rowids: %2")
                              .arg(table, read->errorText()));
            read =
                std::make_unique<Statement>(*m_source, QStringLiteral("SELECT %1 FROM %2").arg(list, name));
        }
        if (!read->ok()) return fail(read->sql(), read->errorText());
        const int columns = read->columnCount();
        QStringList marks;
        for (int c = 0; c < columns; ++c)
            marks.append(QStringLiteral("?"));
        Statement write(*m_target, QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4)")
                                       .arg(name, rowid ? alias + QLatin1Char(',') : QString(), list,
                                            marks.join(QLatin1Char(','))));
        if (!write.ok()) return fail(write.sql(), write.errorText());
        const SqliteApi& api = *m_source->Api();
        const SqliteApi& put = *m_target->Api();
        sqlite3_stmt* in = read->handle();
        sqlite3_stmt* out = write.handle();
        // An empty blob has no pointer; bound without one it would become NULL.
        static const char empty = 0;
        qint64 ordinal = 0;
        int rc = SQLITE_ERROR;
        while ((rc = api.step(in)) == SQLITE_ROW) {
            ++ordinal;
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
                    // The text as the file stores it, checked to come out as the same characters.
                    bool carried = false;
                    if (m_utf8) {
                        const unsigned char* text = api.column_text(in, c);
                        const int bytes = api.column_bytes(in, c);
                        carried = carriedUtf8(text, bytes);
                        put.bind_text(out, at, text ? reinterpret_cast<const char*>(text) : &empty, bytes,
                                      SQLITE_TRANSIENT);
                    } else {
                        const void* text = api.column_text16(in, c);
                        const int bytes = api.column_bytes16(in, c);
                        carried = carriedUtf16(static_cast<const char16_t*>(text), bytes / 2);
                        put.bind_text16(out, at, text ? text : &empty, bytes, SQLITE_TRANSIENT);
                    }
                    if (!carried)
                        return refuse(notCarried(table, plain.value(rowid ? c - 1 : c),
                                                 rowid
                                                     ? QStringLiteral("rowid %1").arg(api.column_int64(in, 0))
                                                     : QStringLiteral("row %1 in key order").arg(ordinal)));
                    break;
                }
                case SQLITE_BLOB: {
                    const void* blob = api.column_blob(in, c);
                    put.bind_blob(out, at, blob ? blob : &empty, api.column_bytes(in, c), SQLITE_TRANSIENT);
                    break;
                }
                default:
                    put.bind_null(out, at);
                    break;
                }
            }
            const int written = put.step(out);
            put.reset(out);
            if (written != SQLITE_DONE) return fail(write.sql(), m_target->EngineMessage());
            if (++m_rows % kRowsPerStep == 0 && (!m_progress.step() || m_progress.cancelled()))
                return cancelledStatus();
        }
        if (rc != SQLITE_DONE) return fail(read->sql(), m_source->EngineMessage());
        return {};
    }

    platform::Status virtualRefused(const QString& table, const QString& engineText) const {
        return refuse(QStringLiteral("The virtual table %1 cannot be made again here: %2\nDrop it with the "
                                     "program that made it (it can be rebuilt from its rows), then open the "
                                     "file again.")
                          .arg(table, engineText));
    }

    QString notCarried(const QString& table, const QString& column, const QString& row) const {
        return QStringLiteral(
                   "Table %1, column %2, %3 holds text that is not valid %4 (perhaps written in another "
                   "character set by another program), so it cannot be carried into %5 as the same "
                   "characters.\nCorrect that value (or store it as a blob) with the program that wrote it, "
                   "then open the file again.")
            .arg(table, column, row, m_sourceEncoding, m_encoding);
    }

    // The CREATE statement of a table of the source.
    QString sqlOf(const QString& table) {
        Statement statement(*m_source,
                            QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"));
        statement.bind(1, table);
        return statement.ok() && statement.step() == SQLITE_ROW ? statement.columnText(0) : QString();
    }

    // The copy into the original, through the original's own connection: the backup takes its write
    // lock and journal like any other write. Once it holds the lock, the header must be the one read
    // with the copy; when another program committed in between, nothing is written and moved is set.
    platform::Status writeBack(bool& moved) {
        const SqliteApi& api = *m_original->Api();
        sqlite3_backup* backup = api.backup_init(m_original->m_db, "main", m_target->m_db, "main");
        if (!backup) return fail(QStringLiteral("backup"), m_original->EngineMessage());
        const auto finish = [&]() {
            const int rc = api.backup_finish(backup);
            backup = nullptr;
            return rc;
        };
        int rc = api.backup_step(backup, 0);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            const QString engine = m_original->EngineMessage();
            finish();
            return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? held(engine)
                                                            : fail(QStringLiteral("backup"), engine);
        }
        const std::optional<QByteArray> stamp = headerStamp(*m_original);
        if (!stamp || *stamp != m_stamp) {
            finish();
            moved = true;
            return {};
        }
        const int pages = std::max(1, m_options.pagesPerStep);
        while ((rc = api.backup_step(backup, pages)) == SQLITE_OK)
            if (!m_progress.step() || m_progress.cancelled()) {
                finish();
                return cancelledStatus();
            }
        const QString engine = m_original->EngineMessage();
        const int finished = finish();
        if (rc != SQLITE_DONE)
            return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? held(engine)
                                                            : fail(QStringLiteral("backup"), engine);
        if (finished != SQLITE_OK) return fail(QStringLiteral("backup"), m_original->EngineMessage());
        m_progress.finish();
        return {};
    }

    QString m_library;
    QString m_path;
    QString m_part;
    QString m_encoding;
    platform::Progress& m_progress;
    RewriteOptions m_options;
    std::unique_ptr<CSqliteDB> m_original;
    std::unique_ptr<CSqliteDB> m_source;
    std::unique_ptr<CSqliteDB> m_target;
    QString m_sourceEncoding;
    bool m_utf8 = false;
    QByteArray m_stamp;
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

QString DatabaseTextEncoding(const QString& library, const QString& path) {
    const QString header = FileTextEncoding(path);
    if (!header.isEmpty() || !QFileInfo::exists(path) || !QFileInfo::exists(path + QStringLiteral("-wal")))
        return header;
    CSqliteDB connection(library);
    if (connection.Open(path, QString(), SQLITE_OPEN_READWRITE) != 0) return QString();
    // A database without a page has no encoding yet; the engine would answer with its default.
    Statement pages(connection, QStringLiteral("PRAGMA page_count"));
    if (!pages.ok() || pages.step() != SQLITE_ROW || pages.columnInt64(0) <= 0) return QString();
    pages.reset();
    return ConnectionTextEncoding(connection);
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
    return RewriteInEncoding(library, path, encoding, progress, RewriteOptions());
}

platform::Status RewriteInEncoding(const QString& library, const QString& path, const QString& encoding,
                                   platform::Progress& progress, const RewriteOptions& options) {
    return Rewrite(library, path, encoding, progress, options).run();
}

} // namespace db
