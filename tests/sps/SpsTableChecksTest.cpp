// The SPS table consistency checks of lines and swathes: each check on a small swath with a known error,
// the report of the check window (names, record table, summary, error limit, missing tables, cancel) and
// its opening from the swathes window, the bar of each step and a Cancel inside the sort of X, on real files
// of both SQLite libraries in separated mode.
#include "SpsRowsSupport.h"
#include "SpsTestSupport.h"

#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/CheckSPSTables.h"
#include "sps/Registration.h"
#include "sps/SpsTableChecks.h"
#include "sps/TableSwathes.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

using namespace sps;
using namespace spstest;
using platform::IDCANCEL;

namespace {

// The receivers 100.00-104.00 of line 1.00, one source 200.00 and one relation covering them all.
struct Swath {
    // Lines and points are stored in hundredths: a point of 10400 is printed as 104.00 and a line
    // of 100 as 1.00. The vectors keep load order, which matters because the order checks react to
    // the sequence in which rows were inserted.
    std::vector<Point> receivers;
    std::vector<Point> sources;
    std::vector<Relation> relations;

    // Builds the state that gives no error in any of the ten checks: receivers 10000, 10100,
    // 10200, 10300 and 10400, and one relation whose span covers exactly these. A test changes one
    // thing from here, so a count that appears can be traced to that change.
    Swath() {
        for (int i = 0; i < 5; ++i)
            receivers.push_back(receiver(10000 + 100 * i));
        sources.push_back(source(20000));
        relations.push_back(relation(1, 20000, 10000, 10400));
    }
    // Sets just the key and the code. The other columns keep the defaults of Point, whose easting
    // and northing are not zero, so the zero coordinate checks stay quiet until a test clears them
    // on purpose.
    static Point receiver(std::int64_t point, std::int64_t index = 1, const char* code = "G1") {
        Point p;
        p.line = std::int64_t(100);
        p.point = point;
        p.index = index;
        p.code = QString::fromLatin1(code);
        return p;
    }
    static Point source(std::int64_t point) {
        Point p = receiver(point);
        p.code = QStringLiteral("E1");
        return p;
    }
    // Makes a relation whose channels and receivers agree, on the rule that neighbouring receivers
    // lie 100 apart. Both ends must be whole steps from each other, since the divisions below are
    // integer ones. The index argument is the receiver index; the source index stays 1.
    static Relation relation(std::int64_t ffid, std::int64_t sourcePoint, std::int64_t from, std::int64_t to,
                             std::int64_t index = 1) {
        Relation r;
        r.record = ffid;
        r.sourceLine = std::int64_t(100);
        r.sourcePoint = sourcePoint;
        r.sourceIndex = std::int64_t(1);
        r.fromChannel = std::int64_t(1);
        // For 10000 to 10400 this is 400 / 100 + 1 = 5, the same number of channels as receivers,
        // so check 4 has nothing to report unless a test overwrites a channel field afterwards.
        r.toChannel = (to - from) / 100 + 1;
        r.channelIncrement = std::int64_t(1);
        r.receiverLine = std::int64_t(100);
        r.fromReceiver = from;
        r.toReceiver = to;
        r.receiverIndex = index;
        r.rpoints = (to - from) / 100 + 1;
        return r;
    }
    // Appends the rows in vector order and neither clears the tables nor opens a transaction.
    // Callers that reuse a file must delete the old rows first, as checkWith() does; storing the
    // same swath under another id, as the cancel tests do, needs no clearing.
    void store(CSqliteDB& db, std::int64_t project, std::int64_t id) const {
        for (const Point& p : receivers)
            insertPoint(db, QStringLiteral("receivers"), project, id, p);
        for (const Point& p : sources)
            insertPoint(db, QStringLiteral("sources"), project, id, p);
        for (const Relation& r : relations)
            insertRelation(db, project, id, r);
    }
};

// The test parameter is the file name of the SQLite library. The base is told not to make the
// application in its own SetUp, so that SetUp here can make it with that library and open the main
// file through the same one.
class SpsTableChecks : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    SpsTableChecks() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(GetParam());
        makeApp(library);
        m_app->m_separated = 1;
        m_app->m_mayEdit = 1;
        openMainFile(QStringLiteral("main.db"), library);
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7'),(8,'P8')"));
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (5,'L5'),(6,'L6'),(9,'L9')"));
        const QString editor = m_dir.file(QStringLiteral("editor"));
        writeAll(editor, QByteArray());
        m_app->m_texteditor = editor;
        m_app->SetEditorPaths();
    }
    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }
    // Switches the application's 3D SPS database to the file of the project, creating it if
    // needed, and returns whatever m_sps3DDb then holds. Use the reference before switching to
    // another project, as the calls below do.
    CSqliteDB& sps3D(const QString& project) {
        m_app->TrySwitchSps3DDatabase(project, db::SpsOpening::Create);
        return *m_app->m_sps3DDb;
    }
    // Runs the checks with a progress that nobody cancels, for tests that look only at the
    // results.
    SpsCheckOutput check(const Swath& swath, int maxListed = 20) {
        support::RecordingProgress progress;
        return checkWith(swath, progress, maxListed);
    }
    // Refills the SPS tables of project 7 with the given swath as id 1 and calls the checks
    // directly, without the window. Rows of an earlier call are deleted first, so one test can run
    // many swaths in turn. The last two names come back in the output: P7 A in the record line, P7
    // A: (1/1) before each heading.
    SpsCheckOutput checkWith(const Swath& swath, platform::Progress& progress, int maxListed = 20) {
        exec(QStringLiteral("DELETE FROM swathes"));
        CSqliteDB& db = sps3D(QStringLiteral("7"));
        // One transaction holds the deletes and the inserts. Without it SQLite would commit each
        // row by itself, which is slow for the tests that load thousands of rows.
        support::execOrFail(db, QStringLiteral("BEGIN"));
        for (const char* table : {"receivers", "sources", "relations"})
            support::execOrFail(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        swath.store(db, 7, 1);
        support::execOrFail(db, QStringLiteral("COMMIT"));
        return RunSpsTableChecks(db, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("P7 A"),
                                 QStringLiteral("P7 A: (1/1)"), maxListed, progress);
    }
    // Runs the check window over rowids in mode and gives the report's text.
    QString report(int mode, const QStringList& rowids, const QString& limit = QStringLiteral("20")) {
        // The window takes its rowids from m_sharedStrings, so they must be in place before
        // OnInitDialog(). The limit is set after it, because the initialisation fills that field
        // with 20 and would overwrite an earlier value.
        m_app->m_sharedStrings = rowids;
        CCheckSPSTables dlg(*m_app);
        dlg.m_checkMode = mode;
        dlg.OnInitDialog();
        dlg.limitEdit()->setText(limit);
        dlg.OnCheck();
        // Kept in the fixture because the caller gets only the text back, while several tests also
        // check how the report is named.
        m_reportName = dlg.reportName();
        // Reports end their lines with CR LF.
        return QString::fromUtf8(readAll(controls::ListingPath(*m_app, dlg.reportName())))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    QString m_reportName;
};

// Formats counts as the checks do, six characters wide each. The ten checks thus give a string of
// 60 characters, which a cancel test below relies on.
QString counts(const std::vector<int>& values) {
    QString out;
    for (const int v : values)
        out += QString::asprintf("%6d", v);
    return out;
}

// One error and its expected effect. The change is applied to a fresh Swath; the count at position
// i belongs to check i + 1; listed is compared with the whole error text, so an unexpected extra
// line fails the case too.
struct CheckCase {
    const char* name;
    std::function<void(Swath&)> change;
    std::vector<int> counts;
    const char* listed;
};

// Each case is run on its own swath and compared on counts and text together. Cases with ten zeros
// mark what the checks must accept: the unchanged swath, a receiver of code KL that X does not
// cover, and receivers with two indexes that two relations cover.
TEST_P(SpsTableChecks, EachCheckFindsItsOwnError) {
    const std::vector<CheckCase> cases = {
        {"clean", [](Swath&) {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"order",
         [](Swath& s) { s.receivers.push_back(Swath::receiver(10200)); },
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): the following receiver points are not in increasing order(1):\n"
         "    5. 1.00 104.00 1\n    6. 1.00 102.00 1\n\n"},
        {"threeEqualSources",
         [](Swath& s) {
             // With the source of the constructor this makes three equal rows, and the expected
             // count is 2: the first row is the original and each repeat is one error.
             s.sources.push_back(Swath::source(20000));
             s.sources.push_back(Swath::source(20000));
         },
         {0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): the following source points are not unique(2):\n"
         "      1.00     200.00 1\n      1.00     200.00 1\n"},
        {"sourceOrder",
         [](Swath& s) { s.sources[0] = Swath::source(20100); },
         {0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): the following source points of X could not found in S in the same order(3):\n"
         "    1. 1.00-200.00-1\n"},
        {"zeroIncrement",
         [](Swath& s) { s.relations[0].channelIncrement = std::int64_t(0); },
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): channel increment is zero in X!"},
        {"channels",
         [](Swath& s) { s.relations[0].toChannel = std::int64_t(6); },
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): the number of channels and number of receivers are not equal (channel "
         "increment=1)(4):\n"
         "ffid=    1 channels:     1-6    =6     recivers: 100.00-104.00=5    \n"},
        {"xNotInR",
         [](Swath& s) { s.relations[0] = Swath::relation(1, 20000, 10000, 10500); },
         {0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
         "\nP7 A: (1/1): the following receiver points of X do not exist in R(5):\n      1.00-    "
         "105.00-1\n"},
        {"rNotInX",
         [](Swath& s) { s.receivers.push_back(Swath::receiver(10500)); },
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
         "\nP7 A: (1/1): the following receiver points of R do not exist in X(6):\n      1.00-    "
         "105.00-1\n"},
        {"klReceiverOutsideX",
         [](Swath& s) { s.receivers.push_back(Swath::receiver(10500, 1, "KL")); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ""},
        {"bothIndexesCovered",
         [](Swath& s) {
             // The receivers are rebuilt so that the two indexes alternate, 100.00-1, 100.00-2,
             // 101.00-1 and so on. Appending index 2 after 104.00 would make the points fall back
             // to 100.00 and raise check 1 as well.
             s.receivers.clear();
             for (int i = 0; i < 5; ++i) {
                 s.receivers.push_back(Swath::receiver(10000 + 100 * i, 1));
                 s.receivers.push_back(Swath::receiver(10000 + 100 * i, 2));
             }
             // Covers the receivers of index 2, which check 6 would otherwise report. It repeats
             // the FFID and source of the first relation, so checks 7 and 8 see no difference.
             s.relations.push_back(Swath::relation(1, 20000, 10000, 10400, 2));
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ""},
        {"sourceWithTwoFfids",
         [](Swath& s) { s.relations.push_back(Swath::relation(2, 20000, 10000, 10400)); },
         {0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         "\nP7 A: (1/1): the following source points have different FFID(7):\n"
         "ffid=    1 1.00 200.00 1\nffid=    2 1.00 200.00 1\n\n"},
        {"ffidWithTwoSources",
         [](Swath& s) {
             // The second source must exist in S, and after 200.00, or check 3 would report it as
             // well and the case would no longer show check 8 alone.
             s.sources.push_back(Swath::source(20100));
             s.relations.push_back(Swath::relation(1, 20100, 10000, 10400));
         },
         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
         "\nP7 A: (1/1): the following FFIDs have different source points(8):\n"
         "ffid=    1 1.00 200.00 1\nffid=    1 1.00 201.00 1\n\n"},
        {"zeroCoordinates",
         [](Swath& s) {
             // Each zero coordinate counts by itself: this receiver has two and gives 2 in check
             // 9, the source below has one and gives 1 in check 10. These errors are counted
             // without being listed, so the expected text is empty.
             s.receivers[4].easting = std::int64_t(0);
             s.receivers[4].northing = std::int64_t(0);
             s.sources[0].northing = std::int64_t(0);
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 2, 1},
         ""},
    };
    for (const CheckCase& c : cases) {
        Swath swath;
        c.change(swath);
        const SpsCheckOutput out = check(swath);
        EXPECT_EQ(out.failure, QString()) << c.name;
        EXPECT_EQ(out.counts, counts(c.counts)) << c.name;
        EXPECT_EQ(out.errors, QString::fromLatin1(c.listed)) << c.name;
        EXPECT_TRUE(out.recordLine.startsWith(QStringLiteral("P7 A"))) << c.name;
    }
}

// Remembers the steps' messages; cancels the run when the window is looked at while the receivers of X are
// being sorted (only the engine's progress handler sets the position then).
class CancelDuringTheSortOfX : public support::RecordingProgress {
public:
    // The last message names the step in progress. The list is tested for being empty first,
    // because a position may be set before a step has announced itself and back() needs an
    // element.
    void setPos(int pos) override {
        RecordingProgress::setPos(pos);
        if (!messages().isEmpty() &&
            messages().back().contains(QStringLiteral("create list of receiver points of X"))) {
            ++m_looks;
            cancel();
        }
    }
    int looks() const { return m_looks; }

private:
    // Lets the test tell a cancel that came from inside the sort from a run in which no such look
    // took place.
    int m_looks = 0;
};

// The three tables get different row counts so that the expected number shows which table a step
// walks. The first step has 3 because it takes one step for each table.
TEST_P(SpsTableChecks, EachStepSetsTheBarToTheRowsItWalksAndEndsAtItsEnd) {
    // R 7, S 3 and X 4 rows, each count its own.
    Swath swath;
    swath.receivers.push_back(Swath::receiver(10500));
    swath.receivers.push_back(Swath::receiver(10600));
    swath.sources.push_back(Swath::source(20100));
    swath.sources.push_back(Swath::source(20200));
    // Adds three relations to the first, so X has 4 rows; the last two are equal and must still be
    // walked as separate rows.
    swath.relations.push_back(Swath::relation(2, 20100, 10200, 10600));
    swath.relations.push_back(Swath::relation(3, 20200, 10000, 10400));
    swath.relations.push_back(Swath::relation(3, 20200, 10000, 10400));
    support::RecordingProgress progress;
    checkWith(swath, progress);
    const struct {
        const char* step;
        int rows;
    } steps[] = {
        {"checking existence of R,S,X files", 3},
        {"order of receivere points of R", 7},
        {"uniquness of source points of S", 3},
        {"order of source points in S and X", 4},
        {"checking number of channels and number of receiveres in X", 4},
        {"create list of receiver points of X", 4},
        {"querying receiver points from R", 7},
        {"existence of reciver points of X in R", 4},
        {"checking same source points have same FFID in X", 4},
        {"checking same FFID has same source point in X", 4},
        {"checking zero coordinates in R", 7},
        {"checking zero coordinates in S", 3},
    };
    const auto& ranges = progress.ranges();
    // Must stop the test on a mismatch, since the loop below indexes steps by the number of ranges
    // recorded.
    ASSERT_EQ(ranges.size(), std::size(steps));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_TRUE(ranges[i].message.contains(QLatin1String(steps[i].step)))
            << ranges[i].message.toStdString();
        EXPECT_EQ(ranges[i].lower, 0) << steps[i].step;
        EXPECT_EQ(ranges[i].upper, steps[i].rows) << steps[i].step;
        EXPECT_EQ(ranges[i].steps, steps[i].rows) << steps[i].step;
        EXPECT_EQ(ranges[i].pos, steps[i].rows) << steps[i].step;
    }
}

TEST_P(SpsTableChecks, ACancelDuringTheSortOfXEndsItBeforeItsFirstRowAndIsNoFailure) {
    // Enough relations for the sort of X to take the engine through many progress rounds.
    Swath swath;
    // The loop adds 2999 relations to the one of the constructor, hence the 3000 expected as the
    // bar's upper end. They give source 200.00 a new FFID each time, which check 7 would count if
    // it still ran, so the zeros at the end also show that the later checks stopped.
    for (int ffid = 2; ffid <= 3000; ++ffid)
        swath.relations.push_back(Swath::relation(ffid, 20000, 10000, 10400));
    CancelDuringTheSortOfX progress;
    const SpsCheckOutput out = checkWith(swath, progress);
    EXPECT_EQ(out.failure, QString());
    // The window was looked at inside the sort, and its Cancel ended the sort: no row of X came back.
    EXPECT_GE(progress.looks(), 1);
    const auto sort = std::find_if(progress.ranges().begin(), progress.ranges().end(), [](const auto& r) {
        return r.message.contains(QStringLiteral("create list of receiver points of X"));
    });
    // The iterator is read on the next lines, so a missing step has to end the test here.
    ASSERT_NE(sort, progress.ranges().end());
    EXPECT_EQ(sort->upper, 3000);
    EXPECT_EQ(sort->steps, 0);
    // Every check still gives its count, as after any Cancel.
    EXPECT_EQ(out.counts, counts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Cancels at the first look at the window (a position set without a step) inside the step named, and
// counts the rows each step walks after the Cancel.
class CancelAtALookIn : public support::RecordingProgress {
public:
    // QLatin1String does not copy the text, so the argument must outlive the object. The test
    // passes string literals, which do.
    explicit CancelAtALookIn(const char* step) : m_step(QLatin1String(step)) {}
    // Stores the number of messages so far, which is the cancelled step's position counted from 1.
    // Zero is left to mean that no cancel happened, and the test subtracts 1 to find the message.
    // Testing cancelled() first keeps the position of the first look.
    void setPos(int pos) override {
        RecordingProgress::setPos(pos);
        if (!cancelled() && !messages().isEmpty() && messages().back().contains(m_step)) {
            cancel();
            m_cancelledIn = messages().size();
        }
    }
    // Counts under the message current at the call, so the test can tell rows walked by the
    // cancelled step from rows walked by later ones.
    bool step() override {
        if (cancelled()) ++m_afterCancel[messages().back()];
        return RecordingProgress::step();
    }
    qsizetype cancelledIn() const { return m_cancelledIn; }
    const std::map<QString, int>& afterCancel() const { return m_afterCancel; }

private:
    QLatin1String m_step;
    qsizetype m_cancelledIn = 0;
    std::map<QString, int> m_afterCancel;
};

TEST_P(SpsTableChecks, ACancelSeenInsideASortOrAGrowingSetEndsEveryCheckAtOnce) {
    // Enough rows for the sorts of S and X, and for the distinct source points of X to outgrow their first
    // sets, to take the engine and the checks through many looks at the window.
    Swath swath;
    // Unlike the test above, each relation has its own source point and FFID, from 301.00 with
    // FFID 2 to 3300.00 with FFID 3001. The set of distinct source points therefore really grows
    // to 3001.
    for (int i = 1; i <= 3000; ++i) {
        swath.sources.push_back(Swath::source(30000 + 100 * i));
        swath.relations.push_back(Swath::relation(i + 1, 30000 + 100 * i, 10000, 10400));
    }
    for (const char* step :
         {"uniquness of source points of S", "order of source points in S and X",
          "create list of receiver points of X", "checking same source points have same FFID in X"}) {
        CancelAtALookIn progress(step);
        const SpsCheckOutput out = checkWith(swath, progress);
        EXPECT_EQ(out.failure, QString()) << step;
        // The lookup below uses this position minus 1, so a run that was not cancelled in the
        // named step must end the test here.
        ASSERT_GT(progress.cancelledIn(), 0) << step;
        // Every check still gives its count, and after the Cancel no check walks a row (the one the
        // cancelled step holds is its last), the zero coordinates of S too.
        EXPECT_EQ(out.counts.size(), 60) << step;
        const QString cancelledStep = progress.messages().at(progress.cancelledIn() - 1);
        for (const auto& [message, rows] : progress.afterCancel())
            EXPECT_LE(rows, message == cancelledStep ? 1 : 0) << step << " " << message.toStdString();
    }
}

TEST_P(SpsTableChecks, TheConnectionKeepsItsTemporaryStorageAndItsTemporaryTables) {
    // The checks sort on temporary files while they run; the connection is given back as it was, and one
    // holding TEMP tables (which a change of the storage would drop) keeps them.
    Swath swath;
    swath.relations.push_back(Swath::relation(2, 20000, 10000, 10400));
    ASSERT_EQ(check(swath).failure, QString());
    CSqliteDB& file = sps3D(QStringLiteral("7"));
    // Runs the checks again on the rows that check() has stored, without refilling the tables, so
    // that between reading the setting and running nothing else touches the connection.
    const auto run = [&file] {
        support::RecordingProgress progress;
        return RunSpsTableChecks(file, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("P7 A"),
                                 QStringLiteral("P7 A: (1/1)"), 20, progress);
    };
    // Gives -1 when the setting cannot be read, a value that matches neither of the modes compared
    // below.
    const auto tempStore = [&file] {
        Statement s(file, QStringLiteral("PRAGMA temp_store"));
        return s.ok() && s.step() == db::SQLITE_ROW ? s.columnInt(0) : -1;
    };
    // Modes 0 and 2 are the default and memory. Mode 1, files, is what the checks switch to
    // themselves, so with it a setting that was not restored would go unnoticed.
    for (const int mode : {0, 2}) {
        support::execOrFail(file, QStringLiteral("PRAGMA temp_store = %1").arg(mode));
        EXPECT_EQ(run().failure, QString());
        EXPECT_EQ(tempStore(), mode);
    }
    support::execOrFail(file, QStringLiteral("CREATE TEMP TABLE kept (a)"));
    support::execOrFail(file, QStringLiteral("INSERT INTO kept VALUES (1)"));
    EXPECT_EQ(run().failure, QString());
    Statement kept(file, QStringLiteral("SELECT count() FROM temp.kept"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.step(), db::SQLITE_ROW);
    EXPECT_EQ(kept.columnInt(0), 1);
    // Ends the read before the table is dropped: SQLite refuses to drop a table while a statement
    // on the connection is still reading. The value has to be taken before this.
    kept.reset();
    support::execOrFail(file, QStringLiteral("DROP TABLE temp.kept"));
    support::execOrFail(file, QStringLiteral("PRAGMA temp_store = 0"));
}

// Three copies added to the original give 3 errors. With limit 0 even the heading is left out and
// just the number remains; with limit 2 two rows are listed and 3 - 2 = 1 is left over.
TEST_P(SpsTableChecks, TheErrorLimitCountsWithoutListing) {
    Swath swath;
    for (int i = 0; i < 3; ++i)
        swath.sources.push_back(Swath::source(20000));
    const SpsCheckOutput none = check(swath, 0);
    EXPECT_EQ(none.counts, counts({0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(none.errors, QStringLiteral("3 more errors...\n"));
    const SpsCheckOutput two = check(swath, 2);
    EXPECT_TRUE(two.errors.endsWith(QStringLiteral("      1.00     200.00 1\n1 more errors...\n")));
}

TEST_P(SpsTableChecks, ReceiversMissingFromXAreListedInLineAndPointOrderWhateverTheirLoadOrder) {
    Swath swath;
    // Loaded out of order, on two lines and with a second index: listed by line, point and index.
    for (const std::int64_t point : {10900, 10600, 10800, 10700})
        swath.receivers.push_back(Swath::receiver(point));
    swath.receivers.push_back(Swath::receiver(10600, 2));
    Point other = Swath::receiver(10000);
    other.line = std::int64_t(50);
    swath.receivers.push_back(other);
    const SpsCheckOutput all = check(swath);
    EXPECT_EQ(all.counts, counts({4, 0, 0, 0, 0, 6, 0, 0, 0, 0}));
    const QString heading =
        QStringLiteral("\nP7 A: (1/1): the following receiver points of R do not exist in X(6):\n");
    const auto key = [](double line, double point, int index) {
        return QString::asprintf("%10.2f-%10.2f-%d\n", line, point, index);
    };
    EXPECT_TRUE(all.errors.endsWith(heading + key(0.5, 100, 1) + key(1, 106, 1) + key(1, 106, 2) +
                                    key(1, 107, 1) + key(1, 108, 1) + key(1, 109, 1)))
        << all.errors.toStdString();
    // With a limit the first ones in that order are listed, and all are counted.
    const SpsCheckOutput two = check(swath, 2);
    // The limit applies to each check separately. Check 1 has already found more than two errors,
    // yet check 6 still lists its first two and reports 6 - 2 = 4 more.
    EXPECT_EQ(two.counts, counts({4, 0, 0, 0, 0, 6, 0, 0, 0, 0}));
    EXPECT_TRUE(two.errors.endsWith(heading + key(0.5, 100, 1) + key(1, 106, 1) +
                                    QStringLiteral("4 more errors...\n")))
        << two.errors.toStdString();
}

TEST_P(SpsTableChecks, TheReportOfSwathesOfTwoProjects) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,8,'Bee')"));
    Swath clean;
    clean.store(sps3D(QStringLiteral("7")), 7, 1);
    Swath noRelations;
    // An empty X makes the swath incomplete, so the report must say so in the record table and
    // give it a line without counts, next to the ten zeros of the complete one.
    noRelations.relations.clear();
    noRelations.store(sps3D(QStringLiteral("8")), 8, 2);

    // This window is only initialised, to see its title, help and default limit. report() below
    // opens its own and runs the checks there.
    CCheckSPSTables dlg(*m_app);
    m_app->m_sharedStrings = {QStringLiteral("1"), QStringLiteral("2")};
    dlg.m_checkMode = CCheckSPSTables::CHECK_SWATHES;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("2 swath SPS tábláinak ellenőrzése"));
    EXPECT_TRUE(dlg.helpEdit()->toPlainText().startsWith(QStringLiteral("Az alábbi ellenőrzéseket")));
    EXPECT_EQ(dlg.limitEdit()->text(), QStringLiteral("20"));

    const QString text = report(CCheckSPSTables::CHECK_SWATHES, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(m_reportName.startsWith(QStringLiteral("P7(2 swathes) SPS check 3D_")))
        << m_reportName.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Check SPS tables of 3D acquisition projects")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("\nThe first 20 errors are listed.\n\nNumber of records in SPS tables:\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("\n                R         S         X\nP7   A         5         1         1\n"
                       " X-file does not exist!\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    swath") + counts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
                              QStringLiteral("\n\n    1. P7   A") + counts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                              QStringLiteral("\n    2. P8 Bee\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nElapsed time: ")));
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Checking SPS tables of 2 swath"});
}

TEST_P(SpsTableChecks, LinesNameTheReportAfterTheFirstLine) {
    // The lines' SPS file is there, without a row of theirs.
    ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
    report(CCheckSPSTables::CHECK_LINES, {QStringLiteral("5")});
    EXPECT_TRUE(m_reportName.startsWith(QStringLiteral("L5 SPS check 2D_"))) << m_reportName.toStdString();
    const QString text =
        report(CCheckSPSTables::CHECK_LINES, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("9")});
    EXPECT_TRUE(m_reportName.startsWith(QStringLiteral("L5 and 2 more lines SPS check 2D_")))
        << m_reportName.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral(" R-file does not exist!\n R-file does not exist!\n R-file does not exist!\n")));
}

TEST_P(SpsTableChecks, AnEntryWhoseSpsFileIsMissingIsNamedNotCheckedAsEmptyAndNoFileIsMade) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A')"));
    const struct {
        int mode;
        const char* rowid;
        const char* named;
        const char* file;
    } cases[] = {
        {CCheckSPSTables::CHECK_LINES, "5", "L5: SPS file missing (2DSPS_00001_01000.db)",
         "2DSPS_00001_01000.db"},
        {CCheckSPSTables::CHECK_SWATHES, "1", "P7-A: SPS file missing (3DSPS_00001_00010.db)",
         "3DSPS_00001_00010.db"},
    };
    for (const auto& c : cases) {
        const QString named = QString::fromLatin1(c.named);
        // The message has to be announced before the report runs. verify() at the end of each
        // round then shows that it really came for this entry.
        m_ui.expectMessage(named);
        const QString text = report(c.mode, {QString::fromLatin1(c.rowid)});
        EXPECT_TRUE(text.contains(named)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("R-file does not exist!"))) << text.toStdString();
        // Opening a missing SQLite file can create it, so the test also looks on disk to see that
        // checking left nothing behind.
        EXPECT_FALSE(QFile::exists(m_dir.file(QString::fromLatin1(c.file)))) << c.file;
        m_ui.verify();
    }
}

// The first three steps count the tables, so step 5 falls on the second receiver row of check 1.
// The first swath still gets ten counts, all zero, while the second gets its name alone.
TEST_P(SpsTableChecks, ACancelStopsTheLaterSwathesWithoutCounts) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,7,'B')"));
    Swath swath;
    swath.store(sps3D(QStringLiteral("7")), 7, 1);
    swath.store(sps3D(QStringLiteral("7")), 7, 2);
    // Cancelled inside the first swath's first check: its later checks give their counts so far.
    m_ui.cancelProgressAtStep(5);
    const QString text = report(CCheckSPSTables::CHECK_SWATHES, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(text.contains(QStringLiteral("    1. P7 A") + counts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                              QStringLiteral("\n    2. P7 B\n")))
        << text.toStdString();
}

TEST_P(SpsTableChecks, ACancelInCheckFiveWritesItsCountSoFarLaterSwathesNoneAndShowsTheReport) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,7,'B')"));
    // R holds 100.00-102.00 only: the first X span's 103.00 and 104.00 and the second span's 105.00 and
    // 106.00 are missing from R.
    Swath swath;
    swath.receivers.resize(3);
    swath.relations.push_back(Swath::relation(1, 20000, 10500, 10600));
    swath.store(sps3D(QStringLiteral("7")), 7, 1);
    swath.store(sps3D(QStringLiteral("7")), 7, 2);
    // Steps of the first swath, one per row: 3 counts, 3 in check 1, 1 in check 2, 2 in checks 3 and 4;
    // check 5 then takes 2 for X, 3 for R and one per X span: the cancel comes at the second span.
    m_ui.cancelProgressAtStep(18);
    // The steps before the spans add up to 3 + 3 + 1 + 2 + 2 + 2 + 3 = 16, so step 17 is the first
    // span and step 18 the second. The first contributes 103.00 and 104.00, giving the count 2;
    // the second is cut off before 105.00 is listed.
    const QString text = report(CCheckSPSTables::CHECK_SWATHES, {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(text.contains(QStringLiteral("    1. P7 A") + counts({0, 0, 0, 0, 2, 0, 0, 0, 0, 0}) +
                              QStringLiteral("\n    2. P7 B\n")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("the following receiver points of X do not exist in R(5):\n") +
                      QString::asprintf("%10.2f-%10.2f-1\n%10.2f-%10.2f-1\n", 1.0, 103.0, 1.0, 104.0)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QString::asprintf("%10.2f-%10.2f-1\n", 1.0, 105.0))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nElapsed time: ")));
    // The report may be shown by starting the editor or by opening the document; the sum accepts
    // either way but demands that it happens exactly once, even after a cancel.
    EXPECT_EQ(m_ui.startedPrograms().size() + m_ui.openedDocuments().size(), 1u);
}

TEST_P(SpsTableChecks, TheSwathesWindowChecksItsSelectedSwathes) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,7,'B'),(3,8,'C')"));
    CTableSwathes w(*m_app);
    w.OnInitDialog();
    // With nothing selected the command must answer with the message and open no window. The same
    // command is run again below with two of the three swathes selected.
    w.list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    EXPECT_TRUE(w.runCommand(CTableSwathes::ID_SPS_CHECK));
    w.list()->SetItemSelected(0, true);
    w.list()->SetItemSelected(1, true);
    m_ui.onModal<CCheckSPSTables>([](CCheckSPSTables& d) {
        EXPECT_EQ(d.m_checkMode, CCheckSPSTables::CHECK_SWATHES);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("2 swath SPS tábláinak ellenőrzése"));
        return int(IDCANCEL);
    });
    EXPECT_TRUE(w.runCommand(CTableSwathes::ID_SPS_CHECK));
    // The selection is handed to the check window through m_sharedStrings, which still holds it
    // after the window was cancelled. Swath 3 was not selected and must be absent.
    EXPECT_EQ(m_app->m_sharedStrings, QStringList({"1", "2"}));
}

TEST_P(SpsTableChecks, WindowsBelowRunTheChecksThroughTheRegistry) {
    // Shows that the entry comes from registerSps() and not from elsewhere. Since the test runs
    // once for each library, a registration must not outlast the test when both runs share a
    // process.
    ASSERT_FALSE(app::Windows::has<app::SpsTableCheckFields>());
    registerSps();
    ASSERT_TRUE(app::Windows::has<app::SpsTableCheckFields>());
    app::SpsTableCheckFields fields;
    fields.mode = CCheckSPSTables::CHECK_LINES;
    fields.rowids = {QStringLiteral("5"), QStringLiteral("6")};
    // The handler must be set before run(), which opens the window modally. The IDCANCEL it
    // returns is what run() is expected to pass back to the caller.
    m_ui.onModal<CCheckSPSTables>([](CCheckSPSTables& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("2 mért vonal SPS tábláinak ellenőrzése"));
        return int(IDCANCEL);
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), IDCANCEL);
    EXPECT_EQ(m_app->m_sharedStrings, fields.rowids);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Libraries, SpsTableChecks, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the library file names with their dots cannot serve
                             // directly.
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });
