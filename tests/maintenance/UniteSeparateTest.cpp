// Uniting the SPS block files into one file and separating it again: values and types kept through the
// round trip (apostrophes, NULLs, empty texts, crafted header text), every block file across gaps, extra
// tables, all-or-nothing under failure and Cancel, whole target blocks, resumable separation; on both
// SQLite builds, with the sqlite3 program as witness.
#include "MaintenanceTestSupport.h"

#include "acquisition/AlinesOctal.h"
#include "app/CommandTable.h"
#include "db/TextEncoding.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/RelationChecks.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/SpsFixes.h"
#include "maintenance/UniteSps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <map>

#include <sys/stat.h>

using maintenance::CheckEnd;
using maintenance::SeparateSps;
using maintenance::SpsMoveOutcome;
using maintenance::UniteSps;
using namespace maintenancetest;

namespace {

// The comparisons loop over these four tables. Extra tables such as notes and sps_marks are
// checked by name where a test adds them.
const char* const kTables[] = {"headers", "receivers", "sources", "relations"};

// What the sqlite3 program says to sql on a file.
QString witness(const QString& path, const QString& sql) {
    // The answer comes from a process of its own, so it shows what really reached the disk and not
    // what a connection in the test still holds in memory. Only standard output is returned; a
    // statement that fails shows up as text lacking from the answer, and the comparison at the
    // caller then fails.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {path, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Hashes the bytes, not the rows, so that even a rewrite that kept every row would show. A file
// that cannot be opened gives an empty array, which equals that of another such file; a comparison
// says something only when the file exists.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Blocks and the file to separate lie in the db directory, while a unite writes its result to the
// work directory. A test picks its direction through m_separated: unite refuses when it is 0 and
// separate refuses when it is 1.
class UniteSeparateTest : public ChecksFixture {
protected:
    // The base class goes first, because the lines after it already use m_dir and m_app.
    void SetUp() override {
        ChecksFixture::SetUp();
        QDir(m_dir.path()).mkpath(s("db"));
        QDir(m_dir.path()).mkpath(s("work"));
        m_db = m_dir.file(s("db"));
        m_work = m_dir.file(s("work"));
        m_app->m_dbDirectory = m_db;
        m_app->m_workingDirectory = m_work;
        // Tests start in separated mode, ready to unite. A test that separates has to set this to
        // 0 first, by itself or through toUnitedMode.
        m_app->m_separated = 1;
        openMain(library());
        // These connections are made anew on library(), the parameter of the test, so that the
        // moves run on the same SQLite build as the rest of the test.
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_separate2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_separate3DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_uniteSourceDb = std::make_unique<CSqliteDB>(library());
    }
    QString dbFile(const char* name) const { return QDir(m_db).filePath(QString::fromLatin1(name)); }
    QString workFile(const char* name) const { return QDir(m_work).filePath(QString::fromLatin1(name)); }

    // Adds to a file that exists already as well as making a new one: tests call it twice for one
    // name, or after the sqlite3 program made the file, and the earlier rows stay. The connection
    // ends with the function, so the engine does not meet it when it opens the block.
    void block(const char* name, std::initializer_list<const char*> statements) {
        auto db = support::createSpsDatabase(dbFile(name), library());
        for (const char* sql : statements)
            exec(*db, sql);
    }
    // The rows of a table with their types, without rowid, sorted (a multiset).
    QStringList content(const QString& path, const char* table, const char* where = nullptr) {
        // quote() writes each value as an SQL literal, which keeps the types apart: NULL, '' and
        // 'NULL' differ, and so do the text '00123' and the number 123. A row of notes comes out
        // as 2500,'kept'. The failures are EXPECT and not ASSERT, since ASSERT returns without a
        // value and this function has to return a list.
        CSqliteDB db(library());
        EXPECT_EQ(db.Open(path, QString()), 0);
        QStringList columns;
        {
            // The column names are read from the file itself, so tables that a test made up work
            // too. Column 1 of table_info is the name. The inner scope finalizes this statement
            // before the rows are read.
            Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table)));
            while (info.step() == db::SQLITE_ROW)
                columns.append(QStringLiteral("quote(%1)").arg(db::quoteIdentifier(info.columnText(1))));
        }
        QStringList out;
        // The columns are joined into one text per row. A plain NULL would turn the whole joined
        // row into NULL, but quote() gives the word NULL for it, so the other values stay visible.
        Statement rows(db,
                       QStringLiteral("SELECT %1 FROM %2%3")
                           .arg(columns.join(QStringLiteral("||','||")), QString::fromLatin1(table),
                                where ? QStringLiteral(" WHERE ") + QString::fromLatin1(where) : QString()));
        EXPECT_TRUE(rows.ok()) << rows.errorText().toStdString();
        while (rows.step() == db::SQLITE_ROW)
            out.append(rows.columnText(0));
        // Sorting drops the row order but keeps duplicates, so a row moved twice or lost still
        // shows. Where the order counts, the tests ask for it by rowid.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Three 2D blocks with a gap after the first and again after the second.
    void twoDBlocks() {
        // Ids 5 and 999 belong to the block 1 to 1000. The values are awkward on purpose:
        // apostrophes, SQL as text, empty texts beside NULLs, a text with leading zeros and a
        // fraction as line name. Whatever type the columns make of them on insert, the copies must
        // show the same.
        block("2DSPS_00001_01000.db",
              {"INSERT INTO headers (aproject_id, id, line) VALUES (NULL, 5, 'H01 O''Brien survey'), "
               "(7, 999, '''); DROP TABLE receivers; --')",
               "INSERT INTO receivers (aproject_id, id, line_name, point_number, point_code, easting) VALUES "
               "(NULL, 5, 100, 10100, 'G''1', 6500000), ('', 5, 100, 10200, NULL, '00123'), (3, 999, 1.5, "
               "'x', '', 1)",
               "INSERT INTO sources (id, point_number, point_code) VALUES (5, 10100, 'V')",
               "INSERT INTO relations (id, field_record_number, field_tape_number) VALUES (5, 1, 'T''1'), "
               "(999, '', NULL)"});
        // Id 2500 belongs to 2001 to 3000, so the block 1001 to 2000 is absent and a unite that
        // stopped at the first gap would lose this file. The table notes exists in no other block,
        // so the united file cannot get it from the copy of the first one.
        block("2DSPS_02001_03000.db", {"INSERT INTO receivers (id, point_number) VALUES (2500, 1), (2500, 2)",
                                       "INSERT INTO relations (id, field_record_number) VALUES (2500, 7)",
                                       "CREATE TABLE notes (id INT, text TEXT)",
                                       "INSERT INTO notes VALUES (2500, 'kept'), (2501, NULL)"});
        // Two blocks are absent before this one, 3001 to 4000 and 4001 to 5000, so the search has
        // to go on past more than one gap.
        block("2DSPS_05001_06000.db", {"INSERT INTO receivers (id, point_number) VALUES (5500, 3)",
                                       "INSERT INTO headers (id, line) VALUES (5500, 'H26 last')"});
    }
    // The names are in ascending order of their ids, the order in which the unite appends the
    // rows.
    std::vector<const char*> twoDNames() const {
        return {"2DSPS_00001_01000.db", "2DSPS_02001_03000.db", "2DSPS_05001_06000.db"};
    }
    void threeDBlocks() {
        // 3D blocks go by aproject_id, ten projects to a file, and not by id. Project 10 is the
        // last of the first block and project 11 the first of the next, which tests both sides of
        // the edge; ids 4 and 9 have no say in it.
        block("3DSPS_00001_00010.db",
              {"INSERT INTO receivers (aproject_id, id, point_number) VALUES (1, 1, 10), (10, 4, 11)",
               "INSERT INTO sources (aproject_id, id, point_number) VALUES (10, 4, 12)",
               "INSERT INTO relations (aproject_id, id, field_record_number) VALUES (10, 4, '')",
               "INSERT INTO headers (aproject_id, id, line) VALUES (1, 1, 'H01 3D')"});
        block("3DSPS_00011_00020.db",
              {"INSERT INTO receivers (aproject_id, id, point_number) VALUES (11, 9, 20)",
               "INSERT INTO sources (aproject_id, id, point_number) VALUES (11, 9, 21)"});
    }
    // Each call makes a new UniteSps, so nothing but m_app, m_host and the files passes from one
    // run to the next. With perFile the run shows a further progress window for each block file.
    SpsMoveOutcome unite(db::SpsKind kind, bool perFile = false) {
        return UniteSps(*m_app, m_host, kind, perFile).Run();
    }
    SpsMoveOutcome separate(db::SpsKind kind) { return SeparateSps(*m_app, m_host, kind).Run(); }
    // Moves the block files aside, with the united file in the database directory as united mode has it.
    QString toUnitedMode(const std::vector<const char*>& names, const char* united) {
        // The originals move to another directory and stay there for comparison, so the separation
        // has to make the block files itself. The united file is copied, which leaves the one in
        // the work directory; QFile::copy does not overwrite, so the db directory must not have a
        // file of that name yet.
        const QString aside = m_dir.file(s("aside"));
        QDir(m_dir.path()).mkpath(s("aside"));
        for (const char* name : names)
            EXPECT_TRUE(QFile::rename(dbFile(name), QDir(aside).filePath(QString::fromLatin1(name))));
        EXPECT_TRUE(QFile::copy(workFile(united), dbFile(united)));
        m_app->m_separated = 0;
        return aside;
    }

    QString m_db;
    QString m_work;
};

TEST_P(UniteSeparateTest, UniteThenSeparateGivesBackEveryRowWithItsValueAndType) {
    twoDBlocks();
    // A team's main database, and block files an earlier release made for its maker alone: the united file
    // takes the main database's bits.
    ASSERT_EQ(::chmod(QFile::encodeName(m_app->m_mainDb->m_fileName).constData(), 0660), 0);
    // The blocks get 0600 so that 0660 on the result can come only from the main database and not
    // from the first block, whose copy the united file begins as.
    for (const char* name : twoDNames())
        ASSERT_EQ(::chmod(QFile::encodeName(dbFile(name)).constData(), 0600), 0) << name;
    SpsMoveOutcome outcome = unite(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    EXPECT_EQ(outcome.message, s("SPS2D databases are united."));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('\n')).toStdString();
    const QString united = workFile("sps2D.db");
    EXPECT_FALSE(QFile::exists(united + s(".part")));
    struct stat unitedStat {};
    ASSERT_EQ(::stat(QFile::encodeName(united).constData(), &unitedStat), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(unitedStat.st_mode & 0777, 0660u);
    EXPECT_EQ(witness(united, s("PRAGMA integrity_check")), s("ok"));
    for (const char* table : kTables) {
        QStringList all;
        for (const char* name : twoDNames())
            all += content(dbFile(name), table);
        // content() sorts each file by itself; the three lists put together need sorting again
        // before they can equal the sorted list of the united file.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(content(united, table), all) << table;
    }
    EXPECT_EQ(content(united, "notes"), (QStringList{"2500,'kept'", "2501,NULL"}));
    // The crafted header is a value like any other, and rows keep their source order.
    EXPECT_EQ(witness(united, s("SELECT line FROM headers ORDER BY rowid")),
              s("H01 O'Brien survey\n'); DROP TABLE receivers; --\nH26 last"));
    // The blocks follow each other in ascending order and each keeps its own row order: 5, 5, 999
    // from the first, 2500 twice from the second, 5500 from the third.
    EXPECT_EQ(witness(united, s("SELECT group_concat(id) FROM receivers")), s("5,5,999,2500,2500,5500"));
    // One step for each block file that exists; the gaps do not count.
    EXPECT_EQ(m_host.progresses().back()->steps(), 3);
    // The united file, and the blocks made from it again, are the main database's.
    const QString owner = QFileInfo(m_app->m_mainDb->m_fileName).canonicalFilePath();
    EXPECT_EQ(witness(united, s("SELECT main_file FROM sps_writer")), owner);

    const QString aside = toUnitedMode(twoDNames(), "sps2D.db");
    outcome = separate(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.message, s("2D SPS united database is separated!"));
    for (const char* name : twoDNames()) {
        EXPECT_EQ(witness(dbFile(name), s("PRAGMA integrity_check")), s("ok")) << name;
        EXPECT_EQ(witness(dbFile(name), s("SELECT main_file FROM sps_writer")), owner) << name;
        // Every block made by the separation must equal the original set aside, table by table.
        // That also proves that no row went to a neighbouring block. The extra table notes is not
        // among kTables, so nothing is asked of it here.
        for (const char* table : kTables)
            EXPECT_EQ(content(dbFile(name), table),
                      content(QDir(aside).filePath(QString::fromLatin1(name)), table))
                << name << " " << table;
    }
    // The united file is read only; the connection is back on it.
    EXPECT_EQ(m_app->m_sps2DDb->m_fileName, dbFile("sps2D.db"));
    EXPECT_FALSE(m_app->m_separate2DDb->IsOpen());
    // Separating writes the block files but does not switch the mode; the program goes on working
    // with the united file.
    EXPECT_EQ(m_app->m_separated, 0);
}

TEST_P(UniteSeparateTest, ThreeDUniteAndSeparateMoveAllFourTablesByProject) {
    threeDBlocks();
    EXPECT_EQ(unite(db::SpsKind::ThreeD).message, s("SPS3D databases are united."));
    EXPECT_EQ(m_host.progresses().front()->titles().first(), s("Preparing unite 3D SPS files..."));
    const QString aside = toUnitedMode({"3DSPS_00001_00010.db", "3DSPS_00011_00020.db"}, "sps3D.db");
    EXPECT_EQ(separate(db::SpsKind::ThreeD).message, s("3D SPS united database is separated!"));
    for (const char* name : {"3DSPS_00001_00010.db", "3DSPS_00011_00020.db"})
        for (const char* table : kTables)
            EXPECT_EQ(content(dbFile(name), table),
                      content(QDir(aside).filePath(QString::fromLatin1(name)), table))
                << name << " " << table;
    // The literal row pins the values themselves and not just the equality of two files: project
    // 11, id 9, point number 20, and NULL in the other thirteen columns.
    EXPECT_EQ(content(dbFile("3DSPS_00011_00020.db"), "receivers"),
              QStringList{"11,9,NULL,20,NULL,NULL,NULL,NULL,"
                          "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL"});
}

// A swath deleted before deletes took their marks kept its mark and lost its rows; its id was taken by a
// swath of a project in another block file. The unite carries each block file's marks with the rows of their
// lines, so the freed id's old mark stays behind and the new swath keeps its own: no collision, every time.
TEST_P(UniteSeparateTest, AFreedSwathIdTakenInAnotherBlockFileUnitesWithTheNewSwathsMark) {
    threeDBlocks();
    // The id is the primary key, so two marks with one id cannot both enter the united table. That
    // is what makes the freed id 2 a possible collision.
    const char* marks =
        "CREATE TABLE sps_marks ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, 'mark' TEXT, "
        "'main_file' TEXT)";
    // The first block has rows for project 1 with id 1 and for project 10 with id 4. No row has
    // project 1 with id 2, so the second mark belongs to no line and must stay behind.
    block("3DSPS_00001_00010.db",
          {marks,
           "INSERT INTO sps_marks VALUES (1, 1, 'a1b2 01 2026-01-05T10:00:00Z', 'main.db'), "
           "(2, 1, 'a1b2 02 2026-01-05T10:00:01Z', 'main.db'), (4, 10, 'a1b2 04 2026-01-05T10:00:02Z', "
           "'main.db')"});
    // Project 20 is the last of the block 11 to 20. Its new swath takes id 2 again, this time with
    // a receiver row, so its mark is the one for id 2 that has to arrive.
    block("3DSPS_00011_00020.db",
          {marks, "INSERT INTO receivers (aproject_id, id, point_number) VALUES (20, 2, 30)",
           "INSERT INTO sps_marks VALUES (2, 20, 'a1b2 03 2026-02-01T09:00:00Z', 'main.db'), "
           "(9, 11, 'a1b2 09 2026-02-01T09:00:01Z', 'main.db')"});
    // The second run finds the united file of the first in place and must give the same marks
    // again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const SpsMoveOutcome united = unite(db::SpsKind::ThreeD);
        EXPECT_EQ(united.end, CheckEnd::Completed) << united.message.toStdString();
        EXPECT_EQ(united.message, s("SPS3D databases are united."));
        EXPECT_EQ(witness(workFile("sps3D.db"), s("SELECT id, aproject_id, mark FROM sps_marks ORDER BY id")),
                  s("1|1|a1b2 01 2026-01-05T10:00:00Z\n2|20|a1b2 03 2026-02-01T09:00:00Z\n"
                    "4|10|a1b2 04 2026-01-05T10:00:02Z\n9|11|a1b2 09 2026-02-01T09:00:01Z"));
        EXPECT_EQ(content(workFile("sps3D.db"), "receivers", "id = 2").size(), 1);
    }
}

TEST_P(UniteSeparateTest, TheOutOfMemoryCommandShowsOneWindowPerFileWithItsStatements) {
    threeDBlocks();
    EXPECT_EQ(unite(db::SpsKind::ThreeD, true).message, s("SPS3D databases are united."));
    // The first window is that of the whole job, and one more follows for each of the two block
    // files.
    ASSERT_EQ(m_host.progresses().size(), 3u);
    EXPECT_EQ(m_host.progresses()[1]->titles().first(), s("Moving tables from 3DSPS_00001_00010.db.."));
    EXPECT_EQ(m_host.progresses()[2]->titles().first(), s("Moving tables from 3DSPS_00011_00020.db.."));
    // Each table gives a pair of messages, reading and then inserting, in the order headers,
    // receivers, sources, relations.
    EXPECT_EQ(m_host.progresses()[1]->messages(),
              (QStringList{"SELECT * FROM headers", "INSERT INTO headers", "SELECT * FROM receivers",
                           "INSERT INTO receivers", "SELECT * FROM sources", "INSERT INTO sources",
                           "SELECT * FROM relations", "INSERT INTO relations"}));
    EXPECT_EQ(witness(workFile("sps3D.db"), s("SELECT count(*) FROM receivers")), s("3"));
}

TEST_P(UniteSeparateTest, GuardsAndAMissingFirstFileLeaveEverythingAlone) {
    // The mode is checked before the files: the db directory is empty here, yet the answer is
    // about the mode.
    m_app->m_separated = 0;
    EXPECT_EQ(unite(db::SpsKind::TwoD).message, s("SPS database already united!"));
    EXPECT_EQ(unite(db::SpsKind::ThreeD).message, s("SPS database already united!"));
    m_app->m_separated = 1;
    EXPECT_EQ(separate(db::SpsKind::TwoD).message, s("SPS database already separated!"));
    EXPECT_EQ(separate(db::SpsKind::ThreeD).message, s("SPS database already separated!"));
    // The mode now allows uniting, so the run gets as far as copying the first block, which does
    // not exist. Neither directory may hold a file afterwards, not even a part file.
    const SpsMoveOutcome outcome = unite(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.end, CheckEnd::Failed);
    EXPECT_EQ(outcome.message, s("CopyFile failed!"));
    EXPECT_TRUE(QDir(m_work).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(m_db).entryList(QDir::Files).isEmpty());
}

TEST_P(UniteSeparateTest, AnExistingUnitedFileSurvivesAFailedAndACancelledUnite) {
    twoDBlocks();
    // Copied with the first block into the new file, it refuses the rows of the third block.
    {
        auto first = std::make_unique<CSqliteDB>(library());
        ASSERT_EQ(first->Open(dbFile("2DSPS_00001_01000.db"), QString()), 0);
        exec(*first, "CREATE TRIGGER refuse BEFORE INSERT ON receivers WHEN new.id = 5500 "
                     "BEGIN SELECT RAISE(ABORT, 'refused row'); END");
    }
    {
        // A short text is enough as the old united file, because the test compares only its
        // digest. It need not be a database.
        QFile old(workFile("sps2D.db"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous united file");
    }
    const QByteArray before = digest(workFile("sps2D.db"));
    SpsMoveOutcome outcome = unite(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.end, CheckEnd::Failed);
    EXPECT_EQ(outcome.message, s("The SPS files are not united; sps2D.db is unchanged."));
    ASSERT_EQ(m_host.errors().size(), 1);
    // The text that the trigger raises must reach the user's error, so that the cause of the
    // failure can be seen.
    EXPECT_TRUE(m_host.errors()[0].contains(s("refused row")));
    EXPECT_EQ(digest(workFile("sps2D.db")), before);
    // After a failure that the engine can handle the part file is removed. After a kill it stays,
    // as a later test shows.
    EXPECT_FALSE(QFile::exists(workFile("sps2D.db.part")));
    EXPECT_FALSE(m_app->m_uniteSourceDb->IsOpen());
    // BEGIN IMMEDIATE asks for the write lock of the block, so the word comes back when no
    // connection still holds the file after the failure.
    for (const char* name : twoDNames())
        EXPECT_EQ(witness(dbFile(name), s("BEGIN IMMEDIATE; ROLLBACK; SELECT 'free'")), s("free")) << name;

    {
        auto first = std::make_unique<CSqliteDB>(library());
        ASSERT_EQ(first->Open(dbFile("2DSPS_00001_01000.db"), QString()), 0);
        // Without the trigger the next unite could succeed, so only the cancel can be what stops
        // it.
        exec(*first, "DROP TRIGGER refuse");
    }
    // The first number is the index of the progress window, counted from 0 since the test began,
    // and the second the step at which it is cancelled. The failed unite used window 0, so this
    // one is window 1.
    m_host.cancelWindowAtStep(1, 2);
    outcome = unite(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.end, CheckEnd::Cancelled);
    EXPECT_EQ(outcome.message, s("Uniting was cancelled; sps2D.db is unchanged."));
    EXPECT_EQ(digest(workFile("sps2D.db")), before);
    EXPECT_FALSE(QFile::exists(workFile("sps2D.db.part")));
}

TEST_P(UniteSeparateTest, SeparationPlacesRowsByBlockKeepsValuesAndCountsRowsWithoutAnId) {
    {
        auto united = support::createSpsDatabase(dbFile("sps2D.db"), library());
        // A 2D block runs from a multiple of 1000 plus 1 to the next multiple, so 5, 999 and 1000
        // go to the first block and 1001 to the second. Project 42 has no influence. The empty
        // text, 'x12' and NULL are no ids, which makes the three rows that are counted and not
        // placed.
        exec(*united,
             "INSERT INTO receivers (aproject_id, id, point_number) VALUES (42, 5, 1), (NULL, 999, 2), "
             "(NULL, 1000, 3), (NULL, 1001, 4), (NULL, '', 5), (NULL, 'x12', 6), (NULL, NULL, 7)");
        exec(*united, "INSERT INTO headers (id, line) VALUES ('', 'H')");
    }
    m_app->m_separated = 0;
    SpsMoveOutcome outcome = separate(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.message, s("2D SPS united database is separated!\n\n"
                                 "receivers: 3 rows without an id were not placed\n"
                                 "headers: 1 rows without an id were not placed"));
    // The expected rows stand in text order, as content() sorts them: 42 before NULL, and 1000
    // before 999.
    EXPECT_EQ(content(dbFile("2DSPS_00001_01000.db"), "receivers"),
              (QStringList{"42,5,NULL,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL",
                           "NULL,1000,NULL,3,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL",
                           "NULL,999,NULL,2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL"}));
    EXPECT_EQ(content(dbFile("2DSPS_01001_02000.db"), "receivers"),
              QStringList{"NULL,1001,NULL,4,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL"});
    // The opening gave the new block files their indexes.
    EXPECT_EQ(witness(dbFile("2DSPS_01001_02000.db"),
                      s("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'receivers_id'")),
              s("1"));

    const QByteArray first = digest(dbFile("2DSPS_00001_01000.db"));
    const QByteArray second = digest(dbFile("2DSPS_01001_02000.db"));
    // A block that holds rows is skipped whole, so a second run neither doubles rows nor changes a
    // byte. The rows without an id are still in the united file and are counted again.
    outcome = separate(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.message, s("2D SPS united database is separated!\n\n"
                                 "2DSPS_00001_01000.db already holds rows; left unchanged\n"
                                 "2DSPS_01001_02000.db already holds rows; left unchanged\n"
                                 "receivers: 3 rows without an id were not placed\n"
                                 "headers: 1 rows without an id were not placed"));
    EXPECT_EQ(digest(dbFile("2DSPS_00001_01000.db")), first);
    EXPECT_EQ(digest(dbFile("2DSPS_01001_02000.db")), second);
}

TEST_P(UniteSeparateTest, CancelKeepsWholeBlocksAndARerunCompletesTheRest) {
    {
        auto united = support::createSpsDatabase(dbFile("sps3D.db"), library());
        // The projects 1, 11, 21 and 31 each open a block of their own, so there are four blocks
        // with two rows each. Both places marked %1 take the project number.
        for (int project : {1, 11, 21, 31})
            exec(*united, QStringLiteral("INSERT INTO relations (aproject_id, id) VALUES (%1, 1), (%1, 2)")
                              .arg(project)
                              .toUtf8()
                              .constData());
    }
    m_app->m_separated = 0;
    // The cancel comes at step 2 of the first window, when two blocks are complete. Blocks that
    // were not reached must have no file at all, since an empty one would look like a block
    // without data.
    m_host.cancelWindowAtStep(0, 2);
    SpsMoveOutcome outcome = separate(db::SpsKind::ThreeD);
    EXPECT_EQ(outcome.end, CheckEnd::Cancelled);
    EXPECT_EQ(outcome.message, s("Separating was cancelled after 2 of 4 blocks; every block is whole."));
    EXPECT_EQ(content(dbFile("3DSPS_00001_00010.db"), "relations").size(), 2);
    EXPECT_EQ(content(dbFile("3DSPS_00011_00020.db"), "relations").size(), 2);
    EXPECT_FALSE(QFile::exists(dbFile("3DSPS_00021_00030.db")));
    EXPECT_FALSE(QFile::exists(dbFile("3DSPS_00031_00040.db")));
    // The rerun has a new window that nobody cancels. It resumes by looking at the files alone:
    // blocks 1 and 2 hold rows and are skipped, 3 and 4 are made.
    outcome = separate(db::SpsKind::ThreeD);
    EXPECT_EQ(outcome.end, CheckEnd::Completed);
    EXPECT_EQ(outcome.message, s("3D SPS united database is separated!\n\n"
                                 "3DSPS_00001_00010.db already holds rows; left unchanged\n"
                                 "3DSPS_00011_00020.db already holds rows; left unchanged"));
    EXPECT_EQ(content(dbFile("3DSPS_00031_00040.db"), "relations").size(), 2);
}

TEST_P(UniteSeparateTest, SeparateWithoutAUnitedFileSaysSoAndMakesNoFile) {
    m_app->m_separated = 0;
    for (const db::SpsKind kind : {db::SpsKind::TwoD, db::SpsKind::ThreeD}) {
        const SpsMoveOutcome outcome = separate(kind);
        EXPECT_EQ(outcome.end, CheckEnd::Failed);
        EXPECT_EQ(outcome.message, s("There is nothing to separate: %1 does not exist.")
                                       .arg(dbFile(kind == db::SpsKind::TwoD ? "sps2D.db" : "sps3D.db")));
    }
    // Opening a database for writing can create it, so the test makes sure that the search for the
    // united file left nothing behind. The reason comes in the outcome and not through the host's
    // errors.
    EXPECT_TRUE(QDir(m_db).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m_host.errors().isEmpty());
}

TEST_P(UniteSeparateTest, TheCommandsFollowThePrivateRules) {
    app::CommandTable commands;
    app::Rights rights;
    // The lambda holds a reference, so each change to rights below counts at once, without
    // registering the commands again.
    commands.setRightsSource([&rights] { return rights; });
    maintenance::MaintenanceCommands::registerIn(commands, nullptr);
    for (int id : {33652, 33703, 34209, 33852, 33855})
        EXPECT_FALSE(commands.isEnabled(id)) << id;
    rights.userName = app::defaultDeveloperUserName();
    for (int id : {33652, 33703, 34209, 33852, 33855})
        EXPECT_TRUE(commands.isEnabled(id)) << id;
    // Network mode takes 33652 away even from the developer, while 34209 stays enabled; the two
    // follow different rules.
    rights.networkMode = 1;
    EXPECT_FALSE(commands.isEnabled(33652));
    EXPECT_TRUE(commands.isEnabled(34209));
    rights.networkMode = 0;
    // In united mode the command still asks its question first, and after the Yes it gets the
    // refusal. That takes the command through both boxes without any SPS file. The execution
    // counts as done although nothing was united.
    m_app->m_separated = 0;
    m_ui.expectMessage(s("Unite the 2D SPS database files into "), platform::IDYES);
    m_ui.expectMessage(s("SPS database already united!"));
    EXPECT_TRUE(commands.execute(33652));
}

// Runs the kill child with arguments until it reports that it stands in the second file, then kills it.
void killInSecondFile(const QStringList& arguments) {
    // At this point the first file is finished and the transaction of the second is open, the
    // moment that tells whether a file can be left half done.
    killWhenSaid(arguments, "in second file");
}

// Enough rows that the copy of the block is still running when the engine looks at its progress window.
const char* const kManyReceivers =
    "INSERT INTO receivers (id, point_number, point_code) WITH RECURSIVE c(x) AS "
    "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30000) "
    "SELECT 1500, x, 'G' FROM c";

TEST_P(UniteSeparateTest, AKilledUniteLeavesTheUnitedFileAsItWasAndAnIntactPartFile) {
    block("2DSPS_00001_01000.db", {"INSERT INTO receivers (id, point_number) VALUES (5, 1)"});
    block("2DSPS_01001_02000.db", {kManyReceivers});
    block("2DSPS_02001_03000.db", {"INSERT INTO receivers (id, point_number) VALUES (2500, 1)"});
    {
        // The old united file is a real database here. Its digest must survive the kill, because
        // the new rows go to sps2D.db.part and not into it.
        auto old = support::createSpsDatabase(workFile("sps2D.db"), library());
        exec(*old, "INSERT INTO headers (id, line) VALUES (1, 'the previous united file')");
    }
    const QByteArray before = digest(workFile("sps2D.db"));
    killInSecondFile({s("unite"), library(), m_db, m_work});
    EXPECT_EQ(digest(workFile("sps2D.db")), before);
    // The kill leaves no time for a rollback or for removing the part file. SQLite undoes the
    // unfinished transaction when the sqlite3 program opens the file, so the check passes and only
    // the row of the first block is there.
    EXPECT_EQ(witness(workFile("sps2D.db.part"), s("PRAGMA integrity_check")), s("ok"));
    // The killed block's transaction is gone; the first block's rows stay in the part file.
    EXPECT_EQ(witness(workFile("sps2D.db.part"), s("SELECT count(*) FROM receivers")), s("1"));
    // The next unite starts afresh over the part file.
    EXPECT_EQ(unite(db::SpsKind::TwoD).message, s("SPS2D databases are united."));
    // All three blocks are in: 1 row, 30000 rows and 1 row.
    EXPECT_EQ(witness(workFile("sps2D.db"), s("SELECT count(*) FROM receivers")), s("30002"));
}

TEST_P(UniteSeparateTest, AKilledSeparationLeavesEveryTargetBlockWholeOrUntouched) {
    {
        auto united = support::createSpsDatabase(dbFile("sps2D.db"), library());
        // Ids 5 and 6 fill the first block, the many rows with id 1500 the second and id 2500 the
        // third. The kill therefore falls into the making of the second block.
        exec(*united, "INSERT INTO receivers (id, point_number) VALUES (5, 1), (6, 2)");
        exec(*united, kManyReceivers);
        exec(*united, "INSERT INTO receivers (id, point_number) VALUES (2500, 1)");
    }
    const QByteArray before = digest(dbFile("sps2D.db"));
    // The child is a process with a mode of its own; m_separated in this one matters only for the
    // rerun below.
    killInSecondFile({s("separate"), library(), m_db});
    EXPECT_EQ(digest(dbFile("sps2D.db")), before);
    EXPECT_EQ(witness(dbFile("2DSPS_00001_01000.db"), s("PRAGMA integrity_check")), s("ok"));
    EXPECT_EQ(witness(dbFile("2DSPS_00001_01000.db"), s("SELECT count(*) FROM receivers")), s("2"));
    // The block being made was still under its temporary name: no block file without its rows.
    EXPECT_FALSE(QFile::exists(dbFile("2DSPS_01001_02000.db")));
    EXPECT_FALSE(QFile::exists(dbFile("2DSPS_02001_03000.db")));
    // A rerun leaves the whole first block and completes the others.
    m_app->m_separated = 0;
    EXPECT_EQ(separate(db::SpsKind::TwoD).message,
              s("2D SPS united database is separated!\n\n"
                "2DSPS_00001_01000.db already holds rows; left unchanged"));
    EXPECT_EQ(witness(dbFile("2DSPS_01001_02000.db"), s("SELECT count(*) FROM receivers")), s("30000"));
}

TEST_P(UniteSeparateTest, RowsWithoutAnIdAreCountedAndEachIdKeepsItsRowOrderWithOrWithoutAnIndex) {
    // With the index on id the blocks are found by seeking along it; without it, by a scan.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "not indexed");
        // Each pass gets a directory of its own. Otherwise the second would find the block files
        // of the first and skip them.
        m_db = m_dir.file(indexed ? s("db-indexed") : s("db-plain"));
        QDir(m_dir.path()).mkpath(m_db);
        m_app->m_dbDirectory = m_db;
        {
            auto united = support::createSpsDatabase(dbFile("sps2D.db"), library());
            if (indexed)
                for (const char* statement : schema::Sps2DIndexStatements())
                    exec(*united, statement);
            // Seven rows have no id of a block: a fraction, zero, negative, past the largest id, text,
            // NULL and a blob.
            exec(*united, "INSERT INTO receivers (id, point_number) VALUES (1001, 1), (7, 2), (1500.5, 3), "
                          "(0, 4), (-3, 5), (3000000000, 6), (5, 7), (2147483647, 8), ('x', 9), (NULL, 10), "
                          "(1001, 11), (x'01', 12), (7, 13), (5, 14)");
        }
        m_app->m_separated = 0;
        // The number of windows so far is the index of the next one. A fixed 0 would fit the first
        // pass only, as the host keeps counting in the second.
        m_host.cancelWindowAtStep(int(m_host.progresses().size()), 1);
        SpsMoveOutcome outcome = separate(db::SpsKind::TwoD);
        EXPECT_EQ(outcome.end, CheckEnd::Cancelled);
        // The count covers the whole united file even when the run stops after the first of three
        // blocks, and the rerun gives the same 7.
        EXPECT_EQ(outcome.message, s("Separating was cancelled after 1 of 3 blocks; every block is whole.\n\n"
                                     "receivers: 7 rows without an id were not placed"));
        outcome = separate(db::SpsKind::TwoD);
        EXPECT_EQ(outcome.end, CheckEnd::Completed);
        EXPECT_EQ(outcome.message, s("2D SPS united database is separated!\n\n"
                                     "2DSPS_00001_01000.db already holds rows; left unchanged\n"
                                     "receivers: 7 rows without an id were not placed"));
        EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('\n')).toStdString();
        // The inner query orders by rowid, so the list shows the order in which the rows were
        // written to the block file.
        const auto points = [&](const char* name, int id) {
            return witness(dbFile(name),
                           s("SELECT group_concat(point_number) FROM (SELECT point_number FROM receivers "
                             "WHERE id = %1 ORDER BY rowid)")
                               .arg(id));
        };
        EXPECT_EQ(points("2DSPS_00001_01000.db", 5), s("7,14"));
        EXPECT_EQ(points("2DSPS_00001_01000.db", 7), s("2,13"));
        EXPECT_EQ(points("2DSPS_01001_02000.db", 1001), s("1,11"));
        // The largest id still gets a block: 2147483646 / 1000 is 2147483 in whole numbers, so the
        // block starts at 2147483001. Its name ends at 2147484000, beyond the largest 32-bit
        // signed number, so the bounds need a wider type.
        EXPECT_EQ(points("2DSPS_2147483001_2147484000.db", 2147483647), s("8"));
        // A fourth file would mean that a value such as 0, -3 or 3000000000 was taken for an id
        // and given a block.
        EXPECT_EQ(QDir(m_db).entryList({s("2DSPS_*")}, QDir::Files).size(), 3);
    }
}

// Block files and a united file that other programs made in other text encodings than the main
// database's are rewritten into it, once, before they are attached. Unite does it in its own progress
// window and names the rewritten files in its closing message, with no box of its own for each.
TEST_P(UniteSeparateTest, FilesOfAnotherTextEncodingAreRewrittenIntoTheMainDatabasesBeforeTheyMove) {
    const QString mainEncoding = db::ConnectionTextEncoding(main());
    // The test rests on this: were the main database in UTF-8, the first block would already match
    // it and need no conversion.
    ASSERT_EQ(mainEncoding, s("UTF-16le"));
    const std::pair<const char*, const char*> made[] = {{"2DSPS_00001_01000.db", "UTF-8"},
                                                        {"2DSPS_02001_03000.db", "UTF-16be"}};
    for (const auto& [name, encoding] : made)
        witness(dbFile(name), QStringLiteral("PRAGMA encoding='%1'; CREATE TABLE made_(a); DROP TABLE made_;")
                                  .arg(QLatin1String(encoding)));
    twoDBlocks();
    // The values are read before the unite, because it rewrites the block files themselves; read
    // afterwards, they could not show what a conversion had changed.
    std::map<std::string, QStringList> before;
    for (const char* table : kTables) {
        for (const char* name : twoDNames())
            before[table] += content(dbFile(name), table);
        std::sort(before[table].begin(), before[table].end());
    }
    for (const auto& [name, encoding] : made)
        ASSERT_EQ(db::FileTextEncoding(dbFile(name)), QLatin1String(encoding));
    const SpsMoveOutcome united = unite(db::SpsKind::TwoD);
    EXPECT_EQ(united.end, CheckEnd::Completed);
    EXPECT_EQ(united.message, s("SPS2D databases are united.\n\nThese files were converted to %1, the text "
                                "encoding of the main database, so that they could be united:\n%2\n%3")
                                  .arg(mainEncoding, dbFile(made[0].first), dbFile(made[1].first)));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('\n')).toStdString();
    m_ui.verify();
    EXPECT_TRUE(m_ui.messages().empty()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // One progress window, the job's own, showed the conversions and the uniting.
    EXPECT_TRUE(m_ui.progresses().empty());
    // The titles of this one window tell the phases apart: at least one for the conversions and
    // the uniting as the last.
    ASSERT_EQ(m_host.progresses().size(), 1u);
    const QStringList titles = m_host.progresses()[0]->titles();
    EXPECT_GE(titles.size(), 2) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(titles.back(), s("Uniting 3 SPS 2D files..")) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db::FileTextEncoding(workFile("sps2D.db")), mainEncoding);
    for (const char* table : kTables)
        EXPECT_EQ(content(workFile("sps2D.db"), table), before[table]) << table;
    EXPECT_EQ(content(workFile("sps2D.db"), "notes"), (QStringList{"2500,'kept'", "2501,NULL"}));

    // The united file as another program wrote it again, in UTF-8, then separated.
    const QString aside = toUnitedMode(twoDNames(), "sps2D.db");
    // The dump holds the tables and rows as SQL text, from which the sqlite3 program can build the
    // file again in another encoding.
    const QString dump = witness(dbFile("sps2D.db"), s(".dump"));
    QFile::remove(dbFile("sps2D.db"));
    QProcess tool;
    // With -bail the program stops at the first error and ends with a code other than 0, so a file
    // that is only partly rebuilt cannot pass the check below.
    tool.start(s("sqlite3"), {s("-bail"), dbFile("sps2D.db")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write((s("PRAGMA encoding='UTF-8';\n") + dump).toUtf8());
    // Closing the channel marks the end of the input; without it sqlite3 would wait for more and
    // never finish.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    ASSERT_EQ(db::FileTextEncoding(dbFile("sps2D.db")), s("UTF-8"));
    // Separate does tell of the conversion in a box, unlike unite, so the box has to be expected
    // before the run.
    m_ui.expectMessage(
        QStringLiteral("%1 was converted from UTF-8 to %2").arg(dbFile("sps2D.db"), mainEncoding));
    const SpsMoveOutcome separated = separate(db::SpsKind::TwoD);
    EXPECT_EQ(separated.message, s("2D SPS united database is separated!"));
    m_ui.verify();
    // The new blocks have the encoding of the main database. The originals set aside were
    // converted by the unite, and quote() gives the same text for the same value anyway.
    for (const char* name : twoDNames()) {
        EXPECT_EQ(db::FileTextEncoding(dbFile(name)), mainEncoding) << name;
        EXPECT_EQ(witness(dbFile(name), s("PRAGMA integrity_check")), s("ok")) << name;
        for (const char* table : kTables)
            EXPECT_EQ(content(dbFile(name), table),
                      content(QDir(aside).filePath(QString::fromLatin1(name)), table))
                << name << " " << table;
    }
}

// Runs every test of the fixture twice, once for each SQLite library; library() gives the one in
// turn.
INSTANTIATE_TEST_SUITE_P(Libraries, UniteSeparateTest, ::testing::Values(kCipher, kPlain), libraryName);

// Lines A (id 1, FFIDs 1001 1002 1003) and B (id 2500, FFIDs 12 13): after one conversion 513 514 515
// and 10 11, FFIDs without an 8 or a 9 that only the record of the conversion keeps from a second one.
const char* const kOctalRelations =
    "INSERT INTO relations (id, field_record_number) VALUES (1, 1001), (1, 1002), (2500, 12), (1, 1003), "
    "(2500, 13)";

class ConversionRecordTest : public UniteSeparateTest {
protected:
    void SetUp() override {
        UniteSeparateTest::SetUp();
        // The repair lists lines by their names, so the ids 1 and 2500 need entries in alines of
        // the main database.
        exec(main(), "INSERT INTO alines (xid, line) VALUES (1, 'A'), (2500, 'B')");
    }
    // The Maintenance repair of octal FFIDs over the SPS files of the mode; the lines of its listing.
    QString convertOctal() {
        // The scan collects the lines and the conversion works through that list, so the scan has
        // to come first. The checks are EXPECT because the function returns a text.
        maintenance::RelationChecks checks(*m_app, m_host);
        std::vector<maintenance::OctalLine> lines;
        EXPECT_EQ(checks.ScanOctalFfids(true, lines), CheckEnd::Completed);
        // A test calls this more than once; the counter gives each listing its own file, so an
        // earlier one is never read by mistake.
        const QString path = m_dir.file(QStringLiteral("octal-%1.txt").arg(++m_reports));
        {
            // The report is closed before it is read back below, so that everything written is on
            // disk.
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            EXPECT_EQ(checks.ConvertOctalFfids(file, lines), CheckEnd::Completed);
            EXPECT_TRUE(file.close());
        }
        const QString heading = s("The octal FFIDs of the following lines are converted to decimal:\n\n");
        const QString text = readReport(path);
        EXPECT_TRUE(text.startsWith(heading)) << text.toStdString();
        return text.mid(heading.size());
    }
    QString ffids(const QString& path, int id) {
        return witness(path, s("SELECT group_concat(field_record_number) FROM (SELECT field_record_number "
                               "FROM relations WHERE id = %1 ORDER BY rowid)")
                                 .arg(id));
    }
    // Both repairs find every line converted before, and the FFIDs are the once-converted ones.
    void convertedOnce(const QString& fileOfA, const QString& fileOfB) {
        // Two separate ways into the conversion are tried: the repair of the Maintenance commands,
        // and below the function that converts a single line. Both have to go by the same record
        // in the SPS file.
        EXPECT_EQ(convertOctal(), s("A was converted before: left as it is\n"
                                    "B was converted before: left as it is\n"));
        for (const auto& [path, id] : {std::pair{fileOfA, 1}, std::pair{fileOfB, 2500}}) {
            CSqliteDB sps(library());
            ASSERT_EQ(sps.Open(path, QString()), 0);
            const platform::Result<acquisition::OctalConversion> again =
                acquisition::ConvertLineFfids(sps, *m_app->m_mainDb, id);
            ASSERT_TRUE(again) << again.message().toStdString();
            EXPECT_TRUE(again->convertedBefore) << id;
            EXPECT_FALSE(again->converted) << id;
        }
        // A second conversion could not be told from the digits alone, as 513 is a valid octal
        // number too: it would become 331, and 10 would become 8. So the values prove that neither
        // way converted again.
        EXPECT_EQ(ffids(fileOfA, 1), s("513,514,515"));
        EXPECT_EQ(ffids(fileOfB, 2500), s("10,11"));
    }
};

TEST_P(ConversionRecordTest, LinesConvertedInTheUnitedFileStayConvertedOnceAfterSeparating) {
    block("sps2D.db", {kOctalRelations});
    m_app->m_separated = 0;
    // In united mode the test opens the united file before it runs the repair; for the block files
    // of the next test no such opening is needed.
    ASSERT_TRUE(m_app->OpenSps2DDatabase(dbFile("sps2D.db"), db::SpsOpening::Create));
    EXPECT_EQ(convertOctal(), s("A\nB\n"));
    EXPECT_EQ(ffids(dbFile("sps2D.db"), 1), s("513,514,515"));

    EXPECT_EQ(separate(db::SpsKind::TwoD).message, s("2D SPS united database is separated!"));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('\n')).toStdString();
    // The connection is closed and the united file removed, so that the record can be found only
    // in the block files, where the separation must have taken it along with the rows.
    m_app->m_sps2DDb->Close();
    m_app->m_separated = 1;
    QFile::remove(dbFile("sps2D.db"));
    convertedOnce(dbFile("2DSPS_00001_01000.db"), dbFile("2DSPS_02001_03000.db"));
}

TEST_P(ConversionRecordTest, LinesConvertedInBlockFilesStayConvertedOnceAfterUniting) {
    // Both blocks get all the rows and then lose the other line's, which leaves A in the block of
    // id 1 and B in that of id 2500.
    block("2DSPS_00001_01000.db", {kOctalRelations, "DELETE FROM relations WHERE id = 2500"});
    block("2DSPS_02001_03000.db", {kOctalRelations, "DELETE FROM relations WHERE id = 1"});
    EXPECT_EQ(convertOctal(), s("A\nB\n"));
    m_app->m_sps2DDb->Close();

    EXPECT_EQ(unite(db::SpsKind::TwoD).message, s("SPS2D databases are united."));
    EXPECT_TRUE(m_host.errors().isEmpty()) << m_host.errors().join(QLatin1Char('\n')).toStdString();
    toUnitedMode({"2DSPS_00001_01000.db", "2DSPS_02001_03000.db"}, "sps2D.db");
    // The connection now stands on the united file. Both lines lie in it, so the same path is
    // given twice below.
    ASSERT_TRUE(m_app->OpenSps2DDatabase(dbFile("sps2D.db"), db::SpsOpening::Create));
    convertedOnce(dbFile("sps2D.db"), dbFile("sps2D.db"));
}

// The record of a block file's coordinates turned into real numbers stays with that block's rows through
// uniting and separating: the block converted before is skipped, the other is converted, each once.
TEST_P(ConversionRecordTest, ABlocksCoordinatesConvertedToRealStayConvertedOnceThroughUniteAndSeparate) {
    const char* const wholeMetres =
        "INSERT INTO receivers (id, point_number, easting, northing) VALUES (%1, 10100, 72500000, 25000000)";
    const auto values = [this](const char* name) {
        return witness(dbFile(name), s("SELECT point_number || '|' || easting FROM receivers"));
    };
    // Each pair is a file name and whether it was skipped. The list is checked between preparing
    // and committing, so it shows what the commit is about to do.
    const auto toReal = [this](std::vector<std::pair<QString, bool>> expected) {
        maintenance::SpsFixes fixes(*m_app, m_host);
        std::vector<maintenance::FixFile> files;
        ASSERT_EQ(fixes.PrepareConvertToReal(files), CheckEnd::Completed);
        std::vector<std::pair<QString, bool>> skipped;
        for (const maintenance::FixFile& file : files)
            skipped.emplace_back(file.name, file.skipped);
        EXPECT_EQ(skipped, expected);
        EXPECT_EQ(fixes.Commit(), CheckEnd::Completed);
    };
    block("2DSPS_00001_01000.db", {s(wholeMetres).arg(5).toUtf8().constData()});
    // Only the first block exists at this moment, so only it gets a record. The second block is
    // made afterwards with whole numbers still unconverted.
    toReal({{s("2DSPS_00001_01000.db"), false}});
    block("2DSPS_02001_03000.db", {s(wholeMetres).arg(2500).toUtf8().constData()});
    EXPECT_EQ(values("2DSPS_00001_01000.db"), s("101|725000"));

    EXPECT_EQ(unite(db::SpsKind::TwoD).message, s("SPS2D databases are united."));
    toUnitedMode({"2DSPS_00001_01000.db", "2DSPS_02001_03000.db"}, "sps2D.db");
    EXPECT_EQ(separate(db::SpsKind::TwoD).message, s("2D SPS united database is separated!"));
    m_app->m_sps2DDb->Close();
    m_app->m_separated = 1;
    QFile::remove(dbFile("sps2D.db"));
    // The flags have to differ after the round trip: true for the block with the record, false for
    // the other. One record for the whole united file would have skipped both or neither.
    toReal({{s("2DSPS_00001_01000.db"), true}, {s("2DSPS_02001_03000.db"), false}});
    // The conversion divides by 100, from 10100 to 101 and from 72500000 to 725000. A second one
    // would have left 7250 as easting.
    EXPECT_EQ(values("2DSPS_00001_01000.db"), s("101|725000"));
    EXPECT_EQ(values("2DSPS_02001_03000.db"), s("101|725000"));
}

// A record the block file refuses rolls the block's rows back with it, and the united file keeps both.
TEST_P(ConversionRecordTest, ARecordThatCannotBeCarriedLeavesItsBlockWithoutTheRows) {
    block("sps2D.db", {kOctalRelations});
    m_app->m_separated = 0;
    ASSERT_TRUE(m_app->OpenSps2DDatabase(dbFile("sps2D.db"), db::SpsOpening::Create));
    EXPECT_EQ(convertOctal(), s("A\nB\n"));
    // The target file exists beforehand but has no rows, so it is not skipped as already filled.
    // The trigger refuses the record and not the relations, which could go in without trouble by
    // themselves.
    block("2DSPS_02001_03000.db",
          {"CREATE TABLE applied_fixes ('fix' TEXT, 'id' INT, 'data' TEXT)",
           "CREATE TRIGGER refuse BEFORE INSERT ON applied_fixes BEGIN SELECT RAISE(ABORT, 'refused "
           "record'); END"});
    const QByteArray before = digest(dbFile("sps2D.db"));
    const SpsMoveOutcome outcome = separate(db::SpsKind::TwoD);
    EXPECT_EQ(outcome.end, CheckEnd::Failed);
    ASSERT_EQ(m_host.errors().size(), 1);
    EXPECT_TRUE(m_host.errors()[0].contains(s("refused record"))) << m_host.errors()[0].toStdString();
    // No relations are left, so rows and record share one transaction. Rows without their record
    // would be open to a second conversion later.
    EXPECT_EQ(witness(dbFile("2DSPS_02001_03000.db"), s("SELECT count(*) FROM relations")), s("0"));
    EXPECT_EQ(digest(dbFile("sps2D.db")), before);
}

// Tests defined with TEST_P belong to the fixture they name. The derived fixture therefore needs
// an instantiation of its own, and it does not repeat the tests of UniteSeparateTest.
INSTANTIATE_TEST_SUITE_P(Libraries, ConversionRecordTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
