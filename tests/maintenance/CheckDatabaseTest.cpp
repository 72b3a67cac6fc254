// The integrity dialog: its boxes, defaults and action labels, the report it writes on OK with every
// section in run order, its failures, and the command that opens it.
#include "FaultFixture.h"
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "controls/ReportFile.h"
#include "maintenance/CheckDatabase.h"
#include "maintenance/MaintenanceCommands.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using maintenance::CCheckDatabase;
using namespace maintenancetest;

namespace {

// An application object on fresh settings and a scripted Ui, whose main database holds the planted faults.
class CheckDatabaseTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    // The base SetUp comes first, as the lines below already use m_app. The library name is the
    // test parameter, so the whole suite runs on both builds with the same planted faults.
    void SetUp() override {
        AppFixtureOn::SetUp();
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_dbModificationTime = QStringLiteral("2026.01.02 03:04:05");
        openMain(QString::fromLatin1(GetParam()));
        // The next line dereferences the connection. A fatal failure in SetUp makes googletest
        // skip the test body, so no test runs on a database that did not open.
        ASSERT_TRUE(m_app->m_mainDb->IsOpen());
        seedFaults(*m_app->m_mainDb);
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }
    // Controls carry their numeric id as object name. The result is null for an unknown id, so a
    // test that uses a new id should assert the pointer before dereferencing it.
    QCheckBox* box(CCheckDatabase& d, int id) { return d.findChild<QCheckBox*>(QString::number(id)); }
    QLabel* label(CCheckDatabase& d, int id) { return d.findChild<QLabel*>(QString::number(id)); }
    // Clicks the real button, so the dialog's own handlers run and a check box is toggled, not
    // set: a click on a ticked box unticks it.
    void click(CCheckDatabase& d, int id) { d.findChild<QAbstractButton*>(QString::number(id))->click(); }

    // The integrity reports of the working directory.
    QStringList reports() const {
        return QDir(m_dir.path()).entryList({QStringLiteral("integrity_*.txt")}, QDir::Files, QDir::Name);
    }

    // The expected report: the header of the listing, then body and the elapsed time (masked).
    QString expectedReport(const QString& body) const {
        return masked(controls::FormatListingHeader(s("Check seismic database integrity"), s("x"),
                                                    QString::fromLatin1(CzelmorApp::kVersion),
                                                    m_app->m_seismicDatabase, m_app->m_dbModificationTime) +
                      body + s("\nElapsed time: 00:00:00\n"));
    }
};

TEST_P(CheckDatabaseTest, OpensWithTheMainChecksTickedAndTheActionLabelsGreyed) {
    CCheckDatabase d(*m_app);
    EXPECT_EQ(d.windowTitle(), s("Check references in database "));
    EXPECT_EQ(d.objectName(), s("396"));
    // The box ids in run order, which is not the order of the numbers. The loop below goes up to
    // kCheckCount and indexes this array, so a new check needs its id here, at the place where it
    // runs.
    const int ids[] = {1323, 1322, 1335, 1336, 1337, 1324, 1325, 1339, 1326, 1327,
                       1328, 1330, 1329, 1331, 1342, 1375, 1334, 1338, 1343, 1340};
    for (int run = 0; run < CCheckDatabase::kCheckCount; ++run) {
        SCOPED_TRACE(run + 1);
        EXPECT_EQ(CCheckDatabase::boxId(run), ids[run]);
        QCheckBox* check = box(d, ids[run]);
        ASSERT_NE(check, nullptr);
        // Runs 1 to 15 start ticked. Run 0, box 1323, and runs 16 to 19, the four SPS boxes 1334,
        // 1338, 1343 and 1340, start clear.
        EXPECT_EQ(check->isChecked(), run >= 1 && run < 16);
        EXPECT_TRUE(check->isEnabled());
    }
    EXPECT_EQ(box(d, 1327)->text(), s("'avsp\" table (contractor_id,country_id,well_id )"));
    EXPECT_EQ(box(d, 1325)->text(), s("'lines' table ( project_id, country_id, client_id,processor_id,"
                                      "projection_id,aline_id, processingtype_id ) "));
    EXPECT_EQ(qobject_cast<QGroupBox*>(box(d, 1334)->parent())->title(), s("2D SPS "));
    EXPECT_EQ(qobject_cast<QGroupBox*>(box(d, 1340)->parent())->title(), s("3D SPS"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(box(d, 1375)->parent())->title(), s("Main database"));
    // 1345 is the choice to list only, preset and stored as m_action 0; 1347 is the choice to
    // repair, stored as 1.
    EXPECT_TRUE(d.findChild<QRadioButton*>(s("1345"))->isChecked());
    EXPECT_EQ(d.m_action, 0);

    // These labels tell what a repair does to the tables, so they are enabled only while the
    // repair choice is on. 1347 is not among them because it is a radio button.
    const int labels[] = {1346, 1348, 1349, 1350, 1354, 1355, 1356, 1357, 1358, 1359,
                          1360, 1361, 1362, 1363, 1364, 1365, 1366, 1367, 1369};
    for (int id : labels) {
        ASSERT_NE(label(d, id), nullptr) << id;
        EXPECT_FALSE(label(d, id)->isEnabled()) << id;
    }
    EXPECT_EQ(label(d, 1357)->text(), s("delete grid referencing nonexisting project"));
    EXPECT_EQ(label(d, 1363)->text(), s("delete entries pointing to nonexisting item"));
    click(d, CCheckDatabase::IDC_PERFORM_ACTION);
    for (int id : labels)
        EXPECT_TRUE(label(d, id)->isEnabled()) << id;
    click(d, CCheckDatabase::IDC_LIST_ONLY);
    for (int id : labels)
        EXPECT_FALSE(label(d, id)->isEnabled()) << id;
}

TEST_P(CheckDatabaseTest, SelectAllAndUnselectAllLeaveTheActionAlone) {
    CCheckDatabase d(*m_app);
    click(d, CCheckDatabase::IDC_PERFORM_ACTION);
    click(d, CCheckDatabase::IDC_SELECT_ALL);
    for (int run = 0; run < CCheckDatabase::kCheckCount; ++run) {
        EXPECT_TRUE(box(d, CCheckDatabase::boxId(run))->isChecked()) << run;
        // The option already reads 1 after the button, with no UpdateData call in between.
        EXPECT_EQ(d.option(run), 1) << run;
    }
    EXPECT_TRUE(d.findChild<QRadioButton*>(s("1347"))->isChecked());
    click(d, CCheckDatabase::IDC_UNSELECT_ALL);
    for (int run = 0; run < CCheckDatabase::kCheckCount; ++run)
        EXPECT_FALSE(box(d, CCheckDatabase::boxId(run))->isChecked()) << run;
    d.UpdateData(true);
    EXPECT_EQ(d.m_action, 1);
}

TEST_P(CheckDatabaseTest, FullRepairRunWritesEverySectionInRunOrderAndOpensTheReport) {
    // The rowid is fetched before the run, because the repair deletes the row. With GROUP BY,
    // SQLite may take rowid from any row of the group, so the number is asked from the database
    // and not written into the expected text. The lambda ends the statement before the repair
    // starts.
    const QString cdpRowid = [&] {
        Statement statement(db(), s("SELECT rowid FROM (SELECT rowid, * FROM cdpcoords GROUP BY line_id) "
                                    "WHERE line_id = 70"));
        return statement.step() == db::SQLITE_ROW ? statement.columnText(0) : QString();
    }();
    ASSERT_FALSE(cdpRowid.isEmpty());

    CCheckDatabase d(*m_app);
    // Select all ticks 20 boxes; one click each on the four SPS boxes unticks them. That leaves
    // the sixteen of the main database, including 1323, which is off by default.
    click(d, CCheckDatabase::IDC_SELECT_ALL);
    // The main database's sixteen boxes.
    for (int id : {1334, 1338, 1343, 1340})
        click(d, id);
    click(d, CCheckDatabase::IDC_PERFORM_ACTION);
    // OK asks nothing before it repairs.
    click(d, platform::IDOK);
    EXPECT_EQ(d.result(), platform::IDOK);

    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports().first(), d.m_reportName);
    EXPECT_TRUE(QRegularExpression(s("^integrity_[0-9]{9,}\\.txt$")).match(d.m_reportName).hasMatch());
    const QString path = m_dir.file(d.m_reportName);
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});

    // The text follows the run order: first the tables searched for unreferenced entries, then the
    // link tables, whose bad rows are deleted, then the tables whose wrong ids are reset or
    // removed. Ids in ppLink are padded to five characters, so 33 has three blanks before it,
    // while 12345678 is printed whole. O'Brien and 0 OR 1=1 are stored as ids and must be handled
    // as values: pasted into a statement, the quote would break it and the condition would match
    // every row.
    const QString body =
        s("Wrong references and unreferenced targets will be deleted.\n\n"
          "\n\nChecking all entries in 'processors table are referenced\n"
          "The following entries are not referenced in the database. Could be deleted.\n"
          "Idle (2)\n\n\n"
          "\n\nChecking all entries in 'countries table are referenced\n"
          "The following entries are not referenced in the database. Could be deleted.\n"
          "Upholia (3)\n\n\n"
          "\n\nChecking all entries in 'clients table are referenced\n"
          "All entries in the 'clients' table are referenced.\n\n"
          "\n\nChecking all entries in 'contractors' table are referenced\n"
          "All entries in the 'contractors' table are referenced.\n\n"
          "\n\nChecking all entries in 'projections' table are referenced\n"
          "All entries in the 'projections' table are referenced.\n\n"
          "\n\nChecking all entries in 'processingtypes' table are referenced\n"
          "All entries in the 'processingtypes' table are referenced.\n\n"
          "\n\nChecking ppLink\n\n"
          "ppLink.processor_id='     ' (rowid=2) does not exist in 'processors' database table. Deleted.\n"
          "ppLink.processor_id='     ' (rowid=3) does not exist in 'processors' database table. Deleted.\n"
          "ppLink.project_id='   33' (rowid=4) does not exist in 'projects' database table. Deleted.\n"
          "ppLink.processor_id='12345678' (rowid=5) does not exist in 'processors' database table. Deleted.\n"
          "\n\n"
          "\n\nChecking link3Dpps\n\n"
          "link3Dpps.project_id='   44' does not exist in 'projects' database table. Deleted.\n"
          "link3Dpps.swath_id ='77' does not exist in 'swathes' database table. Deleted 77 swath_id from "
          "link3Dpps.\n"
          "\n\n"
          "\n\nChecking ppLinkVSP\n\n"
          "ppLinkVSP.avsp_id='9' does noot exists in 'avsp' table. Deleted.\n"
          "\n\n"
          "\n\nChecking rlLink2D\n\n"
          "rlLink2D.line_id='89' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
          "rlLink2D.rline_id='88' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
          "\n"
          "\n\n"
          "\n\nChecking existence of references in 'projects' table\n"
          "projects.processor_id=9 does not exists in 'processors' table!projects.processor_id resetted\n"
          "projects.processor_id=9 does not exists in 'processors' table!projects.processor_id resetted\n"
          "projects.processor_id=0 does not exists in 'processors' table!projects.processor_id resetted\n"
          "\n\nChecking existence of references in 'lines' table\n"
          "lines.processor_id=9 does not exists in 'processors' table!lines.processor_id resetted\n"
          "lines.country_id=77 does not exists in 'countries' table!lines.country_id resetted\n"
          "lines.client_id=0 does not exists in 'clients' table!lines.client_id resetted\n"
          "lines.aline_id=O'Brien does not exists in 'alines' table!lines.aline_id resetted\n"
          "lines.projection_id=99 does not exists in 'projections' table!lines.projection_id resetted\n"
          "\n\n"
          "\n\nChecking existence of references in 'alines' table\n"
          "alines.contractor_id=5 does not exists in 'contractors' table!alines.contractor_id resetted\n"
          "\n\n"
          "\n\nChecking existence of references in 'aprojects3D' table\n"
          "All entries in 'aprojects3D' table reference existing items.\n"
          "\n\nChecking existence of references in 'avsp' table\n"
          "avsp.well_id=4 does not exists in 'wells' table!avsp.well_id resetted\n"
          "\n\nChecking existence of references in 'wells' table\n"
          "wells.country_id=-4 does not exists in 'countries' table!wells.country_id resetted\n"
          "\n\nChecking existence of references in 'poligons3d' table\n"
          "poligons3d(2)->project_id(50) does not exists in 'projects' table!\n"
          "project_id=50 is deleted from poligon3d, as this project is non existing\n"
          "poligons3d(3)->project_id(50) does not exists in 'projects' table!\n"
          "project_id=50 is deleted from poligon3d, as this project is non existing\n"
          "poligons3d(4)->project_id(0 OR 1=1) does not exists in 'projects' table!\n"
          "project_id=0 OR 1=1 is deleted from poligon3d, as this project is non existing\n"
          "\n\nChecking existence of references in 'grids3d' table\n"
          "grids3d.project_id=42 does not exists in 'projects' table!grids3d.project_id resetted\n"
          "\n\nChecking existence of references in 'cdpcoords' table\n"
          "cdpcoords(%1)->line_id(70) does not exists in 'lines' table!\n"
          "line_id=70 is deleted from cdpcoords, as it dpes not exists in 'line' table\n"
          "\n\nChecking existence of references in 'swathes' table\n"
          "8 acquisition project_id does not exists.\nTherefore references to it is deleted from 'swathes' "
          "table.\n"
          "8 acquisition project_id does not exists.\nTherefore references to it is deleted from 'swathes' "
          "table.\n"
          " acquisition project_id does not exists.\nTherefore references to it is deleted from 'swathes' "
          "table.\n"
          " acquisition project_id does not exists.\nTherefore references to it is deleted from 'swathes' "
          "table.\n"
          "\n\nChecking contoures2D.project_id existence of projects\n"
          "contoures2D(3)->project_id(60) does not exists in 'projects' table!\n"
          "project_id=60 is deleted from contoures2D, as this project does non exist in projects\n")
            .arg(cdpRowid);
    EXPECT_EQ(masked(readReport(path)), expectedReport(body));

    // A second run finds nothing left to repair but the unreferenced rows, which it only lists.
    CCheckDatabase again(*m_app);
    click(again, CCheckDatabase::IDC_SELECT_ALL);
    for (int id : {1334, 1338, 1343, 1340})
        click(again, id);
    click(again, CCheckDatabase::IDC_PERFORM_ACTION);
    click(again, platform::IDOK);
    const QString second = readReport(m_dir.file(again.m_reportName));
    // Both spellings are needed, since the ppLinkVSP message has its own. The first text also
    // matches the messages that say "does not exists".
    EXPECT_FALSE(second.contains(QLatin1String("does not exist")));
    EXPECT_FALSE(second.contains(QLatin1String("does noot exist")));
    EXPECT_TRUE(second.contains(QLatin1String("Idle (2)\n")));
    // In the first run this table had five wrong ids; now it gets the sentence for a table without
    // faults.
    EXPECT_TRUE(
        second.contains(QLatin1String("All entries in 'lines' table reference existing items.\n\n\n")));
}

TEST_P(CheckDatabaseTest, NoBoxTickedWritesTheFrameOnly) {
    for (int action : {0, 1}) {
        SCOPED_TRACE(action);
        // Reports of the first pass are removed so that the count of exactly one holds in the
        // second pass too.
        for (const QString& name : reports())
            QFile::remove(m_dir.file(name));
        CCheckDatabase d(*m_app);
        click(d, CCheckDatabase::IDC_UNSELECT_ALL);
        if (action) click(d, CCheckDatabase::IDC_PERFORM_ACTION);
        click(d, platform::IDOK);
        ASSERT_EQ(reports().size(), 1);
        // The announcement of deletions depends on the repair choice alone, so it appears even
        // when no check runs.
        EXPECT_EQ(masked(readReport(m_dir.file(reports().first()))),
                  expectedReport(action ? s("Wrong references and unreferenced targets will be deleted.\n\n")
                                        : QString()));
    }
    // Nothing changed.
    Statement count(db(), s("SELECT count(*) FROM ppLink"));
    ASSERT_EQ(count.step(), db::SQLITE_ROW);
    // The five planted ppLink rows are all there; the repair would have deleted rows 2 to 5 and
    // left one.
    EXPECT_EQ(count.columnInt(0), 5);
}

TEST_P(CheckDatabaseTest, ReportThatCannotBeCreatedKeepsTheDialogOpenAndRunsNothing) {
    // A working directory below a plain file cannot hold a report.
    const QString blocker = m_dir.file(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The report is created in m_workingDirectory, so pointing it at a plain file makes the
    // creation fail while the database itself stays usable.
    m_app->m_workingDirectory = blocker;
    CCheckDatabase d(*m_app);
    // The dialog is shown so that isVisible() can tell a dialog kept open from one that closed.
    d.show();
    // With repair chosen, an untouched ppLink table proves that the report is opened before any
    // check runs.
    click(d, CCheckDatabase::IDC_PERFORM_ACTION);
    m_ui.expectMessage(QStringLiteral(" log file open error!"));
    click(d, platform::IDOK);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_TRUE(
        m_ui.messages().front().text.startsWith(QDir(blocker).filePath(QStringLiteral("integrity_"))));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.m_reportName.isEmpty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    Statement count(db(), s("SELECT count(*) FROM ppLink"));
    ASSERT_EQ(count.step(), db::SQLITE_ROW);
    EXPECT_EQ(count.columnInt(0), 5);
    d.reject();
    EXPECT_EQ(d.result(), platform::IDCANCEL);
}

TEST_P(CheckDatabaseTest, ARepairReportThatCannotBeWrittenSaysNoRecordIsLeftAndIsNotOpened) {
    CCheckDatabase d(*m_app);
    d.show();
    click(d, CCheckDatabase::IDC_PERFORM_ACTION);
    // More than one message may come, so they are collected and searched as one joined text.
    m_ui.allowUnexpectedMessages();
    // The disk is full: nothing past the first bytes of any file reaches it.
    const int code = support::RunWithFileSizeLimit(64, [&] {
        click(d, platform::IDOK);
        const QString told = m_ui.messageTexts().join(QLatin1Char('|'));
        if (!told.contains(QStringLiteral(" file write error!\n"))) return 1;
        // The repairs are already made when the write fails, so the user has to be told that their
        // only record is incomplete.
        if (!told.contains(QStringLiteral("could not be written whole. It is the only record of what the "
                                          "repairs changed")))
            return 2;
        return m_ui.startedPrograms().empty() ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    // The pattern has no extension, so a leftover under another suffix would be found as well.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("integrity_*")}, QDir::Files).isEmpty());
}

TEST_P(CheckDatabaseTest, CommandNeedsTheEditRightAndRunsTheDialog) {
    app::CommandTable commands;
    app::Rights rights;
    commands.setRightsSource([&rights] { return rights; });
    maintenance::MaintenanceCommands::registerIn(commands, nullptr);
    // The handler is registered whatever the rights are; they decide only whether the command is
    // enabled.
    ASSERT_TRUE(commands.hasHandler(33829));
    EXPECT_FALSE(commands.isEnabled(33829));
    rights.mayEdit = 1;
    EXPECT_TRUE(commands.isEnabled(33829));

    bool ran = false;
    // The handler plays the user. m_checkLines is 1 because its box is ticked by default, and the
    // rejected dialog must leave no report behind.
    m_ui.onModal<CCheckDatabase>([&ran](CCheckDatabase& d) {
        ran = true;
        EXPECT_EQ(d.m_checkLines, 1);
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(commands.execute(33829));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(reports().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, CheckDatabaseTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
