// Converting every receiver and source of a 3D acquisition project (1,000,000 points) from L2 to L2E in
// an on-disk 3D SPS file, with the project's projection set in the main database in the same unit,
// measured in pairs against a raw prepared UPDATE by rowid in one transaction that writes
// the same new values, computed beforehand, in the same run.
#include "acquisition/AlineWrite.h"
#include "db/Schema.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "geo/Convert.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

const long long kPerTable = benchsupport::sized<long long>(500000, 5000);
const long long kPoints = 2 * kPerTable;
constexpr std::int64_t kProject = 7;
constexpr int kFactor = 100;

CSqliteDB* g_sps = nullptr;
CSqliteDB* g_main = nullptr;
QString g_spsFile;

struct NewValues {
    std::int64_t rowid;
    std::int64_t easting;
    std::int64_t northing;
};
// Per table, the values the conversion writes, computed once from the stored points.
std::map<std::string, std::vector<NewValues>> g_converted;

void open(CSqliteDB& db, const QString& file, std::span<const SchemaTable> set) {
    QString message;
    if (db.Open(file, QString()) != 0 || schema::CheckSchema(db, set, message) != 1) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(file), qPrintable(message));
        std::exit(1);
    }
}

void buildDatabase(const QString& dir) {
    benchsupport::createMainDatabase(*g_main, QDir(dir).filePath(QStringLiteral("main.db")));
    Statement project(*g_main,
                      QStringLiteral("INSERT INTO aprojects3D (xid,project,projection_id) VALUES (?,?,?)"));
    project.bindAll({kProject, QStringLiteral("BENCH3D"), std::int64_t(1)});
    if (project.exec() != 0) {
        std::fprintf(stderr, "cannot insert the project: %s\n", qPrintable(g_main->m_errorText));
        std::exit(1);
    }
    g_spsFile = QDir(dir).filePath(QStringLiteral("sps3D.db"));
    open(*g_sps, g_spsFile, schema::SpsSchema());
    // Made by this main database, as an import makes it.
    if (const QString recorded = db::spsOwner::RecordWriter(*g_sps, db::spsOwner::OwnerOf(*g_main));
        !recorded.isEmpty()) {
        std::fprintf(stderr, "cannot record the SPS file's writer: %s\n", qPrintable(recorded));
        std::exit(1);
    }
    for (const char* statement : schema::Sps3DIndexStatements())
        g_sps->Execute(QString::fromLatin1(statement));
    CConvert convert;
    convert.SelectZones(geo::LZ_L2, geo::LZ_L2E);
    Transaction transaction(*g_sps);
    for (const char* table : {"receivers", "sources"}) {
        Statement insert(*g_sps, QStringLiteral("INSERT INTO %1 (aproject_id,id,line_name,point_number,"
                                                "point_code,easting,northing) VALUES (?,?,?,?,?,?,?)")
                                     .arg(QLatin1String(table)));
        std::vector<NewValues>& converted = g_converted[table];
        for (long long i = 0; i < kPerTable; ++i) {
            const std::int64_t easting = 60000000 + (i % 1000) * 2500;
            const std::int64_t northing = 240000000 + (i / 1000) * 2500;
            insert.bindAll({kProject, std::int64_t(1 + i / 50000), std::int64_t((1000 + i / 1000) * 100),
                            std::int64_t((101 + i % 1000) * 100), QStringLiteral("G1"), easting, northing});
            insert.exec();
            double x = double(easting) / kFactor;
            double y = double(northing) / kFactor;
            convert.ConvertPoint(x, y);
            converted.push_back(
                {g_sps->LastInsertRowid(), std::llround(x * kFactor), std::llround(y * kFactor)});
        }
    }
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill the SPS file\n");
        std::exit(1);
    }
}

// The raw update: the new values, computed beforehand, by a prepared UPDATE by rowid in one transaction.
double rawUpdateOnce(benchmark::State& state) {
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(*g_sps);
    for (const auto& [table, values] : g_converted) {
        Statement update(*g_sps, QStringLiteral("UPDATE %1 SET easting=?, northing=? WHERE rowid=?")
                                     .arg(QString::fromStdString(table)));
        for (const NewValues& v : values) {
            update.bindAll({v.easting, v.northing, v.rowid});
            update.exec();
        }
    }
    if (transaction.commit() != 0) state.SkipWithError("commit failed");
    return benchsupport::millisecondsSince(timer);
}

// The conversion as the command runs it, on the points as the last run left them.
double convertOnce(benchmark::State& state) {
    CConvert convert;
    convert.SelectZones(geo::LZ_L2, geo::LZ_L2E);
    platform::NullProgress progress;
    QElapsedTimer timer;
    timer.start();
    const auto converted =
        acquisition::ConvertStoredPoints(*g_main, g_spsFile, acquisition::PointOwner::Project, kProject,
                                         convert, kFactor, QStringLiteral("2"), progress);
    const double ms = benchsupport::millisecondsSince(timer);
    if (!converted || converted->converted != kPoints) state.SkipWithError("conversion failed");
    return ms;
}

// The conversion timed in pairs with the raw update.
void BM_ConvertProject(benchmark::State& state) {
    benchsupport::measureInPairs(
        state, [&state] { return rawUpdateOnce(state); }, [&state] { return convertOnce(state); });
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_ConvertProject)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Prints the usual table, then the conversion's speed as a share of the raw update's: the median of the
// pairs' ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_ConvertProject/iterations:7/manual_time");
    if (!pairs.has) return;
    benchsupport::printFigure(
        "convert", pairs.floorPerMeasured, {">=", 0.60},
        benchsupport::format("L2 to L2E of %lld points %.1f ms vs raw update by rowid %.1f ms (medians "
                             "of %d pairs): speed ratio %.2f",
                             kPoints, pairs.measuredMs, pairs.floorMs, pairs.pairs, pairs.floorPerMeasured));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    CSqliteDB mainDb;
    CSqliteDB spsDb;
    g_main = &mainDb;
    g_sps = &spsDb;
    buildDatabase(dir.path());
    std::printf("SQLite library: %s (%s), %u cores, %lld points\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(spsDb.GetLibVersion()),
                benchsupport::cores(), kPoints);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
