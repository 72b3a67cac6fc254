// The destructive tools: the country sub-database, the SPS data fixes, the well truncation, border and
// river listings, line years, Empty DB and the index tools; every change whole or absent, on both SQLite
// builds with the main database keyed under SQLCipher.
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "app/EnableRules.h"
#include "db/DatabaseFile.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "maintenance/EmptyDatabase.h"
#include "maintenance/IndexTools.h"
#include "maintenance/InfoEmpty.h"
#include "maintenance/MainDataFixes.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/SpsFixes.h"
#include "maintenance/SubDatabase.h"
#include "platform/Profile.h"
#include "support/LockWait.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QPlainTextEdit>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include <sys/stat.h>

using maintenance::CheckEnd;
using maintenance::CInfoEmpty;
using maintenance::EmptyDatabase;
using maintenance::FixFile;
using maintenance::IndexTools;
using maintenance::MainDataFixes;
using maintenance::MaintenanceCommands;
using maintenance::SpsFixes;
using maintenance::SubDatabase;
using namespace maintenancetest;

namespace {

// Gives the SHA-256 of the whole file, or an empty array when the file cannot be opened. Two files
// that cannot be read therefore compare equal, so an "unchanged" check means something only when
// the first hash was taken while the file existed.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Base of the fix tests. Each test writes its SPS files with spsFile, runs a tool on m_app, and
// reads the result back through a separate connection (rowsOf) or by hash. Tests of single tools
// pass m_host to them and read its errors; tests of whole commands bind a CommandTable and script
// the answers in m_ui.
class DataFixesTest : public ChecksFixture {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    // The rights source bound in bindCommands returns this member by value when it is asked, so a
    // test may change the rights after binding and the next answer follows them.
    app::Rights m_rights;

    void SetUp() override {
        ChecksFixture::SetUp();
        // Both SPS connections are created for the library of the current test parameter. They are
        // not opened here; a test that needs an open one opens it through m_app.
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        openMainDatabase();
        // Separated mode: the SPS records lie in one file per number range, such as
        // 2DSPS_00001_01000.db. Tests of the united mode set this back to 0 themselves, and then
        // sps2D.db and sps3D.db are the files in use.
        m_app->m_separated = 1;
        // Registers the test database as the current one, so that a later setting() can show
        // whether a tool switched the registration or left it.
        platform::Profile::writeSettingString(s("seismicDatabase"), m_app->m_seismicDatabase);
    }
    // The rows of a query on a connection, cells joined by '|'.
    QStringList rows(CSqliteDB& db, const char* sql) {
        // Each result row becomes one string, for example 3 and NULL give "3|NULL". The text
        // 'NULL' would look the same as a real NULL, and the number 0 the same as the text '0';
        // tests for which that matters select quote(column) instead.
        QStringList out;
        Statement statement(db, s(sql));
        EXPECT_TRUE(statement.ok()) << sql << ": " << statement.errorText().toStdString();
        while (statement.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < statement.columnCount(); ++c)
                cells.append(statement.columnType(c) == db::SQLITE_NULL ? s("NULL")
                                                                        : statement.columnText(c));
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }
    // Opens a connection of its own, so it sees committed data and not what a tool still holds in
    // an open transaction. The key is empty by default, as the SPS files here are opened without
    // one; for a main database file the caller passes mainKey().
    QStringList rowsOf(const QString& path, const char* sql, const QString& key = QString()) {
        CSqliteDB db(library());
        EXPECT_EQ(db.Open(path, key), 0) << path.toStdString();
        return rows(db, sql);
    }
    // Runs checks into a fresh report and returns its text.
    QString report(const std::function<void(controls::ReportFile&)>& run) {
        // The counter gives every report its own file, so a test that takes two reports does not
        // read the first one's text in the second.
        const QString path = m_dir.file(QStringLiteral("report-%1.txt").arg(++m_reports));
        {
            // The block ends the report object before the file is read back, and close() is
            // checked inside it, so a failed write shows up as such and not as a wrong text.
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            run(file);
            EXPECT_TRUE(file.close());
        }
        return readReport(path);
    }
    // The maintenance commands under the rights given (the root right by default).
    void bindCommands(app::CommandTable& commands) {
        // Both general rights are granted, but userName is left alone: the Private commands stay
        // disabled until a test sets it to the developer's name. The table keeps a lambda on this
        // fixture, so it must not outlive the test.
        m_rights.isRoot = 1;
        m_rights.mayEdit = 1;
        commands.setRightsSource([this] { return m_rights; });
        MaintenanceCommands::registerIn(commands, nullptr);
    }
    QString setting() { return platform::Profile::settingString(s("seismicDatabase")); }
    // The files a fix would change and their rows; the prepared changes are rolled back.
    std::vector<FixFile> plan(CheckEnd (SpsFixes::*prepare)(std::vector<FixFile>&)) {
        // Takes the Prepare method as a member pointer, so one helper serves every fix. The
        // SpsFixes object is a temporary without a Commit; it is gone at the end of the next
        // statement, and only the list of files and row counts survives.
        std::vector<FixFile> files;
        EXPECT_EQ((SpsFixes(*m_app, m_host).*prepare)(files), CheckEnd::Completed);
        return files;
    }
};

// ---------------------------------------------------------------------------------------- sub-database

class SubDatabaseTest : public DataFixesTest {
protected:
    // Every table gets at least one row of country 1, to be kept, and one of country 2, to go. The
    // other rows are the edge cases: no country, an empty country, and references that cross from
    // one country to the other.
    void SetUp() override {
        DataFixesTest::SetUp();
        exec(main(), "INSERT INTO countries (xid, country) VALUES (1, 'Magyarország'), (2, 'Ausztria')");
        // The references cross on purpose: project P1 of country 1 names client C2 of country 2,
        // and P2 names C1. This shows whether clients are kept by their own country or by the
        // projects that use them.
        exec(main(), "INSERT INTO clients (xid, client, country_id) VALUES (1, 'C1', 1), (2, 'C2', 2)");
        // Projects of country 1, 2, NULL and ''.
        exec(main(), "INSERT INTO projects (xid, project, country_id, client_id) VALUES (1, 'P1', 1, 2), "
                     "(2, 'P2', 2, 1), (3, 'P3', NULL, 1), (4, 'P4', '', 1)");
        // L3 has no country and belongs to P3, which has none either. Such rows count as kept, so
        // L1 and L3 are the lines expected in the copy.
        exec(main(), "INSERT INTO lines (xid, line, project_id, country_id) VALUES (1, 'L1', 1, 1), "
                     "(2, 'L2', 2, 2), (3, 'L3', 3, NULL)");
        exec(main(), "INSERT INTO cdpcoords (line_id, cdpnumber) VALUES (1, 1), (2, 1), (2, 2), (3, 1)");
        // L2 of the other country as a regional line of L1, and as a member of L3.
        exec(main(), "INSERT INTO rlLink2D (rline_id, line_id) VALUES (2, 1), (3, 1), (3, 2)");
        exec(main(), "INSERT INTO contoures2D (project_id, easting) VALUES (1, 1), (2, 2)");
        exec(main(), "INSERT INTO grids3d (project_id) VALUES (1), (2)");
        exec(main(), "INSERT INTO poligons3d (project_id) VALUES (1), (2)");
        exec(main(), "INSERT INTO ppLink (project_id) VALUES (1), (2)");
        exec(main(), "INSERT INTO link3Dpps (project_id, swath_id) VALUES (1, 1), (2, 2)");
        // The ids of the 2D SPS records below are the xids of these acquired lines. Keeping
        // country 1 keeps A1 and A3, thus the SPS ids 1 and 3.
        exec(main(),
             "INSERT INTO alines (xid, line, country_id) VALUES (1, 'A1', 1), (2, 'A2', 2), (3, 'A3', 1)");
        exec(main(), "INSERT INTO aprojects3D (xid, project, country_id) VALUES (1, 'Q1', 1), (2, 'Q2', 2)");
        exec(main(), "INSERT INTO swathes (aproject_id, swath) VALUES (1, 'S1'), (2, 'S2')");
        spsFile("2DSPS_00001_01000.db",
                {"INSERT INTO headers (id) VALUES (1), (2), (3)",
                 "INSERT INTO receivers (id) VALUES (1), (2), (2), (3)",
                 "INSERT INTO sources (id) VALUES (2)", "INSERT INTO relations (id) VALUES (2), (3)"});
        // The 3D records are matched by aproject_id: project 1 is kept and project 2 goes.
        // Receiver id 1 occurs under both projects, so a cleaning by id alone would give a
        // different result.
        spsFile("3DSPS_00001_00010.db",
                {"INSERT INTO receivers (aproject_id, id) VALUES (1, 1), (2, 1), (2, 2)",
                 "INSERT INTO relations (aproject_id, id) VALUES (2, 1)"});
        // Kept because a successful Create changes m_seismicDatabase to the copy's path;
        // afterwards this member is the only way back to the original's name.
        m_original = m_app->m_seismicDatabase;
        // On the plain build there is no key and thus no entry to preset. The tests then expect an
        // empty value for the copy's entry as well.
        if (!mainKey().isEmpty()) m_store.preset(CzelmorApp::DbPassName(m_original), mainKey());
        // Taken last, after every row of the set-up is written. A test that changes one of these
        // files itself must renew its hash before it calls expectSourcesUnchanged.
        for (const char* name : {"main.db", "2DSPS_00001_01000.db", "3DSPS_00001_00010.db"})
            m_hashes.append(hashOf(m_dir.file(s(name))));
    }
    void expectSourcesUnchanged() {
        // The hashes are matched by position, so this list of names must have the same order as
        // the one in SetUp.
        int k = 0;
        for (const char* name : {"main.db", "2DSPS_00001_01000.db", "3DSPS_00001_00010.db"})
            EXPECT_EQ(hashOf(m_dir.file(s(name))), m_hashes[k++]) << name;
    }
    // Only builds a path in the folder HU beside the original; it copies nothing and does not need
    // the folder to exist.
    QString copy(const char* name) { return QDir(m_dir.file(s("HU"))).filePath(s(name)); }

    QString m_original;
    QList<QByteArray> m_hashes;
    // The keys: the original's entry as the start-up found it.
    support::ScriptedCredentialStore m_store;
};

// One run is checked from all sides: the switch of the program and its setting, the key, the rows
// of the main copy, the rows of the SPS copies and, last, that the source files are byte for byte
// as before.
TEST_P(SubDatabaseTest, TheHungarianCopyKeepsOnlyCountryOneAndBecomesTheDatabase) {
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
    EXPECT_TRUE(outcome.switched);
    EXPECT_EQ(outcome.message, s("main_HU.db database is created and opened"));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
    const QString main = copy("main_HU.db");
    EXPECT_EQ(m_app->m_seismicDatabase, main);
    EXPECT_EQ(setting(), main);
    EXPECT_EQ(m_app->m_dbDirectory, m_dir.file(s("HU")));
    EXPECT_TRUE(m_app->m_mainDb->IsOpen());
    // The copy keeps the key of the original, in an entry of its own for the next start.
    EXPECT_EQ(readsWithoutKey(main), mainKey().isEmpty());
    EXPECT_EQ(m_store.value(CzelmorApp::DbPassName(main)), mainKey());
    EXPECT_EQ(m_store.value(CzelmorApp::DbPassName(m_original)), mainKey());
    CSqliteDB& db = *m_app->m_mainDb;
    EXPECT_EQ(rows(db, "SELECT xid FROM countries"), QStringList{"1"});
    // NULL stays, '' goes.
    EXPECT_EQ(rows(db, "SELECT project FROM projects ORDER BY xid"), (QStringList{"P1", "P3"}));
    // A client of another country goes although a kept project refers to it.
    EXPECT_EQ(rows(db, "SELECT client FROM clients"), QStringList{"C1"});
    EXPECT_EQ(rows(db, "SELECT line FROM lines ORDER BY xid"), (QStringList{"L1", "L3"}));
    EXPECT_EQ(rows(db, "SELECT line_id FROM cdpcoords ORDER BY line_id"), (QStringList{"1", "3"}));
    // Of the three links (2,1), (3,1) and (3,2) only 3:1 is left: a link stays when both of its
    // lines stay, and L2 is gone whether it stands as the regional line or as the member.
    EXPECT_EQ(rows(db, "SELECT rline_id || ':' || line_id FROM rlLink2D"), QStringList{"3:1"});
    for (const char* sql : {"SELECT project_id FROM contoures2D", "SELECT project_id FROM grids3d",
                            "SELECT project_id FROM poligons3d", "SELECT project_id FROM ppLink",
                            "SELECT project_id FROM link3Dpps"})
        EXPECT_EQ(rows(db, sql), QStringList{"1"}) << sql;
    EXPECT_EQ(rows(db, "SELECT aproject_id FROM swathes"), QStringList{"1"});
    // The SPS copies hold only the kept lines and projects, and no table of the work.
    const QString sps2D = copy("2DSPS_00001_01000.db");
    EXPECT_EQ(rowsOf(sps2D, "SELECT id FROM headers ORDER BY id"), (QStringList{"1", "3"}));
    EXPECT_EQ(rowsOf(sps2D, "SELECT id FROM receivers ORDER BY id"), (QStringList{"1", "3"}));
    EXPECT_EQ(rowsOf(sps2D, "SELECT count(*) FROM sources"), QStringList{"0"});
    EXPECT_EQ(rowsOf(sps2D, "SELECT id FROM relations"), QStringList{"3"});
    const QString sps3D = copy("3DSPS_00001_00010.db");
    EXPECT_EQ(rowsOf(sps3D, "SELECT aproject_id FROM receivers"), QStringList{"1"});
    EXPECT_EQ(rowsOf(sps3D, "SELECT count(*) FROM relations"), QStringList{"0"});
    for (const QString& path : {sps2D, sps3D}) {
        // The cleaning has to tell an SPS file which ids to keep. Whatever it creates or attaches
        // for that must not stay behind as a table in the finished copy.
        EXPECT_EQ(rowsOf(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('alines', 'temporary', "
                               "'kept_ids')"),
                  QStringList{"0"});
        // The sub-database uses each copy from the start: the original does not lie in its folder.
        const platform::Result<QString> owned = m_app->CheckSpsOwner(path);
        ASSERT_TRUE(owned) << owned.message().toStdString();
        EXPECT_EQ(owned.value(), QString());
    }
    expectSourcesUnchanged();
}

TEST_P(SubDatabaseTest, AFailureInTheCleaningKeepsTheOriginalAndTheSettings) {
    // The 3D copy has no relations table: its cleaning fails.
    QFile::remove(m_dir.file(s("3DSPS_00001_00010.db")));
    // The fixture's 3D file is replaced as a whole, so the hash taken in SetUp no longer fits and
    // entry 2 is renewed before the run.
    spsFile("3DSPS_00001_00010.db", {"DROP TABLE relations"});
    m_hashes[2] = hashOf(m_dir.file(s("3DSPS_00001_00010.db")));
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
    EXPECT_FALSE(outcome.switched);
    // The main copy already exists when the 3D cleaning fails, so the message calls it incomplete.
    // What must not have happened yet is the switch: the setting and the open database still point
    // to the original.
    EXPECT_TRUE(outcome.message.contains(s("main_HU.db is incomplete"))) << outcome.message.toStdString();
    ASSERT_EQ(m_host.errors().size(), 1);
    EXPECT_TRUE(m_host.errors().front().contains(s("no such table")))
        << m_host.errors().front().toStdString();
    EXPECT_EQ(setting(), m_original);
    EXPECT_EQ(m_app->m_seismicDatabase, m_original);
    // Four projects mean the connection still reads the original; in the cleaned copy there would
    // be two.
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM projects"), QStringList{"4"});
    expectSourcesUnchanged();
}

// The separated files of SetUp still lie in the folder here. The last check shows that the mode,
// and not the presence of files, decides which SPS files are taken.
TEST_P(SubDatabaseTest, UnitedModeCopiesAndCleansTheUnitedFiles) {
    m_app->m_separated = 0;
    spsFile("sps2D.db", {"INSERT INTO receivers (id) VALUES (1), (2)"});
    spsFile("sps3D.db", {"INSERT INTO receivers (aproject_id, id) VALUES (1, 1), (2, 1)"});
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
    EXPECT_TRUE(outcome.switched);
    EXPECT_EQ(rowsOf(copy("sps2D.db"), "SELECT id FROM receivers"), QStringList{"1"});
    EXPECT_EQ(rowsOf(copy("sps3D.db"), "SELECT aproject_id FROM receivers"), QStringList{"1"});
    EXPECT_FALSE(QFile::exists(copy("2DSPS_00001_01000.db")));
}

TEST_P(SubDatabaseTest, AKilledRunLeavesTheOriginalRegisteredAndTheCopyIntact) {
    // The run is made by a separate process, which opens the database itself. This connection is
    // closed first so that it holds nothing on the file meanwhile.
    main().Close();
    QSettings settings(s("zelmor"), s("zelmor"));
    // Two steps up from the settings file: for <dir>/zelmor/zelmor.conf the first absolutePath()
    // gives <dir>/zelmor and the second <dir>. The helper process gets that directory so that both
    // processes use the same settings.
    const QString settingsDir = QFileInfo(QFileInfo(settings.fileName()).absolutePath()).absolutePath();
    killWhenSaid({s("subdb"), library(), m_original, mainKey(), settingsDir}, "in 2D cleaning");
    // Reads in what another process may have written to the settings. Without it setting() could
    // answer from the values cached in this process and hide a switch made by the killed run.
    settings.sync();
    EXPECT_EQ(setting(), m_original);
    EXPECT_EQ(m_app->OpenMainDatabase(m_original, mainKey()), 1);
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM projects"), QStringList{"4"});
    EXPECT_EQ(rowsOf(copy("main_HU.db"), "PRAGMA integrity_check", mainKey()), QStringList{"ok"});
    // The killed transaction is gone: the 2D copy is whole.
    EXPECT_EQ(rowsOf(copy("2DSPS_00001_01000.db"), "PRAGMA integrity_check"), QStringList{"ok"});
    // All four receivers of the source are there, so none of the deletes of the interrupted
    // cleaning survived. Opening the file is what makes SQLite roll the unfinished transaction
    // back from its journal.
    EXPECT_EQ(rowsOf(copy("2DSPS_00001_01000.db"), "SELECT count(*) FROM receivers"), QStringList{"4"});
}

// Another program's large write is under way on the main database: its pages already reach the file (its
// cache holds ten pages), the last commit's stay in its journal. While it goes on the copy is refused
// naming it; once it ends within the wait, the sub-database is the last commit whole.
TEST_P(SubDatabaseTest, TheCopyIsTheLastCommitWholeWhileAnotherProgramWrites) {
    // Adds 5000 lines of country 1 with 200 hex characters each, 1000000 characters together. That
    // is far more than ten pages, so the update below cannot stay in the other connection's cache.
    exec(main(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                 "INSERT INTO lines (line, country_id, comment) SELECT 'W' || i, 1, hex(randomblob(100)) "
                 "FROM n");
    // The sum of the lengths tells the two states apart: the open write turns 200 characters per
    // line into 300, so a copy holding even some of its pages would give another sum.
    const QStringList committed = rows(main(), "SELECT sum(length(comment)) FROM lines");
    CSqliteDB other(library());
    ASSERT_EQ(other.Open(m_original, mainKey()), 0);
    // With so small a cache SQLite must write changed pages to the database file before the
    // commit. This puts uncommitted data into the file, which is the state a plain file copy would
    // pick up.
    exec(other, "PRAGMA cache_size = 10");
    exec(other, "BEGIN");
    exec(other, "UPDATE lines SET comment = hex(randomblob(150))");
    // The old contents of the changed pages are in the rollback journal. The check makes sure that
    // the write has really begun on disk; otherwise the rest of the test would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(m_original + s("-journal")));

    const QString refused = m_dir.file(s("refused.db"));
    // The wait of 300 ms runs out because the other write is not ended before the thread below
    // starts. The same value comes back in the message as 0.3 s.
    const platform::Status status = db::CopyDatabaseFile(library(), m_original, mainKey(), refused, 300);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().startsWith(
        s("Another program is writing to %1 and did not finish within 0.3 s").arg(m_original)))
        << status.message().toStdString();
    // The pattern also matches names with something appended, so a journal or a partial file left
    // by the refused copy would be found too.
    EXPECT_EQ(QDir(m_dir.path()).entryList({s("refused*")}, QDir::Files), QStringList());

    // From here until join() the other connection is used by this thread alone. It ends the write
    // after 1.5 s, well inside the 60 s that Create is allowed to wait.
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        exec(other, "ROLLBACK");
    });
    SubDatabase subDatabase(*m_app, m_host);
    // The fixture's m_quick sets the general wait to zero, with which the copy would be refused at
    // once. This run needs a real wait, so it is given one of its own.
    subDatabase.SetLockWait(60000);
    const SubDatabase::Outcome outcome = subDatabase.Create(s("HU"), {1});
    // Joined before any check is made: destroying a std::thread that is still joinable ends the
    // whole test program.
    ender.join();
    EXPECT_TRUE(outcome.switched) << outcome.message.toStdString();
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
    EXPECT_EQ(rows(main(), "PRAGMA integrity_check"), QStringList{"ok"});
    // The rows of country 1 and of none as committed (L2 of the other country goes), none of the write's.
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM lines"), QStringList{"5002"});
    EXPECT_EQ(rows(main(), "SELECT sum(length(comment)) FROM lines"), committed);
}

// Runs meanwhile at the first step of the first progress window: another program's write made while the
// copy runs.
class MeanwhileHost : public maintenance::CheckHost {
public:
    explicit MeanwhileHost(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile)) {}
    std::unique_ptr<platform::Progress> createProgress() override {
        auto progress = std::make_unique<Hooked>();
        // The action is handed to the first window only. A moved-from std::function has no defined
        // content, so m_meanwhile is cleared explicitly; later windows then get an empty hook and
        // merely record.
        progress->hook = std::move(m_meanwhile);
        m_meanwhile = {};
        return progress;
    }
    void showError(const QString& text) override { m_errors.append(text); }
    const QStringList& errors() const { return m_errors; }

private:
    struct Hooked : support::RecordingProgress {
        std::function<void()> hook;
        bool step() override {
            // std::exchange empties the hook before it is called, so it runs once, even if the
            // action itself should lead to another step. The step is then recorded as usual and
            // its answer passed on.
            if (hook) std::exchange(hook, {})();
            return RecordingProgress::step();
        }
    };
    std::function<void()> m_meanwhile;
    QStringList m_errors;
};

// While the files are copied, another copy of the program deletes acquired line A1 with its SPS rows in one
// unit over both files: the sub-database holds A1 with its rows or neither, never one without the other.
TEST_P(SubDatabaseTest, TheCopiesShowOneStateBesideAnotherProgramsDelete) {
    CSqliteDB other(library());
    ASSERT_EQ(other.Open(m_original, mainKey()), 0) << other.m_errorText.toStdString();
    const QString sps2D = m_dir.file(s("2DSPS_00001_01000.db"));
    // Both outcomes are allowed: the delete may get in, or the copy's locks may turn it away. The
    // flag records which it was, and the checks at the end demand the state that fits it.
    bool deleted = false;
    MeanwhileHost host([&] {
        // The SPS file is opened here without the main database's key. Under SQLCipher an ATTACH
        // without a KEY clause takes the key of the main connection, so the clause has to be given
        // on the keyed build.
        const QString attach = mainKey().isEmpty() ? s("ATTACH DATABASE '%1' AS sps").arg(sps2D)
                                                   : s("ATTACH DATABASE '%1' AS sps KEY ''").arg(sps2D);
        ASSERT_EQ(other.Execute(attach), 0) << other.m_errorText.toStdString();
        // One transaction covers both files, so SQLite commits or refuses the line and its SPS
        // rows together. That is what makes a copy with one and not the other wrong in every case.
        exec(other, "BEGIN");
        exec(other, "DELETE FROM alines WHERE xid = 1");
        for (const char* table : {"headers", "receivers", "sources", "relations"})
            support::execOrFail(other, s("DELETE FROM sps.%1 WHERE id = 1").arg(QLatin1String(table)));
        deleted = other.Execute(s("COMMIT")) == 0;
        // A COMMIT that was refused leaves the transaction open. It is rolled back first, as a
        // database cannot be detached inside a transaction.
        if (!deleted) other.Execute(s("ROLLBACK"));
        other.Execute(s("DETACH DATABASE sps"));
    });
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, host).Create(s("HU"), {1});
    ASSERT_TRUE(outcome.switched) << outcome.message.toStdString()
                                  << host.errors().join(s("\n")).toStdString();
    const QStringList line = rows(*m_app->m_mainDb, "SELECT count(*) FROM alines WHERE xid = 1");
    const QStringList records =
        rowsOf(copy("2DSPS_00001_01000.db"), "SELECT (SELECT count(*) FROM headers WHERE id = 1) + "
                                             "(SELECT count(*) FROM receivers WHERE id = 1)");
    EXPECT_EQ(line, QStringList{deleted ? "0" : "1"});
    EXPECT_EQ(records, QStringList{deleted ? "0" : "2"});
}

// A Cancel in the copy's progress window is said as a Cancel, and leaves no copy and no folder behind.
TEST_P(SubDatabaseTest, ACancelInTheCopyLeavesNothingAndKeepsTheOriginal) {
    // Window 0, the first one the run opens, is cancelled at its step 1, while the files are still
    // being copied.
    m_host.cancelWindowAtStep(0, 1);
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
    EXPECT_FALSE(outcome.switched);
    EXPECT_EQ(outcome.message,
              s("Cancelled: %1 is not created; %2 stays the database.").arg(copy("main_HU.db"), m_original));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
    // The folder HU was made for the copy, so it has to go with it. The message names both paths,
    // so the user can see that the original is still the database in use.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(s("HU"))));
    EXPECT_EQ(m_app->m_seismicDatabase, m_original);
    EXPECT_EQ(setting(), m_original);
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM projects"), QStringList{"4"});
    expectSourcesUnchanged();
}

// The group's setgid folder and a member whose umask is 022: the copy's folder takes the bits and group of
// the folder it is made in, as the files in it take the main database's.
TEST_P(SubDatabaseTest, TheCopysFolderTakesTheBitsOfTheFolderItIsMadeIn) {
    // The present mode is read first, so that it can be put back at the end.
    struct stat before {};
    const QByteArray folder = QFile::encodeName(m_dir.path());
    ASSERT_EQ(::stat(folder.constData(), &before), 0);
    // Restores the umask and the folder's mode when the test is left, also through a failed
    // ASSERT, which returns at once. The umask belongs to the whole process, so without this the
    // tests that follow would run under 022.
    struct PutBack {
        QByteArray folder;
        mode_t mode;
        mode_t mask;
        ~PutBack() {
            ::umask(mask);
            ::chmod(folder.constData(), mode);
        }
    } putBack{folder, mode_t(before.st_mode & 07777), ::umask(022)};
    // Setgid plus full rights for owner and group. Under the umask 022 a plainly made folder would
    // get 0777 & ~022 = 0755, without write access for the group, so equality below cannot come
    // about by itself.
    ASSERT_EQ(::chmod(folder.constData(), 02770), 0);
    ::chmod(QFile::encodeName(m_original).constData(), 0660);
    const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
    ASSERT_TRUE(outcome.switched) << outcome.message.toStdString();
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(m_dir.file(s("HU"))).constData(), &made), 0);
    struct stat parent {};
    ASSERT_EQ(::stat(folder.constData(), &parent), 0);
    EXPECT_EQ(made.st_mode & 07777, parent.st_mode & 07777);
    // chmod() may drop the setgid bit without an error when the caller is not in the folder's
    // group. This confirms the precondition, so that the comparison before it really covers the
    // setgid bit.
    EXPECT_EQ(parent.st_mode & 07777, mode_t(02770));
    EXPECT_EQ(made.st_gid, parent.st_gid);
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(copy("main_HU.db")).constData(), &file), 0);
    // The main database was given 0660 above; created plainly under this umask the copy could not
    // have the group's write bit.
    EXPECT_EQ(file.st_mode & 0777, mode_t(0660));
}

// A file-manager copy of the main database beside the original: its SPS files are the original's, so no
// sub-database is made from the copy, nothing is copied and the refusal names both files.
TEST_P(SubDatabaseTest, ACopyBesideTheOriginalIsRefusedBeforeAnythingIsCopied) {
    // The files as the original wrote them.
    for (const char* name : {"2DSPS_00001_01000.db", "3DSPS_00001_00010.db"}) {
        // Puts the owner mark of the open main database into each SPS file. The refusal below
        // rests on it: the mark tells that the files belong to main.db and not to the copy that
        // lies beside it. RecordWriter gives an empty string when it succeeds.
        CSqliteDB sps(main().LibraryPath());
        ASSERT_EQ(sps.Open(m_dir.file(s(name)), QString()), 0);
        ASSERT_EQ(db::spsOwner::RecordWriter(sps, db::spsOwner::OwnerOf(main())), QString());
    }
    const QString copyBeside = m_dir.file(s("main_copy.db"));
    ASSERT_TRUE(QFile::copy(m_original, copyBeside));
    // Recording the writer changed the SPS files, so the hashes from SetUp are replaced by fresh
    // ones in the same order.
    m_hashes.clear();
    for (const char* name : {"main.db", "2DSPS_00001_01000.db", "3DSPS_00001_00010.db"})
        m_hashes.append(hashOf(m_dir.file(s(name))));
    // Turns the program over to the copied file: close, set the name, derive the paths from it,
    // then open. From here the copy is the current database while the SPS files still carry the
    // original's mark.
    main().Close();
    m_app->m_seismicDatabase = copyBeside;
    m_app->SetDatabasePaths();
    ASSERT_EQ(m_app->OpenMainDatabase(copyBeside, mainKey()), 1);
    // The same with the main connection closed: the owner is read from the file, never taken as allowed.
    for (const bool open : {true, false}) {
        if (!open) main().Close();
        const SubDatabase::Outcome outcome = SubDatabase(*m_app, m_host).Create(s("HU"), {1});
        EXPECT_FALSE(outcome.switched);
        // The full text is compared because it is the user's only guide here: it names the first
        // SPS file met, its owner, the copy and the target that is not created. The two main
        // databases appear with their canonical paths, the SPS file as the program addresses it.
        EXPECT_EQ(outcome.message,
                  s("%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it or "
                    "another main "
                    "database beside it. Open %2, or move %3 to a folder of its own.\n%4 is not created.")
                      .arg(m_dir.file(s("2DSPS_00001_01000.db")), QFileInfo(m_original).canonicalFilePath(),
                           QFileInfo(copyBeside).canonicalFilePath(),
                           SubDatabase::CopyPath(copyBeside, s("HU"))));
        EXPECT_FALSE(QFileInfo::exists(m_dir.file(s("HU"))));
        EXPECT_EQ(m_app->m_seismicDatabase, copyBeside);
        // A refused Create must leave the connection as it found it, open or closed.
        EXPECT_EQ(main().IsOpen(), open);
    }
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
    expectSourcesUnchanged();
}

// ---------------------------------------------------------------------------------------- SPS fixes

TEST_P(DataFixesTest, ZeroValuesAreEmptiedAndOtherValuesOnlyTrimmed) {
    spsFile("2DSPS_00001_01000.db", {});
    {
        // An older layout keeps the values as texts.
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(m_dir.file(s("2DSPS_00001_01000.db")), QString()), 0);
        exec(db, "DROP TABLE receivers");
        // The columns are declared without a type, so SQLite stores what is given: ' 0 ' stays a
        // text with its blanks. In the program's own tables a column type could turn it into a
        // number and the trimming would not be tested.
        exec(db,
             "CREATE TABLE receivers (aproject_id, id, line_name, point_number, point_index, point_code, "
             "static_correction, point_depth, seismic_datum, uphole_time, water_depth, easting, northing, "
             "elevation, dayofyear, hhmmss)");
        exec(db, "INSERT INTO receivers (id, point_depth, water_depth, static_correction, seismic_datum, "
                 "uphole_time, dayofyear, hhmmss) VALUES (1, ' 0 ', '0.0', '00', ' 10', '0', NULL, 7)");
        exec(db, "INSERT INTO sources (id, point_depth) VALUES (1, 0), (2, 15)");
    }
    spsFile("3DSPS_00001_00010.db", {"INSERT INTO receivers (id, uphole_time) VALUES (1, 0)"});
    SpsFixes fixes(*m_app, m_host);
    std::vector<FixFile> files;
    ASSERT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Completed);
    ASSERT_EQ(files.size(), 2u);
    // Two rows: receiver 1 and source 1. Source 2 has the depth 15, which is neither zero nor in
    // need of trimming, so it is not counted.
    EXPECT_EQ(files[0].rows, 2);
    EXPECT_EQ(files[1].rows, 1);
    EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    const QString file2D = m_dir.file(s("2DSPS_00001_01000.db"));
    // Each value is trimmed and then compared with the text 0. ' 0 ' and '0' become '', while
    // '0.0' and '00' are other texts and stay. ' 10' only loses its blank, NULL stays NULL, and
    // the number 7 comes back as the text '7'.
    EXPECT_EQ(
        rowsOf(file2D,
               "SELECT quote(point_depth), quote(water_depth), quote(static_correction), "
               "quote(seismic_datum), quote(uphole_time), quote(dayofyear), quote(hhmmss) FROM receivers"),
        QStringList{"''|'0.0'|'00'|'10'|''|NULL|'7'"});
    EXPECT_EQ(rowsOf(file2D, "SELECT quote(point_depth) FROM sources ORDER BY id"),
              (QStringList{"''", "15"}));
    EXPECT_EQ(rowsOf(m_dir.file(s("3DSPS_00001_00010.db")), "SELECT quote(uphole_time) FROM receivers"),
              QStringList{"''"});
    // A second plan finds nothing left.
    EXPECT_EQ(SpsFixes::RowsOf(plan(&SpsFixes::PrepareEmptyZeroValues)), 0);
}

TEST_P(DataFixesTest, DayOfYearIsSplitFromItsNineDigitsAndAFileWithoutTheColumnStopsBeforeAnyChange) {
    spsFile("3DSPS_00001_00010.db", {});
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(m_dir.file(s("3DSPS_00001_00010.db")), QString()), 0);
        // Both tables are rebuilt in the layout that has the joined column dofy_hhmmss. The two
        // target columns are TEXT, because a numeric column would drop the leading zeros of a
        // result such as '012345'.
        for (const char* table : {"receivers", "sources"}) {
            exec(db, QStringLiteral("DROP TABLE %1").arg(s(table)).toUtf8().constData());
            exec(db, QStringLiteral("CREATE TABLE %1 (aproject_id, id, line_name, point_number, point_index, "
                                    "point_code, static_correction, point_depth, seismic_datum, uphole_time, "
                                    "water_depth, easting, northing, elevation, dayofyear TEXT, hhmmss TEXT, "
                                    "dofy_hhmmss)")
                         .arg(s(table))
                         .toUtf8()
                         .constData());
        }
        exec(db, "INSERT INTO receivers (id, dofy_hhmmss) VALUES (1, 123235959), (2, 12345), (3, 'x')");
        exec(db, "INSERT INTO sources (id, dofy_hhmmss) VALUES (1, 1000001)");
    }
    SpsFixes fixes(*m_app, m_host);
    std::vector<FixFile> files;
    ASSERT_EQ(fixes.PrepareSeparateDayOfYear(files), CheckEnd::Completed);
    ASSERT_EQ(files.size(), 1u);
    // Three receivers and one source. The unreadable 'x' counts too, as its row is written like
    // the others.
    EXPECT_EQ(files[0].rows, 4);
    EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    const QString file = m_dir.file(s("3DSPS_00001_00010.db"));
    // The number is filled up to nine digits and cut after the third. 123235959 gives 123 and
    // 235959; 12345 becomes 000012345 and gives 000 and 012345; 'x' counts as 0 and gives zeros
    // only. Likewise 1000001 in sources gives 001 and 000001.
    EXPECT_EQ(rowsOf(file, "SELECT quote(dayofyear), quote(hhmmss) FROM receivers ORDER BY id"),
              (QStringList{"'123'|'235959'", "'000'|'012345'", "'000'|'000000'"}));
    EXPECT_EQ(rowsOf(file, "SELECT dayofyear, hhmmss FROM sources"), QStringList{"001|000001"});
    // A file of the program's own layout has no dofy_hhmmss: its message, and nothing changes anywhere,
    // not even in the file before it, already split again inside its open transaction.
    spsFile("3DSPS_00011_00020.db", {"INSERT INTO receivers (id, dayofyear) VALUES (1, 5)"});
    // The hash is taken after the first commit, so it stands for the already split file. An equal
    // hash later means that the second attempt was rolled back there.
    const QByteArray before = hashOf(file);
    std::vector<FixFile> refused;
    EXPECT_EQ(SpsFixes(*m_app, m_host).PrepareSeparateDayOfYear(refused), CheckEnd::Failed);
    ASSERT_EQ(m_host.errors().size(), 1);
    // The error must name the missing column, so that the user can tell which layout the file has.
    EXPECT_TRUE(m_host.errors().front().contains(s("dofy_hhmmss"))) << m_host.errors().front().toStdString();
    EXPECT_EQ(hashOf(file), before);
}

TEST_P(DataFixesTest, PreparedChangesAreKeptOnlyByTheCommitAndACancelOrFailureThereKeepsWholeFiles) {
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id, point_depth) VALUES (1, 0)"});
    spsFile("3DSPS_00001_00010.db", {"INSERT INTO sources (id, uphole_time) VALUES (1, 0)"});
    const QString file2D = m_dir.file(s("2DSPS_00001_01000.db"));
    const QString file3D = m_dir.file(s("3DSPS_00001_00010.db"));
    // The files are the main database's, as after their first opening.
    for (const QString& file : {file2D, file3D})
        ASSERT_TRUE(m_app->CheckSpsOwner(file));
    const QByteArray before2D = hashOf(file2D);
    const QByteArray before3D = hashOf(file3D);
    {
        // Cancel while the changes are made: nothing is kept.
        m_host.cancelWindowAtStep(0, 1);
        SpsFixes fixes(*m_app, m_host);
        std::vector<FixFile> files;
        EXPECT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Cancelled);
        EXPECT_EQ(hashOf(file2D), before2D);
        EXPECT_EQ(hashOf(file3D), before3D);
    }
    {
        // Prepared, then dropped unanswered: both files stay as they were.
        SpsFixes fixes(*m_app, m_host);
        std::vector<FixFile> files;
        ASSERT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Completed);
        EXPECT_EQ(SpsFixes::RowsOf(files), 2);
        // Discard gives up the prepared changes. The Commit after it has nothing to keep and
        // completes; it must not bring the discarded changes back, which the hashes show.
        fixes.Discard();
        EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
        EXPECT_EQ(hashOf(file2D), before2D);
        EXPECT_EQ(hashOf(file3D), before3D);
    }
    {
        // Another connection reads the 3D file: its COMMIT fails, the 2D file committed before it stays.
        CSqliteDB reader(library());
        ASSERT_EQ(reader.Open(file3D, QString()), 0);
        SpsFixes fixes(*m_app, m_host);
        std::vector<FixFile> files;
        ASSERT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Completed);
        // A plain BEGIN takes no lock yet. The shared lock comes with the first step of the query
        // below, and it is held as long as the statement is not reset.
        exec(reader, "BEGIN");
        Statement read(reader, s("SELECT id FROM sources"));
        ASSERT_EQ(read.step(), db::SQLITE_ROW);
        // To commit, SQLite needs the file for itself, which the reader prevents, and with the
        // fixture's zero wait the failure comes at once. The files are committed one after the
        // other, so the 2D file is already through.
        EXPECT_EQ(fixes.Commit(), CheckEnd::Failed);
        ASSERT_FALSE(m_host.errors().isEmpty());
        EXPECT_TRUE(m_host.errors().back().startsWith(s("COMMIT\n"))) << m_host.errors().back().toStdString();
        // The statement is reset before the COMMIT so that the reader lets go of the file; the
        // checks and the next part of the test need it free.
        read.reset();
        exec(reader, "COMMIT");
        EXPECT_EQ(rowsOf(file2D, "SELECT quote(point_depth) FROM receivers"), QStringList{"''"});
        EXPECT_EQ(rowsOf(file3D, "SELECT quote(uphole_time) FROM sources"), QStringList{"0"});
    }
    // Cancel in the commit's window after the first file: the 3D file is rolled back whole.
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(file2D, QString()), 0);
        // The 2D file was fixed in the part before, so it gets a zero value again. The 3D file
        // still has its 0, so the next plan covers one row in each.
        exec(db, "UPDATE receivers SET point_depth = ' 0 '");
    }
    // Windows are numbered over the whole life of the host. The count so far is the number of the
    // next window, the one of Prepare, so one more is the window of Commit.
    m_host.cancelWindowAtStep(int(m_host.progresses().size()) + 1, 1);
    SpsFixes fixes(*m_app, m_host);
    std::vector<FixFile> files;
    ASSERT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Completed);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rows, 1);
    EXPECT_EQ(files[1].rows, 1);
    // Cancelled does not mean that nothing was done: the first file is committed, the second
    // rolled back. Each file is one transaction, so none of them is left half changed.
    EXPECT_EQ(fixes.Commit(), CheckEnd::Cancelled);
    EXPECT_EQ(rowsOf(file2D, "SELECT quote(point_depth) FROM receivers"), QStringList{"''"});
    EXPECT_EQ(rowsOf(file3D, "SELECT quote(uphole_time) FROM sources"), QStringList{"0"});
}

// A fix over a file holding a swath whose SPS file was put back from a backup (the two files' marks differ)
// and a swath another main database marked: every other swath is fixed, those two are left as they are,
// row for row, and listed with what to do, and the count covers only the rows fixed. The conversion to
// real numbers, which takes a file whole, leaves the file whole and lists them.
TEST_P(DataFixesTest, AFixLeavesAndListsTheLinesNotThisDatabasesAndFixesTheOthers) {
    exec(main(), "INSERT INTO aprojects3D (xid, project) VALUES (7, 'P7')");
    // The rowid is given explicitly because the id in the SPS rows refers to it. The four swaths
    // are the ids 1 to 4 of project 7.
    exec(main(), "INSERT INTO swathes (rowid, aproject_id, swath) VALUES (1, 7, 'S1'), (2, 7, 'S2'), "
                 "(3, 7, 'S3'), (4, 7, 'S4')");
    // Every depth is 0, so each row would be changed by the fix if its swath were not left out.
    // That makes swaths 2 and 3 a real test and not rows that had nothing to fix.
    spsFile("3DSPS_00001_00010.db",
            {"INSERT INTO receivers (aproject_id, id, point_depth, uphole_time, easting) VALUES (7, 1, 0, 0, "
             "100), (7, 2, 0, 0, 200), (7, 3, 0, 0, 300), (7, 4, 0, 0, 400)",
             "INSERT INTO sources (aproject_id, id, point_depth) VALUES (7, 2, 0), (7, 3, 0), (7, 4, 0)"});
    // The pairs are swath id and project id. All four swaths are marked, and for swath 2 the marks
    // of the two files differ, as after a restored backup. Swath 3 is then marked anew as another
    // database's.
    markWithOneDiffering("3DSPS_00001_00010.db", db::SpsKind::ThreeD, {{1, 7}, {2, 7}, {3, 7}, {4, 7}},
                         {2, 7});
    markAsAnothers("3DSPS_00001_00010.db", 3);
    const QString file = m_dir.file(s("3DSPS_00001_00010.db"));
    // Takes the receivers and the sources of swaths 2 and 3 into one list, with NULLs to give both
    // halves the same number of columns. The same query runs before and after, so any change to
    // one of these four rows shows.
    const char* leftRows =
        "SELECT 'r', id, quote(point_depth), quote(uphole_time), quote(easting) FROM receivers "
        "WHERE id IN (2, 3) UNION ALL SELECT 's', id, quote(point_depth), NULL, NULL FROM "
        "sources WHERE id IN (2, 3)";
    const QStringList before = rowsOf(file, leftRows);
    ASSERT_EQ(before.size(), 4);
    {
        SpsFixes fixes(*m_app, m_host);
        std::vector<FixFile> files;
        // Lines that are left out do not make the fix fail: the plan completes, and they are
        // reported in leftLines of their file.
        ASSERT_EQ(fixes.PrepareEmptyZeroValues(files), CheckEnd::Completed);
        ASSERT_EQ(files.size(), 1u);
        // S1's receiver, S4's receiver and source.
        EXPECT_EQ(files[0].rows, 3);
        ASSERT_EQ(files[0].leftLines.size(), 2);
        EXPECT_TRUE(files[0].leftLines[0].startsWith(
            s("%1 holds swath S2 (id 2) as written on ").arg(QDir::toNativeSeparators(file))))
            << files[0].leftLines[0].toStdString();
        EXPECT_TRUE(files[0].leftLines[0].endsWith(
            s("The line was left as it is: import its SPS files again, or change it in its records window, "
              "to choose which to keep; then run this again for it.")))
            << files[0].leftLines[0].toStdString();
        // Swath 3 gets a different text from swath 2: there the question is which of two states is
        // right, here the file names another main database as the writer.
        EXPECT_TRUE(files[0].leftLines[1].startsWith(
            s("%1 holds swath S3 (id 3) as the main database %2 wrote it, which lies in its folder")
                .arg(file, QFileInfo(anothers()).canonicalFilePath())))
            << files[0].leftLines[1].toStdString();
        EXPECT_EQ(SpsFixes::LeftList(files),
                  s("3DSPS_00001_00010.db:\n%1\n%2").arg(files[0].leftLines[0], files[0].leftLines[1]));
        EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    }
    EXPECT_EQ(rowsOf(file,
                     "SELECT id, quote(point_depth), quote(uphole_time) FROM receivers WHERE id IN (1, 4) "
                     "ORDER BY id"),
              (QStringList{"1|''|''", "4|''|''"}));
    EXPECT_EQ(rowsOf(file, "SELECT quote(point_depth) FROM sources WHERE id = 4"), QStringList{"''"});
    EXPECT_EQ(rowsOf(file, leftRows), before);

    std::vector<FixFile> files;
    {
        SpsFixes fixes(*m_app, m_host);
        ASSERT_EQ(fixes.PrepareConvertToReal(files), CheckEnd::Completed);
        ASSERT_EQ(files.size(), 1u);
        // The conversion is recorded for a file as a whole, so it cannot be done for some swaths
        // only. The file is skipped with leftWhole set and counts no rows.
        EXPECT_TRUE(files[0].skipped);
        EXPECT_TRUE(files[0].leftWhole);
        EXPECT_EQ(SpsFixes::RowsOf(files), 0);
        // A skipped file is normally listed as already converted. This one is not converted, only
        // left, so it must not appear in that list but in LeftList.
        EXPECT_EQ(SpsFixes::FilesList(files, true), QString());
        EXPECT_TRUE(
            SpsFixes::LeftList(files).startsWith(s("3DSPS_00001_00010.db, left whole for these lines:\n")));
        EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    }
    // The eastings are as they were inserted; a conversion would have made 100 into 1.
    EXPECT_EQ(rowsOf(file, "SELECT easting FROM receivers ORDER BY id"),
              (QStringList{"100", "200", "300", "400"}));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
}

// The integers are scaled values: names, point numbers and coordinates hold hundredths, depths and
// elevations tenths. After the fix the columns hold the plain numbers.
TEST_P(DataFixesTest, ScaledIntegersBecomeRealsOnceAndASecondRunLeavesTheFileOut) {
    spsFile(
        "2DSPS_00001_01000.db",
        {"INSERT INTO receivers (id, line_name, point_number, point_depth, water_depth, easting, northing, "
         "elevation) VALUES (1, 150000, 700, 125, 0, 560, 52000012, 1234)",
         "INSERT INTO relations (id, source_line_name, source_point_number, receiver_line_name, "
         "from_receiver, to_receiver) VALUES (1, 150000, 1050, 150100, 1000, 1240)"});
    std::vector<FixFile> files;
    {
        SpsFixes fixes(*m_app, m_host);
        ASSERT_EQ(fixes.PrepareConvertToReal(files), CheckEnd::Completed);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_FALSE(files[0].skipped);
        EXPECT_EQ(files[0].rows, 2);
        EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    }
    const QString file = m_dir.file(s("2DSPS_00001_01000.db"));
    // 150000 becomes 1500 and 700 becomes 7 by a division by 100, while 125 and 1234 become 12.5
    // and 123.4 by one by 10. The northing 52000012 gives 520000.1, with one decimal kept. A zero
    // stays 0.
    EXPECT_EQ(rowsOf(file,
                     "SELECT line_name, point_number, point_depth, water_depth, easting, northing, elevation "
                     "FROM receivers"),
              QStringList{"1500|7|12.5|0|5.6|520000.1|123.4"});
    EXPECT_EQ(rowsOf(file, "SELECT source_point_number, to_receiver FROM relations"),
              QStringList{"10.5|12.4"});
    // The second run must recognise the file, as the numbers alone do not tell: dividing 5.6 once
    // more would give 0.056. The file is reported as skipped, still with its two rows, and its
    // Commit changes nothing.
    SpsFixes again(*m_app, m_host);
    ASSERT_EQ(again.PrepareConvertToReal(files), CheckEnd::Completed);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].skipped);
    EXPECT_EQ(files[0].rows, 2);
    EXPECT_EQ(again.Commit(), CheckEnd::Completed);
    EXPECT_EQ(rowsOf(file, "SELECT easting FROM receivers"), QStringList{"5.6"});
    EXPECT_TRUE(SpsFixes::FilesList(files, true).startsWith(s("2DSPS_00001_01000.db")));
}

TEST_P(DataFixesTest, FilesInWholeMetresAreConvertedExactlyOnceAcrossACancelledCommitAndARerun) {
    const char* names[] = {"2DSPS_00001_01000.db", "2DSPS_01001_02000.db", "3DSPS_00001_00010.db"};
    // 725000 m and point 101: whole numbers, stored as integers before and after the division.
    for (const char* name : names)
        spsFile(name, {"INSERT INTO receivers (id, point_number, easting, northing) VALUES "
                       "(1, 10100, 72500000, 25000000)"});
    // Reads the three converted columns of a file, so the same comparison can be repeated after
    // each of the three runs.
    const auto values = [this](const char* name) {
        return rowsOf(m_dir.file(s(name)), "SELECT point_number, easting, northing FROM receivers");
    };
    app::CommandTable commands;
    bindCommands(commands);
    // The commit's window, the second, is cancelled after the first file.
    m_ui.cancelProgressAtStep(0).cancelProgressAtStep(1);
    m_ui.expectMessage(s("Convert the scaled integers of 3 rows in 3 SPS files to real numbers?"),
                       platform::IDYES);
    m_ui.expectMessage(s("Cancelled: 1 of 3 SPS files converted:\n2DSPS_00001_01000.db\n\nLeft as they "
                         "were:\n2DSPS_01001_02000.db\n3DSPS_00001_00010.db"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_REALXY));
    // 10100, 72500000 and 25000000 are divided by 100. The other two files still have the scaled
    // values, since each file is committed on its own.
    EXPECT_EQ(values(names[0]), QStringList{"101|725000|250000"});
    EXPECT_EQ(values(names[1]), QStringList{"10100|72500000|25000000"});
    EXPECT_EQ(values(names[2]), QStringList{"10100|72500000|25000000"});

    // The re-run knows the converted file by its record, not by a decimal point it cannot have.
    m_ui.expectMessage(s("Convert the scaled integers of 2 rows in 2 SPS files to real numbers?\n"
                         "2DSPS_01001_02000.db: 1 rows\n3DSPS_00001_00010.db: 1 rows\n\n"
                         "Already converted, left out:\n2DSPS_00001_01000.db: 1 rows"),
                       platform::IDYES);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_REALXY));
    for (const char* name : names)
        EXPECT_EQ(values(name), QStringList{"101|725000|250000"}) << name;

    // A third run has nothing to convert and changes nothing.
    m_ui.expectMessage(s("Convert the scaled integers of 0 rows in 0 SPS files"), platform::IDYES);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_REALXY));
    for (const char* name : names)
        EXPECT_EQ(values(name), QStringList{"101|725000|250000"}) << name;
}

// The text in last is put into the INSERT as the two values from_channel and to_channel; rpoints
// is the point count expected in the copies.
struct BigFileCase {
    const char* last; // the last relation's channels, or null for an empty table
    const char* rpoints;
};

TEST_P(DataFixesTest, BigFileCopiesTheLastRelationWithItsPointCount) {
    // The count is the distance of the channels plus one in either direction: 1 to 240 and 240 to
    // 1 both give 240. With no relation to copy from, both ends are empty and the count is 1.
    for (const BigFileCase& c :
         {BigFileCase{"1, 240", "240"}, BigFileCase{"240, 1", "240"}, BigFileCase{nullptr, "1"}}) {
        // The cases share one file name, so the file of the case before is removed; otherwise its
        // relations would be found as the last ones.
        QFile::remove(m_dir.file(s("3DSPS_00091_00100.db")));
        spsFile("3DSPS_00091_00100.db", {});
        if (c.last) {
            CSqliteDB db(library());
            ASSERT_EQ(db.Open(m_dir.file(s("3DSPS_00091_00100.db")), QString()), 0);
            exec(db,
                 QStringLiteral("INSERT INTO relations (aproject_id, id, field_tape_number, from_channel, "
                                "to_channel) VALUES (99, 3, 'T1', %1)")
                     .arg(s(c.last))
                     .toUtf8()
                     .constData());
        }
        SpsFixes fixes(*m_app, m_host);
        SpsFixes::BigFilePlan plan;
        // PlanBigFile finds the file and the relation to copy; BigFile then does the work from
        // that plan. The plan is made anew for each case, because the last relation differs.
        ASSERT_TRUE(fixes.PlanBigFile(plan));
        EXPECT_EQ(plan.name, s("3DSPS_00091_00100.db"));
        long long inserted = 0;
        EXPECT_EQ(fixes.BigFile(plan, 5, inserted), CheckEnd::Completed);
        EXPECT_EQ(inserted, 5);
        // The copies are appended, so the highest rowid is the last copy. With an empty table it
        // still gets the project 99, while the id and the tape number are empty texts.
        const QStringList last =
            rowsOf(m_dir.file(s("3DSPS_00091_00100.db")),
                   "SELECT aproject_id, quote(id), quote(field_tape_number), rpoints FROM relations "
                   "ORDER BY rowid DESC LIMIT 1");
        EXPECT_EQ(last, QStringList{c.last ? QStringLiteral("99|3|'T1'|%1").arg(s(c.rpoints))
                                           : QStringLiteral("99|''|''|%1").arg(s(c.rpoints))});
        // Five copies, plus the relation they were made from where there was one.
        EXPECT_EQ(rowsOf(m_dir.file(s("3DSPS_00091_00100.db")), "SELECT count(*) FROM relations"),
                  QStringList{QString::number(c.last ? 6 : 5)});
    }
}

TEST_P(DataFixesTest, BigFileCancelKeepsTheRowsSoFarAndAFailureKeepsNone) {
    spsFile("3DSPS_00091_00100.db",
            {"INSERT INTO relations (aproject_id, id, from_channel, to_channel) VALUES (99, 1, 1, 10)"});
    const QString file = m_dir.file(s("3DSPS_00091_00100.db"));
    {
        // The cancel comes at the fourth step, when three copies are in. They are kept, which
        // makes four rows with the original one.
        m_host.cancelWindowAtStep(0, 4);
        SpsFixes fixes(*m_app, m_host);
        SpsFixes::BigFilePlan plan;
        ASSERT_TRUE(fixes.PlanBigFile(plan));
        long long inserted = 0;
        EXPECT_EQ(fixes.BigFile(plan, 100, inserted), CheckEnd::Cancelled);
        EXPECT_EQ(inserted, 3);
        EXPECT_EQ(rowsOf(file, "SELECT count(*) FROM relations"), QStringList{"4"});
    }
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(file, QString()), 0);
        // Makes the insert fail in the middle of the run: from four rows the fifth and the sixth
        // still go in, and the next is refused. Four rows afterwards show that the two were taken
        // back.
        exec(db, "CREATE TRIGGER full BEFORE INSERT ON relations WHEN (SELECT count(*) FROM relations) >= 6 "
                 "BEGIN SELECT RAISE(ABORT, 'relations are full'); END");
    }
    SpsFixes fixes(*m_app, m_host);
    SpsFixes::BigFilePlan plan;
    ASSERT_TRUE(fixes.PlanBigFile(plan));
    long long inserted = 0;
    EXPECT_EQ(fixes.BigFile(plan, 10, inserted), CheckEnd::Failed);
    // The count must follow the rollback. Reporting the two rows that were inserted for a while
    // would tell the user something untrue.
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(rowsOf(file, "SELECT count(*) FROM relations"), QStringList{"4"});
    ASSERT_FALSE(m_host.errors().isEmpty());
    EXPECT_TRUE(m_host.errors().back().contains(s("relations are full")));
}

TEST_P(DataFixesTest, EveryFixAsksFirstAndChangesNothingOnNo) {
    // Every command below would have something to do: a zero depth, a scaled easting, a relation
    // of project 99 and a well that is not in whole decimetres. An unchanged file is therefore due
    // to the No.
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id, point_depth, easting) VALUES (1, 0, 560)"});
    spsFile("3DSPS_00091_00100.db", {"INSERT INTO relations (aproject_id, id) VALUES (99, 1)"});
    exec(main(), "INSERT INTO wells (xid, well, easting, northing) VALUES (1, 'W1', 56789, -1234)");
    ASSERT_TRUE(m_app->CheckSpsOwner(m_dir.file(s("2DSPS_00001_01000.db"))));
    const QByteArray sps = hashOf(m_dir.file(s("2DSPS_00001_01000.db")));
    app::CommandTable commands;
    bindCommands(commands);
    // The question is already built from a prepared plan: it lists each file with its rows, also
    // the one with none. A No has to drop that plan again, which the hash further down confirms.
    m_ui.expectMessage(s("Empty the zero values of 1 rows in 2 SPS files?\n2DSPS_00001_01000.db: 1 rows\n"
                         "3DSPS_00091_00100.db: 0 rows"),
                       platform::IDNO);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_POINTDEPTH));
    // Two rows now, as this fix counts the relation of the 3D file as well as the receiver.
    m_ui.expectMessage(s("Convert the scaled integers of 2 rows in 2 SPS files"), platform::IDNO);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_REALXY));
    m_ui.expectMessage(s("Add 10000000 copies of the last relation of 3D project 99 to the relations of "
                         "3DSPS_00091_00100.db?"),
                       platform::IDNO);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_BIGFILE));
    m_ui.expectMessage(s("Truncate the coordinates of 1 wells to whole decimetres?"), platform::IDNO);
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_TRUNCATE));
    EXPECT_EQ(hashOf(m_dir.file(s("2DSPS_00001_01000.db"))), sps);
    EXPECT_EQ(rowsOf(m_dir.file(s("3DSPS_00091_00100.db")), "SELECT count(*) FROM relations"),
              QStringList{"1"});
    EXPECT_EQ(rows(main(), "SELECT easting, northing FROM wells"), QStringList{"56789|-1234"});
    // Yes runs the fix and ends with "Vége".
    m_ui.expectMessage(s("Empty the zero values"), platform::IDYES);
    m_ui.expectMessage(s("Vége"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_POINTDEPTH));
    EXPECT_EQ(rowsOf(m_dir.file(s("2DSPS_00001_01000.db")), "SELECT quote(point_depth) FROM receivers"),
              QStringList{"''"});
    // In united mode there is nothing to ask about.
    m_app->m_separated = 0;
    m_ui.expectMessage(s("Vége"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_POINTDEPTH));
}

TEST_P(DataFixesTest, TheDeveloperToolsFollowThePrivateRuleAndEmptyDbTheRootRight) {
    app::CommandTable commands;
    bindCommands(commands);
    // Taken away after binding, to begin with a user who may edit and is neither root nor the
    // developer: the fixes are enabled, the Private commands and Empty DB are not.
    m_rights.isRoot = 0;
    const int privateCommands[] = {MaintenanceCommands::ID_KEEP_COUNTRY, MaintenanceCommands::ID_KEEP_HUNGARY,
                                   MaintenanceCommands::ID_CHECKBORDER,  MaintenanceCommands::ID_CHECK_RIVER,
                                   MaintenanceCommands::ID_SET_YEAR,     MaintenanceCommands::ID_DROP_INDEX,
                                   MaintenanceCommands::ID_REINDEX};
    for (int id : privateCommands)
        EXPECT_FALSE(commands.isEnabled(id)) << id;
    for (int id : {MaintenanceCommands::ID_BUTTON_POINTDEPTH, MaintenanceCommands::ID_BUTTON_BIGFILE,
                   MaintenanceCommands::ID_DAYOFYEAR, MaintenanceCommands::ID_BUTTON_REALXY,
                   MaintenanceCommands::ID_BUTTON_TRUNCATE})
        EXPECT_TRUE(commands.isEnabled(id)) << id;
    EXPECT_FALSE(commands.isEnabled(MaintenanceCommands::ID_BUTTON_EMPTY));
    m_rights.isRoot = 1;
    EXPECT_TRUE(commands.isEnabled(MaintenanceCommands::ID_BUTTON_EMPTY));
    // The Private commands hang on the user's name. They are checked again only now, with the root
    // right already given, so both conditions hold at this point.
    m_rights.userName = app::defaultDeveloperUserName();
    for (int id : privateCommands)
        EXPECT_TRUE(commands.isEnabled(id)) << id;
}

// Every Private command that rewrites database files says which and asks first; No leaves every file as
// it was and makes none.
TEST_P(DataFixesTest, ThePrivateCommandsAskFirstAndNoLeavesEveryFileAsItWas) {
    // The files hold something for the commands to work on, such as an index to drop and, in the
    // main database, a line whose year could be set. So an unchanged folder does not merely mean
    // that there was nothing to do.
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id) VALUES (1)",
                                     "CREATE INDEX receivers_line_id ON receivers (line_name)"});
    spsFile("3DSPS_00001_00010.db", {"INSERT INTO receivers (aproject_id, id) VALUES (1, 1)"});
    exec(main(), "INSERT INTO projects (xid, projectnumber1, projectnumber2) VALUES (1, '2001', '2012-07')");
    exec(main(), "INSERT INTO lines (xid, line, project_id) VALUES (1, 'L1', 1)");
    app::CommandTable commands;
    bindCommands(commands);
    m_rights.userName = app::defaultDeveloperUserName();
    // Takes a picture of the whole test folder, hidden files and subfolders included, as path and
    // hash. Comparing two of them finds changed files as well as new and vanished ones.
    const auto files = [this] {
        std::map<QString, QByteArray> out;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[path] = hashOf(path);
        }
        return out;
    };
    const QString mainDb = m_app->m_seismicDatabase;
    const QDir dir(m_dir.path());
    struct Case {
        int id;
        QString question;
    };
    // The commands are given by their numbers with the exact question each must ask. Two of them,
    // 33703 and 34209, lead to the same question about the 3D files.
    const Case cases[] = {
        {33650, s("Drop the indexes of %1 and of its separated SPS database files and create them again?")
                    .arg(mainDb)},
        {33651, s("Drop the indexes of %1 and of its separated SPS database files?").arg(mainDb)},
        {33652, s("Unite the 2D SPS database files into %1?\nA file of that name is replaced.")
                    .arg(dir.filePath(s("sps2D.db")))},
        {33703, s("Unite the 3D SPS database files into %1?\nA file of that name is replaced.")
                    .arg(dir.filePath(s("sps3D.db")))},
        {34209, s("Unite the 3D SPS database files into %1?\nA file of that name is replaced.")
                    .arg(dir.filePath(s("sps3D.db")))},
        {33852, s("Separate the united 2D SPS database into the per-project SPS database files of %1?")
                    .arg(m_dir.path())},
        {33855, s("Separate the united 3D SPS database into the per-project SPS database files of %1?")
                    .arg(m_dir.path())},
        {33765, s("Copy the database and its SPS files into %1, keep there only the objects of the countries "
                  "13, 30 and go on working on the copy?")
                    .arg(dir.filePath(s("FR")))},
        {33820,
         s("Copy the database and its SPS files into %1, keep there only the objects of the countries 1 "
           "and go on working on the copy?")
             .arg(dir.filePath(s("HU")))},
        {33904,
         s("Set the year and the processor of the processed lines of %1 from their projects?").arg(mainDb)},
    };
    const std::map<QString, QByteArray> before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(commands.isEnabled(c.id));
        m_ui.expectMessage(c.question, platform::IDNO);
        EXPECT_TRUE(commands.execute(c.id));
        ASSERT_FALSE(m_ui.messages().empty());
        EXPECT_EQ(m_ui.messages().back().text, c.question);
        // Compared after every command, so that the trace names the one that changed something
        // instead of the last one run.
        EXPECT_EQ(files(), before);
    }
    // One message per command: after the No nothing more may be said, neither an error nor a
    // closing text.
    EXPECT_EQ(m_ui.messages().size(), std::size(cases));
    EXPECT_TRUE(m_host.errors().isEmpty());
    EXPECT_EQ(m_app->m_seismicDatabase, mainDb);
}

// ---------------------------------------------------------------------------------------- main data

TEST_P(DataFixesTest, WellCoordinatesAreCutTowardZeroToWholeDecimetres) {
    exec(main(), "INSERT INTO wells (xid, well, easting, northing) VALUES (1, 'W1', 56789, -1234), (2, 'W2', "
                 "100, 20)");
    // W2 already has whole tens, so only W1 is counted. Cutting toward zero makes 56789 into 56780
    // and -1234 into -1230; rounding down would give -1240.
    MainDataFixes fixes(*m_app, m_host);
    long long wells = 0;
    ASSERT_TRUE(fixes.CountWellsToTruncate(wells));
    EXPECT_EQ(wells, 1);
    EXPECT_EQ(fixes.TruncateWellCoordinates(), CheckEnd::Completed);
    EXPECT_EQ(rows(main(), "SELECT easting, northing FROM wells ORDER BY xid"),
              (QStringList{"56780|-1230", "100|20"}));
}

// Builds one expected line of the listing: six fields, each right-aligned in 14 characters, one
// blank, and "!!!" for an interval whose ends do not meet. The blank is there for closed intervals
// too, so their lines end with it.
QString intervalLine(const char* id, int points, const char* e0, const char* n0, const char* e1,
                     const char* n1, bool open) {
    QString line;
    for (const QString& field : {s(id), QString::number(points), s(e0), s(n0), s(e1), s(n1)})
        line += field.rightJustified(14);
    return line + s(" ") + (open ? s("!!!") : QString()) + s("\n");
}

TEST_P(DataFixesTest, BorderIntervalsAreListedWithTheirEndsAndOpenOnesMarked) {
    exec(main(), "INSERT INTO countries (xid, country) VALUES (1, 'HU'), (2, 'AT')");
    exec(main(),
         "INSERT INTO projections (xid, country_id, projection) VALUES (5, 1, 'EOV'), (6, 1, 'other')");
    // Interval 1 comes back to its first point (10, 20) and is closed. Interval 2 runs from (30,
    // 40) to (32, 42) and is open. The row under projection 6 belongs to the same country but must
    // not be listed.
    exec(main(), "INSERT INTO borders (projection_id, interval_id, easting, northing) VALUES "
                 "(5, 1, 10, 20), (5, 1, 11, 21), (5, 1, 12, 22), (5, 1, 10, 20), "
                 "(5, 2, 30, 40), (5, 2, 31, 41), (5, 2, 32, 42), (6, 9, 1, 1)");
    const QString heading =
        s("   interval_id     #ofpoints    easting(0)   northing(0)    easting(n)   northing(n)\n");
    const QString text = report([&](controls::ReportFile& file) {
        EXPECT_EQ(MainDataFixes(*m_app, m_host).ListIntervals(file, s("borders"), s("1")),
                  CheckEnd::Completed);
    });
    EXPECT_EQ(text, heading + intervalLine("1", 4, "10", "20", "10", "20", false) +
                        intervalLine("2", 3, "30", "40", "32", "42", true));
    // A country without rows: the heading and one blank line.
    const QString empty = report([&](controls::ReportFile& file) {
        // Country 2 has no projection at all, so no interval can be found for it. The line after
        // the heading then has the count 0 and the other fields empty, without the open mark.
        EXPECT_EQ(MainDataFixes(*m_app, m_host).ListIntervals(file, s("rivers"), s("2")),
                  CheckEnd::Completed);
    });
    EXPECT_EQ(empty, heading + intervalLine("", 0, "", "", "", "", false));
}

// Rivers are listed in their serial order: a corrected point stored after another river's rows stays in
// its own river, between its neighbours.
TEST_P(DataFixesTest, RiverIntervalsAreListedInTheirSerialOrder) {
    exec(main(), "INSERT INTO countries (xid, country) VALUES (1, 'HU')");
    exec(main(), "INSERT INTO projections (xid, country_id, projection) VALUES (5, 1, 'EOV')");
    // Points 3 and 4 of interval 1 are stored after the rows of interval 2. Read in stored order
    // the interval would fall apart into two pieces; by river_id it is one of five points that
    // ends where it begins.
    exec(main(), "INSERT INTO rivers (projection_id, interval_id, river_id, easting, northing) VALUES "
                 "(5, 1, 1, 10, 20), (5, 1, 2, 11, 21), (5, 1, 5, 10, 20), (5, 2, 1, 30, 40), "
                 "(5, 2, 2, 31, 41), (5, 1, 3, 12, 22), (5, 1, 4, 13, 23)");
    const QString text = report([&](controls::ReportFile& file) {
        EXPECT_EQ(MainDataFixes(*m_app, m_host).ListIntervals(file, s("rivers"), s("1")),
                  CheckEnd::Completed);
    });
    EXPECT_EQ(text,
              s("   interval_id     #ofpoints    easting(0)   northing(0)    easting(n)   northing(n)\n") +
                  intervalLine("1", 5, "10", "20", "10", "20", false) +
                  intervalLine("2", 2, "30", "40", "31", "41", true));
}

TEST_P(DataFixesTest, LineYearsComeFromTheProjectNumberAndBadNumbersAreListed) {
    // Project 1 has a usable year, project 2 a spoilt one and no processor. Project 3 has a good
    // projectnumber2, but its projectnumber1 is 3001, and its line is expected to stay as it is
    // without being listed.
    exec(main(), "INSERT INTO projects (xid, projectnumber1, projectnumber2, processor_id) VALUES "
                 "(1, '2001', '2012-07', 4), (2, '2002', '20x2', NULL), (3, '3001', '2015', 5)");
    exec(main(), "INSERT INTO lines (xid, line, project_id, year, processor_id) VALUES "
                 "(1, 'L1', 1, NULL, NULL), (2, 'L2', 1, 1999, 7), (3, 'L3', 2, NULL, NULL), (4, 'L4', 3, "
                 "NULL, NULL)");
    // Years and processors are two steps with separate results, so each has its own flag and its
    // own message.
    const MainDataFixes::YearsOutcome outcome = MainDataFixes(*m_app, m_host).SetYearOfLines();
    EXPECT_TRUE(outcome.yearsDone);
    EXPECT_TRUE(outcome.processorsDone);
    EXPECT_EQ(
        MainDataFixes::YearsMessage(outcome),
        s("1 processed lines 'year' field is updated\nLeft out, their projectnumber2 does not start with a "
          "year: 20x2"));
    EXPECT_EQ(MainDataFixes::ProcessorsMessage(outcome),
              s("1 processed lines 'procdessor_id' field is updated"));
    // L1 gets 2012, the first four digits of 2012-07, and processor 4. L2 already has both values,
    // and they are not overwritten although its project would give others. L3 and L4 stay empty.
    EXPECT_EQ(rows(main(), "SELECT line, year, processor_id FROM lines ORDER BY xid"),
              (QStringList{"L1|2012|4", "L2|1999|7", "L3|NULL|NULL", "L4|NULL|NULL"}));
}

// ---------------------------------------------------------------------------------------- Empty DB

TEST_P(DataFixesTest, EmptyDbWarnsAndCancelChangesNothing) {
    app::CommandTable commands;
    bindCommands(commands);
    exec(main(), "INSERT INTO lines (line) VALUES ('L1')");
    // The handler runs when the command shows the dialog and answers for the user. The widgets are
    // found by their object names, so those names are part of what is tested.
    m_ui.onModal<CInfoEmpty>([this](CInfoEmpty& d) {
        EXPECT_EQ(d.windowTitle(), m_app->m_seismicDatabase + s(" adatbázis törlése"));
        EXPECT_TRUE(d.findChild<QPlainTextEdit*>(s("1650"))->toPlainText().startsWith(
            s("A jelenleg kiválasztott adatbázisból csak az alábbi táblákat tartja meg:")));
        EXPECT_TRUE(d.findChild<QCheckBox*>(s("1651"))->isChecked());
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    EXPECT_EQ(rows(main(), "SELECT line FROM lines"), QStringList{"L1"});
    // Empty DB ends the program after its work. An empty list of exit codes shows that a cancelled
    // dialog does not lead there.
    EXPECT_TRUE(m_ui.exitCodes().empty());
}

TEST_P(DataFixesTest, EmptyDbDropsTheDataTablesEmptiesTheSpsFilesAndEnds) {
    exec(main(), "INSERT INTO countries (country) VALUES ('HU')");
    exec(main(), "INSERT INTO lines (line) VALUES ('L1')");
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id) VALUES (1)"});
    app::CommandTable commands;
    bindCommands(commands);
    m_ui.onModal<CInfoEmpty>([](CInfoEmpty& d) {
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(s("Az adatbázis üres!\nIndítsd újra a zelmor-t!"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    // The exit is recorded by the test interface instead of ending the test, so the state of the
    // files can still be checked after it.
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    // Counts the tables that are left, without SQLite's own. A table added to the layout must be
    // dropped or deliberately kept, and in the second case this number changes.
    EXPECT_EQ(
        rows(main(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"),
        QStringList{"15"});
    for (const QString& table : EmptyDatabase::DroppedTables())
        EXPECT_EQ(rows(main(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                                   .arg(table)
                                   .toUtf8()
                                   .constData()),
                  QStringList{"0"})
            << table.toStdString();
    EXPECT_EQ(rows(main(), "SELECT country FROM countries"), QStringList{"HU"});
    // An SPS file is emptied, not dropped: its tables must still exist, or this query would fail.
    EXPECT_EQ(rowsOf(m_dir.file(s("2DSPS_00001_01000.db")), "SELECT count(*) FROM receivers"),
              QStringList{"0"});
    // The next start lays the dropped tables out again, empty.
    EXPECT_EQ(m_app->OpenMainDatabase(m_app->m_seismicDatabase, m_app->m_dbPass), 1);
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM lines"), QStringList{"0"});
}

TEST_P(DataFixesTest, EmptyDbThatCannotCommitLeavesTheDatabaseWholeAndRuns) {
    exec(main(), "INSERT INTO lines (line) VALUES ('L1')");
    // Another connection reads the file: the drops cannot be committed.
    CSqliteDB reader(library());
    ASSERT_EQ(reader.Open(m_app->m_seismicDatabase, mainKey()), 0);
    exec(reader, "BEGIN");
    Statement read(reader, s("SELECT line FROM lines"));
    // One step without a reset keeps the shared lock on the database. The drops can be made in the
    // transaction, but their COMMIT cannot get the file for itself.
    ASSERT_EQ(read.step(), db::SQLITE_ROW);
    // Turns SQLite's waiting off on the main connection, so that the refused lock shows at once
    // instead of after a timeout.
    main().Execute(QStringLiteral("PRAGMA busy_timeout = 0"));
    app::CommandTable commands;
    bindCommands(commands);
    m_ui.onModal<CInfoEmpty>([](CInfoEmpty& d) {
        d.accept();
        return d.result();
    });
    // The failure is shown; no "empty" message and no exit follow.
    m_ui.expectMessage(s("COMMIT"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    read.reset();
    exec(reader, "COMMIT");
    EXPECT_EQ(rows(main(), "SELECT line FROM lines"), QStringList{"L1"});
    // Not only the rows but the table structure must be back, as the drops were part of the same
    // transaction.
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM sqlite_master WHERE name = 'projects'"), QStringList{"1"});
}

TEST_P(DataFixesTest, EmptyDbWhileAnotherProgramHoldsTheMainDatabaseEmptiesNothing) {
    exec(main(), "INSERT INTO lines (line) VALUES ('L1')");
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id) VALUES (1)"});
    spsFile("3DSPS_00001_00010.db", {"INSERT INTO sources (id) VALUES (2)"});
    // Another program writes to the main database: the SPS files are not emptied without it.
    CSqliteDB writer(library());
    ASSERT_EQ(writer.Open(m_app->m_seismicDatabase, mainKey()), 0);
    // Takes the write lock at once, without writing anything. Unlike with a reader, the command
    // then fails at its own beginning and not at the commit.
    exec(writer, "BEGIN IMMEDIATE");
    main().Execute(QStringLiteral("PRAGMA busy_timeout = 0"));
    app::CommandTable commands;
    bindCommands(commands);
    m_ui.onModal<CInfoEmpty>([](CInfoEmpty& d) {
        d.accept();
        return d.result();
    });
    // The message ends by saying that nothing was emptied. The SPS files are free here and could
    // have been emptied, so the checks below make sure that the main database's lock stops them as
    // well.
    m_ui.expectMessage(s("BEGIN IMMEDIATE\nAnother program is holding %1.\ndatabase is locked\nNothing was emptied.")
                           .arg(m_app->m_seismicDatabase));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    exec(writer, "ROLLBACK");
    EXPECT_EQ(rows(main(), "SELECT line FROM lines"), QStringList{"L1"});
    EXPECT_EQ(rowsOf(m_dir.file(s("2DSPS_00001_01000.db")), "SELECT count(*) FROM receivers"),
              QStringList{"1"});
    EXPECT_EQ(rowsOf(m_dir.file(s("3DSPS_00001_00010.db")), "SELECT count(*) FROM sources"),
              QStringList{"1"});
    // Let go, the whole job is done as one.
    m_ui.onModal<CInfoEmpty>([](CInfoEmpty& d) {
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(s("Az adatbázis üres!"));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM sqlite_master WHERE name = 'lines'"), QStringList{"0"});
    EXPECT_EQ(rowsOf(m_dir.file(s("2DSPS_00001_01000.db")), "SELECT count(*) FROM receivers"),
              QStringList{"0"});
    EXPECT_EQ(rowsOf(m_dir.file(s("3DSPS_00001_00010.db")), "SELECT count(*) FROM sources"),
              QStringList{"0"});
}

TEST_P(DataFixesTest, EmptyDbOfMoreSpsFilesThanOneUnitTakesSaysWhatWasEmptiedAndWhatNot) {
    exec(main(), "INSERT INTO lines (line) VALUES ('L1')");
    QStringList paths;
    // SQLite limits how many files one transaction can span, so the job is split into units. Two
    // files more than one unit takes give a full first unit, with the main database, and a second
    // one of two files.
    const int files = EmptyDatabase::kFilesPerUnit + 2;
    for (int block = 0; block < files; ++block) {
        // Block 0 gives 2DSPS_00001_01000.db, block 1 gives 2DSPS_01001_02000.db and so on, so the
        // order of the names is also the order of the blocks.
        const QString name = QString::asprintf("2DSPS_%05d_%05d.db", block * 1000 + 1, (block + 1) * 1000);
        paths << m_dir.file(name);
        // The last file refuses its emptying: the second unit, with the file before it, is undone.
        spsFile(name.toUtf8().constData(),
                {"INSERT INTO receivers (id) VALUES (1)",
                 block == files - 1 ? "CREATE TRIGGER refuse BEFORE DELETE ON receivers BEGIN SELECT "
                                      "RAISE(ABORT,'refused'); END"
                                    : "SELECT 1"});
    }
    app::CommandTable commands;
    bindCommands(commands);
    m_ui.onModal<CInfoEmpty>([](CInfoEmpty& d) {
        d.accept();
        return d.result();
    });
    // The list is cut at files - 2: everything before it was committed with the first unit. The
    // file before the refusing one would have been emptied without trouble, but shares its unit
    // and is listed as not emptied.
    m_ui.expectMessage(
        QStringLiteral("refused\nThe main database and these SPS files were emptied:\n%1\nThese "
                       "SPS files were not emptied:\n%2")
            .arg(paths.mid(0, files - 2).join(QLatin1Char('\n')),
                 paths.mid(files - 2).join(QLatin1Char('\n'))));
    EXPECT_TRUE(commands.execute(MaintenanceCommands::ID_BUTTON_EMPTY));
    // The job is not complete, so the program stays open although the main database has lost its
    // tables. The message is what tells the user how far it went.
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM sqlite_master WHERE name = 'lines'"), QStringList{"0"});
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(rowsOf(paths[i], "SELECT count(*) FROM receivers"), QStringList{i < files - 2 ? "0" : "1"})
            << i;
}

// ---------------------------------------------------------------------------------------- indexes

TEST_P(DataFixesTest, IndexesDropTwiceAndReindexingLaysOutTheOpeningsIndexes) {
    // One index has a name the tools deal with and the other is a foreign one. The first must go
    // with DropIndexes, the second must come through both the dropping and the reindexing.
    spsFile("2DSPS_00001_01000.db", {"CREATE INDEX receivers_line_id ON receivers (line_name)",
                                     "CREATE INDEX my_own ON receivers (point_number)"});
    // The file is opened through the program first, so the tools meet it in use and with the
    // indexes that the opening lays out.
    ASSERT_TRUE(m_app->OpenSps2DDatabase(m_dir.file(s("2DSPS_00001_01000.db")), db::SpsOpening::Create));
    IndexTools tools(*m_app, m_host);
    EXPECT_TRUE(tools.DropIndexes());
    // The second call finds the indexes gone already. That must count as success and must not add
    // an error.
    EXPECT_TRUE(tools.DropIndexes());
    EXPECT_TRUE(m_host.errors().isEmpty());
    EXPECT_EQ(rows(main(),
                   "SELECT name FROM sqlite_master WHERE name IN ('cdpcoords_line_id', 'lines_country_id', "
                   "'alines_xid')"),
              QStringList{});
    const QString file = m_dir.file(s("2DSPS_00001_01000.db"));
    EXPECT_EQ(rowsOf(file, "SELECT name FROM sqlite_master WHERE name = 'receivers_line_id'"), QStringList{});
    EXPECT_TRUE(tools.Reindex());
    EXPECT_EQ(rows(main(),
                   "SELECT name FROM sqlite_master WHERE name IN ('cdpcoords_line_id', 'lines_country_id', "
                   "'alines_xid', 'contoures2D_project_id') ORDER BY name"),
              (QStringList{"alines_xid", "cdpcoords_line_id", "contoures2D_project_id", "lines_country_id"}));
    // The reindexing brings back receivers_id and sources_id, which are not among the statements
    // given to spsFile above, and leaves my_own in place.
    EXPECT_EQ(rowsOf(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('receivers_id', "
                           "'sources_id', 'my_own') ORDER BY name"),
              (QStringList{"my_own", "receivers_id", "sources_id"}));
    EXPECT_TRUE(m_app->m_mainDb->IsOpen());
}

TEST_P(DataFixesTest, UnitedModeTouchesOnlyTheMainDatabasesIndexes) {
    m_app->m_separated = 0;
    // In united mode the SPS file lies ready with an index that the separated mode would drop. It
    // is still there after Reindex, so that file was not touched.
    spsFile("sps2D.db", {"CREATE INDEX receivers_line_id ON receivers (line_name)"});
    EXPECT_TRUE(IndexTools(*m_app, m_host).Reindex());
    EXPECT_EQ(
        rowsOf(m_dir.file(s("sps2D.db")), "SELECT name FROM sqlite_master WHERE name = 'receivers_line_id'"),
        QStringList{"receivers_line_id"});
}

// Runs every test once with each library, with libraryName giving the readable suffix. GoogleTest
// ties TEST_P tests to their own fixture class, so the derived SubDatabaseTest needs a line of its
// own, and a new fixture would as well.
INSTANTIATE_TEST_SUITE_P(Libraries, DataFixesTest, ::testing::Values(kCipher, kPlain), libraryName);
INSTANTIATE_TEST_SUITE_P(Libraries, SubDatabaseTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
