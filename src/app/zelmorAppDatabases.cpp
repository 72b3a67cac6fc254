// CzelmorApp: opening and checking the main database and the SPS databases.
#include "app/zelmorApp.h"

#include "app/MissingSpsFiles.h"
#include "db/CheckedFile.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseOpen.h"
#include "db/EncodingRewrite.h"
#include "db/ListedRow.h"
#include "db/SpsBlocks.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "db/TextEncoding.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <limits>

using db::SpsKind;
using db::SpsOpening;
using platform::Status;

bool CzelmorApp::AddTablesToForeignDatabase(const QString& path) {
    return platform::ui().messageBox(
               QStringLiteral("%1 holds no table of this program.\nAdd the program's tables to it?")
                   .arg(path),
               QString(), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

int CzelmorApp::OpenMainDatabase(const QString& path, const QString& key) {
    // A kept SPS file was checked against the main database open before.
    CloseParkedSps();
    if (m_networkMode) return ConnectMainDatabase(path, key);
    m_checkedMain.forget();
    const Status opened = db::OpenMainDatabase(*m_mainDb, *m_masterSet, path, key, m_workingDirectory,
                                               &CzelmorApp::AddTablesToForeignDatabase);
    if (!opened) {
        // An empty text is a refusal without a message of its own (a file without tables).
        if (!opened.message().isEmpty()) ShowMessage(opened.message());
        return 0;
    }
    // Kept for the whole run: taken up before every statement, as a kept SPS file before every write.
    m_checkedMain.remember(*m_mainDb, path);
    m_mainDb->SetTakeUp([this](CSqliteDB& db) { return TakeUpMainDb(db); });
    return 1;
}

Status CzelmorApp::TakeUpMainDb(CSqliteDB& db) {
    // Over the network the server holds the file; a connection the application no longer keeps as its main
    // one is nothing of its own.
    if (m_networkMode || &db != m_mainDb.get() || m_checkedMain.holdsTheFileWithItsRights(db)) return Status();
    // The engine decided at opening whether it may write the file, and the connection keeps the inode it
    // opened: a file made read-only since would still be written through it, one made writable still
    // refused, and one put back by a rename never seen.
    const QString path = db.m_fileName;
    if (!QFileInfo::exists(path))
        return Status::failure(
            QStringLiteral("%1\nThe main database file is no longer there: nothing is read or written until it "
                           "is back.")
                .arg(path));
    // Statements a caller still holds keep the engine from closing the connection.
    if (db.Close() != db::SQLITE_OK) {
        return Status::failure(
            QStringLiteral("%1\nThe main database file changed on disk since it was opened (%2), and the "
                           "connection is still in use: nothing is written. Close the open windows and try "
                           "again.")
                .arg(path, m_checkedMain.writable() ? QStringLiteral("another file or other rights")
                                                    : QStringLiteral("it is read-only now")));
    }
    CloseParkedSps();
    m_checkedMain.forget();
    // No question here: a file without this program's tables is refused.
    const Status opened = db::OpenMainDatabase(db, *m_masterSet, path, m_dbPass, m_workingDirectory);
    if (!opened)
        return Status::failure(opened.message().isEmpty()
                                   ? QStringLiteral("%1\nThe file is no main database of this program.").arg(path)
                                   : opened.message());
    m_checkedMain.remember(db, path);
    return Status();
}

int CzelmorApp::CheckTable(CSqliteDB& db, const SchemaTable& table) {
    QString message;
    if (schema::CheckTable(db, *m_masterSet, table, message) == 1) return 1;
    ShowMessage(message);
    return 0;
}

int CzelmorApp::MakeSps2DPath(int id) {
    m_sps2DName = db::SpsBlockFileName(SpsKind::TwoD, id);
    m_sps2DPath = QDir(m_dbDirectory).filePath(m_sps2DName);
    return QFileInfo::exists(m_sps2DPath) ? 1 : 0;
}

int CzelmorApp::MakeSps3DPath(int id) {
    m_sps3DName = db::SpsBlockFileName(SpsKind::ThreeD, id);
    m_sps3DPath = QDir(m_dbDirectory).filePath(m_sps3DName);
    return QFileInfo::exists(m_sps3DPath) ? 1 : 0;
}

QString CzelmorApp::MainTextEncoding() const {
    return m_mainDb && m_mainDb->IsOpen() ? db::ConnectionTextEncoding(*m_mainDb) : QString();
}

namespace {

// A caller's progress window lent to a conversion: the caller's job goes on in it afterwards, so the
// conversion's end does not close it.
class LentProgress : public platform::Progress {
public:
    explicit LentProgress(platform::Progress& owner) : m_owner(owner) {}
    void start(const QString& title, int lower, int upper) override { m_owner.start(title, lower, upper); }
    void setPos(int pos) override { m_owner.setPos(pos); }
    bool step() override { return m_owner.step(); }
    void setMessage(const QString& text) override { m_owner.setMessage(text); }
    bool cancelled() const override { return m_owner.cancelled(); }
    void finish() override {}

private:
    platform::Progress& m_owner;
};

// A message about an SPS file names that file, whatever the level that wrote it put into it.
QString namingFile(const QString& path, const QString& message) {
    const QString name = QFileInfo(path).fileName();
    if (message.contains(name)) return message;
    return message.isEmpty() ? path : QStringLiteral("%1\n%2").arg(path, message);
}

QString convertedText(const QString& path, const QString& from, const QString& to) {
    return QStringLiteral(
               "%1 was converted from %2 to %3, the text encoding of the main database, so that both "
               "can be changed together.")
        .arg(path, from, to);
}

// A kept SPS connection about to be closed and opened again: its mark (db::ContinueMarks) where its file is
// still the same file, changed only in content (written by the program or another), so that the marks of the
// windows listing it tell who wrote across the reopening; not known where another file was put in its place.
db::ListingMark sameFileClosing(CSqliteDB& db, const db::CheckedFile& checked) {
    return checked.holdsTheSameFile(db) ? db::MarkListing(db) : db::ListingMark();
}

} // namespace

platform::Result<QString> CzelmorApp::CheckSpsOwner(const QString& path) {
    if (!m_checkSpsOwners || m_networkMode) return QString();
    if (m_mainDb && m_mainDb->IsOpen())
        return db::spsOwner::Check(m_mainDb->LibraryPath(), path, db::spsOwner::OwnerOf(*m_mainDb, m_dbPass));
    // Without a main database chosen there is no owner to decide for.
    if (!m_mainDb || m_seismicDatabase.isEmpty()) return QString();
    // With the main connection closed the owner is read from the main database file itself: a file is
    // never let through because nothing was open to decide with.
    const QString refused =
        QStringLiteral("%1\nThe main database is not open: the SPS file's owner cannot be decided.")
            .arg(path);
    CSqliteDB main(m_mainDb->LibraryPath());
    if (main.Open(m_seismicDatabase, m_dbPass, db::SQLITE_OPEN_READONLY) != 0 || !main.CanPrepare())
        return platform::Result<QString>::failure(refused);
    return db::spsOwner::Check(main.LibraryPath(), path, db::spsOwner::OwnerOf(main, m_dbPass));
}

Status CzelmorApp::KeepOtherSpsLines(CSqliteDB& db) {
    if (!m_checkSpsOwners || m_networkMode || !m_mainDb) return Status();
    if (m_mainDb->IsOpen())
        return db::spsOwner::KeepOtherLines(db, db::spsOwner::OwnerOf(*m_mainDb, m_dbPass));
    if (m_seismicDatabase.isEmpty()) return Status();
    // As the owner check: with the main connection closed the lines are told from the main database file.
    CSqliteDB main(m_mainDb->LibraryPath());
    if (main.Open(m_seismicDatabase, m_dbPass, db::SQLITE_OPEN_READONLY) != 0 || !main.CanPrepare())
        return Status::failure(
            QStringLiteral("%1\nThe main database is not open: the lines of the SPS file cannot be told.")
                .arg(db.m_fileName));
    return db::spsOwner::KeepOtherLines(db, db::spsOwner::OwnerOf(main, m_dbPass));
}

platform::Status CzelmorApp::MayWriteSps(const QString& path) {
    if (!m_checkSpsOwners || m_networkMode || !m_mainDb || !m_mainDb->IsOpen()) return {};
    return db::spsOwner::MayWrite(m_mainDb->LibraryPath(), path, db::spsOwner::OwnerOf(*m_mainDb, m_dbPass));
}

platform::Result<QString> CzelmorApp::ConvertSpsEncoding(CSqliteDB& db, const QString& path,
                                                         const QString& encoding,
                                                         platform::Progress* progress) {
    // The encoding the engine reads: a journal a stopped writer left is rolled back first, and a file
    // whose schema is still only in its write-ahead log has no encoding in its header yet.
    const db::EngineTextEncoding read = db::ReadTextEncoding(m_mainDb->LibraryPath(), path);
    const QString& has = read.encoding;
    if (encoding.isEmpty() || has.isEmpty() || has == encoding) return QString();
    // A copy beside the main database of the folder reads the file as it is.
    if (!MayWriteSps(path)) return QString();
    // The conversion writes the file under its own locks: a connection of ours must not hold it.
    db.Close();
    m_parkedSps2D.drop(path);
    m_parkedSps3D.drop(path);
    db::RewriteOptions options;
    options.journalRolledBack = read.rolledBack;
    Status rewritten;
    if (progress) {
        LentProgress lent(*progress);
        rewritten = db::RewriteInEncoding(m_mainDb->LibraryPath(), path, encoding, lent, options);
    } else {
        const std::unique_ptr<platform::Progress> own = platform::ui().createProgress();
        rewritten = db::RewriteInEncoding(m_mainDb->LibraryPath(), path, encoding, *own, options);
        own->finish();
    }
    if (!rewritten) return platform::Result<QString>::failure(namingFile(path, rewritten.message()));
    return has;
}

Status CzelmorApp::TryOpenSpsFile(CSqliteDB& db, const QString& path, SpsKind kind, bool createIndexes,
                                  SpsOpening opening) {
    Status opened;
    if (m_networkMode) {
        opened = ConnectSps(db, path, kind, createIndexes);
    } else {
        // Only an import makes an SPS file: any other opening of a missing one reads nothing from it.
        if (opening == SpsOpening::Existing && !QFileInfo::exists(path)) {
            if (db.IsOpen()) db.Close();
            return Status::failure(app::SpsFileMissing(QFileInfo(path).fileName()));
        }
        const platform::Result<QString> owned = CheckSpsOwner(path);
        if (!owned) {
            // The connection must not stay on the file it held before: a caller that goes on fails.
            if (db.IsOpen()) db.Close();
            return Status::failure(owned.message());
        }
        if (!owned->isEmpty()) ShowMessage(*owned);
        const bool made = !QFileInfo::exists(path);
        // A copy beside the main database of the folder makes no SPS file there: the new file would name
        // the copy as its writer.
        if (made) {
            if (const Status writable = MayWriteSps(path); !writable) {
                if (db.IsOpen()) db.Close();
                return writable;
            }
            // The main database's group and permission bits, before the engine makes it with its own
            // narrower default: whoever may write the main database may write its SPS files.
            const QString mainFile =
                m_mainDb && m_mainDb->IsOpen() ? m_mainDb->m_fileName : m_seismicDatabase;
            if (const Status file = db::MakeDatabaseFile(path, mainFile); !file) {
                if (db.IsOpen()) db.Close();
                return file;
            }
        }
        const QString encoding = MainTextEncoding();
        const platform::Result<QString> converted = ConvertSpsEncoding(db, path, encoding);
        if (!converted) return Status::failure(converted.message());
        if (!converted->isEmpty()) ShowMessage(convertedText(path, *converted, encoding));
        opened = db::OpenSpsDatabase(db, *m_masterSet, path, kind, createIndexes, encoding, opening);
        // A file made here is this main database's from the start.
        if (opened && made) db::spsOwner::RecordWriter(db, db::spsOwner::OwnerOf(*m_mainDb));
        // Lines of other main databases in the file are left out of every read on this connection.
        if (opened && !made) opened = KeepOtherSpsLines(db);
    }
    if (!opened) {
        // The connection must not stay on a file it could not prepare: a caller that goes on fails with
        // "not connected" rather than writing into a half-checked file.
        if (db.IsOpen()) db.Close();
        return Status::failure(namingFile(path, opened.message()));
    }
    return Status();
}

int CzelmorApp::OpenSpsFile(CSqliteDB& db, const QString& path, SpsKind kind, bool createIndexes,
                            SpsOpening opening) {
    const Status opened = TryOpenSpsFile(db, path, kind, createIndexes, opening);
    if (!opened) {
        ShowMessage(opened.message());
        return 0;
    }
    return 1;
}

Status CzelmorApp::OpenSps(CSqliteDB& db, db::CheckedFile& checked, const QString& path, SpsKind kind,
                           bool createIndexes, SpsOpening opening) {
    checked.forget();
    if (const Status opened = TryOpenSpsFile(db, path, kind, createIndexes, opening); !opened) return opened;
    checked.remember(db, path);
    return Status();
}

int CzelmorApp::OpenSps2DDatabase(const QString& path, SpsOpening opening) {
    // An opening by path is a full one: a kept connection to any file of the kind goes first.
    m_parkedSps2D.clear();
    const Status opened = OpenSps(*m_sps2DDb, m_checkedSps2D, path, SpsKind::TwoD, true, opening);
    if (!opened) ShowMessage(opened.message());
    return opened ? 1 : 0;
}

int CzelmorApp::OpenSps3DDatabase(const QString& path, SpsOpening opening) {
    m_parkedSps3D.clear();
    const Status opened = OpenSps(*m_sps3DDb, m_checkedSps3D, path, SpsKind::ThreeD, true, opening);
    if (!opened) ShowMessage(opened.message());
    return opened ? 1 : 0;
}

int CzelmorApp::ReopenSps(SpsKind kind) {
    const bool twoD = kind == SpsKind::TwoD;
    CSqliteDB& db = twoD ? *m_sps2DDb : *m_sps3DDb;
    // The blocks kept open besides it may hold what the same window left on them as well.
    (twoD ? m_parkedSps2D : m_parkedSps3D).clear();
    if (!db.IsOpen()) return 0;
    const QString path = db.m_fileName;
    return twoD ? OpenSps2DDatabase(path) : OpenSps3DDatabase(path);
}

void CzelmorApp::ForgetSps(SpsKind kind) {
    // Closing makes a caller that ignores the result fail with "Database not connected" instead of
    // writing into the previous block's file.
    if (kind == SpsKind::TwoD) {
        m_sps2DDb->Close();
        m_checkedSps2D.forget();
        m_parkedSps2D.clear();
    } else {
        m_sps3DDb->Close();
        m_checkedSps3D.forget();
        m_parkedSps3D.clear();
    }
}

void CzelmorApp::CloseParkedSps() {
    m_parkedSps2D.clear();
    m_parkedSps3D.clear();
}

std::size_t CzelmorApp::ParkedSpsCount(SpsKind kind) const {
    return kind == SpsKind::TwoD ? m_parkedSps2D.size() : m_parkedSps3D.size();
}

Status CzelmorApp::TrySwitchSps(SpsKind kind, const QString& id, SpsOpening opening) {
    const bool twoD = kind == SpsKind::TwoD;
    if (opening == SpsOpening::Create)
        if (const Status lost = RefuseLostSpsFile(kind, id); !lost) {
            ForgetSps(kind);
            return lost;
        }
    if (m_separated == 0) {
        // The united file stays open for the whole run, taken up afresh once it is no longer the file as
        // checked; one missing at the start is opened here, and made only by an import.
        CSqliteDB& db = twoD ? *m_sps2DDb : *m_sps3DDb;
        db::CheckedFile& checked = twoD ? m_checkedSps2D : m_checkedSps3D;
        if (db.IsOpen()) return TakeUpUnitedSps(db, checked, kind, opening);
        const QString path =
            QDir(m_dbDirectory).filePath(QLatin1String(twoD ? db::kUnitedSps2DName : db::kUnitedSps3DName));
        return OpenSps(db, checked, path, kind, true, opening);
    }
    const platform::Result<int> parsed = db::ParseSpsId(id);
    if (!parsed) {
        ForgetSps(kind);
        return Status::failure(parsed.message());
    }
    if (twoD)
        MakeSps2DPath(*parsed);
    else
        MakeSps3DPath(*parsed);
    const QString& path = twoD ? m_sps2DPath : m_sps3DPath;
    CSqliteDB& db = twoD ? *m_sps2DDb : *m_sps3DDb;
    db::CheckedFile& checked = twoD ? m_checkedSps2D : m_checkedSps3D;
    // The block this connection already holds, checked in this run and unchanged on disk.
    if (checked.isCurrent(db, path)) return Status();
    if (!m_networkMode) {
        // A walk whose lines alternate between blocks keeps each block it leaves open and checked, and
        // takes it up again while the file on disk is unchanged: every file is opened, checked and its
        // owner decided once, whatever the order of the lines. The object callers hold stays the same
        // and points at the current block, as after an opening.
        app::SpsConnectionPool& parked = twoD ? m_parkedSps2D : m_parkedSps3D;
        db::ListingMark closedAt;
        if (!parked.park(db, checked) && db.IsOpen()) {
            if (db.m_fileName == path) closedAt = sameFileClosing(db, checked);
            checked.forget();
            db.Close();
        }
        if (parked.take(db, checked, path, closedAt)) return Status();
        const Status opened = OpenSps(db, checked, path, kind, true, opening);
        if (opened) db::ContinueMarks(closedAt, db);
        return opened;
    }
    return OpenSps(db, checked, path, kind, true, opening);
}

Status CzelmorApp::TakeUpUnitedSps(CSqliteDB& db, db::CheckedFile& checked, SpsKind kind,
                                   SpsOpening opening) {
    // The engine decided at opening whether it may write the file, and a connection keeps the inode it
    // opened: a file made read-only since is still written through it, one made writable still refused,
    // and one put back by a rename (a restored backup) is never seen. So a kept connection is handed out
    // only while the file on disk is the one it checked, else the file at its path is opened afresh. Over
    // the network the server holds the file.
    if (m_networkMode || checked.holdsTheFileAsChecked(db)) return Status();
    // A transaction still open on it is left alone: closing would roll it back under its owner. So are
    // statements a caller still holds on it, which the engine does not let it close; both are taken up at
    // the caller's next switch.
    const db::SqliteApi* api = db.Api();
    if (!api || !api->get_autocommit || !db.m_db || api->get_autocommit(db.m_db) == 0) return Status();
    const QString path = db.m_fileName;
    const db::ListingMark closedAt = sameFileClosing(db, checked);
    if (db.Close() != db::SQLITE_OK) return Status();
    const Status opened = OpenSps(db, checked, path, kind, true, opening);
    if (opened) db::ContinueMarks(closedAt, db);
    return opened;
}

Status CzelmorApp::TakeUpSps(SpsKind kind, const QString& id) {
    return TrySwitchSps(kind, id, SpsOpening::Existing);
}

int CzelmorApp::SwitchSps(SpsKind kind, const QString& id) {
    const Status switched = TrySwitchSps(kind, id, SpsOpening::Existing);
    if (!switched) ShowMessage(switched.message());
    if (m_separated == 0) return 0;
    return switched ? 1 : 0;
}

Status CzelmorApp::TrySwitchSps2DDatabase(const QString& id, SpsOpening opening) {
    return TrySwitchSps(SpsKind::TwoD, id, opening);
}

Status CzelmorApp::TrySwitchSps3DDatabase(const QString& id, SpsOpening opening) {
    return TrySwitchSps(SpsKind::ThreeD, id, opening);
}

int CzelmorApp::SwitchSps2DDatabase(const QString& id) {
    return SwitchSps(SpsKind::TwoD, id);
}

int CzelmorApp::SwitchSps3DDatabase(const QString& id) {
    return SwitchSps(SpsKind::ThreeD, id);
}

QString CzelmorApp::AbsentSpsFile(SpsKind kind, const QString& id) const {
    if (m_networkMode != 0) return QString();
    QString name;
    if (m_separated == 0) {
        const CSqliteDB* db = kind == SpsKind::TwoD ? m_sps2DDb.get() : m_sps3DDb.get();
        if (db && db->IsOpen()) return QString();
        name = QLatin1String(kind == SpsKind::TwoD ? db::kUnitedSps2DName : db::kUnitedSps3DName);
    } else {
        const platform::Result<int> parsed = db::ParseSpsId(id);
        // A bad id is refused, and said, by the switch itself.
        if (!parsed) return QString();
        name = db::SpsBlockFileName(kind, *parsed);
    }
    return QFileInfo::exists(QDir(m_dbDirectory).filePath(name)) ? QString() : name;
}

Status CzelmorApp::RefuseLostSpsFile(SpsKind kind, const QString& id) const {
    if (m_networkMode != 0 || !m_mainDb || !m_mainDb->IsOpen()) return Status();
    const bool twoD = kind == SpsKind::TwoD;
    QString name;
    // The lines a file holds: every one of its kind in the united file, a block's in a block file.
    db::SpsBlock block{1, std::numeric_limits<std::int64_t>::max()};
    if (m_separated == 0) {
        name = QLatin1String(twoD ? db::kUnitedSps2DName : db::kUnitedSps3DName);
    } else {
        const platform::Result<int> parsed = db::ParseSpsId(id);
        // A bad id is refused, and said, by the switch itself.
        if (!parsed) return Status();
        name = db::SpsBlockFileName(kind, *parsed);
        block = db::SpsBlockOf(kind, *parsed);
    }
    // Whatever connection is still kept on it, the file on disk decides.
    if (QFileInfo::exists(QDir(m_dbDirectory).filePath(name))) return Status();
    // The lines (3D: swaths) whose SPS rows the main database counts, by name.
    const QString sql =
        twoD ? QStringLiteral(
                   "SELECT line FROM alines WHERE rowid BETWEEN ? AND ? AND (numberofrecords > 0 OR "
                   "numberofgfps > 0 OR numberofsources > 0) ORDER BY rowid")
             : QStringLiteral(
                   "SELECT 'swath ' || s.swath || ' of ' || coalesce(p.project, s.aproject_id) FROM "
                   "swathes s LEFT JOIN aprojects3D p ON p.rowid = s.aproject_id WHERE s.aproject_id "
                   "BETWEEN ? AND ? AND (s.numberofffids > 0 OR s.numberofreceivers > 0 OR "
                   "s.numberofsources > 0 OR s.numberofrl > 0) ORDER BY s.rowid");
    QStringList lines;
    Statement counted(*m_mainDb, sql);
    if (counted.ok()) counted.bindAll({std::int64_t(block.first), std::int64_t(block.last)});
    int rc = counted.ok() ? db::SQLITE_ROW : db::SQLITE_ERROR;
    while (counted.ok() && (rc = counted.step()) == db::SQLITE_ROW)
        lines.append(counted.columnText(0));
    // A list that cannot be read keeps the refusal: rows may be there.
    if (rc != db::SQLITE_DONE)
        return Status::failure(
            QStringLiteral(
                "%1\nThe lines of the main database in it cannot be read: nothing is imported.\n%2")
                .arg(app::SpsFileMissing(name), counted.errorText()));
    if (lines.isEmpty()) return Status();
    // A large block names its first lines and the count of the rest.
    constexpr qsizetype kNamed = 20;
    const qsizetype count = lines.size();
    if (count > kNamed) {
        lines.resize(kNamed);
        lines.append(QStringLiteral("and %1 more").arg(count - kNamed));
    }
    return Status::failure(
        QStringLiteral(
            "%1\nThe main database holds SPS rows of %2 in it: %3.\nNothing is imported: a new file "
            "would stand in for theirs. Put the file back (from a backup) and import again.")
            .arg(app::SpsFileMissing(name),
                 count == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(count),
                 lines.join(QStringLiteral(", "))));
}

bool CzelmorApp::SpsRowsCounted(SpsKind kind, const QString& id) const {
    // Every import stores the counts of what it loaded (a line's records and points, a swath's records,
    // points and lines), and an envelope is built from loaded receivers only.
    const QString sql =
        kind == SpsKind::TwoD
            ? QStringLiteral("SELECT count(*) FROM alines WHERE rowid = ? AND (numberofrecords > 0 OR "
                             "numberofgfps > 0 OR numberofsources > 0)")
            : QStringLiteral("SELECT (SELECT count(*) FROM swathes WHERE aproject_id = ? AND (numberofffids "
                             "> 0 OR numberofreceivers > 0 OR numberofsources > 0 OR numberofrl > 0)) + "
                             "(SELECT count(*) FROM contoures3D WHERE project_id = ?)");
    const std::int64_t owner = id.trimmed().toLongLong();
    Statement counted(*m_mainDb, sql);
    if (kind == SpsKind::TwoD)
        counted.bindAll({owner});
    else
        counted.bindAll({owner, owner});
    // A count that cannot be read keeps the refusal: rows may be there.
    if (!counted.ok() || counted.step() != db::SQLITE_ROW) return true;
    return counted.columnInt64(0) > 0;
}

QString CzelmorApp::MissingSpsFile(SpsKind kind, const QString& id) const {
    const QString name = AbsentSpsFile(kind, id);
    return !name.isEmpty() && SpsRowsCounted(kind, id) ? name : QString();
}

bool CzelmorApp::SpsFileNeverMade(SpsKind kind, const QString& id) const {
    return !AbsentSpsFile(kind, id).isEmpty() && !SpsRowsCounted(kind, id);
}

int CzelmorApp::OpenExistingSps(SpsKind kind, int id) {
    if (m_separated == 0) return 0;
    if (id <= 0) {
        ForgetSps(kind);
        ShowMessage(QStringLiteral("Wrong SPS id: '%1'!").arg(id));
        return 0;
    }
    if (kind == SpsKind::TwoD) return MakeSps2DPath(id) ? OpenSps2DDatabase(m_sps2DPath) : 0;
    return MakeSps3DPath(id) ? OpenSps3DDatabase(m_sps3DPath) : 0;
}

int CzelmorApp::OpenExistingSps2DDatabase(int id) {
    return OpenExistingSps(SpsKind::TwoD, id);
}

int CzelmorApp::OpenExistingSps3DDatabase(int id) {
    return OpenExistingSps(SpsKind::ThreeD, id);
}

int CzelmorApp::OpenSeparate2DTarget(const QString& path) {
    m_parkedSps2D.clear();
    return OpenSpsFile(*m_separate2DDb, path, SpsKind::TwoD, false, SpsOpening::Create);
}

int CzelmorApp::OpenSeparate3DTarget(const QString& path) {
    m_parkedSps3D.clear();
    return OpenSpsFile(*m_separate3DDb, path, SpsKind::ThreeD, false, SpsOpening::Create);
}
