// "Create SPS envelop of all 2D projects" in separated mode: 200 projects x 10 lines x 500 receivers
// (10^6 receivers, each project's acquired lines in one block file), timed in pairs with reading the same
// receivers bare (the command's own SELECT prepared once per acquired line, step and sqlite3_column_int of
// the used columns) on the same files in the same run. Printed as receivers/s and ratio = bare time /
// command time, the median of the pairs' ratios.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Schema.h"
#include "db/SpsBlocks.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/Envelopes.h"
#include "projects/TableProjects.h"
#include "support/BenchSupport.h"
#include "support/SpsFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The large size gives 200 * 10 = 2,000 acquired lines and 2,000 * 500 = 1,000,000 receivers; the
// small one gives 8 lines and 400 receivers.
const int kProjects = benchsupport::sized<int>(200, 4);
const int kLinesPerProject = benchsupport::sized<int>(10, 2);
const int kReceiversPerLine = benchsupport::sized<int>(500, 50);
// Counts every stored receiver, including the ones coded KL. Both printed rates use this same
// number, so their ratio depends on the times alone.
const std::int64_t kReceivers = std::int64_t(kProjects) * kLinesPerProject * kReceiversPerLine;

// Points to the object owned by main and is set there before buildDatabases. The bare reading
// takes no arguments and reaches the databases through it.
CzelmorApp* g_app = nullptr;

// Does not return: it prints the message and ends the process with status 1, so callers need no
// handling after it.
void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// Runs the command unattended: a message box stops the benchmark (benchsupport::BenchUi), a dialog is
// answered with OK and shows nothing.
class QuietUi : public benchsupport::BenchUi {
public:
    // Answers OK without running the dialog, so the command goes on with whatever values the
    // dialog was given.
    int runModal(QDialog&) override { return platform::IDOK; }
    // The file and folder choosers return nothing, as if the user had cancelled.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    bool chooseColor(QWidget*, platform::ColorRef&) override { return false; }
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
    // Does nothing, so a request to leave the program cannot end the benchmark before its figures
    // are printed.
    void exitProcess(int) override {}
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        return std::make_unique<platform::NullProgress>();
    }
};

// Fills the main database first, then points the app at it, and last writes the receivers into
// block files that are opened through the app. On any checked failure the process ends.
void buildDatabases(const QString& mainFile) {
    CSqliteDB& db = *g_app->m_mainDb;
    QString message;
    // The schema is checked only if the open returned 0. The message joins both error texts, since
    // either step may have failed.
    if (db.Open(mainFile, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1)
        fail("cannot create", mainFile + QLatin1Char(' ') + db.m_errorText + message);
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
    {
        Transaction transaction(db);
        Statement project(
            db, QStringLiteral("INSERT INTO projects (xid,project,projectnumber1) VALUES (?,?,'2')"));
        Statement aline(db, QStringLiteral("INSERT INTO alines (xid,line) VALUES (?,?)"));
        Statement line(db,
                       QStringLiteral("INSERT INTO lines (xid,line,project_id,aline_id) VALUES (?,?,?,?)"));
        for (int p = 1; p <= kProjects; ++p) {
            // The number is padded to four digits, so project 7 becomes P0007 and sorting by name
            // gives the same order as sorting by id.
            project.bindAll({std::int64_t(p), QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0'))});
            project.exec();
            for (int l = 0; l < kLinesPerProject; ++l) {
                // Numbers the lines without gaps across projects: with ten lines each, project 3
                // starts at 2 * 10 + 0 + 1 = 21 and project 200 ends at 2,000. The loops over all
                // lines rely on ids running from 1 to the total.
                const std::int64_t id = std::int64_t(p - 1) * kLinesPerProject + l + 1;
                aline.bindAll({id, QStringLiteral("A%1").arg(id)});
                aline.exec();
                line.bindAll({id, QStringLiteral("L%1").arg(id), std::int64_t(p), id});
                line.exec();
            }
        }
        if (transaction.commit() != 0) fail("cannot fill", transaction.errorText());
    }
    g_app->m_seismicDatabase = mainFile;
    g_app->SetDatabasePaths();
    const std::int64_t lines = std::int64_t(kProjects) * kLinesPerProject;
    std::int64_t id = 1;
    // Each pass fills one block file. The inner loop moves id past the end of the block, so the
    // next pass opens the following one: ids 1 to 1000 first, then 1001 to 2000.
    while (id <= lines) {
        benchsupport::openSpsBlockForImport(*g_app, db::SpsKind::TwoD, QString::number(id));
        // Taken anew on each pass, after the block has been opened, because the app's current 2D
        // connection is the one to write to.
        CSqliteDB& sps = *g_app->m_sps2DDb;
        Transaction transaction(sps);
        Statement receiver(sps,
                           QStringLiteral("INSERT INTO receivers (aproject_id,id,point_number,point_code,"
                                          "easting,northing) VALUES (0,?,?,?,?,?)"));
        // A block file holds 1,000 acquired lines.
        const std::int64_t blockEnd = std::min<std::int64_t>(lines, ((id - 1) / 1000 + 1) * 1000);
        // Continues from the id the outer loop has reached instead of starting over. If it did not
        // advance id, the outer loop would never end.
        for (; id <= blockEnd; ++id)
            for (int r = 0; r < kReceiversPerLine; ++r) {
                // Every fiftieth receiver, starting with r = 0, is coded KL, which makes 10 of
                // 500. The ten consecutive ids of a project differ in id % 10, so its lines lie
                // 500,000 apart in northing, while (r % 13) * 10 moves points by up to 120 and
                // keeps a line from being perfectly straight.
                receiver.bindAll({id, std::int64_t(r),
                                  r % 50 == 0 ? QStringLiteral("KL") : QStringLiteral("G1"),
                                  std::int64_t(60000000 + r * 2500 + (id % 7) * 100000),
                                  std::int64_t(20000000 + (id % kLinesPerProject) * 500000 + (r % 13) * 10)});
                if (receiver.exec() != 0) fail("cannot insert", receiver.errorText());
            }
        if (transaction.commit() != 0) fail("cannot fill", transaction.errorText());
    }
}

// The floor: every line's envelope receivers read bare through the same block files.
double bareReceiversOnce() {
    const std::int64_t lines = std::int64_t(kProjects) * kLinesPerProject;
    QElapsedTimer timer;
    timer.start();
    std::int64_t sum = 0;
    for (std::int64_t id = 1; id <= lines; ++id) {
        // Called for each line, so the floor includes the cost of selecting the right block file
        // and not just of reading rows.
        g_app->SwitchSps2DDatabase(QString::number(id));
        CSqliteDB& sps = *g_app->m_sps2DDb;
        const db::SqliteApi* api = sps.Api();
        // Uses the command's own SQL, so a change to that query reaches the floor as well. The
        // statement lives for one pass only and is gone before the next switch of database.
        Statement select(sps, projects::EnvelopeReceiversSql());
        select.bind(1, id);
        // The first column is only asked for its type, the other two are read as integers. Summing
        // them gives DoNotOptimize a value that depends on every row.
        while (select.step() == db::SQLITE_ROW)
            sum += api->column_type(select.handle(), 0) + api->column_int(select.handle(), 1) +
                   api->column_int(select.handle(), 2);
    }
    benchmark::DoNotOptimize(sum);
    return benchsupport::millisecondsSince(timer);
}

// The command timed in pairs with the bare reading.
void BM_EnvelopesOfAllProjects(benchmark::State& state) {
    // The window is built and its list filled once, before any timing, and the same window serves
    // all pairs.
    auto window = std::make_unique<CTableProjects>(*g_app);
    window->OnInitDialog();
    // The rates assume all projects take part, so a list of any other length stops the run.
    if (window->list()->GetItemCount() != kProjects)
        fail("window", QStringLiteral("not every project listed"));
    // Times the handler alone. It captures the window by reference, which is valid because
    // measureInPairs is called within the same function.
    const auto command = [&window] {
        QElapsedTimer timer;
        timer.start();
        window->OnCreateAllSpsEnvelopes();
        return benchsupport::millisecondsSince(timer);
    };
    // The bare reading is passed first as the floor, the command second as the measured side.
    benchsupport::measureInPairs(state, bareReceiversOnce, command);
    state.SetItemsProcessed(state.iterations() * kReceivers);
}

// The five iterations and the manual time show up in the run's name, which report must match
// exactly to find the figures.
BENCHMARK(BM_EnvelopesOfAllProjects)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The lines printed after the table: the median of the pairs' ratios.
void report(const benchsupport::Results& results) {
    const benchsupport::PairFigures pairs =
        benchsupport::pairFigures(results, "BM_EnvelopesOfAllProjects/iterations:5/manual_time");
    if (!pairs.has) return;
    // The bound of 0.50 lets the command take up to twice as long as the bare reading: 1,000 ms
    // against 2,000 ms gives exactly 0.50. At 2,000 ms the printed command rate would be 1,000,000
    // / 2.0 = 500,000 receivers per second.
    benchsupport::printFigure(
        "envelopes_of_all_projects", pairs.floorPerMeasured, {">=", 0.50},
        benchsupport::format("\"Create SPS envelop of all 2D projects\": %.0f receivers/s, "
                             "bare reading %.0f receivers/s (medians of %d pairs): ratio %.2f",
                             double(kReceivers) / (pairs.measuredMs / 1000.0),
                             double(kReceivers) / (pairs.floorMs / 1000.0), pairs.pairs,
                             pairs.floorPerMeasured));
}

} // namespace

int main(int argc, char** argv) {
    // Has to run before QApplication is constructed, because Qt picks its platform plugin there.
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    // Keeps settings in the temporary directory, set before the app object exists.
    benchsupport::keepSettingsIn(dir.path());
    QuietUi quiet;
    // Hands over a plain pointer to a local object. It is installed before the app and the window
    // are created and taken back at the end of main, while quiet still exists.
    platform::setUi(&quiet);

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    // Selects the separated mode, in which acquired lines are kept in block files; set before
    // buildDatabases writes them.
    app.m_separated = 1;
    app.m_processId = 4242;
    g_app = &app;
    buildDatabases(QDir(dir.path()).filePath(QStringLiteral("main.db")));
    // Follows the filling of the main database, so the caches are loaded from the finished tables.
    if (app.LoadLookupCaches() != 1) fail("cannot load", QStringLiteral("lookup caches"));
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores());

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    platform::setUi(nullptr);
    return 0;
}
