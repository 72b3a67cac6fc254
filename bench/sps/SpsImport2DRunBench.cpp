// The insertion run of the 2D SPS import: 1,000 lines of 1,000 records each (600 R, 200 S, 200 X) from
// their own files into one block file in separated mode, against loading the same 1,000,000 records as a
// single line through the engine in the same run (the lines all fall into one block file). The ratio shows
// what the per-line work costs: the look-ups, the acquired and processed line inserts, the block switch, the
// log and the statistics.
#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "platform/Progress.h"
#include "sps/SpsImport2D.h"
#include "sps/SpsImporter.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

const int kLines = benchsupport::sized<int>(1000, 10);
const int kReceivers = benchsupport::sized<int>(600, 60);
const int kSources = benchsupport::sized<int>(200, 20);
const int kRelations = benchsupport::sized<int>(200, 20);
// The 1LL makes the product 64-bit. At full size it is 1,000 * (600 + 200 + 200) = 1,000,000, the
// count both benchmarks report as items and so the basis for comparing them.
const long long kRecords = 1LL * kLines * (kReceivers + kSources + kRelations);

// Made in prepare() and deleted by hand at the end of main(), after g_app, because the
// application's databases lie inside this folder.
QTemporaryDir* g_dir = nullptr;
std::unique_ptr<CzelmorApp> g_app;
// Holds the .R paths alone. The .S and .X files of a line share its folder and base name, and
// BuildSpsFileTriples is handed nothing but this list.
QStringList g_receiverFiles;

QString path(const QString& name) {
    return QDir(g_dir->path()).filePath(name);
}

// Record i of a line; line is the line number in the file.
int receiver(char* out, std::size_t size, int line, int i) {
    // The widths add up to 80 characters, and the fields are told apart by column alone, so a
    // value wider than its field would shift everything after it. Elevation repeats every 100
    // records: i = 99 gives 169.5, i = 100 gives 120.0 again.
    return std::snprintf(out, size, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d", line,
                         1001 + i, -12, 1.5, 100, 15, 0.0, 650000.0 + 25.0 * i, 5200000.0 + 50.0 * line,
                         120.0 + (i % 100) * 0.5, 123, 101500);
}
int source(char* out, std::size_t size, int line, int i) {
    // Sources stand at every third receiver point: i = 2 gives point 1007 at easting 650150.0, the
    // same as receiver i = 6. The step of 75.0 must stay three times the receivers' 25.0 for this
    // to hold.
    return std::snprintf(out, size, "S%10d%10d  1E1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d", line,
                         1001 + 3 * i, 0, 12.0, 100, 15, 0.0, 650000.0 + 75.0 * i, 5200010.0 + 50.0 * line,
                         121.0, 123, 101500);
}
int relation(char* out, std::size_t size, int line, int i) {
    // Source point 1001 + 3 * i repeats the formula of source(), so relation i refers to source i.
    // The receiver range spans 240 points, matching channels 1 to 240: i = 0 covers 1001 to 1240,
    // i = 199 covers 1200 to 1439, inside the 600 receivers of a full-size line.
    return std::snprintf(out, size, "X%-6s%8d11%10d%10d1%5d%5d1%10d%10d%10d1", "", 101 + i, line,
                         1001 + 3 * i, 1, 240, line, 1001 + i % 360, 1240 + i % 360);
}

void writeFile(const QString& file, int lines, int count, int (*record)(char*, std::size_t, int, int)) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
    QByteArray chunk = "H00 SPS format version num.     SPS 2.1\r\nH26 benchmark line\r\n";
    char row[128];
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < count; ++i) {
            // The record function fills row while the arguments are evaluated, before append
            // copies the returned number of characters. Rows of 80 characters fit the 128-byte
            // buffer, so that number is also what was written.
            chunk.append(row, record(row, sizeof row, 1001 + l, i));
            chunk.append("\r\n");
            // Flushing at 1 MiB keeps memory flat for the big files. A full-size single-line file
            // (at most 600 rows of 82 bytes) never reaches the limit and is written by the final
            // write alone.
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
    f.write(chunk);
}

void prepare() {
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelmor-bench-sps2drun-XXXXXX"));
    QDir().mkpath(path(QStringLiteral("lines")));
    for (int l = 0; l < kLines; ++l) {
        // Numbers are padded to four digits: l = 0 gives L0001 and l = 999 gives L1000.
        const QString base = QDir(path(QStringLiteral("lines")))
                                 .filePath(QStringLiteral("L%1").arg(l + 1, 4, 10, QLatin1Char('0')));
        // The lambdas drop the line argument and write 1001, so the small files of one kind are
        // identical and the lines differ by file name. They capture nothing, which lets them
        // convert to the plain function pointer writeFile takes.
        writeFile(base + QStringLiteral(".R"), 1, kReceivers,
                  [](char* o, std::size_t s, int, int i) { return receiver(o, s, 1001, i); });
        writeFile(base + QStringLiteral(".S"), 1, kSources,
                  [](char* o, std::size_t s, int, int i) { return source(o, s, 1001, i); });
        writeFile(base + QStringLiteral(".X"), 1, kRelations,
                  [](char* o, std::size_t s, int, int i) { return relation(o, s, 1001, i); });
        g_receiverFiles.append(base + QStringLiteral(".R"));
    }
    // Here the line number does vary, from 1001 to 2000 at full size, so 1,000 lines of 600
    // receivers become 600,000 distinct points under one line id.
    writeFile(path(QStringLiteral("big.R")), kLines, kReceivers, receiver);
    writeFile(path(QStringLiteral("big.S")), kLines, kSources, source);
    writeFile(path(QStringLiteral("big.X")), kLines, kRelations, relation);

    benchsupport::keepSettingsIn(g_dir->path());
    g_app = std::make_unique<CzelmorApp>();
    g_app->m_workingDirectory = g_dir->path();
    g_app->m_separated = 1;
    const QString main = path(QStringLiteral("main.db"));
    {
        // This connection has its own scope and is closed before the application opens the same
        // file below.
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(main));
            std::exit(1);
        }
        db.Execute(QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"));
        // This is the line BM_OneLineOfAllRecords loads into. BM_ProcessThousandLines spares the
        // same id when it clears alines.
        db.Execute(QStringLiteral("INSERT INTO alines (xid,line,country_id) VALUES (1001000,'BIG',2)"));
        db.Close();
    }
    g_app->m_seismicDatabase = main;
    g_app->SetDatabasePaths();
    if (g_app->OpenMainDatabase(main, QString()) != 1) std::exit(1);
}

void BM_OneLineOfAllRecords(benchmark::State& state) {
    for (auto _ : state) {
        sps::CSpsImporter importer(*g_app);
        importer.m_dimension = QStringLiteral("2D");
        importer.m_lineId = QStringLiteral("1001000");
        importer.m_aprojectId = QStringLiteral("0");
        importer.m_spsVersion = sps::SPS_VERSION_REV21;
        importer.m_receiverFile = path(QStringLiteral("big.R"));
        importer.m_sourceFile = path(QStringLiteral("big.S"));
        importer.m_relationFile = path(QStringLiteral("big.X"));
        platform::NullProgress progress;
        if (importer.InsertFiles(progress) != sps::CSpsImporter::Outcome::Loaded)
            state.SkipWithError(qPrintable(importer.m_message));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ProcessThousandLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Removes lines left by an earlier import, outside the timed part, so the run has to
        // insert its lines anew. The BIG row stays.
        g_app->m_mainDb->Execute(QStringLiteral("DELETE FROM alines WHERE rowid<>1001000"));
        g_app->m_mainDb->Execute(QStringLiteral("DELETE FROM lines"));
        sps::SpsImport2D import(*g_app);
        import.m_countryId = QStringLiteral("1");
        import.m_clientId = QStringLiteral("1");
        import.m_projectionId = QStringLiteral("1");
        import.m_contractorId = QStringLiteral("1");
        // Listing and checking the files is untimed preparation. On failure the break leaves
        // before the insert, which would have no usable list.
        if (!import.BuildSpsFileTriples(g_receiverFiles) || !import.CheckSpsFiles(nullptr)) {
            state.SkipWithError("the lines could not be listed");
            break;
        }
        state.ResumeTiming();
        platform::NullProgress progress;
        const auto result = import.InsertSpsFiles(progress, nullptr);
        // A completed run that inserted fewer than kLines lines also counts as an error, since a
        // partial load would make the ratio look better than it is.
        if (result.end != sps::SpsImport2D::RunEnd::Completed || import.m_insertedLineIds.size() != kLines)
            state.SkipWithError("the run did not load every line");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Iterations(1) also becomes part of the reported name, as "/iterations:1". The look-ups in main()
// spell that suffix out and must change with it.
BENCHMARK(BM_OneLineOfAllRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProcessThousandLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first.
    benchsupport::useOffscreenPlatform();
    QApplication qapp(argc, argv);
    benchsupport::initialize(argc, argv);
    prepare();
    benchsupport::runBenchmarks([](const benchsupport::Results& results) {
        const double single = results.time("BM_OneLineOfAllRecords/iterations:1");
        const double run = results.time("BM_ProcessThousandLines/iterations:1");
        std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
        std::printf("one line of %lld records: %.0f ms; %d lines of %d records: %.0f ms\n", kRecords, single,
                    kLines, kReceivers + kSources + kRelations, run);
        // The ratio compares times for equal record counts: 3,000 ms for the run against 2,000 ms
        // for the single line gives 1.50, within the limit of 2.
        benchsupport::printFigure("run_vs_single_line", run / single, {"<=", 2},
                                  benchsupport::format("run / single line: %.2f", run / single));
    });
    // The application goes first, while qapp still exists and before the deletion of g_dir removes
    // the folder that holds its databases.
    g_app.reset();
    delete g_dir;
    return 0;
}
