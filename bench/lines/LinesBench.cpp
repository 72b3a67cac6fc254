// Free-mode import of a CDP-coordinate file of 2,000 lines x 1,000 CDPs into an on-disk main database,
// measured against raw bound inserts on the same library in the same run: the foundation benchmark's
// 16-column rows, and the same 2,000,000 cdpcoords rows into the same table and index.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/UkooaImport.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(2000, 20);
const int kCdps = benchsupport::sized<int>(1000, 100);
const long long kRows = static_cast<long long>(kLines) * kCdps;
const int kFoundationRows = benchsupport::sized<int>(1'000'000, 10000);
constexpr int kFoundationColumns = 16;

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

void BM_FreeModeImport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CSqliteDB db;
        freshMainDatabase(db, path("import.db"));
        state.ResumeTiming();
        lines::UkooaImport import(db);
        import.setCountryId(QStringLiteral("1"));
        import.setClientId(QStringLiteral("1"));
        import.setProjectionId(QStringLiteral("1"));
        const platform::Status read = import.readFiles({g_file});
        if (!read || import.rowCount() != kLines) {
            state.SkipWithError("reading failed");
            break;
        }
        platform::NullProgress progress;
        const lines::WriteResult written = import.write(progress);
        if (!written.ok() || written.lines != kLines) {
            state.SkipWithError("writing failed");
            break;
        }
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The raw calls of the foundation benchmark: 16 columns, bound, one transaction, no index.
void BM_RawInsertFoundation(benchmark::State& state) {
    const QString kCode = QStringLiteral("G1");
    QString create = QStringLiteral("CREATE TABLE target (");
    QString insert = QStringLiteral("INSERT INTO target VALUES (");
    for (int c = 0; c < kFoundationColumns; ++c) {
        create += QStringLiteral("%1c%2 %3")
                      .arg(c ? QStringLiteral(", ") : QString())
                      .arg(c)
                      .arg((c == 5 || c == 9) ? QStringLiteral("TEXT") : QStringLiteral("INT"));
        insert += c ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    create += QLatin1Char(')');
    insert += QLatin1Char(')');
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path("foundation.db"));
        CSqliteDB db;
        db.Open(path("foundation.db"), QString());
        db.Execute(create);
        const db::SqliteApi* api = db.Api();
        state.ResumeTiming();
        db.Execute(QStringLiteral("BEGIN"));
        sqlite3_stmt* stmt = nullptr;
        api->prepare16_v2(db.m_db, insert.utf16(), -1, &stmt, nullptr);
        for (int r = 0; r < kFoundationRows; ++r) {
            for (int c = 0; c < kFoundationColumns; ++c) {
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
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFoundationRows);
}

// The same cdpcoords rows (values precomputed) into the same table and index through the raw calls.
void BM_RawInsertCdpcoords(benchmark::State& state) {
    std::vector<std::array<std::int64_t, 4>> rows;
    rows.reserve(std::size_t(kRows));
    for (int l = 0; l < kLines; ++l)
        for (int c = 0; c < kCdps; ++c)
            rows.push_back({l + 1, 101 + c, 45000000 + 17300 * l + 1250 * c, 12000000 + 9100 * l + 3 * c});
    const QString insert =
        QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)");
    for (auto _ : state) {
        state.PauseTiming();
        CSqliteDB db;
        freshMainDatabase(db, path("ceiling.db"));
        const db::SqliteApi* api = db.Api();
        state.ResumeTiming();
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
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RawInsertFoundation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawInsertCdpcoords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FreeModeImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// Prints the usual table, then the import's rate as a ratio of each ceiling.
void report(const benchsupport::Results& results) {
    const auto ratio = [&](const char* name, const std::string& measured, const std::string& baseline,
                           const char* what) {
        if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
        const double r = results.rate(measured) / results.rate(baseline);
        benchsupport::printFigure(
            name, r, {">=", 0.50},
            benchsupport::format("free-mode import %12.0f rows/s vs %s %12.0f rows/s: ratio "
                                 "%.2f",
                                 results.rate(measured), what, results.rate(baseline), r));
    };
    const std::string import = "BM_FreeModeImport/iterations:2";
    ratio("import_vs_foundation", import, "BM_RawInsertFoundation/iterations:2",
          "foundation bound-insert ceiling");
    ratio("import_vs_cdpcoords", import, "BM_RawInsertCdpcoords/iterations:2",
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
