// The DXF sheet and driver: the window and the sheet around it, ticks and annotations, the layers, the
// CDP cloud, border and rivers, the joined drawing, failures, golden drawings and what outside readers
// make of them.
#include "DxfTestSupport.h"

#include "controls/ReportFile.h"
#include "export/DxfCommands.h"
#include "export/DxfKinds2D.h"
#include "export/DxfSheet.h"
#include "mapview/ViewMode.h"

#include <QSettings>

using namespace exporttest;
using mapexport::DxfExport;
using mapexport::DxfGroups;
using mapexport::DxfSheet;

namespace {

// A map view with a frame of the given size in metres, south-west corner at the EOV origin.
mapview::ViewState framedView(double width, double height) {
    mapview::ViewState v = emptyView();
    v.m_viewMode = mapview::VIEW_MODE_MAP;
    v.m_frame = {stored(kEovOrigin.easting), stored(kEovOrigin.northing), stored(kEovOrigin.easting + width),
                 stored(kEovOrigin.northing + height)};
    v.m_frameSet = 1;
    return v;
}

// Runs the whole export without a dialog: write() fills in what the map page would supply, makes
// the kinds and writes report and drawing into a folder of the test's own. Settings and registered
// kinds are shared beyond a test and are reset around it.
class DxfDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        // Clears the saved block number, so that numbering starts at 1 and a test can tell from
        // the key's presence whether an export saved one.
        settings.clear();
        settings.sync();
        mapexport::DxfKinds::Reset();
    }
    void TearDown() override { mapexport::DxfKinds::Reset(); }

    // Exports the view with the map page's defaults (1:50000, axis, side label, sizes 2 mm, gap 1).
    DrawingRun write(mapview::ViewState& view, const std::function<void(DxfExport&)>& setup = {}) {
        DxfExport e(view);
        // The defaults come first, then the texts, then setup, so a test can override anything set
        // here. The kinds are made last and so see the final view and options.
        setMapPageDefaults(e, m_dir.path(), QStringLiteral("sheet"));
        e.m_pageProjection = QStringLiteral("EOV");
        e.m_sheet.m_title1 = QStringLiteral("Győr térkép");
        e.m_sheet.m_title2 = QStringLiteral("Second title");
        e.m_sheet.m_subtitle = QStringLiteral("CDP map");
        e.m_sheet.m_client = QStringLiteral("MOL");
        e.m_sheet.m_projection = QStringLiteral("EOV");
        e.m_sheet.m_date = QStringLiteral("13.12.2026");
        // The default argument is an empty std::function, and calling that would throw.
        if (setup) setup(e);
        e.MakeKinds();
        return writeDrawing(e, m_dir.path());
    }

    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    support::TempDir m_dir;
};

// ----- the sheet

TEST(DxfSheetGeometry, ScaleFiftyThousandWithSideLabel) {
    mapview::ViewState v = framedView(10000, 6000);
    DxfSheet sheet;
    sheet.m_scale = 50000;
    DxfGroups groups;
    ASSERT_TRUE(sheet.ComputeDxfWindow(v, groups));
    EXPECT_EQ(sheet.m_frameDefined, 1);
    // The label has a fixed size on paper and grows with the scale: 8500 by 13500 m is 17 by 27 cm
    // at 1:50000. The gap of 500 m is 1 cm and the margin of 1000 m is 2 cm.
    EXPECT_FLOAT_EQ(sheet.m_labelWidth, 8500);
    EXPECT_FLOAT_EQ(sheet.m_labelHeight, 13500);
    EXPECT_FLOAT_EQ(sheet.m_labelGap, 500);
    EXPECT_FLOAT_EQ(sheet.m_sheetMargin, 1000);
    // The label stands left of the map with the gap between them, so its left edge is 641000.
    EXPECT_FLOAT_EQ(sheet.m_labelLeft, 650000 - 500 - 8500);
    // The label's top is level with the top of the map. It is higher than the map's 6000 m, so its
    // bottom, 192500, lies below the southern edge at 200000.
    EXPECT_FLOAT_EQ(sheet.m_labelBottom, 206000 - 13500);
    // The margin goes around label and map together: 641000 less 1000 is 640000 in the west,
    // 206000 plus 1000 is 207000 in the north.
    EXPECT_FLOAT_EQ(sheet.m_extMinX, 650000 - 500 - 8500 - 1000);
    EXPECT_FLOAT_EQ(sheet.m_extMaxY, 207000);
    // The groups receive the bare window as clip limits, without label or margin, so map objects
    // are cut at the map's edge.
    EXPECT_FLOAT_EQ(groups.m_clipXMin, 650000);
    EXPECT_FLOAT_EQ(groups.m_clipYMax, 206000);
    // The bar's length is in kilometres: 2.5 is the "2500 m" written beside it, 5 cm on paper.
    // Ticks are 1000 m apart, which is 2 cm.
    EXPECT_FLOAT_EQ(sheet.ScaleBarLength(), 2.5f);
    EXPECT_DOUBLE_EQ(sheet.TickInterval(), 1000.0);

    // The writer takes two outputs. Both are the same buffer here, so the block's contents and its
    // insert can be searched together. The window must have been computed before, as the bar's
    // place depends on the label.
    const QByteArray block = dxfBytes([&](DxfGroups& g, QIODevice& f) { sheet.WriteDxfScaleBar(g, f, f); });
    EXPECT_TRUE(block.contains("\r\n  1\r\n2500 m\r\n"));
    // Five segments of 500 m, 0.3 cm high: the insert scales by 500 and 150.
    EXPECT_TRUE(block.contains("\r\n 41\r\n500.00\r\n 42\r\n150.00\r\n"));
    // Centred under the label's top: x = centre - 1250, y = top - 7500.
    EXPECT_TRUE(block.contains(QByteArray("\r\n 10\r\n") + QByteArray::number(650000 - 500 - 4250 - 1250) +
                               ".00\r\n 20\r\n198500.00"));
}

// Dropping the label drops the margin with it, so the extents are exactly the frame, with nothing
// added on any side.
TEST(DxfSheetGeometry, WithoutSideLabelTheExtentsAreTheWindow) {
    mapview::ViewState v = framedView(10000, 6000);
    DxfSheet sheet;
    sheet.m_scale = 50000;
    sheet.m_drawSideLabel = 0;
    DxfGroups groups;
    ASSERT_TRUE(sheet.ComputeDxfWindow(v, groups));
    EXPECT_FLOAT_EQ(sheet.m_extMinX, 650000);
    EXPECT_FLOAT_EQ(sheet.m_extMinY, 200000);
    EXPECT_FLOAT_EQ(sheet.m_extMaxX, 660000);
    EXPECT_FLOAT_EQ(sheet.m_extMaxY, 206000);
}

// A window and whether the sheet accepts it. The sides are raw stored values, which is enough
// because the test depends on their ratio.
struct WindowCase {
    const char* what;
    mapview::MapRect rect;
    bool accepted;
};

class DxfWindowLimits : public ::testing::TestWithParam<WindowCase> {};

// A window may be 20 times as long as wide but not 25 times; exactly 20 is still accepted. The 25
// is tried both upright and lying.
TEST_P(DxfWindowLimits, RefusesTurnedOrNarrowWindows) {
    mapview::ViewState v = emptyView();
    v.m_frame = GetParam().rect;
    DxfSheet sheet;
    sheet.m_scale = 50000;
    DxfGroups groups;
    EXPECT_EQ(sheet.ComputeDxfWindow(v, groups), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfWindowLimits,
                         ::testing::Values(WindowCase{"Ratio25", {0, 0, 10000, 250000}, false},
                                           WindowCase{"Ratio20", {0, 0, 10000, 200000}, true},
                                           WindowCase{"Wide25", {0, 0, 250000, 10000}, false},
                                           WindowCase{"Normal", {0, 0, 100000, 60000}, true}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.what);
                         });

TEST(DxfSheetGeometry, WithoutFrameTheVisibleRectangleOfTheLastPaintIsTheWindow) {
    mapview::ViewState v = emptyView();
    // No frame is set, so the window comes from the rectangle of the last paint, and
    // m_frameDefined stays 0 to tell the two sources apart.
    v.m_visibleRect = {stored(1000), stored(2000), stored(5000), stored(4000)};
    DxfSheet sheet;
    sheet.m_scale = 10000;
    DxfGroups groups;
    ASSERT_TRUE(sheet.ComputeDxfWindow(v, groups));
    EXPECT_EQ(sheet.m_frameDefined, 0);
    EXPECT_FLOAT_EQ(sheet.m_mapWest, 1000);
    EXPECT_FLOAT_EQ(sheet.m_mapSouth, 2000);
    EXPECT_FLOAT_EQ(sheet.m_mapEast, 5000);
    EXPECT_FLOAT_EQ(sheet.m_mapNorth, 4000);
    // West east of east is refused.
    v.m_visibleRect = {stored(5000), stored(2000), stored(1000), stored(4000)};
    // The frame is given the same turned rectangle. It is passed over as empty, the visible
    // rectangle is taken instead, and that one is refused for its order of west and east.
    v.m_frame = v.m_visibleRect; // an empty frame (right < left) is no frame
    EXPECT_FALSE(sheet.ComputeDxfWindow(v, groups));
}

// What the axis writer produced, read back from the DXF bytes.
struct Axis {
    std::vector<double> southTicks; // x of the ticks below the south edge
    std::vector<double> eastTicks;  // y of the ticks right of the east edge
    QStringList texts;              // texts on MAP_WND in order
    // Counts the lines on MAP_NET, not the crosses: a cross has two strokes and adds 2.
    int crosses = 0;
};

// Collects the group codes of an entity and judges it when the next one begins. south and east are
// the window's edges; they are compared exactly, which works because the tests use whole metres
// that survive the text form.
Axis axisOf(const QByteArray& bytes, double south, double east) {
    Axis axis;
    QByteArray entity, layer, text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Called at each group code 0 with the values of the entity just ended. The coordinates are
    // not reset between entities, so the line must have written its own four, as a DXF LINE does.
    const auto finish = [&] {
        if (entity == "LINE" && layer == "MAP_WND") {
            // A tick below the map starts on the southern edge, runs straight down and keeps its
            // x. The frame's own edge lines fail one of these conditions.
            if (y1 == south && y2 < south && x1 == x2) axis.southTicks.push_back(x1);
            // The same for the right side: the tick starts on the eastern edge and runs outward at
            // a constant y.
            if (x1 == east && x2 > east && y1 == y2) axis.eastTicks.push_back(y1);
        }
        if (entity == "LINE" && layer == "MAP_NET") ++axis.crosses;
        if (entity == "TEXT" && layer == "MAP_WND") axis.texts << QString::fromLatin1(text);
    };
    for (const auto& [code, value] : dxfPairs(bytes)) {
        if (code == 0) {
            finish();
            entity = value;
        }
        if (code == 8) layer = value;
        if (code == 1) text = value;
        if (code == 10) x1 = value.toDouble();
        if (code == 20) y1 = value.toDouble();
        if (code == 11) x2 = value.toDouble();
        if (code == 21) y2 = value.toDouble();
    }
    // No further code 0 may follow the last entity, so it is judged here.
    finish();
    return axis;
}

// Writes just the axes of the 10000 by 6000 m frame at 1:50000 and reads them back. The text sizes
// are set straight in ground units: 100 m is 2 mm on paper.
Axis writeAxis(int gap, bool crosses = false) {
    mapview::ViewState v = framedView(10000, 6000);
    DxfSheet sheet;
    sheet.m_scale = 50000;
    sheet.m_annotationGap = gap;
    sheet.m_drawCrosses = crosses ? 1 : 0;
    sheet.m_axisTextSize = 100;
    sheet.m_cornerTextSize = 100;
    DxfGroups groups;
    EXPECT_TRUE(sheet.ComputeDxfWindow(v, groups));
    // The window must be computed first, as the axis writer takes the edges from the sheet. 200000
    // and 660000 are the southern and eastern edge of the frame.
    return axisOf(dxfBytes([&](DxfGroups& g, QIODevice& f) { sheet.WriteDxfAxes(g, f); }), 200000, 660000);
}

// Edges get no tick: 650000 and 660000 are left out, which leaves 9 ticks below and 5 at the side.
// The texts come as eastings, northings, then the corner values west, east, south and north.
TEST(DxfAxes, TicksEveryKilometreAwayFromTheEdges) {
    const Axis axis = writeAxis(1);
    EXPECT_EQ(axis.southTicks,
              (std::vector<double>{651000, 652000, 653000, 654000, 655000, 656000, 657000, 658000, 659000}));
    EXPECT_EQ(axis.eastTicks, (std::vector<double>{201000, 202000, 203000, 204000, 205000}));
    EXPECT_EQ(axis.texts, (QStringList{"651000", "652000", "653000", "654000", "655000", "656000", "657000",
                                       "658000", "659000", "201000", "202000", "203000", "204000", "205000",
                                       "650000", "660000", "200000", "206000"}));
    EXPECT_EQ(axis.crosses, 0);
}

TEST(DxfAxes, AnnotationGapNumbersEveryNthTick) {
    // The gap counts ticks from the edge, not round coordinates: the third tick after 650000 is
    // 653000, then 656000 and 659000. Upwards, 203000 is the third, and the sixth would be the
    // edge itself.
    EXPECT_EQ(writeAxis(3).texts,
              (QStringList{"653000", "656000", "659000", "203000", "650000", "660000", "200000", "206000"}));
    // No numbers with a gap of 0 or less; the corners stay.
    EXPECT_EQ(writeAxis(0).texts, (QStringList{"650000", "660000", "200000", "206000"}));
    EXPECT_EQ(writeAxis(-2).texts, (QStringList{"650000", "660000", "200000", "206000"}));
}

TEST(DxfAxes, CrossesAtEveryGridIntersection) {
    // 9 x 5 intersections, a vertical and a horizontal stroke each.
    EXPECT_EQ(writeAxis(1, true).crosses, 90);
}

// ----- the driver

// A typed number is read whole, a decimal comma as the point, as the well and uphole editors read it: the
// drawing uses what the report says; a field that is no number is refused by name at OK.
TEST_F(DxfDriverTest, TypedNumbersAreReadWholeWithADecimalCommaAndTheReportShowsWhatIsUsed) {
    // What is typed in two fields and what must come of it. A null reported marks a refused input,
    // for which no report is written.
    struct Case {
        const char* lineNameSize;
        const char* ticksBetween;
        const char* refusal; // empty: taken
        const char* reported; // the report's value of the line name size
        float used;           // the size it is drawn at, as "2.5" would be at 1:50000
    };
    // Taken from the export's own conversion of "2.5", so the drawn size can be compared for exact
    // equality.
    const float at50000 = DxfExport::ConvertSize(u"2.5", 50000.0f);
    // One comma may stand for the point and blanks around the number are dropped. An empty field
    // is accepted, reported as empty and drawn with size 0. Two separators or a trailing unit are
    // refused. The count between ticks must be a whole number, so "2,5" is refused there though it
    // is fine as a size.
    const Case cases[] = {
        {"2,5", "10", "", "2.5", at50000},
        {" 2.5 ", "10", "", "2.5", at50000},
        {"", "10", "", "", 0.0f},
        {"2;5", "10", "size of line names in mm (2D CDP): '2;5' is not a number", nullptr, 0.0f},
        {"2,5,0", "10", "size of line names in mm (2D CDP): '2,5,0' is not a number", nullptr, 0.0f},
        {"2,5.0", "10", "size of line names in mm (2D CDP): '2,5.0' is not a number", nullptr, 0.0f},
        {"2.5mm", "10", "size of line names in mm (2D CDP): '2.5mm' is not a number", nullptr, 0.0f},
        {"2,5", "2,5", "number of CDP points between ticks (2D CDP): '2,5' is not a number", nullptr, 0.0f},
    };
    mapexport::DxfCommands::RegisterKinds();
    mapview::ViewState v = framedView(10000, 6000);
    // Marks 2D lines as drawn, so that MakeKinds creates the kind whose fields are tested below.
    v.m_drawn2DLines = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNameSize);
        support::TempDir dir;
        DxfExport e(v);
        setMapPageDefaults(e, dir.path(), QStringLiteral("names"));
        e.MakeKinds();
        // The cast yields null when the kind was not made or is of another class; the assertion
        // then ends the test before the pointer is used.
        auto* kind = dynamic_cast<mapexport::DxfCdp2DKind*>(e.kind(mapexport::DxfKindId::Cdp2D));
        ASSERT_NE(kind, nullptr);
        kind->m_lineNameSize = QString::fromLatin1(c.lineNameSize);
        kind->m_ticksBetween = QString::fromLatin1(c.ticksBetween);
        // An accepted input gives an empty refusal, so one comparison serves both outcomes.
        EXPECT_EQ(e.RefusedNumberField(), QString::fromLatin1(c.refusal));
        if (c.reported == nullptr) continue;
        const QString path = dir.file(e.ReportFileName());
        {
            // The report is closed, with its result checked, before the file is read again.
            // Otherwise text still buffered would be missing.
            controls::ReportFile report(path);
            ASSERT_TRUE(report.open());
            e.WriteParameters(report);
            ASSERT_TRUE(report.close());
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // ParameterLine ends in a bare newline while the report file holds CR LF, so the expected
        // line is converted before the search.
        EXPECT_TRUE(text.contains(DxfExport::ParameterLine(QStringLiteral("size of line names in mm:"),
                                                           QString::fromLatin1(c.reported))
                                      .replace(QLatin1Char('\n'), QStringLiteral("\r\n"))))
            << text.toStdString();
        // Compared after the parameters were written, so the report's "2.5" and the size used for
        // drawing are checked on the same run.
        EXPECT_EQ(kind->m_cdpLineNameSize, c.used);
    }
    // The map page's sizes are read alike and named by the page's own labels.
    DxfExport e(v);
    setMapPageDefaults(e, QDir::tempPath(), QStringLiteral("axis"));
    e.MakeKinds();
    e.m_axisTextSizeText = QStringLiteral("1,5");
    EXPECT_EQ(e.RefusedNumberField(), QString());
    // 1.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(DxfExport::DecimalValue(e.m_axisTextSizeText), 1.5);
    // A blank inside the number is refused, unlike the blanks around " 2.5 " above.
    e.m_cornerTextSizeText = QStringLiteral("1 5");
    EXPECT_EQ(e.RefusedNumberField(),
              QStringLiteral("size of coordinates at corners in mm (Map): '1 5' is not a number"));
}

TEST_F(DxfDriverTest, BorderGapsStartNewPolylinesAndCloudOutsideIsLeftOut) {
    mapview::ViewState v = framedView(10000, 6000);
    v.m_showBorder = 1;
    for (int ident : {1, 2, 3, 7, 8}) {
        mapview::MapOutlinePoint p;
        p.ident = ident;
        p.easting = stored(650000 + 500.0 * ident);
        p.northing = stored(201000 + 100.0 * ident);
        v.m_borderPoints.push_back(p);
    }
    // The window runs from 650000 to 660000, so 651000 and 655000.5 are inside and 640000 and
    // 670000 are not; two points remain.
    for (double e : {651000.0, 640000.0, 655000.5, 670000.0}) {
        mapview::MapCloudPoint p;
        p.easting = stored(e);
        p.northing = stored(203000);
        v.vector_cloud.push_back(p);
    }
    // Label and axis are switched off to leave the border and the cloud as the content under test.
    const DrawingRun run = write(v, [](DxfExport& e) {
        e.m_sheet.m_drawSideLabel = 0;
        e.m_sheet.m_drawAxis = 0;
    });
    ASSERT_EQ(run.result.outcome, DxfExport::Outcome::Created) << run.result.message.toStdString();
    const QByteArray b = run.bytes;
    EXPECT_EQ(b.count("\r\n  8\r\nMAP_BORDER\r\n"), 3);
    EXPECT_TRUE(
        b.contains("\r\n 10\r\n650500.00\r\n 20\r\n201100.00\r\n 11\r\n651000.00\r\n 21\r\n201200.00"));
    EXPECT_TRUE(
        b.contains("\r\n 10\r\n651000.00\r\n 20\r\n201200.00\r\n 11\r\n651500.00\r\n 21\r\n201300.00"));
    EXPECT_TRUE(
        b.contains("\r\n 10\r\n653500.00\r\n 20\r\n201700.00\r\n 11\r\n654000.00\r\n 21\r\n201800.00"));
    // 653500 is the easting of ident 7. A line ending there would mean the gap had been bridged.
    EXPECT_FALSE(b.contains("\r\n 11\r\n653500.00"));
    EXPECT_EQ(b.count("\r\n  0\r\nPOINT\r\n  8\r\nLAYER_CDPCLOUD"), 2);
    EXPECT_TRUE(b.contains("\r\n 10\r\n655000.50\r\n"));
}

TEST_F(DxfDriverTest, JoinedDrawingHasOneLineEndBetweenTheSectionsAndEndsWithEof) {
    mapview::ViewState v = framedView(10000, 6000);
    const DrawingRun run = write(v);
    ASSERT_EQ(run.result.outcome, DxfExport::Outcome::Created) << run.result.message.toStdString();
    // The header carries the extents of the whole sheet: the map with label and margins, from
    // 640000, 191500 to 661000, 207000.
    EXPECT_TRUE(run.bytes.startsWith(
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1006\r\n"
        "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1250\r\n  9\r\n$EXTMIN\r\n 10\r\n640000.0\r\n"
        " 20\r\n191500.0\r\n  9\r\n$EXTMAX\r\n 10\r\n661000.0\r\n 20\r\n207000.0\r\n"));
    EXPECT_TRUE(run.bytes.endsWith("\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
    EXPECT_TRUE(run.bytes.contains("\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES"));
    // A DXF file is read as pairs of lines, code and value. A blank line between sections would
    // shift every pair after it.
    EXPECT_FALSE(run.bytes.contains("ENDSEC\r\n\r\n"));
    // 1A is the old DOS end-of-file character; one left in the middle of the joined parts could
    // end the reading early.
    EXPECT_FALSE(run.bytes.contains('\x1a'));
    // Nothing but the drawing and the report stays in the working directory.
    EXPECT_EQ(files(), (QStringList{"sheet_1765650000.dxf", "sheet_1765650000.txt"}));
    const QString report = run.report;
    EXPECT_TRUE(report.contains(QStringLiteral("FRAME is defined\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("                   easting     northing\r\n"
                                               "upperleft   =       650000       206000\r\n"
                                               "lower right =       660000       200000\r\n")));
    // Same padding as in the report of the dialog: labels fill 49 characters and the value
    // follows.
    EXPECT_TRUE(
        report.contains(QStringLiteral("file name:").leftJustified(49) + QStringLiteral("sheet_1765650000")));
    EXPECT_TRUE(report.contains(QStringLiteral("scale:").leftJustified(49) + QStringLiteral("1:50000\r\n")));
}

TEST_F(DxfDriverTest, WithoutSideLabelTheAxisLayerIsDeclaredOnce) {
    mapview::ViewState v = framedView(10000, 6000);
    const DrawingRun run = write(v, [](DxfExport& e) { e.m_sheet.m_drawSideLabel = 0; });
    ASSERT_EQ(run.result.outcome, DxfExport::Outcome::Created);
    const DxfScan scan = scanDrawing(run.bytes);
    // The axis is the sole content here, so its layer is the whole table. A second declaration
    // would show up as a second entry.
    EXPECT_EQ(scan.declared, QStringList{"MAP_WND"});
    EXPECT_TRUE(scan.allUsedDeclared());
    EXPECT_TRUE(run.bytes.contains("$EXTMIN\r\n 10\r\n650000.0\r\n 20\r\n200000.0\r\n"));
    EXPECT_TRUE(run.bytes.contains("$EXTMAX\r\n 10\r\n660000.0\r\n 20\r\n206000.0\r\n"));
    EXPECT_TRUE(run.bytes.contains(
        "\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n11\r\n  0\r\nLAYER\r\n  2\r\nMAP_WND\r\n"
        " 70\r\n 0\r\n 62\r\n5\r\n"));
}

TEST_F(DxfDriverTest, RefusedWindowWritesNoDrawingAndLeavesNoParts) {
    for (const auto& rect : {mapview::MapRect{0, 0, 10000, 250000}}) {
        mapview::ViewState v = emptyView();
        v.m_viewMode = mapview::VIEW_MODE_MAP;
        v.m_frame = rect;
        const DrawingRun run = write(v);
        EXPECT_EQ(run.result.outcome, DxfExport::Outcome::WindowRefused);
        EXPECT_EQ(run.result.message, QStringLiteral("Wrong window limits"));
    }
    mapview::ViewState turned = emptyView();
    // Left 500 lies beyond right 100, and there is no frame, so this turned visible rectangle is
    // the window that gets refused.
    turned.m_visibleRect = {500, 0, 100, 1000};
    EXPECT_EQ(write(turned).result.outcome, DxfExport::Outcome::WindowRefused);
    // Both exports share the fixed clock and so the same report name, which is why one file is
    // left after two runs. The report stays because it is written before the window is checked.
    EXPECT_EQ(files(), QStringList{"sheet_1765650000.txt"});
    EXPECT_FALSE(QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor"))
                     .contains("Settings/unique_block_number"));
}

TEST_F(DxfDriverTest, RefusedBytesGiveAWriteErrorAndNoDrawing) {
    registerTestKind();
    // Different limits let the refusal come after different amounts of output, from the first byte
    // on; the outcome must be the same.
    for (qint64 limit : {0, 100, 3000}) {
        mapview::ViewState v = framedView(10000, 6000);
        v.m_drawnWells = 1;
        const DrawingRun run = write(v, [limit](DxfExport& e) {
            // Replaces the opening of the drawing's parts. The limit is captured by value because
            // the function is kept in the export and called after this setup has returned.
            e.m_openPart = [limit](const QString&, QString&) -> std::unique_ptr<QIODevice> {
                auto device = std::make_unique<RefusingDevice>(limit);
                device->open(QIODevice::ReadWrite);
                return device;
            };
        });
        EXPECT_EQ(run.result.outcome, DxfExport::Outcome::WriteFailed) << limit;
        EXPECT_TRUE(
            run.result.message.startsWith(m_dir.file(QStringLiteral("sheet_1765650000.dxf")) +
                                          QStringLiteral(" file write error!\nNo space left on device")))
            << run.result.message.toStdString();
        // No drawing, and no report of a drawing that was never written.
        EXPECT_EQ(files(), QStringList{});
        EXPECT_FALSE(QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor"))
                         .contains("Settings/unique_block_number"));
    }
}

TEST_F(DxfDriverTest, PartThatCannotBeOpenedIsReported) {
    mapview::ViewState v = framedView(10000, 6000);
    const DrawingRun run = write(v, [](DxfExport& e) {
        // Null together with an error text signals that a part could not be opened. The message
        // names the blocks part, the first one asked for, and repeats the text.
        e.m_openPart = [](const QString&, QString& error) -> std::unique_ptr<QIODevice> {
            error = QStringLiteral("Permission denied");
            return nullptr;
        };
    });
    EXPECT_EQ(run.result.outcome, DxfExport::Outcome::OpenFailed);
    EXPECT_EQ(run.result.message,
              QStringLiteral("sheet_1765650000_blocks.dxf file can not be opened!\nPermission denied"));
    EXPECT_EQ(files(), QStringList{"sheet_1765650000.txt"});
}

TEST_F(DxfDriverTest, KindWritersAdvanceAndSaveTheBlockNumber) {
    registerTestKind();
    mapview::ViewState v = framedView(10000, 6000);
    v.m_drawnWells = 1;
    const DrawingRun run = write(v);
    ASSERT_EQ(run.result.outcome, DxfExport::Outcome::Created);
    // Numbering starts at 1. The names are built from an index and a number, W0-1 up to W2-3, so
    // three numbers are used and 4 is the next free one.
    EXPECT_EQ(run.blockNumber, 4);
    EXPECT_TRUE(run.result.message.endsWith(QStringLiteral("\nfile is created.(4)")));
    EXPECT_EQ(QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor"))
                  .value("Settings/unique_block_number")
                  .toInt(),
              4);
    EXPECT_TRUE(run.bytes.contains("\r\n  2\r\nW0-1\r\n"));
    EXPECT_TRUE(run.bytes.contains("\r\n  2\r\nW2-3\r\n"));
    // The kinds' families come first, then the side label's layers.
    EXPECT_EQ(scanDrawing(run.bytes).declared,
              (QStringList{"WELL_SHP", "MAP_TITLE", "MAP_FRAME", "MAP_SCALE", "MAP_WND"}));
    const QString report = run.report;
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n\r\nWell parameters:\r\n\r\n") +
                                QStringLiteral("size of well names in mm:").leftJustified(49) +
                                QStringLiteral("2\r\n")));
    // Without the kind registered the same map writes no block of its own.
    mapexport::DxfKinds::Reset();
    // Both runs write to the same name. Removing the first drawing ensures that the bytes checked
    // next come from the second run.
    QFile::remove(m_dir.file(QStringLiteral("sheet_1765650000.dxf")));
    const DrawingRun plain = write(v);
    EXPECT_FALSE(plain.bytes.contains("W0-"));
    EXPECT_FALSE(plain.bytes.contains("WELL_SHP"));
}

struct ColourCase {
    const char* name;
    int colour;
};

// Numbered families take their colour from the suffix, so CDP_LINE_0 is 7 and CDP_LINE_7 is 11.
// Names with the WELL_ prefix shown here give 6 whatever follows, and an unknown name falls back
// to 7.
class DxfLayerColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DxfLayerColours, UsedNamesGetTheColourOfTheirFamily) {
    EXPECT_EQ(mapexport::DxfLayerColorOf(QString::fromLatin1(GetParam().name)), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfLayerColours,
                         ::testing::Values(ColourCase{"MAP_WND", 5}, ColourCase{"MAP_TITLE", 7},
                                           ColourCase{"MAP_BORDER", 1}, ColourCase{"LAYER_CDPCLOUD", 4},
                                           ColourCase{"CDP_LINE_0", 7}, ColourCase{"CDP_LINE_7", 11},
                                           ColourCase{"2DSPS_SHAPES_3", 1}, ColourCase{"CDP_NAME_5", 1},
                                           ColourCase{"2DSPS_NUMBERS_2", 3}, ColourCase{"WELL_5_SHP", 6},
                                           ColourCase{"WELL_NAME", 6}, ColourCase{"3DCDP_NUMBERS", 3},
                                           ColourCase{"SOMETHING", 7}));

TEST(DxfLayerTable, DeclaresEachNameOnceAndAddsTheMissingOnes) {
    mapexport::DxfLayerTable table;
    table.add(QStringLiteral("MAP_TITLE"), 7);
    // The name is already in the table, so this second colour is ignored and 7 stays.
    table.add(QStringLiteral("MAP_TITLE"), 3);
    // MAP_TITLE is skipped as present. The others are appended in the order given with their
    // family's colour: 5 for MAP_WND and the fallback 7 for X.
    table.addMissing({QStringLiteral("MAP_TITLE"), QStringLiteral("MAP_WND"), QStringLiteral("X")});
    EXPECT_EQ(table.entries(),
              (std::vector<std::pair<QString, int>>{{"MAP_TITLE", 7}, {"MAP_WND", 5}, {"X", 7}}));
}

// ----- golden drawings and outside readers

struct GoldenCase {
    // Names both the test and its file: "axis_only" is compared with sheet_axis_only.dxf.
    const char* name;
    std::function<void(mapview::ViewState&, DxfExport&)> setup;
};

mapview::ViewState goldenView() {
    return framedView(10000, 6000);
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one from DxfDriverTest.
class DxfGolden : public DxfDriverTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(DxfGolden, DrawingMatchesByteForByteAndReadsBackInOutsideReaders) {
    mapview::ViewState v = goldenView();
    const DrawingRun run = write(v, [&](DxfExport& e) { GetParam().setup(v, e); });
    ASSERT_EQ(run.result.outcome, DxfExport::Outcome::Created) << run.result.message.toStdString();
    const QString golden =
        exportTestData(QStringLiteral("sheet_%1.dxf").arg(QString::fromLatin1(GetParam().name)));
    // With the variable set, the golden file is replaced by the present drawing and the comparison
    // below then agrees with itself. The result has to be looked at before it is kept.
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        // Living in this inner block, the file is closed and flushed before the same path is
        // opened for reading.
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(run.bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    // Compared inside EXPECT_TRUE, so a difference prints the file's name and not two whole
    // drawings.
    EXPECT_TRUE(expected.readAll() == run.bytes) << "drawing differs from " << golden.toStdString();

    const DxfScan scan = scanDrawing(run.bytes);
    EXPECT_TRUE(scan.allUsedDeclared());
    EXPECT_EQ(scan.nonFinite, 0);
    // Searches the whole drawing regardless of case, texts included, so no title or name in a
    // golden case may contain these three letters in a row.
    EXPECT_FALSE(run.bytes.toLower().contains("nan"));

    const QString path = run.result.drawingPath;
    const EzdxfRead read = readWithEzdxf(path);
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    // The header says AC1006, but ezdxf loads drawings older than R12 as R12, whose code is
    // AC1009.
    EXPECT_EQ(read.version, QStringLiteral("AC1009")) << read.output.toStdString();

    // GDAL sees every entity; it inlines the scale block for its insert, merging the block's eleven lines
    // into one feature beside its two texts.
    QMap<QString, int> expectedCounts = scan.entitiesByLayer;
    // Guarded because indexing a QMap inserts the key: without the side label the expected counts
    // would gain a layer that the drawing does not have.
    if (expectedCounts.contains(QStringLiteral("MAP_SCALE"))) expectedCounts[QStringLiteral("MAP_SCALE")] = 3;
    EXPECT_EQ(ogrLayerCounts(path), expectedCounts);

    // The title is part of the side label, so the cases without it skip this check.
    if (v.m_frameSet && run.bytes.contains("MAP_TITLE")) {
        EXPECT_TRUE(read.texts.contains(QStringLiteral("Győr térkép"))) << read.output.toStdString();
        EXPECT_TRUE(ogrTexts(path, QStringLiteral("MAP_TITLE")).contains(QStringLiteral("Győr térkép")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DxfGolden,
    ::testing::Values(GoldenCase{"label_axis_crosses",
                                 [](mapview::ViewState&, DxfExport& e) {
                                     e.m_sheet.m_drawCrosses = 1;
                                     // Set as text, as the page holds it, so the reading of the
                                     // field is part of the case. Every second tick gets a number.
                                     e.m_annotationGapText = QStringLiteral("2");
                                 }},
                      GoldenCase{"axis_only",
                                 [](mapview::ViewState&, DxfExport& e) { e.m_sheet.m_drawSideLabel = 0; }},
                      GoldenCase{"cloud_border_rivers",
                                 [](mapview::ViewState& v, DxfExport& e) {
                                     e.m_sheet.m_drawSideLabel = 0;
                                     e.m_sheet.m_drawAxis = 0;
                                     // Border and rivers are written when their flags are set.
                                     v.m_showBorder = 1;
                                     v.m_showRivers = 1;
                                     for (int i = 0; i < 12; ++i) {
                                         mapview::MapOutlinePoint p;
                                         // The idents run 1 to 6 and then 10 to 15, so each
                                         // outline breaks into two lines after the sixth point.
                                         p.ident = i < 6 ? i + 1 : i + 4;
                                         // Eastings go from 648000 to 664500 and pass both the
                                         // western and the eastern edge of the window, so the
                                         // outlines also lie partly outside.
                                         p.easting = stored(648000 + 1500.0 * i);
                                         p.northing = stored(201000 + 300.0 * i);
                                         v.m_borderPoints.push_back(p);
                                         // The border's point was copied on push_back, so the same
                                         // variable can be moved for the river, which falls from
                                         // 205500 while the border rises from 201000.
                                         p.northing = stored(205500 - 400.0 * i);
                                         v.m_riverPoints.push_back(p);
                                     }
                                     for (int i = 0; i < 50; ++i) {
                                         mapview::MapCloudPoint c;
                                         // Eastings run from 649000 to 661250, so points at both
                                         // ends of the row lie outside the window and must be
                                         // missing from the drawing.
                                         c.easting = stored(649000 + 250.0 * i);
                                         c.northing = stored(203000 + 25.0 * i);
                                         v.vector_cloud.push_back(c);
                                     }
                                 }}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

} // namespace
