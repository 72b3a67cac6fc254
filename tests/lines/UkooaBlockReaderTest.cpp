// The import's reading of a selection of CDP-coordinate files into line blocks and rows.
#include "lines/UkooaBlockReader.h"
#include "lines/UkooaRegionalReader.h"
#include "support/ScriptedUi.h"

#include "LinesTestSupport.h"

#include <gtest/gtest.h>

using namespace lines;

namespace {

struct BlockView {
    int index;
    int rows;
    int increasing;
    QString name;
    bool operator==(const BlockView&) const = default;
};

std::vector<BlockView> blocksOf(const UkooaBlockReader& reader) {
    std::vector<BlockView> out;
    for (const UkooaLineBlock& b : reader.blocks())
        out.push_back({b.index, b.rows, b.increasing, b.name});
    return out;
}

void PrintTo(const BlockView& b, std::ostream* os) {
    *os << '{' << b.index << ',' << b.rows << ',' << b.increasing << ',' << b.name.toStdString() << '}';
}

} // namespace

TEST(UkooaBlockReader, ConsecutiveRowsOfOneNameFormABlockAndANameMetAgainStartsANewOne) {
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes("A 1 0 0\r\nA 2 0 0\r\nB 1 0 0\r\nA 3 0 0\r\n"));
    EXPECT_EQ(blocksOf(reader), (std::vector<BlockView>{{0, 2, 1, "A"}, {1, 1, 1, "B"}, {2, 1, 1, "A"}}));
    ASSERT_EQ(reader.rows().size(), 4u);
    EXPECT_EQ(reader.rows()[3].block, 2);
    EXPECT_EQ(reader.rows()[3].cdp, 3);
}

TEST(UkooaBlockReader, IncreasingFlagNeedsStrictlyGrowingCdpNumbers) {
    struct Case {
        const char* bytes;
        int increasing;
    };
    const Case cases[] = {
        {"L 10 0 0\nL 20 0 0\nL 20 0 0\n", 0},
        {"L 10 0 0\nL 30 0 0\nL 20 0 0\n", 0},
        {"L 10 0 0\nL 20 0 0\nL 15 0 0\n", 0},
        {"L 10 0 0\nL 11 0 0\nL 13 0 0\n", 1},
        {"L 10 0 0\n", 1},
    };
    for (const Case& c : cases) {
        UkooaBlockReader reader;
        ASSERT_TRUE(reader.addBytes(c.bytes));
        ASSERT_EQ(reader.blocks().size(), 1u) << c.bytes;
        EXPECT_EQ(reader.blocks()[0].increasing, c.increasing) << c.bytes;
    }
}

TEST(UkooaBlockReader, NamesCompareExactlyAndCaseSensitively) {
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes("L1 1 0 0\nl1 2 0 0\nL1 3 0 0\n"));
    EXPECT_EQ(reader.blocks().size(), 3u);
}

TEST(UkooaBlockReader, RowsAreConvertedAsTheFormatSays) {
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes("L1 101 12.29 7.5\n  L1   102   4.35   1.0  \nL1\t12.0\t1e3\t-0.019\t"));
    ASSERT_EQ(reader.rows().size(), 3u);
    const UkooaCdpRecord& a = reader.rows()[0];
    EXPECT_EQ(a.cdp, 101);
    EXPECT_EQ(a.easting, 1229);
    EXPECT_EQ(a.northing, 750);
    EXPECT_EQ(reader.rows()[1].easting, 435);
    EXPECT_EQ(reader.rows()[1].northing, 100);
    EXPECT_EQ(reader.rows()[2].cdp, 12);
    EXPECT_EQ(reader.rows()[2].easting, 100000);
    EXPECT_EQ(reader.rows()[2].northing, -2);
    // 12 after 102 is not increasing.
    EXPECT_EQ(reader.blocks()[0].increasing, 0);
}

TEST(UkooaBlockReader, AFieldThatIsNotWhollyANumberStopsBothReadersNamingFileRowAndField) {
    struct Case {
        const char* row;
        const char* field; // the field refused, or nullptr when the row is read
        std::int64_t cdp;
        std::int64_t easting;
    };
    const Case cases[] = {
        {"L1 101 72750O.00 100.0", "72750O.00", 0, 0},
        {"L1 1077x2.50 1.0 2.0", "1077x2.50", 0, 0},
        {"L1 101 abc 2.0", "abc", 0, 0},
        {"L1 12.7 1.0 2.0", "12.7", 0, 0},
        {"L1 101 1.0 2,5", "2,5", 0, 0},
        {"L1 101 1.0 .", ".", 0, 0},
        {"L1 101 1e 2.0", "1e", 0, 0},
        {"L1 101 inf 2.0", "inf", 0, 0},
        {"L1 101 0x10 2.0", "0x10", 0, 0},
        {"L1 1e3 1.0 2.0", "1e3", 0, 0},
        {"L1 101.0 1.0 2.0", nullptr, 101, 100},
        {"L1 101 1e3 2.0", nullptr, 101, 100000},
        {"L1 101 -0.019 2.0", nullptr, 101, -2},
        {"L1 -5 +.5 2E-1", nullptr, -5, 50},
        {"L1 101 1.0 2.0\t", nullptr, 101, 100},
    };
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("survey.uko"));
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray("L1 100 1 1\n\n") + c.row + "\n";
        linestest::writeAll(path, bytes);
        UkooaBlockReader reader;
        const platform::Status status = reader.addFiles({path});
        const auto regional = readRegionalFile(path);
        if (c.field) {
            const QString message = QStringLiteral("%1\n2. line:\n%2\n'%3' is not a number")
                                        .arg(path, QString::fromLatin1(c.row), QString::fromLatin1(c.field));
            ASSERT_FALSE(status) << c.row;
            EXPECT_EQ(status.message(), message);
            ASSERT_FALSE(regional) << c.row;
            EXPECT_EQ(regional.message(), message);
        } else {
            ASSERT_TRUE(status) << c.row << ": " << status.message().toStdString();
            ASSERT_EQ(reader.rows().size(), 2u) << c.row;
            EXPECT_EQ(reader.rows()[1].cdp, c.cdp) << c.row;
            EXPECT_EQ(reader.rows()[1].easting, c.easting) << c.row;
            ASSERT_TRUE(regional) << c.row;
            ASSERT_EQ(regional->size(), 2u);
            EXPECT_EQ((*regional)[1].easting, c.easting) << c.row;
        }
    }
}

TEST(UkooaBlockReader, ReadingMovesTheProgressAPercentAStepAndStopsAtItsCancel) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "L1 " + QByteArray::number(i + 1) + " 1.0 2.0\n";
    support::TempDir dir;
    const QString first = dir.file(QStringLiteral("a.uko"));
    const QString second = dir.file(QStringLiteral("b.uko"));
    linestest::writeAll(first, bytes);
    linestest::writeAll(second, bytes);
    support::RecordingProgress progress;
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addFiles({first, second}, &progress));
    EXPECT_GE(progress.steps(), 98);
    EXPECT_LE(progress.steps(), 100);
    EXPECT_EQ(reader.rows().size(), 2000u);

    support::RecordingProgress cancelling(30);
    UkooaBlockReader stopped;
    const platform::Status status = stopped.addFiles({first, second}, &cancelling);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().isEmpty());
    EXPECT_TRUE(stopped.cancelled());
    EXPECT_EQ(cancelling.steps(), 30);
    EXPECT_LT(stopped.rows().size(), 700u);
}

TEST(UkooaBlockReader, ARowWithoutFourFieldsStopsWithTheColumnCountMessage) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    const Case cases[] = {
        {"L1 1 0 0\nL1 2 0\n", "2. line:\nL1 2 0\nnumber of column is 3 instead of 4"},
        {"L1 1 0 0\r\n\r\n\r\nLINE A 2 0 0\r\n",
         "2. line:\nLINE A 2 0 0\nnumber of column is 5 instead of 4"},
        {"   \n", "1. line:\n   \nnumber of column is 0 instead of 4"},
        {"\n\nL1 1 0 0 x", "1. line:\nL1 1 0 0 x\nnumber of column is 5 instead of 4"},
    };
    for (const Case& c : cases) {
        UkooaBlockReader reader;
        const platform::Status status = reader.addBytes(c.bytes);
        ASSERT_FALSE(status) << c.bytes;
        EXPECT_EQ(status.message(), QString::fromLatin1(c.message));
    }
}

TEST(UkooaBlockReader, MessagesNameTheFileAndTheRowWithinItAndBlocksEndWithTheirFile) {
    support::TempDir dir;
    const QString first = dir.file(QStringLiteral("a.uko"));
    const QString second = dir.file(QStringLiteral("b.ukooa"));
    const QString empty = dir.file(QStringLiteral("empty.uko"));
    linestest::writeAll(first, "A 1 0 0\n\nA 2 0 0\n");
    linestest::writeAll(empty, "\r\n\r\n");
    linestest::writeAll(second, "A 3 0 0\nB 1 0 0\nB 2 0\n");

    UkooaBlockReader reader;
    const platform::Status status = reader.addFiles({first, empty, second});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.message(),
              second + QStringLiteral("\n3. line:\nB 2 0\nnumber of column is 3 instead of 4"));

    UkooaBlockReader ok;
    ASSERT_TRUE(ok.addFiles({first, empty, first}));
    EXPECT_EQ(blocksOf(ok), (std::vector<BlockView>{{0, 2, 1, "A"}, {1, 2, 1, "A"}}));
    EXPECT_EQ(ok.rowNumber(), 4);
}

TEST(UkooaBlockReader, ByteOrderMarkIsDroppedAndWindows1250NamesAreDecoded) {
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addBytes("\xEF\xBB\xBFGy\xC5\x91r 1 0 0\n"));
    ASSERT_TRUE(reader.addBytes("Gy\xF5r 1 0 0\n"));
    EXPECT_EQ(blocksOf(reader), (std::vector<BlockView>{{0, 1, 1, "Győr"}, {1, 1, 1, "Győr"}}));
}

TEST(UkooaBlockReader, CoordinateBeyond32BitsStopsTheReadingNamingTheRow) {
    UkooaBlockReader reader;
    const platform::Status status = reader.addBytes("L1 1 0 0\nL1 2 30000000 0\n");
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().startsWith(QStringLiteral("2. line:\nL1 2 30000000 0\n")));
}

TEST(UkooaBlockReader, FileThatCannotBeOpenedIsReported) {
    support::TempDir dir;
    UkooaBlockReader reader;
    const QString path = dir.file(QStringLiteral("missing.uko"));
    const platform::Status status = reader.addFile(path);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().startsWith(path + QStringLiteral(" file open error!\n")));
}

TEST(UkooaBlockReader, DemoFileHoldsThreeIncreasingLines) {
    UkooaBlockReader reader;
    ASSERT_TRUE(reader.addFile(QStringLiteral(ZELMOR_DEMO_DIR "/demo_lines_eov.uko")));
    EXPECT_EQ(blocksOf(reader), (std::vector<BlockView>{
                                    {0, 400, 1, "DEMO-01"}, {1, 400, 1, "DEMO-02"}, {2, 400, 1, "DEMO-03"}}));
    EXPECT_EQ(reader.rows().front().easting, 72500000);
    EXPECT_EQ(reader.rows().front().northing, 11000000);
}
