/*
 * Checks the processed-lines window as a whole: the cells it builds from the database, its
 * captions, sorting, search, commands, refreshing and life cycle. Most tests open a window on the
 * fixture's ten lines, act on it and compare the list with literal values, so a change to those
 * lines must be carried through here. State set before opening, such as a closed database, a
 * cancelled progress window or a missing edit right, shapes what the new window does. Two tests go
 * through the application's window registry instead and must reset it, because it outlives a
 * single test.
 */
#include "TableLinesFixture.h"

#include "app/Windows.h"
#include "controls/ListCtrlDefs.h"
#include "lines/GlobalTableLines.h"
#include "support/MenuBarCheck.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using linestest::TableLinesTest;

namespace {

// One expected row, found by its rowid and not by its position. The cells stand in column order,
// so their index equals the LC_ number.
struct RowCase {
    const char* rowid;
    QStringList cells;
};

} // namespace

TEST_P(TableLinesTest, ListsEveryLineWithItsLookedUpCellsAndCaption) {
    auto window = openWindow();
    // Listed count over total count. The two spaces enclose the place of the filter's text, which
    // is empty here.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    EXPECT_EQ(window->columnCount(), 24);
    EXPECT_EQ(window->totalCount(), 10);
    EXPECT_EQ(window->listedCount(), 10);
    EXPECT_EQ(window->list()->GetItemCount(), 10);

    const RowCase cases[] = {
        {"1", {"1",     "L-01", "Pannon", "1",     "2019001", "Hungary", "2019", "MOL",
               "401",   "1",    "A-100",  "stack", "Geo",     "EOV",     "120",  "12345",
               "23456", "25",   "277775", "100",   "500",     "12.5",    "5000", "first"}},
        // Empty text as project id, a negative GFP truncated toward zero, empty numbers.
        {"2", {"2", "L-02", "", "",    "",  "Austria", "2018", "Other", "0", "", "",  "migration",
               "",  "GK",   "", "-19", "0", "",        "0",    "",      "",  "", "0", ""}},
        // NULL project; lengths from the list's own cells.
        {"3", {"3",   "L-03", "",   "",  "",  "Hungary", "2018", "MOL", "0",  "",     "",    "stack",
               "Geo", "EOV",  "10", "1", "2", "50",      "50",   "1",   "11", "25.0", "250", "no project"}},
        // A project id that names no project.
        {"4", {"4",   "L-04", "", "99", "",  "Hungary", "2017", "MOL", "0", "", "",  "stack",
               "Geo", "EOV",  "", "0",  "0", "",        "0",    "",    "",  "", "0", "lost project"}},
        {"5", {"5",   "L-05", "Alföld", "2",   "2020002", "Hungary", "2020", "Other", "12", "", "",  "stack",
               "Geo", "EOV",  "",       "100", "340",     "25",      "6000", "",      "",   "", "0", ""}},
        // A non-numeric text as project id, an empty text as acquired-line id.
        {"6", {"6",   "L-06", "", "abc", "",  "Austria", "2020", "MOL", "0", "", "",  "migration",
               "Geo", "GK",   "", "0",   "0", "",        "0",    "",    "",  "", "0", ""}},
        {"7", {"7",   "O'Brien-7", "Pannon", "1", "2019001", "Hungary", "2016", "MOL", "3", "", "",  "stack",
               "Geo", "EOV",       "",       "0", "0",       "",        "0",    "",    "",  "", "0", ""}},
        // A link to an acquired line that does not exist.
        {"8", {"8",   "L-08", "Pannon", "1", "2019001", "Hungary", "2016", "Other", "0", "2", "",  "stack",
               "Geo", "EOV",  "",       "0", "0",       "",        "0",    "",      "",  "",  "0", ""}},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(rowOf(*window, QString::fromLatin1(c.rowid)), c.cells) << "line " << c.rowid;

    // Sorted by line name, the first row selected and focused.
    EXPECT_EQ(column(*window, lines::LC_LINE), QStringList({"L-01", "L-02", "L-03", "L-04", "L-05", "L-06",
                                                            "L-08", "L-09", "L-10", "O'Brien-7"}));
    // Column numbers here count from 1 and a positive one sorts ascending, so 2 is LC_LINE.
    EXPECT_EQ(window->list()->GetSortColumns(), std::vector<int>{2});
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(window->list()->currentIndex().row(), 0);

    // Two progress windows: the query and the fill of ten rows.
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    EXPECT_EQ(m_ui.progresses()[0]->titles(), QStringList{QStringLiteral("Querying database ...")});
    EXPECT_EQ(m_ui.progresses()[1]->titles(),
              QStringList{QStringLiteral("Creating table of 10 processed lines...")});
    // One step for each row that is filled in.
    EXPECT_EQ(m_ui.progresses()[1]->steps(), 10);
    EXPECT_TRUE(m_ui.progresses()[1]->finished());
}

TEST_P(TableLinesTest, ColumnsKeepTheirHeadingsWidthsAndSortKinds) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    const char* headings[] = {"rowid",     "line",       "project",   "project_id", "project#",  "country",
                              "year",      "client",     "cpdxy",     "aline_id",   "aline",     "type",
                              "processor", "projection", "# records", "mingfp",     "maxgfp",    "gfpgap",
                              "gfplength", "mincdp",     "maxcdp",    "cdpgap",     "cdplength", "comment"};
    for (int c = 0; c < 24; ++c)
        EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(headings[c]))
            << c;
    EXPECT_EQ(list.columnWidth(lines::LC_COMMENT), 340);
    EXPECT_EQ(list.columnWidth(lines::LC_ROWID), 80);
    // Project ids sort as numbers although the column can hold text such as abc, while the year
    // sorts as text.
    EXPECT_TRUE(list.GetColumnFlags(lines::LC_PROJECT_ID) & LCX_COL_NUMERIC);
    EXPECT_TRUE(list.GetColumnFlags(lines::LC_YEAR) & LCX_COL_TEXT);
    EXPECT_EQ(list.m_sortable, 1);
    EXPECT_EQ(list.m_keepSorted, 1);
    EXPECT_TRUE(list.horizontalHeader()->sectionsMovable());
}

TEST_P(TableLinesTest, AnEmptyTableShowsTheCaptionWithZeroCounts) {
    // Emptied before the window opens, so its first load already meets no rows: nothing can be
    // selected and both counts are 0.
    exec(QStringLiteral("DELETE FROM lines"));
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (0/0)"));
    EXPECT_EQ(window->list()->GetItemCount(), 0);
    EXPECT_TRUE(window->list()->GetSelectedRows().empty());
    // The default text of a first start is not shown: index 0 means no filter.
    EXPECT_EQ(window->filter().text, QString());
    EXPECT_EQ(savedFilter(), (lines::LinesFilter{QString(), QString(), 0}));
}

TEST_P(TableLinesTest, AFailedCountLeavesTheListEmptyAndTheTemplateCaption) {
    // Closing the database makes the very first query, the count, fail. Loading ends there: one
    // message, no progress window, and the title keeps the text it was created with.
    db().Close();
    m_ui.expectMessage(QStringLiteral("SELECT count() FROM lines\n"));
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(window->list()->GetItemCount(), 0);
    EXPECT_TRUE(m_ui.progresses().empty());
}

TEST_P(TableLinesTest, CancellingTheFillKeepsTheRowsBuiltSoFar) {
    // The query's progress window is not cancelled, the fill's is at its fourth row.
    m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(4);
    auto window = openWindow();
    EXPECT_EQ(window->list()->GetItemCount(), 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (3/10)"));
    EXPECT_EQ(column(*window, lines::LC_LINE), QStringList({"L-01", "L-02", "L-03"}));
}

TEST_P(TableLinesTest, AHeadingClickSortsMarksTheColumnAndMovesTheSearch) {
    auto window = openWindow();
    window->show();
    CListCtrlEx& list = *window->list();
    list.SetItemSelected(0, false);
    list.SetItemSelected(displayRow(*window, QStringLiteral("10")), true);
    // Any value but 1 would do; the heading click must set the cursor back to 1.
    window->setSelectedCursor(3);

    // The heading's area in the header's viewport coordinates, built from the section's start and
    // width, so that its centre hits the comment column.
    const QRect heading(list.horizontalHeader()->sectionViewportPosition(lines::LC_COMMENT), 0,
                        list.columnWidth(lines::LC_COMMENT), list.horizontalHeader()->height());
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, heading.center());
    EXPECT_EQ(window->sortColumn(), lines::LC_COMMENT);
    EXPECT_EQ(window->selectedCursor(), 1);
    // LC_COMMENT is the last of 24 columns, index 23, so the list reports 24, and ascending since
    // it is positive.
    EXPECT_EQ(list.GetSortColumns(), std::vector<int>{lines::LC_COMMENT + 1});

    CellColors marked;
    // The sorted column gets its own background and text colour; another column must keep white
    // and black.
    window->getColumnColors(list, lines::LC_COMMENT, marked);
    EXPECT_EQ(marked.background, platform::Rgb(250, 250, 250));
    EXPECT_EQ(marked.text, platform::Rgb(250, 0, 0));
    CellColors other;
    window->getColumnColors(list, lines::LC_LINE, other);
    EXPECT_EQ(other.background, 0xFFFFFFu);
    EXPECT_EQ(other.text, 0u);

    // The search box now searches the comments, exactly and case-sensitively.
    window->searchEdit()->setText(QStringLiteral("lost"));
    ASSERT_EQ(list.GetSelectedRows().size(), 1u);
    EXPECT_EQ(list.GetCellText(list.GetSelectedRows().front(), lines::LC_LINE), QStringLiteral("L-04"));
    EXPECT_EQ(window->searchText(), QStringLiteral("lost"));
    window->searchEdit()->setText(QStringLiteral("Lost"));
    EXPECT_TRUE(list.GetSelectedRows().empty());
}

TEST_P(TableLinesTest, TheSearchBoxSelectsTheFirstLineByPrefix) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    // When several lines match, the first in display order wins: L-0 gives L-01. An empty text is
    // a prefix of every name and so selects the top row, even right after a text that found
    // nothing.
    const struct {
        const char* text;
        const char* line; // nullptr: nothing selected
    } cases[] = {{"L-0", "L-01"}, {"L-1", "L-10"}, {"O'", "O'Brien-7"}, {"l-", nullptr}, {"", "L-01"}};
    for (const auto& c : cases) {
        // The edit signals the change at once, so the selection can be read directly afterwards.
        window->searchEdit()->setText(QString::fromLatin1(c.text));
        const std::vector<int> selected = list.GetSelectedRows();
        if (!c.line) {
            EXPECT_TRUE(selected.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(selected.size(), 1u) << c.text;
        EXPECT_EQ(list.GetCellText(selected.front(), lines::LC_LINE), QString::fromUtf8(c.line)) << c.text;
    }
}

TEST_P(TableLinesTest, ClickingTheSearchLabelFocusesTheList) {
    auto window = openWindow();
    window->show();
    window->activateWindow();
    window->searchEdit()->setFocus();
    // The label is found by its object name, which is its control id written as a number.
    auto* label = window->findChild<QWidget*>(QString::number(CTableLines::IDC_SEARCH_LABEL));
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    // Asks the window for its own focus child, which Qt keeps even if the platform has not made
    // the window active.
    EXPECT_EQ(window->focusWidget(), window->list());
}

TEST_P(TableLinesTest, CommandsOfLaterWorkArePresentButDisabled) {
    auto window = openWindow();
    // These commands must work without anything registered from outside.
    const int enabled[] = {CTableLines::ID_EDIT_UPDATE,
                           CTableLines::ID_EDIT_DELETE,
                           CTableLines::ID_EDIT_UPDATEYEARFROMTEXTFILE,
                           CTableLines::ID_EDIT_SETCOUNTRYCLIENT,
                           CTableLines::ID_EDIT_LINKACQUIREDLINES,
                           CTableLines::ID_SET_PROJECTION,
                           CTableLines::ID_SET_YEAR,
                           CTableLines::ID_SET_PROCESSINGTYPE,
                           CTableLines::ID_SET_COUNTRY,
                           CTableLines::ID_SET_CLIENT,
                           CTableLines::ID_FILTER_BYCOUNTRY,
                           CTableLines::ID_FILTER_BYPROJECTION,
                           CTableLines::ID_FILTER_UNFILTERED,
                           CTableLines::ID_FILTER_INLINENAME,
                           CTableLines::ID_FILTER_BYLINETYPE,
                           CTableLines::ID_FILTER_BYPROCESSOR,
                           CTableLines::ID_FILTER_BYPROJECT,
                           CTableLines::ID_FILTER_BYCLIENT,
                           CTableLines::ID_FILTER_BYYEAR,
                           CTableLines::ID_FILTER_NOCDPCOORDS,
                           CTableLines::ID_FILTER_HAVECDPCOORDS,
                           CTableLines::ID_FILTER_NOSPS,
                           CTableLines::ID_FILTER_HAVESPS,
                           CTableLines::ID_FILTER_BELONGINGTOPROJECT,
                           CTableLines::ID_FILTER_NOTBELONGINGTOPROJECT,
                           CTableLines::ID_LIST_SAMENAMES,
                           CTableLines::ID_LIST_CHECKLENGTH,
                           CTableLines::ID_EXPORT_ALL,
                           CTableLines::ID_EXPORT_SELECTED,
                           CTableLines::ID_EXPORT_FROMTEXTFILE};
    for (const int id : enabled) {
        ASSERT_NE(window->commandAction(id), nullptr) << id;
        EXPECT_TRUE(window->commandAction(id)->isEnabled()) << id;
    }
    // These depend on a handler or a provider that the test does not supply. They stay in the
    // menu, greyed, and runCommand refuses them, so calling by id does not get round the greyed
    // entry.
    const int disabled[] = {CTableLines::ID_SPS_INSERT,       CTableLines::ID_SPS_CREATE,
                            CTableLines::ID_CROSSINGS_ALL,    CTableLines::ID_CROSSINGS_SELECTED,
                            CTableLines::ID_DISPLAY_SELECTED, CTableLines::ID_DISPLAY_ALL};
    for (const int id : disabled) {
        ASSERT_NE(window->commandAction(id), nullptr) << id;
        EXPECT_FALSE(window->commandAction(id)->isEnabled()) << id;
        EXPECT_FALSE(window->runCommand(id)) << id;
    }
    const QStringList popups = {"Filter", "Edit",   "SPS",          "UKOOA",  "Crossings",
                                "List",   "Export", "Set selected", "Display"};
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles.append(action->text());
    // Compares the popups in their order on the menu bar, not just their presence.
    EXPECT_EQ(titles, popups);
    EXPECT_EQ(window->menu(QStringLiteral("Edit"))->actions().at(3)->text(),
              QStringLiteral("Insert lines form text fille"));
}

TEST_P(TableLinesTest, AHandlerEnablesACommandAndEnterRunsUpdateOrDisplay) {
    auto window = openWindow();
    int updates = 0;
    int displays = 0;
    // Counting handlers replace the commands' actions, so the test can tell which one a key or a
    // double click ran.
    window->setCommandHandler(CTableLines::ID_EDIT_UPDATE, [&updates] { ++updates; });
    window->setCommandHandler(CTableLines::ID_DISPLAY_SELECTED, [&displays] { ++displays; });
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_EQ(updates, 1);
    window->OnDblClick();
    EXPECT_EQ(updates, 2);
    // The window follows the Ctrl key's own events, so the key is pressed first. Return then goes
    // to the display command and the update count stays at 2.
    QTest::keyPress(window->list(), Qt::Key_Control);
    QTest::keyClick(window->list(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(updates, 2);
    QTest::keyRelease(window->list(), Qt::Key_Control);

    // Without the edit right the Edit popup is greyed, and a double click does nothing.
    app().m_mayEdit = 0;
    auto readOnly = openWindow();
    readOnly->setCommandHandler(CTableLines::ID_EDIT_UPDATE, [&updates] { ++updates; });
    EXPECT_FALSE(readOnly->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    readOnly->OnDblClick();
    // The right outranks the handler: although one is installed, the command is refused by menu,
    // by double click and by id.
    EXPECT_FALSE(readOnly->runCommand(CTableLines::ID_EDIT_UPDATE));
    EXPECT_EQ(updates, 2);
}

TEST_P(TableLinesTest, UpdateRowsRewritesListedLinesInPlaceAndKeepsTheSelection) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    list.SetItemSelected(displayRow(*window, QStringLiteral("3")), true);

    // The stored 300 appears as 3, because the list shows the point divided by 100. The length is
    // then (2 - 3) * 50 = -50: it is worked out again from the new cells and may be negative.
    exec(QStringLiteral("UPDATE lines SET line='A-03', client_id=2, mingfp=300 WHERE rowid=3"));
    exec(QStringLiteral("UPDATE lines SET line='Z-04' WHERE rowid=4"));
    exec(QStringLiteral("DELETE FROM lines WHERE rowid=5"));
    const int progressesBefore = int(m_ui.progresses().size());
    window->UpdateRows({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("42")});

    const QStringList three = rowOf(*window, QStringLiteral("3"));
    // Checked first because the cells are then accessed by index.
    ASSERT_EQ(three.size(), 24);
    EXPECT_EQ(three[lines::LC_LINE], QStringLiteral("A-03"));
    EXPECT_EQ(three[lines::LC_CLIENT], QStringLiteral("Other"));
    EXPECT_EQ(three[lines::LC_MINGFP], QStringLiteral("3"));
    EXPECT_EQ(three[lines::LC_GFPLENGTH], QStringLiteral("-50"));
    // Not asked for: unchanged. Deleted meanwhile: unchanged. Not listed: nothing happens.
    EXPECT_EQ(rowOf(*window, QStringLiteral("4"))[lines::LC_LINE], QStringLiteral("L-04"));
    EXPECT_EQ(rowOf(*window, QStringLiteral("5"))[lines::LC_LINE], QStringLiteral("L-05"));
    EXPECT_EQ(list.GetItemCount(), 10);
    // Sorted again; the changed line is still the selected one; caption and counts stay.
    EXPECT_EQ(list.GetCellText(0, lines::LC_LINE), QStringLiteral("A-03"));
    // A-03 moves from the third row to the top when the list is sorted again, so the selection has
    // to follow the line and not the row number.
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    // Updating rows in place opens no progress window, unlike a full load.
    EXPECT_EQ(int(m_ui.progresses().size()), progressesBefore);
}

TEST_P(TableLinesTest, RefreshTableCountsAgainAndReappliesTheSavedFilter) {
    auto window = openWindow();
    // Applying the filter also saves it, which is where the refresh below gets it from.
    window->ApplyFixedFilter(lines::LinesFilter::withCdpCoordinates());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines having cdp coordinates (4/10)"));
    // L-11 has coordinates and L-12 has none, so the listed count grows from 4 to 5 and the total
    // from 10 to 12.
    exec(QStringLiteral("INSERT INTO lines (line,cdpcoords) VALUES ('L-11',9),('L-12',0)"));
    window->RefreshTable();
    EXPECT_EQ(window->totalCount(), 12);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines having cdp coordinates (5/12)"));

    // With unfiltered loading every line comes back and the saved filter is emptied.
    app().m_load_unfiltered = 1;
    window->RefreshTable();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (12/12)"));
    EXPECT_EQ(savedFilter(), (lines::LinesFilter{QString(), QString(), 0}));
}

TEST_P(TableLinesTest, TheLinesCommandOpensOneModelessWindowThatClosingOnlyHides) {
    // Starts from an empty registry, so the command opened below is the one registered on the next
    // line.
    app::Windows::reset();
    lines::registerTableLines();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, nullptr));
    CTableLines* window = lines::GlobalTableLines::instance().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app().m_linesCreated, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    // Gives the window a state of its own, a selection other than the first row, by which the
    // later check can tell a kept window from a newly filled one.
    window->searchEdit()->setText(QStringLiteral("L-05"));
    const std::vector<int> selected = window->list()->GetSelectedRows();

    // Escape hides the window but the object lives on, so the pointer taken above stays valid
    // until the tables are destroyed.
    QTest::keyClick(window->list(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    const std::size_t progresses = m_ui.progresses().size();
    // Added while the window is hidden. Opening it again must still show ten rows; the eleventh
    // arrives with the refresh further down.
    execElsewhere(QStringLiteral("INSERT INTO lines (line) VALUES ('L-11')"));
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, nullptr));
    EXPECT_EQ(lines::GlobalTableLines::instance().window(), window);
    EXPECT_TRUE(window->isVisible());
    // Shown again as it was, without a query.
    EXPECT_EQ(m_ui.progresses().size(), progresses);
    EXPECT_EQ(window->list()->GetItemCount(), 10);
    EXPECT_EQ(window->list()->GetSelectedRows(), selected);

    // Other windows refresh it while it exists.
    app::Windows::refreshIfCreated(app::GlobalTable::Lines);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (11/11)"));
    // Passes through the global object to the existing window; the call just has to go through.
    lines::GlobalTableLines::instance().UpdateRows({QStringLiteral("1")});

    // The window belongs to a global object, so it is destroyed here, and the flag and the
    // registry are put back, to keep them from reaching the next test.
    app::Windows::destroyCreatedTables();
    EXPECT_EQ(lines::GlobalTableLines::instance().window(), nullptr);
    app().m_linesCreated = 0;
    app::Windows::reset();
}

TEST_P(TableLinesTest, WithModelessLinesOffEachCommandRunsAFreshModalWindow) {
    app::Windows::reset();
    lines::registerTableLines();
    app().m_modelessLines = 0;
    for (int run = 0; run < 2; ++run) {
        // Each run needs its own answer. The checks run inside the handler because the window
        // exists only during the modal call.
        m_ui.onModal<CTableLines>([](CTableLines& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Processed lines  (10/10)"));
            EXPECT_EQ(window.list()->GetItemCount(), 10);
            return platform::IDCANCEL;
        });
        EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Lines, nullptr), platform::IDCANCEL);
    }
    // A modal window is not recorded as the created table, so there is no window for others to
    // refresh or update.
    EXPECT_EQ(app().m_linesCreated, 0);
    EXPECT_EQ(lines::GlobalTableLines::instance().window(), nullptr);
    app::Windows::reset();
}

TEST_P(TableLinesTest, TheWindowGrowsTheListAndKeepsTheButtonsAtTheRight) {
    auto window = openWindow();
    window->show();
    QPushButton* show = window->button(CTableLines::IDC_SHOW_SELECTED);
    // Taken before the resize and compared after it: a button tied to the right edge keeps this
    // distance.
    const int rightGap = window->width() - show->geometry().right();
    const QSize listSize = window->list()->size();
    const QPoint searchAt = window->searchEdit()->pos();
    window->resize(window->width() + 200, window->height() + 100);
    EXPECT_EQ(window->width() - show->geometry().right(), rightGap);
    // The list takes up the whole growth, 200 wide and 100 high, while the search box above stays
    // where it was.
    EXPECT_EQ(window->list()->size(), listSize + QSize(200, 100));
    EXPECT_EQ(window->searchEdit()->pos(), searchAt);
    EXPECT_EQ(show->text(), QStringLiteral("Click for selected items!"));
}

TEST_P(TableLinesTest, TheMenuBarIsShownWholeAboveTheSearchRow) {
    auto window = openWindow();
    // Shown first, because the layout gives the menu bar and the controls their final places only
    // then.
    window->show();
    support::ExpectMenuBarAboveControls(*window);
}

// The suite is the shared fixture class itself, so it needs its own instantiation here, apart from
// those of the classes derived from it.
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesTest);
