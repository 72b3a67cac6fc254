/*
 * Drives CTableWindow with a six-row table of crates, each test running once per SQLite library
 * named by the test parameter. A spec from crateSpec goes into open, which fills the list; the
 * tests then call, type or click and compare the caption, the listed names, the selection and the
 * saved filter. Dialogs, messages and progress cancellations are answered through m_ui, so an
 * expectation has to be queued before the step that raises it. The saved filter lives in the
 * profile and not in the window, so one window's filter carries over to the next one opened with
 * the same keys.
 */
#include "controls/TableWindow.h"
#include "controls/Filter.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectTxtFile.h"
#include "controls/SelectedFromTextfile.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Profile.h"
#include "support/AppFixture.h"
#include "support/MenuBarCheck.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdio>

using controls::TableFilter;

namespace {

// The rows of the fixture table: rowid, name, weight.
class CrateRows : public controls::TableRowBuilder {
public:
    // Copies the cells by position, so the column order has to agree in three places: the SELECT
    // lists of the spec, spec.columns and this loop. The bound 3 has to grow with them if a column
    // is added.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        for (int c = 0; c < 3; ++c)
            cells.push_back(set.cell(row, c).toString());
    }
};

// A three-column table window described by a spec alone.
controls::TableSpec crateSpec() {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("crates");
    // The placeholders take the filter's text, the rows listed and the rows in the table. Without
    // a filter the text is empty and both blanks around it stay, which gives "Crates  (6/6)" with
    // two blanks.
    spec.captionFormat = QStringLiteral("Crates %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Crates selected (%d/%d)");
    spec.fillText = QStringLiteral("Listing %d crates...");
    spec.noSelectionText = QStringLiteral("No crates are selected!");
    spec.rowKind = QStringLiteral("crate");
    spec.columns = {{QStringLiteral("rowid"), LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
                    {QStringLiteral("name"), LVCFMT_LEFT, 120, LCX_COL_TEXT},
                    {QStringLiteral("weight"), LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}};
    spec.countSql = QStringLiteral("SELECT count() FROM crates");
    // An empty condition needs a statement of its own, since a WHERE with nothing after it does
    // not parse.
    spec.listingSql = [](const QString& condition) {
        return condition.isEmpty()
                   ? QStringLiteral("SELECT rowid,name,weight FROM crates")
                   : QStringLiteral("SELECT rowid,name,weight FROM crates WHERE %1").arg(condition);
    };
    spec.allRowsSql = QStringLiteral("SELECT rowid,name,weight FROM crates");
    // The placeholder takes the rowid of a single row; UpdateRows is given such ids as text, for
    // example "3".
    spec.rowSql = QStringLiteral("SELECT rowid,name,weight FROM crates WHERE rowid=?");
    // The connection goes unused because CrateRows takes its cells from the record set alone.
    spec.rowBuilder = [](CSqliteDB&) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<CrateRows>();
    };
    // The prefix leads the profile keys, as in "crates_condition_new"; with an empty prefix the
    // key is plain "condition_new".
    spec.saved.prefix = QStringLiteral("crates");
    spec.saved.defaultText = QStringLiteral("all crates");
    // These are ids of commands, not handlers: Enter and Ctrl+Enter do something once a test has
    // registered 1 and 2 with addCommand and setCommandHandler.
    spec.enterCommand = 1;
    spec.ctrlEnterCommand = 2;
    return spec;
}

// Matches Anvil (50), Crate (35) and Anchor (80), so its caption counts 3 of 6.
const TableFilter kHeavy{QStringLiteral("weight>=30"), QStringLiteral("heavy"), 1};
// Matches Barrel (20) and Box (5). Neither weighs 30, so joined to kHeavy by AND it lists nothing,
// and by OR it lists five rows, all but Drum.
const TableFilter kBNames{QStringLiteral("name LIKE 'B%'"), QStringLiteral("B names"), 3};

// The parameter is the file name of the SQLite library handed to the connection, so both libraries
// have to give the same results.
class TableWindowTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        CSqliteDB& db = openMain(QString::fromLatin1(GetParam()));
        support::execOrFail(db, QStringLiteral("CREATE TABLE crates (name TEXT, weight INTEGER)"));
        // The rows go in out of alphabetical order, so a listing that merely kept the rowid order
        // would fail the name comparisons. Many expected counts below rest on these weights and
        // rowids.
        support::execOrFail(db, QStringLiteral("INSERT INTO crates (rowid,name,weight) VALUES (1,'Anvil',50),"
                                               "(2,'Barrel',20),(3,'Crate',35),(4,'Drum',20),(5,'Box',5),"
                                               "(6,'Anchor',80)"));
    }

    // Calls OnInitDialog directly, so the list is filled without the window being on screen; tests
    // that need focus, layout or visibility call show themselves. The spec is taken by value, so a
    // caller can change its own copy and open another window from it.
    std::unique_ptr<CTableWindow> open(controls::TableSpec spec = crateSpec()) {
        auto window = std::make_unique<CTableWindow>(app(), std::move(spec));
        window->OnInitDialog();
        return window;
    }
    // Reads the name column from the top row down, so comparing the result checks the sort order
    // along with the content.
    static QStringList names(const CTableWindow& window) {
        QStringList cells;
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            cells.append(window.list()->GetCellText(r, 1));
        return cells;
    }
    static QStringList selectedNames(const CTableWindow& window) {
        QStringList cells;
        for (const int row : window.list()->GetSelectedRows())
            cells.append(window.list()->GetCellText(row, 1));
        return cells;
    }
    // Needs a spec with selectionButtons on, because button returns null for a window built
    // without them.
    static QString showText(const CTableWindow& window) {
        return window.button(CTableWindow::IDC_SHOW_SELECTED)->text();
    }
    // Reads the profile instead of a window, which shows what the next window with these keys
    // would start from.
    static TableFilter saved(const controls::SavedFilterKeys& keys = crateSpec().saved) {
        return keys.load();
    }
    // The next CFilter must show these texts; it answers with answer.
    void join(const QString& current, const QString& added, int answer) {
        // The handler runs later, inside ApplyFilter, when join has already returned; it therefore
        // captures the texts and the answer by value.
        m_ui.onModal<CFilter>([=](CFilter& dlg) {
            EXPECT_EQ(dlg.m_condition, current);
            EXPECT_EQ(dlg.m_newCondition, added);
            return answer;
        });
    }
};

TEST_P(TableWindowTest, ListsSortedByNameWithCaptionProgressAndTheFirstRowSelected) {
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (6/6)"));
    EXPECT_EQ(names(*window), QStringList({"Anchor", "Anvil", "Barrel", "Box", "Crate", "Drum"}));
    EXPECT_EQ(window->list()->GetCellText(0, 2), QStringLiteral("80"));
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(window->list()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("weight"));
    // Opening raises two progresses, and the second belongs to the listing. Its title carries the
    // table's count, 6, in place of the %d of fillText.
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    EXPECT_EQ(m_ui.progresses()[1]->titles(), QStringList{QStringLiteral("Listing 6 crates...")});
    // Sorting by weight, then searching in that column.
    window->show();
    // The click lands 5 pixels inside the weight header. The section's position is only meaningful
    // once the window has been shown and laid out.
    QTest::mouseClick(window->list()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(window->list()->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(window->sortColumn(), 2);
    // Ascending by number, 5 comes first. Sorted as text, "20" would come before "5" and Barrel or
    // Drum would lead.
    EXPECT_EQ(names(*window).first(), QStringLiteral("Box"));
    // The search follows the sorted column, now weight: "3" finds only 35, Crate. "9" finds no
    // weight, and the earlier selection is dropped instead of being left standing.
    window->searchEdit()->setText(QStringLiteral("3"));
    EXPECT_EQ(selectedNames(*window), QStringList{QStringLiteral("Crate")});
    window->searchEdit()->setText(QStringLiteral("9"));
    EXPECT_TRUE(selectedNames(*window).empty());
}

TEST_P(TableWindowTest, FiltersJoinAsAskedAndOnlyAListedFilterIsSavedAndRestored) {
    const struct {
        int answer;
        const char* condition;
        const char* text;
        QStringList listed;
    } cases[] = {
        {controls::FILTER_AND, "(weight>=30) AND (name LIKE 'B%')", "heavy AND B names", {}},
        {controls::FILTER_OR,
         "(weight>=30) OR (name LIKE 'B%')",
         "heavy OR B names",
         {"Anchor", "Anvil", "Barrel", "Box", "Crate"}},
        {controls::FILTER_ONLY_NEW, "name LIKE 'B%'", "B names", {"Barrel", "Box"}},
    };
    for (const auto& c : cases) {
        // Clears what the previous pass saved. Otherwise the window would open with that filter as
        // its current one, and applying kHeavy would ask how to join them.
        crateSpec().saved.save({});
        auto window = open();
        // With no current filter there is nothing to join, so this first filter is applied without
        // a dialog.
        ASSERT_EQ(window->ApplyFilter(kHeavy), CTableWindow::FILTER_LISTED);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates heavy (3/6)"));
        join(QStringLiteral("heavy"), QStringLiteral("B names"), c.answer);
        EXPECT_EQ(window->ApplyFilter(kBNames), CTableWindow::FILTER_LISTED);
        // The index is that of the newer filter, 3, whichever way the two were joined.
        const TableFilter expected{QString::fromLatin1(c.condition), QString::fromLatin1(c.text), 3};
        EXPECT_EQ(window->filter(), expected) << c.answer;
        // The AND case lists no rows and still counts as FILTER_LISTED: an empty result is a valid
        // listing and is saved like the others.
        EXPECT_EQ(names(*window), c.listed) << c.answer;
        EXPECT_EQ(saved(), expected) << c.answer;
        m_ui.verify();
        // Reopened, the saved filter lists the same rows without a question.
        auto reopened = open();
        EXPECT_EQ(names(*reopened), c.listed) << c.answer;
    }
    // Cancel changes nothing; Unfiltered lists everything and saves the empty filter.
    auto window = open();
    // The last pass left "B names" saved, so this window opened with it as its current filter and
    // applying kHeavy has to ask.
    join(QStringLiteral("B names"), QStringLiteral("heavy"), platform::IDCANCEL);
    EXPECT_EQ(window->ApplyFilter(kHeavy), CTableWindow::FILTER_CANCELLED);
    EXPECT_EQ(window->filter(), (TableFilter{"name LIKE 'B%'", "B names", 3}));
    // After a cancel the refused filter stays readable as the pending one, while the current
    // filter keeps its condition, text and index.
    EXPECT_EQ(window->pendingFilter(), kHeavy);
    window->OnFilterUnfiltered();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (6/6)"));
    EXPECT_EQ(saved(), TableFilter{});
}

TEST_P(TableWindowTest, ARefusedOrTamperedConditionIsNeitherCurrentNorSaved) {
    auto window = open();
    window->ApplyFilter(kHeavy);
    join(QStringLiteral("heavy"), QStringLiteral("broken"), controls::FILTER_ONLY_NEW);
    // The message has to show the statement as it was run, with the refused condition in its WHERE
    // clause.
    m_ui.expectMessage(QStringLiteral("SELECT rowid,name,weight FROM crates WHERE nosuch=1\n"));
    EXPECT_EQ(window->ApplyFilter({QStringLiteral("nosuch=1"), QStringLiteral("broken"), 2}),
              CTableWindow::FILTER_FAILED);
    // The failed listing leaves condition, text and index as they were, so a reopened window gets
    // the last filter that could be listed.
    EXPECT_EQ(window->filter(), (TableFilter{"weight>=30", "heavy", 1}));
    EXPECT_EQ(saved(), kHeavy);
    m_ui.verify();

    // The first text adds a second statement after the condition. The second is balanced so that
    // it would still parse if the condition were put between parentheses.
    for (const char* tampered : {"1; DELETE FROM crates", "1) ; UPDATE crates SET name='x' WHERE (1"}) {
        // Written straight to the profile, so the condition is met at opening instead of passing
        // through ApplyFilter.
        crateSpec().saved.save({QString::fromLatin1(tampered), QStringLiteral("tampered"), 2});
        m_ui.expectMessage(QString::fromLatin1(tampered));
        auto reopened = open();
        EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Crates  (6/6)")) << tampered;
        // The refused filter is also replaced in the profile by the empty one, so the next opening
        // does not meet it again.
        EXPECT_EQ(saved(), TableFilter{}) << tampered;
        // Six names show that the DELETE was not run.
        EXPECT_EQ(names(*reopened).size(), 6) << tampered;
        m_ui.verify();
    }
}

TEST_P(TableWindowTest, TheFiveSelectionToolsAndTheirCtrlKeys) {
    auto window = open();
    window->show();
    CListCtrlEx& list = *window->list();
    // Ctrl+S selects all, Ctrl+U none; a plain letter does nothing. The button's text stays until Ctrl
    // goes up.
    QTest::keyPress(&list, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(list.GetSelectedCount(), 6);
    // QTest sends the Ctrl press before the key and the Ctrl release after it. A keyPress
    // therefore leaves Ctrl down and the message readable, while a keyClick ends with the button's
    // resting text.
    EXPECT_EQ(showText(*window), QStringLiteral("All items are selected!"));
    QTest::keyClick(&list, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(showText(*window), QStringLiteral("Click to see selected items!"));
    QTest::keyPress(&list, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(showText(*window), QStringLiteral("No selected items!"));
    QTest::keyRelease(&list, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_S);
    EXPECT_EQ(list.GetSelectedCount(), 0);

    // Show selected steps through the selection in display order, also by Ctrl+C in the search box.
    list.SetItemSelected(4, true);
    // Selected in the order Crate (row 4), Anvil (row 1), but shown from the top of the list:
    // Anvil is 1/2 and Crate 2/2.
    list.SetItemSelected(1, true);
    QTest::mouseClick(window->button(CTableWindow::IDC_SHOW_SELECTED), Qt::LeftButton);
    EXPECT_EQ(showText(*window), QStringLiteral("Anvil (1/2)"));
    window->searchEdit()->setFocus();
    QTest::keyPress(window->searchEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(showText(*window), QStringLiteral("Crate (2/2)"));
    // The search box itself must get nothing from Ctrl+C: any text in it would start a search and
    // change the selection being stepped through.
    EXPECT_EQ(window->searchEdit()->text(), QString());
    // Releasing Ctrl resets the button; Ctrl pressed and released, then a letter, does nothing.
    QTest::keyRelease(window->searchEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(showText(*window), QStringLiteral("Click to see selected items!"));
    // A plain F must not count as Ctrl+F after Ctrl went up. If the window still held Ctrl as
    // down, the list would shrink to the two selected rows.
    QTest::keyClick(&list, Qt::Key_F);
    EXPECT_EQ(list.GetItemCount(), 6);

    // Filter selected (Ctrl+F) keeps the selected rows, read anew.
    support::execOrFail(*app().m_mainDb, QStringLiteral("UPDATE crates SET name='Anvil2' WHERE rowid=1"));
    // The rename was made behind the window's back, so "Anvil2" can only come from reading the
    // rows again, not from cells already in the list.
    QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(names(*window), QStringList({"Anvil2", "Crate"}));
    // This caption comes from selectedCaptionFormat, which has no place for a filter text, only
    // for the two counts.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates selected (2/6)"));
    EXPECT_EQ(window->filter().text, QStringLiteral("selected"));
    // The filtered listing starts with nothing selected, unlike the first listing, so the same
    // tool now gives the spec's noSelectionText.
    m_ui.expectMessage(QStringLiteral("No crates are selected!"));
    QTest::mouseClick(window->button(CTableWindow::IDC_FILTER_SELECTED), Qt::LeftButton);

    // Select from Textfile (Ctrl+T) selects the named rows and reports the counts.
    window->RefreshTable();
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The refresh has brought back all the rows, so Box and Drum can be found again. The file uses
    // CR LF line ends, which must not stick to the names; "nobody" is a usable name without a row.
    file.write("Box\r\nDrum\r\nnobody\r\nHU 87-12\r\n");
    file.close();
    // A row of two words names nothing, and is said.
    m_ui.expectMessage(
        QStringLiteral(
            "1 rows of %1 hold a blank: no name is taken from them, they were not looked for:\nHU 87-12")
            .arg(path));
    m_ui.onModal<CSelectTxtFile>([&path](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing crate!"));
        dlg.m_path = path;
        return platform::IDOK;
    });
    // Requested are Box, Drum and nobody, which makes 3; the row with a blank is not counted. Two
    // of the three exist in the list.
    m_ui.onModal<CSelectedFromTextfile>([](CSelectedFromTextfile& dlg) {
        EXPECT_EQ(dlg.m_requestedCount, 3);
        EXPECT_EQ(dlg.m_selectedCount, 2);
        return platform::IDOK;
    });
    QTest::keyClick(&list, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(selectedNames(*window), QStringList({"Box", "Drum"}));
}

TEST_P(TableWindowTest, KeysActOnlyOnTheWindowWhoseControlHasThem) {
    auto first = open();
    auto second = open();
    int firstEnter = 0, firstCtrlEnter = 0, secondEnter = 0;
    for (CTableWindow* window : {first.get(), second.get()}) {
        // A null menu registers the command without an entry in the menu bar; its key still
        // reaches it.
        window->addCommand(nullptr, 1, QStringLiteral("Open"));
        window->addCommand(nullptr, 2, QStringLiteral("Show"));
    }
    first->setCommandHandler(1, [&] { ++firstEnter; });
    first->setCommandHandler(2, [&] { ++firstCtrlEnter; });
    second->setCommandHandler(1, [&] { ++secondEnter; });
    // The first window keeps the single row selected at its opening, which shows that the key
    // acted on one window alone.
    QTest::keyClick(second->searchEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(second->list()->GetSelectedCount(), 6);
    EXPECT_EQ(first->list()->GetSelectedCount(), 1);
    // Ctrl+Enter on the list runs command 2, and Enter in the search box runs command 1: both
    // controls of a window pass on its keys.
    QTest::keyClick(first->list(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(first->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(firstCtrlEnter, 1);
    EXPECT_EQ(firstEnter, 1);
    EXPECT_EQ(secondEnter, 0);
    // Ctrl released in the other window does not leave this one's Ctrl down, nor the reverse.
    QTest::keyPress(first->list(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(second->list(), Qt::Key_Control);
    // The Ctrl release went to the second window, so the first never saw it. Plain Enter must
    // still run command 1 and not command 2.
    QTest::keyClick(first->list(), Qt::Key_Return);
    EXPECT_EQ(firstEnter, 2);
    EXPECT_EQ(firstCtrlEnter, 1);
}

TEST_P(TableWindowTest, RefreshCountsAgainAndUpdateRowsKeepsTheSelection) {
    auto window = open();
    window->ApplyFilter(kHeavy);
    support::execOrFail(*app().m_mainDb,
                        QStringLiteral("INSERT INTO crates (rowid,name,weight) VALUES (7,'Bell',90)"));
    window->RefreshTable();
    // Bell weighs 90, so it raises both counts: four heavy rows of seven. The refresh keeps the
    // current filter.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates heavy (4/7)"));
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    list.SetItemSelected(3, true); // Crate
    support::execOrFail(*app().m_mainDb, QStringLiteral("UPDATE crates SET name='Aardvark' WHERE rowid=3"));
    // Id 42 has no row and is passed over. The renamed row moves from the last place to the first,
    // and the list is sorted again.
    window->UpdateRows({QStringLiteral("3"), QStringLiteral("42")});
    EXPECT_EQ(names(*window), QStringList({"Aardvark", "Anchor", "Anvil", "Bell"}));
    // The selection follows the row and not its position: row 3 was selected before the update,
    // row 0 is afterwards.
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates heavy (4/7)"));
}

TEST_P(TableWindowTest, EveryListingCountsTheRowsAddedOrRemovedSince) {
    // Rows change after the opening; a filter, Unfiltered and a reload of the rows each list them with the
    // table's count of the moment.
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (6/6)"));
    support::execOrFail(
        *app().m_mainDb,
        QStringLiteral("INSERT INTO crates (rowid,name,weight) VALUES (7,'Bell',90),(8,'Pail',1)"));
    // The new filter takes a fresh count of the table too: Bell makes four heavy rows, and Bell
    // and Pail make eight in all.
    EXPECT_EQ(window->ApplyFilter(kHeavy), CTableWindow::FILTER_LISTED);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates heavy (4/8)"));
    support::execOrFail(*app().m_mainDb, QStringLiteral("DELETE FROM crates WHERE rowid=8"));
    window->OnFilterUnfiltered();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (7/7)"));
    support::execOrFail(*app().m_mainDb, QStringLiteral("DELETE FROM crates WHERE rowid IN (1,2)"));
    // Of the seven rows left after Pail went, rowids 1 and 2 are gone too. The reload brings both
    // counts to 5.
    window->ReloadRows();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (5/5)"));
}

// A backup put back by a rename while the window is open: the kept main connection is taken up before
// the count and the listing as before every other statement, so both read the file now at the path.
TEST_P(TableWindowTest, AListingAfterTheFileWasReplacedByARenameListsTheFileNowOnDisk) {
    const QString path = app().m_seismicDatabase;
    const QString backup = m_dir.file(QStringLiteral("backup.db"));
    ASSERT_TRUE(QFile::copy(path, backup));
    {
        // The extra row goes into the backup through a connection of its own, and the block ends
        // that connection before the file is renamed.
        CSqliteDB other(QString::fromLatin1(GetParam()));
        ASSERT_EQ(other.Open(backup, QString()), 0);
        support::execOrFail(other,
                            QStringLiteral("INSERT INTO crates (rowid,name,weight) VALUES (7,'Bell',90)"));
    }
    // Kept as the program keeps it: opened and checked, then taken up before every statement.
    app().m_mainDb->Close();
    app().SetDatabasePaths();
    // Success is 1 here, while CSqliteDB::Open above reports it as 0.
    ASSERT_EQ(app().OpenMainDatabase(path, QString()), 1);
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (6/6)"));

    // std::rename replaces the existing file in one step, where QFile::rename refuses to
    // overwrite. A connection still open on the old file would go on reading it and count 6, so a
    // 7 proves that the new file was opened.
    ASSERT_EQ(std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()), 0);
    window->RefreshTable();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates  (7/7)"));
    EXPECT_TRUE(names(*window).contains(QStringLiteral("Bell")));
    EXPECT_EQ(window->ApplyFilter(kHeavy), CTableWindow::FILTER_LISTED);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Crates heavy (4/7)"));
}

TEST_P(TableWindowTest, TheSpecifiedVariantsNeedNoCodeOfTheirOwn) {
    // No saved filter and no joining: a new filter replaces the current one, nothing reaches Settings.
    controls::TableSpec transient = crateSpec();
    // With kept off, the second ApplyFilter raises no CFilter, so no join is queued for it.
    transient.saved.kept = false;
    auto window = open(transient);
    window->ApplyFilter(kHeavy);
    window->ApplyFilter(kBNames);
    EXPECT_EQ(window->filter(), kBNames);
    EXPECT_FALSE(platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                             QStringLiteral("crates_condition_new")));

    // Bare keys, no index key, only the newest filter saved, a text appended to CFilter's texts.
    controls::TableSpec bare = crateSpec();
    bare.saved.prefix.clear();
    bare.saved.hasIndexKey = false;
    bare.saved.newestOnly = true;
    bare.joinTextSuffix = QStringLiteral(" crates");
    auto other = open(bare);
    other->ApplyFilter(kHeavy);
    // The suffix is put on both texts for the dialog only; the window's own filter text below
    // stays free of it.
    join(QStringLiteral("heavy crates"), QStringLiteral("B names crates"), controls::FILTER_OR);
    other->ApplyFilter(kBNames);
    EXPECT_EQ(other->filter().text, QStringLiteral("heavy OR B names"));
    // With newestOnly the window lists by the joined filter, but the profile gets kBNames alone,
    // not the OR of the two.
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("condition_new")), kBNames.condition);
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("conditionText_new")), kBNames.text);
    EXPECT_FALSE(platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                             QStringLiteral("filterix")));

    // A window that closes when its fill is cancelled.
    controls::TableSpec closing = crateSpec();
    closing.closeWhenFillCancelled = true;
    // Not made by open: here show itself starts the fill, so that the cancelled window can be seen
    // to close.
    auto shown = std::make_unique<CTableWindow>(app(), closing);
    // The answers go to the progresses in turn. -1 lets the first run through; the second, the
    // listing, is cancelled at step 3, when two rows are in the list.
    m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(3);
    shown->show();
    EXPECT_EQ(shown->list()->GetItemCount(), 2);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->result(), platform::IDCANCEL);

    // A bare list: no search box, selection buttons, filters or menu; a saved filter is not applied.
    crateSpec().saved.save(kHeavy);
    controls::TableSpec plain = crateSpec();
    // With filters off, the kHeavy saved just above must not narrow the list, so all six rows are
    // expected.
    plain.searchBox = plain.selectionButtons = plain.menuBar = plain.filters = false;
    auto bareWindow = open(plain);
    EXPECT_EQ(bareWindow->searchEdit(), nullptr);
    EXPECT_EQ(bareWindow->button(CTableWindow::IDC_SELECT_ALL), nullptr);
    EXPECT_EQ(bareWindow->menuBar(), nullptr);
    EXPECT_EQ(bareWindow->list()->GetItemCount(), 6);
    EXPECT_EQ(bareWindow->windowTitle(), QStringLiteral("Crates  (6/6)"));
    // Without the selection buttons their keys are off as well: Ctrl+S leaves the one row selected
    // at opening.
    QTest::keyClick(bareWindow->list(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bareWindow->list()->GetSelectedCount(), 1);
}

TEST_P(TableWindowTest, EditCommandsNeedTheEditRight) {
    controls::TableSpec spec = crateSpec();
    spec.editMenuTitle = QStringLiteral("Edit");
    // The edit right covers a command in two ways: by the title of its menu, as for command 1, or
    // by its id in this list, as for command 3, which sits in the menu "List".
    spec.editCommands = {3};
    spec.doubleClickCommand = 1;
    for (const int mayEdit : {1, 0}) {
        app().m_mayEdit = mayEdit;
        auto window = open(spec);
        QMenu* edit = window->addMenu(QStringLiteral("Edit"));
        int runs = 0;
        window->addCommand(edit, 1, QStringLiteral("Update"));
        window->addCommand(window->addMenu(QStringLiteral("List")), 3, QStringLiteral("Rename"));
        window->setCommandHandler(1, [&runs] { ++runs; });
        window->setCommandHandler(3, [&runs] { ++runs; });
        window->RefreshTable();
        // The double click runs command 1. With the right, it and command 3 make two runs; without
        // it neither handler is called and runCommand returns false.
        window->OnDblClick();
        EXPECT_EQ(window->runCommand(3), mayEdit == 1);
        EXPECT_EQ(runs, mayEdit ? 2 : 0);
    }
}

TEST_P(TableWindowTest, AnOwnedWindowIsADialogThatStaysAboveItsOwner) {
    // Declared before the window so that it is destroyed after it. A Qt parent deletes its
    // remaining children, which would clash with the unique_ptr.
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    auto window = std::make_unique<CTableWindow>(app(), crateSpec(), &owner);
    window->OnInitDialog();
    // The native window exists only from here on; before a show windowHandle may still be null.
    window->show();
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->isModal());
    // The window system learns the owner: the table window is transient for it.
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), owner.windowHandle());
}

TEST_P(TableWindowTest, OpensBelowTheRibbonCascadedAndWhereItsKindWasLastClosed) {
    using platform::Profile;
    const QString workspace = QString::fromLatin1(Profile::kWorkspace);
    // The profile keys are "Table", the objectName and the edge. They are removed first because a
    // place kept by an earlier run would turn a first opening into a repeated one.
    for (const char* kind : {"Tableplaced-a", "Tableplaced-b", "Tableplaced-c"})
        for (const char* edge : {"Left", "Top", "Width", "Height"})
            Profile::remove(workspace, QString::fromLatin1(kind) + QLatin1String(edge));
    // The main window with a ribbon 60 pixels high.
    QMainWindow main;
    // The main window takes ownership of its menu widget, so the ribbon is not freed here.
    auto* ribbon = new QWidget;
    ribbon->setFixedHeight(60);
    main.setMenuWidget(ribbon);
    main.setCentralWidget(new QWidget);
    main.setGeometry(0, 0, 600, 400);
    main.show();
    const QPoint belowRibbon = ribbon->mapToGlobal(QPoint(0, ribbon->height()));
    auto shown = [this](const char* kind) {
        controls::TableSpec spec = crateSpec();
        spec.objectName = QString::fromLatin1(kind);
        auto window = open(std::move(spec));
        // The size set here holds for a first opening only; a kept place replaces it when the
        // window is shown.
        window->resize(200, 150);
        window->show();
        return window;
    };

    // First openings: below the ribbon, each a step from the one shown before.
    auto a = shown("placed-a");
    EXPECT_EQ(a->pos(), belowRibbon);
    auto b = shown("placed-b");
    // One step of the cascade is 24 pixels to the right and 24 down.
    EXPECT_EQ(b->pos(), belowRibbon + QPoint(24, 24));

    // Closed, a kind keeps its place in the workspace and opens there again.
    a->setGeometry(300, 200, 220, 160);
    a->reject();
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("Tableplaced-aLeft"), -1), 300);
    EXPECT_EQ(Profile::getInt(workspace, QStringLiteral("Tableplaced-aWidth"), -1), 220);
    auto again = shown("placed-a");
    // The kept 220 by 160 wins over the 200 by 150 that the lambda set just before showing, so
    // size and position are both restored.
    EXPECT_EQ(again->geometry(), QRect(300, 200, 220, 160));

    // A kept place that no screen shows any more is not taken back.
    Profile::writeInt(workspace, QStringLiteral("Tableplaced-cLeft"), 100000);
    Profile::writeInt(workspace, QStringLiteral("Tableplaced-cTop"), 100000);
    Profile::writeInt(workspace, QStringLiteral("Tableplaced-cWidth"), 300);
    Profile::writeInt(workspace, QStringLiteral("Tableplaced-cHeight"), 200);
    auto c = shown("placed-c");
    // Only bounds are checked, since the exact place depends on how far the cascade has moved. It
    // must be below the ribbon and far from the kept 100000.
    EXPECT_GE(c->pos().y(), belowRibbon.y());
    EXPECT_LT(c->pos().x(), 1000);
}

TEST_P(TableWindowTest, TheMenuBarIsShownWholeAboveTheControls) {
    // With the search row and the buttons, and with the list alone below the menu bar.
    controls::TableSpec listOnly = crateSpec();
    listOnly.searchBox = listOnly.selectionButtons = false;
    for (const controls::TableSpec& spec : {crateSpec(), listOnly}) {
        auto window = std::make_unique<CTableWindow>(app(), spec);
        for (const char* title : {"Filter", "Edit", "Crossings", "List", "Envelop", "Display"})
            window->addCommand(window->addMenu(QString::fromLatin1(title)), 1, QStringLiteral("Command"));
        window->show();
        // Names the variant in the output of a failed check, since both pass through the same
        // helper.
        SCOPED_TRACE(spec.searchBox ? "search row" : "list only");
        support::ExpectMenuBarAboveControls(*window);
        // Resized, the controls keep below it.
        window->resize(window->width() + 120, window->height() + 80);
        support::ExpectMenuBarAboveControls(*window);
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, TableWindowTest,
                         ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The index follows the order of Values above, so the two have to be
                             // changed together. The file names cannot serve as test names,
                             // because GoogleTest does not accept dots in them.
                             return std::string(info.index == 0 ? "sqlcipher" : "sqlite3");
                         });

} // namespace
