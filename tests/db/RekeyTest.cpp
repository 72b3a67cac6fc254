// The key change on the encrypting library while another connection has the file open, in WAL mode and on
// a rollback journal: the file is re-keyed whole or not at all, is never left unreadable, and keeps no
// lock; a connection that meets the new key afterwards is told what happened.
#include "DbTestSupport.h"

#include "db/DatabaseFile.h"
#include "db/EncodingRewrite.h"
#include "db/Statement.h"
#include "support/ScriptedUi.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

using namespace dbtest;

namespace {

const QString kOldKey = QStringLiteral("old key");
const QString kNewKey = QStringLiteral("new key");

QString cipher() {
    return QString::fromLatin1(kCipher);
}

// The rows of t and the integrity check as a fresh connection with key finds them ("a,b|ok"), or the
// failure.
QString rowsThrough(const QString& path, const QString& key) {
    CSqliteDB fresh(cipher());
    if (fresh.Open(path, key) != 0) return fresh.m_errorText;
    CSqliteDBRecordSet rs;
    if (rs.Query(QStringLiteral("SELECT group_concat(a, ',') FROM (SELECT a FROM t ORDER BY rowid)"),
                 fresh) != CSqliteDBRecordSet::SRS_OK)
        return rs.m_errorText;
    const QString rows = rs.GetItem(0);
    if (rs.Query(QStringLiteral("PRAGMA integrity_check"), fresh) != CSqliteDBRecordSet::SRS_OK)
        return rs.m_errorText;
    return rows + QLatin1Char('|') + rs.GetItem(0);
}

// A keyed file with two rows in t, in the given journal mode.
void makeKeyedFile(const QString& path, const QString& journalMode) {
    db::RemoveDatabaseFile(path);
    CSqliteDB maker(cipher());
    ASSERT_EQ(maker.Open(path, kOldKey), 0);
    ASSERT_EQ(maker.Execute(QStringLiteral("PRAGMA journal_mode = %1; CREATE TABLE t (a TEXT); "
                                           "INSERT INTO t VALUES ('a'), ('b')")
                                .arg(journalMode)),
              0)
        << maker.m_errorText.toStdString();
    ASSERT_EQ(db::JournalMode(maker), journalMode);
}

const QString kKeyChangedElsewhere =
    QStringLiteral("The database key was changed by another program. Start the program again with the new "
                   "key.\nfile is encrypted or is not a database");

TEST(KeyChange, AnotherConnectionIdleOrReadingInEitherJournalModeNeverCorruptsTheFile) {
    enum class Other { None, Idle, Reading };
    struct Case {
        const char* journal;
        Other other;
        // Whether the key is changed; otherwise the text of the refusal.
        bool rekeyed;
        const char* refusal;
    };
    const char* const walRefusal =
        "Another program has the database file open: database is locked\nA file in WAL mode is re-keyed only "
        "while no other program has it open; close it there and try again.";
    const char* const lockedRefusal = "Another program has the database file open: database is locked";
    const Case cases[] = {
        {"wal", Other::None, true, ""},
        {"wal", Other::Idle, false, walRefusal},
        {"wal", Other::Reading, false, walRefusal},
        {"delete", Other::None, true, ""},
        // An idle connection on a rollback journal holds no lock and cannot be seen: it meets the new key.
        {"delete", Other::Idle, true, ""},
        {"delete", Other::Reading, false, lockedRefusal},
    };
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("keyed.db"));
    for (const Case& c : cases) {
        const char* otherName = c.other == Other::None   ? "alone"
                                : c.other == Other::Idle ? "idle"
                                                         : "reading";
        SCOPED_TRACE(std::string(c.journal) + ", other connection " + otherName);
        const QString journal = QString::fromLatin1(c.journal);
        makeKeyedFile(path, journal);

        CSqliteDB program(cipher());
        ASSERT_EQ(program.Open(path, kOldKey), 0);
        ASSERT_EQ(program.Execute(QStringLiteral("SELECT count(*) FROM t")), 0);
        std::optional<CSqliteDB> other;
        std::optional<Statement> reading;
        if (c.other != Other::None) {
            other.emplace(cipher());
            ASSERT_EQ(other->Open(path, kOldKey), 0);
            ASSERT_EQ(other->Execute(QStringLiteral("SELECT count(*) FROM t")), 0);
            if (c.other == Other::Reading) {
                reading.emplace(*other, QStringLiteral("SELECT a FROM t"));
                ASSERT_EQ(reading->step(), db::SQLITE_ROW) << reading->errorText().toStdString();
            }
        }

        program.m_errorText.clear();
        const int rc = program.Rekey(kNewKey);
        if (c.rekeyed) {
            EXPECT_EQ(rc, 0) << program.m_errorText.toStdString();
            EXPECT_TRUE(program.m_errorText.isEmpty()) << program.m_errorText.toStdString();
        } else {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(program.m_errorText, QString::fromLatin1(c.refusal));
        }
        const QString key = c.rekeyed ? kNewKey : kOldKey;

        reading.reset();
        if (other) {
            const int wrote = other->Execute(QStringLiteral("INSERT INTO t VALUES ('o')"));
            if (c.rekeyed) {
                EXPECT_NE(wrote, 0);
                EXPECT_EQ(other->m_errorText, kKeyChangedElsewhere);
            } else {
                // No lock of the key change is left: the other connection writes at once.
                EXPECT_EQ(wrote, 0) << other->m_errorText.toStdString();
            }
            other.reset();
        }
        // The program goes on writing, and what it writes is read with the key it holds.
        EXPECT_EQ(program.Execute(QStringLiteral("INSERT INTO t VALUES ('p')")), 0)
            << program.m_errorText.toStdString();
        const QString expected =
            QLatin1String(c.rekeyed || c.other == Other::None ? "a,b,p|ok" : "a,b,o,p|ok");
        EXPECT_EQ(rowsThrough(path, key), expected);
        EXPECT_EQ(db::JournalMode(program), journal) << "the journal mode is as before";
        // No lock is left: a fresh connection writes at once while the program's connection stays open.
        {
            CSqliteDB fresh(cipher());
            ASSERT_EQ(fresh.Open(path, key), 0);
            EXPECT_EQ(fresh.Execute(QStringLiteral("INSERT INTO t VALUES ('f')")), 0)
                << fresh.m_errorText.toStdString();
            EXPECT_EQ(db::JournalMode(fresh), journal);
        }
        EXPECT_EQ(program.Close(), 0);
        EXPECT_EQ(rowsThrough(path, key),
                  QString(expected).replace(QStringLiteral("|"), QStringLiteral(",f|")));
        EXPECT_EQ(rowsThrough(path, c.rekeyed ? kOldKey : kNewKey),
                  QStringLiteral("file is encrypted or is not a database"))
            << "the other key does not open the file";
        // The command-line tool of the encrypting library agrees.
        const ToolRun tool =
            runTool(QStringLiteral("sqlcipher"), {path},
                    QStringLiteral("PRAGMA key = '%1';\nPRAGMA integrity_check;\n").arg(key));
        EXPECT_EQ(tool.out.trimmed(), QStringLiteral("ok")) << tool.err.toStdString();
    }
}

TEST(KeyChange, AConnectionThatMeetsAKeyChangedElsewhereIsToldToStartAgain) {
    enum class Run { Execute, Statement, RecordSet };
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("keyed.db"));
    for (const Run run : {Run::Execute, Run::Statement, Run::RecordSet}) {
        SCOPED_TRACE(int(run));
        makeKeyedFile(path, QStringLiteral("delete"));
        // The first statement of each: the one that read the file before its key changed, or the one that
        // meets the change.
        const auto statementFails = [run](CSqliteDB& connection) -> QString {
            const QString sql = QStringLiteral("SELECT a FROM t");
            switch (run) {
            case Run::Execute:
                return connection.Execute(sql) == db::SQLITE_OK ? QString() : connection.m_errorText;
            case Run::Statement: {
                Statement statement(connection, sql);
                if (!statement.ok()) return statement.errorText();
                return statement.exec() == db::SQLITE_OK ? QString() : statement.errorText();
            }
            case Run::RecordSet: {
                CSqliteDBRecordSet rs;
                return rs.Query(sql, connection) == CSqliteDBRecordSet::SRS_OK ? QString() : rs.m_errorText;
            }
            }
            return QStringLiteral("?");
        };

        CSqliteDB first(cipher());
        ASSERT_EQ(first.Open(path, kOldKey), 0);
        ASSERT_EQ(statementFails(first), QString());
        // Never read: a wrong key at opening is the engine's text alone.
        CSqliteDB wrongFromTheStart(cipher());
        ASSERT_EQ(wrongFromTheStart.Open(path, kNewKey), 0);
        EXPECT_EQ(statementFails(wrongFromTheStart),
                  QStringLiteral("file is encrypted or is not a database"));

        {
            CSqliteDB changer(cipher());
            ASSERT_EQ(changer.Open(path, kOldKey), 0);
            ASSERT_EQ(changer.Rekey(kNewKey), 0) << changer.m_errorText.toStdString();
        }
        EXPECT_EQ(statementFails(first), kKeyChangedElsewhere);
        // The connection that now has the right key reads the file.
        EXPECT_EQ(statementFails(wrongFromTheStart), QString());
        EXPECT_EQ(rowsThrough(path, kNewKey), QStringLiteral("a,b|ok"));
    }
}

// A connection whose key never read the file meets no key change, whatever ran before its first real read:
// statements that succeed without reading a page (a new file's text encoding, a constant, an empty
// transaction) do not make the file known to the key. A plain connection meets none either.
TEST(KeyChange, AFileNeverReadWithTheKeyIsNoKeyChange) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("keyed.db"));
    makeKeyedFile(path, QStringLiteral("delete"));
    const QString notADatabase = QStringLiteral("file is encrypted or is not a database");
    const char* const before[] = {"PRAGMA encoding = 'UTF-8'", "SELECT 1", "BEGIN; COMMIT",
                                  "PRAGMA busy_timeout = 100"};
    for (const char* sql : before) {
        SCOPED_TRACE(sql);
        CSqliteDB wrong(cipher());
        ASSERT_EQ(wrong.Open(path, kNewKey), 0);
        ASSERT_EQ(wrong.Execute(QString::fromLatin1(sql)), 0) << wrong.m_errorText.toStdString();
        EXPECT_NE(wrong.Execute(QStringLiteral("SELECT a FROM t")), 0);
        EXPECT_EQ(wrong.m_errorText, notADatabase);
        Statement statement(wrong, QStringLiteral("SELECT a FROM t"));
        EXPECT_EQ(statement.errorText(), notADatabase);
        CSqliteDBRecordSet rs;
        EXPECT_NE(rs.Query(QStringLiteral("SELECT a FROM t"), wrong), CSqliteDBRecordSet::SRS_OK);
        EXPECT_EQ(rs.m_errorText, notADatabase);
    }
    // A keyed file read without a key (the plain connection of an SPS file, say): never a key change.
    CSqliteDB plain(cipher());
    ASSERT_EQ(plain.Open(path, QString()), 0);
    ASSERT_EQ(plain.Execute(QStringLiteral("PRAGMA encoding = 'UTF-8'")), 0);
    EXPECT_NE(plain.Execute(QStringLiteral("SELECT a FROM t")), 0);
    EXPECT_EQ(plain.m_errorText, notADatabase);
}

} // namespace

// ----- setting a key on a file without one, and taking it off

namespace {

// The inode of the file at path, which a file written in place keeps.
qint64 inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

// Everything a program reads of the file at path opened with key: the schema, every table's rows with their
// rowids, the header settings (but the page size: a keyed file has the cipher's own) and the integrity
// check; or the failure.
QString contentOf(const QString& path, const QString& key) {
    CSqliteDB db(cipher());
    if (db.Open(path, key) != 0) return db.m_errorText;
    QStringList out;
    CSqliteDBRecordSet rs;
    const auto all = [&](const QString& sql) {
        if (rs.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) {
            out.append(sql + QStringLiteral(": ") + rs.m_errorText);
            return;
        }
        for (int row = 0; row < rs.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells.append(rs.isNullCell(row, c) ? QStringLiteral("NULL") : rs.cell(row, c).toString());
            out.append(cells.join(QLatin1Char('|')));
        }
    };
    all(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"));
    for (const char* table : {"t", "n", "sqlite_sequence"})
        all(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
    for (const char* pragma :
         {"user_version", "application_id", "auto_vacuum", "encoding", "journal_mode", "integrity_check"})
        all(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return out.join(QLatin1Char('\n'));
}

// A file with key (none when empty) holding rows with gaps in their rowids, an AUTOINCREMENT table, an
// index, a view and a trigger, user_version and application_id, in the given journal mode.
void makeFullFile(const QString& path, const QString& key, const QString& journalMode) {
    db::RemoveDatabaseFile(path);
    CSqliteDB maker(cipher());
    ASSERT_EQ(maker.Open(path, key), 0);
    ASSERT_EQ(
        maker.Execute(
            QStringLiteral(
                "PRAGMA user_version = 7; PRAGMA application_id = 1234567; CREATE TABLE t (a TEXT, b REAL, c "
                "BLOB); CREATE INDEX t_a ON t (a); CREATE TABLE n (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "name TEXT UNIQUE); CREATE VIEW v AS SELECT a FROM t; CREATE TRIGGER n_t AFTER INSERT ON n "
                "BEGIN INSERT INTO t (a) VALUES (new.name); END; INSERT INTO t VALUES ('mérő', 1.5, "
                "x'00ff'), "
                "('b', NULL, x''), ('c', -2, NULL); DELETE FROM t WHERE a = 'b'; INSERT INTO n (name) VALUES "
                "('x'), ('y'); DELETE FROM n WHERE name = 'y'; PRAGMA journal_mode = %1")
                .arg(journalMode)),
        0)
        << maker.m_errorText.toStdString();
}

} // namespace

TEST(KeyChange, AKeyIsSetOnAFileWithoutOneAndTakenOffWithEveryValueKept) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("main.db"));
    for (const char* journal : {"delete", "wal"}) {
        for (const bool setKey : {true, false}) {
            SCOPED_TRACE(std::string(journal) + (setKey ? " set" : " taken off"));
            const QString key = setKey ? QString() : kOldKey;
            const QString newKey = setKey ? kNewKey : QString();
            makeFullFile(path, key, QString::fromLatin1(journal));
            const QString before = contentOf(path, key);
            ASSERT_TRUE(before.contains(QStringLiteral("1|mérő|1.5|")) &&
                        before.endsWith(QLatin1String("\nok")))
                << before.toStdString();
            const QByteArray bytes = fileBytes(path);
            QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
            const QFileDevice::Permissions rights = QFile::permissions(path);
            const qint64 inode = inodeOf(path);
            // A kill just before the journal goes: the file and its journal, copied elsewhere, read as
            // before.
            const QString killed = dir.file(QStringLiteral("killed.db"));
            db::RemoveDatabaseFile(killed);
            db::RewriteOptions options;
            QString note;
            options.note = &note;
            options.beforeJournalRemoved = [&](const QString& journalPath) {
                EXPECT_TRUE(QFile::copy(path, killed));
                EXPECT_TRUE(QFile::copy(journalPath, killed + QStringLiteral("-journal")));
            };
            support::RecordingProgress progress;
            const platform::Status changed =
                db::RewriteWithKey(cipher(), path, key, newKey, progress, options);
            ASSERT_TRUE(changed) << changed.message().toStdString();
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            EXPECT_EQ(contentOf(path, newKey), before);
            EXPECT_NE(contentOf(path, key), before);
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
            EXPECT_TRUE(db::EncodingPartFiles(path).isEmpty());
            // Written in place: the same file, with its rights.
            EXPECT_EQ(QFile::permissions(path), rights);
            EXPECT_EQ(inodeOf(path), inode);
            // The first opening rolls the journal back (SQLCipher's connection that rolled back a keyed
            // file's pages reads nothing more; the next one reads them). A file that was in WAL comes back
            // as it was taken out of it for the change.
            contentOf(killed, key);
            EXPECT_FALSE(QFileInfo::exists(killed + QStringLiteral("-journal")));
            const bool wal = QLatin1String(journal) == QLatin1String("wal");
            if (!wal) {
                EXPECT_TRUE(fileBytes(killed) == bytes) << "the journal puts every byte back";
            }
            EXPECT_EQ(contentOf(killed, key),
                      wal ? QString(before).replace(QStringLiteral("\nwal\n"), QStringLiteral("\ndelete\n"))
                          : before);
            db::RemoveDatabaseFile(killed);
        }
    }
}

TEST(KeyChange, AFileAnotherProgramHoldsOrACancelLeavesEveryByte) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("main.db"));
    enum class Stop { Reads, Writes, Cancel };
    for (const char* journal : {"delete", "wal"}) {
        for (const bool setKey : {true, false}) {
            for (const Stop stop : {Stop::Reads, Stop::Writes, Stop::Cancel}) {
                SCOPED_TRACE(std::string(journal) + (setKey ? " set " : " taken off ") +
                             std::to_string(int(stop)));
                const QString key = setKey ? QString() : kOldKey;
                const QString newKey = setKey ? kNewKey : QString();
                makeFullFile(path, key, QString::fromLatin1(journal));
                const QString before = contentOf(path, key);
                std::optional<CSqliteDB> other;
                std::optional<Statement> reading;
                if (stop != Stop::Cancel) {
                    other.emplace(cipher());
                    ASSERT_EQ(other->Open(path, key), 0);
                    if (stop == Stop::Writes) {
                        ASSERT_EQ(other->Execute(QStringLiteral("BEGIN IMMEDIATE")), 0);
                    } else {
                        reading.emplace(*other, QStringLiteral("SELECT a FROM t"));
                        ASSERT_EQ(reading->step(), db::SQLITE_ROW);
                    }
                }
                const QByteArray bytes = fileBytes(path);
                db::RewriteOptions options;
                options.busyTimeoutMs = 100;
                support::RecordingProgress progress(stop == Stop::Cancel ? 1 : -1);
                const platform::Status changed =
                    db::RewriteWithKey(cipher(), path, key, newKey, progress, options);
                ASSERT_FALSE(changed);
                const QString told = changed.message();
                const bool wal = QLatin1String(journal) == QLatin1String("wal");
                const QString state =
                    wal ? QStringLiteral("its rows are unchanged (it was taken out of WAL mode "
                                         "for the conversion and put back into it)")
                        : QStringLiteral("the file is unchanged");
                if (stop == Stop::Cancel) {
                    EXPECT_EQ(told, QStringLiteral("The conversion of %1 to %2 was cancelled; %3.")
                                        .arg(path,
                                             setKey ? QStringLiteral("a file with a new key")
                                                    : QStringLiteral("a file without a key"),
                                             state));
                } else {
                    EXPECT_TRUE(
                        told.contains(QStringLiteral("; %1.\nIt cannot be converted while another program "
                                                     "holds the file open")
                                          .arg(QStringLiteral("the file is unchanged"))))
                        << told.toStdString();
                }
                reading.reset();
                other.reset();
                if (wal) {
                    // Taken out of WAL and put back: the rows are as they were.
                    EXPECT_EQ(contentOf(path, key), before);
                } else {
                    EXPECT_EQ(fileBytes(path), bytes);
                }
                EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
                EXPECT_TRUE(db::EncodingPartFiles(path).isEmpty());
            }
        }
    }
}

// ----- the key change on a file of some megabytes

namespace {

// Every row of big with its rowid, as a digest, and the integrity check, as a connection with key reads
// them; or the failure.
QString bigRows(const QString& path, const QString& key) {
    CSqliteDB db(cipher());
    if (db.Open(path, key) != 0) return db.m_errorText;
    Statement rows(db, QStringLiteral("SELECT rowid, a, hex(c) FROM big ORDER BY rowid"));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    int count = 0;
    int rc = db::SQLITE_ERROR;
    while (rows.ok() && (rc = rows.step()) == db::SQLITE_ROW) {
        ++count;
        for (int c = 0; c < 3; ++c)
            digest.addData(rows.columnText(c).toUtf8() + '|');
    }
    if (rc != db::SQLITE_DONE) return rows.errorText();
    Statement check(db, QStringLiteral("PRAGMA integrity_check"));
    if (!check.ok() || check.step() != db::SQLITE_ROW) return check.errorText();
    return QStringLiteral("%1 rows %2 %3")
        .arg(count)
        .arg(QString::fromLatin1(digest.result().toHex()), check.columnText(0));
}

// A file of about megabytes MB with key (none when empty): rows of text and random blobs in big.
void makeBigFile(const QString& path, const QString& key, int megabytes) {
    db::RemoveDatabaseFile(path);
    CSqliteDB maker(cipher());
    ASSERT_EQ(maker.Open(path, key), 0);
    ASSERT_EQ(
        maker.Execute(QStringLiteral("CREATE TABLE big (a TEXT, c BLOB); WITH RECURSIVE n(i) AS (SELECT 1 "
                                     "UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO big "
                                     "SELECT 'line ' || i, randomblob(2000) FROM n")
                          .arg(megabytes * 500)),
        0)
        << maker.m_errorText.toStdString();
}

} // namespace

TEST(KeyChange, AFileOfSomeMegabytesChangesEveryWayWithEveryRow) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("big.db"));
    const struct {
        const char* name;
        QString key;
        QString newKey;
    } cases[] = {
        {"set", QString(), kNewKey},
        {"taken off", kOldKey, QString()},
        {"changed", kOldKey, kNewKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeBigFile(path, c.key, 3);
        ASSERT_GT(QFileInfo(path).size(), 2 << 20);
        const QString before = bigRows(path, c.key);
        ASSERT_TRUE(before.startsWith(QLatin1String("1500 rows ")) && before.endsWith(QLatin1String(" ok")))
            << before.toStdString();
        support::RecordingProgress progress;
        const platform::Status changed = db::RewriteWithKey(cipher(), path, c.key, c.newKey, progress);
        ASSERT_TRUE(changed) << changed.message().toStdString();
        EXPECT_EQ(bigRows(path, c.newKey), before);
        EXPECT_NE(bigRows(path, c.key), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        EXPECT_TRUE(db::EncodingPartFiles(path).isEmpty());
    }
}
