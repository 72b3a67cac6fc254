// Reading a large query into a result set and inserting rows with bound statements, each measured
// against the raw SQLite calls on the same library, file and SQL in the same run (the insert in pairs).
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "support/BenchSupport.h"
#include "support/FoundationRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kRows = benchsupport::sized<int>(1'000'000, 10000);
constexpr int kColumns = benchsupport::kFoundationColumns;

QTemporaryDir* g_dir = nullptr;

// Needs g_dir, which main sets before anything opens the database.
QString dbPath() {
    return QDir(g_dir->path()).filePath(QStringLiteral("bench.db"));
}

// Opens the shared bench.db for the caller, or ends the process if that fails. The preparation and
// each benchmark come through here, so they all ask for the same journal mode.
void openDb(CSqliteDB& db) {
    if (db.Open(dbPath(), QString()) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(dbPath()), qPrintable(db.m_errorText));
        std::exit(1);
    }
    db.Execute(QStringLiteral("PRAGMA journal_mode = WAL"));
}

void prepareData() {
    CSqliteDB db;
    openDb(db);
    db.Execute(benchsupport::foundationCreateSql(QStringLiteral("source")));
    // The rows go in under one transaction, which spares SQLite a commit for each of them.
    Transaction tr(db);
    Statement st(db, benchsupport::foundationInsertSql(QStringLiteral("source")));
    for (int r = 0; r < kRows; ++r) {
        benchsupport::foundationBind(st, r);
        st.exec();
    }
    tr.commit();
}

// The baseline for reading: it fetches each cell as UTF-16 text straight from SQLite and adds up
// the byte counts, but copies nothing. The ratio in the report therefore includes what the record
// set spends on keeping the rows.
void BM_RawRead(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    const db::SqliteApi* api = db.Api();
    const QString sql = QStringLiteral("SELECT * FROM source");
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // The length -1 makes SQLite read up to the terminating zero, which QString::utf16()
        // supplies. Preparing and finalizing happen inside the loop, so both are timed, as the
        // query is in the record set's loop.
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        long long chars = 0;
        const int n = api->column_count(stmt);
        while (api->step(stmt) == db::SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                const void* text = api->column_text16(stmt, c);
                // Asked after column_text16, so the value is already in UTF-16 and the size
                // belongs to that form; the other order could cost a conversion.
                chars += api->column_bytes16(stmt, c);
                benchmark::DoNotOptimize(text);
            }
        }
        api->finalize(stmt);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The record set lives for one iteration, so building and destroying it are both timed. The row
// count guards against a partial result passing as a fast one, and the last cell is read to keep
// the result in use.
void BM_RecordSetRead(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    for (auto _ : state) {
        CSqliteDBRecordSet rs;
        const int rc = rs.Query(QStringLiteral("SELECT * FROM source"), db);
        if (rc != 0 || rs.GetRowCount() != kRows) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(rs.cell(kRows - 1, kColumns - 1));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Gives each insert run an empty table, so that rows of an earlier run neither pile up nor make
// the later one slower.
void recreateTarget(CSqliteDB& db) {
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS target"));
    db.Execute(benchsupport::foundationCreateSql(QStringLiteral("target")));
}

// The raw calls: one prepared statement, every value bound, one transaction; the table made afresh
// untimed.
double rawInsertOnce(CSqliteDB& db) {
    recreateTarget(db);
    QElapsedTimer timer;
    timer.start();
    benchsupport::foundationRawInsert(db, QStringLiteral("target"), kRows);
    return benchsupport::millisecondsSince(timer);
}

// The same rows through Statement and Transaction; the table made afresh untimed.
double statementInsertOnce(benchmark::State& state, CSqliteDB& db) {
    recreateTarget(db);
    QElapsedTimer timer;
    // Started before the transaction and the statement exist and read after the commit, so
    // beginning, preparing and committing all count towards the time.
    timer.start();
    Transaction tr(db);
    Statement st(db, benchsupport::foundationInsertSql(QStringLiteral("target")));
    for (int r = 0; r < kRows; ++r) {
        benchsupport::foundationBind(st, r);
        if (st.exec() != 0) state.SkipWithError("insert failed");
    }
    if (tr.commit() != 0) state.SkipWithError("commit failed");
    return benchsupport::millisecondsSince(timer);
}

// The bound insert timed in pairs with the raw calls, on one connection.
void BM_StatementInsert(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    // The raw insert is passed first, as the floor, and the Statement insert second, as the
    // measured side. Both rebuild the same target table on this connection, so they must run one
    // after the other.
    benchsupport::measureInPairs(
        state, [&db] { return rawInsertOnce(db); }, [&] { return statementInsertOnce(state, db); });
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordSetRead)->Unit(benchmark::kMillisecond)->Iterations(3);
// Manual time reports the durations measured by the pairs and leaves out the table rebuilding. It
// also adds /manual_time to the name that report looks up.
BENCHMARK(BM_StatementInsert)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Prints the usual table, then each measured path as a ratio of its raw baseline: the reading by the
// runs' rates, the insert by the median of its pairs' ratios.
void report(const benchsupport::Results& results) {
    const std::string read = "BM_RecordSetRead/iterations:3";
    const std::string rawRead = "BM_RawRead/iterations:3";
    if (results.hasRate(read) && results.hasRate(rawRead)) {
        // Rates are divided here, so higher is better: 3 million rows/s against a raw 4 million
        // gives 0.75, above the limit of 0.5.
        const double r = results.rate(read) / results.rate(rawRead);
        benchsupport::printFigure("read", r, {">=", 0.5},
                                  benchsupport::format("%-20s %12.0f rows/s, raw %12.0f rows/s, ratio %.2f",
                                                       "result set reading", results.rate(read),
                                                       results.rate(rawRead), r));
    }
    const benchsupport::PairFigures insert =
        benchsupport::pairFigures(results, "BM_StatementInsert/iterations:5/manual_time");
    if (insert.has) {
        // Turns a run's milliseconds into rows per second: 1,000,000 rows in 500 ms make
        // 2,000,000.
        const auto perSecond = [](double ms) { return double(kRows) * 1000.0 / ms; };
        // The printed ratio is the median over the pairs, so it can differ slightly from the
        // quotient of the two printed rates. A raw time of 400 ms against 500 ms would give 0.80.
        benchsupport::printFigure(
            "insert", insert.floorPerMeasured, {">=", 0.8},
            benchsupport::format("%-20s %12.0f rows/s, raw %12.0f rows/s (medians of %d pairs), ratio %.2f",
                                 "bound insert", perSecond(insert.measuredMs), perSecond(insert.floorMs),
                                 insert.pairs, insert.floorPerMeasured));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s)\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()));
    // Must come before the benchmarks run, since both reading benchmarks select from the source
    // table it fills.
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
