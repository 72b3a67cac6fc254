// The envelope of a 3D acquisition project with 1,000,000 receivers on 1,000 lines in an on-disk 3D SPS
// file: reading the line ends and writing the polygon, measured against one plain prepared scan of the
// same receivers (step, column_int64) in the same run.
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "sps/Envelope3D.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kPoints = benchsupport::sized<int>(1000, 100);
// The cast comes before the product, so the multiplication is done in 64 bits: 1000 lines of 1000
// points give 1,000,000 receivers.
const long long kReceivers = static_cast<long long>(kLines) * kPoints;
// The inserted rows, the plain scan and the envelope call must share this id, or the two
// benchmarks would not work on the same receivers.
constexpr std::int64_t kProject = 7;

CSqliteDB* g_main = nullptr;
CSqliteDB* g_sps = nullptr;

// Opens the database and goes on only when CheckSchema answers 1. There is nothing to time without
// the tables, so a failure ends the process.
void open(CSqliteDB& db, const QString& file, std::span<const SchemaTable> set) {
    QString message;
    if (db.Open(file, QString()) != 0 || schema::CheckSchema(db, set, message) != 1) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(file), qPrintable(message));
        std::exit(1);
    }
}

void buildDatabases(const QString& dir) {
    open(*g_main, QDir(dir).filePath(QStringLiteral("main.db")), schema::MainSchema());
    open(*g_sps, QDir(dir).filePath(QStringLiteral("sps3D.db")), schema::SpsSchema());
    for (const char* statement : schema::Sps3DIndexStatements())
        g_sps->Execute(QString::fromLatin1(statement));
    // One transaction spans the whole fill; otherwise SQLite would commit each insert on its own.
    Transaction transaction(*g_sps);
    Statement insert(*g_sps, QStringLiteral("INSERT INTO receivers (aproject_id,id,line_name,point_number,"
                                            "point_code,easting,northing) VALUES (?,?,?,?,?,?,?)"));
    for (int l = 0; l < kLines; ++l)
        for (int p = 0; p < kPoints; ++p) {
            // Line l = 2 and point p = 3 give id 1, line name 100200, point number 10400, easting
            // 65007514 and northing 52040000. The l * 7 term starts each line at a slightly
            // different easting.
            insert.bindAll({kProject, std::int64_t(1 + l / 100), std::int64_t((1000 + l) * 100),
                            std::int64_t((101 + p) * 100), QStringLiteral("G1"),
                            std::int64_t(65000000 + p * 2500 + l * 7), std::int64_t(52000000 + l * 20000)});
            insert.exec();
        }
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill the SPS file\n");
        std::exit(1);
    }
}

// The baseline prepares and binds its query anew in each round, so that cost is timed too, and
// adds up the four columns without storing any row.
void BM_PlainReceiverScan(benchmark::State& state) {
    const db::SqliteApi* api = g_sps->Api();
    const QString sql =
        QStringLiteral("SELECT line_name,point_number,easting,northing FROM receivers WHERE aproject_id=?");
    for (auto _ : state) {
        Statement statement(*g_sps, sql);
        statement.bindAll({kProject});
        long long sum = 0;
        while (api->step(statement.handle()) == db::SQLITE_ROW)
            for (int c = 0; c < 4; ++c)
                sum += api->column_int64(statement.handle(), c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReceivers);
}

void BM_BuildEnvelope(benchmark::State& state) {
    for (auto _ : state) {
        const auto built = sps::BuildEnvelope(*g_main, *g_sps, kProject);
        // The polygon must have two vertices for each line and one more: 2001 for 1000 lines.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!built || built->vertices != 2 * kLines + 1) {
            state.SkipWithError("no envelope");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kReceivers);
}

// The iteration count becomes part of the benchmark's name, so changing it here means changing the
// names that report looks up.
BENCHMARK(BM_PlainReceiverScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildEnvelope)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then the build's time as a multiple of the plain scan's.
void report(const benchsupport::Results& results) {
    const std::string build = "BM_BuildEnvelope/iterations:5";
    const std::string scan = "BM_PlainReceiverScan/iterations:5";
    // A filtered run can leave either benchmark without a time; a zero scan time would make the
    // division meaningless.
    if (!results.hasTime(build) || !results.hasTime(scan) || results.time(scan) <= 0) return;
    const double ratio = results.time(build) / results.time(scan);
    // A build of 300 ms against a scan of 200 ms gives 1.50, within the limit of 2.00; lower is
    // better.
    benchsupport::printFigure(
        "envelope", ratio, {"<=", 2.00},
        benchsupport::format("envelope of %lld receivers on %d lines %.1f ms vs plain scan "
                             "%.1f ms: ratio %.2f",
                             kReceivers, kLines, results.time(build), results.time(scan), ratio));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    // Declared before the databases and so destroyed after them: the folder is removed only once
    // both database objects are gone.
    QTemporaryDir dir;
    CSqliteDB mainDb;
    CSqliteDB spsDb;
    g_main = &mainDb;
    g_sps = &spsDb;
    // Works through g_main and g_sps, so both must be set first.
    buildDatabases(dir.path());
    std::printf("SQLite library: %s (%s), %u cores, %lld receivers\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(mainDb.GetLibVersion()),
                benchsupport::cores(), kReceivers);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
