// The checks between the main database and the SPS block files: acquired lines and swaths without SPS
// rows, SPS rows without their acquired line or 3D project, missing block files reported and never made,
// every block file visited across a gap, and each table scan's deletes as one unit; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "db/SpsOwner.h"
#include "db/SpsUnit.h"
#include "maintenance/CheckDatabase.h"
#include "maintenance/SpsChecks.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QRegularExpression>

#include <QDir>

#include <sys/stat.h>

#include <cstdint>
#include <tuple>

using maintenance::CheckEnd;
using maintenance::SpsChecks;
using namespace maintenancetest;

namespace {

// Builds one main database and a set of SPS files in the fixture's temporary folder, runs a check
// through SpsChecks or the integrity dialog, and compares the report text and the rows left
// behind. Most tests run a check first with repair off and then with repair on, so the same
// findings show once without and once with deletes. The row numbers in SetUp, twoDFiles and
// threeDFiles belong together: changing one of them changes the expected texts below.
class SpsChecksTest : public ChecksFixture {
protected:
    // The base SetUp comes first because m_app and m_dir, used right after it, come from the
    // fixture. The SPS connections are created but not opened; in separated mode the checks choose
    // the block file themselves.
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_separated = 1;
        openMain(library());
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        exec(main(),
             "INSERT INTO alines (xid,line) VALUES (1,'A1'),(2,'A2'),(3,'A3'),(4,'A4'),(1500,'A1500')");
        exec(main(), "INSERT INTO lines (xid,line,aline_id) VALUES (1,'L-2',2)");
        // Projects 1 and 2 share the file 3DSPS_00001_00010.db, while 15 needs
        // 3DSPS_00011_00020.db, which stays missing.
        exec(main(), "INSERT INTO aprojects3D (xid,project) VALUES (1,'P1'),(2,'P2'),(15,'P15')");
        exec(main(), "INSERT INTO swathes (xid,aproject_id,swath) VALUES "
                     "(1,1,'S1'),(2,1,'S2'),(3,2,'S3'),(4,15,'S4')");
    }

    // The 2D block files of the lines and ids of the tests: line 1 complete, line 3 with receivers only,
    // line 4 without sources,
    // id 9 of no acquired line in receivers and headers of the first block, id 2500 in the third block;
    // the second block is missing.
    void twoDFiles() {
        spsFile("2DSPS_00001_01000.db",
                {"INSERT INTO receivers (id,point_number) VALUES (1,10000),(3,10100),(9,1),(9,2),(9,3),(4,1)",
                 "INSERT INTO sources (id,point_number) VALUES (1,10000)",
                 "INSERT INTO relations (id) VALUES (1),(4)",
                 "INSERT INTO headers (id,line) VALUES (9,'H01 survey of nine'),(9,'H02 other'),(9,'H0'),"
                 "(1,'H01 line one')"});
        // With the block from 1001 to 2000 left out, a check that stopped at the first missing
        // file would not find id 2500.
        spsFile("2DSPS_02001_03000.db", {"INSERT INTO sources (id,point_number) VALUES (2500,1),(2500,2)"});
    }
    // One 3D block file: swath 1 of project 1 is complete, swath 2 has receivers only, and swath 3
    // of project 2 has nothing. Project 7 is in no aprojects3D row and has receivers under two
    // swath ids, yet it must be reported once.
    void threeDFiles() {
        spsFile("3DSPS_00001_00010.db",
                {"INSERT INTO receivers (aproject_id,id) VALUES (1,1),(1,2),(7,5),(7,6)",
                 "INSERT INTO sources (aproject_id,id) VALUES (1,1)",
                 "INSERT INTO relations (aproject_id,id) VALUES (1,1)",
                 "INSERT INTO headers (aproject_id,id,line) VALUES (1,1,'H01 x')"});
    }

    // Member functions such as &SpsChecks::CheckALinesHaveSps convert to this std::function type,
    // so a test names its check directly. The result is the report text; a test that expects
    // another end than Completed passes it as the last argument.
    QString run(const std::function<CheckEnd(SpsChecks&)>& check, bool repair,
                CheckEnd expected = CheckEnd::Completed) {
        return runChecks(check, repair, expected);
    }

    // Turns a query result into comparable text, one string per row with the cells joined by '|':
    // the row xid 1, aline_id 2 becomes "1|2". A query without rows gives an empty list.
    QStringList rows(CSqliteDB& db, const char* sql) {
        QStringList out;
        Statement statement(db, QString::fromUtf8(sql));
        while (statement.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < statement.columnCount(); ++c)
                cells.append(statement.columnText(c));
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }
    // Opens a second connection, apart from the application's, so that the rows are read from the
    // file itself. The caller owns it. A failed open is recorded as a test failure, but the
    // connection is still returned.
    std::unique_ptr<CSqliteDB> open(const char* name) {
        auto db = std::make_unique<CSqliteDB>(library());
        EXPECT_EQ(db->Open(m_dir.file(QString::fromLatin1(name)), QString()), 0);
        return db;
    }
    // Asks the file system instead of opening a connection, so the question itself cannot create
    // the file whose absence is being tested.
    bool exists(const char* name) { return QFile::exists(m_dir.file(QString::fromLatin1(name))); }
    // Runs sql (one or more statements) on the file at path.
    void exec2(const QString& path, const QString& sql) {
        // The connection lives for this call alone, so nothing here still holds the file when a
        // check opens it. A failed ASSERT leaves this helper, not the calling test.
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0);
        support::execOrFail(db, sql);
    }
};

const QString kALinesHeading = s("All acquired lines have SPS files( receivers, sources, relations )?\n");
const QString kALinesFindings = s("A2(2) acquired line do not have receivers table.\n"
                                  "A2(2) acquired line do not have sources table.\n"
                                  "A2(2) acquired line do not have relations table.\n");
const QString kALinesRest = s("A3(3) acquired line do not have sources table.\n"
                              "A3(3) acquired line do not have relations table.\n"
                              "A4(4) acquired line do not have sources table.\n"
                              "SPS file 2DSPS_01001_02000.db is missing\n\n\n");

TEST_P(SpsChecksTest, AcquiredLinesWithoutSpsRowsAreListedAndOnlyTheEmptyOneIsDeleted) {
    twoDFiles();
    EXPECT_EQ(run(&SpsChecks::CheckALinesHaveSps, false), kALinesHeading + kALinesFindings + kALinesRest);
    EXPECT_EQ(rows(main(), "SELECT xid FROM alines"), (QStringList{"1", "2", "3", "4", "1500"}));
    EXPECT_EQ(run(&SpsChecks::CheckALinesHaveSps, true),
              kALinesHeading + kALinesFindings + s("A2(2) acquired line is deleted from alines table.\n") +
                  kALinesRest);
    // Only the acquired line goes; its processed line stays, and the missing block file is not made.
    EXPECT_EQ(rows(main(), "SELECT xid FROM alines"), (QStringList{"1", "3", "4", "1500"}));
    EXPECT_EQ(rows(main(), "SELECT xid, aline_id FROM lines"), QStringList{"1|2"});
    EXPECT_FALSE(exists("2DSPS_01001_02000.db"));
    // The application's connection stays on the last file opened.
    EXPECT_EQ(m_app->m_sps2DDb->m_fileName, m_dir.file(QStringLiteral("2DSPS_00001_01000.db")));
    ASSERT_FALSE(m_host.progresses().empty());
    EXPECT_EQ(m_host.progresses().front()->titles(), QStringList{"Checking alines.line has SPS files..."});
    // One step for each of the five acquired lines, including 1500, whose block file does not
    // exist.
    EXPECT_EQ(m_host.progresses().front()->steps(), 5);
    EXPECT_TRUE(m_host.errors().isEmpty());
}

TEST_P(SpsChecksTest, EveryAcquiredLineWithSpsRowsGetsTheSuccessLine) {
    spsFile("2DSPS_00001_01000.db",
            {"INSERT INTO receivers (id) VALUES (1),(2),(3)", "INSERT INTO sources (id) VALUES (1),(2),(3)",
             "INSERT INTO relations (id) VALUES (1),(2),(3)"});
    exec(main(), "DELETE FROM alines WHERE xid IN (4, 1500)");
    EXPECT_EQ(run(&SpsChecks::CheckALinesHaveSps, true),
              kALinesHeading + s("All aline in alines table has SPS file's triplet.\n\n"));
}

const QString kSps2DHeading =
    s("All 2D SPS files ( receivers, sources, relations ) belong to an existing acquired line?\n");

// Id 9 is named once for receivers and once for headers although each table holds three of its
// rows. The report follows files first, then tables: both tables of the first block file come
// before sources of the third.
TEST_P(SpsChecksTest, SpsIdsWithoutAcquiredLineAreListedOncePerTableInEveryBlockFileAcrossAGap) {
    twoDFiles();
    // Each line is the id, a space, and for headers the text of the id's 'H01' row. The other
    // header rows of id 9, 'H02 other' and 'H0', are not shown.
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, false),
              kSps2DHeading + s("\nThe following receivers.id do not exist in alines table:\n"
                                "receivers.id == 9 \n"
                                "\nThe following headers.id do not exist in alines table:\n"
                                "headers.id == 9 H01 survey of nine\n"
                                "\nThe following sources.id do not exist in alines table:\n"
                                "sources.id == 2500 \n"
                                "\n\n"));
    // The progress range counts the two block files that exist; the missing one between them takes
    // no step.
    EXPECT_EQ(m_host.progresses().front()->upper(), 2);
    // With repair on, the delete note follows the finding without a separator of its own, which is
    // why "nine" and "Deleted" run together for headers.
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, true),
              kSps2DHeading + s("\nThe following receivers.id do not exist in alines table:\n"
                                "receivers.id == 9 Deleted from table 'receivers'.\n"
                                "\nThe following headers.id do not exist in alines table:\n"
                                "headers.id == 9 H01 survey of nineDeleted from table 'headers'.\n"
                                "\nThe following sources.id do not exist in alines table:\n"
                                "sources.id == 2500 Deleted from table 'sources'.\n"
                                "\n\n"));
    auto first = open("2DSPS_00001_01000.db");
    // Deleting by id removes all three rows of id 9 at once, while ids 1, 3 and 4, which have
    // acquired lines, keep theirs in the same order.
    EXPECT_EQ(rows(*first, "SELECT id FROM receivers ORDER BY rowid"), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(rows(*first, "SELECT id FROM headers"), QStringList{"1"});
    EXPECT_EQ(rows(*open("2DSPS_02001_03000.db"), "SELECT count(*) FROM sources"), QStringList{"0"});
    // A third run proves that the repair left no finding behind, and that the missing block file
    // alone does not prevent the success line here, unlike in the check of the acquired lines.
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, false),
              kSps2DHeading + s("All 2D SPS files belong to an acquired line in alines table.\n\n"));
    EXPECT_FALSE(exists("2DSPS_01001_02000.db"));
}

// Each table scan is a transaction of its own. A failed delete rolls back the earlier deletes of
// the same table in that file, while the scans of the other tables and files go on and keep their
// results.
TEST_P(SpsChecksTest, FailedDeleteTakesBackItsTableScanAndTheNextTableIsScanned) {
    twoDFiles();
    {
        // The inner scope closes this connection before the check runs on the same file.
        auto db = open("2DSPS_00001_01000.db");
        // Id 8 has no acquired line either. It is inserted last but reported before 9, so its
        // delete succeeds first and there is something to roll back when 9 fails.
        exec(*db, "INSERT INTO receivers (id) VALUES (8)");
        // The trigger is stored in the database file, not in this connection, so it also fires for
        // the check's connection. RAISE(ABORT) makes the DELETE of id 9 fail with the message
        // 'kept'.
        exec(*db, "CREATE TRIGGER keep_nine BEFORE DELETE ON receivers WHEN old.id = 9 "
                  "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    // The "Deleted" note for id 8 stays in the report because it was written before the failure;
    // the line about undone repairs takes it back. At the end the block file is named as not
    // checked, although its headers scan went through.
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, true),
              kSps2DHeading + s("\nThe following receivers.id do not exist in alines table:\n"
                                "receivers.id == 8 Deleted from table 'receivers'.\n"
                                "receivers.id == 9 \n"
                                "Repairs of this check were undone after the error above.\n"
                                "\nThe following headers.id do not exist in alines table:\n"
                                "headers.id == 9 H01 survey of nineDeleted from table 'headers'.\n"
                                "\nThe following sources.id do not exist in alines table:\n"
                                "sources.id == 2500 Deleted from table 'sources'.\n"
                                "2DSPS_00001_01000.db was not checked: a statement on it failed.\n"
                                "\n\n"));
    // A single error is reported for the failed statement: its SQL text, then SQLite's message
    // from the trigger.
    EXPECT_EQ(m_host.errors(), QStringList{"DELETE FROM receivers WHERE id = ?\nkept"});
    auto first = open("2DSPS_00001_01000.db");
    // Id 8 is back together with the three rows of id 9, in the original rowid order, so the scan
    // was undone as a whole.
    EXPECT_EQ(rows(*first, "SELECT id FROM receivers ORDER BY rowid"),
              (QStringList{"1", "3", "9", "9", "9", "4", "8"}));
    // The headers deletes of id 9 remain, since they belong to a later scan that was completed.
    EXPECT_EQ(rows(*first, "SELECT id FROM headers"), QStringList{"1"});
    // Nothing is left open on the SPS connection.
    EXPECT_EQ(m_app->m_sps2DDb->Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(m_app->m_sps2DDb->Execute(QStringLiteral("ROLLBACK")), 0);
}

// A cancel takes effect between block files: the first file's scans are finished and their deletes
// kept, and the second file is named in the report as not checked.
TEST_P(SpsChecksTest, CancelAfterTheFirstBlockFileKeepsItsWholeScans) {
    twoDFiles();
    // Set before the run, because the progress window appears and takes its steps while run is
    // executing.
    m_host.cancelWindowAtStep(0, 1);
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, true, CheckEnd::Cancelled),
              kSps2DHeading + s("\nThe following receivers.id do not exist in alines table:\n"
                                "receivers.id == 9 Deleted from table 'receivers'.\n"
                                "\nThe following headers.id do not exist in alines table:\n"
                                "headers.id == 9 H01 survey of nineDeleted from table 'headers'.\n"
                                "2DSPS_02001_03000.db was not checked: the check was cancelled.\n"
                                "\n\n"));
    EXPECT_EQ(rows(*open("2DSPS_00001_01000.db"), "SELECT id FROM receivers ORDER BY rowid"),
              (QStringList{"1", "3", "4"}));
    // The second block file was not reached.
    EXPECT_EQ(rows(*open("2DSPS_02001_03000.db"), "SELECT count(*) FROM sources"), QStringList{"2"});
}

const QString kSpsSwathesHeading = s("\n\nChecking existence of SPS files referenced by 'swathes' table\n");

// Swath 2 has receivers and is therefore listed but kept; swath 3 has rows in no table and is
// deleted. Swath 4 keeps its row because its block file is missing, which says nothing about
// whether it has SPS rows.
TEST_P(SpsChecksTest, SwathsWithoutSpsRowsAreListedAndOnlyTheEmptyOneIsDeleted) {
    threeDFiles();
    // The same findings are expected in both runs, since the first one changes nothing. In the
    // repair run the delete line comes after all three findings of swath 3.
    const QString findings = s("swath( rowid = 2 ) do not have source table.\n"
                               "swath( rowid = 2 ) do not have relation table.\n"
                               "swath( rowid = 3 ) do not have receivers table.\n"
                               "swath( rowid = 3 ) do not have source table.\n"
                               "swath( rowid = 3 ) do not have relation table.\n");
    EXPECT_EQ(run(&SpsChecks::CheckSwathesHaveSps, false),
              kSpsSwathesHeading + findings + s("SPS file 3DSPS_00011_00020.db is missing\n\n\n"));
    EXPECT_EQ(run(&SpsChecks::CheckSwathesHaveSps, true),
              kSpsSwathesHeading + findings +
                  s("swath ( rowid = 3, project_id = 2, swath = S3 ) is deleted from swathes table.\n"
                    "SPS file 3DSPS_00011_00020.db is missing\n\n\n"));
    // Swath 3 alone is gone; 4 remains although no SPS row was found for it.
    EXPECT_EQ(rows(main(), "SELECT xid FROM swathes"), (QStringList{"1", "2", "4"}));
    EXPECT_FALSE(exists("3DSPS_00011_00020.db"));
}

const QString kSps3DHeading =
    s("All 3D SPS (sources, receivers, relations, headers, contoures ) files belong "
      "to an existing 3D acquisition?\n");

// The project number is padded on the left to five characters, so 7 appears as four spaces and the
// digit. The repair deletes by project, which removes both receiver rows (7,5) and (7,6) with one
// report line.
TEST_P(SpsChecksTest, MissingThreeDProjectIsListedRightAlignedAndItsRowsDeleted) {
    threeDFiles();
    EXPECT_EQ(run(&SpsChecks::CheckSps3DBelongToAProjects, false),
              kSps3DHeading + s("The following project_id in receivers does not exists in aprojects3D:\n\n"
                                "'    7'\n"
                                "\n\n"));
    EXPECT_EQ(run(&SpsChecks::CheckSps3DBelongToAProjects, true),
              kSps3DHeading + s("The following project_id in receivers does not exists in aprojects3D:\n\n"
                                "'    7'\n"
                                "7 aproject_id is deleted from receivers table\n"
                                "\n\n"));
    // Both rows of project 1 stay, including (1,2), which has no sources: this check asks about
    // the project, not about complete swaths.
    EXPECT_EQ(rows(*open("3DSPS_00001_00010.db"), "SELECT aproject_id, id FROM receivers"),
              (QStringList{"1|1", "1|2"}));
    EXPECT_EQ(run(&SpsChecks::CheckSps3DBelongToAProjects, false),
              kSps3DHeading + s("All receivers.project_id, sources.project_id, relations.project_id, "
                                "headers.project_id exist in aprojects table.\n\n"));
    // The application's 3D connection is left on the one 3D block file that exists.
    EXPECT_EQ(m_app->m_sps3DDb->m_fileName, m_dir.file(QStringLiteral("3DSPS_00001_00010.db")));
}

// The repair of SPS rows without their line or project in a folder of two main databases (last year's
// seismic_2025.db beside this one), in both modes, 2D and 3D: the rows of the other one - marked by its
// writes, also once the folder was moved as a copy and a delete and text files took the old files' inode
// numbers, or from an earlier release where it holds their line or project - are named and left; rows of no
// main database of the folder are deleted. Where an earlier release's record names the other one and
// neither ever marked a line, this one is a copy beside it and deletes nothing.
TEST_P(SpsChecksTest, TheRepairLeavesTheRowsOfAnotherMainDatabaseOfTheFolder) {
    // How the folder tells whose rows are whose: by marks written through SpsUnit, by no record at
    // all, by marks after a move to new files, or by an sps_owner row that names the other main
    // database.
    enum class History { Marked, Unmarked, Moved, EarlierRecordNamesOther };
    const struct Case {
        History history;
        // False stands for united mode, where sps2D.db and sps3D.db take the place of the block
        // files.
        bool separated;
    } cases[] = {{History::Marked, true},
                 {History::Unmarked, true},
                 {History::Moved, true},
                 {History::Moved, false},
                 {History::EarlierRecordNamesOther, true},
                 {History::EarlierRecordNamesOther, false}};
    // The main database as the fixture made it, for every case's folder.
    const QString pristine = m_dir.file(s("pristine.db"));
    // Copied before any case runs, because each case changes numberofrecords and numberofreceivers
    // in its own main.db.
    ASSERT_TRUE(QFile::copy(m_dir.file(s("main.db")), pristine));
    // Gives the file system's number of a file, or 0 if stat fails. The Moved cases use it to see
    // whether a new file received the number of a deleted main database.
    const auto inodeOf = [](const QString& path) -> std::uint64_t {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
    };
    int n = 0;
    for (const Case& c : cases) {
        // Without this trace a failed expectation in the loop would not show which of the six
        // cases it belongs to.
        SCOPED_TRACE(QStringLiteral("history %1, %2")
                         .arg(int(c.history))
                         .arg(c.separated ? s("separated") : s("united"))
                         .toStdString());
        QString folder = m_dir.file(s("folder%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Captures folder by reference, so after the Moved case assigns the new folder, the same
        // names lead to the moved files.
        const auto at = [&folder](const QString& name) { return QDir(folder).filePath(name); };
        const QString block1 = c.separated ? s("2DSPS_00001_01000.db") : s("sps2D.db");
        // In united mode block1 and block3 are the same file; the steps below must therefore bear
        // being applied to it twice.
        const QString block3 = c.separated ? s("2DSPS_02001_03000.db") : s("sps2D.db");
        const QString swaths = c.separated ? s("3DSPS_00001_00010.db") : s("sps3D.db");
        // All connections still point into the previous case's folder and have to be closed before
        // the mode and the folder change.
        m_app->CloseParkedSps();
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        main().Close();
        m_app->m_separated = c.separated ? 1 : 0;
        // Points the application at the current folder and opens its main.db. It is called again
        // after a move, when folder has a new value.
        const auto useFolder = [&] {
            m_app->m_dbDirectory = folder;
            m_app->m_seismicDatabase = at(s("main.db"));
            ASSERT_EQ(main().Open(at(s("main.db")), QString()), 0);
        };
        ASSERT_TRUE(QFile::copy(pristine, at(s("main.db"))));
        useFolder();
        // The rows of this one's lines 1 and 3, of the other's line 9 and 3D project 7, and of no main
        // database's line 2500.
        const auto sps = [&](const QString& name, std::initializer_list<const char*> statements) {
            // Creates the file on first use only. In united mode the second 2D call finds sps2D.db
            // already there and adds its rows to it.
            if (!QFileInfo::exists(at(name))) support::createSpsDatabase(at(name), library())->Close();
            CSqliteDB db(library());
            ASSERT_EQ(db.Open(at(name), QString()), 0);
            for (const char* sql : statements)
                exec(db, sql);
        };
        sps(block1,
            {"INSERT INTO receivers (id,point_number) VALUES (1,10000),(3,10100),(9,1),(9,2),(9,3)",
             "INSERT INTO headers (id,line) VALUES (9,'H01 survey of nine'),(9,'H02 other'),(9,'H0')"});
        sps(block3, {"INSERT INTO sources (id,point_number) VALUES (2500,1),(2500,2)"});
        sps(swaths, {"INSERT INTO receivers (aproject_id,id) VALUES (1,1),(1,2),(7,5),(7,6)"});
        // This main database's lines and swathes hold the figures of their rows.
        exec(main(), "UPDATE alines SET numberofrecords = 1");
        exec(main(), "UPDATE swathes SET numberofreceivers = 1");
        // Last year's main database beside it, whose line 9 and 3D project 7 the files hold.
        auto other = support::createMainDatabase(at(s("seismic_2025.db")), QString(), library());
        exec(*other, "INSERT INTO alines (xid,line,numberofrecords) VALUES (9,'B9',3)");
        exec(*other, "INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')");
        exec(*other, "INSERT INTO swathes (xid,aproject_id,swath,numberofreceivers) VALUES (5,7,'S5',2)");
        const bool marked = c.history == History::Marked || c.history == History::Moved;
        if (marked) {
            // Each wrote its own lines; this one last.
            const std::tuple<CSqliteDB*, QString, db::spsOwner::Line> writes[] = {
                {other.get(), block1, {db::SpsKind::TwoD, 9, 0, {}}},
                {other.get(), swaths, {db::SpsKind::ThreeD, 5, 7, {}}},
                {&main(), block1, {db::SpsKind::TwoD, 1, 0, {}}},
                {&main(), swaths, {db::SpsKind::ThreeD, 1, 1, {}}}};
            for (const auto& [writer, file, line] : writes) {
                // One unit for each write, built on the writer's main database and the SPS file,
                // and committed before the next writer's unit begins.
                db::SpsUnit unit(*writer, at(file));
                ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
                const platform::Status own = unit.mark(line);
                ASSERT_TRUE(own) << own.message().toStdString();
                ASSERT_TRUE(unit.commit());
            }
        }
        // In united mode this runs twice on sps2D.db. IF NOT EXISTS and the DELETE make the second
        // pass harmless and leave exactly one record, naming seismic_2025.db by its canonical
        // path.
        if (c.history == History::EarlierRecordNamesOther)
            for (const QString& file : {block1, block3, swaths})
                exec2(at(file), s("CREATE TABLE IF NOT EXISTS sps_owner (main_file TEXT, main_id TEXT); "
                                  "DELETE FROM sps_owner; INSERT INTO sps_owner VALUES ('%1', '4711');")
                                    .arg(QFileInfo(at(s("seismic_2025.db"))).canonicalFilePath()));
        // Closed before the checks and before a move, so that the copy below is taken from a file
        // this test no longer writes to.
        other->Close();
        if (c.history == History::Moved) {
            // To another disk: every file copied, the old folder deleted; files saved since take the
            // numbers the old ones left where the file system hands them out again.
            main().Close();
            // Both numbers must be read now, since the files are gone after the folder is removed.
            const std::uint64_t oldMain = inodeOf(at(s("main.db")));
            const std::uint64_t oldOther = inodeOf(at(s("seismic_2025.db")));
            const QString moved = folder + s("-moved");
            ASSERT_TRUE(QDir().mkpath(moved));
            // Copying makes new files with numbers of their own; a rename would keep the old ones
            // and would not test the move.
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(at(name), QDir(moved).filePath(name)));
            ASSERT_TRUE(QDir(folder).removeRecursively());
            folder = moved;
            int reused = 0;
            // Creates PRB-00.X to PRB-19.X in the new folder, each a chance for the file system to
            // hand out a freed number again.
            for (int k = 0; k < 20; ++k) {
                const QString text = at(s("PRB-%1.X").arg(k, 2, 10, QLatin1Char('0')));
                QFile file(text);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("H00 relations\r\n");
                file.close();
                const std::uint64_t number = inodeOf(text);
                reused += number == oldMain || number == oldOther ? 1 : 0;
            }
            // Recorded, not asserted: whether numbers are reused depends on the file system, and
            // the expectations below hold either way.
            RecordProperty("inode numbers taken again", reused);
            useFolder();
        }
        const QString twoD = run(&SpsChecks::CheckSps2DBelongToALines, true);
        const QString threeD = run(&SpsChecks::CheckSps3DBelongToAProjects, true);
        // The application's connections are closed first, so the counts below read what is in the
        // files through fresh connections.
        m_app->CloseParkedSps();
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        const auto count = [&](const QString& file, const char* sql) {
            CSqliteDB db(library());
            EXPECT_EQ(db.Open(at(file), QString()), 0);
            return rows(db, sql);
        };
        // The other's rows stay, named.
        EXPECT_TRUE(twoD.contains(s("receivers.id == 9 Left: "))) << twoD.toStdString();
        EXPECT_EQ(count(block1, "SELECT count(*) FROM receivers WHERE id = 9"), QStringList{"3"});
        EXPECT_EQ(count(block1, "SELECT count(*) FROM headers WHERE id = 9"), QStringList{"3"});
        EXPECT_TRUE(threeD.contains(s("'    7'\nLeft: "))) << threeD.toStdString();
        EXPECT_EQ(count(swaths, "SELECT count(*) FROM receivers WHERE aproject_id = 7"), QStringList{"2"});
        // This one's rows stay too.
        EXPECT_EQ(count(block1, "SELECT count(*) FROM receivers WHERE id IN (1, 3)"), QStringList{"2"});
        EXPECT_EQ(count(swaths, "SELECT count(*) FROM receivers WHERE aproject_id = 1"), QStringList{"2"});
        if (c.history == History::EarlierRecordNamesOther) {
            // A copy beside the main database the record names: nothing is deleted, and the text says why.
            const QString copyBeside =
                s("%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it or "
                  "another main database beside it.")
                    .arg(at(block3), QFileInfo(at(s("seismic_2025.db"))).canonicalFilePath(),
                         QFileInfo(at(s("main.db"))).canonicalFilePath());
            EXPECT_TRUE(twoD.contains(s("sources.id == 2500 Left: ") + copyBeside)) << twoD.toStdString();
            EXPECT_EQ(count(block3, "SELECT count(*) FROM sources WHERE id = 2500"), QStringList{"2"});
        } else {
            EXPECT_TRUE(twoD.contains(s("sources.id == 2500 Deleted from table 'sources'.")))
                << twoD.toStdString();
            EXPECT_EQ(count(block3, "SELECT count(*) FROM sources WHERE id = 2500"), QStringList{"0"});
        }
        EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(s("\n")).toStdString();
    }
}

// With separated mode off, the check scans the file already open on the application's connection,
// so the test has to open it first. The progress range is then 1, for one file.
TEST_P(SpsChecksTest, UnitedModeScansTheOpenSpsFiles) {
    m_app->m_separated = 0;
    support::createSpsDatabase(m_dir.file(QStringLiteral("sps2D.db")), library());
    ASSERT_EQ(m_app->m_sps2DDb->Open(m_dir.file(QStringLiteral("sps2D.db")), QString()), 0);
    exec(*m_app->m_sps2DDb, "INSERT INTO relations (id) VALUES (44)");
    EXPECT_EQ(run(&SpsChecks::CheckSps2DBelongToALines, false),
              kSps2DHeading + s("\nThe following relations.id do not exist in alines table:\n"
                                "relations.id == 44 \n\n\n"));
    EXPECT_EQ(m_host.progresses().front()->upper(), 1);
}

// A 2D block file that cannot be opened is named once by the opening and once in each check's answer, and
// no closing line covers it; the other block file is checked.
TEST_P(SpsChecksTest, IntegrityDialogNamesABlockFileThatCannotBeOpenedAndClaimsNothingForIt) {
    garbage("2DSPS_00001_01000.db");
    // Moves the acquired line out of the missing second block and into the third, so that no "is
    // missing" line mixes with the report on the unreadable file.
    exec(main(), "UPDATE alines SET xid = 2500 WHERE xid = 1500");
    spsFile("2DSPS_02001_03000.db",
            {"INSERT INTO receivers (id) VALUES (2500)", "INSERT INTO sources (id) VALUES (2500)",
             "INSERT INTO relations (id) VALUES (2500)"});
    m_app->m_texteditor = QCoreApplication::applicationFilePath();
    // The expectation is registered before the dialog runs and is settled by verify afterwards.
    m_ui.expectMessage(s("2DSPS_00001_01000.db"));
    maintenance::CCheckDatabase d(*m_app);
    // Buttons are found by object name, which is the control's number as text. Button 1 runs the
    // chosen checks and closes the dialog with IDOK.
    d.findChild<QAbstractButton*>(s("1333"))->click();
    for (int id : {1334, 1338})
        d.findChild<QAbstractButton*>(QString::number(id))->click();
    d.findChild<QAbstractButton*>(s("1"))->click();
    ASSERT_EQ(d.result(), platform::IDOK);
    m_ui.verify();
    const QString notChecked = s("2DSPS_00001_01000.db was not checked: it cannot be opened.\n");
    const QString header = controls::FormatListingHeader(
        s("Check seismic database integrity"), s("x"), QString::fromLatin1(CzelmorApp::kVersion),
        m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    // The closing lines speak of 1 file, the one that could be opened, instead of claiming success
    // for all. Both sides pass through masked, so parts that differ between runs do not decide the
    // comparison.
    EXPECT_EQ(masked(readReport(m_dir.file(d.m_reportName))),
              masked(header + kALinesHeading + notChecked +
                     s("The acquired lines of the 1 SPS files checked have SPS file's triplet.\n\n") +
                     kSps2DHeading + notChecked +
                     s("The 1 2D SPS files checked belong to an acquired line in alines table.\n\n"
                       "\nElapsed time: 0\n")));
    // The unreadable file is left as it was, and nothing was deleted for it.
    EXPECT_EQ(rows(main(), "SELECT count(*) FROM alines"), QStringList{"5"});
}

// Builds the expected report from the same texts as the tests of the single checks, in the order
// acquired lines, 2D files, swaths, 3D files. There are no delete lines, as this run makes no
// repairs.
TEST_P(SpsChecksTest, IntegrityDialogRunsTheFourSpsBoxesInOrder) {
    twoDFiles();
    threeDFiles();
    m_app->m_texteditor = QCoreApplication::applicationFilePath();
    maintenance::CCheckDatabase d(*m_app);
    d.findChild<QAbstractButton*>(s("1333"))->click();
    for (int id : {1334, 1338, 1343, 1340})
        d.findChild<QAbstractButton*>(QString::number(id))->click();
    d.findChild<QAbstractButton*>(s("1"))->click();
    ASSERT_EQ(d.result(), platform::IDOK);
    const QString header = controls::FormatListingHeader(
        s("Check seismic database integrity"), s("x"), QString::fromLatin1(CzelmorApp::kVersion),
        m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    const QString body = kALinesHeading + kALinesFindings + kALinesRest + kSps2DHeading +
                         s("\nThe following receivers.id do not exist in alines table:\n"
                           "receivers.id == 9 \n"
                           "\nThe following headers.id do not exist in alines table:\n"
                           "headers.id == 9 H01 survey of nine\n"
                           "\nThe following sources.id do not exist in alines table:\n"
                           "sources.id == 2500 \n"
                           "\n\n") +
                         kSpsSwathesHeading +
                         s("swath( rowid = 2 ) do not have source table.\n"
                           "swath( rowid = 2 ) do not have relation table.\n"
                           "swath( rowid = 3 ) do not have receivers table.\n"
                           "swath( rowid = 3 ) do not have source table.\n"
                           "swath( rowid = 3 ) do not have relation table.\n"
                           "SPS file 3DSPS_00011_00020.db is missing\n\n\n") +
                         kSps3DHeading +
                         s("The following project_id in receivers does not exists in aprojects3D:\n\n"
                           "'    7'\n"
                           "\n\n");
    EXPECT_EQ(masked(readReport(m_dir.file(d.m_reportName))),
              masked(header + body + s("\nElapsed time: 0\n")));
    // Each of the four checks opened a progress window of its own.
    EXPECT_EQ(m_ui.progresses().size(), 4u);
}

// Runs every test above once with each of the two libraries; library() gives the tests the current
// one.
INSTANTIATE_TEST_SUITE_P(Libraries, SpsChecksTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
