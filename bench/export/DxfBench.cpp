// Writing a DXF drawing of the sheet and a million CDP cloud points, measured in the same run against
// GDAL's ogr2ogr writing the same points from a CSV file as DXF, and against snprintf and fwrite of the
// same POINT groups through a 1 MiB buffer.
#include "export/DxfExport.h"
#include "mapview/ViewMode.h"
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
#include <vector>

namespace {

// Sets both the number of generated points and the item count of each benchmark, so the reported
// rates all divide by the same work.
const int kPoints = benchsupport::sized<int>(1000000, 10000);

// Points at the QTemporaryDir local to main, not owned here. path() dereferences it without a
// check, so main must set it before prepareData or any benchmark runs.
QTemporaryDir* g_dir = nullptr;
// Allocated by prepareData and deleted by main once the benchmarks have finished; the two
// in-process writers read their points from it.
mapview::ViewState* g_view = nullptr;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// Cloud points on a 1000 x 1000 grid of 9.37 m inside a 10 x 10 km frame; the same points go into the CSV.
void prepareData() {
    g_view = new mapview::ViewState;
    // Coordinates are stored as integers in hundredths of a metre: 65000013 stands for 650000.13
    // m.
    g_view->m_coordinateFactor = 100;
    g_view->m_viewMode = mapview::VIEW_MODE_MAP;
    // In the same hundredths: 66000000 - 65000000 = 1000000, which is 10 km. The last column and
    // row, 999 * 937 plus the small offset, stay below that, so all points lie inside the frame.
    g_view->m_frame = {65000000, 20000000, 66000000, 21000000};
    g_view->m_frameSet = 1;
    g_view->vector_cloud.reserve(kPoints);
    QFile csv(path("points.csv"));
    if (!csv.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv.fileName()));
        std::exit(1);
    }
    csv.write("x,y\n");
    for (int i = 0; i < kPoints; ++i) {
        mapview::MapCloudPoint p;
        // i % 1000 is the column and i / 1000 the row. For i = 1999 that is column 999 of row 1:
        // easting 65000000 + 936063 + 13 = 65936076, northing 20000000 + 937 + 29 = 20000966.
        p.easting = 65000000 + (i % 1000) * 937 + 13;
        p.northing = 20000000 + (i / 1000) * 937 + 29;
        g_view->vector_cloud.push_back(p);
        char row[64];
        // Splitting the integer keeps the CSV exact, without a trip through floating point. The
        // %02d keeps a leading zero, so a remainder of 5 is written as .05 and not .5. This works
        // only for coordinates that are not negative.
        const int n = std::snprintf(row, sizeof row, "%d.%02d,%d.%02d\n", p.easting / 100, p.easting % 100,
                                    p.northing / 100, p.northing % 100);
        csv.write(row, n);
    }
}

// The exporter is built and set up afresh in each pass, so that cost is timed together with the
// writing.
void BM_DxfSheetAndCloud(benchmark::State& state) {
    for (auto _ : state) {
        mapexport::DxfExport e(*g_view);
        e.m_workingDirectory = g_dir->path();
        // The base name and number decide the output name; the size counter below looks for
        // cloud_1.dxf, so the two must change together.
        e.SetBaseName(QStringLiteral("cloud"), 1);
        e.m_sheet.m_scale = 50000;
        e.m_sheet.m_axisTextSize = 100;
        e.m_sheet.m_cornerTextSize = 100;
        e.m_sheet.m_date = QStringLiteral("13.12.2026");
        const mapexport::DxfExport::Result result = e.WriteDxfFile(nullptr);
        if (result.outcome != mapexport::DxfExport::Outcome::Created)
            state.SkipWithError(qPrintable(result.message));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("cloud_1.dxf")).size()) / 1e6;
}

// The measured time includes starting the process and parsing the CSV, not only writing the DXF.
void BM_Ogr2OgrDxf(benchmark::State& state) {
    for (auto _ : state) {
        QFile::remove(path("ogr.dxf"));
        QProcess ogr;
        // The X and Y options tell the CSV reader which columns hold the coordinates; without them
        // the rows would carry no geometry.
        ogr.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("DXF"), path("ogr.dxf"), path("points.csv"),
                   QStringLiteral("-oo"), QStringLiteral("X_POSSIBLE_NAMES=x"), QStringLiteral("-oo"),
                   QStringLiteral("Y_POSSIBLE_NAMES=y")});
        // The order matters: the exit code means something only once the process has started and
        // finished. The -1 removes the default time limit of 30 seconds, which a big conversion
        // could exceed.
        if (!ogr.waitForStarted() || !ogr.waitForFinished(-1) || ogr.exitCode() != 0) {
            state.SkipWithError("ogr2ogr failed (Debian gdal-bin)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["MB"] = double(QFile(path("ogr.dxf")).size()) / 1e6;
}

// The same POINT groups formatted by snprintf into a 1 MiB buffer that fwrite empties.
void BM_SnprintfFwrite(benchmark::State& state) {
    // Allocated once outside the loop, so the allocation is not timed.
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* out = std::fopen(qPrintable(path("printf.dxf")), "wb");
        if (!out) {
            state.SkipWithError("cannot write");
            break;
        }
        std::size_t used = 0;
        for (const mapview::MapCloudPoint& p : g_view->vector_cloud) {
            // A group takes about 65 bytes here, so 256 free bytes guarantee that snprintf never
            // truncates. That matters because snprintf returns the length it wanted to write:
            // after a truncation, used would run past the end of the buffer.
            if (buffer.size() - used < 256) {
                std::fwrite(buffer.data(), 1, used, out);
                used = 0;
            }
            const double x = double(p.easting) / 100.0;
            const double y = double(p.northing) / 100.0;
            used += std::size_t(std::snprintf(buffer.data() + used, buffer.size() - used,
                                              "\r\n  0\r\nPOINT\r\n  8\r\n%s\r\n 10\r\n%2.2f\r\n 20\r\n%2.2f",
                                              "LAYER_CDPCLOUD", x, y));
        }
        // The loop writes only when the buffer is nearly full, so the last partial block has to be
        // written here.
        std::fwrite(buffer.data(), 1, used, out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The fixed iteration count and the real time setting become part of the benchmark's name, which
// report() looks up as a literal string. Real time is needed for a fair comparison, because the
// work of ogr2ogr happens in another process whose CPU time is not counted here.
BENCHMARK(BM_DxfSheetAndCloud)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SnprintfFwrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ogr2OgrDxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Prints the usual table, then the writer's rate against each baseline.
void report(const benchsupport::Results& results) {
    const std::string measured = "BM_DxfSheetAndCloud/iterations:3/real_time";
    const std::string ogr = "BM_Ogr2OgrDxf/iterations:1/real_time";
    const std::string printf = "BM_SnprintfFwrite/iterations:3/real_time";
    // Without a rate for the sheet, for instance when a filter left it out, there is nothing to
    // compare.
    if (!results.hasRate(measured)) return;
    const unsigned cores = benchsupport::cores();
    const std::string tail = benchsupport::format(", %u cores", cores);
    if (results.hasRate(ogr)) {
        const double ratio = results.rate(measured) / results.rate(ogr);
        benchsupport::printFigure(
            "sheet_vs_ogr2ogr", ratio, {">", 1},
            benchsupport::format(
                "DXF sheet + cloud %12.0f points/s, ogr2ogr -f DXF %12.0f points/s, ratio %.1f",
                results.rate(measured), results.rate(ogr), ratio),
            tail);
    }
    if (results.hasRate(printf)) {
        const double ratio = results.rate(measured) / results.rate(printf);
        // The bound accepts half the speed of the bare formatting loop: 4 million against 8
        // million points/s gives 0.50 and just meets it.
        benchsupport::printFigure(
            "sheet_vs_printf", ratio, {">=", 0.5},
            benchsupport::format("DXF sheet + cloud %12.0f points/s, snprintf + fwrite %12.0f "
                                 "points/s, ratio %.2f",
                                 results.rate(measured), results.rate(printf), ratio),
            tail);
    }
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
    // Needs g_dir for the CSV path, and must finish before the benchmarks, which read g_view and
    // points.csv.
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    delete g_view;
    return 0;
}
