// The SPS column layouts and the field rules every reader, check and writer shares.
#include "SpsTestSupport.h"

#include "sps/SpsCheck.h"
#include "sps/SpsLayout.h"

#include <span>
#include <string>
#include <vector>

using namespace sps;
using namespace spstest;

namespace {

// A second source of truth: the fields in the published SPS columns, counted from 1.
struct PublishedField {
    // Compared byte for byte with the caption of the matching table row, so a caption changed in
    // the layout must be changed here too. It also labels the failures of its row.
    const char* name;
    // Both ends are inclusive and counted from 1, while the layout tables count from 0. Line name
    // 2 to 11 is therefore offset 1, width 10.
    int from;
    int to;
};

// Order matters, since other tests address fields by row. The blank columns 22-23 take row 3,
// which puts the point index in row 4, the point code in row 5 and the easting in row 11.
const std::vector<PublishedField> kPoint21 = {
    {"Record identification", 1, 1}, {"Line name", 2, 11},          {"Point number", 12, 21},
    {"empty column", 22, 23},        {"Point index", 24, 24},       {"Point code", 25, 26},
    {"Static correction", 27, 30},   {"Point depth", 31, 34},       {"Seismic datum", 35, 38},
    {"Uphole time", 39, 40},         {"Water depth", 41, 46},       {"Map grid easting", 47, 55},
    {"Map grid northing", 56, 65},   {"Surface elevation", 66, 71}, {"Day of year", 72, 74},
    {"Time hhmmss", 75, 80}};
// Has no row for blank columns, so from the point index on each field stands one row earlier than
// in the 2.1 table: the point code is row 4 and the easting row 10. From column 47 on, both
// layouts use the same columns.
const std::vector<PublishedField> kPointOld = {
    {"Record identification", 1, 1}, {"Line neme", 2, 17},         {"Point number", 18, 25},
    {"Point index", 26, 26},         {"Point code", 27, 28},       {"Static correction", 29, 32},
    {"Point depth", 33, 36},         {"Seismic datum", 37, 40},    {"Uphole time", 41, 42},
    {"Water depth", 43, 46},         {"Map grid easting", 47, 55}, {"Map grid northing", 56, 65},
    {"Surface elevation", 66, 71},   {"Day of year", 72, 74},      {"Time hhmmss", 75, 80}};
const std::vector<PublishedField> kRelation21 = {
    {"Record identification", 1, 1}, {"Field tape number", 2, 7},
    {"Field record number", 8, 15},  {"Field record increment", 16, 16},
    {"Instrument code", 17, 17},     {"Source line name", 18, 27},
    {"Point number", 28, 37},        {"Point index", 38, 38},
    {"From channel", 39, 43},        {"To channel", 44, 48},
    {"Channel increment", 49, 49},   {"Receiver line name", 50, 59},
    {"from receiver", 60, 69},       {"To receiver", 70, 79},
    {"Receiver index", 80, 80}};
// The same fields in the same order as the 2.1 relation table, with other widths. A row number
// therefore means the same field in both relation layouts: row 9 is the last channel, row 12 the
// first receiver.
const std::vector<PublishedField> kRelationOld = {
    {"Record identification", 1, 1}, {"Field tape number", 2, 7},
    {"Field record number", 8, 11},  {"Field record increment", 12, 12},
    {"Instrument code", 13, 13},     {"Source line name", 14, 29},
    {"Point number", 30, 37},        {"Point index", 38, 38},
    {"From channel", 39, 42},        {"To channel", 43, 46},
    {"Channel increment", 47, 47},   {"Receiver line name", 48, 63},
    {"from receiver", 64, 71},       {"To receiver", 72, 79},
    {"Receiver index", 80, 80}};

// Walks the layout table and the published list side by side. Each row must carry the same
// caption, start where the row before it ended, have a width that agrees with its ends, and cut
// from the record the same text as the published columns do.
void expectSameFields(std::span<const SpsColumnLayout> table, const std::vector<PublishedField>& published,
                      const std::string& record) {
    // The loop indexes the published list by the table's size, so a difference in length has to
    // end the helper here. ASSERT leaves only this helper; the calling test goes on with its next
    // record.
    ASSERT_EQ(table.size(), published.size());
    int next = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(published[i].name);
        EXPECT_STREQ(table[i].name, published[i].name);
        EXPECT_EQ(table[i].first, next) << "rows cover the record without gap or overlap";
        EXPECT_EQ(table[i].last - table[i].first + 1, table[i].width);
        next = table[i].last + 1;
        // Turns inclusive columns counted from 1 into an offset and a length: point number 12 to
        // 21 becomes substr(11, 10). This side of the comparison uses nothing from the layout
        // table.
        const std::string expected = record.substr(std::size_t(published[i].from - 1),
                                                   std::size_t(published[i].to - published[i].from + 1));
        EXPECT_EQ(std::string(cutSpsField(record, table[i].first, table[i].width)), expected);
    }
    // Together with the gap check in the loop this proves that the rows cover columns 0 to 79
    // exactly. A table that lost its last field in both lists would pass the loop and fail here.
    EXPECT_EQ(next, 80);
}

} // namespace

// Each layout is checked on a default record and on one with other contents, so a shifted column
// that happens to cut equal text from the first record can still show up on the second.
TEST(SpsLayout, EveryFieldOfEveryTableCutsThePublishedColumns) {
    const std::vector<std::string> fixtures[] = {
        {point21('R'), point21('S', "12345", "99887", "E1")},
        {pointOld('R'), pointOld('S', "B-LINE/2", "20345", "27")},
        {rel21(), rel21("11", "130", "2", "2001", "2060")},
        {relOld(), relOld("25", "48", "1", "125", "148")},
    };
    // The position in the fixtures array picks the table: 0 and 1 are the point layouts 2.1 and
    // old, 2 and 3 the relation layouts 2.1 and old. A new fixture row needs its own loop.
    for (const std::string& r : fixtures[0])
        expectSameFields(g_spsPointLayoutRev21, kPoint21, r);
    for (const std::string& r : fixtures[1])
        expectSameFields(g_spsPointLayoutOld, kPointOld, r);
    for (const std::string& r : fixtures[2])
        expectSameFields(g_spsRelationLayoutRev21, kRelation21, r);
    for (const std::string& r : fixtures[3])
        expectSameFields(g_spsRelationLayoutOld, kRelationOld, r);
    // Kinds and required flags that decide the tests.
    EXPECT_EQ(g_spsPointLayoutRev21[1].kind, SPS_KIND_NUMBER);
    // The line name is a number in 2.1 and a text in the old layout. That decides which side may
    // hold blanks: right-justified passes as a number, left-justified as a text.
    EXPECT_EQ(g_spsPointLayoutOld[1].kind, SPS_KIND_TEXT);
    EXPECT_EQ(g_spsPointLayoutRev21[5].kind, SPS_KIND_TEXT);
    EXPECT_EQ(g_spsPointLayoutOld[4].kind, SPS_KIND_NUMBER);
    EXPECT_EQ(g_spsRelationLayoutOld[5].kind, SPS_KIND_TEXT);
    // Neither the tape number nor the blank columns of a 2.1 point record are required, so leaving
    // them empty is not reported as a missing item. The surface elevation in row 13 is.
    EXPECT_EQ(g_spsRelationLayoutRev21[1].required, 0);
    EXPECT_EQ(g_spsPointLayoutRev21[3].required, 0);
    EXPECT_EQ(g_spsPointLayoutRev21[13].required, 1);
}

// A field reaching past the end of a short record gives the characters that are there, and one
// starting at or past the end gives an empty view. Callers can therefore cut from records of any
// length without a bounds check of their own.
TEST(SpsLayout, FieldsAreCutNeverPadded) {
    EXPECT_EQ(cutSpsField("R  12", 1, 10), "  12");
    EXPECT_EQ(cutSpsField("R", 1, 10), "");
    EXPECT_EQ(cutSpsField("", 0, 1), "");
    // A text may have blanks after it but not before it, so the two leading blanks fail here,
    // while the next line passes with blanks on the right alone.
    EXPECT_EQ(IsSpsFieldContiguous("R  AB   ", 1, 16, SPS_KIND_TEXT), 0);
    EXPECT_EQ(IsSpsFieldContiguous("RAB      ", 1, 16, SPS_KIND_TEXT), 1);
    EXPECT_EQ(IsSpsFieldContiguous("R  12", 1, 10, SPS_KIND_NUMBER), 1);
    // For a number the sides are reversed: leading blanks are dropped and a trailing blank counts
    // as a break.
    EXPECT_EQ(IsSpsFieldContiguous("R12  ", 1, 10, SPS_KIND_NUMBER), 0);
    EXPECT_EQ(IsSpsFieldContiguous("R12  ", 1, 10, 7), 0) << "any other kind trims like a number";
    // A wholly blank field is contiguous. Whether it may be blank is decided by the required flag,
    // not by this rule.
    EXPECT_EQ(IsSpsFieldContiguous("R          ", 1, 10, SPS_KIND_NUMBER), 1);
    EXPECT_EQ(IsSpsFieldContiguous("R\t12", 1, 10, SPS_KIND_NUMBER), 1);
}

namespace {

struct Mutation {
    const char* rule;
    std::string record;
    char letter; // 'X' for relation records
    // 2 selects the 2.1 columns and 1 the old ones. Other values stand for an unknown layout, and
    // what happens then differs from rule to rule.
    int layout;
    const char* fault; // the check's message for the record as line 1; "" when it passes
};

} // namespace

// Each row starts from a good record and breaks one thing, apart from the '+' row, which breaks
// two to fix their order: "+65 000.5" has a wrong character and a blank inside, and the character
// is reported.
TEST(SpsLayout, EachRuleOfTheCheckCatchesItsMutation) {
    // The helper with() takes a column counted from 1, a width and the text, right-justified
    // unless the last argument is false. The record cut to 55 characters still holds the whole
    // easting (47-55), so the northing from column 56 is the first missing item. A point record
    // may be shorter than 80 characters; a relation record must have exactly 80.
    const std::vector<Mutation> table = {
        {"good 2.1 receiver", point21(), 'R', 2, ""},
        {"good old source", pointOld('S'), 'S', 1, ""},
        {"good 2.1 relation", rel21(), 'X', 2, ""},
        {"good old relation", relOld(), 'X', 1, ""},
        {"embedded blank in the time", with(point21(), 75, 6, "12 345"), 'R', 2,
         "Characters are not continues in an item in line 1. of R file"},
        {"embedded blank in the old time", with(pointOld(), 75, 6, "12 345"), 'R', 1,
         "Characters are not continues in an item in line 1. of R file"},
        {"left-justified point number", with(point21(), 12, 10, "2001", false), 'R', 2,
         "Characters are not continues in an item in line 1. of R file"},
        {"leading blanks in an old line name", with(pointOld(), 2, 16, "  ALPHA", false), 'R', 1,
         "Characters are not continues in an item in line 1. of R file"},
        {"'+' in a coordinate, before contiguity", with(point21(), 47, 9, "+65 000.5"), 'R', 2,
         "wrong character in line 1. of R file"},
        {"',' in a coordinate", with(point21(), 47, 9, "650000,5"), 'R', 2,
         "wrong character in line 1. of R file"},
        {"'_' in a line name", with(pointOld(), 2, 16, "A_7", false), 'R', 1,
         "wrong character in line 1. of R file"},
        {"a byte above 127", with(point21(), 25, 2, "\xE9G", false), 'R', 2,
         "wrong character in line 1. of R file"},
        {"lower-case s in an S file", "s" + point21('S').substr(1), 'S', 2,
         "1. line begins with s in S file"},
        {"an R record in an S file", point21('R'), 'S', 2, "1. line begins with R in S file"},
        {"S record of 79 characters", point21('S').substr(0, 79), 'S', 2, ""},
        {"S record of 81 characters", point21('S') + "1", 'S', 2, "1. line length is 81 in S file"},
        {"X record of 79 characters", rel21().substr(0, 79), 'X', 2, "1. line length is 79 in X"},
        {"X record of 81 characters", rel21() + "1", 'X', 2, "1. line length is 81 in X"},
        {"R in an X file", point21('R'), 'X', 2, "1. line start with R in X"},
        {"2.1 record ending at column 54", point21().substr(0, 55), 'R', 2,
         "Missing items in line 1. of R file: Map grid northing"},
        {"blank old line name", with(pointOld(), 2, 16, ""), 'R', 1,
         "Missing items in line 1. of R file: Line neme"},
        {"blank 2.1 point index", with(point21(), 24, 1, ""), 'R', 2,
         "Missing items in line 1. of R file: Point index"},
        {"unknown layout names no missing field", point21().substr(0, 55), 'R', 3, ""},
        {"blank from receiver", with(rel21(), 60, 10, ""), 'X', 2,
         "Missing item in line 1. of X file: from receiver!"},
        {"blank field record increment", with(rel21(), 16, 1, ""), 'X', 2,
         "Missing item in line 1. of X file: Field record increment!"},
        {"channels 1-240 over 1001-1240", rel21("1", "240", "1", "1001", "1240"), 'X', 2, ""},
        {"increment 2 over 1001-1120", rel21("1", "240", "2", "1001", "1120"), 'X', 2, ""},
        {"from and to swapped", rel21("240", "1", "1", "1240", "1001"), 'X', 2, ""},
        {"old 1-24 over 101-124", relOld("1", "24", "1", "101", "124"), 'X', 1, ""},
        {"old 1-24 over 101-125", relOld("1", "24", "1", "101", "125"), 'X', 1,
         "Number of channels!= number of receivers in line 1 of X file"},
        {"channel increment 0", rel21("1", "240", "0", "1001", "1240"), 'X', 2,
         "Number of channels!= number of receivers in line 1 of X file"},
        {"unknown layout fails at the channels", rel21(), 'X', 0,
         "Number of channels!= number of receivers in line 1 of X file"},
        {"right-adjusted tape number", rel21("1", "240", "1", "1001", "1240", "  1001"), 'X', 2, ""},
        {"left-adjusted tape number", rel21("1", "240", "1", "1001", "1240", "1001"), 'X', 2, ""},
        {"tape number with a blank inside", with(rel21(), 2, 6, "10 01", false), 'X', 2,
         "Characters are not continues in an item in line 1. of X file"},
        {"2.1 point code ' G'", point21('R', "1001", "2001", " G"), 'R', 2, ""},
        {"2.1 point code 'G '", point21('R', "1001", "2001", "G "), 'R', 2, ""},
        {"old point code ' G'", pointOld('R', "ALPHA-7", "101", "G"), 'R', 1, ""},
        {"old point code 'G '", with(pointOld(), 27, 2, "G", false), 'R', 1, ""},
    };
    for (const Mutation& m : table) {
        SCOPED_TRACE(m.rule);
        // The checks get the trimmed line, so the lengths in the messages are those after
        // trimming. The view points into m.record, which outlives it in this loop.
        const std::string_view line = trimSps(m.record);
        QString notice;
        const QString fault = m.letter == 'X' ? CSpsCheck::relationLineFault(line, 1, m.layout, &notice)
                                              : CSpsCheck::pointLineFault(line, 1, m.layout, m.letter);
        EXPECT_EQ(fault.toStdString(), std::string(m.fault));
        // The notice has to be filled in one situation: a relation record that fails under an
        // unknown layout. In the table that is the row with layout 0. In all other rows it must
        // stay empty.
        EXPECT_EQ(notice.isEmpty(), m.layout == 1 || m.layout == 2 || m.letter != 'X' || *m.fault == 0);
    }
}

// The first missing field in table order is named. An unknown layout names none, so an empty
// answer there does not mean that the record is complete.
TEST(SpsLayout, MissingFieldsFollowTheTableOrderAndTheLayout) {
    EXPECT_EQ(FindMissingSpsPointField(point21().substr(0, 55), 2), QStringLiteral("Map grid northing"));
    EXPECT_EQ(FindMissingSpsPointField(point21().substr(0, 55), 3), QString());
    EXPECT_EQ(FindMissingSpsPointField(point21(), 2), QString());
    EXPECT_EQ(FindMissingSpsRelationField(with(relOld(), 64, 8, ""), 1), QStringLiteral("from receiver"));
    EXPECT_EQ(FindMissingSpsRelationField(with(relOld(), 64, 8, ""), 0), QString());
    // Unlike the search for missing fields, the contiguity rule does not give up on an unknown
    // layout: 7 is read with the 2.1 columns, where the time at 75-80 holds a blank and fails.
    EXPECT_EQ(ValidateSpsPointLine(with(point21(), 75, 6, "12 345"), 7), 0) << "other layouts use 2.1";
    EXPECT_EQ(ValidateSpsRelationLine(relOld(), 1), 1);
}

// The rule compares how many channels a record spans, taken in steps of the increment, with how
// many receivers it spans. The direction of either range does not matter.
TEST(SpsLayout, ChannelCountReadsLeadingIntegersAndRefusesNoIncrement) {
    struct Row {
        std::string record;
        int layout;
        int expected;
    };
    // Channels 1 to 240 in steps of 2 are 120 channels, matching receivers 1001 to 1120. "1001.50"
    // and "1240.9" count as 1001 and 1240, hence 240 receivers. Receivers up to 1241 make 241 and
    // fail, as does an increment that is 0 or blank.
    const std::vector<Row> rows = {
        {rel21("1", "240", "1", "1001", "1240"), 2, 1}, {rel21("1", "240", "2", "1001", "1120"), 2, 1},
        {rel21("240", "1", "1", "1240", "1001"), 2, 1}, {rel21("1", "240", "1", "1001.50", "1240.9"), 2, 1},
        {rel21("1", "240", "1", "1001", "1241"), 2, 0}, {rel21("1", "240", "0", "1001", "1240"), 2, 0},
        {rel21("1", "240", "", "1001", "1240"), 2, 0},  {relOld("1", "24", "1", "101", "124"), 1, 1},
        {relOld("1", "24", "1", "101", "125"), 1, 0},   {relOld("1", "24", "0", "101", "124"), 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        QString error;
        EXPECT_EQ(CheckSpsChannelCount(r.record, r.layout, &error), r.expected);
        // A plain mismatch is told by the return value alone. The error text is kept for a layout
        // number that is not known, as checked after the loop.
        EXPECT_TRUE(error.isEmpty());
    }
    QString error;
    EXPECT_EQ(CheckSpsChannelCount(rel21(), 3, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Wrong spsversion number!"));
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit. Text without a number gives 0.
    EXPECT_EQ(spsLeadingInteger("  -12x"), -12);
    EXPECT_EQ(spsLeadingInteger(""), 0);
}

TEST(SpsLayout, TheCharacterRule) {
    EXPECT_EQ(HasValidSpsCharacters(""), 1);
    EXPECT_EQ(HasValidSpsCharacters("AZaz09 -./"), 1);
    // Each character is put behind two good ones, so a check that looked at the start of the text
    // alone would miss it. The cast prints bytes above 127 as 128 to 255 where char is signed.
    for (const char* bad : {"+", ",", "_", "\t", "\x7F", "\x80", "\xFF", "*"})
        EXPECT_EQ(HasValidSpsCharacters(std::string("A1") + bad), 0) << int(static_cast<unsigned char>(*bad));
}

// Digits are not checked against the octal range: "18" gives 1 * 8 + 8 = 16. Leading zeros change
// nothing and an empty text gives 0.
TEST(SpsLayout, OctalFieldRecordNumbers) {
    EXPECT_EQ(OctalTextToDecimal("777"), QStringLiteral("511"));
    EXPECT_EQ(OctalTextToDecimal("0010"), QStringLiteral("8"));
    EXPECT_EQ(OctalTextToDecimal("18"), QStringLiteral("16"));
    EXPECT_EQ(OctalTextToDecimal(""), QStringLiteral("0"));
    EXPECT_EQ(OctalTextToDecimal("12345670"), QStringLiteral("2739128"));
}

TEST(SpsLayout, HeaderTextFromCodePage852) {
    // The literal is split because "Ab" would otherwise be read as further hex digits of the
    // escape before it. The length of 23 counts 19 bytes and the four characters of "Ab 1".
    const std::string from("\xE9\xA0\x82\xA1\xA2\x94\x8B\xA3\x81\xB5\x90\xD6\xE0\x99\x8A\x9A\xEB\x27\xFB"
                           "Ab 1",
                           23);
    const std::string to("\xDA\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xC1\xC9\xCD\xD3\xD6\xD5\xDC\xDB\x20\xFB"
                         "Ab 1",
                         23);
    EXPECT_EQ(ConvertCp852ToCp1250(from), to);
    // One pass: 0x82 becomes 0xE9, which is not converted again to 0xDA.
    EXPECT_EQ(ConvertCp852ToCp1250("\x82"), "\xE9");
    EXPECT_EQ(ConvertCp852ToCp1250("it's"), "it s");
}

TEST(SpsLayout, HeaderConversionAgreesWithIconv) {
    // iconv knows both code pages; every letter of the table must come out as the same letter.
    const QByteArray cp852("\xE9\xA0\x82\xA1\xA2\x94\x8B\xA3\x81\xB5\x90\xD6\xE0\x99\x8A\x9A\xEB\xFB");
    // The apostrophe is left out of the input, since iconv keeps it while the conversion under
    // test turns it into a blank. The iconv program has to be installed: without it the test fails
    // at waitForStarted and is not skipped.
    QProcess p;
    p.start(QStringLiteral("iconv"),
            {QStringLiteral("-f"), QStringLiteral("CP852"), QStringLiteral("-t"), QStringLiteral("CP1250")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(cp852);
    // iconv reads until the end of its input. Without closing the channel it would go on waiting
    // and waitForFinished would run into its time limit.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    const QByteArray expected = p.readAllStandardOutput();
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QByteArray::fromStdString(ConvertCp852ToCp1250(cp852.toStdString())), expected);
}

// A decimal text is multiplied by the factor and stored as a 32-bit whole number. The rows fix the
// rounding, the limits of the range, the exponent forms and the texts that are refused.
TEST(SpsLayout, ScaledValuesRoundHalvesAwayFromZeroAndRefuseWhatDoesNotFit) {
    struct Row {
        const char* text;
        int factor;
        std::int32_t stored;
    };
    // 1001.505 * 100 is 100150.5 and goes to 100151, its negative to -100151. "0.29" must give 29
    // although 0.29 * 100 in binary floating point lies just below 29, so cutting off the fraction
    // would give 28. The smallest value is written as -2147483647 - 1 because 2147483648 does not
    // fit an int literal.
    const std::vector<Row> rows = {
        {"", 100, 0},
        {"   ", 10, 0},
        {"0.29", 100, 29},
        {"  1001", 100, 100100},
        {"1001.505", 100, 100151},
        {"-1001.505", 100, -100151},
        {"+12.5", 10, 125},
        {"12.25", 10, 123},
        {"-12.25", 10, -123},
        {"-0.04", 10, 0},
        {"650000.5", 100, 65000050},
        {".5", 10, 5},
        {"21474836.47", 100, 2147483647},
        {"-21474836.48", 100, -2147483647 - 1},
        {"12.5  ", 10, 125},
        {"1.", 10, 10},
        {"0.05", 10, 1},
        {"0.0049", 100, 0},
        {"1e2", 10, 1000},
        {"6.50000E5", 100, 65000000},
        {"-1.25E-1", 100, -13},
        {"125e-3", 100, 13},
        {"2.147483647e7", 100, 2147483647},
        {"0e20", 100, 0},
        {"1e-900", 100, 0},
        // Digits past those that can count change nothing, however many there are.
        {"21474836.4749999999999999", 100, 2147483647},
        {"00000000000000001001.5050000000000000000001", 100, 100151},
        {"0.000000000000000000123456789012345", 100, 0},
        {"123456.78901234567890123456789", 10, 1234568},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto v = ReadSpsScaledValue(r.text, r.factor);
        // Stops the test before *v is read from a result that holds no value.
        ASSERT_TRUE(v.ok()) << v.message().toStdString();
        EXPECT_EQ(*v, r.stored);
    }
    // The limit applies after rounding: 2.1474836475e7 * 100 is 2147483647.5, which rounds to
    // 2147483648, one more than fits. The accepted 21474836.4749999999999999 stays below the half
    // and gives 2147483647.
    const std::vector<std::pair<const char*, int>> refused = {
        {"21474836.48", 100}, {"-21474836.49", 100}, {"99999999999999999999999", 100},
        {"214748364.8", 10},  {"1e20", 100},         {"2.1474836475e7", 100}};
    for (const auto& [big, factor] : refused) {
        const auto v = ReadSpsScaledValue(big, factor);
        EXPECT_FALSE(v.ok()) << big;
        EXPECT_TRUE(v.message().contains(QStringLiteral("does not fit"))) << big;
    }
    // A field that is not wholly a number is refused, not read up to its first stray character.
    for (const char* text : {"abc", "12x", "65O449.9", "1.2.3", "12-5", "1 2", "1e", "1e+", ".", "-", "+.e1",
                             "0x1A", "1,5", "inf", "nan"}) {
        // "65O449.9" has the letter O in place of a zero. The message quotes the whole trimmed
        // text, not the part that could not be read.
        const auto v = ReadSpsScaledValue(text, 100);
        EXPECT_FALSE(v.ok()) << text;
        EXPECT_EQ(v.message(),
                  QStringLiteral("'%1' is not a number").arg(QString::fromLatin1(text).trimmed()))
            << text;
    }
}

TEST(SpsLayout, NumberFieldsAreWhollyNumbersOfTheirKind) {
    struct Row {
        const char* text;
        int kind;
        bool number;
    };
    // A blank field passes for each kind, as being required is another rule. An integer field
    // takes "24.00", whose fraction is zero, but neither "24.5" nor the exponent form "2E1", which
    // a real field would accept.
    const std::vector<Row> rows = {
        {"", SPS_NUMBER_REAL, true},
        {"    ", SPS_NUMBER_INTEGER, true},
        {" 12.5", SPS_NUMBER_REAL, true},
        {"-12.5", SPS_NUMBER_REAL, true},
        {"6.5E5", SPS_NUMBER_REAL, true},
        {"6.5e-5", SPS_NUMBER_REAL, true},
        {".5", SPS_NUMBER_REAL, true},
        {"65O449.9", SPS_NUMBER_REAL, false},
        {"5200.000.2", SPS_NUMBER_REAL, false},
        {"12-3", SPS_NUMBER_REAL, false},
        {"1E", SPS_NUMBER_REAL, false},
        {"24", SPS_NUMBER_INTEGER, true},
        {"-24", SPS_NUMBER_INTEGER, true},
        {"24.00", SPS_NUMBER_INTEGER, true},
        {"24.5", SPS_NUMBER_INTEGER, false},
        {"2E1", SPS_NUMBER_INTEGER, false},
        {"2O", SPS_NUMBER_INTEGER, false},
        {"ALPHA-7", SPS_NUMBER_NONE, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(IsSpsNumberField(r.text, r.kind), r.number);
    }
    // The rows of each table whose fields are read as numbers, by caption.
    const auto numbered = [](std::span<const SpsColumnLayout> table) {
        QStringList names;
        // The kinds run parallel to the table's rows, so equal sizes have to hold for kinds[i] to
        // belong to table[i]. In the joined list '#' marks the whole-number fields.
        const std::span<const int> kinds = spsNumberKinds(table);
        EXPECT_EQ(kinds.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            if (kinds[i] != SPS_NUMBER_NONE)
                names << QString::fromLatin1(table[i].name) + (kinds[i] == SPS_NUMBER_INTEGER ? "#" : "");
        return names.join(QLatin1Char(','));
    };
    // The static correction, the datum, the uphole time, the day and the time are not in the list,
    // so this rule lets a non-number in them pass.
    EXPECT_EQ(
        numbered(g_spsPointLayoutRev21),
        QStringLiteral("Line name,Point number,Point depth,Water depth,Map grid easting,Map grid northing,"
                       "Surface elevation"));
    EXPECT_EQ(numbered(g_spsPointLayoutOld),
              QStringLiteral("Point number,Point depth,Water depth,Map grid easting,Map grid northing,"
                             "Surface elevation"));
    EXPECT_EQ(numbered(g_spsRelationLayoutRev21),
              QStringLiteral("Source line name,Point number,From channel#,To channel#,Channel increment#,"
                             "Receiver line name,from receiver,To receiver"));
    EXPECT_EQ(numbered(g_spsRelationLayoutOld),
              QStringLiteral("Point number,From channel#,To channel#,Channel increment#,from receiver,"
                             "To receiver"));
    // The first faulty number field of a record, and none for an unknown layout.
    const std::string easting = with(point21(), 47, 9, "65O449.9");
    EXPECT_EQ(FindNonNumericSpsPointField(point21(), 2), -1);
    EXPECT_EQ(FindNonNumericSpsPointField(easting, 2), 11);
    // Both the point number (row 2) and the easting (row 11) are faulty, and the lower row is
    // returned. The answer is a row of the table, so the same easting fault is 11 in the 2.1
    // layout and 10 in the old one.
    EXPECT_EQ(FindNonNumericSpsPointField(with(easting, 12, 10, "2OO1"), 2), 2);
    EXPECT_EQ(FindNonNumericSpsPointField(easting, 0), -1);
    EXPECT_EQ(FindNonNumericSpsPointField(with(pointOld(), 47, 9, "65O449.9"), 1), 10);
    EXPECT_EQ(FindNonNumericSpsRelationField(rel21(), 2), -1);
    EXPECT_EQ(FindNonNumericSpsRelationField(rel21("1", "2E1"), 2), 9);
    EXPECT_EQ(FindNonNumericSpsRelationField(relOld("1", "24", "1", "1O1"), 1), 12);
}

// Compares the functions that work on a record cut once into its fields with the same answers put
// together from the one-field rules. Either side may be changed as long as both still agree on all
// these lines.
TEST(SpsLayout, ChecksOfFieldsCutOnceAgreeWithTheFieldByFieldRules) {
    // Tricky contents for every field of every table: white space other than blanks on either side, blanks
    // inside, blank fields, numbers and non-numbers, each standing left and right in its columns; and every
    // record cut short at each column.
    const std::vector<std::string> contents = {
        "\tA", " A",   "A ",   "A\t", "A B",   "\t \t", "",    "1",   "1 ",  " 1",   "1\t",
        "\t1", "1\t2", "-1.5", "1O",  "24.00", "2E1",   "\r1", "1\v", "A-7", "1 .5", "9999999999999"};
    struct Table {
        std::span<const SpsColumnLayout> table;
        std::string record;
        std::size_t eitherRow; // the field that may stand either left or right
    };
    // The exempt rows are the point code (5 in 2.1, 4 in the old layout) and the tape number (1 in
    // both relation layouts).
    const std::vector<Table> tables = {{g_spsPointLayoutRev21, point21(), 5},
                                       {g_spsPointLayoutOld, pointOld(), 4},
                                       {g_spsRelationLayoutRev21, rel21(), 1},
                                       {g_spsRelationLayoutOld, relOld(), 1}};
    const auto place = [](std::string record, const SpsColumnLayout& row, const std::string& text,
                          bool right) {
        // The text is cut to the field's width and padded back to it, so the record keeps its
        // length and the neighbouring fields stay in their columns.
        std::string field = text.substr(0, std::size_t(row.width));
        const std::string pad(std::size_t(row.width) - field.size(), ' ');
        record.replace(std::size_t(row.first), std::size_t(row.width), right ? pad + field : field + pad);
        return record;
    };
    for (const Table& t : tables) {
        // For the 16 rows of the 2.1 point table this gives 81 shortened records (lengths 0 to 80)
        // and 16 * 22 * 2 = 704 records with one replaced field.
        std::vector<std::string> lines;
        for (std::size_t length = 0; length <= t.record.size(); ++length)
            lines.push_back(t.record.substr(0, length));
        for (const SpsColumnLayout& row : t.table)
            for (const std::string& text : contents)
                for (const bool right : {false, true})
                    lines.push_back(place(t.record, row, text, right));
        const std::span<const int> kinds = spsNumberKinds(t.table);
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            int contiguous = 1;
            QString missing;
            int nonNumeric = -1;
            // Builds the expected answers: one broken field makes the whole record not contiguous,
            // while for missing and non-numeric fields the first row found is kept and later ones
            // are ignored.
            for (std::size_t i = 0; i < t.table.size(); ++i) {
                const SpsColumnLayout& row = t.table[i];
                const std::string_view cut = cutSpsField(line, row.first, row.width);
                // The exempt field may have blanks on both sides; only a blank left inside after
                // trimming breaks it. The other rows follow the rule of their kind.
                const bool rowContiguous =
                    i == t.eitherRow ? trimSps(cut).find(' ') == std::string_view::npos
                                     : IsSpsFieldContiguous(line, row.first, row.width, row.kind) == 1;
                if (!rowContiguous) contiguous = 0;
                if (missing.isEmpty() && row.required == 1 && trimSps(cut).empty())
                    missing = QString::fromLatin1(row.name);
                if (nonNumeric < 0 && !IsSpsNumberField(cut, kinds[i])) nonNumeric = int(i);
            }
            const SpsRecordFields fields(line, t.table);
            EXPECT_EQ(ValidateSpsFields(fields), contiguous);
            EXPECT_EQ(FindMissingSpsField(fields), missing);
            EXPECT_EQ(FindNonNumericSpsField(fields), nonNumeric);
        }
    }
}
