// The 3D grids table on 1,000 grids whose projects hold 100 outline rows each: the time until the full
// list stands, against the bare grids query plus one grouped query over the outline rows, materialised on
// the same file in the same run.
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/TableGrids.h"
#include "support/TableBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kGrids = benchsupport::sized<int>(1'000, 10);
const int kOutlineRows = benchsupport::sized<int>(100, 10);

CzelmorApp* g_app = nullptr;

void fillDatabase(CSqliteDB& db) {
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
}

// The opening in pairs with the bare grid query plus the grouped outline query (see
// benchsupport::measureOpeningInPairs).
void BM_OpenGridsTable(benchmark::State& state) {
    CzelmorApp& app = *g_app;
    benchsupport::measureOpeningInPairs(
        state,
        [&] {
            benchsupport::materialise(state, *app.m_mainDb, QStringLiteral("SELECT rowid,* FROM grids3d"));
            benchsupport::materialise(
                state, *app.m_mainDb,
                QStringLiteral("SELECT project_id,count(),min(inline),max(inline),"
                               "min(xline),max(xline) FROM poligons3d GROUP BY project_id"));
        },
        [&] { return benchsupport::openTable<CTableGrids>(state, app, kGrids); }, kGrids);
}

BENCHMARK(BM_OpenGridsTable)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// Prints the usual table, then the opening's time as a multiple of the bare queries'.
void report(const benchsupport::Results& results) {
    benchsupport::printPairRatio(results, "open_table", "BM_OpenGridsTable/iterations:10/manual_time",
                                 "full list of 1000 grids over 100000 outline rows",
                                 "bare grid and grouped outline queries");
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::TableBenchRun run(argc, argv, QStringLiteral("grids.db"), fillDatabase);
    g_app = &run.app();
    run.printHeading(QStringLiteral("%1 grids").arg(kGrids));

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
