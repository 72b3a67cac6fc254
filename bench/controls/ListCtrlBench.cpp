// Attaching a million-row query result to the list and sorting it by a numeric and a text column,
// each sort measured against the floor in the same run: the same keys built from the same cells
// (doubles / Hungarian collation keys) and one std::stable_sort over them. A sort starts from the rows
// in data order, as a heading click finds them; the same sort asked again of the sorted rows (as a
// refresh does) finds them in order and moves nothing.
#include "controls/ListCtrlEx.h"
#include "controls/RowSorter.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kRows = benchsupport::sized<int>(1'000'000, 10000);
constexpr int kColumns = 10;
constexpr int kNumericColumn = 3; // decimals such as "52731.09"
constexpr int kTextColumn = 4;    // Hungarian words with a number, such as "ötös 4711"

CSqliteDBRecordSet* g_rows = nullptr;
CListCtrlEx* g_list = nullptr;

// A million rows shaped like a table window's query: ids, names, numbers, words and dates.
void prepareData(const QString& folder) {
    static CSqliteDB db;
    if (db.Open(QDir(folder).filePath(QStringLiteral("bench.db")), QString()) != 0) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(db.m_errorText));
        std::exit(1);
    }
    const QString words = QStringLiteral("cukor   cz      csak    dal     orr     ötös    ozmózis Ózd     "
                                         "szél    zsák    gyár    nyúl    Éva     ember   aki     Aladár  ");
    const QString sql =
        QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < %1) "
                       "SELECT i, 'L' || ((i * 31) % 5000), (i * 7919) % 1000003, "
                       "printf('%.2f', ((i * 104729) % 9999991) / 100.0), "
                       "rtrim(substr('%2', 1 + ((i * 7) % 16) * 8, 8)) || ' ' || ((i * 7907) % 100000), "
                       "printf('%04d-%02d-%02d', 1990 + i % 30, 1 + i % 12, 1 + i % 28), "
                       "(i * 13) % 97, 'client ' || (i % 311), printf('%.1f', (i % 5000) / 3.0), 'x' "
                       "FROM r")
            .arg(kRows - 1)
            .arg(words);
    static CSqliteDBRecordSet rs;
    if (rs.Query(sql, db) != CSqliteDBRecordSet::SRS_OK || rs.GetRowCount() != kRows ||
        rs.columnCount() != kColumns) {
        std::fprintf(stderr, "cannot build the rows: %s\n", qPrintable(rs.m_errorText));
        std::exit(1);
    }
    g_rows = &rs;
}

void BM_Attach(benchmark::State& state) {
    for (auto _ : state) {
        g_list->SetCellData(g_rows);
        state.PauseTiming();
        g_list->DetachCellData();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    g_list->SetCellData(g_rows);
}

void floorNumeric() {
    std::vector<std::pair<double, int>> keys(static_cast<size_t>(kRows));
    for (int r = 0; r < kRows; ++r)
        keys[size_t(r)] = {controls::textToNumber(g_rows->cell(r, kNumericColumn)), r};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(keys.data());
}

void floorText() {
    const QCollator collator = controls::listCollator(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(kRows));
    for (int r = 0; r < kRows; ++r) {
        const QStringView cell = g_rows->cell(r, kTextColumn);
        keys.push_back(collator.sortKey(
            QString::fromRawData(reinterpret_cast<const QChar*>(cell.utf16()), cell.size())));
    }
    std::vector<int> order(static_cast<size_t>(kRows));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    benchmark::DoNotOptimize(order.data());
}

double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each iteration takes the rows back to data order untimed (attached afresh, the sort key kept), then
// times the floor and the sort back to back, in turn first, so that both see the same machine (on a
// shared host the speed drifts from one second to the next, and a loop of floors alone finds its memory
// where the previous round left it), and then the re-sort of the sorted rows. The iteration's time is
// the sort's (register with UseManualTime()); the counters floor_ms and resort_ms are the others'.
void measureSort(benchmark::State& state, int column, void (*floor)()) {
    const int key = column + 1;
    const auto sort = [key] {
        QElapsedTimer timer;
        timer.start();
        g_list->SetSortColumns({key});
        const double ms = millisecondsSince(timer);
        QApplication::processEvents();
        return ms;
    };
    g_list->SetCellData(g_rows);
    sort(); // warm-up
    floor();
    double floorMs = 0;
    double resortMs = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        g_list->DetachCellData();
        g_list->SetCellData(g_rows);
        QApplication::processEvents();
        QElapsedTimer timer;
        double sortMs = 0;
        if (!floorFirst) sortMs = sort();
        timer.start();
        floor();
        floorMs += millisecondsSince(timer);
        if (floorFirst) sortMs = sort();
        floorFirst = !floorFirst;
        state.SetIterationTime(sortMs / 1000.0);
        resortMs += sort();
    }
    state.counters["floor_ms"] = benchmark::Counter(floorMs, benchmark::Counter::kAvgIterations);
    state.counters["resort_ms"] = benchmark::Counter(resortMs, benchmark::Counter::kAvgIterations);
    if (g_list->GetItemCount() != kRows) state.SkipWithError("rows lost");
    if (!g_list->RowsInSortOrder()) state.SkipWithError("rows not sorted");
}

void BM_SortNumeric(benchmark::State& state) {
    measureSort(state, kNumericColumn, floorNumeric);
}
void BM_SortText(benchmark::State& state) {
    measureSort(state, kTextColumn, floorText);
}

BENCHMARK(BM_Attach)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortNumeric)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Prints the usual table, then the attach time and each sort and re-sort as a ratio of its floor.
void report(const benchsupport::Results& results) {
    const auto ratios = [&](const char* name, const char* run, const char* what) {
        if (!results.hasTime(run)) return;
        const double floor = results.counter(run, "floor_ms");
        if (floor <= 0) return;
        const double sort = results.time(run);
        const double resort = results.counter(run, "resort_ms");
        benchsupport::printFigure((std::string(name) + "_sort").c_str(), sort / floor, {"<=", 1.50},
                                  benchsupport::format("%-16s %9.1f ms, floor %9.1f ms, ratio %.2f", what,
                                                       sort, floor, sort / floor));
        benchsupport::printFigure((std::string(name) + "_resort").c_str(), resort / floor, {"<=", 1.50},
                                  benchsupport::format("%-16s %9.1f ms, floor %9.1f ms, ratio %.2f",
                                                       (std::string(what) + " again").c_str(), resort, floor,
                                                       resort / floor));
    };
    std::printf("\n%u cores; %d rows x %d columns\n", benchsupport::cores(), kRows, kColumns);
    if (results.hasTime("BM_Attach"))
        benchsupport::printFigure(
            "attach_ms", results.time("BM_Attach"), {"<=", 50, "ms"},
            benchsupport::format("%-16s %9.1f ms", "attach", results.time("BM_Attach")));
    ratios("numeric", "BM_SortNumeric", "numeric sort");
    ratios("text", "BM_SortText", "text sort");
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication app(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    prepareData(dir.path());

    CListCtrlEx list;
    for (int c = 0; c < kColumns; ++c)
        list.AddColumn(c, QStringLiteral("c%1").arg(c), LVCFMT_LEFT, 80, -1,
                       c == kNumericColumn || c == 2 || c == 6 || c == 8 ? LCX_COL_NUMERIC : LCX_COL_TEXT);
    list.resize(900, 600);
    list.show();
    QApplication::processEvents();
    g_list = &list;

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    g_list->DetachCellData();
    return 0;
}
