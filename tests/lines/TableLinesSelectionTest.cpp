/*
 * Drives the table's row selection through real mouse and key events as well as direct calls, and
 * reads the outcome from the list, the show button's text and the selection cursor. SetUp gives
 * every test the same start: a shown window, rows sorted by descending line name, nothing
 * selected. Row numbers in the tests rest on that order. The cursor is the shared state to watch:
 * stepping, clicking and selecting all change it, and the next step reads it. Tests that alter the
 * database do so behind the open window, so what the list shows tells whether it was queried
 * again.
 */
#include "TableLinesFixture.h"

#include "controls/SelectTxtFile.h"
#include "controls/SelectedFromTextfile.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The list sorted by line name descending: O'Brien-7, L-10, L-09, L-08, L-06, L-05, L-04, L-03, L-02, L-01.
class TableLinesSelectionTest : public linestest::TableLinesTest {
protected:
    void SetUp() override {
        linestest::TableLinesTest::SetUp();
        m_window = openWindow();
        m_window->show();
        // Sort columns count from 1 so that the sign can carry the direction: LC_LINE is 1, hence
        // -2 means descending by line name.
        list().SetSortColumns({-(lines::LC_LINE + 1)});
        // Opening the window selects its first row, which would otherwise count in every selection
        // below.
        list().clearSelection();
    }

    CListCtrlEx& list() { return *m_window->list(); }
    QString showText() { return m_window->button(CTableLines::IDC_SHOW_SELECTED)->text(); }
    void select(std::initializer_list<int> rows) {
        for (const int row : rows)
            list().SetItemSelected(row, true);
    }
    // Names come in ascending row order, whatever order the rows were selected in.
    QStringList selectedLines() {
        QStringList names;
        for (const int row : list().GetSelectedRows())
            names.append(list().GetCellText(row, lines::LC_LINE));
        return names;
    }
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    QPoint cellCentre(int row) {
        QRect rect;
        EXPECT_TRUE(list().GetCellRect(row, lines::LC_LINE, rect));
        return rect.center();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        // The event goes to the viewport because the cell rectangle is in viewport coordinates and
        // item views take their mouse input there.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, cellCentre(row));
    }

    std::unique_ptr<CTableLines> m_window;
};

TEST_P(TableLinesSelectionTest, ShowSelectedStepsThroughTheSelectedRowsInDisplayOrder) {
    // Selected out of order on purpose of the check: rows 1, 3 and 5 must be shown from the top
    // down, and the fourth press wraps to the first.
    select({5, 1, 3});
    const char* expected[] = {"L-10 (1/3)", "L-08 (2/3)", "L-05 (3/3)", "L-10 (1/3)"};
    for (const char* text : expected) {
        QTest::mouseClick(m_window->button(CTableLines::IDC_SHOW_SELECTED), Qt::LeftButton);
        EXPECT_EQ(showText(), QString::fromLatin1(text));
    }
    // The cursor holds the 1-based position to show next, so after the wrap to 1/3 it stands at 2.
    EXPECT_EQ(m_window->m_selectedCursor, 2);
}

TEST_P(TableLinesSelectionTest, ACtrlClickSetsWhereTheSteppingStarts) {
    click(1);
    // Rows 1 and 5 are now selected and row 5 is the second of them, so the cursor becomes 2.
    click(5, Qt::ControlModifier);
    EXPECT_EQ(m_window->m_selectedCursor, 2);
    click(3, Qt::ControlModifier); // now the second of three selected rows
    EXPECT_EQ(selectedLines(), QStringList({"L-10", "L-08", "L-05"}));
    EXPECT_EQ(m_window->m_selectedCursor, 2);
    EXPECT_EQ(showText(), QStringLiteral("Click to see selected items!"));
    // Stepping begins at the row just clicked: position 2 of rows 1, 3 and 5 is row 3, L-08.
    m_window->OnShowNextSelected();
    EXPECT_EQ(showText(), QStringLiteral("L-08 (2/3)"));
    // A Ctrl-click that unselects a row leaves the cursor at the count of the selected rows.
    click(3, Qt::ControlModifier);
    EXPECT_EQ(m_window->m_selectedCursor, 2);
}

TEST_P(TableLinesSelectionTest, ACursorOfZeroNamesTheRowWithoutScrollingThenStartsAgain) {
    select({2});
    // The top of the last row plus three row heights lies two heights below that row's end, on
    // empty ground. The assertion that follows makes sure the point is still inside the viewport.
    const int below = list().rowViewportPosition(list().GetItemCount() - 1) + 3 * list().rowHeight(0);
    ASSERT_LT(below, list().viewport()->height());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(20, below));
    QCoreApplication::processEvents();
    EXPECT_TRUE(list().GetSelectedRows().empty());
    EXPECT_EQ(m_window->m_selectedCursor, 0);
    // The search selects L-06 but leaves the cursor at 0, which gives the odd 0/1 on the first
    // step and 1/1 on the second.
    m_window->searchEdit()->setText(QStringLiteral("L-06"));
    m_window->OnShowNextSelected();
    EXPECT_EQ(showText(), QStringLiteral("L-06 (0/1)"));
    m_window->OnShowNextSelected();
    EXPECT_EQ(showText(), QStringLiteral("L-06 (1/1)"));
    // Nothing selected: nothing happens.
    list().clearSelection();
    m_window->OnShowNextSelected();
    EXPECT_EQ(showText(), QStringLiteral("L-06 (1/1)"));
}

TEST_P(TableLinesSelectionTest, SelectAllAndUnselectAll) {
    // A value other than 1 makes the reset visible. The 4 set before unselecting serves the
    // opposite check, that the cursor is left alone.
    m_window->m_selectedCursor = 3;
    QTest::mouseClick(m_window->button(CTableLines::IDC_SELECT_ALL), Qt::LeftButton);
    EXPECT_EQ(list().GetSelectedCount(), 10);
    EXPECT_EQ(m_window->m_selectedCursor, 1);
    EXPECT_EQ(showText(), QStringLiteral("All items are selected!"));
    m_window->m_selectedCursor = 4;
    QTest::mouseClick(m_window->button(CTableLines::IDC_UNSELECT_ALL), Qt::LeftButton);
    EXPECT_EQ(list().GetSelectedCount(), 0);
    EXPECT_EQ(m_window->m_selectedCursor, 4);
    EXPECT_EQ(showText(), QStringLiteral("No selected items!"));

    // On an empty list only the text changes.
    exec(QStringLiteral("DELETE FROM lines"));
    // The list keeps its rows until it is refreshed, so the deletion alone would not empty it.
    m_window->RefreshTable();
    m_window->OnSelectAll();
    EXPECT_EQ(list().GetSelectedCount(), 0);
    EXPECT_EQ(showText(), QStringLiteral("All items are selected!"));
}

TEST_P(TableLinesSelectionTest, FilterSelectedKeepsTheSelectedLinesOnly) {
    const lines::LinesFilter saved = savedFilter();
    // Rows 7 and 1 are L-03 and L-10, rowids 3 and 10. The shared strings receive the rowids in
    // display order, 10 first.
    select({7, 1});
    // Renamed after the list was filled: seeing L-03x afterwards shows that the row was read again
    // and not copied from the old list.
    exec(QStringLiteral("UPDATE lines SET line='L-03x' WHERE rowid=3"));
    QTest::mouseClick(m_window->button(CTableLines::IDC_FILTER_SELECTED), Qt::LeftButton);
    EXPECT_EQ(app().m_sharedStrings, QStringList({"10", "3"}));
    // Sorted as before, built from the database anew, nothing selected.
    EXPECT_EQ(column(*m_window, lines::LC_LINE), QStringList({"L-10", "L-03x"}));
    EXPECT_TRUE(list().GetSelectedRows().empty());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Processed lines selected (2/10)"));
    EXPECT_EQ(m_window->m_conditionText, QStringLiteral("selected"));
    EXPECT_EQ(showText(), QStringLiteral("No selected items"));
    EXPECT_EQ(m_window->m_condition, QString());
    // This filter is a passing view: the caption names it, but neither the condition nor the saved
    // filter changes.
    EXPECT_EQ(savedFilter(), saved);
}

TEST_P(TableLinesSelectionTest, FilterSelectedWithEveryRowOrADeletedLineOrNone) {
    // The expected message is announced first because the call below raises it before returning.
    m_ui.expectMessage(QStringLiteral("No lines are selected!"));
    m_window->OnFilterSelected();
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages().back().text, QStringLiteral("No lines are selected!"));
    EXPECT_EQ(list().GetItemCount(), 10);

    m_window->OnSelectAll();
    // All ten rows are still listed and selected, but only nine can be found again. The total in
    // the caption stays 10, as filtering does not count the table anew.
    exec(QStringLiteral("DELETE FROM lines WHERE rowid=4"));
    m_window->OnFilterSelected();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Processed lines selected (9/10)"));
    EXPECT_EQ(list().GetItemCount(), 9);
}

TEST_P(TableLinesSelectionTest, TheCtrlKeysRunTheButtonsOnce) {
    // The window follows the Ctrl key itself: its letters act while it saw Ctrl go down and not up.
    CListCtrlEx& l = list();
    // The letters below are sent without a modifier, so they work purely through the state the
    // window keeps in m_ctrlDown.
    QTest::keyPress(&l, Qt::Key_Control);
    EXPECT_EQ(m_window->m_ctrlDown, 1);
    QTest::keyClick(&l, Qt::Key_S);
    EXPECT_EQ(l.GetSelectedCount(), 10);
    EXPECT_EQ(showText(), QStringLiteral("All items are selected!"));
    QTest::keyClick(&l, Qt::Key_U);
    EXPECT_EQ(l.GetSelectedCount(), 0);
    EXPECT_EQ(showText(), QStringLiteral("No selected items!"));

    // C on a control that passes the key on to the window still steps only once.
    select({0, 2});
    QTest::keyClick(m_window->button(CTableLines::IDC_UNSELECT_ALL), Qt::Key_C);
    EXPECT_EQ(showText(), QStringLiteral("O'Brien-7 (1/2)"));
    QTest::keyPress(m_window->searchEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(showText(), QStringLiteral("L-09 (2/2)"));
    EXPECT_EQ(m_window->searchEdit()->text(), QString());
    // Releasing Ctrl resets the button's text.
    QTest::keyRelease(m_window->searchEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_window->m_ctrlDown, 0);
    EXPECT_EQ(showText(), QStringLiteral("Click to see selected items!"));

    // Without Ctrl the letters do nothing.
    QTest::keyClick(&l, Qt::Key_S);
    EXPECT_EQ(l.GetSelectedCount(), 2);

    QTest::keyPress(&l, Qt::Key_Control);
    QTest::keyClick(&l, Qt::Key_F);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Processed lines selected (2/10)"));
    QTest::keyRelease(&l, Qt::Key_Control);
}

TEST_P(TableLinesSelectionTest, CtrlReleasedElsewhereStaysDownForTheWindow) {
    int displays = 0;
    int updates = 0;
    m_window->setCommandHandler(CTableLines::ID_DISPLAY_SELECTED, [&displays] { ++displays; });
    m_window->setCommandHandler(CTableLines::ID_EDIT_UPDATE, [&updates] { ++updates; });
    QTest::keyPress(&list(), Qt::Key_Control);
    // A separate top-level widget receives the release, so the window's own Ctrl state stays set
    // and a plain Return runs the display command instead of the update.
    QWidget elsewhere;
    QTest::keyRelease(&elsewhere, Qt::Key_Control);
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(updates, 0);
    QTest::keyRelease(&list(), Qt::Key_Control);
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(updates, 1);
}

TEST_P(TableLinesSelectionTest, SelectFromTextfileSelectsTheNamedLinesAndReportsThem) {
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    // Three names are requested and one matches no line, hence the counts 3 and 2 in the report.
    // The file names L-03 first, yet the selection reads in display order.
    linestest::writeAll(path, QByteArray("L-03\r\nO'Brien-7\r\nnobody\r\n"));
    // Both dialogs run inside the button click, so their answers must be registered before it.
    m_ui.onModal<CSelectTxtFile>([&path](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing processed line!"));
        dlg.m_path = path;
        return platform::IDOK;
    });
    m_ui.onModal<CSelectedFromTextfile>([](CSelectedFromTextfile& dlg) {
        EXPECT_EQ(dlg.m_requestedCount, 3);
        EXPECT_EQ(dlg.m_selectedCount, 2);
        return platform::IDOK;
    });
    QTest::mouseClick(m_window->button(CTableLines::IDC_SELECT_FROM_TEXTFILE), Qt::LeftButton);
    EXPECT_EQ(selectedLines(), QStringList({"O'Brien-7", "L-03"}));

    // A cancelled file choice changes nothing.
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile&) { return platform::IDCANCEL; });
    m_window->OnSelectFromTextFile();
    EXPECT_EQ(selectedLines(), QStringList({"O'Brien-7", "L-03"}));
}

// gtest runs a TEST_P suite only once it is instantiated, so this line is what makes the tests
// above run.
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesSelectionTest);

} // namespace
