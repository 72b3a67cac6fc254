#include "db/SpsOwner.h"

#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace db::spsOwner {

namespace {

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString folderOf(const QString& path) {
    return QFileInfo(canonical(path)).absolutePath();
}

// The inode number of the regular, non-empty file at path; 0 when there is none. An empty file holds no
// database, so it never stands for one.
std::int64_t inodeOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
    return std::int64_t(st.st_ino);
}

int kindNumber(SpsKind kind) {
    return kind == SpsKind::TwoD ? 2 : 3;
}

bool hasTable(CSqliteDB& db, const QString& schema, const char* table) {
    Statement st(db, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                         .arg(quoteIdentifier(schema)));
    if (!st.ok()) return false;
    st.bindAll({QString::fromLatin1(table)});
    return st.step() == SQLITE_ROW;
}

QString run(CSqliteDB& db, const QString& sql, const std::vector<SqlValue>& values);

// A line's mark as an SPS file holds it.
struct FileMark {
    std::int64_t id = 0;
    QString mark;
    QString mainFile;
    std::int64_t inode = 0;
};

std::optional<FileMark> fileMarkOf(CSqliteDB& db, const QString& schema, std::int64_t id) {
    if (!hasTable(db, schema, kTable)) return std::nullopt;
    Statement st(db, QStringLiteral("SELECT mark, main_file, main_inode FROM %1.%2 WHERE id = ?")
                         .arg(quoteIdentifier(schema), QLatin1String(kTable)));
    if (!st.ok()) return std::nullopt;
    st.bindAll({id});
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return FileMark{id, st.columnText(0), st.columnText(1), st.columnInt64(2)};
}

// The mark the main database holds of a line; empty when it holds none.
QString mainMarkOf(CSqliteDB& db, const QString& schema, SpsKind kind, std::int64_t id) {
    if (!hasTable(db, schema, kMainTable)) return QString();
    Statement st(db, QStringLiteral("SELECT mark FROM %1.%2 WHERE kind = ? AND id = ?")
                         .arg(quoteIdentifier(schema), QLatin1String(kMainTable)));
    if (!st.ok()) return QString();
    st.bindAll({std::int64_t(kindNumber(kind)), id});
    return st.step() == SQLITE_ROW ? st.columnText(0) : QString();
}

// The file of folder with the inode number inode: the main database file that wrote a mark, under
// whatever name it has now. Empty where none lies there (moved away, or the folder is a copy).
QString writerIn(const QString& folder, std::int64_t inode) {
    if (inode == 0) return QString();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (inodeOf(path) == inode) return canonical(path);
    }
    return QString();
}

// The main database file of folder with the inode number inode, named by the path recorded with it where
// that is the same file (the folder reached through another path), else by its path in folder.
QString writerNamed(const QString& folder, const QString& recorded, std::int64_t inode) {
    const QString there = writerIn(folder, inode);
    if (!there.isEmpty() && inodeOf(recorded) == inode) return recorded;
    return there;
}

QString lineText(const Line& line) {
    const QString what = line.kind == SpsKind::TwoD ? QStringLiteral("line") : QStringLiteral("swath");
    if (line.name.isEmpty()) return QStringLiteral("%1 %2").arg(what).arg(line.id);
    return QStringLiteral("%1 %2 (id %3)").arg(what, line.name).arg(line.id);
}

// Why owner may not use the line as the file marks it; empty where it may.
QString refusal(const QString& spsFile, const QString& lineText, const FileMark& found, const QString& ours,
                const Owner& owner) {
    const QString file = QDir::toNativeSeparators(spsFile);
    const QString me = QDir::toNativeSeparators(owner.mainFile);
    const QString writer = writerNamed(folderOf(spsFile), found.mainFile, found.inode);
    if (found.mark != ours) {
        // Another main database wrote the line since this one last did, or this one never did.
        if (!writer.isEmpty() && found.inode != owner.inode)
            return QStringLiteral("%1 holds %2 as the main database %3 wrote it, not as %4 knows it. Open %3 "
                                  "for it, or give %4 a folder of its own.")
                .arg(file, lineText, QDir::toNativeSeparators(writer), me);
        return QStringLiteral("%1 holds %2 as another main database wrote it (last as %3), not as %4 knows "
                              "it. Open that main database for it, or give %4 a folder of its own.")
            .arg(file, lineText, QDir::toNativeSeparators(found.mainFile), me);
    }
    return QString();
}

// The main database file that wrote the SPS file last (or made it), as the file records it.
struct Writer {
    QString mainFile;
    std::int64_t inode = 0;
};

std::optional<Writer> writerOf(CSqliteDB& db, const QString& schema) {
    if (!hasTable(db, schema, kWriterTable)) return std::nullopt;
    Statement st(db, QStringLiteral("SELECT main_file, main_inode FROM %1.%2 LIMIT 1")
                         .arg(quoteIdentifier(schema), QLatin1String(kWriterTable)));
    if (!st.ok() || st.step() != SQLITE_ROW) return std::nullopt;
    return Writer{st.columnText(0), st.columnInt64(1)};
}

// Why owner may not use the SPS file at all: another main database file wrote it and still lies in its
// folder, under any name - owner is a copy of it, or another main database beside it. Empty where it may.
QString writerRefusal(CSqliteDB& db, const QString& schema, const QString& spsFile, const Owner& owner) {
    const std::optional<Writer> writer = writerOf(db, schema);
    if (!writer || writer->inode == owner.inode) return QString();
    const QString there = writerNamed(folderOf(spsFile), writer->mainFile, writer->inode);
    if (there.isEmpty()) return QString();
    return QStringLiteral(
               "%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it or "
               "another main database beside it. Open %2, or move %3 to a folder of its own.")
        .arg(QDir::toNativeSeparators(spsFile), QDir::toNativeSeparators(there),
             QDir::toNativeSeparators(owner.mainFile));
}

QString createWriterTable(const QString& quotedSchema) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 ('main_file' TEXT, 'main_inode' INTEGER)")
        .arg(quotedSchema, QLatin1String(kWriterTable));
}

QString createFileTable(const QString& quotedSchema) {
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1.%2 ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, "
               "'mark' TEXT, 'main_file' TEXT, 'main_inode' INTEGER)")
        .arg(quotedSchema, QLatin1String(kTable));
}

// Records owner as the file's writer, on db's schema quotedSchema, in the transaction db has open.
QString recordWriter(CSqliteDB& db, const QString& quotedSchema, const Owner& owner) {
    for (const QString& sql :
         {createWriterTable(quotedSchema),
          QStringLiteral("DELETE FROM %1.%2").arg(quotedSchema, QLatin1String(kWriterTable))})
        if (QString error = run(db, sql, {}); !error.isEmpty()) return error;
    return run(db,
               QStringLiteral("INSERT INTO %1.%2 (main_file, main_inode) VALUES (?, ?)")
                   .arg(quotedSchema, QLatin1String(kWriterTable)),
               {owner.mainFile, owner.inode});
}

// Whether the SPS file holds rows of the line.
bool holdsRows(CSqliteDB& db, const QString& schema, std::int64_t id) {
    for (const char* table : {"receivers", "sources", "relations", "headers"}) {
        Statement st(db, QStringLiteral("SELECT 1 FROM %1.%2 WHERE id = ? LIMIT 1")
                             .arg(quoteIdentifier(schema), QLatin1String(table)));
        if (!st.ok()) continue;
        st.bindAll({id});
        if (st.step() == SQLITE_ROW) return true;
    }
    return false;
}

// Whether the main database holds the figures of the line's SPS rows (record count, or a swath's counts):
// the rows are its own from before marks. With lineEnough, its row of the line is enough.
bool holdsFigures(CSqliteDB& db, const QString& schema, const Line& line, bool lineEnough) {
    if (lineEnough) {
        Statement st(db, QStringLiteral("SELECT 1 FROM %1.%2 WHERE rowid = ?")
                             .arg(quoteIdentifier(schema), line.kind == SpsKind::TwoD ? QStringLiteral("alines")
                                                                                    : QStringLiteral("swathes")));
        if (st.ok()) st.bindAll({line.id});
        return st.ok() && st.step() == SQLITE_ROW;
    }
    const QString sql =
        line.kind == SpsKind::TwoD
            ? QStringLiteral("SELECT coalesce(numberofrecords, 0) FROM %1.alines WHERE rowid = ?")
            : QStringLiteral("SELECT coalesce(numberofreceivers, 0) + coalesce(numberofsources, 0) + "
                             "coalesce(numberofrl, 0) + coalesce(numberofffids, 0) FROM %1.swathes WHERE "
                             "rowid = ?");
    Statement st(db, sql.arg(quoteIdentifier(schema)));
    if (!st.ok()) return false;
    st.bindAll({line.id});
    return st.step() == SQLITE_ROW && st.columnInt64(0) > 0;
}

QString run(CSqliteDB& db, const QString& sql, const std::vector<SqlValue>& values) {
    Statement st(db, sql);
    if (st.ok()) st.bindAll(values);
    if (st.ok() && st.exec() == 0) return QString();
    return QStringLiteral("%1\n%2").arg(sql, st.errorText());
}

// Whether the plain database file at path is a main database (it has the program's lines table). A
// file that cannot be read as one - empty, no SQLite file, cut short, keyed - is not taken for one.
bool isPlainMainDatabase(const QString& library, const QString& path) {
    if (inodeOf(path) == 0) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!file.read(16).startsWith(magic)) return false;
    file.close();
    CSqliteDB db(library);
    if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) return false;
    Statement st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'alines'"));
    return st.ok() && st.step() == SQLITE_ROW;
}

// The SPS files of folder, both kinds and both modes.
QStringList spsFilesIn(const QString& folder) {
    QStringList out;
    for (const SpsKind kind : {SpsKind::TwoD, SpsKind::ThreeD})
        for (const SpsFileVisit& visit : SpsBlockWalker::files(folder, kind, true))
            out.append(visit.path);
    for (const char* united : {kUnitedSps2DName, kUnitedSps3DName}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(united));
        if (QFileInfo(path).isFile()) out.append(path);
    }
    return out;
}

} // namespace

SpsKind FileKind(const QString& spsFile) {
    return QFileInfo(spsFile).fileName().contains(QLatin1String("3D")) ? SpsKind::ThreeD : SpsKind::TwoD;
}

Owner OwnerOf(CSqliteDB& mainDb) {
    Owner owner;
    owner.mainDb = &mainDb;
    owner.mainFile = canonical(mainDb.m_fileName);
    owner.inode = inodeOf(owner.mainFile);
    return owner;
}

QString RecordWriter(CSqliteDB& spsDb, const Owner& owner) {
    Transaction transaction(spsDb, Transaction::Begin::Immediate);
    if (!transaction.ok()) return QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
    // The marks' table is made with the file, so that a write of its lines changes no layout that other
    // connections to the file have read.
    const QString main = quoteIdentifier(QStringLiteral("main"));
    if (QString error = run(spsDb, createFileTable(main), {}); !error.isEmpty()) return error;
    if (QString error = recordWriter(spsDb, main, owner); !error.isEmpty()) return error;
    if (transaction.commit() != 0) return QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    return QString();
}

platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner) {
    using R = platform::Result<QString>;
    if (!owner.mainDb || !QFileInfo(spsPath).isFile()) return QString();
    const QString main = QStringLiteral("main");
    CSqliteDB db(library);
    if (db.Open(spsPath, QString(), SQLITE_OPEN_READONLY) != 0) return QString();
    const std::optional<Writer> writer = writerOf(db, main);
    // Every write records its writer, so where this main database wrote the file last no other one has
    // written a line since; a line another marked before that is refused at its own write.
    if (writer && writer->inode == owner.inode) return QString();
    if (const QString why = writerRefusal(db, main, spsPath, owner); !why.isEmpty()) return R::failure(why);
    if (!hasTable(db, main, kTable)) return QString();
    // A main database that marked no line has written no SPS rows that another could have changed since.
    if (!hasTable(*owner.mainDb, main, kMainTable)) return QString();
    Statement marks(db, QStringLiteral("SELECT id, mark, main_file, main_inode, aproject_id FROM %1")
                            .arg(QLatin1String(kTable)));
    const SpsKind kind = FileKind(spsPath);
    // Only the marks of lines the main database still holds: an emptied copy holds no line of the file.
    Statement ours(*owner.mainDb,
                   QStringLiteral("SELECT mark FROM %1 WHERE kind = ? AND id = ? AND EXISTS (SELECT 1 FROM "
                                  "%2 WHERE rowid = ?)")
                       .arg(QLatin1String(kMainTable),
                            kind == SpsKind::TwoD ? QStringLiteral("alines") : QStringLiteral("swathes")));
    if (!marks.ok() || !ours.ok()) return QString();
    while (marks.step() == SQLITE_ROW) {
        const FileMark found{marks.columnInt64(0), marks.columnText(1), marks.columnText(2),
                             marks.columnInt64(3)};
        ours.reset();
        ours.bindAll({std::int64_t(kindNumber(kind)), found.id, found.id});
        // Lines this main database never marked are not its own: another one's lines decide nothing here.
        if (ours.step() != SQLITE_ROW) continue;
        const QString why = refusal(spsPath, lineText({kind, found.id, marks.columnInt64(4), {}}), found,
                                    ours.columnText(0), owner);
        if (!why.isEmpty()) return R::failure(why);
    }
    return QString();
}

platform::Status MarkLine(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb,
                          const QString& mainSchema, const QString& spsFile, const Line& line,
                          const Owner& owner, bool renew) {
    using S = platform::Status;
    const QString file = QDir::toNativeSeparators(spsFile);
    if (const QString why = writerRefusal(spsDb, spsSchema, spsFile, owner); !why.isEmpty())
        return S::failure(QStringLiteral("%1\nNothing was written.").arg(why));
    const QString ours = mainMarkOf(mainDb, mainSchema, line.kind, line.id);
    const std::optional<FileMark> found = fileMarkOf(spsDb, spsSchema, line.id);
    const std::optional<Writer> writer = writerOf(spsDb, spsSchema);
    const bool ownFile = writer && writer->inode == owner.inode;
    if (found) {
        if (const QString why = refusal(spsFile, lineText(line), *found, ours, owner); !why.isEmpty())
            return S::failure(QStringLiteral("%1\nNothing was written.").arg(why));
    } else if (!ownFile && holdsRows(spsDb, spsSchema, line.id) &&
               !holdsFigures(mainDb, mainSchema, line, !writer && !hasTable(spsDb, spsSchema, kLegacyTable))) {
        // Unmarked rows of a file this main database made or wrote last are its own; in a file of an
        // earlier release they belong to the main database that holds their figures (in a file that
        // records no main database at all, to the one that holds the line).
        return S::failure(QStringLiteral("%1 holds %2 as another main database wrote it, not %3. Open that "
                                         "main database for it, or give %3 a folder of its own.\nNothing "
                                         "was written.")
                              .arg(file, lineText(line), QDir::toNativeSeparators(owner.mainFile)));
    }
    // Where the files commit apart, the mark owner holds is kept, so that a write that fails on one side
    // leaves the two agreeing.
    QString mark = ours;
    if (mark.isEmpty() || (renew && found))
        mark = QString::number(QRandomGenerator::global()->generate64() >> 1);
    const QString sps = quoteIdentifier(spsSchema);
    // The file's writer is the one that writes now (the check above let it).
    if (!writer || writer->inode != owner.inode || writer->mainFile != owner.mainFile)
        if (QString error = recordWriter(spsDb, sps, owner); !error.isEmpty()) return S::failure(error);
    if (found && found->mark == mark && found->inode == owner.inode && found->mainFile == owner.mainFile)
        return {};
    const QString main = quoteIdentifier(mainSchema);
    const QString statements[] = {
        createFileTable(sps),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 ('kind' INTEGER, 'id' INTEGER, 'mark' TEXT, "
                       "PRIMARY KEY (kind, id))")
            .arg(main, QLatin1String(kMainTable))};
    if (QString error = run(spsDb, statements[0], {}); !error.isEmpty()) return S::failure(error);
    if (QString error = run(mainDb, statements[1], {}); !error.isEmpty()) return S::failure(error);
    const QString markFile = QStringLiteral("INSERT OR REPLACE INTO %1.%2 (id, aproject_id, mark, main_file, "
                                            "main_inode) VALUES (?, ?, ?, ?, ?)")
                                 .arg(sps, QLatin1String(kTable));
    if (QString error = run(spsDb, markFile, {line.id, line.aprojectId, mark, owner.mainFile, owner.inode});
        !error.isEmpty())
        return S::failure(error);
    if (mark == ours) return {};
    const QString markMain = QStringLiteral("INSERT OR REPLACE INTO %1.%2 (kind, id, mark) VALUES (?, ?, ?)")
                                 .arg(main, QLatin1String(kMainTable));
    if (QString error = run(mainDb, markMain, {std::int64_t(kindNumber(line.kind)), line.id, mark});
        !error.isEmpty())
        return S::failure(error);
    return {};
}

platform::Status MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table, const QString& where,
                             const std::vector<std::vector<SqlValue>>& values) {
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return {};
    const QString sql = QStringLiteral("SELECT DISTINCT id, aproject_id FROM %1 WHERE %2").arg(table, where);
    std::vector<std::pair<std::int64_t, std::int64_t>> lines;
    {
        Statement select(spsDb, sql);
        if (!select.ok())
            return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
        for (const std::vector<SqlValue>& set : values) {
            select.reset();
            select.bindAll(set);
            int rc = SQLITE_ROW;
            while ((rc = select.step()) == SQLITE_ROW) {
                const std::pair<std::int64_t, std::int64_t> line{select.columnInt64(0),
                                                                 select.columnInt64(1)};
                if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
            }
            if (rc != SQLITE_DONE)
                return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
        }
    }
    const Owner owner = OwnerOf(mainDb);
    const SpsKind kind = FileKind(spsDb.m_fileName);
    const QString main = QStringLiteral("main");
    for (const auto& [id, aprojectId] : lines)
        if (const platform::Status marked = MarkLine(spsDb, main, mainDb, main, spsDb.m_fileName,
                                                     {kind, id, aprojectId, {}}, owner, false);
            !marked)
            return marked;
    return {};
}

platform::Status MarkFile(CSqliteDB& spsDb, CSqliteDB& mainDb) {
    using S = platform::Status;
    if (!spsDb.CanPrepare() || !mainDb.CanPrepare()) return {};
    const Owner owner = OwnerOf(mainDb);
    const QString main = QStringLiteral("main");
    const QString spsFile = spsDb.m_fileName;
    if (const QString why = writerRefusal(spsDb, main, spsFile, owner); !why.isEmpty())
        return S::failure(QStringLiteral("%1\nNothing was written.").arg(why));
    if (hasTable(spsDb, main, kTable)) {
        Statement marks(spsDb, QStringLiteral("SELECT id, mark, main_file, main_inode, aproject_id FROM %1")
                                   .arg(QLatin1String(kTable)));
        const SpsKind kind = FileKind(spsFile);
        while (marks.ok() && marks.step() == SQLITE_ROW) {
            const FileMark found{marks.columnInt64(0), marks.columnText(1), marks.columnText(2),
                                 marks.columnInt64(3)};
            const QString why = refusal(spsFile, lineText({kind, found.id, marks.columnInt64(4), {}}), found,
                                        mainMarkOf(mainDb, main, kind, found.id), owner);
            if (!why.isEmpty()) return S::failure(QStringLiteral("%1\nNothing was written.").arg(why));
        }
    }
    const std::optional<Writer> writer = writerOf(spsDb, main);
    if (writer && writer->inode == owner.inode && writer->mainFile == owner.mainFile) return {};
    if (QString error = recordWriter(spsDb, quoteIdentifier(main), owner); !error.isEmpty())
        return S::failure(error);
    return {};
}

QString CarryMarks(CSqliteDB& db, const QString& from, const QString& to, const QString& where,
                   const std::vector<SqlValue>& values) {
    if (!hasTable(db, from, kTable)) return QString();
    if (QString error = run(db, createFileTable(quoteIdentifier(to)), {}); !error.isEmpty()) return error;
    return run(
        db,
        QStringLiteral("INSERT OR REPLACE INTO %1.%3 (id, aproject_id, mark, main_file, main_inode) SELECT "
                       "id, aproject_id, mark, main_file, main_inode FROM %2.%3 WHERE %4")
            .arg(quoteIdentifier(to), quoteIdentifier(from), QLatin1String(kTable), where),
        values);
}

platform::Status MayCreateMainIn(const QString& library, const QString& mainPath) {
    const QString shown = QFileInfo(mainPath).absolutePath();
    const QString folder = canonical(shown);
    const QStringList spsFiles = spsFilesIn(shown);
    if (spsFiles.isEmpty()) return {};
    const QString made = QDir::toNativeSeparators(mainPath);
    const auto refused = [&](const QString& spsFile, const QString& other) {
        return platform::Status::failure(
            QStringLiteral("%1 belongs to the main database %2. Each main database needs a folder of its "
                           "own: %3 is not created. Open %2, or choose another folder.")
                .arg(QDir::toNativeSeparators(spsFile), QDir::toNativeSeparators(other), made));
    };
    const std::int64_t self = inodeOf(mainPath);
    bool unmarked = false;
    for (const QString& path : spsFiles) {
        CSqliteDB db(library);
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        const QString schema = QStringLiteral("main");
        if (const std::optional<Writer> writer = writerOf(db, schema)) {
            if (writer->inode == self) continue;
            if (const QString there = writerNamed(folder, writer->mainFile, writer->inode); !there.isEmpty())
                return refused(path, there);
            continue;
        }
        // A file from before marks: its main database is the one its earlier record names, where that one
        // is a main database of this folder.
        unmarked = true;
        if (!hasTable(db, schema, kLegacyTable)) continue;
        Statement record(db, QStringLiteral("SELECT main_file FROM %1").arg(QLatin1String(kLegacyTable)));
        while (record.ok() && record.step() == SQLITE_ROW) {
            const QString recorded = record.columnText(0);
            for (const QString& there : {recorded, QDir(folder).filePath(QFileInfo(recorded).fileName())}) {
                if (folderOf(there) != folder || inodeOf(there) == self) continue;
                if (isPlainMainDatabase(library, there)) return refused(path, canonical(there));
            }
        }
    }
    if (!unmarked) return {};
    // Files from before any record belong to the main database of the folder that holds their lines.
    for (const QString& name : QDir(shown).entryList(QDir::Files, QDir::Name)) {
        const QString path = QDir(shown).filePath(name);
        if (spsFiles.contains(path) || inodeOf(path) == self) continue;
        if (isPlainMainDatabase(library, path))
            return platform::Status::failure(
                QStringLiteral("The SPS files in %1 belong to the main database %2. Each main database needs "
                               "a folder of its own: %3 is not created. Open %2, or choose another folder.")
                    .arg(QDir::toNativeSeparators(shown), QDir::toNativeSeparators(path), made));
    }
    return {};
}

} // namespace db::spsOwner
