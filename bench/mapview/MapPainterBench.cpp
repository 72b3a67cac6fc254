// A full redraw of a million CDP points (1000 lines) into a 1920 x 1080 image, without labels and with
// the default annotation, measured against QPainter::drawPoints of the same device points on a cleared
// image in the same run.
#include "mapview/MapColors.h"
#include "mapview/MapPainter.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kLines = benchsupport::sized<int>(1000, 50); // 50 lines a project
const int kCdpsPerLine = benchsupport::sized<int>(1000, 100);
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

// One frame of each kind; returns milliseconds.
template <typename Paint> double timed(Paint paint) {
    const auto start = std::chrono::steady_clock::now();
    paint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void floorFrame(Scene& s) {
    QPainter qp(&s.image);
    qp.fillRect(s.image.rect(), platform::toQColor(g_colors->color(mapview::MapColor::Background)));
    qp.setPen(QPen(platform::toQColor(g_colors->color(mapview::MapColor::CdpLines)), 0));
    qp.drawPoints(s.devicePoints.data(), int(s.devicePoints.size()));
}

void mapFrame(Scene& s, mapview::MapPainter& painter, bool labels) {
    if (labels)
        s.state.AnnotationDefaults();
    else
        s.state.AnnotationClearAll();
    QPainter qp(&s.image);
    painter.draw(qp, s.transform, s.state);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The floor, the redraw without labels and the redraw with the default annotation, one frame of each in
// turn, so that a busy moment of the machine weighs on all three alike; the figures are the medians.
struct Figures {
    std::vector<double> floor, plain, labelled;
};
Figures g_figures;

void BM_MapRedrawAgainstFloor(benchmark::State& bench) {
    Scene& s = *g_scene;
    mapview::MapPainter painter(*g_colors);
    mapFrame(s, painter, true); // the label cache is filled once, as in the window
    for (auto _ : bench) {
        g_figures.floor.push_back(timed([&] { floorFrame(s); }));
        g_figures.plain.push_back(timed([&] { mapFrame(s, painter, false); }));
        if (s.state.m_cdpPointCount != kLines * kCdpsPerLine)
            bench.SkipWithError("not every point was drawn");
        g_figures.labelled.push_back(timed([&] { mapFrame(s, painter, true); }));
    }
    bench.counters["floor_ms"] = median(g_figures.floor);
    bench.counters["plain_ms"] = median(g_figures.plain);
    bench.counters["labels_ms"] = median(g_figures.labelled);
    bench.counters["skipped"] = double(painter.symbolsSkipped());
}

BENCHMARK(BM_MapRedrawAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(benchsupport::minTime(6.0));

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QGuiApplication app(argc, argv);
    benchsupport::useCLocale();
    mapview::MapColors colors;
    g_colors = &colors;
    Scene scene;
    g_scene = &scene;
    std::printf("%d lines x %d CDPs into %d x %d\n", kLines, kCdpsPerLine, kWidth, kHeight);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks();
    const double floor = median(g_figures.floor);
    if (floor <= 0) return 0;
    std::printf("medians of %zu rounds; floor (fill + drawPoints): %.1f ms per frame; %u cores\n",
                g_figures.floor.size(), floor, benchsupport::cores());
    struct Row {
        const char* figure;
        const char* name;
        double ms;
    };
    const Row rows[] = {{"plain", "redraw without labels", median(g_figures.plain)},
                        {"labelled", "redraw, default labels", median(g_figures.labelled)}};
    for (const Row& row : rows) {
        benchsupport::printFigure((std::string(row.figure) + "_ms").c_str(), row.ms, {"<=", 150, "ms"},
                                  benchsupport::format("%-24s %7.1f ms per frame", row.name, row.ms));
        benchsupport::printFigure(
            (std::string(row.figure) + "_vs_floor").c_str(), row.ms / floor, {"<=", 2.00},
            benchsupport::format("%-24s ratio to floor %.2f", row.name, row.ms / floor));
    }
    return 0;
}
