// Writing a DXF drawing of 1,000,000 3D receivers (circles) and 1,000,000 3D sources (filled discs) of 20
// swaths, measured in the same run against snprintf and fwrite of the same CIRCLE and POLYLINE groups
// through a 1 MiB buffer.
#include "export/DxfCommands.h"
#include "export/DxfExport.h"
#include "export/DxfKinds3D.h"
#include "mapview/ViewMode.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kPoints = benchsupport::sized<int>(1000000, 10000);
// Has to divide kPoints evenly: 1,000,000 / 20 gives 50,000 points a swath. With a remainder, the
// last points would get a line_index past the last swath.
constexpr int kSwaths = 20;

QTemporaryDir* g_dir = nullptr;
// Created by prepareData, read by both benchmarks and deleted at the end of main.
mapview::ViewState* g_view = nullptr;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// Receivers and sources on grids of 10 m inside a 10 x 10 km frame, swath by swath.
void prepareData() {
    g_view = new mapview::ViewState;
    // Coordinates are stored as whole hundredths, so 65000000 stands for 650000.00; the baseline
    // divides by 100.0 to match. The frame's 1,000,000 units a side are thus 10 km.
    g_view->m_coordinateFactor = 100;
    g_view->m_viewMode = mapview::VIEW_MODE_MAP;
    g_view->m_frame = {65000000, 20000000, 66000000, 21000000};
    g_view->m_frameSet = 1;
    g_view->m_drawnSps3D = g_view->m_drawnReceivers3D = g_view->m_drawnSources3D = 1;
    for (int p = 0; p < 2; ++p) {
        mapview::MapSpsProject3D project;
        project.project = QStringLiteral("Survey %1").arg(p + 1);
        g_view->m_spsProjects3D.push_back(project);
    }
    for (int s = 0; s < kSwaths; ++s) {
        mapview::MapSwath swath;
        // Swaths 0 to 9 belong to the first project and 10 to 19 to the second.
        swath.project_index = s < kSwaths / 2 ? 0 : 1;
        g_view->m_swathes.push_back(swath);
    }
    g_view->m_receivers3D.reserve(kPoints);
    g_view->m_sources3D.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        mapview::MapSpsPoint r;
        // With 50,000 points a swath, i = 49,999 still gives 0, i = 50,000 gives 1 and i = 999,999
        // gives 19.
        r.line_index = i / (kPoints / kSwaths);
        // Point i = 1234 lies in column 234 of row 1: easting 65234500, northing 20001500. The
        // added 500 puts points in the middle of their 10 m cells, away from the frame's edge.
        r.easting = 65000000 + (i % 1000) * 1000 + 500;
        r.northing = 20000000 + (i / 1000) * 1000 + 500;
        g_view->m_receivers3D.push_back(r);
        mapview::MapSpsPoint s = r;
        // Shifts the source 2.5 m both ways from its receiver; the largest offset, 999,750, is
        // still inside the frame.
        s.easting += 250;
        s.northing += 250;
        g_view->m_sources3D.push_back(s);
    }
}

// Times the whole export, set up anew in each iteration: the kinds are made, the 3D SPS kind is
// converted for the scale, then the file is written. The scale must be set before convert, which
// takes it as its argument.
void BM_Dxf3DSpsPoints(benchmark::State& state) {
    for (auto _ : state) {
        mapexport::DxfExport e(*g_view);
        e.m_workingDirectory = g_dir->path();
        // This name and number must agree with sps3d_1.dxf, whose size is read after the loop.
        e.SetBaseName(QStringLiteral("sps3d"), 1);
        e.m_sheet.m_scale = 50000;
        // Axis and side label are turned off because the baseline writes nothing but points.
        e.m_sheet.m_drawAxis = 0;
        e.m_sheet.m_drawSideLabel = 0;
        e.MakeKinds();
        e.kind(mapexport::DxfKindId::Sps3D)->convert(e.m_sheet.m_scale);
        const mapexport::DxfExport::Result result = e.WriteDxfFile(nullptr);
        if (result.outcome != mapexport::DxfExport::Outcome::Created)
            state.SkipWithError(qPrintable(result.message));
    }
    state.SetItemsProcessed(state.iterations() * 2LL * kPoints);
    state.counters["MB"] = double(QFile(path("sps3d_1.dxf")).size()) / 1e6;
}

// The same CIRCLE and POLYLINE groups formatted by snprintf into a 1 MiB buffer that fwrite empties.
void BM_SnprintfFwritePoints(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    const float radius = 5.0f;
    for (auto _ : state) {
        // Binary mode keeps the written line ends as they are; text mode on Windows would turn
        // each \r\n into \r\r\n.
        FILE* out = std::fopen(qPrintable(path("printf.dxf")), "wb");
        if (!out) {
            state.SkipWithError("cannot write");
            break;
        }
        std::size_t used = 0;
        // Empties the buffer when fewer than 512 bytes are left. The longest group, a POLYLINE,
        // takes about 280 bytes here, so snprintf does not truncate and used stays within the
        // buffer. A longer format needs a larger margin.
        const auto room = [&] {
            if (buffer.size() - used < 512) {
                std::fwrite(buffer.data(), 1, used, out);
                used = 0;
            }
        };
        for (const mapview::MapSpsPoint& p : g_view->m_receivers3D) {
            room();
            used += std::size_t(std::snprintf(
                buffer.data() + used, buffer.size() - used,
                "\r\n  0\r\nCIRCLE\r\n  8\r\n%s\r\n 10\r\n%2.2f\r\n 20\r\n%2.2f\r\n 40\r\n%2.2f",
                "LAYER_RECEIVERPOINTS", double(p.easting) / 100.0, double(p.northing) / 100.0,
                double(radius)));
        }
        for (const mapview::MapSpsPoint& p : g_view->m_sources3D) {
            room();
            const double x = double(p.easting) / 100.0;
            const double y = double(p.northing) / 100.0;
            // Draws a filled disc as a closed polyline of two half circles (bulge 1.0). The path
            // has a radius of 2.5 and a width of 5, so the ink reaches from the centre out to 5.
            // For the first source, at y = 200007.50, the vertices lie at 200005.000 and
            // 200010.000.
            used += std::size_t(std::snprintf(
                buffer.data() + used, buffer.size() - used,
                "\r\n  0\r\nPOLYLINE\r\n  8\r\n%s\r\n 66\r\n1\r\n 70\r\n1\r\n 40\r\n%2.3f\r\n 41\r\n%2.3f"
                "\r\n  0\r\nVERTEX\r\n  8\r\n%s\r\n 10\r\n%2.3f\r\n 20\r\n%2.3f\r\n 42\r\n1.0"
                "\r\n  0\r\nVERTEX\r\n  8\r\n%s\r\n 10\r\n%2.3f\r\n 20\r\n%2.3f\r\n 42\r\n1.0"
                "\r\n  0\r\nSEQEND\r\n  8\r\n%s",
                "LAYER_SOURCEPOINTS", double(radius), double(radius), "LAYER_SOURCEPOINTS", x,
                y - double(radius) / 2, "LAYER_SOURCEPOINTS", x, y + double(radius) / 2,
                "LAYER_SOURCEPOINTS"));
        }
        // Writes what is left since the last flush; room() empties the buffer only when space runs
        // short.
        std::fwrite(buffer.data(), 1, used, out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * 2LL * kPoints);
}

// Wall-clock time also counts waiting for the disk, which CPU time would miss. The option adds
// /real_time to the names used in report.
BENCHMARK(BM_Dxf3DSpsPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SnprintfFwritePoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Prints the usual table, then the writer's rate against the baseline.
void report(const benchsupport::Results& results) {
    const std::string measured = "BM_Dxf3DSpsPoints/iterations:3/real_time";
    const std::string printf = "BM_SnprintfFwritePoints/iterations:3/real_time";
    if (!results.hasRate(measured) || !results.hasRate(printf)) return;
    // Higher is better: 4 million points/s against 5 million gives 0.80, above the limit of 0.5.
    const double ratio = results.rate(measured) / results.rate(printf);
    benchsupport::printFigure(
        "points_vs_printf", ratio, {">=", 0.5},
        benchsupport::format(
            "DXF 3D SPS points %12.0f points/s, snprintf + fwrite %12.0f points/s, ratio %.2f",
            results.rate(measured), results.rate(printf), ratio),
        benchsupport::format(", %u cores", benchsupport::cores()));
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
    // Registers the kinds before any export object calls MakeKinds and looks up Sps3D.
    mapexport::DxfCommands::RegisterKinds();
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    delete g_view;
    return 0;
}
