/*
 * Runs queries over a ten-row table and checks what CSqliteDBRecordSet holds afterwards: cells,
 * names, types, cursor, return code and error text. The fixture opens m_db and fills t before each
 * test, and the tests pass that connection, or a Statement made on it, to Query. The failure tests
 * differ in what is left in the set: nothing, the previous result, or the rows read before the
 * error.
 */
#include "DbTestSupport.h"

#include "db/Statement.h"

using namespace dbtest;

namespace {

class RecordSet : public OnBothLibraries {
protected:
    void SetUp() override {
        m_db = open(QStringLiteral("rs.db"));
        exec(*m_db, QStringLiteral("CREATE TABLE t (n INT, s TEXT, r REAL)"));
        // The ten inserts become visible together at commit. A failed ASSERT returns from SetUp
        // before that point, and the test body is then not run.
        Transaction tr(*m_db);
        Statement ins(*m_db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
        for (int i = 1; i <= 10; ++i) {
            // Row i holds i, its label and i * 1.5, so i = 5 stores 5, "row5" and 7.5. Later tests
            // rely on these values.
            ins.bindAll({std::int64_t(i), QStringLiteral("row%1").arg(i), i * 1.5});
            ASSERT_EQ(ins.exec(), 0) << ins.errorText().toStdString();
        }
        ASSERT_EQ(tr.commit(), 0);
    }
    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(RecordSet);

TEST_P(RecordSet, KeepsEveryRowWithNamesAndFirstRowTypes) {
    CSqliteDBRecordSet rs;
    EXPECT_TRUE(rs.isEmpty());
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT rowid, * FROM t"), *m_db), CSqliteDBRecordSet::SRS_OK);
    EXPECT_EQ(rs.GetRowCount(), 10);
    EXPECT_EQ(rs.m_columnCount, 4);
    EXPECT_EQ(rs.columnNames(), (QStringList{"rowid", "n", "s", "r"}));
    // These are SQLite's type codes: 1 integer, 2 float, 3 text. rowid and n are integers, s is
    // text and r is a float.
    EXPECT_EQ(rs.columnTypes(), (std::vector<unsigned>{1, 1, 3, 2}));
    EXPECT_EQ(rs.m_currentRow, 0);
    EXPECT_EQ(rs.GetItem(2), QStringLiteral("row1"));
    EXPECT_EQ(rs.GetItem(3), QStringLiteral("1.5"));
    // Nine moves from row 0 reach row 9, the last of the ten.
    for (int i = 0; i < 9; ++i)
        rs.MoveNext();
    EXPECT_EQ(rs.GetItem(2), QStringLiteral("row10"));
    rs.MoveNext();
    EXPECT_EQ(rs.m_currentRow, 9) << "MoveNext never passes the last row";
    EXPECT_EQ(rs.GetItem(4), QString()) << "column equal to the count";
    EXPECT_EQ(rs.GetItem(-1), QString());
    // Setting the field directly gets past the limit MoveNext keeps, so GetItem has to check the
    // row itself.
    rs.m_currentRow = 10;
    EXPECT_EQ(rs.GetItem(0), QString()) << "row outside the result";
    // cell takes its own row and column, so the cursor left at 10 does not matter: row 4 is the
    // fifth row, where n is 5.
    EXPECT_EQ(rs.cell(4, 1), QStringLiteral("5"));
}

TEST_P(RecordSet, NoRowsKeepsNamesButNoTypes) {
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT n, s FROM t WHERE n > 100"), *m_db), 0);
    // isEmpty is false after a successful query even when no row matched; the row count tells that
    // case apart.
    EXPECT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs.m_rowCount, 0);
    EXPECT_EQ(rs.GetRowCount(), 0);
    EXPECT_EQ(rs.columnNames(), (QStringList{"n", "s"}));
    // Types are taken from the first row, so without one there are none, while the names are still
    // known.
    EXPECT_TRUE(rs.columnTypes().empty());
    EXPECT_EQ(rs.GetItem(0), QString());
}

TEST_P(RecordSet, DataChangingStatementIsRefusedAndNotRun) {
    CSqliteDBRecordSet rs;
    for (const char* sql : {"UPDATE t SET s = 'x'", "DELETE FROM t", "INSERT INTO t VALUES (99, 'y', 0)"}) {
        EXPECT_EQ(rs.Query(QString::fromLatin1(sql), *m_db), CSqliteDBRecordSet::SRS_NO_COLUMNS) << sql;
        EXPECT_TRUE(rs.isEmpty());
    }
    CSqliteDBRecordSet check;
    // A count of 10 rules out the DELETE and the INSERT. The comparison yields 0 or 1 per row, so
    // a sum of 0 rules out the UPDATE.
    ASSERT_EQ(check.Query(QStringLiteral("SELECT count(*), sum(s = 'x') FROM t"), *m_db), 0);
    EXPECT_EQ(check.GetItem(0), QStringLiteral("10"));
    EXPECT_EQ(check.GetItem(1), QStringLiteral("0"));
}

TEST_P(RecordSet, SyntaxErrorClearsTheSetWithTheEngineMessage) {
    CSqliteDBRecordSet rs;
    // Fills the set first, so that the failed query has something to clear.
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT * FROM t"), *m_db), 0);
    EXPECT_EQ(rs.Query(QStringLiteral("SELECT * FROM nosuch"), *m_db), CSqliteDBRecordSet::SRS_PREPARE_FAILED);
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(rs.GetRowCount(), 0);
    EXPECT_EQ(rs.m_errorText, QStringLiteral("no such table: nosuch"));
}

// Unlike a statement that fails to prepare, a query on a closed connection leaves the old rows in
// place and sets only the error text.
TEST_P(RecordSet, ClosedConnectionKeepsThePreviousResult) {
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT s FROM t"), *m_db), 0);
    m_db->Close();
    EXPECT_EQ(rs.Query(QStringLiteral("SELECT n FROM t"), *m_db), CSqliteDBRecordSet::SRS_NOT_CONNECTED);
    EXPECT_EQ(rs.m_errorText, QStringLiteral("Database not connected"));
    EXPECT_EQ(rs.GetRowCount(), 10);
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("row1"));
}

TEST_P(RecordSet, ErrorWhileSteppingKeepsTheRowsSoFar) {
    // The fourth value is the smallest 64-bit integer, which has no positive counterpart, so abs()
    // fails there after 1, 2 and 3 have been delivered.
    exec(*m_db, QStringLiteral("CREATE TABLE big (v INT); INSERT INTO big VALUES (1), (-2), (3), "
                               "(-9223372036854775808), (5)"));
    CSqliteDBRecordSet rs;
    EXPECT_EQ(rs.Query(QStringLiteral("SELECT abs(v) FROM big ORDER BY rowid"), *m_db),
              CSqliteDBRecordSet::SRS_FINALIZE_FAILED);
    EXPECT_EQ(rs.GetRowCount(), 3);
    EXPECT_EQ(rs.cell(2, 0), QStringLiteral("3"));
    EXPECT_EQ(rs.m_errorText, QStringLiteral("integer overflow"));
}

TEST_P(RecordSet, SkipAndMaximum) {
    struct Case {
        int skip, max;
        QStringList rows;
    };
    // Skip 2 with maximum 3 passes over 1 and 2 and keeps 3, 4 and 5. A maximum beyond the end
    // gives what is left, skipping all ten rows is still a success, and a maximum of 0 means no
    // rows, not no limit.
    const Case cases[] = {
        {2, 3, {"3", "4", "5"}},
        {0, 2, {"1", "2"}},
        {8, 100, {"9", "10"}},
        {10, 5, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        CSqliteDBRecordSet rs;
        ASSERT_EQ(rs.Query(QStringLiteral("SELECT n FROM t ORDER BY n"), *m_db, c.skip, c.max), 0);
        QStringList got;
        for (int r = 0; r < rs.GetRowCount(); ++r)
            got.append(rs.cell(r, 0).toString());
        EXPECT_EQ(got, c.rows) << "skip " << c.skip << " max " << c.max;
    }
}

TEST_P(RecordSet, NullInTheFirstRowDecidesTheType) {
    exec(*m_db, QStringLiteral("CREATE TABLE nn (a TEXT); INSERT INTO nn VALUES (NULL), ('text'), ('')"));
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT a FROM nn ORDER BY rowid"), *m_db), 0);
    // 5 is SQLite's code for NULL: the first row's value counts, not the declared TEXT or the
    // later rows.
    EXPECT_EQ(rs.columnTypes(), (std::vector<unsigned>{5}));
    EXPECT_EQ(rs.cell(0, 0), QString());
    EXPECT_EQ(rs.cell(1, 0), QStringLiteral("text"));
    EXPECT_EQ(rs.cell(2, 0), QString());
}

TEST_P(RecordSet, HungarianAndNonBmpTextRoundTrip) {
    // The clef and the emoji each take two UTF-16 units in a QString. The last text has both kinds
    // of quote, which quoteLiteral must carry through the SQL.
    const QStringList texts = {QStringLiteral("Árvíztűrő tükörfúrógép ŐŰőű"), QStringLiteral("𝄞 zene 😀 ¤ €"),
                               QStringLiteral("it's \"quoted\"")};
    exec(*m_db, QStringLiteral("CREATE TABLE u (a TEXT)"));
    for (const QString& t : texts) // bound
        ASSERT_EQ(ExecuteBound(*m_db, QStringLiteral("INSERT INTO u VALUES (?)"), {t}), 0);
    for (const QString& t : texts) // and through the UTF-8 text of Execute
        exec(*m_db, QStringLiteral("INSERT INTO u VALUES (%1)").arg(db::quoteLiteral(t)));
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT a, length(a) FROM u ORDER BY rowid"), *m_db), 0);
    ASSERT_EQ(rs.GetRowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        // Rows 0 to 2 were bound and rows 3 to 5 came through literals, in the same order, so row
        // 4 is compared with texts[1].
        const QString& expected = texts[r % 3];
        EXPECT_EQ(rs.cell(r, 0), expected);
        // SQLite's length() counts code points, as toUcs4() does. The second text has 12 of them
        // but a QString size of 14.
        EXPECT_EQ(rs.cell(r, 1).toInt(), expected.toUcs4().size()) << "stored as characters, not bytes";
    }
}

TEST_P(RecordSet, EditedCellsAndClear) {
    CSqliteDBRecordSet rs;
    // Clear returns true if the set was already empty and false if it had a result to drop, as
    // further down.
    EXPECT_TRUE(rs.Clear()) << "an empty set";
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT n, s FROM t ORDER BY n"), *m_db), 0);
    rs.setCell(3, 1, QStringLiteral("edited"));
    EXPECT_EQ(rs.cell(3, 1), QStringLiteral("edited"));
    EXPECT_EQ(rs.cell(3, 0), QStringLiteral("4"));
    EXPECT_EQ(rs.cell(4, 1), QStringLiteral("row5"));
    // A marker text, to show that Clear resets rows and columns but not the message.
    rs.m_errorText = QStringLiteral("left alone");
    EXPECT_FALSE(rs.Clear());
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(rs.GetRowCount(), 0);
    EXPECT_EQ(rs.m_columnCount, 0);
    EXPECT_EQ(rs.m_errorText, QStringLiteral("left alone"));
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT s FROM t ORDER BY n"), *m_db), 0);
    EXPECT_EQ(rs.cell(3, 0), QStringLiteral("row4")) << "edits do not survive a new query";
}

TEST_P(RecordSet, BoundQueryAndReuseOfTheStatement) {
    Statement st(*m_db, QStringLiteral("SELECT s FROM t WHERE n >= ? ORDER BY n"));
    CSqliteDBRecordSet rs;
    st.bind(1, 9);
    ASSERT_EQ(rs.Query(st), 0);
    EXPECT_EQ(rs.GetRowCount(), 2);
    // The statement is bound again straight after a Query, with no reset here. Had the old value 9
    // stayed, there would be two rows again, starting with "row9".
    st.bind(1, 10);
    ASSERT_EQ(rs.Query(st), 0);
    ASSERT_EQ(rs.GetRowCount(), 1);
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("row10"));
}

} // namespace
