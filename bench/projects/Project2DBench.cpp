// The 2D project on disk: deleting a project of 1,000 lines x 1,000 CDPs with 10,000 regional pairs (Yes
// to its lines), against bare set-based DELETEs of the same rows in one transaction; and opening the 2D
// editor on a "2R" project of 2,000 lines among 50,000 regional pairs until its list stands, against one
// bare query of the project's lines joined with their pairs. Baselines run on the same files in the same
// run.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProgressWnd.h"
#include "db/ListedRow.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "projects/EditProject2D.h"
#include "projects/ProjectDelete.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// report() names the first figures of these sizes as fixed text ("1,000 lines x 1,000 CDPs"), so a
// change here needs the same change there.
const int kDeleteLines = benchsupport::sized<int>(1'000, 10);
const int kCdpsPerLine = benchsupport::sized<int>(1'000, 100);
const int kDeletePairs = benchsupport::sized<int>(10'000, 100);
const int kEditorLines = benchsupport::sized<int>(2'000, 20);
const int kEditorPairs = benchsupport::sized<int>(50'000, 500);

// The first file is the untouched master of the delete runs; freshCopy() copies it over the second
// before each pass. main sets all three paths before anything is built.
QString g_deleteFile;
QString g_workFile;
QString g_editorFile;
// Points at a local of main, set only after both databases are built; the builders therefore use
// connections of their own.
CzelmorApp* g_app = nullptr;

// Ends the process with code 1 and never returns, so the code after a failed check can rely on
// what was checked.
void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// Any earlier file is removed first, so the fill starts from an empty database. CheckSchema
// reports success as 1, unlike Open, which reports it as 0; the failure text joins both messages
// because either call may have failed.
void createSchema(CSqliteDB& db, const QString& file) {
    QFile::remove(file);
    QString message;
    if (db.Open(file, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1)
        fail("cannot create", file + QLatin1Char(' ') + db.m_errorText + message);
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
}

// Project 1 (code "2") owns the lines to delete; project 2 keeps lines of its own beside them.
void buildDeleteDatabase() {
    CSqliteDB db;
    createSchema(db, g_deleteFile);
    // One transaction spans the whole fill; without it SQLite would commit each of the million
    // inserts on its own.
    Transaction transaction(db);
    ExecuteBound(db,
                 QStringLiteral("INSERT INTO projects (xid,project,projectnumber1) VALUES (1,'Big','2'),"
                                "(2,'Other','2')"),
                 {});
    Statement line(db, QStringLiteral("INSERT INTO lines (xid,line,project_id) VALUES (?,?,?)"));
    Statement cdp(
        db, QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)"));
    Statement pair(db, QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (?,?)"));
    for (int l = 1; l <= kDeleteLines * 2; ++l) {
        const int project = l <= kDeleteLines ? 1 : 2;
        line.bindAll({std::int64_t(l), QStringLiteral("L%1").arg(l), std::int64_t(project)});
        line.exec();
        if (project != 1) continue;
        for (int c = 1; c <= kCdpsPerLine; ++c) {
            cdp.bindAll({std::int64_t(l), std::int64_t(c), std::int64_t(60000000 + c * 1250),
                         std::int64_t(20000000 + l * 100)});
            cdp.exec();
        }
    }
    for (int p = 0; p < kDeletePairs; ++p) {
        // Half the pairs name lines of the deleted project.
        pair.bindAll({std::int64_t(1 + p % 50), std::int64_t(1 + (p * 7) % (kDeleteLines * 2))});
        pair.exec();
    }
    if (transaction.commit() != 0) fail("cannot fill", transaction.errorText());
}

// Unlike the delete file, this one is opened directly and not copied, since the two editor
// benchmarks only open and read it.
void buildEditorDatabase() {
    CSqliteDB db;
    createSchema(db, g_editorFile);
    Transaction transaction(db);
    ExecuteBound(db,
                 QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,country_id) VALUES "
                                "(1,'Regional','2R',1),(2,'Other','2',1)"),
                 {});
    Statement line(
        db,
        QStringLiteral("INSERT INTO lines (xid,line,project_id,numberofrecords,mingfp,maxgfp,"
                       "gfpgap,firstcdp,lastcdp,cdpgap,processor_id) VALUES (?,?,?,?,?,?,25,1,?,12.5,1)"));
    // The project's lines and, as many again, lines of another project.
    for (int l = 1; l <= kEditorLines * 2; ++l) {
        line.bindAll({std::int64_t(l), QStringLiteral("R%1").arg(l), std::int64_t(l <= kEditorLines ? 1 : 2),
                      std::int64_t(100 + l), std::int64_t(10000), std::int64_t(10000 + l * 100),
                      std::int64_t(1 + l * 4)});
        line.exec();
    }
    Statement pair(db, QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (?,?)"));
    for (int p = 0; p < kEditorPairs; ++p) {
        pair.bindAll({std::int64_t(1 + (p * 13) % (kEditorLines * 2)),
                      std::int64_t(1 + (p * 7) % (kEditorLines * 2))});
        pair.exec();
    }
    // Row 1 is the processor_id that every line above carries.
    ExecuteBound(db, QStringLiteral("INSERT INTO processors (xid,processor) VALUES (1,'P')"), {});
    // The project's country has a projection system, so the editor opens without a question.
    ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"), {});
    ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"),
                 {});
    if (transaction.commit() != 0) fail("cannot fill", transaction.errorText());
}

// A fresh copy of the delete database, opened on the application's connection.
void freshCopy() {
    // The connection has to let go of the work file before it is replaced, and the old file must
    // go because QFile::copy refuses to overwrite. A delete uses up its data, so every pass needs
    // this copy.
    g_app->m_mainDb->Close();
    QFile::remove(g_workFile);
    if (!QFile::copy(g_deleteFile, g_workFile)) fail("cannot copy", g_deleteFile);
    if (g_app->m_mainDb->Open(g_workFile, QString()) != 0) fail("cannot open", g_workFile);
}

// The floor for BM_DeleteProject: the copy is untimed, while beginning the transaction, the
// deletes and the commit are all timed.
void BM_BareSetDeletes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        CSqliteDB& db = *g_app->m_mainDb;
        Transaction transaction(db);
        // The order matters: the cdpcoords and rlLink2D deletes find their rows through the lines
        // of project 1. If the lines went first, both subqueries would be empty and the million
        // coordinate rows would stay.
        const char* statements[] = {
            "DELETE FROM projects WHERE rowid=1",
            "DELETE FROM ppLink WHERE project_id=1",
            "DELETE FROM cdpcoords WHERE line_id IN (SELECT rowid FROM lines WHERE project_id=1)",
            "DELETE FROM rlLink2D WHERE line_id IN (SELECT rowid FROM lines WHERE project_id=1)",
            "DELETE FROM lines WHERE project_id=1",
            "DELETE FROM contoures2D WHERE project_id=1",
        };
        for (const char* sql : statements)
            if (db.Execute(QString::fromLatin1(sql)) != 0) state.SkipWithError("delete failed");
        if (transaction.commit() != 0) state.SkipWithError("commit failed");
    }
    // An item is one deleted line, in both delete benchmarks, so their items per second compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kDeleteLines);
}

void BM_DeleteProject(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        // The project as its window listed it, and its lines read when the person is asked about them,
        // before the delete.
        const db::ListingMark listed = db::MarkListing(*g_app->m_mainDb);
        const platform::Result<std::vector<db::ListedRow>> linesAsked =
            projects::ProjectLinesAsked(*g_app->m_mainDb, QStringLiteral("1"));
        // SkipWithError marks the run as failed but does not leave the pass, which is why
        // linesAsked is tested again before it is dereferenced in the call below.
        if (!linesAsked) state.SkipWithError("lines not read");
        state.ResumeTiming();
        // Progress goes nowhere, so no window drawing enters the time.
        platform::NullProgress progress;
        const projects::ProjectDeleteResult result = projects::DeleteProject(
            *g_app->m_mainDb, {1, {}, QStringLiteral("Project 1"), listed}, QStringLiteral("2"), true,
            linesAsked ? *linesAsked : std::vector<db::ListedRow>(), progress);
        if (result.outcome != projects::ProjectDeleteResult::Outcome::Deleted)
            state.SkipWithError("delete failed");
    }
    state.SetItemsProcessed(state.iterations() * kDeleteLines);
}

// Closes whatever file the previous benchmark left open, such as the work copy of the deletes. The
// lookup caches are loaded only if the open succeeded, and they report success as 1.
void openEditorFile() {
    g_app->m_mainDb->Close();
    if (g_app->m_mainDb->Open(g_editorFile, QString()) != 0 || g_app->LoadLookupCaches() != 1)
        fail("cannot open", g_editorFile);
}

void BM_BareLinesWithPairs(benchmark::State& state) {
    openEditorFile();
    for (auto _ : state) {
        CSqliteDBRecordSet set;
        // The test on r.project_id stands in the join and not in WHERE, so a line whose pairs all
        // name lines of project 2 still comes back, with a NULL r.line. With 12 or 13 pairs for
        // each of 2,000 lines the result has 24,000 to 26,000 rows.
        if (set.Query(
                QStringLiteral("SELECT l.rowid,l.*,r.line FROM lines l LEFT JOIN rlLink2D k ON k.line_id = "
                               "l.rowid LEFT JOIN lines r ON r.rowid = k.rline_id AND r.project_id = 1 "
                               "WHERE l.project_id = 1"),
                *g_app->m_mainDb) != 0)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(set.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kEditorLines);
}

void BM_OpenEditor(benchmark::State& state) {
    openEditorFile();
    for (auto _ : state) {
        auto dlg = std::make_unique<CEditProject2D>(*g_app);
        dlg->m_projectId = QStringLiteral("1");
        dlg->OnInitDialog();
        // Only project 1's half of the 4,000 stored lines may appear.
        if (dlg->list()->GetItemCount() != kEditorLines) state.SkipWithError("not every line listed");
        // Reading a cell inside the timed part makes the time cover the regional line text of at
        // least the first row.
        benchmark::DoNotOptimize(dlg->list()->GetCellText(0, CEditProject2D::LC_RLINE));
        state.PauseTiming();
        // The dialog is destroyed here, while the timer is paused; left to the end of the scope,
        // its destructor would run after ResumeTiming and count as opening time.
        dlg.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEditorLines);
}

// The iteration counts become part of the benchmark names ("/iterations:3"), by which report()
// looks the results up, so both must change together.
BENCHMARK(BM_BareSetDeletes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareLinesWithPairs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the usual table, then each command's time as a multiple of its baseline's.
void report(const benchsupport::Results& results) {
    // Gives command time over bare time, where smaller is better: 300 ms against 200 ms is 1.5,
    // just within the delete's limit. Nothing is printed when either benchmark has no time, or
    // when the bare time is zero and could not be divided by.
    const auto ratio = [&](const char* name, const std::string& command, const std::string& bare,
                           double target, const char* what, const char* baseline) {
        if (!results.hasTime(command) || !results.hasTime(bare) || results.time(bare) <= 0) return;
        benchsupport::printRatio(name, what, results.time(command), baseline, results.time(bare),
                                 {"<=", target});
        // On a busy machine the wall-clock figures wait for other processes; the CPU ratio does not.
        if (results.cpu(bare) > 0)
            std::printf("CPU time ratio %.2f\n", results.cpu(command) / results.cpu(bare));
    };
    ratio("delete_project", "BM_DeleteProject/iterations:3", "BM_BareSetDeletes/iterations:3", 1.5,
          "delete of a 2D project with 1,000 lines x 1,000 CDPs and 10,000 regional pairs",
          "bare set-based deletes in one transaction");
    ratio("open_editor", "BM_OpenEditor/iterations:5", "BM_BareLinesWithPairs/iterations:5", 2.0,
          "2D editor on 2,000 lines among 50,000 regional pairs",
          "one bare query of the lines with their pairs");
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin in the QApplication constructor, so this has to come first.
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    // On Unix the QApplication constructor adopts the environment's locale, so this call must
    // follow it to last.
    benchsupport::useCLocale();
    // Declared before app, so it is destroyed after it: the directory is removed only once the
    // application object is gone.
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    controls::installProgressWindow();
    g_deleteFile = QDir(dir.path()).filePath(QStringLiteral("delete.db"));
    g_workFile = QDir(dir.path()).filePath(QStringLiteral("work.db"));
    g_editorFile = QDir(dir.path()).filePath(QStringLiteral("editor.db"));
    buildDeleteDatabase();
    buildEditorDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_mayEdit = 1;
    g_app = &app;
    // Gives the application an open database before the heading is printed; the delete benchmarks
    // close it again through freshCopy().
    openEditorFile();
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores());

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    return 0;
}
