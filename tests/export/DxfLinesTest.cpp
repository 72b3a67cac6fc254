// The annotated-line block of the DXF export and the writers of the processed and acquired 2D lines:
// annotations, ticks and name placement, the frame, descending lines, equal numbers, project names, the
// block counter and the report rows.
#include "DxfLinesTestSupport.h"

#include "controls/ReportFile.h"

#include <QFile>

using namespace exporttest;
using mapexport::DxfAnnotatedLine;
using mapexport::DxfNumberedPoint;
using mapexport::DxfSegmentSearch;

namespace {

// Group code 10 holds the X of an entity's first point, for a LINE the X of its start.
std::vector<float> xs(const std::vector<DxfEntity>& list) {
    std::vector<float> out;
    for (const DxfEntity& e : list)
        out.push_back(e.number(10));
    return out;
}

// ----- the block of one line

TEST(DxfAnnotatedLine, RisingLineHasAnnotationsAtStepMultiplesTicksBetweenAndBothEnds) {
    // The first argument switches the frame: false leaves the segments unclipped, true cuts them
    // at the window given after it.
    LineRig rig(false);
    rig.write(QStringLiteral("A"), straightLine(1, 250));
    const auto blocks = rig.blockEntities();
    // The points stand 10 m apart from x = 0, so number k is at (k - 1) x 10. The labels are the
    // start, the multiples of 100, the end and last the name.
    EXPECT_EQ(tags(blocks, "ATTDEF"), (QStringList{"p-1", "p-100", "p-200", "p-250", "NAME"}));
    // Start, two annotations, the ticks 10 ... 240 and the end: every tick stands where its number is.
    const std::vector<DxfEntity> ticks = ofType(blocks, "LINE", QStringLiteral("T"));
    // The numbers 100 and 200 are multiples of both steps, so 990 and 1990 are expected twice:
    // here as annotations and again in the loop as ticks. That makes 28 strokes, four from the
    // list and the end plus 24 from the loop.
    std::vector<float> expected = {0.0f, 990.0f, 1990.0f};
    for (int k = 10; k <= 240; k += 10)
        expected.push_back(float(k - 1) * 10.0f);
    expected.push_back(2490.0f);
    EXPECT_EQ(xs(ticks), expected);
    // The insert carries the same attributes in the same order, then SEQEND.
    const auto inserts = rig.insertEntities();
    ASSERT_GE(inserts.size(), 2u);
    EXPECT_EQ(inserts.front().type, "INSERT");
    // A block is named after its line and the running block number, so two lines of the same name
    // still get different blocks.
    EXPECT_EQ(inserts.front().value(2), "A-1");
    // Group 66 set to 1 tells a reader that ATTRIB entities follow, up to the SEQEND; without it
    // they would not be taken as part of the insert.
    EXPECT_EQ(inserts.front().value(66), "1");
    EXPECT_EQ(inserts.back().type, "SEQEND");
    EXPECT_EQ(tags(inserts, "ATTRIB"), tags(blocks, "ATTDEF"));
    // Block order: header, lines, then ticks and attributes, ENDBLK last.
    EXPECT_EQ(blocks.front().type, "BLOCK");
    EXPECT_EQ(blocks.front().value(70), "2");
    EXPECT_EQ(blocks[1].type, "LINE");
    EXPECT_EQ(blocks[1].value(8), "L");
    EXPECT_EQ(blocks.back().type, "ENDBLK");
    // 250 points make 249 segments, each a LINE of its own.
    EXPECT_EQ(ofType(blocks, "LINE", QStringLiteral("L")).size(), 249u);
    EXPECT_EQ(rig.e.m_listCounter, 1);
    EXPECT_EQ(rig.e.m_blockNumber, 2);
}

TEST(DxfAnnotatedLine, DescendingLineIsAnnotatedOnTheLine) {
    // 500 down to 100 along a line that turns north half way.
    std::vector<DxfNumberedPoint> p;
    // Point i has the number 500 - i, so the turn at i = 200 is number 300, at (2000, 0), and the
    // last point is number 100, at (2000, 2000).
    for (int i = 0; i <= 400; ++i) {
        const float x = i <= 200 ? 10.0f * float(i) : 2000.0f;
        const float y = i <= 200 ? 0.0f : 10.0f * float(i - 200);
        p.push_back({500 - i, x, y});
    }
    LineRig rig(false, -10000, -10000, 10000, 10000);
    rig.write(QStringLiteral("D"), p);
    const auto blocks = rig.blockEntities();
    // Start and end keep the direction of the line, but the annotations between them rise. They
    // run from the lowest number up to, but not including, the highest: 100 therefore appears
    // twice, as a multiple and as the end, and 500 once.
    EXPECT_EQ(tags(blocks, "ATTDEF"),
              (QStringList{"p-500", "p-100", "p-200", "p-300", "p-400", "p-100", "NAME"}));
    const auto ticks = ofType(blocks, "LINE", QStringLiteral("T"));
    // Two ends, four annotations at 100 to 400, and ticks at 100, 110 and so on to 490, which are
    // 40.
    EXPECT_EQ(ticks.size(), 2u + 4u + 40u);
    for (const DxfEntity& t : ticks)
        EXPECT_LT(distanceToPolyline(p, t.number(10), t.number(20)), 1.0)
            << t.number(10) << " " << t.number(20);
    // The annotation of 300 stands where 300 is: 200 points from the start, at the turn.
    const auto attdefs = ofType(blocks, "ATTDEF");
    EXPECT_EQ(attdefs[3].value(2), "p-300");
    // The label stands 1 m east and 1.5 m north of the turn at (2000, 0). Had the number been
    // counted from the wrong end of the line, the label would be elsewhere.
    EXPECT_EQ(attdefs[3].value(10), "2001.00");
    EXPECT_EQ(attdefs[3].value(20), "1.50");
    EXPECT_EQ(attdefs[3].value(50), "90.00");
}

TEST(DxfAnnotatedLine, PointerSearchWritesWhatTheLiteralSearchWrites) {
    std::vector<std::vector<DxfNumberedPoint>> lines;
    lines.push_back(straightLine(1, 250));
    lines.push_back(straightLine(500, 401, -1));
    lines.push_back(
        {{10, 0, 0}, {10, 5, 5}, {20, 10, 0}, {20, 20, 0}, {35, 30, 10}, {35, 30, 10}, {60, 50, 0}});
    // This line falls below zero and repeats numbers on the way, while the last one changes
    // direction, so a search that relies on a steady order is not enough for it.
    lines.push_back({{60, 0, 0}, {60, 5, 5}, {40, 10, 0}, {40, 20, 0}, {15, 30, 10}, {-7, 50, 0}});
    lines.push_back({{1, 0, 0}, {50, 10, 0}, {20, 20, 0}, {90, 30, 0}}); // neither rising nor falling
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineRig pointer(false, -100000, -100000, 100000, 100000);
        LineRig literal(false, -100000, -100000, 100000, 100000);
        // Both rigs need the same steps, since the outputs are compared byte for byte and may
        // differ only in the search used.
        pointer.style.ticksStep = literal.style.ticksStep = 3;
        pointer.style.annotationsStep = literal.style.annotationsStep = 7;
        pointer.write(QStringLiteral("X"), lines[i]);
        // The last argument selects the literal search for this rig.
        literal.write(QStringLiteral("X"), lines[i], true);
        EXPECT_EQ(pointer.blocks.data(), literal.blocks.data()) << "line " << i;
        EXPECT_EQ(pointer.entities.data(), literal.entities.data()) << "line " << i;
    }
    // The search itself, k by k, on a descending line with equal neighbours.
    const std::vector<DxfNumberedPoint> d = {{90, 0, 0}, {70, 1, 0}, {70, 2, 0}, {40, 3, 0}, {10, 4, 0}};
    // One search object answers all k in rising order, while findLiterally is given the whole list
    // at each call. The highest number, 90, is left out, as it is when a line is annotated.
    DxfSegmentSearch search(d);
    for (long long k = 10; k < 90; ++k)
        EXPECT_EQ(search.find(k), DxfSegmentSearch::findLiterally(d, k)) << k;
}

// Lowest and highest visible number, the tick step, and the number at which the name is expected.
struct NameCase {
    long long lowV, highV;
    int ticks;
    long long expected;
};

class DxfLineNamePlace : public ::testing::TestWithParam<NameCase> {};

TEST_P(DxfLineNamePlace, MidwayBetweenTicksUnlessTooNearAnEnd) {
    // Between 100 and 174 the middle is 137, which lies between the ticks 130 and 140, so the name
    // goes to 135. Between 140 and 146 the same rule would give 145, only 1 from the end, so the
    // plain middle 143 is taken. Step 0 means no ticks and also gives the middle. Below zero the
    // rule holds too: the middle -20 leads to -15.
    const NameCase c = GetParam();
    EXPECT_EQ(DxfAnnotatedLine::NameNumber(c.lowV, c.highV, c.ticks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfLineNamePlace,
                         ::testing::Values(NameCase{100, 174, 10, 135}, NameCase{140, 146, 10, 143},
                                           NameCase{100, 200, 0, 150}, NameCase{-30, -10, 10, -15},
                                           NameCase{1, 250, 10, 125}));

TEST(DxfAnnotatedLine, EqualNumbersGiveNoNan) {
    LineRig rig(false, -1000, -1000, 1000, 1000);
    rig.style.ticksStep = 1;
    rig.style.annotationsStep = 2;
    // Pairs of equal numbers stand at the start, in the middle and at the end, and the last pair
    // shares its position as well. Interpolating within such a pair divides by a difference of
    // zero, which is where a NaN would come from.
    const std::vector<DxfNumberedPoint> p = {{1, 0, 0},  {1, 10, 0}, {5, 20, 0},
                                             {5, 30, 5}, {9, 40, 5}, {9, 40, 5}};
    rig.write(QStringLiteral("E"), p);
    EXPECT_EQ(scanDrawing(rig.blocks.data()).nonFinite, 0);
    EXPECT_EQ(scanDrawing(rig.entities.data()).nonFinite, 0);
    EXPECT_EQ(rig.e.m_groups.droppedEntities(), 0);
    EXPECT_FALSE(rig.blocks.data().toLower().contains("nan"));
    // 5 sits at the first point of the segment 5-5.
    const auto attdefs = ofType(rig.blockEntities(), "ATTDEF");
    ASSERT_GE(attdefs.size(), 3u);
    // With annotations every 2 the labels begin with the start 1, then 2 and 4, so index 2 is the
    // 4. It lies between the pairs of 1 and 5.
    EXPECT_EQ(attdefs[2].value(2), "p-4");
    // The second argument is the segment. Segment 0 runs from 1 to 1, so a point halfway along it
    // has number 1; segment 4 has no length at all and still gives 9.
    EXPECT_EQ(DxfAnnotatedLine::CdpAtPoint(p, 0, 5, 0), 1);
    EXPECT_EQ(DxfAnnotatedLine::CdpAtPoint(p, 5 - 1, 40, 5), 9);
}

TEST(DxfAnnotatedLine, OnePointOrNoVisibleSegmentWritesNothing) {
    LineRig rig(true, 0, 0, 100, 100);
    // A single point has no segment, and the second line starts at (500, 500), outside the window
    // of 0 to 100.
    rig.write(QStringLiteral("One"), {{1, 10, 10}});
    rig.write(QStringLiteral("Out"), straightLine(1, 10, 1, 500, 500));
    EXPECT_TRUE(rig.blocks.data().isEmpty());
    EXPECT_TRUE(rig.entities.data().isEmpty());
    // A line that writes nothing uses up no block number.
    EXPECT_EQ(rig.e.m_blockNumber, 1);
}

TEST(DxfAnnotatedLine, FrameClipsSegmentsAndDropsTheStartOutside) {
    LineRig rig(true, 0, -100, 100000, 100);
    // Number k stands at -50 + (k - 1) x 10. Number 1 is left of the window and loses its label,
    // number 6 lies on the edge at 0, and 255 at 2490 is inside and keeps its label.
    rig.write(QStringLiteral("F"), straightLine(1, 255, 1, -50));
    const auto blocks = rig.blockEntities();
    const QStringList t = tags(blocks, "ATTDEF");
    EXPECT_FALSE(t.contains(QStringLiteral("p-1")));
    EXPECT_TRUE(t.contains(QStringLiteral("p-255")));
    const auto segments = ofType(blocks, "LINE", QStringLiteral("L"));
    ASSERT_FALSE(segments.empty());
    // The visible part begins exactly on the window's edge.
    EXPECT_FLOAT_EQ(segments.front().number(10), 0.0f);
    for (const DxfEntity& s : segments)
        EXPECT_GE(s.number(10), 0.0f);
}

TEST(DxfAnnotatedLine, WithoutFrameSegmentsStayWholeButTheNameFollowsTheVisiblePart) {
    // The window from 990 to 1990 covers numbers 100 to 200 of the line, but with the frame off it
    // does not cut anything.
    LineRig rig(false, 990, -100, 1990, 100);
    rig.write(QStringLiteral("A"), straightLine(1, 300));
    const auto blocks = rig.blockEntities();
    const auto segments = ofType(blocks, "LINE", QStringLiteral("L"));
    EXPECT_EQ(segments.size(), 299u);
    EXPECT_FLOAT_EQ(segments.front().number(10), 0.0f);
    EXPECT_TRUE(tags(blocks, "ATTDEF").contains(QStringLiteral("p-1")));
    EXPECT_TRUE(tags(blocks, "ATTDEF").contains(QStringLiteral("p-300")));
    // Visible 100 ... 200: the name goes to 155, x = 1540 - 0.25 x 3 (a one-letter name, 3 m high).
    const auto names = ofType(blocks, "ATTDEF", QStringLiteral("N"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].value(10), "1539.25");
    EXPECT_EQ(names[0].value(20), "-4.50");
}

TEST(DxfAnnotatedLine, EmptyNameOrNoHeightWritesNoNameLabel) {
    LineRig rig(false);
    rig.write(QString(), straightLine(1, 20));
    rig.style.lineNameHeight = 0;
    rig.write(QStringLiteral("B"), straightLine(1, 20));
    EXPECT_FALSE(tags(rig.blockEntities(), "ATTDEF").contains(QStringLiteral("NAME")));
    // Both lines still got their blocks, numbers 1 and 2; only the name label is left out.
    EXPECT_EQ(rig.e.m_blockNumber, 3);
}

// ----- the writers of the kinds

struct KindRig {
    // Members are destroyed in reverse order, so the directory, declared first, goes last, after
    // the report file inside it. For the same reason the view stands before the export that refers
    // to it.
    support::TempDir dir;
    mapview::ViewState view = emptyView();
    mapexport::DxfExport e{view};
    QBuffer blocks;
    QBuffer entities;
    std::unique_ptr<controls::ReportFile> report;

    KindRig() {
        blocks.open(QIODevice::WriteOnly);
        entities.open(QIODevice::WriteOnly);
        // The export gets plain pointers to the buffers and the report, which stay owned by the
        // rig.
        e.m_blocksFile = &blocks;
        e.m_entitiesFile = &entities;
        e.m_groups.m_clipXMin = float(kEovOrigin.easting);
        e.m_groups.m_clipYMin = float(kEovOrigin.northing) - 1000;
        e.m_groups.m_clipXMax = float(kEovOrigin.easting) + 10000;
        e.m_groups.m_clipYMax = float(kEovOrigin.northing) + 10000;
        report = std::make_unique<controls::ReportFile>(dir.file(QStringLiteral("r.txt")));
        EXPECT_TRUE(report->open());
        e.m_reportFile = report.get();
    }
    // The report is closed first so that everything written is on disk before it is read. Call
    // this after the writer has run, since later rows would find the file closed.
    QString reportText() {
        report->close();
        QFile f(dir.file(QStringLiteral("r.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    void addProject(const QString& name) {
        mapview::MapProject2D p;
        p.project = name;
        // Ids start at 1 while positions in vP2D start at 0, so the project at index 0 has id 1.
        p.project_id = mapview::RowId(view.vP2D.size() + 1);
        view.vP2D.push_back(p);
    }
    // A processed line of project index project whose CDPs start at start.
    void addLine(const QString& name, int project, int first, int count, GridPoint start, bool draw = true) {
        // The helper appends the line to vL, and the two project fields are then set on that last
        // entry. The project must have been added before, because its id is read from vP2D by
        // index without a check.
        addCdpLine(view, name, first, count, draw, start);
        view.vL.back().vP2D_index = project;
        view.vL.back().project_id = view.vP2D[std::size_t(project)].project_id;
    }
};

mapexport::DxfCdp2DKind cdpKind() {
    mapexport::DxfCdp2DKind k;
    // The sizes are turned from paper to ground before writing: at 1:10000 a name of 5 mm becomes
    // 50 m.
    k.convert(10000.0f); // 50 m names, 25 m line names, 15 m numbers, 5 m ticks
    return k;
}

TEST(DxfCdp2DLines, ProjectNamesStandAtTheMeanOfEachRunOfLines) {
    KindRig rig;
    rig.addProject(QStringLiteral("Alpha"));
    rig.addProject(QStringLiteral("Beta"));
    rig.addLine(QStringLiteral("A1"), 0, 1, 3, {650000, 200000});
    rig.addLine(QStringLiteral("A2"), 0, 1, 3, {651000, 200000});
    rig.addLine(QStringLiteral("B1"), 1, 1, 3, {652000, 200000});
    // A3 belongs to Alpha again but comes after Beta's line, so it starts a new run with its own
    // name, placed at the mean of its three points only. The order of vL decides this, not the
    // project alone.
    rig.addLine(QStringLiteral("A3"), 0, 1, 3, {653000, 200000});
    auto kind = cdpKind();
    kind.WriteDxf2DCdpLines(rig.e);
    const auto texts = ofType(dxfEntities(rig.entities.data()), "TEXT");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].value(1), "Alpha");
    EXPECT_EQ(texts[0].value(8), "2DCDP_PROJECTNAMES");
    // Mean of six points: x 650000 + 12.5 and 651000 + 12.5; y rises by 7.25 a point and 100 a line.
    EXPECT_EQ(texts[0].value(10), "650512.50");
    EXPECT_EQ(texts[0].value(20), "200057.25");
    EXPECT_EQ(texts[0].value(40), "50.00");
    EXPECT_EQ(texts[1].value(1), "Beta");
    EXPECT_EQ(texts[2].value(1), "Alpha");
    EXPECT_EQ(texts[2].value(10), "653012.50");
    const QString report = rig.reportText();
    // The row numbers run on across the project headings: B1 is row 3, not row 1 of Beta.
    EXPECT_TRUE(
        report.contains(QStringLiteral("\r\n2D CDP lines:\r\n\r\n\r\nAlpha project:\r\n    layer  line\r\n"
                                       "  1.    0  A1\r\n  2.    0  A2\r\n\r\nBeta project:\r\n    layer  "
                                       "line\r\n  3.    0  B1\r\n\r\nAlpha project:\r\n")))
        << report.toStdString();
}

TEST(DxfCdp2DLines, NoProjectNameAtHeightZero) {
    KindRig rig;
    rig.addProject(QStringLiteral("Alpha"));
    rig.addLine(QStringLiteral("A1"), 0, 1, 3, {650000, 200000});
    auto kind = cdpKind();
    kind.m_cdpProjectNameSize = 0;
    kind.WriteDxf2DCdpLines(rig.e);
    EXPECT_TRUE(ofType(dxfEntities(rig.entities.data()), "TEXT").empty());
    EXPECT_EQ(ofType(dxfEntities(rig.entities.data()), "INSERT").size(), 1u);
}

TEST(DxfCdp2DLines, LineOutsideHasNoBlockButItsRowAndItsShareOfTheName) {
    KindRig rig;
    rig.addProject(QStringLiteral("Alpha"));
    rig.addLine(QStringLiteral("In"), 0, 1, 3, {650000, 200000});
    rig.addLine(QStringLiteral("Out"), 0, 1, 3, {640000, 200000});
    rig.addLine(QStringLiteral("Hidden"), 0, 1, 3, {650000, 200000}, false);
    auto kind = cdpKind();
    kind.WriteDxf2DCdpLines(rig.e);
    const auto entities = dxfEntities(rig.entities.data());
    EXPECT_EQ(ofType(entities, "INSERT").size(), 1u);
    const auto texts = ofType(entities, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    // The line outside still counts for the mean: 650012.50 and 640012.50 give 645012.50. The
    // hidden line does not, as it would pull the value to about 646679.17.
    EXPECT_EQ(texts[0].value(10), "645012.50");
    const QString report = rig.reportText();
    EXPECT_TRUE(report.contains(QStringLiteral("  2.    0  Out\r\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("Hidden")));
}

TEST(DxfCdp2DLines, BlockNumbersWrapAfterTheLargestInt) {
    KindRig rig;
    rig.addProject(QStringLiteral("Alpha"));
    rig.addLine(QStringLiteral("L 1"), 0, 1, 3, {650000, 200000});
    rig.addLine(QStringLiteral("L 2"), 0, 1, 3, {650100, 200000});
    // This is the largest 32-bit int, so adding 1 would overflow. The counter goes back to 1
    // instead, and the second line takes that number.
    rig.e.m_blockNumber = 2147483647;
    auto kind = cdpKind();
    kind.WriteDxf2DCdpLines(rig.e);
    const auto inserts = ofType(dxfEntities(rig.entities.data()), "INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    // Spaces are removed from the line name when the block name is built.
    EXPECT_EQ(inserts[0].value(2), "L1-2147483647");
    EXPECT_EQ(inserts[1].value(2), "L2-1");
    EXPECT_EQ(rig.e.m_blockNumber, 2);
}

TEST(DxfCdp2DLines, LayerNumberChoosesTheLayersAndOutOfRangeIsRefused) {
    KindRig rig;
    rig.addProject(QStringLiteral("Alpha"));
    rig.addLine(QStringLiteral("A1"), 0, 1, 120, {650000, 200000});
    rig.addLine(QStringLiteral("A2"), 0, 1, 3, {650000, 201000});
    rig.view.vL[0].layer = 5;
    rig.view.vL[1].layer = 9;
    auto kind = cdpKind();
    // The accepted layer numbers are 0 to 7. The refusal is what keeps A2, on layer 9, out of the
    // drawing, although its row in the report still shows the 9.
    EXPECT_FALSE(kind.SelectCdpLineLayers(8));
    EXPECT_FALSE(kind.SelectCdpLineLayers(-1));
    kind.WriteDxf2DCdpLines(rig.e);
    const auto blocks = dxfEntities(rig.blocks.data());
    EXPECT_EQ(blocks.front().value(8), "CDP_LINE_5");
    EXPECT_FALSE(ofType(blocks, "LINE", QStringLiteral("CDP_SHP_5")).empty());
    EXPECT_FALSE(ofType(blocks, "ATTDEF", QStringLiteral("CDP_NUM_5")).empty());
    EXPECT_EQ(ofType(blocks, "ATTDEF", QStringLiteral("CDP_NAME_5")).size(), 1u);
    EXPECT_EQ(ofType(dxfEntities(rig.entities.data()), "INSERT").size(), 1u);
    EXPECT_TRUE(rig.reportText().contains(QStringLiteral("  2.    9  A2\r\n")));
}

// ----- acquired lines

mapexport::DxfSps2DKind spsKind() {
    mapexport::DxfSps2DKind k;
    k.convert(10000.0f);
    return k;
}

TEST(DxfSps2DLines, ReceiversAreNumberedWithoutTheFraction) {
    KindRig rig;
    mapview::MapSpsProject2D project;
    project.project = QStringLiteral("Acq");
    rig.view.vP2DSPS.push_back(project);
    const int line = addSpsLine(rig.view, QStringLiteral("R1"));
    addSpsPoints(rig.view.vR2D, line, 1, 1234, 3);
    // Point numbers are kept in hundredths, so 123450 stands for 1234.5. The label is expected as
    // 1234: the fraction is cut off, not rounded up.
    rig.view.vR2D[0].pointNumber = 123450;
    rig.view.m_drawnReceivers2D = 1;
    auto kind = spsKind();
    kind.write(rig.e);
    const auto blocks = dxfEntities(rig.blocks.data());
    EXPECT_EQ(tags(blocks, "ATTDEF").front(), QStringLiteral("p-1234"));
    EXPECT_EQ(blocks.front().value(8), "2DSPS_LINES_0");
    EXPECT_FALSE(ofType(blocks, "LINE", QStringLiteral("2DSPS_SHAPES_0")).empty());
    const auto entities = dxfEntities(rig.entities.data());
    EXPECT_TRUE(ofType(entities, "CIRCLE").empty());
    const auto texts = ofType(entities, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].value(8), "2DSPS_PROJECTNAMES");
    const QString report = rig.reportText();
    EXPECT_TRUE(
        report.contains(QStringLiteral("\r\n2D SPS lines:\r\n\r\n\r\nAcq project:\r\n    layer  line\r\n"
                                       "  1.    0  R1\r\n")))
        << report.toStdString();
}

TEST(DxfSps2DLines, SourcesInsideTheWindowAreCirclesFrameOrNot) {
    KindRig rig;
    mapview::MapSpsProject2D project;
    rig.view.vP2DSPS.push_back(project);
    const int line = addSpsLine(rig.view, QStringLiteral("S1"));
    const int hidden = addSpsLine(rig.view, QStringLiteral("S2"), false);
    addSpsPoints(rig.view.vS2D, line, 1, 1, 2);
    // Five sources are seeded, and two become circles: this one lies west of the window, and the
    // two of the next call belong to a line that is not drawn.
    addSpsPoints(rig.view.vS2D, line, 1, 1, 1, {600000, 200000});
    addSpsPoints(rig.view.vS2D, hidden, 1, 1, 2);
    rig.view.m_drawnSources2D = 1;
    auto kind = spsKind();
    kind.write(rig.e);
    const auto circles = ofType(dxfEntities(rig.entities.data()), "CIRCLE", QStringLiteral("2DSPS_SOURCES"));
    ASSERT_EQ(circles.size(), 2u);
    // The radius 0.05 is scaled like the other sizes, by 10 at 1:10000.
    EXPECT_EQ(circles[0].value(40), "0.50");
    // Sources alone make no annotated line, so no block is written.
    EXPECT_TRUE(rig.blocks.data().isEmpty());
}

} // namespace
