// "Create regional project from screen" over 200 drawn lines of 5,000 CDPs each (a million CDP rows) on a
// file on disk: the year's number, the project row and every copy with its CDPs in one transaction,
// measured against a raw prepared insert of the same million cdpcoords rows in one transaction in the same
// run.
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/RegionalProjects.h"
#include "mapview/ViewState.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(200, 4);
const int kCdps = benchsupport::sized<int>(5000, 100);
const std::int64_t kRows = std::int64_t(kLines) * kCdps;
constexpr int kYear = 2026;
// Rows of the raw insert carry line ids no source line has, so they are easy to take away again.
constexpr std::int64_t kRawLineBase = 1000000;

QTemporaryDir* g_dir = nullptr;

void open(CSqliteDB& db) {
    if (db.Open(QDir(g_dir->path()).filePath(QStringLiteral("main.db")), QString()) != 0) {
        std::fprintf(stderr, "cannot open the main database: %s\n", qPrintable(db.m_errorText));
        std::exit(1);
    }
}

void execute(CSqliteDB& db, const QString& sql) {
    if (db.Execute(sql) != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(sql), qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// Two hundred east-west lines of five thousand CDPs 12.5 m apart, in one processing project.
void prepareData() {
    CSqliteDB db;
    open(db);
    benchsupport::layOutMainDatabase(db);
    Transaction tr(db);
    execute(db, QStringLiteral("INSERT INTO projections (xid, country_id, projection) VALUES (1, 1, 'EOV')"));
    execute(db,
            QStringLiteral("INSERT INTO projects (xid, project, projectnumber2) VALUES (1, 'P', 2019001)"));
    Statement line(db,
                   QStringLiteral("INSERT INTO lines (xid, line, year, project_id, projection_id, cdpcoords, "
                                  "comment, processingtype_id, stacked_segy) VALUES (?, ?, 2019, 1, 1, ?, "
                                  "'processed', 1, 'stack.sgy')"));
    Statement cdp(db, QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"));
    for (int l = 1; l <= kLines; ++l) {
        line.bindAll({std::int64_t(l), QStringLiteral("L-%1").arg(l, 4, 10, QLatin1Char('0')),
                      std::int64_t(kCdps)})
            .exec();
        for (int c = 1; c <= kCdps; ++c)
            cdp.bindAll({std::int64_t(l), std::int64_t(c), std::int64_t(65000000 + c * 1250),
                         std::int64_t(24000000 + l * 10000)})
                .exec();
    }
    if (tr.commit() != 0) {
        std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(tr.errorText()));
        std::exit(1);
    }
}

// Takes away what a measured round added, outside the measurement.
void removeCopies(CSqliteDB& db) {
    Transaction tr(db);
    execute(db, QStringLiteral("DELETE FROM cdpcoords WHERE line_id > %1").arg(kLines));
    execute(db, QStringLiteral("DELETE FROM lines WHERE rowid > %1").arg(kLines));
    execute(db, QStringLiteral("DELETE FROM projects WHERE rowid > 1"));
    if (tr.commit() != 0) std::exit(1);
}

void BM_CreateFromScreen(benchmark::State& state) {
    CSqliteDB db;
    open(db);
    // The map shows the two hundred lines, all drawn.
    mapview::ViewState view;
    for (int l = 1; l <= kLines; ++l) {
        mapview::MapLine2D line;
        line.line_id = l;
        line.project_id = 1;
        view.vL.push_back(line);
    }
    platform::NullProgress progress;
    for (auto _ : state) {
        mapview::RegionalProjects regional(db);
        const std::int64_t number = regional.NextNumber(kYear);
        QString country;
        regional.CountryOfProjection(QStringLiteral("1"), country);
        const mapview::RowId project = regional.CreateProject(
            view, false, QStringLiteral("Regional"), country, number, kYear, QStringLiteral("1"), progress);
        if (project == 0) state.SkipWithError("create failed");
        state.PauseTiming();
        Statement copied(db, QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id > ?"));
        copied.bind(1, std::int64_t(kLines));
        if (copied.step() != db::SQLITE_ROW || copied.columnInt64(0) != kRows)
            state.SkipWithError("wrong copies");
        removeCopies(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawInsert(benchmark::State& state) {
    CSqliteDB db;
    open(db);
    const db::SqliteApi* api = db.Api();
    for (auto _ : state) {
        api->exec(db.m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        api->prepare_v2(db.m_db, "INSERT INTO cdpcoords VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
        bool ok = stmt != nullptr;
        for (int l = 1; ok && l <= kLines; ++l)
            for (int c = 1; ok && c <= kCdps; ++c) {
                api->bind_int64(stmt, 1, kRawLineBase + l);
                api->bind_int64(stmt, 2, c);
                api->bind_int64(stmt, 3, 65000000 + c * 1250);
                api->bind_int64(stmt, 4, 24000000 + l * 10000);
                ok = api->step(stmt) == db::SQLITE_DONE;
                api->reset(stmt);
            }
        api->finalize(stmt);
        if (api->exec(db.m_db, "COMMIT", nullptr, nullptr, nullptr) != 0 || !ok)
            state.SkipWithError("raw insert failed");
        state.PauseTiming();
        removeCopies(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Wall time: both end with a commit to the disk.
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CreateFromScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Prints the usual table, then the command's rate as a ratio of the raw insert's rate.
void report(const benchsupport::Results& results) {
    const std::string measured = "BM_CreateFromScreen/iterations:3/real_time";
    const std::string baseline = "BM_RawInsert/iterations:3/real_time";
    if (!results.hasRate(measured) || !results.hasRate(baseline)) return;
    const double ratio = results.rate(measured) / results.rate(baseline);
    benchsupport::printFigure(
        "create_from_screen", ratio, {">=", 0.80},
        benchsupport::format("Create regional project from screen %12.0f CDPs/s, raw prepared "
                             "insert %12.0f CDPs/s, ratio %.2f",
                             results.rate(measured), results.rate(baseline), ratio),
        benchsupport::format(", %u cores", benchsupport::cores()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("SQLite library: %s (%s); %d drawn lines x %d CDPs on disk\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(CSqliteDB().GetLibVersion()), kLines,
                kCdps);
    prepareData();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
