// Loading processed lines into the map's display lists, measured against the bare per-line queries that
// read the same CDP rows with sqlite3_column_int, on the same on-disk file in the same run.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoader.h"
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

const int kLines = benchsupport::sized<int>(2000, 20);
const int kCdpsPerLine = benchsupport::sized<int>(1000, 100);
// One operand is widened first, so the product is computed in 64 bits: 2000 lines of 1000 CDPs
// give 2,000,000 points.
const std::int64_t kPoints = std::int64_t(kLines) * kCdpsPerLine;

// Borrowed pointer to the directory object in main, which must be set before the first dbPath()
// call and stay alive until the last benchmark has ended.
QTemporaryDir* g_dir = nullptr;

QString dbPath() {
    return QDir(g_dir->path()).filePath(QStringLiteral("main.db"));
}

void openDb(CSqliteDB& db) {
    if (db.Open(dbPath(), QString()) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(dbPath()), qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// 20 projects of 100 lines; lines run north-east in 12.5 m CDP steps.
void prepareData() {
    CSqliteDB db;
    openDb(db);
    benchsupport::layOutMainDatabase(db);
    // One transaction spans all the inserts; otherwise SQLite would commit each row on its own and
    // filling the file would take far longer.
    Transaction tr(db);
    Statement project(db,
                      QStringLiteral("INSERT INTO projects (xid, project, projectnumber2) VALUES (?, ?, ?)"));
    for (int p = 1; p <= kLines / 100; ++p)
        project.bindAll({std::int64_t(p), QStringLiteral("PROJECT-%1").arg(p), std::int64_t(2000 + p)})
            .exec();
    Statement line(
        db,
        QStringLiteral("INSERT INTO lines (xid, line, project_id, processingtype_id) VALUES (?, ?, ?, 1)"));
    Statement cdp(db, QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"));
    for (int l = 1; l <= kLines; ++l) {
        line.bindAll({std::int64_t(l), QStringLiteral("LINE-%1").arg(l), std::int64_t((l - 1) / 100 + 1)})
            .exec();
        const std::int64_t e0 = 50000000 + std::int64_t(l) * 20000;
        const std::int64_t n0 = 500000000 + std::int64_t(l % 37) * 50000;
        for (int c = 1; c <= kCdpsPerLine; ++c)
            cdp.bindAll({std::int64_t(l), std::int64_t(c), e0 + c * 884, n0 + c * 884}).exec();
    }
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

void BM_ReloadCdpLines(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    mapview::ViewState view;
    platform::NullProgress progress;
    for (auto _ : state) {
        // Clearing the view and refilling the request list stay outside the timing; building the
        // loader is part of the measured work.
        state.PauseTiming();
        view.ClearScreen();
        for (int l = 1; l <= kLines; ++l)
            view.m_lineIdsToDisplay.push_back(l);
        state.ResumeTiming();
        mapview::DisplayLoader loader(view, db, progress);
        const mapview::ReloadResult r = loader.ReloadDisplayedObjects();
        // The point count is checked as well as the result code, so a load that leaves out or
        // repeats points can't pass as a fast one.
        if (r.result != 1 || std::int64_t(view.vC.size()) != kPoints) state.SkipWithError("reload failed");
        benchmark::DoNotOptimize(view.vC.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_RawPerLineQueries(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    const db::SqliteApi* api = db.Api();
    const QString sql = QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = ?");
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared once per iteration and inside the timing, then reused for every line with a new
        // binding.
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        std::int64_t sum = 0;
        std::int64_t rows = 0;
        for (int l = 1; l <= kLines; ++l) {
            api->bind_int64(stmt, 1, l);
            while (api->step(stmt) == db::SQLITE_ROW) {
                // The columns are added up so that the reads have a used result. The three ints of
                // one row total under 600 million, so they fit an int before joining the 64-bit
                // sum.
                sum += api->column_int(stmt, 0) + api->column_int(stmt, 1) + api->column_int(stmt, 2);
                ++rows;
            }
            // A stepped statement has to be reset before the next line id can be bound to it.
            api->reset(stmt);
        }
        api->finalize(stmt);
        // The step loop ends on an error just as it does after the last row, so only the row count
        // reveals a failed query.
        if (rows != kPoints) state.SkipWithError("raw query failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The fixed iteration count becomes part of the benchmark's name. Without UseRealTime, the rates
// are based on CPU time.
BENCHMARK(BM_RawPerLineQueries)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReloadCdpLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then the load rate as a ratio of the raw query rate.
void report(const benchsupport::Results& results) {
    // Both names must match the registrations above, including the count; after a mismatch the
    // lookup finds no rate and no ratio is printed.
    const std::string measured = "BM_ReloadCdpLines/iterations:5";
    const std::string baseline = "BM_RawPerLineQueries/iterations:5";
    if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
    // Both benchmarks count the same kPoints per iteration, so this compares equal work; 7 million
    // against 10 million points/s gives 0.70, which just meets the target.
    const double r = results.rate(measured) / results.rate(baseline);
    benchsupport::printFigure(
        "reload_cdp_lines", r, {">=", 0.70},
        benchsupport::format("CDP line reload %12.0f points/s, raw per-line queries %12.0f "
                             "points/s, ratio %.2f",
                             results.rate(measured), results.rate(baseline), r),
        benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d lines x %d CDPs\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()), kLines, kCdpsPerLine);
    // The database must be filled and committed before the benchmarks run, since each opens its
    // own connection to this file and expects kPoints rows.
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
