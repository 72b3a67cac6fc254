// A full redraw of a million CDP points (1000 lines) into a 1920 x 1080 image, measured against
// QPainter::drawPoints of the same device points on a cleared image in the same run.
#include "mapview/MapColors.h"
#include "mapview/MapPainter.h"
#include "mapview/ViewState.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLines = 1000;
constexpr int kCdpsPerLine = 1000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

mapview::MapColors* g_colors = nullptr;

// 20 projects of 50 lines over a 120 x 70 km survey: east-west and north-south lines at small random
// angles, 12.5 m between CDPs, in stored units (centimetres) of a projected grid.
void seed(mapview::ViewState& state) {
    state.ResetDisplayLists();
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < kLines / 50; ++p) {
        mapview::MapProject2D project;
        project.project = QStringLiteral("PROJECT-%1").arg(p + 1);
        project.project_id = p + 1;
        state.vP2D.push_back(project);
    }
    state.vC.reserve(std::size_t(kLines) * kCdpsPerLine);
    for (int l = 0; l < kLines; ++l) {
        mapview::MapLine2D line;
        line.linename = QStringLiteral("LINE-%1").arg(l + 1);
        line.line_id = l + 1;
        line.vP2D_index = l / 50;
        line.type = l % 97 == 0 ? mapview::LINE_TYPE_REGIONAL : mapview::LINE_TYPE_NORMAL;
        state.vL.push_back(line);
        const double e0 = 55000000.0 + unit(random) * 10500000.0;
        const double n0 = 20000000.0 + unit(random) * 5500000.0;
        const double heading = (l % 2 ? 0.0 : std::numbers::pi / 2) + (unit(random) - 0.5) * 0.4;
        for (int c = 0; c < kCdpsPerLine; ++c) {
            mapview::MapCdpPoint p;
            p.vL_index = l;
            p.cdpnumber = c + 1;
            p.type = line.type;
            p.easting = int(e0 + 1250.0 * c * std::cos(heading));
            p.northing = int(n0 + 1250.0 * c * std::sin(heading));
            state.vC.push_back(p);
        }
    }
    state.m_viewMode = mapview::VIEW_MODE_MAP;
    state.ComputeExtent();
}

struct Scene {
    mapview::ViewState state;
    mapview::MapTransform transform;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    std::vector<QPointF> devicePoints;

    Scene() {
        seed(state);
        transform = state.PrepareTransform(mapview::MapRect{0, 0, kWidth, kHeight});
        devicePoints.reserve(state.vC.size());
        for (const mapview::MapCdpPoint& p : state.vC)
            devicePoints.push_back(transform.toDevice(p.easting, p.northing));
    }
};

Scene* g_scene = nullptr;

void paintMap(benchmark::State& bench, bool labels) {
    Scene& s = *g_scene;
    if (labels)
        s.state.AnnotationDefaults();
    else
        s.state.AnnotationClearAll();
    mapview::MapPainter painter(*g_colors);
    for (auto _ : bench) {
        QPainter qp(&s.image);
        painter.draw(qp, s.transform, s.state);
    }
    if (s.state.m_cdpPointCount != kLines * kCdpsPerLine) bench.SkipWithError("not every point was drawn");
    bench.counters["skipped"] = double(painter.symbolsSkipped());
    bench.SetItemsProcessed(bench.iterations() * std::int64_t(kLines) * kCdpsPerLine);
}

void BM_MapRedraw(benchmark::State& bench) {
    paintMap(bench, false);
}

void BM_MapRedrawDefaultLabels(benchmark::State& bench) {
    paintMap(bench, true);
}

void BM_DrawPointsFloor(benchmark::State& bench) {
    Scene& s = *g_scene;
    const QColor background = platform::toQColor(g_colors->color(mapview::MapColor::Background));
    const QColor points = platform::toQColor(g_colors->color(mapview::MapColor::CdpLines));
    for (auto _ : bench) {
        QPainter qp(&s.image);
        qp.fillRect(s.image.rect(), background);
        qp.setPen(QPen(points, 0));
        qp.drawPoints(s.devicePoints.data(), int(s.devicePoints.size()));
    }
    bench.SetItemsProcessed(bench.iterations() * std::int64_t(s.devicePoints.size()));
}

BENCHMARK(BM_DrawPointsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapRedrawDefaultLabels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then each redraw in milliseconds per frame and as a ratio of the floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_ms[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floor = find("BM_DrawPointsFloor");
        if (floor <= 0) return;
        std::printf("floor (fill + drawPoints): %.1f ms per frame; %u cores\n", floor,
                    std::thread::hardware_concurrency());
        for (const char* name : {"BM_MapRedraw", "BM_MapRedrawDefaultLabels"}) {
            const double ms = find(name);
            if (ms > 0)
                std::printf("%-26s %7.1f ms per frame, ratio to floor %.2f (target <= 150 ms and <= 2.00)\n",
                            name, ms, ms / floor);
        }
    }

private:
    double find(const std::string& prefix) const {
        for (const auto& [name, ms] : m_ms)
            if (name.rfind(prefix + "/", 0) == 0 || name == prefix) return ms;
        return 0.0;
    }
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    mapview::MapColors colors;
    g_colors = &colors;
    Scene scene;
    g_scene = &scene;
    std::printf("%d lines x %d CDPs into %d x %d\n", kLines, kCdpsPerLine, kWidth, kHeight);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
