// Wells, upholes and permits in the DXF export: the twelve symbol blocks, wells with their names, bottoms,
// paths and VSP offsets, the uphole symbol, permit outlines with their names, the three pages, and whole
// drawings read back.
#include "DxfLinesTestSupport.h"
#include "ExportAppFixture.h"

#include "app/WellShapeFields.h"
#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/ReportFile.h"
#include "export/DXFPERMITS.h"
#include "export/DXFUPHOLES.h"
#include "export/DXFWELLS.h"
#include "export/DxfCommands.h"
#include "export/DxfKindsWells.h"
#include "export/GetLayer.h"
#include "mapview/ViewMode.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <cmath>

using namespace exporttest;
using mapexport::DxfPermitsKind;
using mapexport::DxfUpholesKind;
using mapexport::DxfWellsKind;

namespace {

// Test bench for one kind at a time: the blocks and the entities go to two separate memory
// buffers, so a test can tell which part of the drawing an entity landed in. Member order matters.
// The view comes before the export built on it, and the directory comes before the report, so the
// report is destroyed before its directory.
struct RigWells {
    support::TempDir dir;
    mapview::ViewState view = emptyView();
    mapexport::DxfExport e{view};
    QBuffer blocks;
    QBuffer entities;
    std::unique_ptr<controls::ReportFile> report;

    // Buffers and report must be open before a kind writes. EXPECT is used because ASSERT returns
    // from the function, which a constructor does not allow.
    explicit RigWells(bool framed = true) {
        blocks.open(QIODevice::WriteOnly);
        entities.open(QIODevice::WriteOnly);
        e.m_blocksFile = &blocks;
        e.m_entitiesFile = &entities;
        // The window is 10 km by 6 km, and the tests choose coordinates against it: 640000 lies
        // west of it, 670000 east and 207000 north.
        e.m_groups.m_clipXMin = 650000;
        e.m_groups.m_clipYMin = 200000;
        e.m_groups.m_clipXMax = 660000;
        e.m_groups.m_clipYMax = 206000;
        e.m_sheet.m_frameDefined = framed ? 1 : 0;
        report = std::make_unique<controls::ReportFile>(dir.file(QStringLiteral("r.txt")));
        EXPECT_TRUE(report->open());
        e.m_reportFile = report.get();
        view.m_drawnWells = view.m_drawnUpholes = view.m_drawnPermits = 1;
    }
    // Closes the report before reading so that the whole text is on disk. Call it last, since
    // nothing can be written to the report afterwards. The file is read without text translation,
    // which is why the expected strings spell out "\r\n".
    QString reportText() {
        report->close();
        QFile f(dir.file(QStringLiteral("r.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The well is an index into m_wells and the id is the point's own VSP id. The two are
    // independent, so one well can carry points of several VSPs.
    void addVsp(int well, mapview::RowId id, double x, double y) {
        mapview::MapVspPoint p;
        p.wellIndex = well;
        p.vsp_id = id;
        p.easting = stored(x);
        p.northing = stored(y);
        view.m_vspPoints.push_back(p);
    }
    // Both parse the buffer again on each call, so a result holds only what was written before the
    // call.
    std::vector<DxfEntity> blockEntities() const { return dxfEntities(blocks.data()); }
    std::vector<DxfEntity> insertEntities() const { return dxfEntities(entities.data()); }
};

// At 1:10000: names 30 m (H), symbols 15 m (R), offsets 2 m; r = 0.25.
DxfWellsKind wellsKind() {
    // At 1:10000 one millimetre on paper is 10 m on the ground, so the default 3.0, 1.5 and 0.2 mm
    // become 30, 15 and 2 m. The block is drawn in units of the name height: radius 0.25 times the
    // insert scale 30 gives 7.5 m, half of the 15 m symbol.
    DxfWellsKind k;
    k.convert(10000.0f);
    return k;
}

// ----- symbols

TEST(DxfWellBlocks, TwelveSymbolsAsGoldenText) {
    // The two offsets are set directly and convert is not called, so the symbols come out with r =
    // 1 and the coordinates below can be read as multiples of r.
    DxfWellsKind k;
    k.m_wellTextOffset = 1.0f;
    k.m_wellTextOffset2 = 2.0f;
    QStringList sequences;
    // Each symbol is written through its own group writer and buffer, so one block's output cannot
    // leak into the next. The type sequences are collected and compared after the loop, so a
    // mismatch shows all twelve together.
    for (int i = 0; i < 12; ++i) {
        const QByteArray bytes =
            dxfBytes([&](mapexport::DxfGroups& g, QIODevice& f) { k.WriteDxfWellBlock(g, f, i); });
        QStringList types;
        for (const DxfEntity& e : dxfEntities(bytes))
            types << QString::fromLatin1(e.type);
        sequences << types.join(QLatin1Char(' '));
        const auto all = dxfEntities(bytes);
        EXPECT_EQ(all.front().value(8), "0");
        EXPECT_EQ(all.front().value(2), mapexport::DxfLayerNames::kWellBlocks[std::size_t(i)].toLatin1());
        const auto attdef = ofType(all, "ATTDEF");
        ASSERT_EQ(attdef.size(), 1u);
        // In an ATTDEF group 2 is the tag and group 3 the prompt. The tag repeats the block's
        // name, so every symbol has a tag of its own.
        EXPECT_EQ(attdef[0].value(2), all.front().value(2));
        EXPECT_EQ(attdef[0].value(3), "Well");
        // The name starts at the second offset, 2.00, and 0.50 below the centre, which is half of
        // its height of 1.00.
        EXPECT_EQ(attdef[0].value(10), "2.00");
        EXPECT_EQ(attdef[0].value(20), "-0.50");
        EXPECT_EQ(attdef[0].value(40), "1.00");
    }
    // The symbols are built from shared parts: a hair circle is a circle with six lines, the
    // crossed one adds two more, and a disc is a polyline of two vertices.
    const QString hair = QStringLiteral("CIRCLE LINE LINE LINE LINE LINE LINE");
    const QString crossed = hair + QStringLiteral(" LINE LINE");
    const QString disc = QStringLiteral("POLYLINE VERTEX VERTEX SEQEND");
    const QString half = QStringLiteral("CIRCLE ") + disc;
    const auto block = [](const QString& body) {
        return QStringLiteral("BLOCK ") + body + QStringLiteral(" ATTDEF ENDBLK");
    };
    // The position in this list is the shape number, which is also the well's layer number: 3 is
    // the plain disc and 4 the crossed hair circle. Only the types and their order are compared
    // here; coordinates are checked separately for shapes 1 and 11.
    EXPECT_EQ(sequences,
              (QStringList{block("CIRCLE"), block("TRACE"), block("TRACE"), block(disc), block(crossed),
                           block(crossed + " " + disc), block(hair + " " + disc), block(crossed + " " + half),
                           block(hair + " " + half), block(hair), block(half), block("LINE LINE LINE")}));
    // The filled square's corners in TRACE order, and the triangle's apex 1.3 r above the centre.
    const auto square =
        ofType(dxfEntities(dxfBytes([&](auto& g, QIODevice& f) { k.WriteDxfWellBlock(g, f, 1); })), "TRACE");
    // A TRACE takes its corners in zigzag order: bottom left, bottom right, top left, top right.
    // Listing them around the perimeter would draw a bow tie instead of a square.
    EXPECT_EQ(square[0].value(10) + " " + square[0].value(20) + " " + square[0].value(11) + " " +
                  square[0].value(21) + " " + square[0].value(12) + " " + square[0].value(22) + " " +
                  square[0].value(13) + " " + square[0].value(23),
              "-1.00 -1.00 1.00 -1.00 -1.00 1.00 1.00 1.00");
    const auto triangle =
        ofType(dxfEntities(dxfBytes([&](auto& g, QIODevice& f) { k.WriteDxfWellBlock(g, f, 11); })), "LINE");
    EXPECT_EQ(triangle[0].value(20), "1.30");
}

// ----- wells

TEST(DxfWells, WellInsideWithNameOutsideOnlyItsOffsets) {
    RigWells rig;
    // In-1 has VSP id 0, which counts as having no VSP. Out-2 lies west of the window, but both of
    // its offset points lie inside, so the offsets must be drawn although the well itself is not.
    addWell(rig.view, QStringLiteral("In-1"), 0, {651000, 201000});
    addWell(rig.view, QStringLiteral("Out-2"), 77, {640000, 201000});
    // A layer other than 0 shows that the offsets stay on WELL_NAME and do not follow their well
    // to a numbered layer.
    rig.view.m_wells[1].layer = 3;
    rig.addVsp(1, 77, 650100, 201000);
    rig.addVsp(1, 77, 650200, 201100);
    auto k = wellsKind();
    k.WriteDxfWells(rig.e);
    const auto entities = rig.insertEntities();
    const auto inserts = ofType(entities, "INSERT");
    ASSERT_EQ(inserts.size(), 2u); // the well and the offsets' line
    EXPECT_EQ(inserts[0].value(2), "WELL");
    EXPECT_EQ(inserts[0].value(8), "WELL_SHP");
    // Group 41 depends on the entity: on the INSERT it is the x scale, here the name height of 30
    // m, and on the ATTRIB below it is the width factor of the text.
    EXPECT_EQ(inserts[0].value(41), "30.00");
    const auto attribs = ofType(entities, "ATTRIB");
    ASSERT_EQ(attribs.size(), 1u);
    EXPECT_EQ(attribs[0].value(1), "In-1");
    EXPECT_EQ(attribs[0].value(8), "WELL_NAME");
    // The name sits half a name height to the right of the well and half below it: 651000 + 15 and
    // 201000 - 15.
    EXPECT_EQ(attribs[0].value(10), "651015.00");
    EXPECT_EQ(attribs[0].value(20), "200985.00");
    EXPECT_EQ(attribs[0].value(41), "0.80");
    const auto circles = ofType(entities, "CIRCLE", QStringLiteral("WELL_NAME"));
    EXPECT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].value(40), "2.00");
    EXPECT_EQ(inserts[1].value(8), "WELL_NAME");
    // Out-2 is missing from the report as well: drawing its offsets does not list the well.
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\nWells without VSP:\r\n  1. In-1\r\n\r\n"));
    EXPECT_EQ(scanDrawing(rig.blocks.data()).nonFinite, 0);
}

// The bottom lies 10 km east of the window. Its symbol is still inserted at the full coordinate,
// while the path is cut at the edge. The top takes its shape from the layer, 7, but the bottom
// gets shape 3 whatever the layer is.
TEST(DxfWells, DeviatedWellGetsBothSymbolsAndAPath) {
    RigWells rig;
    addWell(rig.view, QStringLiteral("D-1"), 5, {651000, 201000});
    rig.view.m_wells[0].e_bottom = stored(670000);
    rig.view.m_wells[0].n_bottom = stored(201500);
    rig.view.m_wells[0].layer = 7;
    auto k = wellsKind();
    k.WriteDxfWells(rig.e);
    const auto entities = rig.insertEntities();
    const auto inserts = ofType(entities, "INSERT");
    // Three inserts in writing order: the top symbol, the bottom symbol and the block that holds
    // the path.
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_EQ(inserts[0].value(2), "WELL_7");
    EXPECT_EQ(inserts[0].value(8), "WELL_7_SHP");
    EXPECT_EQ(inserts[1].value(2), "WELL_3");
    EXPECT_EQ(inserts[1].value(10), "670000.00");
    EXPECT_EQ(inserts[2].value(8), "WELL_NAME");
    const auto attribs = ofType(entities, "ATTRIB");
    ASSERT_EQ(attribs.size(), 2u);
    EXPECT_EQ(attribs[0].value(1), "D-1_top");
    EXPECT_EQ(attribs[1].value(1), "D-1_bottom");
    EXPECT_EQ(attribs[1].value(8), "WELL_3_NAME");
    // The path: clipped at the frame, no label, two zero ticks on "WELL".
    const auto path = ofType(rig.blockEntities(), "LINE", QStringLiteral("WELL_NAME"));
    ASSERT_EQ(path.size(), 1u);
    // Group 11 is the x of the line's end, moved from 670000 back to the window's east edge.
    EXPECT_EQ(path[0].value(11), "660000.00");
    EXPECT_TRUE(ofType(rig.blockEntities(), "ATTDEF", QStringLiteral("WELL")).empty());
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\nWells with VSP:\r\n  1. D-1\r\n\r\n"));
}

// Points are joined per well index, not per VSP id. Well 0 has three points, giving 651100 to
// 651200 and then on to 651300, although the last one has id 6 instead of 5. The point of well 1
// between them neither breaks the chain nor gets a line, because it is alone.
TEST(DxfWells, TwoVspsOfOneWellAreJoinedInListOrderWithoutNan) {
    RigWells rig;
    addWell(rig.view, QStringLiteral("V-1"), 5, {651000, 201000});
    addWell(rig.view, QStringLiteral("V-2"), 0, {652000, 201000});
    rig.addVsp(0, 5, 651100, 201000);
    rig.addVsp(1, 9, 652100, 201000);
    rig.addVsp(0, 5, 651200, 201100);
    rig.addVsp(0, 6, 651300, 201000);
    auto k = wellsKind();
    k.WriteDxfWells(rig.e);
    const auto lines = ofType(rig.blockEntities(), "LINE", QStringLiteral("WELL_NAME"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value(10), "651100.00");
    EXPECT_EQ(lines[0].value(11), "651200.00");
    EXPECT_EQ(lines[1].value(11), "651300.00");
    EXPECT_EQ(scanDrawing(rig.blocks.data() + rig.entities.data()).nonFinite, 0);
    // The scan sees only values that were written, so the drop count is checked too: a result
    // without NaN must not come from entities left out.
    EXPECT_EQ(rig.e.m_groups.droppedEntities(), 0);
}

// With a name height of 0 the symbol cannot be expressed in units of that height, since that would
// divide by zero. The block then has radius 0.50 and the insert scales by the symbol size of 15,
// which gives the same 7.5 m on the ground as 0.25 times 30.
TEST(DxfWells, NameHeightZeroGivesFiniteBlocksScaleRAndNoAttribute) {
    RigWells rig;
    addWell(rig.view, QStringLiteral("Z"), 0, {651000, 201000});
    DxfWellsKind k;
    k.m_wellNameSizeText = QStringLiteral("0");
    k.convert(10000.0f);
    k.WriteDxfWells(rig.e);
    EXPECT_EQ(scanDrawing(rig.blocks.data()).nonFinite, 0);
    // Wider than the scan above, which looks only at groups 10 to 59: here the whole text is
    // searched.
    EXPECT_FALSE(rig.blocks.data().toLower().contains("inf"));
    const auto circle = ofType(rig.blockEntities(), "CIRCLE");
    ASSERT_FALSE(circle.empty());
    EXPECT_EQ(circle[0].value(40), "0.50");
    const auto inserts = ofType(rig.insertEntities(), "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].value(41), "15.00");
    // No attribute follows, and the insert does not say one does.
    EXPECT_TRUE(ofType(rig.insertEntities(), "ATTRIB").empty());
    // Group 66 announces that attributes follow. A reader that finds it set expects ATTRIB
    // entities closed by a SEQEND, so all three must be absent together.
    EXPECT_TRUE(inserts[0].value(66).isEmpty());
    EXPECT_TRUE(ofType(rig.insertEntities(), "SEQEND").empty());
}

// ----- upholes

TEST(DxfUpholes, InsertsOnTheEdgeCountAndHeightZeroLeavesTheNameOut) {
    RigWells rig;
    // U-1 lies exactly on the window's corner and counts as inside, U-2 is one metre too far west,
    // and U-3 is inside but switched off. Only U-1 may appear, in the drawing and in the report.
    addUphole(rig.view, QStringLiteral("U-1"), {650000, 200000});
    addUphole(rig.view, QStringLiteral("U-2"), {649999, 201000});
    addUphole(rig.view, QStringLiteral("U-3"), {651000, 201000});
    rig.view.m_upholes[2].layer = 6;
    rig.view.m_upholes[2].draw = 0;
    DxfUpholesKind k;
    k.convert(10000.0f); // names 15 m, diameter 15 m
    k.WriteDxfUpholes(rig.e);
    const auto entities = rig.insertEntities();
    const auto inserts = ofType(entities, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].value(8), "UPHOLE_0");
    EXPECT_EQ(inserts[0].value(2), "UPHOLE_BLK");
    EXPECT_EQ(inserts[0].value(41), "15.00");
    const auto attribs = ofType(entities, "ATTRIB");
    ASSERT_EQ(attribs.size(), 1u);
    EXPECT_EQ(attribs[0].value(8), "UPHOLENAMES_0");
    EXPECT_EQ(attribs[0].value(10), "650015.00");
    // Half of the 15 m name height below the uphole: 200000 - 7.5. That is south of the window, so
    // it is the uphole's own position that decides, not the place of its name.
    EXPECT_EQ(attribs[0].value(20), "199992.50");
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\nUpholes:\r\n  1. U-1\r\n"));

    // A second bench with its own buffers, so the counts below are not mixed with the inserts
    // written above.
    RigWells zero;
    addUphole(zero.view, QStringLiteral("U-1"), {651000, 201000});
    DxfUpholesKind z;
    z.m_upholeNameSizeText = QStringLiteral("0");
    z.convert(10000.0f);
    z.WriteDxfUpholes(zero.e);
    // No attribute follows, and the insert does not say one does.
    EXPECT_TRUE(ofType(zero.insertEntities(), "ATTRIB").empty());
    ASSERT_EQ(ofType(zero.insertEntities(), "INSERT").size(), 1u);
    EXPECT_TRUE(ofType(zero.insertEntities(), "INSERT")[0].value(66).isEmpty());
    EXPECT_TRUE(ofType(zero.insertEntities(), "SEQEND").empty());
}

TEST(DxfUpholes, TriangleWithoutWellsHasItsOwnProportion) {
    RigWells rig;
    DxfUpholesKind k;
    k.convert(10000.0f);
    k.WriteDxfUpholes(rig.e);
    const auto lines = ofType(rig.blockEntities(), "LINE", QStringLiteral("0"));
    ASSERT_EQ(lines.size(), 3u);
    // Apex at 1.3 x 0.25 in block units; the insert scales by the diameter.
    for (const DxfEntity& l : lines)
        EXPECT_NEAR(std::hypot(l.number(10), l.number(20)), 0.325, 0.006);
    const auto attdef = ofType(rig.blockEntities(), "ATTDEF");
    ASSERT_EQ(attdef.size(), 1u);
    EXPECT_EQ(attdef[0].value(2), "UPHOLE_BLK");
    EXPECT_EQ(attdef[0].value(3), "Uphole");
    EXPECT_EQ(attdef[0].value(10), "0.50");
}

// ----- permits

void addOutline(mapview::ViewState& v, const QString& name, mapview::RowId id,
                const std::vector<GridPoint>& points, bool draw = true) {
    addPermit(v, name, id, points);
    // Relies on addPermit having appended the permit, so that the last element is the new one.
    v.m_permits.back().draw = draw ? 1 : 0;
}

// The second segment runs from 201000 to 207000 and is cut at the north edge, 206000. The name
// goes to that cut end and not to the permit's last point. The outline is not closed by the
// writer: three points give two lines.
TEST(DxfPermits, OutlineCutByTheFrameHasItsNameAtTheEdge) {
    RigWells rig;
    addOutline(rig.view, QStringLiteral("P1"), 11, {{651000, 201000}, {652000, 201000}, {652000, 207000}});
    DxfPermitsKind k;
    k.convert(10000.0f);
    k.WriteDxfPermits(rig.e);
    const auto names = ofType(rig.blockEntities(), "ATTDEF", QStringLiteral("PARMIT_NAMES"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].value(10), "652000.00");
    EXPECT_EQ(names[0].value(20), "206000.00");
    EXPECT_EQ(ofType(rig.blockEntities(), "LINE", QStringLiteral("PERMITS_0")).size(), 2u);
    // The report has one row per point, not per permit, and includes the point outside the window.
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\nPermits\r\n  1. P1\r\n  2. P1\r\n  3. P1\r\n"));
}

// The last segment lies wholly north of the window and leaves no visible end, so the name stays
// where the segment before it was cut, at 206000.
TEST(DxfPermits, LastSegmentOutsideNamesTheLastVisibleEnd) {
    RigWells rig;
    addOutline(rig.view, QStringLiteral("P1"), 11,
               {{651000, 201000}, {652000, 201000}, {652000, 207000}, {653000, 207000}});
    DxfPermitsKind k;
    k.convert(10000.0f);
    k.WriteDxfPermits(rig.e);
    const auto names = ofType(rig.blockEntities(), "ATTDEF");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].value(20), "206000.00");
}

// A single point makes no segment. B must neither be linked to the end of A nor become the start
// of C, so the second line begins at C's own first point, 652000. B still gets its row in the
// report, while the hidden permit gets none.
TEST(DxfPermits, OnePointPermitDoesNotJoinItsNeighbours) {
    RigWells rig;
    addOutline(rig.view, QStringLiteral("A"), 1, {{651000, 201000}, {651500, 201000}});
    addOutline(rig.view, QStringLiteral("B"), 2, {{655000, 205000}});
    addOutline(rig.view, QStringLiteral("C"), 3, {{652000, 202000}, {652500, 202000}});
    addOutline(rig.view, QStringLiteral("Hidden"), 4, {{653000, 203000}, {653500, 203000}}, false);
    DxfPermitsKind k;
    k.convert(10000.0f);
    k.WriteDxfPermits(rig.e);
    const auto lines = ofType(rig.blockEntities(), "LINE");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].value(10), "652000.00");
    EXPECT_EQ(ofType(rig.insertEntities(), "INSERT").size(), 2u);
    EXPECT_EQ(rig.reportText(),
              QStringLiteral("\r\nPermits\r\n  1. A\r\n  2. A\r\n  3. B\r\n  4. C\r\n  5. C\r\n"));
}

TEST(DxfPermits, FlagWithoutDrawnPermitWritesAnEmptySection) {
    RigWells rig;
    addOutline(rig.view, QStringLiteral("Hidden"), 4, {{653000, 203000}, {653500, 203000}}, false);
    DxfPermitsKind k;
    k.convert(10000.0f);
    // Goes through the kind's general write instead of WriteDxfPermits. The view's permit flag is
    // set but no permit is switched on, so the heading reaches the report and the drawing gets
    // nothing.
    k.write(rig.e);
    EXPECT_TRUE(rig.blocks.data().isEmpty());
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\nPermits\r\n"));
}

// ----- pages

class DxfWellPages : public ExportAppFixture {
protected:
    // W1 has no VSP, W2 has VSP 12 and W3 is not drawn. Layer 9 on the first two is neither
    // default, so a test can see that opening the page replaces it.
    void SetUp() override {
        ExportAppFixture::SetUp();
        m_view = emptyView();
        addWell(m_view, QStringLiteral("W1"), 0);
        addWell(m_view, QStringLiteral("W2"), 12);
        addWell(m_view, QStringLiteral("W3"), 0);
        m_view.m_wells[2].draw = 0;
        m_view.m_wells[0].layer = 9;
        m_view.m_wells[1].layer = 9;
    }
    // Drops the registered window handlers first. The one in the shape test captures a local
    // variable by reference and must not be called once that test has ended.
    void TearDown() override {
        app::Windows::reset();
        ExportAppFixture::TearDown();
    }
    mapview::ViewState m_view;
};

// Opening the page writes to the view: listed wells lose their layer 9 and get shape 0 without a
// VSP or shape 3 with one. The undrawn W3 is not listed.
TEST_F(DxfWellPages, OpeningPutsTheDrawnWellsOnTheirDefaultShapes) {
    DxfWellsKind kind;
    mapexport::CDXFWELLS page(kind, m_view);
    page.OnInitDialog();
    EXPECT_EQ(m_view.m_wellShapeNames.size(), 12);
    EXPECT_EQ(m_view.m_wellShapeNames[3], QStringLiteral("filled circle"));
    EXPECT_EQ(cells(*page.m_wellList, 0), (QStringList{"W1", "W2"}));
    EXPECT_EQ(cells(*page.m_wellList, 2), (QStringList{"", "12"}));
    EXPECT_EQ(cells(*page.m_wellList, 3), (QStringList{"circle", "filled circle"}));
    EXPECT_EQ(cells(*page.m_wellList, 4), (QStringList{"0", "3"}));
    EXPECT_EQ(m_view.m_wells[0].layer, 0);
    EXPECT_EQ(m_view.m_wells[1].layer, 3);
    EXPECT_EQ(m_view.m_wells[2].layer, 0);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1459"))->text(), QStringLiteral("3.0"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1460"))->text(), QStringLiteral("1.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1590"))->text(), QStringLiteral("0.2"));
    // W2 has a VSP, yet the button is disabled: no handler for the shape window is registered in
    // this test. The next test registers one and finds the button enabled.
    EXPECT_FALSE(page.m_vspButton->isEnabled());
    EXPECT_EQ(page.m_wellList->m_sortable, 0);
    CellColors colours;
    page.getColumnColors(*page.m_wellList, 1, colours);
    EXPECT_EQ(colours.text, platform::Rgb(250, 0, 0));

    const QString hair = QStringLiteral("hair circle");
    // Editing the shape's name in row 0 must update both the well's layer and the number shown in
    // column 4.
    page.m_wellList->EndLabelEdit(0, mapexport::CDXFWELLS::W_SHAPE, &hair);
    EXPECT_EQ(m_view.m_wells[0].layer, 4);
    EXPECT_EQ(page.m_wellList->GetItemText(0, 4), QStringLiteral("4"));
}

TEST_F(DxfWellPages, ShapeForAllNonVspWellsLeavesVspWellsAndCancelChangesNothing) {
    int asked = 0;
    // Must be registered before the page opens, or the VSP button stays disabled. One handler
    // serves both buttons and tells them apart by the title: it cancels for VSP wells and picks
    // shape 4 for the others.
    app::Windows::provide<app::WellShapeFields>([&asked](QWidget*, app::WellShapeFields& f) {
        ++asked;
        if (f.title == QStringLiteral("Select shape of VSP wells!")) return int(platform::IDCANCEL);
        EXPECT_EQ(f.title, QStringLiteral("Select shape of non-VSP wells!"));
        EXPECT_EQ(f.shapeNames.size(), 12);
        f.shapeIndex = 4;
        f.shapeName = QStringLiteral("hair circle");
        return int(platform::IDOK);
    });
    DxfWellsKind kind;
    mapexport::CDXFWELLS page(kind, m_view);
    page.OnInitDialog();
    ASSERT_TRUE(page.m_vspButton->isEnabled());
    page.m_nonVspButton->click();
    EXPECT_EQ(m_view.m_wells[0].layer, 4);
    EXPECT_EQ(m_view.m_wells[1].layer, 3);
    EXPECT_EQ(cells(*page.m_wellList, 3), (QStringList{"hair circle", "filled circle"}));
    page.m_vspButton->click();
    EXPECT_EQ(m_view.m_wells[1].layer, 3);
    // Shows that the VSP button did open its window: an unchanged layer alone would also fit a
    // button that does nothing.
    EXPECT_EQ(asked, 2);
}

TEST_F(DxfWellPages, UpholeLayerForAllAppliesOnlyOnOk) {
    addUphole(m_view, QStringLiteral("U1"));
    addUphole(m_view, QStringLiteral("U2"));
    m_view.m_upholes[1].layer = 2;
    DxfUpholesKind kind;
    mapexport::CDXFUPHOLES page(kind, m_view);
    page.OnInitDialog();
    // Unlike the wells page, opening this one keeps the layers the upholes already have.
    EXPECT_EQ(cells(*page.m_upholeList, 3), (QStringList{"0", "2"}));
    EXPECT_EQ(page.m_layerForAllStatic->text(), QStringLiteral("0"));
    // The handler fills in a layer and then cancels, so the page has to look at the return code
    // and not just at the field.
    m_ui.onModal<mapexport::CGetLayer>([](mapexport::CGetLayer& d) {
        d.m_layer = QStringLiteral("5");
        return int(platform::IDCANCEL);
    });
    page.OnSetLayerForAll();
    EXPECT_EQ(m_view.m_upholes[1].layer, 2);
    m_ui.onModal<mapexport::CGetLayer>([](mapexport::CGetLayer& d) {
        EXPECT_EQ(d.m_name, QString());
        d.m_layer = QStringLiteral("5");
        return int(platform::IDOK);
    });
    page.OnSetLayerForAll();
    EXPECT_EQ(m_view.m_upholes[0].layer, 5);
    EXPECT_EQ(m_view.m_upholes[1].layer, 5);
    EXPECT_EQ(cells(*page.m_upholeList, 3), (QStringList{"5", "5"}));
    EXPECT_EQ(page.m_layerForAllStatic->text(), QStringLiteral("5"));
    const QString one = QStringLiteral("1");
    // An edit in the list changes that one uphole, even after a layer was set for all.
    page.m_upholeList->EndLabelEdit(1, mapexport::CDXFUPHOLES::U_LAYER, &one);
    EXPECT_EQ(m_view.m_upholes[1].layer, 1);
}

TEST_F(DxfWellPages, PermitPageListsEveryPermitAndSetsItsLayer) {
    addOutline(m_view, QStringLiteral("P1"), 11, {{651000, 201000}, {652000, 201000}});
    addOutline(m_view, QStringLiteral("P2"), 12, {{651000, 201000}, {652000, 201000}}, false);
    DxfPermitsKind kind;
    mapexport::CDXFPERMITS page(kind, m_view);
    page.OnInitDialog();
    // P2 is switched off and is listed all the same, so here a row number equals the index in
    // m_permits.
    EXPECT_EQ(cells(*page.m_permitList, 0), (QStringList{"P1", "P2"}));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1493"))->text(), QStringLiteral("2.0"));
    const QString six = QStringLiteral("6");
    page.m_permitList->EndLabelEdit(1, mapexport::CDXFPERMITS::P_LAYER, &six);
    EXPECT_EQ(m_view.m_permits[1].layer, 6);
}

// ----- a whole drawing

TEST(DxfWellDrawings, WellsUpholesAndPermitsMatchTheGoldenDrawing) {
    // Empties the stored settings so that nothing saved by an earlier run can influence a drawing
    // that is compared byte by byte.
    QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
    settings.clear();
    settings.sync();
    // The registry of kinds is shared by the whole process. It is emptied first so that kinds
    // registered by another test, such as the test kind, do not end up in this drawing.
    mapexport::DxfKinds::Reset();
    mapexport::DxfCommands::RegisterKinds();
    mapview::ViewState v = emptyView();
    v.m_viewMode = mapview::VIEW_MODE_MAP;
    v.m_frame = {stored(650000), stored(200000), stored(660000), stored(206000)};
    v.m_frameSet = 1;
    v.m_drawnWells = v.m_drawnUpholes = v.m_drawnPermits = 1;
    addVspAndDeviatedWells(v);
    v.m_wells[0].layer = 3;
    addUphole(v, QStringLiteral("UH-1"), {654000, 204000});
    addUphole(v, QStringLiteral("UH-2"), {654500, 204200});
    v.m_upholes[1].layer = 4;
    addOutline(v, QStringLiteral("Permit A"), 21,
               {{655000, 201000}, {657000, 201000}, {657000, 203000}, {655000, 201000}});
    // Permit B crosses the east edge at 660000 and its last segment lies outside, while Permit A
    // is a closed ring wholly inside.
    addOutline(v, QStringLiteral("Permit B"), 22, {{658000, 204000}, {661000, 204000}, {661000, 205000}});
    v.m_permits[1].layer = 2;

    support::TempDir dir;
    mapexport::DxfExport e(v);
    setMapPageDefaults(e, dir.path(), QStringLiteral("wells"));
    e.m_sheet.m_drawSideLabel = 0;
    e.m_sheet.m_drawAxis = 0;
    e.MakeKinds();
    controls::ReportFile report(dir.file(e.ReportFileName()));
    ASSERT_TRUE(report.open());
    // The parameters come first, so they stand in the report ahead of the lists that WriteDxfFile
    // adds.
    e.WriteParameters(report);
    const mapexport::DxfExport::Result result = e.WriteDxfFile(&report);
    report.close();
    // Done before the result is asserted, so a failed export does not leave the kinds registered
    // for later tests.
    mapexport::DxfKinds::Reset();
    ASSERT_EQ(result.outcome, mapexport::DxfExport::Outcome::Created) << result.message.toStdString();
    QFile drawing(result.drawingPath);
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    const QByteArray bytes = drawing.readAll();
    const QString golden = exportTestData(QStringLiteral("wells_upholes_permits.dxf"));
    // Setting the variable to any value, even an empty one, overwrites the expected file with the
    // current output. The comparison below then passes by itself, so check the changed file before
    // keeping it. The inner scope closes the file before it is read again.
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print two whole drawings.
    EXPECT_TRUE(expected.readAll() == bytes) << "drawing differs from " << golden.toStdString();

    const DxfScan scan = scanDrawing(bytes);
    EXPECT_TRUE(scan.allUsedDeclared());
    EXPECT_EQ(scan.nonFinite, 0);
    // Layer number 0 is left out of the well layers' names, as in WELL_SHP, but written for
    // upholes and permits, as in UPHOLE_0.
    for (const char* layer : {"WELL_SHP", "WELL_NAME", "WELL_3_SHP", "WELL_3_NAME", "UPHOLE_0",
                              "UPHOLENAMES_4", "PERMITS_0", "PERMITS_2", "PARMIT_NAMES"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    const EzdxfRead read = readWithEzdxf(result.drawingPath);
    // Stops here if the script failed, because the error counts would still be at their initial
    // -1.
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    const QMap<QString, int> counts = ogrLayerCounts(result.drawingPath);
    EXPECT_EQ(counts.value(QStringLiteral("UPHOLENAMES_0")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("UPHOLENAMES_4")), 1);
    // One name per permit, so Permit B keeps its name although its outline ends outside the frame.
    EXPECT_EQ(counts.value(QStringLiteral("PARMIT_NAMES")), 2);
}

} // namespace
