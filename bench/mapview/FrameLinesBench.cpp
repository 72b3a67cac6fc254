// "Add lines in frame" over a million CDPs of one projection, timed in pairs with a floor in the same run:
// the same join stepped bare, every column read with sqlite3_column_int.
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
#include <QElapsedTimer>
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

// The command's load: half of each line and half of the lines lie in the frame.
double addLinesOnce(benchmark::State& state, CSqliteDB& db) {
    platform::NullProgress progress;
    mapview::ViewState view;
    view.m_frame = mapview::MapRect{65000000, 24000000, 65000000 + kCdps * 1250, 24000000 + kLines * 5000};
    view.m_frameSet = 1;
    QElapsedTimer timer;
    timer.start();
    mapview::FrameLoader loader(view, db, progress);
    const int loaded = loader.AddLinesInFrame(QStringLiteral("1"), QString());
    const double ms = benchsupport::millisecondsSince(timer);
    if (loaded != 1) state.SkipWithError("loader failed");
    if (view.vL.size() != std::size_t(kLines / 2)) state.SkipWithError("wrong lines");
    benchmark::DoNotOptimize(view.vC.data());
    return ms;
}

// The floor: the same join stepped bare, every column read with sqlite3_column_int.
double joinFloorOnce(benchmark::State& state, CSqliteDB& db) {
    const db::SqliteApi* api = db.Api();
    const QString sql = QString::fromLatin1(mapview::FrameLoader::kLinesSql);
    QElapsedTimer timer;
    timer.start();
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
    const double ms = benchsupport::millisecondsSince(timer);
    if (rows != kRows) state.SkipWithError("wrong floor");
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The command timed in pairs with the floor, on one connection.
void BM_AddLinesInFrame(benchmark::State& state) {
    CSqliteDB db;
    open(db);
    benchsupport::measureInPairs(
        state, [&] { return joinFloorOnce(state, db); }, [&] { return addLinesOnce(state, db); });
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_AddLinesInFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Prints the usual table, then the loader's rate as a ratio of the floor's rate: the median of the pairs'
// ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_AddLinesInFrame/iterations:7/manual_time");
    if (!pairs.has) return;
    const auto perSecond = [](double ms) { return double(kRows) * 1000.0 / ms; };
    benchsupport::printFigure(
        "add_lines_in_frame", pairs.floorPerMeasured, {">=", 0.70},
        benchsupport::format(
            "Add lines in frame %12.0f CDPs/s, join floor %12.0f CDPs/s (medians of %d pairs), "
            "ratio %.2f",
            perSecond(pairs.measuredMs), perSecond(pairs.floorMs), pairs.pairs, pairs.floorPerMeasured),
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
