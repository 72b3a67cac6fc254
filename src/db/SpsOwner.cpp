#include "db/SpsOwner.h"

#include "db/Schema.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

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
        firstRow(db,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                     .arg(QLatin1String(kTable)),
                 found);
    if (!table) return out;
    out.state = Recorded::State::Absent;
    if (!found) return out;
    const auto row = firstRow(
        db, QStringLiteral("SELECT main_file, main_id FROM %1 LIMIT 1").arg(QLatin1String(kTable)), found);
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

// The SPS files of folder, both kinds and both modes, in name order within each kind.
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

bool isSpsFileName(const QString& name) {
    long long first = 0;
    long long last = 0;
    return name == QLatin1String(kUnitedSps2DName) || name == QLatin1String(kUnitedSps3DName) ||
           SpsBlockWalker::parseBlockName(name, SpsKind::TwoD, first, last) ||
           SpsBlockWalker::parseBlockName(name, SpsKind::ThreeD, first, last);
}

// Whether the database file open on db is a main database (it has the program's lines table). A file
// the statement cannot read is taken for one: nothing is decided against a main database unseen.
bool holdsMainTables(CSqliteDB& db) {
    bool found = false;
    const auto main = firstRow(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'alines'"), found);
    return !main || found;
}

// The identity a file in the folder carries in its header.
struct Carried {
    enum class State { NoMainDatabase, Identity, Unknown } state = State::NoMainDatabase;
    QString identity;
};

// Reads the identity of the database file at path without the engine where the header is what the
// engine would read: a plain SQLite file on a rollback journal with none beside it. In write-ahead-log
// mode, or with a journal beside it, page 1 on disk may not be the page the engine reads, so the engine
// is asked. A keyed file hides its whole header: its identity cannot be known without its key, which is
// the key of another main database and not ours to try, so a keyed-looking file (a *.db that is no plain
// SQLite file) is Unknown and the callers decide as if it may carry any identity - they refuse rather
// than take files over from a main database they cannot see.
Carried carriedBy(const QString& library, const QString& path) {
    QFile file(path);
    const bool dbName = path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
    if (!file.open(QIODevice::ReadOnly))
        return {dbName ? Carried::State::Unknown : Carried::State::NoMainDatabase, {}};
    const QByteArray header = file.read(100);
    file.close();
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) {
        // An empty file is a database without tables; anything else of that name may be a keyed one.
        if (header.isEmpty() || !dbName) return {};
        return {Carried::State::Unknown, {}};
    }
    const bool wal = header.at(18) == 2 || header.at(19) == 2;
    const bool journal = QFileInfo(path + QStringLiteral("-journal")).size() > 0;
    QString identity;
    if (!wal && !journal) {
        identity = QString::number(qFromBigEndian<qint32>(header.constData() + 68));
    } else {
        CSqliteDB db(library);
        bool found = false;
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) return {Carried::State::Unknown, {}};
        const auto row = firstRow(db, QStringLiteral("PRAGMA main.application_id"), found);
        if (!row || !found) return {Carried::State::Unknown, {}};
        identity = row->first;
    }
    return {Carried::State::Identity, identity};
}

// A main database file in a folder that carries an identity, found by name or by the identity alone.
struct Found {
    QString carrier;    // a main database that carries the identity
    QString unreadable; // none found, but this file's identity cannot be read (a keyed main database)
    explicit operator bool() const { return !carrier.isEmpty() || !unreadable.isEmpty(); }
};

// The main databases of folder, but the one at except, that carry identity, under any name: the first in
// name order, else the first file whose identity cannot be read. SPS files and the engine's own files
// beside a database are not main databases.
Found carrierIn(const QString& library, const QString& folder, const QString& identity,
                const std::optional<FileId>& except) {
    Found found;
    if (identity.isEmpty()) return found;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (isSpsFileName(name)) continue;
        if (name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
            name.endsWith(QLatin1String("-shm")))
            continue;
        const QString path = QDir(folder).filePath(name);
        const std::optional<FileId> id = fileId(path);
        if (!id || (except && *id == *except)) continue;
        const Carried carried = carriedBy(library, path);
        if (carried.state == Carried::State::Unknown) {
            if (found.unreadable.isEmpty()) found.unreadable = canonical(path);
            continue;
        }
        if (carried.state != Carried::State::Identity || carried.identity != identity) continue;
        // Another program may give its files one application id: the carrier must be a main database.
        CSqliteDB db(library);
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) == 0 && !holdsMainTables(db)) continue;
        found.carrier = canonical(path);
        return found;
    }
    return found;
}

// Whether the main database at path carries identity; a file whose identity cannot be read may.
bool mayCarry(const QString& library, const QString& path, const QString& identity) {
    if (identity.isEmpty()) return true;
    const Carried carried = carriedBy(library, path);
    return carried.state != Carried::State::Identity || carried.identity == identity;
}

// What a record means for the main database that asks.
struct Verdict {
    enum class Kind { Owner, TakeOver, Refused } kind = Kind::Owner;
    QString said;            // TakeOver: what is said of it (empty: nothing)
    QString other;           // Refused: the main database the file belongs to
    bool unreadable = false; // Refused: other's identity cannot be read without its key
};

Verdict theOwner() {
    return {};
}
Verdict takeOver(const QString& said) {
    return {Verdict::Kind::TakeOver, said, {}, false};
}
Verdict refusedFor(const QString& other, bool unreadable = false) {
    return {Verdict::Kind::Refused, {}, other, unreadable};
}
Verdict refusedFor(const Found& found) {
    return found.carrier.isEmpty() ? refusedFor(found.unreadable, true) : refusedFor(found.carrier);
}

QString refusalText(const QString& file, const Verdict& verdict, const QString& asking) {
    if (verdict.unreadable)
        return QStringLiteral(
                   "%1 may belong to the main database %2, not to %3: %2 cannot be read without its "
                   "key to tell. Each main database needs a folder of its own.")
            .arg(file, verdict.other, asking);
    return QStringLiteral("%1 belongs to the main database %2, not to %3. Each main database needs a folder "
                          "of its own.")
        .arg(file, verdict.other, asking);
}

// Decides, without writing, what the record was of the SPS file at spsPath means for owner. The recorded
// main database is known by the file itself first - the recorded path where it is visible here, else the
// file of the recorded name in the SPS file's own folder - since a copy shares its identity; where that
// file no longer carries the recorded identity (a new database made under the old name), or none lies
// there, the main database of the folder that carries it owns the file, under any name.
Verdict decide(const QString& library, const QString& spsPath, const Owner& was, const Owner& asking) {
    const QString file = QDir::toNativeSeparators(spsPath);
    const QString folder = folderOf(spsPath);
    const std::optional<FileId> ours = fileId(asking.mainFile);
    const bool weCarry = !was.identity.isEmpty() && was.identity == asking.identity;
    // The recorded file is ours. Another identity means the database there was replaced, unless the
    // one carrying the recorded identity still lies in the folder under another name (renamed).
    const auto recordedIsOurs = [&]() -> Verdict {
        if (was.identity.isEmpty() || asking.identity.isEmpty() || weCarry) return theOwner();
        if (const Found found = carrierIn(library, folder, was.identity, ours)) return refusedFor(found);
        return takeOver(
            QStringLiteral("%1 was made beside an earlier main database of the name %2, which was "
                           "replaced; it now belongs to the present one.")
                .arg(file, asking.mainFile));
    };
    // The recorded file lies in the folder and is not ours: it owns the file while it carries the recorded
    // identity (a copy beside it carries it too, and is refused). A new database made under the recorded
    // name does not: the one that carries it, renamed in the folder, has the file back.
    const auto recordedIsAnother = [&](const QString& there) -> Verdict {
        if (mayCarry(library, there, was.identity)) return refusedFor(there);
        if (weCarry)
            return takeOver(
                QStringLiteral("%1 was made beside %2 under its earlier name %3, now another main "
                               "database's name; it belongs to %2 again.")
                    .arg(file, asking.mainFile, there));
        if (const Found found = carrierIn(library, folder, was.identity, ours); !found.carrier.isEmpty())
            return refusedFor(found);
        return refusedFor(there);
    };
    if (was.mainFile == asking.mainFile) return recordedIsOurs();
    // The recorded path is the one the main database was reached through when the record was written:
    // another machine's mount of the share, a bind path or another user's mount folder name the same file
    // under another path. The file itself decides: the recorded path where it is visible here, else the file
    // of the recorded name in this SPS file's own folder.
    const std::optional<FileId> recordedHere = fileId(was.mainFile);
    const QString besideName = QDir(folder).filePath(QFileInfo(was.mainFile).fileName());
    const std::optional<FileId> beside = fileId(besideName);
    if (recordedHere) {
        if (ours && *recordedHere == *ours) return recordedIsOurs();
        if (sameFolder(QFileInfo(was.mainFile).absolutePath(), folder))
            return recordedIsAnother(was.mainFile);
        // Two mounts of one share on this machine can give the same file two device numbers; the server's
        // inode number, the size, the time of the last change and the identity still tell it.
        if (ours && acrossMounts(*recordedHere, *ours) && weCarry) return theOwner();
        // The recorded main database lies in another folder: this folder is a copy of that one. A main
        // database of the recorded name here, not this one, is the copy's owner.
        if (beside && !(ours && *beside == *ours)) return recordedIsAnother(canonical(besideName));
        return takeOver(QStringLiteral("%1 was made beside %2 in another folder; it now belongs to %3.")
                            .arg(file, was.mainFile, asking.mainFile));
    }
    // The recorded path is not visible here: the folder reached through another path, or moved whole.
    if (beside) {
        if (ours && *beside == *ours) return recordedIsOurs();
        return recordedIsAnother(canonical(besideName));
    }
    // Neither the recorded file nor one of its name beside the SPS file: the same database reached under
    // a path this machine does not have (or its folder moved whole) keeps the record another opening would
    // write back. A main database renamed in its folder takes its file back, said once; any other one only
    // where no main database of the folder carries the recorded identity.
    const bool renamedInFolder = QFileInfo(was.mainFile).absolutePath() == folder;
    if (!renamedInFolder && weCarry) return theOwner();
    if (!weCarry)
        if (const Found found = carrierIn(library, folder, was.identity, ours)) return refusedFor(found);
    return takeOver(QStringLiteral("%1 was made beside %2, which is no longer there; it now belongs to %3.")
                        .arg(file, was.mainFile, asking.mainFile));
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
    const QString file = QDir::toNativeSeparators(spsPath);
    // A file that cannot be written is read without being claimed.
    const auto claim = [&](const QString& said) -> R {
        if (claiming == Claim::No) return QString();
        if (!writable || !Record(db, owner).isEmpty()) return QString();
        return said;
    };
    if (recorded.state == Recorded::State::Present) {
        const Verdict verdict = decide(library, spsPath, recorded.owner, owner);
        switch (verdict.kind) {
        case Verdict::Kind::Owner:
            return QString();
        case Verdict::Kind::TakeOver:
            return claim(verdict.said);
        case Verdict::Kind::Refused:
            return R::failure(refusalText(file, verdict, owner.mainFile));
        }
        return QString();
    }
    // Files made before owners were recorded belong to the first main database that opens them - unless
    // the folder's recorded files already tell whose the folder is: a folder upgraded while a copy of its
    // main database lay beside it keeps every block for the main database the first one went to.
    const std::optional<FileId> self = fileId(spsPath);
    for (const QString& other : spsFilesIn(folderOf(spsPath))) {
        const std::optional<FileId> id = fileId(other);
        if (!id || (self && *id == *self)) continue;
        const Recorded hers = readFile(library, other);
        if (hers.state != Recorded::State::Present) continue;
        const Verdict verdict = decide(library, other, hers.owner, owner);
        if (verdict.kind == Verdict::Kind::Refused)
            return R::failure(refusalText(file, verdict, owner.mainFile));
        break;
    }
    return claim(QString());
}

platform::Status MayCreateMainIn(const QString& library, const QString& mainPath) {
    const QString folder = QFileInfo(mainPath).absolutePath();
    const QString realFolder = canonical(folder);
    const QStringList spsFiles = spsFilesIn(folder);
    if (spsFiles.isEmpty()) return {};
    const QString why = QStringLiteral("Each main database needs a folder of its own: %1 is not created.")
                            .arg(QDir::toNativeSeparators(mainPath));
    bool unrecorded = false;
    QStringList searched;
    for (const QString& path : spsFiles) {
        const Recorded recorded = readFile(library, path);
        if (recorded.state == Recorded::State::Absent) unrecorded = true;
        if (recorded.state != Recorded::State::Present) continue;
        // The recorded main database is in this folder under the recorded path, or under its name here
        // when the folder is reached through another path than the one the record was written through;
        // else, renamed, under any name that carries the recorded identity.
        const Owner& was = recorded.owner;
        QString there;
        if (fileId(was.mainFile) && sameFolder(QFileInfo(was.mainFile).absolutePath(), realFolder))
            there = was.mainFile;
        else if (const QString beside = QDir(realFolder).filePath(QFileInfo(was.mainFile).fileName());
                 fileId(beside))
            there = canonical(beside);
        const QString file = QDir::toNativeSeparators(path);
        // A new database made under the recorded name does not carry the identity: the one that does
        // is named, when it lies here.
        if (!there.isEmpty() && !mayCarry(library, there, was.identity))
            if (const Found found = carrierIn(library, realFolder, was.identity, std::nullopt);
                !found.carrier.isEmpty())
                there = found.carrier;
        if (there.isEmpty() && !searched.contains(was.identity)) {
            searched.append(was.identity);
            const Found found = carrierIn(library, realFolder, was.identity, std::nullopt);
            if (!found.carrier.isEmpty())
                there = found.carrier;
            else if (found)
                return platform::Status::failure(
                    QStringLiteral("%1 may belong to the main database %2, which cannot be read without its "
                                   "key to tell.\n%3")
                        .arg(file, found.unreadable, why));
        }
        if (!there.isEmpty())
            return platform::Status::failure(
                QStringLiteral("%1 belongs to the main database %2.\n%3").arg(file, there, why));
    }
    if (!unrecorded) return {};
    // SPS files without a record belong to whichever main database opens them first: one that lies in the
    // folder already.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (spsFiles.contains(path)) continue;
        CSqliteDB db(library);
        if (db.Open(path, QString(), SQLITE_OPEN_READONLY) != 0) continue;
        // A file that reads as no database without its key is taken for a keyed main database.
        if (holdsMainTables(db))
            return platform::Status::failure(
                QStringLiteral("The SPS files in %1 belong to the main database %2.\n%3")
                    .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path), why));
    }
    return {};
}

} // namespace db::spsOwner
