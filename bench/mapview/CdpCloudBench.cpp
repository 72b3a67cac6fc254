// The CDP cloud of the shown acquired 2D lines (relations read from the on-disk SPS file, midpoints from the
// shown points), timed in pairs with a floor, turn about, the medians kept: the same relation rows read bare,
// plus the same number of midpoints appended from arrays already matched.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/CdpCloud.h"
#include "mapview/ViewState.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(10, 2);
const int kShots = benchsupport::sized<int>(2000, 50);
const int kChannels = benchsupport::sized<int>(240, 24);
const int kReceivers = kShots + kChannels;
const std::int64_t kMidpoints = std::int64_t(kLines) * kShots * kChannels;

QTemporaryDir* g_dir = nullptr;

void open(CSqliteDB& db) {
    if (db.Open(QDir(g_dir->path()).filePath(QStringLiteral("sps2D.db")), QString()) != 0) {
        std::fprintf(stderr, "cannot open the SPS file: %s\n", qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// Ten lines of 2000 shots, each recorded by the 240 receivers from its own point on.
void prepareData() {
    CSqliteDB sps;
    open(sps);
    QString message;
    if (schema::CheckSchema(sps, schema::SpsSchema(), message) != 1) {
        std::fprintf(stderr, "cannot lay out the database: %s\n", qPrintable(message));
        std::exit(1);
    }
    sps.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS relations_id ON relations ( id )"));
    Transaction tr(sps);
    Statement relation(sps, QStringLiteral("INSERT INTO relations (aproject_id, id, field_record_number, "
                                           "source_line_name, source_point_number, source_point_index, "
                                           "receiver_line_name, from_receiver, to_receiver, receiver_index, "
                                           "rpoints) VALUES (0, ?, ?, 100, ?, 1, 100, ?, ?, 1, ?)"));
    for (int l = 1; l <= kLines; ++l)
        for (int shot = 1; shot <= kShots; ++shot)
            relation
                .bindAll({std::int64_t(l), std::int64_t(shot), std::int64_t(shot) * 100,
                          std::int64_t(shot) * 100, std::int64_t(shot + kChannels - 1) * 100,
                          std::int64_t(kChannels)})
                .exec();
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

// The shown lines and their points, as the 2D SPS loader leaves them.
void showLines(mapview::ViewState& s) {
    for (int l = 1; l <= kLines; ++l) {
        mapview::MapSpsLine2D line;
        line.line_id = l;
        s.vAL.push_back(line);
        for (int p = 1; p <= kReceivers; ++p) {
            mapview::MapSpsPoint r;
            r.line_index = l - 1;
            r.pointNumber = p * 100;
            r.pointIndex = 1;
            r.easting = 50000000 + p * 2500;
            r.northing = 500000000 + l * 100000;
            s.vR2D.push_back(r);
        }
        for (int p = 1; p <= kShots; ++p) {
            mapview::MapSpsPoint src = s.vR2D[s.vR2D.size() - kReceivers + std::size_t(p) - 1];
            src.northing += 500;
            s.vS2D.push_back(src);
        }
    }
}

// The shown lines and their points, and the SPS file they come from, for the cloud and its floor alike.
struct Scene {
    CSqliteDB sps;
    mapview::ViewState view;
    Scene() {
        open(sps);
        showLines(view);
    }
};

// The cloud as the map builds it: each line's relations read from the SPS file, then its midpoints.
double cloudOnce(benchmark::State& state, Scene& scene) {
    mapview::ViewState& view = scene.view;
    platform::NullProgress progress;
    QElapsedTimer timer;
    timer.start();
    view.vector_cloud.clear();
    const mapview::CdpCloud cloud(view);
    for (int i = 0; i < kLines; ++i) {
        QString error;
        if (!mapview::CdpCloud::LoadLineRelations(view, &scene.sps, view.vAL[std::size_t(i)].line_id,
                                                  progress, error))
            state.SkipWithError("relations failed");
        cloud.AddMidpoints(view, i, progress);
        view.m_relations2D.clear();
    }
    const double ms = benchsupport::millisecondsSince(timer);
    if (std::int64_t(view.vector_cloud.size()) != kMidpoints) state.SkipWithError("wrong cloud");
    benchmark::DoNotOptimize(view.vector_cloud.data());
    return ms;
}

// The floor: the same relation rows read bare, and as many midpoints appended from sources and receivers
// already matched (the receiver of channel c of shot k is receiver k + c).
double floorOnce(benchmark::State& state, Scene& scene) {
    const db::SqliteApi* api = scene.sps.Api();
    const mapview::ViewState& view = scene.view;
    const QString sql = QString::fromLatin1(mapview::CdpCloud::kRelationsSql);
    mapview::DisplayList<mapview::MapCloudPoint> cloud;
    QElapsedTimer timer;
    timer.start();
    std::int64_t sum = 0;
    sqlite3_stmt* stmt = nullptr;
    api->prepare16_v2(scene.sps.m_db, sql.utf16(), -1, &stmt, nullptr);
    for (int l = 1; l <= kLines; ++l) {
        api->bind_int64(stmt, 1, l);
        while (api->step(stmt) == db::SQLITE_ROW)
            for (int c = 0; c < 9; ++c)
                sum += api->column_int(stmt, c);
        api->reset(stmt);
        const std::size_t r0 = std::size_t(l - 1) * kReceivers;
        const std::size_t s0 = std::size_t(l - 1) * kShots;
        for (int k = 0; k < kShots; ++k) {
            const mapview::MapSpsPoint& src = view.vS2D[s0 + std::size_t(k)];
            for (int c = 0; c < kChannels; ++c) {
                const mapview::MapSpsPoint& t = view.vR2D[r0 + std::size_t(k + c)];
                cloud.push_back(mapview::MapCloudPoint{src.project_index, l - 1, 1,
                                                       int((std::int64_t(src.easting) + t.easting) / 2),
                                                       int((std::int64_t(src.northing) + t.northing) / 2)});
            }
        }
    }
    api->finalize(stmt);
    const double ms = benchsupport::millisecondsSince(timer);
    if (std::int64_t(cloud.size()) != kMidpoints) state.SkipWithError("wrong floor");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(cloud.data());
    return ms;
}

// The cloud timed in pairs with its floor.
void BM_CdpCloud(benchmark::State& state) {
    Scene scene;
    benchsupport::measureInPairs(
        state, [&] { return floorOnce(state, scene); }, [&] { return cloudOnce(state, scene); });
    state.SetItemsProcessed(state.iterations() * kMidpoints);
}

BENCHMARK(BM_CdpCloud)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// Prints the usual table, then the cloud's rate as a ratio of the floor's rate (the median of the pairs').
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_CdpCloud/iterations:9/manual_time");
    if (!pairs.has) return;
    const double seconds = 1000.0;
    benchsupport::printFigure(
        "cloud", pairs.floorPerMeasured, {">=", 0.50},
        benchsupport::format("CDP cloud %12.0f midpoints/s, floor %12.0f midpoints/s (medians of %d pairs), "
                             "ratio %.2f",
                             double(kMidpoints) * seconds / pairs.measuredMs,
                             double(kMidpoints) * seconds / pairs.floorMs, pairs.pairs,
                             pairs.floorPerMeasured),
        benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d acquired lines x %d shots x %d live channels\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(CSqliteDB().GetLibVersion()), kLines,
                kShots, kChannels);
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
