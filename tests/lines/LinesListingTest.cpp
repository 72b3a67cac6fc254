/*
 * Calls the text functions behind the line listing with literal strings and no database: cell
 * values, statement texts, key recognition and filters. The last part needs a main database and
 * runs once per SQLite library. There one object gets its project and aline rows handed over
 * beforehand while another is given none, and both must answer alike. That comparison includes
 * malformed keys, which is why the test for plain integer keys is so strict.
 */
#include "TableLinesFixture.h"

#include "lines/LineReferenceNames.h"
#include "lines/LinesListing.h"

#include <limits>

using lines::LinesFilter;

// The whole text must be a number, so "12x" gives 0 instead of 12, though a leading blank is
// accepted. -1999 / 100 is -19.99 and is cut to -19, and a quotient too large for 64 bits stops at
// the largest value.
TEST(LinesListing, GfpCellsDivideByHundredAndTruncateTowardZero) {
    const struct {
        const char* stored;
        const char* cell;
    } cases[] = {
        {"1234567", "12345"}, {"-1999", "-19"},
        {"-99", "0"},         {"", "0"},
        {"abc", "0"},         {"150.7", "1"},
        {" 250", "2"},        {"3e4", "300"},
        {"12x", "0"},         {"1e300", "9223372036854775807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines::gfpCell(QString::fromLatin1(c.stored)), QString::fromLatin1(c.cell)) << c.stored;
}

// (340 - 100) * 25 gives 6000, and an empty gap counts as 0. The product is cut toward zero: (1 -
// 4) * 0.5 is -1.5 and shows as -1.
TEST(LinesListing, LengthsMultiplyTheIntegerDifferenceByTheGap) {
    const struct {
        const char* last;
        const char* first;
        const char* gap;
        const char* cell;
    } cases[] = {
        {"340", "100", "25", "6000"}, {"340", "100", "", "0"}, {"500", "100", "12.5", "5000"},
        {"1", "2", "0.5", "0"},       {"1", "4", "0.5", "-1"}, {"", "", "", "0"},
        {"7.9", "1", "2", "12"}, // read as integers: 7 - 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines::lengthCell(QString::fromLatin1(c.last), QString::fromLatin1(c.first),
                                    QString::fromLatin1(c.gap)),
                  QString::fromLatin1(c.cell))
            << c.last << " " << c.first << " " << c.gap;
}

TEST(LinesListing, ListingStatementsKeepTheirTexts) {
    EXPECT_EQ(lines::listingSql(QString()),
              QStringLiteral("SELECT rowid, *, typeof(project_id)  FROM lines"));
    EXPECT_EQ(lines::listingSql(QStringLiteral("year=='2019'")),
              QStringLiteral("SELECT DISTINCT rowid,*,typeof(project_id) FROM lines WHERE year=='2019'"));
}

TEST(LinesListing, OnlyIntegerTextsAsTheEngineWritesThemArePlainKeys) {
    using lines::LineReferenceNames;
    EXPECT_EQ(LineReferenceNames::plainInteger(u"0"), 0);
    EXPECT_EQ(LineReferenceNames::plainInteger(u"12"), 12);
    EXPECT_EQ(LineReferenceNames::plainInteger(u"-7"), -7);
    EXPECT_EQ(LineReferenceNames::plainInteger(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    // These are refused because an integer key is not written this way, so a lookup by number
    // could match a row that the text does not. The value one above the 64-bit maximum is refused
    // too, not wrapped.
    for (const char16_t* text : {u"", u"-", u"012", u"-0", u" 1", u"1 ", u"1.0", u"abc", u"+1",
                                 u"9223372036854775808", u"99999999999999999999"})
        EXPECT_FALSE(LineReferenceNames::plainInteger(text).has_value())
            << QString::fromUtf16(text).toStdString();
}

TEST(LinesListing, FiltersQuoteEveryValue) {
    EXPECT_EQ(LinesFilter::byCountry("3", "Hungary"),
              (LinesFilter{"lines.country_id='3'", "from Hungary", 2}));
    // A quote inside the value is doubled in the condition, while the caption keeps the value as
    // typed.
    EXPECT_EQ(LinesFilter::inLineName("it's"),
              (LinesFilter{"lines.line LIKE '%it''s%'", "'it's' in line name", 2}));
    EXPECT_EQ(LinesFilter::byYear("2019' OR 1=1 --"),
              (LinesFilter{"year=='2019'' OR 1=1 --'", "processed in 2019' OR 1=1 --.", 3}));
    // A "%1" inside a client name must survive as it is, not be taken for a place to fill in.
    EXPECT_EQ(LinesFilter::byClient("1", "MOL %1"), (LinesFilter{"client_id='1'", "client: MOL %1", 5}));
}

namespace {

class LineReferenceNamesTest : public linestest::TableLinesTest {};

// The hashes give what a query per key gives, for every kind of key a line can hold.
TEST_P(LineReferenceNamesTest, HashedNamesEqualTheNamesQueriedPerKey) {
    CSqliteDBRecordSet projects;
    ASSERT_EQ(projects.Query(QStringLiteral("SELECT rowid,project,projectnumber2 FROM projects"), db()), 0);
    CSqliteDBRecordSet alines;
    ASSERT_EQ(alines.Query(QStringLiteral("SELECT rowid,line FROM alines"), db()), 0);
    lines::LineReferenceNames hashed(app());
    hashed.setProjects(projects);
    hashed.setAlines(alines);
    lines::LineReferenceNames queried(app());
    // Beside the stored keys come a missing one, an empty one and spellings such as "01" and
    // "1.0", where number and text comparison could part.
    for (const char* key : {"1", "2", "99", "", "abc", "-1", "01", "1.0", " 1", "0"}) {
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(hashed.projectName(k), queried.projectName(k)) << key;
        EXPECT_EQ(hashed.projectNumber(k), queried.projectNumber(k)) << key;
        EXPECT_EQ(hashed.alineName(k), queried.alineName(k)) << key;
    }
    // Fixed names guard against both objects agreeing on nothing but empty answers.
    EXPECT_EQ(hashed.projectName(QStringLiteral("2")), QStringLiteral("Alföld"));
    EXPECT_EQ(hashed.alineName(QStringLiteral("1")), QStringLiteral("A-100"));
}

INSTANTIATE_ON_BOTH_LIBRARIES(LineReferenceNamesTest);

} // namespace
