// Cleaning, layout detection and the format check of a revision 2.1 file triple of 1,000,000 records
// (about 80 MB), against a plain 64 KiB block copy of the same files and a plain line-by-line pass over
// them, measured in the same run; the cleanings are timed in pairs with the block copy, detection and
// check in pairs with the line pass (each figure is the median of the pairs' ratios).
#include "sps/CleanTextFile.h"
#include "sps/SpsCheck.h"
#include "sps/SpsLayout.h"
#include "sps/SpsLineReader.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The three counts add up to 1,000,000 records, or 10,000 in the reduced size. The relations refer
// to the sources and receivers by number, so the counts have to be changed together.
const int kReceivers = benchsupport::sized<int>(500'000, 5000);
const int kSources = benchsupport::sized<int>(250'000, 2500);
const int kRelations = benchsupport::sized<int>(250'000, 2500);
const long long kRecords = kReceivers + kSources + kRelations;

// Created in prepare and deleted at the end of main, which removes the directory with everything
// the benchmarks leave in it.
QTemporaryDir* g_dir = nullptr;
QStringList g_files; // R, S, X
QStringList g_dirty; // the same records with CR CR LF line ends
// Summed in prepare over the clean files. The byte rates of all benchmarks use it, also those of
// the dirty cleaning, whose input is one byte longer per record.
long long g_bytes = 0;

QString path(const QString& name) {
    return QDir(g_dir->path()).filePath(name);
}

// Writes two header lines and then count records. The callback formats record i and returns its
// length, so the clean and the dirty files come from the same generators and differ in eol alone.
void writeFile(const QString& file, int count, const char* eol,
               int (*record)(char* out, std::size_t size, int i)) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
    // The header lines end with CR LF in the dirty files too; eol applies to the records that
    // follow.
    QByteArray chunk = "H00 SPS format version num.     SPS 2.1\r\nH26 benchmark line\r\n";
    char row[128];
    for (int i = 0; i < count; ++i) {
        // The callback runs while the arguments are evaluated, so row is filled before append
        // reads it. A record must stay shorter than the 128 bytes of row, since snprintf returns
        // the length it would have needed; the generators here make 80 characters.
        chunk.append(row, record(row, sizeof row, i));
        chunk.append(eol);
        // Writing out at just over 1 MiB keeps memory small whatever the count; the rest goes out
        // after the loop.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// Lines of 2000 points, 80 characters a record. For i = 4321 the line is 1003 and the point 1322,
// at easting 658025.0, northing 5200100.0 and elevation 130.5. The field widths fix the columns,
// so a value that outgrows its width would shift everything after it.
int receiver(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "R%10d%10d  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 2000, 1001 + i % 2000, -12, 1.5, 100, 15, 0.0,
                         650000.0 + 25.0 * (i % 2000), 5200000.0 + 50.0 * (i / 2000), 120.0 + (i % 100) * 0.5,
                         123, 101500);
}

int source(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "S%10d%10d  1E1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%06d",
                         1001 + i / 1000, 1001 + 2 * (i % 1000), 0, 12.0, 100, 15, 0.0,
                         650000.0 + 50.0 * (i % 1000), 5200010.0 + 50.0 * (i / 1000), 121.0, 123,
                         101500 + i % 60);
}

// Record i names the line and point that source(i) writes, so each relation has its source.
// Channels 1 to 240 are matched by 240 receivers: i = 0 covers 1001 to 1240, and i = 999 covers
// 2000 to 2239, still inside the 2000 points of a receiver line. The empty string fills six
// columns with blanks.
int relation(char* out, std::size_t size, int i) {
    return std::snprintf(out, size, "X%-6s%8d11%10d%10d1%5d%5d1%10d%10d%10d1", "", 101 + i, 1001 + i / 1000,
                         1001 + 2 * (i % 1000), 1, 240, 1001 + i / 1000, 1001 + i % 1000, 1240 + i % 1000);
}

void prepare() {
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelmor-bench-sps-XXXXXX"));
    g_files = {path("L1.R"), path("L1.S"), path("L1.X")};
    g_dirty = {path("dirty.R"), path("dirty.S"), path("dirty.X")};
    writeFile(g_files[0], kReceivers, "\r\n", receiver);
    writeFile(g_files[1], kSources, "\r\n", source);
    writeFile(g_files[2], kRelations, "\r\n", relation);
    writeFile(g_dirty[0], kReceivers, "\r\r\n", receiver);
    writeFile(g_dirty[1], kSources, "\r\r\n", source);
    writeFile(g_dirty[2], kRelations, "\r\r\n", relation);
    for (const QString& f : g_files)
        g_bytes += QFileInfo(f).size();
    // An untimed check of the generated triple. If the generators stopped making valid files, the
    // benchmarks would time an early failure, so the program ends here instead.
    sps::CSpsCheck check;
    if (!check.CheckFiles(g_files[0], g_files[1], g_files[2], sps::SPS_VERSION_REV21)) {
        std::fprintf(stderr, "benchmark files do not pass: %s\n%s\n", qPrintable(check.m_message),
                     qPrintable(check.m_line));
        std::exit(1);
    }
}

// Moves every byte through a buffer of its own, so the cost is one read and one write per block.
// Returns false if a file cannot be opened, a read fails or a write comes up short.
bool copyFile(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::vector<char> block(64 * 1024);
    for (;;) {
        // A read returns 0 at the end of the file and a negative number on an error, so the two
        // must be told apart.
        const qint64 got = in.read(block.data(), qint64(block.size()));
        if (got < 0) return false;
        if (got == 0) break;
        if (out.write(block.data(), got) != got) return false;
    }
    return true;
}

// The floor of the cleaning: a 64 KiB block copy of the three files.
double blockCopyOnce(benchmark::State& state) {
    QElapsedTimer timer;
    timer.start();
    // The copies stay beside the originals and are truncated and rewritten in the next pass.
    for (const QString& f : g_files)
        if (!copyFile(f, f + QStringLiteral(".copy"))) state.SkipWithError("copy failed");
    return benchsupport::millisecondsSince(timer);
}

void BM_BlockCopy(benchmark::State& state) {
    // The returned milliseconds are not used here; the benchmark library's own clock times the
    // loop. In the paired benchmarks the returned value is what counts.
    for (auto _ : state)
        blockCopyOnce(state);
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The floor of the check: one plain line-by-line pass over the three files.
double linePassOnce() {
    QElapsedTimer timer;
    timer.start();
    long long sum = 0;
    for (const QString& f : g_files) {
        sps::SpsLineReader reader(f);
        reader.open();
        std::string_view line;
        while (reader.next(line))
            sum += qint64(line.size());
    }
    // The sum exists to make each line's length matter; handing it over keeps the compiler from
    // dropping the work.
    benchmark::DoNotOptimize(sum);
    return benchsupport::millisecondsSince(timer);
}

void BM_LinePass(benchmark::State& state) {
    for (auto _ : state)
        linePassOnce();
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Clean files: read, found clean, left as they are.
double cleanCleanOnce(benchmark::State& state) {
    QElapsedTimer timer;
    timer.start();
    // Result 0 means that nothing had to be changed. Both a rewrite and an error give another
    // value and fail the run. As the files stay as they are, the same ones serve every pass and
    // the block copy too.
    for (const QString& f : g_files)
        if (sps::CleanTextFile(f).result != 0) state.SkipWithError("clean files changed");
    return benchsupport::millisecondsSince(timer);
}

// Every line ends with CR CR LF: the whole file is rewritten and its backup kept. Each time on fresh
// copies of the dirty files, made untimed.
double cleanDirtyOnce(benchmark::State& state) {
    QStringList work;
    for (const QString& f : g_dirty) {
        const QString w = f + QStringLiteral(".work");
        // Removes what the previous pass left: the work file and its backup. For dirty.R.work the
        // complete base name is dirty.R, so the backup is dirty.R_original.work.
        QFile::remove(w);
        QFile::remove(
            QFileInfo(w).dir().filePath(QFileInfo(w).completeBaseName() + QStringLiteral("_original.work")));
        copyFile(f, w);
        work << w;
    }
    QElapsedTimer timer;
    timer.start();
    // A positive result means that lines were cleaned; 0 would mean that the dirty line ends went
    // unnoticed.
    for (const QString& w : work)
        if (sps::CleanTextFile(w).result <= 0) state.SkipWithError("dirty files not cleaned");
    return benchsupport::millisecondsSince(timer);
}

// Each cleaning timed in pairs with the block copy.
void BM_CleanCleanFiles(benchmark::State& state) {
    // The floor comes first and the measured work second. Both return their own milliseconds,
    // which is why the benchmark is registered with manual time.
    benchsupport::measureInPairs(
        state, [&state] { return blockCopyOnce(state); }, [&state] { return cleanCleanOnce(state); });
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The floor is again the copy of the clean files, so both cleanings are held against the same
// baseline.
void BM_CleanDirtyFiles(benchmark::State& state) {
    benchsupport::measureInPairs(
        state, [&state] { return blockCopyOnce(state); }, [&state] { return cleanDirtyOnce(state); });
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The layout of each file detected, then the format check of the triple.
double detectAndCheckOnce(benchmark::State& state) {
    QElapsedTimer timer;
    timer.start();
    // In the order of g_files, as the loop pairs them by index.
    const char letters[] = {'R', 'S', 'X'};
    for (int i = 0; i < 3; ++i)
        if (sps::DetectSpsLayout(g_files[i], letters[i]).layout != sps::SPS_VERSION_REV21)
            state.SkipWithError("layout not detected");
    sps::CSpsCheck check;
    if (!check.CheckFiles(g_files[0], g_files[1], g_files[2], sps::SPS_VERSION_REV21))
        state.SkipWithError("check failed");
    return benchsupport::millisecondsSince(timer);
}

// Detection and check timed in pairs with the line pass.
void BM_DetectAndCheck(benchmark::State& state) {
    // The line pass needs no state and is passed directly, while the other side captures it to
    // report failures.
    benchsupport::measureInPairs(state, linePassOnce, [&state] { return detectAndCheckOnce(state); });
    state.SetBytesProcessed(state.iterations() * g_bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The iteration counts are part of the names that the report searches for, such as
// BM_DetectAndCheck/iterations:9/manual_time, so the two places must change together.
BENCHMARK(BM_BlockCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LinePass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CleanCleanFiles)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_CleanDirtyFiles)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_DetectAndCheck)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// Prints the usual table, then MB/s, records/s and the ratios against the baselines.
void report(const benchsupport::Results& results) {
    const double mb = double(g_bytes) / 1e6;
    std::printf("\n%lld records, %.1f MB in three files; %u hardware threads (nproc)\n", kRecords, mb,
                benchsupport::cores());
    for (const std::string& name : results.names()) {
        // Times arrive in milliseconds, the unit set at registration.
        const double seconds = results.time(name) / 1000.0;
        std::printf("%-22s %9.1f MB/s %12.0f records/s\n", name.c_str(), mb / seconds,
                    double(kRecords) / seconds);
    }
    for (const auto& [figure, what, run] :
         {std::tuple{"clean_clean_files", "clean", "BM_CleanCleanFiles/iterations:15/manual_time"},
          std::tuple{"clean_dirty_files", "dirty", "BM_CleanDirtyFiles/iterations:15/manual_time"}}) {
        // A ratio of 0.5 means that cleaning takes twice as long as the copy. With a copy of 40
        // ms, a cleaning of 60 ms gives 0.67 and meets the bound, while 100 ms gives 0.40 and
        // misses it.
        const benchsupport::PairFigures clean = benchsupport::pairFigures(results, run);
        if (clean.has)
            benchsupport::printFigure(
                figure, clean.floorPerMeasured, {">=", 0.5},
                benchsupport::format("cleaning %s files %.1f ms vs block copy %.1f ms (medians of %d pairs): "
                                     "%.2f of the block copy's speed",
                                     what, clean.measuredMs, clean.floorMs, clean.pairs,
                                     clean.floorPerMeasured));
    }
    // Here the ratio is the other way round, time over time, so smaller is better: against a line
    // pass of 50 ms the bound of 8 allows 400 ms.
    const benchsupport::PairFigures check =
        benchsupport::pairFigures(results, "BM_DetectAndCheck/iterations:9/manual_time");
    if (check.has)
        benchsupport::printFigure(
            "detect_and_check", check.measuredPerFloor, {"<=", 8},
            benchsupport::format("detect + check %.1f ms vs line pass %.1f ms (medians of %d pairs): "
                                 "%.2fx the line pass's time",
                                 check.measuredMs, check.floorMs, check.pairs, check.measuredPerFloor));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::initialize(argc, argv);
    // Must precede the benchmarks, which rely on the file lists and on g_bytes.
    prepare();
    benchsupport::runBenchmarks(report);
    delete g_dir;
    return 0;
}
