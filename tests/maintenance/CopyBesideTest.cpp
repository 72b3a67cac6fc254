// A file manager's copy of a main database beside it, both of one identity: the copy reads the SPS files
// of the folder (its lines, their rows), and every command that would write them - a record edit, a
// delete, a whole-file fix, the orphan repair, the octal conversion, uniting or separating, setting the
// line numbers to one, emptying the database, a new SPS file - is refused naming the file, the main
// database it belongs to and what to do, with no byte of the folder changed; both modes, both SQLite
// builds (keyed main databases on SQLCipher).
#include "MaintenanceTestSupport.h"

#include "acquisition/AlinesOctal.h"
#include "db/SpsBlocks.h"
#include "db/SpsOwner.h"
#include "db/SpsUnit.h"
#include "maintenance/EmptyDatabase.h"
#include "maintenance/Recompute.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/SpsChecks.h"
#include "maintenance/UniteSps.h"
#include "sps/SpsDelete.h"
#include "sps/SpsRecordEdits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>

using maintenance::CheckEnd;
using namespace maintenancetest;

namespace {

class CopyBesideTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_workingDirectory = m_dir.path();
        openMainDatabase();
        for (std::unique_ptr<CSqliteDB>* db : {&m_app->m_sps2DDb, &m_app->m_sps3DDb, &m_app->m_separate2DDb,
                                               &m_app->m_separate3DDb, &m_app->m_uniteSourceDb})
            *db = std::make_unique<CSqliteDB>(library());
    }
    // Every file of the folder with its digest.
    std::map<QString, QByteArray> folder() const {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files)) {
            if (name.startsWith(QLatin1String("report-"))) continue;
            QFile file(m_dir.file(name));
            if (file.open(QIODevice::ReadOnly))
                out[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
        return out;
    }
    // Line 1 deleted with its SPS rows from the file at sps, as the acquired lines window deletes it.
    platform::Status deleteLine1(const QString& sps) {
        return sps::DeleteWithSpsRows(main(), sps,
                                      {QStringLiteral("id = ?"),
                                       {std::int64_t(1)},
                                       {QStringLiteral("DELETE FROM alines WHERE rowid = ?")},
                                       {std::int64_t(1)}});
    }
    QString count(CSqliteDB& db, const QString& sql) {
        Statement st(db, sql);
        return st.ok() && st.step() == db::SQLITE_ROW ? st.columnText(0) : st.errorText();
    }
};

TEST_P(CopyBesideTest, TheCopyReadsTheFilesAndEveryWriteIsRefusedWithNoByteChanged) {
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated ? "separated" : "united");
        m_app->m_separated = separated ? 1 : 0;
        const QString working = m_dir.file(QStringLiteral("main.db"));
        const QString copy = m_dir.file(QStringLiteral("main_copy.db"));
        const QString spsName =
            separated ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db");
        const QString sps = m_dir.file(spsName);
        if (!separated) {
            // The folder made again for the other mode.
            m_app->CloseParkedSps();
            for (CSqliteDB* db : {m_app->m_sps2DDb.get(), m_app->m_sps3DDb.get(), m_app->m_mainDb.get()})
                db->Close();
            for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files)) {
                if (!name.startsWith(QLatin1String("report-"))) {
                    ASSERT_TRUE(QFile::remove(m_dir.file(name)));
                }
            }
            openMainDatabase();
        }
        // The working database's lines 1 and 4 (line 4's row since deleted: its SPS rows are orphans),
        // written with its marks.
        exec(main(), "INSERT INTO alines (xid,line,numberofrecords) VALUES (1,'A1',3),(4,'A4',1)");
        spsFile(spsName.toLatin1().constData(),
                {"INSERT INTO receivers (id,point_number,point_code) VALUES "
                 "(1,10000,'G'),(1,10100,'G'),(4,1,'G')",
                 "INSERT INTO relations (id,field_record_number) VALUES (1,'17')"});
        for (const std::int64_t id : {1, 4}) {
            db::SpsUnit unit(main(), sps);
            ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
            const platform::Status own = unit.mark({db::SpsKind::TwoD, id, 0, {}});
            ASSERT_TRUE(own) << own.message().toStdString();
            ASSERT_TRUE(unit.commit());
        }
        exec(main(), "DELETE FROM alines WHERE rowid = 4");
        main().Close();
        ASSERT_TRUE(QFile::copy(working, copy));
        m_app->m_seismicDatabase = copy;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(copy, mainKey()), 1);

        // The copy reads the lines and their rows, at every opening.
        for (int k = 0; k < 2; ++k) {
            m_app->m_sps2DDb->Close();
            const platform::Status read = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            ASSERT_TRUE(read) << read.message().toStdString();
        }
        EXPECT_EQ(count(*m_app->m_sps2DDb, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 1")),
                  QStringLiteral("2"));
        EXPECT_TRUE(m_ui.messageTexts().isEmpty())
            << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();

        const QString belongs =
            QStringLiteral("%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it "
                           "or another main database beside it. Open %2, or move %3 to a folder of its own.")
                .arg(sps, QFileInfo(working).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
        const QString newFile = m_dir.file(db::SpsBlockFileName(db::SpsKind::ThreeD, 1));
        const QString notMade =
            QStringLiteral(
                "%1 is not made: the SPS files of its folder belong to the main database %2, which "
                "lies in it; %3 is a copy of it or another main database beside it, and only reads "
                "them. Open %2, or move %3 to a folder of its own.\nNothing was written.")
                .arg(separated ? newFile : m_dir.file(QStringLiteral("sps3D.db")),
                     QFileInfo(working).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
        const QString refused = belongs + QStringLiteral("\nNothing was written.");
        const struct Case {
            const char* write;
            std::function<QString()> run; // what the command said
            QString said;                 // contained in it
        } cases[] = {
            {"a record edit",
             [&] {
                 m_app->m_sps2DDb->Close();
                 EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
                 const sps::SpsColumnRun edit =
                     sps::ChangeSpsColumn(*m_app->m_sps2DDb, main(), QStringLiteral("receivers"),
                                          QStringLiteral("point_code"), {std::int64_t(1)}, [](QStringView) {
                                              return platform::Result<sps::SpsCellChange>(
                                                  sps::SpsCellChange{QStringLiteral("X"), {}});
                                          });
                 EXPECT_FALSE(edit.outcome.ok);
                 return edit.outcome.error;
             },
             refused},
            {"a delete of the line",
             [&] {
                 m_app->m_sps2DDb->Close();
                 const platform::Status deleted = deleteLine1(sps);
                 EXPECT_FALSE(deleted);
                 return deleted.message();
             },
             refused},
            {"a whole-file fix",
             [&] {
                 CSqliteDB db(library());
                 EXPECT_EQ(db.Open(sps, QString()), 0);
                 Transaction transaction(db);
                 std::vector<db::spsOwner::LeftLine> left;
                 const platform::Status marked = db::spsOwner::MarkFileLeaving(db, main(), left);
                 EXPECT_FALSE(marked);
                 return marked.message();
             },
             refused},
            {"the orphan repair",
             [&] {
                 m_app->m_sps2DDb->Close();
                 return runChecks<maintenance::SpsChecks>(&maintenance::SpsChecks::CheckSps2DBelongToALines,
                                                          true, CheckEnd::Completed);
             },
             QStringLiteral("receivers.id == 4 Left: %1 Nothing was written.").arg(belongs)},
            {"the octal conversion",
             [&] {
                 m_app->m_sps2DDb->Close();
                 EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
                 const auto converted = acquisition::ConvertLineFfids(*m_app->m_sps2DDb, main(), 1);
                 EXPECT_FALSE(converted);
                 return converted ? QString() : converted.message();
             },
             refused},
            {separated ? "uniting" : "separating",
             [&] {
                 m_app->m_sps2DDb->Close();
                 const maintenance::SpsMoveOutcome moved =
                     separated ? maintenance::UniteSps(*m_app, m_host, db::SpsKind::TwoD, false).Run()
                               : maintenance::SeparateSps(*m_app, m_host, db::SpsKind::TwoD).Run();
                 EXPECT_EQ(moved.end, CheckEnd::Failed);
                 return moved.message;
             },
             refused},
            {"setting the 2D line numbers to one",
             [&] {
                 if (!separated) return refused; // the command works on block files only
                 const maintenance::RecomputeOutcome outcome =
                     maintenance::Recompute(*m_app, m_host).SetLineNumbersToOne();
                 EXPECT_EQ(outcome.end, CheckEnd::Failed);
                 return m_host.errors().isEmpty() ? QString() : m_host.errors().last();
             },
             refused},
            {"emptying the database",
             [&] {
                 EXPECT_FALSE(maintenance::EmptyDatabase(*m_app, m_host).Run(true));
                 return m_host.errors().isEmpty() ? QString() : m_host.errors().last();
             },
             refused},
            {"a new SPS file",
             [&] {
                 const platform::Status made =
                     m_app->TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create);
                 EXPECT_FALSE(made);
                 return made.message();
             },
             notMade},
        };
        const qsizetype errorsBefore = m_host.errors().size();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.write);
            const std::map<QString, QByteArray> before = folder();
            const QString said = c.run();
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
            m_app->CloseParkedSps();
            m_app->m_sps2DDb->Close();
            m_app->m_sps3DDb->Close();
            EXPECT_EQ(folder(), before);
        }
        // The commands that tell through the window said only the refusal.
        for (const QString& error : m_host.errors().mid(errorsBefore))
            EXPECT_EQ(error, refused);

        // The working database still writes its own lines.
        main().Close();
        m_app->m_seismicDatabase = working;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(working, mainKey()), 1);
        const platform::Status deleted = deleteLine1(sps);
        EXPECT_TRUE(deleted) << deleted.message().toStdString();
        m_app->m_sps2DDb->Close();
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(sps, QString()), 0);
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 1")),
                  QStringLiteral("0"));
    }
}

// A new year: last year's database kept beside as seismic_2025.db, and seismic.db emptied with "Empty DB",
// the SPS files kept. The emptied database holds no line: it has no identity and no marks, so the lines
// stay last year's - read by it at every opening, never refused as a copy - and the emptied one neither
// reads them as its own nor writes or repairs them: its write of a line id last year's holds is refused,
// naming that one; a line of its own goes to a file of its own. Both modes.
TEST_P(CopyBesideTest, AnEmptiedDatabaseStartsAnewBesideLastYearsDatabase) {
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated ? "separated" : "united");
        m_app->m_separated = separated ? 1 : 0;
        const QString working = m_dir.file(QStringLiteral("seismic.db"));
        const QString lastYear = m_dir.file(QStringLiteral("seismic_2025.db"));
        const QString spsName =
            separated ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db");
        const QString sps = m_dir.file(spsName);
        // The folder made anew for each mode.
        m_app->CloseParkedSps();
        for (CSqliteDB* db : {m_app->m_sps2DDb.get(), m_app->m_sps3DDb.get(), m_app->m_mainDb.get()})
            db->Close();
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            if (!name.startsWith(QLatin1String("report-"))) {
                ASSERT_TRUE(QFile::remove(m_dir.file(name)));
            }
        openMainDatabase("seismic.db");
        exec(main(), "INSERT INTO alines (xid,line,numberofrecords) VALUES (1,'A1',2),(2,'A2',1),(3,'A3',1)");
        spsFile(spsName.toLatin1().constData(), {"INSERT INTO receivers (id,point_number,point_code) VALUES "
                                                 "(1,10000,'G'),(1,10100,'G'),(2,1,'G'),(3,1,'G')"});
        for (const std::int64_t id : {1, 2, 3}) {
            db::SpsUnit unit(main(), sps);
            ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
            const platform::Status own = unit.mark({db::SpsKind::TwoD, id, 0, {}});
            ASSERT_TRUE(own) << own.message().toStdString();
            ASSERT_TRUE(unit.commit());
        }
        main().Close();
        ASSERT_TRUE(QFile::copy(working, lastYear));
        ASSERT_EQ(m_app->OpenMainDatabase(working, mainKey()), 1);
        const QByteArray fileBefore = [&] {
            QFile file(sps);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ASSERT_TRUE(maintenance::EmptyDatabase(*m_app, m_host).Run(false))
            << m_host.errors().join(QLatin1Char('\n')).toStdString();
        // The program starts again on the emptied database.
        main().Close();
        ASSERT_EQ(m_app->OpenMainDatabase(working, mainKey()), 1);
        for (const char* table : {"sps_identity", "sps_line_marks"})
            EXPECT_EQ(count(main(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                                        .arg(QString::fromLatin1(table))),
                      QStringLiteral("0"))
                << table;

        // The emptied database, with a line 1 of its own: last year's line 1 is not its line.
        exec(main(), "INSERT INTO alines (xid,line) VALUES (1,'NEW-1')");
        const QString named = QFileInfo(lastYear).canonicalFilePath();
        m_app->m_sps2DDb->Close();
        if (const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1")); opened) {
            EXPECT_EQ(count(*m_app->m_sps2DDb, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 1%1")
                                                   .arg(db::spsOwner::OwnLinesOnly(*m_app->m_sps2DDb))),
                      QStringLiteral("0"));
        } else {
            EXPECT_TRUE(opened.message().contains(named)) << opened.message().toStdString();
        }
        m_app->m_sps2DDb->Close();
        {
            db::SpsUnit unit(main(), sps);
            platform::Status write = unit.ok() ? unit.mark({db::SpsKind::TwoD, 1, 0, {}})
                                               : platform::Status::failure(unit.errorText());
            EXPECT_FALSE(write);
            EXPECT_TRUE(write.message().contains(named)) << write.message().toStdString();
        }
        // Its repair of SPS rows without their line leaves last year's lines 2 and 3: the file, which holds
        // only last year's lines, is refused it, naming last year's database.
        m_ui.expectMessage(
            QStringLiteral("%1 belongs to the main database %2, which lies in its folder").arg(sps, named));
        runChecks<maintenance::SpsChecks>(&maintenance::SpsChecks::CheckSps2DBelongToALines, true,
                                          CheckEnd::Completed);
        m_app->CloseParkedSps();
        m_app->m_sps2DDb->Close();
        {
            QFile file(sps);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), fileBefore);
        }
        if (separated) {
            // A line of its own in a block file of its own.
            exec(main(), "INSERT INTO alines (xid,line) VALUES (1001,'NEW-1001')");
            const platform::Status made =
                m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create);
            ASSERT_TRUE(made) << made.message().toStdString();
            const QString block = m_app->m_sps2DDb->m_fileName;
            m_app->m_sps2DDb->Close();
            db::SpsUnit unit(main(), block);
            ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
            const platform::Status own = unit.mark({db::SpsKind::TwoD, 1001, 0, {}});
            EXPECT_TRUE(own) << own.message().toStdString();
            EXPECT_TRUE(unit.commit());
        }
        main().Close();

        // Last year's database reads its lines at every opening, and writes them.
        m_app->m_seismicDatabase = lastYear;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(lastYear, mainKey()), 1);
        for (int k = 0; k < 2; ++k) {
            m_app->m_sps2DDb->Close();
            const platform::Status read = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            ASSERT_TRUE(read) << read.message().toStdString();
        }
        EXPECT_EQ(count(*m_app->m_sps2DDb, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 1%1")
                                               .arg(db::spsOwner::OwnLinesOnly(*m_app->m_sps2DDb))),
                  QStringLiteral("2"));
        m_app->m_sps2DDb->Close();
        {
            db::SpsUnit unit(main(), sps);
            ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
            const platform::Status own = unit.mark({db::SpsKind::TwoD, 1, 0, {}});
            EXPECT_TRUE(own) << own.message().toStdString();
            EXPECT_TRUE(unit.commit());
        }
        EXPECT_EQ(m_ui.messageTexts().size(), separated ? 1 : 2)
            << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
        main().Close();
        m_app->m_seismicDatabase = working;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(working, mainKey()), 1);
    }
}

// A folder from before any record of who wrote its SPS files (rows without marks, no record in the file),
// with a byte copy of its main database beside it: both hold the lines' figures, and the file names neither.
// Both read the file; neither writes a line the other holds as well - the edit is refused naming the other,
// nothing written - until the copy goes to a folder of its own. Both modes.
TEST_P(CopyBesideTest, NeitherOfTwoCopiesWritesALineOfAFileThatNamesNoMainDatabase) {
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated ? "separated" : "united");
        m_app->m_separated = separated ? 1 : 0;
        const QString working = m_dir.file(QStringLiteral("seismic.db"));
        const QString copy = m_dir.file(QStringLiteral("seismic_copy.db"));
        const QString spsName =
            separated ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db");
        const QString sps = m_dir.file(spsName);
        m_app->CloseParkedSps();
        for (CSqliteDB* db : {m_app->m_sps2DDb.get(), m_app->m_sps3DDb.get(), m_app->m_mainDb.get()})
            db->Close();
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            if (!name.startsWith(QLatin1String("report-"))) {
                ASSERT_TRUE(QFile::remove(m_dir.file(name)));
            }
        openMainDatabase("seismic.db");
        exec(main(), "INSERT INTO alines (xid,line,numberofrecords) VALUES (1,'PRB-07',2),(2,'PRB-08',1)");
        main().Close();
        spsFile(spsName.toLatin1().constData(),
                {"INSERT INTO receivers (id,point_number,point_code) VALUES (1,10000,'G'),(1,10100,'G'),"
                 "(2,1,'G')"});
        ASSERT_TRUE(QFile::copy(working, copy));
        // The rows and the records of who wrote them.
        const auto held = [&] {
            CSqliteDB db(library());
            EXPECT_EQ(db.Open(sps, QString()), 0);
            return count(
                db, QStringLiteral("SELECT (SELECT group_concat(id || point_code) FROM receivers) || '|' || "
                                   "(SELECT count(*) FROM sqlite_master WHERE name = 'sps_writer') || '|' || "
                                   "(SELECT count(*) FROM sqlite_master WHERE name = 'sps_marks')"));
        };
        const QString before = held();
        EXPECT_TRUE(before.startsWith(QStringLiteral("1G,1G,2G|0|"))) << before.toStdString();
        // The receivers' edit of line 1 by the main database at path: refused naming the other, or done.
        const auto edit = [&](const QString& path) {
            main().Close();
            m_app->m_seismicDatabase = path;
            m_app->SetDatabasePaths();
            EXPECT_EQ(m_app->OpenMainDatabase(path, mainKey()), 1);
            m_app->m_sps2DDb->Close();
            const platform::Status read = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            EXPECT_TRUE(read) << read.message().toStdString();
            EXPECT_EQ(count(*m_app->m_sps2DDb, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 1")),
                      QStringLiteral("2"));
            std::vector<db::SqlValue> rowids;
            {
                Statement rows(*m_app->m_sps2DDb, QStringLiteral("SELECT rowid FROM receivers WHERE id = 1"));
                while (rows.step() == db::SQLITE_ROW)
                    rowids.push_back(rows.columnInt64(0));
            }
            const sps::SpsColumnRun run = sps::ChangeSpsColumn(
                *m_app->m_sps2DDb, main(), QStringLiteral("receivers"), QStringLiteral("point_code"), rowids,
                [](QStringView) {
                    return platform::Result<sps::SpsCellChange>(sps::SpsCellChange{QStringLiteral("X"), {}});
                });
            m_app->CloseParkedSps();
            m_app->m_sps2DDb->Close();
            return run.outcome;
        };
        for (const auto& [writer, other] : {std::pair{copy, working}, std::pair{working, copy}}) {
            SCOPED_TRACE(writer.toStdString());
            const auto outcome = edit(writer);
            EXPECT_FALSE(outcome.ok);
            EXPECT_TRUE(outcome.error.contains(QFileInfo(other).canonicalFilePath()))
                << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.contains(QStringLiteral("Nothing was written.")))
                << outcome.error.toStdString();
            EXPECT_EQ(held(), before);
        }
        // The copy moved to a folder of its own: the working database writes its line.
        ASSERT_TRUE(QFile::remove(copy));
        const auto outcome = edit(working);
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        {
            CSqliteDB db(library());
            ASSERT_EQ(db.Open(sps, QString()), 0);
            EXPECT_EQ(
                count(db, QStringLiteral("SELECT group_concat(point_code) FROM receivers WHERE id = 1")),
                QStringLiteral("X,X"));
        }
        EXPECT_TRUE(m_ui.messageTexts().isEmpty())
            << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CopyBesideTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
