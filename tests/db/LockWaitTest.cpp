// Every write waits for another program's short write, shows a longer wait with its Cancel, and a refusal
// names the file and what holds it; a folder the person may not write is named on both libraries.
#include "DbTestSupport.h"

#include "db/DatabaseFile.h"
#include "db/Statement.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/ScriptedUi.h"
#include "support/UserWhomModesStop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace dbtest;

namespace {

// The table starts with one row holding 1, so value() gives "2" after exactly one completed
// readThenWrite() and "1" when the write was refused.
class LockWaits : public OnBothLibraries {
protected:
    void SetUp() override {
        m_db = open(QStringLiteral("held.db"));
        exec(*m_db, QStringLiteral("CREATE TABLE t (v INTEGER)"));
        exec(*m_db, QStringLiteral("INSERT INTO t VALUES (1)"));
    }
    // A write that reads first: the value is read inside the transaction and written back plus one.
    int readThenWrite(QString& error) {
        // The returned number tells the step that failed: 1 the begin, 2 the read, 3 the update, 4
        // the commit; 0 means committed. A test that expects 1 thus also checks that the lock is
        // met before the value is read.
        Transaction transaction(*m_db);
        if (!transaction.ok()) {
            error = transaction.errorText();
            return 1;
        }
        Statement read(*m_db, QStringLiteral("SELECT v FROM t"));
        if (read.step() != db::SQLITE_ROW) {
            error = read.errorText();
            return 2;
        }
        const std::int64_t value = read.columnInt64(0);
        // A SELECT that stopped on a row stays active until it is reset, so it is ended before the
        // update and the commit.
        read.reset();
        Statement write(*m_db, QStringLiteral("UPDATE t SET v = ?"));
        write.bindAll({value + 1});
        if (write.exec() != db::SQLITE_OK) {
            error = write.errorText();
            return 3;
        }
        if (transaction.commit() != db::SQLITE_OK) {
            error = transaction.errorText();
            return 4;
        }
        return 0;
    }
    QString value() {
        CSqliteDBRecordSet rs;
        EXPECT_EQ(rs.Query(QStringLiteral("SELECT v FROM t"), *m_db), 0) << rs.m_errorText.toStdString();
        return rs.GetItem(0);
    }
    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(LockWaits);

TEST_P(LockWaits, AWriteThatReadsFirstWaitsForAnotherProgramsShortWrite) {
    support::ScriptedUi ui;
    const support::LockWaitShown shown;
    // This test makes no release() call, so the write can succeed only if the holder lets go by
    // itself while the transaction waits.
    support::HeldDatabase other(m_db->m_fileName, QStringLiteral("IMMEDIATE"), 300);
    ASSERT_TRUE(other.held());
    QString error;
    EXPECT_EQ(readThenWrite(error), 0) << error.toStdString();
    EXPECT_EQ(value(), QStringLiteral("2"));
    // A moment's wait shows no window.
    EXPECT_TRUE(ui.progresses().empty());
}

TEST_P(LockWaits, ALongerWaitShowsTheProgressWindowAndTheRefusalNamesTheFileAnotherProgramWrites) {
    support::ScriptedUi ui;
    const support::LockWaitShown shown;
    const support::LockWait wait(900);
    // SetUp opened m_db before the wait was set to 900, so the open connection has to be given the
    // new value explicitly.
    m_db->SetLockWait(db::LockWaitMs());
    support::HeldDatabase other(m_db->m_fileName, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    QString error;
    // 1 is the failed begin: the value was not even read, so nothing stale could be written back.
    EXPECT_EQ(readThenWrite(error), 1);
    EXPECT_EQ(error, QStringLiteral("Another program is writing to %1 and did not finish within 0.9 s.\n"
                                    "database is locked")
                         .arg(m_db->m_fileName));
    ASSERT_EQ(ui.progresses().size(), 1u);
    const support::RecordingProgress& window = *ui.progresses().front();
    ASSERT_EQ(window.messages().size(), 1);
    EXPECT_TRUE(window.messages().front().startsWith(
        QStringLiteral("Another program is writing to %1: waiting up to 0.9 s").arg(m_db->m_fileName)))
        << window.messages().front().toStdString();
    EXPECT_TRUE(window.finished());
    other.release();
    EXPECT_EQ(value(), QStringLiteral("1"));
}

TEST_P(LockWaits, TheWaitsCancelEndsItAtOnceAndIsSaidAsACancel) {
    support::ScriptedUi ui;
    const support::LockWaitShown shown;
    // The wait is far longer than the 10000 ms allowed below, so a quick return can come only from
    // the cancel and not from the wait running out.
    m_db->SetLockWait(30000);
    support::HeldDatabase other(m_db->m_fileName, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    // Arranged beforehand, because readThenWrite() keeps this thread busy until the wait is over.
    ui.cancelProgressAtStep(3);
    QElapsedTimer took;
    took.start();
    QString error;
    EXPECT_EQ(readThenWrite(error), 1);
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_TRUE(m_db->LockWaitCancelled());
    // The engine's own line is the same as after a wait that ran out; only the first line tells a
    // cancel from that.
    EXPECT_EQ(error, QStringLiteral("Another program is writing to %1: the wait for it was cancelled.\n"
                                    "database is locked")
                         .arg(m_db->m_fileName));
    other.release();
    EXPECT_EQ(value(), QStringLiteral("1"));
}

// A read snapshot takes no write lock: it reads beside another program's write.
TEST_P(LockWaits, AReadSnapshotTakesNoWriteLock) {
    // With no wait allowed, a lock conflict shows at once as a failure instead of being hidden by
    // a wait.
    const support::LockWait quick(0);
    m_db->SetLockWait(0);
    support::HeldDatabase other(m_db->m_fileName, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    Transaction read(*m_db, Transaction::Begin::Read);
    EXPECT_TRUE(read.ok()) << read.errorText().toStdString();
    // Runs on m_db inside the open read transaction. A holder that began as IMMEDIATE still lets
    // others read, and they see the value last committed.
    EXPECT_EQ(value(), QStringLiteral("1"));
    Transaction write(*m_db, Transaction::Begin::Immediate);
    EXPECT_FALSE(write.ok());
}

// The engine needs to make its journal beside the file: in a folder this user may not write, both libraries'
// refusals (SQLCipher's "unable to open database file" of a keyed file too) name the folder and the right.
TEST_P(LockWaits, AWriteInAFolderWithoutWriteRightNamesTheFolderAndTheRight) {
    // Only the SQLCipher run gets a key, so the same body covers a keyed file there and an unkeyed
    // one on plain SQLite.
    const bool cipher = library().startsWith(QLatin1String("libsqlcipher"));
    const QString folder = m_dir.file(QStringLiteral("shut"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("keyed.db"));
    const QString key = cipher ? QStringLiteral("secret") : QString();
    {
        // The file is made and closed while its folder can still be written; afterwards even
        // creating it would fail.
        CSqliteDB made(library());
        ASSERT_EQ(made.Open(path, key), 0) << made.m_errorText.toStdString();
        exec(made, QStringLiteral("CREATE TABLE lines (comment TEXT)"));
        exec(made, QStringLiteral("INSERT INTO lines VALUES ('a')"));
        made.Close();
    }
    const QByteArray folderName = QFile::encodeName(folder);
    // Mode bits do not stop root. When the tests run as root, the directory, folder and file are
    // given to kNobody, so that the folder's mode is what stands in the way and not the ownership.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(m_dir.path()).constData(), support::kNobody, support::kNobody), 0);
        ASSERT_EQ(::chown(folderName.constData(), support::kNobody, support::kNobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), support::kNobody, support::kNobody), 0);
    }
    // 0555 takes away writing but leaves reading and searching, so the database can still be
    // opened through the folder.
    ASSERT_EQ(::chmod(folderName.constData(), 0555), 0);
    const QString lib = library();
    // Each failing step returns a number of its own: 1 open, 2 read, 3 a write that went through,
    // 4 the wrong opening of the text, 5 the folder not named. A failure of the last check so
    // shows where it happened.
    const int result = support::asAUserWhomModesStop([&] {
        CSqliteDB db(lib);
        if (db.Open(path, key) != 0) return 1;
        // The read has to work first; it shows that the file and key are good and that only the
        // write is refused.
        if (db.Execute(QStringLiteral("SELECT count(*) FROM lines")) != 0) return 2;
        Statement update(db, QStringLiteral("UPDATE lines SET comment = ?"));
        update.bindAll({QStringLiteral("b")});
        if (update.exec() == db::SQLITE_OK) return 3;
        const QString said = update.errorText();
        if (!said.startsWith(QStringLiteral("%1 is read-only: nothing is written.").arg(path))) return 4;
        if (!said.contains(QStringLiteral("needs write permission for its folder %1, where the journal of a "
                                          "write is made")
                               .arg(folder)))
            return 5;
        db.Close();
        return 0;
    });
    ::chmod(folderName.constData(), 0755);
    // The folder is writable again before the first assertion that could leave the test, so the
    // temporary directory can be cleaned up even after a failure.
    ASSERT_NE(result, support::kCannotDropRights);
    EXPECT_EQ(result, 0);
}

} // namespace
