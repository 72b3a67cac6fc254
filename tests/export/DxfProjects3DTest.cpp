// The 3D processing projects and 3D SPS points of the DXF export: poligon blocks and corner labels, the
// inline and crossline pieces of the step grid with their labels, ticks and layers, the receivers with
// the project names, the sources, the pages and their layer dialogs, and whole drawings read back.
#include "DxfLinesTestSupport.h"
#include "ExportAppFixture.h"

#include "controls/ListCtrlEx.h"
#include "controls/ReportFile.h"
#include "export/DXF3DCDP.h"
#include "export/DXF3DSPS.h"
#include "export/DxfCommands.h"
#include "export/DxfKinds3D.h"
#include "export/GetLayer.h"
#include "export/Layers3DCDP.h"
#include "mapview/ViewMode.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>

using namespace exporttest;
using mapexport::DxfCdp3DKind;
using mapexport::DxfSps3DKind;

namespace {

// A view with one 3D project "Alpha" (id 7, step 10, shifts 5 and 5) whose poligon is a 1 km square from
// (651000, 201000), inlines 100 to 200 along x and crosslines 300 to 400 along y.
struct Rig3D {
    // Declared ahead of the report, so the report object is destroyed before the directory that
    // holds its file.
    support::TempDir dir;
    mapview::ViewState view = emptyView();
    mapexport::DxfExport e{view};
    QBuffer blocks;
    QBuffer entities;
    std::unique_ptr<controls::ReportFile> report;

    explicit Rig3D(bool framed = true) {
        blocks.open(QIODevice::WriteOnly);
        entities.open(QIODevice::WriteOnly);
        e.m_blocksFile = &blocks;
        e.m_entitiesFile = &entities;
        // The window leaves a margin of at least 1 km around the square, so nothing is clipped
        // until a test calls setWindow with tighter edges.
        setWindow(650000, 200000, 660000, 206000);
        e.m_sheet.m_frameDefined = framed ? 1 : 0;
        report = std::make_unique<controls::ReportFile>(dir.file(QStringLiteral("r.txt")));
        // ASSERT_TRUE cannot be used in a constructor because it returns from the function, hence
        // the EXPECT form.
        EXPECT_TRUE(report->open());
        e.m_reportFile = report.get();
        view.m_drawnPoligons3D = 1;
        mapview::MapProject3D p;
        p.project = QStringLiteral("Alpha");
        p.project_id = 7;
        p.projectnumber = QStringLiteral("2020001 3D");
        // With step 10 and shifts of 5 the grid lines are 105, 115, 125 and so on, and likewise
        // 305, 315 for crosslines; a number such as 110 is off the grid.
        p.ilxl_step = 10;
        p.extra_il = 5;
        p.extra_xl = 5;
        view.m_projects3D.push_back(p);
        // The fifth corner repeats the first. It closes the square, so five points make four
        // sides.
        for (auto [il, xl, x, y] :
             {std::tuple{100, 300, 651000.0, 201000.0}, std::tuple{200, 300, 652000.0, 201000.0},
              std::tuple{200, 400, 652000.0, 202000.0}, std::tuple{100, 400, 651000.0, 202000.0},
              std::tuple{100, 300, 651000.0, 201000.0}})
            addCorner(0, il, xl, x, y);
    }
    void setWindow(float w, float s, float east, float n) {
        e.m_groups.m_clipXMin = w;
        e.m_groups.m_clipYMin = s;
        e.m_groups.m_clipXMax = east;
        e.m_groups.m_clipYMax = n;
    }
    // Corners of different projects share one list and are told apart by project_index; their
    // order in the list is the order of the outline.
    void addCorner(int project, int il, int xl, double x, double y, bool extra = false) {
        mapview::MapPoligonPoint c;
        c.project_index = project;
        c.iline = il;
        c.xline = xl;
        c.easting = stored(x);
        c.northing = stored(y);
        c.extra = extra ? 1 : 0;
        view.m_poligonPoints.push_back(c);
    }
    // A piece of inline number from crossline c0 at (x0, y0) to c1 at (x1, y1).
    void addPiece(bool inlines, int number, float c0, double x0, double y0, float c1, double x1, double y1,
                  int layer = 0, int project = 0) {
        auto& list = inlines ? view.m_inlines : view.m_xlines;
        mapview::MapIlXlLine a;
        a.project_index = project;
        a.lineNumber = number;
        a.other = c0;
        // A piece is two consecutive entries. connect is 1 on the first, which leads on to the
        // next, and 0 on the second, which ends the piece, so two pieces of one number stay apart
        // even when they are neighbours in the list.
        a.connect = 1;
        a.easting = stored(x0);
        a.northing = stored(y0);
        a.layer = layer;
        // Copying the first end gives both ends the same project, number and layer.
        mapview::MapIlXlLine b = a;
        b.other = c1;
        b.connect = 0;
        b.easting = stored(x1);
        b.northing = stored(y1);
        list.push_back(a);
        list.push_back(b);
    }
    // Inline n runs north at x = 651000 + (n - 100) x 10 from crossline 300 to 400.
    void addInline(int n, int layer = 0) {
        // Inline 105 therefore stands at x = 651050. Numbers from 100 to 200 fall within the
        // square.
        const double x = 651000 + (n - 100) * 10.0;
        addPiece(true, n, 300, x, 201000, 400, x, 202000, layer);
    }
    QString reportText() {
        // The report is closed before the file is read back, so this belongs after the last write
        // of a test.
        report->close();
        QFile f(dir.file(QStringLiteral("r.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Tests that need another size or spacing set it on the returned kind, after convert has run,
    // so that the writer meets exactly the value given.
    DxfCdp3DKind kind() {
        DxfCdp3DKind k;
        k.convert(10000.0f); // names 2 m, labels 2.5 m, ticks 0.5 m, every 10
        return k;
    }
    std::vector<DxfEntity> blockEntities() const { return dxfEntities(blocks.data()); }
    std::vector<DxfEntity> insertEntities() const { return dxfEntities(entities.data()); }
};

// ----- poligons

TEST(Dxf3DProjects, PoligonBlockWithCornersAndNameAtTheCentre) {
    Rig3D rig;
    auto k = rig.kind();
    k.WriteDxf3DProjects(rig.e);
    const auto blocks = rig.blockEntities();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().value(8), "3DCDP_POLI_0");
    // The suffix is the export's running block number, which starts at 1 here.
    EXPECT_EQ(blocks.front().value(2), "Alpha-1");
    EXPECT_EQ(ofType(blocks, "LINE").size(), 4u);
    const auto corners = ofType(blocks, "ATTDEF", QStringLiteral("3DCDP_CORNERS"));
    // Each side is labelled at its start, so the repeated fifth corner gets no label of its own.
    ASSERT_EQ(corners.size(), 4u);
    // The label reads inline, then crossline, and stands at that corner: 200-300 is the south-east
    // one.
    EXPECT_EQ(corners[1].value(1), "200-300");
    EXPECT_EQ(corners[1].value(10), "652000.00");
    const auto texts = ofType(rig.insertEntities(), "TEXT", QStringLiteral("3DCDP_PROJECT"));
    ASSERT_EQ(texts.size(), 1u);
    // The middle of the square, (651000 + 652000) / 2 and (201000 + 202000) / 2.
    EXPECT_EQ(texts[0].value(10), "651500.00");
    EXPECT_EQ(texts[0].value(20), "201500.00");
    // The attributes of the insert have to repeat the tags of the block's definitions in the same
    // order.
    EXPECT_EQ(tags(rig.insertEntities(), "ATTRIB"), tags(blocks, "ATTDEF"));
    const QString report = rig.reportText();
    // The list gives the end of each of the four sides and then one closing line, 100 and 400, the
    // start of the last side: five lines for four sides. The text is compared character for
    // character, spelling and line ends included.
    EXPECT_TRUE(report.contains(
        QStringLiteral("\r\n3D PROCESSING PROJECTS:\r\n\r\n\r\n3D porject: Alpha\r\nIL-XL step: "
                       "10\r\n\r\nshift IL: 5\r\nshift XL: 5\r\n\r\nIL-XL at poligon corners:\r\n"
                       "  200.00   300.00\r\n  200.00   400.00\r\n  100.00   400.00\r\n"
                       "  100.00   300.00\r\n  100.00   400.00\r\n")))
        << report.toStdString();
}

// One change to the standard rig and the counts expected after it. setup may alter the view, the
// window or the sizes of the kind.
struct PoligonCase {
    const char* what;
    std::function<void(Rig3D&, DxfCdp3DKind&)> setup;
    int blocks;
    int corners;
    int names;
    // Corner lines below their heading in the report. 0 means that the project is reported without
    // corners, a negative value that it must not be named at all.
    int reportLines;
};

class Dxf3DPoligonCases : public ::testing::TestWithParam<PoligonCase> {};

TEST_P(Dxf3DPoligonCases, BlocksCornersNamesAndReportLines) {
    Rig3D rig;
    auto k = rig.kind();
    // Runs after convert and before the write, so a size set to 0 here stays 0 in the writer.
    GetParam().setup(rig, k);
    k.WriteDxf3DProjects(rig.e);
    const auto blocks = rig.blockEntities();
    EXPECT_EQ(int(ofType(blocks, "BLOCK").size()), GetParam().blocks);
    EXPECT_EQ(int(ofType(blocks, "ATTDEF").size()), GetParam().corners);
    EXPECT_EQ(int(ofType(rig.insertEntities(), "TEXT").size()), GetParam().names);
    const QString report = rig.reportText();
    if (GetParam().reportLines < 0) {
        EXPECT_FALSE(report.contains(QStringLiteral("3D porject: Alpha")));
    } else {
        EXPECT_TRUE(report.contains(QStringLiteral("3D porject: Alpha")));
        const QString corners = report.mid(report.indexOf(QStringLiteral("IL-XL at poligon corners:")));
        // One line break belongs to the heading itself, so six breaks mean five corner lines. This
        // counts on the corner list being the last thing in the report.
        EXPECT_EQ(int(corners.count(QLatin1Char('\n'))) - 1, GetParam().reportLines) << corners.toStdString();
    }
    // A degenerate outline must not leave NaN or infinite coordinates in the drawing.
    EXPECT_EQ(scanDrawing(rig.blocks.data()).nonFinite, 0);
}

// The untouched square would give one block, four corner labels, one name and five report lines;
// each case departs from that in one respect. A single corner makes no side, so nothing is drawn,
// yet the project is still named in the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dxf3DPoligonCases,
    ::testing::Values(
        PoligonCase{"one_corner", [](Rig3D& r, DxfCdp3DKind&) { r.view.m_poligonPoints.resize(1); }, 0, 0, 0,
                    0},
        PoligonCase{"outside", [](Rig3D& r, DxfCdp3DKind&) { r.setWindow(600000, 100000, 610000, 106000); },
                    0, 0, 0, 0},
        PoligonCase{"name_size_zero", [](Rig3D&, DxfCdp3DKind& k) { k.m_project3DNameSize = 0; }, 1, 4, 0, 5},
        PoligonCase{"corner_size_zero", [](Rig3D&, DxfCdp3DKind& k) { k.m_ilxlCornerSize = 0; }, 1, 0, 1, 5},
        PoligonCase{"centre_x_zero",
                    [](Rig3D& r, DxfCdp3DKind&) {
                        // The window has to move too, or the shifted square would lie outside it
                        // and give no block.
                        r.setWindow(-1000, 200000, 1000, 206000);
                        // The corners move to x = -500 and x = 500, so the centre falls on x = 0.
                        // The case expects no name there, while the block, its corner labels and
                        // the report lines remain.
                        for (auto& c : r.view.m_poligonPoints)
                            c.easting -= stored(651500);
                    },
                    1, 4, 0, 5},
        PoligonCase{"undrawn", [](Rig3D& r, DxfCdp3DKind&) { r.view.m_projects3D[0].draw = 0; }, 0, 0, 0, -1},
        PoligonCase{"frame_added_corner_left_out",
                    [](Rig3D& r, DxfCdp3DKind&) {
                        // The copy goes in right after the corner 200-300 and so lies between the
                        // second and third corners of the outline.
                        r.view.m_poligonPoints.insert(r.view.m_poligonPoints.begin() + 2,
                                                      r.view.m_poligonPoints[1]);
                        r.view.m_poligonPoints[2].extra = 1;
                        // Far off the square but still inside the window, so clipping cannot be
                        // what removes this corner; only the extra mark can.
                        r.view.m_poligonPoints[2].easting = stored(655000);
                    },
                    1, 4, 1, 5},
        PoligonCase{"frame_added_corner_kept",
                    [](Rig3D& r, DxfCdp3DKind&) {
                        r.view.m_poligonPoints.insert(r.view.m_poligonPoints.begin() + 2,
                                                      r.view.m_poligonPoints[1]);
                        r.view.m_poligonPoints[2].extra = 1;
                        r.view.m_poligonPoints[2].easting = stored(655000);
                        // With this flag the marked corner counts. Six points make five sides,
                        // hence five labels and six report lines instead of four and five.
                        r.view.m_framePoligonsAdded = 1;
                    },
                    1, 5, 1, 6}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Dxf3DProjects, PoligonCutByTheFrameLabelsTheClippedStarts) {
    Rig3D rig;
    // The west edge now halves the square. Two sides are cut, the east one is whole and the west
    // one at x = 651000 is outside, which leaves three labels.
    rig.setWindow(651500, 200000, 660000, 206000);
    auto k = rig.kind();
    k.WriteDxf3DProjects(rig.e);
    const auto corners = ofType(rig.blockEntities(), "ATTDEF");
    ASSERT_EQ(corners.size(), 3u);
    // The first pair starts outside: its label stands where it enters, with the corner's own IL-XL. The
    // last pair lies outside: the closing line takes its start along the last visible pair.
    EXPECT_EQ(corners[0].value(1), "100-300");
    EXPECT_EQ(corners[0].value(10), "651500.00");
    const QString report = rig.reportText();
    // The third side runs from inline 200 to 100 and leaves the window halfway, at x = 651500, so
    // its end is reported as inline 150.
    EXPECT_TRUE(
        report.contains(QStringLiteral("corners:\r\n  200.00   300.00\r\n  200.00   400.00\r\n  150.00   "
                                       "400.00\r\n  100.00   400.00\r\n")))
        << report.toStdString();
}

// ----- inlines and crosslines

TEST(Dxf3DIlXl, StepAndShiftChooseTheLinesNegativeOnesIncluded) {
    Rig3D rig;
    // The pieces all lie inside the window, from x = 650950 to 651260, so only the grid decides
    // which are written.
    for (int n : {-5, 0, 5, 10, 15, 25, 26})
        rig.addPiece(true, n, 300, 651000 + n * 10.0, 201000, 400, 651000 + n * 10.0, 202000);
    rig.view.m_drawnInlines = 1;
    auto k = rig.kind();
    k.WriteDxfDisplayedIlXl(rig.e, true);
    QStringList names;
    for (const DxfEntity& b : ofType(rig.blockEntities(), "BLOCK"))
        names << QString::fromLatin1(b.value(2));
    // A number is kept when its distance from the shift is a multiple of the step: -5 - 5 = -10
    // passes, as do 5, 15 and 25, while 0, 10 and 26 fail. The suffixes run from 1 to 4 because
    // skipped pieces use up no block number.
    EXPECT_EQ(names, (QStringList{"IL-5-1", "IL5-2", "IL15-3", "IL25-4"}));
    const QString report = rig.reportText();
    EXPECT_TRUE(report.contains(
        QStringLiteral("\r\nDisplayed inlines of Alpha\r\n  1.   IL-5 from    300.00 to    400.00\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("  4.   IL25 from")));
}

TEST(Dxf3DIlXl, StepZeroWritesNothing) {
    Rig3D rig;
    // A step of 0 defines no grid and could not serve as a divisor; the writer is expected to
    // leave out the blocks and the report heading alike.
    rig.view.m_projects3D[0].ilxl_step = 0;
    rig.addInline(105);
    rig.view.m_drawnInlines = 1;
    auto k = rig.kind();
    k.WriteDxfDisplayedIlXl(rig.e, true);
    EXPECT_TRUE(rig.blocks.data().isEmpty());
    EXPECT_FALSE(rig.reportText().contains(QStringLiteral("Displayed")));
}

// A tick spacing, a shift of the inline grid and the northings at which ticks are expected, in
// written order.
struct TickCase {
    int spacing;
    int shift;
    std::vector<float> ys;
};

class Dxf3DTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(Dxf3DTicks, TicksAtMultiplesOfTheSpacingWhateverTheShift) {
    Rig3D rig;
    rig.view.m_projects3D[0].extra_il = GetParam().shift;
    // With step 1 inline 105 is on the grid for any shift. With step 10 it would drop out at shift
    // 3, and the case would no longer say anything about ticks.
    rig.view.m_projects3D[0].ilxl_step = 1;
    // 44 crosslines over 440 m make 10 m each, so crossline c lies at y = 201000 + (c - 300) x 10.
    // The ends at 303 and 347 are no multiples of 10, so a count starting from the piece's own end
    // would show.
    rig.addPiece(true, 105, 303.0f, 651050, 201030, 347.0f, 651050, 201470);
    auto k = rig.kind();
    k.m_ilxlPerTick = GetParam().spacing;
    k.WriteDxfDisplayedIlXl(rig.e, true);
    std::vector<float> ys;
    // Ticks are told from the inline itself by their layer, as the inline is drawn on 3DCDP_IL_0.
    for (const DxfEntity& t : ofType(rig.blockEntities(), "LINE", QStringLiteral("3DCDP_NUMBERS")))
        ys.push_back(t.number(20));
    EXPECT_EQ(ys, GetParam().ys);
}

// Spacing 10 meets crosslines 310, 320, 330 and 340, the first at 201100; spacing 20 meets 320 and
// 340. Shifts 5 and 3 give the same ticks, and a spacing of 0 or less gives none.
INSTANTIATE_TEST_SUITE_P(Cases, Dxf3DTicks,
                         ::testing::Values(TickCase{0, 5, {}}, TickCase{-3, 5, {}},
                                           TickCase{10, 5, {201100, 201200, 201300, 201400}},
                                           TickCase{10, 3, {201100, 201200, 201300, 201400}},
                                           TickCase{20, 0, {201200, 201400}}));

TEST(Dxf3DIlXl, PieceCrossingTheWindowIsClippedAndLabelsOutsideLeftOut) {
    Rig3D rig;
    // The inline runs from y = 201000 to 202000, so this south edge cuts it halfway, at crossline
    // 350. The report below gives 350 as the start, not the original 300.
    rig.setWindow(650000, 201500, 660000, 206000);
    rig.addInline(105);
    auto k = rig.kind();
    k.WriteDxfDisplayedIlXl(rig.e, true);
    const auto blocks = rig.blockEntities();
    const auto lines = ofType(blocks, "LINE", QStringLiteral("3DCDP_IL_0"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value(20), "201500.00");
    EXPECT_EQ(lines[0].value(21), "202000.00");
    // The start label falls on the cut, inside; the end label too; the middle (at 375) is inside.
    EXPECT_EQ(tags(blocks, "ATTDEF"), (QStringList{"NAME", "NAME", "NAME"}));
    EXPECT_TRUE(rig.reportText().contains(QStringLiteral("  1.  IL105 from    350.00 to    400.00\r\n")));

    Rig3D out;
    // The east edge is exactly the x of inline 105, so a line lying on the border has to count as
    // inside.
    out.setWindow(650000, 201500, 651050, 206000);
    out.addInline(105);
    auto k2 = out.kind();
    k2.WriteDxfDisplayedIlXl(out.e, true);
    // Against the east edge: start and end inside, the middle too; the labels' own points decide.
    EXPECT_EQ(ofType(out.blockEntities(), "LINE", QStringLiteral("3DCDP_IL_0")).size(), 1u);
}

TEST(Dxf3DIlXl, InlineInTwoPiecesGivesTwoBlocksWithConsecutiveNumbers) {
    Rig3D rig;
    rig.addPiece(true, 105, 300, 651050, 201000, 340, 651050, 201400);
    rig.addPiece(true, 105, 360, 651050, 201600, 400, 651050, 202000);
    // Any start other than 1 will do: it shows that the suffix continues the export's counter and
    // is not restarted by each call.
    rig.e.m_blockNumber = 41;
    auto k = rig.kind();
    k.WriteDxfDisplayedIlXl(rig.e, true);
    QStringList names;
    for (const DxfEntity& b : ofType(rig.blockEntities(), "BLOCK"))
        names << QString::fromLatin1(b.value(2));
    EXPECT_EQ(names, (QStringList{"IL105-41", "IL105-42"}));
}

TEST(Dxf3DIlXl, EqualCrossingNumbersGiveNoNan) {
    Rig3D rig;
    // Both ends carry crossline 350, so finding a position by number would divide by 350 - 350 =
    // 0.
    rig.addPiece(true, 105, 350, 651050, 201000, 350, 651050, 202000);
    auto k = rig.kind();
    // With a tick at each number, 350 itself is a tick position, which takes the tick code through
    // the same division.
    k.m_ilxlPerTick = 1;
    k.WriteDxfDisplayedIlXl(rig.e, true);
    EXPECT_EQ(scanDrawing(rig.blocks.data()).nonFinite, 0);
    EXPECT_EQ(scanDrawing(rig.entities.data()).nonFinite, 0);
    // Shows that the scans above are not clean merely because bad entities were left out.
    EXPECT_EQ(rig.e.m_groups.droppedEntities(), 0);
    double a = 1, x = 1, y = 1;
    const mapexport::DxfIlXlPoint p[2] = {{350, 1, 2}, {350, 3, 4}};
    // When both ends have the number asked for, the first end is the answer, here (1, 2). A
    // different number, such as 351 below, is not on the line and gives false.
    EXPECT_TRUE(DxfCdp3DKind::PositionOnIlXlLine(p, 350, a, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_FALSE(DxfCdp3DKind::PositionOnIlXlLine(p, 351, a, x, y));
}

TEST(Dxf3DIlXl, EachPieceGoesOnTheLayersOfItsNumber) {
    Rig3D rig;
    // write takes both directions in one call and is given both drawn flags. The tests that call
    // WriteDxfDisplayedIlXl directly get output without setting them.
    rig.view.m_drawnInlines = rig.view.m_drawnXlines = 1;
    rig.addInline(105, 4);
    rig.addPiece(false, 305, 100, 651000, 201050, 200, 652000, 201050, 0);
    auto k = rig.kind();
    k.write(rig.e);
    const auto blocks = rig.blockEntities();
    EXPECT_EQ(ofType(blocks, "LINE", QStringLiteral("3DCDP_IL_4")).size(), 1u);
    // The three name labels follow the line onto its layer instead of sharing a common one.
    EXPECT_EQ(ofType(blocks, "ATTDEF", QStringLiteral("3DCDP_IL_4")).size(), 3u);
    EXPECT_EQ(ofType(blocks, "LINE", QStringLiteral("3DCDP_XL_0")).size(), 1u);
    mapexport::DxfLayerTable table;
    k.declareLayers(rig.e, table);
    const auto& entries = table.entries();
    const auto colour = [&](const char* name) {
        for (const auto& [n, c] : entries)
            if (n == QLatin1String(name)) return c;
        // Stands for a layer that was not declared.
        return -1;
    };
    EXPECT_EQ(colour("3DCDP_IL_4"), 3);
    EXPECT_EQ(colour("3DCDP_XL_0"), 7);
    // Line layers are declared only when in use: the one inline is on layer 4, so there is no
    // 3DCDP_IL_0, whereas the crossline on layer 0 brings in 3DCDP_XL_0.
    EXPECT_EQ(colour("3DCDP_IL_0"), -1);
    EXPECT_EQ(colour("3DCDP_NUMBERS"), 3);
    EXPECT_EQ(colour("3DCDP_CORNERS"), 1);
    EXPECT_EQ(colour("3DCDP_POLI_0"), 7);
}

// ----- 3D SPS

struct RigSps3D {
    mapview::ViewState view = emptyView();
    mapexport::DxfExport e{view};
    // Only this buffer is attached to the export, since the SPS points and names are expected
    // directly among the entities and not in blocks.
    QBuffer entities;
    support::TempDir dir;
    std::unique_ptr<controls::ReportFile> report;

    RigSps3D() {
        entities.open(QIODevice::WriteOnly);
        e.m_entitiesFile = &entities;
        e.m_groups.m_clipXMin = 650000;
        e.m_groups.m_clipYMin = 200000;
        e.m_groups.m_clipXMax = 660000;
        e.m_groups.m_clipYMax = 206000;
        report = std::make_unique<controls::ReportFile>(dir.file(QStringLiteral("r.txt")));
        EXPECT_TRUE(report->open());
        e.m_reportFile = report.get();
        // Each project gets one swath, so swath 0 belongs to A and swath 1 to B.
        for (const char* name : {"A", "B"}) {
            mapview::MapSpsProject3D p;
            p.project = QString::fromLatin1(name);
            view.m_spsProjects3D.push_back(p);
            mapview::MapSwath s;
            // The index of the project just added, so the project has to be pushed before its
            // swath.
            s.project_index = int(view.m_spsProjects3D.size() - 1);
            view.m_swathes.push_back(s);
        }
    }
    void add(mapview::DisplayList<mapview::MapSpsPoint>& list, int swath, double x, double y) {
        mapview::MapSpsPoint p;
        // A point knows only its swath; its project is found through the swath's project_index.
        p.line_index = swath;
        p.easting = stored(x);
        p.northing = stored(y);
        list.push_back(p);
    }
    QString reportText() {
        report->close();
        QFile f(dir.file(QStringLiteral("r.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    DxfSps3DKind kind() {
        DxfSps3DKind k;
        k.convert(10000.0f); // names 2 m, radii 1 m
        return k;
    }
};

TEST(Dxf3DSps, EveryChangeOfProjectIsListedAndNamed) {
    RigSps3D rig;
    rig.add(rig.view.m_receivers3D, 0, 651000, 201000);
    rig.add(rig.view.m_receivers3D, 0, 651100, 201000);
    // This receiver gets no circle, but it still interrupts the run of A, so B is named and listed
    // and A starts anew after it.
    rig.add(rig.view.m_receivers3D, 1, 640000, 201000); // B outside the window
    rig.add(rig.view.m_receivers3D, 0, 651300, 201000);
    auto k = rig.kind();
    k.WriteDxf3DSpsReceivers(rig.e);
    const auto all = dxfEntities(rig.entities.data());
    EXPECT_EQ(ofType(all, "CIRCLE", QStringLiteral("LAYER_RECEIVERPOINTS")).size(), 3u);
    const auto texts = ofType(all, "TEXT", QStringLiteral("3DSPS_PROJECTNAMES"));
    // Three texts open the runs A, B and A at their first receivers. The fourth closes the list at
    // the last receiver, which here is the same point as the start of the third run.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].value(1), "A");
    EXPECT_EQ(texts[0].value(10), "651000.00");
    EXPECT_EQ(texts[1].value(1), "B");
    EXPECT_EQ(texts[1].value(10), "640000.00");
    EXPECT_EQ(texts[2].value(10), "651300.00");
    EXPECT_EQ(texts[3].value(1), "A");
    EXPECT_EQ(texts[3].value(10), "651300.00");
    // The report numbers the runs, not the projects, so A appears twice.
    EXPECT_EQ(rig.reportText(), QStringLiteral("\r\n3D SPS:\r\n 1 A\r\n 2 B\r\n 3 A\r\n"));
}

TEST(Dxf3DSps, NothingDrawnOrHeightZeroGivesNoClosingText) {
    RigSps3D rig;
    // Hiding the swath hides its receiver, so there is no last point at which a closing text could
    // stand.
    rig.view.m_swathes[0].draw = 0;
    rig.add(rig.view.m_receivers3D, 0, 651000, 201000);
    auto k = rig.kind();
    k.WriteDxf3DSpsReceivers(rig.e);
    EXPECT_TRUE(rig.entities.data().isEmpty());

    RigSps3D zero;
    zero.add(zero.view.m_receivers3D, 0, 651000, 201000);
    auto k2 = zero.kind();
    // Size 0 suppresses the opening and the closing text but leaves the circles.
    k2.m_sps3DProjectNameSize = 0;
    k2.WriteDxf3DSpsReceivers(zero.e);
    const auto all = dxfEntities(zero.entities.data());
    EXPECT_TRUE(ofType(all, "TEXT").empty());
    EXPECT_EQ(ofType(all, "CIRCLE").size(), 1u);
}

TEST(Dxf3DSps, SourcesInsideAreDiscsOfDrawnSwathsOnly) {
    RigSps3D rig;
    // Hiding the project is enough to hide its swath, although the swath's own draw is left alone.
    rig.view.m_spsProjects3D[1].draw = 0;
    rig.add(rig.view.m_sources3D, 0, 651000, 201000);
    rig.add(rig.view.m_sources3D, 0, 600000, 201000);
    // At the same place as the accepted source of A, so only the hidden project can account for
    // its absence.
    rig.add(rig.view.m_sources3D, 1, 651000, 201000);
    auto k = rig.kind();
    k.WriteDxf3DSpsSources(rig.e);
    const auto all = dxfEntities(rig.entities.data());
    const auto discs = ofType(all, "POLYLINE", QStringLiteral("LAYER_SOURCEPOINTS"));
    ASSERT_EQ(discs.size(), 1u);
    // In DXF, 66 = 1 announces that vertices follow and 70 = 1 marks the polyline as closed.
    EXPECT_EQ(discs[0].value(66), "1");
    EXPECT_EQ(discs[0].value(70), "1");
    // Unlike the receivers, the sources add no project list to the report.
    EXPECT_TRUE(rig.reportText().isEmpty());
}

} // namespace

namespace {

// ----- the pages

class Dxf3DPages : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        m_rig = std::make_unique<Rig3D>();
        // Beta starts as a copy of Alpha and so has the same step and shifts. Its inline 125 would
        // be on Alpha's grid too, and only its project keeps it out of Alpha's list.
        mapview::MapProject3D other = m_rig->view.m_projects3D[0];
        other.project = QStringLiteral("Beta");
        other.project_id = 8;
        other.draw = 0;
        other.layer = 5;
        m_rig->view.m_projects3D.push_back(other);
        // Inline 105 in two pieces, 115, 110 off the grid; one inline of Beta; crosslines 305 and 315.
        m_rig->addPiece(true, 105, 300, 651050, 201000, 340, 651050, 201400);
        m_rig->addPiece(true, 105, 360, 651050, 201600, 400, 651050, 202000);
        m_rig->addPiece(true, 110, 300, 651100, 201000, 400, 651100, 202000);
        m_rig->addPiece(true, 115, 300, 651150, 201000, 400, 651150, 202000);
        m_rig->addPiece(true, 125, 300, 651250, 201000, 400, 651250, 202000, 0, 1);
        m_rig->addPiece(false, 305, 100, 651000, 201050, 200, 652000, 201050);
        m_rig->addPiece(false, 315, 100, 651000, 201150, 200, 652000, 201150);
    }
    mapview::ViewState& view() { return m_rig->view; }
    std::unique_ptr<Rig3D> m_rig;
};

TEST_F(Dxf3DPages, ListsEveryProjectAndTheGridLinesOfTheFirst) {
    DxfCdp3DKind kind;
    mapexport::CDXF3DCDP page(kind, view());
    page.OnInitDialog();
    // Beta is listed although its draw is 0: the list shows projects whether they are drawn or
    // not.
    EXPECT_EQ(cells(*page.m_projectList, mapexport::CDXF3DCDP::P_NAME), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(cells(*page.m_projectList, mapexport::CDXF3DCDP::P_LAYERP), (QStringList{"0", "5"}));
    EXPECT_EQ(cells(*page.m_projectList, mapexport::CDXF3DCDP::P_LAYERI), (QStringList{"0", "0"}));
    EXPECT_TRUE(page.m_projectList->IsItemSelected(0));
    EXPECT_EQ(page.m_selectedProjectId, 7);
    // 105 has two pieces but one row; 110 is off the grid and 125 belongs to Beta.
    EXPECT_EQ(cells(*page.m_inlineList, mapexport::CDXF3DCDP::L_NUMBER), (QStringList{"105", "115"}));
    // The index is where a number first appears in m_inlines. Each piece takes two entries, so two
    // pieces of 105 and one of 110 come before 115, which starts at 6.
    EXPECT_EQ(cells(*page.m_inlineList, mapexport::CDXF3DCDP::L_INDEX), (QStringList{"0", "6"}));
    EXPECT_EQ(cells(*page.m_xlineList, mapexport::CDXF3DCDP::L_NUMBER), (QStringList{"305", "315"}));
    // The edits are found by object name, which is the control's number as text. findChild returns
    // null for an unknown name, so a renumbered control would crash the test rather than fail it.
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1117"))->text(), QStringLiteral("2"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1118"))->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1120"))->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1119"))->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1645"))->text(), QStringLiteral("0.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1644"))->text(), QStringLiteral("10"));

    view().m_projects3D[0].ilxl_step = 0;
    // Filling the project list again refills the line lists as well, and a step of 0 leaves them
    // empty.
    page.FillProjectList();
    EXPECT_EQ(page.m_inlineList->GetItemCount(), 0);
    EXPECT_EQ(page.m_xlineList->GetItemCount(), 0);
}

TEST_F(Dxf3DPages, LayerDialogAppliesOnlyOnOk) {
    DxfCdp3DKind kind;
    mapexport::CDXF3DCDP page(kind, view());
    page.OnInitDialog();
    // The handler plays the user: it acts on the open dialog, and what it returns is the dialog's
    // result. It has to be set before the double click that opens the dialog.
    m_ui.onModal<mapexport::CLayers3DCDP>([](mapexport::CLayers3DCDP& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Layers of Alpha"));
        // A choice is made before cancelling, so the checks below would notice if it were applied
        // anyway.
        d.combo(mapexport::CLayers3DCDP::IDC_POLIGON)->setCurrentIndex(2);
        return int(platform::IDCANCEL);
    });
    page.OnProjectDblClk(0);
    EXPECT_EQ(view().m_projects3D[0].layer, 0);
    EXPECT_EQ(page.m_projectList->GetItemText(0, mapexport::CDXF3DCDP::P_LAYERP), QStringLiteral("0"));

    m_ui.onModal<mapexport::CLayers3DCDP>([](mapexport::CLayers3DCDP& d) {
        EXPECT_EQ(d.combo(mapexport::CLayers3DCDP::IDC_INLINES)->count(), 8);
        // The index in the list is the layer number itself, so index 2 is expected as layer 2.
        d.combo(mapexport::CLayers3DCDP::IDC_POLIGON)->setCurrentIndex(2);
        d.combo(mapexport::CLayers3DCDP::IDC_INLINES)->setCurrentIndex(4);
        d.combo(mapexport::CLayers3DCDP::IDC_XLINES)->setCurrentIndex(6);
        // The choices are taken over by OnOK, and the dialog's own result is passed on so that the
        // page sees a regular OK.
        d.OnOK();
        return d.result();
    });
    page.OnProjectDblClk(0);
    EXPECT_EQ(view().m_projects3D[0].layer, 2);
    // Beta keeps its own layer, as only the project in the clicked row may change.
    EXPECT_EQ(view().m_projects3D[1].layer, 5);
    EXPECT_EQ(cells(*page.m_inlineList, mapexport::CDXF3DCDP::L_LAYER), (QStringList{"4", "4"}));
    EXPECT_EQ(cells(*page.m_xlineList, mapexport::CDXF3DCDP::L_LAYER), (QStringList{"6", "6"}));
    std::vector<int> inlineLayers;
    for (const mapview::MapIlXlLine& l : view().m_inlines)
        inlineLayers.push_back(l.layer);
    // Both pieces of 105 and 115 of Alpha; 110 off the grid and Beta's 125 keep 0.
    EXPECT_EQ(inlineLayers, (std::vector<int>{4, 4, 4, 4, 0, 0, 4, 4, 0, 0}));
    EXPECT_EQ(view().m_xlines[0].layer, 6);
    EXPECT_EQ(page.m_projectList->GetItemText(0, mapexport::CDXF3DCDP::P_LAYERI), QStringLiteral("4"));
}

TEST_F(Dxf3DPages, InlineRowPickerSetsEveryPieceEvenAfterCancel) {
    DxfCdp3DKind kind;
    mapexport::CDXF3DCDP page(kind, view());
    page.OnInitDialog();
    m_ui.onModal<mapexport::CGetLayer>([](mapexport::CGetLayer& d) {
        EXPECT_EQ(d.m_name, QStringLiteral("105"));
        d.m_layer = QStringLiteral("3");
        return int(platform::IDOK);
    });
    page.OnInlineDblClk(0);
    EXPECT_EQ(view().m_inlines[0].layer, 3);
    // Entries 0 and 2 begin the two pieces of 105, and both must change from the one row. Entry 6
    // begins 115 and must not.
    EXPECT_EQ(view().m_inlines[2].layer, 3);
    EXPECT_EQ(view().m_inlines[6].layer, 0);
    // The row's text is changed by hand and the dialog then cancelled. The lines still receive the
    // 1, so the page applies what the row shows, whatever the dialog returned.
    page.m_xlineList->SetItemText(1, mapexport::CDXF3DCDP::L_LAYER, QStringLiteral("1"));
    m_ui.onModal<mapexport::CGetLayer>([](mapexport::CGetLayer&) { return int(platform::IDCANCEL); });
    page.OnXlineDblClk(1);
    // Entry 2 begins crossline 315, the second row of the list.
    EXPECT_EQ(view().m_xlines[2].layer, 1);
}

TEST_F(Dxf3DPages, SpsPageShowsTheDefaultsAndReadsLeadingNumbers) {
    DxfSps3DKind kind;
    mapexport::CDXF3DSPS page(kind);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1591"))->text(), QStringLiteral("2"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1474"))->text(), QStringLiteral("0.1"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1475"))->text(), QStringLiteral("0.1"));
    // Each edit reaches the kind as soon as its text changes; no OK is needed. Text after the
    // leading number is ignored, so this gives 0.35, and text with no leading number, like the x
    // below, gives 0.
    page.findChild<QLineEdit*>(QStringLiteral("1474"))->setText(QStringLiteral("0.35 mm"));
    page.findChild<QLineEdit*>(QStringLiteral("1475"))->setText(QStringLiteral("x"));
    page.findChild<QLineEdit*>(QStringLiteral("1591"))->setText(QStringLiteral("3"));
    EXPECT_FLOAT_EQ(kind.m_receiverRadius, 0.35f);
    EXPECT_FLOAT_EQ(kind.m_sourceRadius, 0.0f);
    // The name size is kept as the text typed, unlike the two radii.
    EXPECT_EQ(kind.m_projectNameSize, QStringLiteral("3"));
}

// ----- whole drawings

class Dxf3DDrawings : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        // Stored settings from an earlier run could change the defaults and with them the drawing,
        // which is compared byte for byte.
        settings.clear();
        settings.sync();
        // The registry of kinds is shared by the whole test program. It is emptied before
        // registering and again in TearDown, so no test finds the kinds of another.
        mapexport::DxfKinds::Reset();
        mapexport::DxfCommands::RegisterKinds();
    }
    void TearDown() override { mapexport::DxfKinds::Reset(); }
};

TEST_F(Dxf3DDrawings, ProjectWithLinesAndSpsPointsMatchesTheGoldenDrawing) {
    Rig3D rig;
    mapview::ViewState& v = rig.view;
    v.m_viewMode = mapview::VIEW_MODE_MAP;
    // The same rectangle as the rig's clip window, here given to the view because the export under
    // test is a new one.
    v.m_frame = {stored(650000), stored(200000), stored(660000), stored(206000)};
    v.m_frameSet = 1;
    v.m_drawnInlines = v.m_drawnXlines = 1;
    // The differing layers, 2 and 0 here and 0 and 6 for the crosslines, make four separate line
    // layers that the drawing has to declare.
    rig.addInline(105, 2);
    rig.addInline(115);
    rig.addPiece(false, 305, 100, 651000, 201050, 200, 652000, 201050);
    rig.addPiece(false, 315, 100, 651000, 201150, 200, 652000, 201150, 6);
    v.m_drawnSps3D = v.m_drawnReceivers3D = v.m_drawnSources3D = 1;
    mapview::MapSpsProject3D acquisition;
    acquisition.project = QStringLiteral("Acq3D");
    v.m_spsProjects3D.push_back(acquisition);
    mapview::MapSwath swath;
    v.m_swathes.push_back(swath);
    // The first two points become receivers at x = 651200 and 651300, the third a source at
    // 651400.
    for (int i = 0; i < 3; ++i) {
        mapview::MapSpsPoint p;
        p.easting = stored(651200 + 100.0 * i);
        p.northing = stored(201200);
        (i < 2 ? v.m_receivers3D : v.m_sources3D).push_back(p);
    }

    support::TempDir dir;
    // A second export on the same view: the rig's own writes into memory buffers, whereas this one
    // has to produce a real file.
    mapexport::DxfExport e(v);
    setMapPageDefaults(e, dir.path(), QStringLiteral("project3d"));
    e.m_sheet.m_drawSideLabel = 0;
    e.m_sheet.m_drawAxis = 0;
    // The kinds come from the registry filled in SetUp and have to exist before the drawing is
    // written.
    e.MakeKinds();
    controls::ReportFile report(dir.file(e.ReportFileName()));
    ASSERT_TRUE(report.open());
    e.WriteParameters(report);
    const mapexport::DxfExport::Result result = e.WriteDxfFile(&report);
    report.close();
    ASSERT_EQ(result.outcome, mapexport::DxfExport::Outcome::Created) << result.message.toStdString();
    QFile drawing(result.drawingPath);
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    const QByteArray bytes = drawing.readAll();

    const QString golden = exportTestData(QStringLiteral("project3d.dxf"));
    // With this variable set the golden file is replaced by the drawing just made, so the
    // comparison below passes by itself. It tests something only in a run without the variable.
    // The inner block closes the file before it is read again.
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both drawings in full.
    EXPECT_TRUE(expected.readAll() == bytes) << "drawing differs from " << golden.toStdString();

    const DxfScan scan = scanDrawing(bytes);
    // A layer that an entity uses must also stand in the layer table.
    EXPECT_TRUE(scan.allUsedDeclared());
    EXPECT_EQ(scan.nonFinite, 0);
    for (const char* layer :
         {"3DCDP_POLI_0", "3DCDP_PROJECT", "3DCDP_CORNERS", "3DCDP_IL_2", "3DCDP_IL_0", "3DCDP_XL_0",
          "3DCDP_XL_6", "3DCDP_NUMBERS", "3DSPS_PROJECTNAMES", "LAYER_RECEIVERPOINTS", "LAYER_SOURCEPOINTS"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    // The 3D SPS writers come before the projects.
    EXPECT_LT(bytes.indexOf("LAYER_RECEIVERPOINTS\r\n 10"), bytes.indexOf("3DCDP_PROJECT\r\n 10"));
    // The file is also read by a separate DXF library, which can find structural errors that a
    // golden file recorded from the same writer would simply repeat.
    const EzdxfRead read = readWithEzdxf(result.drawingPath);
    // Stops here if the reader could not run, as its error counts would then mean nothing.
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    // GDAL: one feature per insert's lines, one per attribute, the texts, circles and discs.
    const QMap<QString, int> counts = ogrLayerCounts(result.drawingPath);
    EXPECT_EQ(counts.value(QStringLiteral("LAYER_RECEIVERPOINTS")), 2);
    EXPECT_EQ(counts.value(QStringLiteral("LAYER_SOURCEPOINTS")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("3DCDP_PROJECT")), 1);
    // One attribute per side of the closed square.
    EXPECT_EQ(counts.value(QStringLiteral("3DCDP_CORNERS")), 4);
    // A single project gives two names, one at the first receiver and the closing one at the last.
    EXPECT_EQ(counts.value(QStringLiteral("3DSPS_PROJECTNAMES")), 2);
}

} // namespace
