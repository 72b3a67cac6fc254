// The processed-lines table's mass updates on 100,000 listed lines: "Set selected/Client" with every row
// selected, and "Update year from text file" with 10,000 names (timed in pairs with its baseline), each
// measured against the same bound UPDATEs run in one transaction on the same file in the same run. The
// commands' listings are written but no editor is started.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectTxtFile.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/TableLines.h"
#include "platform/Progress.h"
#include "platform/QtUi.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both benchmarks that touch every row count on rowids 1 to kLines, and buildDatabase needs a
// value that shares no factor with 7919 to keep the line names distinct.
const int kLines = benchsupport::sized<int>(100'000, 1000);
const int kNames = benchsupport::sized<int>(10'000, 100);

QString g_file;
QString g_yearFile;
CzelmorApp* g_app = nullptr;
// Filled by buildDatabase in step with the year file, so the baseline updates the rows of exactly
// the lines that the file names.
std::vector<std::int64_t> g_yearRowids;
// Shared by both client benchmarks and read by BenchUi::runModal, so a benchmark has to move it on
// before it runs the command.
int g_client = 1;

// Answers the pickers as a person would: the next client, the year file; no windows, no editor.
class BenchUi : public platform::QtUi {
public:
    int messageBox(const QString&, const QString&, unsigned) override { return 1; }
    int runModal(QDialog& dialog) override {
        // The rowid and the text must agree with the clients table, where buildDatabase stores
        // "Client 7" under xid 7; BM_SetSelectedClient later compares a cell with this text.
        if (auto* pick = dynamic_cast<CSelectOne*>(&dialog)) {
            pick->m_rowid = QString::number(g_client);
            pick->m_value = QStringLiteral("Client %1").arg(g_client);
            return 1;
        }
        if (auto* chooser = dynamic_cast<CSelectTxtFile*>(&dialog)) {
            chooser->m_path = g_yearFile;
            return 1;
        }
        // A dialog of any other type gets 2 instead of the 1 that the two pickers get, and its
        // fields stay untouched.
        return 2;
    }
    bool openDocument(const QString&) override { return true; }
    bool openFileWith(const QString&, const QString&, std::function<void()>) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        return std::make_unique<platform::NullProgress>();
    }
};

// 100,000 lines, three in four of them in country 1, with their reference tables.
void buildDatabase() {
    CSqliteDB db;
    benchsupport::createMainDatabase(db, g_file);
    Transaction transaction(db);
    // The xids are given explicitly because the lines below refer to them by arithmetic: countries
    // 1 to 40, clients 1 to 300, projections 1 to 60.
    for (int i = 1; i <= 40; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Country %1").arg(i)});
    for (int i = 1; i <= 300; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO clients (xid,client) VALUES (?,?)"),
                     {std::int64_t(i), QStringLiteral("Client %1").arg(i)});
    for (int i = 1; i <= 60; ++i)
        ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (?,1,?)"),
                     {std::int64_t(i), QStringLiteral("Projection %1").arg(i)});
    Statement insert(
        db, QStringLiteral("INSERT INTO lines (line,year,country_id,client_id,projection_id,mingfp,"
                           "maxgfp,gfpgap,firstcdp,lastcdp,cdpgap) VALUES (?,?,?,?,?,?,?,25,1,999,12.5)"));
    QByteArray years;
    for (int i = 0; i < kLines; ++i) {
        // Multiplying by 7919 modulo kLines visits each number once, so names are unique but
        // arrive out of order: with 100,000 lines, i = 1 gives L-007919 and i = 13 gives 102947 %
        // 100000, L-002947.
        const int n = int((std::int64_t(i) * 7919) % kLines);
        const QString name = QStringLiteral("L-%1").arg(n, 6, 10, QLatin1Char('0'));
        // Every fourth line goes to one of the countries 2 to 40: i = 4 gets 6 and i = 8 gets 10,
        // while i = 5 gets 1.
        const int country = i % 4 == 0 ? 2 + i % 39 : 1;
        insert.bindAll({name, std::int64_t(1990 + i % 35), std::int64_t(country), std::int64_t(1 + i % 300),
                        std::int64_t(1 + i % 60), std::int64_t(100000 + i % 50000),
                        std::int64_t(300000 + i % 70000)});
        insert.exec();
        // Only lines of country 1 are named, and the first ones at that: three in four qualify, so
        // 10,000 names are complete at i = 13333.
        if (country == 1 && int(g_yearRowids.size()) < kNames) {
            // Must directly follow the insert of the line, since the next insert replaces the last
            // rowid.
            g_yearRowids.push_back(db.LastInsertRowid());
            // One row per line, name and year parted by a space: i = 1 gives "L-007919 2001",
            // although the line was stored with 1991.
            years += name.toLatin1() + ' ' + QByteArray::number(2000 + i % 20) + "\r\n";
        }
    }
    if (transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(g_file));
        std::exit(1);
    }
    // The QFile closes as the function returns, which flushes the text before a benchmark reads
    // it.
    QFile file(g_yearFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(years) != years.size()) std::exit(1);
}

// The same bound UPDATEs in one transaction: the ceiling a command can reach.
void boundUpdates(const QString& sql, const std::vector<std::int64_t>& rowids, std::int64_t value) {
    // Preparing the statement and committing both fall within the caller's timing. The SQL must
    // take the new value as its first parameter and the rowid as its second.
    Transaction transaction(*g_app->m_mainDb);
    Statement update(*g_app->m_mainDb, sql);
    for (const std::int64_t rowid : rowids)
        update.bindAll({value, rowid}).exec();
    transaction.commit();
}

// Relies on buildDatabase having filled an empty table, where SQLite numbers the rows 1, 2, 3 and
// so on in insert order.
std::vector<std::int64_t> allRowids() {
    std::vector<std::int64_t> rowids;
    rowids.reserve(kLines);
    for (std::int64_t r = 1; r <= kLines; ++r)
        rowids.push_back(r);
    return rowids;
}

void BM_BaselineClientUpdates(benchmark::State& state) {
    const std::vector<std::int64_t> rowids = allRowids();
    for (auto _ : state) {
        // Steps through 1 to 300 and wraps, 300 giving 1, so a pass never sets the client that the
        // pass before it set.
        g_client = g_client % 300 + 1;
        boundUpdates(QStringLiteral("UPDATE lines SET client_id = ? WHERE rowid = ?"), rowids, g_client);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_SetSelectedClient(benchmark::State& state) {
    auto window = std::make_unique<CTableLines>(*g_app);
    window->OnInitDialog();
    // An error set before the loop keeps the loop from running, so a partial listing yields no
    // time instead of a flattering one.
    if (window->list()->GetItemCount() != kLines) state.SkipWithError("not every line listed");
    window->list()->selectAll();
    for (auto _ : state) {
        // Comes before the command because the picker's answer is taken from g_client while the
        // command runs.
        g_client = g_client % 300 + 1;
        window->runCommand(CTableLines::ID_SET_CLIENT);
    }
    // g_client still holds the last pass's choice, so the first row must show that client's name;
    // this checks the list itself, not the database.
    if (window->list()->GetCellText(0, 7) != QStringLiteral("Client %1").arg(g_client))
        state.SkipWithError("cells not rewritten");
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The command timed in pairs with the bound UPDATEs of the year file's lines.
void BM_UpdateYearFromTextFile(benchmark::State& state) {
    auto window = std::make_unique<CTableLines>(*g_app);
    window->OnInitDialog();
    const auto baseline = [] {
        QElapsedTimer timer;
        timer.start();
        // Sets 2001 everywhere while the file holds 2000 to 2019, so the baseline and the command
        // leave different years in about 14 of 15 lines.
        boundUpdates(QStringLiteral("UPDATE lines SET year=? WHERE rowid =?"), g_yearRowids, 2001);
        return benchsupport::millisecondsSince(timer);
    };
    const auto command = [&window] {
        QElapsedTimer timer;
        timer.start();
        window->runCommand(CTableLines::ID_EDIT_UPDATEYEARFROMTEXTFILE);
        return benchsupport::millisecondsSince(timer);
    };
    // The order of the arguments matters: the baseline comes first and becomes the floor figures
    // that report() reads, the command becomes the measured ones.
    benchsupport::measureInPairs(state, baseline, command);
    state.SetItemsProcessed(state.iterations() * kNames);
}

// The iteration counts and the manual timing become part of the names under which results are
// stored, so a change here must be repeated in the strings in report().
BENCHMARK(BM_BaselineClientUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SetSelectedClient)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdateYearFromTextFile)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// Prints the usual table, then each command's speed as a share of its baseline's.
void report(const benchsupport::Results& results) {
    // A ratio of 1 means as fast as the baseline, and 0.50 means twice its time: 400 ms against a
    // command of 500 ms gives 0.80. Times of zero or less print nothing, which also avoids a
    // division by zero.
    const auto ratio = [&](const char* name, const char* what, int rows, double command, double baseline) {
        if (command <= 0 || baseline <= 0) return;
        benchsupport::printFigure(
            name, baseline / command, {">=", 0.50},
            benchsupport::format("%s %d rows %.1f ms vs bound UPDATEs in one transaction "
                                 "%.1f ms: ratio %.2f",
                                 what, rows, command, baseline, baseline / command));
    };
    // Both runs are needed for a ratio, so the figure is left out when either has no time, for
    // instance when only some benchmarks were selected.
    const std::string client = "BM_SetSelectedClient/iterations:5";
    const std::string clientBaseline = "BM_BaselineClientUpdates/iterations:5";
    if (results.hasTime(client) && results.hasTime(clientBaseline))
        ratio("set_selected_client", "Set selected/Client on", kLines, results.time(client),
              results.time(clientBaseline));
    const benchsupport::PairFigures year =
        benchsupport::pairFigures(results, "BM_UpdateYearFromTextFile/iterations:9/manual_time");
    if (year.has)
        benchsupport::printFigure(
            "year_file", year.floorPerMeasured, {">=", 0.50},
            benchsupport::format("Update year from text file with %d rows %.1f ms vs bound UPDATEs in one "
                                 "transaction %.1f ms (medians of %d pairs): ratio %.2f",
                                 kNames, year.measuredMs, year.floorMs, year.pairs, year.floorPerMeasured));
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede the QApplication, which picks its platform plugin while it is constructed.
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    // Follows the QApplication because its constructor adopts the system's locale on Unix and
    // would undo an earlier setting.
    benchsupport::useCLocale();
    QTemporaryDir dir;
    // The window saves its filter: into a folder of this run, never the user's settings.
    benchsupport::keepSettingsIn(dir.path());
    // Declared before app, so it outlives the application object and everything that may still ask
    // it for an answer.
    BenchUi benchUi;
    platform::setUi(&benchUi);
    // Both paths must be set before buildDatabase, which writes to them.
    g_file = QDir(dir.path()).filePath(QStringLiteral("lines.db"));
    g_yearFile = QDir(dir.path()).filePath(QStringLiteral("years.txt"));
    buildDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    app.m_load_unfiltered = 1;
    // The two calls report success differently, Open with 0 and LoadLookupCaches with 1; the
    // caches are loaded only once the database is open.
    if (app.m_mainDb->Open(g_file, QString()) != 0 || app.LoadLookupCaches() != 1) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_file));
        return 1;
    }
    // The benchmarks dereference g_app without a check, so it is set before runBenchmarks.
    g_app = &app;
    std::printf("SQLite library: %s (%s), %u cores, %d lines\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores(), kLines);

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
