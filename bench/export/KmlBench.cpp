// Writing a KML document of a million CDP points (1,000 lines) from the display lists, measured against
// GDAL's ogr2ogr converting the same points from a CSV file to KML (with the same EOV to WGS84
// conversion) in the same run.
#include "export/KmlParameters.h"
#include "export/KmlWriter.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kCdpsPerLine = benchsupport::sized<int>(1000, 100);
// The cast comes before the multiplication, so the product is computed in 64 bits.
const std::int64_t kPoints = std::int64_t(kLines) * kCdpsPerLine;

// Points at main's local directory object; path() needs it to be set first.
QTemporaryDir* g_dir = nullptr;
mapview::ViewState* g_view = nullptr;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// EOV lines running north-east in 8.84 m steps; the same points go into the CSV file.
void prepareData() {
    g_view = new mapview::ViewState;
    // Coordinates are integers in hundredths of a metre, so 884 is a step of 8.84 m.
    g_view->m_coordinateFactor = 100;
    g_view->vL.reserve(kLines);
    g_view->vC.reserve(std::size_t(kPoints));
    QFile csv(path("points.csv"));
    if (!csv.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv.fileName()));
        std::exit(1);
    }
    csv.write("line,cdp,x,y\n");
    for (int l = 0; l < kLines; ++l) {
        mapview::MapLine2D line;
        line.linename = QStringLiteral("LINE-%1").arg(l + 1);
        line.line_id = l + 1;
        g_view->vL.push_back(line);
        // Lines start 200 m apart in easting, while the northing moves up 500 m per line and falls
        // back after 37 lines, which keeps it within 18 km. The sums are made in 64 bits; the
        // largest easting, 69980000 + 884000 = 70864000, fits the int it is narrowed to below.
        const std::int64_t e0 = 50000000 + std::int64_t(l) * 20000;
        const std::int64_t n0 = 10000000 + std::int64_t(l % 37) * 50000;
        for (int c = 1; c <= kCdpsPerLine; ++c) {
            mapview::MapCdpPoint p;
            p.vL_index = l;
            p.cdpnumber = c;
            p.easting = int(e0 + c * 884);
            p.northing = int(n0 + c * 884);
            g_view->vC.push_back(p);
            char row[96];
            // Built from the stored integers, so both programs start from exactly the same
            // coordinates. The %02d keeps the leading zero of small remainders.
            const int n = std::snprintf(row, sizeof row, "LINE-%d,%d,%d.%02d,%d.%02d\n", l + 1, c,
                                        p.easting / 100, p.easting % 100, p.northing / 100, p.northing % 100);
            csv.write(row, n);
        }
    }
    g_view->m_cdpLineCount = kLines;
}

// Shared by both KML benchmarks, which differ only in the display value. Each pass saves the whole
// document under the same name, with a new writer.
void writeDocument(benchmark::State& state, int display) {
    mapexport::KmlParameters parameters;
    parameters.m_projectionId = 1;
    parameters.m_cdpDisplay = display;
    parameters.m_cdpInterval = 10;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // The lambda receives the device to write to and returns the writer's status. Capturing
        // parameters by reference is enough, because it outlives the loop.
        const platform::Status saved =
            mapexport::KmlWriter::SaveDocument(path("writer.kml"), [&parameters](QIODevice& device) {
                mapexport::KmlWriter writer(*g_view, parameters);
                return writer.WriteKmlFile(device);
            });
        if (!saved) state.SkipWithError(qPrintable(saved.message()));
        // Kept outside the loop's scope so that the size after the last pass can be reported as a
        // counter.
        bytes = QFile(path("writer.kml")).size();
    }
    // Counts the points in the view for either display, so the two rates measure the same input
    // even though the documents differ in size.
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(bytes) / 1e6;
}

// The trace of every line and its two ends.
void BM_KmlLines(benchmark::State& state) {
    writeDocument(state, mapexport::KML_DISPLAY_LINE);
}

// The trace and a placemark for every point, every tenth annotated.
void BM_KmlLinesAndPoints(benchmark::State& state) {
    writeDocument(state, mapexport::KML_DISPLAY_LINE_AND_POINTS);
}

// A placemark for every point from the CSV file, converted from EOV to WGS84 by PROJ.
void BM_Ogr2OgrKml(benchmark::State& state) {
    for (auto _ : state) {
        QFile::remove(path("ogr.kml"));
        QProcess ogr;
        // A CSV carries no coordinate system, so -s_srs has to state it, and -t_srs asks for
        // longitude and latitude. The X and Y options name the coordinate columns; without them
        // the rows would have no geometry.
        ogr.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("KML"), path("ogr.kml"), path("points.csv"),
                   QStringLiteral("-oo"), QStringLiteral("X_POSSIBLE_NAMES=x"), QStringLiteral("-oo"),
                   QStringLiteral("Y_POSSIBLE_NAMES=y"), QStringLiteral("-s_srs"),
                   QStringLiteral("EPSG:23700"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:4326")});
        // The exit code is read only after a successful start and finish. The -1 waits as long as
        // the conversion takes.
        if (!ogr.waitForStarted() || !ogr.waitForFinished(-1) || ogr.exitCode() != 0) {
            state.SkipWithError("ogr2ogr failed (Debian gdal-bin)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("ogr.kml")).size()) / 1e6;
}

// The iteration count and real time setting end up in the names that report() looks up, so both
// places must agree. Real time is used because ogr2ogr does its work in a separate process.
BENCHMARK(BM_KmlLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KmlLinesAndPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ogr2OgrKml)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Prints the usual table, then each writer rate as a ratio of the ogr2ogr rate.
void report(const benchsupport::Results& results) {
    const std::string baseline = "BM_Ogr2OgrKml/iterations:1/real_time";
    // Both figures are ratios to ogr2ogr, so without its rate nothing can be printed.
    if (!results.hasRate(baseline)) return;
    // The first text names the printed figure, the second is the full benchmark name used to find
    // the rate.
    const std::pair<const char*, const char*> writers[] = {
        {"lines", "BM_KmlLines/iterations:3/real_time"},
        {"lines_and_points", "BM_KmlLinesAndPoints/iterations:3/real_time"}};
    for (const auto& [name, measured] : writers) {
        if (!results.hasRate(measured)) continue;
        // Above 1 the writer is faster: 3 million against 500,000 points/s gives 6.0.
        const double ratio = results.rate(measured) / results.rate(baseline);
        benchsupport::printFigure(
            name, ratio, {">", 1},
            benchsupport::format("%-36s %12.0f points/s, ogr2ogr -f KML %10.0f points/s, "
                                 "ratio %.1f",
                                 measured, results.rate(measured), results.rate(baseline), ratio),
            benchsupport::format(", %u cores", benchsupport::cores()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = &dir;
    // Must follow the assignment of g_dir, because it writes points.csv there, and precede the
    // benchmarks that read the view and the CSV.
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    delete g_view;
    return 0;
}
