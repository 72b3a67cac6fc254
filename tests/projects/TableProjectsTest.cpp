/*
 * Drives the projects list window from the outside: each test prepares the fixture's database,
 * opens a window with openWindow or the Projects command, then reads back its cells, title,
 * selection and menus. Messages, modal dialogs and progress windows go through m_ui, where a test
 * announces what should happen before it triggers it. Expected lists rest on the eleven projects
 * the fixture supplies, so a change to that data reaches many tests here. Opening also writes to
 * the database, so several tests check the stored rows beside the displayed ones. The last two
 * tests but one and the final one compare or isolate that stored data from what the list shows.
 */
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "controls/SelectTxtFile.h"
#include "controls/SelectedFromTextfile.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "projects/GlobalTableProjects.h"
#include "projects/ProjectsFilter.h"
#include "projects/ProjectsListing.h"
#include "projects/Registration.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/LoopbackPeer.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using projectstest::ProjectsTest;

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class TableProjectsTest : public ProjectsTest {};

// Compares the window right after its first fill with the database, then fills it twice more. The
// order matters, because the first opening changes stored report numbers and later fills read the
// changed values.
TEST_P(TableProjectsTest, EveryColumnShowsItsCellAndTheFirstOpeningListsAllProjectsByRowid) {
    auto window = openWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("312"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));
    EXPECT_EQ(column(*window, projects::PC_ROWID),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    EXPECT_EQ(window->sortColumn(), projects::PC_ROWID);
    // A fill that lists something leaves exactly its first row selected; rows are counted from
    // zero.
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});

    // The cells stand in column order, so the PC_ constants index them directly: entry 14 of
    // project 1 is its report number. The chosen projects cover empty dates, an empty type,
    // several other processors and several swath ids such as "5,7".
    const struct {
        const char* rowid;
        QStringList cells;
    } cases[] = {
        {"1",
         {"1", "Pannon", "Hungary", "101", "2", "", "survey", "MOL", "EOV", "Geo", "Kovács,Nagy",
          "2014.03.01", "", "2014.12.31", " R-12 ", "first", ""}},
        {"2",
         {"2", "Alföld", "Hungary", "102", "2R", "", "exploration", "MOL", "EOV", "Kovács", "", "2013.05.01",
          "", "", "15", "unfinished", ""}},
        {"3",
         {"3", "Zala", "Hungary", "103", "3", "5,7", "survey", "OMV", "EOV", "Geo", "Kovács", "2015.02.01",
          "", "2015.09.30", "7", "", ""}},
        {"4",
         {"4", "Hajdú", "Austria", "104", "X3", "7", "exploration", "OMV", "GK", "Nagy", "", "", "",
          "2015.01.01", "8", "new year", ""}},
        {"7",
         {"7", "Nameless", "Hungary", "107", "", "", "survey", "MOL", "EOV", "Geo", "", "2012.01.01", "", "",
          "11", "", ""}},
        {"11",
         {"11", "Somogy 3D", "Hungary", "111", "3", "", "survey", "MOL", "EOV", "Geo", "", "2014.01.01", "",
          "2015.12.31", "16", "", ""}},
    };
    // Whole rows are compared, so a value that slips into a neighbouring column fails too. The
    // rowid is printed because the loop gives no other hint of which project failed.
    for (const auto& c : cases)
        EXPECT_EQ(rowOf(*window, QString::fromLatin1(c.rowid)), c.cells) << c.rowid;

    // The report numbers were trimmed after the first fill: the next fill shows them without blanks.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT reportnumber FROM projects WHERE rowid=1")),
              QStringLiteral("R-12"));
    // The window still holds the untrimmed " R-12 " while the database already has "R-12"; only a
    // refill brings the two together.
    window->RefreshTable();
    EXPECT_EQ(rowOf(*window, QStringLiteral("1"))[projects::PC_REPORTNUMBER], QStringLiteral("R-12"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));
    // Without saved keys a refresh names the list "all projects".
    platform::Profile::remove(QString::fromLatin1(platform::Profile::kSettings),
                              QStringLiteral("conditionText_new"));
    window->RefreshTable();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("all projects (11/11)"));
}

TEST_P(TableProjectsTest, AnEmptyTableListsNothingAndSelectsNothing) {
    // The rows have to go before the window opens, since opening is what fills the list.
    exec(QStringLiteral("DELETE FROM projects"));
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (0/0)"));
    EXPECT_EQ(window->list()->GetItemCount(), 0);
    // With no rows there is no first row to select, so the selection stays empty instead of
    // pointing at row 0.
    EXPECT_TRUE(window->list()->GetSelectedRows().empty());
}

TEST_P(TableProjectsTest, TheFillRunsUnderProgressAndACancelLeavesInterrupted) {
    auto window = openWindow();
    ASSERT_FALSE(m_ui.progresses().empty());
    QStringList titles;
    // One fill brings up more than one progress window, so the titles of all of them are gathered
    // and searched rather than those of the last one.
    for (const auto& progress : m_ui.progresses())
        titles += progress->titles();
    EXPECT_TRUE(titles.contains(QStringLiteral("Creating table of 11 processing projects...")));

    // The query's progress window is not cancelled, the fill's is at its fourth row.
    m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(4);
    // The two cancel steps are used up in order by the progress windows that follow: -1 lets the
    // query's finish, 4 stops the fill's. Swapping them would cancel the query instead.
    window->OnFilterCommand(CTableProjects::ID_FILTER_UNFILTERED);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Interrupted"));
    // The cancel comes at step 4, before that row is added, so rows 1 to 3 remain. The partial
    // list is kept rather than cleared, and the title tells that it is incomplete.
    EXPECT_EQ(window->list()->GetItemCount(), 3);
}

// Checks the menus as a person meets them: titles, labels, order and separators first, then which
// commands are enabled with and without the edit right.
TEST_P(TableProjectsTest, MenusHoldEveryCommandInOrderAndTheLaterOnesStayDisabled) {
    auto window = openWindow();
    EXPECT_EQ(window->menuBar()->objectName(), QStringLiteral("313"));
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"Filter", "Edit", "Crossings", "List", "Envelop", "Display"}));

    // Writes a separator as "-", so the grouping of a popup is compared along with its labels and
    // a moved separator fails the test.
    auto labels = [&](const char* popup) {
        QStringList out;
        for (QAction* action : window->menu(QString::fromLatin1(popup))->actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };
    EXPECT_EQ(labels("Filter"), QStringList({"By country",
                                             "Hungary",
                                             "Not Hungary",
                                             "-",
                                             "Unfiltered",
                                             "-",
                                             "2D projects",
                                             "2D regional projects",
                                             "3D projects",
                                             "VSP projects",
                                             "Other projects",
                                             "By project type in project number",
                                             "-",
                                             "By projection system",
                                             "By substring in project name",
                                             "By project type",
                                             "-",
                                             "Projects current",
                                             "Projects of this year",
                                             "Projects started in a given year",
                                             "Projects finished in a given year",
                                             "Projects active in a given year",
                                             "-",
                                             "By client",
                                             "By processor"}));
    EXPECT_EQ(labels("Edit"), QStringList({"Insert", "Update", "Delete"}));
    EXPECT_EQ(labels("Crossings"), QStringList({"List line crossings of selected projects"}));
    EXPECT_EQ(labels("List"),
              QStringList({"Selected", "All", "-", "Projects in text file", "-", "Projects naturalia"}));
    EXPECT_EQ(labels("Envelop"), QStringList({"Create SPS envelop of selected 2D projects",
                                              "Create SPS envelop of all 2D projects"}));
    EXPECT_EQ(
        labels("Display"),
        QStringList({"CDP ( SPS) coordinates of selected projects", "CDP (SPS) coordinates of all projects",
                     "-", "SPS coordinates of selected projects", "-", "SPS envelop of selected 2Dprojects",
                     "SPS envelop of all 2D projects"}));

    // These commands have no handler yet. Both the grey state and the refusal of runCommand are
    // checked, because a command can also be started without its menu entry, for instance by a
    // key.
    for (const int id : {CTableProjects::ID_EDIT_INSERT, CTableProjects::ID_CROSSINGS_SELECTED,
                         CTableProjects::ID_DISPLAY_SELECTED, CTableProjects::ID_DISPLAY_ALL,
                         CTableProjects::ID_DISPLAY_SPS_SELECTED, CTableProjects::ID_DISPLAY_ENVELOP_SELECTED,
                         CTableProjects::ID_DISPLAY_ENVELOP_ALL}) {
        EXPECT_FALSE(window->commandAction(id)->isEnabled()) << id;
        EXPECT_FALSE(window->runCommand(id)) << id;
    }
    EXPECT_TRUE(window->commandAction(CTableProjects::ID_LIST_NATURALIA)->isEnabled());
    // Without a map view only the crossings and the display stay disabled.
    for (const int id :
         {CTableProjects::ID_LIST_SELECTED, CTableProjects::ID_LIST_ALL, CTableProjects::ID_LIST_FROMTEXTFILE,
          CTableProjects::ID_ENVELOP_SELECTED, CTableProjects::ID_ENVELOP_ALL})
        EXPECT_TRUE(window->commandAction(id)->isEnabled()) << id;
    EXPECT_TRUE(window->commandAction(CTableProjects::ID_EDIT_UPDATE)->isEnabled());
    EXPECT_TRUE(window->commandAction(CTableProjects::ID_EDIT_DELETE)->isEnabled());
    EXPECT_TRUE(window->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    EXPECT_TRUE(window->menu(QStringLiteral("Envelop"))->menuAction()->isEnabled());
    EXPECT_EQ(window->button(CTableWindow::IDC_SELECT_FROM_TEXTFILE)->text(),
              QStringLiteral("select from Text file"));
    EXPECT_EQ(window->button(CTableWindow::IDC_SHOW_SELECTED)->text(),
              QStringLiteral("Click to see selected items!"));

    // Enter and a double click open nothing while no editor is registered.
    QTest::keyClick(window->list(), Qt::Key_Return);
    window->OnDblClick();
    EXPECT_TRUE(m_ui.messages().empty());

    // Without the edit right the Edit and Envelop popups are greyed.
    app().m_mayEdit = 0;
    // A second window is needed, because the first was opened while editing was still allowed.
    auto readOnly = openWindow();
    EXPECT_FALSE(readOnly->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    EXPECT_FALSE(readOnly->menu(QStringLiteral("Envelop"))->menuAction()->isEnabled());
    // A handler is set on purpose: without one a refusal could come merely from its absence. With
    // it, only the missing edit right can keep the command from running, and the handler reports a
    // failure if it runs after all.
    readOnly->setCommandHandler(CTableProjects::ID_ENVELOP_SELECTED, [] { ADD_FAILURE() << "ran"; });
    EXPECT_FALSE(readOnly->runCommand(CTableProjects::ID_ENVELOP_SELECTED));
}

TEST_P(TableProjectsTest, EnterRunsUpdateAndCtrlEnterTheDisplayEvenAfterCtrlWasReleasedElsewhere) {
    auto window = openWindow();
    int updates = 0;
    int displays = 0;
    // Counters instead of flags show that each key press runs its command exactly once and leaves
    // the other one alone.
    window->setCommandHandler(CTableProjects::ID_OPEN_PROJECT, [&updates] { ++updates; });
    window->setCommandHandler(CTableProjects::ID_DISPLAY_SELECTED, [&displays] { ++displays; });
    // Setting a handler is enough to make the display command run, although it is disabled in a
    // window without one.
    QTest::keyClick(window->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(displays, 1);

    // Ctrl went down here and came up in another window: the next plain Enter is Update.
    QTest::keyPress(window->list(), Qt::Key_Control);
    // This widget receives the key release in place of the list, so the list sees Ctrl go down but
    // not come up. Had it kept its own record of the key, the next plain Enter would count as
    // Ctrl+Enter and raise displays to 2.
    QWidget other;
    QTest::keyRelease(&other, Qt::Key_Control);
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(displays, 1);
    // Enter in the search field and a double click lead to the same command as Enter in the list.
    QTest::keyClick(window->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(updates, 2);
    window->OnDblClick();
    EXPECT_EQ(updates, 3);
}

TEST_P(TableProjectsTest, FilterSelectedListsExactlyTheSelectedRowsInRowidOrder) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    // Sorted by name first: the filtered rows still come in rowid order.
    list.SetSortColumns({projects::PC_PROJECT + 1});
    // SetSortColumns above takes the column index plus one, while sortColumn and OnColumnClick
    // work with the plain index. The selection is cleared because opening left the first row
    // selected, which would otherwise be listed as a fourth project.
    list.clearSelection();
    // The rowids are given out of order and turned into display rows by displayRow, since under
    // the name sort a row's position says nothing about its rowid.
    for (const char* rowid : {"10", "3", "5"})
        list.SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
    window->OnFilterSelected();
    EXPECT_EQ(column(*window, projects::PC_ROWID), QStringList({"3", "5", "10"}));
    // The first number counts the rows listed, the second all projects in the table, so three
    // selected projects give 3/11.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Selected projects(3/11)"));
    EXPECT_EQ(window->button(CTableWindow::IDC_SHOW_SELECTED)->text(), QStringLiteral("No selected items"));
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});

    // Without a selection it says so and keeps the list.
    list.clearSelection();
    m_ui.expectMessage(QStringLiteral("No lines are selected!"));
    // The message is announced beforehand. The three rows left by the previous filter must
    // survive, so an empty selection may not be taken as a filter that matches nothing.
    window->OnFilterSelected();
    EXPECT_EQ(list.GetItemCount(), 3);
}

TEST_P(TableProjectsTest, TheStepButtonCyclesThroughTheSelectionAndAClickSetsTheCursor) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    // These are display rows counted from zero: in rowid order row 1 is project 2, Alföld.
    for (const int row : {1, 4, 7})
        list.SetItemSelected(row, true);
    QPushButton* step = window->button(CTableWindow::IDC_SHOW_SELECTED);
    const QStringList expected = {"Alföld (1/3)", "VSP-1 (2/3)", "Regional small (3/3)", "Alföld (1/3)"};
    // The fourth click wraps from the last selected row back to the first, which is why Alföld
    // (1/3) stands in the list twice.
    for (const QString& text : expected) {
        step->click();
        EXPECT_EQ(step->text(), text);
    }
    // A click on the third selected row makes it the next one shown.
    window->OnListClick(7);
    // The cursor counts selected rows from one: row 7 is the third of rows 1, 4 and 7. The click
    // resets the button text, and the next step shows 3/3. Without the click it would go on from
    // 1/3 to 2/3.
    EXPECT_EQ(window->selectedCursor(), 3);
    EXPECT_EQ(step->text(), QStringLiteral("Click to see selected items!"));
    step->click();
    EXPECT_EQ(step->text(), QStringLiteral("Regional small (3/3)"));

    // Changing the whole selection also rewrites the button text, so it does not go on showing a
    // position in a selection that is gone.
    window->OnUnselectAll();
    EXPECT_EQ(step->text(), QStringLiteral("No selected items!"));
    window->OnSelectAll();
    EXPECT_EQ(step->text(), QStringLiteral("All items are selected!"));
    EXPECT_EQ(list.GetSelectedCount(), 11);
}

TEST_P(TableProjectsTest, SearchByListSelectsProjectsByNameAndReportsTheCounts) {
    auto window = openWindow();
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    {
        // The block closes the file before the search starts, so that its contents are written out
        // by the time the window reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Pannon\nMisc\nNowhere\n");
    }
    // Answers the file dialog as a person would, by filling in the path and pressing OK; the
    // caption is checked on the way.
    m_ui.onModal<CSelectTxtFile>([&](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing Processing projects!"));
        dlg.m_path = path;
        return platform::IDOK;
    });
    // Starting at -1 tells a result dialog that did not appear from one that reported zero.
    int requested = -1;
    int selected = -1;
    m_ui.onModal<CSelectedFromTextfile>([&](CSelectedFromTextfile& dlg) {
        requested = dlg.m_requestedCount;
        selected = dlg.m_selectedCount;
        return platform::IDOK;
    });
    window->OnSelectFromTextFile();
    // All three lines of the file count as requested, but Nowhere matches no project, so two are
    // selected.
    EXPECT_EQ(requested, 3);
    EXPECT_EQ(selected, 2);
    std::vector<int> rows = window->list()->GetSelectedRows();
    QStringList names;
    for (const int row : rows)
        names.append(window->list()->GetCellText(row, projects::PC_PROJECT));
    EXPECT_EQ(names, QStringList({"Pannon", "Misc"}));
}

TEST_P(TableProjectsTest, OpeningRemovesOnlyThisProcesssTableUserRows) {
    // 4242 stands for this process and 777 for another program. Opening clears leftovers of its
    // own pid only, as the other row may belong to a program that is still running.
    exec(QStringLiteral("INSERT INTO table_user (pid,tabla,user) VALUES (4242,'projects','me'),"
                        "(777,'projects','other')"));
    auto window = openWindow();
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT pid,user FROM table_user")),
              QStringLiteral("777|other"));
    EXPECT_EQ(window->list()->GetItemCount(), 11);

    // Without the table the opening stops with an empty window.
    exec(QStringLiteral("DROP TABLE table_user"));
    m_ui.expectMessage(QStringLiteral("DELETE FROM table_user"));
    auto broken = openWindow();
    // No columns either: the removal of the rows comes before the list is set up, so a failure
    // there ends the opening before anything is built.
    EXPECT_EQ(broken->list()->GetColumnCount(), 0);
    EXPECT_EQ(broken->list()->GetItemCount(), 0);
}

TEST_P(TableProjectsTest, AnotherProgramsWriteLockDelaysOnlyTheBookkeepingNotTheListing) {
    exec(QStringLiteral("INSERT INTO table_user (pid,tabla,user) VALUES (4242,'projects','me'),"
                        "(777,'projects','other')"));
    // The connection waits a short while for another program's lock, as it waits its few seconds.
    const QString path = app().m_seismicDatabase;
    // The connection is closed and opened again because the lock wait is taken up when it opens;
    // changing it afterwards would not reach a connection already in use.
    db().Close();
    {
        // Lives only for the Open call, yet the connection keeps the shorter wait, so the blocked
        // write below gives up quickly instead of slowing the test.
        support::LockWait shortWait(50);
        ASSERT_EQ(db().Open(path, QString()), 0);
    }
    {
        // An IMMEDIATE transaction in SQLite bars other connections from writing but still lets
        // them read. That is the case wanted here: the DELETE on table_user fails while the
        // projects can be listed.
        support::HeldDatabase other(path, QStringLiteral("IMMEDIATE"));
        ASSERT_TRUE(other.held());
        auto window = openWindow();
        EXPECT_EQ(window->list()->GetItemCount(), 11);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));
    }
    // Done at the next opening once the other program let go.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM table_user")), QStringLiteral("2"));
    // Both rows were still there after the blocked opening: the removal was skipped, not queued.
    // It is this new opening that carries it out.
    auto window = openWindow();
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT pid FROM table_user")), QStringLiteral("777"));
}

TEST_P(TableProjectsTest, AProjectsWindowWhoseOpeningFailedIsNotKeptAndTheNextCommandListsTheProjects) {
    // The registration is global, so it is cleared and made anew to keep the test independent of
    // those that ran before.
    app::Windows::reset();
    projects::registerProjects();
    const QString path = app().m_seismicDatabase;
    db().Close();
    m_ui.allowUnexpectedMessages();
    // The command counts as handled although the opening fails on the closed database. Success
    // therefore has to be read from the kept window and from m_projectsCreated, not from this
    // return value.
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, nullptr));
    EXPECT_FALSE(m_ui.messages().empty());
    // If the failed window were kept, the next command would merely show it again, empty, instead
    // of building a new one.
    EXPECT_EQ(projects::GlobalTableProjects::instance().window(), nullptr);
    EXPECT_EQ(app().m_projectsCreated, 0);
    m_ui.allowUnexpectedMessages(false);

    ASSERT_EQ(db().Open(path, QString()), 0);
    // The failed attempt already left messages, so the count is remembered and the second opening
    // must not add to it.
    const std::size_t said = m_ui.messages().size();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, nullptr));
    CTableProjects* window = projects::GlobalTableProjects::instance().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_ui.messages().size(), said);
    EXPECT_EQ(app().m_projectsCreated, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->list()->GetItemCount(), 11);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));

    // This window belongs to the global table object and not to a local variable, so it would
    // outlast the test. It is destroyed first, then the flag and the registration are put back.
    app::Windows::destroyCreatedTables();
    app().m_projectsCreated = 0;
    app::Windows::reset();
}

TEST_P(TableProjectsTest, TheProjectsCommandCreatesOneWindowRefreshesItAndCtrlEDestroysIt) {
    app::Windows::reset();
    projects::registerProjects();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, nullptr));
    CTableProjects* window = projects::GlobalTableProjects::instance().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app().m_projectsCreated, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));
    // Sorted by client, as the person left it.
    window->list()->SetSortColumns({projects::PC_CLIENT + 1});
    window->OnColumnClick(projects::PC_CLIENT);

    QTest::keyClick(window->list(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Each fill brings up progress windows. An unchanged count after reopening therefore shows
    // that the hidden window was only shown again, without reading the projects anew.
    const std::size_t progresses = m_ui.progresses().size();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, nullptr));
    EXPECT_EQ(projects::GlobalTableProjects::instance().window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_ui.progresses().size(), progresses);

    // A renamed client shows after the refresh, and the sort stays.
    exec(QStringLiteral("UPDATE clients SET client='AAA Oil' WHERE rowid=2"));
    // Client names are loaded into the application object, so they are read again before the
    // refresh that has to show the new name.
    ASSERT_EQ(app().LoadClients(), 1);
    app::Windows::refreshIfCreated(app::GlobalTable::Projects);
    EXPECT_EQ(rowOf(*window, QStringLiteral("3"))[projects::PC_CLIENT], QStringLiteral("AAA Oil"));
    // Shows that the sort survived: "AAA Oil" comes before MOL, so its projects move to the top.
    // In rowid order row 0 would be project 1, whose client is MOL.
    EXPECT_EQ(window->list()->GetCellText(0, projects::PC_CLIENT), QStringLiteral("AAA Oil"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All processing projects (11/11)"));

    app::Windows::destroyCreatedTables();
    EXPECT_EQ(projects::GlobalTableProjects::instance().window(), nullptr);
    app().m_projectsCreated = 0;
    app::Windows::reset();
}

TEST_P(TableProjectsTest, TheLookUpsReadTheSameOverANetworkedConnectionAndDropOnlyAFailingOne) {
    // Flattens everything the look-ups return into one list, so two connections can be compared
    // with a single check. Entries 0 to 10 belong to projects 1 to 11, and entries 11 to 13 are
    // the type names.
    const auto lookups = [](CSqliteDB& connection, QStringList& messages) {
        projects::ProjectLookups read;
        read.load(connection, messages);
        // Each project with its leader as the list shows it.
        QStringList cells;
        for (int rowid = 1; rowid <= 11; ++rowid) {
            const QString id = QString::number(rowid);
            const QString leader = rowid == 1 || rowid == 3 ? QStringLiteral("1") : QStringLiteral("2");
            cells << read.otherProcessorNames(id, leader) + QLatin1Char('|') + read.aprojectIds(id);
        }
        // The three keys cover a plain id, one with blanks around it, which still finds "survey",
        // and an unknown one, which gives an empty name.
        cells << read.projectTypeName(u"1") << read.projectTypeName(u" 2 ") << read.projectTypeName(u"9");
        return cells;
    };
    QStringList messages;
    const QStringList local = lookups(db(), messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(local[0], QStringLiteral("Kovács,Nagy|"));
    EXPECT_EQ(local[2], QStringLiteral("Kovács|5,7"));
    // The leader passed in is left out of the names. Project 4 is asked for with leader 2, so Nagy
    // stays in its cell.
    EXPECT_EQ(local[3], QStringLiteral("Nagy|7"));
    EXPECT_EQ(local.mid(11), QStringList({"exploration", "survey", ""}));

    // Serves the test's own directory over the loopback address, so the remote connection reads
    // the same main.db as the local one.
    support::LoopbackPeer peer(support::LoopbackPeer::Options{m_dir.path(), {}, {}, 0});
    CSqliteDBEx remote;
    ASSERT_EQ(remote.Connect(QStringLiteral("127.0.0.1"), peer.port(), {}, {}, QStringLiteral("main.db"), {}),
              0)
        << remote.m_errorText.toStdString();
    // The network mode is global and must be switched off again. The check in between is an
    // EXPECT, which does not leave the test on failure, so the reset below is reached either way.
    db::setNetworkMode(true);
    EXPECT_EQ(lookups(remote, messages), local);
    db::setNetworkMode(false);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Without the swath links only their cells stay empty, and the query is named.
    exec(QStringLiteral("DROP TABLE link3Dpps"));
    const QStringList partial = lookups(db(), messages);
    // The same list was passed to every earlier load and stayed empty, so this one message comes
    // from the dropped table alone.
    ASSERT_EQ(messages.size(), 1);
    // Only the start is compared, because the error text follows the query after the line break.
    EXPECT_TRUE(
        messages[0].startsWith(QStringLiteral("SELECT link3Dpps.project_id,swathes.aproject_id FROM "
                                              "link3Dpps,swathes WHERE swathes.rowid=link3Dpps.swath_id "
                                              "ORDER BY link3Dpps.rowid\n")))
        << messages[0].toStdString();
    EXPECT_EQ(partial[2], QStringLiteral("Kovács|"));
    EXPECT_EQ(partial[0], local[0]);
}

// The opening trims the report numbers of every project, listed or not: a list under a saved filter does
// not show them all.
TEST_P(TableProjectsTest, TheFirstOpeningTrimsReportNumbersTheSavedFilterLeavesOut) {
    // Saved before the window opens, because the first fill takes its condition from the saved
    // keys.
    projects::ProjectsFilter::keys().save(
        projects::ProjectsFilter::byCountry(QStringLiteral("2"), QStringLiteral("Austria")));
    auto window = openWindow();
    // Project 1 is in Hungary and so is not listed, which makes its trimmed number below proof
    // that trimming does not go by the listed rows.
    EXPECT_EQ(column(*window, projects::PC_ROWID), QStringList({"4", "5", "10"}));
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT reportnumber FROM projects WHERE rowid=1")),
              QStringLiteral("R-12"));
}

// The list reads every link at once; each project's cell must still be what the single-project query
// of the editors finds, for links that name no processor as well.
TEST_P(TableProjectsTest, TheOtherProcessorsOfEveryProjectAreThoseTheSingleProjectQueryFinds) {
    exec(QStringLiteral("INSERT INTO processors (xid,processor,initials) VALUES (4,'Tóth ','T')"));
    exec(QStringLiteral("INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES "
                        // a missing processor, a fraction, a text and a real that is a whole number
                        "(2,'102',99),(2,'102',2.5),(2,'102','two'),(2,'102',3.0),"
                        // the leader among the others, twice; a name with a blank after it
                        "(5,'105',2),(5,'105',4),(5,'105',2),(5,'105',1),"
                        // a project key written as text
                        "('6','106',3)"));
    QStringList messages;
    projects::ProjectLookups read;
    read.load(db(), messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    for (int rowid = 1; rowid <= 11; ++rowid) {
        const QString id = QString::number(rowid);
        // The real leader is read from the database for each project, since the result depends on
        // whom it leaves out.
        const QString leader = projectstest::dump(
            db(), QStringLiteral("SELECT processor_id FROM projects WHERE rowid=%1").arg(rowid));
        EXPECT_EQ(read.otherProcessorNames(id, leader), app().GetOtherProcessorNames(id, leader)) << rowid;
    }
    // Agreement alone would also hold if both ways failed alike, so three results are fixed. For
    // project 2 the links 99, 2.5 and 'two' match no processor, while 3.0 equals key 3 and gives
    // Nagy.
    EXPECT_EQ(read.otherProcessorNames(u"2", u"2"), QStringLiteral("Nagy"));
    // The links are 2, 4, 2, 1 and the leader is 2: both of its links drop out, the others keep
    // their link order, and the blank after Tóth is removed.
    EXPECT_EQ(read.otherProcessorNames(u"5", u"2"), QStringLiteral("Tóth,Geo"));
    EXPECT_EQ(read.otherProcessorNames(u"6", u"1"), QStringLiteral("Nagy"));
}

// GoogleTest runs TEST_P tests only for a suite that is instantiated, so without this line none of
// the tests above would run.
INSTANTIATE_ON_BOTH_LIBRARIES(TableProjectsTest);

} // namespace
