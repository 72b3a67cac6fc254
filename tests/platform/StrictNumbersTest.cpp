/*
 * Feeds text fields to the number readers and compares each result, value or refusal, as one
 * string. The scaled and integer readers are run on decoded text and on raw bytes, and both forms
 * must agree down to the wording of the refusal. The row helpers that tell a header from data and
 * build the message for a bad line are checked at the end.
 */
#include "platform/StrictNumbers.h"
#include "platform/FileRows.h"
#include "platform/TextCodec.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

// What a reader gives for a field: its value, or its refusal.
template <typename T> QString outcome(const platform::Result<T>& r) {
    // The prefix keeps a refusal from matching a number, so one expected column can hold both
    // kinds.
    return r ? QString::number(*r) : QStringLiteral("refused: ") + r.message();
}

TEST(StrictNumbers, ScaledValuesAreExactlyTheDecimalTextRounded) {
    // Halves round away from zero: 0.125 times 100 is 12.5 and gives 13, -0.125 gives -13, while
    // 0.124999 gives 12. The 0.29 row catches binary arithmetic, where 0.29 * 100 falls just below
    // 29 and would truncate to 28. An exponent is applied before rounding, so 12345e-3 is 12.345,
    // then 1234.5, then 1235.
    const struct {
        const char* field;
        // The range applies to the scaled value: 21474836.47 times 100 is exactly the largest
        // 32-bit integer, and one hundredth more is refused.
        int factor;
        const char* expected;
    } cases[] = {
        {"650123.46", 100, "65012346"},
        {" 650123.46\t", 100, "65012346"},
        {"0.29", 100, "29"},
        {"0.125", 100, "13"},
        {"-0.125", 100, "-13"},
        {"0.124999", 100, "12"},
        {"2.5", 1, "3"},
        {"-2.5", 1, "-3"},
        {"+7", 10, "70"},
        {"6.5012375E+05", 100, "65012375"},
        {"6.5e5", 100, "65000000"},
        {"12345e-3", 100, "1235"},
        {"1e-9", 100, "0"},
        {".5", 100, "50"},
        {"5.", 100, "500"},
        {"21474836.47", 100, "2147483647"},
        {"-21474836.48", 100, "-2147483648"},
        {"21474836.48", 100,
         "refused: 21474836.48 does not fit: times 100 it must lie between -2147483648 and 2147483647"},
        {"650000,5", 100, "refused: '650000,5' is not a number"},
        {"650 000", 100, "refused: '650 000' is not a number"},
        {"Easting", 100, "refused: 'Easting' is not a number"},
        {"12x", 100, "refused: '12x' is not a number"},
        {"1e", 100, "refused: '1e' is not a number"},
        {"", 100, "refused: '' is not a number"},
        {"0x10", 100, "refused: '0x10' is not a number"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(platform::readScaledValue(QString::fromLatin1(c.field), c.factor)),
                  QString::fromLatin1(c.expected))
            << c.field;
        EXPECT_EQ(outcome(platform::readScaledValue(std::string_view(c.field), c.factor)),
                  QString::fromLatin1(c.expected))
            << c.field;
    }
}

TEST(StrictNumbers, NumbersIntegersAndTypedText) {
    EXPECT_DOUBLE_EQ(*platform::readNumber(u" -1.25e2 "), -125.0);
    EXPECT_EQ(outcome(platform::readNumber(u"1,5")), QStringLiteral("refused: '1,5' is not a number"));
    // A fraction of zeros is accepted, so 101.00 reads as 101, but an exponent is refused even
    // where the value is whole, as in 1e3. One past the 64-bit maximum is still a number, so its
    // refusal says that it does not fit.
    const struct {
        const char* field;
        const char* expected;
    } integers[] = {
        {"101", "101"},
        {" -17 ", "-17"},
        {"101.00", "101"},
        {"101.5", "refused: '101.5' is not a number"},
        {"1e3", "refused: '1e3' is not a number"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "refused: 9223372036854775808 does not fit"},
        {"-", "refused: '-' is not a number"},
        {"River", "refused: 'River' is not a number"},
    };
    for (const auto& c : integers) {
        EXPECT_EQ(outcome(platform::readInteger(QString::fromLatin1(c.field))),
                  QString::fromLatin1(c.expected))
            << c.field;
        EXPECT_EQ(outcome(platform::readInteger(std::string_view(c.field))), QString::fromLatin1(c.expected))
            << c.field;
    }
    // A single comma with no point beside it becomes the decimal point. With a point present, or
    // with several commas, its meaning is unclear and the text stays as typed.
    const std::pair<const char*, const char*> typed[] = {
        {" 12,5 ", "12.5"}, {"12.5", "12.5"}, {"1,234.5", "1,234.5"}, {"1,2,3", "1,2,3"}, {"-0,25", "-0.25"},
    };
    for (const auto& [text, expected] : typed)
        EXPECT_EQ(platform::typedNumberText(QString::fromLatin1(text)), QString::fromLatin1(expected))
            << text;
}

// A refusal quotes the field as it stands in the file, a character beyond ASCII included: a no-break
// space after the number, from a UTF-8 file and from a Windows-1250 one, read from the bytes and from
// the decoded text.
TEST(StrictNumbers, ARefusalQuotesTheFieldWithItsNonAsciiCharacters) {
    // The no-break space stands inside the quotes: it counts as part of the field, not as a blank
    // to trim. Trimming it, as QString::trimmed would, would let 650000.5 through as a number.
    const QString expected = QStringLiteral("'650000.5\u00A0' is not a number");
    const QString expectedWord = QStringLiteral("'Győr' is not a number");
    // C2 A0 is the no-break space in UTF-8; a lone A0 is invalid there but means the same
    // character in Windows-1250, so one expected text serves both.
    for (const QByteArray& bytes : {QByteArray("650000.5\xC2\xA0"), QByteArray("650000.5\xA0")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        // The view borrows the storage of bytes, which outlives it within this pass of the loop.
        const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
        EXPECT_EQ(outcome(platform::readScaledValue(raw, 100)), QStringLiteral("refused: ") + expected);
        EXPECT_EQ(outcome(platform::readInteger(raw)), QStringLiteral("refused: ") + expected);
        const QString text = platform::decodeText(bytes);
        EXPECT_EQ(outcome(platform::readScaledValue(text, 100)), QStringLiteral("refused: ") + expected);
        EXPECT_EQ(outcome(platform::readNumber(text)), QStringLiteral("refused: ") + expected);
        // The blanks around a field are still passed over.
        EXPECT_EQ(outcome(platform::readInteger(QStringLiteral(" \t") + text + QStringLiteral(" "))),
                  QStringLiteral("refused: ") + expected);
    }
    // The same pairing for a letter: ő is C5 91 in UTF-8 and F5 in Windows-1250.
    for (const QByteArray& bytes : {QByteArray("Gy\xC5\x91r"), QByteArray("Gy\xF5r")}) {
        const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
        EXPECT_EQ(outcome(platform::readScaledValue(raw, 1)), QStringLiteral("refused: ") + expectedWord);
        EXPECT_EQ(outcome(platform::readNumber(platform::decodeText(bytes))),
                  QStringLiteral("refused: ") + expectedWord);
    }
}

TEST(FileRows, HeadersAreWordsWhereTheNumbersBelong) {
    // A header needs a word in both number columns, so one bad coordinate leaves the row as data.
    // A decimal comma or an exponent does not make a field a word, and a row too short to have
    // both columns is no header.
    const struct {
        QStringList fields;
        bool header;
    } cases[] = {
        {{"Well", "Easting", "Northing"}, true},
        {{"SP", "X(m)", "Y(m)"}, true},
        {{"W-1", "650123,46", "250456,78"}, false},
        {{"W-1", "Easting", "250456"}, false},
        {{"W-1", "1e5", "2e5"}, false},
        {{"Well", "Easting"}, false},
    };
    // The column indexes count from zero: 1 and 2 skip the name in front.
    for (const auto& c : cases)
        EXPECT_EQ(platform::isHeaderLine(c.fields, {1, 2}), c.header) << c.fields.join(u' ').toStdString();
    EXPECT_EQ(platform::fileLineMessage(QStringLiteral("w.txt"), 3, QStringLiteral("W-1 1,5 2"),
                                        QStringLiteral("'1,5' is not a number")),
              QStringLiteral("w.txt\n3. line:\nW-1 1,5 2\n'1,5' is not a number"));
}

} // namespace
