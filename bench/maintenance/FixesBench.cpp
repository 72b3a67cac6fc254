// "Empty zero values" and "Convert coordinates to real" on one 2D block file of 1,000,000 receivers and
// 1,000,000 sources, each run through the tool (its UPDATEs inside the file's open transaction, counted for
// the question, then the commit) timed in pairs with the same set-based UPDATE run raw, each on a fresh copy
// of the same file. Then the row-by-row UPDATE (one bound statement per row) on 100,000 rows against the
// set-based one on those rows.
#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/SpsFixes.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// This count is per table, so the full file holds 1,000,000 receivers and 1,000,000 sources. The
// second argument is the size for a small run.
const int kRows = benchsupport::sized<int>(1'000'000, 10000);
// Unlike kRows, this counts receivers and sources together; main gives each table half of it.
const int kRowByRow = benchsupport::sized<int>(100'000, 1000);
const int kPairs = benchsupport::sized<int>(5, 1);

// A tool error ends the program at once, so a failed run can never be reported as a time.
class QuietHost : public maintenance::CheckHost {
public:
    std::unique_ptr<platform::Progress> createProgress() override {
        return std::make_unique<platform::NullProgress>();
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::exit(1);
    }
};

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// Execute returns 0 on success. Anything else ends the program with the statement and the
// connection's error text, so callers go on without checking.
void run(CSqliteDB& db, const QString& sql) {
    if (db.Execute(sql) != 0) fail("statement failed", sql + QLatin1Char(' ') + db.m_errorText);
}

// A 2D block file of rows receivers and sources whose depths, times and statics are half zeros.
void buildFile(const QString& path, int rows) {
    // An old file would keep its rows and the fill would add to them, so the build starts from
    // nothing.
    QFile::remove(path);
    CSqliteDB db;
    QString message;
    // The two calls report success differently: Open with 0, CheckSchema with 1.
    if (db.Open(path, QString()) != 0 || schema::CheckSchema(db, schema::SpsSchema(), message) != 1)
        fail("cannot create", path + QLatin1Char(' ') + message);
    for (const char* table : {"receivers", "sources"}) {
        // One recursive query makes the whole table, x running from 0 to rows - 1. For x = 2001
        // the second value is 1 + 2001 / 2000 = 2, and the third and fourth are both 100200. The x
        // % 2 factors give zero on every second row, x % 3 on every third and x % 4 on every
        // fourth, so the zero fix finds both rows to change and rows to leave.
        Statement fill(
            db, QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 "
                               "FROM c WHERE x < ? - 1) SELECT 0, 1 + x / 2000, 100100 + (x / 2000) * 100, "
                               "100100 + (x % 2000) * 100, 1, 'G1', (x % 2) * 12, (x % 2) * 125, "
                               "(x % 3) * 100, (x % 2) * 15, (x % 4) * 3, 65000000 + 2500 * (x % 2000), "
                               "520000000 + 5000 * (x / 2000), 1200 + x % 100, (x % 2) * 123, "
                               "(x % 2) * 101500 FROM c")
                    .arg(QString::fromLatin1(table)));
        fill.bindAll({std::int64_t(rows)});
        if (fill.exec() != 0) fail("cannot fill", fill.errorText());
    }
}

// QFile::copy refuses to overwrite, so the old copy has to go first. No connection should still be
// open on path: toolRun closes the app's, and the other timed functions keep theirs local.
void restore(const QString& pristine, const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(pristine, path)) fail("cannot copy", pristine);
}

// Opening the file is left out of the time. All statements share one BEGIN and COMMIT, so the
// figure holds a single commit however many UPDATEs are passed.
double rawUpdate(const QString& path, const QStringList& statements) {
    CSqliteDB db;
    if (db.Open(path, QString()) != 0) fail("cannot open", path);
    QElapsedTimer timer;
    timer.start();
    run(db, QStringLiteral("BEGIN"));
    for (const QString& sql : statements)
        run(db, sql);
    run(db, QStringLiteral("COMMIT"));
    return double(timer.nsecsElapsed()) / 1e6;
}

using Preparer = maintenance::CheckEnd (maintenance::SpsFixes::*)(std::vector<maintenance::FixFile>&);

// The whole tool run; commitMs is the part after the answer.
double toolRun(CzelmorApp& app, Preparer prepare, double& commitMs) {
    QuietHost host;
    maintenance::SpsFixes fixes(app, host);
    std::vector<maintenance::FixFile> files;
    QElapsedTimer timer;
    timer.start();
    // Exactly one file must come back, although pristine.db and small.db lie in the same working
    // folder. With any other number the tool would be doing different work from the raw UPDATE it
    // is compared with.
    if ((fixes.*prepare)(files) != maintenance::CheckEnd::Completed || files.size() != 1)
        fail("prepare", QString::number(files.size()));
    // This second timer runs inside the first, so commitMs is a part of the returned total and not
    // an addition to it.
    QElapsedTimer commitTimer;
    commitTimer.start();
    if (fixes.Commit() != maintenance::CheckEnd::Completed) fail("commit", files.front().name);
    commitMs = double(commitTimer.nsecsElapsed()) / 1e6;
    // The file is closed so that the next restore can replace it. The closing falls before the
    // last reading of the timer and counts as tool time.
    app.m_sps2DDb->Close();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The zero fix row by row: every row read, then one bound UPDATE of its seven values by rowid.
double rowByRow(const QString& path) {
    CSqliteDB db;
    if (db.Open(path, QString()) != 0) fail("cannot open", path);
    QElapsedTimer timer;
    timer.start();
    // One transaction spans both tables, as in rawUpdate, so the two forms differ in how they
    // update and not in how often they commit.
    Transaction transaction(db);
    const QStringList columns = maintenance::SpsFixes::ZeroColumns();
    QStringList sets;
    for (const QString& column : columns)
        sets.append(column + QStringLiteral(" = ?"));
    for (const char* table : {"receivers", "sources"}) {
        Statement read(db, QStringLiteral("SELECT rowid, %1 FROM %2")
                               .arg(columns.join(QLatin1Char(',')), QString::fromLatin1(table)));
        // A table is read to its end before its first UPDATE, so the reading never meets rows that
        // this loop has changed.
        std::vector<std::vector<db::SqlValue>> rows;
        while (read.step() == db::SQLITE_ROW) {
            std::vector<db::SqlValue> values;
            for (int c = 1; c <= columns.size(); ++c) {
                // Only a text that is exactly 0 after trimming becomes empty; 0.0 would stay.
                // Other values are written back trimmed, so every row is updated whether it held a
                // zero or not.
                QString text = read.columnText(c).trimmed();
                values.push_back(text == QLatin1String("0") ? QString(QLatin1String("")) : text);
            }
            // The rowid was selected first but is bound last, because its placeholder follows
            // those of the SET list.
            values.push_back(read.columnInt64(0));
            rows.push_back(std::move(values));
        }
        Statement update(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                 .arg(QString::fromLatin1(table), sets.join(QLatin1Char(','))));
        for (const auto& values : rows) {
            update.bindAll(values);
            if (update.exec() != 0) fail("row update", update.errorText());
        }
    }
    if (transaction.commit() != 0) fail("commit", db.m_errorText);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-fixes-XXXXXX"));
    benchsupport::keepSettingsIn(dir.path());
    const QDir folder(dir.path());
    const QString main = folder.filePath(QStringLiteral("main.db"));
    {
        // The block ends this connection before the app opens the same file.
        CSqliteDB db;
        QString message;
        if (db.Open(main, QString()) != 0 || schema::CheckSchema(db, schema::MainSchema(), message) != 1)
            fail("cannot create", main);
    }
    const QString file = folder.filePath(QStringLiteral("2DSPS_00001_01000.db"));
    const QString pristine = folder.filePath(QStringLiteral("pristine.db"));
    const QString small = folder.filePath(QStringLiteral("small.db"));
    const QString smallCopy = folder.filePath(QStringLiteral("small-copy.db"));
    buildFile(pristine, kRows);
    // Half the count for each table: 50,000 receivers and 50,000 sources make the 100,000 rows
    // printed at the end.
    buildFile(small, kRowByRow / 2);

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_separated = 1;
    app.m_seismicDatabase = main;
    app.SetDatabasePaths();
    if (app.OpenMainDatabase(main, QString()) != 1) fail("cannot open", main);
    // The first opening lays out the file's indexes; every copy below already has them.
    restore(pristine, file);
    if (!app.OpenSps2DDatabase(file)) fail("cannot open", file);
    // The file is closed before it is copied back over pristine, so that what the first opening
    // added is in every later restore. small.db does not pass through the app and stays as
    // buildFile left it.
    app.m_sps2DDb->Close();
    QFile::remove(pristine);
    if (!QFile::copy(file, pristine)) fail("cannot copy", file);
    std::printf("SQLite library: %s, %d receivers and %d sources\n",
                qPrintable(db::SqliteApi::defaultLibrary()), kRows, kRows);

    // Joins a tool method to the raw statements that stand for the same work. If the tool's
    // UPDATEs change, raw must change with them, or the ratio compares unlike things.
    struct Fix {
        const char* figure;
        const char* name;
        Preparer prepare;
        QStringList raw;
    };
    const Fix fixes[] = {
        {"empty_zero_values",
         "Empty zero values",
         &maintenance::SpsFixes::PrepareEmptyZeroValues,
         {maintenance::SpsFixes::ZeroUpdate(QStringLiteral("receivers")),
          maintenance::SpsFixes::ZeroUpdate(QStringLiteral("sources"))}},
        {"convert_to_real",
         "Convert coordinates to real",
         &maintenance::SpsFixes::PrepareConvertToReal,
         {maintenance::SpsFixes::PointsToReal(QStringLiteral("receivers")),
          maintenance::SpsFixes::PointsToReal(QStringLiteral("sources")),
          maintenance::SpsFixes::RelationsToReal()}},
    };
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());
    for (const Fix& fix : fixes) {
        // Each half of a pair on a fresh copy of the same file, the copy untimed.
        benchsupport::PairTimes pairs;
        // The measured half can return only its total, so the commit times are gathered here on
        // the side.
        std::vector<double> commits;
        for (int pair = 0; pair < kPairs; ++pair)
            pairs.run(
                [&] {
                    restore(pristine, file);
                    return rawUpdate(file, fix.raw);
                },
                [&] {
                    restore(pristine, file);
                    double commit = 0;
                    const double ms = toolRun(app, fix.prepare, commit);
                    commits.push_back(commit);
                    return ms;
                });
        const benchsupport::PairFigures figures = pairs.figures();
        // The ratio is raw time over tool time, so higher is better: 800 ms raw against 1000 ms in
        // the tool gives 0.80, just on the bound.
        benchsupport::printFigure(
            fix.figure, figures.floorPerMeasured, {">=", 0.80},
            benchsupport::format("%s: tool %.0f ms (its commit after the answer %.0f ms) vs the raw "
                                 "set-based UPDATE %.0f ms (medians of %d pairs): ratio %.2f",
                                 fix.name, figures.measuredMs, benchsupport::median(commits), figures.floorMs,
                                 figures.pairs, figures.floorPerMeasured));
    }
    restore(small, smallCopy);
    const double rows = rowByRow(smallCopy);
    // The row-by-row run has already emptied the zeros in this copy, so the set-based run needs a
    // fresh one to have the same work. Each form runs once here, not in pairs.
    restore(small, smallCopy);
    const double set = rawUpdate(smallCopy, {maintenance::SpsFixes::ZeroUpdate(QStringLiteral("receivers")),
                                             maintenance::SpsFixes::ZeroUpdate(QStringLiteral("sources"))});
    std::printf(
        "Empty zero values on %d rows: row by row %.0f ms vs set-based %.0f ms: the set-based form is "
        "%.1f times faster\n",
        kRowByRow, rows, set, rows / set);
    return 0;
}
