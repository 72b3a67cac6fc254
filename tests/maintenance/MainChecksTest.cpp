// Every check of the main database on one database with planted faults: the findings each one writes, in
// list and in repair mode, and what the repairs leave in the tables, on both SQLite builds.
#include "FaultFixture.h"
#include "MaintenanceTestSupport.h"

#include "maintenance/MainChecks.h"

using maintenance::CheckEnd;
using maintenance::MainChecks;
using namespace maintenancetest;

namespace {

// One row of the table that cases() builds: which check to run, in which mode, and what must come
// out of it. The rows are filled with plain braces, so the order of the members is the order of
// the values in cases(); a new member belongs at the end, or every row has to change.
struct Case {
    // Goes into the failure trace, so a failing comparison tells which row of the table it belongs
    // to.
    const char* what;
    // A pointer to member, so that checks and listings with the same signature share one loop; it
    // is called on a MainChecks made for that case.
    CheckEnd (MainChecks::*run)();
    // Off, the check only lists its findings; on, it also resets or deletes what it found and adds
    // the confirmations to the report.
    bool repair;
    // The whole text of the report, heading included, compared character for character: a line
    // break more or less fails the case.
    QString report;
    const char* stateQuery; // nullptr: nothing to compare
    // Rows expected from stateQuery after the run, cells joined by '|'. For a case in list mode
    // they are the planted rows, which shows that listing changed nothing.
    QStringList state;
};

// The headings used by several expectations are kept here. Each begins with two line breaks, which
// are part of the compared text.
const QString kProjectsHeading = s("\n\nChecking existence of references in 'projects' table\n");
const QString kLinesHeading = s("\n\nChecking existence of references in 'lines' table\n");
const QString kPoligonsHeading = s("\n\nChecking existence of references in 'poligons3d' table\n");
const QString kSwathesHeading = s("\n\nChecking existence of references in 'swathes' table\n");
// Expected twice in the Poligons3DRepair case, since polygons 2 and 3 both name project 50. The
// second finding writes its confirmation although the first one's delete has already taken both
// rows.
const QString kPoligonDeleted =
    s("project_id=50 is deleted from poligon3d, as this project is non existing\n");

// xid and processor_id of each planted project. Rows 2, 3 and 4 are the faults, with the missing
// processors 9, 9 and 0. Rows 5 and 6 hold the empty text and NULL, which the listing keeps apart
// as '' and NULL, so a repair that turned one into the other would show.
const QStringList kProjectsUnchanged = {"1|1", "2|9", "3|9", "4|0", "5|''", "6|NULL", "7|1"};
const QStringList kLinesUnchanged = {"1|1|1|1|1|1|1|1",     "2|5|1|9|1|NULL|1|1",  "3|5|1|1|1|NULL|1|1",
                                     "4|''|1|1|1|NULL|1|1", "5|1|77|1|1|NULL|0|1", "6|1|1|1|1|'O'Brien'|1|1",
                                     "7|1|1|1|99|NULL|1|1"};

// Builds the table anew on each call. The order of the rows carries no meaning, because the test
// puts the planted faults back before every case; a case can be added anywhere without touching
// its neighbours.
std::vector<Case> cases() {
    // Shared by the list case and the repair case, so the difference between their expected states
    // is exactly what the repair wrote. There is no ORDER BY: the expected rows rely on the order
    // in which SQLite scans the table.
    const char* projectsState = "SELECT xid, processor_id FROM projects";
    // The columns are listed by hand, and every expected row of 'lines' follows this order. Moving
    // or adding one means changing kLinesUnchanged and the state of the LinesRepair case together
    // with it.
    const char* linesState = "SELECT xid, project_id, country_id, processor_id, projection_id, "
                             "aline_id, client_id, processingtype_id FROM lines";
    return {
        // A reference stored as 9 and as '9' is missing twice; 0 always is; '' and NULL are never tested.
        {"ProjectsList", &MainChecks::CheckProjectsReferences, false,
         kProjectsHeading + s("projects.processor_id=9 does not exists in 'processors' table!\n"
                              "projects.processor_id=9 does not exists in 'processors' table!\n"
                              "projects.processor_id=0 does not exists in 'processors' table!\n"),
         projectsState, kProjectsUnchanged},
        // The first reset clears both rows of 9; the second row is still reported and "resetted" again.
        {"ProjectsRepair",
         &MainChecks::CheckProjectsReferences,
         true,
         kProjectsHeading + s("projects.processor_id=9 does not exists in 'processors' "
                              "table!projects.processor_id resetted\n"
                              "projects.processor_id=9 does not exists in 'processors' "
                              "table!projects.processor_id resetted\n"
                              "projects.processor_id=0 does not exists in 'processors' "
                              "table!projects.processor_id resetted\n"),
         projectsState,
         {"1|1", "2|''", "3|''", "4|''", "5|''", "6|NULL", "7|1"}},
        // Project 5 is found whether stored as 5 or '5'; an empty project gives no line; a row's findings
        // come in the order of its references; an apostrophe stays in the value.
        {"LinesList", &MainChecks::CheckLinesReferences, false,
         kLinesHeading + s("lines.processor_id=9 does not exists in 'processors' table!\n"
                           "lines.country_id=77 does not exists in 'countries' table!\n"
                           "lines.client_id=0 does not exists in 'clients' table!\n"
                           "lines.aline_id=O'Brien does not exists in 'alines' table!\n"
                           "lines.projection_id=99 does not exists in 'projections' table!\n"
                           "\n\n"),
         linesState, kLinesUnchanged},
        {"LinesRepair",
         &MainChecks::CheckLinesReferences,
         true,
         kLinesHeading +
             s("lines.processor_id=9 does not exists in 'processors' table!lines.processor_id resetted\n"
               "lines.country_id=77 does not exists in 'countries' table!lines.country_id resetted\n"
               "lines.client_id=0 does not exists in 'clients' table!lines.client_id resetted\n"
               "lines.aline_id=O'Brien does not exists in 'alines' table!lines.aline_id resetted\n"
               "lines.projection_id=99 does not exists in 'projections' table!lines.projection_id resetted\n"
               "\n\n"),
         linesState,
         {"1|1|1|1|1|1|1|1", "2|5|1|''|1|NULL|1|1", "3|5|1|1|1|NULL|1|1", "4|''|1|1|1|NULL|1|1",
          "5|1|''|1|1|NULL|''|1", "6|1|1|1|1|''|1|1", "7|1|1|1|''|NULL|1|1"}},
        {"ALinesList",
         &MainChecks::CheckALinesReferences,
         false,
         s("\n\nChecking existence of references in 'alines' table\n"
           "alines.contractor_id=5 does not exists in 'contractors' table!\n\n\n"),
         nullptr,
         {}},
        {"AProjects3DClean",
         &MainChecks::CheckAProjects3DReferences,
         true,
         s("\n\nChecking existence of references in 'aprojects3D' table\n"
           "All entries in 'aprojects3D' table reference existing items.\n"),
         nullptr,
         {}},
        {"AvspList",
         &MainChecks::CheckAvspReferences,
         false,
         s("\n\nChecking existence of references in 'avsp' table\n"
           "avsp.well_id=4 does not exists in 'wells' table!\n"),
         nullptr,
         {}},
        {"WellsNegativeId",
         &MainChecks::CheckWellsReferences,
         false,
         s("\n\nChecking existence of references in 'wells' table\n"
           "wells.country_id=-4 does not exists in 'countries' table!\n"),
         nullptr,
         {}},
        {"Grids3DRepairResets",
         &MainChecks::CheckGrids3DReferences,
         true,
         s("\n\nChecking existence of references in 'grids3d' table\n"
           "grids3d.project_id=42 does not exists in 'projects' table!grids3d.project_id resetted\n"),
         "SELECT xid, project_id FROM grids3d",
         {"1|1", "2|''"}},
        {"Poligons3DList",
         &MainChecks::CheckPoligons3DReferences,
         false,
         kPoligonsHeading + s("poligons3d(2)->project_id(50) does not exists in 'projects' table!\n"
                              "poligons3d(3)->project_id(50) does not exists in 'projects' table!\n"
                              "poligons3d(4)->project_id(0 OR 1=1) does not exists in 'projects' table!\n"),
         "SELECT xid FROM poligons3d",
         {"1", "2", "3", "4"}},
        // Two findings of project 50, one delete of both; the stored "0 OR 1=1" deletes only its own row.
        {"Poligons3DRepair",
         &MainChecks::CheckPoligons3DReferences,
         true,
         kPoligonsHeading + s("poligons3d(2)->project_id(50) does not exists in 'projects' table!\n") +
             kPoligonDeleted + s("poligons3d(3)->project_id(50) does not exists in 'projects' table!\n") +
             kPoligonDeleted +
             s("poligons3d(4)->project_id(0 OR 1=1) does not exists in 'projects' table!\n"
               "project_id=0 OR 1=1 is deleted from poligon3d, as this project is non existing\n"),
         "SELECT xid, project_id FROM poligons3d",
         {"1|1"}},
        {"Contoures2DRepair",
         &MainChecks::CheckContoures2DReferences,
         true,
         s("\n\nChecking contoures2D.project_id existence of projects\n"
           "contoures2D(3)->project_id(60) does not exists in 'projects' table!\n"
           "project_id=60 is deleted from contoures2D, as this project does non exist in projects\n"),
         "SELECT rowid, project_id FROM contoures2D",
         {"1|1", "2|1"}},
        {"SwathesList",
         &MainChecks::CheckSwathesReferences,
         false,
         kSwathesHeading + s("8 acquisition project_id does not exists. (swath rowid=2)\n"
                             "8 acquisition project_id does not exists. (swath rowid=3)\n"
                             " acquisition project_id does not exists. (swath rowid=4)\n"
                             " acquisition project_id does not exists. (swath rowid=5)\n"),
         "SELECT xid FROM swathes",
         {"1", "2", "3", "4", "5"}},
        // The empty and the NULL project are deleted as stored, not with a broken statement.
        {"SwathesRepair",
         &MainChecks::CheckSwathesReferences,
         true,
         kSwathesHeading + s("8 acquisition project_id does not exists.\n"
                             "Therefore references to it is deleted from 'swathes' table.\n"
                             "8 acquisition project_id does not exists.\n"
                             "Therefore references to it is deleted from 'swathes' table.\n"
                             " acquisition project_id does not exists.\n"
                             "Therefore references to it is deleted from 'swathes' table.\n"
                             " acquisition project_id does not exists.\n"
                             "Therefore references to it is deleted from 'swathes' table.\n"),
         "SELECT xid FROM swathes",
         {"1"}},
        {"PpLinkList",
         &MainChecks::CheckPpLink,
         false,
         s("\n\nChecking ppLink\n\n"
           "ppLink.processor_id='     ' (rowid=2) does not exist in 'processors' database table. \n"
           "ppLink.processor_id='     ' (rowid=3) does not exist in 'processors' database table. \n"
           "ppLink.project_id='   33' (rowid=4) does not exist in 'projects' database table. \n"
           "ppLink.processor_id='12345678' (rowid=5) does not exist in 'processors' database table. \n"
           "\n\n"),
         "SELECT rowid FROM ppLink",
         {"1", "2", "3", "4", "5"}},
        // The NULL processor goes as well as the empty one.
        {"PpLinkRepair",
         &MainChecks::CheckPpLink,
         true,
         s("\n\nChecking ppLink\n\n"
           "ppLink.processor_id='     ' (rowid=2) does not exist in 'processors' database table. Deleted.\n"
           "ppLink.processor_id='     ' (rowid=3) does not exist in 'processors' database table. Deleted.\n"
           "ppLink.project_id='   33' (rowid=4) does not exist in 'projects' database table. Deleted.\n"
           "ppLink.processor_id='12345678' (rowid=5) does not exist in 'processors' database table. "
           "Deleted.\n"
           "\n\n"),
         "SELECT rowid, project_id, processor_id FROM ppLink",
         {"1|1|1"}},
        {"Link3DppsBothEndsList",
         &MainChecks::CheckLink3Dpps,
         false,
         s("\n\nChecking link3Dpps\n\n"
           "link3Dpps.project_id='   44' does not exist in 'projects' database table. \n"
           "link3Dpps.swath_id ='77' does not exist in 'swathes' database table. \n"
           "\n\n"),
         nullptr,
         {}},
        // The first test deletes the row; the second finds nothing to delete and still confirms.
        {"Link3DppsBothEndsRepair",
         &MainChecks::CheckLink3Dpps,
         true,
         s("\n\nChecking link3Dpps\n\n"
           "link3Dpps.project_id='   44' does not exist in 'projects' database table. Deleted.\n"
           "link3Dpps.swath_id ='77' does not exist in 'swathes' database table. Deleted 77 swath_id from "
           "link3Dpps.\n"
           "\n\n"),
         "SELECT rowid, project_id, swath_id FROM link3Dpps",
         {"1|1|1"}},
        {"PpLinkVSPRepair",
         &MainChecks::CheckPpLinkVSP,
         true,
         s("\n\nChecking ppLinkVSP\n\n"
           "ppLinkVSP.avsp_id='9' does noot exists in 'avsp' table. Deleted.\n"
           "\n\n"),
         "SELECT rowid, project_id, avsp_id FROM ppLinkVSP",
         {"1|1|1"}},
        {"RlLink2DList",
         &MainChecks::CheckRlLink2D,
         false,
         s("\n\nChecking rlLink2D\n\n"
           "rlLink2D.line_id='89' does not exists in 'lines' table. \n"
           "rlLink2D.rline_id='88' does not exists in 'lines' table. \n"
           "\n\n"),
         "SELECT rowid FROM rlLink2D",
         {"1", "2"}},
        // Deleted by its rowid; the rline_id confirmation ends its own line, which leaves an empty one.
        {"RlLink2DRepair",
         &MainChecks::CheckRlLink2D,
         true,
         s("\n\nChecking rlLink2D\n\n"
           "rlLink2D.line_id='89' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
           "rlLink2D.rline_id='88' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
           "\n"
           "\n\n"),
         "SELECT rowid, rline_id, line_id FROM rlLink2D",
         {"1|1|1"}},
        {"UnreferencedProcessors",
         &MainChecks::ListUnreferencedProcessors,
         true,
         s("\n\nChecking all entries in 'processors table are referenced\n"
           "The following entries are not referenced in the database. Could be deleted.\n"
           "Idle (2)\n\n\n"),
         "SELECT xid FROM processors",
         {"1", "2"}},
        // Upholes do not count as users of a country; the listing changes nothing even with repair.
        {"UnreferencedCountries",
         &MainChecks::ListUnreferencedCountries,
         true,
         s("\n\nChecking all entries in 'countries table are referenced\n"
           "The following entries are not referenced in the database. Could be deleted.\n"
           "Upholia (3)\n\n\n"),
         "SELECT xid FROM countries",
         {"1", "2", "3"}},
        {"UnreferencedClients",
         &MainChecks::ListUnreferencedClients,
         false,
         s("\n\nChecking all entries in 'clients table are referenced\n"
           "All entries in the 'clients' table are referenced.\n\n"),
         nullptr,
         {}},
        {"UnreferencedContractors",
         &MainChecks::ListUnreferencedContractors,
         false,
         s("\n\nChecking all entries in 'contractors' table are referenced\n"
           "All entries in the 'contractors' table are referenced.\n\n"),
         nullptr,
         {}},
        {"UnreferencedProjections",
         &MainChecks::ListUnreferencedProjections,
         false,
         s("\n\nChecking all entries in 'projections' table are referenced\n"
           "All entries in the 'projections' table are referenced.\n\n"),
         nullptr,
         {}},
        {"UnreferencedProcessingTypes",
         &MainChecks::ListUnreferencedProcessingTypes,
         true,
         s("\n\nChecking all entries in 'processingtypes' table are referenced\n"
           "All entries in the 'processingtypes' table are referenced.\n\n"),
         nullptr,
         {}},
    };
}

// Gives each test a main database with the planted faults and one host that gathers the error
// boxes and progress windows. Tests that need clean or broken tables alter the planted ones first.
class MainChecksTest : public MainDbTest {
protected:
    // The base part has to run before the faults are planted, because seedFaults() writes into the
    // database that db() returns.
    void SetUp() override {
        MainDbTest::SetUp();
        seedFaults(db());
    }

    // Runs one check on the database as it now stands and gives back the text of its report. The
    // end of the check is compared here, so a test that wants a cancelled or failed run has to
    // name it; otherwise Completed is required. Each call makes its own MainChecks, so one run can
    // influence the next only through the tables and through m_host.
    QString run(CheckEnd (MainChecks::*check)(), bool repair, CheckEnd expected = CheckEnd::Completed) {
        return report([&](controls::ReportFile& file) {
            MainChecks checks(db(), file, m_host, repair);
            // EXPECT and not ASSERT: an ASSERT would leave only this lambda, while the caller
            // would go on all the same.
            EXPECT_EQ((checks.*check)(), expected);
        });
    }

    // Shared by all the runs of one test, so its errors and progress windows add up from run to
    // run; the counts in the tests below are totals. A new fixture object for each test starts
    // them from nothing.
    TestHost m_host;
};

// Walks through cases() and compares three things for each: the report, the error boxes and the
// tables afterwards. The comparisons are EXPECTs, so one failing case does not hide the cases
// after it.
TEST_P(MainChecksTest, EveryCheckWritesItsFindingsAndRepairsOnlyWhatItFound) {
    // Has to come before the loop: the repair cases change the tables, and the state kept here is
    // what restore() brings back for every case.
    keep();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh copy of the faults.
        restore();
        // A host for this case alone and not m_host, whose errors would pile up: one box in an
        // early case would then fail every later one.
        TestHost host;
        const QString text = report([&](controls::ReportFile& file) {
            MainChecks checks(db(), file, host, c.repair);
            // Findings do not make a check fail. Even the cases that list faults must end as
            // Completed; the other ends are for runs that were cancelled or could not read their
            // rows.
            EXPECT_EQ((checks.*c.run)(), CheckEnd::Completed);
        });
        EXPECT_EQ(text, c.report);
        // A repair whose statement fails shows a box, so an empty list here says that all the
        // statements of the case went through. The texts are printed on failure, since they hold
        // the SQL and the engine's message.
        EXPECT_TRUE(host.errors().isEmpty()) << host.errors().join(QLatin1Char('\n')).toStdString();
        // The cases that give no query also have an empty state, so there would be nothing to
        // compare.
        if (c.stateQuery) {
            EXPECT_EQ(rows(QString::fromUtf8(c.stateQuery)), c.state);
        }
        // Asked in list mode as well as in repair mode: no case may end with a transaction still
        // open on the connection the next case goes on with.
        EXPECT_TRUE(outsideTransaction());
    }
}

TEST_P(MainChecksTest, CdpcoordsReportsAMissingLineOnceAndItsRepairDeletesEveryPoint) {
    // The row reported is the one the table's grouped listing gives for the line.
    const QStringList grouped =
        rows(QStringLiteral("SELECT rowid, line_id FROM (SELECT rowid, * FROM cdpcoords "
                            "GROUP BY line_id) WHERE line_id = 70"));
    // An ASSERT, because first() below needs an element.
    ASSERT_EQ(grouped.size(), 1);
    // The row comes as "rowid|line_id", so the part before the first '|' is the rowid. It is asked
    // of the database and not written down here, since SQLite is free to choose which row of a
    // group gives the columns outside the GROUP BY.
    const QString rowid = grouped.first().section(QLatin1Char('|'), 0, 0);
    const QString heading = s("\n\nChecking existence of references in 'cdpcoords' table\n");
    // Built once for both modes: the repair writes the same finding line and then its own
    // confirmation under it.
    const QString finding = s("cdpcoords(%1)->line_id(70) does not exists in 'lines' table!\n").arg(rowid);

    EXPECT_EQ(run(&MainChecks::CheckCdpcoordsReferences, false), heading + finding);
    // The list run must leave all four points in place, or the repair below would have nothing to
    // show.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id = 70")), QStringList{"4"});
    EXPECT_EQ(run(&MainChecks::CheckCdpcoordsReferences, true),
              heading + finding +
                  s("line_id=70 is deleted from cdpcoords, as it dpes not exists in 'line' table\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT line_id, count(*) FROM cdpcoords GROUP BY line_id")),
              QStringList{"1|3"});
    // Listed again after the repair: the heading is now followed by the success line in place of
    // the finding.
    EXPECT_EQ(run(&MainChecks::CheckCdpcoordsReferences, false),
              heading + s("All entries in 'cdpcoords' table reference existing items.\n"));

    // Its progress window counts one step per line.
    ASSERT_EQ(m_host.progresses().size(), 3u);
    const auto& progress = *m_host.progresses().front();
    EXPECT_EQ(progress.titles(),
              QStringList{"Checking existence of lines referenced by 'cdpcoords' table ..."});
    EXPECT_EQ(progress.upper(), 2);
    EXPECT_EQ(progress.steps(), 2);
    EXPECT_TRUE(progress.finished());
}

// A cancelled repair must not look complete. The report gives the number of findings it did not
// reach beside the total, and the rows behind them stay.
TEST_P(MainChecksTest, ACancelledRepairSaysWhatItLeftUnlistedAndUnrepaired) {
    // The missing line 70 comes after line 1: Cancel after the first row leaves its finding unvisited.
    m_host.cancelWindowAtStep(0, 1);
    // The finding itself is not listed, only counted: "1 of 1" means that the total includes
    // findings the visit never came to. The third argument replaces the Completed that run() would
    // otherwise require.
    EXPECT_EQ(run(&MainChecks::CheckCdpcoordsReferences, true, CheckEnd::Cancelled),
              s("\n\nChecking existence of references in 'cdpcoords' table\n"
                "1 of 1 findings were neither listed nor repaired: the check was cancelled.\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id = 70")), QStringList{"4"});
    // Leaving the visit early must close the transaction as well, not only the normal way out.
    EXPECT_TRUE(outsideTransaction());
}

// Looks at the progress windows only, so the reports that run() returns are dropped. The three
// runs share m_host, and their windows are gathered in the order of the runs.
TEST_P(MainChecksTest, ProgressWindowsShowTheirCaptionsAndOneStepPerRow) {
    run(&MainChecks::CheckLinesReferences, false);
    run(&MainChecks::CheckPpLink, false);
    // This check opens no window, which is why three runs leave two windows below.
    run(&MainChecks::CheckProjectsReferences, false);
    // An ASSERT, because the two windows are taken by index afterwards.
    ASSERT_EQ(m_host.progresses().size(), 2u);
    // The lines window is up while the rows load, then gets its range.
    const auto& lines = *m_host.progresses()[0];
    // The same title stands twice because the window is started twice.
    EXPECT_EQ(lines.titles(), (QStringList{"Checking existence of references in 'lines' table...",
                                           "Checking existence of references in 'lines' table..."}));
    // All seven planted lines count, not only the four with faults: the range is the number of
    // rows visited, not of findings.
    EXPECT_EQ(lines.upper(), 7);
    EXPECT_EQ(lines.steps(), 7);
    EXPECT_TRUE(lines.finished());
    const auto& links = *m_host.progresses()[1];
    // Started once only, with the number of records already in the caption; the 5 must agree with
    // the range below.
    EXPECT_EQ(links.titles(), QStringList{"Checking 5 records of ppLink database table..."});
    EXPECT_EQ(links.upper(), 5);
    EXPECT_EQ(links.steps(), 5);
    EXPECT_TRUE(links.finished());
}

// Takes out just the faulty rows and runs nine checks with repair on. With nothing to repair, each
// must write its success line and no confirmation.
TEST_P(MainChecksTest, CleanTablesGetTheirSuccessLines) {
    exec("DELETE FROM projects WHERE xid IN (2,3,4)");
    exec("DELETE FROM lines WHERE xid IN (2,5,6,7)");
    exec("DELETE FROM ppLink WHERE rowid > 1");
    exec("DELETE FROM link3Dpps WHERE rowid > 1");
    exec("DELETE FROM ppLinkVSP WHERE rowid > 1");
    exec("DELETE FROM rlLink2D WHERE rowid > 1");
    // Swath 1 stays, because the remaining row of link3Dpps refers to it.
    exec("DELETE FROM swathes WHERE xid > 1");
    exec("DELETE FROM poligons3d WHERE xid > 1");
    exec("DELETE FROM contoures2D WHERE project_id = 60");
    EXPECT_EQ(run(&MainChecks::CheckProjectsReferences, true),
              kProjectsHeading + s("All entries in 'projects' table reference existing items.\n"));
    EXPECT_EQ(run(&MainChecks::CheckLinesReferences, true),
              kLinesHeading + s("All entries in 'lines' table reference existing items.\n\n\n"));
    EXPECT_EQ(
        run(&MainChecks::CheckPpLink, true),
        s("\n\nChecking ppLink\n\nAll ppLink.processor_id entries exist in processors and ppLink.project_id "
          "exist in project tables.\n\n"));
    EXPECT_EQ(run(&MainChecks::CheckLink3Dpps, true),
              s("\n\nChecking link3Dpps\n\nAll link3Dpps.project_id exist in projects table,\n"
                "All link3Dpps.swath_id exist in swathnew table\n\n\n"));
    EXPECT_EQ(run(&MainChecks::CheckPpLinkVSP, true),
              s("\n\nChecking ppLinkVSP\n\nAll ppLinkVSP.project_id and ppLinkVSP.avsp_id exist in project "
                "table.\n\n\n"));
    EXPECT_EQ(run(&MainChecks::CheckRlLink2D, true), s("\n\nChecking rlLink2D\n\nAll rlLink2D.line_id AND "
                                                       "rlLink2D.rline_id exist in 'lines' table.\n\n\n"));
    EXPECT_EQ(run(&MainChecks::CheckSwathesReferences, true),
              kSwathesHeading +
                  s("All entries in 'swathes' table reference existing 3D acquisition project.\n"));
    EXPECT_EQ(run(&MainChecks::CheckPoligons3DReferences, true),
              kPoligonsHeading + s("All entries in 'poligons' table reference existing items.\n"));
    EXPECT_EQ(run(&MainChecks::CheckContoures2DReferences, true),
              s("\n\nChecking contoures2D.project_id existence of projects\n"
                "All contoures2D.project_id exist in 'projects' table.\n"));
    // Covers all nine runs at once, since they share m_host.
    EXPECT_TRUE(m_host.errors().isEmpty());
}

// The listing asks which entries nobody uses, so an empty table has nothing to list and gets the
// success line. Lines that still name processing type 1 do not matter here; a missing target is
// what the lines check looks for.
TEST_P(MainChecksTest, EmptyReferenceTableListingWritesItsSuccessLine) {
    exec("DELETE FROM processingtypes");
    EXPECT_EQ(run(&MainChecks::ListUnreferencedProcessingTypes, false),
              s("\n\nChecking all entries in 'processingtypes' table are referenced\n"
                "All entries in the 'processingtypes' table are referenced.\n\n"));
}

// A check that cannot read its rows must end as Failed, with neither findings nor a success line:
// the success line would claim that all references were tested.
TEST_P(MainChecksTest, FailedRowQueryLeavesOnlyTheHeadingAfterItsBox) {
    // Breaks two things at once: the reference check of the table itself, and the listing of
    // countries, which reads wells.country_id among its users.
    exec("DROP TABLE wells");
    EXPECT_EQ(run(&MainChecks::CheckWellsReferences, true, CheckEnd::Failed),
              s("\n\nChecking existence of references in 'wells' table\n"));
    // Looked at before the second failing run below, which uses the same host. An ASSERT, because
    // first() follows.
    ASSERT_EQ(m_host.errors().size(), 1);
    // The box holds the statement, a line break and then the engine's message. The statement comes
    // from the same function the check uses, so a change of the query does not break this
    // comparison.
    EXPECT_TRUE(m_host.errors().first().startsWith(
        MainChecks::referenceQuery(maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Wells)) +
        QLatin1Char('\n')));
    // The message must name the missing table.
    EXPECT_TRUE(m_host.errors().first().contains(QLatin1String("wells")));
    // A listing whose user table is missing ends after its heading as well.
    EXPECT_EQ(run(&MainChecks::ListUnreferencedCountries, false, CheckEnd::Failed),
              s("\n\nChecking all entries in 'countries table are referenced\n"));
}

// A repair that fails for one value must not stop the others. The line break of a finding comes
// with its confirmation, so the two failed resets leave their lines open and the next finding
// follows directly after "table!".
TEST_P(MainChecksTest, FailedResetLeavesItsLineOpenAndTheVisitGoesOn) {
    // RAISE(ABORT) undoes only the statement that met it and leaves an open transaction alive, so
    // the reset of processor 0 can still succeed after the two failures. The condition is on the
    // old value, so rows holding another processor are updated as usual.
    exec("CREATE TRIGGER keep_nine BEFORE UPDATE ON projects WHEN old.processor_id = 9 "
         "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // run() requires Completed here: a failed reset is told by its box and does not turn the whole
    // check into a failed one.
    EXPECT_EQ(run(&MainChecks::CheckProjectsReferences, true),
              kProjectsHeading + s("projects.processor_id=9 does not exists in 'processors' table!"
                                   "projects.processor_id=9 does not exists in 'processors' table!"
                                   "projects.processor_id=0 does not exists in 'processors' table!"
                                   "projects.processor_id resetted\n"));
    // Two boxes, one for each row of processor 9. The first reset did not clear the second row,
    // and each finding sends its own statement. The value is bound, so the text shows '?' and not
    // 9; "kept" is the trigger's message.
    EXPECT_EQ(m_host.errors(),
              (QStringList{"UPDATE projects SET processor_id = '' WHERE processor_id = ?\nkept",
                           "UPDATE projects SET processor_id = '' WHERE processor_id = ?\nkept"}));
    // Projects 2 and 3 keep their 9, while project 4 was reset from 0 to the empty text: the reset
    // that worked was not lost with the two that failed.
    EXPECT_EQ(rows(QStringLiteral("SELECT xid, processor_id FROM projects WHERE xid BETWEEN 2 AND 4")),
              (QStringList{"2|9", "3|9", "4|''"}));
}

// Guards the speed of the listings, not their result: a subquery correlated with the outer row
// would read the user tables again for each entry. The test reads the wording of SQLite's query
// plan, so it depends on how the engine names these steps.
TEST_P(MainChecksTest, UnreferencedListingsReadEachUserColumnOnceNotPerRow) {
    for (auto kind : {maintenance::UnreferencedKind::Processors, maintenance::UnreferencedKind::Countries,
                      maintenance::UnreferencedKind::Projections}) {
        // The query is taken from the function that builds it for MainChecks and needs no check
        // object.
        const QString sql = MainChecks::unreferencedQuery(maintenance::unreferencedSpec(kind));
        // EXPLAIN QUERY PLAN only describes the statement and does not run it, so the planted rows
        // play no part in the outcome.
        const QString plan = rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql).join(QLatin1Char('\n'));
        EXPECT_FALSE(plan.contains(QLatin1String("CORRELATED"))) << plan.toStdString();
        // The second half of the proof: without it, an empty plan would pass the test above as
        // well.
        EXPECT_TRUE(plan.contains(QLatin1String("LIST SUBQUERY"))) << plan.toStdString();
    }
}

// A reference points nowhere exactly when a join of its target on the rowid finds no row, for every kind
// of value a reference column can hold (numbers as text, with spaces or signs, as reals, words, blobs, the
// empty text and NULL), on targets with rows and on empty ones.
TEST_P(MainChecksTest, AReferencePointsNowhereExactlyWhenAJoinOnTheRowidFindsNoRow) {
    // The tables and columns come from the spec of the wells check and are not repeated here, so
    // the test follows the spec when a reference is added to it.
    const maintenance::ReferenceCheckSpec spec =
        maintenance::referenceCheckSpec(maintenance::ReferenceCheckKind::Wells);
    // With a single test in the spec, the order of findings across several references would not be
    // tried at all.
    ASSERT_GE(spec.testCount, 2);
    // SQL literals, put into the INSERT as they stand: '1' with its quotes is a text, 1 a number,
    // x'31' a blob. Which of them match rowid 1 is not written down here; the join below lets
    // SQLite decide it by its own conversion rules.
    const char* values[] = {"1",     "'1'",  "' 1'", "'1 '",  "'1.0'", "1.0",    "1.5",
                            "'abc'", "''",   "NULL", "0",     "'0'",   "-3",     "x'31'",
                            "'0x01'", "'+1'", "'01'", "99999", "9223372036854775807"};
    // The pass with rows in the targets has to come first, because the second one empties them and
    // nothing fills them again.
    for (const bool emptyTargets : {false, true}) {
        SCOPED_TRACE(emptyTargets ? "empty targets" : "targets with rows");
        // Removes the planted wells, and in the second pass those of the first, so only the values
        // inserted below are judged.
        exec("DELETE FROM wells");
        for (int k = 0; k < spec.testCount; ++k) {
            // With no row in the target, even a plain 1 must be reported.
            if (emptyTargets) exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(spec.tests[k].target)));
            // Each well sets only one of the tested columns, so the 19 values are tried in each
            // column by themselves.
            for (const char* value : values)
                exec(QStringLiteral("INSERT INTO wells (well, %1) VALUES ('w', %2)")
                         .arg(QLatin1String(spec.tests[k].column), QLatin1String(value)));
        }
        // What a join on the rowid says of each row, test by test.
        QString columns = QStringLiteral("t.rowid");
        // Collects one LEFT JOIN per test, so that a well without a match stays in the result and
        // shows a NULL rowid on the target's side.
        QString joins;
        for (int k = 0; k < spec.testCount; ++k) {
            const QString column = QLatin1String(spec.tests[k].column);
            // Two cells per test: the stored value, and 1 when it points nowhere. length() is 0
            // for the empty text and NULL for NULL, so neither of them gives a 1; the check does
            // not test them either.
            columns += QStringLiteral(", t.%1, r%2.rowid IS NULL AND length(t.%1) > 0").arg(column).arg(k);
            // The number in the alias (r0, r1 and so on) keeps the joins apart even if two
            // references have the same target.
            joins += QStringLiteral(" LEFT JOIN %1 AS r%2 ON r%2.rowid = t.%3")
                         .arg(QLatin1String(spec.tests[k].target))
                         .arg(k)
                         .arg(column);
        }
        // Built in the order the check reports: by row, and within a row by the order of the tests
        // in the spec.
        QStringList expected;
        for (const QString& row :
             rows(QStringLiteral("SELECT %1 FROM wells AS t%2 ORDER BY t.rowid").arg(columns, joins))) {
            // Cell 0 is the rowid; test k has its value in cell 1 + 2k and its verdict in cell 2 +
            // 2k, so test 1 uses cells 3 and 4. Splitting at '|' works because no value above
            // contains one; a new value must not either.
            const QStringList cells = row.split(QLatin1Char('|'));
            for (int k = 0; k < spec.testCount; ++k) {
                // A verdict of 0 or NULL is no finding. value() gives an empty text for an index
                // past the end, so a short row is skipped here and does not stop the test.
                if (cells.value(2 + 2 * k) != QLatin1String("1")) continue;
                // The listing quotes texts; the report writes them bare.
                QString value = cells.value(1 + 2 * k);
                // Takes off one quote at each end and keeps everything between them, so '1 ' keeps
                // its space. The length test stops a lone quote from counting as both ends.
                if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
                    value = value.mid(1, value.size() - 2);
                // The three texts go into one arg() call, which fills all the places in a single
                // pass; a percent sign in a value could not be taken for a place.
                expected << QStringLiteral("wells.%1=%2 does not exists in '%3' table!")
                                .arg(QLatin1String(spec.tests[k].column), value,
                                     QLatin1String(spec.tests[k].target));
            }
        }
        // Two empty lists would be equal, so a join that found nothing would make the comparison
        // below pass without testing anything.
        ASSERT_FALSE(expected.isEmpty());
        QStringList found;
        // Run in list mode, since a repair would add its confirmation to the same line and no line
        // would match. The filter drops the heading and the empty lines.
        for (const QString& line : run(&MainChecks::CheckWellsReferences, false).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("does not exists"))) found << line;
        // Compares whole lists, so a missing finding, an extra one, a repeated one or a changed
        // order fails alike.
        EXPECT_EQ(found, expected);
    }
}

// Runs every TEST_P of this suite once per SQLite build, with libraryName giving each instance its
// name. A test added to the suite gets both builds without further work.
INSTANTIATE_TEST_SUITE_P(Libraries, MainChecksTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
