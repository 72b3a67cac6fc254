// Walks over the acquired lines of a separated main database whose SPS rows lie in many block files,
// taken in id order (block after block) and in name order (which alternates between the blocks at every
// line): the map's load of the lines' SPS points and "Check integer receiver points". Each walk starts
// with no SPS file open, as a command does, and goes through the application's own switches; the names
// are chosen so that consecutive names lie in different blocks. Printed: name order / id order for both
// walks (target <= 1.20) and the check in name order with / without the SPS owner check (target <= 1.05),
// each timed in pairs. Besides: the opening's checks of a united 2D SPS file whose lines an earlier release
// marked (the owner check and the lines kept from reads) against a plain loop over its marks that looks up
// each line's mark and figures in the main database with statements prepared once (target <= 1.5), in
// pairs.
#include "acquisition/AlinesOctal.h"
#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/SpsBlocks.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/AppSpsConnections.h"
#include "mapview/DisplayLoader.h"
#include "mapview/ViewState.h"
#include "platform/Progress.h"
#include "platform/Result.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sizes of the run, in one place.
struct Sizes {
    int blocks = benchsupport::sized(20, 2); // 2D block files
    int linesPerBlock = 1000;                // every id of each block holds a line
    int receiversPerLine = benchsupport::sized(96, 4);
    int sourcesPerLine = benchsupport::sized(24, 2);
    int iterations = benchsupport::sized(5, 1);
    int pairs = benchsupport::sized(9, 1); // odd: both ratios' medians come from one pair
    int earlierLines = benchsupport::sized(10000, 200); // lines of the united file an earlier release marked
    int lines() const { return blocks * linesPerBlock; }
    std::int64_t points() const { return std::int64_t(lines()) * (receiversPerLine + sourcesPerLine); }
};
const Sizes kSizes;

struct Line {
    std::int64_t id = 0;
    QString name;
};

CzelmorApp* g_app = nullptr;
std::vector<Line> g_idOrder;
std::vector<Line> g_nameOrder;

[[noreturn]] void die(const char* what, const QString& why) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
    std::exit(1);
}

// Line names whose order alternates between blocks: the number within the block comes first.
QString lineName(int id) {
    const int block = (id - 1) / kSizes.linesPerBlock;
    const int within = (id - 1) % kSizes.linesPerBlock;
    return QStringLiteral("AL-%1-%2")
        .arg(within, 4, 10, QLatin1Char('0'))
        .arg(block, 2, 10, QLatin1Char('0'));
}

// The main database with the acquired lines (each counted as imported), opened by the application as a
// separated database; then every block file made by the import's creating opening and filled through the
// application's connection, one transaction per block.
void prepare(CzelmorApp& app, const QString& folder) {
    const QString mainPath = QDir(folder).filePath(QStringLiteral("seismic.db"));
    {
        CSqliteDB main;
        benchsupport::createMainDatabase(main, mainPath);
        Transaction tr(main);
        Statement aline(main, QStringLiteral("INSERT INTO alines (xid, line, numberofrecords, numberofgfps, "
                                             "numberofsources) VALUES (?, ?, 1, ?, ?)"));
        for (int id = 1; id <= kSizes.lines(); ++id)
            aline
                .bindAll({std::int64_t(id), lineName(id), std::int64_t(kSizes.receiversPerLine),
                          std::int64_t(kSizes.sourcesPerLine)})
                .exec();
        if (tr.commit() != 0) die("cannot fill the main database", tr.errorText());
    }
    app.m_workingDirectory = folder;
    app.m_seismicDatabase = mainPath;
    app.m_separated = 1;
    app.SetDatabasePaths();
    if (app.OpenMainDatabase(mainPath, QString()) != 1) die("cannot open", mainPath);

    const QString insert =
        QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, point_index, point_code, "
                       "easting, northing, elevation) VALUES (0, ?, ?, ?, 1, ?, ?, ?, ?)");
    for (int block = 0; block < kSizes.blocks; ++block) {
        const int first = block * kSizes.linesPerBlock + 1;
        // The block files are made by a full opening by their path: an import's switch makes none anew once
        // the main database counts lines of it, and the figures above are stored first.
        app.MakeSps2DPath(first);
        if (app.OpenSps2DDatabase(app.m_sps2DPath, db::SpsOpening::Create) != 1 || !app.m_sps2DDb)
            die("cannot make a block file", app.m_sps2DPath);
        CSqliteDB& sps = *app.m_sps2DDb;
        Transaction tr(sps);
        Statement receiver(sps, insert.arg(QStringLiteral("receivers")));
        Statement source(sps, insert.arg(QStringLiteral("sources")));
        for (int id = first; id < first + kSizes.linesPerBlock; ++id) {
            const std::int64_t e0 = 50000000 + std::int64_t(id) * 2000;
            const std::int64_t n0 = 500000000 + std::int64_t(id % 37) * 50000;
            for (int p = 1; p <= kSizes.receiversPerLine; ++p)
                receiver
                    .bindAll({std::int64_t(id), std::int64_t(id * 100), std::int64_t(p * 100),
                              QStringLiteral("G1"), e0 + p * 2500, n0 + p * 100, std::int64_t(1000 + p % 50)})
                    .exec();
            for (int p = kSizes.sourcesPerLine; p >= 1; --p)
                source
                    .bindAll({std::int64_t(id), std::int64_t(id * 100), std::int64_t(p * 400),
                              QStringLiteral("E1"), e0 + p * 10000, n0 + p * 400, std::int64_t(1000)})
                    .exec();
        }
        if (tr.commit() != 0) die("cannot fill a block file", tr.errorText());
    }

    for (int id = 1; id <= kSizes.lines(); ++id)
        g_idOrder.push_back(Line{id, lineName(id)});
    g_nameOrder = g_idOrder;
    QCollator collator{QLocale(QLocale::Hungarian)};
    std::sort(g_nameOrder.begin(), g_nameOrder.end(),
              [&collator](const Line& a, const Line& b) { return collator.compare(a.name, b.name) < 0; });
}

// A command starts with no SPS file open.
void closeSps(CzelmorApp& app) {
    app.CloseParkedSps();
    app.m_sps2DDb->Close();
}

// The map's load of the lines' SPS points, as the map's reload runs it.
bool loadMap(CzelmorApp& app, const std::vector<Line>& lines) {
    mapview::ViewState view;
    for (const Line& line : lines)
        view.m_spsLinesToDisplay.push_back(mapview::MapSpsLineRequest{0, line.id, 0, 0});
    platform::NullProgress progress;
    mapview::AppSpsConnections connections(app);
    mapview::DisplayLoader loader(view, *app.m_mainDb, progress);
    loader.setSpsConnections(&connections);
    const bool loaded = loader.Load2DSpsLines() == 1;
    benchmark::DoNotOptimize(view.vR2D.data());
    return loaded && std::int64_t(view.vR2D.size() + view.vS2D.size()) == kSizes.points();
}

// "Check integer receiver points" over the lines, as the acquired-lines window runs it for a selection.
bool checkIntegerReceivers(CzelmorApp& app, const std::vector<Line>& lines) {
    int fractional = 0;
    for (const Line& line : lines) {
        const QString rowid = QString::number(line.id);
        const platform::Result<CSqliteDB*> sps =
            app.SpsFileNeverMade(db::SpsKind::TwoD, rowid)
                ? platform::Result<CSqliteDB*>(nullptr)
                : app::OwnerSps(app, db::SpsKind::TwoD, rowid, line.name);
        if (!sps || !*sps) return false;
        const platform::Result<bool> found = acquisition::LineHasFractionalReceivers(**sps, line.id);
        if (!found) return false;
        fractional += *found ? 1 : 0;
    }
    return fractional == 0;
}

// The number of database openings in the process so far (each opening takes the next serial).
unsigned long long openingsSoFar() {
    CSqliteDB probe;
    probe.Open(QStringLiteral(":memory:"), QString());
    return probe.m_openSerial;
}

// Database openings of the last walk, the probes' own left out.
unsigned long long g_lastWalkOpenings = 0;

// One timed walk from a state with no SPS file open, in milliseconds; a negative time after a failure.
double timedWalk(const std::function<bool(CzelmorApp&, const std::vector<Line>&)>& walk,
                 const std::vector<Line>& lines, bool ownerCheck) {
    CzelmorApp& app = *g_app;
    closeSps(app);
    app.m_checkSpsOwners = ownerCheck;
    const unsigned long long before = openingsSoFar();
    QElapsedTimer timer;
    timer.start();
    const bool ok = walk(app, lines);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    g_lastWalkOpenings = openingsSoFar() - before - 1;
    app.m_checkSpsOwners = true;
    return ok ? ms : -1.0;
}

// The walk in name order timed in pairs with the same walk in id order (the floor). A failed walk gives a
// negative time and stops the run.
void measure(benchmark::State& state,
             const std::function<bool(CzelmorApp&, const std::vector<Line>&)>& walk) {
    bool failed = false;
    const auto timed = [&](const std::vector<Line>& lines) {
        const double ms = timedWalk(walk, lines, true);
        failed = failed || ms < 0;
        return ms;
    };
    const auto byName = [&] {
        const double ms = timed(g_nameOrder);
        // Every block file opened once (with the owner check's own connection to each), whatever the order.
        state.counters["name_openings"] = double(g_lastWalkOpenings);
        return ms;
    };
    benchsupport::measureInPairs(
        state, [&] { return timed(g_idOrder); }, byName);
    if (failed) state.SkipWithError("walk failed");
    state.SetItemsProcessed(state.iterations() * kSizes.lines());
}

void BM_MapLoadSpsLines(benchmark::State& state) {
    measure(state, loadMap);
}

void BM_CheckIntegerReceivers(benchmark::State& state) {
    measure(state, checkIntegerReceivers);
}

// The owner check's cost: the check in name order with it, timed in pairs with the same walk without it
// (the floor). A failed walk gives a negative time and stops the run.
void BM_CheckOwnerCheck(benchmark::State& state) {
    bool failed = false;
    const auto walk = [&failed](bool ownerCheck) {
        const double ms = timedWalk(checkIntegerReceivers, g_nameOrder, ownerCheck);
        failed = failed || ms < 0;
        return ms;
    };
    benchsupport::measureInPairs(
        state, [&] { return walk(false); }, [&] { return walk(true); });
    if (failed) state.SkipWithError("walk failed");
    state.SetItemsProcessed(state.iterations() * kSizes.lines());
}

// ----- the opening's checks of a united 2D file whose lines an earlier release marked

// The main database and its united 2D file, as an earlier release left them: every line marked with a bare
// number in both files, the file's record naming the main database without an identity.
struct EarlierFolder {
    QString mainPath;
    QString spsPath;
    std::unique_ptr<CSqliteDB> main; // kept open, as the program keeps its main connection
};
EarlierFolder g_earlier;

void prepareEarlier(const QString& folder) {
    g_earlier.mainPath = QDir(folder).filePath(QStringLiteral("seismic.db"));
    g_earlier.spsPath = QDir(folder).filePath(QString::fromLatin1(db::kUnitedSps2DName));
    const int lines = kSizes.earlierLines;
    {
        CSqliteDB main;
        benchsupport::createMainDatabase(main, g_earlier.mainPath);
        Transaction tr(main);
        main.Execute(QStringLiteral("CREATE TABLE %1 ('kind' INTEGER, 'id' INTEGER, 'mark' TEXT, PRIMARY KEY "
                                    "(kind, id))")
                         .arg(QLatin1String(db::spsOwner::kMainTable)));
        Statement aline(main, QStringLiteral("INSERT INTO alines (xid, line, numberofrecords, numberofgfps) "
                                             "VALUES (?, ?, 2, 2)"));
        Statement mark(main, QStringLiteral("INSERT INTO %1 (kind, id, mark) VALUES (2, ?, ?)")
                                 .arg(QLatin1String(db::spsOwner::kMainTable)));
        for (int id = 1; id <= lines; ++id) {
            aline.bindAll({std::int64_t(id), QStringLiteral("E-%1").arg(id)}).exec();
            mark.bindAll({std::int64_t(id), QString::number(id)}).exec();
        }
        if (tr.commit() != 0) die("cannot fill the earlier main database", tr.errorText());
    }
    const QString recorded = QFileInfo(g_earlier.mainPath).canonicalFilePath();
    CSqliteDB sps;
    if (sps.Open(g_earlier.spsPath, QString()) != 0) die("cannot make", g_earlier.spsPath);
    QString message;
    if (schema::CheckSchema(sps, schema::SpsSchema(), message) != 1) die("cannot lay out", message);
    Transaction tr(sps);
    sps.Execute(
        QStringLiteral("CREATE TABLE %1 ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, 'mark' TEXT, "
                       "'main_file' TEXT)")
            .arg(QLatin1String(db::spsOwner::kTable)));
    sps.Execute(
        QStringLiteral("CREATE TABLE %1 ('main_file' TEXT)").arg(QLatin1String(db::spsOwner::kWriterTable)));
    Statement writer(sps, QStringLiteral("INSERT INTO %1 (main_file) VALUES (?)")
                              .arg(QLatin1String(db::spsOwner::kWriterTable)));
    writer.bindAll({recorded}).exec();
    Statement receiver(sps, QStringLiteral("INSERT INTO receivers (aproject_id, id, point_number, easting, "
                                           "northing) VALUES (0, ?, ?, ?, ?)"));
    Statement mark(sps,
                   QStringLiteral("INSERT INTO %1 (id, aproject_id, mark, main_file) VALUES (?, 0, ?, ?)")
                       .arg(QLatin1String(db::spsOwner::kTable)));
    for (int id = 1; id <= lines; ++id) {
        for (int p = 1; p <= 2; ++p)
            receiver
                .bindAll(
                    {std::int64_t(id), std::int64_t(p * 100), std::int64_t(id * 1000 + p), std::int64_t(p)})
                .exec();
        mark.bindAll({std::int64_t(id), QString::number(id), recorded}).exec();
    }
    if (tr.commit() != 0) die("cannot fill the earlier SPS file", tr.errorText());
    g_earlier.main = std::make_unique<CSqliteDB>();
    if (g_earlier.main->Open(g_earlier.mainPath, QString()) != 0) die("cannot open", g_earlier.mainPath);
}

// The opening's checks of the file, as an opening of it runs them: the owner check, then the lines that are
// not the main database's worked out on the file's new connection. Every line is the main database's.
double openingChecks() {
    QElapsedTimer timer;
    timer.start();
    const db::spsOwner::Owner owner = db::spsOwner::OwnerOf(*g_earlier.main);
    const platform::Result<QString> checked =
        db::spsOwner::Check(g_earlier.main->LibraryPath(), g_earlier.spsPath, owner);
    CSqliteDB sps(g_earlier.main->LibraryPath());
    if (!checked || sps.Open(g_earlier.spsPath, QString()) != 0) return -1.0;
    const platform::Status kept = db::spsOwner::KeepOtherLines(sps, owner);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return kept && !sps.m_spsOtherLines ? ms : -1.0;
}

// A plain loop over the file's marks on a new connection to it, each line's mark and figures looked up in
// the main database with statements prepared once.
double plainLoopOverMarks() {
    QElapsedTimer timer;
    timer.start();
    CSqliteDB sps(g_earlier.main->LibraryPath());
    if (sps.Open(g_earlier.spsPath, QString()) != 0) return -1.0;
    Statement marks(
        sps, QStringLiteral("SELECT id, aproject_id, mark FROM %1").arg(QLatin1String(db::spsOwner::kTable)));
    Statement held(*g_earlier.main, QStringLiteral("SELECT mark FROM %1 WHERE kind = 2 AND id = ?")
                                        .arg(QLatin1String(db::spsOwner::kMainTable)));
    Statement figures(*g_earlier.main,
                      QStringLiteral("SELECT coalesce(numberofrecords, 0) FROM alines WHERE rowid = ?"));
    int own = 0;
    while (marks.step() == db::SQLITE_ROW) {
        const std::int64_t id = marks.columnInt64(0);
        held.reset();
        held.bindAll({id});
        const bool same = held.step() == db::SQLITE_ROW && held.columnText(0) == marks.columnText(2);
        figures.reset();
        figures.bindAll({id});
        own += same || (figures.step() == db::SQLITE_ROW && figures.columnInt64(0) > 0) ? 1 : 0;
    }
    held.reset();
    figures.reset();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return own == kSizes.earlierLines ? ms : -1.0;
}

void BM_OpeningChecksOfEarlierMarks(benchmark::State& state) {
    bool failed = false;
    const auto timed = [&failed](double ms) {
        failed = failed || ms < 0;
        return ms;
    };
    benchsupport::measureInPairs(
        state, [&] { return timed(plainLoopOverMarks()); }, [&] { return timed(openingChecks()); });
    if (failed) state.SkipWithError("the opening's checks failed");
    state.SetItemsProcessed(state.iterations() * kSizes.earlierLines);
}

BENCHMARK(BM_MapLoadSpsLines)->Unit(benchmark::kMillisecond)->Iterations(kSizes.iterations)->UseManualTime();
BENCHMARK(BM_CheckIntegerReceivers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSizes.iterations)
    ->UseManualTime();
BENCHMARK(BM_CheckOwnerCheck)->Unit(benchmark::kMillisecond)->Iterations(kSizes.pairs)->UseManualTime();
BENCHMARK(BM_OpeningChecksOfEarlierMarks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSizes.pairs)
    ->UseManualTime();

void report(const benchsupport::Results& results) {
    const auto ratio = [&](const char* name, const char* what, const std::string& run, double target) {
        const benchsupport::PairFigures pairs = benchsupport::pairFigures(results, run);
        if (!pairs.has) return;
        benchsupport::printFigure(
            name, pairs.measuredPerFloor, {"<=", target},
            benchsupport::format("%s: %.1f ms vs %.1f ms (medians of %d pairs), ratio %.2f", what,
                                 pairs.measuredMs, pairs.floorMs, pairs.pairs, pairs.measuredPerFloor),
            benchsupport::format(", %u cores", benchsupport::cores()));
    };
    const std::string runs = "/iterations:" + std::to_string(kSizes.iterations) + "/manual_time";
    ratio("map_load_name_vs_id", "map's load, name order / id order", "BM_MapLoadSpsLines" + runs, 1.2);
    ratio("check_name_vs_id", "Check integer receiver points, name order / id order",
          "BM_CheckIntegerReceivers" + runs, 1.2);
    const benchsupport::PairFigures owner = benchsupport::pairFigures(
        results, "BM_CheckOwnerCheck/iterations:" + std::to_string(kSizes.pairs) + "/manual_time");
    if (owner.has)
        benchsupport::printFigure(
            "check_owner_check", owner.measuredPerFloor, {"<=", 1.05},
            benchsupport::format(
                "Check integer receiver points in name order, with / without the owner check: "
                "%.1f ms vs %.1f ms (medians of %d pairs), ratio %.2f",
                owner.measuredMs, owner.floorMs, owner.pairs, owner.measuredPerFloor),
            benchsupport::format(", %u cores", benchsupport::cores()));
    const benchsupport::PairFigures opening = benchsupport::pairFigures(
        results,
        "BM_OpeningChecksOfEarlierMarks/iterations:" + std::to_string(kSizes.pairs) + "/manual_time");
    if (opening.has)
        benchsupport::printFigure(
            "opening_checks_earlier_marks", opening.measuredPerFloor, {"<=", 1.5},
            benchsupport::format(
                "The opening's checks of a united 2D file of %d lines an earlier release "
                "marked, against a plain loop over its marks: %.1f ms vs %.1f ms (medians of "
                "%d pairs), ratio %.2f",
                kSizes.earlierLines, opening.measuredMs, opening.floorMs, opening.pairs,
                opening.measuredPerFloor),
            benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication qt(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    auto app = std::make_unique<CzelmorApp>();
    g_app = app.get();
    prepare(*app, dir.path());
    {
        const QString earlier = QDir(dir.path()).filePath(QStringLiteral("earlier"));
        if (!QDir().mkpath(earlier)) die("cannot make", earlier);
        prepareEarlier(earlier);
    }
    std::printf(
        "SQLite library: %s (%s), %u cores; %d acquired lines in %d 2D block files, %d receivers + %d "
        "sources each\n",
        qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(app->m_mainDb->GetLibVersion()),
        benchsupport::cores(), kSizes.lines(), kSizes.blocks, kSizes.receiversPerLine, kSizes.sourcesPerLine);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    closeSps(*app);
    g_earlier.main.reset();
    return 0;
}
