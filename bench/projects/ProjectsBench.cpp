// The projects table on 10,000 projects: the time until the full list stands (count, listing query, cells
// with every name looked up, sort on the rowid), against the bare listing query materialised into a
// record set, measured in pairs. Then the naturalia listing of 1,000 2D projects over 100,000 lines,
// against one bare scan of `lines` reading the listing's columns. Both baselines run on the same file in
// the same run.
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/ProjectsNaturalia.h"
#include "projects/TableProjects.h"
#include "support/TableBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The second argument of each sized call is the reduced count; the two sets of counts keep the
// same proportions, so lines per project and the share of 2D projects do not change with the size.
const int kProjects = benchsupport::sized<int>(10'000, 100);
// 2 * kNaturaliaProjects - 1 must not exceed kProjects, because the lines are given to odd project
// rowids up to that value: 1999 out of 10,000, or 19 out of 100. Otherwise lines would name
// projects that were not inserted.
const int kNaturaliaProjects = benchsupport::sized<int>(1'000, 10);
// A multiple of kNaturaliaProjects, so that every listed project gets the same number of lines:
// 100 in both sizes.
const int kLines = benchsupport::sized<int>(100'000, 1000);

// Borrowed from the TableBenchRun in main and set before the benchmarks run. They dereference it
// without a test, so it must be assigned first and the run must outlive them.
CzelmorApp* g_app = nullptr;

// Half of the projects are 2D with two other processors each, a tenth 3D linked to three swathes of
// acquisition projects; the lines belong to the first 1,000 2D projects.
void fillDatabase(CSqliteDB& db) {
    // The lookup tables come first, with rowids from 1 without gaps. The projects below pick their
    // ids by remainder, such as 1 + i % 40 for the country, which stays within 1 to 40 and so
    // always finds a row here. Changing one of these counts means changing the matching remainder.
    for (int i = 1; i <= 40; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Country %1").arg(i)});
    for (int i = 1; i <= 300; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO clients (xid,client) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Client %1").arg(i)});
    // Processors and projections share the loop because both have 60 rows; every projection is
    // filed under country 1.
    for (int i = 1; i <= 60; ++i) {
        ExecuteBound(db, QStringLiteral("INSERT INTO processors (xid,processor) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Processor %1").arg(i)});
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,1,?)"),
                     {std::int64_t(i), QStringLiteral("Projection %1").arg(i)});
    }
    for (int i = 1; i <= 8; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO projecttypes (xid,projecttype) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("type %1").arg(i)});
    for (int i = 1; i <= 500; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Acquisition %1").arg(i)});
    // The statements for the large tables are prepared once and bound anew for each row, so their
    // SQL is not parsed again thousands of times.
    Statement project(db, QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2,"
                                         "projecttype_id,reportnumber,country_id,client_id,processor_id,"
                                         "projection_id,startDate,planDate,endDate,comment) "
                                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement link(
        db, QStringLiteral("INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES (?,?,?)"));
    Statement swath(db, QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (?,?,?)"));
    Statement link3D(db, QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (?,?)"));
    // Runs on across projects, so no two 3D projects share a swath: 1,000 such projects give
    // swathes 1 to 3000.
    long long swathId = 0;
    for (int i = 1; i <= kProjects; ++i) {
        // The two tests cannot both hold, as multiples of 10 are even. Of 10,000 projects 5,000
        // get code 2, 1,000 get code 3 and the remaining 4,000 get V.
        const bool is2D = i % 2 == 1;
        const bool is3D = i % 10 == 0;
        const QString code = is2D ? QStringLiteral("2") : is3D ? QStringLiteral("3") : QStringLiteral("V");
        // Neighbouring projects get different lookup ids, so the names to look up change from row
        // to row. Project 39 gets country 40 and project 40 wraps to country 1. Every third
        // project has end date 0, which leaves both zero and filled dates in the column.
        project.bindAll({std::int64_t(i), QStringLiteral("Project %1").arg(i), code,
                         std::int64_t(2000000 + i), std::int64_t(1 + i % 8), std::int64_t(i),
                         std::int64_t(1 + i % 40), std::int64_t(1 + i % 300), std::int64_t(1 + i % 60),
                         std::int64_t(1 + i % 60), std::int64_t(946681200 + i * 3600), std::int64_t(0),
                         std::int64_t(i % 3 == 0 ? 0 : 978303600 + i * 3600),
                         QStringLiteral("comment %1").arg(i)});
        project.exec();
        if (is2D) {
            // Adding k before the remainder keeps the two linked processors different from the
            // project's own: project 59 has processor 60 and links to 1 and 2.
            for (int k = 1; k <= 2; ++k) {
                link.bindAll({std::int64_t(i), QString::number(i), std::int64_t(1 + (i + k) % 60)});
                link.exec();
            }
        }
        if (is3D) {
            // The three swathes fall in three consecutive acquisition projects; project 10 uses
            // 11, 12 and 13, and project 500 wraps to 1, 2 and 3.
            for (int k = 0; k < 3; ++k) {
                ++swathId;
                swath.bindAll({std::int64_t(swathId), std::int64_t(1 + (i + k) % 500),
                               QStringLiteral("S%1").arg(swathId)});
                swath.exec();
                // The link names the swath just inserted, so the swath row must be written before
                // it.
                link3D.bindAll({std::int64_t(i), std::int64_t(swathId)});
                link3D.exec();
            }
        }
    }
    Statement line(
        db, QStringLiteral("INSERT INTO lines (line,project_id,numberofrecords,cdpgap,firstcdp,lastcdp,"
                           "mingfp,maxgfp,gfpgap) VALUES (?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kLines; ++i) {
        // The lines of the first 1,000 2D projects (odd rowids 1 ... 1999).
        const int projectId = 1 + 2 * (i % kNaturaliaProjects);
        line.bindAll({QStringLiteral("L-%1").arg(i), std::int64_t(projectId), std::int64_t(200 + i % 900),
                      12.5, std::int64_t(100), std::int64_t(600 + i % 3000), std::int64_t(100000 + i % 50000),
                      std::int64_t(300000 + i % 70000), std::int64_t(25)});
        line.exec();
    }
}

// The opening in pairs with the bare listing query (see benchsupport::measureOpeningInPairs).
void BM_OpenProjectsTable(benchmark::State& state) {
    // The baseline query reads every column but joins no names and asks for no order, so the
    // lookups and the sort weigh on the table's side of the pair alone.
    benchsupport::measureTableOpening<CTableProjects>(
        state, *g_app, QStringLiteral("SELECT rowid,* FROM projects"), kProjects);
}

void BM_BareLinesScan(benchmark::State& state) {
    for (auto _ : state) {
        // A new record set in each pass, so no pass starts with rows already held from the one
        // before.
        CSqliteDBRecordSet set;
        if (set.Query(
                QStringLiteral("SELECT project_id,numberofrecords,cdpgap,firstcdp,lastcdp,mingfp,maxgfp,"
                               "gfpgap FROM lines"),
                *g_app->m_mainDb) != 0)
            state.SkipWithError("query failed");
        // Handing the count to the benchmark library keeps the result in use, so the compiler
        // cannot treat it as dead.
        benchmark::DoNotOptimize(set.GetRowCount());
    }
    // Counted in lines, as in BM_Naturalia2D, which makes the two items-per-second figures
    // directly comparable.
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Naturalia2D(benchmark::State& state) {
    // Built before the timing loop, so making the input strings is not measured. The rowids follow
    // the same odd sequence as the lines in fillDatabase: i = 0 gives 1 and i = 999 gives 1999.
    std::vector<projects::NaturaliaProject> rows;
    for (int i = 0; i < kNaturaliaProjects; ++i) {
        const int rowid = 1 + 2 * i;
        rows.push_back({QString::number(rowid), QStringLiteral("Project %1").arg(rowid),
                        QStringLiteral("Country 1"), QString::number(2000000 + rowid), QStringLiteral("2"),
                        QStringLiteral("2000.01.01"), QStringLiteral("2001.01.01")});
    }
    for (auto _ : state) {
        projects::ProjectsNaturalia naturalia(*g_app->m_mainDb);
        QStringList messages;
        const QString text = naturalia.ListNaturalia(rows, QString(), messages);
        // The listing reports trouble through the message list; any entry marks the run as failed,
        // so that its time does not pass as a result.
        if (!messages.isEmpty()) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The iteration count and the manual timing become part of the registered name, here
// BM_OpenProjectsTable/iterations:10/manual_time. The report looks results up by that full name,
// so a change here must be repeated there.
BENCHMARK(BM_OpenProjectsTable)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_BareLinesScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Naturalia2D)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then each measured time as a multiple of its baseline.
void report(const benchsupport::Results& results) {
    benchsupport::printPairRatio(results, "open_table", "BM_OpenProjectsTable/iterations:10/manual_time",
                                 "first full list of 10000 projects", "bare listing query");
    const std::string naturalia = "BM_Naturalia2D/iterations:5";
    const std::string scan = "BM_BareLinesScan/iterations:5";
    // Either benchmark can be absent, for instance when a filter on the command line leaves it
    // out; there is no ratio to print then.
    if (!results.hasTime(naturalia) || !results.hasTime(scan)) return;
    benchsupport::printRatio("naturalia", "naturalia of 1000 2D projects over 100000 lines",
                             results.time(naturalia), "bare scan of lines", results.time(scan));
    // On a busy machine the wall-clock figures wait for other processes; the CPU ratio does not.
    if (results.cpu(scan) > 0)
        std::printf("  CPU time ratio %.2f\n", results.cpu(naturalia) / results.cpu(scan));
}

} // namespace

int main(int argc, char** argv) {
    // Declared first and kept to the end of main, since g_app points into it.
    benchsupport::TableBenchRun run(argc, argv, QStringLiteral("projects.db"), fillDatabase);
    g_app = &run.app();
    run.printHeading(QStringLiteral("%1 projects, %2 lines").arg(kProjects).arg(kLines));

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
