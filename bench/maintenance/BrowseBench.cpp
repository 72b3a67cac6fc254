// The raw browser opening a table of 10,000,000 SPS receivers: the time until the list shows its first rows
// and the peak resident memory, against stepping the first 1,000,000 rows raw (every cell's text) on the
// same file in the same run. Then the whole first page read through the list, with its memory.
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/Browse.h"
#include "maintenance/BrowsePage.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const long long kRows = benchsupport::sized<long long>(10'000'000, 100000);
const int kRawRows = benchsupport::sized<int>(1'000'000, 10000);
const char* const kFile = "2DSPS_00001_01000.db";

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// The peak resident set starts again from the current one.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

double mib(long kib) {
    return double(kib) / 1024.0;
}

// A 2D block file whose receivers table holds kRows rows of realistic values.
void buildFile(const QString& path) {
    CSqliteDB db;
    QString message;
    if (db.Open(path, QString()) != 0 || schema::CheckSchema(db, schema::SpsSchema(), message) != 1)
        fail("cannot create", path + QLatin1Char(' ') + message);
    db.Execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    db.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    Statement fill(
        db,
        QStringLiteral("INSERT INTO receivers WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM "
                       "c WHERE x < ? - 1) SELECT 0, 1 + x / 2000, 100100 + (x / 2000) * 100, "
                       "100100 + (x % 2000) * 100, 1, 'G1', x % 25 - 12, 125, 100, 15, 0, "
                       "65000000 + 2500 * (x % 2000), 520000000 + 5000 * (x / 2000), 1200 + x % 100, "
                       "123, 101500 + x % 60 FROM c"));
    fill.bindAll({std::int64_t(kRows)});
    if (fill.exec() != 0) fail("cannot fill", fill.errorText());
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::useOffscreenPlatform();
    QApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-browse-XXXXXX"));
    benchsupport::keepSettingsIn(dir.path());

    const QString main = QDir(dir.path()).filePath(QStringLiteral("main.db"));
    {
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1)
            fail("cannot create", main);
    }
    const QString sps = QDir(dir.path()).filePath(QString::fromLatin1(kFile));
    QElapsedTimer timer;
    timer.start();
    buildFile(sps);
    std::printf("built %lld receivers in %.1f s\n", kRows, double(timer.elapsed()) / 1000.0);

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_separated = 1;
    app.m_seismicDatabase = main;
    app.SetDatabasePaths();
    if (app.OpenMainDatabase(main, QString()) != 1) fail("cannot open", main);
    // The first opening lays out the file's indexes; the runs below find them.
    if (!app.OpenSps2DDatabase(sps)) fail("cannot open", sps);
    std::printf("SQLite library: %s (%s)\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_sps2DDb->GetLibVersion()));

    // Baseline: the first 1,000,000 rows stepped raw, every cell's text taken.
    resetPeak();
    const long baseKiB = statusKiB("VmRSS:");
    timer.restart();
    {
        const db::SqliteApi& api = *app.m_sps2DDb->Api();
        Statement statement(*app.m_sps2DDb, QStringLiteral("SELECT rowid,* FROM \"receivers\""));
        long long characters = 0;
        int rows = 0;
        while (rows < kRawRows && statement.step() == db::SQLITE_ROW) {
            for (int c = 0; c < statement.columnCount(); ++c)
                characters += maintenance::BrowsePage::columnText(api, statement.handle(), c).size();
            ++rows;
        }
        if (rows != kRawRows || characters == 0) fail("raw step", QString::number(rows));
    }
    const double rawMs = double(timer.nsecsElapsed()) / 1e6;
    const long rawPeak = statusKiB("VmHWM:");

    // The browser: file, table, and the list's first paint.
    resetPeak();
    timer.restart();
    maintenance::CBrowse browse(app);
    browse.show();
    const QList<QListWidgetItem*> files =
        browse.fileList().findItems(QString::fromLatin1(kFile), Qt::MatchExactly);
    if (files.isEmpty()) fail("file not listed", sps);
    browse.fileList().setCurrentItem(files.first());
    const QList<QListWidgetItem*> tables =
        browse.tableList().findItems(QStringLiteral("receivers"), Qt::MatchExactly);
    if (tables.isEmpty()) fail("table not listed", sps);
    browse.tableList().setCurrentItem(tables.first());
    QApplication::processEvents();
    browse.list().viewport()->repaint();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const long firstPeak = statusKiB("VmHWM:");
    // A page, or the whole table where it is smaller (a small run).
    const int pageRows = int(std::min<long long>(maintenance::BrowseSql::kPageRows, kRows));
    if (browse.list().GetItemCount() != pageRows || browse.records() != kRows) fail("page", browse.status());
    if (browse.list().GetCellText(0, 0) != QStringLiteral("1"))
        fail("first row", browse.list().GetCellText(0, 0));

    // The whole first page read through the list (scrolling to its bottom would fetch the next page).
    timer.restart();
    const QString last = browse.list().GetCellText(pageRows - 1, 0);
    const double pageMs = double(timer.nsecsElapsed()) / 1e6;
    const long pagePeak = statusKiB("VmHWM:");
    if (last != QString::number(pageRows)) fail("last row", last);

    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    std::printf("resident memory before the runs: %.0f MiB\n", mib(baseKiB));
    std::printf("raw step of the first %d rows: %.0f ms, peak resident %.0f MiB\n", kRawRows, rawMs,
                mib(rawPeak));
    benchsupport::printFigure(
        "first_rows_ms", firstMs, {"<=", 1000, "ms"},
        benchsupport::format("browser on %lld rows, first rows shown: %.0f ms", kRows, firstMs),
        benchsupport::format(", ratio to the raw step %.2f, peak resident %.0f MiB (%s)", firstMs / rawMs,
                             mib(firstPeak), qPrintable(browse.status())));
    std::printf("whole first page of %d rows read through the list: %.0f ms more, peak resident %.0f MiB "
                "(the page, not the table: %lld rows)\n",
                pageRows, pageMs, mib(pagePeak), kRows);
    return 0;
}
