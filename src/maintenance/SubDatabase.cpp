/*
 * Derives a smaller database from the current one and moves the program over to it. Create checks
 * the owners, closes the program's connections and has copyFiles copy the main file and the SPS
 * files. cleanMain then deletes the other countries' rows from the main copy and hands back the
 * ids left in alines and aprojects3D; cleanSps deletes the SPS rows that belong to none of them,
 * so the main copy has to be cleaned first. The cleaning borrows the program's own connections,
 * and Create therefore ends by opening either the copy or the original again.
 */
#include "maintenance/SubDatabase.h"

#include "app/zelmorApp.h"
#include "db/DatabaseFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/DatabaseCopies.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

namespace {

// "column != ? AND column != ?": true for the rows of the other countries (NULL stays).
QString otherCountries(const char* column, std::size_t kept) {
    // The placeholders are joined with AND because a row goes only if it differs from all kept
    // ids: with 3 and 5 kept, a row of 4 passes both tests and is deleted, while 5 fails the
    // second and stays. kept must be at least 1, since 0 leaves nothing after the WHERE.
    QStringList parts;
    for (std::size_t k = 0; k < kept; ++k)
        parts.append(QStringLiteral("%1 != ?").arg(QString::fromLatin1(column)));
    return parts.join(QStringLiteral(" AND "));
}

// Ids are appended to what the vector already holds, so the caller passes an empty one. After a
// failure it may hold part of the result.
bool readIds(CSqliteDB& db, const QString& sql, std::vector<std::int64_t>& ids, QString& message) {
    Statement statement(db, sql);
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
        ids.push_back(statement.columnInt64(0));
    if (rc == db::SQLITE_DONE) return true;
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

// Whether every SPS file of the main database in use is its own, decided while its connection is open and
// before anything is copied; the refusal naming both main database files otherwise. Deciding writes
// nothing: the sub-database's copies are recorded to it, and the originals stay as they are.
platform::Status ownsEveryFile(CzelmorApp& app) {
    const bool open = app.m_mainDb && app.m_mainDb->IsOpen();
    // The owner is worked out once here and compared with each file in the loop; without an open
    // main connection the program's own check is asked per file instead.
    const db::spsOwner::Owner owner =
        open ? db::spsOwner::OwnerOf(*app.m_mainDb, app.m_dbPass) : db::spsOwner::Owner();
    for (const db::SpsKind kind : {db::SpsKind::TwoD, db::SpsKind::ThreeD})
        for (const db::SpsFileVisit& file :
             db::SpsBlockWalker::files(app.m_dbDirectory, kind, app.m_separated != 0)) {
            const platform::Result<QString> owned =
                open ? db::spsOwner::Check(app.m_mainDb->LibraryPath(), file.path, owner)
                     : app.CheckSpsOwner(file.path);
            // The first refused file ends the search, so the message speaks of that one alone.
            if (!owned) return platform::Status::failure(owned.message());
        }
    return {};
}

} // namespace

SubDatabase::SubDatabase(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

const std::vector<QString>& SubDatabase::MainDeletes() {
    // The order matters: the statements with a condition clean the parent tables first, and the
    // NOT IN statements then remove the rows whose parent is gone. Run earlier, they would still
    // find the other countries' parents and keep their rows. A NULL parent id stays while the
    // parent table has rows, because NULL NOT IN a non-empty set is not true.
    static const std::vector<QString> deletes = {
        QStringLiteral("DELETE FROM countries WHERE %1"), QStringLiteral("DELETE FROM projects WHERE %1"),
        QStringLiteral("DELETE FROM lines WHERE %1"), QStringLiteral("DELETE FROM alines WHERE %1"),
        QStringLiteral("DELETE FROM aprojects3D WHERE %1"), QStringLiteral("DELETE FROM avsp WHERE %1"),
        QStringLiteral("DELETE FROM wells WHERE %1"), QStringLiteral("DELETE FROM clients WHERE %1"),
        QStringLiteral("DELETE FROM projections WHERE %1"),
        QStringLiteral("DELETE FROM borders WHERE projection_id NOT IN (SELECT rowid FROM projections) "),
        QStringLiteral("DELETE FROM rivers WHERE projection_id NOT IN (SELECT rowid FROM projections) "),
        QStringLiteral("DELETE FROM cdpcoords WHERE line_id NOT IN (SELECT rowid FROM lines) "),
        QStringLiteral("DELETE FROM contoures2D WHERE project_id NOT IN (SELECT rowid FROM projects) "),
        QStringLiteral("DELETE FROM grids3D WHERE project_id NOT IN (SELECT rowid FROM projects) "),
        QStringLiteral("DELETE FROM poligons3D WHERE project_id NOT IN (SELECT rowid FROM projects) "),
        QStringLiteral("DELETE FROM ppLink WHERE project_id NOT IN (SELECT rowid FROM projects) "),
        QStringLiteral("DELETE FROM link3Dpps WHERE project_id NOT IN (SELECT rowid FROM projects)"),
        QStringLiteral("DELETE FROM ppLinkVSP WHERE project_id NOT IN (SELECT rowid FROM projects) "),
        // A link goes with either of its lines: a regional line of another country takes its member links.
        QStringLiteral(
            "DELETE FROM rlLink2D WHERE line_id NOT IN (SELECT rowid FROM lines) OR rline_id NOT IN "
            "(SELECT rowid FROM lines)"),
        QStringLiteral("DELETE FROM swathes WHERE aproject_id NOT IN (SELECT rowid FROM aprojects3D)")};
    return deletes;
}

bool SubDatabase::copyFiles(const QString& subdirectory, const QString& copyPath, QStringList& spsCopies2D,
                            QStringList& spsCopies3D, bool& cancelled) {
    cancelled = false;
    const QString target = QFileInfo(copyPath).absolutePath();
    // The originals are listed while m_dbDirectory still belongs to the original database; Create
    // changes the program's paths only after the cleaning.
    std::vector<db::SpsFileVisit> files2D =
        db::SpsBlockWalker::files(m_app.m_dbDirectory, db::SpsKind::TwoD, m_app.m_separated != 0);
    std::vector<db::SpsFileVisit> files3D =
        db::SpsBlockWalker::files(m_app.m_dbDirectory, db::SpsKind::ThreeD, m_app.m_separated != 0);
    DatabaseCopies copies(m_app.m_mainDb->LibraryPath());
    // The main file is added with the program's key.
    copies.add(m_app.m_seismicDatabase, m_app.m_dbPass, copyPath);
    // The names are gathered in local lists and handed over at the end, so a failed or cancelled
    // run leaves the caller's lists as they were. A file skipped below is in neither list, and
    // cleanSps is not called for it.
    QStringList made2D;
    QStringList made3D;
    for (auto* list : {&files2D, &files3D})
        for (const db::SpsFileVisit& file : *list) {
            // The united files too: a united database cannot start without them.
            if (!QFileInfo(file.path).isFile()) continue;
            const QString copy = QDir(target).filePath(file.name);
            copies.add(file.path, QString(), copy);
            (list == &files2D ? made2D : made3D).append(copy);
        }
    ProgressGuard progress(m_host.createProgress());
    // The range 0 to 1 is provisional; the real number of steps is set once the files are held.
    progress->start(formatText("Coping database files into %1 subdirectory...", {subdirectory}), 0, 1);
    // Every file is held as its last commit left it before the first byte of any is copied: the copies
    // show one state of the files, never a line without the SPS rows another program deleted meanwhile.
    if (const platform::Status held = copies.hold(m_lockWaitMs); !held) {
        m_host.showError(held.message());
        return false;
    }
    progress->setRange(0, copies.steps());
    QString message;
    const DatabaseCopies::Outcome copied = copies.copy(*progress, message);
    // Released before the outcome is looked at, so a cancelled or failed copy does not keep the
    // original files held.
    copies.release();
    // No message is shown for a Cancel: the flag tells Create to word the ending itself.
    if (copied == DatabaseCopies::Outcome::Cancelled) {
        cancelled = true;
        return false;
    }
    if (copied != DatabaseCopies::Outcome::Copied) {
        m_host.showError(message);
        return false;
    }
    spsCopies2D = made2D;
    spsCopies3D = made3D;
    return true;
}

bool SubDatabase::cleanMain(const QString& copyPath, const std::vector<std::int64_t>& keptCountries,
                            std::vector<std::int64_t>& lines, std::vector<std::int64_t>& projects3D) {
    CSqliteDB& db = *m_app.m_mainDb;
    // The copy is opened on the main connection alone: nothing of the program refers to it yet.
    if (db.Open(copyPath, m_app.m_dbPass) != 0) {
        m_host.showError(formatText("%1\n%2", {copyPath, db.m_errorText}));
        return false;
    }
    ProgressGuard progress(m_host.createProgress());
    progress->start(formatText("Deleting unnecessary records from %1...", {QFileInfo(copyPath).fileName()}),
                    0, int(MainDeletes().size()));
    // The kept ids serve again for each conditioned delete, one value per placeholder that
    // otherCountries writes.
    std::vector<db::SqlValue> values(keptCountries.begin(), keptCountries.end());
    QString message;
    {
        Transaction transaction(db);
        if (!transaction.ok()) {
            m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
            db.Close();
            return false;
        }
        bool ok = true;
        for (std::size_t k = 0; ok && k < MainDeletes().size(); ++k) {
            const QString& sql = MainDeletes()[k];
            // The first statement works on countries itself, where the country's id is the rowid;
            // the other conditioned tables refer to it through country_id.
            const QString condition = otherCountries(k == 0 ? "rowid" : "country_id", keptCountries.size());
            const bool conditioned = sql.contains(QStringLiteral("%1"));
            // A statement without %1 has no placeholders either, so it gets an empty list of
            // values.
            ok = SpsMove::run(db, conditioned ? sql.arg(condition) : sql,
                              conditioned ? values : std::vector<db::SqlValue>{}, message);
            // The result of step is not used: a run can end as cancelled during the copying alone.
            progress->step();
        }
        // Read after the deletes and inside the same transaction, so these are the ids that
        // remain: alines for the 2D files, aprojects3D for the 3D ones.
        ok = ok && readIds(db, QStringLiteral("SELECT rowid FROM alines"), lines, message) &&
             readIds(db, QStringLiteral("SELECT rowid FROM aprojects3D"), projects3D, message);
        if (ok && transaction.commit() != 0) {
            message = QStringLiteral("COMMIT\n%1").arg(db.m_errorText);
            ok = false;
        }
        // The error text is already in message, so the connection can be rolled back and closed
        // before the window shows it.
        if (!ok) {
            transaction.rollback();
            db.Close();
            m_host.showError(message);
            return false;
        }
    }
    db.Close();
    return true;
}

// column says which id ties a row to the main database: Create passes id with the ids of alines
// for 2D, and aproject_id with those of aprojects3D for 3D. Errors are shown here, so the caller
// just stops.
bool SubDatabase::cleanSps(CSqliteDB& db, const QString& path, const QString& column,
                           const std::vector<std::int64_t>& kept, platform::Progress& progress) {
    // The connection is used for one copy after another, so whatever it has open is closed first.
    db.Close();
    if (db.Open(path, QString()) != 0) {
        m_host.showError(formatText("%1\n%2", {path, db.m_errorText}));
        return false;
    }
    QString message;
    bool ok = false;
    {
        Transaction transaction(db);
        if (!transaction.ok()) {
            m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
            db.Close();
            return false;
        }
        // The kept ids live in a temporary table of this connection: nothing is left in the file.
        ok = SpsMove::run(db,
                          QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kept_ids (id INTEGER PRIMARY KEY)"),
                          {}, message) &&
             SpsMove::run(db, QStringLiteral("DELETE FROM temp.kept_ids"), {}, message);
        if (ok) {
            // A table takes any number of ids, where a list of placeholders would meet the
            // engine's limit on bound values. OR IGNORE lets a repeated id pass. The statement
            // ends with this block, before the commit.
            Statement insert(db, QStringLiteral("INSERT OR IGNORE INTO temp.kept_ids (id) VALUES (?)"));
            for (std::size_t k = 0; ok && k < kept.size(); ++k) {
                insert.bindAll({kept[k]});
                if (insert.exec() != 0) {
                    message = QStringLiteral("%1\n%2").arg(insert.sql(), insert.errorText());
                    ok = false;
                }
            }
        }
        // With 4 and 9 kept, rows of 7 are deleted. With no id kept, NOT IN an empty set is true
        // for every row and the four tables are emptied.
        for (const char* table : {"headers", "receivers", "sources", "relations"}) {
            if (!ok) break;
            ok = SpsMove::run(db,
                              QStringLiteral("DELETE FROM %1 WHERE %2 NOT IN (SELECT id FROM temp.kept_ids)")
                                  .arg(QString::fromLatin1(table), column),
                              {}, message);
        }
        // The file's rows are deleted; its name shows while they are committed.
        if (ok) progress.setMessage(QFileInfo(path).fileName());
        if (ok && transaction.commit() != 0) {
            message = QStringLiteral("COMMIT\n%1").arg(db.m_errorText);
            ok = false;
        }
        // One failed delete undoes those of the tables before it, so a copy is cleaned whole or
        // keeps its rows.
        if (!ok) transaction.rollback();
    }
    db.Close();
    if (!ok) m_host.showError(message);
    return ok;
}

// /data/survey.db with FR gives /data/FR/survey_FR.db. completeBaseName cuts at the last dot, so
// a.b.db becomes a.b_FR.db.
QString SubDatabase::CopyPath(const QString& mainDatabase, const QString& subdirectory) {
    const QFileInfo info(mainDatabase);
    const QString folder = QDir(info.absolutePath()).filePath(subdirectory);
    return QDir(folder).filePath(QStringLiteral("%1_%2.db").arg(info.completeBaseName(), subdirectory));
}

SubDatabase::Outcome SubDatabase::Create(const QString& subdirectory,
                                         const std::vector<std::int64_t>& keptCountries) {
    Outcome outcome;
    // Kept as a copy of its own because m_seismicDatabase is overwritten below, and the way back
    // needs the old path.
    const QString original = m_app.m_seismicDatabase;
    const QString copyPath = CopyPath(original, subdirectory);
    // A file of another main database is refused before anything is made or copied.
    if (const platform::Status owned = ownsEveryFile(m_app); !owned) {
        outcome.message = formatText("%1\n%2 is not created.", {owned.message(), copyPath});
        return outcome;
    }
    // The folder is the team's as the folder it is made in.
    const QString folder = QFileInfo(copyPath).absolutePath();
    // Asked before MakeFolder, after which the folder would exist in either case. A cancelled run
    // removes just a folder it made, and rmdir takes only an empty one.
    const bool folderMade = !QFileInfo(folder).isDir();
    if (const platform::Status made = DatabaseCopies::MakeFolder(folder); !made) {
        outcome.message = formatText("%1\n%2 is not created.", {made.message(), copyPath});
        return outcome;
    }

    // The refusals above return with the connections as they were. From here on they are closed,
    // so each later ending has to go through one of the two openings below.
    m_app.m_mainDb->Close();
    m_app.m_sps2DDb->Close();
    m_app.m_sps3DDb->Close();
    m_app.CloseParkedSps();
    QStringList copies2D;
    QStringList copies3D;
    std::vector<std::int64_t> lines;
    std::vector<std::int64_t> projects3D;
    bool cancelled = false;
    // cleanMain runs only after a complete copy, and it fills the two id lists that the SPS loops
    // need.
    bool ok = copyFiles(subdirectory, copyPath, copies2D, copies3D, cancelled) &&
              cleanMain(copyPath, keptCountries, lines, projects3D);
    if (ok) {
        ProgressGuard progress(m_host.createProgress());
        progress->start(QStringLiteral("Deleting unnecessary records from 2D sps database"), 0,
                        int(copies2D.size()));
        for (const QString& path : copies2D) {
            // The assignment inside the condition carries a failure out of the loop, so the 3D
            // files and the switch are passed over. With no 2D copies the loop does not run and ok
            // stays true.
            if (!(ok = cleanSps(*m_app.m_sps2DDb, path, QStringLiteral("id"), lines, *progress))) break;
            progress->step();
        }
    }
    if (ok) {
        ProgressGuard progress(m_host.createProgress());
        progress->start(QStringLiteral("Deleting unnecessary records from 3D sps database"), 0,
                        int(copies3D.size()));
        // In 3D files the rows are kept by their project, not by id.
        for (const QString& path : copies3D) {
            if (!(ok =
                      cleanSps(*m_app.m_sps3DDb, path, QStringLiteral("aproject_id"), projects3D, *progress)))
                break;
            progress->step();
        }
    }
    // The copy opens with the original's key: it gets its own entry, the original keeps its one.
    const platform::Status keyKept =
        ok && !m_app.m_dbPass.isEmpty() ? m_app.StoreDbPass(copyPath, m_app.m_dbPass) : platform::Status();
    if (ok) {
        // The path is set before SetDatabasePaths is called, and both before the opening. An
        // opening that fails clears ok and takes the way back below.
        m_app.m_seismicDatabase = copyPath;
        m_app.SetDatabasePaths();
        ok = m_app.OpenMainDatabase(copyPath, m_app.m_dbPass) == 1;
    }
    if (!ok) {
        // The original stays the program's database, as the settings still say.
        m_app.m_mainDb->Close();
        m_app.m_seismicDatabase = original;
        m_app.SetDatabasePaths();
        m_app.OpenMainDatabase(original, m_app.m_dbPass);
        if (cancelled) {
            // Nothing of the copy is left: the folder goes too where this run made it.
            if (folderMade) QDir().rmdir(folder);
            outcome.message =
                formatText("Cancelled: %1 is not created; %2 stays the database.", {copyPath, original});
            return outcome;
        }
        // The copy is named here so that the user can find it; the reason was shown by the copying
        // or cleaning step that failed.
        outcome.message =
            formatText("%1 is incomplete and is not used; %2 stays the database.", {copyPath, original});
        return outcome;
    }
    // Written after the copy has opened, so an earlier end leaves the setting on the original.
    platform::Profile::writeSettingString(QStringLiteral("seismicDatabase"), copyPath);
    m_app.UpdateTitle();
    outcome.switched = true;
    outcome.message = formatText("%1 database is created and opened", {QFileInfo(copyPath).fileName()});
    // A key that could not be stored does not undo the switch: the copy is already open with it,
    // and the message gains a warning.
    if (!keyKept) outcome.message += formatText("\nThe database key was not saved!\n%1", {keyKept.message()});
    return outcome;
}

} // namespace maintenance
