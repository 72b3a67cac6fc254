// A database file's text encoding read from its header, and the rewrite of a file into another encoding:
// everything kept, and a failure, a Cancel or a kill leaving the original as it was. On files the sqlite3
// tool made, on both SQLite libraries.
#include "DbTestSupport.h"

#include "db/SqliteDB.h"
#include "db/TextEncoding.h"
#include "platform/Progress.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace textencoding {

using dbtest::runTool;

QString sql3(const QString& path, const QString& sql) {
    const dbtest::ToolRun run = runTool(QStringLiteral("sqlite3"), {path}, sql);
    return run.exitCode == 0 ? run.out.trimmed() : QStringLiteral("error: ") + run.err.trimmed();
}

// Steps without end, cancelling at step cancelAt, or calling stop at step stopAt.
class CountingProgress : public platform::Progress {
public:
    void start(const QString& title, int, int) override { titles.append(title); }
    void setPos(int) override {}
    bool step() override {
        ++steps;
        if (steps == stopAt && stop) stop();
        if (steps == cancelAt) m_cancelled = true;
        return !m_cancelled;
    }
    void setMessage(const QString&) override {}
    bool cancelled() const override { return m_cancelled; }
    void finish() override { finished = true; }

    int steps = 0;
    int cancelAt = -1;
    int stopAt = -1;
    std::function<void()> stop;
    bool finished = false;
    QStringList titles;

private:
    bool m_cancelled = false;
};

// Everything a rewrite must keep, as the sqlite3 tool reads it: the dump, every rowid and the pragmas.
QString everything(const QString& path) {
    return sql3(path,
                QStringLiteral(
                    ".dump\n"
                    "SELECT 'rowids', group_concat(rowid) FROM (SELECT rowid FROM points ORDER BY rowid);\n"
                    "SELECT 'order', group_concat(name) FROM points;\n"
                    "SELECT 'types', group_concat(typeof(v)) FROM points;\n"
                    "PRAGMA user_version;\nPRAGMA application_id;\nPRAGMA page_size;\n"
                    "PRAGMA auto_vacuum;\n"));
}

class TextEncoding : public dbtest::OnBothLibraries {
protected:
    // A UTF-16le file as another program makes it: rows of every storage class with gaps in the rowids,
    // a counter, a table without rowid, an index, a trigger, a view, statistics and the header pragmas.
    QString makeSource(int extraRows = 0) {
        const QString path = m_dir.file(QStringLiteral("source.db"));
        QString script = QStringLiteral(
            "PRAGMA encoding='UTF-16le'; PRAGMA page_size=8192; PRAGMA auto_vacuum=2;\n"
            "CREATE TABLE points (name TEXT, v, easting INTEGER);\n"
            "INSERT INTO points (rowid,name,v,easting) VALUES "
            "(3,'árvíztűrő','x',1),(9,'b',2.5,2),(4,'c',NULL,3),"
            "(20,'d',X'00FF10',4),(21,'e',7,5),(22,'',' ',6);\n"
            "DELETE FROM points WHERE rowid=21;\n"
            "CREATE TABLE counter (id INTEGER PRIMARY KEY AUTOINCREMENT, t TEXT);\n"
            "INSERT INTO counter (t) VALUES ('a'),('b'),('c'); DELETE FROM counter WHERE id=3;\n"
            "CREATE TABLE keyed (k TEXT PRIMARY KEY, n) WITHOUT ROWID;\n"
            "INSERT INTO keyed VALUES ('zö',1),('a',2);\n"
            "CREATE INDEX points_easting ON points (easting);\n"
            "CREATE TRIGGER points_log AFTER DELETE ON points BEGIN INSERT INTO counter (t) VALUES "
            "(old.name); END;\n"
            "CREATE VIEW named AS SELECT name FROM points WHERE name <> '';\n"
            "ANALYZE;\n"
            "PRAGMA user_version=42; PRAGMA application_id=1234;\n");
        if (extraRows > 0)
            script +=
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                               "INSERT INTO points (name,v,easting) SELECT 'row'||i, i*0.5, i FROM n;\n")
                    .arg(extraRows);
        EXPECT_EQ(sql3(path, script), QString());
        EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-16le"));
        return path;
    }
};

TEST_P(TextEncoding, TheHeaderTellsTheEncodingOfFilesOfOtherTools) {
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        const QString path = m_dir.file(QStringLiteral("%1.db").arg(QLatin1String(encoding)));
        ASSERT_EQ(
            sql3(path,
                 QStringLiteral("PRAGMA encoding='%1'; CREATE TABLE t(a);").arg(QLatin1String(encoding))),
            QString());
        EXPECT_EQ(db::FileTextEncoding(path), QLatin1String(encoding));
        CSqliteDB connection(library());
        ASSERT_EQ(connection.Open(path, QString()), 0);
        EXPECT_EQ(db::ConnectionTextEncoding(connection), QLatin1String(encoding));
    }
    // Nothing to tell: no file, an empty one, and one that is no database.
    QFile empty(m_dir.file(QStringLiteral("empty.db")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(m_dir.file(QStringLiteral("text.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(200, 'x'));
    text.close();
    for (const char* name : {"missing.db", "empty.db", "text.db"})
        EXPECT_EQ(db::FileTextEncoding(m_dir.file(QString::fromLatin1(name))), QString()) << name;
}

TEST_P(TextEncoding, ARewriteKeepsEveryTableRowRowidIndexTriggerViewAndPragma) {
    const QString path = makeSource();
    const QString before = everything(path);
    ASSERT_FALSE(before.startsWith(QStringLiteral("error")));
    for (const char* encoding : {"UTF-8", "UTF-16be", "UTF-16le"}) {
        SCOPED_TRACE(encoding);
        CountingProgress progress;
        const platform::Status rewritten =
            db::RewriteInEncoding(library(), path, QLatin1String(encoding), progress);
        ASSERT_TRUE(rewritten.ok()) << rewritten.message().toStdString();
        EXPECT_EQ(db::FileTextEncoding(path), QLatin1String(encoding));
        EXPECT_EQ(everything(path), before);
        EXPECT_EQ(sql3(path, QStringLiteral("PRAGMA integrity_check; SELECT seq FROM sqlite_sequence;")),
                  QStringLiteral("ok\n3"));
        EXPECT_FALSE(QFile::exists(db::EncodingPartFile(path)));
        EXPECT_TRUE(progress.finished);
    }
    // The trigger still works, and the counter goes on from where it was.
    EXPECT_EQ(
        sql3(path,
             QStringLiteral(
                 "DELETE FROM points WHERE rowid=9; SELECT id||t FROM counter ORDER BY id DESC LIMIT 1;")),
        QStringLiteral("4b"));
}

TEST_P(TextEncoding, ACancelOrAFailureLeavesTheOriginalAsItWas) {
    const QString path = makeSource(25000);
    const QByteArray original = dbtest::fileBytes(path);
    {
        CountingProgress progress;
        progress.cancelAt = 2;
        const platform::Status rewritten =
            db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
        ASSERT_FALSE(rewritten.ok());
        EXPECT_EQ(
            rewritten.message(),
            QStringLiteral("The conversion of %1 to UTF-8 was cancelled; the file is unchanged.").arg(path));
        EXPECT_EQ(progress.steps, 2);
    }
    EXPECT_EQ(dbtest::fileBytes(path), original);
    EXPECT_FALSE(QFile::exists(db::EncodingPartFile(path)));

    // Another program holding the file in WAL mode: its log belongs to the original.
    ASSERT_EQ(sql3(path, QStringLiteral("PRAGMA journal_mode=WAL;")), QStringLiteral("wal"));
    CSqliteDB holder(library());
    ASSERT_EQ(holder.Open(path, QString()), 0);
    ASSERT_EQ(holder.Execute(QStringLiteral("INSERT INTO counter (t) VALUES ('held')")), 0);
    const QByteArray held = dbtest::fileBytes(path);
    CountingProgress progress;
    const platform::Status refused =
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(QStringLiteral("another program holds the file open")))
        << refused.message().toStdString();
    EXPECT_TRUE(refused.message().startsWith(
        QStringLiteral("The conversion of %1 to UTF-8 failed; the file is unchanged.").arg(path)));
    EXPECT_EQ(dbtest::fileBytes(path), held);
    EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-16le"));
    holder.Close();
    // Once the other program let go, the file is rewritten with the row it added.
    ASSERT_TRUE(db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress).ok());
    EXPECT_EQ(
        sql3(path, QStringLiteral("SELECT t FROM counter ORDER BY id DESC LIMIT 1; PRAGMA journal_mode;")),
        QStringLiteral("held\ndelete"));
}

TEST_P(TextEncoding, AKillDuringTheRewriteLeavesTheOriginalAndARerunCompletes) {
    const QString path = makeSource(25000);
    const QString before = everything(path);
    const QByteArray original = dbtest::fileBytes(path);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        CountingProgress progress;
        progress.stopAt = 2;
        progress.stop = [&] {
            if (::write(pipeEnds[1], "stopped\n", 8) < 0) _exit(7);
            for (;;)
                ::pause();
        };
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
        _exit(0);
    }
    ::close(pipeEnds[1]);
    char said[16] = {};
    ASSERT_GT(::read(pipeEnds[0], said, sizeof said - 1), 0);
    ::close(pipeEnds[0]);
    EXPECT_STREQ(said, "stopped\n");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The half-built copy is there; the original is untouched.
    EXPECT_TRUE(QFile::exists(db::EncodingPartFile(path)));
    EXPECT_EQ(dbtest::fileBytes(path), original);
    EXPECT_EQ(sql3(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));

    CountingProgress progress;
    ASSERT_TRUE(db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress).ok());
    EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-8"));
    EXPECT_EQ(everything(path), before);
    EXPECT_FALSE(QFile::exists(db::EncodingPartFile(path)));
}

INSTANTIATE_ON_BOTH_LIBRARIES(TextEncoding);

} // namespace textencoding
