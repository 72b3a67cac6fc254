/*
 * Drives the in-place cell editors of a CListCtrlEx with simulated clicks and keys, then compares
 * the edit calls the dialog recorded, the table behind the list and the text the list shows. The
 * fixture attaches a filled table, shows the dialog and leaves it to each test to open an editor
 * by clicking one cell twice. An edit ends by key, by loss of focus or by scrolling, and settle()
 * then runs the pending events before the outcome is read. The last test builds its own dialog to
 * store an edit into an SQLite record set.
 */
#include "ListTestSupport.h"

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QShortcut>
#include <QWheelEvent>

using listtest::clickCell;
using listtest::columnTexts;
using listtest::CountingTable;
using listtest::OwnerDialog;

namespace {

// An editable list: a read-only name, an edit-box value (right-aligned) and a drop-down choice.
class EditableList : public ::testing::Test {
protected:
    // Row r starts as "row r", r * 10, "2", "x", so row 3 has the value 30 and row 39 has 390. The
    // tests rely on these numbers and on the rows starting in ascending order of value.
    void SetUp() override {
        list.AddColumn(0, "name", LVCFMT_LEFT, 120, -1, LCX_COL_TEXT);
        list.AddColumn(1, "value", LVCFMT_RIGHT, 120, -1, LCX_COL_EDITBOX | LCX_COL_NUMERIC);
        list.AddColumn(2, "choice", LVCFMT_LEFT, 120, -1, LCX_COL_COMBOBOX);
        // With both editor flags set, a cell of this column opens neither editor.
        list.AddColumn(3, "both", LVCFMT_LEFT, 60, -1, LCX_COL_EDITBOX | LCX_COL_COMBOBOX);
        for (int r = 0; r < 40; ++r)
            cells.appendRow({QStringLiteral("row%1").arg(r), QString::number(r * 10), "2", "x"});
        ASSERT_TRUE(list.SetCellData(&cells));
        // A test can still replace these choices after SetUp, as long as it does so before the
        // clicks that open the drop-down.
        dlg.comboChoices = QStringList{"1", "2", "3"};
        dlg.showActive();
    }

    // An open editor is a child of the viewport, so a null result means that none is open. A
    // closed editor that still awaits deletion would be found too, hence settle() before checking
    // that it is gone.
    CEditItem* editBox() { return list.viewport()->findChild<CEditItem*>(); }
    CComboItem* comboBox() { return list.viewport()->findChild<CComboItem*>(); }
    // Opens the edit box of a cell with two clicks.
    CEditItem* openEditBox(int row, int column) {
        // The first click only selects the row; the second on the same cell opens the editor. The
        // result can be null, since EXPECT_NE does not stop the test, so callers assert it again.
        clickCell(list, row, column);
        clickCell(list, row, column);
        CEditItem* edit = editBox();
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // Plain processEvents() does not deliver DeferredDelete events here, so they are sent by hand
    // between two rounds of normal events. Without that step, a widget released by deleteLater()
    // would stay findable.
    void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The table outlives the window that shows it.
    CountingTable cells{4};
    OwnerDialog dlg;
    // Bound through dlg, so it must stay declared after it: members are initialised in declaration
    // order.
    CListCtrlEx& list = *dlg.list;
};

TEST_F(EditableList, SecondClickOnTheSameCellOpensTheEditor) {
    clickCell(list, 1, 1);
    EXPECT_EQ(editBox(), nullptr);
    EXPECT_TRUE(list.IsItemSelected(1));
    // Another cell in between: the first cell needs two clicks again.
    clickCell(list, 1, 0);
    clickCell(list, 1, 1);
    EXPECT_EQ(editBox(), nullptr);
    clickCell(list, 1, 1);
    CEditItem* edit = editBox();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), "4660");
    EXPECT_EQ(edit->text(), "10");
    // The whole text starts out selected, which is why typing in the other tests replaces the old
    // value instead of adding to it.
    EXPECT_EQ(edit->selectedText(), "10");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QRect cell;
    ASSERT_TRUE(list.GetCellRect(1, 1, cell));
    EXPECT_EQ(edit->geometry(), cell);
}

TEST_F(EditableList, ColumnsWithoutOneEditorOpenNothing) {
    // Column 0 has no editor flag and column 3 has two.
    for (int column : {0, 3}) {
        clickCell(list, 2, column);
        clickCell(list, 2, column);
        EXPECT_EQ(editBox(), nullptr) << column;
        EXPECT_EQ(comboBox(), nullptr) << column;
    }
}

TEST_F(EditableList, ClicksBelowTheLastRowOpenNothing) {
    cells.clear();
    cells.appendRow({"only", "5", "2", "x"});
    // Attached again after the refill, so that the list goes from 40 rows to one.
    list.SetCellData(&cells);
    QRect cell;
    ASSERT_TRUE(list.GetCellRect(0, 1, cell));
    // Same x as the value column, three row heights under the only row: the column would allow
    // editing, but no row is there.
    const QPoint below(cell.center().x(), cell.bottom() + 3 * cell.height());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, below);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
    EXPECT_EQ(editBox(), nullptr);
}

TEST_F(EditableList, EnterStoresTheTextWithoutPressingTheDefaultButton) {
    CEditItem* edit = openEditBox(3, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "77");
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    // Return must end in the edit box; passed on to the dialog, it would count as a click on the
    // default button.
    EXPECT_EQ(dlg.okClicks, 0);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_TRUE(dlg.edits[0].changed);
    EXPECT_EQ(dlg.edits[0].row, 3);
    EXPECT_EQ(dlg.edits[0].column, 1);
    EXPECT_EQ(dlg.edits[0].text, "77");
    EXPECT_EQ(cells.cell(3, 1), u"77");
    EXPECT_EQ(list.GetCellText(3, 1), "77");
    EXPECT_EQ(editBox(), nullptr);
    EXPECT_TRUE(list.hasFocus());
}

TEST_F(EditableList, EscapePutsBackTheTextAndReportsNoChange) {
    CEditItem* edit = openEditBox(2, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "999");
    QTest::keyClick(edit, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dlg.edits.size(), 1u);
    // A cancelled edit is still reported once, with the old text 2 * 10 = 20 and without a write
    // to the table.
    EXPECT_FALSE(dlg.edits[0].changed);
    EXPECT_EQ(dlg.edits[0].text, "20");
    EXPECT_EQ(cells.writes, 0);
    EXPECT_EQ(list.GetCellText(2, 1), "20");
}

TEST_F(EditableList, TheSameTextLeavesTheStoreUntouched) {
    CEditItem* edit = openEditBox(4, 1);
    ASSERT_NE(edit, nullptr);
    // Row 4 already holds 40. Typing it again counts as no change, because the final text decides
    // and not the fact that keys were pressed.
    QTest::keyClicks(edit, "40");
    QTest::keyClick(edit, Qt::Key_Enter);
    settle();
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_FALSE(dlg.edits[0].changed);
    EXPECT_EQ(dlg.edits[0].text, "40");
    EXPECT_EQ(cells.writes, 0);
}

TEST_F(EditableList, AnEmptyTextIsAValue) {
    CEditItem* edit = openEditBox(4, 1);
    ASSERT_NE(edit, nullptr);
    // One Backspace empties the box, since the whole "40" is selected.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_TRUE(dlg.edits[0].changed);
    EXPECT_EQ(list.GetCellText(4, 1), "");
}

TEST_F(EditableList, LosingTheFocusStoresTheText) {
    CEditItem* edit = openEditBox(1, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "5");
    QTest::mouseClick(dlg.other, Qt::LeftButton);
    // Set explicitly, so the edit box loses the focus whatever focus policy the clicked widget
    // has.
    dlg.other->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_TRUE(dlg.edits[0].changed);
    EXPECT_EQ(list.GetCellText(1, 1), "5");
}

TEST_F(EditableList, ScrollingTheListStoresTheText) {
    CEditItem* edit = openEditBox(0, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "123");
    const QPoint at = list.viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &wheel);
    settle();
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_EQ(dlg.edits[0].text, "123");
    EXPECT_EQ(cells.cell(0, 1), u"123");
    EXPECT_EQ(editBox(), nullptr);
}

TEST_F(EditableList, DeleteAndCtrlKeysStayInTheEditBox) {
    int shortcuts = 0;
    QShortcut del(QKeySequence(Qt::Key_Delete), &dlg);
    QShortcut selectAll(QKeySequence(Qt::CTRL | Qt::Key_A), &dlg);
    QObject::connect(&del, &QShortcut::activated, [&] { ++shortcuts; });
    QObject::connect(&selectAll, &QShortcut::activated, [&] { ++shortcuts; });
    // Enabled so that a Delete key reaching the list would show up in dlg.deleteKeys.
    list.m_deleteKeyEnabled = 1;
    CEditItem* edit = openEditBox(5, 1);
    ASSERT_NE(edit, nullptr);
    // Home drops the selection and puts the cursor before "50", so Delete removes just the 5 and
    // leaves "0".
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "0");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "0");
    EXPECT_EQ(shortcuts, 0);
    EXPECT_EQ(dlg.deleteKeys, 0);
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(list.GetCellText(5, 1), "0");
}

TEST_F(EditableList, DropDownPreselectsTheCellAndStoresTheChoice) {
    cells.setCell(6, 2, QStringLiteral("2"));
    clickCell(list, 6, 2);
    clickCell(list, 6, 2);
    CComboItem* combo = comboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->objectName(), "4661");
    EXPECT_EQ(dlg.comboColumns, (std::vector<int>{2}));
    EXPECT_EQ(dlg.comboRows, (std::vector<int>{6}));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "2");
    EXPECT_TRUE(combo->view()->isVisible());
    // Down once and Enter in the opened list chooses 3.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    settle();
    EXPECT_EQ(dlg.okClicks, 0);
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_TRUE(dlg.edits[0].changed);
    EXPECT_EQ(dlg.edits[0].text, "3");
    EXPECT_EQ(list.GetCellText(6, 2), "3");
    EXPECT_EQ(comboBox(), nullptr);
}

TEST_F(EditableList, DropDownPreselectsByPrefixIgnoringCase) {
    // "br" fits only "Bravo": "Beta" shares no more than its first letter.
    dlg.comboChoices = QStringList{"Alpha", "Beta", "Bravo"};
    cells.setCell(7, 2, QStringLiteral("br"));
    clickCell(list, 7, 2);
    clickCell(list, 7, 2);
    CComboItem* combo = comboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Bravo");
    // Escape closes the list with that choice.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    settle();
    // Unlike in the edit box, Escape here stores: the cell's "br" becomes the preselected "Bravo".
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_EQ(dlg.edits[0].text, "Bravo");
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(EditableList, EmptyDropDownEndsWithoutAnEditCall) {
    dlg.comboChoices.clear();
    clickCell(list, 8, 2);
    clickCell(list, 8, 2);
    CComboItem* combo = comboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 0);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    settle();
    // With no choice there is no text to report, so not even an unchanged edit is recorded.
    EXPECT_TRUE(dlg.edits.empty());
    EXPECT_EQ(cells.writes, 0);
    EXPECT_EQ(list.GetCellText(8, 2), "2");
    EXPECT_EQ(comboBox(), nullptr);
}

TEST_F(EditableList, KeptSortedListMovesTheEditedRowAtOnce) {
    list.m_keepSorted = 1;
    list.m_autoResort = 1;
    // Sort columns count from 1, so 2 means column index 1, the value; a negative number sorts
    // descending.
    list.SetSortColumns({2});
    ASSERT_EQ(list.GetCellText(0, 0), "row0");
    CEditItem* edit = openEditBox(0, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "395");
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    // 395 sorts between 390 (row39) and nothing: the row moved to the end.
    EXPECT_EQ(list.GetCellText(39, 0), "row0");
    EXPECT_EQ(list.GetCellText(39, 1), "395");
    EXPECT_EQ(list.GetCellText(0, 0), "row1");
    EXPECT_EQ(list.GetSortColumns(), (std::vector<int>{2}));
}

TEST_F(EditableList, WithoutKeepSortedAChangingEditDropsTheSort) {
    // Descending by value, which puts row39 with 390 at the top. The edit below changes that row
    // to 1, and it stays on top although it no longer fits the order.
    list.SetSortColumns({-2});
    CEditItem* edit = openEditBox(0, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "1");
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_TRUE(list.GetSortColumns().empty());
    EXPECT_EQ(list.GetSortMark(1), -1);
    // The rows stay where they were.
    EXPECT_EQ(list.GetCellText(0, 0), "row39");
}

TEST(InPlaceEdit, EditStoresIntoTheAttachedRecordSet) {
    support::TempDir dir;
    CSqliteDB db;
    ASSERT_EQ(db.Open(dir.file("edit.db"), QString()), 0) << db.m_errorText.toStdString();
    ASSERT_EQ(db.Execute("CREATE TABLE p(name TEXT, value TEXT);"
                         "INSERT INTO p VALUES('depth','100');INSERT INTO p VALUES('offset','5');"),
              0);
    CSqliteDBRecordSet rs;
    // The explicit order makes row 0 "depth" and row 1 "offset", the row edited below.
    ASSERT_EQ(rs.Query("SELECT name, value FROM p ORDER BY rowid", db), CSqliteDBRecordSet::SRS_OK);

    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "name");
    list.AddColumn(1, "value", LVCFMT_LEFT, 100, -1, LCX_COL_EDITBOX);
    ASSERT_TRUE(list.SetCellData(&rs));
    dlg.showActive();
    clickCell(list, 1, 1);
    clickCell(list, 1, 1);
    auto* edit = list.viewport()->findChild<CEditItem*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "7.5");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    // The new text is readable from the record set itself, and the neighbouring row keeps its
    // value.
    EXPECT_EQ(rs.cell(1, 1), u"7.5");
    EXPECT_EQ(rs.cell(0, 1), u"100");
    ASSERT_EQ(dlg.edits.size(), 1u);
    EXPECT_TRUE(dlg.edits[0].changed);
    // Detached before the database closes, so the list no longer refers to the record set by then.
    list.DetachCellData();
    db.Close();
}

} // namespace
