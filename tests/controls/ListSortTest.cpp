/*
 * Checks how a list sorts its rows, by heading clicks and by direct calls, for cells held in an
 * outside table and for items the list holds itself. A sort key is a column number counted from
 * one, negative for descending, and the keys apply in their order in the vector. Sorting changes
 * only which data row each display row shows, so the tests use GetDataRow to get from a display
 * row back to the table. Selection, focus, check states and item data have to follow their rows
 * through each sort.
 */
#include "ListTestSupport.h"

#include <QImage>

using listtest::clickHeading;
using listtest::columnTexts;
using listtest::OwnerDialog;

namespace {

// Owner data: a name column, a numeric column and a third text column.
class SortedList : public ::testing::Test {
protected:
    // Data rows are numbered 0 to 5 in this order, and the tests rely on those numbers. The "n"
    // cells include "12,500" and "12abc" so that numeric and text order differ.
    void SetUp() override {
        list.AddColumn(0, "name", LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
        list.AddColumn(1, "n", LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
        list.AddColumn(2, "kind", LVCFMT_LEFT, 60, -1, LCX_COL_TEXT);
        const char* rows[][3] = {{"dal", "3", "x"},       {"cukor", "10", "y"}, {"ötös", "2", "x"},
                                 {"csak", "12,500", "y"}, {"orr", "9", "x"},    {"cz", "12abc", "y"}};
        for (auto& r : rows)
            cells.appendRow({QString::fromUtf8(r[0]), r[1], r[2]});
        ASSERT_TRUE(list.SetCellData(&cells));
    }

    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    // Destroyed before dlg, since members go in reverse order. That is why the dialog's destructor
    // detaches the cell data from the list.
    StringCellTable cells{3};
};

TEST_F(SortedList, HeadingClicksFollowTheKeyRules) {
    list.m_sortable = 1;
    dlg.showActive();
    struct Step {
        int column;
        bool ctrl;
        std::vector<int> keys;
    };
    // Column 2 gives key 3, and a second click turns it into -3. Ctrl on column 0 appends 1. The
    // plain click on column 0 that follows drops -3 and keeps 1 without reversing it.
    const Step steps[] = {
        {2, false, {3}},   {2, false, {-3}},   {0, true, {-3, 1}},    {0, false, {1}}, // the basic rules
        {1, true, {1, 2}}, {1, true, {1, -2}}, {2, true, {1, -2, 3}}, // Ctrl adds or reverses in place
        {1, false, {2}},                                              // a plain click on another column
    };
    std::vector<int> clicked;
    for (const Step& s : steps) {
        clickHeading(list, s.column, s.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        clicked.push_back(s.column);
        EXPECT_EQ(list.GetSortColumns(), s.keys) << "after clicking column " << s.column;
    }
    // The owner is told of each click, with the column counted from zero and whether or not Ctrl
    // was held.
    EXPECT_EQ(dlg.sortColumns, clicked);
}

TEST_F(SortedList, HeadingClickSortsTheRows) {
    list.m_sortable = 1;
    dlg.showActive();
    clickHeading(list, 1);
    EXPECT_EQ(columnTexts(list, 1), (QStringList{"2", "3", "9", "10", "12abc", "12,500"}));
    clickHeading(list, 1);
    EXPECT_EQ(columnTexts(list, 1), (QStringList{"12,500", "12abc", "10", "9", "3", "2"}));
    clickHeading(list, 0);
    // In Hungarian "cs" is a letter of its own that comes after "c", so "csak" stands behind "cz".
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"cukor", "cz", "csak", "dal", "orr", "ötös"}));
}

// m_sortable is left at its default here, so a click neither sets a key nor reaches the owner, and
// the rows stay in data order.
TEST_F(SortedList, HeadingClickOnAListThatIsNotSortableDoesNothing) {
    dlg.showActive();
    clickHeading(list, 1);
    EXPECT_TRUE(list.GetSortColumns().empty());
    EXPECT_TRUE(dlg.sortColumns.empty());
    EXPECT_EQ(list.GetCellText(0, 0), "dal");
}

TEST_F(SortedList, CellLookupFollowsTheDisplayOrderAfterADescendingSort) {
    // Descending by "n" shows data rows 3, 5, 1, 4, 0, 2, so display row 5 is data row 2, "ötös".
    list.SetSortColumns({-2});
    // Row 0 now shows data row 3 ("csak", 12,500), not data row 0.
    EXPECT_EQ(list.GetDataRow(0), 3);
    EXPECT_EQ(list.GetCellText(0, 0), "csak");
    EXPECT_EQ(list.model()->data(list.model()->index(0, 0)).toString(), "csak");
    EXPECT_EQ(list.GetCellText(5, 0), "ötös");
}

TEST_F(SortedList, NumericAndTextColumnsSortDifferently) {
    list.SetSortColumns({2});
    EXPECT_EQ(columnTexts(list, 1), (QStringList{"2", "3", "9", "10", "12abc", "12,500"}));
    // The same cells as text.
    list.RemoveColumn(1);
    // The cells stay in the table and only the column type changes. Adding a column drops the sort
    // keys, so they have to be set again before the order can be compared.
    list.AddColumn(1, "n", LVCFMT_RIGHT, 60, -1, LCX_COL_TEXT);
    list.SetSortColumns({2});
    EXPECT_EQ(columnTexts(list, 1), (QStringList{"10", "12,500", "12abc", "2", "3", "9"}));
}

TEST_F(SortedList, SelectedDataRowsStaySelectedAcrossSorts) {
    // Nothing is sorted yet, so display rows 2 and 5 are also data rows 2 and 5.
    list.SetItemSelected(2, true);
    list.SetItemSelected(5, true);
    list.selectionModel()->setCurrentIndex(list.model()->index(5, 0), QItemSelectionModel::NoUpdate);
    list.SetSortColumns({1});
    std::vector<int> dataRows;
    for (int row : list.GetSelectedRows())
        dataRows.push_back(list.GetDataRow(row));
    // The selected rows come in display order. By name the data rows stand as 1, 5, 3, 0, 4, 2, so
    // the loop collects 5 and then 2; sorting makes the comparison independent of that.
    std::sort(dataRows.begin(), dataRows.end());
    EXPECT_EQ(dataRows, (std::vector<int>{2, 5}));
    EXPECT_EQ(list.GetSelectedCount(), 2);
    EXPECT_EQ(list.GetDataRow(list.currentIndex().row()), 5);
    list.SetSortColumns({-2});
    dataRows.clear();
    for (int row : list.GetSelectedRows())
        dataRows.push_back(list.GetDataRow(row));
    std::sort(dataRows.begin(), dataRows.end());
    EXPECT_EQ(dataRows, (std::vector<int>{2, 5}));
}

TEST_F(SortedList, RowsAlreadyInOrderOnlyWhenTheStableSortWouldKeepThem) {
    list.SetSortColumns({1});
    EXPECT_TRUE(list.RowsInSortOrder());
    // A cell changed in place in a key column breaks the order until the next sort.
    cells.setCell(list.GetDataRow(0), 0, QStringLiteral("zz"));
    EXPECT_FALSE(list.RowsInSortOrder());
    list.SortRows();
    EXPECT_TRUE(list.RowsInSortOrder());
    EXPECT_EQ(columnTexts(list, 0).last(), QStringLiteral("zz"));
    list.SetSortColumns({3, -1});
    EXPECT_TRUE(list.RowsInSortOrder());
    EXPECT_EQ(columnTexts(list, 2), (QStringList{"x", "x", "x", "y", "y", "y"}));
    // Ties stand in data order: the same key on every row leaves the rows in data order.
    for (int r = 0; r < cells.rowCount(); ++r)
        cells.setCell(r, 2, QStringLiteral("same"));
    list.SetSortColumns({3});
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_EQ(list.GetDataRow(row), row);
    list.SetSortColumns({-2});
    list.SetItemSelected(1, true);
    // Display row 1 is data row 5, "12abc", in descending order of "n". The change below is in
    // column 2, which is not a key.
    const int selectedData = list.GetDataRow(1);
    // A change outside the key columns: nothing moves and the selection stays on its row.
    cells.setCell(selectedData, 2, QStringLiteral("other"));
    ASSERT_TRUE(list.RowsInSortOrder());
    list.SetSortColumns({-2});
    EXPECT_EQ(list.GetDataRow(1), selectedData);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1}));
}

// An empty key vector is ignored: it neither clears the keys nor puts the rows back in data order.
TEST_F(SortedList, SortColumnsWithNoKeysChangesNothing) {
    list.SetSortColumns({-1});
    const QStringList before = columnTexts(list, 0);
    list.SetSortColumns({});
    EXPECT_EQ(list.GetSortColumns(), (std::vector<int>{-1}));
    EXPECT_EQ(columnTexts(list, 0), before);
    EXPECT_EQ(list.GetSortMark(0), 0);
}

TEST_F(SortedList, TiesFallThroughToTheNextKey) {
    // The three "x" rows come first, ordered by "n" descending as 9, 3, 2; then the "y" rows as
    // 12,500, 12abc, 10.
    list.SetSortColumns({3, -2});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"orr", "dal", "ötös", "csak", "cz", "cukor"}));
}

// GetSortMark gives the position of a column's key counted from zero, or -1 when the column is no
// key. That position also picks the image, so there is one image for each key.
TEST_F(SortedList, HeadingMarksShowEveryKey) {
    list.SetSortColumns({1, -2, 3});
    EXPECT_EQ(list.GetSortMark(0), 0);
    EXPECT_EQ(list.GetSortMark(1), 1);
    EXPECT_EQ(list.GetSortMark(2), 2);
    const std::vector<QPixmap>& images = list.GetSortMarkImages();
    ASSERT_EQ(images.size(), 3u);
    const QImage first = images[0].toImage();
    const QImage second = images[1].toImage();
    const QImage third = images[2].toImage();
    EXPECT_EQ(first.size(), QSize(23, 16));
    // A large upward triangle for the first key.
    EXPECT_GT(first.pixelColor(8, 9).alpha(), 0);
    EXPECT_EQ(first.pixelColor(8, 13).alpha(), 0);
    EXPECT_EQ(first.pixelColor(20, 8).alpha(), 0);
    // Small triangles (downward for the descending key) with the ordinals 2 and 3.
    EXPECT_GT(second.pixelColor(3, 7).alpha(), 0);
    EXPECT_EQ(second.pixelColor(3, 11).alpha(), 0);
    EXPECT_GT(third.pixelColor(3, 9).alpha(), 0);
    EXPECT_EQ(third.pixelColor(3, 5).alpha(), 0);
    // Compares only x 7 to 22, the part beside the small triangles, so the difference has to come
    // from the ordinals.
    EXPECT_NE(second.copy(7, 0, 16, 16), third.copy(7, 0, 16, 16));

    // The same column twice: the later key's mark.
    list.SetSortColumns({1, 1});
    EXPECT_EQ(list.GetSortMark(0), 1);
    EXPECT_EQ(list.GetSortMark(1), -1);
}

// m_keepSorted is not set here, so the change drops the keys, the heading marks and their images
// together.
TEST_F(SortedList, ADataChangeDropsTheKeysUnlessKeptSorted) {
    list.SetSortColumns({2});
    // Adding a column is a data change.
    list.AddColumn(3, "extra");
    EXPECT_TRUE(list.GetSortColumns().empty());
    EXPECT_EQ(list.GetSortMark(1), -1);
    EXPECT_TRUE(list.GetSortMarkImages().empty());
}

TEST_F(SortedList, AttachingKeepsTheKeysAndReapplySortSortsWhenKeptSorted) {
    list.SetSortColumns({2});
    StringCellTable refill(3);
    refill.appendRow({"b", "5", ""});
    refill.appendRow({"a", "1", ""});
    // Attaching another table keeps the keys but shows its rows in data order, so "b" stays above
    // "a" although 5 is greater than 1.
    list.SetCellData(&refill);
    EXPECT_EQ(list.GetSortColumns(), (std::vector<int>{2}));
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"b", "a"}));
    list.ReapplySort();
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"b", "a"})); // not kept sorted
    list.m_keepSorted = 1;
    // ReapplySort acts only while m_keepSorted is set; the same call above left the rows alone.
    list.ReapplySort();
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"a", "b"}));
}

TEST(ListSort, HungarianWordsSortAsTheSystemCollationDoes) {
    // The order GNU sort gives under hu_HU.UTF-8 (made once with localedef and sort).
    const QStringList expected{"cukor", "cz", "csak", "dal", "orr", "Ózd", "ozmózis", "ötös"};
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "word");
    for (const char* w : {"ozmózis", "ötös", "csak", "Ózd", "dal", "cukor", "orr", "cz"})
        list.InsertItem(list.GetItemCount(), QString::fromUtf8(w));
    list.SetSortColumns({1});
    EXPECT_EQ(columnTexts(list, 0), expected);
    // Clearing m_collate does not change the order of these words, so the descending sort has to
    // give the exact reverse.
    list.m_collate = false;
    list.SetSortColumns({-1});
    QStringList reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(columnTexts(list, 0), reversed);
}

TEST(ListSort, CaseOnlyTiesFallThroughOnlyWhenCollateIsClear) {
    OwnerDialog dlg;
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "t");
    list.AddColumn(1, "n", LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
    StringCellTable cells(2);
    cells.appendRow({"b", "0"});
    cells.appendRow({"A", "2"});
    cells.appendRow({"a", "1"});
    list.SetCellData(&cells);
    list.SetSortColumns({1, 2});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"a", "A", "b"}));
    // Now "A" and "a" tie on the first key and the second decides: descending puts "A" with 2
    // before "a" with 1, and ascending turns them round.
    list.m_collate = false;
    list.SetSortColumns({1, -2});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"A", "a", "b"}));
    list.SetSortColumns({1, 2});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"a", "A", "b"}));
}

TEST(ListSort, OwnItemsSortWithTheirCheckStatesAndItemData) {
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "name");
    list.AddColumn(1, "n", LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    list.EnableCheckBoxes();
    const char* names[] = {"dal", "cukor", "ötös", "csak"};
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, QString::fromUtf8(names[i]));
        list.SetItemText(i, 1, QString::number(10 - i));
        // The item data records the insertion order, 100 for "dal" to 103 for "csak", so a moved
        // row can be recognised.
        list.SetItemData(i, 100 + i);
    }
    list.SetCheck(0, true);        // dal
    list.SetCheck(2, true);        // ötös
    list.SetItemSelected(1, true); // cukor
    // Sorting by name shows the inserted rows 1, 3, 0, 2. The ticks of "dal" and "ötös" therefore
    // move to rows 2 and 3, and the selected "cukor" moves to row 0.
    list.SetSortColumns({1});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"cukor", "csak", "dal", "ötös"}));
    const std::vector<bool> checks{list.GetCheck(0), list.GetCheck(1), list.GetCheck(2), list.GetCheck(3)};
    EXPECT_EQ(checks, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(list.GetItemData(0), 101);
    EXPECT_EQ(list.GetItemData(3), 102);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{0}));
    // The row map tells where each row was first inserted.
    EXPECT_EQ(list.GetDataRow(2), 0);
    // The numbers were given as 10, 9, 8, 7, so descending by "n" restores the insertion order.
    list.SetSortColumns({-2});
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"dal", "cukor", "ötös", "csak"}));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1}));
}

TEST(ListSort, InsertingAnItemResortsAKeptSortedList) {
    OwnerDialog dlg(CListCtrlEx::Mode::OwnItems);
    CListCtrlEx& list = *dlg.list;
    list.AddColumn(0, "name");
    list.m_keepSorted = 1;
    list.m_autoResort = 1;
    list.InsertItem(0, "dal");
    list.InsertItem(1, "cukor");
    list.SetSortColumns({1});
    // The item is inserted at index 0 but ends up last, because the list sorts again by its key.
    // The keys survive this change, unlike in a list that is not kept sorted.
    list.InsertItem(0, "orr");
    EXPECT_EQ(columnTexts(list, 0), (QStringList{"cukor", "dal", "orr"}));
    EXPECT_EQ(list.GetSortColumns(), (std::vector<int>{1}));
}

} // namespace
