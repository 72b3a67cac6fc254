// Opening the processed-lines table on 100,000 lines: the time until the full list stands (count, listing
// query, cells with every name looked up, sort by line name), measured against the bare listing query
// materialised into a record set on the same file in the same run.
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "lines/TableLines.h"
#include "support/TableBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(100'000, 1000);
const int kProjects = benchsupport::sized<int>(400, 4);
const int kAlines = benchsupport::sized<int>(60'000, 600);

CzelmorApp* g_app = nullptr;

// A main database with reference tables of realistic size and 100,000 lines: project ids mostly integer,
// some empty; about half linked to acquired lines; names, GFPs and CDPs filled.
void fillDatabase(CSqliteDB& db) {
    for (int i = 1; i <= 40; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Country %1").arg(i)});
    for (int i = 1; i <= 300; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO clients (xid,client) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Client %1").arg(i)});
    for (int i = 1; i <= 60; ++i) {
        ExecuteBound(db, QStringLiteral("INSERT INTO processors (xid,processor) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Processor %1").arg(i)});
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,1,?)"),
                     {std::int64_t(i), QStringLiteral("Projection %1").arg(i)});
    }
    for (int i = 1; i <= 6; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("type %1").arg(i)});
    for (int i = 1; i <= kProjects; ++i)
        ExecuteBound(db,
                     QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) "
                                    "VALUES (?,?,'2D',?)"),
                     {std::int64_t(i), QStringLiteral("Project %1").arg(i), std::int64_t(2000000 + i)});
    {
        Statement insert(db, QStringLiteral("INSERT INTO alines (xid,line) VALUES (?,?)"));
        for (int i = 1; i <= kAlines; ++i) {
            insert.bindAll({std::int64_t(i), QStringLiteral("AL-%1").arg(i, 6, 10, QLatin1Char('0'))});
            insert.exec();
        }
    }
    Statement insert(
        db,
        QStringLiteral("INSERT INTO lines (line,aline_id,year,project_id,processor_id,country_id,client_id,"
                       "projection_id,cdpcoords,numberofrecords,numberofgfps,cdpgap,numberofcdps,firstcdp,"
                       "comment,processingtype_id,mingfp,maxgfp,lastcdp,gfpgap) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kLines; ++i) {
        // Names are not in rowid order, so the sort has work to do.
        const int n = int((std::int64_t(i) * 7919) % kLines);
        insert.bind(1, QStringLiteral("L-%1").arg(n, 6, 10, QLatin1Char('0')));
        if (i % 2 == 0)
            insert.bind(2, std::int64_t(1 + i % kAlines));
        else
            insert.bind(2, nullptr);
        insert.bind(3, std::int64_t(1990 + i % 35));
        if (i % 10 == 0)
            insert.bind(4, QString());
        else
            insert.bind(4, std::int64_t(1 + i % kProjects));
        insert.bind(5, std::int64_t(1 + i % 60));
        insert.bind(6, std::int64_t(1 + i % 40));
        insert.bind(7, std::int64_t(1 + i % 300));
        insert.bind(8, std::int64_t(1 + i % 60));
        insert.bind(9, std::int64_t(500 + i % 3000));
        insert.bind(10, std::int64_t(200 + i % 900));
        insert.bind(11, std::int64_t(400 + i % 1800));
        insert.bind(12, 12.5);
        insert.bind(13, std::int64_t(500 + i % 3000));
        insert.bind(14, std::int64_t(100));
        if (i % 3 == 0)
            insert.bind(15, QStringLiteral("reprocessed in %1").arg(2000 + i % 20));
        else
            insert.bind(15, nullptr);
        insert.bind(16, std::int64_t(1 + i % 6));
        insert.bind(17, std::int64_t(100000 + i % 50000));
        insert.bind(18, std::int64_t(300000 + i % 70000));
        insert.bind(19, std::int64_t(600 + i % 3000));
        insert.bind(20, std::int64_t(25));
        insert.exec();
    }
}

// The opening in pairs with the bare listing query (see benchsupport::measureOpeningInPairs).
void BM_OpenLinesTable(benchmark::State& state) {
    benchsupport::measureTableOpening<CTableLines>(
        state, *g_app, QStringLiteral("SELECT rowid, *, typeof(project_id)  FROM lines"), kLines);
}

BENCHMARK(BM_OpenLinesTable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Prints the usual table, then the opening's time as a multiple of the bare query's.
void report(const benchsupport::Results& results) {
    benchsupport::printPairRatio(results, "open_table", "BM_OpenLinesTable/iterations:5/manual_time",
                                 "first full list of 100000 lines", "bare listing query");
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::TableBenchRun run(argc, argv, QStringLiteral("lines.db"), fillDatabase);
    g_app = &run.app();
    run.printHeading(QStringLiteral("%1 lines").arg(kLines));

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
