// Recomputed line figures: acquired-line statistics from the 2D SPS files, processed-line CDP statistics,
// GFP figures copied from the acquired line and the 2D line numbers; whole lines per batch under Cancel
// and failure; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/Recompute.h"

using maintenance::CheckEnd;
using maintenance::Recompute;
using maintenance::RecomputeOutcome;
using namespace maintenancetest;

namespace {

// Runs the recompute commands against a main database and 2D SPS block files in a temporary
// directory. Tests write rows, call a command through run(), then compare the outcome, the stored
// rows and what the host recorded of progress windows and errors.
class RecomputeTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        // Separated mode keeps the SPS data in one file per block of lines; the line-number test
        // switches it off for a while.
        m_app->m_separated = 1;
        openMain(library());
        // The two SPS connections are created with the SQLite build under test but are not opened
        // here.
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
    }

    // Gives one string per row with the cells joined by '|'. A NULL shows as an empty cell, so it
    // cannot be told from an empty text; real numbers keep their decimal, as in "12.0".
    QStringList rows(CSqliteDB& db, const char* sql) {
        QStringList out;
        Statement statement(db, QString::fromUtf8(sql));
        EXPECT_TRUE(statement.ok()) << statement.errorText().toStdString();
        while (statement.step() == db::SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < statement.columnCount(); ++c)
                cells.append(statement.columnText(c));
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }
    // Opens a connection of its own, so a test reads what the command left in the file and not the
    // state of the command's connection.
    std::unique_ptr<CSqliteDB> open(const char* name) {
        auto db = std::make_unique<CSqliteDB>(library());
        EXPECT_EQ(db->Open(m_dir.file(QString::fromLatin1(name)), QString()), 0);
        return db;
    }
    // SQLite refuses BEGIN inside an open transaction, so a BEGIN that succeeds shows that the
    // command left none behind. The ROLLBACK ends the probe again.
    bool outsideTransaction(CSqliteDB& db) {
        if (db.Execute(QStringLiteral("BEGIN")) != 0) return false;
        return db.Execute(QStringLiteral("ROLLBACK")) == 0;
    }
    // n acquired lines in blocks of 1000, each with one relation (records 1, 240 traces) and one receiver.
    void manyLines(int n) {
        exec(main(),
             QStringLiteral("INSERT INTO alines (xid, line) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                            "SELECT x + 1 FROM c WHERE x < %1) SELECT x, 'L' || x FROM c")
                 .arg(n)
                 .toUtf8()
                 .constData());
        // Block files are named by their first and last line, padded to five digits: the second
        // round makes 2DSPS_01001_02000.db.
        for (int first = 1; first <= n; first += 1000) {
            const QString name = QStringLiteral("2DSPS_%1_%2.db")
                                     .arg(first, 5, 10, QLatin1Char('0'))
                                     .arg(first + 999, 5, 10, QLatin1Char('0'));
            auto sps = support::createSpsDatabase(m_dir.file(name), library());
            const QString range =
                QStringLiteral("WITH RECURSIVE c(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM c "
                               "WHERE x < %2) ")
                    .arg(first)
                    .arg(std::min(first + 999, n));
            // The range stands between the INSERT and its SELECT and stops at n, so a last block
            // that is not full gets no rows for lines that do not exist.
            support::execOrFail(
                *sps, QStringLiteral("INSERT INTO relations (id, field_record_number, to_channel) ") + range +
                          QStringLiteral("SELECT x, 1, 240 FROM c"));
            // A single receiver makes the smallest and largest GFP equal and leaves no pair to
            // measure, hence a gap of 0.
            support::execOrFail(*sps,
                                QStringLiteral("INSERT INTO receivers (id, point_number, point_code) ") +
                                    range + QStringLiteral("SELECT x, 10100, 'G' FROM c"));
        }
    }

    // Takes the command as a member pointer, so each test names only the method it runs. Each call
    // uses a new Recompute, while m_host keeps recording across calls.
    RecomputeOutcome run(RecomputeOutcome (Recompute::*command)()) {
        Recompute recompute(*m_app, m_host);
        return (recompute.*command)();
    }
};

// Compared character for character, so the missing space after "tracesperrecord," is part of the
// expected text.
const QString kAlinesDone =
    s("Setting alines numberofrecords, tracesperrecord,mingfp,maxgfp,gfpgap from SPS files is completed.");

// A1, A2 and A4 have relations and are updated. A3 has none and keeps its figures; A1500 lies in a
// block whose file does not exist, so it is listed.
TEST_P(RecomputeTest, AcquiredLineFiguresComeFromWholeMetreReceiversAndMissingFilesAreListedNotMade) {
    // Figures of A3 and A1500 start at values other than zero, so that a line left alone can be
    // told from one reset to zero.
    exec(main(),
         "INSERT INTO alines (xid, line, numberofrecords, numberofgfps, mingfp, maxgfp, gfpgap) VALUES "
         "(1,'A1',0,0,0,0,0),(2,'A2',0,0,0,0,0),(3,'A3',7,8,9,10,11.5),(4,'A4',0,5,5,5,5),"
         "(1500,'A1500',3,3,3,3,3)");
    // A1 has records 1, 1 and 2, so two records, and its highest channel is 240. Its 12 metres
    // span one GFP number (10100 to 10200), giving 12.0; A2 covers the same distance over two
    // numbers, giving 6.0. Only 'G' receivers count, so A4, with 'KL' alone, gets zeros for its
    // GFP figures.
    spsFile("2DSPS_00001_01000.db",
            {"INSERT INTO relations (id, field_record_number, to_channel) VALUES "
             "(1,1,120),(1,1,240),(1,2,200),(2,5,48),(4,1,10)",
             // 10000.00 and 10012.50 m: 12 whole metres apart.
             "INSERT INTO receivers (id, point_number, point_code, easting, northing) VALUES "
             "(1,10100,'G',1000000,500000),(1,10200,'G',1001250,500000),(1,10300,'KL',0,0),"
             "(2,10100,'G',1000000,500000),(2,10300,'G',1001250,500000),"
             "(4,10100,'KL',1,1),(4,10200,'KL',2,2)"});
    const RecomputeOutcome outcome = run(&Recompute::CalculateAlinesGfps);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    EXPECT_EQ(outcome.updated, 3);
    EXPECT_EQ(outcome.message,
              kAlinesDone + s("\n\nNot updated:\nA1500: SPS file missing (2DSPS_01001_02000.db)"));
    EXPECT_EQ(rows(main(),
                   "SELECT xid, numberofrecords, tracesperrecord, numberofgfps, mingfp, maxgfp, gfpgap "
                   "FROM alines ORDER BY xid"),
              (QStringList{"1|2|240|2|10100|10200|12.0", "2|1|48|2|10100|10300|6.0", "3|7||8|9|10|11.5",
                           "4|1|10|0|0|0|0.0", "1500|3||3|3|3|3.0"}));
    // SQLite by default creates a missing database when opening it, so a command that opened the
    // file without looking first would leave an empty one here.
    EXPECT_FALSE(QFile::exists(m_dir.file(s("2DSPS_01001_02000.db"))));
    // An ASSERT, because the lines below index the first window.
    ASSERT_EQ(m_host.progresses().size(), 1u);
    EXPECT_EQ(m_host.progresses()[0]->titles(),
              (QStringList{"Updateing alines gfp min-max values from SPS files .....",
                           "Updateing 5 accquired line's gfp parameteres from SPS files.."}));
    // Lines without relations and with a missing file do not step the bar.
    EXPECT_EQ(m_host.progresses()[0]->steps(), 3);
    EXPECT_TRUE(m_host.errors().isEmpty());
    EXPECT_TRUE(outsideTransaction(main()));
}

// The Cancel falls in the middle of the second batch of 1000. The 500 lines already done there are
// kept too, unlike after a failure, where the open batch is rolled back.
TEST_P(RecomputeTest, CancelKeepsExactlyTheWholeLinesDoneBeforeIt) {
    manyLines(3000);
    m_host.cancelWindowAtStep(0, 1500);
    const RecomputeOutcome outcome = run(&Recompute::CalculateAlinesGfps);
    EXPECT_EQ(outcome.end, CheckEnd::Cancelled);
    EXPECT_EQ(outcome.updated, 1500);
    // Said as a Cancel, with how far it got.
    EXPECT_EQ(outcome.message, s("Cancelled!\n\n1500 of 3000 lines updated before the Cancel.\n"
                                 "Not reached (not updated): 1500 lines."));
    // A count of 1500 with xids from 1 to 1500 leaves no room for a gap, so the updated lines are
    // exactly the first ones.
    EXPECT_EQ(rows(main(), "SELECT count(*), min(xid), max(xid) FROM alines WHERE numberofrecords = 1 AND "
                           "tracesperrecord = 240 AND numberofgfps = 1 AND mingfp = 10100 AND maxgfp = 10100 "
                           "AND gfpgap = 0"),
              QStringList{"1500|1|1500"});
    // manyLines() never sets these columns, so NULL in them marks a line that was not touched.
    EXPECT_EQ(rows(main(),
                   "SELECT count(*) FROM alines WHERE numberofrecords IS NULL AND tracesperrecord IS NULL "
                   "AND numberofgfps IS NULL AND mingfp IS NULL AND gfpgap IS NULL"),
              QStringList{"1500"});
    EXPECT_TRUE(outsideTransaction(main()));
}

// A Cancel at step 3 leaves two lines updated here, while in the acquired-line test step 1500
// leaves 1500: there the line of the cancelled step is already done.
TEST_P(RecomputeTest, ACancelledCdpRecomputationSaysHowFarItGot) {
    // No line has CDP rows, so an updated line drops from 9 to 0 and an unreached one still shows
    // 9.
    exec(main(),
         "INSERT INTO lines (xid, line, cdpcoords) VALUES (1,'L1',9),(2,'L2',9),(3,'L3',9),(4,'L4',9)");
    m_host.cancelWindowAtStep(0, 3);
    const RecomputeOutcome outcome = run(&Recompute::CalculateLinesCdps);
    EXPECT_EQ(outcome.end, CheckEnd::Cancelled);
    EXPECT_EQ(outcome.message, s("Cancelled!\n\n2 of 4 lines updated before the Cancel.\n"
                                 "Not reached (not updated): 2 lines."));
    EXPECT_EQ(rows(main(), "SELECT xid, cdpcoords FROM lines ORDER BY xid"),
              (QStringList{"1|0", "2|0", "3|9", "4|9"}));
}

TEST_P(RecomputeTest, AFailingUpdateKeepsEarlierBatchesAndRollsTheCurrentOneBack) {
    manyLines(3000);
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
    // command has to roll back by itself; outsideTransaction() checks this at the end.
    exec(main(), "CREATE TRIGGER refuse BEFORE UPDATE ON alines WHEN new.xid = 1500 "
                 "BEGIN SELECT RAISE(ABORT, 'refused line'); END");
    const RecomputeOutcome outcome = run(&Recompute::CalculateAlinesGfps);
    EXPECT_EQ(outcome.end, CheckEnd::Failed);
    // Counts committed lines only, not the 499 that were updated and then rolled back.
    EXPECT_EQ(outcome.updated, Recompute::kBatchLines);
    EXPECT_EQ(outcome.message, s("1000 lines were updated before the failure; the others are unchanged."));
    EXPECT_EQ(rows(main(), "SELECT count(*), min(xid), max(xid) FROM alines WHERE numberofrecords = 1"),
              QStringList{"1000|1|1000"});
    ASSERT_EQ(m_host.errors().size(), 1);
    // The user is shown both the statement that failed and SQLite's reason, here the trigger's own
    // text.
    EXPECT_TRUE(m_host.errors()[0].startsWith(s("UPDATE alines SET numberofrecords = ?")));
    EXPECT_TRUE(m_host.errors()[0].contains(s("refused line")));
    EXPECT_TRUE(outsideTransaction(main()));
}

// L1 averages to 0.1875, shown as 0.2, because its pairs follow the stored order and not the CDP
// number. L2 repeats number 100; that pair is left out, and 5 m over one number gives 5.0. L3 has
// no coordinates and gets zeros, and L4's single point gives a first and last CDP but no gap.
TEST_P(RecomputeTest, CdpFiguresTakeSmallestAndLargestNumbersAndStoredOrderPairs) {
    // The 9s stand for old figures, so L3 shows that a line without coordinates is reset and not
    // skipped.
    exec(main(), "INSERT INTO lines (xid, line, cdpcoords, cdpgap, firstcdp, lastcdp) VALUES "
                 "(1,'L1',9,9,9,9),(2,'L2',9,9,9,9),(3,'L3',9,9,9,9),(4,'L4',9,9,9,9)");
    // 200 -> 100 is 12.5 m back (a negative term), 100 -> 300 is 100 m: (-0.125 + 0.5) / 2.
    exec(main(), "INSERT INTO cdpcoords (line_id, cdpnumber, easting, northing) VALUES "
                 "(1,200,0,0),(1,100,1250,0),(1,300,11250,0),"
                 "(2,100,0,0),(2,100,500,0),(2,101,1000,0),(4,55,7,7)");
    const RecomputeOutcome outcome = run(&Recompute::CalculateLinesCdps);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    EXPECT_EQ(outcome.message, s("completed"));
    EXPECT_EQ(rows(main(), "SELECT xid, cdpcoords, cdpgap, firstcdp, lastcdp FROM lines ORDER BY xid"),
              (QStringList{"1|3|0.2|100|300", "2|3|5.0|100|101", "3|0|0.0|0|0", "4|1|0.0|55|55"}));
    ASSERT_EQ(m_host.progresses().size(), 1u);
    EXPECT_EQ(m_host.progresses()[0]->titles(), QStringList{"Updateing cdp information of 4 lines..."});
    EXPECT_EQ(m_host.progresses()[0]->upper(), 4);
}

// Needs no fixture, since both rules are static functions without a database. Below ten the gap
// goes to the nearest whole number, 9.4 to 9; from ten on it goes to the nearest multiple of five
// with halves upward, 12.4 to 10 but 12.5 to 15.
TEST(RecomputeRules, GfpGapRoundsToFivesFromTenAndEqualNumbersLeaveTheMean) {
    const std::pair<double, int> cases[] = {{9.4, 9},   {9.5, 10},  {12.4, 10},
                                            {12.5, 15}, {27.4, 25}, {0.0, 0}};
    for (const auto& [gap, rounded] : cases)
        EXPECT_EQ(Recompute::RoundGfpGap(gap), rounded) << gap;
    // Equal numbers would mean dividing by zero, so the pair is left out, and with no other pair
    // the mean is 0.
    EXPECT_EQ(Recompute::MeanGap({{100, 0, 0}, {100, 3, 4}}, 1.0), 0.0);
    // The second pair is 5 apart over one number. Had the first pair counted as a zero term, the
    // mean would be 2.5 and not 5.
    EXPECT_EQ(Recompute::MeanGap({{100, 0, 0}, {100, 3, 4}, {101, 6, 8}}, 1.0), 5.0);
    EXPECT_EQ(Recompute::MeanGap({}, 1.0), 0.0);
}

// Only a link that leads nowhere is worth listing: L6 names a missing line and L7 one without
// figures, while L8 (NULL) and L9 (empty text) have no link and are passed over silently.
TEST_P(RecomputeTest, ProcessedLinesTakeTheAcquiredFiguresAndDanglingLinksAreSkippedAndListed) {
    // The gaps of A1 to A5 are those of the rounding test, so the copied values must come out
    // rounded. A6 has GFP figures but no record count, which is enough to treat it as having none.
    exec(main(),
         "INSERT INTO alines (xid, line, numberofrecords, numberofgfps, mingfp, maxgfp, gfpgap) VALUES "
         "(1,'A1',10,20,10100,30000,9.4),(2,'A2',11,21,1,2,9.5),(3,'A3',12,22,3,4,12.4),"
         "(4,'A4',13,23,5,6,12.5),(5,'A5',14,24,7,8,27.4),(6,'A6',NULL,25,9,9,1)");
    // The -1 in L6 to L9 is no possible result, so finding it afterwards proves that the row was
    // not written.
    exec(main(),
         "INSERT INTO lines (xid, line, aline_id, gfpgap) VALUES (1,'L1',1,0),(2,'L2',2,0),(3,'L3',3,0),"
         "(4,'L4',4,0),(5,'L5',5,0),(6,'L6',999,-1),(7,'L7',6,-1),(8,'L8',NULL,-1),(9,'L9','',-1)");
    const RecomputeOutcome outcome = run(&Recompute::SetLinesGfpsFromAlines);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    EXPECT_EQ(outcome.updated, 5);
    EXPECT_EQ(outcome.message,
              s("lines.numberofrecords,numberofgfps,mingfp,maxgfp,gfpgap is set from alines\n\n"
                "Not updated:\nL6: acquired line 999 does not exist\n"
                "L7: acquired line 6 has no figures"));
    EXPECT_EQ(
        rows(main(),
             "SELECT xid, numberofrecords, numberofgfps, mingfp, maxgfp, gfpgap FROM lines ORDER BY xid"),
        (QStringList{"1|10|20|10100|30000|9", "2|11|21|1|2|10", "3|12|22|3|4|10", "4|13|23|5|6|15",
                     "5|14|24|7|8|25", "6|||||-1", "7|||||-1", "8|||||-1", "9|||||-1"}));
    EXPECT_TRUE(m_host.errors().isEmpty());
    EXPECT_TRUE(outsideTransaction(main()));
}

// Block files 1 and 3 exist and block 2 does not, so the command has to pass over a hole without
// stopping or filling it.
TEST_P(RecomputeTest, LineNumbersBecomeOneInEveryBlockFileAndUnitedModeIsLeftAlone) {
    for (const char* name : {"2DSPS_00001_01000.db", "2DSPS_02001_03000.db"})
        spsFile(name, {"INSERT INTO receivers (id, line_name) VALUES (1, 500), (2, 700)",
                       "INSERT INTO sources (id, line_name) VALUES (1, 500)",
                       "INSERT INTO relations (id, source_line_name, receiver_line_name) VALUES (1, 3, 4)"});
    // In united mode the command returns without a message and the block files keep 500 and 700.
    m_app->m_separated = 0;
    RecomputeOutcome outcome = run(&Recompute::SetLineNumbersToOne);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(rows(*open("2DSPS_02001_03000.db"), "SELECT line_name FROM receivers"),
              (QStringList{"500", "700"}));

    m_app->m_separated = 1;
    outcome = run(&Recompute::SetLineNumbersToOne);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    // Counts the files changed, not the rows or lines in them.
    EXPECT_EQ(outcome.updated, 2);
    EXPECT_TRUE(outcome.message.isEmpty());
    for (const char* name : {"2DSPS_00001_01000.db", "2DSPS_02001_03000.db"}) {
        auto sps = open(name);
        // UNION ALL keeps duplicates, so each of the two receivers and the one source must show
        // 100, the stored form of line number 1; a plain UNION would fold them into one row.
        EXPECT_EQ(rows(*sps, "SELECT line_name FROM receivers UNION ALL SELECT line_name FROM sources"),
                  (QStringList{"100", "100", "100"}));
        EXPECT_EQ(rows(*sps, "SELECT source_line_name, receiver_line_name FROM relations"),
                  QStringList{"100|100"});
    }
    EXPECT_FALSE(QFile::exists(m_dir.file(s("2DSPS_01001_02000.db"))));
    EXPECT_EQ(m_host.progresses().back()->titles(), QStringList{"Updateing 2D line names..."});
    // The bar's range is wider than the number of files present; only the two existing files step
    // it.
    EXPECT_EQ(m_host.progresses().back()->upper(), 13);
    EXPECT_EQ(m_host.progresses().back()->steps(), 2);
}

// Goes through the command table and not through run(), so it covers the rights check and the
// message box as well as the calculation.
TEST_P(RecomputeTest, CommandsNeedTheRootRightAndShowTheirClosingBox) {
    exec(main(), "INSERT INTO lines (xid, line) VALUES (1, 'L1')");
    app::CommandTable commands;
    app::Rights rights;
    // The lambda holds a reference, so setting isRoot below takes effect at once without
    // registering the commands again.
    commands.setRightsSource([&rights] { return rights; });
    maintenance::MaintenanceCommands::registerIn(commands, nullptr);
    for (int id : {33490, 33491, 33952, 34243})
        EXPECT_FALSE(commands.isEnabled(id)) << id;
    rights.isRoot = 1;
    for (int id : {33490, 33491, 33952, 34243})
        EXPECT_TRUE(commands.isEnabled(id)) << id;
    // The expected box has to be announced before execute(), because it appears while the command
    // runs.
    m_ui.expectMessage(s("completed"));
    EXPECT_TRUE(commands.execute(33491));
    // L1 has no CDP rows, so zeros in place of NULL show that the command really ran on the main
    // database.
    EXPECT_EQ(rows(main(), "SELECT cdpcoords, cdpgap FROM lines"), QStringList{"0|0.0"});
}

// Runs each TEST_P once per SQLite build; the plain TEST above is not part of this and runs once.
INSTANTIATE_TEST_SUITE_P(Libraries, RecomputeTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
