// What the benchmarks of table windows share: a main database of the program's layout in a folder of the
// run, an application object on it, and the opening of a window measured in pairs with its baseline.
#pragma once

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace benchsupport {

// Qt without a display, the C locale, settings and a main database in a folder of this run, the progress
// window, and an application object (edit right held) on the database that fill() wrote in one
// transaction. A database that cannot be made or opened ends the program.
class TableBenchRun {
public:
    TableBenchRun(int& argc, char** argv, const QString& fileName,
                  const std::function<void(CSqliteDB&)>& fill)
        : m_platform((useOffscreenPlatform(), true)), m_qt(argc, argv) {
        useCLocale();
        // The windows save their filters: into the folder of this run, never the person's settings.
        keepSettingsIn(m_dir.path());
        controls::installProgressWindow();
        const QString file = QDir(m_dir.path()).filePath(fileName);
        build(file, fill);
        m_app = std::make_unique<CzelmorApp>();
        m_app->m_workingDirectory = m_dir.path();
        m_app->m_mayEdit = 1;
        if (m_app->m_mainDb->Open(file, QString()) != 0 || m_app->LoadLookupCaches() != 1) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
            std::exit(1);
        }
    }

    CzelmorApp& app() { return *m_app; }

    // The first line of the output: the SQLite library, the cores and what the database holds.
    void printHeading(const QString& holds) {
        std::printf("SQLite library: %s (%s), %u cores, %s\n", qPrintable(db::SqliteApi::defaultLibrary()),
                    qPrintable(m_app->m_mainDb->GetLibVersion()), cores(), qPrintable(holds));
    }

private:
    static void build(const QString& file, const std::function<void(CSqliteDB&)>& fill) {
        CSqliteDB db;
        createMainDatabase(db, file);
        Transaction transaction(db);
        fill(db);
        if (transaction.commit() != 0) {
            std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(file),
                         qPrintable(transaction.errorText()));
            std::exit(1);
        }
    }

    bool m_platform;
    QApplication m_qt;
    QTemporaryDir m_dir;
    std::unique_ptr<CzelmorApp> m_app;
};

// Materialises the result of sql into a record set, as a window's listing does before its cells.
inline void materialise(benchmark::State& state, CSqliteDB& db, const QString& sql) {
    CSqliteDBRecordSet set;
    if (set.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(set.GetRowCount());
}

// Opens a table window as its command does and checks that it listed rows rows.
template <typename Window>
std::unique_ptr<Window> openTable(benchmark::State& state, CzelmorApp& app, int rows) {
    auto window = std::make_unique<Window>(app);
    window->OnInitDialog();
    if (window->list()->GetItemCount() != rows) state.SkipWithError("not every row listed");
    benchmark::DoNotOptimize(window->list()->GetCellText(0, 1));
    return window;
}

// Each iteration runs bare(), the baseline, and then open(), which opens the window and returns it; the
// window is closed untimed. The iteration's time is the opening's (register the benchmark with
// UseManualTime()), the counter bare_ms is the baseline's in milliseconds. Back to back, both halves of a
// pair see the same machine: on a shared host the speed drifts from one second to the next. One pair
// runs untimed first: a process's first window loads Qt's styles, fonts and platform pieces, which the
// program has done at its main window long before a table is opened.
template <typename Bare, typename Open>
void measureOpeningInPairs(benchmark::State& state, Bare&& bare, Open&& open, int rows) {
    bare();
    open();
    double bareMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bare();
        bareMs += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        auto window = open();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.reset();
    }
    state.counters["bare_ms"] = benchmark::Counter(bareMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The common case: a window of type Window against its bare listing query sql.
template <typename Window>
void measureTableOpening(benchmark::State& state, CzelmorApp& app, const QString& sql, int rows) {
    measureOpeningInPairs(
        state, [&] { materialise(state, *app.m_mainDb, sql); },
        [&] { return openTable<Window>(state, app, rows); }, rows);
}

// The ratio line of a run measured by measureOpeningInPairs.
inline void printPairRatio(const Results& results, const char* name, const std::string& run, const char* what,
                           const char* against) {
    if (results.hasTime(run))
        printRatio(name, what, results.time(run), against, results.counter(run, "bare_ms"));
}

} // namespace benchsupport
