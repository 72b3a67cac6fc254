// Opening the permits table on 10,000 permits with 50 outline points each on disk: the time until the full
// list with every area stands, against one bare scan of permits_coords and permits timed in pairs with it
// in the same run (the figure is the median of the pairs' ratios).
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "support/BenchSupport.h"
#include "wells/TablePermits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kPermits = benchsupport::sized<int>(10000, 100);
constexpr int kPoints = 50;

QString g_file;
CzelmorApp* g_app = nullptr;

void buildDatabase() {
    CSqliteDB db;
    QString message;
    if (db.Open(g_file, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(g_file));
        std::exit(1);
    }
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
    db.Execute(QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"));
    db.Execute(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"));
    Transaction transaction(db);
    Statement permit(
        db, QStringLiteral("INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (?,?,1,1)"));
    Statement point(db,
                    QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES (?,?,?)"));
    for (int p = 1; p <= kPermits; ++p) {
        permit.bindAll({std::int64_t(p), QStringLiteral("P-%1").arg(p)});
        permit.exec();
    }
    // Outlines written permit by permit in rounds, as separate imports leave them.
    for (int round = 0; round < 2; ++round)
        for (int p = 1 + round; p <= kPermits; p += 2) {
            const double e0 = 50000000.0 + 100000.0 * (p % 100), n0 = 20000000.0 + 100000.0 * (p / 100);
            for (int i = 0; i < kPoints; ++i) {
                const double a = 2.0 * M_PI * (i % (kPoints - 1)) / (kPoints - 1);
                point.bindAll({std::int64_t(p), std::int64_t(e0 + 40000.0 * std::cos(a)),
                               std::int64_t(n0 + 40000.0 * std::sin(a))});
                point.exec();
            }
        }
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(g_file));
        std::exit(1);
    }
}

// The floor: one bare scan of permits_coords and permits, every row stepped and three columns read.
double bareScanOnce() {
    CSqliteDB& db = *g_app->m_mainDb;
    const db::SqliteApi* api = db.Api();
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (const QString& sql : {QStringLiteral("SELECT permit_id,easting,northing FROM permits_coords"),
                               QStringLiteral("SELECT rowid,* FROM permits")}) {
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        while (api->step(stmt) == db::SQLITE_ROW)
            for (int c = 0; c < 3; ++c)
                sum += api->column_double(stmt, c);
        api->finalize(stmt);
    }
    benchmark::DoNotOptimize(sum);
    return benchsupport::millisecondsSince(timer);
}

// The window opened as its command opens it, until its full list with every area stands; closing the
// window is not part of opening it.
double openPermitsTableOnce(benchmark::State& state) {
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<CTablePermits>(*g_app);
    window->OnInitDialog();
    if (window->list()->GetItemCount() != kPermits) state.SkipWithError("not every permit listed");
    benchmark::DoNotOptimize(window->list()->GetCellText(0, 4));
    const double ms = benchsupport::millisecondsSince(timer);
    window.reset();
    return ms;
}

// The opening timed in pairs with the bare scan.
void BM_OpenPermitsTable(benchmark::State& state) {
    benchsupport::measureInPairs(state, bareScanOnce, [&state] { return openPermitsTableOnce(state); });
    state.SetItemsProcessed(state.iterations() * kPermits);
}

BENCHMARK(BM_OpenPermitsTable)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The lines printed after the table: the median of the pairs' ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_OpenPermitsTable/iterations:9/manual_time");
    if (!pairs.has) return;
    benchsupport::printFigure(
        "open_permits_table", pairs.floorPerMeasured, {">=", 0.50},
        benchsupport::format("opening the permits table %.1f ms vs bare scan of permits_coords "
                             "and permits %.1f ms (medians of %d pairs): ratio %.2f",
                             pairs.measuredMs, pairs.floorMs, pairs.pairs, pairs.floorPerMeasured));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();
    g_file = QDir(dir.path()).filePath(QStringLiteral("permits.db"));
    buildDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    if (app.m_mainDb->Open(g_file, QString()) != 0 || app.LoadLookupCaches() != 1) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_file));
        return 1;
    }
    g_app = &app;
    std::printf("SQLite library: %s (%s), %u cores, %d permits x %d points\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(app.m_mainDb->GetLibVersion()),
                benchsupport::cores(), kPermits, kPoints);

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
