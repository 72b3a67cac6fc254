// The content check of zero coordinates over one 3D SPS file of 1,000,000 receivers and 1,000,000 sources
// (1,000 of them at zero), against stepping the same two SELECTs raw on the same file: time and the peak
// resident memory of each. Then the check of acquired lines having SPS rows over 20,000 lines in 20 block
// files, against one raw EXISTS query per line on the same files.
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/Schema.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/ContentChecks.h"
#include "maintenance/SpsChecks.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Must be a multiple of kZeros, since every (kPoints / kZeros)th point gets the zero. 10,000
// points with 3 zeros would give a step of 3,333 and four zeros, at 0, 3333, 6666 and 9999, and
// the count test in main would fail.
const int kPoints = benchsupport::sized<int>(1'000'000, 10000);
const int kZeros = benchsupport::sized<int>(1'000, 10);
// Must be a multiple of 1,000: main makes kLines / 1000 block files of 1,000 ids each and expects
// a receiver for every line.
const int kLines = benchsupport::sized<int>(20'000, 2000);

int g_errors = 0;

class QuietHost : public maintenance::CheckHost {
public:
    std::unique_ptr<platform::Progress> createProgress() override {
        return std::make_unique<platform::NullProgress>();
    }
    void showError(const QString& text) override {
        ++g_errors;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// The peak resident memory is measured from here on (Linux: writing 5 to clear_refs resets it).
void resetPeak() {
    // The temporary stream is flushed and closed at the end of the statement, so the reset is done
    // when the function returns. The peak falls to what is resident now, not to zero. If the file
    // can't be opened, nothing is written and no error is raised.
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Makes no indexes. The 3D file gets them when the application opens it, the block files from the
// loop in main.
std::unique_ptr<CSqliteDB> spsFile(const QString& path) {
    auto db = std::make_unique<CSqliteDB>();
    QString message;
    if (db->Open(path, QString()) != 0 || schema::CheckSchema(*db, schema::SpsSchema(), message) != 1)
        fail("cannot create", path + QLatin1Char(' ') + db->m_errorText + message);
    return db;
}

// The table name is put into the SQL text because a name can't be bound as a parameter. All rows
// go into one transaction, as a commit for each of them would take far longer than the inserts.
void fillPoints(CSqliteDB& db, const char* table) {
    Transaction transaction(db);
    Statement insert(
        db, QStringLiteral("INSERT INTO %1 (aproject_id,id,line_name,point_number,point_code,easting,"
                           "northing) VALUES (?,?,?,?,?,?,?)")
                .arg(QString::fromLatin1(table)));
    for (int i = 0; i < kPoints; ++i) {
        // Only the easting becomes zero; the northing stays at 24000000 or above. A test that
        // wanted both at zero would find none of these points.
        const bool zero = i % (kPoints / kZeros) == 0;
        insert.bindAll({std::int64_t(1 + i % 10), std::int64_t(1 + i % 40),
                        std::int64_t(100000 + (i / 1000) * 100), std::int64_t(10000 + (i % 1000) * 100),
                        QStringLiteral("P1"), std::int64_t(zero ? 0 : 65000000 + i),
                        std::int64_t(24000000 + i)});
        if (insert.exec() != 0) fail("cannot insert", insert.errorText());
    }
    if (transaction.commit() != 0) fail("cannot commit", transaction.errorText());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    const QDir folder(dir.path());

    CzelmorApp app;
    app.m_workingDirectory = dir.path();
    app.m_dbDirectory = dir.path();
    app.m_separated = 1;
    app.m_seismicDatabase = folder.filePath(QStringLiteral("main.db"));
    {
        QString message;
        if (app.m_mainDb->Open(app.m_seismicDatabase, QString()) != 0 ||
            schema::CheckSchema(*app.m_mainDb, schema::MainSchema(), message) != 1)
            fail("cannot create the main database", message);
    }
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores());

    // ----- zero coordinates
    {
        Transaction transaction(*app.m_mainDb);
        // Ten projects and forty swathes cover every project id and id that fillPoints hands out.
        for (int i = 1; i <= 10; ++i)
            ExecuteBound(*app.m_mainDb, QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (?,?)"),
                         {std::int64_t(i), QStringLiteral("project %1").arg(i)});
        for (int i = 1; i <= 40; ++i)
            ExecuteBound(*app.m_mainDb,
                         QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (?,?,?)"),
                         {std::int64_t(i), std::int64_t(1 + i % 10), QStringLiteral("%1").arg(i)});
        transaction.commit();
    }
    const QString threeD = folder.filePath(QStringLiteral("3DSPS_00001_00010.db"));
    {
        // The scope closes this connection before the application opens the file.
        auto db = spsFile(threeD);
        fillPoints(*db, "receivers");
        fillPoints(*db, "sources");
    }
    // The program's opening of an SPS file makes its id indexes once; both runs below find them made.
    if (!app.OpenSps3DDatabase(threeD)) fail("cannot open", threeD);
    // Closed again so that this connection is not open during the raw run or when the check
    // starts.
    app.m_sps3DDb->Close();
    double rawMs = 0;
    long rawKb = 0;
    {
        CSqliteDB db;
        db.Open(threeD, QString());
        // Reset after the file is open, so the peak covers the stepping on top of what the process
        // already holds.
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        long long zeros = 0;
        for (const char* sql :
             {"SELECT aproject_id, id, line_name, point_number,  easting, northing FROM receivers",
              "SELECT aproject_id, id, line_name, point_number, easting, northing, point_code FROM "
              "sources"}) {
            Statement statement(db, QString::fromLatin1(sql));
            // Columns 4 and 5 are easting and northing in both SELECTs, as point_code comes last
            // in the second. The || adds one for a row, even if both were zero.
            while (statement.step() == db::SQLITE_ROW)
                zeros += statement.columnInt64(4) == 0 || statement.columnInt64(5) == 0;
        }
        rawMs = double(timer.nsecsElapsed()) / 1e6;
        // Read while the connection is still open, so the memory it holds is part of the figure.
        rawKb = peakKb();
        // Both tables were filled alike, hence twice kZeros: 2,000 at full size. Another count
        // would mean the raw run did not step through the data the check is measured on.
        if (zeros != 2 * kZeros) fail("wrong zero count", QString::number(zeros));
    }
    double checkMs = 0;
    long checkKb = 0;
    {
        controls::ReportFile report(folder.filePath(QStringLiteral("content.txt")));
        report.open();
        QuietHost host;
        // Made before the reset and the timer, so that only the call of ListZeroCoordinates is
        // measured. The limit applies to the time ratio; the two peaks are only printed.
        maintenance::ContentChecks checks(app, report, host, false);
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        checks.ListZeroCoordinates();
        checkMs = double(timer.nsecsElapsed()) / 1e6;
        checkKb = peakKb();
    }
    benchsupport::printFigure(
        "zero_coordinates", checkMs / rawMs, {"<=", 1.50},
        benchsupport::format("ListZeroCoordinates over %d receivers and %d sources: %.1f ms, "
                             "peak RSS %ld kB; raw step of the same SELECTs %.1f ms, peak RSS "
                             "%ld kB: time ratio %.2f",
                             kPoints, kPoints, checkMs, checkKb, rawMs, rawKb, checkMs / rawMs));

    // ----- acquired lines having SPS rows
    {
        Transaction transaction(*app.m_mainDb);
        Statement insert(*app.m_mainDb, QStringLiteral("INSERT INTO alines (xid,line) VALUES (?,?)"));
        for (int i = 1; i <= kLines; ++i) {
            insert.bindAll({std::int64_t(i), QStringLiteral("AL-%1").arg(i)});
            insert.exec();
        }
        transaction.commit();
    }
    for (int block = 0; block < kLines / 1000; ++block) {
        auto db = spsFile(folder.filePath(db::SpsBlockFileName(db::SpsKind::TwoD, block * 1000 + 1)));
        // Run before the inserts, so that both timed runs find the indexes in place.
        for (const char* statement : schema::Sps2DIndexStatements())
            db->Execute(QString::fromLatin1(statement));
        Transaction transaction(*db);
        for (const char* table : {"receivers", "sources", "relations"}) {
            Statement insert(
                *db, QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(QString::fromLatin1(table)));
            for (int id = block * 1000 + 1; id <= block * 1000 + 1000; ++id)
                for (int k = 0; k < 10; ++k) {
                    // Every 100th line lacks its relations.
                    if (QLatin1String(table) == QLatin1String("relations") && id % 100 == 0) continue;
                    insert.bindAll({std::int64_t(id)});
                    insert.exec();
                }
        }
        transaction.commit();
    }
    double existsMs = 0;
    {
        QElapsedTimer timer;
        timer.start();
        long long present = 0;
        for (const db::SpsFileVisit& file : db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::TwoD)) {
            // Opening each file is inside the timing here, once per block of 1,000 lines.
            CSqliteDB db;
            db.Open(file.path, QString());
            // Prepared once per file and declared after db, so it is finalized before its
            // connection closes.
            Statement exists(db,
                             QStringLiteral("SELECT EXISTS (SELECT 1 FROM receivers WHERE id = ? LIMIT 1)"));
            for (long long id = file.first; id <= file.last; ++id) {
                exists.bindAll({std::int64_t(id)});
                // EXISTS gives exactly one row, holding 0 or 1, so adding the column counts the
                // lines that have receivers.
                if (exists.step() == db::SQLITE_ROW) present += exists.columnInt(0);
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the next id could not be bound without this.
                exists.reset();
            }
        }
        existsMs = double(timer.nsecsElapsed()) / 1e6;
        // The raw query looks at receivers only, so the lines without relations still count and
        // the total must be all of kLines.
        if (present != kLines) fail("wrong line count", QString::number(present));
    }
    double linesMs = 0;
    {
        controls::ReportFile report(folder.filePath(QStringLiteral("integrity.txt")));
        report.open();
        QuietHost host;
        maintenance::SpsChecks checks(app, report, host, false);
        QElapsedTimer timer;
        timer.start();
        checks.CheckALinesHaveSps();
        linesMs = double(timer.nsecsElapsed()) / 1e6;
    }
    benchsupport::printFigure(
        "alines_have_sps", linesMs / existsMs, {"<=", 3.00},
        benchsupport::format("CheckALinesHaveSps over %d lines in %d block files: %.1f ms; one "
                             "raw EXISTS per line %.1f ms: ratio %.2f",
                             kLines, kLines / 1000, linesMs, existsMs, linesMs / existsMs));
    // Covers both checks, since each QuietHost adds to the same counter. The figures are printed
    // before the run is declared failed.
    if (g_errors) {
        std::printf("FAILED: the checks showed %d error boxes\n", g_errors);
        return 1;
    }
    return 0;
}
