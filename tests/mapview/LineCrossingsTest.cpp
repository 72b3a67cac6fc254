// The crossing report of loaded processed lines: its layout, the geometry of a crossing, the duplicate rule,
// and the same bytes as the plain all-pairs computation on random lines.
#include "LineCrossingsOracle.h"

#include "mapview/CrossingsHandOver.h"
#include "mapview/LineCrossings.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/SystemText.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

using namespace mapview;

namespace {

// x becomes the easting and y the northing, in stored units, before the report divides them by the
// factor.
struct Pt {
    int cdp;
    int x;
    int y;
};

// The position in the list becomes the line index of the points, while id is the rowid and may
// repeat.
struct LineSpec {
    QString name;
    RowId id;
    std::vector<Pt> points;
};

// The points refer to lines by position in vL, so the two lists belong together and have to come
// from one build() call.
struct Lists {
    DisplayList<MapLine2D> vL;
    DisplayList<MapCdpPoint> vC;
};

// A line without points still gets its entry in vL, and therefore a block in the report. The index
// is taken before push_back, so that it is the position of the new line.
Lists build(const std::vector<LineSpec>& lines) {
    Lists lists;
    for (const LineSpec& spec : lines) {
        MapLine2D line;
        line.linename = spec.name;
        line.line_id = spec.id;
        const int index = int(lists.vL.size());
        lists.vL.push_back(line);
        for (const Pt& p : spec.points)
            lists.vC.push_back(MapCdpPoint{index, p.cdp, LINE_TYPE_NORMAL, p.x, p.y});
    }
    return lists;
}

// The engine's report as bytes, and as text with "\n" line ends.
struct Written {
    QByteArray bytes;
    QString text;
    CrossingsOutcome outcome;
};

// cancelAtStep has an effect only when no record is passed; with a record, the cancel step given
// to that object's constructor counts. Pass a record when a test has to look at titles or steps
// afterwards.
Written write(const Lists& lists, int factor = 100, int cancelAtStep = -1,
              support::RecordingProgress* record = nullptr) {
    Written w;
    QBuffer buffer(&w.bytes);
    buffer.open(QIODevice::WriteOnly);
    support::RecordingProgress progress(cancelAtStep);
    LineCrossings crossings(lists.vL, lists.vC, factor);
    w.outcome = crossings.write(buffer, record ? *record : progress);
    w.text = QString::fromUtf8(w.bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return w;
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// 4 and 13 are the lengths of the two column titles, so W = 16 leaves 12 and 3 blanks. W must be
// at least 13.
QString headerText(int W) {
    return QStringLiteral("line") + blanks(W - 4) + QStringLiteral("        cdp ") +
           QStringLiteral("crossing line") + blanks(W - 13) +
           QStringLiteral("        cdp    easting   northing\n\n");
}

// c1 is the CDP on the block's own line and c2 the CDP on the other line. Easting and northing are
// the printed values, already divided by the factor: 100 stored units are 1.0 here.
struct Row {
    int c1;
    const char* other;
    int c2;
    double easting;
    double northing;
};

// An empty rows list stands for the "no crossing" row.
struct Block {
    const char* line;
    std::vector<Row> rows;
};

// Builds the expected text without the oracle's helpers. The first row continues on the line that
// holds the name; later rows start with W blanks in its place.
QString blocksText(const std::vector<Block>& blocks, int W) {
    QString text = headerText(W);
    for (const Block& b : blocks) {
        text += QString::fromLatin1(b.line).leftJustified(W);
        if (b.rows.empty()) text += QStringLiteral("    no crossing\n");
        bool first = true;
        for (const Row& r : b.rows) {
            if (!first) text += blanks(W);
            first = false;
            // Each arg() call searches the text already filled in, so a name containing a marker
            // such as %1 would upset the row. The coordinates are formatted first, with one
            // decimal, and padded as strings.
            text += QStringLiteral(" %1 %2 %3 %4 %5\n")
                        .arg(r.c1, 10)
                        .arg(QString::fromLatin1(r.other).leftJustified(W))
                        .arg(r.c2, 10)
                        .arg(QString::number(r.easting, 'f', 1).rightJustified(10))
                        .arg(QString::number(r.northing, 'f', 1).rightJustified(10));
        }
    }
    return text;
}

// width must be given when a name is longer than 16 characters, and then equals the longest name.
struct GeometryCase {
    const char* what;
    std::vector<LineSpec> lines;
    std::vector<Block> expected;
    int width = 16;
};

class CrossingGeometry : public ::testing::TestWithParam<GeometryCase> {};

// The bytes are compared twice, with blocks written by hand and with the oracle, so an error
// common to the engine and the oracle would still show in the first comparison. The factor of 100
// has to be the same in write() and report().
TEST_P(CrossingGeometry, WritesTheExpectedBlocks) {
    const GeometryCase& c = GetParam();
    const Lists lists = build(c.lines);
    const Written w = write(lists);
    EXPECT_EQ(w.text, blocksText(c.expected, c.width)) << c.what;
    // The plain all-pairs computation agrees to the byte.
    EXPECT_EQ(w.bytes, crossingsoracle::fileBytes(crossingsoracle::report(lists.vL, lists.vC, 100)))
        << c.what;
    EXPECT_FALSE(w.outcome.cancelled);
    EXPECT_EQ(w.outcome.blocks, int(c.lines.size()));
}

// The two cross at (100, 100), printed as 1.0 and 1.0. The CDP is 2 on either line: 2 * 100 / 200
// + 1 + 0.5 = 2.5, truncated to 2.
const std::vector<Pt> kEastWest = {{1, 0, 100}, {3, 200, 100}};
const std::vector<Pt> kNorthSouth = {{1, 100, 0}, {3, 100, 200}};

// In the shared vertex case both segments of A reach (100, 1000) and give CDP 2 on A and 12 on B,
// so the second hit equals the row before it and is dropped. In the 0.1 case B passes northing 100
// at easting 10.1, just inside A's end at 10 plus 0.1; its CDPs are 10 * 10.1 / 10 + 1.5 = 11.6 on
// A and 10 * 1 / 10 + 1.5 = 2.5 on B, written as 11 and 2. With B ending at easting 12 the
// crossing moves to 10.2 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossingGeometry,
    ::testing::Values(
        GeometryCase{"a vertex shared by two segments of either line is written once",
                     {{"A", 1, {{1, 0, 1000}, {2, 100, 1000}, {3, 200, 1000}}},
                      {"B", 2, {{11, 100, 950}, {13, 100, 1050}}}},
                     {{"A", {{2, "B", 12, 1.0, 10.0}}}, {"B", {{12, "A", 2, 1.0, 10.0}}}}},
        GeometryCase{"segments meeting at an end point at an angle cross there",
                     {{"A", 1, {{1, 0, 1000}, {2, 100, 1000}}}, {"B", 2, {{5, 100, 1000}, {6, 100, 1100}}}},
                     {{"A", {{2, "B", 5, 1.0, 10.0}}}, {"B", {{5, "A", 2, 1.0, 10.0}}}}},
        GeometryCase{"a crossing 0.1 units beyond the end of a segment counts",
                     {{"A", 1, {{1, 0, 100}, {11, 10, 100}}}, {"B", 2, {{1, 10, 99}, {11, 11, 109}}}},
                     {{"A", {{11, "B", 2, 0.1, 1.0}}}, {"B", {{2, "A", 11, 0.1, 1.0}}}}},
        GeometryCase{"a crossing 0.2 units beyond the end of a segment does not",
                     {{"A", 1, {{1, 0, 100}, {11, 10, 100}}}, {"B", 2, {{1, 10, 99}, {11, 12, 109}}}},
                     {{"A", {}}, {"B", {}}}},
        GeometryCase{"collinear overlapping segments do not cross",
                     {{"A", 1, {{1, 0, 100}, {2, 100, 100}}}, {"B", 2, {{1, 50, 100}, {2, 150, 100}}}},
                     {{"A", {}}, {"B", {}}}},
        GeometryCase{"a steep segment interpolates along the northing",
                     {{"A", 1, {{1, 0, 30}, {101, 100, 30}}}, {"B", 2, {{1, 10, 0}, {101, 10, 100}}}},
                     {{"A", {{11, "B", 31, 0.1, 0.3}}}, {"B", {{31, "A", 11, 0.1, 0.3}}}}},
        GeometryCase{"a line with one point has no crossing",
                     {{"A", 1, {{5, 50, 50}}}, {"B", 2, kEastWest}, {"C", 3, kNorthSouth}},
                     {{"A", {}}, {"B", {{2, "C", 2, 1.0, 1.0}}}, {"C", {{2, "B", 2, 1.0, 1.0}}}}},
        GeometryCase{"a load of one point has no crossing", {{"A", 1, {{5, 50, 50}}}}, {{"A", {}}}},
        GeometryCase{"a 20-character name widens both name columns",
                     {{"ABCDEFGHIJKLMNOPQRST", 1, kEastWest}, {"B", 2, kNorthSouth}},
                     {{"ABCDEFGHIJKLMNOPQRST", {{2, "B", 2, 1.0, 1.0}}},
                      {"B", {{2, "ABCDEFGHIJKLMNOPQRST", 2, 1.0, 1.0}}}},
                     20},
        GeometryCase{"crossings come in the order of the line's points, then of the other lines' points",
                     {{"A", 1, {{1, 0, 100}, {2, 100, 100}, {3, 200, 100}}},
                      {"D", 4, {{1, 60, 0}, {3, 60, 200}}},
                      {"C", 3, {{1, 50, 0}, {3, 50, 200}}},
                      {"B", 2, {{1, 150, 0}, {3, 150, 200}}}},
                     {{"A", {{2, "D", 2, 0.6, 1.0}, {2, "C", 2, 0.5, 1.0}, {3, "B", 2, 1.5, 1.0}}},
                      {"D", {{2, "A", 2, 0.6, 1.0}}},
                      {"C", {{2, "A", 2, 0.5, 1.0}}},
                      {"B", {{2, "A", 3, 1.5, 1.0}}}}},
        GeometryCase{"rowids 65536 apart are two lines, and CDP numbers keep 32 bits",
                     {{"A", 1, kEastWest}, {"B", 65537, {{39999, 100, 0}, {40001, 100, 200}}}},
                     {{"A", {{2, "B", 40000, 1.0, 1.0}}}, {"B", {{40000, "A", 2, 1.0, 1.0}}}}},
        GeometryCase{"a crossing equal to the last pair of the previous block is written",
                     {{"B", 2, kEastWest}, {"C", 3, kNorthSouth}},
                     {{"B", {{2, "C", 2, 1.0, 1.0}}}, {"C", {{2, "B", 2, 1.0, 1.0}}}}},
        GeometryCase{"two lines of one geometry crossed by a third both appear in its block",
                     {{"A1", 1, kEastWest}, {"A2", 2, kEastWest}, {"C", 3, kNorthSouth}},
                     {{"A1", {{2, "C", 2, 1.0, 1.0}}},
                      {"A2", {{2, "C", 2, 1.0, 1.0}}},
                      {"C", {{2, "A1", 2, 1.0, 1.0}, {2, "A2", 2, 1.0, 1.0}}}}},
        GeometryCase{"lines of one rowid are one line and do not cross each other",
                     {{"A", 7, kEastWest}, {"A", 7, kNorthSouth}, {"C", 3, {{1, 50, 0}, {3, 50, 200}}}},
                     {{"A", {{2, "C", 2, 0.5, 1.0}}},
                      {"A", {{2, "C", 2, 0.5, 1.0}}},
                      {"C", {{2, "A", 2, 0.5, 1.0}}}}}));

// The crossing lies on the second segment of EAST-WEST: 1 * 2000 / 10000 + 2 + 0.5 = 2.7 gives CDP
// 2. On NORTH-SOUTH it is 2 * 10000 / 20000 + 21 + 0.5 = 21 + 1.5 = 22.5, which gives 22.
TEST(LineCrossings, PlusShapedPairWithLargeCoordinates) {
    const Lists lists =
        build({{"EAST-WEST", 10, {{1, 65000000, 24500000}, {2, 65010000, 24500000}, {3, 65020000, 24500000}}},
               {"NORTH-SOUTH", 12, {{21, 65012000, 24490000}, {23, 65012000, 24510000}}}});
    const Written w = write(lists);
    const QString expected =
        QStringLiteral("line                    cdp crossing line           cdp    easting   northing\n"
                       "\n"
                       "EAST-WEST                 2 NORTH-SOUTH              22   650120.0   245000.0\n"
                       "NORTH-SOUTH              22 EAST-WEST                 2   650120.0   245000.0\n");
    EXPECT_EQ(w.text, expected);
    // The line ends are checked on the raw bytes, because text has had its CR removed.
    EXPECT_TRUE(w.bytes.contains("245000.0\r\nNORTH-SOUTH"));
    EXPECT_EQ(w.outcome.rows, 2);
}

TEST(LineCrossings, InterpolatesAlongTheLongerAxisAndTruncates) {
    // Four points of one line make three segments, starting at 0, 1 and 2. The first is longer in
    // easting, the other two run straight north. The 999 values passed below sit on the axis that
    // must be ignored, so a wrong choice of axis changes the result.
    DisplayList<MapCdpPoint> vC;
    vC.push_back(MapCdpPoint{0, 10, 0, 0, 0});
    vC.push_back(MapCdpPoint{0, 20, 0, 100, 10});
    vC.push_back(MapCdpPoint{0, -20, 0, 100, 110});
    vC.push_back(MapCdpPoint{0, INT_MAX, 0, 100, 111});
    // Along the easting: 10 * 25 / 100 + 10 + 0.5 = 13.
    EXPECT_EQ(InterpolateCdpAtPoint(vC, 0, 25.0, 999.0), 13);
    // Along the northing: -40 * 30 / 100 + 20 + 0.5 = 8.5.
    EXPECT_EQ(InterpolateCdpAtPoint(vC, 1, -999.0, 40.0), 8);
    // Truncated toward zero: -40 * 90 / 100 + 20 + 0.5 = -15.5.
    EXPECT_EQ(InterpolateCdpAtPoint(vC, 1, 0.0, 100.0), -15);
    // Held in 32 bits.
    EXPECT_EQ(InterpolateCdpAtPoint(vC, 2, 100.0, 111.0 + 1e6), INT_MAX);
    // The last point starts no segment.
    EXPECT_EQ(InterpolateCdpAtPoint(vC, 3, 0.0, 0.0), INT_MAX);
}

TEST(LineCrossings, StepsOncePerLineAndStopsBeforeTheNextBlockOnCancel) {
    const Lists lists =
        build({{"B", 2, kEastWest}, {"C", 3, kNorthSouth}, {"D", 4, {{1, 50, 0}, {3, 50, 200}}}});
    // The cancel comes at step 2, before the block of C is begun, so one block is complete and two
    // steps are counted.
    support::RecordingProgress record(2);
    const Written w = write(lists, 100, -1, &record);
    EXPECT_TRUE(w.outcome.cancelled);
    EXPECT_EQ(w.outcome.blocks, 1);
    // Both rows carry the CDP pair 2 and 2, since D is met at 2 * 50 / 200 + 1 + 0.5 = 2.0. They
    // are kept because the other line differs.
    EXPECT_EQ(w.text, blocksText({{"B", {{2, "C", 2, 1.0, 1.0}, {2, "D", 2, 0.5, 1.0}}}}, 16));
    EXPECT_EQ(record.titles(), QStringList{QStringLiteral("Computing line's crossings...")});
    EXPECT_EQ(record.lower(), 0);
    EXPECT_EQ(record.upper(), 3);
    EXPECT_EQ(record.steps(), 2);
    EXPECT_TRUE(record.finished());

    // The same lists without a cancel: three lines, three steps, three blocks.
    support::RecordingProgress whole;
    const Written all = write(lists, 100, -1, &whole);
    EXPECT_EQ(whole.steps(), 3);
    EXPECT_EQ(all.outcome.blocks, 3);
    EXPECT_EQ(all.bytes, crossingsoracle::fileBytes(crossingsoracle::report(lists.vL, lists.vC, 100)));
}

// The name has 22 characters but takes 31 bytes in UTF-8, as nine of its letters need two bytes. A
// width counted in bytes would shift the columns; 22 - 4 leaves the 18 blanks expected after
// "line".
TEST(LineCrossings, NameWidthCountsCharacters) {
    const Lists lists =
        build({{QStringLiteral("ÁRVÍZTŰRŐ-TÜKÖRFÚRÓGÉP"), 1, kEastWest}, {"B", 2, kNorthSouth}});
    const Written w = write(lists);
    LineCrossings crossings(lists.vL, lists.vC, 100);
    EXPECT_EQ(crossings.nameWidth(), 22);
    EXPECT_TRUE(w.text.startsWith(QStringLiteral("line") + blanks(18) + QStringLiteral("        cdp ")));
    EXPECT_EQ(w.bytes, crossingsoracle::fileBytes(crossingsoracle::report(lists.vL, lists.vC, 100)));
}

// Random polylines on a coarse lattice: shared vertices, collinear pieces, touching ends, repeated points,
// one-point lines, a few long jumps and repeated rowids.
Lists randomLines(unsigned seed, int lines, int eastOffset, int northOffset) {
    // The engine's sequence is fixed by the seed, but the distribution may map it differently in
    // another standard library. Tests can therefore rely on general properties of the lists and
    // not on particular lines.
    std::mt19937 random(seed);
    const auto uniform = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    std::vector<LineSpec> specs;
    for (int l = 0; l < lines; ++l) {
        LineSpec spec;
        // About one name in five is longer than 16 characters and widens the name columns.
        const int nameLength = uniform(1, 5) == 1 ? uniform(17, 24) : uniform(1, 10);
        for (int c = 0; c < nameLength; ++c)
            spec.name += QChar(u'A' + uniform(0, 25));
        // About one line in forty takes the rowid of an earlier line. The l > 0 test keeps the
        // range 0 to l - 1 from being empty for the first line.
        spec.id = uniform(1, 40) == 1 && l > 0 ? specs[std::size_t(uniform(0, l - 1))].id : RowId(1000 + l);
        // About one line in nine is a single point and has no segment.
        const int points = uniform(1, 9) == 1 ? 1 : uniform(2, 10);
        // The nodes run from 0 to 20 on both axes, 100 units apart. With so few places to go,
        // lines often share vertices and run along each other.
        int x = uniform(0, 20), y = uniform(0, 20);
        int cdp = uniform(-50000, 50000);
        for (int p = 0; p < points; ++p) {
            spec.points.push_back(Pt{cdp, eastOffset + x * 100, northOffset + y * 100});
            // The step can be zero or negative, so CDP numbers may repeat or fall along a line.
            cdp += uniform(-3, 6);
            const int move = uniform(0, 9);
            // The CDP number has already moved on, so the next point has the same place under a
            // possibly different number, and the two make a zero-length segment.
            if (move == 0) continue; // the same point again
            if (move == 1) {
                x = uniform(0, 20);
                y = uniform(0, 20);
            } else {
                // The clamp holds the walk on the lattice; steps of up to two nodes keep most
                // segments short beside the long jumps above.
                x = std::clamp(x + uniform(-2, 2), 0, 20);
                y = std::clamp(y + uniform(-2, 2), 0, 20);
            }
        }
        specs.push_back(spec);
    }
    return build(specs);
}

TEST(LineCrossings, RandomLinesGiveTheSameBytesAsEveryPairTestedInTurn) {
    std::int64_t rows = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Small coordinates, and coordinates of the size a national grid gives.
        const bool far = seed > 3;
        // Seeds 1 to 3 stay near the origin and seeds 4 to 6 are shifted by the offsets, where the
        // products in the intersection formula are far larger and rounding matters more. The
        // number of lines goes from 175 for seed 1 to 300 for seed 6.
        const Lists lists = randomLines(seed, 150 + int(seed) * 25, far ? 65000000 : 0, far ? 24500000 : 0);
        const Written w = write(lists);
        rows += w.outcome.rows;
        const QByteArray expected =
            crossingsoracle::fileBytes(crossingsoracle::report(lists.vL, lists.vC, 100));
        // A difference in size ends the test at once. The contents are compared as a plain
        // condition, so a mismatch prints the seed and not two whole reports.
        ASSERT_EQ(w.bytes.size(), expected.size()) << "seed " << seed;
        EXPECT_TRUE(w.bytes == expected) << "seed " << seed;
    }
    // The lattice makes plenty of crossings.
    EXPECT_GT(rows, 5000);
}

TEST(LineCrossings, ListsWithoutSegmentsOrWithStrayIndexesWriteNoCrossing) {
    // A has no points at all and must still get its block.
    Lists lists = build({{"A", 1, {}}, {"B", 2, kEastWest}, {"C", 3, kNorthSouth}});
    // A point whose line index names no line is no part of any segment.
    lists.vC.push_back(MapCdpPoint{9, 1, 0, 100, 0});
    // With the point above, this would be a segment on the same course as C and would cross B if
    // index 9 were accepted; vL has just the entries 0 to 2.
    lists.vC.push_back(MapCdpPoint{9, 2, 0, 100, 200});
    const Written w = write(lists);
    EXPECT_EQ(w.text,
              blocksText({{"A", {}}, {"B", {{2, "C", 2, 1.0, 1.0}}}, {"C", {{2, "B", 2, 1.0, 1.0}}}}, 16));
    EXPECT_EQ(w.bytes, crossingsoracle::fileBytes(crossingsoracle::report(lists.vL, lists.vC, 100)));
}

TEST(CrossingsHandOver, ReadsEveryRowAsItsLeadingNumberOnce) {
    struct Case {
        const char* text;
        std::vector<RowId> ids;
    };
    // A row without a leading number counts as 0, a number already seen is dropped, and a line end
    // at the end of the text starts no further row. So "abc" and the empty row after it give a
    // single 0. A number too large for 64 bits is held at INT64_MAX. The UTF-8 byte order mark is
    // skipped; its literal is split because the digits of 12 would otherwise be read as part of
    // the last hex escape.
    const Case cases[] = {
        {"", {}},
        {"10\n12\n", {10, 12}},
        {"10\r\n\r\n12abc\r\n  7  \r\n", {10, 0, 12, 7}},
        {"10\r12\r", {10, 12}},
        {"abc\n\n-5\n+6\n10\n10\n", {0, -5, 6, 10}},
        {"70000", {70000}},
        {"\xEF\xBB\xBF"
         "12\n13",
         {12, 13}},
        {"99999999999999999999999\n", {INT64_MAX}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCrossingsHandOver(QByteArray(c.text)), c.ids) << c.text;
}

TEST(CrossingsHandOver, AFileThatCannotBeReadIsAnOpenError) {
    // The folder does not exist, so the open fails with ENOENT, and the message joins the path,
    // the fixed text and the system's text for that error.
    const auto result = ReadCrossingsHandOver(QStringLiteral("/nonexistent-folder/coords2D.txt"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), QStringLiteral("/nonexistent-folder/coords2D.txt file open error!\n") +
                                    support::systemText(ENOENT));
}

} // namespace
