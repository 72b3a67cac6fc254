/*
 * Pins down the connection class: what its calls return and what error text they leave in each
 * state, how keys behave, and how the SQLite library is loaded. The Connection tests run once per
 * library, while the key and loading tests name the library they need. A connection binds to its
 * library when constructed, then Open, Execute, Rekey and Close return 0 on success and leave
 * their message in m_errorText. Tests that check what reached the disk close one connection by
 * ending its scope before another opens the same file.
 */
#include "DbTestSupport.h"

#include "db/Statement.h"

#include <QFileInfo>

using namespace dbtest;

namespace {

class Connection : public OnBothLibraries {};
INSTANTIATE_ON_BOTH_LIBRARIES(Connection);

// Walks one object through closed, open and closed again, so the order of the steps matters: each
// expectation rests on the state the previous ones left.
TEST_P(Connection, StateCasesOfExecuteCloseAndRekey) {
    CSqliteDB db(library());
    ASSERT_TRUE(db.m_libraryLoaded);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Close(), 0) << "closing a closed connection";

    EXPECT_EQ(db.Execute(QStringLiteral("SELECT 1")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Database not connected"));

    // A marker text, so that an untouched message can be told from one that was emptied or
    // rewritten.
    db.m_errorText = QStringLiteral("kept");
    EXPECT_EQ(db.Rekey(QStringLiteral("k")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("kept")) << "Rekey on a closed connection leaves the text";

    const QString path = m_dir.file(QStringLiteral("new.db"));
    ASSERT_FALSE(QFileInfo::exists(path));
    // An empty key means no encryption, which both libraries accept.
    ASSERT_EQ(db.Open(path, QString()), 0);
    EXPECT_TRUE(QFileInfo::exists(path)) << "opening a missing file creates it";
    EXPECT_EQ(db.m_fileName, path);

    EXPECT_NE(db.Execute(QStringLiteral("SELEKT 1")), 0);
    EXPECT_TRUE(db.m_errorText.contains(QLatin1String("syntax error"))) << db.m_errorText.toStdString();
    // One Execute call runs both statements of the text.
    EXPECT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (a INT); INSERT INTO t VALUES (1)")), 0);
    EXPECT_TRUE(db.m_errorText.isEmpty()) << "a successful statement empties the error text";

    EXPECT_EQ(db.Close(), 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.m_fileName, path) << "Close keeps the file name";
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT 1")), 1);
}

TEST_P(Connection, VersionComesFromTheLoadedLibrary) {
    CSqliteDB db(library());
    const QString version = db.GetLibVersion();
    // Just the major version is compared, because the two libraries are of different releases.
    EXPECT_TRUE(version.startsWith(QLatin1String("3."))) << version.toStdString();
}

TEST_P(Connection, DestroyingAnOpenConnectionReleasesTheFile) {
    const QString path = m_dir.file(QStringLiteral("lock.db"));
    {
        auto first = std::make_unique<CSqliteDB>(library());
        ASSERT_EQ(first->Open(path, QString()), 0);
        exec(*first, QStringLiteral("CREATE TABLE t (a INT)"));
        // The exclusive lock keeps other connections out until this one ends, and row 1 stays
        // uncommitted.
        exec(*first, QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)"));
    } // destroyed inside its transaction: the handle must be closed and the lock released
    CSqliteDB second(library());
    ASSERT_EQ(second.Open(path, QString()), 0);
    // Would fail with a lock error if the destroyed connection had left its handle open.
    EXPECT_EQ(second.Execute(QStringLiteral("INSERT INTO t VALUES (2)")), 0) << second.m_errorText.toStdString();
    CSqliteDBRecordSet rs;
    ASSERT_EQ(rs.Query(QStringLiteral("SELECT count(*) FROM t"), second), 0);
    // The one row is the 2 inserted above; had row 1 been committed, the count would be 2.
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("1")) << "the unfinished transaction was rolled back";
}

TEST(ConnectionKeys, KeyedFileOpensOnlyWithItsKey) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("keyed.db"));
    // The quote in the key checks that it is escaped on its way to the engine; the sqlcipher call
    // below has to double it by hand.
    const QString key = QStringLiteral("s3cr'et key");
    {
        CSqliteDB db(QString::fromLatin1(kCipher));
        ASSERT_TRUE(db.m_encryptionSupported);
        ASSERT_EQ(db.Open(path, key), 0);
        ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('payload')")), 0)
            << db.m_errorText.toStdString();
    }
    {
        CSqliteDB db(QString::fromLatin1(kCipher));
        ASSERT_EQ(db.Open(path, key), 0);
        CSqliteDBRecordSet rs;
        ASSERT_EQ(rs.Query(QStringLiteral("SELECT a FROM t"), db), 0) << rs.m_errorText.toStdString();
        EXPECT_EQ(rs.GetItem(0), QStringLiteral("payload"));
    }
    // Covers a wrong key and no key at all; both must fail in the same way.
    for (const QString& wrong : {QStringLiteral("wrong"), QString()}) {
        CSqliteDB db(QString::fromLatin1(kCipher));
        EXPECT_EQ(db.Open(path, wrong), 0) << "a wrong key is not detected by Open";
        // SQLite reads the file at the first statement that needs the schema, so this is where the
        // key is first tested. With IF EXISTS a missing table is no error, so a failure here can
        // come from the file alone.
        EXPECT_NE(db.Execute(QStringLiteral("DROP TABLE IF EXISTS receiverlist")), 0);
        EXPECT_EQ(db.m_errorText, QStringLiteral("file is encrypted or is not a database"));
    }
    // The command-line tools agree: sqlcipher reads it with the key, sqlite3 cannot.
    const ToolRun cipher = runTool(QStringLiteral("sqlcipher"), {path},
                                   QStringLiteral("PRAGMA key = 's3cr''et key';\nSELECT a FROM t;\n"));
    EXPECT_TRUE(cipher.out.contains(QLatin1String("payload"))) << cipher.err.toStdString();
    const ToolRun plain = runTool(QStringLiteral("sqlite3"), {path}, QStringLiteral("SELECT a FROM t;\n"));
    EXPECT_FALSE(plain.out.contains(QLatin1String("payload")));
    // Matches a part of the message, because its full wording differs between SQLite releases.
    EXPECT_TRUE(plain.err.contains(QLatin1String("not a database"))) << plain.err.toStdString();
    EXPECT_FALSE(fileBytes(path).contains("payload")) << "the file is encrypted on disk";
}

TEST(ConnectionKeys, RekeyChangesTheKey) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("rekey.db"));
    {
        CSqliteDB db(QString::fromLatin1(kCipher));
        ASSERT_EQ(db.Open(path, QStringLiteral("old")), 0);
        ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (a INT)")), 0);
        // Rekey works on the open connection, and the scope then closes it, so both checks below
        // start from the file on disk.
        EXPECT_EQ(db.Rekey(QStringLiteral("new")), 0);
    }
    CSqliteDB withOld(QString::fromLatin1(kCipher));
    // Open succeeds even with the outdated key; the SELECT that follows is the real check.
    ASSERT_EQ(withOld.Open(path, QStringLiteral("old")), 0);
    EXPECT_NE(withOld.Execute(QStringLiteral("SELECT count(*) FROM t")), 0);
    CSqliteDB withNew(QString::fromLatin1(kCipher));
    ASSERT_EQ(withNew.Open(path, QStringLiteral("new")), 0);
    EXPECT_EQ(withNew.Execute(QStringLiteral("SELECT count(*) FROM t")), 0) << withNew.m_errorText.toStdString();
}

TEST(ConnectionKeys, KeyWithoutEncryptionIsRefusedAndNothingStaysOpen) {
    support::TempDir dir;
    CSqliteDB db(QString::fromLatin1(kPlain));
    ASSERT_TRUE(db.m_libraryLoaded);
    EXPECT_FALSE(db.m_encryptionSupported);
    // The key is refused rather than ignored, since ignoring it would leave the caller with an
    // unencrypted file.
    EXPECT_EQ(db.Open(dir.file(QStringLiteral("plain.db")), QStringLiteral("key")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Database Encryption Not Supported !"));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.m_fileName.isEmpty()) << "no file name is recorded after a failed open";
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT 1")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Database not connected"));

    // The same object remains usable after the refusal: without a key it opens, and then Rekey is
    // refused for the same reason.
    ASSERT_EQ(db.Open(dir.file(QStringLiteral("plain.db")), QString()), 0);
    EXPECT_EQ(db.Rekey(QStringLiteral("x")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Database Encryption Not Supported !"));
}

TEST(ConnectionKeys, BothLibrariesWorkSideBySide) {
    support::TempDir dir;
    CSqliteDB cipher(QString::fromLatin1(kCipher));
    CSqliteDB plain(QString::fromLatin1(kPlain));
    // Different function tables show that neither library's symbols have replaced the other's in
    // this process.
    EXPECT_NE(cipher.Api(), plain.Api());
    EXPECT_EQ(cipher.GetLibVersion(), QStringLiteral("3.15.2"));
    EXPECT_NE(plain.GetLibVersion(), QStringLiteral("3.15.2"));
    ASSERT_EQ(cipher.Open(dir.file(QStringLiteral("a.db")), QStringLiteral("k")), 0);
    ASSERT_EQ(plain.Open(dir.file(QStringLiteral("b.db")), QString()), 0);
    EXPECT_EQ(cipher.Execute(QStringLiteral("CREATE TABLE t (a INT)")), 0);
    EXPECT_EQ(plain.Execute(QStringLiteral("CREATE TABLE t (a INT)")), 0);
    // The same library file is loaded once and shared.
    CSqliteDB again(QString::fromLatin1(kCipher));
    EXPECT_EQ(again.Api(), cipher.Api());
}

// A library that loads but lacks a needed function is treated like one that cannot be found, so no
// call can reach a null function pointer later.
TEST(ConnectionLoading, LibraryLackingARequiredEntryPointNeverOpens) {
    support::TempDir dir;
    CSqliteDB db(stubLibrary("sqlite_stub_missing_step"));
    EXPECT_FALSE(db.m_libraryLoaded);
    EXPECT_FALSE(db.m_encryptionSupported);
    // The loading error comes before the encryption error: with a key the message is still the one
    // about the library.
    for (const QString& key : {QString(), QStringLiteral("k")}) {
        EXPECT_EQ(db.Open(dir.file(QStringLiteral("x.db")), key), 1);
        EXPECT_EQ(db.m_errorText, QStringLiteral("Can't load sqlite library"));
    }
    CSqliteDBRecordSet rs;
    // A record set has its own code for this case and takes over the same text.
    EXPECT_EQ(rs.Query(QStringLiteral("SELECT 1"), db), CSqliteDBRecordSet::SRS_NO_LIBRARY);
    EXPECT_EQ(rs.m_errorText, QStringLiteral("Can't load sqlite library"));

    CSqliteDB missing(QStringLiteral("libno-such-sqlite.so"));
    EXPECT_FALSE(missing.m_libraryLoaded);
    EXPECT_EQ(missing.Open(dir.file(QStringLiteral("x.db")), QString()), 1);
    EXPECT_EQ(missing.m_errorText, QStringLiteral("Can't load sqlite library"));
}

// The key functions are optional: lacking them refuses keys, but opening without a key still
// works.
TEST(ConnectionLoading, LibraryWithoutKeyFunctionsOnlySwitchesEncryptionOff) {
    support::TempDir dir;
    CSqliteDB db(stubLibrary("sqlite_stub_no_key"));
    EXPECT_TRUE(db.m_libraryLoaded);
    EXPECT_FALSE(db.m_encryptionSupported);
    // The stub's own version text proves that the answer comes from the library that was loaded.
    EXPECT_EQ(db.GetLibVersion(), QStringLiteral("0.0.0-stub"));
    EXPECT_EQ(db.Open(dir.file(QStringLiteral("x.db")), QStringLiteral("k")), 1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Database Encryption Not Supported !"));
    EXPECT_EQ(db.Open(dir.file(QStringLiteral("x.db")), QString()), 0);
    EXPECT_TRUE(db.IsOpen());
}

TEST(ConnectionText, Utf8Conversions) {
    EXPECT_TRUE(Utf8ToWide(nullptr).isEmpty());
    // The input is spelled as UTF-8 bytes, for example C3 81 for Á and C5 B1 for ű. The letter
    // after an escape must not be a hex digit, or the compiler would read it as part of the
    // escape.
    EXPECT_EQ(Utf8ToWide("\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91"), QStringLiteral("Árvíztűrő"));
    EXPECT_EQ(WideToUtf8(QStringLiteral("ő")), QByteArray("\xC5\x91"));
    EXPECT_TRUE(WideToUtf8(QString()).isEmpty());
}

} // namespace
