// The raw browser: tables with their column kinds, free SQL run once and as one unit, the root right for
// changes, passwords that never show, refused attachments and key pragmas, and results held in pages; on
// both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "controls/ColumnsList.h"
#include "controls/ListCtrlEx.h"
#include "maintenance/Browse.h"
#include "maintenance/BrowseSql.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstring>

using maintenance::BrowseResult;
using maintenance::BrowseSql;
using maintenance::CBrowse;
using namespace maintenancetest;

namespace {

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
    BrowseResult run(const char* sql, bool root = true) { return BrowseSql(main(), root).Run(s(sql)); }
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
    const struct {
        const char* sql;
        bool ok;
        long long changed; // what the result says stays changed
        long long lines;   // rows of lines afterwards, on the connection
        bool open;         // a transaction is still open
        const char* says;  // part of the error
    } cases[] = {
        // A comment before the text's own transaction words: the unit is kept before they run.
        {"INSERT INTO lines (line) VALUES ('L3'); /**/ COMMIT; INSERT INTO missing VALUES (1)", false, 1, 3,
         false, "cannot commit"},
        {"INSERT INTO lines (line) VALUES ('L3');\n-- x\nRELEASE browse; INSERT INTO missing VALUES (1)",
         false, 1, 3, false, "no such savepoint"},
        // The words inside a string or a trigger's body are no transaction statements: the unit holds.
        {"INSERT INTO lines (line) VALUES (';begin'); INSERT INTO missing VALUES (1)", false, 0, 2, false,
         "no such table"},
        {"CREATE TRIGGER stamp AFTER INSERT ON lines BEGIN UPDATE lines SET year = 1999 WHERE rowid = "
         "new.rowid; END; INSERT INTO lines (line) VALUES ('L3'); INSERT INTO missing VALUES (1)",
         false, 0, 2, false, "no such table"},
        {"INSERT INTO lines (line) VALUES ('L3'); UPDATE lines SET year = 1; INSERT INTO nosuch VALUES (1)",
         false, 0, 2, false, "no such table"},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); COMMIT; SELECT nosuch FROM lines", false, 1, 3,
         false, "no such column"},
        {"INSERT INTO lines (line) VALUES ('L3'); PRAGMA foreign_keys = ON; INSERT INTO missing VALUES (1)",
         false, 1, 3, false, "no such table"},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); ROLLBACK", true, 0, 2, false, ""},
        {"SAVEPOINT a; INSERT INTO lines (line) VALUES ('L3'); ROLLBACK TO a; INSERT INTO lines (line) "
         "VALUES ('L4'); RELEASE A",
         true, 1, 3, false, ""},
        // A statement that is no INSERT, UPDATE or DELETE adds nothing to the count.
        {"INSERT INTO lines (line) VALUES ('L3'); CREATE TABLE scratch (x)", true, 1, 3, false, ""},
        {"UPDATE lines SET year = 7; DELETE FROM lines WHERE line = 'L1'", true, 3, 1, false, ""},
        // The engine ends the text's transaction on a conflict: nothing stays.
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); INSERT OR ROLLBACK INTO lines (rowid, line) SELECT "
         "min(rowid), 'dup' FROM lines",
         false, 0, 2, false, "UNIQUE"},
        // The text's own transaction stays open; a failure takes back only the statements after its BEGIN.
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3')", true, 1, 3, true, ""},
        {"BEGIN; INSERT INTO lines (line) VALUES ('L3'); INSERT INTO missing VALUES (1)", false, 0, 2, true,
         "no such table"},
    };
    for (const auto& c : cases) {
        const BrowseResult result = run(c.sql);
        EXPECT_EQ(result.ok, c.ok) << c.sql << ": " << result.error.toStdString();
        EXPECT_EQ(result.changed, c.changed) << c.sql;
        EXPECT_EQ(result.transactionOpen, c.open) << c.sql;
        EXPECT_EQ(inTransaction(), c.open) << c.sql;
        EXPECT_EQ(count("SELECT count(*) FROM lines"), c.lines) << c.sql;
        EXPECT_TRUE(result.error.contains(s(c.says))) << c.sql << ": " << result.error.toStdString();
        if (!c.ok) {
            EXPECT_EQ(result.error.contains(BrowseSql::KeptMessage(c.changed)), c.changed > 0) << c.sql;
            EXPECT_EQ(result.error.contains(BrowseSql::OpenTransactionMessage()), c.open) << c.sql;
        }
        // Nothing of a failed unit stays, the trigger neither.
        if (!c.ok && c.changed == 0) {
            EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name IN ('stamp', 'scratch')"), 0)
                << c.sql;
        }
        if (c.open) exec(main(), "ROLLBACK");
        exec(main(), "DROP TRIGGER IF EXISTS stamp; DROP TABLE IF EXISTS scratch; PRAGMA foreign_keys = OFF; "
                     "DELETE FROM lines; INSERT INTO lines (line, year) VALUES ('L1', 2001), ('L2', 2002)");
    }
}

TEST_P(BrowseTest, TheWindowSaysWhatStaysChangedAndThatATransactionIsOpen) {
    m_app->m_isRoot = 1;
    CBrowse browse(*m_app);
    browse.fileList().setCurrentRow(0);
    auto* query = browse.findChild<QPushButton*>(s("33351"));
    ASSERT_NE(query, nullptr);
    browse.queryEdit().setText(
        s("INSERT INTO lines (line) VALUES ('L3'); /**/ COMMIT; INSERT INTO missing VALUES (1)"));
    m_ui.expectMessage(s("cannot commit - no transaction is active\n") + BrowseSql::KeptMessage(1));
    query->click();
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 3);
    browse.queryEdit().setText(s("BEGIN; DELETE FROM lines WHERE line = 'L3'"));
    query->click();
    EXPECT_EQ(browse.status(), s("1 rows changed. ") + BrowseSql::OpenTransactionMessage());
    browse.queryEdit().setText(s("COMMIT"));
    query->click();
    EXPECT_EQ(browse.status(), s("0 rows changed"));
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(count("SELECT count(*) FROM lines"), 2);
    m_ui.verify();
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
    EXPECT_EQ(browse.status(), s("1 rows changed"));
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
        {"UPDATE lines SET year = year; PRAGMA foreign_keys = ON", "2 rows changed", "PRAGMA foreign_keys",
         "1"},
        {"pragma main.synchronous=OFF", "0 rows changed", "PRAGMA synchronous", "0"},
        {"PRAGMA journal_mode = WAL", "1 records", "PRAGMA journal_mode", "wal"},
        {"/* back */ PRAGMA journal_mode = DELETE; SELECT count(*) FROM lines", "1 records",
         "PRAGMA journal_mode", "delete"},
        {"CREATE TEMP TABLE scratch (x); PRAGMA temp_store = MEMORY", "0 rows changed", "PRAGMA temp_store",
         "2"},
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
        const BrowseResult result = BrowseSql(main(), true).Run(sql);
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
