/*
 * Checks the text helpers with tables: a row holds an input and the exact result wanted, and a
 * loop calls the helper and compares. The tests share no state and can run in any order.
 * SplitString and SplitPath hand results back through reference arguments, so their tests put old
 * content there first to show that it is replaced. The other helpers return their result. Failure
 * messages carry the input, which tells the failing row.
 */
#include "platform/Strings.h"
#include "platform/FileRows.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitString, KeepsEmptyPiecesOnlyWhenAsked) {
    struct Case {
        const char* text;
        int keepEmpty;
        QStringList parts;
    };
    // An empty piece exists only where a separator follows it: "a,b," gives two pieces even when
    // empty ones are kept, while ",a" gives two and "," gives one.
    const Case cases[] = {
        {"a,,b", 0, {"a", "b"}},
        {"a,,b", 1, {"a", "", "b"}},
        {"a,b,", 0, {"a", "b"}},
        {"a,b,", 1, {"a", "b"}},
        {",a", 0, {"a"}},
        {",a", 1, {"", "a"}},
        {"", 1, {}},
        {",", 1, {""}},
        {"abc", 0, {"abc"}},
        {",,", 1, {"", ""}},
    };
    for (const Case& c : cases) {
        // The leftover entry must be gone afterwards, also for "", where the list wanted is empty.
        QStringList parts = {"stale"};
        const int n = SplitString(parts, QString::fromLatin1(c.text), QLatin1Char(','), c.keepEmpty);
        EXPECT_EQ(parts, c.parts) << c.text << " keep " << c.keepEmpty;
        // The count is taken after filtering: "a,,b" returns 2 without empty pieces and 3 with
        // them.
        EXPECT_EQ(n, c.parts.size()) << c.text;
    }
}

TEST(SplitFields, AQuotedFieldIsItsText) {
    struct Case {
        const char* line;
        const char* separators;
        QStringList fields;
    };
    // Each character of separators cuts by itself. A quoted empty field is kept, so "" before a
    // tab gives an empty first field, unlike the gap between two separators.
    const Case cases[] = {
        // Spreadsheets quote text cells; the quotes are no part of the text.
        {R"("CSV-C1";650000.25;230000.75)", "; \t", {"CSV-C1", "650000.25", "230000.75"}},
        {R"("Well";"Easting";"Northing")", "; \t", {"Well", "Easting", "Northing"}},
        // "" inside a quoted field is one quote; separators inside it belong to it.
        {R"("CSV ""Q"" 1";1;2)", "; \t", {"CSV \"Q\" 1", "1", "2"}},
        {"\"A;B\",1,2", ",", {"A;B", "1", "2"}},
        {"\"\"\t1", "\t", {"", "1"}},
        // Blanks around a quoted field, where blanks do not separate.
        {" \"New 1\" \tHungary", "\t", {"New 1", "Hungary"}},
        // A quote that does not enclose a whole field is an ordinary character.
        {R"(5"pipe 1 2)", " ", {"5\"pipe", "1", "2"}},
        {R"("open 1 2)", " ", {"\"open", "1", "2"}},
        {R"("a"b 1)", " ", {"\"a\"b", "1"}},
        {R"(x "a b)", " ", {"x", "\"a", "b"}},
        // Runs of separators are one cut, and nothing empty is kept.
        {"  W-1\t650000.1 ;250000.4  ", "; \t", {"W-1", "650000.1", "250000.4"}},
        {"", " ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::splitFields(QString::fromUtf8(c.line), QString::fromLatin1(c.separators)),
                  c.fields)
            << c.line;
}

TEST(FormatThousands, GroupsOfThree) {
    // The sign takes no part in the grouping, so -100 gets no comma. The magnitude of INT64_MIN
    // does not fit std::int64_t, so simply negating the value would overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1234567, "1,234,567"}, {123, "123"}, {0, "0"}, {-123456, "-123,456"}, {1000, "1,000"},
        {-100, "-100"}, {-1000, "-1,000"}, {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatThousands(value), QString::fromLatin1(text)) << value;
    // Each call returns its own text.
    const QString a = FormatThousands(1000);
    // Made before a is compared: a buffer shared between the calls would make a read 2,000.
    const QString b = FormatThousands(2000);
    EXPECT_EQ(a, QStringLiteral("1,000"));
    EXPECT_EQ(b, QStringLiteral("2,000"));
}

TEST(SplitPath, DirectoryNameAndExtension) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The extension starts at the last dot after the last slash, so the dot in "/data.d/readme"
    // does not count. The slash and the dot themselves are dropped.
    const Case cases[] = {
        {"/data/line.txt", "/data", "line", "txt"},
        {"/data/archive.tar.gz", "/data", "archive.tar", "gz"},
        {"/data/readme", "/data", "readme", ""},
        {"line.txt", "", "line", "txt"},
        {"/data.d/readme", "/data.d", "readme", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // A drive left untouched would still be "x" and fail; the path forms here have none.
        QString drive = "x", dir, name, ext;
        SplitPath(QString::fromLatin1(c.path), drive, dir, name, ext);
        EXPECT_EQ(drive, QString()) << c.path;
        EXPECT_EQ(dir, QString::fromLatin1(c.dir)) << c.path;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(ext, QString::fromLatin1(c.ext)) << c.path;
    }
}

TEST(MonthNumber, ExactAbbreviationsOnly) {
    // 13, one past December, is the answer for text that is no month, so a caller must test for it
    // before using the number as a month.
    const std::pair<const char*, int> cases[] = {{"Jan", 1}, {"Feb", 2},  {"Jun", 6},  {"Sep", 9},  {"Dec", 12},
                                                 {"dec", 13}, {"DEC", 13}, {"Dece", 13}, {"", 13}, {" Dec", 13}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(MonthNumber(QString::fromLatin1(text)), number) << text;
}

TEST(AnsiToCString, Windows1250) {
    EXPECT_EQ(AnsiToCString(nullptr), QString());
    // In Latin-1 the bytes FB and F5 would be û and õ, so ű and ő show that the right code page is
    // used.
    EXPECT_EQ(AnsiToCString("\xC1rv\xEDzt\xFBr\xF5 \x8A"), QStringLiteral("Árvíztűrő Š"));
}

} // namespace
