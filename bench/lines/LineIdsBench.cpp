// A new line's id and a line looked up by name, on a main database of 100,000 lines of one country and
// 1,000,000 CDP coordinates. The CDP import of 2,000 new lines is measured with 50,000 regional-line links
// stored against the same import without them (the id of each new line must cost no scan of the links),
// and the reading of the 2,000-line file, which looks every line up by name, against the same reading on an
// empty database (the look-up must cost what the file holds, not what is stored).
#include "db/SqliteDB.h"
#include "lines/UkooaImport.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kStoredLines = benchsupport::sized<int>(100'000, 1000);
constexpr int kStoredCdps = 10; // per stored line: 1,000,000 rows
const int kLinks = benchsupport::sized<int>(50'000, 500);
const int kFileLines = benchsupport::sized<int>(2'000, 20);
constexpr int kFileCdps = 10;

QTemporaryDir* g_dir = nullptr;
QString g_file;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

void run(CSqliteDB& db, const QString& sql) {
    if (db.Execute(sql) != 0) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(db.m_errorText));
        std::exit(1);
    }
}

// The file of the import: 2,000 lines none of which is stored.
void writeFile() {
    g_file = path("new.uko");
    QFile f(g_file);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_file));
        std::exit(1);
    }
    QByteArray bytes;
    char row[96];
    for (int l = 0; l < kFileLines; ++l)
        for (int c = 0; c < kFileCdps; ++c)
            bytes.append(row, std::snprintf(row, sizeof row, "NEW-%05d %d %.2f %.2f\r\n", l, 101 + c,
                                            450000.0 + 173.0 * l + 12.5 * c, 120000.0 + 91.0 * l));
    f.write(bytes);
}

// The three databases the runs start from: empty, 100,000 lines, and the same with 50,000 links.
void makeDatabases() {
    {
        CSqliteDB db;
        benchsupport::createMainDatabase(db, path("empty.db"));
        run(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"));
        run(db, QStringLiteral("INSERT INTO clients (xid,client) VALUES (1,'MOL')"));
        run(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"));
    }
    QFile::copy(path("empty.db"), path("stored.db"));
    {
        CSqliteDB db;
        db.Open(path("stored.db"), QString());
        run(db, QStringLiteral("BEGIN"));
        run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                               "INSERT INTO lines (xid,line,country_id,client_id,projection_id,cdpcoords) "
                               "SELECT i, 'S-' || i, 1, 1, 1, 1 FROM n")
                    .arg(kStoredLines));
        run(db, QStringLiteral("WITH RECURSIVE c(k) AS (SELECT 0 UNION ALL SELECT k+1 FROM c WHERE k<%1) "
                               "INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) "
                               "SELECT xid, 101+k, 45000000+xid*10+k*1250, 12000000+xid*10 FROM lines, c "
                               "ORDER BY xid, k")
                    .arg(kStoredCdps - 1));
        run(db, QStringLiteral("COMMIT"));
    }
    QFile::copy(path("stored.db"), path("linked.db"));
    {
        CSqliteDB db;
        db.Open(path("linked.db"), QString());
        // Regional lines among the stored ones, each linked to two others.
        run(db,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO rlLink2D (rline_id,line_id) SELECT 1+(i/2)*4, 2+(i*7919)%%2 FROM n")
                .arg(kLinks - 1)
                .arg(kStoredLines - 1));
    }
}

// A fresh copy of the named start database, opened in db.
void startFrom(CSqliteDB& db, const char* start) {
    QFile::remove(path("work.db"));
    QFile::copy(path(start), path("work.db"));
    if (db.Open(path("work.db"), QString()) != 0) {
        std::fprintf(stderr, "cannot open the copy of %s\n", start);
        std::exit(1);
    }
}

lines::UkooaImport* newImport(CSqliteDB& db) {
    auto* import = new lines::UkooaImport(db);
    import->setCountryId(QStringLiteral("1"));
    import->setClientId(QStringLiteral("1"));
    import->setProjectionId(QStringLiteral("1"));
    return import;
}

// Reading the file, which looks each of its lines up by name, then writing its 2,000 new lines.
void importInto(benchmark::State& state, const char* start) {
    for (auto _ : state) {
        state.PauseTiming();
        CSqliteDB db;
        startFrom(db, start);
        state.ResumeTiming();
        std::unique_ptr<lines::UkooaImport> import(newImport(db));
        const platform::Status read = import->readFiles({g_file});
        if (!read || import->rowCount() != kFileLines) {
            state.SkipWithError("reading failed");
            break;
        }
        platform::NullProgress progress;
        const lines::WriteResult written = import->write(progress);
        if (!written.ok() || written.lines != kFileLines) {
            state.SkipWithError("writing failed");
            break;
        }
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFileLines);
}

void BM_ImportWithoutLinks(benchmark::State& state) {
    importInto(state, "stored.db");
}
void BM_ImportWithLinks(benchmark::State& state) {
    importInto(state, "linked.db");
}

// Reading the file alone: the look-up by name of each of its lines.
void readOn(benchmark::State& state, const char* start) {
    CSqliteDB db;
    startFrom(db, start);
    for (auto _ : state) {
        std::unique_ptr<lines::UkooaImport> import(newImport(db));
        const platform::Status read = import->readFiles({g_file});
        if (!read || import->rowCount() != kFileLines) {
            state.SkipWithError("reading failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFileLines);
}

void BM_ReadOnEmpty(benchmark::State& state) {
    readOn(state, "empty.db");
}
void BM_ReadOnStoredLines(benchmark::State& state) {
    readOn(state, "stored.db");
}

BENCHMARK(BM_ImportWithoutLinks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportWithLinks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOnEmpty)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadOnStoredLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void report(const benchsupport::Results& results) {
    benchsupport::printRatio("import_with_links", "import of 2,000 new lines with 50,000 regional links",
                             results.time("BM_ImportWithLinks"), "without links",
                             results.time("BM_ImportWithoutLinks"));
    benchsupport::printRatio("read_by_name", "reading 2,000 lines by name on 100,000 stored lines",
                             results.time("BM_ReadOnStoredLines"), "on an empty database",
                             results.time("BM_ReadOnEmpty"));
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
    makeDatabases();
    std::printf(
        "main database: %d lines x %d CDPs of one country, %d regional links; file: %d new lines x %d "
        "CDPs\n",
        kStoredLines, kStoredCdps, kLinks, kFileLines, kFileCdps);
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
