/*
 * Checks the conversion between bytes and text in both directions, the cutting of text into lines,
 * and the packing of colors. The meaning of a line is fixed by hand on splitLines. The two
 * counters that work on bytes, countLines and readCountingLines, are then held to the number of
 * lines that splitLines finds in the decoded text. A change to what ends a line therefore has to
 * be made in all three.
 */
#include "platform/TextCodec.h"
#include "platform/Color.h"
#include "support/Printers.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TextCodec, Windows1250RoundTrip) {
    const QString text = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ őű Šš Žž");
    const QByteArray bytes = toWindows1250(text);
    // QString::size counts UTF-16 units; these letters take one unit each, so the two sizes agree.
    EXPECT_EQ(bytes.size(), text.size()) << "one byte a character";
    // The cast is needed because at() returns char: where char is signed, 0xC1 as an int would not
    // equal it.
    EXPECT_EQ(bytes.at(0), char(0xC1));
    EXPECT_EQ(fromWindows1250(bytes), text);
}

TEST(TextCodec, CharactersTheCodePageLacksBecomeQuestionMarks) {
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"Győr 漢", QByteArray("Gy\xF5r ?")},
        // One mark per character, also outside the basic plane; never the end-of-file byte.
        {"a😀b漢字", QByteArray("a?b??")},
        {"Łódź\x1A", QByteArray("\xA3\xF3" "d\x9F\x1A")},
        {"plain", QByteArray("plain")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toWindows1250(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(TextCodec, InputFilesAreUtf8OrWindows1250) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // One bad sequence decides for the whole input: "ab\xC5" is read as Windows-1250 throughout.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBFline \xC5\x91"), QStringLiteral("line ő")}, // BOM dropped
        {QByteArray("line \xC5\x91"), QStringLiteral("line ő")},
        {QByteArray("line \xF5\xFB"), QStringLiteral("line őű")}, // not UTF-8
        {QByteArray("plain"), QStringLiteral("plain")},
        {QByteArray("\xC0\xAF"), QStringLiteral("ŔŻ")}, // overlong form: not UTF-8
        {QByteArray("ab\xC5"), QStringLiteral("abĹ")},  // cut sequence: not UTF-8
        {QByteArray("\xF0\x9D\x84\x9E"), QStringLiteral("𝄞")},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes.toStdString();
}

TEST(TextCodec, EveryLineEndEndsALine) {
    // CR LF counts as one end, and an end at the very end of the text opens no further line.
    EXPECT_EQ(splitLines(u"a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines(u"a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitLines(u"\n"), (QStringList{""}));
    EXPECT_EQ(splitLines(u""), QStringList());
}

TEST(TextCodec, LinesCountedOnTheBytesAreTheLinesOfTheText) {
    const QByteArray cases[] = {
        "a\r\nb\nc\rd", "a\r\n\r\nb\r\n",    "\n", "", "\r\r\n\n", "x", "\xEF\xBB\xBF\n\xF5\rz",
        "\xEF\xBB\xBF", "a\xC5\x91\r\n\xC5",
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(countLines(bytes), splitLines(decodeText(bytes)).size()) << bytes.toStdString();
    // Longer runs of every kind of line end, cut at every length and started at every offset.
    const QByteArray pieces[] = {"ab\r\n", "\r", "\n", "\r\r\n", "xyz", "\n\r", "1 2 3 4", "\r\n"};
    QByteArray text;
    // As 5 and 8 share no factor, eight steps take every piece once: 0, 5, 2, 7, 4, 1, 6, 3. The i
    // / 8 term starts the next round one piece later.
    for (int i = 0; i < 40; ++i)
        text += pieces[(i * 5 + i / 8) % 8];
    // Offset 3, for example, starts on the LF of the first CR LF, which then ends a line alone.
    for (qsizetype from = 0; from < 9; ++from)
        for (qsizetype size = 0; from + size <= text.size(); ++size) {
            const QByteArray bytes = text.mid(from, size);
            ASSERT_EQ(countLines(bytes), splitLines(decodeText(bytes)).size()) << bytes.toStdString();
        }
}

TEST(TextCodec, AFileReadInBlocksIsCountedAcrossTheirBorders) {
    QByteArray big;
    while (big.size() < (1 << 20) - 1)
        big += "1 2 3 4\n5 6 7 8\r";
    // Leaves one byte free before 1 << 20, so the CR appended next is the last byte of the first
    // block and its LF the first of the second.
    big.truncate((1 << 20) - 1);
    // A CR LF across the first border, a lone CR at the second, an unended last line.
    big += "\r\n";
    // The x run starts at (1 << 20) + 1 and ends just before (1 << 21) - 1, which puts the lone CR
    // on the last byte of the second block.
    big += QByteArray((1 << 20) - 2, 'x') + "\rz\n\n\r\nend";
    for (const QByteArray& bytes :
         {big, QByteArray("\xEF\xBB\xBF"), QByteArray(), QByteArray("a\r"), big + "\r"}) {
        QBuffer in;
        in.setData(bytes);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // An untouched count would fail even for empty input, whose count is 0.
        qsizetype lines = -1;
        EXPECT_EQ(readCountingLines(in, lines), bytes);
        EXPECT_EQ(lines, splitLines(decodeText(bytes)).size()) << bytes.size();
    }
}

TEST(Color, WindowsByteOrder) {
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255)) << "0xFF0000 is blue";
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    // Red is the lowest byte: 0x12, 0x34, 0x56 pack to 0x563412.
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(Rgb(250, 0, 0), 0xFAu);
    for (ColorRef c : {0x000000u, 0xFFFFFFu, 0x563412u, 0xFF0000u})
        EXPECT_EQ(fromQColor(toQColor(c)), c);
}

} // namespace
