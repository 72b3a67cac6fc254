// Writing a DXF drawing of 1,000 processed lines of 1,000 CDPs (one line in ten numbered downwards),
// measured in the same run against GDAL's ogr2ogr writing the same lines from a CSV of WKT LINESTRINGs
// as DXF, and against snprintf and fwrite of one LINE per segment through a 1 MiB buffer. It also times
// the annotated drawing, and the literal per-number segment search against the moving pointer on 50
// lines, whose drawings must be byte-identical.
#include "export/DxfCdpLine.h"
#include "export/DxfCommands.h"
#include "export/DxfExport.h"
#include "export/DxfKinds2D.h"
#include "mapview/ViewMode.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kCdps = benchsupport::sized<int>(1000, 100);
// The 1LL makes the whole product a long long, so it cannot overflow int when the sizes are
// raised.
const long long kPoints = 1LL * kLines * kCdps;

// Borrowed from main, which sets it before prepareData; path() dereferences it without a check.
QTemporaryDir* g_dir = nullptr;
mapview::ViewState* g_view = nullptr;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// Lines running north-east inside a 50 x 50 km frame, 40 m apart, CDPs every 12.5 m.
void prepareData() {
    g_view = new mapview::ViewState;
    g_view->m_coordinateFactor = 100;
    g_view->m_viewMode = mapview::VIEW_MODE_MAP;
    // In hundredths of a metre, so 5000000 units are 50 km. The furthest easting, 65100000 + 999 *
    // 4000 + 999 * 884 = 69979116, still lies inside.
    g_view->m_frame = {65000000, 20000000, 70000000, 25000000};
    g_view->m_frameSet = 1;
    g_view->m_drawn2DLines = 1;
    mapview::MapProject2D project;
    project.project = QStringLiteral("Bench");
    g_view->vP2D.push_back(project);
    g_view->vC.reserve(std::size_t(kPoints));
    QFile csv(path("lines.csv"));
    if (!csv.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv.fileName()));
        std::exit(1);
    }
    csv.write("id,WKT\n");
    for (int l = 0; l < kLines; ++l) {
        mapview::MapLine2D line;
        line.linename = QStringLiteral("BL-%1").arg(l, 4, 10, QLatin1Char('0'));
        line.line_id = l + 1;
        // The line's position in vL equals l, and the points below refer to it by that index
        // through vL_index, so lines must be added in this order.
        g_view->vL.push_back(line);
        const bool descending = l % 10 == 9;
        // The geometry is enclosed in quotes because its points are separated by commas, which
        // would otherwise split the CSV row into extra columns.
        QByteArray wkt = QByteArray::number(l + 1) + ",\"LINESTRING (";
        for (int i = 0; i < kCdps; ++i) {
            mapview::MapCdpPoint c;
            c.vL_index = l;
            // Both directions cover the same numbers. With 1000 CDPs an ascending line runs from
            // 101 to 1100 and a descending one from 1100 to 101.
            c.cdpnumber = descending ? 100 + kCdps - i : 101 + i;
            c.easting = 65100000 + l * 4000 + i * 884;
            // The (i % 7) * 10 term adds a ripple of 0 to 60 cm, so the points are not exactly
            // collinear.
            c.northing = 20100000 + i * 884 + (i % 7) * 10;
            g_view->vC.push_back(c);
            char xy[64];
            const int n = std::snprintf(xy, sizeof xy, "%s%d.%02d %d.%02d", i ? "," : "", c.easting / 100,
                                        c.easting % 100, c.northing / 100, c.northing % 100);
            wkt.append(xy, n);
        }
        wkt += ")\"\n";
        csv.write(wkt);
    }
}

// Writes the drawing of every line; plain leaves ticks, numbers and names out.
bool writeDrawing(const char* name, bool plain, QString& message) {
    mapexport::DxfExport e(*g_view);
    e.m_workingDirectory = g_dir->path();
    e.SetBaseName(QString::fromLatin1(name), 1);
    e.m_sheet.m_scale = 50000;
    e.m_sheet.m_drawAxis = 0;
    e.m_sheet.m_drawSideLabel = 0;
    // The kinds have to exist before kind() can hand one out. The static_cast has no check at run
    // time, so it relies on the Cdp2D id belonging to a DxfCdp2DKind.
    e.MakeKinds();
    auto* kind = static_cast<mapexport::DxfCdp2DKind*>(e.kind(mapexport::DxfKindId::Cdp2D));
    if (plain) {
        // These settings are texts, not numbers, hence the string "0".
        kind->m_projectNameSize = kind->m_lineNameSize = kind->m_pointNumberSize = kind->m_tickSize =
            QStringLiteral("0");
        kind->m_ticksBetween = kind->m_annotationsBetween = QStringLiteral("0");
    }
    // Called after the settings are final and with the sheet's scale, so a setting changed below
    // this line would come too late for it.
    kind->convert(e.m_sheet.m_scale);
    const mapexport::DxfExport::Result result = e.WriteDxfFile(nullptr);
    message = result.message;
    return result.outcome == mapexport::DxfExport::Outcome::Created;
}

void BM_DxfCdpLinesPlain(benchmark::State& state) {
    QString message;
    for (auto _ : state)
        if (!writeDrawing("plain", true, message)) state.SkipWithError(qPrintable(message));
    // Items are CDPs, not segments: a line of 1000 CDPs has only 999 segments. The four benchmarks
    // count the same way, so their rates can be divided by each other.
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("plain_1.dxf")).size()) / 1e6;
}

void BM_DxfCdpLinesAnnotated(benchmark::State& state) {
    QString message;
    for (auto _ : state)
        if (!writeDrawing("annotated", false, message)) state.SkipWithError(qPrintable(message));
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("annotated_1.dxf")).size()) / 1e6;
}

// Starting ogr2ogr and parsing the WKT are part of the measured time.
void BM_Ogr2OgrLines(benchmark::State& state) {
    for (auto _ : state) {
        QFile::remove(path("ogr.dxf"));
        QProcess ogr;
        // GEOM_POSSIBLE_NAMES names the column to be parsed as geometry; the header of lines.csv
        // must therefore keep the name WKT.
        ogr.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("DXF"), path("ogr.dxf"), path("lines.csv"),
                   QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT")});
        // Waits without a time limit, and asks for the exit code only after the process is known
        // to have started and finished.
        if (!ogr.waitForStarted() || !ogr.waitForFinished(-1) || ogr.exitCode() != 0) {
            state.SkipWithError("ogr2ogr failed (Debian gdal-bin)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("ogr.dxf")).size()) / 1e6;
}

// One LINE per segment formatted by snprintf into a 1 MiB buffer that fwrite empties.
void BM_SnprintfFwriteLines(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* out = std::fopen(qPrintable(path("printf.dxf")), "wb");
        if (!out) {
            state.SkipWithError("cannot write");
            break;
        }
        std::size_t used = 0;
        const auto& c = g_view->vC;
        // Starts at 1 because each segment joins a point to the one before it.
        for (std::size_t i = 1; i < c.size(); ++i) {
            // A change of line index means the two points belong to different lines, and drawing
            // between them would link the lines. This relies on prepareData storing the points of
            // a line next to each other.
            if (c[i].vL_index != c[i - 1].vL_index) continue;
            // One LINE takes about 106 bytes with these coordinates, so 256 free bytes keep
            // snprintf from truncating and used from passing the end of the buffer.
            if (buffer.size() - used < 256) {
                std::fwrite(buffer.data(), 1, used, out);
                used = 0;
            }
            used += std::size_t(std::snprintf(buffer.data() + used, buffer.size() - used,
                                              "\r\n  0\r\nLINE\r\n  8\r\n%s\r\n 39\r\n 100.00\r\n "
                                              "10\r\n%2.2f\r\n 20\r\n%2.2f\r\n 11\r\n%2.2f\r\n "
                                              "21\r\n%2.2f",
                                              "CDP_LINE_0", double(c[i - 1].easting) / 100.0,
                                              double(c[i - 1].northing) / 100.0, double(c[i].easting) / 100.0,
                                              double(c[i].northing) / 100.0));
        }
        // Writes what is left since the last time the buffer filled up.
        std::fwrite(buffer.data(), 1, used, out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// report() finds the rates by full name, including /iterations:3/real_time, so a change of count
// or timing here needs the same change there. Real time also makes the separate ogr2ogr process
// comparable.
BENCHMARK(BM_DxfCdpLinesPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DxfCdpLinesAnnotated)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SnprintfFwriteLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ogr2OgrLines)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The blocks of the first 50 lines written with the literal search and with the pointer: seconds taken,
// and whether the bytes are the same.
struct SearchComparison {
    double literalSeconds = 0;
    double pointerSeconds = 0;
    // Becomes true only if both outputs match and are not empty.
    bool identical = false;
};

// Drives the line writer directly, with its own empty view and memory buffers instead of files, so
// neither the disk nor the rest of the drawing influences the two times.
SearchComparison compareSearches() {
    mapview::ViewState view;
    mapexport::DxfExport e(view);
    // WriteDxfFile is not used here, so the clip rectangle is set by hand. It is the frame of
    // prepareData in metres: 65000000 / 100 = 650000.
    e.m_groups.m_clipXMin = 650000;
    e.m_groups.m_clipXMax = 700000;
    e.m_groups.m_clipYMin = 200000;
    e.m_groups.m_clipYMax = 250000;
    e.m_sheet.m_frameDefined = 1;
    mapexport::DxfLineStyle style;
    style.lineLayer = QStringLiteral("CDP_LINE_0");
    style.nameLayer = QStringLiteral("CDP_NAME_0");
    style.tickLayer = QStringLiteral("CDP_SHP_0");
    style.numberLayer = QStringLiteral("CDP_NUM_0");
    style.numberHeight = 75;
    style.tickSize = 25;
    style.lineNameHeight = 125;
    style.ticksStep = 1;
    style.annotationsStep = 5;
    // One list of points per line, indexed by vL_index. If fewer than 50 lines were generated, the
    // remaining lists stay empty and are still passed to the writer.
    std::vector<std::vector<mapexport::DxfNumberedPoint>> lines(50);
    for (const mapview::MapCdpPoint& c : g_view->vC)
        if (c.vL_index < 50)
            lines[std::size_t(c.vL_index)].push_back(
                {c.cdpnumber, double(c.easting) / 100.0, double(c.northing) / 100.0});
    SearchComparison result;
    QByteArray outputs[2];
    // Counts 1, then 0, so that literal serves both as the flag for the search and as the index
    // into outputs.
    for (int literal = 1; literal >= 0; --literal) {
        QBuffer blocks, entities;
        blocks.open(QIODevice::WriteOnly);
        entities.open(QIODevice::WriteOnly);
        // The exporter keeps plain pointers to buffers that live for one pass only, so they have
        // to be set again in each pass.
        e.m_blocksFile = &blocks;
        e.m_entitiesFile = &entities;
        // Both passes share one exporter. Going back to 1 gives them the same starting number,
        // which the byte comparison needs.
        e.m_blockNumber = 1;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& points : lines) {
            mapexport::DxfAnnotatedLine writer(e, style);
            writer.m_literalSearch = literal != 0;
            writer.WriteDxfCdpLine(QStringLiteral("L"), points);
        }
        // Taken before the outputs are joined, so that copying them is not timed.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (literal ? result.literalSeconds : result.pointerSeconds) = seconds;
        outputs[literal] = blocks.data() + entities.data();
    }
    // Two empty outputs would also compare equal; the second test keeps a run that wrote nothing
    // from counting as a match.
    result.identical = outputs[0] == outputs[1] && !outputs[0].isEmpty();
    return result;
}

// Prints the usual table, then the writer's rate against each baseline.
void report(const benchsupport::Results& results) {
    const std::string plain = "BM_DxfCdpLinesPlain/iterations:3/real_time";
    const std::string annotated = "BM_DxfCdpLinesAnnotated/iterations:3/real_time";
    const std::string ogr = "BM_Ogr2OgrLines/iterations:1/real_time";
    const std::string printf = "BM_SnprintfFwriteLines/iterations:3/real_time";
    const unsigned cores = benchsupport::cores();
    const std::string tail = benchsupport::format(", %u cores", cores);
    // Each comparison needs both of its rates, so a filtered or failed benchmark drops only the
    // figures that depend on it.
    if (results.hasRate(plain) && results.hasRate(ogr)) {
        const double ratio = results.rate(plain) / results.rate(ogr);
        benchsupport::printFigure(
            "lines_vs_ogr2ogr", ratio, {">", 1},
            benchsupport::format("DXF CDP lines %12.0f points/s, ogr2ogr -f DXF %12.0f points/s, ratio %.1f",
                                 results.rate(plain), results.rate(ogr), ratio),
            tail);
    }
    if (results.hasRate(plain) && results.hasRate(printf)) {
        const double ratio = results.rate(plain) / results.rate(printf);
        // A ratio of 0.5 means half the speed of the bare formatting loop, which is the lowest
        // value this bound accepts.
        benchsupport::printFigure(
            "lines_vs_printf", ratio, {">=", 0.5},
            benchsupport::format(
                "DXF CDP lines %12.0f points/s, snprintf + fwrite %12.0f points/s, ratio %.2f",
                results.rate(plain), results.rate(printf), ratio),
            tail);
    }
    if (results.hasRate(annotated))
        std::printf("DXF CDP lines with default annotation %12.0f points/s\n", results.rate(annotated));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = &dir;
    // The export saves its block number: keep it away from the person's settings.
    benchsupport::keepSettingsIn(dir.path());
    // Comes before the first DxfExport is built, since writeDrawing later asks its exporter for
    // the Cdp2D kind.
    mapexport::DxfCommands::RegisterKinds();
    prepareData();
    // Needs the points from prepareData. It runs outside the benchmark library, so it takes place
    // whatever benchmarks are selected.
    const SearchComparison search = compareSearches();
    std::printf("segment search on 50 lines: literal %.3f s, pointer %.3f s, ratio %.1f, output %s\n",
                search.literalSeconds, search.pointerSeconds,
                search.pointerSeconds > 0 ? search.literalSeconds / search.pointerSeconds : 0.0,
                search.identical ? "byte-identical" : "DIFFERENT");
    // A faster search is of no use if it changes the drawing, so a difference ends the program
    // with an error before anything else is timed.
    if (!search.identical) return 1;
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    delete g_view;
    return 0;
}
