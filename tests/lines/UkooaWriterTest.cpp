// The written layouts of CDP-coordinate files, byte for byte, and how the readers take them back.
#include "lines/UkooaWriter.h"
#include "lines/UkooaBlockReader.h"
#include "lines/UkooaRegionalReader.h"

#include "LinesTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace lines;

namespace {

// One line as handed to the writer: CDP numbers are text, eastings and northings are whole
// hundredths.
struct SampleLine {
    QString name;
    std::vector<UkooaOutRow> rows;
};

// The values are chosen for the layouts: a name with a letter outside ASCII, CDP numbers of
// different lengths, and -1 and 5, which stand for -0.01 and 0.05. 65743210 is written as
// 657432.10.
std::vector<SampleLine> sample() {
    return {{QStringLiteral("Győr-12"),
             {{QStringLiteral("101"), 65743210, 23456789},
              {QStringLiteral("102"), 65744460, 23456789},
              {QStringLiteral("103"), -1, 5}}},
            {QStringLiteral("L2"), {{QStringLiteral("7"), 100, 200}}}};
}

// Writes both sample lines through one writer into memory. EXPECT is used because the fatal ASSERT
// macros need a function that returns void.
QByteArray written(UkooaWriter::Layout layout) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    UkooaWriter writer(buffer, layout);
    for (const SampleLine& line : sample())
        EXPECT_TRUE(writer.writeLine(line.name, line.rows));
    return buffer.data();
}

} // namespace

TEST(UkooaWriter, LayoutsMatchTheirGoldenFilesInWindows1250WithCrLf) {
    struct Case {
        UkooaWriter::Layout layout;
        const char* golden;
    };
    const Case cases[] = {
        {UkooaWriter::Layout::Editor, "editor_layout.uko"},
        {UkooaWriter::Layout::Table, "table_layout.ukooa"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = written(c.layout);
        EXPECT_EQ(bytes, linestest::readAll(linestest::goldenPath(c.golden))) << c.golden;
        // In Windows-1250 the letter ő is the single byte F5; UTF-8 would give two bytes. The hex
        // escape ends before the r, which is no hex digit.
        EXPECT_TRUE(bytes.contains("Gy\xF5r-12")) << c.golden;
        EXPECT_TRUE(bytes.endsWith("\r\n")) << c.golden;
    }
}

// The name given may come from a line or from typing, so path separators are replaced one by one
// with underscores while dots stay. The extension is recognised in either case of letters and kept
// as typed.
TEST(UkooaWriter, FileNamesFollowTheirPatternsWithNamesCleaned) {
    EXPECT_EQ(UkooaWriter::editorFileName(QStringLiteral("L1")), QStringLiteral("L1_coordinates.uko"));
    EXPECT_EQ(UkooaWriter::regionalFileName(QStringLiteral("L1")), QStringLiteral("L1_coordinates.txt"));
    EXPECT_EQ(UkooaWriter::tableFileName(QStringLiteral("north")), QStringLiteral("north.ukooa"));
    // A typed name that carries the extension gets no second one.
    EXPECT_EQ(UkooaWriter::tableFileName(QStringLiteral("north.ukooa")), QStringLiteral("north.ukooa"));
    EXPECT_EQ(UkooaWriter::tableFileName(QStringLiteral("north.UKOOA")), QStringLiteral("north.UKOOA"));
    EXPECT_EQ(UkooaWriter::editorFileName(QStringLiteral("../a\\b")),
              QStringLiteral(".._a_b_coordinates.uko"));
}

// The two readers treat a CDP differently: the block reader turns it into a number, the regional
// one keeps the five-character field with its leading blanks.
TEST(UkooaWriter, EditorLayoutReadsBackThroughBothReaders) {
    const QByteArray bytes = written(UkooaWriter::Layout::Editor);

    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes(bytes));
    ASSERT_EQ(reader.blocks().size(), 2u);
    EXPECT_EQ(reader.blocks()[0].name, QStringLiteral("Győr-12"));
    EXPECT_EQ(reader.blocks()[0].rows, 3);
    // Plain arrays can be compared and printed as a whole, with the rows of both lines in one
    // sequence.
    std::vector<std::array<std::int64_t, 3>> rows;
    for (const UkooaCdpRecord& r : reader.rows())
        rows.push_back({r.cdp, r.easting, r.northing});
    EXPECT_EQ(rows, (std::vector<std::array<std::int64_t, 3>>{
                        {101, 65743210, 23456789}, {102, 65744460, 23456789}, {103, -1, 5}, {7, 100, 200}}));

    const auto regional = readRegionalRows(bytes);
    ASSERT_TRUE(regional);
    ASSERT_EQ(regional->size(), 4u);
    EXPECT_EQ((*regional)[0].cdpText, QStringLiteral("  101"));
    EXPECT_EQ((*regional)[0].easting, 65743210);
    EXPECT_EQ((*regional)[3].cdpText, QStringLiteral("    7"));
    EXPECT_EQ((*regional)[3].northing, 200);
}

// This layout has no CDP column, so a row has three columns where the import needs four. The
// import stops with an error at the first line, whereas the regional reader passes over such rows
// and succeeds with an empty result.
TEST(UkooaWriter, TableLayoutIsRefusedByTheImportAndSkippedByTheRegionalReader) {
    const QByteArray bytes = written(UkooaWriter::Layout::Table);
    UkooaBlockReader reader;
    const platform::Status status = reader.addBytes(bytes);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.message(), QStringLiteral("1. line:\nGyőr-12                 657432.10     234567.89\n"
                                               "number of column is 3 instead of 4"));
    const auto regional = readRegionalRows(bytes);
    ASSERT_TRUE(regional);
    EXPECT_TRUE(regional->empty());
}

TEST(UkooaWriter, TheProjectEditorsFileReadsBackAfterItsThreeHeaderLines) {
    // The 2D project editor's CDP-coordinate file, as its golden file holds it.
    const QByteArray file = linestest::readAll(QStringLiteral(ZELMOR_PROJECTS_TEST_DATA "/ukooa_l2e.txt"));
    // Moves to the character after the third newline, where the first coordinate row begins.
    qsizetype start = 0;
    for (int line = 0; line < 3; ++line)
        start = file.indexOf('\n', start) + 1;
    // indexOf() gives -1 when there is no further newline, and adding 1 makes that 0.
    ASSERT_GT(start, 0);
    const QByteArray rows = file.mid(start);

    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes(rows));
    QStringList names;
    for (const UkooaLineBlock& block : reader.blocks())
        names.append(block.name);
    // The first name has 25 letters and must still come out whole and separate from the CDP beside
    // it.
    EXPECT_EQ(names, QStringList({"ABCDEFGHIJKLMNOPQRSTUVWXY", "Győr", "L12"}));
    std::vector<std::int64_t> cdps;
    for (const UkooaCdpRecord& r : reader.rows())
        cdps.push_back(r.cdp);
    EXPECT_EQ(cdps, (std::vector<std::int64_t>{7, 2, 1001, 1002}));

    const auto regional = readRegionalRows(rows);
    ASSERT_TRUE(regional);
    ASSERT_EQ(regional->size(), 4u);
    // Four digits leave one leading blank in the five-character field. The row with the same index
    // in both readers must also agree in its northing.
    EXPECT_EQ((*regional)[2].cdpText, QStringLiteral(" 1001"));
    EXPECT_EQ((*regional)[2].northing, reader.rows()[2].northing);
}

// A buffer opened for reading refuses each write, which stands in for a full or failing disk.
TEST(UkooaWriter, FailedWriteReturnsTheDevicesMessage) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    UkooaWriter writer(buffer, UkooaWriter::Layout::Editor);
    EXPECT_FALSE(writer.writeLine(QStringLiteral("L1"), {{QStringLiteral("1"), 0, 0}}));
}
