// Whole DXF drawings of processed and acquired 2D lines: the report sections, the declared layers, a
// golden drawing, and what ezdxf and GDAL read from them; names outside the code page, coordinates of the
// built-in grids read back to the centimetre, and the attribute flags of inserts and blocks.
#include "DxfLinesTestSupport.h"

#include "controls/ReportFile.h"
#include "export/DxfCommands.h"
#include "export/DxfKindsWells.h"
#include "mapview/ViewMode.h"

#include <QSettings>

using namespace exporttest;
using mapexport::DxfExport;

namespace {

// Reads every INSERT with ezdxf and says whether its ATTRIB tags are its block's ATTDEF tags in order.
struct InsertCheck {
    // Both counts start at -1 and stay there when the script fails before printing its totals. A
    // run that never read the drawing therefore can't pass for one with no inserts or no
    // mismatches.
    int inserts = -1;
    int mismatches = -1;
    QString output;
};

// The script prints its findings as free text and its two totals as tagged lines; only the totals
// are parsed, and the whole output is kept for the failure message. A missing block counts as a
// mismatch too, so one number covers both faults.
InsertCheck checkInserts(const QString& path) {
    InsertCheck check;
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
    const ToolRun run = runEzdxfScript(script, path);
    check.output = run.output;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        // The offsets 8 and 11 are the lengths of the tags with their blank. That blank also keeps
        // a detail row starting "MISMATCH " from being read as the total "MISMATCHES ".
        if (line.startsWith(QLatin1String("INSERTS "))) check.inserts = line.mid(8).toInt();
        if (line.startsWith(QLatin1String("MISMATCHES "))) check.mismatches = line.mid(11).toInt();
    }
    return check;
}

// A test fills m_view through the seed functions, then calls write(), which builds the exporter
// from that view. Seeding after write() has no effect on the drawing already returned. The
// parameterised fixtures further down inherit all of this.
class DxfLineDrawings : public ::testing::Test {
protected:
    void SetUp() override {
        // Export settings kept from an earlier run would change the defaults and with them the
        // drawing. They are emptied first, and sync() pushes that out before other code opens the
        // same settings.
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        // The kinds are registered through static calls and so outlive a single fixture. They are
        // reset before registering here and again in TearDown, so that one test's registration
        // does not reach the next.
        mapexport::DxfKinds::Reset();
        mapexport::DxfCommands::RegisterKinds();
        m_view = emptyView();
        m_view.m_viewMode = mapview::VIEW_MODE_MAP;
        // Left, bottom, right and top: easting 650000 to 660000, northing 200000 to 206000. The
        // seeded lines are laid out against these limits, and the expected counts of CDP numbers
        // depend on where the frame cuts them.
        m_view.m_frame = {stored(650000), stored(200000), stored(660000), stored(206000)};
        m_view.m_frameSet = 1;
    }
    void TearDown() override { mapexport::DxfKinds::Reset(); }

    // Builds an exporter with fixed page values, lets the caller adjust it, and writes into the
    // fixture's temporary folder. What the page and sheet get here is the same for each test,
    // which the golden comparison relies on.
    DrawingRun write(const std::function<void(DxfExport&)>& setup = {}) {
        DxfExport e(m_view);
        setMapPageDefaults(e, m_dir.path(), QStringLiteral("lines"));
        e.m_pageProjection = QStringLiteral("EOV");
        e.m_sheet.m_drawSideLabel = 0;
        e.m_sheet.m_drawAxis = 0;
        e.m_sheet.m_projection = QStringLiteral("EOV");
        // A fixed date instead of the current one keeps the output the same from one day to the
        // next.
        e.m_sheet.m_date = QStringLiteral("13.12.2026");
        // The kind objects must exist before setup runs, because a setup may fetch them with
        // e.kind() and change their fields. An empty setup is skipped, as calling an empty
        // std::function throws.
        e.MakeKinds();
        if (setup) setup(e);
        return writeDrawing(e, m_dir.path());
    }

    // Parallel lines of 20 CDPs, 500 m apart, named names; with alternateLayers on layers 0 and 1 in turn.
    void addParallelLines(const QStringList& names, bool alternateLayers = false) {
        // Northings start at 201000, so eight lines end at 204500, and eastings run from 651000 to
        // 651475: all inside the fixture's frame. The loop index doubles as the position in vL, so
        // vL must be empty when this is called.
        for (qsizetype i = 0; i < names.size(); ++i) {
            mapview::MapLine2D line;
            line.linename = names[i];
            line.line_id = i + 1;
            if (alternateLayers) line.layer = int(i % 2);
            m_view.vL.push_back(line);
            for (int k = 0; k < 20; ++k) {
                mapview::MapCdpPoint c;
                // Ties the point to its line by position in vL, not by line_id, which is one
                // higher.
                c.vL_index = int(i);
                c.cdpnumber = 101 + k;
                c.easting = stored(651000 + 25.0 * k);
                c.northing = stored(201000 + 500.0 * double(i));
                m_view.vC.push_back(c);
            }
        }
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
                // The first line counts up from 101 to 400, the second down from 900 to 601, so
                // annotation is tried in both directions.
                c.cdpnumber = line == 0 ? 101 + i : 900 - i;
                c.easting = stored(line == 0 ? 651000 + 25.0 * i : 655000 - 5.0 * i);
                // The second line climbs from 199500 to 206975 and so crosses the frame's bottom
                // at 200000 and its top at 206000. The first stays inside, from 201000 to 203990.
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
        // Each line gets 150 receivers and 20 sources, which gives the 40 source entities counted
        // later. The points take the index that addSpsLine returns, so this seed also works when
        // the view already holds other lines.
        for (int line = 0; line < 2; ++line) {
            const int index = addSpsLine(m_view, QStringLiteral("R%1").arg(line + 1));
            addSpsPoints(m_view.vR2D, index, line + 1, 1001, 150, {652000, 202000});
            addSpsPoints(m_view.vS2D, index, line + 1, 1001, 20, {652010, 202010});
        }
    }

    // GoogleTest makes a new fixture object for each test, so the view and the folder start afresh
    // and no seeded data carries over.
    mapview::ViewState m_view;
    support::TempDir m_dir;
};

// Checks a drawing three ways: with the tests' own scan, with ezdxf's audit and recovery, and by
// comparing inserts with blocks. The blocks argument is the expected number of INSERTs, one for
// each line or permit drawn. A failed ASSERT leaves only this function; the calling test goes on.
void checkOutside(const DrawingRun& d, int blocks) {
    ASSERT_EQ(d.result.outcome, DxfExport::Outcome::Created) << d.result.message.toStdString();
    const DxfScan scan = scanDrawing(d.bytes);
    EXPECT_TRUE(scan.allUsedDeclared()) << scan.declared.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(scan.nonFinite, 0);
    const QString path = d.result.drawingPath;
    const EzdxfRead read = readWithEzdxf(path);
    // The error counts below mean something only if ezdxf really ran, so a failed run stops here
    // with its output.
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    const InsertCheck inserts = checkInserts(path);
    EXPECT_EQ(inserts.inserts, blocks) << inserts.output.toStdString();
    EXPECT_EQ(inserts.mismatches, 0) << inserts.output.toStdString();
}

TEST_F(DxfLineDrawings, CdpLinesMatchTheGoldenDrawingAndReadBack) {
    seedCdpLines();
    const DrawingRun d = write();
    checkOutside(d, 2);
    const QString golden = exportTestData(QStringLiteral("cdp_lines.dxf"));
    // With this variable set, the golden file is replaced by the present drawing and the
    // comparison below then reads that same file back. The inner scope matters: it closes the
    // file, and so flushes it, before it is opened for reading.
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(d.bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    // The bytes are compared inside EXPECT_TRUE, so a difference reports the file's name and not
    // two whole drawings.
    EXPECT_TRUE(expected.readAll() == d.bytes) << "drawing differs from " << golden.toStdString();

    const DxfScan scan = scanDrawing(d.bytes);
    for (const char* layer : {"CDP_LINE_0", "CDP_SHP_0", "CDP_NAME_0", "CDP_NUM_0", "2DCDP_PROJECTNAMES"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    // Neither seeded line sets a layer, so both are on layer 0, and a layer that no line uses must
    // not be declared.
    EXPECT_FALSE(scan.declared.contains(QStringLiteral("CDP_LINE_1")));
    // GDAL makes one feature of each insert's segments and ticks, on the insert's layer, and one of each
    // attribute: the second line starts and ends outside the frame and shows only 700 and 800.
    const QMap<QString, int> counts = ogrLayerCounts(d.result.drawingPath);
    // The six numbers are 101, 200, 300 and 400 on the first line and 800 and 700 on the second.
    // The second enters the frame at its point 20, number 880, and leaves it at point 260, number
    // 640, which puts 900 and 601 outside.
    EXPECT_EQ(counts, (QMap<QString, int>{{QStringLiteral("2DCDP_PROJECTNAMES"), 1},
                                          {QStringLiteral("CDP_LINE_0"), 2},
                                          {QStringLiteral("CDP_NAME_0"), 2},
                                          {QStringLiteral("CDP_NUM_0"), 6}}));

    EXPECT_TRUE(d.report.contains(QStringLiteral("\r\n\r\n2D CDP parameters:\r\n\r\n")));
    // Report labels are padded to 49 columns, so these checks cover the column of the value as
    // well as the value. leftJustified leaves a longer label uncut.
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
    const DrawingRun d = write();
    checkOutside(d, 2);
    const auto pairs = dxfPairs(d.bytes);
    QMap<QString, int> colours;
    QString layer;
    bool inLayer = false;
    // Walks the code and value pairs in file order. Code 0 starts a new record, and inLayer holds
    // until the next one. The table that contains the layers carries the word LAYER under code 2,
    // not 0, so it is not mistaken for an entry.
    for (const auto& [code, value] : pairs) {
        if (code == 0) inLayer = value == "LAYER";
        if (inLayer && code == 2) layer = QString::fromLatin1(value);
        // The colour is filed under the last name read, which works because an entry's name, code
        // 2, comes before its colour, code 62.
        if (inLayer && code == 62) colours[layer] = value.toInt();
    }
    // value() gives 0 for a layer that was never declared, so these comparisons fail for a missing
    // layer as well as for a wrong colour.
    EXPECT_EQ(colours.value(QStringLiteral("CDP_LINE_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_SHP_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_NAME_3")), 1);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_NUM_3")), 3);
    EXPECT_EQ(colours.value(QStringLiteral("CDP_LINE_6")), 6);
    EXPECT_FALSE(colours.contains(QStringLiteral("CDP_LINE_0")));
}

TEST_F(DxfLineDrawings, SpsLinesAndSourcesReadBack) {
    seedSpsLines();
    const DrawingRun d = write();
    checkOutside(d, 2);
    const DxfScan scan = scanDrawing(d.bytes);
    for (const char* layer : {"2DSPS_LINES_0", "2DSPS_SHAPES_0", "2DSPS_NAMES_0", "2DSPS_NUMBERS_0",
                              "2DSPS_PROJECTNAMES", "2DSPS_SOURCES"})
        EXPECT_TRUE(scan.declared.contains(QString::fromLatin1(layer))) << layer;
    // Two lines with 20 sources each. The count is taken from the file's own entities and again
    // from GDAL, so a source that is written but not read back shows up as a difference.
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
    // Without a frame the view offers only its visible rectangle. It reaches down to 199000, below
    // the start of the second CDP line at 199500, while its top stays at 206000. Two CDP and two
    // SPS lines make the four inserts.
    m_view.m_frame = {};
    m_view.m_frameSet = 0;
    m_view.m_visibleRect = {stored(650000), stored(199000), stored(660000), stored(206000)};
    const DrawingRun d = write();
    checkOutside(d, 4);
}

// ----- names outside the code page

// Every name of a table entry, block or insert in the drawing.
QList<QByteArray> tableNames(const QByteArray& bytes) {
    // Code 2 holds the name of a table entry, block or insert, and code 8 the layer of an entity.
    // Both are collected, so a layer name that is used but wrongly written is found too. Repeats
    // are kept.
    QList<QByteArray> names;
    for (const DxfEntity& e : dxfEntities(bytes)) {
        if (e.type == "BLOCK" || e.type == "INSERT" || e.type == "LAYER" || e.type == "STYLE")
            names << e.value(2);
        if (!e.value(8).isEmpty()) names << e.value(8);
    }
    return names;
}

TEST_F(DxfLineDrawings, NamesOutsideTheCodePageGiveADrawingEveryReaderOpens) {
    m_view.m_drawn2DLines = 1;
    m_view.m_drawnPermits = 1;
    mapview::MapProject2D project;
    project.project = QStringLiteral("Nordsjø");
    m_view.vP2D.push_back(project);
    // A letter Windows-1250 lacks, a character of another script, and every character readers refuse in
    // a name, in two names because a block name keeps twenty characters.
    const QStringList names = {QStringLiteral("Søndre-20"), QStringLiteral("漢"),
                               QStringLiteral("a.b,c+d/e(f)g\\h:i;j"), QStringLiteral("?k*l|m=n\"o<p>q`r s")};
    // The names are numbered from 1 in this order, and the block names expected below end in that
    // number.
    addParallelLines(names);
    addPermit(m_view, QStringLiteral("漢 Søndre"), 7, {{655000, 203000}, {656000, 203000}, {656000, 204000}});

    const DrawingRun d = write();
    // Four lines and one permit, each with its own insert.
    checkOutside(d, 5);
    // Names never carry a refused byte; a letter the code page lacks is a '_' in them.
    for (const QByteArray& name : tableNames(d.bytes))
        for (const char c : QByteArrayLiteral("<>/\\\":;?*|,=` "))
            EXPECT_FALSE(c != '\0' && name.contains(c)) << name.toStdString();
    const QList<QByteArray> all = tableNames(d.bytes);
    // The cleaned name is followed by the block number: in "Søndre-20" the letter missing from the
    // code page becomes '_', and -1 marks the first block.
    EXPECT_TRUE(all.contains("S_ndre-20-1")) << QByteArray(all.join(' ')).toStdString();
    EXPECT_TRUE(all.contains("_-2"));
    // Dots, plus signs and brackets turn into '_' as well, although the loop above does not look
    // for them. The result has 19 characters before its number, just under the twenty that are
    // kept.
    EXPECT_TRUE(all.contains("a_b_c_d_e_f_g_h_i_j-3"));
    // Each refused character becomes one '_', but a blank is dropped, so "r s" ends up as "rs".
    EXPECT_TRUE(all.contains("_k_l_m_n_o_p_q_rs-4"));
    // Texts keep the '?' for the letter.
    EXPECT_TRUE(d.bytes.contains("\r\n  1\r\nS?ndre-20\r\n"));
    // The surrounding line ends and the code 1 make this match a whole text value, not a part of a
    // longer one.
    EXPECT_TRUE(d.bytes.contains("\r\n  1\r\nNordsj?\r\n"));
    // GDAL: one feature per insert, one per name and number attribute, the project name and the permit's.
    const QMap<QString, int> counts = ogrLayerCounts(d.result.drawingPath);
    // Each line has the numbers 101 to 120, with no multiple of 100 among them, so only its two
    // ends are annotated: four lines give eight numbers.
    EXPECT_EQ(counts, (QMap<QString, int>{{QStringLiteral("2DCDP_PROJECTNAMES"), 1},
                                          {QStringLiteral("CDP_LINE_0"), 4},
                                          {QStringLiteral("CDP_NAME_0"), 4},
                                          {QStringLiteral("CDP_NUM_0"), 8},
                                          {QStringLiteral("PARMIT_NAMES"), 1},
                                          {QStringLiteral("PERMITS_0"), 1}}));
    // The report names every value that lost a letter, and how it was written.
    for (const char* line :
         {"    Søndre-20  ->  S?ndre-20\r\n", "    Søndre-20-1  ->  S_ndre-20-1\r\n", "    漢  ->  ?\r\n",
          "    漢-2  ->  _-2\r\n", "    Nordsjø  ->  Nordsj?\r\n", "    漢 Søndre  ->  ? S?ndre\r\n"})
        EXPECT_TRUE(d.report.contains(QString::fromUtf8(line))) << line << "\n" << d.report.toStdString();
    // A name that only held refused characters lost no letter.
    EXPECT_FALSE(d.report.contains(QStringLiteral("a.b,c+d/e(f)g\\h:i;j  ->")));
}

TEST_F(DxfLineDrawings, NamesThatCleanAlikeGiveDistinctBlocksAndLayers) {
    m_view.m_drawn2DLines = 1;
    mapview::MapProject2D project;
    project.project = QStringLiteral("Pannon");
    m_view.vP2D.push_back(project);
    // Pairs that clean to the same text: a blank and its absence, a refused character and '_', two
    // letters Windows-1250 lacks, and two names alike in the twenty characters a block name keeps.
    const QStringList names = {QStringLiteral("A B"),
                               QStringLiteral("AB"),
                               QStringLiteral("A.B"),
                               QStringLiteral("A_B"),
                               QString::fromUtf8("Ж1"),
                               QString::fromUtf8("Щ1"),
                               QStringLiteral("ABCDEFGHIJKLMNOPQRST-1"),
                               QStringLiteral("ABCDEFGHIJKLMNOPQRST-2")};
    // Alternating layers let the check below tell from an insert's layer whether it belongs to an
    // even or an odd line.
    addParallelLines(names, true);
    const DrawingRun d = write();
    checkOutside(d, int(names.size()));
    // Each table entry once: the blocks, their inserts and the layers.
    const std::vector<DxfEntity> all = dxfEntities(d.bytes);
    // Code 2 is the name in all three record types. Were two lines to share a block name, one
    // block would stand for both and a line would be drawn with the wrong content.
    for (const char* type : {"BLOCK", "INSERT", "LAYER"}) {
        QSet<QByteArray> seen;
        for (const DxfEntity& e : ofType(all, type)) {
            EXPECT_FALSE(seen.contains(e.value(2))) << type << " " << e.value(2).toStdString();
            seen.insert(e.value(2));
        }
    }
    EXPECT_EQ(ofType(all, "BLOCK").size(), std::size_t(names.size()));
    EXPECT_EQ(ofType(all, "INSERT").size(), std::size_t(names.size()));
    // ezdxf finds every line in its own block, with its segments, inserted on the layer of its line.
    static const char* script = R"PY(
import sys
import ezdxf
sys.stdout.reconfigure(encoding="utf-8")
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    block = doc.blocks.get(e.dxf.name)
    lines = len([x for x in block if x.dxftype() == "LINE"]) if block is not None else -1
    print("INSERT", e.dxf.name, e.dxf.layer, lines)
)PY";
    const ToolRun run = runEzdxfScript(script, d.result.drawingPath);
    QStringList inserts;
    for (const QString& row : run.output.split(QLatin1Char('\n')))
        if (row.startsWith(QLatin1String("INSERT "))) inserts << row.trimmed();
    // Stops here on a wrong count, because the loop below pairs the insert at position i with the
    // line at position i.
    ASSERT_EQ(inserts.size(), names.size()) << run.output.toStdString();
    QSet<QString> blocks;
    for (qsizetype i = 0; i < inserts.size(); ++i) {
        // A row is the tag, the block name, the layer and the number of LINE entities. Splitting
        // at blanks works because cleaned names hold none.
        const QStringList parts = inserts[i].split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 4) << inserts[i].toStdString();
        blocks.insert(parts[1]);
        EXPECT_EQ(parts[2], QStringLiteral("CDP_LINE_%1").arg(i % 2)) << inserts[i].toStdString();
        // The script gives -1 for a block that does not exist and 0 for one without segments, and
        // both fail here.
        EXPECT_GT(parts[3].toInt(), 0) << inserts[i].toStdString();
    }
    // The block number each block takes keeps names that clean alike apart.
    EXPECT_EQ(blocks, (QSet<QString>{QStringLiteral("AB-1"), QStringLiteral("AB-2"), QStringLiteral("A_B-3"),
                                     QStringLiteral("A_B-4"), QStringLiteral("_1-5"), QStringLiteral("_1-6"),
                                     QStringLiteral("ABCDEFGHIJKLMNOPQRST-7"),
                                     QStringLiteral("ABCDEFGHIJKLMNOPQRST-8")}))
        << inserts.join(QLatin1Char('\n')).toStdString();
    // The letters the code page lacks are reported with the names they were written as.
    for (const char* line : {"    Ж1-5  ->  _1-5\r\n", "    Щ1-6  ->  _1-6\r\n"})
        EXPECT_TRUE(d.report.contains(QString::fromUtf8(line))) << line << "\n" << d.report.toStdString();
}

// ----- coordinates of the built-in grids

// Every point a drawing places: LINE ends, POINT, CIRCLE centres and INSERT points, in blocks and model
// space, as ezdxf reads them.
std::vector<std::pair<double, double>> writtenPoints(const QString& path) {
    // Points inside a block are returned as written, without adding the insert's position. A
    // stored point is therefore found only if a block holds map coordinates or the insert itself
    // stands on the point.
    std::vector<std::pair<double, double>> points;
    static const char* script = R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
def show(p):
    print("P %r %r" % (p[0], p[1]))
layouts = [doc.modelspace()] + [b for b in doc.blocks]
for layout in layouts:
    for e in layout:
        t = e.dxftype()
        if t == "LINE":
            show(e.dxf.start)
            show(e.dxf.end)
        elif t == "POINT":
            show(e.dxf.location)
        elif t in ("CIRCLE", ):
            show(e.dxf.center)
        elif t == "INSERT":
            show(e.dxf.insert)
)PY";
    // The script prints with %r, which gives enough digits to get the same double back, so no
    // rounding is added on the way from ezdxf to the comparison.
    const ToolRun run = runEzdxfScript(script, path);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Rows that are not a P with two numbers, such as messages from the tool, are passed over.
        if (parts.size() == 3 && parts[0] == QLatin1String("P"))
            points.emplace_back(parts[1].toDouble(), parts[2].toDouble());
    }
    return points;
}

// The grid text serves as the test's name, while the coordinates used in the test all come from
// base.
struct GridCase {
    const char* grid;
    GridPoint base;
};

class DxfGridCoordinates : public DxfLineDrawings, public ::testing::WithParamInterface<GridCase> {};

TEST_P(DxfGridCoordinates, EveryPointIsWithinHalfACentimetreOfTheStoredValue) {
    const GridPoint b = GetParam().base;
    // The frame runs from 1000 below the base to 5000 east and 3000 north of it. Each offset used
    // below lies inside, the outermost being -500.03 and 4069.94 in easting. A point beyond the
    // frame could be cut off and would then count as lost.
    m_view.m_frame = {stored(b.easting - 1000), stored(b.northing - 1000), stored(b.easting + 5000),
                      stored(b.northing + 3000)};
    // Holds the exact coordinates as doubles, before stored() turns them into what the view keeps,
    // so the comparison covers that conversion as well as the writing.
    std::vector<GridPoint> stored_;
    // Centimetres that single precision cannot hold at these magnitudes.
    const auto at = [&](double de, double dn) {
        // Every coordinate must go through here, since a point that is not recorded is not
        // checked. As an example of the precision needed, neighbouring floats near 949876 lie
        // 0.0625 apart, so one of them can miss a centimetre value by about 0.03.
        const GridPoint p{b.easting + de, b.northing + dn};
        stored_.push_back(p);
        return p;
    };
    m_view.m_drawn2DLines = m_view.m_drawnWells = m_view.m_drawnUpholes = m_view.m_drawnPermits = 1;
    m_view.m_drawnSps3D = m_view.m_drawnReceivers3D = 1;
    m_view.m_showBorder = 1;
    m_view.vP2D.push_back({});
    m_view.vL.push_back({});
    m_view.vL.back().linename = QStringLiteral("L1");
    for (int k = 0; k < 40; ++k) {
        // The uneven steps change the centimetres from point to point: the offsets are 0.01 and
        // 0.03, then 37.14 and 11.32, then 74.27 and 22.61.
        const GridPoint p = at(0.01 + 37.13 * k, 0.03 + 11.29 * k);
        mapview::MapCdpPoint c;
        c.cdpnumber = 1 + k;
        c.easting = stored(p.easting);
        c.northing = stored(p.northing);
        m_view.vC.push_back(c);
    }
    addWell(m_view, QStringLiteral("W1"), 0, at(123.45, 678.91));
    addWell(m_view, QStringLiteral("W2"), 0, at(2345.67, 1890.13));
    addUphole(m_view, QStringLiteral("U1"), at(987.65, 432.19));
    addPermit(m_view, QStringLiteral("P1"), 1,
              {at(3000.07, 100.09), at(3500.11, 100.13), at(3500.17, 900.19)});
    m_view.m_spsProjects3D.push_back({QStringLiteral("S3"), 1, 1});
    m_view.m_swathes.push_back({0, QStringLiteral("1"), QStringLiteral("1"), 1});
    for (int k = 0; k < 10; ++k) {
        const GridPoint p = at(1500.03 + 25.01 * k, 2000.07 + 3.33 * k);
        mapview::MapSpsPoint r;
        r.easting = stored(p.easting);
        r.northing = stored(p.northing);
        m_view.m_receivers3D.push_back(r);
    }
    for (int k = 0; k < 10; ++k) {
        const GridPoint p = at(4000.01 + 7.77 * k, 1500.09 + 9.99 * k);
        m_view.vector_cloud.push_back({0, 0, 1, stored(p.easting), stored(p.northing)});
    }
    for (int k = 0; k < 5; ++k) {
        const GridPoint p = at(-500.03 + 101.01 * k, 2500.07 - 55.55 * k);
        m_view.m_borderPoints.push_back({k + 1, 1, stored(p.easting), stored(p.northing)});
    }

    const DrawingRun d = write();
    ASSERT_EQ(d.result.outcome, DxfExport::Outcome::Created) << d.result.message.toStdString();
    const auto written = writtenPoints(d.result.drawingPath);
    // An empty list would make every point below fail with a huge distance, so a drawing that
    // could not be read is told apart here from wrong coordinates.
    ASSERT_FALSE(written.empty());
    double worst = 0.0;
    // Looks for the nearest written point to each stored one. The search goes one way only:
    // further points in the drawing, such as ticks or the frame, do no harm.
    for (const GridPoint& p : stored_) {
        double best = 1e300;
        for (const auto& [x, y] : written)
            best = std::min(best, std::hypot(x - p.easting, y - p.northing));
        worst = std::max(worst, best);
        // The inputs are whole centimetres, so output with two decimals lands on them, and a shift
        // of one centimetre is already twice the limit.
        EXPECT_LE(best, 0.005)
            << QStringLiteral("%1 %2").arg(p.easting, 0, 'f', 2).arg(p.northing, 0, 'f', 2).toStdString();
    }
    EXPECT_LE(worst, 0.005);
}

// The bases differ in size, from about 365 thousand to 5.4 million. Near the largest, neighbouring
// floats are 0.5 apart, so a step through single precision anywhere would show clearly.
INSTANTIATE_TEST_SUITE_P(BuiltInGrids, DxfGridCoordinates,
                         ::testing::Values(GridCase{"EOV", {949876.54, 365432.17}},
                                           GridCase{"LambertIIExtended", {1123456.78, 2654321.09}},
                                           GridCase{"BritishGrid", {654321.09, 1212345.67}},
                                           GridCase{"Utm34North", {712345.67, 5401234.59}}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, which a new grid's text must
                             // respect.
                             return std::string(info.param.grid);
                         });

// ----- attribute flags

// What is wrong with the attribute flags of a drawing: an insert that says attributes follow and has
// none, or has some without saying so; a SEQEND after an insert without attributes; a block whose flag
// and ATTDEFs disagree; a line without length.
QStringList attributeFlagFaults(const QByteArray& bytes) {
    // Works on the entities in file order, because an insert's attributes and a block's
    // definitions belong to it only by following it. An empty list means that no fault was found.
    QStringList faults;
    const std::vector<DxfEntity> all = dxfEntities(bytes);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DxfEntity& e = all[i];
        const QString name = QString::fromLatin1(e.value(2));
        if (e.type == "INSERT") {
            const bool follows = e.value(66).trimmed() == "1";
            // Steps over the ATTRIBs directly after the insert. With two of them, j ends at i + 3,
            // where the SEQEND must stand; with none, it stays at i + 1, and a SEQEND there is a
            // fault.
            std::size_t j = i + 1;
            while (j < all.size() && all[j].type == "ATTRIB")
                ++j;
            const bool attributes = j > i + 1;
            const bool seqend = j < all.size() && all[j].type == "SEQEND";
            if (follows != attributes)
                faults << QStringLiteral("insert %1: flag %2, attributes %3")
                              .arg(name)
                              .arg(follows)
                              .arg(attributes);
            if (seqend != attributes) faults << QStringLiteral("insert %1: SEQEND %2").arg(name).arg(seqend);
        }
        if (e.type == "BLOCK") {
            // In a block's code 70 the bit of value 2 says that attribute definitions are present.
            // Only that bit is tested, so other flags in the same number do not matter.
            const bool flagged = (e.value(70).trimmed().toInt() & 2) != 0;
            bool attdef = false;
            // ENDBLK bounds the search, so definitions of the next block are not credited to this
            // one.
            for (std::size_t j = i + 1; j < all.size() && all[j].type != "ENDBLK"; ++j)
                attdef = attdef || all[j].type == "ATTDEF";
            if (flagged != attdef)
                faults << QStringLiteral("block %1: flag %2, ATTDEF %3").arg(name).arg(flagged).arg(attdef);
        }
        // The ends are compared as written text and in x and y only, so this finds lines whose two
        // ends came out with the same digits.
        if (e.type == "LINE" && e.value(10) == e.value(11) && e.value(20) == e.value(21))
            faults << QStringLiteral("line without length on %1").arg(QString::fromLatin1(e.value(8)));
    }
    return faults;
}

struct FlagCase {
    const char* what;
    const char* nameSize; // wells and upholes
};

class DxfAttributeFlags : public DxfLineDrawings, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(DxfAttributeFlags, InsertsAndBlocksSayAttributesFollowOnlyWhenTheyDo) {
    m_view.m_drawnWells = m_view.m_drawnUpholes = 1;
    addVspAndDeviatedWells(m_view);
    addUphole(m_view, QStringLiteral("UH-1"), {654000, 204000});
    const QString size = QString::fromLatin1(GetParam().nameSize);
    // The name sizes are fields of the kind objects, which exist only after MakeKinds(), hence the
    // setup function. The casts are unchecked, so each id must go with its own class.
    const DrawingRun d = write([&](DxfExport& e) {
        static_cast<mapexport::DxfWellsKind*>(e.kind(mapexport::DxfKindId::Wells))->m_wellNameSizeText = size;
        static_cast<mapexport::DxfUpholesKind*>(e.kind(mapexport::DxfKindId::Upholes))->m_upholeNameSizeText =
            size;
    });
    ASSERT_EQ(d.result.outcome, DxfExport::Outcome::Created) << d.result.message.toStdString();
    const EzdxfRead read = readWithEzdxf(d.result.drawingPath);
    ASSERT_TRUE(read.ran) << read.output.toStdString();
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    // The test does not say which inserts should have attributes. It asks that flags, attributes
    // and SEQEND agree, which must hold with a name size of 3.0 as well as with 0.
    EXPECT_EQ(attributeFlagFaults(d.bytes), QStringList());
    // The blocks of a deviated well's path and of the VSP offsets are named for what they hold.
    QStringList blocks;
    for (const DxfEntity& e : ofType(dxfEntities(d.bytes), "BLOCK"))
        blocks << QString::fromLatin1(e.value(2));
    // The prefix tells the two kinds of block apart, and both must be there with either name size.
    EXPECT_TRUE(blocks.contains(QStringLiteral("VSP_VSP-1-1")))
        << blocks.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(blocks.contains(QStringLiteral("PATH_DEV-2-2")))
        << blocks.join(QLatin1Char(' ')).toStdString();
}

// Running both sizes matters because a flag that is always set would pass with names drawn and
// fail only where an insert has no attributes.
INSTANTIATE_TEST_SUITE_P(NameSizes, DxfAttributeFlags,
                         ::testing::Values(FlagCase{"Named", "3.0"}, FlagCase{"Unnamed", "0"}),
                         [](const ::testing::TestParamInfo<FlagCase>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
