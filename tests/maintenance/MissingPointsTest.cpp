// The missing receiver points listing: expected points from the relation ranges, compared with the stored
// receivers by number and index, every point or the count per line, lines without receivers, every block
// file across a gap, and the option dialog; on both SQLite builds.
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/MissingPoints.h"
#include "maintenance/MissingPointsCheck.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>

using maintenance::CheckEnd;
using maintenance::CMissingPoints;
using maintenance::MissingPointsCheck;
using maintenance::ReceiverKey;
using namespace maintenancetest;

namespace {

// Gives each test an application in separated mode whose block files lie in the temporary folder,
// and runs the check directly against the recording host, so the report text, the end state and
// the progress record can all be compared.
class MissingPointsTest : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
        m_app->m_separated = 1;
        openMain(library());
        // The two SPS connections are only constructed here, with no file opened on them.
        m_app->m_sps2DDb = std::make_unique<CSqliteDB>(library());
        m_app->m_sps3DDb = std::make_unique<CSqliteDB>(library());
    }
    // Runs one check into a new numbered report, expects it to end as given, and returns the text
    // with plain line ends. A test may call it repeatedly: the counter gives each run its own
    // file, while m_host keeps the windows of earlier runs.
    QString listing(bool countOnly, CheckEnd expected = CheckEnd::Completed) {
        const QString path = m_dir.file(QStringLiteral("report-%1.txt").arg(++m_reports));
        {
            // The inner block ends the life of the ReportFile before readReport opens the same
            // path.
            controls::ReportFile file(path);
            EXPECT_TRUE(file.open());
            EXPECT_EQ(MissingPointsCheck(*m_app, file, m_host, countOnly).Run(), expected);
        }
        return readReport(path);
    }
    // L1: 10200-1 and 10400-1 missing (10400 is stored with index 2); L2: no receivers at all; L3: its
    // 10200 stored as the text "10200.0"; L4: index 2 expected, index 1 stored; 9: no acquired line;
    // 2500 in the block after the gap, complete.
    void lines() {
        exec(main(),
             "INSERT INTO alines (xid, line) VALUES (1,'L1'),(2,'L2'),(3,'L3'),(4,'L4'),(2500,'L2500')");
        {
            // This table has to exist before spsFile works on the same file, because a second
            // CREATE TABLE of that name would fail. The TEXT column matters: with INT affinity
            // SQLite would turn '10200.0' into the integer 10200 on insert, and L3 would no longer
            // test the reading of text numbers.
            auto sps = std::make_unique<CSqliteDB>(library());
            ASSERT_EQ(sps->Open(m_dir.file(s("2DSPS_00001_01000.db")), QString()), 0);
            // A receivers table whose point numbers keep their text.
            exec(*sps,
                 "CREATE TABLE receivers ( 'aproject_id' INT, 'id' INT, 'line_name' INT, 'point_number' "
                 "TEXT, 'point_index' INT, 'point_code' TEXT, 'static_correction' INT, 'point_depth' INT, "
                 "'seismic_datum' INT, 'uphole_time' INT, 'water_depth' INT, 'easting' INT, 'northing' INT, "
                 "'elevation' INT, 'dayofyear' INT, 'hhmmss' INT)");
        }
        // The two ranges of L1 overlap, so 10200 and 10300 are expected twice but may be reported
        // at most once. Id 9 has a relation but no row in alines, so it must stay out of the
        // report.
        spsFile("2DSPS_00001_01000.db",
                {"INSERT INTO relations (id, receiver_line_name, from_receiver, to_receiver, receiver_index) "
                 "VALUES (1,1,10200,10400,1),(1,1,10100,10300,1),(2,1,100,200,1),(3,1,10100,10200,1),"
                 "(4,1,10100,10100,2),(9,1,1,500,1)",
                 "INSERT INTO receivers (id, point_number, point_index) VALUES (1,'10100',1),(1,'10300',1),"
                 "(1,'10400',2),(3,'10100',1),(3,'10200.0',1),(4,'10100',1)"});
        spsFile("2DSPS_02001_03000.db",
                {"INSERT INTO relations (id, receiver_line_name, from_receiver, to_receiver, receiver_index) "
                 "VALUES (2500,1,100,300,1)",
                 "INSERT INTO receivers (id, point_number, point_index) VALUES (2500,100,1),(2500,200,1),"
                 "(2500,300,1)"});
    }
};

TEST(MissingPointKeys, ExpectedPointsAreEveryHundredOnceInFirstMetOrder) {
    // The first range gives 10100, 10200 and 10300 with index 1, the second adds only 10400, and
    // 10200 with index 2 counts as a different key. The range from 500 down to 400 runs backwards
    // and yields nothing.
    const std::vector<ReceiverKey> keys = MissingPointsCheck::ExpectedPoints(
        {{10100, 10300, s("1")}, {10200, 10400, s("1")}, {10200, 10200, s("2")}, {500, 400, s("1")}});
    const std::vector<ReceiverKey> expected = {
        {10100, s("1")}, {10200, s("1")}, {10300, s("1")}, {10400, s("1")}, {10200, s("2")}};
    EXPECT_EQ(keys, expected);
    std::int64_t number = 0;
    // A stored number counts when its value is whole, whatever its storage type; a fraction or
    // NULL is refused.
    EXPECT_TRUE(MissingPointsCheck::StoredNumber(db::SQLITE_TEXT, 0, 0, s("10200.0"), number));
    EXPECT_EQ(number, 10200);
    EXPECT_TRUE(MissingPointsCheck::StoredNumber(db::SQLITE_FLOAT, 0, 10300.0, QString(), number));
    EXPECT_EQ(number, 10300);
    EXPECT_FALSE(MissingPointsCheck::StoredNumber(db::SQLITE_TEXT, 0, 0, s("10200.5"), number));
    EXPECT_FALSE(MissingPointsCheck::StoredNumber(db::SQLITE_NULL, 0, 0, QString(), number));
}

TEST_P(MissingPointsTest, EveryMissingPointIsListedOncePerLineWithItsIndex) {
    lines();
    // Points are printed divided by one hundred, so 10200 with index 1 becomes "102.00 1". L3 is
    // absent because its text "10200.0" matches the expected 10200.
    EXPECT_EQ(listing(false), s("\n\nAz alábbi geofonpontok hiányoznak a vonal R táblájából.\n\n"
                                "\n"
                                "             L1       102.00 1\n"
                                "             L1       104.00 1\n"
                                "L2 line (id=2) receiever table does not exists!\n\n"
                                "\n"
                                "             L4       101.00 2\n"));
    ASSERT_EQ(m_host.progresses().size(), 1u);
    const auto& progress = *m_host.progresses()[0];
    EXPECT_EQ(progress.titles(), QStringList{"Check points of X in S and R..."});
    EXPECT_EQ(progress.upper(), 26);
    // One step for each block file present; the gap takes none.
    EXPECT_EQ(progress.steps(), 2);
    EXPECT_EQ(progress.messages().first(), s("Check existence of receiver points..."));
    EXPECT_TRUE(progress.messages().contains(s("Create receiver list of line L1")));
    EXPECT_TRUE(progress.messages().contains(s("Check receiver points of line L4 in R")));
    // SQLite can create a file when it opens a missing path, so this proves that the walk passed
    // over the gap without leaving an empty database behind.
    EXPECT_FALSE(QFile::exists(m_dir.file(s("2DSPS_01001_02000.db"))));
    EXPECT_TRUE(m_host.errors().isEmpty());
}

TEST_P(MissingPointsTest, CountModeWritesOneLinePerLineUnderItsOwnHeading) {
    lines();
    // L1 lacks 10200 and 10400, hence 2. L2 keeps its sentence instead of a count, and complete
    // lines get no row.
    EXPECT_EQ(listing(true), s("\n\nAz alábbi listázott számú geofonpont hiányzik a vonal R táblájából.\n\n"
                               "    2 from L1 (id=1)\n"
                               "L2 line (id=2) receiever table does not exists!\n\n"
                               "    1 from L4 (id=4)\n"));
}

TEST_P(MissingPointsTest, CancelEndsTheWalkAfterTheBlockAndAnUnreadableFileEndsItWithWhatWasFound) {
    lines();
    // The first step comes after the first block is done, so the findings of that block are
    // already in the report when the cancel takes effect.
    m_host.cancelWindowAtStep(0, 1);
    EXPECT_EQ(listing(true, CheckEnd::Cancelled),
              s("\n\nAz alábbi listázott számú geofonpont hiányzik a vonal R táblájából.\n\n"
                "    2 from L1 (id=1)\n"
                "L2 line (id=2) receiever table does not exists!\n\n"
                "    1 from L4 (id=4)\n"));
    EXPECT_EQ(m_host.progresses()[0]->steps(), 1);

    // A second block file that cannot be opened as an SPS file ends the walk after the first block.
    auto file = std::make_unique<CSqliteDB>(library());
    ASSERT_EQ(file->Open(m_dir.file(s("2DSPS_02001_03000.db")), QString()), 0);
    // The replacement table has two columns, which fails the column count check when the block is
    // opened.
    exec(*file, "DROP TABLE receivers");
    exec(*file, "CREATE TABLE receivers (aproject_id, id)");
    file.reset();
    m_ui.expectMessage(s("Number of columns in table 'receivers'"));
    // This run creates window number 1, so the cancel set for window 0 does not touch it and the
    // walk ends by the failure alone.
    EXPECT_EQ(listing(true, CheckEnd::Failed),
              s("\n\nAz alábbi listázott számú geofonpont hiányzik a vonal R táblájából.\n\n"
                "    2 from L1 (id=1)\n"
                "L2 line (id=2) receiever table does not exists!\n\n"
                "    1 from L4 (id=4)\n"));
}

TEST_P(MissingPointsTest, TheCommandAsksForTheModeAndUnitedModeListsHeaderAndTimeOnly) {
    lines();
    app::CommandTable commands;
    commands.setRightsSource([] { return app::Rights{}; });
    maintenance::MaintenanceCommands::registerIn(commands, nullptr);
    ASSERT_TRUE(commands.isEnabled(34290));

    // The handler must be in place before execute, which opens the dialog and returns only after
    // it is closed. Rejecting it must leave no report file.
    m_ui.onModal<CMissingPoints>([](CMissingPoints& dialog) {
        EXPECT_EQ(dialog.windowTitle(), s("2D mért vonalak szűrése hiányzó pontok alapján"));
        EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>(s("1650"))->toPlainText().endsWith(
            s("Az ellenőrzés kb. 1 órát tart.")));
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(s("1657"))->isChecked());
        dialog.reject();
        return dialog.result();
    });
    EXPECT_TRUE(commands.execute(34290));
    EXPECT_TRUE(
        QDir(m_dir.path()).entryList({s("Check source and receiver points_*")}, QDir::Files).isEmpty());

    // The block files with their missing points are still in the folder, so a report of header and
    // time alone shows that united mode does not read them.
    m_app->m_separated = 0;
    m_ui.onModal<CMissingPoints>([](CMissingPoints& dialog) {
        dialog.findChild<QRadioButton*>(s("1311"))->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.m_countOnly, 1);
        return dialog.result();
    });
    EXPECT_TRUE(commands.execute(34290));
    const QStringList names =
        QDir(m_dir.path()).entryList({s("Check source and receiver points_*")}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    // The date "x" and the elapsed 0 are placeholders: masked replaces both lines on either side
    // of the comparison.
    const QString header = controls::FormatListingHeader(
        s("X tábla pontok létezésének ellenőrzése az S és R táblákban"), s("x"),
        QString::fromLatin1(CzelmorApp::kVersion), m_app->m_seismicDatabase, m_app->m_dbModificationTime);
    EXPECT_EQ(masked(readReport(m_dir.file(names.first()))), masked(header + s("\nElapsed time: 0\n")));
}

// Each TEST_P runs once per library, while the plain TEST of the key functions needs no database
// and runs once.
INSTANTIATE_TEST_SUITE_P(Libraries, MissingPointsTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
