/*
 * Checks how a database file is held against the table layouts the program expects: missing tables
 * are created, matching ones accepted, and others refused with a message, leaving the file as it
 * was. The database tests run on both SQLite libraries and share one pattern: prepare a file,
 * often with one table left out or replaced, run the schema check, then read back what SQLite
 * stored. The check returns 1 for a file that passes and 0 for a refused one, with the reason in
 * the message. The layouts themselves are pinned by a test that needs no database.
 */
#include "DbTestSupport.h"

#include "db/Schema.h"
#include "db/Statement.h"

using namespace dbtest;

namespace {

// The helpers take the connection as an argument because some tests open their own, one for each
// case, instead of using a single one from the fixture.
class Schema : public OnBothLibraries {
protected:
    // The stored CREATE text of a table.
    QString storedSql(CSqliteDB& db, const QString& table) {
        // The name is compared in its exact letter case, so a table created as Countries is not
        // found as countries. Without a match the result is an empty string, which fails any
        // comparison with a CREATE text.
        Statement st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        st.bind(1, table);
        return st.step() == db::SQLITE_ROW ? st.columnText(0) : QString();
    }
    // Creates every main table but those named, then runs the given extra SQL.
    void createMainExcept(CSqliteDB& db, const QStringList& skipped, const QString& extra = QString()) {
        // With one table skipped and its variant passed as extra, the rest of the file fits the
        // layout, so a refusal can only come from that variant.
        for (const SchemaTable& t : schema::MainSchema())
            if (!skipped.contains(t.tableName()))
                exec(db, schema::CreateStatement(t));
        if (!extra.isEmpty())
            exec(db, extra);
    }
    int check(CSqliteDB& db, QString& message) { return schema::CheckSchema(db, schema::MainSchema(), message); }
};
INSTANTIATE_ON_BOTH_LIBRARIES(Schema);

// Pins the number of tables, their first and last names, and the column count and last column of
// selected tables. Any change to a layout that touches these has to be made here too.
TEST(SchemaLayout, DescriptorsHaveTheirTablesAndColumns) {
    ASSERT_EQ(schema::MainSchema().size(), 36u);
    ASSERT_EQ(schema::SpsSchema().size(), 4u);
    EXPECT_STREQ(schema::MainSchema().front().name, "countries");
    EXPECT_STREQ(schema::MainSchema().back().name, "table_user");
    struct Case {
        const char* table;
        int count;
        const char* last;
    };
    // A table named sources is in both layouts with different columns, 1 here and 16 in the SPS
    // layout, so each list is looked up with its own find function.
    const Case main[] = {{"projects", 16, "status"},   {"lines", 23, "migrated_segy"}, {"swathes", 10, "comment"},
                         {"alines", 19, "srplength"},  {"upholes", 18, "control"},     {"users", 4, "group_id"},
                         {"avsp", 13, "comment"},      {"grids3d", 16, "comment"},     {"sources", 1, "source"}};
    for (const Case& c : main) {
        const SchemaTable* t = schema::findMainTable(QString::fromLatin1(c.table));
        // An ASSERT, because the next checks go through the pointer.
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ(t->count, c.count) << c.table;
        EXPECT_STREQ(t->columns[t->count - 1].name, c.last) << c.table;
    }
    const Case sps[] = {{"headers", 3, "line"}, {"receivers", 16, "hhmmss"}, {"sources", 16, "hhmmss"},
                        {"relations", 17, "rpoints"}};
    for (const Case& c : sps) {
        const SchemaTable* t = schema::findSpsTable(QString::fromLatin1(c.table));
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ(t->count, c.count) << c.table;
        EXPECT_STREQ(t->columns[t->count - 1].name, c.last) << c.table;
    }
    // Ties the key type to one name: a first column declared this way must be xid. Tables whose
    // first column has another type are passed over.
    for (const SchemaTable& t : schema::MainSchema()) {
        if (QString::fromLatin1(t.columns[0].type) == QLatin1String("INTEGER PRIMARY KEY ASC")) {
            EXPECT_STREQ(t.columns[0].name, "xid") << t.name;
        }
    }
    EXPECT_EQ(schema::CreateStatement(*schema::findMainTable(u"countries")),
              QStringLiteral("CREATE TABLE IF NOT EXISTS countries ( 'xid' INTEGER PRIMARY KEY ASC, 'country' TEXT, "
                             "'country_code' TEXT)"));
}

TEST_P(Schema, EmptyFileGetsEveryTableAndPassesAgain) {
    auto db = open(QStringLiteral("fresh.db"));
    QString message;
    // The first check creates the tables, the second finds them there and compares them, so the
    // statements used for creating must themselves satisfy the comparison.
    ASSERT_EQ(check(*db, message), 1) << message.toStdString();
    for (const SchemaTable& t : schema::MainSchema())
        EXPECT_TRUE(schema::hasTable(*db, t.tableName())) << t.name;
    ASSERT_EQ(check(*db, message), 1) << message.toStdString();
    for (const char* extra : schema::MainExtraStatements())
        exec(*db, QString::fromLatin1(extra));
    EXPECT_TRUE(schema::hasColumn(*db, QStringLiteral("lines"), QStringLiteral("migrated_segy")));
    EXPECT_FALSE(schema::hasColumn(*db, QStringLiteral("lines"), QStringLiteral("nosuch")));
    // A name with a quote and a whole statement in it must be handled as a name only: no column is
    // found, and the table lines is still there afterwards.
    EXPECT_FALSE(schema::hasColumn(*db, QStringLiteral("x\"; DROP TABLE lines; --"), QStringLiteral("a")));
    EXPECT_TRUE(schema::hasTable(*db, QStringLiteral("lines")));
}

TEST_P(Schema, MissingTableIsCreatedWithTheExactStatement) {
    auto db = open(QStringLiteral("missing.db"));
    // Leaves out the first and the last table of the layout, so both ends of the list are covered.
    createMainExcept(*db, {QStringLiteral("countries"), QStringLiteral("table_user")});
    QString message;
    ASSERT_EQ(check(*db, message), 1) << message.toStdString();
    // SQLite keeps the statement from the table name on as it was written, quotes and spacing
    // included, but without IF NOT EXISTS. That is why this text differs from the one
    // CreateStatement returns.
    EXPECT_EQ(storedSql(*db, QStringLiteral("countries")),
              QStringLiteral("CREATE TABLE countries ( 'xid' INTEGER PRIMARY KEY ASC, 'country' TEXT, 'country_code' TEXT)"));
    EXPECT_EQ(storedSql(*db, QStringLiteral("table_user")),
              QStringLiteral("CREATE TABLE table_user ( 'pid' INT, 'tabla' TEXT, 'user' TEXT)"));
    db->Close();
    // The sqlite3 tool reads the table back as SQLite stored it.
    const ToolRun cli = runTool(QStringLiteral("sqlite3"), {m_dir.file(QStringLiteral("missing.db"))},
                                QStringLiteral(".schema countries\n"));
    EXPECT_EQ(cli.out.trimmed(),
              QStringLiteral("CREATE TABLE countries ( 'xid' INTEGER PRIMARY KEY ASC, 'country' TEXT, 'country_code' TEXT);"));
}

TEST_P(Schema, MismatchesAreRefusedWithTheirMessages) {
    struct Case {
        const char* name;
        const char* table;
        const char* create;
        // The expected refusal; nullptr means the table is accepted and the message stays empty.
        const char* message;
    };
    // The count is compared as well as the names: ten columns plus a1 to a5 give 15. Names are
    // compared by position, so two swapped columns are refused although both exist. The two-column
    // key is counted as 4, the number of pieces its text has when cut at its three commas. Names
    // in brackets or without quotes, spread over several lines, are accepted.
    const Case cases[] = {
        {"swathes with five added columns", "swathes",
         "CREATE TABLE swathes ( 'xid' INTEGER PRIMARY KEY ASC, 'aproject_id' INT, 'swath' TEXT, 'numberofffids' INT, "
         "'numberofsources' INT, 'numberofreceivers' INT, 'numberofrl' INT, 'tracesperrecord' INT, 'gfpgap' INT, "
         "'comment' TEXT, a1 INT, a2 INT, a3 INT, a4 INT, a5 INT)",
         "Number of columns in table 'swathes' is 15 should be: 10.\nSelect the proper database!"},
        {"swapped columns", "countries", "CREATE TABLE countries ( xid INTEGER PRIMARY KEY, country_code TEXT, country TEXT)",
         "Field 'country' not specified in table countries!\nSelect the proper database!"},
        {"double-quoted names", "instruments", "CREATE TABLE instruments (\"xid\" INTEGER PRIMARY KEY, \"instrument\" TEXT)",
         "Field 'xid' not specified in table instruments!\nSelect the proper database!"},
        {"multi-column key", "rlLink2D", "CREATE TABLE rlLink2D (rline_id INT, line_id INT, PRIMARY KEY (rline_id, line_id))",
         "Number of columns in table 'rlLink2D' is 4 should be: 2.\nSelect the proper database!"},
        {"bracketed and multi-line names are fine", "groups",
         "CREATE TABLE groups (\n  [xid] INTEGER PRIMARY KEY,\n   csoport   TEXT,\r\n description)", nullptr},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no table is left from the one before. It is declared
        // ahead of the connection and so destroyed after it, when the file is no longer in use.
        support::TempDir dir;
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(dir.file(QStringLiteral("m.db")), QString()), 0);
        createMainExcept(db, {QString::fromLatin1(c.table)}, QString::fromLatin1(c.create));
        QString message;
        EXPECT_EQ(check(db, message), c.message ? 0 : 1) << c.name;
        EXPECT_EQ(message, c.message ? QString::fromLatin1(c.message) : QString()) << c.name;
    }
}

TEST_P(Schema, OtherLetterCaseIsAcceptedWithoutComparingColumns) {
    auto db = open(QStringLiteral("case.db"));
    // Four columns where the layout has three, so comparing them would lead to a refusal. SQLite
    // takes Countries and countries for the same table, so no second one can be created beside it,
    // and the stored text must come back unchanged.
    createMainExcept(*db, {QStringLiteral("countries")}, QStringLiteral("CREATE TABLE Countries (a, b, c, d)"));
    QString message;
    EXPECT_EQ(check(*db, message), 1) << message.toStdString();
    EXPECT_EQ(storedSql(*db, QStringLiteral("Countries")), QStringLiteral("CREATE TABLE Countries (a, b, c, d)"));
}

// A refusal must not leave a half-converted file: the missing countries comes before the unfit
// projects, yet it must not have been created when the check ends.
TEST_P(Schema, ForeignFileIsLeftByteIdentical) {
    const QString path = m_dir.file(QStringLiteral("foreign.db"));
    {
        auto db = open(QStringLiteral("foreign.db"));
        // An early table is missing and a later one does not match.
        exec(*db, QStringLiteral("CREATE TABLE processors (xid INTEGER PRIMARY KEY, processor TEXT, initials TEXT);"
                                 "CREATE TABLE projects (id INT, name TEXT);"
                                 "INSERT INTO projects VALUES (1, 'keep me')"));
    }
    // Read after the block above has let go of its connection, so the bytes are the finished file.
    // The check for emptiness keeps an unreadable file from comparing equal to itself later.
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    CSqliteDB db(library());
    ASSERT_EQ(db.Open(path, QString()), 0);
    QString message;
    EXPECT_EQ(check(db, message), 0);
    EXPECT_EQ(message, QStringLiteral("Number of columns in table 'projects' is 2 should be: 16.\nSelect the proper database!"));
    EXPECT_FALSE(schema::hasTable(db, QStringLiteral("countries"))) << "nothing was created";
    // Closed before the second reading, so that anything the check had written would be in the
    // file by then.
    db.Close();
    EXPECT_EQ(fileBytes(path), before);
}

TEST_P(Schema, SingleTableCheckCreatesOrRefuses) {
    auto db = open(QStringLiteral("single.db"));
    exec(*db, QStringLiteral("CREATE TABLE contractors (xid INTEGER PRIMARY KEY, contractor TEXT, extra)"));
    CSqliteDBRecordSet listing;
    // The listing is taken once, before countries is created, and serves both calls: countries is
    // missing from it and gets created, contractors is in it with three columns and is refused.
    ASSERT_EQ(listing.Query(QString::fromLatin1(schema::kMasterListing), *db), 0);
    QString message;
    EXPECT_EQ(schema::CheckTable(*db, listing, *schema::findMainTable(u"countries"), message), 1);
    EXPECT_TRUE(schema::hasTable(*db, QStringLiteral("countries")));
    EXPECT_EQ(schema::CheckTable(*db, listing, *schema::findMainTable(u"contractors"), message), 0);
    EXPECT_EQ(message,
              QStringLiteral("Number of columns in table 'contractors' is 3 should be: 2.\nSelect the proper database!"));
}

TEST_P(Schema, SpsLayoutAndIndexes) {
    auto db = open(QStringLiteral("sps.db"));
    QString message;
    // Called directly because the fixture's check is fixed to the main layout.
    ASSERT_EQ(schema::CheckSchema(*db, schema::SpsSchema(), message), 1) << message.toStdString();
    for (const char* index : schema::Sps3DIndexStatements())
        exec(*db, QString::fromLatin1(index));
    EXPECT_EQ(storedSql(*db, QStringLiteral("headers")),
              QStringLiteral("CREATE TABLE headers ( 'aproject_id' INT, 'id' INT, 'line' TEXT)"));
    EXPECT_TRUE(schema::hasColumn(*db, QStringLiteral("sources"), QStringLiteral("hhmmss")));
    CSqliteDBRecordSet idx;
    // Sorted by name, so the rows below have a fixed order. Indexes SQLite makes by itself would
    // be listed as well, so a count of 4 means that only the created ones exist.
    ASSERT_EQ(idx.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), *db), 0);
    ASSERT_EQ(idx.GetRowCount(), 4);
    EXPECT_EQ(idx.cell(0, 0), QStringLiteral("headers_swath_id"));
    EXPECT_EQ(idx.cell(1, 0), QStringLiteral("receivers_swath_id"));
    EXPECT_EQ(idx.cell(2, 0), QStringLiteral("relations_swath_id"));
    EXPECT_EQ(idx.cell(3, 0), QStringLiteral("sources_swath_id"));
}

} // namespace
