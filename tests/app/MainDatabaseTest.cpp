/*
 * Opens database files through the application's OpenMainDatabase and checks its result, the
 * messages shown and what is left in the file. A test first builds its file, with makeMainFile or
 * with a CSqliteDB of its own, and queues the message it expects before the call that raises it.
 * The application object comes from the fixture and is shared by the calls of one test, so fields
 * set on it take effect at the next opening. The keyed tests choose their library themselves
 * instead of taking it from a parameter.
 */
#include "AppTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace apptest;

namespace {

// Main database tests run with the application's connections on each SQLite build.
class MainDatabase : public AppFixture, public ::testing::WithParamInterface<const char*> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    // The first call builds the application on the library under test. Later calls return that
    // same object, which is why a test can set a field through app() and then open through app().
    CzelmorApp& app() { return m_app ? *m_app : makeApp(library()); }
    QStringList tempTables() {
        CSqliteDBRecordSet set;
        // Temporary tables belong to one connection, so the query has to run on the application's
        // own connection; a second one on the same file would not see them.
        EXPECT_EQ(set.Query(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='table'"),
                            *app().m_mainDb),
                  0);
        QStringList names;
        for (int r = 0; r < set.GetRowCount(); ++r)
            names.append(set.cell(r, 0).toString());
        return names;
    }
};
INSTANTIATE_TEST_SUITE_P(Libraries, MainDatabase, ::testing::Values(kCipher, kPlain),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Wrapping one side in std::string compares the characters; two const
                             // char pointers would be compared by address.
                             return std::string(info.param == std::string(kCipher) ? "sqlcipher" : "sqlite3");
                         });

TEST_P(MainDatabase, OpensAndPreparesAFullDatabase) {
    const QString path = makeMainFile(QStringLiteral("main.db"), QString(), library());
    ASSERT_EQ(app().OpenMainDatabase(path, QString()), 1);
    EXPECT_EQ(app().m_mainDb->LibraryPath(), library());
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_TRUE(app().m_mainDb->IsOpen());
    EXPECT_EQ(tempTables(), QStringList{QStringLiteral("receiverlist")});
    // The listing of the file stays in the schema-listing set.
    EXPECT_EQ(app().m_masterSet->GetRowCount(), 36);
    // The built-in indexes, one on every column that refers to another table's rows, and those of the names.
    QStringList indexes = {QStringLiteral("alines_xid"), QStringLiteral("cdpcoords_line_id"),
                           QStringLiteral("contoures2D_project_id"), QStringLiteral("lines_country_id")};
    // Section 5 is the sixth word: in CREATE INDEX IF NOT EXISTS name ON ... the words 0 to 4 come
    // before the name.
    for (const QString& statement : schema::MainIndexStatements())
        indexes << statement.section(QLatin1Char(' '), 5, 5);
    // The lists are compared as one joined string, so a name given twice or out of order would
    // fail the comparison.
    indexes.removeDuplicates();
    indexes.sort();
    // Keeps the comparison meaningful: the four names written out above would not reach this
    // number without the schema's statements.
    EXPECT_GT(indexes.size(), 40);
    EXPECT_TRUE(indexes.contains(QStringLiteral("rlLink2D_rline_id")));
    EXPECT_EQ(namesOf(path, "index"), indexes.join(QLatin1Char('\n')));
}

TEST_P(MainDatabase, MissingFileFailsInTheEngineAndIsNotCreated) {
    const QString path = m_dir.file(QStringLiteral("nowhere.db"));
    m_ui.expectMessage(QStringLiteral("%1 (key:)\nconnect error\n").arg(path));
    EXPECT_EQ(app().OpenMainDatabase(path, QString()), 0);
    // An SQLite open can create a file that is missing, so the failed result alone would not show
    // that the disk was left as it was.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(app().m_mainDb->IsOpen());
}

TEST_P(MainDatabase, FileWithoutTablesIsRefusedSilently) {
    const QString path = m_dir.file(QStringLiteral("empty.db"));
    {
        // The inner block ends this connection before the application opens the file. Note the two
        // conventions: CSqliteDB gives 0 for success, OpenMainDatabase gives 1.
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0);
        // Creating and dropping a table makes SQLite write a real database file that holds no
        // tables, unlike a file that was merely opened.
        ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (a); DROP TABLE t;")), 0);
    }
    EXPECT_EQ(app().OpenMainDatabase(path, QString()), 0);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(namesOf(path, "table"), QString());
}

TEST_P(MainDatabase, MissingTableIsCreatedAndTheFileAccepted) {
    const QString path = makeMainFile(QStringLiteral("main.db"), QString(), library());
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0);
        // The other tables stay, so this file is incomplete but not empty, which is the difference
        // from the refused file of the test before.
        ASSERT_EQ(db.Execute(QStringLiteral("DROP TABLE permits")), 0);
    }
    ASSERT_EQ(app().OpenMainDatabase(path, QString()), 1);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_TRUE(schema::hasTable(*app().m_mainDb, QStringLiteral("permits")));
    EXPECT_TRUE(
        schema::hasColumn(*app().m_mainDb, QStringLiteral("permits"), QStringLiteral("projection_id")));
}

TEST_P(MainDatabase, TableThatDiffersIsReportedAndTheFileRefused) {
    const QString path = m_dir.file(QStringLiteral("odd.db"));
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0);
        // The table has a column called name where the schema wants country, and the message gives
        // the wanted column, not the surplus one.
        ASSERT_EQ(db.Execute(QStringLiteral(
                      "CREATE TABLE countries (xid INTEGER PRIMARY KEY, name TEXT, code TEXT)")),
                  0);
    }
    m_ui.expectMessage(
        QStringLiteral("Field 'country' not specified in table countries!\nSelect the proper database!"));
    EXPECT_EQ(app().OpenMainDatabase(path, QString()), 0);
    // Nothing was created in a file that does not match.
    EXPECT_EQ(namesOf(path, "table"), QStringLiteral("countries"));
}

TEST_P(MainDatabase, WorkingDirectoryWithAnApostropheHoldsTheTemporaryFiles) {
    // An apostrophe ends an SQL string literal unless it is doubled, so this path breaks any
    // statement that inserts it as it stands.
    const QString work = m_dir.file(QStringLiteral("it's work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString path = makeMainFile(QStringLiteral("main.db"), QString(), library());
    // Has to be set before the opening, because the opening is what hands the directory to SQLite.
    app().m_workingDirectory = work;
    ASSERT_EQ(app().OpenMainDatabase(path, QString()), 1);
    EXPECT_TRUE(m_ui.messages().empty());
    CSqliteDBRecordSet set;
    ASSERT_EQ(set.Query(QStringLiteral("PRAGMA temp_store_directory"), *app().m_mainDb), 0);
    ASSERT_EQ(set.GetRowCount(), 1);
    EXPECT_EQ(set.cell(0, 0), work);
    ASSERT_EQ(set.Query(QStringLiteral("PRAGMA temp_store"), *app().m_mainDb), 0);
    // In SQLite 1 stands for FILE: temporary tables go to disk and not to memory.
    EXPECT_EQ(set.cell(0, 0), QStringLiteral("1"));
}

TEST_P(MainDatabase, ReopeningClosesThePreviousFile) {
    const QString first = makeMainFile(QStringLiteral("first.db"), QString(), library());
    const QString second = makeMainFile(QStringLiteral("second.db"), QString(), library());
    ASSERT_EQ(app().OpenMainDatabase(first, QString()), 1);
    // Copied by value, since the second opening changes the field on the same m_mainDb object.
    const unsigned long long serial = app().m_mainDb->m_openSerial;
    ASSERT_EQ(app().OpenMainDatabase(second, QString()), 1);
    EXPECT_NE(app().m_mainDb->m_openSerial, serial);
    EXPECT_EQ(app().m_mainDb->m_fileName, second);
}

// Keys need the encrypting build.
class KeyedMainDatabase : public AppFixture {};

TEST_F(KeyedMainDatabase, WrongOrEmptyKeyFailsAtTheFirstStatement) {
    const QString key = QStringLiteral("right-key");
    const QString path = makeMainFile(QStringLiteral("keyed.db"), key, QString::fromLatin1(kCipher));
    CzelmorApp& app = makeApp(QString::fromLatin1(kCipher));
    // The empty key matters as well: the encrypted file is then read as a plain one. Both attempts
    // fail at a statement, because SQLite reads the file only when it first needs its content.
    for (const QString& tried : {QStringLiteral("wrong-key"), QString()}) {
        m_ui.expectMessage(
            QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist\nfile is encrypted or is not a database"));
        EXPECT_EQ(app.OpenMainDatabase(path, tried), 0);
    }
    // The same application object opens the file after two failures, so a failed attempt must
    // leave nothing behind that blocks the next.
    ASSERT_EQ(app.OpenMainDatabase(path, key), 1);
    for (const QString& text : m_ui.messageTexts()) {
        EXPECT_FALSE(text.contains(key));
        EXPECT_FALSE(text.contains(QStringLiteral("wrong-key")));
    }
}

TEST_F(KeyedMainDatabase, KeyWithoutEncryptionSupportIsReportedMasked) {
    const QString path = makeMainFile(QStringLiteral("plain.db"), QString(), QString::fromLatin1(kPlain));
    CzelmorApp& app = makeApp(QString::fromLatin1(kPlain));
    const QString key = QStringLiteral("top-secret");
    // The mask has eight asterisks for a key of ten characters, so it does not give away the
    // length. An empty key shows as nothing after the colon.
    m_ui.expectMessage(
        QStringLiteral("%1 (key:********)\nconnect error\nDatabase Encryption Not Supported !").arg(path));
    EXPECT_EQ(app.OpenMainDatabase(path, key), 0);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_FALSE(m_ui.messages()[0].text.contains(key));
    // The application keeps a message text of its own, which has to be free of the key as well.
    EXPECT_FALSE(app.m_message.contains(key));
}

} // namespace
