// The content checks: zero coordinates in the 3D SPS files, GFP ranges that repeat the CDP range, GFP
// limits stored 100 times too large and their repair, decreasing 2D receiver numbers, in network mode too;
// the dialog, its report and its command; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "maintenance/CheckContent.h"
#include "maintenance/ContentChecks.h"
#include "maintenance/MaintenanceCommands.h"
#include "support/LoopbackPeer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

using maintenance::CCheckContent;
using maintenance::CheckEnd;
using maintenance::ContentChecks;
using namespace maintenancetest;

namespace {

const QString kZeroSection =
    s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"
      "The SPS receiver file of the following swathes contains zero coordinates.\n\n"
      "swath  S of project P1(1) line_name=1000 point_number= 200\n"
      "The SPS receiver file of the following swathes contains zero coordinates.\n\n"
      "swath SW2 of project P11(11) line_name=500 point_number= 10\n"
      "\n\n"
      "\n\nThe SPS source file of the following swathes contains zero coordinates.\n\n"
      "swath  S of project P1(1) line_name=3000 point_number= 400\n"
      "swath  S of project P1(1) line_name=3100 point_number= 401\n"
      "swath SW2 of project P11(11) line_name=600 point_number= 7\n"
      "\n\n");
// Only L1 qualifies: its stored gfp limits 10000 and 50000 divided by 100 give 100 and 500, the
// same as its cdp limits. The project number printed is projectnumber2. The spelling is part of
// the text, which is compared whole.
const QString kSameSection = s(
    "\nList 2D lines having the same first_gfp and first_cdp and same last_gfp and last_cdp\n"
    "This is for debuging purpuse.\n\n"
    "project# project                        line                 first and last cdp    first and last gfp\n"
    "2019001 Pannon                         L1                   cdp(    100,    500 ) gfp(    100,    500 "
    ")\n");
const QString kDivisibleHeading = s("\nList and optionally update 2D lines mingfp and maxgfp which are "
                                    "dividable by 10000 without remainder.\n"
                                    "It happened that wrong numbers were inserted to the databse.\n\n");
const QString kDecreasingSection = s("\n2D lines which SPS receiver numbers are not increasing:\n\n"
                                     "A1\nA2\nA1001\n\n\n");

// Each test starts from one main database and four SPS block files, with rows chosen so that each
// check has something to report. Tests that need other SPS data remove, replace or add files in
// m_dir before they run a check.
class CheckContentTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        // 1 selects the block files, whose names carry a range of ids; 0 selects the united files
        // sps2D.db and sps3D.db.
        m_app->m_separated = 1;
        m_app->m_dbModificationTime = QStringLiteral("2026.01.02 03:04:05");
        openMain(library());
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        // Project 1 belongs to the block 1 to 10 and project 11 to the block 11 to 20, so the 3D
        // data is spread over two files.
        exec(main(), "INSERT INTO aprojects3D (xid,project) VALUES (1,'P1'),(11,'P11')");
        exec(main(), "INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,1,'S'),(2,11,'SW2')");
        exec(main(), "INSERT INTO alines (xid,line) VALUES (1,'A1'),(2,'A2'),(1001,'A1001')");
        exec(main(), "INSERT INTO projects (xid,project,projectnumber1,projectnumber2) VALUES "
                     "(1,'Pannon','2D',2019001),(2,'Alfold','2D',2020002),(3,'Three','3D',1)");
        // Each line is one case. L1 meets both gfp checks. L2 has 10100, which gives 101 instead
        // of 100 and is not a multiple of 10000. L3 is divisible, but 100 to 2500 differs from its
        // cdp range 1 to 2. L4 has an upper limit of 0, which divides without remainder and still
        // must not be listed. L5 has the values of L1 but belongs to the 3D project.
        exec(main(),
             "INSERT INTO lines (xid,line,project_id,firstcdp,lastcdp,mingfp,maxgfp) VALUES "
             "(1,'L1',1,100,500,10000,50000),(2,'L2',1,100,500,10100,50000),(3,'L3',1,1,2,10000,250000),"
             "(4,'L4',1,1,2,10000,0),(5,'L5',3,100,500,10000,50000)");
        // One zero coordinate is enough for a hit: the receiver at (0,5) and the source at (0,7)
        // count, the receiver at (5,5) does not.
        spsFile(
            "3DSPS_00001_00010.db",
            {"INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
             "(1,1,100000,20000,0,5),(1,1,100000,20100,5,5)",
             "INSERT INTO sources (aproject_id,id,line_name,point_number,easting,northing,point_code) VALUES "
             "(1,1,200000,30000,0,0,'KL'),(1,1,300000,40000,0,0,'kl'),(1,1,310000,40100,0,7,'KL ')"});
        spsFile(
            "3DSPS_00011_00020.db",
            {"INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
             "(11,2,50000,1000,3,0)",
             "INSERT INTO sources (aproject_id,id,line_name,point_number,easting,northing,point_code) VALUES "
             "(11,2,60000,700,0,0,'X')"});
        spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id,point_number) VALUES "
                                         "(1,10000),(1,10100),(1,10100),(1,10050),(2,5),(2,4)"});
        spsFile("2DSPS_01001_02000.db",
                {"INSERT INTO receivers (id,point_number) VALUES (1001,50000),(1001,40000)"});
    }

    // A pointer to a member function of ContentChecks fits the first parameter, so tests pass the
    // check itself. The expected end is Completed unless a test cancels the check or provokes a
    // failure.
    QString run(const std::function<CheckEnd(ContentChecks&)>& check, bool repair,
                CheckEnd expected = CheckEnd::Completed) {
        return runChecks(check, repair, expected);
    }
    // What the sqlite3 program says to sql on a file of the folder.
    QString tool(const char* name, const char* sql) {
        // The arguments go to the program as a list without a shell, so neither the path nor the
        // SQL needs quoting. With -bail the program stops at the first SQL error, and the exit
        // code shows it.
        QProcess process;
        process.start(s("sqlite3"), {s("-bail"), m_dir.file(s(name)), s(sql)});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // Joins the first two columns of each row with a bar, so mingfp 100 and maxgfp 500 become
    // 100|500. The query must select at least two columns.
    QStringList rows(const char* sql) {
        QStringList out;
        Statement statement(main(), QString::fromUtf8(sql));
        while (statement.step() == db::SQLITE_ROW)
            out.append(statement.columnText(0) + QLatin1Char('|') + statement.columnText(1));
        return out;
    }
};

TEST_P(CheckContentTest, ZeroCoordinatesAreListedPerFileForReceiversAndOnceForSources) {
    EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false), kZeroSection);
    ASSERT_EQ(m_host.progresses().size(), 2u);
    EXPECT_EQ(m_host.progresses()[0]->titles(), QStringList{"Checking receiver tables of sps3D database..."});
    EXPECT_EQ(m_host.progresses()[0]->upper(), 2);
    EXPECT_EQ(m_host.progresses()[1]->titles(), QStringList{"Checking source tables of sps3D database..."});
    EXPECT_EQ(m_app->m_sps3DDb->m_fileName, m_dir.file(QStringLiteral("3DSPS_00011_00020.db")));
}

TEST_P(CheckContentTest, UnitedModeWithoutUnitedFilesWritesTheClosingLines) {
    // The block files lie in the folder, but united mode has no SPS file at all.
    m_app->m_separated = 0;
    EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false),
              s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"
                "All receiveres.easting and receivers.northing coordinates in SPS3D database are nonzero.\n\n"
                "All sources.easting and sources.northing coordinates in SPS3D database are nonzero.\n\n"));
    EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false),
              s("\n2D lines which SPS receiver numbers are not increasing:\n\n"
                "All lines have increasing receiver point numbers in SPS2D database.\n\n"));
    // Opening a missing SQLite file could create it, so the checks must leave the connections
    // closed when there is nothing to read.
    EXPECT_FALSE(m_app->m_sps2DDb->IsOpen());
    EXPECT_FALSE(m_app->m_sps3DDb->IsOpen());
}

TEST_P(CheckContentTest, UnitedModeReadsTheUnitedFiles) {
    m_app->m_separated = 0;
    spsFile("sps3D.db", {});
    spsFile("sps2D.db", {});
    // Rows as another program adds them.
    EXPECT_EQ(tool("sps3D.db",
                   "INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
                   "(1,1,100000,20000,5,5),(11,2,50000,1000,3,0);"
                   "INSERT INTO sources (aproject_id,id,line_name,point_number,easting,northing,point_code) "
                   "VALUES (1,1,300000,40000,8,8,'X')"),
              QString());
    EXPECT_EQ(tool("sps2D.db", "INSERT INTO receivers (id,point_number) VALUES (2,5),(2,4),(1,1),(1,2)"),
              QString());
    EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false),
              s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"
                "The SPS receiver file of the following swathes contains zero coordinates.\n\n"
                "swath SW2 of project P11(11) line_name=500 point_number= 10\n"
                "\n\n"
                "All sources.easting and sources.northing coordinates in SPS3D database are nonzero.\n\n"));
    EXPECT_EQ(m_host.progresses()[0]->upper(), 1);
    EXPECT_EQ(m_app->m_sps3DDb->m_fileName, m_dir.file(s("sps3D.db")));
    EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false),
              s("\n2D lines which SPS receiver numbers are not increasing:\n\nA2\n\n\n"));
    EXPECT_EQ(m_app->m_sps2DDb->m_fileName, m_dir.file(s("sps2D.db")));
}

TEST_P(CheckContentTest, ABlockFileThatCannotBeOpenedIsNamedAndNoClosingLineCoversIt) {
    for (const char* name : {"3DSPS_00001_00010.db", "3DSPS_00011_00020.db", "2DSPS_00001_01000.db"})
        ASSERT_TRUE(QFile::remove(m_dir.file(s(name))));
    spsFile("3DSPS_00001_00010.db",
            {"INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
             "(1,1,100000,20000,5,5)",
             "INSERT INTO sources (aproject_id,id,line_name,point_number,easting,northing,point_code) VALUES "
             "(1,1,300000,40000,8,8,'X')"});
    garbage("3DSPS_00011_00020.db");
    spsFile("3DSPS_00021_00030.db",
            {"INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
             "(11,21,50000,1000,3,3)"});
    // The first 2D block cannot be opened; the second holds decreasing numbers, the third none.
    garbage("2DSPS_00001_01000.db");
    spsFile("2DSPS_02001_03000.db", {"INSERT INTO receivers (id,point_number) VALUES (2001,1),(2001,2)"});
    // The opening says why, once for each file.
    m_ui.expectMessage(QString());
    // The closing lines speak only for the files that were read: three block files less the
    // damaged one give the 2 in the text.
    EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false),
              s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"
                "3DSPS_00011_00020.db was not checked: it cannot be opened.\n"
                "The receivers.easting and receivers.northing coordinates in the 2 SPS3D files checked are "
                "nonzero.\n\n"
                "3DSPS_00011_00020.db was not checked: it cannot be opened.\n"
                "The sources.easting and sources.northing coordinates in the 2 SPS3D files checked are "
                "nonzero.\n\n"));
    EXPECT_EQ(m_app->m_sps3DDb->m_fileName, m_dir.file(s("3DSPS_00021_00030.db")));
    m_ui.expectMessage(QString());
    // The note about the damaged file follows the list of lines, although that file is the first
    // by name. With a line listed there is no closing sentence.
    EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false),
              s("\n2D lines which SPS receiver numbers are not increasing:\n\n"
                "A1001\n"
                "2DSPS_00001_01000.db was not checked: it cannot be opened.\n\n\n"));
    m_ui.verify();
}

TEST_P(CheckContentTest, ACancelNamesTheFilesLeftUnreadAndEndsTheCheck) {
    // Cancel after the first 3D file: the receivers of the second and every source stay unread.
    m_host.cancelWindowAtStep(0, 1);
    // The hit found before the cancel stays in the report, each file not read is named in the half
    // where it is missing, and no closing line claims that coordinates are nonzero.
    EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false, CheckEnd::Cancelled),
              s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"
                "The SPS receiver file of the following swathes contains zero coordinates.\n\n"
                "swath  S of project P1(1) line_name=1000 point_number= 200\n"
                "3DSPS_00011_00020.db was not checked: the check was cancelled.\n"
                "\n\n"
                "3DSPS_00001_00010.db was not checked: the check was cancelled.\n"
                "3DSPS_00011_00020.db was not checked: the check was cancelled.\n"
                "\n\n"));
    EXPECT_EQ(m_host.progresses().size(), 1u);
    // The first 2D file increases, the second, never read, does not.
    ASSERT_TRUE(QFile::remove(m_dir.file(s("2DSPS_00001_01000.db"))));
    spsFile("2DSPS_00001_01000.db", {"INSERT INTO receivers (id,point_number) VALUES (1,1),(1,2)"});
    // The host keeps counting windows over both runs. The zero check used window 0, so the window
    // of this run is number 1.
    m_host.cancelWindowAtStep(1, 1);
    EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false, CheckEnd::Cancelled),
              s("\n2D lines which SPS receiver numbers are not increasing:\n\n"
                "2DSPS_01001_02000.db was not checked: the check was cancelled.\n"
                "Lines have increasing receiver point numbers in the 1 SPS2D files checked.\n\n"));
}

// In network mode the SPS files lie on the server, in a folder the client's own listing does not reach:
// the united files are read through the networked connections, and the block files, which that connection
// cannot list, are named as not checked, with no closing line that vouches for them.
TEST_P(CheckContentTest, NetworkModeReadsTheServersUnitedFilesAndNamesItsBlockFilesAsNotChecked) {
    // Network mode is a global setting, so it must be switched off even when an ASSERT leaves the
    // test early; the destructor does that on every way out. As the first local object it is
    // destroyed last, after the peer.
    struct NetworkOff {
        ~NetworkOff() { db::setNetworkMode(false); }
    } off;
    // The fixture's folder is the server's; the client's folder of the same files is empty.
    spsFile("sps3D.db",
            {"INSERT INTO receivers (aproject_id,id,line_name,point_number,easting,northing) VALUES "
             "(1,1,100000,20000,0,5),(1,1,100000,20100,5,5)",
             "INSERT INTO sources (aproject_id,id,line_name,point_number,easting,northing,point_code) VALUES "
             "(1,1,300000,40000,0,0,'X')"});
    spsFile("sps2D.db", {"INSERT INTO receivers (id,point_number) VALUES (2,5),(2,4)"});
    // Taken before any networked work, this list is compared at the end. It holds files only, so
    // the client folder made inside the same directory does not disturb it.
    const QStringList serverFiles = QDir(m_dir.path()).entryList(QDir::Files);
    const QString client = m_dir.file(s("client"));
    ASSERT_TRUE(QDir().mkpath(client));
    support::LoopbackPeer peer({m_dir.path(), QString(), library(), 0});
    // The factories for the networked connection and recordset are registered before the mode is
    // switched on, so that they are there when the first connection is asked for.
    db::registerNetworkedClasses([](const QString& lib) { return std::make_unique<CSqliteDBEx>(lib); },
                                 [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
    db::setNetworkMode(true);
    const QString blocks = s("The %1 files on the server were not checked: the networked connection cannot "
                             "list them.\n");
    const QString zeroHeading =
        s("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n");
    const QString decreasingHeading = s("\n2D lines which SPS receiver numbers are not increasing:\n\n");
    const struct {
        int separated;
        QString zero;
        QString decreasing;
    } cases[] = {
        {1, zeroHeading + blocks.arg(s("3DSPS_*.db")) + s("\n\n") + blocks.arg(s("3DSPS_*.db")) + s("\n\n"),
         decreasingHeading + blocks.arg(s("2DSPS_*.db")) + s("\n\n")},
        {0,
         zeroHeading + s("The SPS receiver file of the following swathes contains zero coordinates.\n\n"
                         "swath  S of project P1(1) line_name=1000 point_number= 200\n\n\n"
                         "\n\nThe SPS source file of the following swathes contains zero coordinates.\n\n"
                         "swath  S of project P1(1) line_name=3000 point_number= 400\n\n\n"),
         decreasingHeading + s("A2\n\n\n")},
    };
    for (const auto& c : cases) {
        makeApp(library());
        m_app->m_networkMode = 1;
        m_app->m_net_hostname = s("127.0.0.1");
        m_app->m_net_port = peer.port();
        m_app->m_separated = c.separated;
        ASSERT_EQ(m_app->OpenMainDatabase(s("main.db"), QString()), 1)
            << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
        // The local directory points to the empty client folder, so the hits in the report must
        // have come through the server.
        m_app->m_dbDirectory = client;
        EXPECT_EQ(run(&ContentChecks::ListZeroCoordinates, false), c.zero) << c.separated;
        EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false), c.decreasing) << c.separated;
    }
    // The united files were read on the server, and no file was made on either side.
    EXPECT_EQ(m_app->m_sps3DDb->m_fileName, s("sps3D.db"));
    // Destroying the application closes its connections before the folders are compared.
    m_app.reset();
    EXPECT_TRUE(QDir(client).isEmpty());
    QStringList now = QDir(m_dir.path()).entryList(QDir::Files);
    now.removeIf([](const QString& name) { return name.startsWith(QLatin1String("report-")); });
    EXPECT_EQ(now, serverFiles);
}

TEST_P(CheckContentTest, LinesOfTwoDProjectsWhoseGfpRangeRepeatsTheCdpRangeAreListed) {
    EXPECT_EQ(run(&ContentChecks::ListSameFirstLast, true), kSameSection);
    EXPECT_EQ(m_host.progresses().front()->titles(), QStringList{"Checking 2 2D projects..."});
    // Its reads left no transaction open.
    EXPECT_EQ(main().Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(main().Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_P(CheckContentTest, GfpLimitsDividableBy10000AreListedAndWithRepairDividedBy100) {
    // %1 and %2 take what follows each row: nothing when only listing, the new limits when
    // repairing. L2 and L4 are absent, the first because 10100 is not divisible by 10000, the
    // second because its upper limit is 0.
    const QString listed = s("2019001 1      L1                   gfp(  10000,  50000 )%1\n"
                             "2019001 3      L3                   gfp(  10000, 250000 )%2\n");
    EXPECT_EQ(run(&ContentChecks::ListDivisibleGfps, false),
              kDivisibleHeading + listed.arg(QString(), QString()));
    EXPECT_EQ(rows("SELECT mingfp, maxgfp FROM lines WHERE xid IN (1,3,4)"),
              (QStringList{"10000|50000", "10000|250000", "10000|0"}));
    // Each limit is divided by 100, so 250000 becomes 2500. L4 keeps 10000 and 0.
    EXPECT_EQ(run(&ContentChecks::ListDivisibleGfps, true),
              kDivisibleHeading + listed.arg(s(" Updated to 100-500"), s(" Updated to 100-2500")));
    EXPECT_EQ(rows("SELECT mingfp, maxgfp FROM lines WHERE xid IN (1,3,4)"),
              (QStringList{"100|500", "100|2500", "10000|0"}));
}

TEST_P(CheckContentTest, ACancelledGfpFixSaysTheProjectsNotReachedAndTheLinesUpdated) {
    // Alfold, without lines, is checked; Pannon, with the three lines to fix, is not reached.
    m_host.cancelWindowAtStep(0, 2);
    EXPECT_EQ(run(&ContentChecks::ListDivisibleGfps, true, CheckEnd::Cancelled),
              kDivisibleHeading +
                  s("Cancelled: 1 of 2 2D projects were not checked.\n0 lines were updated.\n"));
    EXPECT_EQ(rows("SELECT mingfp, maxgfp FROM lines WHERE xid IN (1,3)"),
              (QStringList{"10000|50000", "10000|250000"}));
}

TEST_P(CheckContentTest, FailedUpdateTakesEveryUpdateBack) {
    // The trigger lets L1 be updated and stops the update of L3, so the failure comes when one
    // repair has already been made.
    exec(main(), "CREATE TRIGGER keep_l3 BEFORE UPDATE ON lines WHEN old.xid = 3 BEGIN SELECT RAISE(ABORT, "
                 "'kept'); END");
    // The row of L1 keeps its note of the update, as it was written before the failure; the final
    // sentence takes it back. L3 has no such note.
    EXPECT_EQ(run(&ContentChecks::ListDivisibleGfps, true, CheckEnd::Failed),
              kDivisibleHeading +
                  s("2019001 1      L1                   gfp(  10000,  50000 ) Updated to 100-500\n"
                    "2019001 3      L3                   gfp(  10000, 250000 )\n"
                    "Repairs of this check were undone after the error above.\n"));
    // L1 is back at its old limits, which shows that the repairs of one run stand or fall
    // together.
    EXPECT_EQ(rows("SELECT mingfp, maxgfp FROM lines WHERE xid IN (1,3)"),
              (QStringList{"10000|50000", "10000|250000"}));
    EXPECT_EQ(m_host.errors(), QStringList{"UPDATE lines SET mingfp = ?, maxgfp = ? WHERE rowid = ?\nkept"});
    EXPECT_EQ(main().Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(main().Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_P(CheckContentTest, DecreasingReceiverNumbersWithinALineAreListedInEveryFile) {
    EXPECT_EQ(run(&ContentChecks::ListDecreasingReceivers, false), kDecreasingSection);
    EXPECT_EQ(m_host.progresses().front()->upper(), 2);
    EXPECT_EQ(m_app->m_sps2DDb->m_fileName, m_dir.file(QStringLiteral("2DSPS_01001_02000.db")));
}

TEST_P(CheckContentTest, DialogOpensClearAndItsFullRunWritesEverySectionInOrder) {
    CCheckContent d(*m_app);
    EXPECT_EQ(d.windowTitle(), s("Check database content"));
    for (int id : {1368, 1370, 1371, 1391}) {
        auto* box = d.findChild<QCheckBox*>(QString::number(id));
        ASSERT_NE(box, nullptr) << id;
        EXPECT_FALSE(box->isChecked()) << id;
        box->setChecked(true);
    }
    // 1373 only lists and is preset; 1374 turns the repair on, as the gfp rows marked Updated
    // show.
    EXPECT_TRUE(d.findChild<QRadioButton*>(s("1373"))->isChecked());
    d.findChild<QRadioButton*>(s("1374"))->click();
    // 1 is the id of the OK button, which writes the report and closes the dialog with IDOK.
    d.findChild<QAbstractButton*>(s("1"))->click();
    EXPECT_EQ(d.result(), platform::IDOK);
    EXPECT_TRUE(QRegularExpression(s("^content_[0-9]{9,}\\.txt$")).match(d.m_reportName).hasMatch());
    const QString path = m_dir.file(d.m_reportName);
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});
    const QString header = controls::FormatListingHeader(
        s("Check seismic database content"), s("x"), QString::fromLatin1(CzelmorApp::kVersion),
        m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    // Both sides go through masked(), so parts that differ from run to run, such as the elapsed
    // time, are not compared literally. Repair mode alters the gfp section only; the other three
    // read the same as when listing.
    EXPECT_EQ(masked(readReport(path)),
              masked(header + kZeroSection + kSameSection + kDivisibleHeading +
                     s("2019001 1      L1                   gfp(  10000,  50000 ) Updated to 100-500\n"
                       "2019001 3      L3                   gfp(  10000, 250000 ) Updated to 100-2500\n") +
                     kDecreasingSection + s("\nElapsed time: 0\n")));
}

TEST_P(CheckContentTest, OkWithNoBoxWritesTheFrameOnlyAndTheCommandNeedsTheEditRight) {
    CCheckContent d(*m_app);
    d.findChild<QAbstractButton*>(s("1"))->click();
    const QString header = controls::FormatListingHeader(
        s("Check seismic database content"), s("x"), QString::fromLatin1(CzelmorApp::kVersion),
        m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    EXPECT_EQ(masked(readReport(m_dir.file(d.m_reportName))), masked(header + s("\nElapsed time: 0\n")));

    app::CommandTable commands;
    app::Rights rights;
    // The table gets the rights through this function, and the lambda refers to the local object,
    // so setting mayEdit later takes effect without registering again.
    commands.setRightsSource([&rights] { return rights; });
    maintenance::MaintenanceCommands::registerIn(commands, nullptr);
    EXPECT_FALSE(commands.isEnabled(33846));
    rights.mayEdit = 1;
    ASSERT_TRUE(commands.isEnabled(33846));
    bool ran = false;
    // The handler plays the user when the command opens the dialog. The flag shows that it was
    // really called; without it, a command that opens nothing would pass.
    m_ui.onModal<CCheckContent>([&ran](CCheckContent& dialog) {
        ran = true;
        EXPECT_EQ(dialog.m_zeroCoordinates + dialog.m_sameFirstLast + dialog.m_divisibleGfps +
                      dialog.m_decreasingReceivers + dialog.m_action,
                  0);
        dialog.reject();
        return dialog.result();
    });
    EXPECT_TRUE(commands.execute(33846));
    EXPECT_TRUE(ran);
}

// Each TEST_P runs once with kCipher and once with kPlain, and libraryName supplies the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Libraries, CheckContentTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
