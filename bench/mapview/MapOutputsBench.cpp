// The map outputs at full size: the bitmap export of a million CDP points (1000 lines) at 1920 x 1080 (a
// print-colour render by the view's kept print painter plus the BMP written to disk) against one redraw of
// the same lists into an image, and the Global Mapper export of a million 2D receivers against writing the
// same rows with snprintf into a buffered file, both measured in the same run.
#include "mapview/BitmapFile.h"
#include "mapview/GlobalMapperExport.h"
#include "mapview/MapColors.h"
#include "mapview/MapPainter.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kPointsPerLine = benchsupport::sized<int>(1000, 100);
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// 1000 lines of 1000 points at small random angles over a 120 x 70 km survey, as CDPs and as receivers.
void seed(mapview::ViewState& state) {
    // Fills the lists that both benchmarks read. The extent is computed last, once all the points
    // are in, and Scene derives its transform after that.
    state.ResetDisplayLists();
    // The fixed seed repeats the same survey on each run with the same standard library.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < kLines / 50; ++p) {
        mapview::MapProject2D project;
        project.project = QStringLiteral("PROJECT-%1").arg(p + 1);
        project.project_id = p + 1;
        state.vP2D.push_back(project);
    }
    state.vC.reserve(std::size_t(kLines) * kPointsPerLine);
    state.vR2D.reserve(std::size_t(kLines) * kPointsPerLine);
    for (int l = 0; l < kLines; ++l) {
        mapview::MapLine2D line;
        line.linename = QStringLiteral("LINE-%1").arg(l + 1);
        line.line_id = l + 1;
        line.vP2D_index = l / 50;
        state.vL.push_back(line);
        mapview::MapSpsLine2D aline;
        aline.line = line.linename;
        aline.line_id = l + 1;
        state.vAL.push_back(aline);
        const double e0 = 55000000.0 + unit(random) * 10500000.0;
        const double n0 = 20000000.0 + unit(random) * 5500000.0;
        // Odd lines head east and even lines north, each turned by up to 0.2 radians either way.
        // At 1250 units a step, a full line is about 12.5 km long.
        const double heading = (l % 2 ? 0.0 : std::numbers::pi / 2) + (unit(random) - 0.5) * 0.4;
        for (int c = 0; c < kPointsPerLine; ++c) {
            mapview::MapCdpPoint p;
            p.vL_index = l;
            p.cdpnumber = c + 1;
            // The fraction is cut off. The largest values, near 67 million, fit an int
            // comfortably.
            p.easting = int(e0 + 1250.0 * c * std::cos(heading));
            p.northing = int(n0 + 1250.0 * c * std::sin(heading));
            state.vC.push_back(p);
            mapview::MapSpsPoint r;
            r.line_index = l;
            // The number is stored times 100, so the snprintf floor divides by 100 again: c = 0 is
            // stored as 100100 and printed as 1001.
            r.pointNumber = (1001 + c) * 100;
            r.easting = p.easting;
            r.northing = p.northing;
            state.vR2D.push_back(r);
        }
    }
    state.m_viewMode = mapview::VIEW_MODE_MAP;
    state.m_show2DReceivers = 0;
    state.AnnotationDefaults();
    state.ComputeExtent();
}

// Everything the two benchmarks share, built once in main() and reached through g_scene. The
// temporary directory takes the written files and is removed along with the scene.
struct Scene {
    mapview::MapColors colors;
    mapview::ViewState state;
    mapview::MapTransform transform;
    QTemporaryDir dir;
    Scene() {
        seed(state);
        // The target rectangle has the size of the images drawn into, so one transform serves both
        // the redraw and the export.
        transform = state.PrepareTransform(mapview::MapRect{0, 0, kWidth, kHeight});
    }
};
Scene* g_scene = nullptr;

// Runs the work once and returns fractional milliseconds from a clock that never steps back.
// Destructors of the work's locals fall inside the measurement, so ending a QPainter is counted.
template <typename Work> double timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's samples keep their order. With an even count it returns the upper
// of the two middle values: 3 for 1, 2, 3, 4. An empty list gives 0, which main() treats as a
// benchmark that did not run.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> redraw, bitmap, snprintfRows, globalMapper;
};
// Samples are only ever added. The benchmark library may call a function several times while it
// settles the iteration count, and the medians then cover those trial rounds as well.
Figures g_figures;

void BM_BitmapAgainstRedraw(benchmark::State& bench) {
    Scene& s = *g_scene;
    mapview::MapPainter screen(s.colors);
    QImage buffer(kWidth, kHeight, QImage::Format_RGB32);
    // As the view does: one print painter for every export, its colours copied from the screen's at each
    // export, a new image each time.
    mapview::MapColors print;
    mapview::MapPainter printer(print);
    const QString path = QDir(s.dir.path()).filePath(QStringLiteral("map.bmp"));
    for (auto _ : bench) {
        // Redraw and export alternate within an iteration, so a slow spell of the machine tends to
        // weigh on both.
        g_figures.redraw.push_back(timed([&] {
            QPainter qp(&buffer);
            screen.draw(qp, s.transform, s.state);
        }));
        g_figures.bitmap.push_back(timed([&] {
            // The copy is taken before the print colours are applied, which leaves the screen's
            // colours unchanged for the next redraw.
            print = s.colors;
            print.applyPrintColors();
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            {
                // The inner block ends the painter before the pixels are read for the file.
                QPainter qp(&image);
                printer.draw(qp, s.transform, s.state);
            }
            // The rows point straight into the image's memory, so the image must live until Save
            // returns. The stride is passed separately from the width because it counts bytes:
            // 1920 pixels of 32 bits take 7680.
            const mapview::PixelRows rows{image.constBits(),         image.width(), image.height(),
                                          int(image.bytesPerLine()), image.depth(), 1};
            // Save returns a text, and an empty one means success.
            if (!mapview::BitmapFile::Save(path, rows).isEmpty()) bench.SkipWithError("bitmap not written");
        }));
    }
    bench.counters["redraw_ms"] = median(g_figures.redraw);
    bench.counters["bitmap_ms"] = median(g_figures.bitmap);
}
BENCHMARK(BM_BitmapAgainstRedraw)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::minTime(4.0));

void BM_GlobalMapperAgainstSnprintf(benchmark::State& bench) {
    Scene& s = *g_scene;
    const QString floorPath = QDir(s.dir.path()).filePath(QStringLiteral("floor.txt"));
    const QString receivers = QDir(s.dir.path()).filePath(QStringLiteral("gm_receivers.txt"));
    const QString sources = QDir(s.dir.path()).filePath(QStringLiteral("gm_sources.txt"));
    // Built once outside the loop, so the timing covers writing the files and not the setup.
    const mapview::GlobalMapperExport exporter(s.state, mapview::GlobalMapperOptions{});
    for (auto _ : bench) {
        g_figures.snprintfRows.push_back(timed([&] {
            // Binary mode keeps the line ends as written; text mode on Windows would turn each
            // \r\n into \r\r\n.
            std::FILE* f = std::fopen(floorPath.toLocal8Bit().constData(), "wb");
            if (!f) return;
            // Static storage keeps the 1 MiB buffer off the stack and valid until the stream is
            // closed. It has to be handed over before the first write.
            static char buffer[1 << 20];
            std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
            char row[96];
            const double factor = s.state.m_coordinateFactor;
            for (const mapview::MapSpsPoint& p : s.state.vR2D) {
                const int n = std::snprintf(row, sizeof row, "%.2f %.2f %.2f %d\r\n", p.easting / factor,
                                            p.northing / factor, 1.0, p.pointNumber / 100);
                std::fwrite(row, 1, std::size_t(n), f);
            }
            // Closing inside the timed work makes the flush of the last partial buffer count.
            std::fclose(f);
        }));
        g_figures.globalMapper.push_back(timed([&] {
            if (!exporter.writeFiles(receivers, sources)) bench.SkipWithError("files not written");
        }));
    }
    bench.counters["snprintf_ms"] = median(g_figures.snprintfRows);
    bench.counters["export_ms"] = median(g_figures.globalMapper);
}
BENCHMARK(BM_GlobalMapperAgainstSnprintf)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::minTime(4.0));

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, because Qt picks its platform plugin while
    // constructing it.
    benchsupport::useOffscreenPlatform();
    QGuiApplication app(argc, argv);
    benchsupport::useCLocale();
    Scene scene;
    g_scene = &scene;
    std::printf("%d lines x %d points, %d x %d\n", kLines, kPointsPerLine, kWidth, kHeight);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks();
    const double redraw = median(g_figures.redraw);
    const double bitmap = median(g_figures.bitmap);
    const double floor = median(g_figures.snprintfRows);
    const double exported = median(g_figures.globalMapper);
    std::printf("medians; %u cores\n", benchsupport::cores());
    // A zero median means no samples, so a benchmark left out of the run prints no figure and
    // causes no division by zero.
    if (redraw > 0)
        benchsupport::printFigure("bitmap_vs_redraw", bitmap / redraw, {"<=", 1.50},
                                  benchsupport::format("bitmap export %.1f ms, redraw %.1f ms: ratio %.2f",
                                                       bitmap, redraw, bitmap / redraw));
    // The ratio compares rates, so the times are inverted: a floor of 200 ms and an export of 400
    // ms give 0.50, just within the bound.
    if (exported > 0 && floor > 0) {
        const double rows = double(scene.state.vR2D.size());
        benchsupport::printFigure(
            "global_mapper", floor / exported, {">=", 0.50},
            benchsupport::format("Global Mapper %.0f rows/s, snprintf floor %.0f rows/s: ratio "
                                 "%.2f",
                                 rows / (exported / 1000.0), rows / (floor / 1000.0), floor / exported));
    }
    return 0;
}
