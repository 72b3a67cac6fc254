// The SPS import of a revision 2.1 swath of 1,000,000 records (400,000 R, 100,000 S, 500,000 X) into an
// on-disk 3D block file, end to end, against the raw bound-insert ceiling of the same rows already parsed
// in memory, on the same library and file system in the same run; and the replacement of one 2D line of
// 1,000 records in a block file that holds 1,000,000 rows of other lines against the same in an empty one;
// and the rewrite of the swath's SPS file into the other text encoding, in records per second beside the
// import's.
#include "app/zelmorApp.h"
#include "db/EncodingRewrite.h"
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "db/TextEncoding.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "sps/SpsImporter.h"
#include "support/BenchSupport.h"
#include "support/SpsFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kReceivers = benchsupport::sized<int>(400'000, 4000);
const int kSources = benchsupport::sized<int>(100'000, 1000);
const int kRelations = benchsupport::sized<int>(500'000, 5000);
const long long kRecords = kReceivers + kSources + kRelations;
// Sets the size of the replaced line's receiver file. Its source and relation files get a quarter
// of this each, so the line has 1,500 records in total at full size.
const int kLineRecords = benchsupport::sized<int>(1000, 100);

// Owned by hand: prepare() creates it and main() deletes it once g_app is gone.
QTemporaryDir* g_dir = nullptr;
std::unique_ptr<CzelmorApp> g_app;

QString path(const QString& name) {
    return QDir(g_dir->path()).filePath(name);
}

int receiver(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 2000, 1001 + i % 2000, -12, 1.5, 100, 15, 0.0,
                         650000.0 + 25.0 * (i % 2000), 5200000.0 + 50.0 * (i / 2000), 120.0 + (i % 100) * 0.5,
                         123, 101500);
}

int source(char* out, std::size_t size, int i) {
    // A line holds 1,000 sources on odd point numbers, 1001 to 2999. The easting step of 50.0
    // matches two receiver steps, so source i = 3 (point 1007, easting 650150.0) has the easting
    // of receiver point 1007.
    return std::snprintf(out, size, "S%10d%10d  1E1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 1000, 1001 + 2 * (i % 1000), 0, 12.0, 100, 15, 0.0,
                         650000.0 + 50.0 * (i % 1000), 5200010.0 + 50.0 * (i / 1000), 121.0, 123, 101500);
}

int relation(char* out, std::size_t size, int i) {
    // Five consecutive relations share a record number: i = 0 to 4 give 101, i = 5 gives 102. The
    // receiver range moves up one point per relation and always spans 240 points, as many as the
    // channels 1 to 240.
    return std::snprintf(out, size, "X%-6s%8d11%10d%10d1%5d%5d1%10d%10d%10d1", "", 101 + i / 5,
                         1001 + i / 1000, 1001 + 2 * (i % 1000), 1, 240, 1001 + i / 1000, 1001 + i % 1000,
                         1240 + i % 1000);
}

void writeFile(const QString& file, int count, int (*record)(char*, std::size_t, int)) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
    QByteArray chunk = "H00 SPS format version num.     SPS 2.1\r\nH26 benchmark swath\r\n";
    char row[128];
    for (int i = 0; i < count; ++i) {
        // The record function fills row before append runs, and its return value is the number of
        // characters to copy. The 80-character rows leave room in the 128 bytes for the terminator
        // snprintf adds.
        chunk.append(row, record(row, sizeof row, i));
        chunk.append("\r\n");
        // Rows are gathered to about 1 MiB per write. What is left after the loop, or the whole
        // file when it is small, goes out with the last write.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

void prepare() {
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelmor-bench-spsimport-XXXXXX"));
    writeFile(path(QStringLiteral("sw.R01")), kReceivers, receiver);
    writeFile(path(QStringLiteral("sw.S01")), kSources, source);
    writeFile(path(QStringLiteral("sw.X01")), kRelations, relation);
    writeFile(path(QStringLiteral("line.R")), kLineRecords, receiver);
    writeFile(path(QStringLiteral("line.S")), kLineRecords / 4, source);
    writeFile(path(QStringLiteral("line.X")), kLineRecords / 4, relation);

    // Settings of the run go to the run's own folder, never to the user's.
    benchsupport::keepSettingsIn(g_dir->path());
    g_app = std::make_unique<CzelmorApp>();
    g_app->m_workingDirectory = g_dir->path();
    g_app->m_separated = 1;
    const QString main = path(QStringLiteral("main.db"));
    {
        // Scoped so that this connection is finished with main.db before the application opens it.
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(main));
            std::exit(1);
        }
        db.Execute(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (1,'P1')"));
        db.Execute(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1000,'L1000'),(1500,'L1500')"));
        db.Close();
    }
    g_app->m_seismicDatabase = main;
    g_app->SetDatabasePaths();
    if (g_app->OpenMainDatabase(main, QString()) != 1) std::exit(1);

    // A 2D block file that already holds 1,000,000 receivers of other lines (ids 1 to 999).
    const int otherReceivers = benchsupport::sized(1'000'000, 10'000);
    // Has to run before m_sps2DDb is used below, as this call opens the block file behind it.
    benchsupport::openSpsBlockForImport(*g_app, db::SpsKind::TwoD, QStringLiteral("1"));
    CSqliteDB& block = *g_app->m_sps2DDb;
    // One transaction around the whole fill. Without it SQLite would commit each row on its own,
    // which would make the preparation far slower.
    block.Execute(QStringLiteral("BEGIN"));
    Statement insert(block,
                     QStringLiteral("INSERT INTO receivers VALUES (0,?,100,?,1,'G1','-12','15','100','15','',"
                                    "?,?,1200,'123','101500')"));
    for (int i = 0; i < otherReceivers; ++i) {
        insert.bindAll({std::int64_t(1 + i % 999), std::int64_t(100100 + i), std::int64_t(65000000 + i),
                        std::int64_t(520000000 + i)});
        insert.exec();
    }
    block.Execute(QStringLiteral("COMMIT"));
}

struct ParsedRows {
    // Receivers come first, then sources, in one vector. The two tables have the same 16 columns,
    // so a row range is enough to pick the kind.
    std::vector<std::array<QString, 16>> points;
    std::vector<std::array<QString, 17>> relations;
};

// The rows as the engine binds them, built in memory before the clock starts.
ParsedRows parsedRows() {
    ParsedRows rows;
    rows.points.reserve(kReceivers + kSources);
    for (int i = 0; i < kReceivers + kSources; ++i) {
        const bool r = i < kReceivers;
        // k starts again at 0 for the sources: at full size i = 400,000 is source 0.
        const int k = r ? i : i - kReceivers;
        rows.points.push_back(
            {QStringLiteral("1"), QStringLiteral("1"), QString::number((1001 + k / 2000) * 100),
             QString::number((1001 + k % 2000) * 100), QStringLiteral("1"),
             r ? QStringLiteral("G1") : QStringLiteral("E1"), QStringLiteral("-12"), QStringLiteral("15"),
             QStringLiteral("100"), QStringLiteral("15"), QString(),
             QString::number(65000000 + 2500 * (k % 2000)), QString::number(520000000 + 5000 * (k / 2000)),
             QString::number(1200 + k % 100), QStringLiteral("123"), QStringLiteral("101500")});
    }
    rows.relations.reserve(kRelations);
    for (int i = 0; i < kRelations; ++i)
        rows.relations.push_back(
            {QStringLiteral("1"), QStringLiteral("1"), QString(), QString::number(101 + i / 5),
             QStringLiteral("1"), QStringLiteral("1"), QString::number((1001 + i / 1000) * 100),
             QString::number((1001 + 2 * (i % 1000)) * 100), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("240"), QStringLiteral("1"), QString::number((1001 + i / 1000) * 100),
             QString::number((1001 + i % 1000) * 100), QString::number((1240 + i % 1000) * 100),
             QStringLiteral("1"), QStringLiteral("240")});
    return rows;
}

// Columns the engine binds as 64-bit integers.
constexpr bool kPointInt[16] = {false, false, false, true, false, false, false, false,
                                false, false, false, true, true,  true,  false, false};
// The flags go by position in the ParsedRows arrays, counted from 0: here the source line (6), the
// source point (7) and the last column (16). Reordering a row means reordering its flags.
constexpr bool kRelationInt[17] = {false, false, false, false, false, false, true,  true, false,
                                   false, false, false, false, false, false, false, true};

void BM_RawInsertCeiling(benchmark::State& state) {
    // Built once, ahead of the loop, so that making the strings is not part of the measured
    // ceiling.
    const ParsedRows rows = parsedRows();
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = path(QStringLiteral("ceiling.db"));
        // Starts from an empty file, so rows of an earlier pass cannot add to the table or index
        // size.
        QFile::remove(file);
        CSqliteDB db;
        QString message;
        db.Open(file, QString());
        schema::CheckSchema(db, schema::SpsSchema(), message);
        // The indexes exist before the first insert, so the ceiling includes the cost of
        // maintaining them row by row.
        for (const char* index : schema::Sps3DIndexStatements())
            db.Execute(QString::fromLatin1(index));
        // The statements below call the library's functions directly through this table, without
        // the Statement wrapper, yet on the connection and library CSqliteDB opened.
        const db::SqliteApi* api = db.Api();
        state.ResumeTiming();
        db.Execute(QStringLiteral("BEGIN"));
        // Inserts rows from (included) up to to (not included) with a single prepared statement.
        // The table parameter is generic because the point and relation rows are arrays of
        // different lengths.
        const auto run = [&](const QString& sql, const auto& table, const bool* isInt, int columns, int from,
                             int to) {
            sqlite3_stmt* stmt = nullptr;
            api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
            for (int r = from; r < to; ++r) {
                const auto& row = table[std::size_t(r)];
                // SQLite numbers parameters from 1, hence c + 1. The text length is given in
                // bytes, two per UTF-16 unit, so "G1" is passed as 4. Integer columns are
                // converted from their strings here, inside the timed part.
                for (int c = 0; c < columns; ++c) {
                    if (isInt[c])
                        api->bind_int64(stmt, c + 1, row[std::size_t(c)].toLongLong());
                    else
                        api->bind_text16(stmt, c + 1, row[std::size_t(c)].utf16(),
                                         int(row[std::size_t(c)].size() * 2), db::SQLITE_TRANSIENT);
                }
                api->step(stmt);
                // A stepped statement must be reset before it can be bound again. Old bindings
                // survive a reset, but the next row overwrites all of them.
                api->reset(stmt);
            }
            // Finalized before the database is closed, since SQLite will not fully close a
            // connection that still has statements.
            api->finalize(stmt);
        };
        const QString q16 = QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?");
        run(QStringLiteral("INSERT INTO receivers VALUES (%1)").arg(q16), rows.points, kPointInt, 16, 0,
            kReceivers);
        // The sources are the second part of the points: rows 400,000 up to 500,000 at full size.
        run(QStringLiteral("INSERT INTO sources VALUES (%1)").arg(q16), rows.points, kPointInt, 16,
            kReceivers, kReceivers + kSources);
        // Relations have one column more than points, so a seventeenth placeholder is added to the
        // shared sixteen.
        run(QStringLiteral("INSERT INTO relations VALUES (%1,?)").arg(q16), rows.relations, kRelationInt, 17,
            0, kRelations);
        // The commit is timed because that is when the rows are made durable; closing the file is
        // not.
        db.Execute(QStringLiteral("COMMIT"));
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_InsertFilesSwath(benchmark::State& state) {
    for (auto _ : state) {
        // A new importer for each pass, so no state is carried over. The timed part covers reading
        // and parsing the three files as well as storing them, which the raw ceiling leaves out.
        sps::CSpsImporter importer(*g_app);
        importer.m_dimension = QStringLiteral("3D");
        importer.m_aprojectId = QStringLiteral("1");
        importer.m_spsVersion = sps::SPS_VERSION_REV21;
        importer.m_receiverFile = path(QStringLiteral("sw.R01"));
        importer.m_sourceFile = path(QStringLiteral("sw.S01"));
        importer.m_relationFile = path(QStringLiteral("sw.X01"));
        platform::NullProgress progress;
        if (importer.InsertFiles(progress) != sps::CSpsImporter::Outcome::Loaded)
            state.SkipWithError(qPrintable(importer.m_message));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The swath's SPS file as the import left it (1,000,000 records with their indexes), rewritten into the
// other text encoding, as an SPS file of another program's main database is at its first opening.
void BM_RewriteSwathInOtherEncoding(benchmark::State& state) {
    // This file is the product of BM_InsertFilesSwath, so that benchmark has to run first. Without
    // it the copy below fails and this benchmark is reported as skipped.
    const QString swath = path(QStringLiteral("3DSPS_00001_00010.db"));
    const QString copy = path(QStringLiteral("rewrite.db"));
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy refuses to overwrite, so the copy of an earlier pass must go first. Working
        // on a copy leaves the imported swath as it was.
        QFile::remove(copy);
        if (!QFile::copy(swath, copy)) state.SkipWithError("the swath's SPS file cannot be copied");
        // Picks an encoding the copy does not have, so there is real converting to do: UTF-8 goes
        // to UTF-16le, and whatever else is found goes to UTF-8.
        const QString other = db::FileTextEncoding(copy) == QLatin1String("UTF-8")
                                  ? QStringLiteral("UTF-16le")
                                  : QStringLiteral("UTF-8");
        platform::NullProgress progress;
        state.ResumeTiming();
        const platform::Status rewritten =
            db::RewriteInEncoding(g_app->m_mainDb->LibraryPath(), copy, other, progress);
        if (!rewritten) state.SkipWithError(qPrintable(rewritten.message()));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// "Change db pass" on a main database of 20 MB on the encrypting library: a key set on the file, then
// taken off again; each is the rewrite of the whole file in place. The time of one change per 10 MB is
// the README's figure.
const int kKeyChangeMegabytes = benchsupport::sized(20, 2);
// The measured file size, which differs from the nominal megabytes. It stays 0 if the benchmark
// did not run or could not make its file, and report() then leaves the figure out.
qint64 g_keyChangeBytes = 0;

void BM_ChangeKeyOfMainDatabase(benchmark::State& state) {
    // Named explicitly, because this benchmark needs the encrypting library whichever one the
    // application itself uses.
    const QString library = QStringLiteral("libsqlcipher.so.0");
    const QString file = path(QStringLiteral("keychange.db"));
    const QString key = QStringLiteral("bench-Key-1");
    {
        // The maker connection lives only in this block, so it is gone before the file is measured
        // and rewritten. The row count is 2,850 per megabyte: 20 * 2850 = 57,000 rows, whose
        // 300-byte blobs alone come to about 17 MB.
        QFile::remove(file);
        CSqliteDB maker(library);
        // Rows of a few hundred bytes, text and blobs, with an index, as a main database has them.
        if (maker.Open(file, QString()) != 0 ||
            maker.Execute(
                QStringLiteral("CREATE TABLE lines (id INTEGER PRIMARY KEY, name TEXT, data BLOB); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                               "i < %1) INSERT INTO lines SELECT i, 'line ' || i, randomblob(300) "
                               "FROM n; CREATE INDEX lines_name ON lines (name)")
                    .arg(kKeyChangeMegabytes * 2850)) != 0) {
            state.SkipWithError("the database cannot be made");
            return;
        }
    }
    g_keyChangeBytes = QFileInfo(file).size();
    for (auto _ : state) {
        platform::NullProgress progress;
        // The second call takes the key set by the first as its old key, which returns the file to
        // its starting state and lets the next pass repeat the pair.
        const platform::Status set = db::RewriteWithKey(library, file, QString(), key, progress);
        if (!set) state.SkipWithError(qPrintable(set.message()));
        const platform::Status off = db::RewriteWithKey(library, file, key, QString(), progress);
        if (!off) state.SkipWithError(qPrintable(off.message()));
    }
    // Each pass rewrites the file twice, hence the factor 2.
    state.SetBytesProcessed(state.iterations() * 2 * g_keyChangeBytes);
}

// Shared by the two replace benchmarks, which differ only in the line id and so in the block file
// the rows go to. The three input files are the same, so a difference in time comes from what the
// block already holds.
void replaceLine(benchmark::State& state, const char* lineId) {
    for (auto _ : state) {
        sps::CSpsImporter importer(*g_app);
        importer.m_dimension = QStringLiteral("2D");
        importer.m_lineId = QString::fromLatin1(lineId);
        importer.m_aprojectId = QStringLiteral("0");
        importer.m_spsVersion = sps::SPS_VERSION_REV21;
        importer.m_receiverFile = path(QStringLiteral("line.R"));
        importer.m_sourceFile = path(QStringLiteral("line.S"));
        importer.m_relationFile = path(QStringLiteral("line.X"));
        platform::NullProgress progress;
        if (importer.InsertFiles(progress) != sps::CSpsImporter::Outcome::Loaded)
            state.SkipWithError(qPrintable(importer.m_message));
    }
    // Counts 1,000 receivers, 250 sources and 250 relations at full size: 1000 + 1000 / 2 = 1,500
    // records per replacement.
    state.SetItemsProcessed(state.iterations() * (kLineRecords + kLineRecords / 2));
}

void BM_ReplaceLineInFullBlock(benchmark::State& state) {
    replaceLine(state, "1000");
}
void BM_ReplaceLineInEmptyBlock(benchmark::State& state) {
    replaceLine(state, "1500");
}

BENCHMARK(BM_RawInsertCeiling)->Unit(benchmark::kMillisecond)->Iterations(1);
// Must stay ahead of the rewrite benchmark, which copies the file this one leaves behind. The
// iteration counts are part of the names report() looks up, such as "/iterations:10" for the
// replacements.
BENCHMARK(BM_InsertFilesSwath)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewriteSwathInOtherEncoding)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChangeKeyOfMainDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceLineInFullBlock)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReplaceLineInEmptyBlock)->Unit(benchmark::kMillisecond)->Iterations(10);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const double ceiling = results.time("BM_RawInsertCeiling/iterations:1");
    const double engine = results.time("BM_InsertFilesSwath/iterations:1");
    const double full = results.time("BM_ReplaceLineInFullBlock/iterations:10");
    const double empty = results.time("BM_ReplaceLineInEmptyBlock/iterations:10");
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    // Times are in milliseconds, so dividing by 1000 gives seconds: 1,000,000 records in 4,000 ms
    // are 250,000 records/s.
    std::printf("raw insert ceiling: %.0f records/s\n", double(kRecords) / (ceiling / 1000.0));
    std::printf("InsertFiles end to end: %.0f records/s\n", double(kRecords) / (engine / 1000.0));
    // Speeds are compared through times, so the ceiling's time is on top: 4,000 ms against 6,000
    // ms for the import gives 0.67, meaning two thirds of the raw speed, above the required 0.5.
    benchsupport::printFigure("end_to_end_vs_ceiling", ceiling / engine, {">=", 0.5},
                              benchsupport::format("end to end / ceiling: %.2f", ceiling / engine));
    const double rewrite = results.time("BM_RewriteSwathInOtherEncoding/iterations:1");
    std::printf("rewriting that SPS file into the other text encoding: %.0f records/s (the import: %.0f "
                "records/s)\n",
                double(kRecords) / (rewrite / 1000.0), double(kRecords) / (engine / 1000.0));
    const double keyChange = results.time("BM_ChangeKeyOfMainDatabase/iterations:1");
    // Skips the figure when the key benchmark has no result, which also avoids a division by zero.
    if (keyChange > 0 && g_keyChangeBytes > 0) {
        // Halved because one pass sets the key and takes it off, then scaled to 10 * 1,048,576
        // bytes. With 3,000 ms for a pass on a file of 20 such megabytes: 1,500 / 2 = 750 ms.
        const double per10Mb = keyChange / 2 / (double(g_keyChangeBytes) / (10 << 20));
        benchsupport::printFigure(
            "key_change_ms_per_10mb", per10Mb, {"<=", 5000, "ms"},
            benchsupport::format(
                "Change db pass on a main database of %.1f MB: %.0f ms per 10 MB (a key set, "
                "then taken off: %.0f ms)",
                double(g_keyChangeBytes) / (1 << 20), per10Mb, keyChange));
    }
    // Near 1 means the cost of replacing a line does not depend on the other lines' rows; 30 ms
    // against 20 ms gives 1.50, still within the limit of 2.
    benchsupport::printFigure(
        "replace_line_full_vs_empty", full / empty, {"<=", 2},
        benchsupport::format("replacing a 1,000-record line: %.1f ms in a block of 1,000,000 "
                             "rows, %.1f ms in an empty block: %.2fx",
                             full, empty, full / empty));
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which loads its platform plugin on construction.
    benchsupport::useOffscreenPlatform();
    QApplication qapp(argc, argv);
    benchsupport::initialize(argc, argv);
    prepare();
    benchsupport::runBenchmarks(report);
    // Releases the application and its open databases before deleting g_dir removes their folder.
    // It also happens while qapp is alive, which would not be so if the global were left to be
    // destroyed after main().
    g_app.reset();
    delete g_dir;
    return 0;
}
