// Opening the acquired-lines table on 100,000 acquired lines with 100,000 processed lines linked to them:
// the time until the full list stands (count, listing query, the grouped query of the processed lines,
// cells with every name looked up, sort by line name), measured against the bare listing query
// "SELECT rowid,* FROM alines" materialised into a record set on the same file in the same run.
#include "acquisition/TableSPS2D.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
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

constexpr int kAlines = 100'000;
constexpr int kLines = 100'000;

QString g_file;
CzelmorApp* g_app = nullptr;

// Reference tables of realistic size, 100,000 acquired lines with their statistics and 100,000
// processed lines, nine in ten linked to an acquired line (some acquired lines get two).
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
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(g_file), qPrintable(transaction.errorText()));
        std::exit(1);
    }
}

void BM_BareListingQuery(benchmark::State& state) {
    for (auto _ : state) {
        CSqliteDBRecordSet set;
        if (set.Query(QStringLiteral("SELECT rowid,* FROM alines"), *g_app->m_mainDb) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(set.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kAlines);
}

void BM_OpenAcquiredLinesTable(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<CTableSPS2D>(*g_app);
        window->OnInitDialog();
        if (window->list()->GetItemCount() != kAlines) state.SkipWithError("not every line listed");
        benchmark::DoNotOptimize(window->list()->GetCellText(0, 7));
        // Closing the window is not part of opening it.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAlines);
}

BENCHMARK(BM_BareListingQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAcquiredLinesTable)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then the opening's time as a multiple of the bare query's.
void report(const benchsupport::Results& results) {
    const std::string open = "BM_OpenAcquiredLinesTable/iterations:5";
    const std::string bare = "BM_BareListingQuery/iterations:5";
    if (!results.hasTime(open) || !results.hasTime(bare) || results.time(bare) <= 0) return;
    std::printf("first full list of %d acquired lines %.1f ms vs bare listing query %.1f ms: ratio %.2f "
                "(target <= 2.00)\n",
                kAlines, results.time(open), results.time(bare), results.time(open) / results.time(bare));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    // The window saves its filter: into a folder of this run, never the user's settings.
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();
    g_file = QDir(dir.path()).filePath(QStringLiteral("alines.db"));
    buildDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    if (app.m_mainDb->Open(g_file, QString()) != 0 || app.LoadLookupCaches() != 1) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_file));
        return 1;
    }
    g_app = &app;
    std::printf("SQLite library: %s (%s), %u cores, %d acquired lines, %d processed lines\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(app.m_mainDb->GetLibVersion()),
                benchsupport::cores(), kAlines, kLines);

    benchmark::Initialize(&argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
