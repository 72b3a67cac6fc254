// Reading a large query into a result set and inserting rows with bound statements, each measured
// against the raw SQLite calls on the same library, file and SQL in the same run.
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kRows = benchsupport::sized<int>(1'000'000, 10000);
constexpr int kColumns = 16;

QTemporaryDir* g_dir = nullptr;

QString dbPath() {
    return QDir(g_dir->path()).filePath(QStringLiteral("bench.db"));
}

// 16 columns shaped like an SPS point record: mostly integers, two texts.
QString createTable(const QString& name) {
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(name);
    for (int c = 0; c < kColumns; ++c)
        sql += QStringLiteral("%1c%2 %3")
                   .arg(c ? QStringLiteral(", ") : QString())
                   .arg(c)
                   .arg((c == 5 || c == 9) ? QStringLiteral("TEXT") : QStringLiteral("INT"));
    return sql + QLatin1Char(')');
}

QString insertSql(const QString& name) {
    QString sql = QStringLiteral("INSERT INTO %1 VALUES (").arg(name);
    for (int c = 0; c < kColumns; ++c)
        sql += c ? QStringLiteral(", ?") : QStringLiteral("?");
    return sql + QLatin1Char(')');
}

const QString kCode = QStringLiteral("G1");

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
    db.Execute(createTable(QStringLiteral("source")));
    Transaction tr(db);
    Statement st(db, insertSql(QStringLiteral("source")));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c == 5 || c == 9)
                st.bind(c + 1, kCode);
            else
                st.bind(c + 1, std::int64_t(r) * 100 + c * 7919);
        }
        st.exec();
    }
    tr.commit();
}

void BM_RawRead(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    const db::SqliteApi* api = db.Api();
    const QString sql = QStringLiteral("SELECT * FROM source");
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        long long chars = 0;
        const int n = api->column_count(stmt);
        while (api->step(stmt) == db::SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                const void* text = api->column_text16(stmt, c);
                chars += api->column_bytes16(stmt, c);
                benchmark::DoNotOptimize(text);
            }
        }
        api->finalize(stmt);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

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

void recreateTarget(CSqliteDB& db) {
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS target"));
    db.Execute(createTable(QStringLiteral("target")));
}

void BM_RawInsert(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    const db::SqliteApi* api = db.Api();
    const QString sql = insertSql(QStringLiteral("target"));
    for (auto _ : state) {
        state.PauseTiming();
        recreateTarget(db);
        state.ResumeTiming();
        db.Execute(QStringLiteral("BEGIN"));
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (c == 5 || c == 9)
                    api->bind_text16(stmt, c + 1, kCode.utf16(), int(kCode.size() * 2), db::SQLITE_TRANSIENT);
                else
                    api->bind_int64(stmt, c + 1, std::int64_t(r) * 100 + c * 7919);
            }
            api->step(stmt);
            api->reset(stmt);
        }
        api->finalize(stmt);
        db.Execute(QStringLiteral("COMMIT"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StatementInsert(benchmark::State& state) {
    CSqliteDB db;
    openDb(db);
    const QString sql = insertSql(QStringLiteral("target"));
    for (auto _ : state) {
        state.PauseTiming();
        recreateTarget(db);
        state.ResumeTiming();
        Transaction tr(db);
        Statement st(db, sql);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (c == 5 || c == 9)
                    st.bind(c + 1, kCode);
                else
                    st.bind(c + 1, std::int64_t(r) * 100 + c * 7919);
            }
            if (st.exec() != 0) state.SkipWithError("insert failed");
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordSetRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StatementInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

// Prints the usual table, then each measured path as a ratio of its raw baseline.
void report(const benchsupport::Results& results) {
    const auto ratio = [&](const char* name, const std::string& measured, const std::string& baseline,
                           const char* what, double target) {
        if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
        const double r = results.rate(measured) / results.rate(baseline);
        benchsupport::printFigure(name, r, {">=", target},
                                  benchsupport::format("%-20s %12.0f rows/s, raw %12.0f rows/s, ratio %.2f",
                                                       what, results.rate(measured), results.rate(baseline),
                                                       r));
    };
    ratio("read", "BM_RecordSetRead/iterations:3", "BM_RawRead/iterations:3", "result set reading", 0.5);
    ratio("insert", "BM_StatementInsert/iterations:2", "BM_RawInsert/iterations:2", "bound insert", 0.8);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s)\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()));
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
