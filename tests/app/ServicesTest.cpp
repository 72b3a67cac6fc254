/*
 * Exercises the application object's helper services against temporary files and SQLite:
 * single-value lookups, comma-joined lists, code and name mappings, date conversion, the timer and
 * file copying. Tests that need data start with appWithMain() and add rows straight to the main
 * database; the others run on an application whose database was never opened. The lookups share
 * one record set, m_querySet, so a test that inspects it must do so before the next query.
 * Messages are announced to m_ui before the call that raises them.
 */
#include "AppTestSupport.h"
#include "support/ScopedEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

using namespace apptest;

namespace {

class Services : public AppFixture {
protected:
    // The order matters: openMainFile() takes no argument and works on the application the fixture
    // holds, so makeApp() has to come first.
    CzelmorApp& appWithMain() {
        CzelmorApp& app = makeApp();
        openMainFile();
        return app;
    }
    // Dereferences m_mainDb, so it can be used only after appWithMain(). The values are passed
    // separately from the SQL and fill its question marks in order.
    void insert(CzelmorApp& app, const QString& sql, std::initializer_list<db::SqlValue> values) {
        support::insertRow(*app.m_mainDb, sql, values);
    }
};

TEST_F(Services, SelectValueBindsTheKey) {
    CzelmorApp& app = appWithMain();
    // The apostrophe in the name would end the string literal if the key were pasted into the SQL.
    // The lookup also returns the inserted xid, 11, as the rowid, so the two are the same column
    // in this table.
    insert(app, QStringLiteral("INSERT INTO clients (xid, client, shortname) VALUES (?, ?, ?)"),
           {std::int64_t(11), QStringLiteral("O'Brien Oil"), QStringLiteral("OBO")});
    EXPECT_EQ(app.SelectValue(QStringLiteral("rowid"), QStringLiteral("clients"), QStringLiteral("client"),
                              QStringLiteral("O'Brien Oil")),
              QStringLiteral("11"));
    EXPECT_EQ(app.m_querySet->GetRowCount(), 1);
    EXPECT_EQ(app.SelectValue(QStringLiteral("shortname"), QStringLiteral("clients"), QStringLiteral("rowid"),
                              QStringLiteral("11")),
              QStringLiteral("OBO"));
    // As a bound value this is merely a name that no client has, so zero rows come back. Pasted
    // into the statement, the OR would hold for every row and return OBO.
    EXPECT_EQ(app.SelectValue(QStringLiteral("shortname"), QStringLiteral("clients"),
                              QStringLiteral("client"), QStringLiteral("x' OR '1'='1")),
              QString());
    EXPECT_EQ(app.m_querySet->GetRowCount(), 0);

    // An empty key runs nothing: the set keeps the previous result.
    ASSERT_EQ(app.QueryMainSql(QStringLiteral("SELECT 1, 2")), 1);
    EXPECT_EQ(app.SelectValue(QStringLiteral("shortname"), QStringLiteral("clients"),
                              QStringLiteral("client"), QString()),
              QString());
    // The two columns are those of SELECT 1, 2. A lookup that had run would have left a set with
    // one column.
    EXPECT_EQ(app.m_querySet->columnCount(), 2);

    // The table and column names are part of the statement text, while the key appears only as a
    // question mark. A wrong column name is therefore an error from the engine, shown after the
    // SQL and a line break.
    m_ui.expectMessage(QStringLiteral("SELECT nope FROM clients WHERE client=?\nno such column: nope"));
    EXPECT_EQ(app.SelectValue(QStringLiteral("nope"), QStringLiteral("clients"), QStringLiteral("client"),
                              QStringLiteral("a")),
              QString());
}

TEST_F(Services, ListMethodsJoinTheFirstColumn) {
    CzelmorApp& app = appWithMain();
    // The table starts empty, so the rows get the ids 1, 2 and 3. Aline 3 owns the first two and
    // aline 4 the third, which gives the lists expected below.
    for (int aline : {3, 3, 4})
        insert(app, QStringLiteral("INSERT INTO lines (line, aline_id) VALUES (?, ?)"),
               {QStringLiteral("L"), std::int64_t(aline)});
    EXPECT_EQ(app.GetLineIdsOfAline(QStringLiteral("3")), QStringLiteral("1,2"));
    EXPECT_EQ(app.m_message, QStringLiteral("1,2"));
    EXPECT_EQ(app.GetLineIdsOfAline(QStringLiteral("4")), QStringLiteral("3"));
    EXPECT_EQ(app.GetLineIdsOfAline(QStringLiteral("9")), QString());

    // Swathes 1 and 3 share aproject 10, so three links must give only two ids: duplicates are
    // dropped.
    const std::pair<int, int> swathes[] = {{1, 10}, {2, 20}, {3, 10}};
    for (auto [xid, aproject] : swathes) {
        insert(app, QStringLiteral("INSERT INTO swathes (xid, aproject_id) VALUES (?, ?)"),
               {std::int64_t(xid), std::int64_t(aproject)});
        insert(app, QStringLiteral("INSERT INTO link3Dpps (project_id, swath_id) VALUES (?, ?)"),
               {std::int64_t(5), std::int64_t(xid)});
    }
    // No order is promised for these ids, so the list is split and sorted before it is compared.
    QStringList ids = app.GetAprojectIdsOfProject(QStringLiteral("5")).split(QLatin1Char(','));
    ids.sort();
    EXPECT_EQ(ids, QStringList({QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(app.GetAprojectIdsOfProject(QStringLiteral("6")), QString());

    // The names are stored with trailing blanks, which must be gone from the joined text:
    // "Anna,Cecil".
    insert(app, QStringLiteral("INSERT INTO processors (xid, processor) VALUES (?, ?)"),
           {std::int64_t(1), QStringLiteral("Anna  ")});
    insert(app, QStringLiteral("INSERT INTO processors (xid, processor) VALUES (?, ?)"),
           {std::int64_t(2), QStringLiteral("Béla")});
    insert(app, QStringLiteral("INSERT INTO processors (xid, processor) VALUES (?, ?)"),
           {std::int64_t(3), QStringLiteral("Cecil ")});
    // Project 5 has the processors 1, 2 and 3, so leaving out 2 gives Anna and Cecil. Project 6
    // has only processor 2, so leaving it out gives an empty string and not an error.
    for (auto [project, processor] : {std::pair{5, 1}, std::pair{5, 2}, std::pair{5, 3}, std::pair{6, 2}})
        insert(app, QStringLiteral("INSERT INTO ppLink (project_id, processor_id) VALUES (?, ?)"),
               {std::int64_t(project), std::int64_t(processor)});
    EXPECT_EQ(app.GetOtherProcessorNames(QStringLiteral("5"), QStringLiteral("2")),
              QStringLiteral("Anna,Cecil"));
    EXPECT_TRUE(app.m_querySet->isEmpty());
    EXPECT_EQ(app.GetOtherProcessorNames(QStringLiteral("6"), QStringLiteral("2")), QString());
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Services, VspCodesAndNames) {
    CzelmorApp& app = makeApp();
    struct Case {
        QString (CzelmorApp::*method)(QString);
        const char* argument;
        const char* expected;
    };
    // Codes are read leniently: " 4x" counts as 4 and "+3" as 3, while "abc" and numbers out of
    // range give an empty name. In the other direction the text must match exactly, including
    // case. An empty name gives "0", but an unknown one gives an empty string, so callers can tell
    // the two apart.
    const Case cases[] = {
        {&CzelmorApp::GetOffsetTypeName, "1", "zero offset"},
        {&CzelmorApp::GetOffsetTypeName, "2", "small offset"},
        {&CzelmorApp::GetOffsetTypeName, "3", "offset"},
        {&CzelmorApp::GetOffsetTypeName, " 4x", "walk away"},
        {&CzelmorApp::GetOffsetTypeName, "0", ""},
        {&CzelmorApp::GetOffsetTypeName, "5", ""},
        {&CzelmorApp::GetOffsetTypeName, "abc", ""},
        {&CzelmorApp::GetSourceTypeName, "1", "shooting"},
        {&CzelmorApp::GetSourceTypeName, "2", "vibrator"},
        {&CzelmorApp::GetSourceTypeName, "+3", "air gun"},
        {&CzelmorApp::GetSourceTypeName, "4", ""},
        {&CzelmorApp::GetSourceTypeName, "", ""},
        {&CzelmorApp::GetOffsetTypeCode, "", "0"},
        {&CzelmorApp::GetOffsetTypeCode, "zero offset", "1"},
        {&CzelmorApp::GetOffsetTypeCode, "small offset", "2"},
        {&CzelmorApp::GetOffsetTypeCode, "offset", "3"},
        {&CzelmorApp::GetOffsetTypeCode, "walk away", "4"},
        {&CzelmorApp::GetOffsetTypeCode, "Offset", ""},
        {&CzelmorApp::GetSourceTypeCode, "", "0"},
        {&CzelmorApp::GetSourceTypeCode, "shooting", "1"},
        {&CzelmorApp::GetSourceTypeCode, "vibrator", "2"},
        {&CzelmorApp::GetSourceTypeCode, "air gun", "3"},
        {&CzelmorApp::GetSourceTypeCode, "Air gun", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // The inner parentheses are required, because a call binds more tightly than the .*
        // operator.
        EXPECT_EQ((app.*c.method)(QString::fromLatin1(c.argument)), QString::fromLatin1(c.expected));
    }
}

TEST_F(Services, DatesThroughTheEngine) {
    // Local time of the test: one hour east of UTC, no summer time.
    const support::ScopedEnv zone("TZ", "CET-1");
    CzelmorApp& app = appWithMain();
    struct Case {
        QString (CzelmorApp::*method)(QString);
        const char* argument;
        const char* expected;
        const char* message;
    };
    // 86400 is midnight UTC on 2 January 1970, shown as 01:00:00 local time. Local midnight of
    // that day is an hour earlier, 86400 - 3600 = 82800. Zero stands for no date in both
    // directions. SQLite by itself would roll 30 February over into March, so that row holds only
    // if the date is checked beyond what the engine accepts.
    const Case cases[] = {
        {&CzelmorApp::UnixToDate, "86400", "1970.01.02", nullptr},
        {&CzelmorApp::UnixToDate, "0", "", nullptr},
        {&CzelmorApp::UnixToDate, "", "", nullptr},
        {&CzelmorApp::UnixToDate, "abc", "", nullptr},
        {&CzelmorApp::UnixToDate, "1614898800", "2021.03.05", nullptr},
        {&CzelmorApp::UnixToDateTime, "86400", "1970.01.02-01:00:00", nullptr},
        {&CzelmorApp::UnixToDateTime, "0", "", nullptr},
        {&CzelmorApp::DateToUnix, "2021.03.05", "1614898800", nullptr},
        {&CzelmorApp::DateToUnix, "2021.3.5", "1614898800", nullptr},
        {&CzelmorApp::DateToUnix, "1970.01.02", "82800", nullptr},
        {&CzelmorApp::DateToUnix, "", "0", nullptr},
        {&CzelmorApp::DateToUnix, "2021.13.45", "0", "Wrong date: 2021.13.45"},
        {&CzelmorApp::DateToUnix, "2021.02.30", "0", "Wrong date: 2021.02.30"},
        {&CzelmorApp::DateToUnix, "yesterday", "0", "Wrong date: yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
        EXPECT_EQ((app.*c.method)(QString::fromLatin1(c.argument)), QString::fromLatin1(c.expected));
        // Verified inside the loop, so a message that fails to appear is reported with the
        // argument of its own row and not at the end of the test.
        m_ui.verify();
    }
    EXPECT_EQ(m_ui.messages().size(), 3u);

    // These values depend on the moment of the run, so only their shape is checked.
    const QRegularExpression today(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
    EXPECT_TRUE(today.match(app.GetTodayDate()).hasMatch()) << app.GetTodayDate().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"))
                    .match(app.GetTodayDateDmy())
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(app.GetNowDateTime())
                    .hasMatch());
    EXPECT_EQ(app.GetCurrentYear(), app.GetTodayDate().left(4));
}

TEST_F(Services, TimerAndElapsedTime) {
    CzelmorApp& app = appWithMain();
    // Read before the timer starts and compared with a second reading afterwards, so the stored
    // start must lie between the two, whatever the time is.
    const long long before = QDateTime::currentSecsSinceEpoch();
    app.StartTimer();
    EXPECT_GE(app.m_timerStart, before);
    EXPECT_LE(app.m_timerStart, QDateTime::currentSecsSinceEpoch());
    EXPECT_GE(app.GetUnixTimeNow(), app.m_timerStart);

    // 25 hours show as one: the day is not part of the text.
    app.m_timerStart = app.GetUnixTimeNow() - 90000;
    const QString elapsed = app.GetElapsedTime();
    // 90000 seconds are 25 hours, and without the full day 3600 remain: 01:00:00. The clock is
    // read again inside GetElapsedTime(), so one more second may have passed.
    EXPECT_TRUE(elapsed == QLatin1String("01:00:00") || elapsed == QLatin1String("01:00:01"))
        << elapsed.toStdString();
}

TEST_F(Services, DateMethodsOnAClosedDatabaseReportAndReturnNothing) {
    CzelmorApp& app = makeApp();
    // A marker value: a StartTimer() that fails must leave the earlier start alone and not
    // overwrite it with zero.
    app.m_timerStart = 5;
    m_ui.expectMessage(QStringLiteral("SELECT date(?,'unixepoch','localtime')\nDatabase not connected"));
    EXPECT_EQ(app.UnixToDate(QStringLiteral("86400")), QString());
    m_ui.expectMessage(QStringLiteral("SELECT strftime('%s','now' )\nDatabase not connected"));
    app.StartTimer();
    EXPECT_EQ(app.m_timerStart, 5);
    // Unlike the two messages above, the ones for the current time carry only the error, without
    // the SQL.
    m_ui.expectMessage(QStringLiteral("Database not connected"));
    EXPECT_EQ(app.GetUnixTimeNow(), 0);
    m_ui.expectMessage(QStringLiteral("Database not connected"));
    EXPECT_EQ(app.GetElapsedTime(), QString());
}

TEST_F(Services, CopyFileChunkedCopiesEveryByte) {
    CzelmorApp& app = makeApp();
    QByteArray data(250001, '\0');
    // i * 131 alone would repeat every 256 bytes. Adding i / 7 stretches the pattern to 1792
    // bytes, so a block that is lost, repeated or shifted is more likely to show in the
    // comparison.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + i / 7) & 0xff);
    const QString source = m_dir.file(QStringLiteral("source.bin"));
    {
        // The block closes the file, which flushes the buffered bytes to disk before the copy
        // reads them.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), data.size());
    }
    const QString destination = m_dir.file(QStringLiteral("copy.bin"));
    ASSERT_EQ(app.CopyFileChunked(source, destination), 1);
    QFile copy(destination);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), data);
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Services, CopyFileChunkedReportsFilesItCannotOpen) {
    CzelmorApp& app = makeApp();
    const QString destination = m_dir.file(QStringLiteral("copy.bin"));
    m_ui.expectMessage(QStringLiteral("Couldn't open source file: "));
    EXPECT_EQ(app.CopyFileChunked(m_dir.file(QStringLiteral("missing.bin")), destination), 0);
    // A source that cannot be opened must not leave an empty destination behind.
    EXPECT_FALSE(QFileInfo::exists(destination));

    const QString source = m_dir.file(QStringLiteral("source.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    m_ui.expectMessage(QStringLiteral("Couldn't open destination file: "));
    // The copy does not create missing folders; it reports the destination and returns 0.
    EXPECT_EQ(app.CopyFileChunked(source, m_dir.file(QStringLiteral("no/such/folder/copy.bin"))), 0);
}

// A write that fails half way (the file-size limit stands in for a full disk).
TEST_F(Services, CopyFileChunkedLeavesNoPartialFileWhenAWriteFails) {
    CzelmorApp& app = makeApp();
    const QString source = m_dir.file(QStringLiteral("source.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(250001, 'x')), 250001);
    }
    // The copy gets a folder of its own, so that the listing at the end contains nothing but what
    // the copy left there.
    const QString folder = m_dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString destination = QDir(folder).filePath(QStringLiteral("copy.bin"));
    {
        QFile old(destination);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous contents");
    }

    m_ui.expectMessage(QStringLiteral("Couldn't write destination file: "));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the copy can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 150000 lies below the 250001 bytes of the source, so the copy starts well and fails part
    // way. Only the soft limit is lowered, which allows an ordinary process to raise it again
    // afterwards.
    limited.rlim_cur = 150000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit and the signal handler are restored. The
    // limit applies to every file the process writes, and an assertion that returned in between
    // would leave it in force for later tests.
    const int copied = app.CopyFileChunked(source, destination);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(copied, 0);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copy.bin")});
    QFile kept(destination);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old contents survive the failure, so the destination must not be truncated or
    // overwritten before the new data has been written completely.
    EXPECT_EQ(kept.readAll(), QByteArray("previous contents"));
}

} // namespace
