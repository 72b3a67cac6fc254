// "Add lines in frame" over a million CDPs of one projection, measured against a floor in the same run: the
// same join stepped bare, every column read with sqlite3_column_int.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/FrameLoader.h"
#include "mapview/ViewState.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kCdps = benchsupport::sized<int>(1000, 100);
const std::int64_t kRows = std::int64_t(kLines) * kCdps;

QTemporaryDir* g_dir = nullptr;

void open(CSqliteDB& db) {
    if (db.Open(QDir(g_dir->path()).filePath(QStringLiteral("main.db")), QString()) != 0) {
        std::fprintf(stderr, "cannot open the main database: %s\n", qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// A thousand east-west lines of a thousand CDPs 25 m apart, 100 m from each other; a second projection's
// lines beside them.
void prepareData() {
    CSqliteDB db;
    open(db);
    benchsupport::layOutMainDatabase(db);
    Transaction tr(db);
    db.Execute(QStringLiteral("INSERT INTO projects (xid, project, projectnumber2) VALUES (1, 'P', 1)"));
    Statement line(
        db, QStringLiteral("INSERT INTO lines (xid, line, project_id, projection_id) VALUES (?, ?, 1, ?)"));
    Statement cdp(db, QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"));
    for (int l = 1; l <= 2 * kLines; ++l) {
        const int projection = l <= kLines ? 1 : 2;
        line.bindAll({std::int64_t(l), QStringLiteral("L-%1").arg(l, 5, 10, QLatin1Char('0')),
                      std::int64_t(projection)})
            .exec();
        if (projection != 1) continue;
        for (int c = 1; c <= kCdps; ++c)
            cdp.bindAll({std::int64_t(l), std::int64_t(c), std::int64_t(65000000 + c * 2500),
                         std::int64_t(24000000 + l * 10000)})
                .exec();
    }
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
    // Both measurements start from a file the system has read once.
    Statement warm(db, QString::fromLatin1(mapview::FrameLoader::kLinesSql));
    warm.bind(1, std::int64_t(1));
    while (warm.step() == db::SQLITE_ROW) {
    }
}

void BM_AddLinesInFrame(benchmark::State& state) {
    CSqliteDB db;
    open(db);
    platform::NullProgress progress;
    for (auto _ : state) {
        mapview::ViewState view;
        // Half of each line and half of the lines lie in the frame.
        view.m_frame =
            mapview::MapRect{65000000, 24000000, 65000000 + kCdps * 1250, 24000000 + kLines * 5000};
        view.m_frameSet = 1;
        mapview::FrameLoader loader(view, db, progress);
        if (loader.AddLinesInFrame(QStringLiteral("1"), QString()) != 1) state.SkipWithError("loader failed");
        if (view.vL.size() != std::size_t(kLines / 2)) state.SkipWithError("wrong lines");
        benchmark::DoNotOptimize(view.vC.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_JoinFloor(benchmark::State& state) {
    CSqliteDB db;
    open(db);
    const db::SqliteApi* api = db.Api();
    const QString sql = QString::fromLatin1(mapview::FrameLoader::kLinesSql);
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::int64_t rows = 0;
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        api->bind_int64(stmt, 1, 1);
        while (api->step(stmt) == db::SQLITE_ROW) {
            for (int c = 0; c < 4; ++c)
                sum += api->column_int(stmt, c);
            ++rows;
        }
        api->finalize(stmt);
        if (rows != kRows) state.SkipWithError("wrong floor");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_JoinFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddLinesInFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then the loader's rate as a ratio of the floor's rate.
void report(const benchsupport::Results& results) {
    const std::string measured = "BM_AddLinesInFrame/iterations:5";
    const std::string baseline = "BM_JoinFloor/iterations:5";
    if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
    const double ratio = results.rate(measured) / results.rate(baseline);
    benchsupport::printFigure(
        "add_lines_in_frame", ratio, {">=", 0.70},
        benchsupport::format("Add lines in frame %12.0f CDPs/s, join floor %12.0f CDPs/s, ratio "
                             "%.2f",
                             results.rate(measured), results.rate(baseline), ratio),
        benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d lines x %d CDPs of one projection\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(CSqliteDB().GetLibVersion()), kLines,
                kCdps);
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
