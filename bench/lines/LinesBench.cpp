// Free-mode import of a CDP-coordinate file of 2,000 lines x 1,000 CDPs into an on-disk main database,
// timed in pairs with raw bound inserts on the same library in the same run: the foundation benchmark's
// 16-column rows, and the same 2,000,000 cdpcoords rows into the same table and index.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/UkooaImport.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/FoundationRows.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kLines = benchsupport::sized<int>(2000, 20);
const int kCdps = benchsupport::sized<int>(1000, 100);
const long long kRows = static_cast<long long>(kLines) * kCdps;
const int kFoundationRows = benchsupport::sized<int>(1'000'000, 10000);

QTemporaryDir* g_dir = nullptr;
QString g_file;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// Lines of EOV-like coordinates, 12.5 m per CDP, each on its own bearing.
void writeFile() {
    g_file = path("lines.uko");
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_file));
        std::exit(1);
    }
    QByteArray chunk;
    char row[96];
    for (int l = 0; l < kLines; ++l) {
        const double e0 = 450000.0 + 173.0 * l, n0 = 120000.0 + 91.0 * l, a = 0.001 * l;
        for (int c = 0; c < kCdps; ++c) {
            const int n = std::snprintf(row, sizeof row, "BL-%04d %d %.2f %.2f\r\n", l, 101 + c,
                                        e0 + 12.5 * c * std::cos(a), n0 + 12.5 * c * std::sin(a));
            chunk.append(row, n);
        }
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// A fresh main database with the built-in layout and one country, client and projection.
void freshMainDatabase(CSqliteDB& db, const QString& file) {
    benchsupport::createMainDatabase(db, file);
    db.Execute(QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"));
    db.Execute(QStringLiteral("INSERT INTO clients (xid,client) VALUES (1,'MOL')"));
    db.Execute(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"));
}

// The free-mode import into a fresh main database, the database made untimed; returns milliseconds.
double importOnce(benchmark::State& state) {
    CSqliteDB db;
    freshMainDatabase(db, path("import.db"));
    QElapsedTimer timer;
    timer.start();
    lines::UkooaImport import(db);
    import.setCountryId(QStringLiteral("1"));
    import.setClientId(QStringLiteral("1"));
    import.setProjectionId(QStringLiteral("1"));
    const platform::Status read = import.readFiles({g_file});
    if (!read || import.rowCount() != kLines) {
        state.SkipWithError("reading failed");
        return benchsupport::millisecondsSince(timer);
    }
    platform::NullProgress progress;
    const lines::WriteResult written = import.write(progress);
    const double ms = benchsupport::millisecondsSince(timer);
    if (!written.ok() || written.lines != kLines) state.SkipWithError("writing failed");
    return ms;
}

// The raw calls of the foundation benchmark: 16 columns, bound, one transaction, no index.
double foundationOnce() {
    QFile::remove(path("foundation.db"));
    CSqliteDB db;
    db.Open(path("foundation.db"), QString());
    db.Execute(benchsupport::foundationCreateSql(QStringLiteral("target")));
    QElapsedTimer timer;
    timer.start();
    benchsupport::foundationRawInsert(db, QStringLiteral("target"), kFoundationRows);
    return benchsupport::millisecondsSince(timer);
}

// The same cdpcoords rows (values precomputed) into the same table and index through the raw calls.
double cdpcoordsOnce(const std::vector<std::array<std::int64_t, 4>>& rows) {
    const QString insert =
        QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)");
    CSqliteDB db;
    freshMainDatabase(db, path("ceiling.db"));
    const db::SqliteApi* api = db.Api();
    QElapsedTimer timer;
    timer.start();
    db.Execute(QStringLiteral("BEGIN"));
    sqlite3_stmt* stmt = nullptr;
    api->prepare16_v2(db.m_db, insert.utf16(), -1, &stmt, nullptr);
    for (const auto& r : rows) {
        for (int k = 0; k < 4; ++k)
            api->bind_int64(stmt, k + 1, r[std::size_t(k)]);
        api->step(stmt);
        api->reset(stmt);
    }
    api->finalize(stmt);
    db.Execute(QStringLiteral("COMMIT"));
    return benchsupport::millisecondsSince(timer);
}

// The import timed in pairs with each ceiling.
void BM_ImportVsFoundation(benchmark::State& state) {
    benchsupport::measureInPairs(state, foundationOnce, [&state] { return importOnce(state); });
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportVsCdpcoords(benchmark::State& state) {
    std::vector<std::array<std::int64_t, 4>> rows;
    rows.reserve(std::size_t(kRows));
    for (int l = 0; l < kLines; ++l)
        for (int c = 0; c < kCdps; ++c)
            rows.push_back({l + 1, 101 + c, 45000000 + 17300 * l + 1250 * c, 12000000 + 9100 * l + 3 * c});
    benchsupport::measureInPairs(
        state, [&rows] { return cdpcoordsOnce(rows); }, [&state] { return importOnce(state); });
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ImportVsFoundation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ImportVsCdpcoords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Prints the usual table, then the import's rate as a ratio of each ceiling's: the median of the pairs'
// ratios of times, scaled by the rows each wrote (the foundation ceiling writes its own number of rows).
void report(const benchsupport::Results& results) {
    const auto ratio = [&](const char* name, const std::string& run, long long floorRows, const char* what) {
        const benchsupport::PairFigures pairs = benchsupport::pairFigures(results, run);
        if (!pairs.has) return;
        const double importRate = double(kRows) * 1000.0 / pairs.measuredMs;
        const double floorRate = double(floorRows) * 1000.0 / pairs.floorMs;
        const double r = pairs.floorPerMeasured * double(kRows) / double(floorRows);
        benchsupport::printFigure(
            name, r, {">=", 0.50},
            benchsupport::format("free-mode import %12.0f rows/s vs %s %12.0f rows/s (medians of %d pairs): "
                                 "ratio %.2f",
                                 importRate, what, floorRate, pairs.pairs, r));
    };
    ratio("import_vs_foundation", "BM_ImportVsFoundation/iterations:3/manual_time", kFoundationRows,
          "foundation bound-insert ceiling");
    ratio("import_vs_cdpcoords", "BM_ImportVsCdpcoords/iterations:3/manual_time", kRows,
          "cdpcoords bound-insert ceiling");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(CSqliteDB().GetLibVersion()), benchsupport::cores());
    writeFile();
    std::printf("CDP-coordinate file: %d lines x %d CDPs, %lld bytes\n", kLines, kCdps,
                static_cast<long long>(QFileInfo(g_file).size()));
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
