/*
 * Checks how values reach SQL without becoming part of it, and what is reported when a statement
 * fails. A Statement is built on a connection, takes its values by bind or bindAll, and then runs
 * by exec or step; on a connection that cannot prepare, the values are written into the text as
 * quoted literals instead. The Transaction guard and the read-only query are tested on the same
 * table x, which the fixture makes anew for each test. Results are read back through a separate
 * query, so a statement's own return value is not the sole evidence.
 */
#include "DbTestSupport.h"

#include "db/Statement.h"
#include "support/LockWait.h"

using namespace dbtest;

namespace {

// Gives each test an open file st.db with an empty table x. The lock wait is declared before the
// connection, so it is in force before the file opens and until after the connection is destroyed.
class Statements : public OnBothLibraries {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    void SetUp() override {
        m_db = open(QStringLiteral("st.db"));
        exec(*m_db, QStringLiteral("CREATE TABLE x (id INT, name TEXT, value REAL)"));
    }
    // Returns the first cell of the first row, enough for the counts and group_concat lists used
    // here.
    QString scalar(const QString& sql) {
        CSqliteDBRecordSet rs;
        EXPECT_EQ(rs.Query(sql, *m_db), 0) << rs.m_errorText.toStdString();
        return rs.GetItem(0);
    }
    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(Statements);

// Texts that would end a literal, start a second statement or pass for a parameter if pasted in
// unquoted. The position in the list serves as the row's id in the tests below.
const QStringList kHostile = {QStringLiteral("O'Brien's 'line'"), QStringLiteral("'; DROP TABLE x; --"),
                              QStringLiteral("\"); DELETE FROM x; --"), QStringLiteral("?"), QString()};

TEST_P(Statements, HostileTextRoundTripsThroughBoundValues) {
    Statement ins(*m_db, QStringLiteral("INSERT INTO x (id, name) VALUES (?, ?)"));
    ASSERT_TRUE(ins.ok());
    for (int i = 0; i < kHostile.size(); ++i) {
        // The same prepared statement is filled again on each turn without a reset in between, so
        // exec must leave it ready for new values.
        ins.bind(1, i).bind(2, kHostile[i]);
        ASSERT_EQ(ins.exec(), 0) << ins.errorText().toStdString();
    }
    Statement sel(*m_db, QStringLiteral("SELECT id FROM x WHERE name = ?"));
    // Stops before the last entry, the null string, which is covered by the row count alone.
    for (int i = 0; i < kHostile.size() - 1; ++i) {
        sel.bind(1, kHostile[i]);
        ASSERT_EQ(sel.step(), db::SQLITE_ROW) << kHostile[i].toStdString();
        EXPECT_EQ(sel.columnInt(0), i);
        // A second step proves that exactly one row matched.
        EXPECT_EQ(sel.step(), db::SQLITE_DONE);
        // SQLite takes new values only after a reset.
        sel.reset();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM x")), QStringLiteral("5"))
        << "table x still stands";
}

TEST_P(Statements, ValuesOfEveryKind) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992.
    ASSERT_EQ(ExecuteBound(*m_db, QStringLiteral("INSERT INTO x VALUES (?, ?, ?)"),
                           {std::int64_t(9007199254740993), nullptr, 2.5}),
              0);
    Statement sel(*m_db, QStringLiteral("SELECT id, name, value, typeof(name) FROM x"));
    ASSERT_EQ(sel.step(), db::SQLITE_ROW);
    EXPECT_EQ(sel.columnInt64(0), 9007199254740993LL) << "64-bit values survive";
    EXPECT_EQ(sel.columnType(1), db::SQLITE_NULL);
    EXPECT_DOUBLE_EQ(sel.columnDouble(2), 2.5);
    // The engine itself names the type, so nullptr arrived as NULL and not as an empty text.
    EXPECT_EQ(sel.columnText(3), QStringLiteral("null"));
}

TEST_P(Statements, FailuresReportTheEngineMessage) {
    // Preparing happens in the constructor, so the missing table shows before any value is bound.
    Statement bad(*m_db, QStringLiteral("INSERT INTO nosuch VALUES (?)"));
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.errorText(), QStringLiteral("no such table: nosuch"));
    EXPECT_NE(bad.exec(), 0);

    exec(*m_db, QStringLiteral("CREATE TABLE u (a INT UNIQUE)"));
    EXPECT_EQ(ExecuteBound(*m_db, QStringLiteral("INSERT INTO u VALUES (?)"), {std::int64_t(1)}), 0);
    EXPECT_NE(ExecuteBound(*m_db, QStringLiteral("INSERT INTO u VALUES (?)"), {std::int64_t(1)}), 0);
    // ExecuteBound has no statement to ask afterwards, so its message is left on the connection.
    EXPECT_TRUE(m_db->m_errorText.contains(QLatin1String("UNIQUE"))) << m_db->m_errorText.toStdString();

    m_db->Close();
    Statement closed(*m_db, QStringLiteral("SELECT 1"));
    EXPECT_FALSE(closed.ok());
    EXPECT_EQ(closed.errorText(), QStringLiteral("Database not connected"));
}

TEST_P(Statements, ARefusedStatementShowsTheValuesThatWereBound) {
    exec(*m_db, QStringLiteral("INSERT INTO x VALUES (1, 'a', 1.0)"));
    // Another connection holds the file: the update is refused after its values were bound.
    auto other = open(QStringLiteral("st.db"));
    // Reserves the write but still lets others read, so the UPDATE below can be prepared and is
    // refused when it runs.
    exec(*other, QStringLiteral("BEGIN IMMEDIATE"));
    Statement update(*m_db, QStringLiteral("UPDATE x SET name=?, value=? WHERE rowid=?"));
    ASSERT_TRUE(update.ok());
    update.bindAll({QStringLiteral("O'Neil"), 2.5, std::int64_t(1)});
    EXPECT_EQ(update.exec(), db::SQLITE_BUSY);
    EXPECT_EQ(update.renderedSql(), QStringLiteral("UPDATE x SET name='O''Neil', value=2.5 WHERE rowid=1"));
    // The file is named (this test's other connection is in this process, so no system lock list shows it).
    EXPECT_EQ(update.errorText(),
              QStringLiteral("Another program is holding %1.\ndatabase is locked").arg(m_db->m_fileName));
    exec(*other, QStringLiteral("ROLLBACK"));
    // Numbered parameters show the value of their number; a statement bound with nothing shows no values.
    Statement numbered(*m_db, QStringLiteral("SELECT ?2, ?1, ?, ?2"));
    numbered.bindAll({std::int64_t(7), QStringLiteral("b"), nullptr});
    EXPECT_EQ(numbered.renderedSql(), QStringLiteral("SELECT 'b', 7, NULL, 'b'"));
    Statement plain(*m_db, QStringLiteral("SELECT count(*) FROM x"));
    EXPECT_EQ(plain.renderedSql(), QStringLiteral("SELECT count(*) FROM x"));
}

TEST_P(Statements, TransactionRollsBackUnlessCommitted) {
    {
        // The constructor begins the transaction, and ok tells whether that worked. Leaving the
        // scope without commit rolls back.
        Transaction tr(*m_db);
        ASSERT_TRUE(tr.ok());
        ASSERT_EQ(ExecuteBound(*m_db, QStringLiteral("INSERT INTO x (id) VALUES (?)"), {std::int64_t(1)}), 0);
        // The second statement fails: the guard must not leave the transaction open.
        EXPECT_NE(m_db->Execute(QStringLiteral("INSERT INTO nosuch VALUES (1)")), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM x")), QStringLiteral("0"));
    {
        // SQLite refuses a BEGIN inside an open transaction, so this also shows that the first
        // guard ended its own.
        Transaction again(*m_db);
        EXPECT_TRUE(again.ok()) << "a following BEGIN works: " << again.errorText().toStdString();
        ASSERT_EQ(ExecuteBound(*m_db, QStringLiteral("INSERT INTO x (id) VALUES (?)"), {std::int64_t(2)}), 0);
        EXPECT_EQ(again.commit(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(id) FROM x")), QStringLiteral("2"));
}

TEST_P(Statements, RollbackKeepsTheMessageOfTheFailure) {
    Transaction tr(*m_db);
    EXPECT_NE(m_db->Execute(QStringLiteral("INSERT INTO nosuch VALUES (1)")), 0);
    // A successful statement empties the error text, so the rollback has to preserve the message,
    // or the caller would lose the cause.
    tr.rollback();
    EXPECT_EQ(m_db->m_errorText, QStringLiteral("no such table: nosuch"));
}

// Allows a single SELECT, with a closing semicolon, a subquery or a trailing comment. Two harmless
// SELECTs are refused as well, because the rule is one statement and not merely no writing.
TEST_P(Statements, ReadOnlyModeRunsOnlyOneSelect) {
    exec(*m_db, QStringLiteral("INSERT INTO x VALUES (1, 'a', 1.0), (2, 'b', 2.0)"));
    struct Case {
        const char* sql;
        bool allowed;
    };
    const Case cases[] = {
        {"SELECT id FROM x WHERE name = 'b'", true},
        {"SELECT upper(name), length(name) FROM x;", true},
        {"SELECT id FROM x WHERE id IN (SELECT id FROM x WHERE value > 1) -- note", true},
        {"UPDATE x SET name = 'z'", false},
        {"SELECT 1; UPDATE x SET name = 'z'", false},
        {"SELECT 1; SELECT 2", false},
        {"DELETE FROM x", false},
        {"PRAGMA table_info(x)", false},
        {"CREATE TABLE y (a)", false},
        {"ATTACH DATABASE 'other.db' AS o", false},
    };
    for (const Case& c : cases) {
        CSqliteDBRecordSet rs;
        const int rc = rs.QueryReadOnly(QString::fromLatin1(c.sql), *m_db);
        EXPECT_EQ(rc == 0, c.allowed) << c.sql << ": " << rs.m_errorText.toStdString();
    }
    // Both names are intact, so none of the refused texts had run in part, such as the UPDATE
    // behind a SELECT.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name) FROM x")), QStringLiteral("a,b"));
    // The same connection must be able to write again, or one read-only query would block all
    // later changes.
    EXPECT_EQ(m_db->Execute(QStringLiteral("UPDATE x SET value = 3")), 0)
        << "the authorizer is removed after";
}

TEST(Quoting, LiteralsAndIdentifiers) {
    struct Case {
        QString in, literal, identifier;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("'abc'"), QStringLiteral("\"abc\"")},
        {QStringLiteral("O'Brien"), QStringLiteral("'O''Brien'"), QStringLiteral("\"O'Brien\"")},
        {QStringLiteral("a\"b"), QStringLiteral("'a\"b'"), QStringLiteral("\"a\"\"b\"")},
        {QString(), QStringLiteral("''"), QStringLiteral("\"\"")},
    };
    for (const Case& c : cases) {
        // Each form doubles its own quote character and leaves the other alone: a"b stays as it is
        // between single quotes but becomes "a""b" as an identifier.
        EXPECT_EQ(db::quoteLiteral(c.in), c.literal);
        EXPECT_EQ(db::quoteIdentifier(c.in), c.identifier);
    }
    EXPECT_EQ(db::literal(nullptr), QStringLiteral("NULL"));
    EXPECT_EQ(db::literal(std::int64_t(-42)), QStringLiteral("-42"));
    // Seventeen significant digits are enough to read the same double back.
    EXPECT_EQ(db::literal(0.1), QStringLiteral("0.10000000000000001"));
}

// A connection that cannot prepare statements, as the networked one: values go into the text as literals.
class TextOnlyConnection : public CSqliteDB {
public:
    using CSqliteDB::CSqliteDB;
    // The base class still opens a real local file, so the texts built from literals are run by a
    // real engine.
    bool CanPrepare() const override { return false; }
};

TEST_P(Statements, ConnectionsWithoutPreparedStatementsGetQuotedLiterals) {
    const QString path = m_db->m_fileName;
    m_db->Close();
    TextOnlyConnection text(library());
    ASSERT_EQ(text.Open(path, QString()), 0);
    Statement ins(text, QStringLiteral("INSERT INTO x (id, name, value) VALUES (?, ?, ?)"));
    // Nothing was prepared here, so ok does not vouch for the SQL; errors in it would appear at
    // exec.
    ASSERT_TRUE(ins.ok());
    for (int i = 0; i < kHostile.size(); ++i) {
        ins.bindAll({std::int64_t(i), kHostile[i], nullptr});
        ASSERT_EQ(ins.exec(), 0) << ins.renderedSql().toStdString() << ": " << ins.errorText().toStdString();
    }
    // The ? between quotes is text and must stay; the bare one is the sole parameter.
    Statement sel(text, QStringLiteral("SELECT id, name FROM x WHERE name = ? OR name = '?' ORDER BY id"));
    sel.bind(1, kHostile[1]);
    EXPECT_EQ(sel.renderedSql(),
              QStringLiteral(
                  "SELECT id, name FROM x WHERE name = '''; DROP TABLE x; --' OR name = '?' ORDER BY id"));
    // A local set never touches such a connection's handle: it answers "not connected".
    CSqliteDBRecordSet rs;
    EXPECT_EQ(rs.Query(sel), CSqliteDBRecordSet::SRS_NOT_CONNECTED);
    EXPECT_EQ(rs.m_errorText, QStringLiteral("Database not connected"));
    text.Close();
    // Rows 1 and 3 match: the bound hostile text and the plain question mark, in order of id.
    auto local = open(QStringLiteral("st.db"));
    Statement again(*local, sel.sql());
    again.bind(1, kHostile[1]);
    ASSERT_EQ(rs.Query(again), 0) << rs.m_errorText.toStdString();
    ASSERT_EQ(rs.GetRowCount(), 2);
    EXPECT_EQ(rs.cell(0, 1), kHostile[1]);
    EXPECT_EQ(rs.cell(1, 1), QStringLiteral("?"));

    // Read-only texts are checked on the built-in layout before they could be sent anywhere.
    ASSERT_EQ(text.Open(path, QString()), 0);
    CSqliteDBRecordSet ro;
    EXPECT_EQ(ro.QueryReadOnly(QStringLiteral("SELECT 1; DELETE FROM lines"), text),
              CSqliteDBRecordSet::SRS_PREPARE_FAILED);
    EXPECT_EQ(ro.QueryReadOnly(QStringLiteral("DELETE FROM lines"), text),
              CSqliteDBRecordSet::SRS_PREPARE_FAILED);
    // The apostrophe in the comment is a trap: a scan that took it for an opening quote would
    // treat everything up to the last quote as a string and overlook the DELETE.
    EXPECT_EQ(ro.QueryReadOnly(QStringLiteral("SELECT 1 -- it's\n; DELETE FROM lines; --'"), text),
              CSqliteDBRecordSet::SRS_PREPARE_FAILED);
    // The semicolon inside the literal separates nothing, so this text passes the check and fails
    // one step later, at the missing local handle. The opened file has no table lines; the
    // built-in layout supplies it.
    EXPECT_EQ(ro.QueryReadOnly(QStringLiteral("SELECT count(*) FROM lines WHERE line <> ';'"), text),
              CSqliteDBRecordSet::SRS_NOT_CONNECTED);
}

} // namespace
