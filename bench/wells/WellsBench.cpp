// The nearest-line search over 2,000 lines x 1,000 CDPs of one projection on disk, against one bare scan
// of those cdpcoords rows in the same run; and the closeness check of 100,000 wells against sorting them
// by easting alone.
#include "app/Numbers.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "wells/NearestLines.h"
#include "wells/WellChecks.h"
#include "wells/WellsListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(2000, 20);
const int kCdps = benchsupport::sized<int>(1000, 100);
const long long kRows = static_cast<long long>(kLines) * kCdps;
const int kWells = benchsupport::sized<int>(100000, 1000);

QTemporaryDir* g_dir = nullptr;
CSqliteDB* g_db = nullptr;
std::vector<wells::ListedWell> g_wells;

// Every line gets projection_id 1, the projection BM_NearestLine asks for, so the bare scan
// without a WHERE reads the rows of that same projection.
void buildDatabase() {
    const QString file = QDir(g_dir->path()).filePath(QStringLiteral("nearest.db"));
    QString message;
    if (g_db->Open(file, QString()) != 0 || schema::CheckSchema(*g_db, schema::MainSchema(), message) != 1) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
        std::exit(1);
    }
    for (const char* statement : schema::MainExtraStatements())
        g_db->Execute(QString::fromLatin1(statement));
    g_db->Execute(QStringLiteral("BEGIN"));
    Statement line(*g_db, QStringLiteral("INSERT INTO lines (xid,line,projection_id) VALUES (?,?,1)"));
    Statement cdp(
        *g_db, QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)"));
    for (int l = 1; l <= kLines; ++l) {
        line.bindAll({std::int64_t(l), QStringLiteral("L-%1").arg(l)});
        line.exec();
        const double e0 = 45000000.0 + 17300.0 * l, n0 = 12000000.0 + 9100.0 * l, a = 0.001 * l;
        for (int c = 0; c < kCdps; ++c) {
            cdp.bindAll({std::int64_t(l), std::int64_t(101 + c), std::int64_t(e0 + 1250.0 * c * std::cos(a)),
                         std::int64_t(n0 + 1250.0 * c * std::sin(a))});
            cdp.exec();
        }
    }
    g_db->Execute(QStringLiteral("COMMIT"));
}

void BM_NearestLine(benchmark::State& state) {
    for (auto _ : state) {
        platform::NullProgress progress;
        const wells::NearestLineSearch found =
            wells::FindNearestLine(*g_db, QStringLiteral("1"), {60000000, 25000000}, progress);
        // A search that ran but found no line counts as a failure too. After SkipWithError the
        // loop has to be left by hand, hence the break.
        if (!found.ok || !found.nearest.found) {
            state.SkipWithError("search failed");
            break;
        }
        benchmark::DoNotOptimize(
            wells::FormatNearestLineReport(QStringLiteral("W"), {60000000, 25000000}, found.nearest, 100));
    }
    // Items are the stored CDP rows, not searches, so the rate compares directly with
    // BM_BareCdpScan.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareCdpScan(benchmark::State& state) {
    const db::SqliteApi* api = g_db->Api();
    const QString sql = QStringLiteral("SELECT line_id, cdpnumber, easting, northing FROM cdpcoords");
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(g_db->m_db, sql.utf16(), -1, &stmt, nullptr);
        // Coordinates in the tens of millions would overflow a 32-bit sum after a few dozen rows.
        long long sum = 0;
        while (api->step(stmt) == db::SQLITE_ROW)
            for (int c = 0; c < 4; ++c)
                sum += api->column_int(stmt, c);
        api->finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Built from the index alone, without a random generator, so every run sorts the same wells.
void makeWells() {
    g_wells.reserve(kWells);
    for (int i = 0; i < kWells; ++i) {
        // Pseudo-random places, a few of them within a metre of another.
        const double e = 400000.0 + double((i * 7919LL) % 300000) + (i % 97 == 0 ? 0.4 : 0.0);
        // The LL suffix keeps the product in 64 bits: 99,999 * 104,729 is over ten billion. Well i
        // = 97 lands at northing 100,000 + 10,158,713 % 200,000 = 258,713 and easting 568,143.4,
        // the 0.4 coming from 97 being a multiple of 97.
        const double n = 100000.0 + double((i * 104729LL) % 200000);
        g_wells.push_back({QString::number(i + 1), QStringLiteral("W-%1").arg(i), QStringLiteral("Hungary"),
                           QStringLiteral("EOV"), QString::asprintf("%.1f", e),
                           QString::asprintf("%.1f", n)});
    }
}

// The list's sort by easting: keys read from the cells, rows ordered by them.
std::vector<wells::ListedWell> sortedByEasting() {
    // Each easting is parsed from its text once; doing it in the comparison would repeat it for
    // every pair compared.
    std::vector<double> keys(g_wells.size());
    for (std::size_t i = 0; i < g_wells.size(); ++i)
        keys[i] = app::LeadingNumber(g_wells[i].easting);
    // Only indices are sorted, so the rows with their six strings are copied once, at the end.
    std::vector<int> order(g_wells.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so wells of equal easting stay in the order of g_wells.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    // A copy is returned because g_wells has to stay as it is: each iteration must sort the same
    // input.
    std::vector<wells::ListedWell> rows;
    rows.reserve(order.size());
    for (const int i : order)
        rows.push_back(g_wells[std::size_t(i)]);
    return rows;
}

void BM_SortByEasting(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedByEasting());
    state.SetItemsProcessed(state.iterations() * kWells);
}

void BM_ClosenessCheck(benchmark::State& state) {
    for (auto _ : state) {
        // The sort is timed here as well, since ClosePairs is given rows ordered by easting; the
        // ratio in report then shows what the pairs and the report text add to it.
        const std::vector<wells::ListedWell> rows = sortedByEasting();
        const auto pairs = wells::ClosePairs(rows);
        benchmark::DoNotOptimize(wells::FormatCheckReport(rows, pairs, false));
    }
    state.SetItemsProcessed(state.iterations() * kWells);
}

BENCHMARK(BM_BareCdpScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NearestLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByEasting)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClosenessCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const std::string search = "BM_NearestLine/iterations:3", scan = "BM_BareCdpScan/iterations:3";
    if (results.hasRate(search) && results.hasRate(scan)) {
        const double ratio = results.rate(search) / results.rate(scan);
        benchsupport::printFigure(
            "nearest_line", ratio, {">=", 0.50},
            benchsupport::format("nearest-line search %12.0f rows/s vs bare cdpcoords scan "
                                 "%12.0f rows/s: ratio %.2f",
                                 results.rate(search), results.rate(scan), ratio));
    }
    const std::string check = "BM_ClosenessCheck/iterations:5", sort = "BM_SortByEasting/iterations:5";
    if (results.hasRate(check) && results.hasRate(sort)) {
        // Turned round against the ratio above: both rates cover the same number of wells, so sort
        // over check is check time over sort time. 500,000 against 400,000 wells/s gives 1.25,
        // under the limit of 2.00.
        const double ratio = results.rate(sort) / results.rate(check);
        benchsupport::printFigure(
            "closeness_check", ratio, {"<=", 2.00},
            benchsupport::format("closeness check of %d wells takes %.2f times the sort by "
                                 "easting",
                                 kWells, ratio));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    // dir outlives db, being declared first, so the folder goes only after the database object.
    // Both pointers must be set before buildDatabase uses them.
    QTemporaryDir dir;
    g_dir = &dir;
    CSqliteDB db;
    g_db = &db;
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()), benchsupport::cores());
    buildDatabase();
    makeWells();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
