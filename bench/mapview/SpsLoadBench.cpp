// Loading acquired 2D lines and swathes of 3D projects into the map's display lists, timed in pairs with bare
// scans that step the same per-line and per-swath SELECTs on the same on-disk SPS files in the same run.
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoader.h"
#include "mapview/SpsConnections.h"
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

// Each size comes as a pair, the large run first and the small one second. The row counts checked
// after the loads and scans are computed from these constants, so they follow whichever size is
// chosen.
const int kLines = benchsupport::sized<int>(1000, 10);
const int kReceiversPerLine = benchsupport::sized<int>(1000, 100);
const int kSourcesPerLine = benchsupport::sized<int>(250, 25);
// At the large size this is 1000 * (1000 + 250) = 1,250,000 points. No 2D point is written with
// code KL, so every stored row must come back from both the load and the bare scan.
const std::int64_t kPoints2D = std::int64_t(kLines) * (kReceiversPerLine + kSourcesPerLine);
const int kSwathes = benchsupport::sized<int>(10, 2);
const int kReceiversPerSwath = benchsupport::sized<int>(100000, 1000);
const std::int64_t kRows3D = std::int64_t(kSwathes) * kReceiversPerSwath;
// Every seventh receiver is killed ("KL") and never loaded.
const std::int64_t kPoints3D = std::int64_t(kSwathes) * (kReceiversPerSwath - (kReceiversPerSwath + 6) / 7);

// The loader's statements, as the bare scans run them.
const QString kReceivers2D =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM receivers WHERE id = ? AND point_code IS NOT 'KL' ORDER BY rowid");
// Unlike the receivers, sources are ordered by point number. prepareData writes them in falling
// order, so this query has to sort each line's rows instead of returning them as stored.
const QString kSources2D =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM sources WHERE id = ? AND point_code IS NOT 'KL' ORDER BY point_number,rowid");
// Swathes are stored under the same id column as lines, so the 2D receiver query serves here with
// the swath number bound to its one parameter.
const QString kReceivers3D = kReceivers2D;

// Borrowed from main, which owns the directory. It must be set before anything calls path(), and
// it stays valid until main returns.
QTemporaryDir* g_dir = nullptr;

// Resolves a bare file name inside the temporary directory, so prepareData and Connections reach
// the same files by name alone.
QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// Open reports success as 0. Any other result ends the process, since neither the filling nor the
// timing can go on without its database.
void open(CSqliteDB& db, const char* name) {
    if (db.Open(path(name), QString()) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// CheckSchema is run on a newly opened file to create its tables, and only a result of 1 counts as
// success. The template lets the main and the SPS schema share this one check.
template <typename Schema> void layOut(CSqliteDB& db, const Schema& schema) {
    QString message;
    if (schema::CheckSchema(db, schema, message) != 1) {
        std::fprintf(stderr, "cannot lay out the database: %s\n", qPrintable(message));
        std::exit(1);
    }
}

// Ends the process when a commit does not return 0, so the benchmarks never start on partly filled
// files.
void commit(Transaction& tr) {
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

// 1000 acquired lines of 1000 receivers and 250 sources (40 processed lines per project), and 10 swathes
// of 100,000 receivers under a few point codes.
void prepareData() {
    CSqliteDB main;
    open(main, "main.db");
    layOut(main, schema::MainSchema());
    {
        // One transaction covers all the inserts of this file. Outside one, SQLite would commit
        // every insert on its own, and the filling would take far longer.
        Transaction tr(main);
        Statement project(
            main, QStringLiteral("INSERT INTO projects (xid, project, projectnumber2) VALUES (?, ?, ?)"));
        // 1000 lines make 1000 / 40 = 25 projects, with ids from 1 to 25.
        for (int p = 1; p <= kLines / 40; ++p)
            project.bindAll({std::int64_t(p), QStringLiteral("PROJECT-%1").arg(p), std::int64_t(2000 + p)})
                .exec();
        Statement aline(main, QStringLiteral("INSERT INTO alines (xid, line) VALUES (?, ?)"));
        Statement line(
            main, QStringLiteral("INSERT INTO lines (xid, line, project_id, aline_id) VALUES (?, ?, ?, ?)"));
        // Each processed line gets an acquired line with the same id, so one number serves as line
        // id, acquired line id and, in sps2D.db, the id of the point rows.
        for (int l = 1; l <= kLines; ++l) {
            aline.bindAll({std::int64_t(l), QStringLiteral("ALINE-%1").arg(l)}).exec();
            line.bindAll({std::int64_t(l), QStringLiteral("LINE-%1").arg(l), std::int64_t((l - 1) / 40 + 1),
                          std::int64_t(l)})
                .exec();
        }
        commit(tr);
    }

    CSqliteDB sps2D;
    open(sps2D, "sps2D.db");
    layOut(sps2D, schema::SpsSchema());
    // The per-line SELECTs filter on id. With an index they seek to one line's rows; without it
    // every line would cost a scan of the whole table, in the load and in the bare scan alike.
    sps2D.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS receivers_id ON receivers ( id )"));
    sps2D.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sources_id ON sources ( id )"));
    {
        Transaction tr(sps2D);
        const QString insert =
            QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, point_index, "
                           "point_code, easting, northing, elevation) VALUES (0, ?, ?, ?, 1, ?, ?, ?, ?)");
        // The two tables take the same columns, so one template serves both and only the table
        // name is put in. The values themselves are bound.
        Statement receiver(sps2D, insert.arg(QStringLiteral("receivers")));
        Statement source(sps2D, insert.arg(QStringLiteral("sources")));
        for (int l = 1; l <= kLines; ++l) {
            const std::int64_t e0 = 50000000 + std::int64_t(l) * 20000;
            const std::int64_t n0 = 500000000 + std::int64_t(l % 37) * 50000;
            for (int p = 1; p <= kReceiversPerLine; ++p)
                receiver
                    .bindAll({std::int64_t(l), std::int64_t(l * 100), std::int64_t(p * 100),
                              QStringLiteral("G1"), e0 + p * 2500, n0 + p * 100, std::int64_t(1000 + p % 50)})
                    .exec();
            // Counting down makes rowid order the reverse of point number order, which gives the
            // ORDER BY of the source query real work. Source p has the position and number of
            // receiver 4p: source 250 lies at e0 + 2,500,000 with number 100,000, just like
            // receiver 1000.
            for (int p = kSourcesPerLine; p >= 1; --p)
                source
                    .bindAll({std::int64_t(l), std::int64_t(l * 100), std::int64_t(p * 400),
                              QStringLiteral("E1"), e0 + p * 10000, n0 + p * 400, std::int64_t(1000)})
                    .exec();
        }
        commit(tr);
    }

    CSqliteDB sps3D;
    open(sps3D, "sps3D.db");
    layOut(sps3D, schema::SpsSchema());
    sps3D.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS receivers_swath_id ON receivers (id )"));
    sps3D.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sources_swath_id ON sources (id )"));
    {
        Transaction tr(sps3D);
        // The project id 7 written here is the one load3DOnce puts in its project request, so the
        // two must be changed together.
        Statement receiver(sps3D,
                           QStringLiteral("INSERT INTO receivers (aproject_id, id, line_name, point_number, "
                                          "point_index, point_code, easting, northing, elevation) "
                                          "VALUES (7, ?, ?, ?, 1, ?, ?, ?, 0)"));
        // The order matters, because the insert below picks codes by index. The test for 7 comes
        // first: r = 21 is KL although it also divides by 3. Otherwise r = 3 gives V1, r = 4 gives
        // G1 and r = 5 gives G2.
        const QString codes[] = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("KL"),
                                 QStringLiteral("V1")};
        for (int s = 1; s <= kSwathes; ++s)
            for (int r = 0; r < kReceiversPerSwath; ++r)
                receiver
                    .bindAll({std::int64_t(s), std::int64_t(1000 + r / 500), std::int64_t(r % 500),
                              codes[r % 7 == 0   ? 2
                                    : r % 3 == 0 ? 3
                                                 : r % 2],
                              std::int64_t(60000000 + r % 500 * 2500),
                              std::int64_t(500000000 + s * 1000000 + r / 500 * 2500)})
                    .exec();
        commit(tr);
    }
}

// Answers the loader's request for a connection with the same open database whatever row is asked
// for, and gives -1 as every file number. All lines thus share one 2D file and all swathes one 3D
// file, as in the bare scans.
class UnitedFiles : public mapview::SpsConnections {
public:
    UnitedFiles(CSqliteDB& sps2D, CSqliteDB& sps3D) : m_sps2D(sps2D), m_sps3D(sps3D) {}
    long long sps2DFile(mapview::RowId) const override { return -1; }
    long long sps3DFile(mapview::RowId) const override { return -1; }
    CSqliteDB* sps2DFor(mapview::RowId) override { return &m_sps2D; }
    CSqliteDB* sps3DFor(mapview::RowId) override { return &m_sps3D; }

private:
    // Only references are held, so both connections must outlive this object.
    CSqliteDB& m_sps2D;
    CSqliteDB& m_sps3D;
};

// The connections every load and bare scan reads through, opened once.
struct Connections {
    // Declared before files, which takes references to two of them. Members are built in this
    // order and destroyed in reverse, so the references stay valid for the whole life of files.
    CSqliteDB main, sps2D, sps3D;
    UnitedFiles files{sps2D, sps3D};
    // Needs the files that prepareData has written. A failed open ends the process instead of
    // leaving a half-open set.
    Connections() {
        open(main, "main.db");
        open(sps2D, "sps2D.db");
        open(sps3D, "sps3D.db");
    }
};

// The map's load of every acquired line, its requests made untimed.
double load2DOnce(benchmark::State& state, Connections& c) {
    // A new view for every call starts with empty display lists, so the size check below counts
    // this load's points and nothing left from an earlier one.
    mapview::ViewState view;
    platform::NullProgress progress;
    for (int l = 1; l <= kLines; ++l)
        view.m_spsLinesToDisplay.push_back(mapview::MapSpsLineRequest{l, l, 0, 0});
    QElapsedTimer timer;
    timer.start();
    // Building the loader and handing it the connections falls inside the timed span, just as
    // preparing the statements does in the bare scan.
    mapview::DisplayLoader loader(view, c.main, progress);
    loader.setSpsConnections(&c.files);
    const int loaded = loader.Load2DSpsLines();
    const double ms = benchsupport::millisecondsSince(timer);
    // Checked after the time is taken. A return of 1 alone is not enough: receivers and sources
    // together must match the expected total, or a load that dropped points would look fast.
    if (loaded != 1 || std::int64_t(view.vR2D.size() + view.vS2D.size()) != kPoints2D)
        state.SkipWithError("load failed");
    benchmark::DoNotOptimize(view.vR2D.data());
    return ms;
}

// The floor: the per-line receiver and source SELECTs stepped bare.
double rawLinesOnce(benchmark::State& state, Connections& c) {
    const db::SqliteApi* api = c.sps2D.Api();
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* receivers = nullptr;
    sqlite3_stmt* sources = nullptr;
    // The length -1 makes SQLite read up to the terminating zero, which QString::utf16() supplies.
    // Each statement is prepared once and then reused for all lines.
    api->prepare16_v2(c.sps2D.m_db, kReceivers2D.utf16(), -1, &receivers, nullptr);
    api->prepare16_v2(c.sps2D.m_db, kSources2D.utf16(), -1, &sources, nullptr);
    std::int64_t sum = 0;
    std::int64_t rows = 0;
    for (int l = 1; l <= kLines; ++l) {
        for (sqlite3_stmt* stmt : {receivers, sources}) {
            api->bind_int64(stmt, 1, l);
            // Any result other than a row ends the loop, an error as well as the normal end. The
            // row count compared after the timing tells the two apart.
            while (api->step(stmt) == db::SQLITE_ROW) {
                // Reading the columns makes SQLite decode them, so the scan pays for the values as
                // well as for the stepping. Column 3, the point code, is left out here.
                sum += api->column_int(stmt, 0) + api->column_int(stmt, 1) + api->column_int(stmt, 2) +
                       api->column_int(stmt, 4) + api->column_int(stmt, 5) + api->column_int(stmt, 6);
                ++rows;
            }
            // SQLite refuses to bind to a statement that has been stepped and not reset, so this
            // must come before the next line's bind.
            api->reset(stmt);
        }
    }
    api->finalize(receivers);
    api->finalize(sources);
    const double ms = benchsupport::millisecondsSince(timer);
    if (rows != kPoints2D) state.SkipWithError("raw query failed");
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The map's load of every swath of the 3D project, its requests made untimed.
double load3DOnce(benchmark::State& state, Connections& c) {
    mapview::ViewState view;
    platform::NullProgress progress;
    // The project carries id 7, as in the rows written to sps3D.db.
    view.m_spsProjects3D = {mapview::MapSpsProject3D{QStringLiteral("A3D"), 7, 1}};
    for (int s = 1; s <= kSwathes; ++s)
        view.m_swathesToDisplay.push_back(
            mapview::MapSwath{0, QString::number(s), QStringLiteral("S%1").arg(s), 1});
    QElapsedTimer timer;
    timer.start();
    mapview::DisplayLoader loader(view, c.main, progress);
    loader.setSpsConnections(&c.files);
    const int loaded = loader.Load3DSpsSwathes();
    const double ms = benchsupport::millisecondsSince(timer);
    // Killed receivers must be missing: of 100,000 per swath 14,286 are KL, which leaves 85,714
    // for each swath and 857,140 for all ten.
    if (loaded != 1 || std::int64_t(view.m_receivers3D.size()) != kPoints3D)
        state.SkipWithError("load failed");
    benchmark::DoNotOptimize(view.m_receivers3D.data());
    return ms;
}

// The floor: the per-swath receiver SELECT stepped bare.
double rawSwathesOnce(benchmark::State& state, Connections& c) {
    const db::SqliteApi* api = c.sps3D.Api();
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* receivers = nullptr;
    api->prepare16_v2(c.sps3D.m_db, kReceivers3D.utf16(), -1, &receivers, nullptr);
    std::int64_t sum = 0;
    std::int64_t rows = 0;
    for (int s = 1; s <= kSwathes; ++s) {
        api->bind_int64(receivers, 1, s);
        while (api->step(receivers) == db::SQLITE_ROW) {
            sum += api->column_int(receivers, 0) + api->column_int(receivers, 1) +
                   api->column_int(receivers, 2) + api->column_int(receivers, 4) +
                   api->column_int(receivers, 5) + api->column_int(receivers, 6);
            // Unlike the 2D scan, this one also fetches the point code as UTF-16 text. The result
            // goes to DoNotOptimize because it does not enter the sum.
            benchmark::DoNotOptimize(api->column_text16(receivers, 3));
            ++rows;
        }
        api->reset(receivers);
    }
    api->finalize(receivers);
    const double ms = benchsupport::millisecondsSince(timer);
    if (rows != kPoints3D) state.SkipWithError("raw query failed");
    benchmark::DoNotOptimize(sum);
    return ms;
}

// Each load timed in pairs with its bare scan.
void BM_Load2DSpsLines(benchmark::State& state) {
    // The connections are opened before the first pair and kept for all of them, so opening files
    // is not part of any measured time.
    Connections c;
    // The bare scan goes first and the load second; the report reads them as floor and measured
    // time in that sense.
    benchsupport::measureInPairs(
        state, [&] { return rawLinesOnce(state, c); }, [&] { return load2DOnce(state, c); });
    state.SetItemsProcessed(state.iterations() * kPoints2D);
}

// Works as the 2D benchmark does, with the swath load against the swath scan. Items are the
// receivers left after the killed ones, so the rate counts loaded points rather than stored rows.
void BM_Load3DSwathes(benchmark::State& state) {
    Connections c;
    benchsupport::measureInPairs(
        state, [&] { return rawSwathesOnce(state, c); }, [&] { return load3DOnce(state, c); });
    state.SetItemsProcessed(state.iterations() * kPoints3D);
}

// Iterations(9) and UseManualTime become part of the run's name, and report looks the run up by
// that full name. Changing either here means changing the strings there too.
BENCHMARK(BM_Load2DSpsLines)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
BENCHMARK(BM_Load3DSwathes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// Prints the usual table, then each load rate as a ratio of its bare scan's rate: the median of the pairs'
// ratios.
void report(const benchsupport::Results& results) {
    const auto ratio = [&](const char* name, const char* what, const std::string& run, std::int64_t points) {
        const benchsupport::PairFigures pairs = benchsupport::pairFigures(results, run);
        // Without figures for this run nothing is printed for it.
        if (!pairs.has) return;
        // Converts a time into a rate: 1,250,000 points in 500 ms give 2,500,000 points per
        // second.
        const auto perSecond = [points](double ms) { return double(points) * 1000.0 / ms; };
        // The ratio is bare time over load time, so higher is better and 1.00 would mean the load
        // costs no more than the scan. A scan of 300 ms against a load of 400 ms gives 0.75, which
        // meets the bound of 0.70.
        benchsupport::printFigure(
            name, pairs.floorPerMeasured, {">=", 0.70},
            benchsupport::format("%s %12.0f points/s, bare scan %12.0f points/s (medians of %d pairs), ratio "
                                 "%.2f",
                                 what, perSecond(pairs.measuredMs), perSecond(pairs.floorMs), pairs.pairs,
                                 pairs.floorPerMeasured),
            benchsupport::format(", %u cores", benchsupport::cores()));
    };
    ratio("load_2d_lines", "2D SPS line load", "BM_Load2DSpsLines/iterations:9/manual_time", kPoints2D);
    ratio("load_3d_swathes", "3D swath load", "BM_Load3DSwathes/iterations:9/manual_time", kPoints3D);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Comes after the application object, because on Unix Qt's constructor sets the process locale
    // from the environment, which could change the decimal point in the printed figures.
    benchsupport::useCLocale();
    QTemporaryDir dir;
    // Must precede prepareData, whose first open already builds a path from it.
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d acquired lines x (%d receivers + %d sources), %d swathes x %d "
                "receivers\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(CSqliteDB().GetLibVersion()), kLines,
                kReceiversPerLine, kSourcesPerLine, kSwathes, kReceiversPerSwath);
    // All three files are written and closed before any benchmark opens its own connections to
    // them.
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
