// The missing receiver points listing over 1,000 acquired lines of one block file (300 relations of 240
// channels each, every 100th receiver removed), with the literal text-key loops on 10 of those lines as the
// reference that must give the identical listing; then the acquired-line statistics over 20,000 lines in
// 20 block files against the five raw per-line queries on already-open files.
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/Schema.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/MissingPointsCheck.h"
#include "maintenance/Recompute.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Must stay between kReferenceLines and 1,000. The literal loops visit ids 1 to 10 whatever this
// value is, and all of these lines go into one block file, while the second part of the run gives
// each file 1,000 ids.
const int kMissingLines = benchsupport::sized<int>(1'000, 10);
const int kRelations = benchsupport::sized<int>(300, 30);
constexpr int kChannels = 240;
constexpr int kReferenceLines = 10;
// Must be a multiple of 1,000. The second part makes kStatLines / 1000 block files, and a
// remainder would leave acquired lines without a file and send the raw queries past the end of the
// vector of open files.
const int kStatLines = benchsupport::sized<int>(20'000, 2000);

// Counts the showError calls of every QuietHost in the run. main reads it once at the end and
// turns a non-zero count into exit status 1.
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

// Ends the process with status 1, so code after a call can rely on the tested condition having
// held.
void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

std::unique_ptr<CSqliteDB> spsFile(const QString& path) {
    auto db = std::make_unique<CSqliteDB>();
    QString message;
    // Open reports success as 0 but CheckSchema as 1. The order matters as well: the schema is
    // only touched once the file is open. Both error texts go into the message because either step
    // may be the one that failed.
    if (db->Open(path, QString()) != 0 || schema::CheckSchema(*db, schema::SpsSchema(), message) != 1)
        fail("cannot create", path + QLatin1Char(' ') + db->m_errorText + message);
    // The indexes are made here, before the first row goes in, so no measured section has to build
    // them.
    for (const char* statement : schema::Sps2DIndexStatements())
        db->Execute(QString::fromLatin1(statement));
    return db;
}

// The acquired-line rows, the literal listing and the filter on the report all take the name from
// here. The comparison of the two listings relies on the three agreeing.
QString lineName(int id) {
    return QStringLiteral("LINE-%1").arg(id);
}

// The listing lines of one line as the literal loops make them: expected keys "%d-%s" in a vector searched
// from its start, stored keys "%s-%s" compared from the first row on.
std::string literalListing(CSqliteDB& sps, int id) {
    // Holds each expected key once, in the order first met. That order becomes the order of the
    // listing, and main compares the listings as whole strings, so the ORDER BY of the query
    // counts too.
    std::vector<std::string> expected;
    Statement relations(sps,
                        QStringLiteral("SELECT from_receiver,to_receiver,receiver_index FROM relations WHERE "
                                       "id = '%1' ORDER BY receiver_line_name, from_receiver, receiver_index")
                            .arg(id));
    while (relations.step() == db::SQLITE_ROW) {
        const int from = relations.columnInt(0);
        const int to = relations.columnInt(1);
        const std::string index = relations.columnText(2).toStdString();
        // Point numbers are kept in hundredths, so a step of 100 is one point, and the end is
        // included. A relation from 10000 to 33900 gives 240 keys, "10000-1" to "33900-1".
        for (int n = from; n <= to; n += 100) {
            const std::string key = std::to_string(n) + "-" + index;
            bool there = false;
            for (const std::string& k : expected)
                if (k == key) {
                    there = true;
                    break;
                }
            // Neighbouring relations overlap in all but one point, so most keys are already there.
            // At full size a line makes 300 x 240 = 72,000 keys and keeps 539 of them.
            if (!there) expected.push_back(key);
        }
    }
    std::vector<std::string> stored;
    // Needs no ORDER BY: the stored keys are only searched for presence, so their order affects
    // the time but not the listing.
    Statement receivers(
        sps, QStringLiteral("SELECT point_number, point_index FROM receivers WHERE id='%1'").arg(id));
    while (receivers.step() == db::SQLITE_ROW)
        stored.push_back(receivers.columnText(0).toStdString() + "-" + receivers.columnText(1).toStdString());
    std::string out;
    const std::string name = lineName(id).toStdString();
    for (const std::string& key : expected) {
        bool found = false;
        for (const std::string& s : stored)
            if (s == key) {
                found = true;
                break;
            }
        if (found) continue;
        // The first dash parts the number from the index. Key "19900-1" gives 19900 / 100.0,
        // printed as 199.00, and index "1".
        const size_t dash = key.find('-');
        char buffer[200];
        // These widths have to match the report's line layout exactly: the name right-aligned in
        // 15 characters, a space, the number in 12 with two decimals, a space, then the index.
        std::snprintf(buffer, sizeof buffer, "%15s %12.2f %s\n", name.c_str(),
                      std::atoi(key.substr(0, dash).c_str()) / 100.0, key.substr(dash + 1).c_str());
        out += buffer;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchsupport::useCLocale();
    // Declared before app, so it is destroyed after it: the directory is removed only when the
    // application object that works in it is gone.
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

    // ----- missing receiver points
    {
        // One transaction around all inserts avoids a commit for each row, which would dominate
        // the set-up time.
        Transaction transaction(*app.m_mainDb);
        Statement insert(*app.m_mainDb, QStringLiteral("INSERT INTO alines (xid,line) VALUES (?,?)"));
        for (int i = 1; i <= kMissingLines; ++i) {
            insert.bindAll({std::int64_t(i), lineName(i)});
            insert.exec();
        }
        transaction.commit();
    }
    const QString block = folder.filePath(db::SpsBlockFileName(db::SpsKind::TwoD, 1));
    {
        // This scope ends the statements, the transaction and then the connection, in that order,
        // before the application opens the same file below.
        auto db = spsFile(block);
        Transaction transaction(*db);
        Statement relation(
            *db, QStringLiteral("INSERT INTO relations (id, field_record_number, receiver_line_name, "
                                "from_receiver, to_receiver, receiver_index, to_channel) "
                                "VALUES (?,?,?,?,?,?,?)"));
        Statement receiver(*db,
                           QStringLiteral("INSERT INTO receivers (id, line_name, point_number, point_index, "
                                          "point_code, easting, northing) VALUES (?,?,?,?,?,?,?)"));
        long long receiverCount = 0;
        for (int id = 1; id <= kMissingLines; ++id) {
            for (int r = 0; r < kRelations; ++r) {
                // Each relation starts one point after the one before. At full size the first
                // covers 10000 to 33900 and the last 39900 to 63800.
                const std::int64_t from = 10000 + r * 100;
                relation.bindAll({std::int64_t(id), std::int64_t(r + 1), std::int64_t(100), from,
                                  from + (kChannels - 1) * 100, std::int64_t(1), std::int64_t(kChannels)});
                if (relation.exec() != 0) fail("cannot insert", relation.errorText());
            }
            // Exactly the points the relations cover together: 300 + 240 - 1 = 539, from 10000 to
            // 63800. A point left out below is therefore one that some relation expects.
            for (int p = 0; p < kRelations + kChannels - 1; ++p) {
                if (++receiverCount % 100 == 0) continue;
                receiver.bindAll({std::int64_t(id), std::int64_t(100), std::int64_t(10000 + p * 100),
                                  std::int64_t(1), QStringLiteral("G"), std::int64_t(50000000 + p * 2500),
                                  std::int64_t(20000000)});
                if (receiver.exec() != 0) fail("cannot insert", receiver.errorText());
            }
        }
        if (transaction.commit() != 0) fail("cannot commit", transaction.errorText());
    }
    if (!app.OpenSps2DDatabase(block)) fail("cannot open", block);
    const QString reportPath = folder.filePath(QStringLiteral("missing.txt"));
    double checkMs = 0;
    {
        // Opening the report is outside the timing. The scope also ends the report object before
        // the file is read back.
        controls::ReportFile report(reportPath);
        report.open();
        QuietHost host;
        QElapsedTimer timer;
        timer.start();
        maintenance::MissingPointsCheck(app, report, host, false).Run();
        checkMs = double(timer.nsecsElapsed()) / 1e6;
    }
    std::string ours;
    {
        QFile file(reportPath);
        file.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // Keeps the report's own order, whereas the literal listing goes by ascending id, so the
        // two are equal only if the check lists its lines in that order too. The padding and the
        // trailing space keep LINE-1 from matching LINE-10.
        for (const QString& line : lines)
            for (int id = 1; id <= kReferenceLines; ++id)
                if (line.startsWith(lineName(id).rightJustified(15) + QLatin1Char(' ')))
                    ours += (line + QLatin1Char('\n')).toStdString();
    }
    double literalMs = 0;
    std::string literal;
    {
        CSqliteDB db;
        db.Open(block, QString());
        QElapsedTimer timer;
        timer.start();
        for (int id = 1; id <= kReferenceLines; ++id)
            literal += literalListing(db, id);
        literalMs = double(timer.nsecsElapsed()) / 1e6;
    }
    // Two empty listings would compare equal and prove nothing, so an empty reference also counts
    // as a failure. At full size the first line alone has five missing points.
    if (literal.empty() || literal != ours) {
        std::printf(
            "FAILED: the listing of the first %d lines differs from the literal loops\n--- ours\n%s--- "
            "literal\n%s",
            kReferenceLines, ours.c_str(), literal.c_str());
        return 1;
    }
    // The two runs cover different numbers of lines, so only the times per line can be compared.
    // The limit is set on checkMs; the ratio is just shown in the text.
    const double perLineOurs = checkMs / kMissingLines;
    const double perLineLiteral = literalMs / kReferenceLines;
    benchsupport::printFigure(
        "missing_points_ms", checkMs, {"<=", 30000, "ms"},
        benchsupport::format("List missing points over %d lines (%d relations x %d channels): %.1f ms",
                             kMissingLines, kRelations, kChannels, checkMs),
        benchsupport::format(
            "; literal text-key loops on %d lines %.1f ms, identical listing; per-line ratio "
            "literal/ours %.1f",
            kReferenceLines, literalMs, perLineLiteral / perLineOurs));

    // ----- acquired-line statistics
    {
        Transaction transaction(*app.m_mainDb);
        // The ids start at 1 again, so the rows of the first part have to go before the new ones
        // are inserted.
        app.m_mainDb->Execute(QStringLiteral("DELETE FROM alines"));
        Statement insert(*app.m_mainDb, QStringLiteral("INSERT INTO alines (xid,line) VALUES (?,?)"));
        for (int i = 1; i <= kStatLines; ++i) {
            insert.bindAll({std::int64_t(i), lineName(i)});
            insert.exec();
        }
        transaction.commit();
    }
    // The first block file of this part has the same name. If the old one stayed, spsFile would
    // open it and its relations and receivers would mix with the new rows.
    QFile::remove(block);
    for (int b = 0; b < kStatLines / 1000; ++b) {
        auto db = spsFile(folder.filePath(db::SpsBlockFileName(db::SpsKind::TwoD, b * 1000 + 1)));
        Transaction transaction(*db);
        Statement relation(*db, QStringLiteral("INSERT INTO relations (id, field_record_number, to_channel) "
                                               "VALUES (?,?,?)"));
        Statement receiver(*db,
                           QStringLiteral("INSERT INTO receivers (id, point_number, point_code, easting, "
                                          "northing) VALUES (?,?,?,?,?)"));
        for (int id = b * 1000 + 1; id <= b * 1000 + 1000; ++id) {
            for (int r = 0; r < 10; ++r) {
                // Five record numbers, each used twice, so the grouping query has duplicates to
                // fold: ten rows give five groups. The highest to_channel is 129.
                relation.bindAll({std::int64_t(id), std::int64_t(1 + r / 2), std::int64_t(120 + r)});
                relation.exec();
            }
            for (int p = 0; p < 30; ++p) {
                receiver.bindAll({std::int64_t(id), std::int64_t(10000 + p * 100), QStringLiteral("G"),
                                  std::int64_t(50000000 + p * 2500), std::int64_t(20000000 + p * 10)});
                receiver.exec();
            }
        }
        transaction.commit();
    }
    double rawMs = 0;
    {
        // Opened before the timer starts, so the raw figure holds no opening time.
        std::vector<std::unique_ptr<CSqliteDB>> files;
        for (const db::SpsFileVisit& file : db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::TwoD)) {
            files.push_back(std::make_unique<CSqliteDB>());
            files.back()->Open(file.path, QString());
        }
        QElapsedTimer timer;
        timer.start();
        long long sum = 0;
        for (int id = 1; id <= kStatLines; ++id) {
            // Relies on the files coming in ascending order with 1,000 ids each: id 1000 picks
            // file 0 and id 1001 picks file 1.
            CSqliteDB& db = *files[size_t((id - 1) / 1000)];
            for (const char* sql :
                 {"SELECT field_record_number FROM relations WHERE id = ? GROUP BY field_record_number",
                  "SELECT max(to_channel) FROM relations WHERE id = ?",
                  "SELECT point_number,easting,northing FROM receivers WHERE id = ? AND point_code != 'KL' "
                  "GROUP "
                  "BY point_number",
                  "SELECT min( point_number ) FROM receivers WHERE id = ? AND point_code != 'KL'",
                  "SELECT max( point_number ) FROM receivers WHERE id = ? AND point_code!='KL'"}) {
                // Prepared afresh for each line and query, so the raw time includes preparing:
                // five statements a line, 100,000 at full size.
                Statement statement(db, QString::fromLatin1(sql));
                statement.bindAll({std::int64_t(id)});
                while (statement.step() == db::SQLITE_ROW)
                    sum += statement.columnInt64(0);
            }
        }
        rawMs = double(timer.nsecsElapsed()) / 1e6;
        // All values added are positive, so a sum of 0 means the queries met no rows and the raw
        // time would be no measure.
        if (sum == 0) fail("raw queries", QStringLiteral("no rows"));
    }
    double statsMs = 0;
    {
        QuietHost host;
        QElapsedTimer timer;
        timer.start();
        const maintenance::RecomputeOutcome outcome = maintenance::Recompute(app, host).CalculateAlinesGfps();
        statsMs = double(timer.nsecsElapsed()) / 1e6;
        // A run that updated fewer lines would look faster than it is, so the time counts only
        // with the full number.
        if (outcome.updated != kStatLines) fail("wrong line count", QString::number(outcome.updated));
    }
    benchsupport::printFigure(
        "alines_gfps", statsMs / rawMs, {"<=", 1.50},
        benchsupport::format("Calculate alines.gfps over %d lines in %d block files: %.1f ms; "
                             "five raw per-line queries on open files %.1f ms: ratio %.2f",
                             kStatLines, kStatLines / 1000, statsMs, rawMs, statsMs / rawMs));
    // showError only prints and counts, so without this test a run with errors would still end
    // with status 0.
    if (g_errors) {
        std::printf("FAILED: %d error boxes\n", g_errors);
        return 1;
    }
    return 0;
}
