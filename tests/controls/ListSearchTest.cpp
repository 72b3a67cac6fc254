/*
 * Checks that a prefix search in a list selects and focuses the first row whose cell starts with
 * the text, scrolls to it, and drops whatever was selected before. Each test builds a shown list
 * over a table of names and codes, calls the search or the unselect function, and then reads back
 * the selection, the current row and the row at the top of the view. The list has to be on screen
 * first, because the scrolling checks depend on its real size.
 */
#include "controls/ListSearch.h"
#include "controls/ListCtrlEx.h"

#include "db/CellTable.h"
#include "support/Printers.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using controls::SearchListByPrefix;
using controls::UnselectAllRows;

// A shown owner-data list of two columns: names in column 0, codes in column 1.
class SearchList {
public:
    explicit SearchList(const std::vector<std::pair<QString, QString>>& rows) : cells(2) {
        for (const auto& [name, code] : rows)
            cells.appendRow({name, code});
        list.AddColumn(0, QStringLiteral("name"), LVCFMT_LEFT, 120);
        list.AddColumn(1, QStringLiteral("code"), LVCFMT_LEFT, 80);
        list.SetCellData(&cells);
        list.resize(260, 200);
        list.show();
        // The scroll positions are only meaningful once the window is laid out. A constructor
        // cannot use ASSERT_TRUE, which returns from the function, so EXPECT_TRUE is used.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // Gives -1 when no row has the focus, the same value that SearchCase uses for "none".
    int currentRow() const { return list.currentIndex().isValid() ? list.currentIndex().row() : -1; }
    int topRow() const { return list.rowAt(0); }

    // Must stay above list: members are destroyed in reverse order, so the list goes before the
    // table it points to.
    StringCellTable cells;
    CListCtrlEx list;
};

// "abc" and "Abd" differ in case, "B-1" is a prefix of "B-10", and the last name is empty. In the
// codes, "12" is also a prefix of "125".
std::vector<std::pair<QString, QString>> lines() {
    return {{"abc", "7"}, {"Abd", "12"}, {"Abx", "125"}, {"B-1", "3"}, {"B-10", "30"}, {"", "x"}};
}

struct SearchCase {
    const char* text;
    int column;
    int found; // -1: none
};

class PrefixSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PrefixSearch, SelectsAndFocusesTheFirstMatchingRowOnly) {
    const SearchCase& c = GetParam();
    SearchList s(lines());
    // Rows selected beforehand must be gone after the search, even when nothing matches.
    s.list.SetItemSelected(4, true);
    s.list.SetItemSelected(5, true);

    SearchListByPrefix(QString::fromUtf8(c.text), c.column, s.list);

    const std::vector<int> expected = c.found >= 0 ? std::vector<int>{c.found} : std::vector<int>{};
    EXPECT_EQ(s.list.GetSelectedRows(), expected);
    EXPECT_EQ(s.currentRow(), c.found);
    // The rows and their order stay as they were.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(s.list.GetCellText(r, 0), lines()[size_t(r)].first);
}

INSTANTIATE_TEST_SUITE_P(Texts, PrefixSearch,
                         ::testing::Values(SearchCase{"", 0, 0},          // empty text: the first row
                                           SearchCase{"Ab", 0, 1},        // case-sensitive: "abc" is passed
                                           SearchCase{"ab", 0, 0},        //
                                           SearchCase{"Abx", 0, 2},       // whole cell
                                           SearchCase{"B-1", 0, 3},       // the first of two
                                           SearchCase{"B-10", 0, 4},      //
                                           SearchCase{"abcd", 0, -1},     // longer than the cell
                                           SearchCase{"B-100000", 0, -1}, // longer than every cell
                                           SearchCase{"AB", 0, -1},       //
                                           SearchCase{"12", 1, 1},        // another column
                                           SearchCase{"3", 1, 3}));

TEST(ListSearch, FoundRowComesToTheTopWhenTheListScrollsDown) {
    std::vector<std::pair<QString, QString>> rows;
    // Names are padded to three digits, L000 to L299, so the number in a name is its row. "L02"
    // below therefore matches L020 to L029, and row 20 is the first.
    for (int i = 0; i < 300; ++i)
        rows.emplace_back(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i));
    SearchList s(rows);
    ASSERT_EQ(s.topRow(), 0);

    SearchListByPrefix(QStringLiteral("L150"), 0, s.list);
    EXPECT_EQ(s.currentRow(), 150);
    EXPECT_EQ(s.topRow(), 150);

    // Back up the list: the found row is shown again.
    SearchListByPrefix(QStringLiteral("L02"), 0, s.list);
    EXPECT_EQ(s.currentRow(), 20);
    EXPECT_EQ(s.topRow(), 20);

    // Near the end the last row stays at the bottom.
    SearchListByPrefix(QStringLiteral("L299"), 0, s.list);
    EXPECT_EQ(s.currentRow(), 299);
    // No rows follow row 299 to fill the view, so it cannot reach the top; the top row is
    // somewhere between 250 and 299.
    EXPECT_GT(s.topRow(), 250);
    EXPECT_LT(s.topRow(), 299);
}

TEST(ListSearch, UnselectAllRowsClearsSelectionAndFocus) {
    SearchList s(lines());
    s.list.SetItemSelected(1, true);
    s.list.SetItemSelected(3, true);
    // NoUpdate moves only the focus and leaves rows 1 and 3 selected, so the test starts with both
    // a selection and a current row to clear.
    s.list.selectionModel()->setCurrentIndex(s.list.model()->index(3, 0), QItemSelectionModel::NoUpdate);
    UnselectAllRows(s.list);
    EXPECT_TRUE(s.list.GetSelectedRows().empty());
    EXPECT_EQ(s.currentRow(), -1);
}

TEST(ListSearch, EmptyListSelectsNothing) {
    SearchList s({});
    // Empty text matches the first row of a filled list; here there is no row to match.
    SearchListByPrefix(QString(), 0, s.list);
    EXPECT_TRUE(s.list.GetSelectedRows().empty());
    EXPECT_EQ(s.currentRow(), -1);
}

} // namespace
