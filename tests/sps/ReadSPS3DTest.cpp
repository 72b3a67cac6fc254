// The 3D SPS import dialog: pairing picked R files with their S and X files, cleaning, layouts, the
// check and the insertion run, on real files of both SQLite libraries in separated and united mode, with
// hand-made swath files on a case-sensitive file system.
#include "SpsGridAnswers.h"
#include "SpsTestSupport.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "sps/ReadSPS3D.h"
#include "sps/SpsFileGrid.h"
#include "sps/SpsImporter.h"
#include "sps/TableSPSFiles.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <tuple>

using namespace spstest;

namespace {

// Each test gets the library file name and the storage mode from its parameter. The tests call the
// dialog's handlers directly instead of running its event loop. m_ui holds the scripted answers
// and the expected messages, so these must be queued before the call that uses them, while m_dir
// holds the swath files and the databases.
class ReadSPS3DTest : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    // The application is not made by the base SetUp, because it has to be built with the library
    // named in the test parameter; SetUp below does that through makeApp.
    ReadSPS3DTest() : AppFixtureOn({.appAtSetUp = false}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        // The mode is set before any database is opened and before a dialog exists, so all that
        // follows sees one mode for the whole test.
        m_app->m_separated = std::get<1>(GetParam()) ? 1 : 0;
        openMainFile(QStringLiteral("main.db"), library);
        // United mode keeps the SPS rows in one database, which is opened here once. In separated
        // mode nothing is opened at this point; spsCount switches to the project's database before
        // it reads.
        if (m_app->m_separated == 0) {
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
        // Project 7 must exist in the main database, since an import under a missing project is
        // refused. open() hands the same id and name to the dialog, and the queries below filter
        // on it.
        support::execOrFail(*m_app->m_mainDb,
                            QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')"));
    }

    // A swath's three files in a sub-folder; the R file's name is given, S and X follow its case.
    QString swath(const QString& folder, const QString& rName, const std::string& r = receivers(),
                  const std::string& s = sources(), const std::string& x = relations()) {
        QDir(m_dir.path()).mkpath(folder);
        const QDir dir(m_dir.file(folder));
        // The split is made at the last dot: "sw.r12" gives the suffix "r12" and the base "sw".
        // The name must have a character after that dot, because at(0) below reads it; a name
        // without an extension is therefore written by the test itself.
        const QString suffix = rName.section(QLatin1Char('.'), -1);
        const QString base = rName.section(QLatin1Char('.'), 0, -2);
        const bool lower = suffix.at(0).isLower();
        writeAll(dir.filePath(rName), QByteArray::fromStdString(r));
        // Only the first letter of the suffix is exchanged and the rest is kept: "AREA.R12" leads
        // to "AREA.S12", and "area.r", where mid(1) is empty, to "area.s".
        writeAll(dir.filePath(base + QLatin1Char('.') + (lower ? QLatin1Char('s') : QLatin1Char('S')) +
                              suffix.mid(1)),
                 QByteArray::fromStdString(s));
        writeAll(dir.filePath(base + QLatin1Char('.') + (lower ? QLatin1Char('x') : QLatin1Char('X')) +
                              suffix.mid(1)),
                 QByteArray::fromStdString(x));
        // Just the R path is returned, as that is what a person picks; the dialog has to find the
        // other two files itself.
        return dir.filePath(rName);
    }
    // One header line and two receiver records. The row counts in the tests rest on these two: two
    // imported swaths give 4 receivers, three give 6.
    static std::string receivers() {
        return "H00 swath\r\n" + point21('R', "7.25", "2001") + "\r\n" + point21('R', "7.25", "2002") +
               "\r\n";
    }
    static std::string sources() { return point21('S', "7.25", "2001", "E1") + "\r\n"; }
    // The last two arguments repeat the point numbers of receivers(), so the relation record
    // agrees with the R file beside it.
    static std::string relations() { return rel21("1", "2", "1", "2001", "2002") + "\r\n"; }

    // Project name and id are set before OnInitDialog, which already shows the name in the window
    // title. The caller owns the dialog, and it can be dropped while the databases stay open for a
    // second one.
    std::unique_ptr<CReadSPS3D> open() {
        auto dlg = std::make_unique<CReadSPS3D>(*m_app);
        dlg->m_projectName = QStringLiteral("P7");
        dlg->m_aprojectId = QStringLiteral("7");
        dlg->OnInitDialog();
        return dlg;
    }
    // The answer to the file box is queued first because OnSelectFiles asks for it at once. The
    // same call fills the rows and, unless something stops it, runs the check, so a test can look
    // at the results straight after pick().
    void pick(CReadSPS3D& dlg, const QStringList& paths) {
        m_ui.queueOpenFileNames(paths);
        dlg.OnSelectFiles();
    }
    // Returns all cells of a row in column order, so one comparison covers the whole row and also
    // fails when a column is added or moved.
    static QStringList row(const CReadSPS3D& dlg, int r) {
        QStringList cells;
        for (int c = 0; c < CReadSPS3D::COL_COUNT; ++c)
            cells << dlg.list()->GetCellText(r, c);
        return cells;
    }
    // Flattens a result for comparison with one string: cells are joined by '|' and rows by a line
    // feed, so two swaths read "12\n14" and no rows give an empty string.
    QString mainQuery(const QString& sql) {
        CSqliteDBRecordSet set;
        // EXPECT is used here since the ASSERT macros return without a value and do not compile in
        // a function that returns one.
        EXPECT_EQ(set.Query(sql, *m_app->m_mainDb), CSqliteDBRecordSet::SRS_OK)
            << set.m_errorText.toStdString();
        QStringList rows;
        for (int r = 0; r < set.GetRowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < set.columnCount(); ++c)
                cells << set.cell(r, c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Counts the rows of a table in the SPS database of project 7. The switch comes first so that
    // the count is taken from that project's database in separated mode too. The table name is
    // pasted into the statement, as SQL cannot bind a name as a parameter.
    int spsCount(const QString& table) {
        m_app->TrySwitchSps3DDatabase(QStringLiteral("7"), db::SpsOpening::Create);
        CSqliteDBRecordSet set;
        EXPECT_EQ(set.Query(QStringLiteral("SELECT count(*) FROM %1").arg(table), *m_app->m_sps3DDb),
                  CSqliteDBRecordSet::SRS_OK);
        return set.cell(0, 0).toInt();
    }
};

} // namespace

TEST_P(ReadSPS3DTest, PairsEachPickedRFileWithItsCompanions) {
    const struct {
        const char* rName;
        // The cells stand in column order: swath, R, S and X file, version, check, in database,
        // status. For "area.r" the swath is empty, which is accepted: a dot with a bare letter
        // after it counts as an extension.
        QStringList expected;
    } cases[] = {
        {"area.r12", {"12", "area.r12", "area.s12", "area.x12", "2.1", "OK", "NO", ""}},
        {"AREA.R12", {"12", "AREA.R12", "AREA.S12", "AREA.X12", "2.1", "OK", "NO", ""}},
        {"area.r", {"", "area.r", "area.s", "area.x", "2.1", "OK", "NO", ""}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rName);
        // A folder of its own for each case keeps the files of one case from serving as companions
        // in another.
        const QString folder = QStringLiteral("case%1").arg(n++);
        const QString path = swath(folder, QString::fromLatin1(c.rName));
        auto dlg = open();
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select SPS R files for project P7"));
        pick(*dlg, {path});
        ASSERT_EQ(dlg->list()->GetItemCount(), 1);
        EXPECT_EQ(row(*dlg, 0), c.expected);
        EXPECT_TRUE(dlg->list()->GetCheck(0));
        EXPECT_EQ(dlg->m_folder, m_dir.file(folder));
        EXPECT_EQ(dlg->label(CReadSPS3D::IDC_SELECT_FILES)->text(), QStringLiteral("folder:"));
        EXPECT_EQ(dlg->label(CReadSPS3D::IDC_FOLDER)->text(), m_dir.file(folder));
        // The title counts rows times files: one row with its R, S and X file gives "1x3".
        EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Checking 1x3 SPS files..."});
        EXPECT_EQ(
            dlg->windowTitle(),
            QStringLiteral("Click 'Insert' to insert all selected SPS files of project P7 into database!"));
        EXPECT_TRUE(dlg->button(CReadSPS3D::IDC_PROCESS)->isEnabled());
        EXPECT_TRUE(dlg->label(CReadSPS3D::IDC_SHOW_R)->isEnabled());
    }
}

TEST_P(ReadSPS3DTest, FileProblemsAreReportedPerRow) {
    const QString good = swath(QStringLiteral("f"), QStringLiteral("good.r1"));
    const QString noS = swath(QStringLiteral("f"), QStringLiteral("nos.r2"));
    // swath() writes all three files, so a missing companion is made by deleting it afterwards.
    // The R file stays and can still be picked.
    QFile::remove(m_dir.file(QStringLiteral("f/nos.s2")));
    const QString noX = swath(QStringLiteral("f"), QStringLiteral("nox.r3"));
    QFile::remove(m_dir.file(QStringLiteral("f/nox.x3")));
    // No dot in the name at all, unlike "area.r" above, which has an empty swath but passes.
    const QString bare = m_dir.file(QStringLiteral("f/bare"));
    writeAll(bare, QByteArray::fromStdString(receivers()));
    auto dlg = open();
    pick(*dlg, {good, noS, noX, bare});
    ASSERT_EQ(dlg->list()->GetItemCount(), 4);
    // The faulty rows do not hold up the good one: it is checked in the same pick.
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), QStringLiteral("OK"));
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_STATUS),
              QStringLiteral("source file does not exist!"));
    EXPECT_EQ(dlg->list()->GetCellText(2, CReadSPS3D::COL_STATUS),
              QStringLiteral("relation file does not exist!"));
    EXPECT_EQ(dlg->list()->GetCellText(3, CReadSPS3D::COL_STATUS), QStringLiteral("no swath extension"));
    for (int r = 1; r < 4; ++r) {
        EXPECT_FALSE(dlg->list()->GetCheck(r)) << r;
        EXPECT_TRUE(dlg->list()->GetCellText(r, CReadSPS3D::COL_CHECK).isEmpty()) << r;
        // A tick the person sets does not hold.
        dlg->list()->SetCheck(r, true);
        EXPECT_FALSE(dlg->list()->GetCheck(r)) << r;
    }
}

TEST_P(ReadSPS3DTest, TheSameSwathTwiceStopsBeforeTheCheck) {
    // Different base names with the same extension: the clash is about the swath number 7, not
    // about the file name.
    const QString a = swath(QStringLiteral("d"), QStringLiteral("a.r7"));
    const QString b = swath(QStringLiteral("d"), QStringLiteral("b.r7"));
    auto dlg = open();
    m_ui.expectMessage(QStringLiteral("Theres are same extensions between selected SPS R files!"));
    pick(*dlg, {a, b});
    EXPECT_EQ(dlg->list()->GetItemCount(), 2);
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_SWATH), QStringLiteral("7"));
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_SWATH), QStringLiteral("7"));
    // No progress box was opened, so the check never began. Both rows stay listed with their swath
    // number, which lets the person see the clash.
    EXPECT_TRUE(m_ui.progresses().empty());
    EXPECT_TRUE(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK).isEmpty());
    EXPECT_FALSE(dlg->button(CReadSPS3D::IDC_PROCESS)->isEnabled());
}

TEST_P(ReadSPS3DTest, ACleanedRFileStopsTheAutomaticCheckACleanedSFileDoesNot) {
    // The control byte goes in at position 3, right behind "H00", so it damages the header line
    // and no receiver record.
    const std::string dirty = receivers().insert(3, "\x01");
    const QString r = swath(QStringLiteral("r"), QStringLiteral("a.r1"), dirty);
    auto dlg = open();
    pick(*dlg, {r});
    EXPECT_TRUE(m_ui.progresses().empty());
    EXPECT_TRUE(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK).isEmpty());
    // Cleaning a.r1 leaves a second file beside it, with "_original" added to the base name.
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("r/a_original.r1"))));
    // Recheck runs it.
    dlg->CheckSpsFiles();
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), QStringLiteral("OK"));

    // The same kind of damage, now in the S file only. The folder is a new one, so the files of
    // the first half play no part.
    const QString s =
        swath(QStringLiteral("s"), QStringLiteral("a.r1"), receivers(), sources().insert(2, "\x02"));
    auto second = open();
    pick(*second, {s});
    // The scripted UI is shared by both dialogs: one progress box comes from the explicit recheck
    // above, the second from the automatic check of this pick.
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    EXPECT_EQ(second->list()->GetCellText(0, CReadSPS3D::COL_CHECK), QStringLiteral("OK"));
}

TEST_P(ReadSPS3DTest, ARowWithoutVersionIsNeitherCheckedNorTickable) {
    // An old-layout S file beside revision 2.1 R and X files: the three layouts differ.
    const QString r = swath(QStringLiteral("v"), QStringLiteral("a.r1"), receivers(), pointOld('S') + "\r\n");
    auto dlg = open();
    pick(*dlg, {r});
    // The question mark stands for a version the dialog could not settle; the row is held back
    // until a person chooses one.
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_VERSION), QStringLiteral("?"));
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("select SPS version!"));
    EXPECT_TRUE(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK).isEmpty());
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    dlg->list()->SetCheck(0, true);
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    EXPECT_FALSE(dlg->button(CReadSPS3D::IDC_PROCESS)->isEnabled());
    // Choosing a version checks the row: the S file fails under 2.1 and the listing gets the reason.
    dlg->list()->SetItemSelected(0, true);
    // The combo box acts on the selected row, hence the selection before it. Index 2 is the entry
    // for version 2.1, as the next line confirms.
    dlg->versionCombo()->setCurrentIndex(2);
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_VERSION), QStringLiteral("2.1"));
    // Two conditions are needed: an empty cell would also differ from "OK", but it would mean that
    // no check was run.
    EXPECT_NE(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), QStringLiteral("OK"));
    EXPECT_FALSE(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK).isEmpty());
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    // The listing has a changing part in its name, so it is found by pattern. entryList sorts by
    // name, and back() takes the last of them.
    const QStringList listings = QDir(m_dir.path()).entryList({QStringLiteral("spscheck_3D_*.txt")});
    ASSERT_FALSE(listings.isEmpty());
    // The listing ends its lines with CR LF, also those within a message.
    const QString text = QString::fromUtf8(readAll(m_dir.file(listings.back()))).remove(QLatin1Char('\r'));
    EXPECT_TRUE(text.contains(QStringLiteral("a.r1: ") + dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK)))
        << text.toStdString();
}

TEST_P(ReadSPS3DTest, ProcessReplacesInsertsAndReportsFailures) {
    const QString r12 = swath(QStringLiteral("p"), QStringLiteral("sw.r12"));
    const QString r13 = swath(QStringLiteral("p"), QStringLiteral("sw.r13"));
    const QString r14 = swath(QStringLiteral("p"), QStringLiteral("sw.r14"));
    {
        auto first = open();
        // Swath 13 is left out on purpose, so that the second run below meets both swaths already
        // stored and a new one.
        pick(*first, {r12, r14});
        // Before a run the way out is Cancel; the run swaps the two buttons, as the lines after it
        // show.
        EXPECT_FALSE(first->button(CReadSPS3D::IDC_EXIT)->isEnabled());
        EXPECT_TRUE(first->button(CReadSPS3D::IDC_CANCEL)->isEnabled());
        first->InsertSpsFiles();
        EXPECT_EQ(first->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("inserted"));
        EXPECT_EQ(first->list()->GetCellText(1, CReadSPS3D::COL_STATUS), QStringLiteral("inserted"));
        EXPECT_TRUE(first->button(CReadSPS3D::IDC_EXIT)->isEnabled());
        EXPECT_FALSE(first->button(CReadSPS3D::IDC_CANCEL)->isEnabled());
        EXPECT_FALSE(first->button(CReadSPS3D::IDC_PROCESS)->isEnabled());
        // After a run only Exit leaves.
        first->reject();
        // The result is still 0, so reject() was ignored. Before a run the same call ends the
        // dialog with IDCANCEL.
        EXPECT_EQ(first->result(), 0);
        first->OnExit();
        EXPECT_EQ(first->result(), int(platform::IDOK));
    }
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT swath FROM swathes WHERE aproject_id=7 ORDER BY rowid")),
              QStringLiteral("12\n14"));
    // Two swaths with two receivers each make 4.
    const int receiversBefore = spsCount(QStringLiteral("receivers"));
    EXPECT_EQ(receiversBefore, 4);

    // A new dialog on the same databases: its "in database" column now reflects what the first run
    // stored.
    auto dlg = open();
    pick(*dlg, {r12, r13, r14});
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_INDB), QStringLiteral("YES"));
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_INDB), QStringLiteral("NO"));
    EXPECT_EQ(dlg->list()->GetCellText(2, CReadSPS3D::COL_INDB), QStringLiteral("YES"));
    // Swath 14's relation file goes bad after the check: its load fails and its old rows stay.
    writeAll(m_dir.file(QStringLiteral("p/sw.x14")),
             QByteArray::fromStdString(relations().substr(0, 79) + "\r\n"));
    // The status column may lie off-screen: a closing box counts and names the swath that failed.
    m_ui.expectMessage(
        QStringLiteral("Completed!\n\n1 of 3 swaths failed (not imported): 14\nReason for swath 14: "));
    dlg->InsertSpsFiles();
    m_ui.verify();
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Inserting 3x3 SPS files..."});
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("replaced"));
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_STATUS), QStringLiteral("inserted"));
    EXPECT_EQ(dlg->list()->GetCellText(2, CReadSPS3D::COL_STATUS), QStringLiteral("failed"));
    // Ordering by rowid shows how the rows were written: 12 kept its place when it was replaced,
    // and 13 was added at the end. Had 12 been appended anew, it would stand behind 14.
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT swath FROM swathes WHERE aproject_id=7 ORDER BY rowid")),
              QStringLiteral("12\n14\n13"));
    // Three swaths with two receivers each: the old rows of 12 went when it was replaced, 13 added
    // two, and the failed 14 kept its two. Left-over rows of 12 would make it 8.
    EXPECT_EQ(spsCount(QStringLiteral("receivers")), 6);
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT numberofreceivers FROM swathes WHERE swath='14'")),
              QStringLiteral("2"));
}

TEST_P(ReadSPS3DTest, ACancelAfterTheFirstSwathIsSaidWithTheSwathsNotReached) {
    const QString r12 = swath(QStringLiteral("p"), QStringLiteral("sw.r12"));
    const QString r13 = swath(QStringLiteral("p"), QStringLiteral("sw.r13"));
    const QString r14 = swath(QStringLiteral("p"), QStringLiteral("sw.r14"));
    auto dlg = open();
    pick(*dlg, {r12, r13, r14});
    // The Cancel arrives at step 1, when swath 12 is done; of the three swaths two remain, which
    // is the number the message must give.
    m_ui.cancelProgressAtStep(1);
    m_ui.expectMessage(QStringLiteral(
        "Cancelled!\n\n1 of 3 swaths imported before the Cancel.\nNot reached (not imported): 2 swaths."));
    dlg->InsertSpsFiles();
    m_ui.verify();
    // Swaths that were not reached must not be counted as failures.
    EXPECT_FALSE(m_ui.messageTexts().back().contains(QStringLiteral("failed")));
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("inserted"));
    // The Cancel does not undo finished work: swath 12 stays in the database.
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT swath FROM swathes WHERE aproject_id=7 ORDER BY rowid")),
              QStringLiteral("12"));
}

TEST_P(ReadSPS3DTest, ARowWhoseCheckFailedCannotBeTickedAgain) {
    // A letter O in place of a zero makes the easting unreadable as a number. The field starts at
    // 47 and is 9 wide, so it ends just before the northing, which starts at 56.
    const std::string bad = with(point21('R', "7.25", "2002"), 47, 9, "65O449.9");
    const QString good = swath(QStringLiteral("t"), QStringLiteral("good.r1"));
    // Two empty lines before the faulty record count in its number.
    const QString faulty =
        swath(QStringLiteral("t"), QStringLiteral("bad.r2"),
              "H00 swath\r\n" + point21('R', "7.25", "2001") + "\r\n\r\n\r\n" + bad + "\r\n");
    auto dlg = open();
    pick(*dlg, {good, faulty});
    // The check cell reads as the reason, on one line: the file's letter, the line within it and what is
    // wrong. Its tooltip is the whole message, which names the file too.
    const QString reason = QStringLiteral("Not a number in line 5. of R file: Map grid easting '65O449.9'");
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), QStringLiteral("OK"));
    // The cell holds two lines, the reason and the full path. The model shows just the first line,
    // so GetCellText and the display role differ here.
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_CHECK), reason + QLatin1Char('\n') + faulty);
    const QAbstractItemModel& model = *dlg->list()->model();
    const QModelIndex checkCell = model.index(1, CReadSPS3D::COL_CHECK);
    EXPECT_EQ(model.data(checkCell, Qt::DisplayRole).toString(), reason);
    EXPECT_EQ(model.data(checkCell, Qt::ToolTipRole).toString(), reason + QLatin1Char('\n') + faulty);
    // The status column carries the faulty record itself, so it can be read without opening the
    // file.
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_STATUS), QString::fromStdString(bad));
    EXPECT_FALSE(dlg->list()->GetCheck(1));
    // The grid of the refused file selects the record the reason names, under that number; the row's other
    // files open without a selection.
    dlg->list()->clearSelection();
    // The show commands work on the selected row, so the old selection is cleared first to leave
    // row 1 as the sole one.
    dlg->list()->SetItemSelected(1, true);
    // The expectation names the record's number, the grid column and the text in the cell. It has
    // to be set up before OnShowColumns opens the grid.
    expectGridSelects(m_ui, QStringLiteral("5."), 9, QStringLiteral("65O449.9"));
    dlg->OnShowColumns('R');
    expectGridSelectsNothing(m_ui);
    dlg->OnShowColumns('S');
    // A tick set by hand on the failed row does not hold; the row that passed keeps its tick either way.
    dlg->list()->SetCheck(1, true);
    EXPECT_FALSE(dlg->list()->GetCheck(1));
    // A passed row can be unticked and ticked again. It must end ticked, because the run below
    // takes it as its one swath.
    dlg->list()->SetCheck(0, false);
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    dlg->list()->SetCheck(0, true);
    EXPECT_TRUE(dlg->list()->GetCheck(0));
    // The good swath's S file goes bad after the check: the engine's refusal names the file and line too.
    const QString source = m_dir.file(QStringLiteral("t/good.s1"));
    const std::string badSource = with(point21('S', "7.25", "2001", "E1"), 56, 10, "5200.000.2");
    writeAll(source, QByteArray::fromStdString("H00\r\n" + badSource + "\r\n"));
    // The closing box names the swath that failed to load and the one its check refused, with why.
    const QString engineReason =
        QStringLiteral("Not a number in line 2. of S file: Map grid northing '5200.000.2'");
    // "1 of 1" counts the ticked rows alone. The row refused by the check was not part of the run
    // and is listed in a paragraph of its own.
    m_ui.expectMessage(
        QStringLiteral("Completed!\n\n1 of 1 swaths failed (not imported): 1\nReason for swath 1: ") +
        engineReason + QLatin1Char('\n') + source +
        QStringLiteral("\n\n1 swath failed the check (not imported):\n2: ") + reason);
    dlg->InsertSpsFiles();
    m_ui.verify();
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("failed"));
    // The failed insertion overwrites the earlier "OK" with its reason, in the same two-line form
    // the check uses, so the grid can find the record from it.
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), engineReason + QLatin1Char('\n') + source);
    // The grid of that file selects the record the reason names.
    dlg->list()->clearSelection();
    dlg->list()->SetItemSelected(0, true);
    expectGridSelects(m_ui, QStringLiteral("2."), 10, QStringLiteral("5200.000.2"));
    dlg->OnShowColumns('S');
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadSPS3D::COL_STATUS), QString::fromStdString(bad));
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT count(*) FROM swathes")), QStringLiteral("0"));
    // The R file of swath 1 is good, yet none of its receivers remain: a swath is stored as a
    // whole or not at all.
    EXPECT_EQ(spsCount(QStringLiteral("receivers")), 0);
}

// A save in the grid puts its note above the file's lines: the row's check names the faulty record by its
// new line, and the grid opens on that record again.
TEST_P(ReadSPS3DTest, AfterAGridSaveTheCheckNamesTheSameRecord) {
    const std::string bad = with(point21('R', "7.25", "2002"), 47, 9, "65O449.9");
    const QString faulty = swath(QStringLiteral("t"), QStringLiteral("bad.r2"),
                                 "H00 swath\r\n" + point21('R', "7.25", "2001") + "\r\n" + bad + "\r\n");
    auto dlg = open();
    pick(*dlg, {faulty});
    // Builds the expected check cell for a given line number, so that the text before and after
    // the save differs in that number alone.
    const auto named = [&](int line) {
        return QStringLiteral("Not a number in line %1. of R file: Map grid easting '65O449.9'\n").arg(line) +
               faulty;
    };
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), named(3));
    dlg->list()->clearSelection();
    dlg->list()->SetItemSelected(0, true);
    // The scripted answer saves the grid without mending the record, so the same fault must be
    // reported again.
    expectGridSaved(m_ui, QStringLiteral("3."));
    dlg->OnShowColumns('R');
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), named(4));
    expectGridSelects(m_ui, QStringLiteral("4."), 9, QStringLiteral("65O449.9"));
    dlg->OnShowColumns('R');
}

TEST_P(ReadSPS3DTest, ASecondPickReplacesTheRowsAndShowCommandsNeedARow) {
    const QString a = swath(QStringLiteral("one"), QStringLiteral("a.r1"));
    const QString b = swath(QStringLiteral("two"), QStringLiteral("b.r2"));
    auto dlg = open();
    pick(*dlg, {a});
    pick(*dlg, {b});
    // One row, not two: a new pick does not add to the earlier one, and the folder follows the new
    // files.
    ASSERT_EQ(dlg->list()->GetItemCount(), 1);
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_R), QStringLiteral("b.r2"));
    EXPECT_EQ(dlg->m_folder, m_dir.file(QStringLiteral("two")));
    dlg->list()->clearSelection();
    // Without a selection each command shows its own message and opens nothing, so one is expected
    // for each call.
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    dlg->OnShowFile('S');
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    dlg->OnShowColumns('X');
    // Cancel before a run leaves with IDCANCEL.
    dlg->reject();
    // No run has taken place here, so reject() does end the dialog.
    EXPECT_EQ(dlg->result(), int(platform::IDCANCEL));
}

// Another copy of the program (its own connection on the same file) deletes the 3D project between this
// copy's check and its Process: no swath is written under the project that went, and the box says why.
TEST_P(ReadSPS3DTest, NoSwathIsWrittenUnderAProjectTheOtherCopyDeletedMeanwhile) {
    auto dlg = open();
    // "S1.R" has no number after the letter, so this swath has an empty name; its companions are
    // S1.S and S1.X.
    pick(*dlg, {swath(QStringLiteral("in"), QStringLiteral("S1.R"))});
    ASSERT_TRUE(dlg->list()->GetCheck(0));
    {
        // The second connection uses the same library as the first and lives in this block only,
        // so it is closed before the insertion starts.
        std::unique_ptr<CSqliteDB> other = support::createMainDatabase(
            m_dir.file(QStringLiteral("main.db")), QString(), QString::fromLatin1(std::get<0>(GetParam())));
        support::execOrFail(*other, QStringLiteral("DELETE FROM aprojects3D WHERE xid=7"));
    }
    const QString reason = QStringLiteral(
        "The 3D project 7 is no longer in the database (deleted by another program): the swath is not imported.");
    m_ui.expectMessage(reason);
    dlg->InsertSpsFiles();
    // The project is looked up again at insertion time; the tick and the "OK" from the earlier
    // check do not suffice. The reason replaces the check text, as with any failed swath in these
    // tests.
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_STATUS), QStringLiteral("failed"));
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadSPS3D::COL_CHECK), reason);
    // SQLite takes count() without an argument as count(*).
    EXPECT_EQ(mainQuery(QStringLiteral("SELECT count() FROM swathes")), QStringLiteral("0"));
    EXPECT_EQ(spsCount(QStringLiteral("receivers")), 0);
}

// Two libraries times two modes: each test runs four times.
INSTANTIATE_TEST_SUITE_P(Libraries, ReadSPS3DTest,
                         ::testing::Combine(::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // library's file name with its dots is turned into a short word, for
                             // example "sqlcipher_separated". The std::string is needed because ==
                             // on two char pointers would compare addresses.
                             const bool cipher = std::string(std::get<0>(info.param)) == "libsqlcipher.so.0";
                             return std::string(cipher ? "sqlcipher" : "sqlite3") +
                                    (std::get<1>(info.param) ? "_separated" : "_united");
                         });
