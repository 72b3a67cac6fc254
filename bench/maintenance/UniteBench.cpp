// Uniting 1,000,000 SPS rows from 20 2D block files (receivers, sources, relations, headers), timed in pairs
// with a raw ATTACH and INSERT ... SELECT per table through the C API on the same files, without counts or
// progress; then separating the result back into 20 blocks against raw per-block INSERT ... SELECT. Also
// the row-by-row text INSERT of every cell on a 100,000-row subset, for comparison.
#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/UniteSps.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// With 50 rows per line, the two sizes give 20 * 1000 * 50 = 1,000,000 and 3 * 10 * 50 = 1,500
// rows. kSubset must stay at or below that total, or the text insert runs out of rows early.
const int kBlocks = benchsupport::sized<int>(20, 3);
// Also the stride of the ids: block b holds ids b * kLinesPerBlock + 1 to (b + 1) *
// kLinesPerBlock, so at 1000 lines block 2 holds 2001 to 3000.
const int kLinesPerBlock = benchsupport::sized<int>(1000, 10);
// Per line: 20 receivers, 10 sources, 19 relations, 1 header = 50 rows; 1,000,000 rows in all.
const int kSubset = benchsupport::sized<int>(100'000, 1000);
const int kPairs = benchsupport::sized<int>(7, 1);

// Counts showError calls over the unite and separate runs together. Any error makes main return 1,
// even when the row counts came out right.
int g_errors = 0;

// Stands in for the program's windows: progress goes to an object that shows nothing, so drawing
// does not enter the times, and errors go to stderr without stopping the run.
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

// Leaves through std::exit, so the callers need no error path after it and a failed step never
// reaches a printed figure.
void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// Prepares the statement anew on every call and binds the values to its question marks in order.
// The raw halves call it inside their timed spans, so their times include this preparation.
void run(CSqliteDB& db, const QString& sql, std::initializer_list<db::SqlValue> values = {}) {
    Statement statement(db, sql);
    statement.bindAll(values);
    if (!statement.ok() || statement.exec() != 0)
        fail("statement failed", sql + QLatin1Char(' ') + statement.errorText());
}

// Opens the file without a key, lays out the SPS tables and adds the 2D indexes before any row
// exists, so later inserts also pay for updating the indexes. The caller owns the connection.
std::unique_ptr<CSqliteDB> spsFile(const QString& path) {
    auto db = std::make_unique<CSqliteDB>();
    QString message;
    // The schema check runs only after a successful open, so message is still empty when the open
    // fails; joining both texts covers either case.
    if (db->Open(path, QString()) != 0 || schema::CheckSchema(*db, schema::SpsSchema(), message) != 1)
        fail("cannot create", path + QLatin1Char(' ') + db->m_errorText + message);
    for (const char* statement : schema::Sps2DIndexStatements())
        db->Execute(QString::fromLatin1(statement));
    return db;
}

// Returns -1 when the query gives no row, so an unreadable table shifts the sums that are compared
// with rows. The table name is pasted in because SQL cannot bind names.
long long count(CSqliteDB& db, const char* table) {
    Statement statement(db, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)));
    return statement.step() == db::SQLITE_ROW ? statement.columnInt64(0) : -1;
}

// The raw copies, the row counts and the text insert all loop over this list. A table added to the
// fill below must be added here too, or it is neither moved by the raw halves nor counted.
const char* const kTables[] = {"headers", "receivers", "sources", "relations"};

} // namespace

// The phases depend on their order: the block files are filled, united, read for the text insert
// and then moved away, and separating starts from the united file that the last unite left in the
// work folder.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir;
    benchsupport::keepSettingsIn(dir.path());
    const QDir folder(dir.path());
    // The block files lie in db, the program's united file goes to work and the raw results go to
    // raw. Both unite halves write a file named sps2D.db, so they need different folders.
    folder.mkpath(QStringLiteral("db"));
    folder.mkpath(QStringLiteral("work"));
    folder.mkpath(QStringLiteral("raw"));
    const QDir dbDir(folder.filePath(QStringLiteral("db")));
    const QDir work(folder.filePath(QStringLiteral("work")));
    const QDir raw(folder.filePath(QStringLiteral("raw")));

    CzelmorApp app;
    app.m_workingDirectory = work.path();
    app.m_dbDirectory = dbDir.path();
    // Set to 1 while the data lies in block files; unitedAgain sets it to 0 before each
    // separation.
    app.m_separated = 1;
    std::printf("SQLite library: %s (%s), %u cores\n", qPrintable(db::SqliteApi::defaultLibrary()),
                qPrintable(app.m_mainDb->GetLibVersion()), benchsupport::cores());

    for (int b = 0; b < kBlocks; ++b) {
        auto db = spsFile(dbDir.filePath(db::SpsBlockFileName(db::SpsKind::TwoD, b * kLinesPerBlock + 1)));
        // One transaction per block file, so its 50,000 rows at full size are committed once and
        // not row by row.
        Transaction transaction(*db);
        Statement receiver(
            *db, QStringLiteral("INSERT INTO receivers (id, line_name, point_number, point_index, "
                                "point_code, easting, northing, elevation) VALUES (?,?,?,?,?,?,?,?)"));
        Statement source(
            *db, QStringLiteral("INSERT INTO sources (id, line_name, point_number, point_index, "
                                "point_code, easting, northing, elevation) VALUES (?,?,?,?,?,?,?,?)"));
        Statement relation(
            *db, QStringLiteral("INSERT INTO relations (id, field_tape_number, field_record_number, "
                                "source_point_number, from_channel, to_channel, from_receiver, "
                                "to_receiver, receiver_index) VALUES (?,?,?,?,?,?,?,?,?)"));
        Statement header(*db, QStringLiteral("INSERT INTO headers (id, line) VALUES (?,?)"));
        for (int id = b * kLinesPerBlock + 1; id <= (b + 1) * kLinesPerBlock; ++id) {
            // Point numbers run from 10000 to 11900 in steps of 100. The sources below start at
            // 10050 and step by 200, so they fall between receiver numbers.
            for (int p = 0; p < 20; ++p) {
                receiver.bindAll({std::int64_t(id), std::int64_t(100), std::int64_t(10000 + p * 100),
                                  std::int64_t(1), QStringLiteral("G1"), std::int64_t(65000000 + p * 2500),
                                  std::int64_t(24000000), std::int64_t(12000)});
                receiver.exec();
            }
            for (int p = 0; p < 10; ++p) {
                source.bindAll({std::int64_t(id), std::int64_t(100), std::int64_t(10050 + p * 200),
                                std::int64_t(1), QStringLiteral("V1"), std::int64_t(65000000 + p * 5000),
                                std::int64_t(24000100), std::int64_t(12000)});
                source.exec();
            }
            // Each relation spans channels 1 to 240 and receivers 10000 to 33900, which is 240
            // numbers 100 apart.
            for (int r = 0; r < 19; ++r) {
                relation.bindAll({std::int64_t(id), QStringLiteral("T%1").arg(r), std::int64_t(1000 + r),
                                  std::int64_t(10050 + r * 100), std::int64_t(1), std::int64_t(240),
                                  std::int64_t(10000), std::int64_t(33900), std::int64_t(1)});
                relation.exec();
            }
            header.bindAll({std::int64_t(id), QStringLiteral("H26 line %1 of the survey").arg(id)});
            header.exec();
        }
        if (transaction.commit() != 0) fail("cannot commit", transaction.errorText());
    }
    // Listed once and used by every unite pair, the text insert and the final move. This relies on
    // uniting leaving the block files where they are.
    const std::vector<db::SpsFileVisit> files =
        db::SpsBlockWalker::blockFiles(dbDir.path(), db::SpsKind::TwoD);
    // Counted from the files themselves; the results of both uniting and separating must match
    // this total.
    long long rows = 0;
    for (const db::SpsFileVisit& file : files) {
        CSqliteDB db;
        db.Open(file.path, QString());
        for (const char* table : kTables)
            rows += count(db, table);
    }

    // ----- unite, timed in pairs with the raw ceiling on the same files; each writes its file afresh
    const auto rawUnite = [&] {
        // QFile::copy does not overwrite, so the result of the previous pair has to go first. This
        // happens before the timer starts.
        const QString target = raw.filePath(QStringLiteral("sps2D.db"));
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        // Copying the first block brings its tables and indexes along. Its rows are then deleted,
        // since the loop below attaches that same file again and would otherwise insert them
        // twice.
        if (!QFile::copy(files.front().path, target)) fail("cannot copy", target);
        CSqliteDB db;
        db.Open(target, QString());
        for (const char* table : kTables)
            run(db, QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // Gives back the pages freed by the deletes, so the inserts start from a small file.
        // SQLite refuses VACUUM inside a transaction, so it comes before the first BEGIN.
        run(db, QStringLiteral("VACUUM"));
        for (const db::SpsFileVisit& file : files) {
            run(db, QStringLiteral("ATTACH DATABASE ? AS src"), {file.path});
            run(db, QStringLiteral("BEGIN"));
            // SELECT * matches columns by position, which works because all these files get their
            // tables from spsFile.
            for (const char* table : kTables)
                run(db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1")
                            .arg(QString::fromLatin1(table)));
            run(db, QStringLiteral("COMMIT"));
            // Must follow the COMMIT, as SQLite will not detach a database still in use by a
            // transaction. It frees the name src for the next file and keeps 20 files within
            // SQLite's default limit of 10 attached databases.
            run(db, QStringLiteral("DETACH DATABASE src"));
        }
        return benchsupport::millisecondsSince(timer);
    };
    const auto unite = [&] {
        QuietHost host;
        QElapsedTimer timer;
        timer.start();
        // The temporary object is built, run and destroyed in this statement, so all of that is
        // timed. The time is taken before the result is opened and counted.
        const maintenance::SpsMoveOutcome outcome = maintenance::UniteSps(app, host, db::SpsKind::TwoD).Run();
        const double ms = benchsupport::millisecondsSince(timer);
        if (outcome.end != maintenance::CheckEnd::Completed) fail("unite", outcome.message);
        CSqliteDB db;
        db.Open(work.filePath(QStringLiteral("sps2D.db")), QString());
        long long united = 0;
        for (const char* table : kTables)
            united += count(db, table);
        // Compares the total over all tables, so a lost or doubled row stops the benchmark before
        // its time is used.
        if (united != rows) fail("wrong united row count", QString::number(united));
        return ms;
    };
    // The floor goes first and the measured half second in run; swapping them would invert the
    // ratio.
    benchsupport::PairTimes unitePairs;
    for (int pair = 0; pair < kPairs; ++pair)
        unitePairs.run(rawUnite, unite);
    const benchsupport::PairFigures united = unitePairs.figures();
    const double uniteMs = united.measuredMs;
    // The ratio is raw time over the program's time: 800 ms raw against 1000 ms gives 0.80, just
    // on the bound, and 1.00 means equal speed.
    benchsupport::printFigure(
        "unite", united.floorPerMeasured, {">=", 0.80},
        benchsupport::format("Unite %lld rows from %d block files: %.1f ms; raw ATTACH + INSERT "
                             "... SELECT %.1f ms (medians of %d pairs): ceiling/ours %.2f",
                             rows, kBlocks, uniteMs, united.floorMs, united.pairs, united.floorPerMeasured));

    // ----- the row-by-row text INSERT on a subset
    {
        auto target = spsFile(raw.filePath(QStringLiteral("text.db")));
        QElapsedTimer timer;
        timer.start();
        run(*target, QStringLiteral("BEGIN"));
        int done = 0;
        for (const db::SpsFileVisit& file : files) {
            if (done >= kSubset) break;
            CSqliteDB source;
            source.Open(file.path, QString());
            for (const char* table : kTables) {
                // The limit is what the subset still lacks, so no break is needed between tables.
                // At full size the second file starts at 50,000; its headers, receivers and
                // sources bring done to 81,000, and the relations are read with LIMIT 19000.
                Statement rowsOf(source, QStringLiteral("SELECT rowid, * FROM %1 LIMIT %2")
                                             .arg(QString::fromLatin1(table))
                                             .arg(kSubset - done));
                while (rowsOf.step() == db::SQLITE_ROW) {
                    QStringList values;
                    // Starts at 1 to skip the rowid selected in front, leaving exactly the table's
                    // own columns. Quotes inside a cell are not doubled, so the filled texts must
                    // contain none.
                    for (int c = 1; c < rowsOf.columnCount(); ++c)
                        values.append(QLatin1Char('\'') + rowsOf.columnText(c) + QLatin1Char('\''));
                    // Every row yields a different text that SQLite must parse again, which is the
                    // cost being compared. The two-argument arg() replaces both places in one
                    // pass, so a percent sign in a cell is left alone.
                    const QString sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                            .arg(QString::fromLatin1(table), values.join(QLatin1Char(',')));
                    if (target->Execute(sql) != 0) fail("text insert", target->m_errorText);
                    ++done;
                }
            }
        }
        run(*target, QStringLiteral("COMMIT"));
        const double textMs = double(timer.nsecsElapsed()) / 1e6;
        // Times are divided by their own row counts because the subset and the unite differ in
        // size: 500 ms for 100,000 rows is 5 us per row.
        std::printf(
            "Row-by-row text INSERT of %d rows: %.1f ms (%.2f us per row); the unite above %.2f us per row: "
            "ratio %.1f\n",
            done, textMs, textMs * 1000 / done, uniteMs * 1000 / rows, (textMs / done) / (uniteMs / rows));
    }

    // ----- separate: the united file in the database directory, the block files moved away
    for (const db::SpsFileVisit& file : files)
        QFile::rename(file.path, raw.filePath(file.name));
    // Before each half: the united file as uniting left it in the database directory, no block files there
    // and an empty folder for the raw blocks.
    const auto unitedAgain = [&] {
        // Lists the folder afresh because these are blocks written by an earlier separation; the
        // original ones already lie in the raw folder.
        for (const db::SpsFileVisit& file : db::SpsBlockWalker::blockFiles(dbDir.path(), db::SpsKind::TwoD))
            QFile::remove(file.path);
        QFile::remove(dbDir.filePath(QStringLiteral("sps2D.db")));
        if (!QFile::copy(work.filePath(QStringLiteral("sps2D.db")), dbDir.filePath(QStringLiteral("sps2D.db"))))
            fail("cannot put the united file back", dbDir.filePath(QStringLiteral("sps2D.db")));
        // spsFile opens an existing file as it is, so blocks left from the previous pair would
        // receive their rows a second time.
        QDir(folder.filePath(QStringLiteral("rawblocks"))).removeRecursively();
        folder.mkpath(QStringLiteral("rawblocks"));
        app.m_separated = 0;
    };
    const auto rawSeparate = [&] {
        unitedAgain();
        const QDir blocks(folder.filePath(QStringLiteral("rawblocks")));
        QElapsedTimer timer;
        timer.start();
        CSqliteDB db;
        db.Open(dbDir.filePath(QStringLiteral("sps2D.db")), QString());
        for (int b = 0; b < kBlocks; ++b) {
            const QString path =
                blocks.filePath(db::SpsBlockFileName(db::SpsKind::TwoD, b * kLinesPerBlock + 1));
            // Creates the tables and drops the connection at once. Without this step ATTACH would
            // make an empty database and the inserts would find no tables.
            spsFile(path);
            run(db, QStringLiteral("ATTACH DATABASE ? AS tgt"), {path});
            run(db, QStringLiteral("BEGIN"));
            // BETWEEN includes both ends: block 1 takes 1001 to 2000 and block 2 starts at 2001,
            // so no line is skipped or copied twice.
            for (const char* table : kTables)
                run(db,
                    QStringLiteral("INSERT INTO tgt.%1 SELECT * FROM main.%1 WHERE id BETWEEN ? AND ?")
                        .arg(QString::fromLatin1(table)),
                    {std::int64_t(b * kLinesPerBlock + 1), std::int64_t((b + 1) * kLinesPerBlock)});
            run(db, QStringLiteral("COMMIT"));
            run(db, QStringLiteral("DETACH DATABASE tgt"));
        }
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const auto separate = [&] {
        // Restores the starting state outside the timed span, as rawSeparate does, so both halves
        // begin with the same united file.
        unitedAgain();
        QuietHost host;
        QElapsedTimer timer;
        timer.start();
        const maintenance::SpsMoveOutcome outcome =
            maintenance::SeparateSps(app, host, db::SpsKind::TwoD).Run();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (outcome.end != maintenance::CheckEnd::Completed) fail("separate", outcome.message);
        long long separated = 0;
        // Counts only what reached the block files, so rows that were not moved out of the united
        // file show up as a shortfall.
        for (const db::SpsFileVisit& file : db::SpsBlockWalker::blockFiles(dbDir.path(), db::SpsKind::TwoD)) {
            CSqliteDB db;
            db.Open(file.path, QString());
            for (const char* table : kTables)
                separated += count(db, table);
        }
        if (separated != rows) fail("wrong separated row count", QString::number(separated));
        return ms;
    };
    benchsupport::PairTimes separatePairs;
    for (int pair = 0; pair < kPairs; ++pair)
        separatePairs.run(rawSeparate, separate);
    const benchsupport::PairFigures separated = separatePairs.figures();
    benchsupport::printFigure(
        "separate", separated.floorPerMeasured, {">=", 0.70},
        benchsupport::format("Separate %lld rows into %d blocks: %.1f ms; raw per-block INSERT "
                             "... SELECT %.1f ms (medians of %d pairs): ceiling/ours %.2f",
                             rows, kBlocks, separated.measuredMs, separated.floorMs, separated.pairs,
                             separated.floorPerMeasured));
    // Checked last, so the figures are printed even when a run reported errors.
    if (g_errors) {
        std::printf("FAILED: %d error boxes\n", g_errors);
        return 1;
    }
    return 0;
}
