// Opening the acquired-lines table on 100,000 acquired lines with 100,000 processed lines linked to them:
// the time until the full list stands (count, listing query, the grouped query of the processed lines,
// cells with every name looked up, sort by line name), measured against the bare listing query
// "SELECT rowid,* FROM alines" materialised into a record set on the same file in the same run.
#include "acquisition/TableSPS2D.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "support/TableBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kAlines = benchsupport::sized<int>(100'000, 1000);
const int kLines = benchsupport::sized<int>(100'000, 1000);

CzelmorApp* g_app = nullptr;

// Reference tables of realistic size, 100,000 acquired lines with their statistics and 100,000
// processed lines, nine in ten linked to an acquired line (some acquired lines get two).
void fillDatabase(CSqliteDB& db) {
    for (int i = 1; i <= 40; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Country %1").arg(i)});
    for (int i = 1; i <= 80; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,?,?)"),
                     {std::int64_t(i), std::int64_t(1 + i % 40), QStringLiteral("P%1").arg(i)});
    for (int i = 1; i <= 50; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Contractor %1").arg(i)});
    for (int i = 1; i <= 30; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO instruments (xid,instrument) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Instrument %1").arg(i)});
    Statement aline(
        db,
        QStringLiteral("INSERT INTO alines (xid,line,country_id,instrument_id,contractor_id,projection_id,"
                       "year,numberofrecords,tracesperrecord,gfpgap,numberofgfps,comment,mingfp,maxgfp,"
                       "numberofsources,minsrp,maxsrp,gfplength,srplength) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= kAlines; ++i) {
        aline.bindAll({std::int64_t(i), QStringLiteral("AL-%1").arg(i), std::int64_t(1 + i % 40),
                       std::int64_t(1 + i % 30), std::int64_t(1 + i % 50), std::int64_t(1 + i % 80),
                       std::int64_t(1970 + i % 50), std::int64_t(500 + i % 3000), std::int64_t(240),
                       12.5 + (i % 7) * 0.1, std::int64_t(600 + i % 3000),
                       i % 3 == 0 ? db::SqlValue(QStringLiteral("shot in %1").arg(1970 + i % 50))
                                  : db::SqlValue(nullptr),
                       std::int64_t(10000 + i % 5000), std::int64_t(300000 + i % 9000),
                       std::int64_t(500 + i % 3000), std::int64_t(10050 + i % 5000),
                       std::int64_t(300050 + i % 9000), std::int64_t(7500), std::int64_t(7400)});
        aline.exec();
    }
    Statement line(db, QStringLiteral("INSERT INTO lines (xid,line,aline_id) VALUES (?,?,?)"));
    for (int i = 1; i <= kLines; ++i) {
        const db::SqlValue link =
            i % 10 == 0 ? db::SqlValue(QString()) : db::SqlValue(std::int64_t(1 + (i * 7) % kAlines));
        line.bindAll({std::int64_t(i), QStringLiteral("L-%1").arg(i), link});
        line.exec();
    }
}

// The opening in pairs with the bare listing query (see benchsupport::measureOpeningInPairs).
void BM_OpenAcquiredLinesTable(benchmark::State& state) {
    benchsupport::measureTableOpening<CTableSPS2D>(state, *g_app,
                                                   QStringLiteral("SELECT rowid,* FROM alines"), kAlines);
}

BENCHMARK(BM_OpenAcquiredLinesTable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Prints the usual table, then the opening's time as a multiple of the bare query's.
void report(const benchsupport::Results& results) {
    benchsupport::printPairRatio(results, "open_table", "BM_OpenAcquiredLinesTable/iterations:5/manual_time",
                                 "first full list of 100000 acquired lines", "bare listing query");
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::TableBenchRun run(argc, argv, QStringLiteral("alines.db"), fillDatabase);
    g_app = &run.app();
    run.printHeading(QStringLiteral("%1 acquired lines, %2 processed lines").arg(kAlines).arg(kLines));

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
