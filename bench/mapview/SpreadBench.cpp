// The spread display of one acquired 2D line (its records and live receivers read from the relation
// rows), timed in pairs with a bare scan that steps the same relation and source rows in the same run.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/Profiles.h"
#include "mapview/ViewState.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// One spread load as the map's profile command runs it, into a view state of its own: each is a first
// spread after the program starts, whose lists take memory fresh from the system (the view keeps the
// receiver list's memory from one spread to the next).
double spreadOnce(benchmark::State& state, CSqliteDB& sps) {
    mapview::ViewState view;
    QElapsedTimer timer;
    timer.start();
    const mapview::ProfileResult r = mapview::Profiles::LoadSpread(view, &sps, kLine);
    const double ms = benchsupport::millisecondsSince(timer);
    if (r.outcome != mapview::ProfileResult::Outcome::Shown ||
        std::int64_t(view.m_spreadReceivers.size()) != kReceivers ||
        view.m_spreadSources.size() != std::size_t(kShots))
        state.SkipWithError("spread failed");
    benchmark::DoNotOptimize(view.m_spreadReceivers.data());
    return ms;
}

// The floor: the same two queries stepped through the C API, their columns summed.
double bareScanOnce(benchmark::State& state, CSqliteDB& sps) {
    const db::SqliteApi* api = sps.Api();
    const QString relations = QString::fromLatin1(mapview::Profiles::kRelationsSql);
    const QString sources = QString::fromLatin1(mapview::Profiles::kSourceCodesSql);
    QElapsedTimer timer;
    timer.start();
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
    const double ms = benchsupport::millisecondsSince(timer);
    if (rows != kRelationRows) state.SkipWithError("bare scan failed");
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The spread load timed in pairs with the bare scan, both on one connection.
void BM_SpreadDisplay(benchmark::State& state) {
    CSqliteDB sps;
    open(sps);
    benchsupport::measureInPairs(
        state, [&] { return bareScanOnce(state, sps); }, [&] { return spreadOnce(state, sps); });
    state.SetItemsProcessed(state.iterations() * kRelationRows);
}

BENCHMARK(BM_SpreadDisplay)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();

// Prints the usual table, then the display's rate as a ratio of the bare scan's rate: the median of the
// pairs' ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_SpreadDisplay/iterations:21/manual_time");
    if (!pairs.has) return;
    const auto perSecond = [](double ms) { return double(kRelationRows) * 1000.0 / ms; };
    benchsupport::printFigure(
        "spread_display", pairs.floorPerMeasured, {">=", 0.50},
        benchsupport::format("spread display %12.0f relation rows/s, bare scan %12.0f rows/s (medians of "
                             "%d pairs), ratio %.2f",
                             perSecond(pairs.measuredMs), perSecond(pairs.floorMs), pairs.pairs,
                             pairs.floorPerMeasured),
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
