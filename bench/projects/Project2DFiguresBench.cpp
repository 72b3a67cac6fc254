// The 2D project editor's line figures and files on disk: "Set cdp data", "Create UKOOA of all lines" and
// "Cretae Circé file of all lines" on a project of 1,000 lines x 1,000 CDPs, each against reading the same
// rows bare (the command's own SELECT prepared once per line, step and sqlite3_column_int, nothing kept) on
// the same file in the same run. Printed as rows/s and ratio = bare time / command time.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/EditProject2D.h"
#include "projects/LineFigures.h"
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

namespace {

const int kLines = benchsupport::sized<int>(1'000, 10);
const int kCdpsPerLine = benchsupport::sized<int>(1'000, 100);
// One operand is widened first, so the product is computed in 64 bits. At full size it is
// 1,000,000.
const std::int64_t kRows = std::int64_t(kLines) * kCdpsPerLine;

QString g_file;
CzelmorApp* g_app = nullptr;

// Does not return; the process ends with code 1.
void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// Answers every question with OK and shows nothing: the commands run unattended.
class QuietUi : public platform::Ui {
public:
    int messageBox(const QString&, const QString&, unsigned) override { return platform::IDOK; }
    int runModal(QDialog&) override { return platform::IDOK; }
    // An empty answer means no file was chosen, so a command that asked for a path here would get
    // none.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    bool chooseColor(QWidget*, platform::ColorRef&) override { return false; }
    // Claims success without opening anything, so no viewer starts while a command is being timed.
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
    // Returns to the caller, so a request to exit cannot end the benchmark run.
    void exitProcess(int) override {}
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        return std::make_unique<platform::NullProgress>();
    }
};

// Fills a single project that owns every line; the country and projection rows are the ones its
// country_id and projection_id name.
void buildDatabase() {
    CSqliteDB db;
    QFile::remove(g_file);
    QString message;
    if (db.Open(g_file, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1)
        fail("cannot create", g_file + QLatin1Char(' ') + db.m_errorText + message);
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
    Transaction transaction(db);
    ExecuteBound(db, QStringLiteral("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"), {});
    ExecuteBound(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"),
                 {});
    ExecuteBound(db,
                 QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,country_id,projection_id) "
                                "VALUES (1,'Big','2',1,1)"),
                 {});
    Statement line(db, QStringLiteral("INSERT INTO lines (xid,line,project_id) VALUES (?,?,1)"));
    Statement cdp(
        db, QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)"));
    for (int l = 1; l <= kLines; ++l) {
        line.bindAll({std::int64_t(l), QStringLiteral("LINE-%1").arg(l)});
        line.exec();
        for (int c = 1; c <= kCdpsPerLine; ++c) {
            cdp.bindAll({std::int64_t(l), std::int64_t(1000 + c), std::int64_t(60000000 + c * 1250 + l),
                         std::int64_t(20000000 + l * 100 + c * 7)});
            if (cdp.exec() != 0) fail("cannot insert", cdp.errorText());
        }
    }
    if (transaction.commit() != 0) fail("cannot fill", transaction.errorText());
}

// Reads every line's rows through sql bare: prepared once per line, stepped, three sqlite3_column_int.
void bareRead(benchmark::State& state, const QString& sql) {
    // The SQL passed in must take the line id as its first parameter and return at least three
    // integer columns.
    CSqliteDB& db = *g_app->m_mainDb;
    const db::SqliteApi* api = db.Api();
    for (auto _ : state) {
        // A row adds about 80 million, which fits an int, but a million rows reach about 8e13, so
        // the total needs 64 bits.
        std::int64_t sum = 0;
        for (int l = 1; l <= kLines; ++l) {
            Statement select(db, sql);
            select.bind(1, std::int64_t(l));
            while (select.step() == db::SQLITE_ROW)
                sum += api->column_int(select.handle(), 0) + api->column_int(select.handle(), 1) +
                       api->column_int(select.handle(), 2);
        }
        // Keeps the sum in use, so the compiler cannot drop the column reads as having no effect.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Takes the statement from the command's own reader, so a change to that query changes this
// baseline with it.
void BM_BareCdpOrdered(benchmark::State& state) {
    bareRead(state, projects::CdpFiguresReader::sql());
}

// Has no ORDER BY, so SQLite has nothing to sort; this is the baseline of both file commands.
void BM_BareCdpStored(benchmark::State& state) {
    bareRead(state, QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = ?"));
}

std::unique_ptr<CEditProject2D> openEditor() {
    auto dlg = std::make_unique<CEditProject2D>(*g_app);
    dlg->m_projectId = QStringLiteral("1");
    dlg->OnInitDialog();
    // A short list would make each command handle fewer rows than kRows claims, so the run ends
    // here.
    if (dlg->list()->GetItemCount() != kLines) fail("editor", QStringLiteral("not every line listed"));
    return dlg;
}

// The editor is opened once, outside the loop, so its opening is not timed. Nothing is reset
// between passes: those after the first start from the state the one before left.
void runCommand(benchmark::State& state, int id) {
    auto dlg = openEditor();
    for (auto _ : state)
        if (!dlg->RunCommand(id)) state.SkipWithError("command did not run");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SetCdpData(benchmark::State& state) {
    runCommand(state, CEditProject2D::ID_SET_CDP_DATA);
}

void BM_UkooaOfAllLines(benchmark::State& state) {
    runCommand(state, CEditProject2D::ID_UKOOA_ALL);
}

void BM_CirceOfAllLines(benchmark::State& state) {
    runCommand(state, CEditProject2D::ID_CIRCE_ALL);
}

// The three iterations are part of the names that report() builds, so another count here has to be
// changed there too.
BENCHMARK(BM_BareCdpOrdered)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetCdpData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareCdpStored)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UkooaOfAllLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CirceOfAllLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table, then each command's rows/s and its ratio against its bare reading.
void report(const benchsupport::Results& results) {
    // The ratio is bare time over command time, so larger is better and the target is a lower
    // limit. A command taking 2000 ms for a million rows makes 500,000 rows/s; against a bare 1000
    // ms its ratio is 0.50, just enough for "Set cdp data".
    const auto ratio = [&](const char* name, const std::string& command, const std::string& bare,
                           double target, const char* what) {
        const std::string c = command + "/iterations:3";
        const std::string b = bare + "/iterations:3";
        if (!results.hasTime(c) || !results.hasTime(b) || results.time(c) <= 0) return;
        const double r = results.time(b) / results.time(c);
        // Times arrive in milliseconds, the unit set at registration, hence the division by 1000.
        // A command without CPU time shows a CPU ratio of 0.00 instead of dividing by zero.
        benchsupport::printFigure(
            name, r, {">=", target},
            benchsupport::format("%s: %.0f rows/s, bare reading %.0f rows/s: ratio %.2f", what,
                                 double(kRows) / (results.time(c) / 1000.0),
                                 double(kRows) / (results.time(b) / 1000.0), r),
            benchsupport::format(", CPU ratio %.2f",
                                 results.cpu(c) > 0 ? results.cpu(b) / results.cpu(c) : 0.0));
    };
    // Each command is set against the reading that matches it: this one the ordered query, the two
    // file commands the unordered one, with a lower limit of 0.25, four times the bare time.
    ratio("set_cdp_data", "BM_SetCdpData", "BM_BareCdpOrdered", 0.5, "\"Set cdp data\"");
    ratio("ukooa_of_all_lines", "BM_UkooaOfAllLines", "BM_BareCdpStored", 0.25,
          "\"Create UKOOA of all lines\"");
    ratio("circe_of_all_lines", "BM_CirceOfAllLines", "BM_BareCdpStored", 0.25,
          "\"Cretae Circé file of all lines\"");
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    // Installed before any editor exists, because the commands would otherwise wait for answers;
    // it must outlive its registration.
    QuietUi quiet;
    platform::setUi(&quiet);
    g_file = QDir(dir.path()).filePath(QStringLiteral("figures.db"));
    buildDatabase();

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    // A program that does nothing and succeeds; QuietUi::startProgram would not launch it in any
    // case.
    app.m_texteditor = QStringLiteral("/bin/true");
    app.m_mayEdit = 1;
    g_app = &app;
    // The caches are read only after the open has succeeded.
    if (app.m_mainDb->Open(g_file, QString()) != 0 || app.LoadLookupCaches() != 1)
        fail("cannot open", g_file);
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores());

    benchsupport::initialize(argc, argv);
    benchsupport::runBenchmarks(report);
    // Withdraws the pointer while quiet still exists, so nothing that runs during the teardown of
    // main can reach a destroyed object.
    platform::setUi(nullptr);
    return 0;
}
