// Importing a rivers file of a million points into an on-disk main database, end to end from the file's
// bytes, against the bound-insert ceiling of the same rows into the same table, timed in pairs in the same
// run (the figure is the median of the pairs' ratios).
#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/TextCodec.h"
#include "reference/GeoFiles.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kPoints = benchsupport::sized<int>(1'000'000, 10000);

QTemporaryDir* g_dir = nullptr;

QString path(const char* name) {
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name));
}

// The point of index i: 1000 rivers of 1000 points.
struct Point {
    std::int64_t river, serial, easting, northing;
};
Point pointAt(int i) {
    return {i / 1000 + 1, i % 1000 + 1, 600000 + i % 97 * 13, 200000 + i % 89 * 17};
}

void writeRiversFile() {
    QByteArray bytes;
    bytes.reserve(kPoints * 32);
    for (int i = 0; i < kPoints; ++i) {
        const Point p = pointAt(i);
        bytes += QByteArray::number(qint64(p.river)) + "   " + QByteArray::number(qint64(p.serial)) + ' ' +
                 QByteArray::number(qint64(p.easting)) + ' ' + QByteArray::number(qint64(p.northing)) +
                 "\r\n";
    }
    QFile f(path("rivers.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::exit(1);
}

// A fresh main database on disk with the whole layout.
void openFresh(CSqliteDB& db, const char* name) {
    QFile::remove(path(name));
    if (db.Open(path(name), QString()) != 0) std::exit(1);
    QString message;
    if (schema::CheckSchema(db, schema::MainSchema(), message) != 1) std::exit(1);
}

// The ceiling: the file's rows bound into the rivers table of a fresh database in one transaction.
double ceilingOnce(benchmark::State& state) {
    CSqliteDB db;
    openFresh(db, "ceiling.db");
    QElapsedTimer timer;
    timer.start();
    Transaction tr(db);
    Statement st(db, QStringLiteral("INSERT INTO rivers (projection_id,interval_id,river_id,easting,northing) "
                                    "VALUES (?,?,?,?,?)"));
    for (int i = 0; i < kPoints; ++i) {
        const Point p = pointAt(i);
        st.bindAll({std::int64_t(1), p.river, p.serial, p.easting * 100, p.northing * 100});
        if (st.exec() != 0) state.SkipWithError("insert failed");
    }
    if (tr.commit() != 0) state.SkipWithError("commit failed");
    return benchsupport::millisecondsSince(timer);
}

// The import into a fresh database as the command runs it: the file's bytes, their line count for the
// progress, then the import.
double importOnce(benchmark::State& state) {
    CSqliteDB db;
    openFresh(db, "import.db");
    QElapsedTimer timer;
    timer.start();
    QFile f(path("rivers.txt"));
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
    qsizetype lines = 0;
    const QByteArray bytes = platform::readCountingLines(f, lines);
    platform::NullProgress progress;
    const reference::ImportResult result = reference::ImportRivers(db, bytes, 1, 100, progress);
    const double ms = benchsupport::millisecondsSince(timer);
    if (lines != kPoints || result.status != reference::ImportResult::Imported || result.count != kPoints)
        state.SkipWithError("import failed");
    return ms;
}

// The import timed in pairs with its ceiling, each on a fresh database file.
void BM_ImportRiversFile(benchmark::State& state) {
    benchsupport::measureInPairs(
        state, [&state] { return ceilingOnce(state); }, [&state] { return importOnce(state); });
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_ImportRiversFile)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Prints the usual table, then the import as a ratio of the ceiling: the median of the pairs' ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_ImportRiversFile/iterations:7/manual_time");
    if (!pairs.has) return;
    const auto perSecond = [](double ms) { return double(kPoints) * 1000.0 / ms; };
    benchsupport::printFigure(
        "rivers_import", pairs.floorPerMeasured, {">=", 0.50},
        benchsupport::format("rivers import %12.0f points/s, bound insert %12.0f rows/s (medians of %d "
                             "pairs), ratio %.2f",
                             perSecond(pairs.measuredMs), perSecond(pairs.floorMs), pairs.pairs,
                             pairs.floorPerMeasured));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    g_dir = &dir;
    writeRiversFile();
    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
