// The spread display of one acquired 2D line (its records and live receivers read from the relation
// rows), measured against a bare scan that steps the same relation and source rows in the same run.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/Profiles.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::int64_t kLine = 70000;
const int kShots = benchsupport::sized<int>(5000, 50);
constexpr int kRowsPerShot = 4;
constexpr int kReceiversPerRow = 60;
const std::int64_t kRelationRows = std::int64_t(kShots) * kRowsPerShot;
const std::int64_t kReceivers = kRelationRows * kReceiversPerRow;

QTemporaryDir* g_dir = nullptr;

QString path() {
    return QDir(g_dir->path()).filePath(QStringLiteral("sps2D.db"));
}

void open(CSqliteDB& db) {
    if (db.Open(path(), QString()) != 0) {
        std::fprintf(stderr, "cannot open the SPS file: %s\n", qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// One line of 5000 shots; each shot is recorded on four receiver lines of 60 live points, and another
// line's rows lie beside it in the same file.
void prepareData() {
    CSqliteDB sps;
    open(sps);
    QString message;
    if (schema::CheckSchema(sps, schema::SpsSchema(), message) != 1) {
        std::fprintf(stderr, "cannot lay out the database: %s\n", qPrintable(message));
        std::exit(1);
    }
    sps.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sources_id ON sources ( id )"));
    sps.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS relations_id ON relations ( id )"));
    Transaction tr(sps);
    Statement source(sps, QStringLiteral("INSERT INTO sources (aproject_id, id, line_name, point_number, "
                                         "point_index, point_code, easting, northing, elevation) VALUES "
                                         "(0, ?, 100, ?, 1, 'E1', 0, 0, 1000)"));
    Statement relation(sps,
                       QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, "
                                      "source_point_number, source_point_index, from_channel, to_channel, "
                                      "receiver_line_name, from_receiver, to_receiver) VALUES "
                                      "(0, ?, ?, ?, 1, ?, ?, ?, ?, ?)"));
    for (const std::int64_t line : {kLine, kLine + 1}) {
        for (int shot = 0; shot < kShots; ++shot) {
            const std::int64_t sp = 10000 + std::int64_t(shot) * 100;
            source.bindAll({line, sp}).exec();
            for (int row = 0; row < kRowsPerShot; ++row) {
                const std::int64_t first = sp - 3000 + std::int64_t(row) * 1500;
                const std::int64_t channel = std::int64_t(row) * kReceiversPerRow + 1;
                relation
                    .bindAll({line, std::int64_t(shot + 1), sp, channel, channel + kReceiversPerRow - 1,
                              std::int64_t(100 + row), first, first + (kReceiversPerRow - 1) * 100})
                    .exec();
            }
        }
    }
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

void BM_SpreadDisplay(benchmark::State& state) {
    CSqliteDB sps;
    open(sps);
    mapview::ViewState view;
    for (auto _ : state) {
        const mapview::ProfileResult r = mapview::Profiles::LoadSpread(view, &sps, kLine);
        if (r.outcome != mapview::ProfileResult::Outcome::Shown ||
            std::int64_t(view.m_spreadReceivers.size()) != kReceivers ||
            view.m_spreadSources.size() != std::size_t(kShots))
            state.SkipWithError("spread failed");
        benchmark::DoNotOptimize(view.m_spreadReceivers.data());
    }
    state.SetItemsProcessed(state.iterations() * kRelationRows);
}

void BM_BareRelationScan(benchmark::State& state) {
    CSqliteDB sps;
    open(sps);
    const db::SqliteApi* api = sps.Api();
    const QString relations = QString::fromLatin1(mapview::Profiles::kRelationsSql);
    const QString sources = QString::fromLatin1(mapview::Profiles::kSourceCodesSql);
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::int64_t rows = 0;
        for (const QString* sql : {&sources, &relations}) {
            sqlite3_stmt* stmt = nullptr;
            api->prepare16_v2(sps.m_db, sql->utf16(), -1, &stmt, nullptr);
            api->bind_int64(stmt, 1, kLine);
            while (api->step(stmt) == db::SQLITE_ROW) {
                if (sql == &relations) {
                    for (int c = 0; c < 7; ++c)
                        sum += api->column_int(stmt, c);
                    ++rows;
                } else {
                    sum += api->column_int(stmt, 0) + api->column_int(stmt, 1) + api->column_int(stmt, 2);
                }
            }
            api->finalize(stmt);
        }
        if (rows != kRelationRows) state.SkipWithError("bare scan failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRelationRows);
}

BENCHMARK(BM_BareRelationScan)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SpreadDisplay)->Unit(benchmark::kMillisecond)->Iterations(10);

// Prints the usual table, then the display's rate as a ratio of the bare scan's rate.
void report(const benchsupport::Results& results) {
    const std::string measured = "BM_SpreadDisplay/iterations:10";
    const std::string baseline = "BM_BareRelationScan/iterations:10";
    if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
    const double ratio = results.rate(measured) / results.rate(baseline);
    benchsupport::printFigure(
        "spread_display", ratio, {">=", 0.50},
        benchsupport::format("spread display %12.0f relation rows/s, bare scan %12.0f rows/s, "
                             "ratio %.2f",
                             results.rate(measured), results.rate(baseline), ratio),
        benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); one line of %d shots x %d relation rows x %d receivers\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(CSqliteDB().GetLibVersion()), kShots,
                kRowsPerShot, kReceiversPerRow);
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
