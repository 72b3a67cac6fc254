// Writing the R, S and X files of a revision 2.1 swath of 1,000,000 records (400,000 R, 100,000 S,
// 500,000 X) from its 3D block file, against a plain formatted write of the same rows in the same order
// (a raw prepared SELECT, snprintf into 80 columns, a 64 KiB output buffer) in the same run.
#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsImporter.h"
#include "sps/SpsWriter.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Together 1,000,000 records, or 10,000 in the reduced size. Both benchmarks report their rate
// over this sum, as both write all three files.
const int kReceivers = benchsupport::sized<int>(400'000, 4000);
const int kSources = benchsupport::sized<int>(100'000, 1000);
const int kRelations = benchsupport::sized<int>(500'000, 5000);
const long long kRecords = kReceivers + kSources + kRelations;

QTemporaryDir* g_dir = nullptr;
// Owned here but released explicitly in main, because the databases it opens lie in g_dir and must
// be closed before that directory goes.
std::unique_ptr<CzelmorApp> g_app;
// The id the importer gave the swath, kept as text for the writers; the plain baseline turns it
// into a number to bind it.
QString g_swathId;

QString path(const QString& name) {
    return QDir(g_dir->path()).filePath(name);
}

int receiver(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 2000, 1001 + i % 2000, -12, 1.5, 100, 15, 0.0,
                         650000.0 + 25.0 * (i % 2000), 5200000.0 + 50.0 * (i / 2000), 120.0 + (i % 100) * 0.5,
                         123, 101500);
}

// Lines of 1000 sources with odd point numbers from 1001 to 2999, so 100,000 sources fill 100
// lines.
int source(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "S%10d%10d  1E1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 1000, 1001 + 2 * (i % 1000), 0, 12.0, 100, 15, 0.0,
                         650000.0 + 50.0 * (i % 1000), 5200010.0 + 50.0 * (i / 1000), 121.0, 123, 101500);
}

// Five relations in a row share a record number: i = 0 to 4 give 101 and i = 5 gives 102. The 240
// channels stand against 240 receivers, 1001 to 1240 for i = 0.
int relation(char* out, std::size_t size, int i) {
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
        // The callback fills row before append is entered and returns the number of characters to
        // take. Records must stay below the 128 bytes of row.
        chunk.append(row, record(row, sizeof row, i));
        chunk.append("\r\n");
        // Flushing above 1 MiB bounds the memory used; the last part is written after the loop.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// Brings the records into the database the way the program does: it writes the three text files,
// creates a main database with one project, imports the files as a swath of that project and
// leaves the 3D database open. None of this is timed, and a failed import ends the program, since
// the benchmarks would have nothing to read.
void prepare() {
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelmor-bench-spsexport-XXXXXX"));
    writeFile(path(QStringLiteral("sw.R01")), kReceivers, receiver);
    writeFile(path(QStringLiteral("sw.S01")), kSources, source);
    writeFile(path(QStringLiteral("sw.X01")), kRelations, relation);

    // Called before the application object is created, so that settings read during its
    // construction already come from the temporary directory.
    benchsupport::keepSettingsIn(g_dir->path());
    g_app = std::make_unique<CzelmorApp>();
    g_app->m_workingDirectory = g_dir->path();
    g_app->m_separated = 1;
    const QString main = path(QStringLiteral("main.db"));
    {
        // This connection lives in its own block and is closed before the application opens the
        // same file. Note the different success values: Open returns 0 and CheckSchema returns 1.
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(main));
            std::exit(1);
        }
        // The parent row of the swath: its id 1 is the project given to the importer, to the 3D
        // database switch and to both benchmarks.
        db.Execute(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (1,'P1')"));
        db.Close();
    }
    g_app->m_seismicDatabase = main;
    // Comes after the working directory and the database name have been set and before the main
    // database is opened.
    g_app->SetDatabasePaths();
    if (g_app->OpenMainDatabase(main, QString()) != 1) std::exit(1);
    sps::CSpsImporter importer(*g_app);
    importer.m_dimension = QStringLiteral("3D");
    importer.m_aprojectId = QStringLiteral("1");
    importer.m_spsVersion = sps::SPS_VERSION_REV21;
    importer.m_receiverFile = path(QStringLiteral("sw.R01"));
    importer.m_sourceFile = path(QStringLiteral("sw.S01"));
    importer.m_relationFile = path(QStringLiteral("sw.X01"));
    platform::NullProgress progress;
    if (importer.InsertFiles(progress) != sps::CSpsImporter::Outcome::Loaded) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(importer.m_message));
        std::exit(1);
    }
    // Read after the import has succeeded, when the importer holds the new swath's id.
    g_swathId = importer.m_id;
    // Both benchmarks read through m_sps3DDb, so project 1 must be the current one before they
    // start.
    g_app->SwitchSps3DDatabase(QStringLiteral("1"));
}

using ColumnText = const unsigned char* (*)(sqlite3_stmt*, int);

// The baseline: one raw query per file, each row formatted with snprintf and written through a 64 KiB
// buffer.
void BM_PlainFormattedWrite(benchmark::State& state) {
    CSqliteDB& db = *g_app->m_sps3DDb;
    const db::SqliteApi* api = db.Api();
    // The column text function is looked up by name in the library file that the database layer
    // itself uses. It has to be that same library, because a statement handle can be read only by
    // the SQLite copy that made it.
    QLibrary library(api->path);
    const auto text = reinterpret_cast<ColumnText>(library.resolve("sqlite3_column_text"));
    if (!text) {
        state.SkipWithError("sqlite3_column_text not found");
        return;
    }
    const long long id = g_swathId.toLongLong();
    for (auto _ : state) {
        // Runs one query and writes one file. For point rows the first letter of the file name is
        // also the record letter, so RAW.R01 gives R records and SAW.S01 gives S records; renaming
        // the files would change their content.
        const auto run = [&](const char* sql, const char* file, bool relationRows) {
            std::FILE* out = std::fopen(qPrintable(path(QString::fromLatin1(file))), "wb");
            // The buffer has to be set after opening and before the first write.
            std::setvbuf(out, nullptr, _IOFBF, 64 * 1024);
            sqlite3_stmt* stmt = nullptr;
            api->prepare_v2(db.m_db, sql, -1, &stmt, nullptr);
            // Parameter 1 is the project and parameter 2 the swath, in the order in which all
            // three queries name them.
            api->bind_int64(stmt, 1, 1);
            api->bind_int64(stmt, 2, id);
            char record[160];
            // A NULL column comes back as a null pointer, which must not reach a %s; the empty
            // string leaves the field blank at its full width. The pointers stay valid until the
            // next step, and each row is formatted before that.
            const auto s = [&](int c) {
                const unsigned char* t = text(stmt, c);
                return t ? reinterpret_cast<const char*>(t) : "";
            };
            while (api->step(stmt) == db::SQLITE_ROW) {
                int n;
                // Numbers are stored as scaled integers and divided back here: a line name of
                // 100100 prints as 1001.00, and an elevation of 1305 as 130.5. Both formats make
                // 80 columns plus CR LF, 82 bytes, well within the buffer.
                if (!relationRows)
                    n = std::snprintf(record, sizeof record,
                                      "%c%10.2f%10.2f  %1s%-2s%4s%4.1f%4s%2s%6s%9.1f%10.1f%6.1f%3s%6s\r\n",
                                      file[0], api->column_int64(stmt, 0) / 100.0,
                                      api->column_int64(stmt, 1) / 100.0, s(2), s(3), s(4),
                                      api->column_int64(stmt, 5) / 10.0, s(6), s(7), s(8),
                                      api->column_int64(stmt, 9) / 100.0, api->column_int64(stmt, 10) / 100.0,
                                      api->column_int64(stmt, 11) / 10.0, s(12), s(13));
                else
                    n = std::snprintf(
                        record, sizeof record,
                        "X%-6s%8s%1s%1s%10.2f%10.2f%1s%5s%5s%1s%10.2f%10.2f%10.2f%1s\r\n", s(0), s(1), s(2),
                        s(3), api->column_int64(stmt, 4) / 100.0, api->column_int64(stmt, 5) / 100.0, s(6),
                        s(7), s(8), s(9), api->column_int64(stmt, 10) / 100.0,
                        api->column_int64(stmt, 11) / 100.0, api->column_int64(stmt, 12) / 100.0, s(13));
                // Writes the n characters without the closing zero byte.
                std::fwrite(record, 1, std::size_t(n), out);
            }
            api->finalize(stmt);
            std::fclose(out);
        };
        // The order of the columns is fixed by the indexes used in the format call: 0 and 1 are
        // line and point, 9 and 10 the coordinates, 11 the elevation. The blank at the end
        // separates the list from the FROM that is added to it.
        const char* points =
            "SELECT line_name,point_number,point_index,point_code,static_correction,point_depth,"
            "seismic_datum,uphole_time,water_depth,easting,northing,elevation,dayofyear,hhmmss ";
        // Receivers are read sorted by line, point and index, sources and relations in rowid
        // order. The joined string is a temporary that lives until the call returns, so its c_str
        // stays valid throughout the query.
        run((std::string(points) +
             "FROM receivers WHERE aproject_id=? AND id=? ORDER BY line_name,point_number,"
             "point_index")
                .c_str(),
            "RAW.R01", false);
        run((std::string(points) + "FROM sources WHERE aproject_id=? AND id=? ORDER BY rowid").c_str(),
            "SAW.S01", false);
        // The same contract for relations: columns 4 and 5 are the source line and point, 10 to 12
        // the receiver line and its range, and these five are divided by 100.
        run("SELECT "
            "field_tape_number,field_record_number,field_record_increment,instrument_code,source_line_name,"
            "source_point_number,source_point_index,from_channel,to_channel,channel_increment,receiver_line_"
            "name,"
            "from_receiver,to_receiver,receiver_index FROM relations WHERE aproject_id=? AND id=? ORDER BY "
            "rowid",
            "XAW.X01", true);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ExportSwath(benchmark::State& state) {
    CSqliteDB& db = *g_app->m_sps3DDb;
    sps::SpsWriteOptions options;
    // Creator and time are constants, so what the writers are given does not depend on the clock
    // or the build.
    options.creatorText = QStringLiteral("zelmor v. 6.6.0.29");
    options.unixTime = 1709816700;
    const QString project = QStringLiteral("1");
    for (auto _ : state) {
        QString message;
        // The calls are chained with or, so the first failure skips the remaining files and its
        // message is the one reported.
        if (!sps::WriteSpsPointFile(path(QStringLiteral("OUT.R01")), sps::SPS_VERSION_REV21, db, project,
                                    g_swathId, 'R', options, message) ||
            !sps::WriteSpsPointFile(path(QStringLiteral("OUT.S01")), sps::SPS_VERSION_REV21, db, project,
                                    g_swathId, 'S', options, message) ||
            !sps::WriteSpsRelationFile(path(QStringLiteral("OUT.X01")), sps::SPS_VERSION_REV21, db, project,
                                       g_swathId, options, message))
            state.SkipWithError(qPrintable(message));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The names with /iterations:3 are what the report asks for, so the count must be changed in both
// places.
BENCHMARK(BM_PlainFormattedWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportSwath)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const double plain = results.time("BM_PlainFormattedWrite/iterations:3");
    const double writer = results.time("BM_ExportSwath/iterations:3");
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    std::printf("plain formatted write: %.0f records/s\n", double(kRecords) / (plain / 1000.0));
    std::printf("SPS export (revision 2.1): %.0f records/s\n", double(kRecords) / (writer / 1000.0));
    // Plain time over export time gives the export's speed as a share of the plain write: 2000 ms
    // against 2500 ms is 0.80. The bound of 0.6 lets the export take up to about 1.67 times as
    // long.
    benchsupport::printFigure("export_vs_plain_write", plain / writer, {">=", 0.6},
                              benchsupport::format("export / plain write: %.2f", plain / writer));
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin while it is constructed;
    // the benchmark then needs no display.
    benchsupport::useOffscreenPlatform();
    QApplication qapp(argc, argv);
    benchsupport::initialize(argc, argv);
    prepare();
    benchsupport::runBenchmarks(report);
    // The application goes first: it holds databases open inside g_dir, and deleting g_dir removes
    // those files. This also ends it while qapp still exists, which a global destroyed after main
    // would not.
    g_app.reset();
    delete g_dir;
    return 0;
}
