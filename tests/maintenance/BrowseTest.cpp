// The raw browser: tables with their column kinds, free SQL run once and as one unit, the root right for
// changes, passwords that never show, refused attachments and key pragmas, and results held in pages; on
// both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "app/ExitKeyFilter.h"
#include "controls/ColumnsList.h"
#include "controls/ListCtrlEx.h"
#include "db/DatabaseOpen.h"
#include "maintenance/Browse.h"
#include "maintenance/BrowseSql.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <QScrollBar>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using maintenance::BrowseResult;
using maintenance::BrowseSql;
using maintenance::CBrowse;
using namespace maintenancetest;

namespace {

constexpr maintenance::DatabaseFile::Kind kMain = maintenance::DatabaseFile::Kind::Main;

class BrowseTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        openMainDatabase();
        m_app->m_separated = 1;
        exec(main(), "INSERT INTO lines (line, year) VALUES ('L1', 2001), ('L2', 2002)");
        exec(main(),
             "INSERT INTO users (fullname, username, password, group_id) VALUES ('Full', 'u1', 'secret', 1)");
    }
    BrowseResult run(const char* sql, bool root = true) { return BrowseSql(main(), root, kMain).Run(s(sql)); }
    QString cell(const BrowseResult& result, int row = 0, int column = 0) {
        return result.cells && row < result.cells->rowCount() ? result.cells->cell(row, column).toString()
                                                              : s("<none>");
    }
    long long count(const char* sql) {
        Statement statement(main(), s(sql));
        return statement.step() == db::SQLITE_ROW ? statement.columnInt64(0) : -1;
    }
    QString text(const char* sql) {
        Statement statement(main(), s(sql));
        return statement.step() == db::SQLITE_ROW ? statement.columnText(0) : s("<none>");
    }
    // A count read through a second connection to the main database: what is committed.
    long long committed(const char* sql) {
        CSqliteDB other(library());
        if (other.Open(m_app->m_seismicDatabase, mainKey()) != 0) return -2;
        Statement statement(other, s(sql));
        return statement.step() == db::SQLITE_ROW ? statement.columnInt64(0) : -1;
    }
    // Whether the connection is inside a transaction: only outside one can a new one begin.
    bool inTransaction() {
        if (main().Execute(s("BEGIN")) != 0) return true;
        return main().Execute(s("ROLLBACK")) != 0;
    }
};

TEST_P(BrowseTest, ATableShowsRowidFirstWithTheKindsOfItsDeclaredColumns) {
    CBrowse browse(*m_app);
    ASSERT_EQ(browse.fileList().count(), 1);
    browse.fileList().setCurrentRow(0);
    const QList<QListWidgetItem*> lines = browse.tableList().findItems(s("lines"), Qt::MatchExactly);
    ASSERT_EQ(lines.size(), 1);
    browse.tableList().setCurrentItem(lines.first());
    EXPECT_EQ(browse.queryEdit().text(), s("SELECT rowid,* FROM \"lines\""));
    CListCtrlEx& list = browse.list();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetCellText(0, 0), s("1"));
    EXPECT_EQ(list.GetCellText(0, 2), s("L1"));
    EXPECT_TRUE(list.GetColumnFlags(0) & LCX_COL_NUMERIC);
    EXPECT_TRUE(list.GetColumnFlags(2) & LCX_COL_TEXT);
    EXPECT_TRUE(list.GetColumnFlags(4) & LCX_COL_NUMERIC);
    EXPECT_EQ(browse.status(), s("2 records"));
    EXPECT_TRUE(browse.findChild<QWidget*>(s("1580"))->isEnabled());
    // Free queries whatever their spelling.
    browse.queryEdit().setText(s("select line from lines where year = 2002"));
    browse.OnQuery();
    EXPECT_EQ(browse.list().GetCellText(0, 0), s("L2"));
    browse.queryEdit().setText(s("SELECT*FROM lines"));
    browse.OnQuery();
    EXPECT_EQ(browse.status(), s("2 records"));
}

TEST_P(BrowseTest, AFailingTextRunsOnceAndAUnitOfStatementsIsUndoneWhole) {
    BrowseResult result = run("INSERT INTO lines (line) VALUES ('L3'); UPDATE lines SET year = 1; "
                              "INSERT INTO nosuch VALUES (1)");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(s("no such table")));
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE year = 1"), 0);
    // A text with its own transaction runs as typed, once.
    result = run("BEGIN; INSERT INTO lines (line) VALUES ('L3'); COMMIT; SELECT nosuch FROM lines");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 3);
    result = run("UPDATE lines SET year = 5 WHERE line = 'L3'");
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.hasRows);
    EXPECT_EQ(result.changed, 1);
}

TEST_P(BrowseTest, EachStatementDecidesWhetherItRunsInTheUnitAndTheCountIsWhatStaysChanged) {
    // The tables some texts change: t written through the view v's trigger, log and u to drop.
    const char* const schema = "CREATE TABLE t (a); CREATE VIEW v AS SELECT a FROM t; CREATE TRIGGER vi "
                               "INSTEAD OF INSERT ON v BEGIN INSERT INTO t VALUES (new.a); END; "
                               "CREATE TABLE log (x); CREATE TABLE u (x)";
    exec(main(), schema);
    const struct {
        const char* sql; // a \x01 stands for a NUL
        bool ok;
        long long changed; // what the result says stays changed
        long long lines;   // rows of lines afterwards, on the connection
        bool open;         // a transaction is still open
        const char* says;  // part of the error
        const char* stays; // a statement the error lists as done and committed ("" for none)
        const char* other; // a count through a second connection afterwards: what is committed
        long long otherCount;
    } cases[] = {
        // A comment before the text's own transaction words: the unit is kept before they run.
        {"INSERT INTO lines (line) VALUES ('L3'); /**/ COMMIT; INSERT INTO missing VALUES (1)", false, 1, 3,
         false, "cannot commit", "INSERT INTO lines (line) VALUES ('L3')", "SELECT count(*) FROM lines", 3},
        {"INSERT INTO lines (line) VALUES ('L3');\n-- x\nRELEASE browse; INSERT INTO missing VALUES (1)",
         false, 1, 3, false, "no such savepoint", "INSERT", "SELECT count(*) FROM lines", 3},
        // The words inside a string or a trigger's body are no transaction statements: the unit holds.
        {"INSERT INTO lines (line) VALUES (';begin'); INSERT INTO missing VALUES (1)", false, 0, 2, false,
         "no such table", "", "SELECT count(*) FROM lines", 2},
        {"CREATE TRIGGER stamp AFTER INSERT ON lines BEGIN UPDATE lines SET year = 1999 WHERE rowid = "
         "new.rowid; END; INSERT INTO lines (line) VALUES ('L3'); INSERT INTO missing VALUES (1)",
         false, 0, 2, false, "no such table", "", "SELECT count(*) FROM lines", 2},
        {"INSERT INTO lines (line) VALUES ('L3'); UPDATE lines SET year = 1; INSERT INTO nosuch VALUES (1)",
         false, 0, 2, false, "no such table", "", "SELECT count(*) FROM lines", 2},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); COMMIT; SELECT nosuch FROM lines", false, 1, 3,
         false, "no such column", "INSERT", "SELECT count(*) FROM lines", 3},
        {"INSERT INTO lines (line) VALUES ('L3'); PRAGMA foreign_keys = ON; INSERT INTO missing VALUES (1)",
         false, 1, 3, false, "no such table",
         "INSERT INTO lines (line) VALUES ('L3')\nPRAGMA foreign_keys = ON", "SELECT count(*) FROM lines", 3},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); ROLLBACK", true, 0, 2, false, "", "",
         "SELECT count(*) FROM lines", 2},
        {"SAVEPOINT a; INSERT INTO lines (line) VALUES ('L3'); ROLLBACK TO a; INSERT INTO lines (line) "
         "VALUES ('L4'); RELEASE A",
         true, 1, 3, false, "", "", "SELECT count(*) FROM lines", 3},
        {"INSERT INTO lines (line) VALUES ('L3'); CREATE TABLE scratch (x)", true, 1, 3, false, "", "",
         "SELECT count(*) FROM lines", 3},
        {"UPDATE lines SET year = 7; DELETE FROM lines WHERE line = 'L1'", true, 3, 1, false, "", "",
         "SELECT count(*) FROM lines", 1},
        // Rows their triggers change count: a view written through its trigger, a row an AFTER trigger adds.
        {"INSERT INTO v VALUES (5)", true, 1, 2, false, "", "", "SELECT count(*) FROM t", 1},
        {"CREATE TRIGGER more AFTER INSERT ON t BEGIN INSERT INTO log VALUES (new.a); END; INSERT INTO t "
         "VALUES (1)",
         true, 2, 2, false, "", "", "SELECT count(*) FROM log", 1},
        // A failure says what stays done before it: rows written through a trigger, a drop, a new table.
        {"INSERT INTO v VALUES(5); COMMIT", false, 1, 2, false, "cannot commit", "INSERT INTO v VALUES(5)",
         "SELECT count(*) FROM t", 1},
        {"WITH x(a) AS (SELECT 2) INSERT INTO t SELECT a FROM x RETURNING a; COMMIT", false, 1, 2, false,
         "cannot commit", "WITH x(a) AS (SELECT 2) INSERT INTO t", "SELECT count(*) FROM t", 1},
        {"DROP TABLE log; COMMIT", false, 0, 2, false, "cannot commit", "DROP TABLE log",
         "SELECT count(*) FROM sqlite_master WHERE name = 'log'", 0},
        {"CREATE TABLE copy AS SELECT * FROM lines; DROP TABLE u; VACUUM; SELECT 1/0x", false, 0, 2, false,
         "0x", "CREATE TABLE copy AS SELECT * FROM lines\nDROP TABLE u\nVACUUM",
         "SELECT 10 * (SELECT count(*) FROM copy) + (SELECT count(*) FROM sqlite_master WHERE name = 'u')",
         20},
        // The engine ends the text's transaction on a conflict: nothing stays.
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); INSERT OR ROLLBACK INTO lines (rowid, line) SELECT "
         "min(rowid), 'dup' FROM lines",
         false, 0, 2, false, "UNIQUE", "", "SELECT count(*) FROM lines", 2},
        // The text's own transaction stays open, also behind rows shown; a failure takes back only the
        // statements after its BEGIN, and the transaction then holds nothing.
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3')", true, 1, 3, true, "", "",
         "SELECT count(*) FROM lines", 2},
        {"BEGIN; DELETE FROM lines; SELECT count(*) FROM lines", true, 2, 0, true, "", "",
         "SELECT count(*) FROM lines", 2},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); INSERT INTO missing VALUES (1)", false, 0, 2, true,
         "no such table", "", "SELECT count(*) FROM lines", 2},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); SELECT 1/0x", false, 0, 2, true,
         "it holds no changes now", "", "SELECT count(*) FROM lines", 2},
        // Refused whole: a function that takes a pointer, a NUL, settings the program's connection and file
        // keep after the browser.
        {"SELECT fts3_tokenizer('simple', x'4141414141414141')", false, 0, 2, false,
         "fts3_tokenizer cannot run here", "", "SELECT count(*) FROM lines", 2},
        {"INSERT INTO lines (line) VALUES ('L3');\x01INSERT INTO lines (line) VALUES ('L4')", false, 0, 2,
         false, "NUL character (character 40)", "", "SELECT count(*) FROM lines", 2},
        {"PRAGMA query_only = 1", false, 0, 2, false, "PRAGMA query_only cannot be set here", "",
         "SELECT count(*) FROM lines", 2},
        {"PRAGMA schema_version = 1", false, 0, 2, false, "PRAGMA schema_version cannot be set here", "",
         "SELECT count(*) FROM lines", 2},
        {"INSERT INTO lines (line) VALUES ('L3'); PRAGMA journal_mode=WAL; SELECT 1/0x;", false, 0, 2, false,
         "PRAGMA journal_mode cannot be set here", "", "SELECT count(*) FROM lines", 2},
        // The process-wide heap limits, and the key and what it is derived with.
        {"PRAGMA hard_heap_limit = 300000", false, 0, 2, false, "PRAGMA hard_heap_limit cannot be set here",
         "", "SELECT count(*) FROM lines", 2},
        {"PRAGMA kdf_iter = 4000", false, 0, 2, false, "PRAGMA kdf_iter cannot be set here", "",
         "SELECT count(*) FROM lines", 2},
        {"PRAGMA rekey_cipher = 'aes-128-cbc'", false, 0, 2, false, "PRAGMA rekey_cipher cannot be set here",
         "", "SELECT count(*) FROM lines", 2},
        // Settings stay after a failure, and are said to; the failing statement is shown whole.
        {"PRAGMA case_sensitive_like = ON; PRAGMA cache_size = 77; SELECT 1/0x", false, 0, 2, false,
         "SELECT 1/0x\nunrecognized token", "PRAGMA case_sensitive_like = ON\nPRAGMA cache_size = 77",
         "SELECT count(*) FROM lines", 2},
        // The tables and names the program's opening checks or uses cannot be changed or taken.
        {"ALTER TABLE lines ADD COLUMN note TEXT", false, 0, 2, false,
         "The table lines cannot be changed here: the program relies on it.", "",
         "SELECT count(*) FROM lines", 2},
        {"CREATE VIEW receiverlist AS SELECT 1 AS receiver", false, 0, 2, false,
         "The name receiverlist cannot be changed here", "",
         "SELECT count(*) FROM sqlite_master WHERE name = 'receiverlist'", 0},
        {"CREATE TABLE receiverlist (receiver TEXT)", false, 0, 2, false,
         "The name receiverlist cannot be changed here", "",
         "SELECT count(*) FROM sqlite_master WHERE name = 'receiverlist'", 0},
        {"CREATE TABLE other (x); ALTER TABLE other RENAME TO receiverlist", false, 0, 2, false,
         "The name receiverlist cannot be changed here", "",
         "SELECT count(*) FROM sqlite_master WHERE name IN ('other', 'receiverlist')", 0},
    };
    const bool returning = library() != QLatin1String(kCipher);
    for (const auto& c : cases) {
        const QString sql = s(c.sql).replace(QChar(1), QChar(0));
        const BrowseResult result = BrowseSql(main(), true, kMain).Run(sql);
        // The encrypting library's engine knows no RETURNING: the text fails where it is prepared, before
        // anything ran.
        const bool prepared = returning || !QByteArray(c.sql).contains("RETURNING");
        const long long changed = prepared ? c.changed : 0;
        const QString says = prepared ? s(c.says) : s("syntax error");
        const QString stays = prepared ? s(c.stays) : QString();
        EXPECT_EQ(result.ok, c.ok) << c.sql << ": " << result.error.toStdString();
        EXPECT_EQ(result.changed, changed) << c.sql;
        EXPECT_EQ(result.transactionOpen, c.open) << c.sql;
        EXPECT_EQ(inTransaction(), c.open) << c.sql;
        EXPECT_EQ(count("SELECT count(*) FROM lines"), c.lines) << c.sql;
        EXPECT_TRUE(result.error.contains(says)) << c.sql << ": " << result.error.toStdString();
        if (!c.ok) {
            EXPECT_EQ(result.error.contains(BrowseSql::KeptMessage(changed)), changed > 0) << c.sql;
            EXPECT_EQ(result.error.contains(BrowseSql::StaysDoneMessage({stays})), !stays.isEmpty())
                << c.sql << ": " << result.error.toStdString();
            EXPECT_EQ(result.error.contains(BrowseSql::OpenTransactionMessage(result.pending)), c.open)
                << c.sql;
        }
        if (c.open) {
            EXPECT_TRUE(result.pending.known) << c.sql;
        }
        EXPECT_EQ(committed(c.other), prepared ? c.otherCount : 0) << c.sql;
        // Nothing of a failed unit stays, the trigger neither.
        if (!c.ok && c.changed == 0) {
            EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name IN ('stamp', 'scratch')"), 0)
                << c.sql;
        }
        if (c.open) exec(main(), "ROLLBACK");
        // The program's opening of the file still succeeds.
        CSqliteDB opening(library());
        CSqliteDBRecordSet listing;
        const platform::Status opened =
            db::OpenMainDatabase(opening, listing, m_app->m_seismicDatabase, mainKey(), m_dir.path());
        EXPECT_TRUE(opened.ok()) << c.sql << ": " << opened.message().toStdString();
        // The program's own writes work afterwards, on a file whose journal is as it was.
        EXPECT_EQ(text("PRAGMA journal_mode"), s("delete")) << c.sql;
        exec(main(), "DROP TRIGGER IF EXISTS stamp; DROP TABLE IF EXISTS scratch; PRAGMA foreign_keys = OFF; "
                     "PRAGMA case_sensitive_like = OFF; DROP TABLE IF EXISTS other; "
                     "DELETE FROM lines; INSERT INTO lines (line, year) VALUES ('L1', 2001), ('L2', 2002); "
                     "DROP TABLE IF EXISTS copy; DROP VIEW v; DROP TABLE t; DROP TABLE IF EXISTS log; "
                     "DROP TABLE IF EXISTS u");
        exec(main(), schema);
    }
    // Nor does the program's own connection take a tokenizer from a pointer, which a trigger stored here
    // could hand it.
    Statement pointer(main(), s("SELECT fts3_tokenizer('simple', x'4141414141414141')"));
    EXPECT_NE(pointer.ok() ? pointer.step() : db::SQLITE_ERROR, db::SQLITE_ROW);
}

TEST_P(BrowseTest, TheWindowSaysWhatStaysDoneAndAsksAboutAnOpenTransactionBeforeItLetsTheFileGo) {
    m_app->m_isRoot = 1;
    spsFile("2DSPS_00001_01000.db", {});
    const QString mainName = QFileInfo(m_app->m_seismicDatabase).fileName();
    maintenance::BrowseDone holds;
    holds.rows = 1;
    holds.statements = QStringList{s("DELETE FROM lines WHERE line = 'L3'")};
    const QString open = BrowseSql::OpenTransactionMessage(holds);
    // Each answer is done and said: Yes commits, No rolls back. The question comes when the window closes,
    // or when another file would take the connection.
    for (const int answer : {platform::IDYES, platform::IDNO}) {
        CBrowse browse(*m_app);
        browse.show();
        ASSERT_EQ(browse.fileList().count(), 2);
        browse.fileList().setCurrentItem(browse.fileList().findItems(mainName, Qt::MatchExactly).value(0));
        auto* query = browse.findChild<QPushButton*>(s("33351"));
        ASSERT_NE(query, nullptr);
        browse.queryEdit().setText(
            s("INSERT INTO lines (line) VALUES ('L3'); /**/ COMMIT; INSERT INTO missing VALUES (1)"));
        m_ui.expectMessage(s("cannot commit - no transaction is active\n") +
                           BrowseSql::StaysDoneMessage({s("INSERT INTO lines (line) VALUES ('L3')")}) +
                           s("\n") + BrowseSql::KeptMessage(1));
        query->click();
        EXPECT_EQ(committed("SELECT count(*) FROM lines"), 3);
        // A setting given inside the transaction stays, and is no change the transaction holds.
        browse.queryEdit().setText(
            s("BEGIN; PRAGMA ignore_check_constraints = ON; DELETE FROM lines WHERE line = 'L3'"));
        query->click();
        EXPECT_EQ(browse.status(),
                  s("1 row changed. Done and stays: PRAGMA ignore_check_constraints = ON. ") + open);
        // A text that shows rows still says that the transaction is open, and what it holds.
        browse.queryEdit().setText(s("SELECT count(*) FROM lines"));
        query->click();
        EXPECT_EQ(browse.list().GetCellText(0, 0), s("2"));
        EXPECT_EQ(browse.status(), s("1 record. ") + open);
        EXPECT_EQ(committed("SELECT count(*) FROM lines"), 3) << "nothing committed yet";
        m_ui.expectMessage(s("A transaction begun in the browser is still open on %1.\nNot committed yet:\n"
                             "DELETE FROM lines WHERE line = 'L3'\n1 row changed")
                               .arg(mainName),
                           answer);
        m_ui.expectMessage(answer == platform::IDYES ? BrowseSql::CommittedMessage()
                                                     : BrowseSql::RolledBackMessage());
        if (answer == platform::IDYES) {
            QTest::keyClick(&browse, Qt::Key_Escape);
            EXPECT_FALSE(browse.isVisible());
        } else {
            browse.fileList().setCurrentItem(
                browse.fileList().findItems(s("2DSPS_00001_01000.db"), Qt::MatchExactly).value(0));
            EXPECT_EQ(browse.tableList().findItems(s("receivers"), Qt::MatchExactly).size(), 1);
        }
        EXPECT_FALSE(inTransaction());
        EXPECT_EQ(committed("SELECT count(*) FROM lines"), answer == platform::IDYES ? 2 : 3);
        m_ui.verify();
        exec(main(), "DELETE FROM lines WHERE line = 'L3'");
    }
}

TEST_P(BrowseTest, EndingTheProgramAsksAboutATransactionTheWindowLeftOpen) {
    m_app->m_isRoot = 1;
    app::ExitKeyFilter filter;
    qApp->installEventFilter(&filter);
    const auto removed = qScopeGuard([&filter] { qApp->removeEventFilter(&filter); });
    CBrowse browse(*m_app);
    browse.show();
    browse.fileList().setCurrentRow(0);
    browse.queryEdit().setText(s("BEGIN; INSERT INTO lines (line) VALUES ('L3')"));
    browse.findChild<QPushButton*>(s("33351"))->click();
    ASSERT_TRUE(inTransaction());
    m_ui.expectMessage(s("Commit it?"), platform::IDYES);
    m_ui.expectMessage(BrowseSql::CommittedMessage());
    QTest::keyClick(&browse.queryEdit(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{app::ExitKeyFilter::kExitCode});
    EXPECT_EQ(committed("SELECT count(*) FROM lines"), 3);
    m_ui.verify();
}

TEST_P(BrowseTest, APastedTextLongerThanALineEditsLimitRunsWhole) {
    m_app->m_isRoot = 1;
    CBrowse browse(*m_app);
    browse.show();
    browse.fileList().setCurrentRow(0);
    // The last statement lies past 32,767 characters, after a line comment.
    const QString text = s("INSERT INTO lines (line) VALUES ('L3'); -- the first\n") +
                         QString(40000, QLatin1Char(' ')) + s("INSERT INTO lines (line) VALUES ('L4')");
    QGuiApplication::clipboard()->setText(text);
    browse.queryEdit().clear();
    QTest::keyClick(&browse.queryEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(browse.queryEdit().text(), text);
    browse.findChild<QPushButton*>(s("33351"))->click();
    EXPECT_EQ(browse.status(), s("2 rows changed"));
    EXPECT_EQ(committed("SELECT count(*) FROM lines WHERE line IN ('L3', 'L4')"), 2);
}

TEST_P(BrowseTest, ATextWhoseFirstStatementCallsAnyFunctionIsStillUndoneWholeInTheWindow) {
    m_app->m_isRoot = 1;
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    auto* query = browse.findChild<QPushButton*>(s("33351"));
    ASSERT_NE(query, nullptr);
    const struct {
        const char* sql;
        const char* says;
    } cases[] = {
        {"UPDATE lines SET line = printf('%s-x', line); INSERT INTO nosuch VALUES (1)", "no such table"},
        {"INSERT INTO lines (line, year) VALUES (printf('L%d', 3), abs(-3)); UPDATE lines SET year = 9; "
         "SELECT nosuch FROM lines",
         "no such column"},
        {"UPDATE lines SET year = coalesce(nullif(year, 2001), 7) + random() * 0; DELETE FROM lines; "
         "INSERT INTO lines (nosuch) VALUES (1)",
         "no column named nosuch"},
    };
    for (const auto& c : cases) {
        browse.queryEdit().setText(s(c.sql));
        m_ui.expectMessage(s(c.says));
        query->click();
        EXPECT_EQ(count("SELECT count(*) FROM lines"), 2) << c.sql;
        EXPECT_EQ(count("SELECT count(*) FROM lines WHERE line IN ('L1', 'L2') AND year IN (2001, 2002)"), 2)
            << c.sql;
    }
    // The same function in a text that succeeds keeps its change.
    browse.queryEdit().setText(s("UPDATE lines SET line = printf('%s-x', line) WHERE year = 2002"));
    query->click();
    EXPECT_EQ(browse.status(), s("1 row changed"));
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE line = 'L2-x'"), 1);
}

TEST_P(BrowseTest, SettingsThatCannotChangeInsideATransactionRunAsTyped) {
    m_app->m_isRoot = 1;
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    auto* query = browse.findChild<QPushButton*>(s("33351"));
    ASSERT_NE(query, nullptr);
    // Each setting takes effect: inside a transaction the engine refuses it or ignores it.
    const struct {
        const char* sql;
        const char* status;
        const char* check;
        const char* value;
    } cases[] = {
        {"UPDATE lines SET year = year; PRAGMA foreign_keys = ON",
         "2 rows changed. Done and stays: PRAGMA foreign_keys = ON", "PRAGMA foreign_keys", "1"},
        {"pragma main.synchronous=OFF", "0 rows changed. Done and stays: pragma main.synchronous=OFF",
         "PRAGMA synchronous", "0"},
        {"/* full */ PRAGMA synchronous = FULL; SELECT count(*) FROM lines",
         "1 record. Done and stays: /* full */ PRAGMA synchronous = FULL", "PRAGMA synchronous", "2"},
        {"CREATE TEMP TABLE scratch (x); PRAGMA temp_store = MEMORY",
         "0 rows changed. Done and stays: PRAGMA temp_store = MEMORY", "PRAGMA temp_store", "2"},
    };
    for (const auto& c : cases) {
        browse.queryEdit().setText(s(c.sql));
        query->click();
        EXPECT_EQ(browse.status(), s(c.status)) << c.sql;
        EXPECT_EQ(text(c.check), s(c.value)) << c.sql;
    }
    m_ui.verify();
}

TEST_P(BrowseTest, NoStatementReadsAPasswordWhateverItsForm) {
    exec(main(), "CREATE VIEW passwords AS SELECT username, password FROM users");
    for (const char* sql :
         {"SELECT password FROM users", "SELECT substr(password, 1, 3) FROM users",
          "SELECT p FROM (SELECT password AS p FROM users)",
          "WITH x AS (SELECT password AS p FROM users) SELECT p FROM x", "SELECT password FROM passwords",
          "SELECT u.password FROM users u JOIN users v"}) {
        const BrowseResult result = run(sql, true);
        EXPECT_FALSE(result.ok) << sql;
        EXPECT_TRUE(result.error.endsWith(BrowseSql::PasswordMessage())) << sql;
        EXPECT_FALSE(result.error.contains(s("secret")));
        EXPECT_FALSE(result.hasRows);
    }
    EXPECT_FALSE(run("SELECT username FROM users WHERE password LIKE 's%'", false).ok);
    EXPECT_FALSE(run("SELECT * FROM users", false).ok);
    const BrowseResult names = run("SELECT username, fullname FROM users", false);
    EXPECT_TRUE(names.ok);
    EXPECT_EQ(cell(names), s("u1"));
}

TEST_P(BrowseTest, AttachmentsKeyPragmasAndChangesWithoutTheRootRightAreRefused) {
    const QString other = m_dir.file(s("other.db"));
    const QString copy = m_dir.file(s("copy.db"));
    for (const QString& sql :
         {QStringLiteral("ATTACH DATABASE '%1' AS o").arg(other), s("PRAGMA rekey = 'x'"),
          s("PRAGMA key = 'x'"), s("PRAGMA writable_schema = 1"),
          QStringLiteral("VACUUM INTO '%1'").arg(copy), QStringLiteral("vacuum main\n into '%1'").arg(copy),
          QStringLiteral("/**/ VACUUM INTO '%1'").arg(copy),
          QStringLiteral("-- x\nVACUUM INTO '%1'").arg(copy),
          // Outside the unit as well.
          QStringLiteral("BEGIN; ROLLBACK; /**/ VACUUM INTO '%1'").arg(copy), s("DETACH DATABASE temp")}) {
        const BrowseResult result = BrowseSql(main(), true, kMain).Run(sql);
        EXPECT_FALSE(result.ok) << sql.toStdString();
    }
    EXPECT_FALSE(QFile::exists(m_dir.file(s("other.db"))));
    EXPECT_FALSE(QFile::exists(m_dir.file(s("copy.db"))));
    const BrowseResult refused = run("DELETE FROM lines", false);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.endsWith(BrowseSql::RootMessage()));
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
    EXPECT_TRUE(run("PRAGMA table_info(lines)", false).hasRows);
    // The main database still opens as before, with its key where it has one.
    EXPECT_EQ(m_app->OpenMainDatabase(m_app->m_seismicDatabase, m_app->m_dbPass), 1);
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
    EXPECT_EQ(readsWithoutKey(m_app->m_seismicDatabase), mainKey().isEmpty());
}

TEST_P(BrowseTest, WithoutTheRootRightOnlyPlainFunctionsRunAndOnlyTheFileIsRead) {
    const struct {
        const char* sql;
        const char* function; // "" when the refusal is not a function's
    } refused[] = {
        {"SELECT randomblob(8)", "randomblob"},
        {"SELECT line FROM lines WHERE zeroblob(4) IS NOT NULL", "zeroblob"},
        {"SELECT load_extension('/nonexistent/nothing.so')", "load_extension"},
        {"SELECT sqlite_compileoption_get(0)", "sqlite_compileoption_get"},
        {"SELECT name FROM sqlite_temp_master", ""},
        {"BEGIN", ""},
    };
    for (const auto& c : refused) {
        const BrowseResult result = run(c.sql, false);
        EXPECT_FALSE(result.ok) << c.sql;
        EXPECT_FALSE(result.hasRows) << c.sql;
        const QString says =
            *c.function ? BrowseSql::FunctionMessage(s(c.function)) : BrowseSql::ReadingMessage();
        EXPECT_TRUE(result.error.endsWith(says)) << c.sql << ": " << result.error.toStdString();
        // With the root right the same text runs.
        if (*c.function && std::strcmp(c.function, "load_extension") != 0) {
            EXPECT_TRUE(run(c.sql, true).ok) << c.sql;
        }
    }
    for (const char* sql :
         {"SELECT upper(line), length(line), count(*) FROM lines GROUP BY line",
          "SELECT line FROM lines WHERE line LIKE 'L%' ORDER BY year DESC", "PRAGMA table_info(lines)"}) {
        const BrowseResult result = run(sql, false);
        EXPECT_TRUE(result.ok) << sql << ": " << result.error.toStdString();
        EXPECT_TRUE(result.hasRows) << sql;
    }
}

TEST_P(BrowseTest, WithoutTheRootRightAFunctionCannotRunStatementsOfItsOwn) {
    if (library() != QLatin1String(kCipher)) GTEST_SKIP() << "sqlcipher_export needs the encrypting library";
    // The export copies every table of the file, passwords too, into the temporary database.
    const char* exportToTemp = "SELECT sqlcipher_export('temp')";
    const long long tempTables = count("SELECT count(*) FROM sqlite_temp_master");
    const BrowseResult refused = run(exportToTemp, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.endsWith(BrowseSql::FunctionMessage(s("sqlcipher_export"))))
        << refused.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_temp_master"), tempTables) << "nothing was exported";
    // With the root right the export runs, once, inside the browser's unit: the library ends an export into
    // the temporary database with an error of its own after the copy, and the unit takes the copy back.
    const BrowseResult allowed = run(exportToTemp, true);
    EXPECT_FALSE(allowed.ok);
    EXPECT_FALSE(allowed.error.contains(BrowseSql::FunctionMessage(s("sqlcipher_export"))));
    EXPECT_FALSE(allowed.error.contains(s("already exists"))) << allowed.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_temp_master"), tempTables) << "the copy was undone";
}

TEST_P(BrowseTest, ExportListsTheSelectedRowsOfTheShownTable) {
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    browse.tableList().setCurrentItem(browse.tableList().findItems(s("lines"), Qt::MatchExactly).first());
    ASSERT_EQ(browse.list().GetItemCount(), 2);
    // Nothing selected: said, and nothing written.
    m_ui.expectMessage(s("No rows are selected!"));
    browse.OnExport();
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    browse.list().SetItemSelected(1, true);
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        EXPECT_EQ(d.windowTitle(), s("List 1 selected lines"));
        // Only rowid and the line's name.
        for (int r = 0; r < d.m_columnList->GetItemCount(); ++r)
            d.m_columnList->SetCheck(r, r <= 2);
        d.OnOK();
        return d.result();
    });
    browse.OnExport();
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    const QString path = m_ui.startedPrograms().front().second.value(0);
    EXPECT_TRUE(QRegularExpression(s("/List of projects_[0-9]+\\.txt$")).match(path).hasMatch())
        << path.toStdString();
    const QString text = readReport(path);
    EXPECT_TRUE(text.contains(s("lines table"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("L2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(s("L1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(s("year"))) << text.toStdString();
    // Select all takes every row, Unselect all none.
    browse.OnSelectAll();
    EXPECT_EQ(browse.list().GetSelectedCount(), 2);
    browse.OnUnselectAll();
    EXPECT_EQ(browse.list().GetSelectedCount(), 0);
}

TEST_P(BrowseTest, BigResultsAreHeldInPagesWithTheirTrueCount) {
    exec(main(), "CREATE TABLE big (x INT)");
    exec(main(),
         "INSERT INTO big WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) "
         "SELECT x FROM c");
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    browse.queryEdit().setText(s("SELECT x FROM big"));
    browse.OnQuery();
    EXPECT_EQ(browse.list().GetItemCount(), BrowseSql::kPageRows);
    EXPECT_EQ(browse.records(), 2000000);
    EXPECT_EQ(browse.status(), s("2000000 records"));
    browse.OnScrolledToBottom();
    EXPECT_EQ(browse.firstRow(), BrowseSql::kPageRows);
    EXPECT_EQ(browse.list().GetCellText(0, 0), s("1000001"));
    EXPECT_EQ(browse.list().GetItemCount(), BrowseSql::kPageRows);
    EXPECT_EQ(browse.status(), s("2000000 records"));
}

TEST_P(BrowseTest, TheSpsConnectionTheWindowUsedIsOpenedAgainSoNothingOfItsTextReachesTheProgram) {
    m_app->m_isRoot = 1;
    for (const bool separated : {true, false}) {
        const char* name = separated ? "2DSPS_00001_01000.db" : "sps2D.db";
        const QString path = m_dir.file(s(name));
        spsFile(name, {});
        m_app->m_separated = separated ? 1 : 0;
        // The program holds the file as its SPS database: the block of line 1, or the united file.
        if (separated) {
            ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(s("1")).ok());
        } else {
            ASSERT_EQ(m_app->OpenSps2DDatabase(path, db::SpsOpening::Create), 1);
        }
        {
            CBrowse browse(*m_app);
            browse.show();
            browse.fileList().setCurrentItem(browse.fileList().findItems(s(name), Qt::MatchExactly).value(0));
            browse.queryEdit().setText(
                s("PRAGMA synchronous=OFF; CREATE TEMP TABLE receivers AS SELECT * FROM "
                  "main.receivers WHERE 0"));
            browse.findChild<QPushButton*>(s("33351"))->click();
            EXPECT_EQ(browse.status(), s("0 rows changed. Done and stays: PRAGMA synchronous=OFF")) << name;
            QTest::keyClick(&browse, Qt::Key_Escape);
            EXPECT_FALSE(browse.isVisible());
        }
        // The program's later work on its SPS connection: a switch to the same block keeps the connection.
        if (separated) {
            ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(s("1")).ok());
        }
        CSqliteDB& sps = *m_app->m_sps2DDb;
        ASSERT_TRUE(sps.IsOpen()) << name;
        EXPECT_EQ(sps.m_fileName, path);
        Statement synchronous(sps, s("PRAGMA synchronous"));
        ASSERT_EQ(synchronous.step(), db::SQLITE_ROW);
        EXPECT_NE(synchronous.columnInt64(0), 0) << name;
        Statement temporary(sps, s("SELECT count(*) FROM sqlite_temp_master"));
        ASSERT_EQ(temporary.step(), db::SQLITE_ROW);
        EXPECT_EQ(temporary.columnInt64(0), 0) << name;
        exec(sps, "INSERT INTO receivers (aproject_id, id, line_name, point_number) VALUES (1, 1, 100, 200)");
        CSqliteDB file(library());
        ASSERT_EQ(file.Open(path, QString()), 0);
        Statement rows(file, s("SELECT count(*) FROM receivers"));
        ASSERT_EQ(rows.step(), db::SQLITE_ROW);
        EXPECT_EQ(rows.columnInt64(0), 1) << name << ": the program's insert reached the file";
    }
    m_ui.verify();
}

TEST_P(BrowseTest, AWritingStatementsRowsBeyondItsFirstPageAreNotFetchedByRunningItAgain) {
    if (library() == QLatin1String(kCipher))
        GTEST_SKIP() << "RETURNING needs the engine of the plain library";
    m_app->m_isRoot = 1;
    exec(main(), "CREATE TABLE big (x INT)");
    exec(main(),
         "INSERT INTO big WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000001) "
         "SELECT 0 FROM c");
    CBrowse browse(*m_app);
    browse.show();
    browse.fileList().setCurrentRow(0);
    browse.queryEdit().setText(s("UPDATE big SET x = x + 1 RETURNING x"));
    browse.findChild<QPushButton*>(s("33351"))->click();
    EXPECT_EQ(browse.list().GetItemCount(), BrowseSql::kPageRows);
    EXPECT_EQ(browse.status(), s("1000001 records returned; only the first 1000000 are shown"));
    // To the end, as the person drags the scroll bar to the bottom.
    QScrollBar* bar = browse.list().verticalScrollBar();
    bar->setValue(bar->maximum());
    browse.OnScrolledToBottom();
    EXPECT_EQ(browse.firstRow(), 0);
    EXPECT_EQ(count("SELECT sum(x) FROM big"), 1000001) << "the UPDATE ran once";
    EXPECT_EQ(browse.status(), s("1000001 records returned; only the first 1000000 are shown"));
}

TEST_P(BrowseTest, AYesAtTheCloseWaitsForAnotherProgramsShortReadAndCommits) {
    m_app->m_isRoot = 1;
    CBrowse browse(*m_app);
    browse.show();
    browse.fileList().setCurrentRow(0);
    browse.queryEdit().setText(s("BEGIN; DELETE FROM lines WHERE line = 'L1'"));
    browse.findChild<QPushButton*>(s("33351"))->click();
    ASSERT_TRUE(inTransaction());
    // Another program reads the file for a second.
    std::promise<void> reading;
    std::thread reader([this, &reading] {
        CSqliteDB other(library());
        const bool open = other.Open(m_app->m_seismicDatabase, mainKey()) == 0 &&
                          other.Execute(s("BEGIN")) == 0 &&
                          other.Execute(s("SELECT count(*) FROM lines")) == 0;
        reading.set_value();
        if (!open) return;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.Execute(s("COMMIT"));
    });
    reading.get_future().wait();
    m_ui.expectMessage(s("Commit it?"), platform::IDYES);
    m_ui.expectMessage(BrowseSql::CommittedMessage());
    QTest::keyClick(&browse, Qt::Key_Escape);
    reader.join();
    EXPECT_FALSE(browse.isVisible());
    EXPECT_EQ(committed("SELECT count(*) FROM lines"), 1);
    m_ui.verify();
}

TEST_P(BrowseTest, TheStatusLineSaysTheTransactionTheEngineHolds) {
    m_app->m_isRoot = 1;
    exec(main(), "CREATE TABLE scratch (a, b TEXT)");
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    auto* query = browse.findChild<QPushButton*>(s("33351"));
    browse.queryEdit().setText(s("BEGIN; DELETE FROM lines WHERE line = 'L1'"));
    query->click();
    maintenance::BrowseDone holds;
    holds.rows = 1;
    holds.statements = QStringList{s("DELETE FROM lines WHERE line = 'L1'")};
    // A table whose columns cannot be read.
    m_ui.expectMessage(s("Column 0 of scratch cannot be read"));
    browse.tableList().setCurrentItem(browse.tableList().findItems(s("scratch"), Qt::MatchExactly).value(0));
    EXPECT_EQ(browse.status(), BrowseSql::OpenTransactionMessage(holds));
    // A conflict's ROLLBACK in a later text ends the transaction: what it held is said to be undone.
    browse.queryEdit().setText(
        s("INSERT OR ROLLBACK INTO lines (rowid, line) SELECT min(rowid), 'dup' FROM lines"));
    m_ui.expectMessage(BrowseSql::EngineRolledBackMessage(holds));
    query->click();
    EXPECT_EQ(browse.status(), QString());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
    m_ui.verify();
}

TEST_P(BrowseTest, AVeryLongFailingStatementIsShownShortenedAroundWhereItFails) {
    QString values;
    for (int k = 0; k < 20000; ++k)
        values += s("('L%1'),\n").arg(k);
    const BrowseResult result =
        run(("INSERT INTO lines (line) VALUES " + values + "(0x)").toUtf8().constData());
    EXPECT_FALSE(result.ok);
    EXPECT_LT(result.error.size(), 3000) << result.error.size();
    EXPECT_LT(result.error.count(QLatin1Char('\n')), 30);
    EXPECT_TRUE(result.error.startsWith(s("INSERT INTO lines (line) VALUES ('L0')")))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(s("characters left out here"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(s("(0x)"))) << result.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
}

TEST(BrowseColumns, TheCreateStatementGivesNamesAndTypesAndABrokenColumnStopsIt) {
    QStringList names;
    QStringList types;
    int stopped = 0;
    CBrowse::ParseColumns(s("CREATE TABLE t ( 'a' TEXT,\n 'b' INT)"), names, types, stopped);
    EXPECT_EQ(names, (QStringList{"rowid", "a", "b"}));
    EXPECT_EQ(types, (QStringList{"INT", "TEXT", "INT"}));
    EXPECT_EQ(stopped, -1);
    CBrowse::ParseColumns(s("CREATE TABLE t (a TEXT, b)"), names, types, stopped);
    EXPECT_EQ(names, (QStringList{"rowid", "a"}));
    EXPECT_EQ(stopped, 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BrowseTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
