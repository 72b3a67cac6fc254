// Row splitting, field conversions and row iteration of CDP-coordinate files.
#include "lines/UkooaFormat.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace lines;

namespace {

std::vector<std::string> fieldsOf(std::string_view row) {
    std::string_view parts[8];
    const int n = splitFields(row, parts, 8);
    std::vector<std::string> out;
    for (int i = 0; i < n && i < 8; ++i)
        out.emplace_back(parts[i]);
    return out;
}

} // namespace

TEST(UkooaFormat, SplitterDropsEmptyPiecesAndSeparatesAtBlanksAndTabs) {
    struct Case {
        const char* row;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"L1 101 12.29 7.5", {"L1", "101", "12.29", "7.5"}},
        {"  L1   101   4.35   1.0  ", {"L1", "101", "4.35", "1.0"}},
        {"L1\t101\t12.29\t7.5", {"L1", "101", "12.29", "7.5"}},
        {"L1 \t 101\t\t12.29 7.5\t", {"L1", "101", "12.29", "7.5"}},
        {"LINE A 101 1.0 2.0", {"LINE", "A", "101", "1.0", "2.0"}},
        {"     ", {}},
        {"\t\t", {}},
        {"", {}},
        {"L1 101 12.29", {"L1", "101", "12.29"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldsOf(c.row), c.fields) << c.row;
        QStringList expected;
        for (const std::string& f : c.fields)
            expected.append(QString::fromStdString(f));
        EXPECT_EQ(splitFields(QString::fromLatin1(c.row)), expected) << c.row;
    }
}

TEST(UkooaFormat, SplitterCountsFieldsBeyondTheOnesItKeeps) {
    std::string_view parts[4];
    EXPECT_EQ(splitFields("a b c d e f", parts, 4), 6);
    EXPECT_EQ(parts[3], "d");
}

TEST(UkooaFormat, CdpNumbersReadLeadingDigitsAndClampTo32Bits) {
    struct Case {
        const char* field;
        std::int32_t value;
    };
    const Case cases[] = {
        {"101", 101},
        {"12.7", 12},
        {"abc", 0},
        {"-5", -5},
        {"+17x", 17},
        {"\v42", 42},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cdpNumberValue(std::string_view(c.field)), c.value) << c.field;
        EXPECT_EQ(cdpNumberValue(QStringView(QString::fromLatin1(c.field))), c.value) << c.field;
    }
}

TEST(UkooaFormat, CoordinatesAreMetresTimes100RoundedHalfAwayFromZero) {
    struct Case {
        const char* field;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"12.29", 1229},
        {"7.5", 750},
        {"4.35", 435},
        {"1.0", 100},
        {"-0.019", -2},
        {"0.29", 29},
        {"-0.005", -1},
        {"0.005", 1},
        {"0.004", 0},
        {"abc", 0},
        {"", 0},
        {"+2.5", 250},
        {"1e2", 10000},
        {"1.5E-1", 15},
        {"12.5abc", 1250},
        {"+-3", 0},
        {".5", 50},
        {"1e-400", 0},
        {"657432.10", 65743210},
        {"21474836.47", 2147483647},
        {"-21474836.48", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        const std::optional<std::int32_t> v = coordinateValue(std::string_view(c.field));
        ASSERT_TRUE(v.has_value()) << c.field;
        EXPECT_EQ(*v, c.stored) << c.field;
        EXPECT_EQ(coordinateValue(QStringView(QString::fromLatin1(c.field))), v) << c.field;
    }
}

TEST(UkooaFormat, CoordinatesOutside32BitsAreRefused) {
    for (const char* field : {"21474836.48", "-21474836.49", "1e300", "1e400", "inf", "nan", "-infinity"})
        EXPECT_FALSE(coordinateValue(std::string_view(field)).has_value()) << field;
}

TEST(UkooaFormat, RowsEndAtCrLfLfOrCrAndTheLastRowNeedsNoEnd) {
    struct Case {
        const char* bytes;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb", {"a", "b"}},
        {"", {}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        forEachRow(QByteArrayView(c.bytes), [&](std::string_view row) {
            rows.emplace_back(row);
            return true;
        });
        EXPECT_EQ(rows, c.rows) << c.bytes;
    }
}

TEST(UkooaFormat, DecoderDropsTheByteOrderMarkAndFallsBackToWindows1250) {
    QByteArrayView utf8("\xEF\xBB\xBFGy\xC5\x91r");
    const FileTextDecoder d1(utf8);
    EXPECT_TRUE(d1.utf8());
    EXPECT_EQ(utf8.size(), 5);
    EXPECT_EQ(d1.decode(std::string_view(utf8.data(), std::size_t(utf8.size()))), QStringLiteral("Győr"));

    QByteArrayView cp1250("Gy\xF5r");
    const FileTextDecoder d2(cp1250);
    EXPECT_FALSE(d2.utf8());
    EXPECT_EQ(d2.decode(std::string_view(cp1250.data(), std::size_t(cp1250.size()))), QStringLiteral("Győr"));
}

TEST(UkooaFormat, OnlyFieldsThatAreWhollyNumbersPass) {
    const struct {
        const char* field;
        bool cdp;
        bool decimal;
    } cases[] = {
        {"101", true, true},     {"101.0", true, true},       {"-5", true, true},
        {"+7.00", true, true},   {"12.7", false, true},       {"1e3", false, true},
        {"-0.019", false, true}, {".5", false, true},         {"2.", true, true},
        {"2E-1", false, true},   {"72750O.00", false, false}, {"1077x2.50", false, false},
        {"abc", false, false},   {"", false, false},          {".", false, false},
        {"-", false, false},     {"1e", false, false},        {"1e+", false, false},
        {"inf", false, false},   {"nan", false, false},       {"0x10", false, false},
        {"1,5", false, false},   {"--1", false, false},       {"1.0.0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCdpNumber(c.field), c.cdp) << c.field;
        EXPECT_EQ(isDecimalNumber(c.field), c.decimal) << c.field;
    }
}

TEST(UkooaFormat, MessagesAndNumberTexts) {
    EXPECT_EQ(columnCountMessage(QString(), 7, QStringLiteral("L1 %2 101"), 3),
              QStringLiteral("7. line:\nL1 %2 101\nnumber of column is 3 instead of 4"));
    EXPECT_EQ(columnCountMessage(QStringLiteral("/w/a %1.uko"), 7, QStringLiteral("L1 %2 101"), 3),
              QStringLiteral("/w/a %1.uko\n7. line:\nL1 %2 101\nnumber of column is 3 instead of 4"));
    EXPECT_EQ(notANumberMessage(QStringLiteral("/w/b.uko"), 2, QStringLiteral("L1 1077x2.50 1 2"),
                                QStringLiteral("1077x2.50")),
              QStringLiteral("/w/b.uko\n2. line:\nL1 1077x2.50 1 2\n'1077x2.50' is not a number"));
    EXPECT_TRUE(coordinateRangeMessage(12, QStringLiteral("L1 1 1e300 0"))
                    .startsWith(QStringLiteral("12. line:\nL1 1 1e300 0\n")));
    EXPECT_EQ(metresText(435), QStringLiteral("4.35"));
    EXPECT_EQ(metresText(-1), QStringLiteral("-0.01"));
    EXPECT_EQ(metresText(0), QStringLiteral("0.00"));
    EXPECT_EQ(metresText(65743210), QStringLiteral("657432.10"));
    EXPECT_EQ(padded(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    EXPECT_EQ(padded(QStringLiteral("ab"), -4), QStringLiteral("ab  "));
    EXPECT_EQ(padded(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
}
