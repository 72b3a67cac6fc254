// The DXF group writer: the exact bytes of every table entry, entity, tail and symbol, the block names
// and the clipping against the map window.
#include "DxfTestSupport.h"

#include <cmath>
#include <limits>

using namespace exporttest;
using mapexport::DxfGroups;

namespace {

// Pins down the output and the geometry of mapexport::DxfGroups. The byte cases each hand a lambda
// to a parameterised test, which runs it and compares the complete output with a literal. The
// symbol tests read the bytes back through linesOf and compare end points as numbers. Tests of
// dropped entities, used layers and failed writes keep one writer over several calls, because the
// writer remembers these between calls. The remaining tests check text encoding, block names and
// numbers, and clipping, where the window limits are set on the writer before the call.
struct GroupCase {
    const char* what;
    std::function<void(DxfGroups&, QIODevice&)> write;
    // Starts with a line end and has none after the last value: the writer puts the line end in
    // front of each code and value, so the output of consecutive calls joins up without an extra
    // separator.
    const char* expected; // "\n" stands for CR LF
};

class DxfGroupBytes : public ::testing::TestWithParam<GroupCase> {};

// Compares the whole output at once, so a changed blank in a group code, a different number of
// decimals or a swapped group order fails the case just as a wrong value does.
TEST_P(DxfGroupBytes, WritesTheFixedSequenceOfGroups) {
    EXPECT_EQ(dxfBytes(GetParam().write), crlf(GetParam().expected));
}

// Lives at namespace scope so that the lambdas below can use it without a capture and still
// convert to the std::function in GroupCase.
const QString L = QStringLiteral("LAY");

// The string in each case also becomes part of the test name, so it must be unique and made of
// letters, digits or underscores. In FilledCircle and Disc, radius 2 around (10, 20) gives
// vertices at y = 19 and y = 21, half a radius from the centre, and a line width of 2.000. A
// stroke of that width along a circle of radius 1 reaches from the centre out to radius 2. Disc
// adds group 70 with 1, which closes the polyline so that the second bulge leads back to the first
// vertex.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfGroupBytes,
    ::testing::Values(
        GroupCase{
            "Text",
            [](DxfGroups& g, QIODevice& f) { g.WriteDxfText(f, L, QStringLiteral("abc"), 1, 2, 0.5f, 90); },
            "\n  0\nTEXT\n  8\nLAY\n 10\n1.00\n 20\n2.00\n 40\n0.50\n  1\nabc\n 50\n90.00"},
        GroupCase{"LineThickness", [](DxfGroups& g, QIODevice& f) { g.WriteDxfLine(f, L, 1, 2, 3, 4); },
                  "\n  0\nLINE\n  8\nLAY\n 39\n 100.00\n 10\n1.00\n 20\n2.00\n 11\n3.00\n 21\n4.00"},
        GroupCase{"VertexBulge", [](DxfGroups& g, QIODevice& f) { g.WriteDxfVertex(f, L, 1.5f, -2.25f); },
                  "\n  0\nVERTEX\n  8\nLAY\n 10\n1.500\n 20\n-2.250\n 42\n1.0"},
        GroupCase{
            "AttdefFlagWithoutBlank",
            [](DxfGroups& g, QIODevice& f) {
                // The output order differs from the argument order: D goes out first under code 1,
                // then P under 3, then T under 2. The flag after code 70 is a bare 0 here, whereas
                // ATTRIB writes it with a leading blank.
                g.WriteDxfAttdef(f, L, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("D"), 1, 2, 3,
                                 0);
            },
            "\n  0\nATTDEF\n  8\nLAY\n 10\n1.00\n 20\n2.00\n 40\n3.00\n  1\nD\n  3\nP\n  2\nT\n 70\n0\n 50\n"
            "0.00"},
        GroupCase{
            "AttribFlagWithBlank",
            [](DxfGroups& g, QIODevice& f) {
                // Differs from ATTDEF in two ways: there is no group 3, and the flag value is a
                // blank followed by 0. The two cases keep these forms from being merged by
                // accident.
                g.WriteDxfAttrib(f, L, QStringLiteral("T"), QStringLiteral("V"), 1, 2, 3, 45);
            },
            "\n  0\nATTRIB\n  8\nLAY\n 10\n1.00\n 20\n2.00\n 40\n3.00\n  1\nV\n  2\nT\n 70\n 0\n 50\n45.00"},
        GroupCase{"Layer",
                  [](DxfGroups& g, QIODevice& f) { g.WriteDxfLayer(f, L, 11, QStringLiteral("CONTINUOUS")); },
                  "\n  0\nLAYER\n  2\nLAY\n 70\n 0\n 62\n11\n  6\nCONTINUOUS"},
        GroupCase{"Style",
                  [](DxfGroups& g, QIODevice& f) {
                      // The 0.5 appears under code 41 as 0.50, while the height under code 40
                      // stays at 0.0. The sequence ends with code 4 and an empty value, so the
                      // line end after the 4 belongs to the expected bytes.
                      g.WriteDxfStyle(f, QStringLiteral("CONDENSED"), QStringLiteral("TXT"), 0.5f);
                  },
                  "\n  0\nSTYLE\n  2\nCONDENSED\n 70\n 0\n 40\n0.0\n 41\n0.50\n 50\n0.0\n 71\n 0\n 42\n1.0\n "
                  " 3\nTXT\n"
                  "  4\n"},
        GroupCase{"TableHeader",
                  [](DxfGroups& g, QIODevice& f) { g.WriteDxfTableHeader(f, QStringLiteral("LAYER"), 11); },
                  "\n  0\nTABLE\n  2\nLAYER\n 70\n11"},
        GroupCase{
            "BlockHeader",
            [](DxfGroups& g, QIODevice& f) { g.WriteDxfBlockHeader(f, L, QStringLiteral("B-1"), 2, 1, 2); },
            "\n  0\nBLOCK\n  8\nLAY\n  2\nB-1\n 70\n2\n 10\n1.00\n 20\n2.00"},
        GroupCase{
            "InsertWithoutFollow",
            [](DxfGroups& g, QIODevice& f) { g.WriteDxfInsert(f, L, QStringLiteral("B"), 0, 1, 2, 3, 4, 5); },
            "\n  0\nINSERT\n  8\nLAY\n  2\nB\n 10\n1.00\n 20\n2.00\n 41\n3.00\n 42\n4.00\n 50\n5.00"},
        GroupCase{
            "InsertWithFollow",
            [](DxfGroups& g, QIODevice& f) { g.WriteDxfInsert(f, L, QStringLiteral("B"), 1, 1, 2, 3, 4, 5); },
            "\n  0\nINSERT\n  8\nLAY\n 66\n1\n  2\nB\n 10\n1.00\n 20\n2.00\n 41\n3.00\n 42\n4.00\n 50\n5.00"},
        GroupCase{"NegativeCoordinate",
                  [](DxfGroups& g, QIODevice& f) { g.WriteDxfPoint(f, L, -12.5f, 1e7f); },
                  "\n  0\nPOINT\n  8\nLAY\n 10\n-12.50\n 20\n10000000.00"},
        GroupCase{"Circle", [](DxfGroups& g, QIODevice& f) { g.WriteDxfCircle(f, L, 1, 2, 3); },
                  "\n  0\nCIRCLE\n  8\nLAY\n 10\n1.00\n 20\n2.00\n 40\n3.00"},
        GroupCase{
            "Trace", [](DxfGroups& g, QIODevice& f) { g.WriteDxfTrace(f, L, 1, 2, 3, 4, 5, 6, 7, 8); },
            "\n  0\nTRACE\n  8\nLAY\n 10\n1.00\n 20\n2.00\n 11\n3.00\n 21\n4.00\n 12\n5.00\n 22\n6.00\n 13\n"
            "7.00\n 23\n8.00"},
        GroupCase{"Tails",
                  [](DxfGroups& g, QIODevice& f) {
                      // The first three calls write no group 0, so in a drawing they extend the
                      // entity written just before them. They must therefore follow their TEXT or
                      // similar entity directly, before anything else starts a new one.
                      g.WriteDxfTextAlignment(f, 1, 2);
                      g.WriteDxfTextStyle(f, QStringLiteral("SIMPLEX"));
                      g.WriteDxfWidthFactor(f, 0.25f);
                      // From here on each call starts a new record with group 0. SEQEND and ENDBLK
                      // carry the layer, ENDTAB does not.
                      g.WriteDxfSeqEnd(f, L);
                      g.WriteDxfBlockEnd(f, L);
                      g.WriteDxfTableEnd(f);
                  },
                  "\n 72\n1\n 11\n1.00\n 21\n2.00\n  7\nSIMPLEX\n 41\n0.25\n  0\nSEQEND\n  8\nLAY\n  "
                  "0\nENDBLK\n  8\n"
                  "LAY\n  0\nENDTAB"},
        GroupCase{"NameWithLineEndStaysOneGroup",
                  [](DxfGroups& g, QIODevice& f) {
                      // A raw line end inside the text would start a new group and turn the rest
                      // into a LINE entity. Each CR and each LF becomes one blank, so CR LF plus
                      // the two blanks before the 0 give four blanks in the expected value.
                      g.WriteDxfText(f, L, QStringLiteral("a\r\n  0\r\nLINE"), 0, 0, 1, 0);
                  },
                  "\n  0\nTEXT\n  8\nLAY\n 10\n0.00\n 20\n0.00\n 40\n1.00\n  1\na    0  LINE\n 50\n0.00"},
        GroupCase{"FilledCircle", [](DxfGroups& g, QIODevice& f) { g.WriteDxfFilledCircle(f, L, 10, 20, 2); },
                  "\n  0\nCIRCLE\n  8\nLAY\n 10\n10.00\n 20\n20.00\n 40\n2.00"
                  "\n  0\nPOLYLINE\n  8\nLAY\n 66\n1\n 40\n2.000\n 41\n2.000"
                  "\n  0\nVERTEX\n  8\nLAY\n 10\n10.000\n 20\n19.000\n 42\n1.0"
                  "\n  0\nVERTEX\n  8\nLAY\n 10\n10.000\n 20\n21.000\n 42\n1.0"
                  "\n  0\nSEQEND\n  8\nLAY"},
        GroupCase{"Disc", [](DxfGroups& g, QIODevice& f) { g.WriteDxfDisc(f, L, 10, 20, 2); },
                  "\n  0\nPOLYLINE\n  8\nLAY\n 66\n1\n 70\n1\n 40\n2.000\n 41\n2.000"
                  "\n  0\nVERTEX\n  8\nLAY\n 10\n10.000\n 20\n19.000\n 42\n1.0"
                  "\n  0\nVERTEX\n  8\nLAY\n 10\n10.000\n 20\n21.000\n 42\n1.0"
                  "\n  0\nSEQEND\n  8\nLAY"}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.what); });

// The entity names and end points of the LINEs a symbol writes.
std::vector<std::array<double, 4>> linesOf(const QByteArray& bytes, QStringList* entities = nullptr) {
    // Returns x1, y1, x2, y2 for each LINE in the order written. If a list is passed, the names of
    // other entities such as CIRCLE are collected there too, so a test can check the full
    // sequence.
    std::vector<std::array<double, 4>> lines;
    std::array<double, 4> current{};
    bool inLine = false;
    for (const auto& [code, value] : dxfPairs(bytes)) {
        if (code == 0) {
            // Group 0 is the only sign that the previous entity has ended, so a LINE is stored
            // when the next entity begins and not when its last coordinate arrives.
            if (inLine) lines.push_back(current);
            inLine = value == "LINE";
            if (entities) *entities << QString::fromLatin1(value);
        }
        // Other entities use codes 10 and 20 as well, for instance the centre of a circle;
        // skipping them keeps their coordinates out of the current line.
        if (!inLine) continue;
        if (code == 10) current[0] = value.toDouble();
        if (code == 20) current[1] = value.toDouble();
        if (code == 11) current[2] = value.toDouble();
        if (code == 21) current[3] = value.toDouble();
    }
    // No group 0 follows the last entity, so a LINE at the end has to be stored here. Without this
    // a triangle would yield two lines instead of three.
    if (inLine) lines.push_back(current);
    return lines;
}

TEST(DxfSymbols, HairCircleHasSixHairsAndCrossedCircleEight) {
    QStringList entities;
    const auto hair = linesOf(
        dxfBytes([](DxfGroups& g, QIODevice& f) { g.WriteDxfHairCircle(f, L, 0, 0, 10); }), &entities);
    EXPECT_EQ(entities, (QStringList{"CIRCLE", "LINE", "LINE", "LINE", "LINE", "LINE", "LINE"}));
    ASSERT_EQ(hair.size(), 6u);
    const double c = 7.07; // cos(pi/4) x 10, printed with two decimals
    // Each hair runs outward from the circle at radius 10 to radius 20. The directions are 0, 45,
    // 90, 135, 180 and 270 degrees, in that order; the lower diagonals are absent.
    const std::vector<std::array<double, 4>> expected = {{10, 0, 20, 0},   {c, c, 14.14, 14.14},
                                                         {0, 10, 0, 20},   {-c, c, -14.14, 14.14},
                                                         {-10, 0, -20, 0}, {0, -10, 0, -20}};
    // The tolerance of 0.006 covers the rounding to two decimals, which can shift a value by up to
    // 0.005.
    for (std::size_t i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(hair[i][std::size_t(k)], expected[i][std::size_t(k)], 0.006) << i << "," << k;

    const auto crossed =
        linesOf(dxfBytes([](DxfGroups& g, QIODevice& f) { g.WriteDxfCrossedCircle(f, L, 0, 0, 10); }));
    ASSERT_EQ(crossed.size(), 8u);
    // Entries 6 and 7 are the two hairs added to the six above, at 225 and 315 degrees: one starts
    // at x = -7.07 and ends at y = -14.14, the other ends at x = 14.14.
    EXPECT_NEAR(crossed[6][0], -c, 0.006);
    EXPECT_NEAR(crossed[6][3], -14.14, 0.006);
    EXPECT_NEAR(crossed[7][2], 14.14, 0.006);
}

TEST(DxfSymbols, TriangleIsEquilateralApexUp) {
    QStringList entities;
    const auto t = linesOf(
        dxfBytes([](DxfGroups& g, QIODevice& f) { g.WriteDxfTriangle(f, L, 100, 200, 10); }), &entities);
    EXPECT_EQ(entities, (QStringList{"LINE", "LINE", "LINE"}));
    ASSERT_EQ(t.size(), 3u);
    // R = 13: apex (100, 213), B = (100 - 11.26, 193.5), C = (100 + 11.26, 193.5).
    EXPECT_NEAR(t[0][0], 100, 0.001);
    // The size 10 is scaled by 1.3 to the circumradius 13. The base then lies 13 x 0.5 = 6.5 below
    // the centre, and its corners are 13 x cos(30 degrees) = 11.26 to either side.
    EXPECT_NEAR(t[0][1], 213, 0.001);
    EXPECT_NEAR(t[0][2], 88.74, 0.006);
    EXPECT_NEAR(t[0][3], 193.5, 0.006);
    EXPECT_NEAR(t[1][2], 111.26, 0.006);
    // The third line ends at the apex x again, which closes the outline.
    EXPECT_NEAR(t[2][2], 100, 0.001);
}

TEST(DxfSymbols, RectangleIsFourLinesInOrder) {
    const auto r =
        linesOf(dxfBytes([](DxfGroups& g, QIODevice& f) { g.WriteDxfRectangle(f, L, 1, 2, 3, 4); }));
    // Each line starts where the one before it ended, and the last returns to (1, 2). Exact
    // comparison works because whole numbers survive printing with two decimals and reading back.
    const std::vector<std::array<double, 4>> expected = {
        {1, 2, 3, 2}, {3, 2, 3, 4}, {3, 4, 1, 4}, {1, 4, 1, 2}};
    EXPECT_EQ(r, expected);
}

TEST(DxfGroupsText, CodePageMissingCharactersAndControls) {
    EXPECT_EQ(DxfGroups::EncodeWindows1250(QStringLiteral("Győr Ő")), QByteArray("Gy\xF5r \xD5"));
    // The three UTF-8 bytes form a single character that Windows-1250 lacks, so it gives one
    // question mark, not three.
    EXPECT_EQ(DxfGroups::EncodeWindows1250(QString::fromUtf8("a\xE4\xB8\xADz")), QByteArray("a?z"));
    // Control characters become blanks, not question marks, and the text keeps its length.
    EXPECT_EQ(DxfGroups::EncodeWindows1250(QStringLiteral("a\tb\x1a")), QByteArray("a b "));
}

TEST(DxfGroupsText, NonFiniteNumberLeavesTheEntityAndItsTailsOut) {
    mapexport::DxfGroups groups;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    groups.WriteDxfPoint(buffer, L, 1, 2);
    const qint64 before = buffer.size();
    // A NaN coordinate must leave out the entity as a whole; a partly written TEXT would leave
    // groups in the drawing that belong to nothing.
    groups.WriteDxfText(buffer, L, QStringLiteral("x"), std::numeric_limits<float>::quiet_NaN(), 0, 1, 0);
    // This tail has finite data, but its TEXT was dropped. If it were written, its group 7 would
    // attach to the earlier POINT, so the writer has to remember the drop until the next entity.
    groups.WriteDxfTextStyle(buffer, QStringLiteral("SIMPLEX"));
    groups.WriteDxfLine(buffer, L, 0, 0, std::numeric_limits<float>::infinity(), 0);
    EXPECT_EQ(buffer.size(), before);
    // Counts the TEXT and the LINE; the suppressed tail does not count as an entity of its own.
    EXPECT_EQ(groups.droppedEntities(), 2);
    // A valid entity ends the dropped state, so output resumes.
    groups.WriteDxfPoint(buffer, L, 3, 4);
    EXPECT_GT(buffer.size(), before);
    EXPECT_FALSE(buffer.data().toLower().contains("nan"));
    EXPECT_FALSE(buffer.data().toLower().contains("inf"));
}

TEST(DxfGroupsText, RecordsEveryLayerOnceInFirstUseOrder) {
    mapexport::DxfGroups groups;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    groups.WriteDxfPoint(buffer, QStringLiteral("B"), 0, 0);
    groups.WriteDxfLine(buffer, QStringLiteral("A"), 0, 0, 1, 1);
    groups.WriteDxfPoint(buffer, QStringLiteral("B"), 0, 0);
    // A block header counts as a use of its layer C, while the block name X is not recorded. The
    // second B adds nothing, and the result keeps first-use order instead of sorting to A, B, C.
    groups.WriteDxfBlockHeader(buffer, QStringLiteral("C"), QStringLiteral("X"), 0, 0, 0);
    EXPECT_EQ(groups.usedLayers(), (std::vector<QString>{"B", "A", "C"}));
}

TEST(DxfGroupsText, RefusedWritesAreRemembered) {
    mapexport::DxfGroups groups;
    // With CR LF, one of these points takes 44 bytes and two take 88, so the 50 given to the
    // device lies between them: the first call succeeds and the second does not.
    RefusingDevice device(50);
    device.open(QIODevice::WriteOnly);
    groups.WriteDxfPoint(device, L, 1, 2);
    EXPECT_FALSE(groups.failed());
    groups.WriteDxfPoint(device, L, 1, 2);
    EXPECT_TRUE(groups.failed());
}

struct NameCase {
    const char* in;
    const char* out;
};

class DxfBlockNames : public ::testing::TestWithParam<NameCase> {};

// Blanks are removed, while punctuation such as a slash, bracket or dot becomes an underscore, one
// for each character. The cut to 20 characters comes after that: in the alphabet case the blank
// does not use up a place, so the name still reaches T. Letters outside ASCII, such as the ő in
// Győr, stay.
TEST_P(DxfBlockNames, ReplacesAndCuts) {
    EXPECT_EQ(DxfGroups::MakeDxfBlockName(QString::fromUtf8(GetParam().in)),
              QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfBlockNames,
                         ::testing::Values(NameCase{"Line 12/3 (A).b", "Line12_3_A__b"},
                                           NameCase{"A:B*C?", "A_B_C_"},
                                           NameCase{"a,b+c\\d;e|f=g\"h<i>j`k", "a_b_c_d_e_f_g_h_i_j_"},
                                           NameCase{"ABCDEFGHIJ KLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
                                           NameCase{"Győr 1", "Győr1"}));

TEST(DxfBlockNumbers, GoBackToOneAfterTheLargestInt) {
    EXPECT_EQ(DxfGroups::NextBlockNumber(1), 2);
    EXPECT_EQ(DxfGroups::NextBlockNumber(2147483646), 2147483647);
    // Adding 1 to the largest int would be signed overflow, which C++ leaves undefined, so the
    // number must wrap to 1 before the addition.
    EXPECT_EQ(DxfGroups::NextBlockNumber(2147483647), 1);
}

struct ClipCase {
    const char* what;
    geo::RealSegment in;
    // 1 means the segment lies inside, with the edge counting as inside; -1 means it was shortened
    // to the window; 0 means no part is inside. For 1 and 0 the segment must come back unchanged.
    int result;
    geo::RealSegment out;
};

class DxfClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DxfClip, ClipsAgainstTheMapWindow) {
    mapexport::DxfGroups groups;
    groups.m_clipXMin = 0;
    groups.m_clipXMax = 100;
    groups.m_clipYMin = 0;
    groups.m_clipYMax = 50;
    geo::RealSegment s = GetParam().in;
    // Clips in place, so s is a copy of the parameter and holds the result that is compared below.
    EXPECT_EQ(groups.ClipDxfSegment(s), GetParam().result);
    const geo::RealSegment& out = GetParam().out;
    EXPECT_EQ(s.x1, out.x1);
    EXPECT_EQ(s.y1, out.y1);
    EXPECT_EQ(s.x2, out.x2);
    EXPECT_EQ(s.y2, out.y2);
}

// Diagonal rises 60 over 120, so from (-10, -5) it meets x = 0 at y = 0 and x = 100 at y = 50,
// exactly the corners. BesideACorner has one end above the window and one to the right, so no
// single side rules it out; but its line reaches x = 100 only at y = 60, and y = 50 only at x =
// 110, so it misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfClip,
    ::testing::Values(ClipCase{"EndOnEdge", {0, 10, 50, 20}, 1, {0, 10, 50, 20}},
                      ClipCase{"Inside", {10, 10, 50, 20}, 1, {10, 10, 50, 20}},
                      ClipCase{"ThroughOutsideToOutside", {-50, 25, 150, 25}, -1, {0, 25, 100, 25}},
                      ClipCase{"Diagonal", {-10, -5, 110, 55}, -1, {0, 0, 100, 50}},
                      ClipCase{"BesideACorner", {90, 70, 120, 40}, 0, {90, 70, 120, 40}},
                      ClipCase{"WhollyWest", {-10, 0, -5, 40}, 0, {-10, 0, -5, 40}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.what); });

TEST(DxfClipPolyline, FirstSegmentThatIsNotOutsideDecides) {
    mapexport::DxfGroups groups;
    // Sets just the upper limits; the lower ones keep the values a new writer starts with.
    groups.m_clipXMax = 100;
    groups.m_clipYMax = 50;
    EXPECT_EQ(groups.ClipDxfPolyline({}), 0);
    // A single point forms no segment, so the result is 0 even though the point is inside the
    // window.
    EXPECT_EQ(groups.ClipDxfPolyline({{1, 10, 10}}), 0);
    // The first segment stays above y = 50 and counts as outside, so the search goes on; the
    // second enters the window and gives -1.
    EXPECT_EQ(groups.ClipDxfPolyline({{1, -10, 60}, {2, -5, 70}, {3, 10, 10}}), -1);
    EXPECT_EQ(groups.ClipDxfPolyline({{1, -10, 60}, {2, 10, 10}, {3, 20, 20}}), -1);
    // The first segment is inside and settles the answer, although the last point at x = 200 is
    // outside. A result of 1 therefore does not mean that the whole polyline fits in the window.
    EXPECT_EQ(groups.ClipDxfPolyline({{1, 10, 10}, {2, 20, 20}, {3, 200, 20}}), 1);
    EXPECT_EQ(groups.ClipDxfPolyline({{1, -10, 60}, {2, -5, 70}}), 0);
}

} // namespace
