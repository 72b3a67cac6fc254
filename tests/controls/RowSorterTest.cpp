/*
 * Checks how a cell text is read as a number and how rows are put in order by one or more keys.
 * RowSorter hands back row indices and leaves the texts where they are, so sortTexts produces an
 * index list and ordered turns it back into texts for comparison. Text keys are expected to follow
 * Hungarian collation, numeric keys the value textToNumber gives.
 */
#include "controls/RowSorter.h"
#include "support/Printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using controls::RowSorter;
using controls::textToNumber;

namespace {

struct NumberCase {
    const char* text;
    double value;
};

// GoogleTest finds this function through the argument's type and names a case by its text instead
// of dumping the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class TextToNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumber, ReadsTheLeadingNumber) {
    const NumberCase c = GetParam();
    EXPECT_DOUBLE_EQ(textToNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// An exponent counts only when digits follow it, so "4e+" is 4. A comma is skipped only between a
// first group of one to three digits and full groups of three: "1,234,56" gives 1234 because the
// last group is short, and "1234,567" stops at 1234 because the first is too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    ::testing::Values(NumberCase{"10", 10}, NumberCase{"9", 9}, NumberCase{"abc", 0}, NumberCase{"12abc", 12},
                      NumberCase{"", 0}, NumberCase{"  -3.5", -3.5}, NumberCase{"+7", 7},
                      NumberCase{".25", 0.25}, NumberCase{"1e3", 1000}, NumberCase{"2.5E-1x", 0.25},
                      NumberCase{"4e", 4}, NumberCase{"4e+", 4}, NumberCase{"-", 0}, NumberCase{".", 0},
                      NumberCase{"12.", 12},
                      // Thousands separators as FormatThousands writes them.
                      NumberCase{"12,500", 12500}, NumberCase{"1,234,567", 1234567},
                      NumberCase{"-1,000", -1000}, NumberCase{"1,234.5", 1234.5},
                      // Anything else stops the number at the comma.
                      NumberCase{"1,5", 1}, NumberCase{"12,5000", 12}, NumberCase{"1234,567", 1234},
                      NumberCase{"1,234,56", 1234}, NumberCase{",500", 0}, NumberCase{"1,,000", 1},
                      // Past the exact integer range the general conversion takes over.
                      NumberCase{"12345678901234567890", 12345678901234567890.0}, NumberCase{"0.1", 0.1},
                      NumberCase{"1e-400", 0}));

TEST(TextToNumber, OverflowGivesInfinity) {
    EXPECT_TRUE(std::isinf(textToNumber(u"1e400")));
    EXPECT_LT(textToNumber(u"-1e400"), 0);
}

std::vector<int> sortTexts(const QStringList& texts, bool numeric, bool descending,
                           bool caseSensitive = true) {
    RowSorter sorter(caseSensitive);
    // The key reads its texts through views into the caller's list, which therefore has to live
    // until order() has returned.
    sorter.addKey(numeric, descending, int(texts.size()), [&](int r) { return QStringView(texts[r]); });
    return sorter.order();
}

QStringList ordered(const QStringList& texts, const std::vector<int>& order) {
    QStringList out;
    for (int r : order)
        out.append(texts[r]);
    return out;
}

TEST(RowSorter, NumericAndTextOrdersDiffer) {
    const QStringList texts{"10", "9", "abc", "12abc", "12,500"};
    // As numbers the texts are 10, 9, 0, 12 and 12500; "abc" has no digits and counts as 0.
    EXPECT_EQ(ordered(texts, sortTexts(texts, true, false)),
              (QStringList{"abc", "9", "10", "12abc", "12,500"}));
    EXPECT_EQ(ordered(texts, sortTexts(texts, false, false)),
              (QStringList{"10", "12,500", "12abc", "9", "abc"}));
    EXPECT_EQ(ordered(texts, sortTexts(texts, true, true)),
              (QStringList{"12,500", "12abc", "10", "9", "abc"}));
}

// The order GNU sort gives these words under hu_HU.UTF-8 (made once with localedef and sort).
const QStringList kHungarianSorted{"cukor", "cz", "csak", "dal", "orr", "Ózd", "ozmózis", "ötös"};

// Hungarian treats "cs" as a letter after "c", so "csak" follows "cz". The accent of "Ózd" does
// not separate it from the o words, while "ö" is a letter of its own and comes after them.
TEST(RowSorter, HungarianOrderMatchesTheSystemCollation) {
    const QStringList shuffled{"ötös", "csak", "Ózd", "dal", "cukor", "ozmózis", "orr", "cz"};
    EXPECT_EQ(ordered(shuffled, sortTexts(shuffled, false, false)), kHungarianSorted);
    EXPECT_EQ(ordered(shuffled, sortTexts(shuffled, false, false, false)), kHungarianSorted);
    QStringList reversed = kHungarianSorted;
    std::reverse(reversed.begin(), reversed.end());
    // A plain reversal is a valid expectation only because no two of these words are equal.
    EXPECT_EQ(ordered(shuffled, sortTexts(shuffled, false, true)), reversed);
}

TEST(RowSorter, CaseSensitiveOrderPutsLowerCaseFirst) {
    // GNU sort under hu_HU.UTF-8 gives a, A, b.
    const QStringList texts{"b", "A", "a"};
    EXPECT_EQ(ordered(texts, sortTexts(texts, false, false)), (QStringList{"a", "A", "b"}));
}

TEST(RowSorter, CaseOnlyTiesFallThroughToTheNextKeyWhenCaseInsensitive) {
    // Rows 0, 1 and 3 differ in case at most, and their second texts are 1, 3 and 2. The key added
    // first decides, and the second is asked only on a tie.
    const QStringList first{"A", "a", "b", "a"};
    const QStringList second{"1", "3", "0", "2"};
    auto run = [&](bool caseSensitive) {
        RowSorter sorter(caseSensitive);
        sorter.addKey(false, false, 4, [&](int r) { return QStringView(first[r]); });
        sorter.addKey(true, false, 4, [&](int r) { return QStringView(second[r]); });
        return sorter.order();
    };
    EXPECT_EQ(run(false), (std::vector<int>{0, 3, 1, 2})); // A/a tie: 1, 2, 3
    EXPECT_EQ(run(true), (std::vector<int>{3, 1, 0, 2}));  // a before A; the a rows by number
}

TEST(RowSorter, EqualRowsKeepTheirOrderInBothDirections) {
    const QStringList keys{"2", "1", "2", "1", "2", "1", "2", "1", "2", "1", "2", "1"};
    EXPECT_EQ(sortTexts(keys, true, false), (std::vector<int>{1, 3, 5, 7, 9, 11, 0, 2, 4, 6, 8, 10}));
    // Descending order must turn the comparison round, not the finished list; otherwise the equal
    // rows would come out as 10, 8, 6 and so on.
    EXPECT_EQ(sortTexts(keys, true, true), (std::vector<int>{0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(sortTexts(keys, false, true), (std::vector<int>{0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}));
}

TEST(RowSorter, NoKeysKeepsTheRowsAsTheyAre) {
    RowSorter sorter(true);
    // The row count reaches the sorter only through addKey. Without a key the result is empty, and
    // a caller has to read that as "leave the rows alone".
    EXPECT_TRUE(sorter.order().empty());
}

} // namespace
