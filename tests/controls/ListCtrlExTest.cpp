#include "ListTestSupport.h"

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "support/TempDir.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QItemSelectionModel>
#include <QToolTip>

#include <algorithm>
#include <vector>

using listtest::clickHeading;
using listtest::columnTexts;
using listtest::header;
using listtest::OwnerDialog;

namespace {

void addColumns(CListCtrlEx& list, int count, unsigned flags = LCX_COL_TEXT) {
    for (int c = 0; c < count; ++c)
        ASSERT_EQ(list.AddColumn(c, QStringLiteral("c%1").arg(c), LVCFMT_LEFT, 80, -1, flags), c);
}

TEST(ListCtrlEx, TwentyThreeCellsInFiveColumnsShowFourRows) {
    OwnerDialog dlg;
    addColumns(*dlg.list, 5);
    // One run of 23 cells: the list lays them out five to a row and never shows the last three.
    StringCellTable cells(1);
    for (int i = 0; i < 23; ++i)
        cells.appendRow({QStringLiteral("v%1").arg(i)});
    ASSERT_TRUE(dlg.list->SetCellData(&cells));
    EXPECT_EQ(dlg.list->GetItemCount(), 4);
    EXPECT_EQ(dlg.list->model()->rowCount(), 4);
    EXPECT_EQ(dlg.list->GetCellText(0, 0), "v0");
    EXPECT_EQ(dlg.list->GetCellText(1, 2), "v7");
    EXPECT_EQ(dlg.list->GetCellText(3, 4), "v19");
    EXPECT_EQ(dlg.list->model()->data(dlg.list->model()->index(2, 1)).toString(), "v11");
    EXPECT_EQ(dlg.list->GetCellText(4, 0), "");
    dlg.list->DetachCellData();
    EXPECT_EQ(dlg.list->GetItemCount(), 0);
    EXPECT_EQ(dlg.list->GetCellData(), nullptr);
}

TEST(ListCtrlEx, ShowsTheAttachedCellsWithoutCopying) {
    OwnerDialog dlg;
    addColumns(*dlg.list, 2);
    StringCellTable cells(2);
    cells.appendRow({"a", "1"});
    cells.appendRow({"b", "2"});
    ASSERT_TRUE(dlg.list->SetCellData(&cells));
    // A change in the owner's cells shows at once: the list keeps no texts of its own.
    cells.setCell(1, 0, QStringLiteral("changed"));
    EXPECT_EQ(dlg.list->GetCellText(1, 0), "changed");
    EXPECT_EQ(dlg.list->GetCellData(), &cells);
}

TEST(ListCtrlEx, ShowsARecordSetFromADatabaseFile) {
    support::TempDir dir;
    CSqliteDB db;
    ASSERT_TRUE(db.m_libraryLoaded);
    ASSERT_EQ(db.Open(dir.file("list.db"), QString()), 0) << db.m_errorText.toStdString();
    ASSERT_EQ(db.Execute("CREATE TABLE t(name TEXT, n INTEGER);"
                         "INSERT INTO t VALUES('dal',3);INSERT INTO t VALUES('cukor',10);"
                         "INSERT INTO t VALUES('ötös',2);"),
              0);
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query("SELECT rowid, name, n FROM t ORDER BY rowid", db), CSqliteDBRecordSet::SRS_OK);

    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "rowid", LVCFMT_LEFT, 40, -1, LCX_COL_HIDDEN | LCX_COL_NUMERIC);
    list.AddColumn(1, "name", LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    list.AddColumn(2, "n", LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    ASSERT_TRUE(list.SetCellData(&rs));
    list.SetSortColumns({3});
    EXPECT_EQ(columnTexts(list, 1), (QStringList{"ötös", "dal", "cukor"}));
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"3", "1", "2"}));
    db.Close();
}

TEST(ListCtrlEx, OwnerDataAndOwnItemsRefuseEachOthersCalls) {
    OwnerDialog ownerData;
    addColumns(*ownerData.list, 1);
    ownerData.list->EnableCheckBoxes();
    EXPECT_FALSE(ownerData.list->IsCheckBoxMode());
    EXPECT_FALSE(header(*ownerData.list).checkBoxShown());
    EXPECT_EQ(ownerData.list->InsertItem(0, "x"), -1);

    OwnerDialog ownItems(CListCtrlEx::Mode::OwnItems);
    addColumns(*ownItems.list, 1);
    StringCellTable cells(1);
    cells.appendRow({"a"});
    EXPECT_FALSE(ownItems.list->SetCellData(&cells));
    EXPECT_EQ(ownItems.list->GetItemCount(), 0);
}

TEST(ListCtrlEx, HiddenColumnStandsFirstWithNoWidthAndNothingPassesIt) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 3);
    ASSERT_EQ(list.AddColumn(3, "rowid", LVCFMT_LEFT, 40, -1, LCX_COL_HIDDEN), 3);
    QHeaderView& h = header(list);
    EXPECT_EQ(h.visualIndex(3), 0);
    EXPECT_EQ(h.sectionSize(3), 0);
    EXPECT_EQ(h.visualIndex(0), 1);
    EXPECT_EQ(list.GetColumnFlags(3), unsigned(LCX_COL_HIDDEN));

    // A column dragged to the very front lands right after the hidden one.
    list.SetHeaderDragDrop(true);
    h.moveSection(h.visualIndex(2), 0);
    EXPECT_EQ(h.visualIndex(3), 0);
    EXPECT_EQ(h.visualIndex(2), 1);
    EXPECT_EQ(h.visualIndex(0), 2);
    EXPECT_EQ(h.visualIndex(1), 3);
    // Moves behind the hidden column stay as they are.
    h.moveSection(h.visualIndex(0), 3);
    EXPECT_EQ(h.visualIndex(0), 3);
    EXPECT_EQ(h.visualIndex(3), 0);
}

TEST(ListCtrlEx, ColumnCallsReportRefusals) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    EXPECT_EQ(list.AddColumn(-1, "x"), -1);
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.AddColumn(7, "a", LVCFMT_LEFT, 50, -1, LCX_COL_NUMERIC), 0); // past the end appends
    ListColumn column;
    column.heading = "b";
    EXPECT_EQ(list.AddColumnFromStruct(0, column, LCX_COL_EDITBOX), 0);
    EXPECT_EQ(list.GetColumnFlags(0), unsigned(LCX_COL_EDITBOX));
    EXPECT_EQ(list.GetColumnFlags(1), unsigned(LCX_COL_NUMERIC));
    EXPECT_FALSE(list.RemoveColumn(2));
    EXPECT_TRUE(list.RemoveColumn(0));
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetColumnFlags(0), unsigned(LCX_COL_NUMERIC));
}

TEST(ListCtrlEx, OwnItemsInsertSetAndDelete) {
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 2);
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(9, "c"), 2);
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    EXPECT_TRUE(list.SetItemText(1, 1, "b1"));
    EXPECT_TRUE(list.SetItemData(1, 42));
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list.GetItemText(1, 1), "b1");
    EXPECT_EQ(list.GetItemData(1), 42);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"b", "c"}));
    EXPECT_EQ(list.GetItemData(0), 42);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

// The pickers move many rows at once: the list, its selection, its current row and its columns end as
// deleting and inserting the rows one at a time left them.
TEST(ListCtrlEx, RowsTakenAndInsertedAtOnceEndAsOneAtATime) {
    struct Case {
        std::vector<int> taken;
        std::vector<int> selectedKept;
        int current;
    };
    const std::vector<Case> cases = {
        {{2, 3, 5}, {0, 7}, 3},
        {{0, 1}, {4}, 0},
        {{6, 7}, {}, 7},
        {{1, 4, 6}, {2, 3}, 2},
        {{0, 1, 2, 3, 4, 5, 6, 7}, {}, 5},
        {{}, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taken));
        OwnerDialog atOnce(CListCtrlEx::Mode::OwnItems);
        OwnerDialog oneByOne(CListCtrlEx::Mode::OwnItems);
        for (OwnerDialog* dialog : {&atOnce, &oneByOne}) {
            CListCtrlEx& list = *dialog->list;
            addColumns(list, 2);
            list.setColumnWidth(0, 123);
            for (int r = 0; r < 8; ++r)
                list.SetItemText(list.InsertItem(r, QStringLiteral("r%1").arg(r)), 1, QString::number(r));
            for (const int r : c.taken)
                list.SetItemSelected(r, true);
            for (const int r : c.selectedKept)
                list.SetItemSelected(r, true);
            list.selectionModel()->setCurrentIndex(list.model()->index(c.current, 1),
                                                   QItemSelectionModel::NoUpdate);
        }
        CListCtrlEx& a = *atOnce.list;
        CListCtrlEx& b = *oneByOne.list;
        const std::vector<QStringList> taken = a.TakeRows(c.taken);
        std::vector<QStringList> deleted;
        for (auto r = c.taken.rbegin(); r != c.taken.rend(); ++r) {
            deleted.insert(deleted.begin(), {b.GetCellText(*r, 0), b.GetCellText(*r, 1)});
            b.DeleteItem(*r);
        }
        EXPECT_EQ(taken, deleted);
        EXPECT_EQ(columnTexts(a, 0), columnTexts(b, 0));
        EXPECT_EQ(a.GetSelectedRows(), b.GetSelectedRows());
        EXPECT_EQ(a.currentIndex(), a.model()->index(b.currentIndex().row(), b.currentIndex().column()));
        EXPECT_EQ(a.columnWidth(0), 123);
        // Put in again at row 1 (row 0 of an empty list), the selection shifting below them.
        const int at = std::min(1, a.GetItemCount());
        EXPECT_EQ(a.InsertRows(1, taken), at);
        for (std::size_t k = 0; k < deleted.size(); ++k)
            b.SetItemText(b.InsertItem(at + int(k), deleted[k][0]), 1, deleted[k][1]);
        EXPECT_EQ(columnTexts(a, 0), columnTexts(b, 0));
        EXPECT_EQ(columnTexts(a, 1), columnTexts(b, 1));
        EXPECT_EQ(a.GetSelectedRows(), b.GetSelectedRows());
        EXPECT_EQ(a.currentIndex().row(), b.currentIndex().row());
    }
}

TEST(ListCtrlEx, SortedStyleInsertsInHungarianOrder) {
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 1);
    list.SetSortAscendingStyle(true);
    for (const char* word : {"ötös", "dal", "Csak", "cz", "orr", "Ózd", "cukor"})
        list.InsertItem(0, QString::fromUtf8(word));
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"cukor", "cz", "Csak", "dal", "orr", "Ózd", "ötös"}));
    EXPECT_EQ(list.InsertItem(0, "zebra"), 7);
}

TEST(ListCtrlEx, HeaderCheckBoxTicksAllAndFollowsTheRows) {
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 2);
    list.m_sortable = 1;
    list.EnableCheckBoxes();
    ASSERT_TRUE(list.IsCheckBoxMode());
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, QStringLiteral("r%1").arg(i));
    list.SetCheck(1, true);
    dlg.showActive();
    EXPECT_FALSE(list.IsHeaderChecked());
    EXPECT_EQ(header(list).sectionResizeMode(0), QHeaderView::Fixed);

    auto clickBox = [&] {
        const QRect box = header(list).checkBoxRect();
        ASSERT_TRUE(box.isValid());
        QTest::mouseClick(header(list).viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
    };
    // Partly ticked: the box ticks every row.
    clickBox();
    EXPECT_TRUE(list.IsHeaderChecked());
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(list.GetCheck(r)) << r;
    // The box is no heading click: nothing sorts.
    EXPECT_TRUE(dlg.sortColumns.empty());
    EXPECT_TRUE(list.GetSortColumns().empty());

    // Unticking one row clears the box; ticking it again ticks the box.
    list.SetCheck(2, false);
    EXPECT_FALSE(list.IsHeaderChecked());
    list.SetCheck(2, true);
    EXPECT_TRUE(list.IsHeaderChecked());

    // A ticked box clears every row.
    clickBox();
    EXPECT_FALSE(list.IsHeaderChecked());
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(list.GetCheck(r)) << r;

    // Clicking a row's own box (through the model, as the view does) is a state change like any other.
    list.SetCheck(0, true);
    list.SetCheck(1, true);
    EXPECT_FALSE(list.IsHeaderChecked());
    EXPECT_TRUE(list.model()->setData(list.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(list.IsHeaderChecked());

    // A new unticked row clears the box; with every row gone the box stays ticked.
    list.InsertItem(3, "new");
    EXPECT_FALSE(list.IsHeaderChecked());
    list.DeleteAllItems();
    EXPECT_TRUE(list.IsHeaderChecked());
}

TEST(ListCtrlEx, DeleteKeyCallsTheOwnerOnlyWhenEnabled) {
    OwnerDialog dlg;
    addColumns(*dlg.list, 1);
    dlg.showActive();
    QTest::keyClick(dlg.list, Qt::Key_Delete);
    EXPECT_EQ(dlg.deleteKeys, 0);
    dlg.list->m_deleteKeyEnabled = 1;
    QTest::keyClick(dlg.list, Qt::Key_Delete);
    EXPECT_EQ(dlg.deleteKeys, 1);
}

TEST(ListCtrlEx, ContextMenuRequestGoesToTheOwner) {
    OwnerDialog dlg;
    addColumns(*dlg.list, 1);
    dlg.showActive();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(105, 205));
    QApplication::sendEvent(dlg.list->viewport(), &event);
    ASSERT_EQ(dlg.menus.size(), 1u);
    EXPECT_EQ(dlg.menus[0], QPoint(105, 205));
}

QColor pixelOfCell(CListCtrlEx& list, int row, int column) {
    QRect rect;
    EXPECT_TRUE(list.GetCellRect(row, column, rect));
    const QImage image = list.viewport()->grab().toImage();
    // Near the cell's right edge: background, not text.
    return image.pixelColor(rect.right() - 3, rect.top() + 2);
}

TEST(ListCtrlEx, CellsTakeTheOwnersColoursAndTheRowAnswerWins) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 3);
    StringCellTable cells(3);
    for (int r = 0; r < 4; ++r)
        cells.appendRow({"x", "y", "z"});
    list.SetCellData(&cells);
    dlg.showActive();

    // An owner that answers nothing gets white cells with black text.
    CellColors plain = list.GetCellColors(0, 0);
    EXPECT_EQ(plain.background, 0xFFFFFFu);
    EXPECT_EQ(plain.text, 0u);
    EXPECT_EQ(pixelOfCell(list, 0, 0), QColor(255, 255, 255));

    // The marked column, and a row colour that overrides it.
    dlg.marked.remember(1);
    dlg.rowColors = [](int row, CellColors& colors) {
        if (row == 2) colors.background = platform::Rgb(0, 0, 255);
    };
    const CellColors marked = list.GetCellColors(0, 1);
    EXPECT_EQ(marked.background, platform::Rgb(250, 250, 250));
    EXPECT_EQ(marked.text, platform::Rgb(250, 0, 0));
    const CellColors rowWins = list.GetCellColors(2, 1);
    EXPECT_EQ(rowWins.background, 0xFF0000u); // 0x00BBGGRR: blue
    EXPECT_EQ(rowWins.text, platform::Rgb(250, 0, 0));
    list.viewport()->update();
    EXPECT_EQ(pixelOfCell(list, 0, 1), QColor(250, 250, 250));
    EXPECT_EQ(pixelOfCell(list, 2, 1), QColor(0, 0, 255));

    // A selected row of a list without the focus is grey, with the owner's text colour.
    list.SetItemSelected(3, true);
    dlg.other->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(list.hasFocus());
    const CellColors inactive = list.GetCellColors(3, 1);
    EXPECT_EQ(inactive.background, platform::Rgb(180, 180, 180));
    EXPECT_EQ(inactive.text, platform::Rgb(250, 0, 0));
    EXPECT_EQ(pixelOfCell(list, 3, 1), QColor(180, 180, 180));
    list.SetShowSelAlways(false);
    EXPECT_EQ(list.GetCellColors(3, 1).background, platform::Rgb(250, 250, 250));
}

// The tooltip a pause of the pointer over a cell shows; empty when the cell shows none.
QString toolTipAt(CListCtrlEx& list, int row, int column) {
    const QPoint pos = list.visualRect(list.model()->index(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list.viewport(), &event);
    if (!event.isAccepted()) return QString();
    return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("(accepted, none shown)");
}

TEST(ListCtrlEx, ACellThatIsCutOrHasMoreLinesShowsItsWholeTextAsTooltip) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 3);
    const QString lines = QStringLiteral("first line\n/some/folder/second line");
    const QString longText = QStringLiteral("a text far too long for a column eighty pixels wide");
    StringCellTable cells(3);
    cells.appendRow({QStringLiteral("short"), lines, longText});
    cells.appendRow({QStringLiteral("<b>x</b>\ny"), QString(), QStringLiteral("z")});
    ASSERT_TRUE(list.SetCellData(&cells));
    dlg.show();
    QApplication::processEvents();
    const QAbstractItemModel& model = *list.model();
    // A row is one line high: the cell shows the first line, and the whole text is its tooltip.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("first line"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ToolTipRole).toString(), lines);
    EXPECT_EQ(list.GetCellText(0, 1), lines);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_EQ(toolTipAt(list, 0, 1), lines);
    // A text the column cuts shows whole in the tooltip; one that fits shows none.
    EXPECT_EQ(toolTipAt(list, 0, 2), longText);
    EXPECT_EQ(toolTipAt(list, 0, 0), QString());
    EXPECT_EQ(toolTipAt(list, 1, 1), QString());
    // Text that looks like markup is shown as it reads.
    EXPECT_EQ(toolTipAt(list, 1, 0),
              QStringLiteral("<p style='white-space:pre'>&lt;b&gt;x&lt;/b&gt;<br>y</p>"));
    // Widened until the text fits, the column shows no tooltip.
    list.setColumnWidth(2, list.fontMetrics().horizontalAdvance(longText) + 60);
    QApplication::processEvents();
    EXPECT_EQ(toolTipAt(list, 0, 2), QString());
    QToolTip::hideText();
}

TEST(ListCtrlEx, SelectionByRowAndRefillKeepsPositions) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 1);
    StringCellTable cells(1);
    for (int r = 0; r < 6; ++r)
        cells.appendRow({QString::number(r)});
    list.SetCellData(&cells);
    EXPECT_TRUE(list.SetItemSelected(1, true));
    EXPECT_TRUE(list.SetItemSelected(4, true));
    EXPECT_FALSE(list.SetItemSelected(6, true));
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1, 4}));
    // A refill with fewer rows keeps what still exists.
    StringCellTable fewer(1);
    for (int r = 0; r < 3; ++r)
        fewer.appendRow({QString::number(r)});
    list.SetCellData(&fewer);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_TRUE(list.IsItemSelected(1));
    EXPECT_FALSE(list.IsItemSelected(0));
}

// The heading shows no selection: whatever rows the list has selected, the heading's own selection stays
// empty, so that painting it never asks about every row of a long list.
TEST(ListCtrlEx, TheHeadingKeepsNoSelectionWhateverRowsAreSelected) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    addColumns(list, 3);
    StringCellTable cells(3);
    for (int r = 0; r < 6; ++r)
        cells.appendRow({QString::number(r), QStringLiteral("a"), QStringLiteral("b")});
    list.SetCellData(&cells);
    list.selectAll();
    EXPECT_EQ(list.GetSelectedCount(), 6);
    EXPECT_NE(header(list).selectionModel(), list.selectionModel());
    EXPECT_FALSE(header(list).selectionModel()->hasSelection());
    EXPECT_FALSE(header(list).grab().isNull());
    EXPECT_EQ(list.GetSelectedCount(), 6);
}

} // namespace
