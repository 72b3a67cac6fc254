// Opening the receivers window on a swath of 1,000,000 records in an on-disk 3D block file, up to its first
// paint, against reading the same query into a record set on the same file in the same run; with the peak
// resident memory of each. And "Set fields" on every record of the swath in that window, against a plain
// loop that reads and updates the same records in one transaction; and "Delete selected" on every record of
// the swath, against a plain loop that reads and deletes them in one transaction.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/Schema.h"
#include "db/SpsBlocks.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/SelectRS.h"
#include "sps/SpsRecordEdits.h"
#include "sps/TablePointRecords.h"
#include "support/BenchSupport.h"
#include "support/SpsFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kRecords = benchsupport::sized<int>(1'000'000, 1000);

CzelmorApp* g_app = nullptr;
std::map<std::string, long> g_peakKiB;

const QString kQuery = QStringLiteral(
    "SELECT rowid, line_name, point_number, point_index, point_code, static_correction, point_depth, "
    "seismic_datum, uphole_time, water_depth, easting, northing, elevation, dayofyear, hhmmss FROM receivers "
    "WHERE aproject_id = ? AND id = ?");

// "Set fields" answered as a person would: add 0.1 to the elevation of the selected records.
class SetFieldsUi : public benchsupport::BenchUi {
public:
    int runModal(QDialog& dialog) override {
        if (auto* choice = dynamic_cast<CSelectRS*>(&dialog)) {
            choice->m_columnIndex = 11;
            choice->m_operation = sps::SPS_OP_ADD;
            choice->m_newValue = QStringLiteral("0.1");
            return 1;
        }
        return BenchUi::runModal(dialog);
    }
};

// The rowids of swath 1's receivers, in the order stored.
std::vector<std::int64_t> swathRowids(CSqliteDB& db) {
    std::vector<std::int64_t> rowids;
    Statement all(db, QStringLiteral("SELECT rowid FROM receivers WHERE aproject_id = 1 AND id = 1"));
    while (all.step() == db::SQLITE_ROW)
        rowids.push_back(all.columnInt64(0));
    return rowids;
}

// The peak resident set starts again from the current one.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The receivers of index first up to last (not included) as the swath was first made: the first
// kRecords of swath 1, the rest of swath 2, each under the rowid it was first stored with.
void insertRecords(CSqliteDB& db, int first, int last) {
    Statement insert(
        db, QStringLiteral("INSERT INTO receivers (rowid, aproject_id, id, line_name, point_number, "
                           "point_index, point_code, static_correction, point_depth, seismic_datum, "
                           "uphole_time, water_depth, easting, northing, elevation, dayofyear, hhmmss) "
                           "VALUES (?,1,?,?,?,1,'G1',?,125,100,15,0,?,?,?,123,?)"));
    for (int i = first; i < last; ++i) {
        const int swath = i < kRecords ? 1 : 2;
        insert.bindAll({std::int64_t(i) + 1, std::int64_t(swath), std::int64_t((1001 + i / 2000) * 100),
                        std::int64_t((1001 + i % 2000) * 100), std::int64_t(-12 + i % 25),
                        std::int64_t(65000000 + 2500 * (i % 2000)),
                        std::int64_t(520000000 + 5000 * (i / 2000)), std::int64_t(1200 + i % 100),
                        std::int64_t(101500 + i % 60)});
        if (insert.exec() != 0) {
            std::fprintf(stderr, "cannot fill the swath: %s\n", qPrintable(db.m_errorText));
            std::exit(1);
        }
    }
}

// Swath 1 of project 1 with 1,000,000 receivers in the project's block file, beside a second swath.
void buildSwath() {
    benchsupport::openSpsBlockForImport(*g_app, db::SpsKind::ThreeD, QStringLiteral("1"));
    CSqliteDB& db = *g_app->m_sps3DDb;
    Transaction transaction(db);
    insertRecords(db, 0, kRecords + kRecords / 10);
    if (transaction.commit() != 0) std::exit(1);
}

// Swath 1 whole again after a delete: its records stored anew under their first rowids.
void restoreSwath() {
    CSqliteDB& db = *g_app->m_sps3DDb;
    Transaction transaction(db);
    Statement clear(db, QStringLiteral("DELETE FROM receivers WHERE aproject_id = 1 AND id = 1"));
    if (clear.exec() != 0) std::exit(1);
    insertRecords(db, 0, kRecords);
    if (transaction.commit() != 0) std::exit(1);
}

void BM_RecordSetRead(benchmark::State& state) {
    resetPeak();
    for (auto _ : state) {
        CSqliteDBRecordSet set;
        Statement query(*g_app->m_sps3DDb, kQuery);
        query.bindAll({std::int64_t(1), std::int64_t(1)});
        if (set.Query(query) != 0 || set.GetRowCount() != kRecords) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(set.cell(0, 0));
        state.PauseTiming();
        g_peakKiB["read"] = std::max(g_peakKiB["read"], peakKiB());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The receivers window of swath 1, not shown yet.
std::unique_ptr<CTablePointRecords> receiversWindow() {
    auto window = std::make_unique<CTablePointRecords>(*g_app);
    window->m_dimension = QStringLiteral("3D");
    window->m_table = QStringLiteral("receivers");
    window->m_id = QStringLiteral("1");
    window->m_aprojectId = QStringLiteral("1");
    window->m_projectName = QStringLiteral("P1");
    window->m_swathName = QStringLiteral("S1");
    return window;
}

void BM_OpenReceiversWindow(benchmark::State& state) {
    resetPeak();
    for (auto _ : state) {
        auto window = receiversWindow();
        window->show();
        QApplication::processEvents();
        // The first paint of the list itself, not left to the next event loop pass.
        window->list()->viewport()->repaint();
        if (window->list()->GetItemCount() != kRecords) state.SkipWithError("not every record listed");
        state.PauseTiming();
        g_peakKiB["window"] = std::max(g_peakKiB["window"], peakKiB());
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The ceiling "Set fields" can reach: each record of the swath read and its elevation updated by bound
// statements, in one transaction.
void BM_PlainReadUpdateLoop(benchmark::State& state) {
    CSqliteDB& db = *g_app->m_sps3DDb;
    const std::vector<std::int64_t> rowids = swathRowids(db);
    for (auto _ : state) {
        Transaction transaction(db, Transaction::Begin::Immediate);
        Statement read(db, QStringLiteral("SELECT elevation FROM receivers WHERE rowid = ?"));
        Statement update(db, QStringLiteral("UPDATE receivers SET elevation = ? WHERE rowid = ?"));
        for (const std::int64_t rowid : rowids) {
            read.bindAll({rowid});
            if (read.step() != db::SQLITE_ROW) state.SkipWithError("record not read");
            const std::int64_t value = read.columnInt64(0) + 1;
            read.reset();
            update.bindAll({value, rowid});
            if (update.exec() != 0) state.SkipWithError("record not updated");
        }
        if (transaction.commit() != 0) state.SkipWithError("not committed");
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(rowids.size()));
}

// "Set fields" on every record of the swath, selected in the receivers window, up to the new cells shown.
void BM_SetFieldsWindow(benchmark::State& state) {
    SetFieldsUi setFieldsUi;
    platform::Ui* before = platform::setUi(&setFieldsUi);
    auto window = receiversWindow();
    window->show();
    QApplication::processEvents();
    window->OnSelectAll();
    QApplication::processEvents();
    if (window->list()->GetItemCount() != kRecords) state.SkipWithError("not every record listed");
    for (auto _ : state) {
        window->OnSetFields();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    window.reset();
    QApplication::processEvents();
    platform::setUi(before);
}

// "Delete selected" answered as a person would: Yes to the question, OK to what the window says after the
// delete (the swath's figures to renew, the list left empty).
class DeleteUi : public benchsupport::BenchUi {
public:
    int messageBox(const QString& text, const QString& caption, unsigned flags) override {
        if (text.startsWith(QStringLiteral("Are you sure you wat to delete"))) return platform::IDYES;
        if (text.startsWith(QStringLiteral("The figures stored for swath")) ||
            text == QStringLiteral("No records in receivers table"))
            return platform::IDOK;
        return BenchUi::messageBox(text, caption, flags);
    }
};

// The ceiling "Delete selected" can reach: each record of the swath read and deleted by its rowid through
// bound statements, in one transaction. Each run starts from the whole swath, put back untimed.
void BM_PlainReadDeleteLoop(benchmark::State& state) {
    CSqliteDB& db = *g_app->m_sps3DDb;
    std::vector<std::int64_t> rowids;
    for (auto _ : state) {
        state.PauseTiming();
        restoreSwath();
        rowids = swathRowids(db);
        if (rowids.size() != std::size_t(kRecords)) state.SkipWithError("swath not put back");
        state.ResumeTiming();
        Transaction transaction(db, Transaction::Begin::Immediate);
        Statement read(db, QStringLiteral("SELECT elevation FROM receivers WHERE rowid = ?"));
        Statement erase(db, QStringLiteral("DELETE FROM receivers WHERE rowid = ?"));
        for (const std::int64_t rowid : rowids) {
            read.bindAll({rowid});
            if (read.step() != db::SQLITE_ROW) state.SkipWithError("record not read");
            benchmark::DoNotOptimize(read.columnInt64(0));
            read.reset();
            erase.bindAll({rowid});
            if (erase.exec() != 0) state.SkipWithError("record not deleted");
        }
        if (transaction.commit() != 0) state.SkipWithError("not committed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// "Delete selected" on every record of the swath, selected in the receivers window, up to the emptied list
// shown. Each run starts from the whole swath listed and selected, put back untimed.
void BM_DeleteSelectedWindow(benchmark::State& state) {
    DeleteUi deleteUi;
    platform::Ui* before = platform::setUi(&deleteUi);
    for (auto _ : state) {
        state.PauseTiming();
        restoreSwath();
        auto window = receiversWindow();
        window->show();
        QApplication::processEvents();
        window->OnSelectAll();
        QApplication::processEvents();
        if (window->list()->GetItemCount() != kRecords) state.SkipWithError("not every record listed");
        state.ResumeTiming();
        window->OnDeleteSelected();
        QApplication::processEvents();
        state.PauseTiming();
        if (window->list()->GetItemCount() != 0) state.SkipWithError("records left listed");
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    platform::setUi(before);
}

BENCHMARK(BM_RecordSetRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenReceiversWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReadUpdateLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetFieldsWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReadDeleteLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteSelectedWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines printed after the table.
void report(const benchsupport::Results& results) {
    const double read = results.time("BM_RecordSetRead/iterations:3");
    const double open = results.time("BM_OpenReceiversWindow/iterations:3");
    if (read <= 0) return;
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    benchsupport::printFigure(
        "receivers_window", open / read, {"<=", 1.50},
        benchsupport::format("receivers window of %d records up to its first paint %.0f ms vs "
                             "the record-set read %.0f ms: ratio %.2f",
                             kRecords, open, read, open / read));
    // A command in the window against the plain loop that does its work.
    const auto againstPlain = [&results](const char* name, const char* command, const char* windowRun,
                                         const char* plainRun, const char* loop) {
        const double plain = results.time(plainRun);
        const double window = results.time(windowRun);
        if (plain <= 0) return;
        benchsupport::printFigure(
            name, window / plain, {"<=", 1.30},
            benchsupport::format("\"%s\" on %d records in the receivers window %.0f ms vs a plain %s loop "
                                 "%.0f ms: ratio %.2f",
                                 command, kRecords, window, loop, plain, window / plain));
    };
    againstPlain("set_fields", "Set fields", "BM_SetFieldsWindow/iterations:3",
                 "BM_PlainReadUpdateLoop/iterations:3", "read-and-update");
    againstPlain("delete_selected", "Delete selected", "BM_DeleteSelectedWindow/iterations:3",
                 "BM_PlainReadDeleteLoop/iterations:3", "read-and-delete");
    std::printf("peak resident memory: record-set read %.0f MiB, window %.0f MiB\n",
                double(g_peakKiB["read"]) / 1024.0, double(g_peakKiB["window"]) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    benchsupport::initialize(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-spsrecords-XXXXXX"));
    // Settings of the run go to the run's own folder, never to the user's.
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();

    const QString main = QDir(dir.path()).filePath(QStringLiteral("main.db"));
    {
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(main));
            return 1;
        }
        db.Close();
    }
    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_separated = 1;
    app.m_seismicDatabase = main;
    app.SetDatabasePaths();
    if (app.OpenMainDatabase(main, QString()) != 1) return 1;
    g_app = &app;
    buildSwath();
    std::printf("SQLite library: %s (%s), %d receivers in the swath\n",
                qPrintable(db::SqliteApi::defaultLibrary()), qPrintable(app.m_sps3DDb->GetLibVersion()),
                kRecords);

    benchsupport::runBenchmarks(report);
    return 0;
}
