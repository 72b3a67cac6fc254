#include "AppTestSupport.h"
#include "support/UserWhomModesStop.h"

#include "db/DatabaseOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace apptest;

namespace {

class SpsDatabases : public AppFixture {
protected:
    CzelmorApp& separatedApp() {
        CzelmorApp& app = makeApp();
        app.m_separated = 1;
        app.m_dbDirectory = m_dir.path();
        return app;
    }
    QStringList dbFiles() const {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    }
};

TEST_F(SpsDatabases, BlockFilesAreNamedFromTheFirstAndLastIdOfTheBlock) {
    struct Case {
        bool twoD;
        const char* id;
        const char* file;
    };
    const Case cases[] = {{true, "1", "2DSPS_00001_01000.db"},       {true, "1000", "2DSPS_00001_01000.db"},
                          {true, "1001", "2DSPS_01001_02000.db"},    {true, "1500", "2DSPS_01001_02000.db"},
                          {true, "100000", "2DSPS_99001_100000.db"}, {true, " 42 ", "2DSPS_00001_01000.db"},
                          {false, "10", "3DSPS_00001_00010.db"},     {false, "11", "3DSPS_00011_00020.db"},
                          {false, "1", "3DSPS_00001_00010.db"}};
    CzelmorApp& app = separatedApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        const QString expected = m_dir.file(QString::fromLatin1(c.file));
        if (c.twoD) {
            ASSERT_TRUE(app.TrySwitchSps2DDatabase(id, db::SpsOpening::Create).ok());
            EXPECT_EQ(app.m_sps2DName, QString::fromLatin1(c.file));
            EXPECT_EQ(app.m_sps2DPath, expected);
            EXPECT_EQ(app.m_sps2DDb->m_fileName, expected);
        } else {
            ASSERT_TRUE(app.TrySwitchSps3DDatabase(id, db::SpsOpening::Create).ok());
            EXPECT_EQ(app.m_sps3DName, QString::fromLatin1(c.file));
            EXPECT_EQ(app.m_sps3DPath, expected);
            EXPECT_EQ(app.m_sps3DDb->m_fileName, expected);
        }
        EXPECT_TRUE(QFileInfo::exists(expected));
    }
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(dbFiles(),
              QStringList({QStringLiteral("2DSPS_00001_01000.db"), QStringLiteral("2DSPS_01001_02000.db"),
                           QStringLiteral("2DSPS_99001_100000.db"), QStringLiteral("3DSPS_00001_00010.db"),
                           QStringLiteral("3DSPS_00011_00020.db")}));
}

// A project folder is a team's: under the group's umask 007 a new SPS file of either kind and either mode
// takes the main database's permission bits and group (0660 stays writable for the group, 0640 readable),
// and a new main database is made read-write for all less the umask, not with the engine's narrower default.
TEST_F(SpsDatabases, ANewSpsFileTakesTheMainDatabasesBitsAndGroupAndANewMainOneTheUmasks) {
    struct PutBack {
        mode_t mask;
        ~PutBack() { ::umask(mask); }
    } putBack{::umask(007)};
    // A group other than the one a new file gets by itself, where this user may give one.
    gid_t group = ::getegid();
    if (::geteuid() == 0) {
        group = 65534;
    } else {
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int k = 0; k < count; ++k)
            if (groups[k] != ::getegid()) group = groups[k];
    }
    const auto modeAndGroup = [](const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::make_pair(0u, 0u);
        return std::make_pair(unsigned(st.st_mode & 07777), unsigned(st.st_gid));
    };

    const QString made = m_dir.file(QStringLiteral("made.db"));
    CSqliteDB fresh;
    ASSERT_TRUE(db::CreateMainDatabase(fresh, made, QString()));
    EXPECT_EQ(modeAndGroup(made).first, 0660u);

    CzelmorApp& app = makeApp();
    openMainFile();
    const QString main = app.m_seismicDatabase;
    ASSERT_EQ(::chown(QFile::encodeName(main).constData(), uid_t(-1), group), 0) << std::strerror(errno);
    struct Case {
        mode_t mode;
        bool separated;
        db::SpsKind kind;
        const char* file;
    };
    const Case cases[] = {{0660, true, db::SpsKind::TwoD, "2DSPS_00001_01000.db"},
                          {0660, true, db::SpsKind::ThreeD, "3DSPS_00001_00010.db"},
                          {0660, false, db::SpsKind::TwoD, "sps2D.db"},
                          {0640, false, db::SpsKind::ThreeD, "sps3D.db"},
                          {0640, true, db::SpsKind::TwoD, "2DSPS_01001_02000.db"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(::chmod(QFile::encodeName(main).constData(), c.mode), 0);
        app.m_sps2DDb->Close();
        app.m_sps3DDb->Close();
        app.m_separated = c.separated ? 1 : 0;
        const QString id = QString::fromLatin1(c.kind == db::SpsKind::TwoD && c.mode == 0640 ? "1500" : "1");
        const platform::Status opened = c.kind == db::SpsKind::TwoD
                                            ? app.TrySwitchSps2DDatabase(id, db::SpsOpening::Create)
                                            : app.TrySwitchSps3DDatabase(id, db::SpsOpening::Create);
        ASSERT_TRUE(opened) << opened.message().toStdString();
        EXPECT_EQ(modeAndGroup(m_dir.file(QString::fromLatin1(c.file))),
                  std::make_pair(unsigned(c.mode), unsigned(group)));
    }
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(SpsDatabases, WrongIdIsRefusedAndClosesTheConnection) {
    CzelmorApp& app = separatedApp();
    for (const char* bad : {"0", "abc", "-5", "", "12abc"}) {
        SCOPED_TRACE(bad);
        const QString id = QString::fromLatin1(bad);
        ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
        ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
        m_ui.expectMessage(QStringLiteral("Wrong SPS id: '%1'!").arg(id));
        EXPECT_EQ(app.SwitchSps2DDatabase(id), 0);
        EXPECT_FALSE(app.m_sps2DDb->IsOpen());
        m_ui.expectMessage(QStringLiteral("Wrong SPS id: '%1'!").arg(id));
        EXPECT_EQ(app.SwitchSps3DDatabase(id), 0);
        EXPECT_FALSE(app.m_sps3DDb->IsOpen());
        // A caller that ignores the result cannot write into the previous block.
        m_ui.expectMessage(QStringLiteral("sps2D: DELETE FROM sources\nDatabase not connected"));
        EXPECT_EQ(app.ExecuteSps2DSql(QStringLiteral("DELETE FROM sources")), 0);
    }
    m_ui.expectMessage(QStringLiteral("Wrong SPS id: '0'!"));
    EXPECT_EQ(app.OpenExistingSps2DDatabase(0), 0);
    EXPECT_EQ(dbFiles(),
              QStringList({QStringLiteral("2DSPS_00001_01000.db"), QStringLiteral("3DSPS_00001_00010.db")}));
}

TEST_F(SpsDatabases, UnitedModeKeepsTheUnitedFilesOpen) {
    CzelmorApp& app = makeApp();
    app.m_separated = 0;
    app.m_dbDirectory = m_dir.path();
    const QString united2D = m_dir.file(QStringLiteral("sps2D.db"));
    const QString united3D = m_dir.file(QStringLiteral("sps3D.db"));
    ASSERT_EQ(app.OpenSps2DDatabase(united2D, db::SpsOpening::Create), 1);
    ASSERT_EQ(app.OpenSps3DDatabase(united3D, db::SpsOpening::Create), 1);
    EXPECT_EQ(app.SwitchSps2DDatabase(QStringLiteral("1500")), 0);
    EXPECT_EQ(app.SwitchSps3DDatabase(QStringLiteral("11")), 0);
    EXPECT_EQ(app.OpenExistingSps2DDatabase(1), 0);
    EXPECT_TRUE(app.m_sps2DDb->IsOpen());
    EXPECT_EQ(app.m_sps2DDb->m_fileName, united2D);
    EXPECT_EQ(app.m_sps3DDb->m_fileName, united3D);
    EXPECT_EQ(dbFiles(), QStringList({QStringLiteral("sps2D.db"), QStringLiteral("sps3D.db")}));
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(SpsDatabases, OpenExistingNeverCreatesAFile) {
    CzelmorApp& app = separatedApp();
    EXPECT_EQ(app.OpenExistingSps3DDatabase(15), 0);
    EXPECT_EQ(app.OpenExistingSps2DDatabase(1500), 0);
    EXPECT_TRUE(dbFiles().isEmpty());
    EXPECT_EQ(app.MakeSps3DPath(15), 0);

    support::createSpsDatabase(m_dir.file(QStringLiteral("3DSPS_00011_00020.db")))->Close();
    EXPECT_EQ(app.MakeSps3DPath(15), 1);
    EXPECT_EQ(app.OpenExistingSps3DDatabase(15), 1);
    EXPECT_EQ(app.m_sps3DDb->m_fileName, m_dir.file(QStringLiteral("3DSPS_00011_00020.db")));
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(SpsDatabases, NewBlockFileGetsItsTablesAndIndexes) {
    CzelmorApp& app = separatedApp();
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    // The four tables and the record of the main database the file belongs to.
    const QString tables = QStringLiteral("headers\nreceivers\nrelations\nsources\nsps_marks\nsps_writer");
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("2DSPS_00001_01000.db")), "table"), tables);
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("2DSPS_00001_01000.db")), "index"),
              QStringLiteral("headers_id\nreceivers_id\nrelations_id\nsources_id"));
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("3DSPS_00001_00010.db")), "table"), tables);
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("3DSPS_00001_00010.db")), "index"),
              QStringLiteral("headers_swath_id\nreceivers_swath_id\nrelations_swath_id\nsources_swath_id"));
}

TEST_F(SpsDatabases, SeparationTargetsGetTablesWithoutIndexes) {
    CzelmorApp& app = separatedApp();
    const QString target2D = m_dir.file(QStringLiteral("t2.db"));
    const QString target3D = m_dir.file(QStringLiteral("t3.db"));
    ASSERT_EQ(app.OpenSeparate2DTarget(target2D), 1);
    ASSERT_EQ(app.OpenSeparate3DTarget(target3D), 1);
    EXPECT_EQ(namesOf(target2D, "table"),
              QStringLiteral("headers\nreceivers\nrelations\nsources\nsps_marks\nsps_writer"));
    EXPECT_EQ(namesOf(target2D, "index"), QString());
    EXPECT_EQ(namesOf(target3D, "index"), QString());
    EXPECT_EQ(app.m_separate2DDb->m_fileName, target2D);
    EXPECT_EQ(app.m_separate3DDb->m_fileName, target3D);
}

TEST_F(SpsDatabases, SwitchToTheSameUnchangedBlockKeepsTheConnection) {
    CzelmorApp& app = separatedApp();
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
    const unsigned long long serial = app.m_sps2DDb->m_openSerial;
    ASSERT_NE(serial, 0u);
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("999"), db::SpsOpening::Create).ok());
    EXPECT_EQ(app.m_sps2DDb->m_openSerial, serial);

    // Another block, then back: the block left stayed open and checked and is taken up again.
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create).ok());
    EXPECT_NE(app.m_sps2DDb->m_openSerial, serial);
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
    const unsigned long long reopened = app.m_sps2DDb->m_openSerial;
    EXPECT_EQ(reopened, serial);

    // A change of the file's size (a write through any connection) forces the full path.
    ASSERT_EQ(app.ExecuteSps2DSql(QStringLiteral("CREATE TABLE extra (a); INSERT INTO extra VALUES (1);")),
              1);
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("6"), db::SpsOpening::Create).ok());
    EXPECT_NE(app.m_sps2DDb->m_openSerial, reopened);

    // So does closing the connection.
    app.m_sps2DDb->Close();
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("6"), db::SpsOpening::Create).ok());
    EXPECT_TRUE(app.m_sps2DDb->IsOpen());
}

TEST_F(SpsDatabases, BlockFileReplacedOnDiskIsReopenedAndChecked) {
    CzelmorApp& app = separatedApp();
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("3"), db::SpsOpening::Create).ok());
    const QString path = m_dir.file(QStringLiteral("3DSPS_00001_00010.db"));

    // Another program puts a different file in its place.
    ASSERT_TRUE(QFile::remove(path));
    {
        CSqliteDB other;
        ASSERT_EQ(other.Open(path, QString()), 0);
        ASSERT_EQ(other.Execute(QStringLiteral("CREATE TABLE notes (a)")), 0);
    }
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("4"), db::SpsOpening::Create).ok());
    EXPECT_EQ(namesOf(path, "table"), QStringLiteral("headers\nnotes\nreceivers\nrelations\nsources"));
    EXPECT_EQ(namesOf(path, "index"),
              QStringLiteral("headers_swath_id\nreceivers_swath_id\nrelations_swath_id\nsources_swath_id"));
    ASSERT_EQ(app.ExecuteSps3DSql(QStringLiteral("INSERT INTO headers VALUES (1, 4, 'L1')")), 1);
    EXPECT_EQ(sqliteCli(path, QStringLiteral("SELECT line FROM headers")), QStringLiteral("L1"));
}

TEST_F(SpsDatabases, SpsFileThatDiffersIsReported) {
    CzelmorApp& app = separatedApp();
    const QString path = m_dir.file(QStringLiteral("2DSPS_00001_01000.db"));
    {
        CSqliteDB other;
        ASSERT_EQ(other.Open(path, QString()), 0);
        ASSERT_EQ(other.Execute(QStringLiteral("CREATE TABLE headers (aproject_id INT, id INT)")), 0);
    }
    m_ui.expectMessage(QStringLiteral("Number of columns in table 'headers' is 2 should be: 3."));
    EXPECT_EQ(app.SwitchSps2DDatabase(QStringLiteral("1")), 0);
    // A failed check is not remembered: the next switch checks again.
    m_ui.expectMessage(QStringLiteral("Number of columns in table 'headers' is 2 should be: 3."));
    EXPECT_EQ(app.SwitchSps2DDatabase(QStringLiteral("2")), 0);
}

TEST_F(SpsDatabases, SpsFileThatCannotBeOpenedIsReported) {
    CzelmorApp& app = separatedApp();
    app.m_dbDirectory = m_dir.file(QStringLiteral("no/such/folder"));
    const platform::Status made = app.TrySwitchSps2DDatabase(QStringLiteral("1"), db::SpsOpening::Create);
    EXPECT_TRUE(
        made.message().startsWith(QStringLiteral("%1\nThe file cannot be made: ")
                                      .arg(app.m_dbDirectory + QStringLiteral("/2DSPS_00001_01000.db"))))
        << made.message().toStdString();
}

TEST_F(SpsDatabases, OnlyACreatingOpeningMakesAMissingFileEveryOtherNamesIt) {
    CzelmorApp& app = separatedApp();
    m_ui.expectMessage(QStringLiteral("SPS file missing (2DSPS_00001_01000.db)"));
    EXPECT_EQ(app.SwitchSps2DDatabase(QStringLiteral("5")), 0);
    EXPECT_FALSE(app.m_sps2DDb->IsOpen());
    EXPECT_EQ(app.TrySwitchSps3DDatabase(QStringLiteral("12")).message(),
              QStringLiteral("SPS file missing (3DSPS_00011_00020.db)"));
    m_ui.expectMessage(QStringLiteral("SPS file missing (other.db)"));
    EXPECT_EQ(app.OpenSps3DDatabase(m_dir.file(QStringLiteral("other.db"))), 0);
    EXPECT_TRUE(dbFiles().isEmpty());
    // United mode: a united file missing since the start is named by every opening but an import's.
    app.m_separated = 0;
    EXPECT_EQ(app.TrySwitchSps2DDatabase(QStringLiteral("5")).message(),
              QStringLiteral("SPS file missing (sps2D.db)"));
    m_ui.expectMessage(QStringLiteral("SPS file missing (sps3D.db)"));
    EXPECT_EQ(app.SwitchSps3DDatabase(QStringLiteral("5")), 0);
    EXPECT_TRUE(dbFiles().isEmpty());
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
    EXPECT_EQ(app.m_sps2DDb->m_fileName, m_dir.file(QStringLiteral("sps2D.db")));
    EXPECT_EQ(dbFiles(), QStringList({QStringLiteral("sps2D.db")}));
    // Once open it stays the united file.
    EXPECT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("7")).ok());
}

// A walk whose lines alternate between two blocks opens and checks each block file once, in both kinds,
// and every switch reads the block of its own line.
TEST_F(SpsDatabases, WalkAlternatingBetweenBlocksOpensEachFileOnce) {
    CzelmorApp& app = separatedApp();
    // The owner of every file is checked against an open main database, as in the program.
    openMainFile();
    app.m_dbDirectory = m_dir.path();
    struct Kind {
        db::SpsKind kind;
        const char* first;  // an id of the first block
        const char* second; // an id of the second block
    };
    for (const Kind& k : {Kind{db::SpsKind::TwoD, "7", "1007"}, Kind{db::SpsKind::ThreeD, "7", "17"}}) {
        const bool twoD = k.kind == db::SpsKind::TwoD;
        SCOPED_TRACE(twoD ? "2D" : "3D");
        CSqliteDB& db = twoD ? *app.m_sps2DDb : *app.m_sps3DDb;
        const auto to = [&](const char* id, db::SpsOpening opening = db::SpsOpening::Existing) {
            const QString text = QString::fromLatin1(id);
            return twoD ? app.TrySwitchSps2DDatabase(text, opening)
                        : app.TrySwitchSps3DDatabase(text, opening);
        };
        // Each block made by its import's opening, holding a header that names it.
        for (const char* id : {k.first, k.second}) {
            ASSERT_TRUE(to(id, db::SpsOpening::Create).ok());
            ASSERT_EQ(ExecuteBound(db, QStringLiteral("INSERT INTO headers VALUES (1, ?, ?)"),
                                   {std::int64_t(QByteArray(id).toLongLong()), QString::fromLatin1(id)}),
                      0);
        }
        // The files as a later command finds them: nothing kept open.
        app.ReopenSps(k.kind);
        std::map<QString, unsigned long long> serials;
        for (int round = 0; round < 10; ++round) {
            for (const char* id : {k.first, k.second}) {
                ASSERT_TRUE(to(id).ok());
                const auto [at, fresh] = serials.emplace(db.m_fileName, db.m_openSerial);
                EXPECT_EQ(db.m_openSerial, at->second) << qPrintable(db.m_fileName);
                Statement header(db, QStringLiteral("SELECT line FROM headers"));
                ASSERT_EQ(header.step(), db::SQLITE_ROW) << qPrintable(header.errorText());
                EXPECT_EQ(header.columnText(0), QString::fromLatin1(id));
            }
        }
        EXPECT_EQ(serials.size(), 2u);
        EXPECT_EQ(app.ParkedSpsCount(k.kind), 1u);
        // Closing the connection closes the blocks kept besides it.
        app.ReopenSps(k.kind);
        EXPECT_EQ(app.ParkedSpsCount(k.kind), 0u);
    }
    EXPECT_TRUE(m_ui.messages().empty());
}

// A block file left by a walk and then changed by another program is never read through the connection
// kept from before: a deleted file is said missing, a replaced or changed one is opened and checked again.
TEST_F(SpsDatabases, KeptBlockIsNotReusedAfterAnotherProgramChangedIt) {
    enum class Change { Deleted, Replaced, Written };
    for (const Change change : {Change::Deleted, Change::Replaced, Change::Written}) {
        SCOPED_TRACE(int(change));
        support::TempDir dir;
        CzelmorApp& app = separatedApp();
        app.m_dbDirectory = dir.path();
        const QString path = dir.file(QStringLiteral("2DSPS_00001_01000.db"));
        ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
        const unsigned long long serial = app.m_sps2DDb->m_openSerial;
        ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1005"), db::SpsOpening::Create).ok());
        ASSERT_EQ(app.ParkedSpsCount(db::SpsKind::TwoD), 1u);

        if (change == Change::Deleted) {
            ASSERT_TRUE(QFile::remove(path));
            const platform::Status back = app.TrySwitchSps2DDatabase(QStringLiteral("5"));
            EXPECT_FALSE(back.ok());
            EXPECT_TRUE(back.message().contains(QStringLiteral("2DSPS_00001_01000.db")))
                << qPrintable(back.message());
            EXPECT_FALSE(app.m_sps2DDb->IsOpen());
        } else {
            if (change == Change::Replaced) {
                ASSERT_TRUE(QFile::remove(path));
                CSqliteDB other;
                ASSERT_EQ(other.Open(path, QString()), 0);
                ASSERT_EQ(
                    other.Execute(QStringLiteral("CREATE TABLE notes (a); INSERT INTO notes VALUES (1)")), 0);
            } else {
                CSqliteDB other;
                ASSERT_EQ(other.Open(path, QString()), 0);
                ASSERT_EQ(
                    other.Execute(QStringLiteral("CREATE TABLE notes (a); INSERT INTO notes VALUES (1)")), 0);
            }
            ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5")).ok());
            EXPECT_NE(app.m_sps2DDb->m_openSerial, serial);
            Statement notes(*app.m_sps2DDb, QStringLiteral("SELECT count(*) FROM notes"));
            ASSERT_EQ(notes.step(), db::SQLITE_ROW) << qPrintable(notes.errorText());
            EXPECT_EQ(notes.columnInt64(0), 1);
            // Checked as a new opening: the program's tables are there.
            EXPECT_EQ(namesOf(path, "index"),
                      QStringLiteral("headers_id\nreceivers_id\nrelations_id\nsources_id"));
        }
        // Only the other block stays kept; the old connection of the changed file is closed.
        EXPECT_EQ(app.ParkedSpsCount(db::SpsKind::TwoD), 1u);
    }
}

// A kept block whose rights changed, by mode or owner, is opened afresh at the next switch: while parked
// beside the current block and as the current block itself; unchanged, it is kept. In united mode the file
// a command takes up is opened afresh when its rights changed.
TEST_F(SpsDatabases, AKeptConnectionWhoseFilesRightsChangedIsOpenedAfresh) {
    CzelmorApp& app = separatedApp();
    const QString path = m_dir.file(QStringLiteral("2DSPS_00001_01000.db"));
    const QByteArray name = QFile::encodeName(path);
    const auto to = [&](const char* id) { return app.TrySwitchSps2DDatabase(QString::fromLatin1(id)); };
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1005"), db::SpsOpening::Create).ok());
    ASSERT_TRUE(to("5").ok());
    unsigned long long serial = app.m_sps2DDb->m_openSerial;
    // Unchanged, kept and current alike: the same connection.
    ASSERT_TRUE(to("1005").ok());
    ASSERT_TRUE(to("5").ok());
    EXPECT_EQ(app.m_sps2DDb->m_openSerial, serial);

    struct Change {
        const char* what;
        bool parked;
        std::function<int()> apply;
    };
    const Change changes[] = {
        {"made read-only while kept", true, [&] { return ::chmod(name.constData(), 0444); }},
        {"made writable while kept", true, [&] { return ::chmod(name.constData(), 0644); }},
        {"made read-only while current", false, [&] { return ::chmod(name.constData(), 0400); }},
        {"made writable while current", false, [&] { return ::chmod(name.constData(), 0600); }},
        // Only the super-user gives a file away; another user gives it to another group of its own, where
        // it has one (-2: none).
        {"given another group", true,
         [&] {
             struct stat info {};
             if (::stat(name.constData(), &info) != 0) return -1;
             if (::geteuid() == 0) return ::chown(name.constData(), uid_t(-1), info.st_gid == 1 ? 2 : 1);
             gid_t groups[256];
             const int count = ::getgroups(256, groups);
             for (int i = 0; i < count; ++i)
                 if (groups[i] != info.st_gid) return ::chown(name.constData(), uid_t(-1), groups[i]);
             return -2;
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if (c.parked) {
            ASSERT_TRUE(to("1005").ok());
        }
        const int applied = c.apply();
        if (applied == -2) continue;
        ASSERT_EQ(applied, 0) << std::strerror(errno);
        ASSERT_TRUE(to("5").ok());
        EXPECT_NE(app.m_sps2DDb->m_openSerial, serial);
        EXPECT_EQ(app.m_sps2DDb->m_fileName, path);
        serial = app.m_sps2DDb->m_openSerial;
        ASSERT_TRUE(to("5").ok());
        EXPECT_EQ(app.m_sps2DDb->m_openSerial, serial);
    }

    // The united file, open for the whole run: the switch of a walk keeps it, a command takes it up afresh
    // once its rights changed, and keeps it while they stay.
    app.m_sps2DDb->Close();
    app.CloseParkedSps();
    app.m_separated = 0;
    const QString united = m_dir.file(QStringLiteral("sps2D.db"));
    ASSERT_EQ(app.OpenSps2DDatabase(united, db::SpsOpening::Create), 1);
    serial = app.m_sps2DDb->m_openSerial;
    ASSERT_TRUE(app.TakeUpSps(db::SpsKind::TwoD, QStringLiteral("5")).ok());
    EXPECT_EQ(app.m_sps2DDb->m_openSerial, serial);
    ASSERT_EQ(::chmod(QFile::encodeName(united).constData(), 0444), 0);
    ASSERT_TRUE(app.TakeUpSps(db::SpsKind::TwoD, QStringLiteral("5")).ok());
    EXPECT_NE(app.m_sps2DDb->m_openSerial, serial);
    EXPECT_EQ(app.m_sps2DDb->m_fileName, united);
    serial = app.m_sps2DDb->m_openSerial;
    ASSERT_TRUE(app.TakeUpSps(db::SpsKind::TwoD, QStringLiteral("5")).ok());
    EXPECT_EQ(app.m_sps2DDb->m_openSerial, serial);
    EXPECT_TRUE(m_ui.messages().empty());
}

// Between two commands the person changes a kept block's rights: a block opened read-only and made
// writable takes the next edit, one opened writable and made read-only refuses it and keeps its rows, as
// the file's mode now says for a user whom modes stop.
TEST_F(SpsDatabases, AnEditAfterTheRightsOfAKeptBlockChangedDoesWhatTheyAllow) {
    CzelmorApp& app = separatedApp();
    const QString folder = m_dir.file(QStringLiteral("blocks"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::geteuid() == 0) {
        // The folder is that user's own, and the folders above let it pass.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), support::kNobody, support::kNobody), 0);
    }
    app.m_dbDirectory = folder;
    const QString a = QDir(folder).filePath(QStringLiteral("2DSPS_00001_01000.db"));
    const QString b = QDir(folder).filePath(QStringLiteral("2DSPS_01001_02000.db"));
    const auto mode = [](const QString& path, mode_t m) {
        return ::chmod(QFile::encodeName(path).constData(), m) == 0;
    };
    const int result = support::asAUserWhomModesStop([&] {
        CSqliteDB& db = *app.m_sps2DDb;
        const auto to = [&](const char* id) {
            return app.TrySwitchSps2DDatabase(QString::fromLatin1(id)).ok();
        };
        // An edit of the block's rows, as a command makes it after its switch.
        const auto edit = [&](const char* id, const char* text) {
            return to(id) &&
                   ExecuteBound(db, QStringLiteral("INSERT INTO headers VALUES (1, ?, ?)"),
                                {std::int64_t(QByteArray(id).toLongLong()), QString::fromLatin1(text)}) == 0;
        };
        if (!app.TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok()) return 1;
        if (!app.TrySwitchSps2DDatabase(QStringLiteral("1005"), db::SpsOpening::Create).ok()) return 2;
        // A later command finds block A read-only, opens it and leaves it kept for B.
        db.Close();
        app.CloseParkedSps();
        if (!mode(a, 0444)) return 3;
        if (edit("5", "refused")) return 4;
        if (!db.m_errorText.contains(QStringLiteral("readonly"))) return 5;
        if (!edit("1005", "b written")) return 6;
        // A made writable: the next edit of it is written.
        if (!mode(a, 0644)) return 7;
        if (!edit("5", "a written")) return 8;
        // B, kept writable, made read-only: refused.
        if (!mode(b, 0444)) return 9;
        if (edit("1005", "b refused")) return 10;
        // A, the current block, made read-only between two edits: refused.
        if (!edit("5", "a again")) return 11;
        if (!mode(a, 0444)) return 12;
        if (edit("5", "a refused")) return 13;
        db.Close();
        app.CloseParkedSps();
        return 0;
    });
    if (result == support::kCannotDropRights)
        GTEST_SKIP() << "the test could not become a user whom file modes stop";
    ASSERT_EQ(result, 0) << "step " << result;
    EXPECT_EQ(sqliteCli(a, QStringLiteral("SELECT line FROM headers ORDER BY rowid")),
              QStringLiteral("a written\na again"));
    EXPECT_EQ(sqliteCli(b, QStringLiteral("SELECT line FROM headers ORDER BY rowid")),
              QStringLiteral("b written"));
}

} // namespace
