// The crossing report of a regional selection (500 lines of 2,000 CDPs) measured against loading the same
// lines into the map's lists, in the same run; and on a subset, the report against the plain all-pairs
// computation, which must write the same bytes.
#include "mapview/LineCrossingsOracle.h"

#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoader.h"
#include "mapview/LineCrossings.h"
#include "mapview/ViewState.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The full sizes give 2 * 225 + 50 = 500 lines and the small ones 2 * 60 + 4 = 124. A family needs
// at least 52 lines, because subset() picks family members up to number 51, and fewer than 4 arcs
// would make it pick the same arc twice.
const int kFamilyLines = benchsupport::sized<int>(225, 60); // per family of nearly straight lines
const int kCurvedLines = benchsupport::sized<int>(50, 4);
const int kLines = 2 * kFamilyLines + kCurvedLines;
const int kCdpsPerLine = benchsupport::sized<int>(2000, 100);
constexpr int kSubsetLines = 40; // 36 lines of the two families near their starts and 4 arcs
// Must not exceed kCdpsPerLine: subset() reads this many points from the start of a line's block
// and would otherwise run into the next line.
const int kSubsetCdps = benchsupport::sized<int>(500, 50);
constexpr double kCdpStep = 1250.0; // 12.5 m in stored units
constexpr double kEastOrigin = 65000000.0;
constexpr double kNorthOrigin = 24500000.0;

// Points at a local of main(), which sets it before the first dbPath() call and outlives the
// benchmarks.
QTemporaryDir* g_dir = nullptr;
// Row count of the last full report, overwritten by each iteration of BM_LineCrossings and printed
// by report() beside the timings.
std::int64_t g_rows = 0;

QString dbPath() {
    return QDir(g_dir->path()).filePath(QStringLiteral("main.db"));
}

void openDb(CSqliteDB& db) {
    if (db.Open(dbPath(), QString()) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(dbPath()), qPrintable(db.m_errorText));
        std::exit(1);
    }
}

struct Point {
    std::int64_t x;
    std::int64_t y;
};

// Survey-like geometry: an east-west and a north-south family about 110 m apart with a slight turn and
// jitter, and arcs across both.
std::vector<Point> linePoints(int line, std::mt19937& random) {
    // The deviation of 150 stored units is 1.5 m, small against the 12.5 m step, so a line is
    // uneven but keeps its direction.
    std::normal_distribution<double> jitter(0.0, 150.0);
    std::uniform_real_distribution<double> turn(-0.02, 0.02);
    std::vector<Point> points;
    points.reserve(kCdpsPerLine);
    const double length = kCdpStep * kCdpsPerLine;
    // At full size the length is 1250 * 2000 = 2,500,000 units and the spacing 2,500,000 / 225,
    // about 11,111 units or 111 m.
    const double spacing = length / kFamilyLines;
    if (line < 2 * kFamilyLines) {
        const bool eastWest = line < kFamilyLines;
        const double offset = (line % kFamilyLines + 0.5) * spacing;
        const double slope = turn(random);
        for (int c = 0; c < kCdpsPerLine; ++c) {
            const double along = c * kCdpStep;
            // The line turns about its midpoint, which keeps its offset. At slope 0.02 an end
            // moves by 0.02 * 1,250,000 = 25,000 units, more than two spacings, so lines of one
            // family can cross each other as well.
            const double across = offset + slope * (along - length / 2) + jitter(random);
            const double x = eastWest ? along : across;
            const double y = eastWest ? across : along;
            points.push_back(Point{std::llround(kEastOrigin + x), std::llround(kNorthOrigin + y)});
        }
    } else {
        const int k = line - 2 * kFamilyLines;
        // The radius grows with k from 0.6 of the line length to just under the whole of it; for k
        // = 49 of 50 the factor is 0.992.
        const double radius = length * (0.6 + 0.4 * k / kCurvedLines);
        const double cx = -0.2 * length + (k % 7) * 0.05 * length;
        const double cy = -0.2 * length + (k % 5) * 0.05 * length;
        // The angle is chosen so that the distance along the arc between two CDPs is kCdpStep, as
        // on the straight lines. With the smallest radius, 1,500,000 units, a full line sweeps
        // about 1.67 radians.
        const double step = kCdpStep / radius;
        const double start = 0.05 + 0.01 * (k % 11);
        for (int c = 0; c < kCdpsPerLine; ++c) {
            const double a = start + c * step;
            points.push_back(
                Point{std::llround(kEastOrigin + cx + radius * std::cos(a) + jitter(random) * 0.2),
                      std::llround(kNorthOrigin + cy + radius * std::sin(a) + jitter(random) * 0.2)});
        }
    }
    return points;
}

// Builds the database that every benchmark and the check in main() read. The tables are laid out
// first, then one transaction takes all the rows; without it SQLite would commit each of the
// million inserts by itself.
void prepareData() {
    CSqliteDB db;
    openDb(db);
    benchsupport::layOutMainDatabase(db);
    Transaction tr(db);
    Statement project(
        db, QStringLiteral("INSERT INTO projects (xid, project, projectnumber2) VALUES (1, 'REGIONAL', 1)"));
    project.exec();
    Statement line(
        db,
        QStringLiteral("INSERT INTO lines (xid, line, project_id, processingtype_id) VALUES (?, ?, 1, 1)"));
    Statement cdp(db, QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"));
    // A fixed seed, with one generator passed through all the lines in order, so repeated runs
    // with the same standard library get the same geometry. Another draw or a changed line order
    // alters every line after it.
    std::mt19937 random(20261213);
    for (int l = 0; l < kLines; ++l) {
        // Ids run from 1 without gaps, which load() relies on when it lists the ids to display.
        // The name is padded to four digits: l = 0 gives id 1 and REG-0001.
        line.bindAll({std::int64_t(l + 1), QStringLiteral("REG-%1").arg(l + 1, 4, 10, QLatin1Char('0'))})
            .exec();
        const std::vector<Point> points = linePoints(l, random);
        for (int c = 0; c < kCdpsPerLine; ++c)
            cdp.bindAll({std::int64_t(l + 1), std::int64_t(1001 + c), points[std::size_t(c)].x,
                         points[std::size_t(c)].y})
                .exec();
    }
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

// Fills the view from the database and ends the program unless every point arrived, so no timing
// can come from a partial load. The view is cleared first because BM_LoadCdpLines passes the same
// one on each iteration.
void load(mapview::ViewState& view, CSqliteDB& db) {
    view.ClearScreen();
    for (int l = 1; l <= kLines; ++l)
        view.m_lineIdsToDisplay.push_back(l);
    platform::NullProgress progress;
    mapview::DisplayLoader loader(view, db, progress);
    if (loader.LoadCdpLines() != 1 || view.vC.size() != std::size_t(kLines) * kCdpsPerLine) {
        std::fprintf(stderr, "loading failed: %s\n", qPrintable(loader.errorText()));
        std::exit(1);
    }
}

// Writes the report into memory, so no disk time enters the figures. The LineCrossings object is
// built anew on each call, and its construction therefore counts in the timing. The argument 100
// must match the one given to the all-pairs computation, or the two reports are not comparable.
QByteArray engineReport(const mapview::ViewState& view, std::int64_t* rows = nullptr) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::NullProgress progress;
    mapview::LineCrossings crossings(view.vL, view.vC, 100);
    const mapview::CrossingsOutcome outcome = crossings.write(buffer, progress);
    if (rows) *rows = outcome.rows;
    return bytes;
}

// The first CDPs of lines of both families that cross near their starts, and a few arcs.
mapview::ViewState subset(const mapview::ViewState& whole) {
    std::vector<int> chosen;
    for (int k = 0; k < 18; ++k) {
        chosen.push_back(3 * k);
        chosen.push_back(kFamilyLines + 3 * k);
    }
    for (int k = 0; k < kSubsetLines - 36; ++k)
        chosen.push_back(2 * kFamilyLines + k * kCurvedLines / (kSubsetLines - 36));
    mapview::ViewState part;
    for (const int line : chosen) {
        const int index = int(part.vL.size());
        part.vL.push_back(whole.vL[std::size_t(line)]);
        for (int c = 0; c < kSubsetCdps; ++c) {
            // Relies on the loaded points lying in blocks of kCdpsPerLine, one block per line in
            // id order.
            mapview::MapCdpPoint p = whole.vC[std::size_t(line) * kCdpsPerLine + std::size_t(c)];
            p.vL_index = index;
            part.vC.push_back(p);
        }
    }
    return part;
}

void BM_LoadCdpLines(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    mapview::ViewState view;
    for (auto _ : state) {
        load(view, db);
        benchmark::DoNotOptimize(view.vC.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCdpsPerLine);
}

void BM_LineCrossings(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    mapview::ViewState view;
    // Loaded once outside the loop, so the timing covers the report alone.
    load(view, db);
    for (auto _ : state) {
        const QByteArray report = engineReport(view, &g_rows);
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kCdpsPerLine);
}

void BM_SubsetLineCrossings(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    mapview::ViewState view;
    load(view, db);
    const mapview::ViewState part = subset(view);
    for (auto _ : state) {
        const QByteArray report = engineReport(part);
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(state.iterations() * kSubsetLines * kSubsetCdps);
}

void BM_SubsetEveryPair(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    mapview::ViewState view;
    load(view, db);
    const mapview::ViewState part = subset(view);
    for (auto _ : state) {
        // The timed result is the report's text; turning it into file bytes is left out here and
        // done only for the comparison in main().
        const QString report = crossingsoracle::report(part.vL, part.vC, 100);
        benchmark::DoNotOptimize(report.data());
    }
    state.SetItemsProcessed(state.iterations() * kSubsetLines * kSubsetCdps);
}

// The iteration counts become part of the benchmark names that report() looks up, so a count
// changed here must be changed there too.
BENCHMARK(BM_LoadCdpLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LineCrossings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SubsetLineCrossings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SubsetEveryPair)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the usual table, then the report's time as a multiple of the load's, and the subset's against the
// all-pairs computation.
void report(const benchsupport::Results& results) {
    const double loadMs = results.time("BM_LoadCdpLines/iterations:3");
    const double engineMs = results.time("BM_LineCrossings/iterations:3");
    const double subsetMs = results.time("BM_SubsetLineCrossings/iterations:3");
    const double everyPairMs = results.time("BM_SubsetEveryPair/iterations:1");
    // Each figure needs both of its times above zero, which also guards the divisions.
    if (loadMs > 0 && engineMs > 0)
        benchsupport::printFigure(
            "report_vs_load", engineMs / loadMs, {"<=", 2.00},
            benchsupport::format("%d lines x %d CDPs: load %.1f ms, crossing report %.1f ms "
                                 "(%lld rows), report/load %.2f",
                                 kLines, kCdpsPerLine, loadMs, engineMs, static_cast<long long>(g_rows),
                                 engineMs / loadMs),
            benchsupport::format(", %u cores", benchsupport::cores()));
    // The words about identical bytes rest on the comparison in main(), which ends the program
    // before any timing if the reports differ.
    if (subsetMs > 0 && everyPairMs > 0)
        std::printf("%d lines x %d CDPs: crossing report %.2f ms, every pair in turn %.1f ms, ratio %.0f, "
                    "identical bytes\n",
                    kSubsetLines, kSubsetCdps, subsetMs, everyPairMs, everyPairMs / subsetMs);
}

} // namespace

// The order matters: the directory must exist before prepareData() opens a database in it, and the
// data must be committed before the check and the benchmarks open their own connections.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d lines x %d CDPs\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()), kLines, kCdpsPerLine);
    prepareData();

    // The report must be the all-pairs one to the byte before anything is timed.
    {
        // The block closes this connection and frees the loaded points before the benchmarks
        // start.
        CSqliteDB db;
        openDb(db);
        mapview::ViewState view;
        load(view, db);
        const mapview::ViewState part = subset(view);
        std::int64_t rows = 0;
        const QByteArray fast = engineReport(part, &rows);
        const QByteArray plain = crossingsoracle::fileBytes(crossingsoracle::report(part.vL, part.vC, 100));
        // Two reports without crossings would agree and prove nothing, so zero rows counts as a
        // failure too.
        if (fast != plain || rows == 0) {
            std::fprintf(stderr, "the subset's reports differ (%lld and %lld bytes, %lld rows)\n",
                         static_cast<long long>(fast.size()), static_cast<long long>(plain.size()),
                         static_cast<long long>(rows));
            return 1;
        }
        std::printf("subset of %d lines x %d CDPs: %lld crossing rows, reports identical\n", kSubsetLines,
                    kSubsetCdps, static_cast<long long>(rows));
    }

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
