// The copy "Create sub-database" makes of a keyed main database of 222 MB (maintenance::DatabaseCopies: every
// file held in one read transaction, copied, checked by the engine's quick check), timed in pairs with its
// floor: the same bytes copied under a read transaction and the copy checked with quick_check. The engine's
// backup of the same file under a read transaction and checked (db::CopyDatabaseFile, one call without
// progress or Cancel) is timed beside it.
#include "db/DatabaseFile.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/DatabaseCopies.h"
#include "platform/Progress.h"
#include "support/BenchSupport.h"
#include "support/MainDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const qint64 kBytes = benchsupport::sized<qint64>(222'000'000, 2'000'000);
const int kPairs = benchsupport::sized<int>(5, 1);
const int kBatch = benchsupport::sized<int>(10000, 200);
const QString kKey = QStringLiteral("bench-key");

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

void run(CSqliteDB& db, const QString& sql) {
    if (db.Execute(sql) != 0) fail("statement failed", sql + QLatin1Char(' ') + db.m_errorText);
}

// A main database of the program's layout, keyed where the library can, of at least kBytes.
QString buildMain(const QString& path, bool keyed) {
    QFile::remove(path);
    CSqliteDB db;
    if (db.Open(path, keyed ? kKey : QString()) != 0) fail("cannot create", db.m_errorText);
    benchsupport::layOutMainDatabase(db);
    int line = 0;
    while (QFileInfo(path).size() < kBytes) {
        run(db, QStringLiteral("BEGIN"));
        Statement fill(db,
                       QStringLiteral("INSERT INTO lines (line, country_id, comment) WITH RECURSIVE "
                                      "c(x) AS (SELECT ? UNION ALL SELECT x + 1 FROM c WHERE x < ? + ? - 1) "
                                      "SELECT 'L' || x, 1 + x % 3, hex(randomblob(400)) FROM c"));
        fill.bindAll({std::int64_t(line), std::int64_t(line), std::int64_t(kBatch)});
        if (fill.exec() != 0) fail("cannot fill", fill.errorText());
        run(db, QStringLiteral("COMMIT"));
        line += kBatch;
    }
    db.Close();
    return path;
}

QStringList firstCells(CSqliteDB& db, const QString& sql) {
    Statement query(db, sql);
    QStringList cells;
    while (query.ok() && query.step() == db::SQLITE_ROW)
        cells.append(query.columnText(0));
    return cells;
}

// The floor: the file's bytes copied under a read transaction, then the copy checked.
double bytesUnderReadTransaction(const QString& source, const QString& key, const QString& target) {
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    CSqliteDB from;
    if (from.Open(source, key) != 0) fail("cannot open", from.m_errorText);
    run(from, QStringLiteral("BEGIN"));
    if (firstCells(from, QStringLiteral("SELECT count(*) FROM sqlite_master")).isEmpty())
        fail("cannot read", source);
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) fail("cannot copy", source);
    for (;;) {
        const QByteArray part = in.read(maintenance::DatabaseCopies::kPartBytes);
        if (part.isEmpty()) break;
        if (out.write(part) != part.size()) fail("cannot write", target);
    }
    if (!out.flush()) fail("cannot write", target);
    out.close();
    run(from, QStringLiteral("COMMIT"));
    from.Close();
    in.close();
    CSqliteDB to;
    if (to.Open(target, key) != 0) fail("cannot open", to.m_errorText);
    if (firstCells(to, QStringLiteral("PRAGMA quick_check")) != QStringList{QStringLiteral("ok")})
        fail("check", target);
    to.Close();
    return benchsupport::millisecondsSince(timer);
}

// The sub-database's copy of the main database.
double subDatabaseCopy(const QString& source, const QString& key, const QString& target) {
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    maintenance::DatabaseCopies copies(db::SqliteApi::defaultLibrary());
    copies.add(source, key, target);
    if (const platform::Status held = copies.hold(db::kLockWaitMs); !held) fail("hold", held.message());
    platform::NullProgress progress;
    QString message;
    if (copies.copy(progress, message) != maintenance::DatabaseCopies::Outcome::Copied) fail("copy", message);
    copies.release();
    return benchsupport::millisecondsSince(timer);
}

// The engine's backup of the file under a read transaction, checked.
double backupCopy(const QString& source, const QString& key, const QString& target) {
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    const platform::Status copied =
        db::CopyDatabaseFile(db::SqliteApi::defaultLibrary(), source, key, target, db::kLockWaitMs);
    if (!copied) fail("backup", copied.message());
    return benchsupport::millisecondsSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelmor-bench-subdb-XXXXXX"));
    benchsupport::keepSettingsIn(dir.path());
    const QDir folder(dir.path());
    bool keyed = false;
    {
        CSqliteDB probe;
        keyed = probe.m_encryptionSupported;
    }
    const QString key = keyed ? kKey : QString();
    const QString main = buildMain(folder.filePath(QStringLiteral("main.db")), keyed);
    const QString floorCopy = folder.filePath(QStringLiteral("floor.db"));
    const QString copy = folder.filePath(QStringLiteral("main_HU.db"));
    const QString backup = folder.filePath(QStringLiteral("backup.db"));
    const double megabytes = double(QFileInfo(main).size()) / 1e6;
    std::printf("SQLite library: %s, %s main database of %.1f MB\n",
                qPrintable(db::SqliteApi::defaultLibrary()),
                keyed ? "keyed" : "plain (the library has no key)", megabytes);
    std::printf("\n%u hardware threads (nproc)\n", benchsupport::cores());

    benchsupport::PairTimes pairs;
    std::vector<double> backups;
    // One pair untimed: the files in the page cache as the program finds them.
    bytesUnderReadTransaction(main, key, floorCopy);
    subDatabaseCopy(main, key, copy);
    for (int pair = 0; pair < kPairs; ++pair) {
        pairs.run([&] { return bytesUnderReadTransaction(main, key, floorCopy); },
                  [&] { return subDatabaseCopy(main, key, copy); });
        backups.push_back(backupCopy(main, key, backup));
    }
    const benchsupport::PairFigures figures = pairs.figures();
    benchsupport::printFigure(
        "keyed_copy", figures.measuredPerFloor, {"<=", 1.5},
        benchsupport::format(
            "Create sub-database's copy of the %s main database of %.0f MB: %.0f ms vs its bytes "
            "copied under a read transaction and checked %.0f ms (medians of %d pairs): ratio %.2f",
            keyed ? "keyed" : "plain", megabytes, figures.measuredMs, figures.floorMs, figures.pairs,
            figures.measuredPerFloor));
    const double backupMs = benchsupport::median(backups);
    std::printf(
        "The engine's backup of the same file under a read transaction and checked (one call): %.0f ms, "
        "ratio %.2f to the floor\n",
        backupMs, figures.floorMs > 0 ? backupMs / figures.floorMs : 0.0);
    return 0;
}
