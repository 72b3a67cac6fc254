// The acquired-lines table: opening, cells, filters, selection tools, SPS tables and map requests, on
// real files of both SQLite libraries in separated and united mode.
#include "AcquisitionTestSupport.h"

#include "acquisition/GlobalTableSps2D.h"
#include "acquisition/Sps2DListing.h"
#include "app/EnableRules.h"
#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/SelectTxtFile.h"
#include "controls/SelectYear.h"
#include "controls/SelectedFromTextfile.h"
#include "platform/Profile.h"
#include "support/SettingGuard.h"
#include <QApplication>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace acquisition;
using acqtest::RecordingView;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

// The helpers queue answers for dialogs that open later, so each must be called before the window
// command that opens its dialog. The lambdas capture by value because they run after the helper
// has returned. For the const char* arguments that copies just the pointer, so pass literals or
// strings that live long enough.
class TableSPS2DTest : public acqtest::AcqAppTest {
protected:
    // Reads the filter back from where it is saved and not from the window. Comparing it with
    // w->filter() therefore shows whether the window stored its filter.
    controls::TableFilter savedFilter() { return Sps2DFilter::keys().load(); }
    // Answers the question of how a new condition is combined with the present one. The answer is
    // handed back as the dialog's result, so it can be FILTER_AND as well as IDCANCEL. Both texts
    // shown to the user are checked on the way.
    void join(const QString& current, const QString& added, int answer) {
        m_ui.onModal<CFilter>([=](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, current);
            EXPECT_EQ(dlg.m_newCondition, added);
            return answer;
        });
    }
    void typed(const char* text) {
        m_ui.onModal<CGetString>([=](CGetString& dlg) {
            dlg.m_text = QString::fromUtf8(text);
            return IDOK;
        });
    }
    // Besides giving the year, this checks that the dialog was set up to offer the distinct values
    // of alines.year.
    void year(const char* value) {
        m_ui.onModal<CSelectYear>([=](CSelectYear& dlg) {
            EXPECT_EQ(dlg.m_mode, int(CSelectYear::ModeDistinct));
            EXPECT_EQ(dlg.m_table, QStringLiteral("alines"));
            EXPECT_EQ(dlg.m_column, QStringLiteral("year"));
            dlg.m_year = QString::fromLatin1(value);
            return IDOK;
        });
    }
};

} // namespace

TEST_P(TableSPS2DTest, OpensWithEveryLineItsCellsAndTheSavedFilterRewritten) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2D acquired lines  (4/4)"));
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"O'Neil", "PL-1", "PL-2", "X-3"}));
    EXPECT_EQ(savedFilter(), (controls::TableFilter{QString(), QString(), 0}));
    // An ASSERT, because the next lines index the first two progress bars and would read past the
    // end if there were fewer.
    ASSERT_GE(m_ui.progresses().size(), 2u);
    EXPECT_EQ(m_ui.progresses()[0]->titles(),
              QStringList{QStringLiteral("Querying database table of acquired lines ...")});
    EXPECT_EQ(m_ui.progresses()[1]->titles(), QStringList{QStringLiteral("Creating table of 4 2D sps...")});
    QStringList cells;
    // The row is looked up by its rowid in column 0, since the list is sorted by name: rowid 1
    // (PL-1) is not in row 0, O'Neil is.
    const int r = rowOf(*w, QStringLiteral("1"));
    for (int c = 0; c < AC_COUNT; ++c)
        cells.append(w->list()->GetCellText(r, c));
    EXPECT_EQ(cells, QStringList({"1",   "PL-1", "Hungary", "CGG",  "EOV",  "1998",   "SN",
                                  "1,2", "120",  "121",     "300",  "240",  "101.50", "200.00",
                                  "101", "-2",   "13",      "3000", "2990", "first",  ""}));
    const int empty = rowOf(*w, QStringLiteral("2"));
    cells.clear();
    // This line has few figures stored. The check starts at AC_PROC_ID and fixes which cells stay
    // blank and which show 0 or 0.00, so the two kinds must not be mixed up when a column is
    // changed.
    for (int c = AC_PROC_ID; c < AC_COUNT; ++c)
        cells.append(w->list()->GetCellText(empty, c));
    EXPECT_EQ(cells, QStringList({"", "", "", "", "", "0.00", "0.00", "0", "0", "12", "", "", "", ""}));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), AC_PROC_ID), QStringLiteral("3"));
    EXPECT_EQ(w->button(CTableWindow::IDC_SHOW_SELECTED)->text(), QStringLiteral("No selected items"));
    // Commands of other parts of the program stay disabled until they are there.
    for (int id : {CTableSPS2D::ID_CHECK_TABLES, CTableSPS2D::ID_DISPLAY_SELECTED,
                   CTableSPS2D::ID_DISPLAY_ELEVATION, CTableSPS2D::ID_DISPLAY_SPREAD})
        EXPECT_FALSE(w->commandAction(id)->isEnabled()) << id;
    EXPECT_FALSE(w->menu(QStringLiteral("Private"))->menuAction()->isEnabled());
}

// The "Private" popup opens only while the user name (Settings/userName) equals the developer user name
// (Settings/developerUserName), whole and case-sensitively; an empty user name never opens it.
TEST_P(TableSPS2DTest, ThePrivatePopupOpensForTheDeveloperNamedInTheSettings) {
    // The loop below overwrites the developer name for the whole program, so the guard is made
    // before the first change, while developerUserName() still gives the earlier value.
    const support::SettingGuard developer(app::developerUserName(), app::setDeveloperUserName);
    const QString builtIn = app::defaultDeveloperUserName();
    // The name holds a letter outside ASCII, so the whole comparison is tried on more than plain
    // Latin letters. Its upper-case form must not count as equal.
    const QString name = QStringLiteral("kov\u00e1cs");
    struct Case {
        QString user;
        QString developer;
        bool enabled;
    };
    // The second case is the one equality alone would get wrong: both names are empty, hence
    // equal, and the popup must still stay closed. The last case has two different names that are
    // both filled in.
    const Case cases[] = {
        {QString(), builtIn, false}, {QString(), QString(), false}, {builtIn, builtIn, true},
        {name, name, true},          {name.toUpper(), name, false}, {builtIn, name, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("'" + c.user + "' / '" + c.developer + "'").toStdString());
        // Both names are set before the window is opened, and each case opens a new window. What
        // an already open window does when a name changes is not covered here.
        m_app->m_userName = c.user;
        app::setDeveloperUserName(c.developer);
        auto w = openWindow();
        EXPECT_EQ(w->menu(QStringLiteral("Private"))->menuAction()->isEnabled(), c.enabled);
    }
    // With the two equal, a command of the popup runs: "Correct instruments" merges and cleans up.
    m_app->m_userName = name;
    app::setDeveloperUserName(name);
    auto w = openWindow();
    QMenu* personal = w->menu(QStringLiteral("Private"));
    ASSERT_TRUE(personal->menuAction()->isEnabled());
    QAction* correct = w->commandAction(CTableSPS2D::ID_PRIVATE_CORRECT_INSTRUMENTS);
    // The action must sit in this popup and not merely exist in the window, because it is the
    // popup that the user name opens or closes.
    ASSERT_TRUE(personal->actions().contains(correct));
    ASSERT_TRUE(correct->isEnabled());
    m_ui.expectMessage(QStringLiteral("completed"));
    correct->trigger();
    EXPECT_TRUE(m_ui.messageTexts().contains(QStringLiteral("completed")));
}

TEST_P(TableSPS2DTest, ACountryMissingFromTheCacheShowsAnEmptyName) {
    // No country is stored under 99, so the lookup finds nothing. The line must still be listed,
    // with an empty cell in place of a name.
    exec(QStringLiteral("UPDATE alines SET country_id=99 WHERE rowid=2"));
    auto w = openWindow();
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), AC_COUNTRY), QString());
}

TEST_P(TableSPS2DTest, YearThenLineNameJoinedByAnd) {
    auto w = openWindow();
    // The first filter meets an empty one, so no question is queued for it. Only the second filter
    // opens the CFilter dialog answered by join below.
    year("1998");
    w->OnFilterByYear();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2D acquired lines acquired in 1998. (2/4)"));
    typed("PL");
    join(QStringLiteral("acquired in 1998."), QStringLiteral("'PL' in line name"), controls::FILTER_AND);
    w->OnFilterInLineName();
    // Each half gets its own brackets, so a condition that itself contains OR keeps its meaning
    // when another is added. The readable text is joined without brackets.
    EXPECT_EQ(w->filter().condition, QStringLiteral("(alines.year ='1998') AND (alines.line LIKE '%PL%')"));
    EXPECT_EQ(w->filter().text, QStringLiteral("acquired in 1998. AND 'PL' in line name"));
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"PL-1"}));
    EXPECT_EQ(savedFilter(), w->filter());
}

TEST_P(TableSPS2DTest, ACountryReplacesACountryAndCancelChangesNothing) {
    auto w = openWindow();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2D acquired lines in Hungary (2/4)"));
    // A second country replaces the first without a question: the two could never hold together
    // for one line, and no CFilter answer is queued here.
    pick("countries", "2", "France");
    w->OnFilterByCountry();
    EXPECT_EQ(w->filter().condition, QStringLiteral("alines.country_id='2'"));
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"X-3"}));

    typed("PL");
    // The Cancel comes after the new text was typed. The condition in use, the saved one and the
    // listed rows must all remain those of France.
    join(QStringLiteral("in France"), QStringLiteral("'PL' in line name"), IDCANCEL);
    w->OnFilterInLineName();
    EXPECT_EQ(w->filter().condition, QStringLiteral("alines.country_id='2'"));
    EXPECT_EQ(savedFilter().condition, QStringLiteral("alines.country_id='2'"));
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"X-3"}));
}

TEST_P(TableSPS2DTest, AQuoteInTheLineNameSubstringWorks) {
    auto w = openWindow();
    // The quote is the point of this case. Put unchanged into a quoted SQL text it would end that
    // text early and the query would fail. The window title shows it as it was typed.
    typed("O'N");
    w->OnFilterInLineName();
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"O'Neil"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2D acquired lines 'O'N' in line name (1/4)"));
}

TEST_P(TableSPS2DTest, AStoredFilterThatFailsIsDroppedWithAMessage) {
    // The condition names a column that does not exist, so the first query fails. The window
    // reports it, lists all 4 lines and saves an empty filter, so the next opening does not meet
    // the same failure.
    Sps2DFilter::keys().save({QStringLiteral("alines.nosuchcolumn=1"), QStringLiteral("broken"), 2});
    m_ui.expectMessage(QStringLiteral("nosuchcolumn"));
    auto w = openWindow();
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(savedFilter(), (controls::TableFilter{QString(), QString(), 0}));
}

TEST_P(TableSPS2DTest, UnfilteredLoadingListsEveryLineAndClearsTheFilter) {
    Sps2DFilter::keys().save(Sps2DFilter::byYear(QStringLiteral("1998")));
    // The flag is set before the window opens, because the saved filter is read then. The 1998
    // filter is not just passed over: the saved one is emptied as well.
    m_app->m_load_unfiltered = 1;
    auto w = openWindow();
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(savedFilter().condition, QString());
}

TEST_P(TableSPS2DTest, AHeaderClickMakesTheSearchColumn) {
    auto w = openWindow();
    // The clicked column is passed counted from 0, while SetSortColumns on the next line counts
    // from 1. Both stand for the year column.
    w->sortColumnChanged(*w->list(), AC_YEAR);
    w->list()->SetSortColumns({AC_YEAR + 1});
    CellColors colors;
    w->getColumnColors(*w->list(), AC_YEAR, colors);
    EXPECT_EQ(colors.text, controls::kMarkedColumnText);
    // The search now works on years instead of names: "2001" selects exactly one row, O'Neil.
    w->OnSearchChange(QStringLiteral("2001"));
    ASSERT_EQ(w->list()->GetSelectedRows().size(), 1u);
    EXPECT_EQ(w->list()->GetCellText(w->list()->GetSelectedRows().front(), AC_LINE),
              QStringLiteral("O'Neil"));
}

TEST_P(TableSPS2DTest, WalkAndFilterSelected) {
    auto w = openWindow();
    selectOnly(*w, {"1", "2", "3"});
    QPushButton* walk = w->button(CTableWindow::IDC_SHOW_SELECTED);
    QStringList shown;
    // Four presses over three selected rows: the fourth wraps round to the first and shows "(1/3)"
    // again.
    for (int i = 0; i < 4; ++i) {
        w->OnShowNextSelected();
        shown.append(walk->text());
    }
    EXPECT_EQ(shown, QStringList({"PL-1 (1/3)", "PL-2 (2/3)", "X-3 (3/3)", "PL-1 (1/3)"}));
    // A click on a selected row moves the starting point of the walk to that row. The next press
    // shows PL-2 itself and not the row after it, and the selection still counts 3.
    w->OnListClick(rowOf(*w, QStringLiteral("2")));
    w->OnShowNextSelected();
    EXPECT_EQ(walk->text(), QStringLiteral("PL-2 (2/3)"));

    const controls::TableFilter before = savedFilter();
    w->OnFilterSelected();
    EXPECT_EQ(w->listedCount(), 3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acquired lines selected (3/4)"));
    // Narrowing the list to the selected rows is temporary. The saved filter stays as it was, so a
    // later opening does not depend on a past selection.
    EXPECT_EQ(savedFilter(), before);
}

TEST_P(TableSPS2DTest, SelectFromTextFile) {
    auto w = openWindow();
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // NONE matches no line. It must neither select anything nor stop the rest: the dialog reports
    // 2 matches for 3 names.
    f.write("PL-2\r\nX-3\r\nNONE\r\n");
    f.close();
    m_ui.onModal<CSelectTxtFile>([&](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing acquired line!"));
        dlg.m_path = path;
        return IDOK;
    });
    m_ui.onModal<CSelectedFromTextfile>([](CSelectedFromTextfile& dlg) {
        EXPECT_EQ(dlg.m_selectedCount, 2);
        return IDOK;
    });
    w->OnSelectFromTextFile();
    QStringList selected;
    for (const int row : w->list()->GetSelectedRows())
        selected.append(w->list()->GetCellText(row, AC_LINE));
    EXPECT_EQ(selected, QStringList({"PL-2", "X-3"}));
}

TEST_P(TableSPS2DTest, SpsTablesNeedASelectedLine) {
    auto w = openWindow();
    w->list()->clearSelection();
    for (int id : {CTableSPS2D::ID_SPS_RECEIVERS, CTableSPS2D::ID_SPS_SOURCES, CTableSPS2D::ID_SPS_RELATIONS,
                   CTableSPS2D::ID_SPS_HEADER}) {
        // The message is expected anew for each command, as one expectation covers one message.
        // runCommand still returns true, because refusing with a message counts as having handled
        // the command.
        m_ui.expectMessage(QStringLiteral("No selected line!"));
        EXPECT_TRUE(w->runCommand(id));
    }
}

TEST_P(TableSPS2DTest, HeaderListsTheFirstSelectedLinesRecords) {
    auto w = openWindow();
    // Two lines are selected but the records of only one may be written: "H00 one" has to be in
    // the text and "H00 first" must not be.
    selectOnly(*w, {"3", "1"});
    w->OnHeader();
    // The pattern repeats the spelling the program uses for the file name and the heading.
    // Changing it in one place alone makes this case fail.
    const QStringList names =
        QDir(m_dir.path()).entryList({QStringLiteral("haedertable_*.txt")}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    QFile f(QDir(m_dir.path()).filePath(names.front()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Carriage returns are kept here, unlike in a text comparison that drops them, because the
    // check below includes the "\r\n" at the end of the record.
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("haedertable")));
    EXPECT_TRUE(text.contains(QStringLiteral("H00 one\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("H00 first")));
    // The listing may be opened by a started program or as a document. The sum accepts either way
    // but requires that it happens exactly once.
    EXPECT_EQ(m_ui.startedPrograms().size() + m_ui.openedDocuments().size(), 1u);
}

TEST_P(TableSPS2DTest, DisplayRequestsTheAcceptedLinesInFull) {
    // 70000 does not fit into 16 bits: cut to that size it would become 70000 - 65536 = 4464. The
    // check of alineId further down would then fail.
    exec(QStringLiteral("INSERT INTO alines (xid,line,projection_id) VALUES (70000,'BIG',1)"));
    RecordingView view;
    // The view is set before the window opens, since the display commands are enabled or disabled
    // according to the view that is present then.
    app::Windows::setView(&view);
    auto w = openWindow();
    EXPECT_TRUE(w->commandAction(CTableSPS2D::ID_DISPLAY_SELECTED)->isEnabled());
    m_app->m_currentProjectionId = QStringLiteral("1");
    selectOnly(*w, {"1", "70000", "3"});
    // X-3 is in L2: the question is answered "this one and ask again".
    app::Windows::provide<app::ProjectionQuestionFields>([](QWidget*, app::ProjectionQuestionFields& fields) {
        fields.choice = 3;
        return IDOK;
    });
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // The command is reached by the keyboard here, with Ctrl+Enter in the list. sendEvent delivers
    // the key before it returns, so the results can be checked on the next lines.
    QApplication::sendEvent(w->list(), &ctrlEnter);
    EXPECT_EQ(view.reloads, 1);
    // Three lines were selected and two arrive. X-3, the one the projection question was asked
    // about, is left out with this answer, while BIG and PL-1 are already in the current
    // projection.
    ASSERT_EQ(view.reloaded.size(), 2u);
    // In list order: BIG before PL-1.
    EXPECT_EQ(view.reloaded[0].lineId, 0);
    EXPECT_EQ(view.reloaded[0].alineId, 70000);
    EXPECT_EQ(view.reloaded[1].alineId, 1);
    EXPECT_EQ(w->result(), IDOK);
}

TEST_P(TableSPS2DTest, ACancelledProjectionQuestionLeavesTheRequestsAlone) {
    RecordingView view;
    app::Windows::setView(&view);
    view.m_requests.m_spsLinesToDisplay.push_back({0, 42, 0, 0});
    auto w = openWindow();
    m_app->m_currentProjectionId = QStringLiteral("1");
    selectOnly(*w, {"1", "3"});
    app::Windows::provide<app::ProjectionQuestionFields>(
        [](QWidget*, app::ProjectionQuestionFields&) { return IDCANCEL; });
    w->OnDisplaySelected();
    ASSERT_EQ(view.m_requests.m_spsLinesToDisplay.size(), 1u);
    EXPECT_EQ(view.m_requests.m_spsLinesToDisplay[0].alineId, 42);
    EXPECT_EQ(view.reloads, 0);

    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No SPS coordinates of the selected lines."));
    w->OnDisplaySelected();
    EXPECT_EQ(view.reloads, 0);
}

TEST_P(TableSPS2DTest, ElevationAndSpreadShowTheFirstSelectedLineAndClose) {
    RecordingView view;
    app::Windows::setView(&view);
    using Profile = std::pair<bool, std::int64_t>;
    // Both commands go through the same steps. The bool beside each id is what the view should
    // record: false for the elevation, true for the spread.
    for (const auto& [id, spread] : {std::pair{int(CTableSPS2D::ID_DISPLAY_ELEVATION), false},
                                     std::pair{int(CTableSPS2D::ID_DISPLAY_SPREAD), true}}) {
        view.profiles.clear();
        auto w = openWindow();
        ASSERT_TRUE(w->commandAction(id)->isEnabled());
        w->list()->clearSelection();
        m_ui.expectMessage(QStringLiteral("No selected line!"));
        EXPECT_TRUE(w->runCommand(id));
        EXPECT_TRUE(view.profiles.empty());

        selectOnly(*w, {"3", "1"});
        // The flag is set to 1 first so that the 0 checked after the command can only come from
        // the command itself.
        m_app->m_reshowParent = 1;
        EXPECT_TRUE(w->runCommand(id));
        // The first selected row in list order: PL-1 (rowid 1) stands before X-3.
        EXPECT_EQ(view.profiles, (std::vector<Profile>{{spread, 1}}));
        EXPECT_EQ(m_app->m_reshowParent, 0);
        EXPECT_EQ(w->result(), IDOK);
    }
}

TEST_P(TableSPS2DTest, WithAViewThatCannotLoadSpsLinesDisplayIsDisabled) {
    // This view says that it cannot load SPS lines. That closes all the display commands, and
    // runCommand returns false for a disabled command instead of running it.
    RecordingView view(false);
    app::Windows::setView(&view);
    auto w = openWindow();
    EXPECT_FALSE(w->commandAction(CTableSPS2D::ID_DISPLAY_SELECTED)->isEnabled());
    EXPECT_FALSE(w->commandAction(CTableSPS2D::ID_DISPLAY_ALL)->isEnabled());
    EXPECT_FALSE(w->commandAction(CTableSPS2D::ID_DISPLAY_ELEVATION)->isEnabled());
    EXPECT_FALSE(w->commandAction(CTableSPS2D::ID_DISPLAY_SPREAD)->isEnabled());
    EXPECT_FALSE(w->runCommand(CTableSPS2D::ID_DISPLAY_SELECTED));
}

TEST_P(TableSPS2DTest, TheGlobalWindowIsRegisteredAndRefreshed) {
    // The window must be registered under its key first, as Windows::open finds it by that key.
    acquisition::GlobalTableSps2D::registerAs(app::GlobalTable::Sps2D);
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Sps2D, nullptr));
    EXPECT_EQ(m_app->m_sps2DCreated, 1);
    CTableSPS2D* w = acquisition::GlobalTableSps2D::instance().window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->listedCount(), 4);
    // The row is added behind the window's back. The list grows from 4 to 5 only through
    // refreshIfCreated.
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (9,'NEW')"));
    app::Windows::refreshIfCreated(app::GlobalTable::Sps2D);
    EXPECT_EQ(w->listedCount(), 5);
    // The instance is shared by the whole program and outlives the case, so its window is
    // destroyed here, while the database it lists is still open. The created flag is then set back
    // by hand.
    acquisition::GlobalTableSps2D::instance().DestroyWindow();
    m_app->m_sps2DCreated = 0;
}

INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(TableSPS2DTest);
