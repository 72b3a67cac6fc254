// The integrity check of a large main database, every box ticked, listing only: timed in pairs with the
// floor of stepping once through every table the checks read (SELECT rowid, * of each), on the same file
// in the same run. On a database fifty times smaller the row-by-row form runs as well, and its report must
// be the same byte for byte.
#include "AllChecks.h"
#include "PerRowChecks.h"

#include "controls/ReportFile.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/MainChecks.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Benchmark functions receive only their state, so main hands them the folder and the open
// databases through these globals.
QString g_dir;
std::unique_ptr<CSqliteDB> g_full;
std::unique_ptr<CSqliteDB> g_small;
// The two small benchmarks leave their reports here and main compares them after the run. A report
// stays empty if its benchmark did not run.
QByteArray g_setReport;
QByteArray g_rowReport;
int g_errors = 0;

// Shows nothing and cancels nothing; counts the error boxes the checks would show.
class QuietHost : public maintenance::CheckHost {
public:
    std::unique_ptr<platform::Progress> createProgress() override {
        return std::make_unique<platform::NullProgress>();
    }
    // The run goes on after an error, so that all of them are printed; main turns a count above
    // zero into exit status 1.
    void showError(const QString& text) override {
        ++g_errors;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

// Sizes of the full database; the small one divides each by 50.
struct Sizes {
    int lines = 100'000;
    int projects = 10'000;
    int references = 1'000; // processors, clients, countries, contractors, wells, avsp, swaths
    // buildDatabase does not divide this one. The cdpcoords rows shrink with the lines instead:
    // 1,000,000 in the full database and 20,000 at divisor 50.
    int cdpPerLine = 10;
    int links = 10'000;
    int others = 10'000; // acquired lines, polygons, contours
};

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// The value of reference n: mostly a row of count targets, every 97th one missing, every 89th empty.
db::SqlValue ref(std::int64_t n, int count) {
    // Rows are numbered 1 to count, so a value above count has no target: ref(97, 1000) gives 1000
    // + 1 + 6 = 1007. This test comes first, so a multiple of both 97 and 89 counts as missing.
    if (n % 97 == 0) return std::int64_t(count + 1 + n % 7);
    // An empty text, not NULL.
    if (n % 89 == 0) return QString();
    // The result stays within 1 to count and is never 0: ref(5, 1000) is 6 and ref(1000, 1000)
    // wraps to 1. A count of 0 would divide by zero.
    return std::int64_t(1 + n % count);
}

// Builds the same kind of database at any size, with its broken references in fixed places, and
// returns it still open. The contents depend on the divisor alone, so every run checks the same
// data.
std::unique_ptr<CSqliteDB> buildDatabase(const QString& path, int divisor) {
    Sizes z;
    z.lines /= divisor;
    z.projects /= divisor;
    z.references /= divisor;
    z.links /= divisor;
    z.others /= divisor;
    QFile::remove(path);
    auto db = std::make_unique<CSqliteDB>();
    QString message;
    // Open reports success with 0 and CheckSchema with 1.
    if (db->Open(path, QString()) != 0 || schema::CheckSchema(*db, schema::MainSchema(), message) != 1)
        fail("cannot create the database", db->m_errorText + message);
    for (const char* statement : schema::MainExtraStatements())
        db->Execute(QString::fromLatin1(statement));
    // Without one transaction around the fill, SQLite would commit each of the more than a million
    // inserts by itself, which is far slower.
    Transaction transaction(*db);
    // Prepares the statement once and runs it for i from 1 to count. Starting at 1 matters,
    // because ref takes the targets to be numbered from 1. The values must come in the order of
    // the placeholders.
    auto fill = [&](const QString& sql, int count,
                    const std::function<std::vector<db::SqlValue>(int)>& values) {
        Statement insert(*db, sql);
        for (int i = 1; i <= count; ++i) {
            insert.bindAll(values(i));
            if (insert.exec() != 0) fail("cannot insert", sql + QLatin1Char(' ') + insert.errorText());
        }
    };
    const int refs = z.references;
    // Makes the row function for tables that hold just a number and a name. The prefix is captured
    // by value because the returned function outlives this call.
    auto named = [](const char* prefix) {
        return [prefix](int i) -> std::vector<db::SqlValue> {
            return {std::int64_t(i), QStringLiteral("%1 %2").arg(QString::fromLatin1(prefix)).arg(i)};
        };
    };
    fill(QStringLiteral("INSERT INTO countries (xid,country) VALUES (?,?)"), refs, named("country"));
    fill(QStringLiteral("INSERT INTO processors (xid,processor) VALUES (?,?)"), refs, named("processor"));
    fill(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (?,?)"), refs, named("contractor"));
    // The processing types, project types and projections keep their sizes of 10, 5 and 100 at
    // every divisor. Later ref calls repeat these numbers, so a changed size must be changed there
    // too.
    fill(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (?,?)"), 10, named("type"));
    fill(QStringLiteral("INSERT INTO projecttypes (xid,projecttype) VALUES (?,?)"), 5, named("ptype"));
    // In the full database client 97 points to a missing country. At divisor 50 there are only 20
    // clients, so i reaches neither 89 nor 97 and all their countries exist; there the broken
    // references come from the larger tables.
    fill(QStringLiteral("INSERT INTO clients (xid,client,country_id) VALUES (?,?,?)"), refs, [&](int i) {
        return std::vector<db::SqlValue>{std::int64_t(i), QStringLiteral("client %1").arg(i), ref(i, refs)};
    });
    fill(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,?,?)"), 100,
         [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i), ref(i, refs),
                                              QStringLiteral("projection %1").arg(i)};
         });
    // The shifted arguments spread the gaps over the rows. Project 97 lacks its client, projection
    // and project type together, while project 96 lacks only its processor and project 95 only its
    // country.
    fill(QStringLiteral("INSERT INTO projects (xid,project,client_id,processor_id,country_id,projection_id,"
                        "projecttype_id) VALUES (?,?,?,?,?,?,?)"),
         z.projects, [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i),  QStringLiteral("project %1").arg(i),
                                              ref(i, refs),     ref(i + 1, refs),
                                              ref(i + 2, refs), ref(i, 100),
                                              ref(i, 5)};
         });
    fill(QStringLiteral(
             "INSERT INTO alines (xid,line,country_id,projection_id,contractor_id) VALUES (?,?,?,?,?)"),
         z.others, [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i), QStringLiteral("aline %1").arg(i),
                                              ref(i, refs), ref(i, 100), ref(i + 3, refs)};
         });
    fill(QStringLiteral(
             "INSERT INTO lines (xid,line,project_id,country_id,processor_id,projection_id,aline_id,"
             "client_id,processingtype_id,year,cdpcoords,comment) VALUES (?,?,?,?,?,?,?,?,?,2020,10,"
             "'processed')"),
         z.lines, [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i),
                                              QStringLiteral("L-%1").arg(i),
                                              ref(i, z.projects),
                                              ref(i + 1, refs),
                                              ref(i + 2, refs),
                                              ref(i, 100),
                                              ref(i + 3, z.others),
                                              ref(i + 4, refs),
                                              ref(i, 10)};
         });
    fill(QStringLiteral("INSERT INTO aprojects3D (xid,project,country_id,contractor_id,projection_id) "
                        "VALUES (?,?,?,?,?)"),
         refs, [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i), QStringLiteral("3D %1").arg(i), ref(i, refs),
                                              ref(i + 1, refs), ref(i, 100)};
         });
    fill(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (?,?,?)"), refs, [&](int i) {
        return std::vector<db::SqlValue>{std::int64_t(i), ref(i, refs), QStringLiteral("swath %1").arg(i)};
    });
    fill(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id) VALUES (?,?,?,?)"), refs,
         [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i), QStringLiteral("well %1").arg(i), ref(i, refs),
                                              ref(i, 100)};
         });
    fill(
        QStringLiteral("INSERT INTO avsp (xid,vsp_name,contractor_id,country_id,well_id) VALUES (?,?,?,?,?)"),
        refs, [&](int i) {
            return std::vector<db::SqlValue>{std::int64_t(i), QStringLiteral("vsp %1").arg(i), ref(i, refs),
                                             ref(i + 1, refs), ref(i + 2, refs)};
        });
    fill(QStringLiteral("INSERT INTO grids3d (xid,project_id,projection_id) VALUES (?,?,?)"), refs,
         [&](int i) {
             return std::vector<db::SqlValue>{std::int64_t(i), ref(i, z.projects), ref(i, 100)};
         });
    // Rows come in runs that share a project: i from 10 to 19 gives ref(2), and i from 960 to 969
    // gives ref(97), ten rows with the same missing project. The first run has nine rows because i
    // starts at 1.
    fill(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (?,?,?)"), z.others,
         [&](int i) {
             return std::vector<db::SqlValue>{ref(i / 10 + 1, z.projects), std::int64_t(i), std::int64_t(i)};
         });
    fill(QStringLiteral("INSERT INTO contoures2D (project_id,easting,northing) VALUES (?,?,?)"), z.others,
         [&](int i) {
             return std::vector<db::SqlValue>{ref(i / 10 + 1, z.projects), std::int64_t(i), std::int64_t(i)};
         });
    fill(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)"),
         z.lines * z.cdpPerLine, [&](int i) {
             const int line = (i - 1) / z.cdpPerLine + 1;
             return std::vector<db::SqlValue>{ref(line, z.lines), std::int64_t(i), std::int64_t(65000000 + i),
                                              std::int64_t(24000000 + i)};
         });
    // The shift by 5 breaks the two ends of a link on different rows: row 97 lacks its project and
    // row 92 its processor. The other link tables follow the same pattern.
    fill(QStringLiteral("INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES (?,'x',?)"),
         z.links, [&](int i) {
             return std::vector<db::SqlValue>{ref(i, z.projects), ref(i + 5, refs)};
         });
    fill(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (?,?)"), z.links, [&](int i) {
        return std::vector<db::SqlValue>{ref(i, z.projects), ref(i + 5, refs)};
    });
    fill(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (?,?)"), z.links, [&](int i) {
        return std::vector<db::SqlValue>{ref(i, z.projects), ref(i + 5, refs)};
    });
    // Both ends refer to lines here, and the shift also keeps an ordinary link from joining a line
    // to itself.
    fill(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (?,?)"), z.links, [&](int i) {
        return std::vector<db::SqlValue>{ref(i, z.lines), ref(i + 5, z.lines)};
    });
    fill(QStringLiteral("INSERT INTO upholes (uphole,country_id,projection_id) VALUES (?,?,?)"), refs,
         [&](int i) {
             return std::vector<db::SqlValue>{QStringLiteral("uphole %1").arg(i), ref(i, refs), ref(i, 100)};
         });
    fill(QStringLiteral("INSERT INTO borders (projection_id,interval_id,ident,easting,northing) "
                        "VALUES (?,1,?,0,0)"),
         refs, [&](int i) {
             return std::vector<db::SqlValue>{ref(i, 100), std::int64_t(i)};
         });
    if (transaction.commit() != 0) fail("cannot fill the database", transaction.errorText());
    return db;
}

// Every table the twenty-one checks read.
constexpr const char* kCheckedTables[] = {
    "processors", "countries", "clients",    "contractors", "projections", "processingtypes", "ppLink",
    "link3Dpps",  "ppLinkVSP", "rlLink2D",   "projects",    "lines",       "alines",          "aprojects3D",
    "avsp",       "wells",     "poligons3d", "grids3d",     "cdpcoords",   "swathes",         "contoures2D"};

// Runs either form of the checks and returns its report as bytes. Both classes are built from the
// same arguments and driven by the same runAllChecks, so a difference between two reports comes
// from the checks themselves.
template <typename Checks> QByteArray runChecks(CSqliteDB& db, const QString& name) {
    const QString path = QDir(g_dir).filePath(name);
    {
        // The inner block destroys the checks and the report before the file is read back, so what
        // is returned is a finished report.
        controls::ReportFile report(path);
        if (!report.open()) fail("cannot write", path);
        QuietHost host;
        Checks checks(db, report, host, false);
        maintenancetest::runAllChecks(checks);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The floor: one step through every checked table.
double stepEveryCheckedTableOnce() {
    QElapsedTimer timer;
    timer.start();
    std::int64_t rows = 0;
    for (const char* table : kCheckedTables) {
        // Preparing the statement counts as part of the floor. The loop only steps and takes no
        // column values, which keeps the floor close to the bare cost of visiting the rows.
        Statement statement(*g_full,
                            QStringLiteral("SELECT rowid, * FROM %1").arg(QString::fromLatin1(table)));
        while (statement.step() == db::SQLITE_ROW)
            ++rows;
    }
    // Keeps the compiler from dropping the count as unused.
    benchmark::DoNotOptimize(rows);
    return benchsupport::millisecondsSince(timer);
}

// Every box, listing only, timed in pairs with the floor.
void BM_IntegrityChecksListOnly(benchmark::State& state) {
    // The time covers a whole run: creating the report, all the checks and reading the file back.
    const auto checks = [] {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(
            runChecks<maintenance::MainChecks>(*g_full, QStringLiteral("full.txt")).size());
        return benchsupport::millisecondsSince(timer);
    };
    // The floor comes first and the measured work second; swapping them would turn the ratio
    // upside down.
    benchsupport::measureInPairs(state, stepEveryCheckedTableOnce, checks);
}

void BM_SmallSetBased(benchmark::State& state) {
    // The report is kept for the comparison in main, and with more than one iteration the last
    // would stay. The two small benchmarks write to different files, so neither overwrites the
    // other's report.
    for (auto _ : state)
        g_setReport = runChecks<maintenance::MainChecks>(*g_small, QStringLiteral("small-set.txt"));
}

void BM_SmallRowByRow(benchmark::State& state) {
    for (auto _ : state)
        g_rowReport = runChecks<maintenancetest::PerRowChecks>(*g_small, QStringLiteral("small-row.txt"));
}

// The iteration count and the time mode become part of the benchmark's name. The report function
// looks the results up by that full name, so a change here has to be repeated there.
BENCHMARK(BM_IntegrityChecksListOnly)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
// Wall-clock time, because the library's default of CPU time would leave out waiting for the disk.
BENCHMARK(BM_SmallSetBased)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SmallRowByRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Prints the usual table, then the checks' time as a multiple of the floor (the median of the pairs'
// ratios), and the small database's two forms side by side.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures checks =
        benchsupport::pairFigures(results, "BM_IntegrityChecksListOnly/iterations:9/manual_time");
    // There are no figures when a filter left this benchmark out, and then nothing is printed for
    // it.
    if (checks.has)
        benchsupport::printFigure(
            "checks_list_only", checks.measuredPerFloor, {"<=", 3.00},
            benchsupport::format(
                "every box, list only: %.1f ms vs stepping every checked table %.1f ms (medians "
                "of %d pairs): ratio %.2f",
                checks.measuredMs, checks.floorMs, checks.pairs, checks.measuredPerFloor));
    const double set = results.time("BM_SmallSetBased/iterations:1/real_time");
    const double row = results.time("BM_SmallRowByRow/iterations:1/real_time");
    // A set-based time of 0 skips the line and with it the division by zero. With 20 ms set-based
    // and 500 ms row by row it prints 25.0x.
    if (set > 0)
        std::printf("1/50 database: set-based %.1f ms, row by row %.1f ms (%.1fx)\n", set, row, row / set);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = dir.path();
    // A folder of one's own keeps the databases and reports for a look afterwards.
    if (const char* keep = std::getenv("ZELMOR_BENCH_DIR")) g_dir = QString::fromLocal8Bit(keep);
    // The numbers are divisors, so the larger one gives the smaller database. Files of the same
    // name in a kept folder are removed and built anew.
    g_full = buildDatabase(QDir(g_dir).filePath(QStringLiteral("full.db")), benchsupport::sized(1, 100));
    // The divisor 1000 is the largest that works: it leaves one row in each reference table, and
    // beyond it the count would be 0 and ref would divide by zero.
    g_small = buildDatabase(QDir(g_dir).filePath(QStringLiteral("small.db")), benchsupport::sized(50, 1000));
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(g_full->GetLibVersion()), benchsupport::cores());

    // With this variable set to any value, each check is timed alone and then one step through
    // each table, before the benchmarks start. Errors shown here also count in g_errors.
    if (std::getenv("ZELMOR_BENCH_DETAIL")) {
        controls::ReportFile report(QDir(g_dir).filePath(QStringLiteral("detail.txt")));
        report.open();
        QuietHost host;
        maintenance::MainChecks checks(*g_full, report, host, false);
        using Routine = maintenance::CheckEnd (maintenance::MainChecks::*)();
        // The names and their order match kCheckedTables, so the time of a check can be set beside
        // the step time of its table. A new check needs its entry here to show up in the detail.
        const std::pair<const char*, Routine> routines[] = {
            {"processors", &maintenance::MainChecks::ListUnreferencedProcessors},
            {"countries", &maintenance::MainChecks::ListUnreferencedCountries},
            {"clients", &maintenance::MainChecks::ListUnreferencedClients},
            {"contractors", &maintenance::MainChecks::ListUnreferencedContractors},
            {"projections", &maintenance::MainChecks::ListUnreferencedProjections},
            {"processingtypes", &maintenance::MainChecks::ListUnreferencedProcessingTypes},
            {"ppLink", &maintenance::MainChecks::CheckPpLink},
            {"link3Dpps", &maintenance::MainChecks::CheckLink3Dpps},
            {"ppLinkVSP", &maintenance::MainChecks::CheckPpLinkVSP},
            {"rlLink2D", &maintenance::MainChecks::CheckRlLink2D},
            {"projects", &maintenance::MainChecks::CheckProjectsReferences},
            {"lines", &maintenance::MainChecks::CheckLinesReferences},
            {"alines", &maintenance::MainChecks::CheckALinesReferences},
            {"aprojects3D", &maintenance::MainChecks::CheckAProjects3DReferences},
            {"avsp", &maintenance::MainChecks::CheckAvspReferences},
            {"wells", &maintenance::MainChecks::CheckWellsReferences},
            {"poligons3d", &maintenance::MainChecks::CheckPoligons3DReferences},
            {"grids3d", &maintenance::MainChecks::CheckGrids3DReferences},
            {"cdpcoords", &maintenance::MainChecks::CheckCdpcoordsReferences},
            {"swathes", &maintenance::MainChecks::CheckSwathesReferences},
            {"contoures2D", &maintenance::MainChecks::CheckContoures2DReferences}};
        for (const auto& [name, routine] : routines) {
            QElapsedTimer timer;
            timer.start();
            (checks.*routine)();
            std::printf("%-16s %8.1f ms\n", name, double(timer.nsecsElapsed()) / 1e6);
        }
        for (const char* table : kCheckedTables) {
            QElapsedTimer timer;
            timer.start();
            Statement statement(*g_full,
                                QStringLiteral("SELECT rowid, * FROM %1").arg(QString::fromLatin1(table)));
            // The body is empty because the stepping itself is what is timed.
            while (statement.step() == db::SQLITE_ROW) {
            }
            std::printf("step %-16s %8.1f ms\n", table, double(timer.nsecsElapsed()) / 1e6);
        }
    }

    // This comes after the building, so both databases are made even when a filter picks only one
    // benchmark.
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);

    // Looked at only after all benchmarks, so the printed figures are there even when the run is
    // declared failed.
    if (g_errors) {
        std::printf("FAILED: the checks showed %d error boxes\n", g_errors);
        return 1;
    }
    // Both reports are empty when neither small benchmark ran, and then there is nothing to
    // compare.
    if (!g_setReport.isEmpty() || !g_rowReport.isEmpty()) {
        // A difference in a single byte, even in the order of the rows listed, makes the run fail.
        if (g_setReport != g_rowReport) {
            std::printf(
                "FAILED: the row-by-row report of the 1/50 database differs from the set-based one\n");
            return 1;
        }
        std::printf("1/50 database: both reports identical (%lld bytes)\n",
                    static_cast<long long>(g_setReport.size()));
    }
    return 0;
}
