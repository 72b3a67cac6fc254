// A database file's text encoding, as its header records it and as the engine reads it, and the rewrite
// of a file into another encoding: everything kept, and a failure, a Cancel or a kill leaving the original
// as it was, with a refusal that names its cause. On files the sqlite3 tool and Python made, on both SQLite
// libraries.
#include "DbTestSupport.h"

#include "db/DatabaseFile.h"
#include "db/EncodingRewrite.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/TextEncoding.h"
#include "platform/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <dlfcn.h>
#include <grp.h>
#include <sys/stat.h>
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
    // A folder of its own for the case of the given name, made.
    QDir caseFolder(const char* name) {
        const QDir folder(m_dir.file(QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        return folder;
    }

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
        EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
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
    EXPECT_EQ(db::EncodingPartFiles(path), QStringList());

    // Another program holding the file in WAL mode: its log belongs to the original, and the file
    // cannot leave WAL while it is held; the conversion waits its busy timeout and gives up.
    ASSERT_EQ(sql3(path, QStringLiteral("PRAGMA journal_mode=WAL;")), QStringLiteral("wal"));
    CSqliteDB holder(library());
    ASSERT_EQ(holder.Open(path, QString()), 0);
    ASSERT_EQ(holder.Execute(QStringLiteral("INSERT INTO counter (t) VALUES ('held')")), 0);
    const QByteArray held = dbtest::fileBytes(path);
    CountingProgress progress;
    db::RewriteOptions briefly;
    briefly.busyTimeoutMs = 200;
    const platform::Status refused =
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress, briefly);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(QStringLiteral(
        "It cannot be converted while another program holds the file open: database is locked")))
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
    // Killed while the copy is built (step 2 of its rows), and while it is written into the original
    // (step 3: the first block of pages, under the original's own journal).
    for (const int stopAt : {2, 3}) {
        SCOPED_TRACE(stopAt);
        const QString path = makeSource(25000);
        const QString before = everything(path);
        const QByteArray original = dbtest::fileBytes(path);
        db::RewriteOptions options;
        options.pagesPerStep = 4;
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            CountingProgress progress;
            progress.stopAt = stopAt;
            progress.stop = [&] {
                if (::write(pipeEnds[1], "stopped\n", 8) < 0) _exit(7);
                for (;;)
                    ::pause();
            };
            db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress, options);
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
        // The half-built copy is there, and a write-back had begun its journal; once the engine has
        // looked at that journal, the original is as it was, byte for byte.
        const QStringList left = db::EncodingPartFiles(path);
        EXPECT_EQ(left.size(), 1);
        EXPECT_EQ(QFile::exists(path + QStringLiteral("-journal")), stopAt == 3);
        EXPECT_EQ(sql3(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        EXPECT_EQ(dbtest::fileBytes(path), original);

        CountingProgress progress;
        ASSERT_TRUE(db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress).ok());
        EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-8"));
        EXPECT_EQ(everything(path), before);
        // The killed run's part file goes with the next run.
        EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
        db::RemoveDatabaseFile(path);
    }
}

// How a source file is reached: by its own name, through a symbolic link, or as one of two hard links.
enum class Link { None, Symbolic, Hard };
enum class Outcome { Converted, Refused };

// A file another tool left behind, and what a rewrite must make of it.
struct Hostile {
    const char* name;
    // The sqlite3 tool's SQL, or (starting with "import") a python3 program given the path as argv[1].
    const char* maker;
    // What must read the same afterwards (the sqlite3 tool's input).
    const char* check;
    Outcome cipher;
    Outcome plain;
    // What a refusal names besides the file.
    std::initializer_list<const char*> named = {};
    const char* from = "UTF-8";
    const char* to = "UTF-16le";
    int mode = 0;
    Link link = Link::None;
    // A file of the name the part file once had, with a journal of its own, is beside it.
    bool userPart = false;
};

constexpr const char* kDump = ".dump --preserve-rowids\n";
// Every character of every text, whatever the file's encoding: texts that start with what reads as a
// byte-order mark keep it.
constexpr const char* kBomCheck =
    "SELECT rowid, typeof(s), length(s), unicode(s), unicode(substr(s, 2)), s FROM t ORDER BY rowid;\n";

const Hostile kHostile[] = {
    {"empty blob",
     "CREATE TABLE t (a, b); INSERT INTO t VALUES (X'', 'x'), (X'00', ''), (NULL, 1.5), (7, X'');",
     "SELECT rowid, typeof(a), quote(a), typeof(b), quote(b) FROM t ORDER BY rowid;\n", Outcome::Converted,
     Outcome::Converted},
    {"rowid column",
     "CREATE TABLE t (rowid TEXT, v); INSERT INTO t (_rowid_, rowid, v) VALUES (7, 'seven', 1), (9, 'nine', "
     "2);",
     "SELECT _rowid_, typeof(rowid), rowid, v FROM t ORDER BY _rowid_;\n", Outcome::Converted,
     Outcome::Converted},
    {"every rowid name a column",
     "CREATE TABLE t (rowid, _rowid_, oid); INSERT INTO t VALUES (1, 2, 3);",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"Table t ", "rowid, _rowid_ and oid"}},
    {"Latin-1 bytes in a UTF-8 file",
     "CREATE TABLE people (id INTEGER, name TEXT); INSERT INTO people (rowid, id, name) VALUES (3, 1, 'ok'), "
     "(7, 2, CAST(X'4DFC6C6C6572' AS TEXT));",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"Table people, column name, rowid 7", "not valid UTF-8"}},
    {"an unpaired surrogate in a UTF-16 file",
     "PRAGMA encoding='UTF-16le'; CREATE TABLE t (s TEXT) ; INSERT INTO t VALUES ('a'), (CAST(X'00D8' AS "
     "TEXT));",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"Table t, column s, rowid 2", "not valid UTF-16le"},
     "UTF-16le",
     "UTF-8"},
    {"generated columns",
     "CREATE TABLE g (a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2) STORED, c AS (a + 1)); INSERT INTO g "
     "(rowid, a) VALUES (4, 1), (8, 5);",
     "SELECT rowid, a, b, c FROM g ORDER BY rowid; SELECT sql FROM sqlite_master;\n", Outcome::Refused,
     Outcome::Converted},
    {"rtree",
     "CREATE TABLE before (x); INSERT INTO before VALUES ('b'); CREATE VIRTUAL TABLE r USING rtree (id, "
     "minx, "
     "maxx, miny, maxy); INSERT INTO r VALUES (7, 1.5, 2.5, 3, 4), (3, -1, 1, -2, 2); CREATE TABLE after "
     "(x); "
     "INSERT INTO after VALUES ('a');",
     "SELECT rowid, id, minx, maxx, miny, maxy FROM r ORDER BY rowid; SELECT id FROM r WHERE minx > 0; "
     "SELECT * FROM before; SELECT * FROM after; SELECT type, name FROM sqlite_master ORDER BY name;\n",
     Outcome::Converted, Outcome::Converted},
    {"TRUNCATE journal left behind",
     "PRAGMA journal_mode=TRUNCATE; CREATE TABLE t (a); INSERT INTO t VALUES ('kept'), (2.5);", kDump,
     Outcome::Converted, Outcome::Converted},
    {"PERSIST journal left behind",
     "PRAGMA journal_mode=PERSIST; CREATE TABLE t (a); INSERT INTO t VALUES ('kept'), (2.5);", kDump,
     Outcome::Converted, Outcome::Converted},
    {"schema only in the WAL",
     "import os, sqlite3, sys\n"
     "c = sqlite3.connect(sys.argv[1])\n"
     "c.execute('PRAGMA journal_mode=WAL')\n"
     "c.execute('CREATE TABLE t (a, b)')\n"
     "c.execute(\"INSERT INTO t VALUES ('árvíztűrő', 1), (NULL, X'01')\")\n"
     "c.commit()\n"
     "os._exit(0)\n",
     kDump, Outcome::Converted, Outcome::Converted},
    {"mode 0660",
     "CREATE TABLE t (a); INSERT INTO t VALUES ('shared');",
     kDump,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16le",
     0660},
    {"mode 0600",
     "CREATE TABLE t (a); INSERT INTO t VALUES ('private');",
     kDump,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16be",
     0600},
    {"tables named like shadow tables beside an rtree table",
     "CREATE VIRTUAL TABLE lines USING rtree (id, minx, maxx); INSERT INTO lines VALUES (4, 1.5, 2.5); "
     "CREATE TABLE lines_data (a); INSERT INTO lines_data VALUES ('mine'); CREATE TABLE lines_config (b); "
     "INSERT INTO lines_config VALUES (2); CREATE TABLE lines_content (c); INSERT INTO lines_content VALUES "
     "(X'01');",
     "SELECT rowid, id, minx, maxx FROM lines ORDER BY rowid; SELECT id FROM lines WHERE maxx > 2;\n"
     "SELECT * FROM lines_data; SELECT * FROM lines_config; SELECT quote(c) FROM lines_content;\n"
     "SELECT type, name FROM sqlite_master ORDER BY name;\n",
     Outcome::Converted, Outcome::Converted},
    {"a table named like a shadow table beside an fts4 table",
     "CREATE VIRTUAL TABLE notes USING fts4 (body); INSERT INTO notes VALUES ('alpha beta'); CREATE TABLE "
     "notes_node (x); INSERT INTO notes_node VALUES (1);",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"Table notes is a virtual table of the module fts4"}},
    {"a contentless fts5 table",
     "CREATE VIRTUAL TABLE f USING fts5 (a, content=''); INSERT INTO f (rowid, a) VALUES (2, 'needle hay');",
     "SELECT rowid FROM f WHERE f MATCH 'needle';\n",
     Outcome::Refused,
     Outcome::Refused,
     {"Table f is a virtual table of the module fts5"}},
    {"an fts4 table with a language id",
     "CREATE VIRTUAL TABLE d USING fts4 (body, languageid=\"lid\"); INSERT INTO d (body, lid) VALUES ('x', "
     "7);",
     "SELECT rowid, body, lid FROM d WHERE d MATCH 'x' AND lid = 7;\n",
     Outcome::Refused,
     Outcome::Refused,
     {"Table d is a virtual table of the module fts4"}},
    {"texts starting with U+FEFF and U+FFFE in a UTF-16le file",
     "PRAGMA encoding='UTF-16le'; CREATE TABLE t (s); INSERT INTO t VALUES (CAST(X'FFFE610062006300' AS "
     "TEXT)), (CAST(X'FEFF610062006300' AS TEXT)), (CAST(X'FFFE' AS TEXT)), (CAST(X'FEFF' AS TEXT)), "
     "(CAST(X'7800FEFFFFFE' AS TEXT)), ('');",
     kBomCheck,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-16le",
     "UTF-8"},
    {"texts starting with U+FEFF and U+FFFE in a UTF-16be file",
     "PRAGMA encoding='UTF-16be'; CREATE TABLE t (s); INSERT INTO t VALUES (CAST(X'FEFF006100620063' AS "
     "TEXT)), (CAST(X'FFFE006100620063' AS TEXT)), (CAST(X'FEFF' AS TEXT)), (CAST(X'FFFE' AS TEXT)), "
     "(CAST(X'0078FFFEFEFF' AS TEXT)), ('');",
     kBomCheck,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-16be",
     "UTF-16le"},
    {"texts starting with U+FEFF and U+FFFE in a UTF-8 file",
     "CREATE TABLE t (s); INSERT INTO t VALUES (char(65279)||'abc'), (char(65534)||'abc'), (char(65279)), "
     "(char(65534)), ('x'||char(65535)||char(65279)), ('');",
     kBomCheck,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16be"},
    {"text of an odd number of bytes in a UTF-16 file",
     "import sqlite3, sys\n"
     "c = sqlite3.connect(sys.argv[1])\n"
     "c.execute(\"PRAGMA encoding='UTF-16le'\")\n"
     "c.execute('CREATE TABLE t (s)')\n"
     "c.execute(\"INSERT INTO t VALUES ('ok'), (X'41424344454647')\")\n"
     "c.commit()\n"
     "c.close()\n"
     "b = bytearray(open(sys.argv[1], 'rb').read())\n"
     "at = b.index(b'\\x02\\x1aABCDEFG')\n"
     "b[at + 1] = 0x1b\n"
     "open(sys.argv[1], 'wb').write(b)\n",
     "SELECT rowid, typeof(s) FROM t ORDER BY rowid;\n",
     Outcome::Refused,
     Outcome::Refused,
     {"Table t, column s, rowid 2", "not valid UTF-16le"},
     "UTF-16le",
     "UTF-8"},
    {"STRICT and WITHOUT ROWID in either order",
     "CREATE TABLE a (k TEXT PRIMARY KEY, v ANY) STRICT, WITHOUT ROWID; CREATE TABLE b (k INT PRIMARY KEY, v "
     "ANY) WITHOUT ROWID, STRICT; INSERT INTO a VALUES ('z', 1), ('b', X'00'); INSERT INTO b VALUES (9, "
     "'nine'), (-3, 2.5);",
     "SELECT k, typeof(v), quote(v) FROM a; SELECT k, typeof(v), quote(v) FROM b;\n"
     "SELECT sql FROM sqlite_master ORDER BY name;\n",
     Outcome::Refused, Outcome::Converted},
    {"a comment before WITHOUT ROWID, and columns named like the rowid",
     "CREATE TABLE c (k PRIMARY KEY, v) /*c*/ WITHOUT ROWID; INSERT INTO c VALUES ('z', 1), ('b', 'two'); "
     "CREATE TABLE d (rowid, _rowid_, oid, PRIMARY KEY (rowid)) WITHOUT ROWID; INSERT INTO d VALUES (1, "
     "'x', 3);",
     "SELECT k, typeof(v), quote(v) FROM c; SELECT rowid, _rowid_, oid FROM d;\n"
     "SELECT sql FROM sqlite_master ORDER BY name;\n",
     Outcome::Converted, Outcome::Converted},
    {"a file of the part file's old name beside it",
     "CREATE TABLE t (a); INSERT INTO t VALUES ('kept');",
     kDump,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16le",
     0,
     Link::None,
     true},
    {"symbolic link",
     "CREATE TABLE t (a); INSERT INTO t VALUES ('linked');",
     kDump,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16le",
     0,
     Link::Symbolic},
    {"hard link",
     "CREATE TABLE t (a); INSERT INTO t VALUES ('linked');",
     kDump,
     Outcome::Converted,
     Outcome::Converted,
     {},
     "UTF-8",
     "UTF-16le",
     0,
     Link::Hard},
    // Typed in a terminal that sends Windows-1250 bytes: a column name, its DEFAULT, a view's literal.
    {"Windows-1250 bytes in a column name and its DEFAULT",
     "import subprocess, sys\n"
     "subprocess.run(['sqlite3', sys.argv[1]], check=True, input=b\"CREATE TABLE t (\\\"m\\xecsto\\\" TEXT "
     "DEFAULT 'P\\xf8\\xedbram'); INSERT INTO t VALUES ('Praha');\")\n",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"The definition of table t holds text that is not valid UTF-8"}},
    {"Windows-1250 bytes in a view's literal",
     "import subprocess, sys\n"
     "subprocess.run(['sqlite3', sys.argv[1]], check=True, input=b\"CREATE TABLE t (a); INSERT INTO t VALUES "
     "(1); CREATE VIEW v AS SELECT 'Plze\\xf2' AS city FROM t;\")\n",
     kDump,
     Outcome::Refused,
     Outcome::Refused,
     {"The definition of view v holds text that is not valid UTF-8"}},
    {"sqlite_sequence without its AUTOINCREMENT table",
     "CREATE TABLE gone (id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO gone (v) VALUES (1); CREATE "
     "TABLE kept (x); INSERT INTO kept VALUES ('k'); DROP TABLE gone; INSERT INTO sqlite_sequence VALUES "
     "('mine', 7), ('other', -2);",
     "SELECT rowid, name, seq FROM sqlite_sequence ORDER BY rowid; SELECT * FROM kept;\n"
     "SELECT type, name, sql FROM sqlite_master ORDER BY name;\n",
     Outcome::Converted, Outcome::Converted},
    // A file analysed by an SQLite built with STAT4 (and its older STAT2 and STAT3), made here by hand.
    {"sqlite_stat2, sqlite_stat3 and sqlite_stat4 rows",
     "CREATE TABLE t (a); CREATE INDEX ta ON t (a); INSERT INTO t VALUES (1), (2), (2); ANALYZE; PRAGMA "
     "writable_schema=ON; CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample); CREATE TABLE "
     "sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample); CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample); PRAGMA "
     "writable_schema=OFF; INSERT INTO sqlite_stat4 VALUES ('t', 'ta', '2 1', '1 0', '1 0', X'020102'), "
     "('t', 'ta', '1 1', '0 0', '0 0', X'020101'); INSERT INTO sqlite_stat3 VALUES ('t', 'ta', '2', '1', "
     "'1', 2); INSERT INTO sqlite_stat2 VALUES ('t', 'ta', 0, 1.5);",
     "SELECT rowid, tbl, idx, stat FROM sqlite_stat1;\n"
     "SELECT rowid, tbl, idx, neq, nlt, ndlt, quote(sample) FROM sqlite_stat4;\n"
     "SELECT rowid, tbl, idx, neq, nlt, ndlt, quote(sample) FROM sqlite_stat3;\n"
     "SELECT rowid, tbl, idx, sampleno, quote(sample) FROM sqlite_stat2;\n"
     "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name;\n",
     Outcome::Converted, Outcome::Converted},
};

// Makes the file at path with maker: the sqlite3 tool's SQL, or (starting with "import") a python3 program
// given the path as argv[1]. Empty when it was made, else what the tool said.
QString make(const QString& path, const char* maker) {
    const QString program = QString::fromUtf8(maker);
    if (!program.startsWith(QLatin1String("import")))
        return sql3(path, program).remove(QRegularExpression(QStringLiteral("^(truncate|persist)$")));
    const dbtest::ToolRun made = runTool(QStringLiteral("python3"), {QStringLiteral("-"), path}, program);
    return made.exitCode == 0 ? QString() : QStringLiteral("error: ") + made.err;
}

// The file and the companions SQLite keeps beside it, byte for byte.
QStringList companions(const QString& path) {
    QStringList bytes;
    for (const char* suffix : {"", "-journal", "-wal"})
        bytes.append(QString::fromLatin1(dbtest::fileBytes(path + QLatin1String(suffix)).toHex()));
    return bytes;
}

struct FileIdentity {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_nlink};
}

TEST_P(TextEncoding, FilesOfOtherToolsAreConvertedExactlyOrRefusedUnchanged) {
    const bool cipher = library() == QLatin1String(dbtest::kCipher);
    for (const Hostile& c : kHostile) {
        SCOPED_TRACE(c.name);
        const QDir folder = caseFolder(c.name);
        ASSERT_TRUE(folder.mkpath(QStringLiteral("before")));
        const QString real = folder.filePath(QStringLiteral("real.db"));
        ASSERT_EQ(make(real, c.maker), QString());
        if (c.mode) {
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), mode_t(c.mode)), 0);
        }
        // Another owner than the one running the test, where the test may give it.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 1234, 1234), 0);
        }
        QString path = real;
        const QString other = folder.filePath(QStringLiteral("other.db"));
        if (c.link == Link::Symbolic) {
            path = folder.filePath(QStringLiteral("link.db"));
            ASSERT_TRUE(QFile::link(real, path));
        } else if (c.link == Link::Hard) {
            ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
        }
        // What the file holds, read by the tool on a copy (reading the original would fold a log in).
        const QString copy = folder.filePath(QStringLiteral("before/real.db"));
        for (const char* suffix : {"", "-journal", "-wal"})
            QFile::copy(real + QLatin1String(suffix), copy + QLatin1String(suffix));
        EXPECT_EQ(db::DatabaseTextEncoding(library(), copy), QLatin1String(c.from));
        const QString before = sql3(copy, QString::fromLatin1(c.check));
        ASSERT_FALSE(before.startsWith(QStringLiteral("error"))) << before.toStdString();
        const QStringList bytes = companions(real);
        const FileIdentity was = identity(path);
        const QString userPart = real + QStringLiteral(".encoding.part");
        if (c.userPart) {
            for (const char* suffix : {"", "-journal"}) {
                QFile mine(userPart + QLatin1String(suffix));
                ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
                mine.write(QByteArray("mine ") + suffix);
            }
        }

        CountingProgress progress;
        const platform::Status rewritten =
            db::RewriteInEncoding(library(), path, QLatin1String(c.to), progress);
        if ((cipher ? c.cipher : c.plain) == Outcome::Converted) {
            ASSERT_TRUE(rewritten.ok()) << rewritten.message().toStdString();
            EXPECT_EQ(sql3(real, QStringLiteral("PRAGMA encoding; PRAGMA integrity_check;")),
                      QStringLiteral("%1\nok").arg(QLatin1String(c.to)));
            EXPECT_EQ(sql3(path, QString::fromLatin1(c.check)), before);
            EXPECT_EQ(identity(path), was);
            EXPECT_EQ(QFileInfo(path).isSymLink(), c.link == Link::Symbolic);
            if (c.link == Link::Hard) {
                EXPECT_EQ(identity(other), was);
            }
        } else {
            ASSERT_FALSE(rewritten.ok());
            EXPECT_TRUE(rewritten.message().contains(path)) << rewritten.message().toStdString();
            for (const char* text : c.named)
                EXPECT_TRUE(rewritten.message().contains(QString::fromUtf8(text)))
                    << text << " in " << rewritten.message().toStdString();
            EXPECT_EQ(companions(real), bytes);
            EXPECT_EQ(identity(path), was);
            EXPECT_FALSE(rewritten.message().contains(QStringLiteral("not an error")))
                << rewritten.message().toStdString();
        }
        EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
        if (c.userPart) {
            EXPECT_EQ(dbtest::fileBytes(userPart), QByteArray("mine "));
            EXPECT_EQ(dbtest::fileBytes(userPart + QStringLiteral("-journal")), QByteArray("mine -journal"));
        }
    }
}

// A file whose schema another program left only in its write-ahead log tells its encoding once opened.
TEST_P(TextEncoding, TheEncodingOfAFileWhoseSchemaIsOnlyInItsLog) {
    const QString path = m_dir.file(QStringLiteral("logged.db"));
    const dbtest::ToolRun made = runTool(QStringLiteral("python3"), {QStringLiteral("-"), path},
                                         QStringLiteral("import os, sqlite3, sys\n"
                                                        "c = sqlite3.connect(sys.argv[1])\n"
                                                        "c.execute(\"PRAGMA encoding='UTF-16be'\")\n"
                                                        "c.execute('PRAGMA journal_mode=WAL')\n"
                                                        "c.execute('CREATE TABLE t (a)')\n"
                                                        "c.commit()\n"
                                                        "os._exit(0)\n"));
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(db::FileTextEncoding(path), QString());
    EXPECT_EQ(db::DatabaseTextEncoding(library(), path), QStringLiteral("UTF-16be"));
    // Files the header tells about, and files without any encoding.
    const QString plain = makeSource();
    EXPECT_EQ(db::DatabaseTextEncoding(library(), plain), QStringLiteral("UTF-16le"));
    EXPECT_EQ(db::DatabaseTextEncoding(library(), m_dir.file(QStringLiteral("missing.db"))), QString());
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("missing.db"))));
}

// Another program commits after the copy was read and before it is written, on a rollback journal or
// after putting the file into WAL (where a commit leaves the header as it was): the copy is made again
// with its rows, or, when it keeps committing, the file is refused with every commit in it, and a file
// the conversion took out of WAL is put back into it.
TEST_P(TextEncoding, AnotherProgramsCommitBetweenTheCopyAndTheWriteIsKept) {
    struct Case {
        int commits;
        bool wal;
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << c.commits << (c.wal ? " in WAL" : ""));
        const QString path = makeSource();
        int commits = 0;
        db::RewriteOptions options;
        options.afterCopy = [&] {
            if (commits == c.commits) return;
            ++commits;
            EXPECT_EQ(sql3(path, QStringLiteral("%1INSERT INTO counter (t) VALUES ('between%2');")
                                     .arg(c.wal ? QStringLiteral("PRAGMA journal_mode=WAL; ") : QString())
                                     .arg(commits)),
                      c.wal ? QStringLiteral("wal") : QString());
        };
        CountingProgress progress;
        const platform::Status rewritten =
            db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress, options);
        const bool refused = c.commits == 3;
        EXPECT_EQ(rewritten.ok(), !refused) << rewritten.message().toStdString();
        EXPECT_EQ(db::FileTextEncoding(path), refused ? QStringLiteral("UTF-16le") : QStringLiteral("UTF-8"));
        if (refused) {
            EXPECT_TRUE(rewritten.message().contains(QStringLiteral("kept changing")))
                << rewritten.message().toStdString();
            EXPECT_EQ(rewritten.message().contains(QStringLiteral("the file is unchanged")), !c.wal)
                << rewritten.message().toStdString();
            EXPECT_EQ(
                rewritten.message().contains(QStringLiteral("its rows are unchanged (it was taken out of WAL "
                                                            "mode for the conversion and put back into "
                                                            "it)")),
                c.wal)
                << rewritten.message().toStdString();
        }
        QStringList made;
        for (int i = 1; i <= c.commits; ++i)
            made.append(QStringLiteral("between%1").arg(i));
        EXPECT_EQ(sql3(path, QStringLiteral("PRAGMA integrity_check; SELECT group_concat(t) FROM counter "
                                            "WHERE t LIKE 'between%'; PRAGMA journal_mode;")),
                  QStringLiteral("ok\n%1\n%2")
                      .arg(made.join(QLatin1Char(',')),
                           refused && c.wal ? QStringLiteral("wal") : QStringLiteral("delete")));
        db::RemoveDatabaseFile(path);
    }
}

// A value the engine does not take into the copy (here longer than the copy's connection allows)
// refuses the conversion, naming it, with the original as it was.
TEST_P(TextEncoding, AValueTheCopyDoesNotTakeRefusesTheConversion) {
    const QString path = m_dir.file(QStringLiteral("long.db"));
    ASSERT_EQ(sql3(path, QStringLiteral("CREATE TABLE t (s); INSERT INTO t VALUES ('short'), "
                                        "(printf('%.*c', 5000, 'x'));")),
              QString());
    const QByteArray original = dbtest::fileBytes(path);
    db::RewriteOptions options;
    options.beforeRows = [](CSqliteDB& copy) {
        // sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000)
        using Limit = int (*)(sqlite3*, int, int);
        const auto limit = reinterpret_cast<Limit>(dlsym(copy.Api()->handle, "sqlite3_limit"));
        ASSERT_NE(limit, nullptr);
        limit(copy.m_db, 0, 1000);
    };
    CountingProgress progress;
    const platform::Status rewritten =
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-16le"), progress, options);
    ASSERT_FALSE(rewritten.ok());
    EXPECT_TRUE(rewritten.message().startsWith(
        QStringLiteral("%1 cannot be converted from UTF-8 to UTF-16le; the file is unchanged.").arg(path)))
        << rewritten.message().toStdString();
    EXPECT_TRUE(rewritten.message().contains(
        QStringLiteral("Table t, column s, rowid 2 cannot be written into the converted copy: string or blob "
                       "too big")))
        << rewritten.message().toStdString();
    EXPECT_EQ(dbtest::fileBytes(path), original);
    EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
}

// Another program commits while the copy is read: it waits for the read lock, and its rows are in the
// converted file.
TEST_P(TextEncoding, AnotherProgramsCommitDuringTheCopyIsKept) {
    const QString path = makeSource(25000);
    QProcess writer;
    CountingProgress progress;
    progress.stopAt = 1;
    progress.stop = [&] {
        writer.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-cmd"), QStringLiteral(".timeout 60000"), path,
                      QStringLiteral("INSERT INTO counter (t) VALUES ('during');")});
        ASSERT_TRUE(writer.waitForStarted());
    };
    const platform::Status rewritten =
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
    ASSERT_TRUE(rewritten.ok()) << rewritten.message().toStdString();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(
        sql3(path, QStringLiteral("PRAGMA encoding; PRAGMA integrity_check; SELECT count(*) FROM counter "
                                  "WHERE t = 'during'; SELECT count(*) FROM points;")),
        QStringLiteral("UTF-8\nok\n1\n25005"));
}

// Another program holds the file open through the conversion. Idle, it then reads the converted rows or
// gets an error, and what it writes lands in the converted file; inside a read, the conversion waits
// and then refuses, naming the file, with the original as it was.
TEST_P(TextEncoding, AProgramHoldingTheFileOpenSeesTheConversionOrAnError) {
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading);
        const QString path = makeSource();
        QProcess holder;
        holder.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3, sys\n"
                            "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                            "if sys.argv[2] == 'reading': c.execute('BEGIN')\n"
                            "print(c.execute('SELECT count(*) FROM points').fetchone()[0], flush=True)\n"
                            "sys.stdin.readline()\n"
                            "try:\n"
                            "    if sys.argv[2] == 'reading': c.execute('COMMIT')\n"
                            "    rows = c.execute('SELECT group_concat(name) FROM points').fetchone()[0]\n"
                            "    c.execute(\"INSERT INTO points (name) VALUES ('held')\")\n"
                            "    print('read', rows, flush=True)\n"
                            "except Exception as e:\n"
                            "    print('error', e, flush=True)\n"),
             path, reading ? QStringLiteral("reading") : QStringLiteral("idle")});
        ASSERT_TRUE(holder.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && holder.waitForReadyRead(30000))
            said += holder.readAllStandardOutput();
        ASSERT_EQ(said, QByteArray("5\n"));
        const QByteArray original = dbtest::fileBytes(path);

        db::RewriteOptions options;
        options.busyTimeoutMs = 200;
        CountingProgress progress;
        const platform::Status rewritten =
            db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress, options);
        if (reading) {
            EXPECT_EQ(dbtest::fileBytes(path), original);
        }
        holder.write("\n");
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(30000));
        const QString answer = QString::fromUtf8(holder.readAllStandardOutput()).trimmed();
        EXPECT_EQ(rewritten.ok(), !reading) << rewritten.message().toStdString();
        if (reading) {
            EXPECT_TRUE(rewritten.message().startsWith(
                QStringLiteral("The conversion of %1 to UTF-8 failed; the file is unchanged.").arg(path)));
            EXPECT_TRUE(rewritten.message().contains(
                QStringLiteral("It cannot be converted while another program holds the file open: database "
                               "is locked\nClose the file")))
                << rewritten.message().toStdString();
            EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-16le"));
            EXPECT_EQ(answer, QStringLiteral("read árvíztűrő,c,b,d,"));
        } else {
            EXPECT_TRUE(answer == QStringLiteral("read árvíztűrő,c,b,d,") ||
                        answer.startsWith(QStringLiteral("error ")))
                << answer.toStdString();
            EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-8"));
            EXPECT_EQ(
                sql3(path, QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM points WHERE name = "
                                          "'held';")),
                answer.startsWith(QStringLiteral("read")) ? QStringLiteral("ok\n1")
                                                          : QStringLiteral("ok\n0"));
        }
        EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("source.db")});
        db::RemoveDatabaseFile(path);
    }
}

// The engine's unix file system layer, as far as its system calls can be replaced (sqlite3_vfs).
struct Vfs {
    int version;
    int osFileSize;
    int maxPathname;
    Vfs* next;
    const char* name;
    void* appData;
    void* methods[12];
    void* currentTimeInt64;
    int (*setSystemCall)(Vfs*, const char*, void (*)());
};

QByteArray g_killAtDeleteOf;

// The engine's unlink: the process dies as it would delete the journal named in g_killAtDeleteOf.
int unlinkOrDie(const char* path) {
    if (g_killAtDeleteOf == path) ::kill(::getpid(), SIGKILL);
    return ::unlink(path);
}

// Runs writer in a child process that dies at the moment its commit would delete the journal of the file
// at path: the file then holds the new pages, and the hot journal beside it the old ones. True when the
// child died so.
bool killedAsTheJournalIsDeleted(const QString& library, const QString& path,
                                 const std::function<void()>& writer) {
    const std::shared_ptr<const db::SqliteApi> api = db::SqliteApi::load(library);
    if (!api) return false;
    using Find = Vfs* (*)(const char*);
    const auto find = reinterpret_cast<Find>(dlsym(api->handle, "sqlite3_vfs_find"));
    if (!find) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_killAtDeleteOf = QFile::encodeName(path + QStringLiteral("-journal"));
        Vfs* vfs = find(nullptr);
        if (!vfs || vfs->version < 3 ||
            vfs->setSystemCall(vfs, "unlink", reinterpret_cast<void (*)()>(&unlinkOrDie)) != 0)
            _exit(3);
        writer();
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A conversion killed as its write-back commits leaves the file's header in the new encoding and the
// original pages in the hot journal beside it. The engine rolls that journal back at its first read, so
// the encoding the program decides is the original one, and the next conversion carries every row.
TEST_P(TextEncoding, AfterAKillAsTheWriteBackCommitsTheEncodingIsTheOneTheEngineReads) {
    const QString path = makeSource();
    const QString before = everything(path);
    ASSERT_TRUE(killedAsTheJournalIsDeleted(library(), path, [&] {
        CountingProgress progress;
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
    }));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-8"));

    const db::EngineTextEncoding read = db::ReadTextEncoding(library(), path);
    EXPECT_EQ(read.encoding, QStringLiteral("UTF-16le"));
    EXPECT_TRUE(read.rolledBack);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(db::FileTextEncoding(path), QStringLiteral("UTF-16le"));
    EXPECT_EQ(db::DatabaseTextEncoding(library(), path), QStringLiteral("UTF-16le"));
    EXPECT_FALSE(db::ReadTextEncoding(library(), path).rolledBack);

    CountingProgress progress;
    const platform::Status rewritten =
        db::RewriteInEncoding(library(), path, QStringLiteral("UTF-8"), progress);
    ASSERT_TRUE(rewritten.ok()) << rewritten.message().toStdString();
    EXPECT_EQ(db::DatabaseTextEncoding(library(), path), QStringLiteral("UTF-8"));
    EXPECT_EQ(everything(path), before);
    // The killed run's part file went with the next run.
    EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
}

// Who the conversion runs as: the test's own user, or one that may not write the file or its folder.
enum class Denied { Nothing, Folder, File };

// The conversion of the file at path into UTF-16le, run as a user that is not the super-user where the
// test runs as root (permissions do not stop the super-user), with the file or its folder made read-only.
platform::Status convertAs(Denied denied, const QString& library, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (root) {
        // The folders above must be passable for that user.
        ::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0755);
        for (const QString& file : QDir(folder).entryList(QDir::Files))
            if (::chown(QFile::encodeName(QDir(folder).filePath(file)).constData(), nobody, nobody) != 0)
                return platform::Status::failure(QStringLiteral("chown"));
        if (::chown(QFile::encodeName(folder).constData(), nobody, nobody) != 0)
            return platform::Status::failure(QStringLiteral("chown"));
    }
    if (denied == Denied::Folder) ::chmod(QFile::encodeName(folder).constData(), 0555);
    if (denied == Denied::File) ::chmod(QFile::encodeName(path).constData(), 0444);
    const auto convert = [&] {
        CountingProgress progress;
        return db::RewriteInEncoding(library, path, QStringLiteral("UTF-16le"), progress);
    };
    platform::Status status;
    if (!root) {
        status = convert();
    } else {
        // Loaded here, so that the child needs no more than the loaded library.
        db::SqliteApi::load(library);
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return platform::Status::failure(QStringLiteral("pipe"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(3);
            const platform::Status converted = convert();
            const QByteArray said =
                (converted.ok() ? QByteArray("ok") : QByteArray("failed\n")) + converted.message().toUtf8();
            if (::write(pipeEnds[1], said.constData(), size_t(said.size())) < 0) _exit(4);
            _exit(0);
        }
        ::close(pipeEnds[1]);
        QByteArray said;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, qsizetype(n));
        ::close(pipeEnds[0]);
        ::waitpid(pid, nullptr, 0);
        status = said.startsWith("failed\n") ? platform::Status::failure(QString::fromUtf8(said.mid(7)))
                                             : platform::Status();
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return status;
}

// A refusal names its true cause, with advice that fits it; it calls the file unchanged only when its
// bytes are as they were.
TEST_P(TextEncoding, ARefusalNamesItsTrueCause) {
    struct Refusal {
        const char* name;
        // As make() takes it.
        const char* maker;
        Denied denied;
        // %1 the file, %2 its folder.
        const char* message;
        // A writer that stopped as it committed left its journal: the file's bytes change as it is read.
        bool stoppedWriter = false;
    };
    const char* const walWithFrames = "import os, sqlite3, sys\n"
                                      "c = sqlite3.connect(sys.argv[1])\n"
                                      "c.execute('PRAGMA journal_mode=WAL')\n"
                                      "c.execute('CREATE TABLE t (a)')\n"
                                      "c.execute(\"INSERT INTO t VALUES ('in the log')\")\n"
                                      "c.commit()\n"
                                      "os._exit(0)\n";
    const Refusal refusals[] = {
        {"a WAL file with frames in a folder this user cannot write", walWithFrames, Denied::Folder,
         "The conversion of %1 to UTF-16le failed; the file is unchanged.\n"
         "This user cannot write in the folder %2, where the conversion makes its copy and the file's "
         "journal.\n"
         "Give this user the right to write in that folder, or copy the file into a folder where it can, "
         "then open the file again."},
        {"a read-only WAL file", walWithFrames, Denied::File,
         "The conversion of %1 to UTF-16le failed; the file is unchanged.\n"
         "This user cannot write the file %1, into which the conversion writes the converted rows.\n"
         "Give this user the right to write the file, then open it again."},
        {"rows that break a CHECK constraint",
         "CREATE TABLE t (a CONSTRAINT positive CHECK (a > 0)); PRAGMA ignore_check_constraints=ON; INSERT "
         "INTO t VALUES (1), (-2);",
         Denied::Nothing,
         "%1 cannot be converted from UTF-8 to UTF-16le; the file is unchanged.\n"
         "Table t, rowid 2 breaks a constraint of its table, so the converted copy cannot take it: CHECK "
         "constraint failed: positive\n"
         "The program that made the file wrote that row with its checks off; correct the row with that "
         "program, then open the file again."},
        {"a column of a collation this program does not know",
         "import sqlite3, sys\n"
         "c = sqlite3.connect(sys.argv[1])\n"
         "c.create_collation('reverse', lambda a, b: (a < b) - (a > b))\n"
         "c.execute('CREATE TABLE t (name TEXT COLLATE reverse)')\n"
         "c.execute(\"INSERT INTO t VALUES ('a'), ('b')\")\n"
         "c.commit()\n",
         Denied::Nothing,
         "%1 cannot be converted from UTF-8 to UTF-16le; the file is unchanged.\n"
         "Table t uses the collation sequence reverse, which only the program that made the file knows, so "
         "the converted copy cannot be made: no such collation sequence: reverse\n"
         "Convert the file to UTF-16le with that program, or drop what uses the collation there, then open "
         "the file again."},
        {"a refused row behind a journal a stopped writer left",
         "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('ok'), (CAST(X'4DFC6C6C6572' AS "
         "TEXT));",
         Denied::Nothing,
         "%1 cannot be converted from UTF-8 to UTF-16le; the engine rolled back the unfinished write of a "
         "program that stopped while writing the file, so its rows are as any program reads them.\n"
         "Table people, column name, rowid 2 holds text that is not valid UTF-8 (perhaps written in another "
         "character set by another program), so it cannot be carried into UTF-16le as the same "
         "characters.\n"
         "Correct that value (or store it as a blob) with the program that wrote it, then open the file "
         "again.",
         true},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        const QString path = caseFolder(c.name).filePath(QStringLiteral("refused.db"));
        ASSERT_EQ(make(path, c.maker), QString());
        QString rows;
        if (c.stoppedWriter) {
            // Another program writes other rows over the file and stops as it would delete its journal;
            // the tool reads what the file holds on a copy, which rolls that journal back.
            const QString other = m_dir.file(QStringLiteral("other.db"));
            ASSERT_EQ(sql3(other, QStringLiteral("CREATE TABLE people (name TEXT); INSERT INTO people VALUES "
                                                 "('other');")),
                      QString());
            ASSERT_TRUE(killedAsTheJournalIsDeleted(library(), path, [&] {
                CSqliteDB target(library());
                CSqliteDB source(library());
                if (target.Open(path, QString()) != 0 || source.Open(other, QString()) != 0) return;
                const db::SqliteApi& api = *target.Api();
                sqlite3_backup* backup = api.backup_init(target.m_db, "main", source.m_db, "main");
                api.backup_step(backup, -1);
                api.backup_finish(backup);
            }));
            const QString copy = QFileInfo(path).dir().filePath(QStringLiteral("copy.db"));
            for (const char* suffix : {"", "-journal"})
                ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix)));
            rows = sql3(copy, QString::fromLatin1(kDump));
            db::RemoveDatabaseFile(copy);
        }
        const QStringList bytes = companions(path);
        const platform::Status refused = convertAs(c.denied, library(), path);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), QString::fromUtf8(c.message)
                                         .replace(QStringLiteral("%1"), path)
                                         .replace(QStringLiteral("%2"), QFileInfo(path).absolutePath()));
        if (c.stoppedWriter) {
            EXPECT_TRUE(companions(path) != bytes);
            EXPECT_EQ(sql3(path, QString::fromLatin1(kDump)), rows);
        } else {
            EXPECT_TRUE(companions(path) == bytes);
        }
        EXPECT_EQ(db::EncodingPartFiles(path), QStringList());
    }
}

INSTANTIATE_ON_BOTH_LIBRARIES(TextEncoding);

} // namespace textencoding
