// The regional line editor's commands: its coordinate file written and read back, the crossings hand-over,
// the drawing requests and the listing, on real database files through the scripted Ui.
#include "EditRLineFixture.h"
#include "support/RecordingView.h"
#include "app/Windows.h"
#include "controls/ColumnsList.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectTxtFile.h"
#include "db/Statement.h"
#include "lines/RegionalLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>

#include <gtest/gtest.h>

using linestest::controlText;
using linestest::listColumn;

namespace {

// Runs the editor's commands through RunCommand and checks what each leaves behind: rows in the
// database, files in the temporary directory, messages and started programs in the scripted Ui,
// and requests in the recording view. Answers and expected messages are scripted before the
// command that meets them, since the dialogs open while RunCommand is still running.
class EditRLineCommands : public linestest::EditRLineTest {
protected:
    void SetUp() override {
        // The window hooks are static and shared by all tests of the program, so they are cleared
        // before the base fixture sets itself up and again after each test.
        app::Windows::reset();
        linestest::EditRLineTest::SetUp();
        // The text editor is this test program: it exists, and the scripted Ui only records its start.
        app().m_texteditor = QCoreApplication::applicationFilePath();
        // With LoadsNothing the view starts without any loadable kind, so the drawing tests that
        // need acquired lines fill in loadable themselves.
        m_view = std::make_unique<support::RecordingView>(m_dir.path(), support::RecordingView::LoadsNothing);
        app::Windows::setView(m_view.get());
    }
    void TearDown() override {
        // Windows was given a bare pointer to m_view. It is reset here, while the view still
        // exists, because the member is destroyed only after TearDown.
        app::Windows::reset();
        linestest::EditRLineTest::TearDown();
    }

    // The next text-file chooser is answered with path after checking what it offers.
    void answerFile(const QString& path, const QString& line = QStringLiteral("R")) {
        // The offered name is built from the line's name in the project directory, so a test on
        // another line has to pass that name.
        const QString offered = m_dir.file(line + QStringLiteral("_coordinates.txt"));
        // Everything is captured by value: the handler runs later, when answerFile has returned
        // and its locals are gone.
        m_ui.onModal<CSelectTxtFile>([path, line, offered](CSelectTxtFile& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Select UKOOA file for %1 line!").arg(line));
            EXPECT_EQ(d.m_description, QStringLiteral("CDP coordinates are assumed to be in a 4 colums text "
                                                      "file:\n\nlinename\tcdp\teasting\tnorthing"));
            EXPECT_EQ(d.m_extension, QStringLiteral("txt"));
            // Both sides are cleaned so that a doubled or different separator in the dialog's path
            // does not count as a difference.
            EXPECT_EQ(QDir::cleanPath(d.m_path), QDir::cleanPath(offered));
            d.m_path = path;
            return int(platform::IDOK);
        });
    }
    // A file of the same name is overwritten, which lets a loop of cases reuse one name.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        linestest::writeAll(path, bytes);
        return path;
    }
    // Ordering by rowid gives the order of insertion, not of CDP numbers, so a read that stores
    // the right points in another order fails the comparison. Fields come back joined by bars and
    // rows by line feeds, with coordinates in hundredths of a metre.
    QString coordinatesOf(int line) {
        return query(
            QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id=%1 ORDER BY rowid")
                .arg(line));
    }
    // A flag that was never set comes back as empty text, so tests of an untouched line compare
    // with QString() and not with "0".
    QString flagOf(int line) {
        return query(QStringLiteral("SELECT cdpcoords FROM lines WHERE rowid=%1").arg(line));
    }
    // Every column ticked in the next column chooser.
    void answerColumns() {
        // No window is shown, so initialisation and OK are called by hand in their usual order.
        // The dialog's own result is returned instead of a fixed IDOK, so a refusal inside OnOK
        // would reach the command.
        m_ui.onModal<CColumnsList>([](CColumnsList& d) {
            d.OnInitDialog();
            d.OnOK();
            return d.result();
        });
    }

    // Owned here; Windows only borrows it between SetUp and TearDown.
    std::unique_ptr<support::RecordingView> m_view;
};

TEST_P(EditRLineCommands, CreateWritesTheListExactlyAndReadingItBackGivesTheSameRows) {
    // Stored values are hundredths of a metre and the file has two decimals, so 2500 becomes
    // 25.00. The small negatives test the sign when the whole part is zero (-1 gives -0.01, -5
    // gives -0.05), 99999999 tests that no digit is lost, and 13 before 12 shows that the list
    // order is kept unsorted.
    coordinates(10, {{10, 0, 0}, {11, 2500, -1}, {13, 7500, 123456}, {12, -5, 99999999}});
    exec(QStringLiteral("UPDATE lines SET cdpcoords=1 WHERE rowid=10"));
    auto dlg = open(QStringLiteral("10"));
    dlg->RunCommand(CEditRLine::ID_UKOOA_CREATE);

    const QString path = m_dir.file(QStringLiteral("R_coordinates.txt"));
    EXPECT_EQ(linestest::readAll(path), QByteArray("R 10 0.00 0.00\r\n"
                                                   "R 11 25.00 -0.01\r\n"
                                                   "R 13 75.00 1234.56\r\n"
                                                   "R 12 -0.05 999999.99\r\n"));
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    // The second half of a started program is its argument list: the path must arrive as one
    // single argument.
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});

    // Two decimals hold hundredths exactly, so reading the file back must reproduce the stored
    // integers and their order without any rounding drift.
    const QString before = coordinatesOf(10);
    answerFile(path);
    m_ui.expectMessage(QStringLiteral("Coordinates are replaced/inserted."));
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    EXPECT_EQ(coordinatesOf(10), before);
    EXPECT_EQ(listColumn(*dlg->cdpList(), 1), (QStringList{"10", "11", "13", "12"}));
}

TEST_P(EditRLineCommands, AnEmptyListGivesAnEmptyFileThatIsStillShown) {
    auto dlg = open(QStringLiteral("6"));
    dlg->RunCommand(CEditRLine::ID_UKOOA_CREATE);
    const QString path = m_dir.file(QStringLiteral("R2_coordinates.txt"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(linestest::readAll(path).isEmpty());
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});
}

// A row counts when blanks or tabs split it into exactly four fields. The first field is not
// compared with the line's name: all rows go to the line that is open, whatever name they carry.
TEST_P(EditRLineCommands, ReadTakesEveryFourFieldRowForThisLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* stored;
    };
    // Metres are turned into hundredths and rounded to the nearest: 12.345 gives 1234.5 and is
    // stored as 1235, while 67.891 gives 6789.1 and is stored as 6789. The third case keeps one
    // row of its five, the only one with four fields.
    const Case cases[] = {
        {"the example row, rounded", "L1 101 12.345 67.891\r\n", "101|1235|6789"},
        {"tab-separated", "X\t102\t1.5\t-2\n", "102|150|-200"},
        {"blanks and three fields skipped", "   \nA 1 2\nOther 7 0.01 0.02\n\n", "7|1|2"},
        {"rows of other names", "P 1 1 1\nQ 2 2 2\n", "1|100|100\n2|200|200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. Without clearing the rows and the flag, a read that did
        // nothing could pass on what the case before it had left.
        exec(QStringLiteral("DELETE FROM cdpcoords WHERE line_id=10"));
        exec(QStringLiteral("UPDATE lines SET cdpcoords=0 WHERE rowid=10"));
        auto dlg = open(QStringLiteral("10"));
        answerFile(file("in.txt", c.bytes));
        m_ui.expectMessage(QStringLiteral("Coordinates are replaced/inserted."));
        dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
        EXPECT_EQ(coordinatesOf(10), QString::fromLatin1(c.stored));
        EXPECT_EQ(flagOf(10), QStringLiteral("1"));
        // The Ui collects progress windows over all cases, so the newest is looked at, and the
        // assertion keeps back() from being called on an empty list.
        ASSERT_FALSE(m_ui.progresses().empty());
        EXPECT_EQ(m_ui.progresses().back()->titles(),
                  QStringList{QStringLiteral("Inserting cdp coordinates")});
    }
}

TEST_P(EditRLineCommands, AFullReadReplacesTheOldSetAndRefreshesTheNaturalia) {
    coordinates(10, {{1, 0, 0}, {2, 100, 0}});
    auto dlg = open(QStringLiteral("10"));
    // CDP 103 is left out on purpose. The line is 75 m long over three steps in number, which
    // gives a gap of 25 m; dividing by the two stored intervals would give 37.5.
    answerFile(file("in.txt", "R 101 0 0\nR 102 25 0\nR 104 75 0\n"));
    m_ui.expectMessage(QStringLiteral("Coordinates are replaced/inserted."));
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    EXPECT_EQ(coordinatesOf(10), QStringLiteral("101|0|0\n102|2500|0\n104|7500|0"));
    // Three, not five: the two old points are gone from the dialog's count as well as from the
    // table.
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("Coordinates in  3 CDP points:"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPGAP), QStringLiteral("25.00"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_FIRSTCDP), QStringLiteral("101"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_LASTCDP), QStringLiteral("104"));
    EXPECT_EQ(controlText(*dlg, CEditRLine::IDC_CDPLENGTH), QStringLiteral("75"));
    // The row itself takes the figures only through OK.
    EXPECT_EQ(query(QStringLiteral("SELECT cdpgap,firstcdp,lastcdp FROM lines WHERE rowid=10")),
              QStringLiteral("9.5|1|9"));
}

TEST_P(EditRLineCommands, AFileOfSkippedRowsChangesNothing) {
    coordinates(10, {{1, 5, 6}});
    auto dlg = open(QStringLiteral("10"));
    // Rows of three and of five fields stand beside empty and blank ones, so both too few and too
    // many fields are shown to be skipped.
    const QString path = file("in.txt", "only three fields\n\n  \nfive fields in this row\n");
    answerFile(path);
    m_ui.expectMessage(QStringLiteral("No CDP coordinates were read from %1.").arg(path));
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    // The old set is deleted only when there is something to put in its place; a file without
    // usable rows leaves both the points and the flag alone.
    EXPECT_EQ(coordinatesOf(10), QStringLiteral("1|5|6"));
    EXPECT_EQ(flagOf(10), QString());
    // No progress window was opened, so the command knew that nothing was usable before it began
    // inserting.
    EXPECT_TRUE(m_ui.progresses().empty());
}

TEST_P(EditRLineCommands, AFailingInsertKeepsTheOldCoordinates) {
    coordinates(10, {{1, 5, 6}, {2, 7, 8}});
    // The trigger counts the line's rows before each insert. Once the old two are deleted, three
    // new points go in and the fourth finds three rows and is refused, so the failure comes in the
    // middle of the work. RAISE(ABORT) undoes only its own statement; the delete and the earlier
    // inserts come back only through a rollback of the whole transaction.
    exec(QStringLiteral("CREATE TRIGGER fourth BEFORE INSERT ON cdpcoords WHEN "
                        "(SELECT count() FROM cdpcoords WHERE line_id=10) >= 3 "
                        "BEGIN SELECT RAISE(ABORT,'no fourth point'); END"));
    auto dlg = open(QStringLiteral("10"));
    answerFile(file("in.txt", "R 1 1 1\nR 2 2 2\nR 3 3 3\nR 4 4 4\nR 5 5 5\n"));
    m_ui.expectMessage(QStringLiteral("no fourth point"));
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    EXPECT_EQ(coordinatesOf(10), QStringLiteral("1|5|6\n2|7|8"));
    EXPECT_EQ(flagOf(10), QString());
    // The list on screen must still agree with the restored table, not with the file that failed.
    EXPECT_EQ(listColumn(*dlg->cdpList(), 1), (QStringList{"1", "2"}));
    // SQLite refuses to begin a transaction inside another, so this one would fail if the failed
    // read had left its own open.
    Transaction next(db());
    EXPECT_TRUE(next.ok());
}

TEST_P(EditRLineCommands, CancelLeavesCoordinatesFlagAndListsAsTheyWere) {
    coordinates(10, {{1, 5, 6}});
    auto dlg = open(QStringLiteral("10"));
    answerFile(file("in.txt", "R 1 1 1\nR 2 2 2\nR 3 3 3\nR 4 4 4\n"));
    // The third of four steps is cancelled, when part of the new set has already been handled, so
    // keeping the old point takes more than not starting.
    m_ui.cancelProgressAtStep(3);
    // The line's coordinates are one unit: the Cancel is said, and the old ones stay.
    m_ui.expectMessage(
        QStringLiteral("Cancelled!\n\nNo CDP coordinates inserted: the database is as it was before."));
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    m_ui.verify();
    EXPECT_EQ(coordinatesOf(10), QStringLiteral("1|5|6"));
    EXPECT_EQ(flagOf(10), QString());
    EXPECT_EQ(listColumn(*dlg->cdpList(), 1), QStringList{"1"});
}

TEST_P(EditRLineCommands, ReadNeedsTheEditRight) {
    app().m_mayEdit = 0;
    auto dlg = open(QStringLiteral("10"));
    EXPECT_FALSE(dlg->commandAction(CEditRLine::ID_UKOOA_READ)->isEnabled());
    // Run directly, past the disabled action: the command has to do nothing by itself, not just be
    // greyed out.
    dlg->RunCommand(CEditRLine::ID_UKOOA_READ);
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_P(EditRLineCommands, CrossingsHandOverTheRegionalLineFirstThenItsComponents) {
    auto dlg = open(QStringLiteral("10"));
    ASSERT_TRUE(dlg->commandAction(CEditRLine::ID_NEAREAS_CROSSINGS)->isEnabled());
    dlg->RunCommand(CEditRLine::ID_NEAREAS_CROSSINGS);
    // The hand-over is one row id per CRLF-ended row, the regional line first. The components are
    // taken from the dialog's own list, so their order has to match what the user sees.
    QByteArray expected = "10\r\n";
    for (const QString& rowid : listColumn(*dlg->componentList(), lines::CC_ROWID))
        expected += rowid.toLatin1() + "\r\n";
    // One regional line and two components. The count keeps the comparison from passing on a
    // component list that is empty.
    EXPECT_EQ(expected.count('\n'), 3);
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{expected});
    EXPECT_EQ(m_view->crossingTitles,
              QStringList{QStringLiteral("Crossings of R regional line and 2 contributing lines")});

    // Without components the command does nothing.
    auto lone = open(QStringLiteral("11"));
    lone->RunCommand(CEditRLine::ID_NEAREAS_CROSSINGS);
    // The view keeps adding to its record, so a size still at one means that the second dialog
    // handed nothing over.
    EXPECT_EQ(m_view->crossingTitles.size(), 1);
}

TEST_P(EditRLineCommands, DrawLineRequestsTheLineItsComponentsAndTheirAcquiredLines) {
    // The two acquired-line ids are written once as a number and once as quoted text; both must be
    // requested as plain integers.
    exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE rowid=1"));
    exec(QStringLiteral("UPDATE lines SET aline_id='70001' WHERE rowid=4"));
    // The question about SPS lines is asked only when the view can load that kind.
    m_view->loadable = {app::ObjectKind::SpsLines2D};
    app().m_reshowParent = 1;
    app().m_reshowParent2 = 1;
    auto dlg = open(QStringLiteral("10"));
    const QStringList components = listColumn(*dlg->componentList(), lines::CC_ROWID);
    m_ui.expectMessage(QStringLiteral("2 SPS lines belong to the line. Do you want to display them?"),
                       platform::IDYES);
    // The result is cleared first, so an IDOK found afterwards can only have been set by the
    // command.
    dlg->setResult(0);
    dlg->RunCommand(CEditRLine::ID_DISPLAY_DRAW);

    std::vector<std::int64_t> requested{10};
    // Each pair is a component's row id and its acquired line's id, in the order of the component
    // list: 1 goes with 70000 and 4 with 70001.
    std::vector<std::pair<std::int64_t, std::int64_t>> sps;
    for (const QString& c : components) {
        requested.push_back(c.toLongLong());
        sps.emplace_back(c.toLongLong(), c == QStringLiteral("1") ? 70000 : 70001);
    }
    EXPECT_EQ(m_view->reloadedLines, requested);
    EXPECT_EQ(m_view->reloadedSpsLines, sps);
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    // Both parents are released from showing again once the map has been drawn, so they do not
    // cover it.
    EXPECT_EQ(app().m_reshowParent, 0);
    EXPECT_EQ(app().m_reshowParent2, 0);
}

TEST_P(EditRLineCommands, DrawLineWithoutSpsLoaderAsksNothingAndNoDropsTheAcquiredLines) {
    exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE rowid=1"));
    auto dlg = open(QStringLiteral("10"));
    // The view is told to report a failed reload. It still records what was requested, which is
    // why the lines can be checked although the drawing did not succeed.
    m_view->reloadAnswer = false;
    app().m_reshowParent = 1;
    dlg->setResult(0);
    dlg->RunCommand(CEditRLine::ID_DISPLAY_DRAW);
    EXPECT_EQ(m_view->reloads, 1);
    // The regional line and its two components. Component 1 has an acquired line, yet no question
    // comes, because nothing is loadable at this point.
    EXPECT_EQ(m_view->reloadedLines.size(), 3u);
    EXPECT_TRUE(m_view->reloadedSpsLines.empty());
    // A failed reload keeps the editor open and the parents hidden.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(app().m_reshowParent, 1);

    m_view->loadable = {app::ObjectKind::SpsLines2D};
    m_ui.expectMessage(QStringLiteral("1 SPS lines belong to the line. Do you want to display them?"),
                       platform::IDNO);
    dlg->RunCommand(CEditRLine::ID_DISPLAY_DRAW);
    EXPECT_TRUE(m_view->reloadedSpsLines.empty());
    // Three again, not six: the requests of the failed first drawing are not carried over into the
    // second.
    EXPECT_EQ(m_view->reloadedLines.size(), 3u);
}

TEST_P(EditRLineCommands, ACancelledProjectionQuestionOrAFailingQueryLeavesNothingRequested) {
    exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE rowid=1"));
    m_view->loadable = {app::ObjectKind::SpsLines2D};
    int asked = 0;
    // The handler stands in for the projection dialog and answers Cancel. It holds a reference to
    // the local counter, so it must not be called after this test body ends.
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&asked](QWidget*, app::ProjectionQuestionFields& f) {
            ++asked;
            EXPECT_EQ(f.objectName, QStringLiteral("Region"));
            return int(platform::IDCANCEL);
        });
    // The question needs both settings: a current projection other than the line's own, which is
    // 1, and asking switched on.
    app().m_currentProjectionId = QStringLiteral("2");
    app().m_askProjection = 1;
    auto dlg = open(QStringLiteral("10"));
    dlg->setResult(0);
    dlg->RunCommand(CEditRLine::ID_DISPLAY_DRAW);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_view->reloads, 0);
    // A request left behind would be drawn with the next, unrelated reload, so the lists have to
    // be empty and not merely unused.
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(dlg->result(), 0);

    // The acquired-line query fails once the components are requested.
    app().m_currentProjectionId = QStringLiteral("1");
    // Renaming the table after the dialog has loaded makes the next statement on it fail. With the
    // projection now matching, the command gets past the question and stops at the acquired lines,
    // where the components already requested have to be withdrawn.
    exec(QStringLiteral("ALTER TABLE lines RENAME TO lines_gone"));
    m_ui.expectMessage(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?"));
    dlg->RunCommand(CEditRLine::ID_DISPLAY_DRAW);
    EXPECT_EQ(m_view->reloads, 0);
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(dlg->result(), 0);
    // The table gets its name back before the dialog is destroyed and the fixture is torn down.
    exec(QStringLiteral("ALTER TABLE lines_gone RENAME TO lines"));
}

TEST_P(EditRLineCommands, ListingMatchesTheGoldenFile) {
    coordinates(10, {{10, 0, 0}, {11, 2500, -1}});
    auto dlg = open(QStringLiteral("10"));
    // Two column choosers open during one listing, so two answers are queued.
    answerColumns();
    answerColumns();
    dlg->RunCommand(CEditRLine::ID_LIST_REGIONAL);

    // The end of the file name varies, so it is found by pattern, and exactly one match is
    // demanded.
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("Lines of project Region_*.txt")});
    ASSERT_EQ(files.size(), 1);
    const QString path = m_dir.file(files.front());
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{path});
    const QString text = QString::fromUtf8(linestest::readAll(path));
    EXPECT_TRUE(text.contains(QStringLiteral("linesOfReginalLine\r\n")));
    const qsizetype body = text.indexOf(QStringLiteral("Regional line:"));
    // mid() with a negative start would quietly return the whole text, so a missing heading is
    // stopped here. What precedes the heading is left out of the golden comparison.
    ASSERT_GE(body, 0);
    EXPECT_EQ(text.mid(body),
              QString::fromUtf8(linestest::readAll(linestest::goldenPath("regional_listing.txt"))));
}

TEST_P(EditRLineCommands, ListingWithoutComponentsIsNotShown) {
    auto dlg = open(QStringLiteral("11"));
    m_ui.expectMessage(QStringLiteral("No selected lines to list!"));
    dlg->RunCommand(CEditRLine::ID_LIST_REGIONAL);
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

} // namespace

// Parameterised tests run only when their suite is instantiated, so a derived fixture with its own
// TEST_P cases needs a line like this of its own.
INSTANTIATE_ON_BOTH_LIBRARIES(EditRLineCommands);

namespace {

// The regional line R running east through three CDPs (0, 1000 and 2000 m) and wells of its projection
// around it: right of the direction, left, on the line twice, beyond the end, just inside and just outside
// a 2000 m strip; one well of another projection.
class EditRLineWells : public EditRLineCommands {
protected:
    void SetUp() override {
        EditRLineCommands::SetUp();
        // Coordinates are in hundredths of a metre, so 100000 is 1000 m. The points have to be in
        // place before a test opens its dialog.
        coordinates(10, {{100, 0, 0}, {101, 100000, 0}, {102, 200000, 0}});
        // The strip's edge is tested one unit apart: 199999 is 1999.99 m and inside, 200000 is
        // exactly 2000 m and outside. Wells 3 and 4 share a position to test a tie, and well 8
        // lies on the line too, so leaving out the projection filter would show in the results.
        exec(QStringLiteral("INSERT INTO wells (xid,well,projection_id,easting,northing) VALUES "
                            "(1,'W-right',1,50000,-30000),(2,'W-left',1,150000,20000),"
                            "(3,'W-on',1,100000,0),(4,'W-on-too',1,100000,0),(5,'W-beyond',1,250000,0),"
                            "(6,'W-inside',1,120000,199999),(7,'W-outside',1,120000,200000),"
                            "(8,'W-other',2,100000,0)"));
    }
    // The report's body: from its first line after the header to the elapsed time, in LF.
    QString reportBody(const QString& pattern) {
        const QStringList files = QDir(m_dir.path()).entryList({pattern});
        if (files.size() != 1) {
            // ADD_FAILURE is used because the fatal assertions return without a value and do not
            // compile in a function that returns a QString. The empty text then fails the caller's
            // comparison too.
            ADD_FAILURE() << "reports: " << files.join(QLatin1Char(',')).toStdString();
            return QString();
        }
        QString text = QString::fromUtf8(linestest::readAll(m_dir.file(files.front())));
        // Line ends are unified before the search, so that the expected texts can be written with
        // plain line feeds.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const qsizetype from = text.indexOf(QStringLiteral("Distance is negativ"));
        const qsizetype to = text.indexOf(QStringLiteral("\nElapsed time: "));
        // The second test also covers a missing end mark: to is then -1, which is less than any
        // valid start. The elapsed time changes from run to run and is therefore cut off.
        if (from < 0 || to < from) {
            ADD_FAILURE() << text.toStdString();
            return QString();
        }
        return text.mid(from, to - from);
    }
    // Also checks that 2000 is offered as the default before the test's own text replaces it.
    void answerDistance(const QString& text) {
        m_ui.onModal<CGetString>([text](CGetString& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Give the distance in meter from the line!"));
            EXPECT_EQ(d.m_text, QStringLiteral("2000"));
            d.m_text = text;
            return int(platform::IDOK);
        });
    }
};

TEST_P(EditRLineWells, NearestWellIsTheFirstOfTheSmallestDistance) {
    app().m_reshowParent = 1;
    auto dlg = open(QStringLiteral("10"));
    dlg->setResult(0);
    // W-on and W-on-too are both at distance 0. A later well replaces the nearest only when it is
    // strictly closer, so well 3 stays and is the only one requested for the map.
    dlg->RunCommand(CEditRLine::ID_NEAREAS_WELL);
    EXPECT_EQ(
        reportBody(QStringLiteral("Nearest well to the line R_*.txt")),
        QStringLiteral("Distance is negativ if well is in 'front' of the line, positive if it is 'behind' "
                       "the line.\n\n"
                       "Nearest well to the R line:\n\n"
                       "well:     W-on\n"
                       "easting:  1000.00\n"
                       "northing: 0.00\n"
                       "distance: 0 meter\n"
                       "CDP:      101\n"));
    EXPECT_EQ(m_view->clears, 1);
    EXPECT_EQ(m_view->reloadedLines, std::vector<std::int64_t>{10});
    EXPECT_EQ(m_view->reloadedWells, std::vector<std::int64_t>{3});
    EXPECT_EQ(m_view->wellNames, 1);
    // The map takes over the line's projection, since the line and the well are drawn in it.
    EXPECT_EQ(app().m_currentProjectionId, QStringLiteral("1"));
    EXPECT_EQ(app().m_reshowParent, 0);
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    EXPECT_EQ(m_ui.progresses()[0]->titles(), QStringList{QStringLiteral("Querying wells table...")});
    EXPECT_EQ(m_ui.progresses()[1]->titles(), QStringList{QStringLiteral("Searching nearest well...")});
    // The search runs over seven wells, not eight: the one of the other projection is already left
    // out by the query.
    EXPECT_EQ(m_ui.progresses()[1]->upper(), 7);
}

TEST_P(EditRLineWells, AStripListsSignedDistancesWithRightAlignedNames) {
    app().m_reshowParent = 1;
    auto dlg = open(QStringLiteral("10"));
    answerDistance(QStringLiteral("2000"));
    dlg->setResult(0);
    dlg->RunCommand(CEditRLine::ID_NEAREAS_WELLS);
    // Builds one report row in the fixed layout: a four-wide number, the name right-aligned to 30,
    // and four tab-separated columns of ten.
    const auto row = [](int n, const char* well, int metres, const char* e, const char* north, int cdp) {
        return QString::asprintf("%4d. ", n) + QString::fromLatin1(well).rightJustified(30) +
               QStringLiteral("\t%1\t%2\t%3\t%4\n")
                   .arg(QString::number(metres).rightJustified(10), QString::fromLatin1(e).rightJustified(10),
                        QString::fromLatin1(north).rightJustified(10),
                        QString::number(cdp).rightJustified(10));
    };
    // The line runs east, so wells south of it, on its right, are negative and those on its left
    // positive. W-beyond lies 500 m past the last point and is measured to that end, with CDP -1.
    // W-inside at 1999.99 m is printed as 1999, so metres are cut and not rounded. W-right,
    // halfway between 100 and 101, gets the lower number.
    EXPECT_EQ(
        reportBody(QStringLiteral("Wells in a 2000 meter strip of line R_*.txt")),
        QStringLiteral("Distance is negativ if well is in 'front' of the line, positive if it is 'behind' "
                       "the line.\n"
                       "CDP is -1, if the well falls 'outside' of the line.\n\n") +
            QStringLiteral("      ") + QStringLiteral("well").rightJustified(30) +
            QStringLiteral("\t      dist\t   easting\t  northing\t       CDP\n") +
            row(1, "W-right", -300, "500.00", "-300.00", 100) +
            row(2, "W-left", 200, "1500.00", "200.00", 101) + row(3, "W-on", 0, "1000.00", "0.00", 101) +
            row(4, "W-on-too", 0, "1000.00", "0.00", 101) + row(5, "W-beyond", 500, "2500.00", "0.00", -1) +
            row(6, "W-inside", 1999, "1200.00", "1999.99", 101));
    // Well 7 is missing because a distance equal to the strip's width does not count as inside.
    EXPECT_EQ(m_view->reloadedWells, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_view->reloadedLines, std::vector<std::int64_t>{10});
    EXPECT_EQ(m_view->wellNames, 1);
    EXPECT_EQ(app().m_reshowParent, 0);
    EXPECT_EQ(dlg->result(), int(platform::IDOK));
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
}

TEST_P(EditRLineWells, NoWellInAZeroStripAndNoCoordinatesSayWhy) {
    auto dlg = open(QStringLiteral("10"));
    // The comparison is strict, so not even the two wells at distance 0 fall within a strip of 0
    // m.
    answerDistance(QStringLiteral("0"));
    m_ui.expectMessage(QStringLiteral("No wells in the 0 meter distance."));
    dlg->setResult(0);
    dlg->RunCommand(CEditRLine::ID_NEAREAS_WELLS);
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(m_view->reloads, 0);
    // The map was cleared for the strip before it turned out empty.
    EXPECT_EQ(m_view->clears, 1);

    auto bare = open(QStringLiteral("11"));
    for (const int id : {CEditRLine::ID_NEAREAS_WELL, CEditRLine::ID_NEAREAS_WELLS}) {
        // The distance is asked for before the missing coordinates are noticed, so the strip
        // command needs an answer even here; the nearest-well command has no such question.
        if (id == CEditRLine::ID_NEAREAS_WELLS) answerDistance(QStringLiteral("2000"));
        m_ui.expectMessage(QStringLiteral("No CDP coordinates of line R"));
        m_ui.expectMessage(QStringLiteral("No wells having the same projection system"));
        bare->RunCommand(id);
        // Checked within the loop, so that each command has to give both messages itself.
        m_ui.verify();
    }
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    EXPECT_EQ(m_view->reloads, 0);
    // Still one from the first dialog: without coordinates neither command gets as far as clearing
    // the map.
    EXPECT_EQ(m_view->clears, 1);
}

TEST_P(EditRLineWells, ALineOfOnePointMeasuresToThatPoint) {
    // Only the point at 1000 m remains. With no segment to fall beside, the CDP is -1 even for a
    // well lying exactly on the point, while the distance is still found as 0.
    exec(QStringLiteral("DELETE FROM cdpcoords WHERE line_id=10 AND cdpnumber<>101"));
    auto dlg = open(QStringLiteral("10"));
    dlg->RunCommand(CEditRLine::ID_NEAREAS_WELL);
    EXPECT_EQ(
        reportBody(QStringLiteral("Nearest well to the line R_*.txt")),
        QStringLiteral("Distance is negativ if well is in 'front' of the line, positive if it is 'behind' "
                       "the line.\n\n"
                       "Nearest well to the R line:\n\n"
                       "well:     W-on\n"
                       "easting:  1000.00\n"
                       "northing: 0.00\n"
                       "distance: 0 meter\n"
                       "CDP:      -1\n"));
}

} // namespace

INSTANTIATE_ON_BOTH_LIBRARIES(EditRLineWells);
