#include "db/SpsOwner.h"

#include "db/Schema.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <limits>
#include <optional>

namespace db::spsOwner {

namespace {

// What an SPS file says of its owner.
struct Recorded {
    enum class State { Unreadable, Absent, Present } state = State::Unreadable;
    Owner owner;
};

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString folderOf(const QString& path) {
    return QFileInfo(canonical(path)).absolutePath();
}

// A file as the file system knows it: the same file reached under two paths has one device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

std::optional<struct stat> statOf(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return st;
}

// The regular file at path; nullopt when there is none (or it cannot be seen from here).
std::optional<FileId> fileId(const QString& path) {
    const std::optional<struct stat> st = statOf(path);
    if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
    return FileId{st->st_dev, st->st_ino, st->st_size, st->st_mtim};
}

// Whether two folder paths name one folder.
bool sameFolder(const QString& a, const QString& b) {
    const std::optional<struct stat> first = statOf(a);
    const std::optional<struct stat> second = statOf(b);
    return first && second && S_ISDIR(first->st_mode) && first->st_dev == second->st_dev &&
           first->st_ino == second->st_ino;
}

// Whether two files seen through two mounts of one share are one file: the server's inode number, the
// size and the time of the last change agree although the device numbers of the mounts differ.
bool acrossMounts(const FileId& a, const FileId& b) {
    return a.device != b.device && a.inode == b.inode && a.size == b.size &&
           a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

// The first row of a one-column or two-column query; nullopt when the statement fails.
std::optional<std::pair<QString, QString>> firstRow(CSqliteDB& db, const QString& sql, bool& found) {
    found = false;
    Statement st(db, sql);
    if (!st.ok()) return std::nullopt;
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        found = true;
        return std::pair{st.columnText(0), st.columnCount() > 1 ? st.columnText(1) : QString()};
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return std::pair{QString(), QString()};
}

// Reads the record of the file open on db.
Recorded readOpen(CSqliteDB& db) {
    Recorded out;
    bool found = false;
    const auto table =
        firstRow(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(QLatin1String(kTable)),
                 found);
    if (!table) return out;
    out.state = Recorded::State::Absent;
    if (!found) return out;
    const auto row =
        firstRow(db, QStringLiteral("SELECT main_file, main_id FROM %1 LIMIT 1").arg(QLatin1String(kTable)), found);
    if (!row) {
        out.state = Recorded::State::Unreadable;
        return out;
    }
    if (!found || row->first.isEmpty()) return out;
    out.state = Recorded::State::Present;
    out.owner = {row->first, row->second};
    return out;
}

// Opens the SPS file at path for the check: for writing when it can be written, else only to read.
bool openFile(CSqliteDB& db, const QString& path, bool& writable) {
    writable = QFileInfo(path).isWritable();
    return db.Open(path, QString(), writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) == 0;
}

Recorded readFile(const QString& library, const QString& path) {
    CSqliteDB db(library);
    bool writable = false;
    if (!openFile(db, path, writable)) return {};
    return readOpen(db);
}

} // namespace

void EnsureIdentity(CSqliteDB& mainDb) {
    if (!mainDb.CanPrepare()) return;
    bool found = false;
    const auto present = firstRow(mainDb, QStringLiteral("PRAGMA main.application_id"), found);
    if (!present || !found || present->first != QLatin1String("0")) return;
    // Several programs may open a new main database at once: the first identity written stays.
    Transaction transaction(mainDb, Transaction::Begin::Immediate);
    if (!transaction.ok()) return;
    const auto again = firstRow(mainDb, QStringLiteral("PRAGMA main.application_id"), found);
    if (!again || !found || again->first != QLatin1String("0")) return;
    const int identity = int(QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max()));
    if (mainDb.Execute(QStringLiteral("PRAGMA main.application_id = %1").arg(identity)) != SQLITE_OK) return;
    transaction.commit();
}

Owner OwnerOf(CSqliteDB& mainDb) {
    Owner owner;
    owner.mainFile = canonical(mainDb.m_fileName);
    bool found = false;
    const auto row = firstRow(mainDb, QStringLiteral("PRAGMA main.application_id"), found);
    if (row && found && row->first != QLatin1String("0")) owner.identity = row->first;
    return owner;
}

QString Record(CSqliteDB& db, const Owner& owner) {
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
    const QString table = QLatin1String(kTable);
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ('main_file' TEXT, 'main_id' TEXT)").arg(table),
        QStringLiteral("DELETE FROM %1").arg(table)};
    for (const QString& sql : statements)
        if (db.Execute(sql) != SQLITE_OK) return QStringLiteral("%1\n%2").arg(sql, db.m_errorText);
    const QString insert = QStringLiteral("INSERT INTO %1 (main_file, main_id) VALUES (?, ?)").arg(table);
    if (ExecuteBound(db, insert, {owner.mainFile, owner.identity}) != SQLITE_OK)
        return QStringLiteral("%1\n%2").arg(insert, db.m_errorText);
    if (transaction.commit() != 0) return QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    return QString();
}

platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner,
                                Claim claiming) {
    using R = platform::Result<QString>;
    if (!QFileInfo(spsPath).isFile()) return QString();
    CSqliteDB db(library);
    bool writable = false;
    if (!openFile(db, spsPath, writable)) return QString();
    const Recorded recorded = readOpen(db);
    if (recorded.state == Recorded::State::Unreadable) return QString();
    // Files made before owners were recorded belong to the first main database that opens them; a file
    // that cannot be written is read without being claimed.
    const auto claim = [&](const QString& said) -> R {
        if (claiming == Claim::No) return QString();
        if (!writable || !Record(db, owner).isEmpty()) return QString();
        return said;
    };
    if (recorded.state == Recorded::State::Absent) return claim(QString());
    const Owner& was = recorded.owner;
    const QString file = QDir::toNativeSeparators(spsPath);
    const auto sameDatabase = [&](const QString& named) -> R {
        if (was.identity.isEmpty() || owner.identity.isEmpty() || was.identity == owner.identity)
            return QString();
        return claim(QStringLiteral("%1 was made beside an earlier main database of the name %2, which was "
                                    "replaced; it now belongs to the present one.")
                         .arg(file, named));
    };
    if (was.mainFile == owner.mainFile) return sameDatabase(owner.mainFile);
    // The recorded path is the one the main database was reached through when the record was written:
    // another machine's mount of the share, a bind path or another user's mount folder name the same file
    // under another path. The file itself decides: the recorded path where it is visible here, else the file
    // of the recorded name in this SPS file's own folder.
    const std::optional<FileId> ours = fileId(owner.mainFile);
    const std::optional<FileId> recordedHere = fileId(was.mainFile);
    const QString folder = folderOf(spsPath);
    const QString besideName = QDir(folder).filePath(QFileInfo(was.mainFile).fileName());
    const std::optional<FileId> beside = fileId(besideName);
    const auto refused = [&](const QString& other) {
        return R::failure(QStringLiteral("%1 belongs to the main database %2, not to %3. Each main database "
                                         "needs a folder of its own.")
                              .arg(file, other, owner.mainFile));
    };
    if (recordedHere) {
        if (ours && *recordedHere == *ours) return sameDatabase(owner.mainFile);
        if (sameFolder(QFileInfo(was.mainFile).absolutePath(), folder)) return refused(was.mainFile);
        // Two mounts of one share on this machine can give the same file two device numbers; the server's
        // inode number, the size, the time of the last change and the identity still tell it.
        if (ours && acrossMounts(*recordedHere, *ours) && !was.identity.isEmpty() &&
            was.identity == owner.identity)
            return QString();
        // The recorded main database lies in another folder: this folder is a copy of that one. A main
        // database of the recorded name here, not this one, is the copy's owner.
        if (beside && !(ours && *beside == *ours)) return refused(canonical(besideName));
        return claim(QStringLiteral("%1 was made beside %2 in another folder; it now belongs to %3.")
                         .arg(file, was.mainFile, owner.mainFile));
    }
    // The recorded path is not visible here: the folder reached through another path, or moved whole.
    if (beside) {
        if (ours && *beside == *ours) return sameDatabase(owner.mainFile);
        return refused(canonical(besideName));
    }
    // Neither the recorded file nor one of its name beside the SPS file: the same database reached under
    // a path this machine does not have (or its folder moved whole) keeps the record another opening would
    // write back; a main database renamed in its folder, or another one, takes the file over.
    const bool renamedInFolder = QFileInfo(was.mainFile).absolutePath() == folder;
    if (!renamedInFolder && !was.identity.isEmpty() && was.identity == owner.identity) return QString();
    return claim(QStringLiteral("%1 was made beside %2, which is no longer there; it now belongs to %3.")
                     .arg(file, was.mainFile, owner.mainFile));
}

platform::Status MayCreateMainIn(const QString& library, const QString& mainPath) {
    const QString folder = QFileInfo(mainPath).absolutePath();
    const QString realFolder = canonical(folder);
    QStringList spsFiles;
    for (const SpsKind kind : {SpsKind::TwoD, SpsKind::ThreeD})
        for (const SpsFileVisit& visit : SpsBlockWalker::files(folder, kind, true))
            spsFiles.append(visit.path);
    for (const char* united : {kUnitedSps2DName, kUnitedSps3DName}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(united));
        if (QFileInfo(path).isFile()) spsFiles.append(path);
    }
    if (spsFiles.isEmpty()) return {};
    const QString why = QStringLiteral("Each main database needs a folder of its own: %1 is not created.")
                            .arg(QDir::toNativeSeparators(mainPath));
    bool unrecorded = false;
    for (const QString& path : spsFiles) {
        const Recorded recorded = readFile(library, path);
        if (recorded.state == Recorded::State::Absent) unrecorded = true;
        if (recorded.state != Recorded::State::Present) continue;
        // The recorded main database is in this folder under the recorded path, or under its name here
        // when the folder is reached through another path than the one the record was written through.
        const QString& was = recorded.owner.mainFile;
        QString there;
        if (fileId(was) && sameFolder(QFileInfo(was).absolutePath(), realFolder))
            there = was;
        else if (const QString beside = QDir(realFolder).filePath(QFileInfo(was).fileName()); fileId(beside))
            there = canonical(beside);
        if (!there.isEmpty())
            return platform::Status::failure(QStringLiteral("%1 belongs to the main database %2.\n%3")
                                                 .arg(QDir::toNativeSeparators(path), there, why));
    }
    if (!unrecorded) return {};
    // SPS files without a record belong to whichever main database opens them first: one that lies in the
    // folder already.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")},
                                                     QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (spsFiles.contains(path)) continue;
        CSqliteDB db(library);
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        bool found = false;
        const auto main =
            firstRow(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'alines'"),
                     found);
        // A file that reads as no database without its key is taken for a keyed main database.
        if (!main || found)
            return platform::Status::failure(
                QStringLiteral("The SPS files in %1 belong to the main database %2.\n%3")
                    .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path), why));
    }
    return {};
}

} // namespace db::spsOwner
