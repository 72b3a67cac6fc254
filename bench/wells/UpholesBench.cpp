// The layers check of 100,000 upholes with 5 layers each on disk, against a bare scan of uphole_layers plus a
// bare prepared UPDATE per uphole in one transaction, in the same run.
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "support/BenchSupport.h"
#include "wells/UpholeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kUpholes = benchsupport::sized<int>(100000, 1000);
constexpr int kLayers = 5;

CSqliteDB* g_db = nullptr;
// Rowids 1 to kUpholes, pushed by buildDatabase. Both benchmarks walk this list, so the build has
// to run first.
std::vector<std::int64_t> g_rowids;

void buildDatabase(const QString& folder) {
    const QString file = QDir(folder).filePath(QStringLiteral("upholes.db"));
    QString message;
    // Open answers 0 on success and CheckSchema 1. Failure ends the program, so nothing is
    // measured on a missing database.
    if (g_db->Open(file, QString()) != 0 || schema::CheckSchema(*g_db, schema::MainSchema(), message) != 1) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
        std::exit(1);
    }
    for (const char* statement : schema::MainExtraStatements())
        g_db->Execute(QString::fromLatin1(statement));
    // One transaction around all inserts, six rows per uphole. Without it SQLite would commit each
    // row by itself.
    g_db->Execute(QStringLiteral("BEGIN"));
    Statement uphole(*g_db,
                     QStringLiteral("INSERT INTO upholes (xid,uphole,easting,northing) VALUES (?,?,?,?)"));
    Statement layer(*g_db, QStringLiteral("INSERT INTO uphole_layers (uphole_id,dh,dt,v) VALUES (?,?,?,?)"));
    for (int u = 1; u <= kUpholes; ++u) {
        uphole.bindAll({std::int64_t(u), QStringLiteral("U-%1").arg(u), std::int64_t(65000000 + u),
                        std::int64_t(24000000 + u)});
        uphole.exec();
        g_rowids.push_back(u);
    }
    // Layers in an order unlike the upholes', as they come from separate imports.
    for (int l = 0; l < kLayers; ++l)
        for (int u = kUpholes; u >= 1; --u) {
            // dt runs from 1 to 9 and dh is twice dt, so dh/dt is 2 in every row. Uphole 50 in
            // round 0 gets dt = 1 + 50 % 9 = 6, dh = 12 and, as a multiple of 50, v = 1998.
            const std::int64_t dt = 1 + (u + l) % 9;
            const std::int64_t dh = 2 * dt;
            layer.bindAll({std::int64_t(u), dh, dt, std::int64_t(u % 50 == 0 ? 1998 : 2000)});
            layer.exec();
        }
    // Has to end here: the bare benchmark issues its own BEGIN, which SQLite refuses inside an
    // open transaction.
    g_db->Execute(QStringLiteral("COMMIT"));
}

// Goes through the SQLite functions directly, without Statement, and keeps BEGIN and COMMIT inside
// the timed loop so that the cost of the commit counts.
void BM_BareScanAndUpdate(benchmark::State& state) {
    const db::SqliteApi* api = g_db->Api();
    const QString scanSql = QStringLiteral("SELECT uphole_id,dh,dt,v FROM uphole_layers");
    const QString updateSql = QStringLiteral("UPDATE upholes SET numoflayers=?, control=? WHERE rowid =?");
    for (auto _ : state) {
        g_db->Execute(QStringLiteral("BEGIN"));
        sqlite3_stmt* scan = nullptr;
        api->prepare16_v2(g_db->m_db, scanSql.utf16(), -1, &scan, nullptr);
        double sum = 0;
        while (api->step(scan) == db::SQLITE_ROW)
            for (int c = 0; c < 4; ++c)
                sum += api->column_double(scan, c);
        api->finalize(scan);
        sqlite3_stmt* update = nullptr;
        api->prepare16_v2(g_db->m_db, updateSql.utf16(), -1, &update, nullptr);
        static const char16_t ok[] = u"OK";
        for (const std::int64_t rowid : g_rowids) {
            api->bind_int64(update, 1, kLayers);
            // The length is in bytes: two UTF-16 units make 4. The null destructor tells SQLite
            // not to copy the text, so it must outlive the statement, which the static array does.
            api->bind_text16(update, 2, ok, 4, nullptr);
            api->bind_int64(update, 3, rowid);
            api->step(update);
            // A stepped statement must be reset before it can take the bindings of the next
            // uphole.
            api->reset(update);
        }
        api->finalize(update);
        g_db->Execute(QStringLiteral("COMMIT"));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kUpholes);
}

void BM_LayersCheck(benchmark::State& state) {
    for (auto _ : state) {
        const wells::LayersCheckResult checked = wells::CheckUpholeLayers(*g_db, g_rowids);
        if (!checked.ok) {
            state.SkipWithError("check failed");
            break;
        }
        benchmark::DoNotOptimize(checked.verdicts.data());
    }
    state.SetItemsProcessed(state.iterations() * kUpholes);
}

// The fixed count becomes part of the reported name as /iterations:3, and report looks the results
// up by that name, so change both together.
BENCHMARK(BM_BareScanAndUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayersCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const std::string check = "BM_LayersCheck/iterations:3", bare = "BM_BareScanAndUpdate/iterations:3";
    if (!results.hasRate(check) || !results.hasRate(bare)) return;
    // Both rates count upholes, so 0.50 means the check takes twice as long as the bare work:
    // 100,000 against 200,000 upholes/s.
    const double ratio = results.rate(check) / results.rate(bare);
    benchsupport::printFigure(
        "layers_check", ratio, {">=", 0.50},
        benchsupport::format("layers check %12.0f upholes/s vs bare scan + update %12.0f "
                             "upholes/s: ratio %.2f",
                             results.rate(check), results.rate(bare), ratio));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    // Declared before db and so destroyed after it: the folder is removed only once the database
    // object is gone.
    QTemporaryDir dir;
    CSqliteDB db;
    g_db = &db;
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()), benchsupport::cores());
    buildDatabase(dir.path());
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
