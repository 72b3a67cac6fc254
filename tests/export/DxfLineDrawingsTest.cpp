// Whole DXF drawings of processed and acquired 2D lines: the report sections, the declared layers, a
// golden drawing, and what ezdxf and GDAL read from them.
#include "DxfLinesTestSupport.h"

#include "controls/ReportFile.h"
#include "export/DxfCommands.h"
#include "mapview/ViewMode.h"

#include <QSettings>

using namespace exporttest;
using mapexport::DxfExport;

namespace {


struct Drawing {
    DxfExport::Result result;
    QByteArray bytes;
    QString report;
};

// Reads every INSERT with ezdxf and says whether its ATTRIB tags are its block's ATTDEF tags in order.
struct InsertCheck {
    int inserts = -1;
    int mismatches = -1;
    QString output;
};

InsertCheck checkInserts(const QString& path) {
    InsertCheck check;
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        ADD_FAILURE() << "no Python that imports ezdxf";
        return check;
    }
    static const char* script = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
inserts = 0
bad = 0
for e in doc.modelspace().query("INSERT"):
    inserts += 1
    block = doc.blocks.get(e.dxf.name)
    if block is None:
        print("MISSING", e.dxf.name)
        bad += 1
        continue
    defs = [d.dxf.tag for d in block if d.dxftype() == "ATTDEF"]
    attribs = [a.dxf.tag for a in e.attribs]
    if defs != attribs:
        print("MISMATCH", e.dxf.name, defs, attribs)
        bad += 1
print("INSERTS", inserts)
print("MISMATCHES", bad)
)PY";
    const ToolRun run = runTool(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    check.output = run.output;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("INSERTS "))) check.inserts = line.mid(8).toInt();
        if (line.startsWith(QLatin1String("MISMATCHES "))) check.mismatches = line.mid(11).toInt();
    }
    return check;
}

class DxfLineDrawings : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        mapexport::DxfKinds::Reset();
        mapexport::DxfCommands::RegisterKinds();
        m_view = emptyView();
        m_view.m_viewMode = mapview::VIEW_MODE_MAP;
        m_view.m_frame = {stored(650000), stored(200000), stored(660000), stored(206000)};
        m_view.m_frameSet = 1;
    }
    void TearDown() override { mapexport::DxfKinds::Reset(); }

    Drawing write(const std::function<void(DxfExport&)>& setup = {}) {
        DxfExport e(m_view);
        e.m_workingDirectory = m_dir.path();
        e.SetBaseName(QStringLiteral("lines"), kTime);
        e.m_scaleText = QStringLiteral("50000");
        e.m_axisTextSizeText = QStringLiteral("2");
        e.m_cornerTextSizeText = QStringLiteral("2");
        e.m_annotationGapText = QStringLiteral("1");
        e.m_blockNumberText = QStringLiteral("1");
        e.m_pageProjection = QStringLiteral("EOV");
        e.m_sheet.m_drawSideLabel = 0;
        e.m_sheet.m_drawAxis = 0;
        e.m_sheet.m_projection = QStringLiteral("EOV");
        e.m_sheet.m_date = QStringLiteral("13.12.2026");
        e.MakeKinds();
        if (setup) setup(e);
        controls::ReportFile report(m_dir.file(e.ReportFileName()));
        EXPECT_TRUE(report.open());
        e.WriteParameters(report);
        Drawing d;
        d.result = e.WriteDxfFile(&report);
        report.close();
        QFile drawing(e.DrawingPath());
        if (drawing.open(QIODevice::ReadOnly)) d.bytes = drawing.readAll();
        QFile reportFile(report.path());
        if (reportFile.open(QIODevice::ReadOnly)) d.report = QString::fromUtf8(reportFile.readAll());
        return d;
    }

    // Two crossing processed lines of one project, the second numbered downwards and leaving the frame.
    void seedCdpLines() {
        m_view.m_drawn2DLines = 1;
        mapview::MapProject2D p;
        p.project = QStringLiteral("Pannon");
        p.project_id = 1;
        m_view.vP2D.push_back(p);
        for (int line = 0; line < 2; ++line) {
            mapview::MapLine2D l;
            l.linename = line == 0 ? QStringLiteral("PN-01") : QStringLiteral("PN-02");
            l.line_id = line + 1;
            l.project_id = 1;
            m_view.vL.push_back(l);
            for (int i = 0; i < 300; ++i) {
                mapview::MapCdpPoint c;
                c.vL_index = line;
                c.cdpnumber = line == 0 ? 101 + i : 900 - i;
                c.easting = stored(line == 0 ? 651000 + 25.0 * i : 655000 - 5.0 * i);
                c.northing = stored(line == 0 ? 201000 + 10.0 * i : 199500 + 25.0 * i);
                m_view.vC.push_back(c);
            }
        }
    }

    void seedSpsLines() {
        m_view.m_drawnSps2D = 1;
        m_view.m_drawnReceivers2D = 1;
        m_view.m_drawnSources2D = 1;
        mapview::MapSpsProject2D p;
        p.project = QStringLiteral("Acquired");
        m_view.vP2DSPS.push_back(p);
        for (int line = 0; line < 2; ++line) {
            const int index = addSpsLine(m_view, QStringLiteral("R%1").arg(line + 1));
            addSpsPoints(m_view.vR2D, index, line + 1, 1001, 150, {652000, 202000});
            addSpsPoints(m_view.vS2D, index, line + 1, 1001, 20, {652010, 202010});
        }
    }

    mapview::ViewState m_view;
    support::TempDir m_dir;
};

void checkOutside(const Drawing& d, int blocks) {
    ASSERT_EQ(d.result.outcome, DxfExport::Outcome::Created) << d.result.message.toStdString();
    const DxfScan scan = scanDrawing(d.bytes);
    EXPECT_TRUE(scan.allUsedDeclared()) << scan.declared.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(scan.nonFinite, 0);
    const QString path = d.result.drawingPath;
    const EzdxfRead read = readWithEzdxf(path);
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    const InsertCheck inserts = checkInserts(path);
    EXPECT_EQ(inserts.inserts, blocks) << inserts.output.toStdString();
    EXPECT_EQ(inserts.mismatches, 0) << inserts.output.toStdString();
}

TEST_F(DxfLineDrawings, CdpLinesMatchTheGoldenDrawingAndReadBack) {
    seedCdpLines();
    const Drawing d = write();
    checkOutside(d, 2);
    const QString golden = exportTestData(QStringLiteral("cdp_lines.dxf"));
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(d.bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_TRUE(expected.readAll() == d.bytes) << "drawing differs from " << golden.toStdString();

    const DxfScan scan = scanDrawing(d.bytes);
    for (const char* layer : {"CDP_LINE_0", "CDP_SHP_0", "CDP_NAME_0", "CDP_NUM_0", "2DCDP_PROJECTNAMES"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    EXPECT_FALSE(scan.declared.contains(QStringLiteral("CDP_LINE_1")));
    // GDAL makes one feature of each insert's segments and ticks, on the insert's layer, and one of each
    // attribute: the second line starts and ends outside the frame and shows only 700 and 800.
    const QMap<QString, int> counts = ogrLayerCounts(d.result.drawingPath);
    EXPECT_EQ(counts, (QMap<QString, int>{{QStringLiteral("2DCDP_PROJECTNAMES"), 1},
                                          {QStringLiteral("CDP_LINE_0"), 2},
                                          {QStringLiteral("CDP_NAME_0"), 2},
                                          {QStringLiteral("CDP_NUM_0"), 6}}));

    EXPECT_TRUE(d.report.contains(QStringLiteral("\r\n\r\n2D CDP parameters:\r\n\r\n")));
    EXPECT_TRUE(d.report.contains(QStringLiteral("size of project names in mm:").leftJustified(49) +
                                  QStringLiteral("5\r\n")));
    EXPECT_TRUE(
        d.report.contains(QStringLiteral("number of CDP points between annotations:").leftJustified(49) +
                          QStringLiteral("100\r\n")));
    EXPECT_TRUE(d.report.contains(QStringLiteral("  1.    0  PN-01\r\n  2.    0  PN-02\r\n")));
}

TEST_F(DxfLineDrawings, ChosenLayersAreDeclaredWithTheirColours) {
    seedCdpLines();
    m_view.vL[0].layer = 3;
    m_view.vL[1].layer = 6;
    const Drawing d = write();
    checkOutside(d, 2);
    const auto pairs = dxfPairs(d.bytes);
    QMap<QString, int> colours;
    QString layer;
    bool inLayer = false;
    for (const auto& [code, value] : pairs) {
        if (code == 0) inLayer = value == "LAYER";
        if (inLayer && code == 2) layer = QString::fromLatin1(value);
        if (inLayer && code == 62) colours[layer] = value.toInt();
    }
    EXPECT_EQ(colours.value(QStringLiteral("CDP_LINE_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_SHP_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_NAME_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_NUM_3")), 3);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_LINE_6")), 6);
    EXPECT_FALSE(colours.contains(QStringLiteral("CDP_LINE_0")));
}

TEST_F(DxfLineDrawings, SpsLinesAndSourcesReadBack) {
    seedSpsLines();
    const Drawing d = write();
    checkOutside(d, 2);
    const DxfScan scan = scanDrawing(d.bytes);
    for (const char* layer : {"2DSPS_LINES_0", "2DSPS_SHAPES_0", "2DSPS_NAMES_0", "2DSPS_NUMBERS_0",
                              "2DSPS_PROJECTNAMES", "2DSPS_SOURCES"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    EXPECT_EQ(scan.entitiesByLayer.value(QStringLiteral("2DSPS_SOURCES")), 40);
    const QMap<QString, int> counts = ogrLayerCounts(d.result.drawingPath);
    EXPECT_EQ(counts.value(QStringLiteral("2DSPS_SOURCES")), 40);
    EXPECT_EQ(counts.value(QStringLiteral("2DSPS_PROJECTNAMES")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("2DSPS_NAMES_0")), 2);
    EXPECT_TRUE(d.report.contains(QStringLiteral("\r\n\r\n2D SPS parameters:\r\n\r\n")));
    EXPECT_TRUE(d.report.contains(QStringLiteral("radius of source points in mm").leftJustified(49) +
                                  QStringLiteral("0.05\r\n")));
    EXPECT_TRUE(d.report.contains(QStringLiteral("\r\n2D SPS lines:\r\n")));
}

TEST_F(DxfLineDrawings, BothKindsInOneDrawingWithoutAFrame) {
    seedCdpLines();
    seedSpsLines();
    m_view.m_frame = {};
    m_view.m_frameSet = 0;
    m_view.m_visibleRect = {stored(650000), stored(199000), stored(660000), stored(206000)};
    const Drawing d = write();
    checkOutside(d, 4);
}

} // namespace
