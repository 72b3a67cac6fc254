// Failures and Cancel inside a run of checks: a link check's repairs go back whole after a failed
// delete, the connection is left outside any transaction, and the following checks still run and keep
// their repairs; a Cancel keeps what was repaired before it.
#include "FaultFixture.h"
#include "MaintenanceTestSupport.h"

#include "maintenance/MainChecks.h"

using maintenance::CheckEnd;
using maintenance::MainChecks;
using namespace maintenancetest;

namespace {

// The seeded rows and each test's own extra rows decide the finding counts in the expected
// reports, so a change to seedFaults can change the texts here. Triggers that raise an error make
// a chosen delete fail, and m_host cancels a progress window at a given step and records errors
// and windows.
class FailureTest : public MainDbTest {
protected:
    void SetUp() override {
        MainDbTest::SetUp();
        seedFaults(db());
    }
    TestHost m_host;
};

TEST_P(FailureTest, FailedDeleteTakesTheLinkChecksRepairsBackAndTheNextCheckStillCommits) {
    exec("INSERT INTO link3Dpps (project_id,swath_id) VALUES (46,78)");
    // RAISE(ABORT) undoes only the statement that failed and leaves an open transaction open. That
    // the earlier deletes come back is therefore the work of the check's own rollback, not of the
    // trigger.
    exec("CREATE TRIGGER keep_78 BEFORE DELETE ON link3Dpps WHEN old.swath_id = 78 "
         "BEGIN SELECT RAISE(ABORT, 'link kept'); END");
    // Both results start with the opposite of what is expected, so a check that did not run cannot
    // pass.
    CheckEnd link = CheckEnd::Completed, next = CheckEnd::Failed;
    // Both checks share one MainChecks and one connection. Had the first left its transaction
    // open, the second could not start and commit its own.
    const QString text = report([&](controls::ReportFile& file) {
        MainChecks checks(db(), file, m_host, true);
        link = checks.CheckLink3Dpps();
        next = checks.CheckPpLinkVSP();
    });
    EXPECT_EQ(link, CheckEnd::Failed);
    EXPECT_EQ(next, CheckEnd::Completed);
    EXPECT_EQ(text,
              s("\n\nChecking link3Dpps\n\n"
                "link3Dpps.project_id='   44' does not exist in 'projects' database table. Deleted.\n"
                "link3Dpps.swath_id ='77' does not exist in 'swathes' database table. Deleted 77 swath_id "
                "from link3Dpps.\n"
                "link3Dpps.project_id='   46' does not exist in 'projects' database table. \n"
                "Repairs of this check were undone after the error above.\n"
                "\n\nChecking ppLinkVSP\n\n"
                "ppLinkVSP.avsp_id='9' does noot exists in 'avsp' table. Deleted.\n"
                "\n\n"));
    // The host gets the failed statement with its placeholder and, on the next line, SQLite's own
    // message.
    EXPECT_EQ(m_host.errors(), QStringList{"DELETE FROM link3Dpps WHERE project_id = ?\nlink kept"});
    EXPECT_TRUE(outsideTransaction());
    // Every link3Dpps row is back, and the ppLinkVSP repair stays.
    EXPECT_EQ(rows(s("SELECT project_id, swath_id FROM link3Dpps")), (QStringList{"1|1", "44|77", "46|78"}));
    EXPECT_EQ(rows(s("SELECT project_id, avsp_id FROM ppLinkVSP")), QStringList{"1|1"});
    // Its progress window was closed.
    ASSERT_EQ(m_host.progresses().size(), 2u);
    EXPECT_TRUE(m_host.progresses()[0]->finished());
}

// The empty and NULL processor rows, 2 and 3, are deleted before row 4 fails. Without a
// transaction around the check those deletes stand. Row 5 names a missing processor too, but stays
// because the check ends at the failure, and the report breaks off where "Deleted." would follow.
TEST_P(FailureTest, FailedDeleteOfACheckWithoutTransactionKeepsItsEarlierRepairsAndEndsIt) {
    exec("CREATE TRIGGER keep_33 BEFORE DELETE ON ppLink WHEN old.project_id = 33 "
         "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    CheckEnd end = CheckEnd::Completed;
    const QString text = report([&](controls::ReportFile& file) {
        MainChecks checks(db(), file, m_host, true);
        end = checks.CheckPpLink();
    });
    EXPECT_EQ(end, CheckEnd::Failed);
    EXPECT_EQ(
        text,
        s("\n\nChecking ppLink\n\n"
          "ppLink.processor_id='     ' (rowid=2) does not exist in 'processors' database table. Deleted.\n"
          "ppLink.processor_id='     ' (rowid=3) does not exist in 'processors' database table. Deleted.\n"
          "ppLink.project_id='   33' (rowid=4) does not exist in 'projects' database table. "));
    EXPECT_EQ(rows(s("SELECT rowid FROM ppLink")), (QStringList{"1", "4", "5"}));
    EXPECT_TRUE(outsideTransaction());
}

TEST_P(FailureTest, FailedDeleteEndsADeleteCheckWithoutItsSuccessLine) {
    // Rows 2 and 3 both belong to project 50 and go in one delete. The trigger aborts it, so
    // neither is removed, and row 4 with its own bad reference is not reached.
    exec("CREATE TRIGGER keep_50 BEFORE DELETE ON poligons3d WHEN old.project_id = 50 "
         "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    CheckEnd end = CheckEnd::Completed;
    const QString text = report([&](controls::ReportFile& file) {
        MainChecks checks(db(), file, m_host, true);
        end = checks.CheckPoligons3DReferences();
    });
    EXPECT_EQ(end, CheckEnd::Failed);
    EXPECT_EQ(text, s("\n\nChecking existence of references in 'poligons3d' table\n"
                      "poligons3d(2)->project_id(50) does not exists in 'projects' table!\n"));
    // The failed delete is whole: no row of project 50 went.
    EXPECT_EQ(rows(s("SELECT xid FROM poligons3d")), (QStringList{"1", "2", "3", "4"}));
}

TEST_P(FailureTest, CancelInTheLinesCheckKeepsItsRepairsAndTheNextCheckRuns) {
    // The first number picks the progress window, the second the step: only the lines check is
    // cancelled, at its third row. The window of the alines check has index 1 and runs through
    // both of its rows, as the step counts at the end confirm.
    m_host.cancelWindowAtStep(0, 3);
    CheckEnd lines = CheckEnd::Completed, alines = CheckEnd::Failed;
    const QString text = report([&](controls::ReportFile& file) {
        MainChecks checks(db(), file, m_host, true);
        lines = checks.CheckLinesReferences();
        alines = checks.CheckALinesReferences();
    });
    EXPECT_EQ(lines, CheckEnd::Cancelled);
    EXPECT_EQ(alines, CheckEnd::Completed);
    EXPECT_EQ(text,
              s("\n\nChecking existence of references in 'lines' table\n"
                "lines.processor_id=9 does not exists in 'processors' table!lines.processor_id resetted\n"
                "4 of 5 findings were neither listed nor repaired: the check was cancelled.\n"
                "\n\n"
                "\n\nChecking existence of references in 'alines' table\n"
                "alines.contractor_id=5 does not exists in 'contractors' table!alines.contractor_id "
                "resetted\n\n\n"));
    // Row 2's reset stays; rows after the third were not visited.
    EXPECT_EQ(rows(s("SELECT xid, processor_id, country_id FROM lines WHERE xid IN (2,5)")),
              (QStringList{"2|''|1", "5|1|77"}));
    EXPECT_EQ(rows(s("SELECT xid, contractor_id FROM alines")), (QStringList{"1|1", "2|''"}));
    ASSERT_EQ(m_host.progresses().size(), 2u);
    EXPECT_EQ(m_host.progresses()[0]->steps(), 3);
    EXPECT_TRUE(m_host.progresses()[0]->finished());
    EXPECT_EQ(m_host.progresses()[1]->steps(), 2);
}

TEST_P(FailureTest, CancelInALinkCheckCommitsWhatWasRepairedBeforeIt) {
    // Each of the rows 88|89 and 90|91 has two missing ends, which makes four findings. The Cancel
    // comes after the two of the first row: that row is deleted and committed, and 90|91 stays.
    // Unlike a failure, a Cancel does not roll back.
    exec("INSERT INTO rlLink2D (rline_id,line_id) VALUES (90,91)");
    m_host.cancelWindowAtStep(0, 2);
    CheckEnd end = CheckEnd::Completed;
    const QString text = report([&](controls::ReportFile& file) {
        MainChecks checks(db(), file, m_host, true);
        end = checks.CheckRlLink2D();
    });
    EXPECT_EQ(end, CheckEnd::Cancelled);
    EXPECT_EQ(
        text,
        s("\n\nChecking rlLink2D\n\n"
          "rlLink2D.line_id='89' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
          "rlLink2D.rline_id='88' does not exists in 'lines' table. This reference deleted from rlLink2D.\n"
          "\n"
          "2 of 4 findings were neither listed nor repaired: the check was cancelled.\n"
          "\n\n"));
    EXPECT_EQ(rows(s("SELECT rline_id, line_id FROM rlLink2D")), (QStringList{"1|1", "90|91"}));
    EXPECT_TRUE(outsideTransaction());
}

// The expected texts have no branch for the library, so both SQLite builds must give the same
// reports, word for word.
INSTANTIATE_TEST_SUITE_P(Libraries, FailureTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
