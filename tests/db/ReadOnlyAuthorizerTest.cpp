/*
 * Checks that a stored SQL condition can read the database but never change it, export it or hold
 * it up. Most cases put a condition into a SELECT through run(), which hands it to QueryReadOnly,
 * and then compare the status, the row count and what is left in the file. Others call the
 * function list and the authorizer callback directly, or use the connection while a read-only
 * query is running. The fixture's few rows are the basis for every expected count, so changing
 * them means recalculating the numbers in the cases. The last case covers Transaction, using the
 * same flag that marks the connection as taken to make a ROLLBACK fail.
 */
#include "DbTestSupport.h"

#include "db/ReadOnlyAuthorizer.h"
#include "db/Statement.h"
#include "support/ScriptedUi.h"

#include <QDir>

using namespace dbtest;

namespace {

// A main-like file with a table of lines and one of projects, closed and reopened for every case.
class ReadOnlyConditions : public OnBothLibraries {
protected:
    void SetUp() override {
        m_db = open(QStringLiteral("ro.db"));
        // No table declares a primary key, so SQLite numbers the rows 1, 2, 3 in insertion order.
        // project_id and line_id refer to those rowids, which makes the order of the inserted
        // values matter.
        exec(*m_db, QStringLiteral("CREATE TABLE projects (project TEXT, endDate INT)"));
        exec(*m_db, QStringLiteral("CREATE TABLE lines (line TEXT, project_id INT, year INT)"));
        exec(*m_db, QStringLiteral("CREATE TABLE cdpcoords (line_id INT, cdpnumber INT)"));
        exec(*m_db, QStringLiteral("INSERT INTO projects VALUES ('Pannon', 1577880000), ('Alföld', 0)"));
        exec(*m_db, QStringLiteral("INSERT INTO lines VALUES ('L-01', 1, 2019), ('L-02', 2, 2018), "
                                   "('X-03', 1, 2017)"));
        exec(*m_db, QStringLiteral("INSERT INTO cdpcoords VALUES (1, 100), (1, 101), (2, 5)"));
    }
    // The rows a condition keeps, or the failure; the statement the lines window runs.
    int run(const QString& condition, CSqliteDBRecordSet& rs, platform::Progress* progress = nullptr) {
        // The condition goes in without parentheses around it, so its text can end the WHERE
        // clause or the statement. A single arg() call does not scan the inserted text again, so
        // percent signs in LIKE patterns and formats survive.
        return rs.QueryReadOnly(QStringLiteral("SELECT DISTINCT rowid,* FROM lines WHERE %1").arg(condition),
                                *m_db, progress);
    }
    // Sorting by name makes two listings comparable with a plain equality test.
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    // As a member of the derived class it is destroyed before anything the base class holds.
    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(ReadOnlyConditions);

TEST_P(ReadOnlyConditions, WritingPayloadsAreRefusedAndTheFileStaysByteIdentical) {
    // The refusals have different causes: a function off the list, the temp schema, a recursive
    // query, or text that is not one complete statement. "1; DELETE FROM cdpcoords" starts with a
    // valid SELECT, so it is the second statement that has to be rejected.
    const char* payloads[] = {
        "sqlcipher_export('x'' WHERE 0 UNION ALL SELECT ''DELETE FROM cdpcoords'' --') IS NULL",
        "sqlcipher_export('main') IS NULL",
        "load_extension('/tmp/nothing.so') IS NULL",
        "randomblob(1000000000) IS NULL",
        "zeroblob(1000000000) IS NULL",
        "printf('%.*c', 1000000000, 'x') IS NULL",
        "sqlite_compileoption_used('THREADSAFE')",
        "last_insert_rowid() >= 0",
        "(SELECT count(*) FROM temp.sqlite_master) = 0",
        "1) ; UPDATE lines SET line='x' WHERE (1",
        "1; DELETE FROM cdpcoords",
        "rowid IN (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n) SELECT i FROM n LIMIT 2)",
        "nosuchfunction(line)",
    };
    const QByteArray before = fileBytes(m_db->m_fileName);
    const QStringList files = filesInFolder();
    for (const char* payload : payloads) {
        CSqliteDBRecordSet rs;
        EXPECT_NE(run(QString::fromLatin1(payload), rs), CSqliteDBRecordSet::SRS_OK) << payload;
        EXPECT_EQ(rs.GetRowCount(), 0) << payload;
    }
    // Closing comes before the comparison so that anything the connection still had to write would
    // show up in the bytes.
    m_db->Close();
    EXPECT_EQ(fileBytes(m_db->m_fileName), before);
    EXPECT_EQ(filesInFolder(), files) << "nothing attached or exported";
}

TEST_P(ReadOnlyConditions, ConditionsOfTheFiltersStillRun) {
    const struct {
        const char* condition;
        int rows;
    } cases[] = {
        {"lines.line LIKE '%L-0%'", 2},
        {"lines.line GLOB 'X*'", 1},
        {"strftime('%Y', (SELECT endDate FROM projects WHERE projects.rowid = lines.project_id), "
         "'unixepoch') = "
         "'2020'",
         2},
        {"project_id IN (SELECT rowid FROM projects WHERE project LIKE 'Pan%')", 2},
        {"(SELECT count(*) FROM cdpcoords WHERE line_id = lines.rowid) > 1", 1},
        {"typeof(project_id) = 'integer' AND upper(substr(line, 1, 1)) = 'L' AND abs(year - 2018) <= 1", 2},
        {"date(1577880000, 'unixepoch') = '2020-01-01' AND coalesce(NULL, year) > 2018", 1},
        {"length(trim(line)) = 4 AND ifnull(year, 0) IN (2017, 2019)", 2},
    };
    for (const auto& c : cases) {
        CSqliteDBRecordSet rs;
        ASSERT_EQ(run(QString::fromLatin1(c.condition), rs), CSqliteDBRecordSet::SRS_OK)
            << c.condition << ": " << rs.m_errorText.toStdString();
        EXPECT_EQ(rs.GetRowCount(), c.rows) << c.condition;
    }
    // count() without an argument counts rows just as count(*) does, so it has to pass the
    // authorizer as well.
    CSqliteDBRecordSet count;
    ASSERT_EQ(count.QueryReadOnly(QStringLiteral("SELECT count() FROM lines"), *m_db), 0);
    EXPECT_EQ(count.GetItem(0), QStringLiteral("3"));
}

// Names match whatever their case, but only as a whole: "like2" is refused although it begins with
// a listed name. Empty and null names are refused too.
TEST(ReadOnlyFunctions, OnlyPlainFunctionsAreOnTheList) {
    for (const char* name : {"like", "LIKE", "strftime", "count", "group_concat", "substr", "typeof", "max"})
        EXPECT_TRUE(db::isReadOnlyFunction(name)) << name;
    for (const char* name : {"sqlcipher_export", "load_extension", "randomblob", "zeroblob", "printf",
                             "format", "sqlite_version", "fts3_tokenizer", "writefile", "", "like2"})
        EXPECT_FALSE(db::isReadOnlyFunction(name)) << name;
    EXPECT_FALSE(db::isReadOnlyFunction(nullptr));
}

TEST_P(ReadOnlyConditions, TheAuthorizerReadsOnlyTheMainDatabase) {
    using db::readOnlyAuthorizer;
    // For a read, the arguments after the action code are table, column and database; for a
    // function, the name comes second.
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_READ, "lines", "line", "main", nullptr), db::SQLITE_OK);
    // SQLite reports an empty column when a table is used without taking any column from it, as in
    // count(*). A missing database name is accepted here, while any name other than main is denied
    // below.
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_READ, "lines", "", nullptr, nullptr), db::SQLITE_OK);
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_READ, "sqlite_master", "sql", "temp", nullptr),
              db::SQLITE_DENY);
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_READ, "x", "y", "other", nullptr), db::SQLITE_DENY);
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_FUNCTION, nullptr, "like", nullptr, nullptr),
              db::SQLITE_OK);
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_FUNCTION, nullptr, "sqlcipher_export", nullptr, nullptr),
              db::SQLITE_DENY);
    EXPECT_EQ(readOnlyAuthorizer(nullptr, db::SQLITE_ATTACH, "x.db", nullptr, nullptr, nullptr),
              db::SQLITE_DENY);

    // Installed separately on a connection of its own, it refuses writes there until removed.
    ASSERT_TRUE(db::installReadOnlyAuthorizer(*m_db->Api(), m_db->m_db));
    EXPECT_NE(m_db->Execute(QStringLiteral("DELETE FROM lines")), 0);
    CSqliteDBRecordSet rs;
    // The plain Query works under the authorizer because it only reads main and calls count and
    // like; SQLite carries out the LIKE operator through the like function.
    EXPECT_EQ(rs.Query(QStringLiteral("SELECT count(*) FROM lines WHERE line LIKE 'L%'"), *m_db), 0);
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("2"));
    db::removeAuthorizer(*m_db->Api(), m_db->m_db);
    EXPECT_EQ(m_db->Execute(QStringLiteral("DELETE FROM cdpcoords WHERE line_id = 2")), 0);
}

// Progress that tries to use the connection whenever the engine hands it a step, as an event handler
// would while the progress window lets events run.
class IntrudingProgress : public support::RecordingProgress {
public:
    IntrudingProgress(CSqliteDB& db, int cancelAt) : RecordingProgress(cancelAt), m_db(db) {}
    bool step() override {
        // The attempt is made on the first step only, since a status from Execute replaces the
        // initial -1. Both initial values differ from the expected results, so a step that never
        // ran cannot pass the test.
        if (m_executed < 0) {
            m_executed = m_db.Execute(QStringLiteral("DELETE FROM cdpcoords"));
            Statement statement(m_db, QStringLiteral("SELECT 1"));
            m_prepared = statement.ok();
        }
        return RecordingProgress::step();
    }
    CSqliteDB& m_db;
    int m_executed = -1;
    bool m_prepared = true;
};

TEST_P(ReadOnlyConditions, CancelInterruptsALongConditionAndNothingElseUsesTheConnectionMeanwhile) {
    // Each pass doubles the table: 3, 6, 12, 24, 48 rows. Every name has at least four characters,
    // so five joined together can never equal 'none' and no early match ends the search.
    for (int i = 0; i < 4; ++i)
        exec(*m_db, QStringLiteral("INSERT INTO lines SELECT line || 'x', project_id, year FROM lines"));
    // 48^5 combinations: minutes without a Cancel.
    const QString slow =
        QStringLiteral("rowid IN (SELECT a.rowid FROM lines a, lines b, lines c, lines d, lines e "
                       "WHERE a.line || b.line || c.line || d.line || e.line = 'none')");
    IntrudingProgress progress(*m_db, 3);
    CSqliteDBRecordSet rs;
    EXPECT_EQ(run(slow, rs, &progress), CSqliteDBRecordSet::SRS_CANCELLED);
    // Exactly three steps means the engine stopped at the step that cancelled and did not ask
    // again.
    EXPECT_EQ(progress.steps(), 3);
    EXPECT_EQ(rs.GetRowCount(), 0);
    EXPECT_EQ(progress.m_executed, db::SQLITE_BUSY);
    EXPECT_FALSE(progress.m_prepared);
    EXPECT_FALSE(m_db->m_takenByReadOnly);
    // Afterwards the connection is free again and writable.
    EXPECT_EQ(m_db->Execute(QStringLiteral("DELETE FROM cdpcoords WHERE line_id = 2")), 0);
    CSqliteDBRecordSet left;
    ASSERT_EQ(left.Query(QStringLiteral("SELECT count(*) FROM cdpcoords"), *m_db), 0);
    EXPECT_EQ(left.GetItem(0), QStringLiteral("2"));
}

TEST_P(ReadOnlyConditions, AKeyedFileIsNotExportedByAStoredCondition) {
    if (library() != QLatin1String(kCipher)) GTEST_SKIP() << "keys need the encrypting library";
    auto keyed = open(QStringLiteral("keyed.db"), QStringLiteral("secret"));
    exec(*keyed, QStringLiteral("CREATE TABLE lines (line TEXT)"));
    exec(*keyed, QStringLiteral("INSERT INTO lines VALUES ('L-01')"));
    const QString plainCopy = m_dir.file(QStringLiteral("plain.db"));
    // Quotes are doubled once per nesting level: the four around the path become two when the
    // outer literal is read and one in the inner statement.
    const QString payloads[] = {
        QStringLiteral("sqlcipher_export('main') IS NULL"),
        QStringLiteral("sqlcipher_export('x'' WHERE 0 UNION ALL SELECT ''ATTACH DATABASE ''''%1'''' AS p KEY "
                       "'''''''' --') IS NULL")
            .arg(plainCopy),
    };
    for (const QString& payload : payloads) {
        CSqliteDBRecordSet rs;
        EXPECT_NE(rs.QueryReadOnly(QStringLiteral("SELECT * FROM lines WHERE %1").arg(payload), *keyed), 0);
    }
    EXPECT_FALSE(QFile::exists(plainCopy));
    const QString keyedPath = keyed->m_fileName;
    keyed->Close();
    CSqliteDB plain(QString::fromLatin1(kPlain));
    // Opening succeeds because SQLite does not read the file's content until the first statement,
    // so the missing key only shows in the query below.
    ASSERT_EQ(plain.Open(keyedPath, QString()), 0);
    CSqliteDBRecordSet rs;
    EXPECT_NE(rs.Query(QStringLiteral("SELECT count(*) FROM lines"), plain), 0)
        << "still unreadable without its key";
}

TEST_P(ReadOnlyConditions, RollbackAfterTheEngineRolledBackIsFineAndAFailedOneStaysActive) {
    {
        // Each block limits the life of its Transaction, so the first guard is gone before the
        // second one begins.
        Transaction tr(*m_db);
        ASSERT_TRUE(tr.ok());
        exec(*m_db, QStringLiteral("DELETE FROM lines"));
        // The engine ends the transaction itself (as after a full disk); ROLLBACK then finds none.
        exec(*m_db, QStringLiteral("ROLLBACK"));
        EXPECT_EQ(tr.rollback(), 0);
        EXPECT_FALSE(tr.ok());
    }
    {
        Transaction tr(*m_db);
        ASSERT_TRUE(tr.ok());
        exec(*m_db, QStringLiteral("DELETE FROM lines"));
        // Setting the flag by hand imitates a running read-only query, which makes the connection
        // refuse ROLLBACK.
        m_db->m_takenByReadOnly = true; // ROLLBACK cannot run now
        EXPECT_NE(tr.rollback(), 0);
        EXPECT_TRUE(tr.ok()) << "the transaction is still open";
        EXPECT_TRUE(tr.errorText().startsWith(QStringLiteral("ROLLBACK\n"))) << tr.errorText().toStdString();
        // The flag has to be cleared before the block ends, or the guard's own rollback would be
        // refused too. The DELETE would then stay pending on this connection and the count below
        // would be 0 instead of 3.
        m_db->m_takenByReadOnly = false;
    } // the guard rolls back when it goes
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT count(*) FROM lines"), *m_db), 0);
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("3"));
}

} // namespace
