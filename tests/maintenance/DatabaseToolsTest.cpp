// The database tool windows: the file list by kind, the information window with its operations, the
// pragma window, the schema listing with the field split, and the users directory; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "controls/ListCtrlEx.h"
#include "maintenance/CurrentUsers.h"
#include "maintenance/DatabaseFiles.h"
#include "maintenance/DatabaseInfo.h"
#include "maintenance/InfoTable.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/MasterTable.h"
#include "maintenance/Pragmas.h"
#include "platform/Strings.h"

#include <QAction>
#include <QDir>
#include <QListWidget>

using maintenance::CCurrentUsers;
using maintenance::CDatabaseInfo;
using maintenance::CInfoTable;
using maintenance::CMasterTable;
using maintenance::CPragmas;
using maintenance::DatabaseFiles;
using namespace maintenancetest;

namespace {

// CDatabaseInfo, CPragmas and CMasterTable fill their lists while they are constructed. A test
// therefore sets the mode (m_separated), the edit right (m_mayEdit) and any planned Cancel, and
// makes its files, before it builds the window; a later change would not be seen in the first
// listing.
class DatabaseToolsTest : public ChecksFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since m_app is used right after it. Both SPS
        // connections are then replaced by ones built on library(), so that SPS files are opened
        // with the same SQLite build as the test's parameter.
        ChecksFixture::SetUp();
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
    }
    void mainFile(const char* name = "main.db") { openMainDatabase(name); }
    QStringList column(CListCtrlEx& list, int c) {
        QStringList out;
        for (int row = 0; row < list.GetItemCount(); ++row)
            out.append(list.GetItemText(row, c));
        return out;
    }
    // Gives the first row whose file name matches, or -1 when no row does.
    int rowOf(CListCtrlEx& list, const QString& name) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 0) == name) return row;
        return -1;
    }
};

// The 2D receivers hold the ids 1, 1, 2 and 7, so column 4 shows 3: distinct ids are counted, not
// rows. Both 3D rows have id 1 but different aproject_id values, and column 5 shows 2, so the id
// alone does not decide there. The total row takes the next running number, 4.
TEST_P(DatabaseToolsTest, UnitedModeListsTheMainFileTheTwoUnitedFilesAndTheTotal) {
    mainFile();
    m_app->m_separated = 0;
    spsFile("sps2D.db", {"INSERT INTO receivers (id) VALUES (1), (1), (2), (7)"});
    spsFile("sps3D.db", {"INSERT INTO receivers (aproject_id, id) VALUES (1, 1), (2, 1)"});
    CDatabaseInfo info(*m_app);
    CListCtrlEx& list = info.list();
    EXPECT_EQ(column(list, 0), (QStringList{"main.db", "sps2D.db", "sps3D.db", "total:"}));
    EXPECT_EQ(column(list, 1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(list, 4), (QStringList{"", "3", "", "3"}));
    EXPECT_EQ(column(list, 5), (QStringList{"", "", "2", "2"}));
    EXPECT_EQ(info.windowTitle(), s("Info on zelmor databases residing in ") + m_app->m_dbDirectory);
    // The expected total is taken from the sizes on disk, because the size of a fresh database
    // depends on its schema and on the SQLite build.
    std::int64_t total = 0;
    for (const char* name : {"main.db", "sps2D.db", "sps3D.db"})
        total += QFileInfo(m_dir.file(QString::fromLatin1(name))).size();
    EXPECT_EQ(list.GetItemText(3, 3), FormatThousands(total));
    EXPECT_FALSE(list.GetItemText(0, 6).isEmpty());
    EXPECT_EQ(list.GetItemText(0, 9), QString());
    // The total row is marked wherever it stands.
    CellColors colors;
    info.getRowColors(list, 3, colors);
    EXPECT_EQ(colors.text, platform::Rgb(250, 0, 0));
    EXPECT_EQ(colors.background, platform::Rgb(250, 250, 250));
    CellColors plain;
    info.getRowColors(list, 0, plain);
    // A row other than the total keeps text colour 0, which shows that the marking depends on the
    // row and is not set for the whole list.
    EXPECT_EQ(plain.text, 0u);
    EXPECT_EQ(m_ui.progresses().front()->titles(), QStringList{"Building table..."});
}

// The sum 5,500,000,001 lies above 4,294,967,295, the largest unsigned 32-bit number; a 32-bit sum
// would wrap to 1,205,032,705. The first size alone is already beyond the signed 32-bit range.
TEST(DatabaseFileSizes, TheTotalIsSummedInSixtyFourBits) {
    const std::int64_t total = DatabaseFiles::TotalSize({3'000'000'000LL, 2'500'000'000LL, 1});
    EXPECT_EQ(total, 5'500'000'001LL);
    EXPECT_EQ(FormatThousands(total), s("5,500,000,001"));
}

// The 2D blocks 1 to 1000 and 3001 to 5000 have no file, so a search that began at the first block
// and stopped at the first missing one would lose both 2D files. The two checks on disk show that
// listing does not create the united file or the missing first block.
TEST_P(DatabaseToolsTest, SeparatedModeListsEveryBlockFileAcrossGapsAndOnlyExistingFiles) {
    mainFile();
    m_app->m_separated = 1;
    spsFile("2DSPS_02001_03000.db", {"INSERT INTO receivers (id) VALUES (2001)"});
    spsFile("2DSPS_05001_06000.db", {});
    spsFile("3DSPS_00011_00020.db", {});
    CDatabaseInfo info(*m_app);
    EXPECT_EQ(column(info.list(), 0), (QStringList{"main.db", "2DSPS_02001_03000.db", "2DSPS_05001_06000.db",
                                                   "3DSPS_00011_00020.db", "total:"}));
    EXPECT_FALSE(QFile::exists(m_dir.file(s("sps2D.db"))));
    EXPECT_FALSE(QFile::exists(m_dir.file(s("2DSPS_00001_01000.db"))));
}

TEST_P(DatabaseToolsTest, CompressVacuumsOnlyFilesWithFreePagesAndTheEditRightGatesIt) {
    mainFile();
    m_app->m_separated = 1;
    // Inserting 3000 rows of 200 characters and deleting them again leaves about 600,000 bytes of
    // pages on SQLite's free list, because a delete does not shrink the file by itself. The second
    // block file gets no such rows, so one file is expected to be compressed.
    spsFile("2DSPS_00001_01000.db",
            {"INSERT INTO headers (id, line) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
             "SELECT x + 1 FROM c WHERE x < 3000) SELECT x, printf('%0200d', x) FROM c",
             "DELETE FROM headers"});
    spsFile("2DSPS_01001_02000.db", {});
    m_app->m_mayEdit = 0;
    {
        // The first window lives in its own block and is gone before the edit right changes. The
        // integrity check stays enabled without that right because it only reads, while the other
        // two operations write to the files.
        CDatabaseInfo info(*m_app);
        EXPECT_FALSE(info.action(CDatabaseInfo::ID_COMPRESS)->isEnabled());
        EXPECT_FALSE(info.action(CDatabaseInfo::ID_SET_USER_VERSION)->isEnabled());
        EXPECT_TRUE(info.action(CDatabaseInfo::ID_INTEGRITY_CHECK)->isEnabled());
    }
    m_app->m_mayEdit = 1;
    CDatabaseInfo info(*m_app);
    CListCtrlEx& list = info.list();
    const int row = rowOf(list, s("2DSPS_00001_01000.db"));
    EXPECT_NE(list.GetItemText(row, 7), s("0"));
    // The expected message is queued before the call, because the message appears while OnCompress
    // is still running.
    m_ui.expectMessage(s("1 databases are compressed."));
    info.OnCompress();
    // The same row number is used after the operation: the list is refreshed in place, with no
    // free pages left in column 7 and the new, smaller file size in column 3.
    EXPECT_EQ(list.GetItemText(row, 7), s("0"));
    EXPECT_EQ(list.GetItemText(row, 3),
              QString::number(QFileInfo(m_dir.file(s("2DSPS_00001_01000.db"))).size()));
    // After the first run no file has free pages, so a second run has nothing to do and must say
    // so instead of reporting 0 compressed files.
    m_ui.expectMessage(s("All databases are compact, no need for compression."));
    info.OnCompress();
}

TEST_P(DatabaseToolsTest, IntegrityIsCheckedOnEveryFileAndACorruptedFileIsCounted) {
    mainFile();
    m_app->m_separated = 1;
    spsFile("2DSPS_00001_01000.db", {});
    {
        CDatabaseInfo info(*m_app);
        m_ui.expectMessage(s("Integrity check is OK for all database files"));
        info.OnIntegrityCheck();
        // The total row is no file, so its result cell stays empty.
        EXPECT_EQ(column(info.list(), 8), (QStringList{"ok", "ok", ""}));
    }
    {
        // A Cancel after the first file is said, with how far the check got.
        CDatabaseInfo info(*m_app);
        // The Cancel comes at step 1 of 2, so the message has to split the files into one checked
        // and one not reached, and must not claim that the check was OK.
        m_ui.cancelProgressAtStep(1);
        m_ui.expectMessage(s("Cancelled!\n\n1 of 2 database files checked before the Cancel.\n"
                             "Not reached (not checked): 1 database file."));
        info.OnIntegrityCheck();
        m_ui.verify();
    }
    // 2000 rows of 300 characters make about 600,000 bytes, so the file is far longer than the
    // offset written to below.
    spsFile("2DSPS_01001_02000.db",
            {"INSERT INTO headers (id, line) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
             "SELECT x + 1 FROM c WHERE x < 2000) SELECT x, printf('%0300d', x) FROM c"});
    {
        // A page in the middle of the table's tree is overwritten.
        QFile file(m_dir.file(s("2DSPS_01001_02000.db")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The offset is 81,920 + 100 = 82,020 and the 2000 bytes end at 84,020. With 4096-byte
        // pages this stays inside page 21, which ends at 86,016, so the header page is untouched
        // and the file can still be opened. The QFile closes at the end of the block, which puts
        // the bytes on disk before the check reads them.
        file.seek(4096 * 20 + 100);
        file.write(QByteArray(2000, '\x7f'));
    }
    // The other messages of a failing check are let through, as the test fixes only the closing
    // count: 1, although three files are checked.
    m_ui.allowUnexpectedMessages();
    CDatabaseInfo info(*m_app);
    info.OnIntegrityCheck();
    EXPECT_TRUE(m_ui.messageTexts().contains(s("There are errors in 1 database files")));
}

TEST_P(DatabaseToolsTest, SetUserVersionGivesEveryFileTheSameTime) {
    mainFile();
    m_app->m_separated = 0;
    m_app->m_mayEdit = 1;
    spsFile("sps2D.db", {});
    spsFile("sps3D.db", {});
    CDatabaseInfo info(*m_app);
    info.OnSetUserVersion();
    // The time itself is not known to the test, so the first file's value is required to be
    // non-empty and the other files are compared with it. The total row shows none.
    const QStringList shown = column(info.list(), 9);
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(shown[3], QString());
}

TEST_P(DatabaseToolsTest, PragmasOfAMainFileNamedLikeAnSpsFileAreReadWithoutMakingSpsTables) {
    // The name ends like that of a 3D SPS file. Code that judged a file by its name would create
    // SPS tables in the main database, and the count of receivers and relations in sqlite_master
    // at the end would not be 0.
    mainFile("a3D.db");
    m_app->m_separated = 1;
    CPragmas pragmas(*m_app);
    EXPECT_EQ(pragmas.fileList().count(), 1);
    CListCtrlEx& list = pragmas.list();
    ASSERT_EQ(list.GetItemCount(), 40);
    const auto value = [&](const char* name) {
        return list.GetItemText(int(CPragmas::PragmaNames().indexOf(QString::fromLatin1(name))), 1);
    };
    EXPECT_EQ(value("journal_size_limit"), s("no limit"));
    // SQLite answers foreign_key_check with one row for each violation, so an empty cell means
    // that none was found.
    EXPECT_EQ(value("foreign_key_check"), QString());
    EXPECT_TRUE(value("encoding").startsWith(s("UTF-")));
    EXPECT_TRUE(value("collation_list").contains(s("BINARY")));
    EXPECT_GT(value("compile_options").size(), 20);
    EXPECT_EQ(pragmas.windowTitle(), s("Pragmas of ") + m_dir.file(s("a3D.db")));
    Statement tables(*m_app->m_mainDb,
                     s("SELECT count(*) FROM sqlite_master WHERE name IN ('receivers','relations')"));
    ASSERT_EQ(tables.step(), db::SQLITE_ROW);
    EXPECT_EQ(tables.columnInt(0), 0);
}

TEST_P(DatabaseToolsTest, CancelKeepsTheValuesShownAndSetsTheCaption) {
    mainFile();
    m_app->m_separated = 1;
    m_ui.cancelProgressAtStep(5);
    CPragmas pragmas(*m_app);
    EXPECT_FALSE(pragmas.list().GetItemText(3, 1).isEmpty());
    EXPECT_EQ(pragmas.list().GetItemText(4, 1), QString());
    EXPECT_EQ(pragmas.windowTitle(), s("Pragmas of ") + m_dir.file(s("main.db")));
}

TEST_P(DatabaseToolsTest, MasterTableShowsTemporaryRowsFirstAndNeverMakesUnitedFiles) {
    mainFile();
    m_app->m_separated = 1;
    CMasterTable master(*m_app);
    EXPECT_EQ(master.fileList().count(), 1);
    CListCtrlEx& list = master.list();
    ASSERT_GT(list.GetItemCount(), 36);
    // The temporary table receiverlist belongs to the connection and not to the file. It stands in
    // the first row, and the second row already comes from another schema.
    EXPECT_EQ(list.GetItemText(0, 0), s("temp"));
    EXPECT_EQ(list.GetItemText(0, 2), s("receiverlist"));
    EXPECT_NE(list.GetItemText(1, 0), s("temp"));
    EXPECT_FALSE(QFile::exists(m_dir.file(s("sps2D.db"))));
    EXPECT_FALSE(QFile::exists(m_dir.file(s("sps3D.db"))));
    EXPECT_EQ(master.windowTitle(), s("Master table of ") + m_dir.file(s("main.db")));
}

// The splitter takes the text as it stands: brackets are dropped, quotes stay, and blanks are
// kept, so the second bracketed name comes back as " b". An index column has an empty type, and a
// statement without a column list gives no fields. stopped is -1 when the list was read to its
// end.
TEST(InfoTableFields, BracketedNamesIndexesAndABrokenListSplitAsTheyStand) {
    int stopped = 0;
    using Fields = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(CInfoTable::SplitFields(s("CREATE TABLE t ([a] TEXT, [b] INT)"), stopped),
              (Fields{{s("a"), s(" TEXT ")}, {s(" b"), s(" INT ")}}));
    EXPECT_EQ(stopped, -1);
    EXPECT_EQ(CInfoTable::SplitFields(s("CREATE TABLE countries ( 'country' TEXT, 'code' TEXT)"), stopped),
              (Fields{{s("'country'"), s("TEXT ")}, {s("'code'"), s("TEXT ")}}));
    EXPECT_EQ(CInfoTable::SplitFields(s("CREATE INDEX i ON receivers ( id )"), stopped),
              (Fields{{s("id"), s("")}}));
    EXPECT_TRUE(CInfoTable::SplitFields(s("CREATE VIEW v AS SELECT 1"), stopped).empty());
    EXPECT_EQ(CInfoTable::SplitFields(s("CREATE TABLE x (a INT, , b)"), stopped),
              (Fields{{s("a"), s("INT ")}}));
    // In "(a INT, , b)" the entry with index 1 is empty. Reading stops there, so a is kept, b is
    // not read, and stopped holds that zero-based index.
    EXPECT_EQ(stopped, 1);
}

TEST_P(DatabaseToolsTest, ABrokenColumnListKeepsTheFieldsReadAndSaysWhichColumnStopped) {
    CInfoTable info;
    // Name and statement must be set before OnInitDialog, which splits the statement and fills the
    // list. The number in the message is the zero-based index from the splitter, so "Column 1" is
    // the second entry.
    info.m_name = s("x");
    info.m_sql = s("CREATE TABLE x (a INT, , b)");
    m_ui.expectMessage(s("Column 1 of x cannot be read"));
    info.OnInitDialog();
    EXPECT_EQ(info.list().GetItemCount(), 1);
}

// The subdirectory sub must not appear among the three files. A missing directory gives the same
// empty list as an empty one, so a caller cannot tell the two apart from the result.
TEST(CurrentUsersList, FilesOnlySortedAndAnEmptyOrMissingDirectoryGivesNothing) {
    support::TempDir dir;
    for (const char* name : {"zoe.usr", "Adam.txt", "bob"}) {
        QFile file(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(s("sub"));
    EXPECT_EQ(CCurrentUsers::FileNames(dir.path()), (QStringList{"Adam.txt", "bob", "zoe.usr"}));
    QDir(dir.path()).mkdir(s("empty"));
    EXPECT_TRUE(CCurrentUsers::FileNames(dir.file(s("empty"))).isEmpty());
    EXPECT_TRUE(CCurrentUsers::FileNames(dir.file(s("missing"))).isEmpty());
    CCurrentUsers window(dir.path());
    EXPECT_EQ(window.userList().count(), 3);
    EXPECT_EQ(window.userList().item(0)->text(), s("Adam.txt"));
}

TEST_P(DatabaseToolsTest, TheToolWindowsAreRegisteredForTheirCommands) {
    // The registry is shared by the whole process. It is emptied first so that an earlier
    // registration cannot satisfy the checks, and again at the end so that these windows do not
    // stay for later tests.
    app::Windows::reset();
    maintenance::MaintenanceCommands::registerWindows();
    for (app::ModalWindow kind : {app::ModalWindow::DatabaseInfo, app::ModalWindow::Pragmas,
                                  app::ModalWindow::MasterTable, app::ModalWindow::CurrentUsers})
        EXPECT_TRUE(app::Windows::hasModal(kind));
    app::Windows::reset();
}

INSTANTIATE_TEST_SUITE_P(Libraries, DatabaseToolsTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
