/*
 * Checks how a current filter and a new one are joined, as an SQL-like condition and as a readable
 * text, according to the user's answer. The table of cases runs one fixed new filter, y=2 with
 * text B, against varying current filters and answers. Single tests then cover operator
 * precedence, percent signs and the placeholder filling itself.
 */
#include "controls/CombineFilter.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

using namespace controls;

struct JoinCase {
    // Becomes the gtest name suffix unchanged, so it must be unique and free of spaces.
    const char* name;
    QString current;
    QString currentText;
    int answer;
    QString format;
    QString condition;
    QString text;
    bool changed;
};

class CombineFilterCases : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CombineFilterCases, JoinsAsTheAnswerSays) {
    const JoinCase& c = GetParam();
    const CombinedFilter f = CombineFilter(c.current, c.currentText, QStringLiteral("y=2"),
                                           QStringLiteral("B"), c.answer, c.format);
    EXPECT_EQ(f.condition, c.condition);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.changed, c.changed);
}

// The format shapes the text alone: with OR, kPlain gives "A OR B" and kParen "(A) OR B", while
// the condition has its brackets either way.
const QString kPlain = QString::fromLatin1(kFilterTextFormat);
const QString kParen = QString::fromLatin1(kFilterTextFormatParenthesized);

// An unknown answer such as 7 acts like cancel, but with no current filter the new one is taken
// whatever these cases answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, CombineFilterCases,
    ::testing::Values(
        JoinCase{"And", "x=1", "A", FILTER_AND, kPlain, "(x=1) AND (y=2)", "A AND B", true},
        JoinCase{"Or", "x=1", "A", FILTER_OR, kPlain, "(x=1) OR (y=2)", "A OR B", true},
        JoinCase{"OrParenthesizedText", "x=1", "A", FILTER_OR, kParen, "(x=1) OR (y=2)", "(A) OR B", true},
        JoinCase{"OnlyNew", "x=1", "A", FILTER_ONLY_NEW, kPlain, "y=2", "B", true},
        JoinCase{"Cancel", "x=1", "A", FILTER_CANCEL, kPlain, "x=1", "A", false},
        JoinCase{"UnknownAnswerKeeps", "x=1", "A", 7, kPlain, "x=1", "A", false},
        JoinCase{"NoCurrentTakesNewEvenOnCancel", "", "", FILTER_CANCEL, kPlain, "y=2", "B", true},
        JoinCase{"NoCurrentTakesNewOnAnd", "", "", FILTER_AND, kPlain, "y=2", "B", true}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// AND binds tighter than OR: without the brackets, b=2 would match rows of any year.
TEST(CombineFilter, NewConditionWithTopLevelOrKeepsItsMeaning) {
    const CombinedFilter f =
        CombineFilter(QStringLiteral("year=2001"), QStringLiteral("year 2001"), QStringLiteral("a=1 OR b=2"),
                      QStringLiteral("a or b"), FILTER_AND);
    EXPECT_EQ(f.condition, QStringLiteral("(year=2001) AND (a=1 OR b=2)"));
}

TEST(CombineFilter, PercentSignsInTextsArePlainText) {
    const CombinedFilter f = CombineFilter(QStringLiteral("name LIKE '%1%'"), QStringLiteral("name %1 %s"),
                                           QStringLiteral("x LIKE '2%'"), QStringLiteral("x 2%"), FILTER_OR);
    EXPECT_EQ(f.condition, QStringLiteral("(name LIKE '%1%') OR (x LIKE '2%')"));
    EXPECT_EQ(f.text, QStringLiteral("name %1 %s OR x 2%"));
}

TEST(FormatStrings, FillsPlaceHoldersInOrder) {
    EXPECT_EQ(FormatStrings(QStringLiteral("[%s|%s] 100%%"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("[a|b] 100%"));
    // Placeholders without an argument become empty, which leaves the two separating spaces after
    // "a".
    EXPECT_EQ(FormatStrings(QStringLiteral("%s %s %s"), {QStringLiteral("a")}), QStringLiteral("a  "));
}

} // namespace
