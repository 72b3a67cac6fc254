// The 3D grids table on 1,000 grids whose projects hold 100 outline rows each: the time until the full
// list stands, against the bare grids query plus one grouped query over the outline rows, materialised on
// the same file in the same run.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/TableGrids.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kGrids = 1'000;
constexpr int kOutlineRows = 100;

QString g_file;
CzelmorApp* g_app = nullptr;

void buildDatabase() {
    QFile::remove(g_file);
    CSqliteDB db;
    QString message;
    if (db.Open(g_file, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
        std::fprintf(stderr, "cannot create %s: %s %s\n", qPrintable(g_file), qPrintable(db.m_errorText),
                     qPrintable(message));
        std::exit(1);
    }
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
    Transaction transaction(db);
    for (int i = 1; i <= 20; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,1,?)"),
                     {std::int64_t(i), QStringLiteral("Projection %1").arg(i)});
    Statement project(db, QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) "
                                         "VALUES (?,?,'3',?)"));
    Statement grid(db,
                   QStringLiteral("INSERT INTO grids3d (project_id,projection_id,nkm,il_binsize,xl_binsize,"
                                  "origoeast,origonorth,il_easting,xl_easting,numberofbins) "
                                  "VALUES (?,?,?,2500,2500,?,?,?,?,?)"));
    Statement outline(db, QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (?,?,?)"));
    for (int i = 1; i <= kGrids; ++i) {
        project.bindAll(
            {std::int64_t(i), QStringLiteral("Survey %1").arg((i * 7919) % kGrids), std::int64_t(i)});
        project.exec();
        grid.bindAll({std::int64_t(i), std::int64_t(1 + i % 20), std::int64_t(100 + i),
                      std::int64_t(65000000 + i), std::int64_t(23000000 + i), std::int64_t(i * 1000),
                      std::int64_t(i * 1000 + 1570796), std::int64_t(i * 50)});
        grid.exec();
    }
    // The outline rows of every project interleaved, as they come from many edits.
    for (int k = 0; k < kOutlineRows; ++k) {
        for (int i = 1; i <= kGrids; ++i) {
            outline.bindAll({std::int64_t(i), std::int64_t(10 + k), std::int64_t(500 - k)});
            outline.exec();
        }
    }
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(g_file), qPrintable(transaction.errorText()));
        std::exit(1);
    }
}

void BM_BareGridQueries(benchmark::State& state) {
    for (auto _ : state) {
        CSqliteDBRecordSet grids;
        CSqliteDBRecordSet outlines;
        if (grids.Query(QStringLiteral("SELECT rowid,* FROM grids3d"), *g_app->m_mainDb) != 0 ||
            outlines.Query(QStringLiteral("SELECT project_id,count(),min(inline),max(inline),min(xline),"
                                          "max(xline) FROM poligons3d GROUP BY project_id"),
                           *g_app->m_mainDb) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(grids.GetRowCount() + outlines.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kGrids);
}

void BM_OpenGridsTable(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<CTableGrids>(*g_app);
        window->OnInitDialog();
        if (window->list()->GetItemCount() != kGrids) state.SkipWithError("not every grid listed");
        benchmark::DoNotOptimize(window->list()->GetCellText(0, 1));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGrids);
}

BENCHMARK(BM_BareGridQueries)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenGridsTable)->Unit(benchmark::kMillisecond)->Iterations(10);

// Prints the usual table, then the opening's time as a multiple of the bare queries'.
void report(const benchsupport::Results& results) {
    const std::string open = "BM_OpenGridsTable/iterations:10";
    const std::string bare = "BM_BareGridQueries/iterations:10";
    if (!results.hasTime(open) || !results.hasTime(bare) || results.time(bare) <= 0) return;
    std::printf("full list of %d grids over %d outline rows %.1f ms vs bare grid and grouped outline queries "
                "%.1f ms: ratio %.2f (target <= 2.00)\n",
                kGrids, kGrids * kOutlineRows, results.time(open), results.time(bare),
                results.time(open) / results.time(bare));
    // On a busy machine the wall-clock figures wait for other processes; the CPU ratio does not.
    if (results.cpu(bare) > 0) std::printf("CPU time ratio %.2f\n", results.cpu(open) / results.cpu(bare));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();
    g_file = QDir(dir.path()).filePath(QStringLiteral("grids.db"));
    buildDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    if (app.m_mainDb->Open(g_file, QString()) != 0 || app.LoadLookupCaches() != 1) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_file));
        return 1;
    }
    g_app = &app;
    std::printf("SQLite library: %s (%s), %u cores, %d grids\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores(), kGrids);

    benchmark::Initialize(&argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
