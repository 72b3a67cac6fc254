// Opening the SPS text-file viewer on a revision 2.1 receiver file of 1,000,000 records, up to its first
// paint, against a plain loop that reads the same file and cuts the same fields into memory, in the same
// run.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "sps/SpsLayout.h"
#include "sps/TableSPSFiles.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// main() writes one receiver file into a temporary folder, publishes its path and the application
// object through two globals, then runs two timed cases over that file. Both cases compare their
// row count with kRecords, so a short listing is reported as an error and not as a fast time.
// report() runs after the table and divides the two times. The file and both globals must be ready
// before runBenchmarks(), since the cases create neither.
const int kRecords = benchsupport::sized<int>(1'000'000, 1000);

// Benchmark functions receive only their State, so main() passes the application through this
// pointer to one of its locals, which outlives the run.
CzelmorApp* g_app = nullptr;
QString g_file;

void writeFile() {
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    QByteArray chunk = "H00 SPS format version num.     SPS 2.1\r\nH26 benchmark swath\r\n";
    char row[128];
    for (int i = 0; i < kRecords; ++i) {
        // The widths must stay in step with kCuts: 80 characters plus CR LF, within the 128 bytes
        // of row. Record 2000, for example, gets 1002 and 1001 in its first two fields and the
        // coordinates 650000.0 and 5200050.0.
        const int n = std::snprintf(
            row, sizeof row, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d\r\n", 1001 + i / 2000,
            1001 + i % 2000, -12, 1.5, 100, 15, 0.0, 650000.0 + 25.0 * (i % 2000),
            5200000.0 + 50.0 * (i / 2000), 120.0 + (i % 100) * 0.5, 123, 101500);
        chunk.append(row, n);
        // Rows gather to just over 1 MiB per write; the write after the loop puts out the
        // remainder.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// The revision 2.1 point fields: first and last 0-based column.
constexpr std::array<std::pair<int, int>, 14> kCuts = {{{1, 10},
                                                        {11, 20},
                                                        {23, 23},
                                                        {24, 25},
                                                        {26, 29},
                                                        {30, 33},
                                                        {34, 37},
                                                        {38, 39},
                                                        {40, 45},
                                                        {46, 54},
                                                        {55, 64},
                                                        {65, 70},
                                                        {71, 73},
                                                        {74, 79}}};

void BM_ReadAndCutLoop(benchmark::State& state) {
    for (auto _ : state) {
        QFile f(g_file);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
        const QByteArray bytes = f.readAll();
        std::vector<std::array<std::string, 14>> rows;
        // Reserving up front keeps reallocation of the outer vector out of the measured time.
        rows.reserve(kRecords);
        std::string_view text(bytes.constData(), std::size_t(bytes.size()));
        while (!text.empty()) {
            const std::size_t end = text.find_first_of("\r\n");
            const std::string_view line = text.substr(0, end);
            // Without a line break find_first_of gives npos, which substr accepts but
            // remove_prefix does not, so the last line consumes exactly what is left.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end);
            while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
                text.remove_prefix(1);
            // Passes over the two H lines that writeFile() puts first.
            if (line.empty() || line.front() != 'R') continue;
            std::array<std::string, 14>& row = rows.emplace_back();
            // Both columns of a cut are inclusive, hence the + 1: {1, 10} takes 10 characters from
            // column 1.
            for (std::size_t k = 0; k < kCuts.size(); ++k)
                row[k] = std::string(sps::trimSps(
                    sps::cutSpsField(line, kCuts[k].first, kCuts[k].second - kCuts[k].first + 1)));
        }
        if (rows.size() != std::size_t(kRecords)) state.SkipWithError("not every record cut");
        benchmark::DoNotOptimize(rows.back()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_OpenViewer(benchmark::State& state) {
    for (auto _ : state) {
        auto viewer = std::make_unique<CTableSPSFiles>(*g_app);
        viewer->m_fileName = QStringLiteral("swath.R01");
        viewer->m_filePath = g_file;
        viewer->m_recordLetter = QStringLiteral("R");
        viewer->m_spsVersion = sps::SPS_VERSION_REV21;
        viewer->show();
        QApplication::processEvents();
        // repaint() paints at once instead of queuing an update, so the first paint falls inside
        // the timed part.
        viewer->list()->viewport()->repaint();
        if (viewer->list()->GetItemCount() != kRecords) state.SkipWithError("not every record listed");
        // Closing the viewer and handling the events it leaves stay untimed, and are done before
        // the next iteration starts.
        state.PauseTiming();
        viewer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Iterations(3) becomes part of the run's name, which report() looks up, so a new count must be
// changed there too.
BENCHMARK(BM_ReadAndCutLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenViewer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const double loop = results.time("BM_ReadAndCutLoop/iterations:3");
    const double open = results.time("BM_OpenViewer/iterations:3");
    // A loop case left out by a command-line filter gives 0, and no ratio can be formed.
    if (loop <= 0) return;
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    benchsupport::printFigure("open_viewer", open / loop, {"<=", 2.00},
                              benchsupport::format("viewer on %d records up to its first paint %.0f ms vs "
                                                   "read-and-cut loop %.0f ms: ratio %.2f",
                                                   kRecords, open, loop, open / loop));
}

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin while it is constructed.
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    // QApplication adopts the environment's locale, and writeFile() needs a decimal point from
    // snprintf.
    benchsupport::useCLocale();
    benchsupport::initialize(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-spsviewer-XXXXXX"));
    // Settings of the run go to the run's own folder, never to the user's.
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();
    g_file = QDir(dir.path()).filePath(QStringLiteral("swath.R01"));
    writeFile();
    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    g_app = &app;

    benchsupport::runBenchmarks(report);
    return 0;
}
