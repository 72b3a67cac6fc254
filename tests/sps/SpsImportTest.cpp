// Loading the SPS files of a 2D line or a 3D swath into its SPS database, and its statistics, on real
// files of both SQLite libraries, with the sqlite3 tool as the witness.
#include "SpsRowsSupport.h"
#include "SpsTestSupport.h"

#include "app/SelectDatabase.h"
#include "app/zelmorApp.h"
#include "db/DatabaseFile.h"
#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Profile.h"
#include "sps/AcquisitionStatistics.h"
#include "sps/Envelope3D.h"
#include "sps/SpsCheck.h"
#include "sps/SpsDelete.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLoaders.h"
#include "sps/SpsRecordEdits.h"
#include "sps/SpsWriter.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/UserWhomModesStop.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sps;
using namespace spstest;

namespace {

class SpsImport : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    SpsImport() : AppFixtureOn({.appAtSetUp = false}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        makeApp(QString::fromLatin1(GetParam()));
        m_app->m_separated = 1;
        openMainFile(QStringLiteral("main.db"), QString::fromLatin1(GetParam()));
        exec(QStringLiteral(
            "INSERT INTO alines (xid,line) VALUES (999,'A-999'),(1000,'A-1000'),(1001,'A-1001')"));
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')"));
        exec(QStringLiteral("INSERT INTO contoures3D VALUES (7,1,1),(7,2,2),(8,3,3)"));
    }
    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }

    QString file(const QString& name, const std::string& bytes) {
        const QString path = m_dir.file(name);
        writeAll(path, QByteArray::fromStdString(bytes));
        return path;
    }
    // Three files name.R, name.S, name.X (suffix after the letter) in the test folder.
    void triple(const QString& name, const std::string& r, const std::string& s, const std::string& x,
                const QString& suffix = QString()) {
        file(name + QStringLiteral(".R") + suffix, r);
        file(name + QStringLiteral(".S") + suffix, s);
        file(name + QStringLiteral(".X") + suffix, x);
    }
    CSpsImporter importer2D(const QString& name, const QString& lineId, int layout) {
        CSpsImporter imp(*m_app);
        imp.m_dimension = QStringLiteral("2D");
        imp.m_lineId = lineId;
        imp.m_aprojectId = QStringLiteral("0");
        imp.m_spsVersion = layout;
        imp.m_receiverFile = m_dir.file(name + QStringLiteral(".R"));
        imp.m_sourceFile = m_dir.file(name + QStringLiteral(".S"));
        imp.m_relationFile = m_dir.file(name + QStringLiteral(".X"));
        return imp;
    }
    CSpsImporter importer3D(const QString& name, const QString& suffix, int layout) {
        CSpsImporter imp(*m_app);
        imp.m_dimension = QStringLiteral("3D");
        imp.m_aprojectId = QStringLiteral("7");
        imp.m_spsVersion = layout;
        imp.m_receiverFile = m_dir.file(name + QStringLiteral(".R") + suffix);
        imp.m_sourceFile = m_dir.file(name + QStringLiteral(".S") + suffix);
        imp.m_relationFile = m_dir.file(name + QStringLiteral(".X") + suffix);
        return imp;
    }
    QString block2D(const char* name = "2DSPS_00001_01000.db") const {
        return m_dir.file(QString::fromLatin1(name));
    }
    QString block3D() const { return m_dir.file(QStringLiteral("3DSPS_00001_00010.db")); }
    // Line 1000 loaded from a good revision 2.1 triple; gives the dump of its SPS block file.
    QString loadGoodLine() {
        triple(QStringLiteral("base"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
        support::RecordingProgress progress;
        CSpsImporter base = importer2D(QStringLiteral("base"), QStringLiteral("1000"), SPS_VERSION_REV21);
        EXPECT_EQ(base.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << base.m_message.toStdString();
        const QString dump = cli(block2D(), QStringLiteral(".dump"));
        EXPECT_TRUE(dump.contains(QStringLiteral("INSERT INTO receivers")));
        return dump;
    }
    QString mainFile() const { return m_dir.file(QStringLiteral("main.db")); }
    // The program on another main database, as after a restart on it.
    void useMain(const QString& path) {
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        m_app->m_seismicDatabase = path;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(path, QString()), 1);
    }
    // "Select database" answered with a new file name typed in the chooser.
    // When refused, the dialog comes back and is cancelled.
    int selectNew(const QString& path, bool refused = false) {
        m_ui.queueSaveFileName(path);
        m_ui.onModal<CSelectDatabase>([](CSelectDatabase& d) {
            d.findChild<QPushButton*>(QString::number(CSelectDatabase::IDC_MAIN_DATABASE_LABEL))->click();
            d.accept();
            return d.result();
        });
        if (refused) m_ui.onModal<CSelectDatabase>([](CSelectDatabase&) { return int(platform::IDCANCEL); });
        return m_app->SelectDatabase(QStringLiteral("Select another database!"));
    }
    // Line 1 of the main database in use loaded from the triple name with records receivers.
    CSpsImporter::Outcome loadLine1(const QString& name, int receivers) {
        std::string r;
        for (int k = 0; k < receivers; ++k)
            r += point21('R', "1001", std::to_string(2001 + k)) + "\r\n";
        triple(name, r, point21('S') + "\r\n", rel21() + "\r\n");
        support::RecordingProgress progress;
        CSpsImporter imp = importer2D(name, QStringLiteral("1"), SPS_VERSION_REV21);
        const CSpsImporter::Outcome outcome = imp.InsertFiles(progress);
        m_lastMessage = imp.m_message;
        return outcome;
    }
    static QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }
    QString refusal(const QString& sps, const QString& owner, const QString& other) const {
        return QStringLiteral(
                   "%1 belongs to the main database %2, which lies in its folder; %3 is a copy of it "
                   "or another main database beside it. Open %2, or move %3 to a folder of its own.")
            .arg(sps, canonical(owner), canonical(other));
    }
    static QString noRoom(const QString& sps, const QString& owner, const QString& made) {
        return QStringLiteral("%1 belongs to the main database %2. Each main database needs a folder of its "
                              "own: %3 is not created. Open %2, or choose another folder.")
            .arg(sps, canonical(owner), made);
    }
    QString m_lastMessage;
};

// An old-layout 2D line: values that test the stored forms.
std::string oldReceivers() {
    std::string r = "H00 SPS format version 1.0\r\nH26 caf\x82 it's here\r\n";
    std::string first = pointOld('R', "ALPHA-7", "101");
    put(first, 33, 4, "");      // blank depth
    put(first, 43, 4, "0.0");   // water depth 0.0
    put(first, 47, 9, "5.5");   // easting
    put(first, 56, 10, "0.29"); // northing
    put(first, 66, 6, "12.3");  // elevation
    first += "123";             // nine characters of time
    r += first + "\r\n";
    r += pointOld('S', "ALPHA-7", "999") + "\r\n"; // an S record inside the R file
    r += "r" + pointOld('R', "ALPHA-7", "998").substr(1) + "\r\n";
    r += "\r\n   \r\n";
    r += pointOld('R', "ALPHA-7", "102", "KL") + "\r\n";
    return r;
}

} // namespace

TEST_P(SpsImport, AnOldLayout2DLineGivesExactlyTheExpectedRows) {
    triple(QStringLiteral("L1"), oldReceivers(),
           "H00 not stored\r\n" + pointOld('S', "ALPHA-7", "102") + "\r\n",
           "H00 not stored\r\n" + relOld("1", "96", "1", "101", "196") + "\r\n" +
               relOld("96", "1", "1", "196", "101") + "\r\n");
    CSpsImporter imp = importer2D(QStringLiteral("L1"), QStringLiteral("1000"), SPS_VERSION_OLD);
    support::RecordingProgress progress;
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    const QString block = block2D();
    EXPECT_EQ(
        cli(block, QStringLiteral("SELECT typeof(aproject_id),aproject_id,typeof(id),id,typeof(line_name),"
                                  "line_name,point_number,typeof(point_index),point_index,point_code,"
                                  "static_correction,typeof(point_depth),point_depth,typeof(water_depth),"
                                  "water_depth,easting,northing,elevation,dayofyear,hhmmss FROM receivers "
                                  "ORDER BY rowid")),
        QStringLiteral("integer|0|integer|1000|integer|100|10100|integer|1|1|-12|text||text||550|29|123|123|"
                       "101500123\n"
                       "integer|0|integer|1000|integer|100|10200|integer|1|KL|-12|integer|120|integer|35|"
                       "65000050|520000020|1234|123|101500"));
    EXPECT_EQ(cli(block, QStringLiteral("SELECT line_name,point_number FROM sources")),
              QStringLiteral("100|10200"));
    // 0x82 of code page 852 is é; apostrophes become blanks.
    EXPECT_EQ(cli(block, QStringLiteral("SELECT aproject_id,id,line FROM headers ORDER BY rowid")),
              QStringLiteral("0|1000|H00 SPS format version 1.0\n0|1000|H26 caf\u00e9 it s here"));
    EXPECT_EQ(
        cli(block, QStringLiteral("SELECT field_tape_number,field_record_number,source_line_name,"
                                  "source_point_number,typeof(receiver_line_name),receiver_line_name,"
                                  "from_receiver,to_receiver,rpoints FROM relations ORDER BY rowid")),
        QStringLiteral(
            "T12|11|100|10200|integer|100|10100|19600|96\nT12|11|100|10200|integer|100|19600|10100|96"));
    // The statistics of the line.
    EXPECT_EQ(
        cli(mainFile(), QStringLiteral("SELECT numberofrecords,tracesperrecord,numberofgfps,numberofsources,"
                                       "gfpgap,mingfp,maxgfp,minsrp,maxsrp,gfplength,srplength FROM alines "
                                       "WHERE rowid=1000")),
        QStringLiteral("1|192|1|1|0.0|10100|10100|10200|10200|0|0"));
    EXPECT_TRUE(
        QFileInfo::exists(m_dir.file(QStringLiteral("insertsps_%1.txt").arg(m_app->GetUnixTimeNow()))) ||
        !QDir(m_dir.path()).entryList({QStringLiteral("insertsps_*.txt")}).isEmpty());
    // The same line again replaces its rows.
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("2"));
    EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM headers")), QStringLiteral("2"));
}

TEST_P(SpsImport, ARevision21SwathIsCreatedOnceAndItsEnvelopeGoes) {
    std::string r =
        "H00 swath\r\n" + point21('R', "7.25", "2001", "G1") + "\r\n" + point21('R', "7.25", "2002") + "\r\n";
    std::string s = point21('S', "7.25", "2001", "E1") + "\r\n";
    std::string x = rel21("1", "2", "1", "2001", "2002") + "\r\n";
    triple(QStringLiteral("sw"), r, s, x, QStringLiteral("07"));
    CSpsImporter imp = importer3D(QStringLiteral("sw"), QStringLiteral("07"), SPS_VERSION_REV21);
    support::RecordingProgress progress;
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    EXPECT_EQ(imp.m_swathName, QStringLiteral("07"));
    EXPECT_EQ(
        cli(mainFile(), QStringLiteral("SELECT rowid,aproject_id,swath,numberofffids,numberofsources,"
                                       "numberofreceivers,numberofrl,tracesperrecord,gfpgap FROM swathes")),
        QStringLiteral("1|7|07|1|1|2|1|2|0"));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT project_id FROM contoures3D")), QStringLiteral("8"));
    EXPECT_EQ(cli(block3D(), QStringLiteral("SELECT DISTINCT aproject_id,id,line_name FROM receivers")),
              QStringLiteral("7|1|725"));
    // A second import reuses the swath.
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT count(*) FROM swathes")), QStringLiteral("1"));
    EXPECT_EQ(cli(block3D(), QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("2"));

    // A failed first import of another swath leaves no swath row and keeps the envelope.
    exec(QStringLiteral("INSERT INTO contoures3D VALUES (7,5,5)"));
    triple(QStringLiteral("bad"), r, s, rel21().substr(0, 79) + "\r\n", QStringLiteral("08"));
    CSpsImporter failing = importer3D(QStringLiteral("bad"), QStringLiteral("08"), SPS_VERSION_REV21);
    EXPECT_EQ(failing.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_TRUE(failing.m_message.contains(
        QStringLiteral("Length of the 1. line of X file is 79, not 80 characters.")));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath FROM swathes")), QStringLiteral("07"));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT count(*) FROM contoures3D")), QStringLiteral("2"));
}

// Another program's write on the swath's block file (a colleague's import into the same file): a moment's is
// waited for and the swath is stored again; a longer one fails the import naming the file, never a right.
TEST_P(SpsImport, A3DImportWaitsForAnotherProgramsShortWriteOnItsBlockFileAndALongerOneNamesIt) {
    std::string r =
        "H00 swath\r\n" + point21('R', "7.25", "2001", "G1") + "\r\n" + point21('R', "7.25", "2002") + "\r\n";
    std::string s = point21('S', "7.25", "2001", "E1") + "\r\n";
    std::string x = rel21("1", "2", "1", "2001", "2002") + "\r\n";
    triple(QStringLiteral("sw"), r, s, x, QStringLiteral("07"));
    CSpsImporter imp = importer3D(QStringLiteral("sw"), QStringLiteral("07"), SPS_VERSION_REV21);
    support::RecordingProgress progress;
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    const support::LockWait wait(1500);
    m_app->m_mainDb->SetLockWait(db::LockWaitMs());
    {
        support::HeldDatabase other(block3D(), QStringLiteral("IMMEDIATE"), 300);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    }
    support::HeldDatabase other(block3D(), QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    other.release();
    EXPECT_TRUE(imp.m_message.contains(QStringLiteral("Another program is writing to %1").arg(block3D())))
        << imp.m_message.toStdString();
    EXPECT_FALSE(imp.m_message.contains(QStringLiteral("right"))) << imp.m_message.toStdString();
    EXPECT_EQ(cli(block3D(), QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("2"));
}

// Two programs import into one block file at the same moment: each waits for the other's write, and both
// end with all their lines.
TEST_P(SpsImport, TwoImportsIntoOneBlockFileStartedTogetherBothStoreEveryLine) {
    loadGoodLine();
    for (const char* name : {"one", "two"}) {
        std::string r;
        for (int point = 1; point <= 3000; ++point)
            r += point21('R', name[0] == 'o' ? "1000" : "999", std::to_string(1000 + point)) + "\r\n";
        triple(QString::fromLatin1(name), r, point21('S') + "\r\n", rel21() + "\r\n");
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: its own connections to the same files.
        useMain(mainFile());
        support::RecordingProgress progress;
        CSpsImporter other = importer2D(QStringLiteral("two"), QStringLiteral("999"), SPS_VERSION_REV21);
        const bool loaded = other.InsertFiles(progress) == CSpsImporter::Outcome::Loaded;
        if (!loaded) std::fprintf(stderr, "%s\n", qPrintable(other.m_message));
        m_app->m_mainDb->Close();
        std::fflush(nullptr);
        ::_exit(loaded ? 0 : 1);
    }
    support::RecordingProgress progress;
    CSpsImporter mine = importer2D(QStringLiteral("one"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(mine.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << mine.m_message.toStdString();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT id, count(*) FROM receivers GROUP BY id ORDER BY id")),
              QStringLiteral("999|3000\n1000|3000"));
}

TEST_P(SpsImport, NumberFieldsThatAreNotNumbersStopTheCheckAndTheImport) {
    // Line 1000 holds the rows of an earlier import; a refused file leaves them and the statistics alone.
    const QString spsBefore = loadGoodLine();
    const QString mainBefore = cli(mainFile(), QStringLiteral("SELECT * FROM alines ORDER BY rowid"));
    support::RecordingProgress progress;

    struct Case {
        const char* name;
        int layout;
        char letter; // the file that holds the record
        std::string record;
        const char* field;   // the text refused, or empty when the record passes
        const char* caption; // the field's caption
        const char* stored;  // for a record that passes: what a query of line 1001 gives
        const char* query;
    };
    const std::vector<Case> cases = {
        {"letter inside", 2, 'R', with(point21(), 47, 9, "65O449.9"), "65O449.9", "Map grid easting", "", ""},
        {"two dots", 2, 'S', with(point21('S'), 56, 10, "5200.000.2"), "5200.000.2", "Map grid northing", "",
         ""},
        {"sign in the middle", 2, 'R', with(point21(), 66, 6, "12-3.4"), "12-3.4", "Surface elevation", "",
         ""},
        {"letter in a point number", 2, 'X', rel21("1", "240", "1", "1O01", "1240"), "1O01", "from receiver",
         "", ""},
        {"exponent in a channel", 2, 'X', rel21("1", "2.4E2"), "2.4E2", "To channel", "", ""},
        {"old layout point number", 1, 'R', with(pointOld(), 18, 8, "1O1"), "1O1", "Point number", "", ""},
        {"blank depths", 2, 'R', with(with(point21(), 31, 4, ""), 41, 6, ""), "", "", "||65000050",
         "SELECT point_depth,water_depth,easting FROM receivers WHERE id=1001"},
        {"exponent in a real", 2, 'R', with(point21(), 47, 9, "6.5E5"), "", "", "65000000|1234",
         "SELECT easting,elevation FROM receivers WHERE id=1001"},
        {"exponent in a depth", 2, 'S', with(point21('S'), 31, 4, "1E1"), "", "", "100",
         "SELECT point_depth FROM sources WHERE id=1001"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool old = c.layout == SPS_VERSION_OLD;
        // The record stands on the third line of its file, after a header and an empty line.
        const std::string head = "H00 case\r\n\r\n";
        const std::string r = c.letter == 'R' ? c.record : old ? pointOld() : point21();
        const std::string sRecord = c.letter == 'S' ? c.record : old ? pointOld('S') : point21('S');
        const std::string x = c.letter == 'X' ? c.record : old ? relOld() : rel21();
        const QString name = QStringLiteral("case%1").arg(n++);
        triple(name, head + r + "\r\n", head + sRecord + "\r\n", head + x + "\r\n");
        const QString path = m_dir.file(name + QLatin1Char('.') + QLatin1Char(c.letter));
        CSpsCheck check;
        QString message, line;
        const int checked =
            check.CheckFiles(m_dir.file(name + QStringLiteral(".R")), m_dir.file(name + QStringLiteral(".S")),
                             m_dir.file(name + QStringLiteral(".X")), c.layout, message, line);
        const bool refused = *c.field != '\0';
        if (!refused) {
            EXPECT_EQ(checked, 1) << message.toStdString();
            CSpsImporter imp = importer2D(name, QStringLiteral("1001"), c.layout);
            ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded)
                << imp.m_message.toStdString();
            EXPECT_EQ(cli(m_dir.file(QStringLiteral("2DSPS_01001_02000.db")), QString::fromLatin1(c.query)),
                      QString::fromLatin1(c.stored));
            continue;
        }
        // The reason on one line, then the file.
        const QString expected = QStringLiteral("Not a number in line 3. of %1 file: %2 '%3'\n")
                                     .arg(QLatin1Char(c.letter))
                                     .arg(QString::fromLatin1(c.caption), QString::fromLatin1(c.field)) +
                                 path;
        EXPECT_EQ(checked, 0);
        EXPECT_EQ(message, expected);
        EXPECT_EQ(line, QString::fromStdString(c.record));
        // The engine, called without the check, refuses the same record with the same words.
        CSpsImporter imp = importer2D(name, QStringLiteral("1000"), c.layout);
        EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Failed);
        EXPECT_EQ(imp.m_message, expected);
        EXPECT_EQ(cli(block2D(), QStringLiteral(".dump")), spsBefore);
        EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT * FROM alines ORDER BY rowid")), mainBefore);
    }
}

TEST_P(SpsImport, TheLoadersRefuseARecordCutShort) {
    const QString spsBefore = loadGoodLine();
    support::RecordingProgress progress;
    // An R record cut to 60 columns: half a northing and no elevation.
    const std::string cut = point21().substr(0, 60);
    triple(QStringLiteral("cut"), point21() + "\r\n" + cut + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
    const QString path = m_dir.file(QStringLiteral("cut.R"));
    CSpsCheck check;
    EXPECT_EQ(check.CheckPointFile(path, SPS_VERSION_REV21, 'R'), 0);
    const QString expected = QStringLiteral("Missing items in line 2. of R file: Surface elevation\n") + path;
    EXPECT_EQ(check.m_message, expected);
    CSpsImporter imp = importer2D(QStringLiteral("cut"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(imp.m_message, expected);
    EXPECT_EQ(cli(block2D(), QStringLiteral(".dump")), spsBefore);
    // The loader called directly stores nothing of it either.
    CSqliteDB& db = *m_app->m_sps2DDb;
    SpsLoadContext context;
    context.db = &db;
    context.aprojectId = QStringLiteral("0");
    context.id = QStringLiteral("1000");
    context.layout = SPS_VERSION_REV21;
    ASSERT_EQ(db.Execute(QStringLiteral("BEGIN")), 0);
    const SpsLoadResult loaded = LoadSpsPointFile(path, 'R', context);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.message, expected);
    EXPECT_EQ(loaded.records, 1);
    ASSERT_EQ(db.Execute(QStringLiteral("ROLLBACK")), 0);
    // A relation record of 80 columns with a blank required field is refused by its loader as well.
    const std::string blank = with(rel21(), 60, 10, "");
    file(QStringLiteral("cut.X"), "H00\r\n" + blank + "\r\n");
    const QString xPath = m_dir.file(QStringLiteral("cut.X"));
    EXPECT_EQ(check.CheckRelationFile(xPath, SPS_VERSION_REV21), 0);
    EXPECT_EQ(check.m_message, QStringLiteral("Missing item in line 2. of X file: from receiver!\n") + xPath);
    ASSERT_EQ(db.Execute(QStringLiteral("BEGIN")), 0);
    const SpsLoadResult relations = LoadSpsRelationFile(xPath, context);
    EXPECT_EQ(relations.result, 0);
    EXPECT_EQ(relations.message, check.m_message);
    ASSERT_EQ(db.Execute(QStringLiteral("ROLLBACK")), 0);
    EXPECT_EQ(cli(block2D(), QStringLiteral(".dump")), spsBefore);
}

TEST_P(SpsImport, TheOctalQuestion) {
    std::string r = point21() + "\r\n", s = point21('S') + "\r\n";
    std::string octal = with(rel21(), 8, 8, "0010") + "\r\n" + with(rel21(), 8, 8, "17") + "\r\n";
    triple(QStringLiteral("o"), r, s, octal);
    int asked = 0;
    CSpsImporter imp = importer2D(QStringLiteral("o"), QStringLiteral("1000"), SPS_VERSION_REV21);
    imp.m_askOctal = [&] {
        ++asked;
        return true;
    };
    support::RecordingProgress progress;
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT field_record_number FROM relations ORDER BY rowid")),
              QStringLiteral("8\n15"));
    // An 8 or a 9 in any field record number means decimal: no question.
    file(QStringLiteral("o.X"), with(rel21(), 8, 8, "1234") + "\r\n" + with(rel21(), 8, 8, "1238") + "\r\n");
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT field_record_number FROM relations ORDER BY rowid")),
              QStringLiteral("1234\n1238"));
    // Only H lines: the question comes, nothing is stored.
    file(QStringLiteral("o.X"), "H00 a\r\nH01 b\r\n");
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM relations")), QStringLiteral("0"));
}

TEST_P(SpsImport, AFailureOrCancelLeavesTheLineAsItWas) {
    // Line 1000 loaded once; line 1001 of the same block file loaded too.
    std::string r, s = point21('S') + "\r\n", x;
    for (int i = 0; i < 2500; ++i)
        r += point21('R', "1", std::to_string(1000 + i)) + "\r\n";
    x = rel21() + "\r\n";
    triple(QStringLiteral("good"), r, s, x);
    triple(QStringLiteral("other"), point21() + "\r\n", s, x);
    support::RecordingProgress progress;
    CSpsImporter first = importer2D(QStringLiteral("good"), QStringLiteral("1000"), SPS_VERSION_REV21);
    ASSERT_EQ(first.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << first.m_message.toStdString();
    // Line 999 lives in the same block file.
    CSpsImporter other = importer2D(QStringLiteral("other"), QStringLiteral("999"), SPS_VERSION_REV21);
    ASSERT_EQ(other.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    const QString block = block2D();
    const QString otherRows = QStringLiteral("SELECT count(*) FROM receivers WHERE id=999");
    const QString rows =
        QStringLiteral("SELECT (SELECT count(*) FROM receivers WHERE id=1000),(SELECT count(*) FROM "
                       "sources),(SELECT count(*) FROM relations)");
    const QString before = cli(block2D(), rows);
    const QString stats =
        QStringLiteral("SELECT numberofrecords,numberofgfps,mingfp,maxgfp,gfpgap FROM alines "
                       "ORDER BY rowid");
    const QString statsBefore = cli(mainFile(), stats);
    EXPECT_EQ(before, QStringLiteral("2500|2|2"));
    EXPECT_EQ(cli(block, otherRows), QStringLiteral("1"));

    // A 79-character X record at its third record.
    triple(QStringLiteral("short"), point21() + "\r\n", s,
           "H00\r\n" + x + x + "\r\n" + rel21().substr(0, 79) + "\r\n");
    CSpsImporter shortX = importer2D(QStringLiteral("short"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(shortX.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(shortX.m_message,
              QStringLiteral("Length of the 5. line of X file is 79, not 80 characters.\n") +
                  m_dir.file(QStringLiteral("short.X")));
    EXPECT_EQ(cli(block2D(), rows), before);
    EXPECT_EQ(cli(mainFile(), stats), statsBefore);

    // Cancel at the second step (after 2000 receivers).
    support::RecordingProgress cancelling(2);
    CSpsImporter cancelled = importer2D(QStringLiteral("good"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(cancelled.InsertFiles(cancelling), CSpsImporter::Outcome::Cancelled);
    EXPECT_EQ(cancelling.steps(), 2);
    EXPECT_EQ(cli(block2D(), rows), before);

    // A trigger that refuses one insert.
    {
        auto db = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        ASSERT_EQ(db->Open(block2D(), QString()), 0);
        support::execOrFail(*db,
                            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sources WHEN "
                                           "NEW.point_code='E9' BEGIN SELECT RAISE(ABORT,'refused'); END"));
        db->Close();
    }
    file(QStringLiteral("good.S"), point21('S') + "\r\n" + point21('S', "1001", "2002", "E9") + "\r\n");
    CSpsImporter refused = importer2D(QStringLiteral("good"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(refused.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    // The message names the SPS database written.
    EXPECT_TRUE(refused.m_message.startsWith(QStringLiteral("2DSPS_00001_01000: INSERT INTO sps.sources")))
        << refused.m_message.toStdString();
    EXPECT_TRUE(refused.m_message.contains(QStringLiteral("refused")));
    EXPECT_TRUE(
        refused.m_message.endsWith(m_dir.file(QStringLiteral("good.S")) + QStringLiteral(" 2. line")));
    EXPECT_EQ(cli(block2D(), rows), before);
    EXPECT_EQ(cli(mainFile(), stats), statsBefore);
    EXPECT_EQ(cli(block, otherRows), QStringLiteral("1"));
    EXPECT_EQ(cli(block2D(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(m_app->m_sps2DDb->Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(m_app->m_sps2DDb->Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_P(SpsImport, RefusedValuesAndVerbatimText) {
    support::RecordingProgress progress;
    // A coordinate beyond 32 bits.
    triple(QStringLiteral("big"), point21() + "\r\n" + with(point21(), 56, 10, "99999999.9") + "\r\n",
           point21('S') + "\r\n", rel21() + "\r\n");
    CSpsImporter big = importer2D(QStringLiteral("big"), QStringLiteral("1000"), SPS_VERSION_REV21);
    EXPECT_EQ(big.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(big.m_message,
              QStringLiteral(
                  "Too large a number in line 2. of R file: Map grid northing=99999999.9 does not fit\n") +
                  m_dir.file(QStringLiteral("big.R")));
    // An old-layout 3D line name must be a number.
    triple(QStringLiteral("name"), pointOld('R', "ALPHA-7") + "\r\n", pointOld('S') + "\r\n",
           relOld() + "\r\n", QStringLiteral("1"));
    CSpsImporter name = importer3D(QStringLiteral("name"), QStringLiteral("1"), SPS_VERSION_OLD);
    EXPECT_EQ(name.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(name.m_message, QStringLiteral("Not a number in line 1. of R file: Line neme 'ALPHA-7'\n") +
                                  m_dir.file(QStringLiteral("name.R1")));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT count(*) FROM swathes")), QStringLiteral("0"));
    // A layout other than 1 or 2 is refused before anything changes.
    CSpsImporter wrong = importer2D(QStringLiteral("big"), QStringLiteral("1000"), 3);
    EXPECT_EQ(wrong.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(wrong.m_message, QStringLiteral("Wrong spsversion number!"));
    // Apostrophes and SQL in text fields are stored as they stand.
    triple(QStringLiteral("q"),
           "H26 '; DROP TABLE receivers; --\r\nH27 'Gy\xC5\x91r' ok\r\n" + point21('R', "1", "2", "'") +
               "\r\n",
           point21('S') + "\r\n", rel21() + "\r\n");
    CSpsImporter quoted = importer2D(QStringLiteral("q"), QStringLiteral("1000"), SPS_VERSION_REV21);
    ASSERT_EQ(quoted.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << quoted.m_message.toStdString();
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT point_code FROM receivers")), QStringLiteral("'"));
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT line FROM headers ORDER BY rowid")),
              QStringLiteral("H26  ; DROP TABLE receivers; --\nH27  Gy\u0151r  ok"));
}

TEST_P(SpsImport, BlockFilesOfBothKindsCarryTheFourIndexes) {
    triple(QStringLiteral("a"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
    support::RecordingProgress progress;
    for (const char* id : {"1000", "1001"}) {
        CSpsImporter imp = importer2D(QStringLiteral("a"), QString::fromLatin1(id), SPS_VERSION_REV21);
        ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    }
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT DISTINCT id FROM receivers")), QStringLiteral("1000"));
    EXPECT_EQ(cli(block2D("2DSPS_01001_02000.db"), QStringLiteral("SELECT DISTINCT id FROM receivers")),
              QStringLiteral("1001"));
    EXPECT_EQ(
        cli(block2D(), QStringLiteral(".indexes")).split(QRegularExpression(QStringLiteral("\\s+"))).size(),
        4);
    EXPECT_EQ(
        cli(block2D(), QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                      "type='index' ORDER BY name)")),
        QStringLiteral("headers_id,receivers_id,relations_id,sources_id"));
    triple(QStringLiteral("b"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n",
           QStringLiteral("1"));
    CSpsImporter threeD = importer3D(QStringLiteral("b"), QStringLiteral("1"), SPS_VERSION_REV21);
    ASSERT_EQ(threeD.InsertFiles(progress), CSpsImporter::Outcome::Loaded);
    EXPECT_EQ(
        cli(block3D(), QStringLiteral(".indexes")).split(QRegularExpression(QStringLiteral("\\s+"))).size(),
        4);
    // United mode: the united files get the same indexes.
    m_app->m_separated = 0;
    const QString united = m_dir.file(QStringLiteral("sps2D.db"));
    ASSERT_EQ(m_app->OpenSps2DDatabase(united, db::SpsOpening::Create), 1);
    CSpsImporter unitedImport = importer2D(QStringLiteral("a"), QStringLiteral("1000"), SPS_VERSION_REV21);
    ASSERT_EQ(unitedImport.InsertFiles(progress), CSpsImporter::Outcome::Loaded)
        << unitedImport.m_message.toStdString();
    EXPECT_EQ(cli(united, QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("1"));
    EXPECT_EQ(
        cli(united, QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                   "type='index' ORDER BY name)")),
        QStringLiteral("headers_id,receivers_id,relations_id,sources_id"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsImport, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

TEST_P(SpsImport, AStatisticsFailureLeavesTheLineAsItWas) {
    triple(QStringLiteral("s"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
    exec(QStringLiteral(
        "CREATE TRIGGER nostats BEFORE UPDATE ON alines BEGIN SELECT RAISE(ABORT,'no stats'); END"));
    CSpsImporter imp = importer2D(QStringLiteral("s"), QStringLiteral("1000"), SPS_VERSION_REV21);
    support::RecordingProgress progress;
    EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_TRUE(imp.m_message.contains(QStringLiteral("no stats")));
    // The rows and the figures are one unit: without the figures the rows are not kept either.
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("0"));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT numberofrecords FROM alines WHERE rowid=1000")),
              QString());
}

TEST_P(SpsImport, NoLogNoImport) {
    triple(QStringLiteral("n"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
    // The working directory is a file: no listing can be made in it.
    const QString notAFolder = file(QStringLiteral("work"), "x");
    m_app->m_workingDirectory = notAFolder;
    m_ui.expectMessage(QStringLiteral("log file open error!"));
    CSpsImporter imp = importer2D(QStringLiteral("n"), QStringLiteral("1000"), SPS_VERSION_REV21);
    support::RecordingProgress progress;
    EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(block2D()));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT numberofrecords FROM alines WHERE rowid=1000")),
              QString());
}

// Two main databases in one folder, the second made through "Select database" while the folder held no SPS
// file yet, each with an acquired line of id 1: the block file is the first one's, and the second's import
// is refused before anything is read or changed.
TEST_P(SpsImport, ASecondMainDatabaseInTheFolderIsRefusedTheFirstOnesSpsFile) {
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
    const QString second = m_dir.file(QStringLiteral("second.db"));
    ASSERT_EQ(selectNew(second), 3);
    ASSERT_TRUE(QFileInfo::exists(second));

    useMain(mainFile());
    ASSERT_EQ(loadLine1(QStringLiteral("first"), 61), CSpsImporter::Outcome::Loaded)
        << m_lastMessage.toStdString();
    const QByteArray firstBytes = readAll(block2D());

    useMain(second);
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'OTHER-1')"));
    EXPECT_EQ(loadLine1(QStringLiteral("other"), 200), CSpsImporter::Outcome::NotOpened);
    EXPECT_EQ(m_lastMessage, refusal(block2D(), mainFile(), second));
    EXPECT_EQ(readAll(block2D()), firstBytes);
    EXPECT_EQ(cli(second, QStringLiteral("SELECT numberofrecords FROM alines WHERE rowid=1")), QString());

    // The first database still reads its own rows.
    useMain(mainFile());
    const platform::Status own = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
    ASSERT_TRUE(own) << own.message().toStdString();
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
              QStringLiteral("61"));

    // No third main database is made beside files that belong to one.
    const QString third = m_dir.file(QStringLiteral("third.db"));
    m_ui.expectMessage(noRoom(block2D(), mainFile(), third));
    EXPECT_EQ(selectNew(third, true), 1);
    EXPECT_FALSE(QFileInfo::exists(third));
}

// An SPS file the main database holds lines of, removed by mistake: the next import into it, 2D or 3D, in
// separated or united mode, is refused as the record windows refuse a missing file, naming the file and the
// lines it held; the main database is left as it was and no file is made in its place.
TEST_P(SpsImport, AnImportIntoAnSpsFileThatWasLostIsRefusedNamingTheFileAndItsLines) {
    struct Case {
        bool threeD;
        bool separated;
        const char* file;
        const char* lines;
    };
    const Case cases[] = {{false, true, "2DSPS_00001_01000.db", "1 line in it: A-1000."},
                          {false, false, "sps2D.db", "1 line in it: A-1000."},
                          {true, true, "3DSPS_00001_00010.db", "1 line in it: swath 07 of P7."},
                          {true, false, "sps3D.db", "1 line in it: swath 07 of P7."}};
    triple(QStringLiteral("base"), point21() + "\r\n", point21('S') + "\r\n", rel21() + "\r\n");
    for (const char* swath : {"07", "08"})
        triple(QStringLiteral("sw"),
               point21('R', "7.25", "2001") + "\r\n" + point21('R', "7.25", "2002") + "\r\n",
               point21('S', "7.25", "2001", "E1") + "\r\n", rel21("1", "2", "1", "2001", "2002") + "\r\n",
               QString::fromLatin1(swath));
    const QString stored =
        QStringLiteral("SELECT * FROM alines ORDER BY rowid; SELECT * FROM swathes ORDER BY "
                       "rowid; SELECT * FROM contoures3D ORDER BY rowid");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        m_app->m_separated = c.separated ? 1 : 0;
        support::RecordingProgress progress;
        CSpsImporter first =
            c.threeD ? importer3D(QStringLiteral("sw"), QStringLiteral("07"), SPS_VERSION_REV21)
                     : importer2D(QStringLiteral("base"), QStringLiteral("1000"), SPS_VERSION_REV21);
        ASSERT_EQ(first.InsertFiles(progress), CSpsImporter::Outcome::Loaded)
            << first.m_message.toStdString();
        const QString lost = m_dir.file(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::remove(lost));
        const QString before = cli(mainFile(), stored);

        CSpsImporter next =
            c.threeD ? importer3D(QStringLiteral("sw"), QStringLiteral("08"), SPS_VERSION_REV21)
                     : importer2D(QStringLiteral("base"), QStringLiteral("999"), SPS_VERSION_REV21);
        EXPECT_EQ(next.InsertFiles(progress), CSpsImporter::Outcome::NotOpened);
        EXPECT_TRUE(
            next.m_message.startsWith(QStringLiteral("SPS file missing (%1)\nThe main database holds SPS "
                                                     "rows of %2")
                                          .arg(QString::fromLatin1(c.file), QString::fromLatin1(c.lines))))
            << next.m_message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lost));
        EXPECT_EQ(cli(mainFile(), stored), before);
        // The next case starts from a main database that never had SPS rows.
        exec(QStringLiteral(
            "UPDATE alines SET numberofrecords=NULL, numberofgfps=NULL, numberofsources=NULL"));
        exec(QStringLiteral("DELETE FROM swathes"));
    }
}

// An SPS file the person may read but not write (another member of the team made it without the group's
// write permission): the import is refused naming the file and the right needed, never as a statement the
// engine refused; both files stay as they were.
TEST_P(SpsImport, AnImportIntoAnSpsFileThePersonCannotWriteNamesItAndTheRightNeeded) {
    loadGoodLine();
    const QByteArray blockBefore = readAll(block2D());
    if (::geteuid() == 0) {
        // The folder and the main database are that user's own; the block file stays root's, 0644.
        for (const QString& path : {m_dir.path(), mainFile()})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), support::kNobody, support::kNobody), 0);
        // The first import's log is named by the second it ran in: the next import, within that second,
        // writes the same log as that user.
        for (const QString& log : QDir(m_dir.path()).entryList({QStringLiteral("insertsps_*")}, QDir::Files))
            ASSERT_EQ(
                ::chown(QFile::encodeName(m_dir.file(log)).constData(), support::kNobody, support::kNobody),
                0);
        ASSERT_EQ(::chmod(QFile::encodeName(block2D()).constData(), 0644), 0);
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(block2D()).constData(), 0444), 0);
    }
    const QString stored = QStringLiteral("SELECT * FROM alines ORDER BY rowid");
    const QString mainBefore = cli(mainFile(), stored);
    const QString needed =
        QStringLiteral(
            "%1 is read-only: nothing is written.\nThe user %2 needs write permission for it (mode %3")
            .arg(block2D(), QStringLiteral("nobody"),
                 ::geteuid() == 0 ? QStringLiteral("0644") : QStringLiteral("0444"));
    const int result = support::asAUserWhomModesStop([&] {
        useMain(mainFile());
        support::RecordingProgress progress;
        CSpsImporter next = importer2D(QStringLiteral("base"), QStringLiteral("999"), SPS_VERSION_REV21);
        if (next.InsertFiles(progress) != CSpsImporter::Outcome::Failed) return 1;
        const bool named = ::geteuid() != support::kNobody
                               ? next.m_message.contains(QStringLiteral(" is read-only: nothing is written."))
                               : next.m_message.startsWith(needed);
        if (!named || next.m_message.contains(QStringLiteral("INSERT"))) {
            std::fprintf(stderr, "%s\n", qPrintable(next.m_message));
            return 2;
        }
        m_app->m_mainDb->Close();
        return 0;
    });
    if (result == support::kCannotDropRights)
        GTEST_SKIP() << "the test could not become a user whom file modes stop";
    EXPECT_EQ(result, 0) << "step " << result;
    EXPECT_EQ(readAll(block2D()), blockBefore);
    EXPECT_EQ(cli(mainFile(), stored), mainBefore);
}

// Who may use and write an SPS file follows from what the main databases are and wrote: a table of folder
// layouts around a working database that wrote line 1 with 40 receivers, both modes. Whatever lies beside
// it - a template copy or an emptied copy under the old name, a backup copy, an empty file, random bytes,
// a truncated copy - and under whatever name or extension it is kept, the working database opens its files
// with every row and still writes them; every other main database is refused, naming the working one,
// with the SPS file byte-identical; "Select database" makes no new one beside it and names it.
class SpsOwnerPaths : public SpsImport {
protected:
    // Line 1 of main.db loaded with 40 receivers; its block file records main.db.
    void loadFirst() {
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
        ASSERT_EQ(loadLine1(QStringLiteral("first"), 40), CSpsImporter::Outcome::Loaded)
            << m_lastMessage.toStdString();
    }
    // The program lets go of every file, as before a file manager copies or moves them.
    void closeAll() {
        m_app->CloseParkedSps();
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        m_app->m_mainDb->Close();
    }
    struct Loaded {
        CSpsImporter::Outcome outcome;
        QStringList asked; // the questions the import asked
    };
    // Line id of the main database in use loaded from the triple name with records receivers; answer, when
    // given, answers the import's question about a line the two files hold otherwise.
    Loaded load(int id, const QString& name, int receivers, std::optional<bool> answer = std::nullopt) {
        std::string r;
        for (int k = 0; k < receivers; ++k)
            r += point21('R', "1001", std::to_string(2001 + k)) + "\r\n";
        triple(name, r, point21('S') + "\r\n", rel21() + "\r\n");
        support::RecordingProgress progress;
        CSpsImporter imp = importer2D(name, QString::number(id), SPS_VERSION_REV21);
        Loaded loaded{CSpsImporter::Outcome::Failed, {}};
        if (answer)
            imp.m_askReplace = [&loaded, yes = *answer](const QString& question) {
                loaded.asked.append(question);
                return yes;
            };
        loaded.outcome = imp.InsertFiles(progress);
        m_lastMessage = imp.m_message;
        return loaded;
    }
    QString writer(const QString& block) const {
        return cli(block, QStringLiteral("SELECT main_file, identity FROM sps_writer"));
    }
    void openMain(const QString& path, const QString& key) {
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        m_app->m_seismicDatabase = path;
        // The key in use, as the program keeps it for the file it opens.
        m_app->m_dbPass = key;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(path, key), 1);
    }
    // The checks through folder, where main.db is the same file as the one loaded.
    void expectOneDatabaseThrough(const QString& folder) {
        const QString block = QDir(folder).filePath(QStringLiteral("2DSPS_00001_01000.db"));
        const QString recorded = writer(block);
        useMain(QDir(folder).filePath(QStringLiteral("main.db")));
        for (int k = 0; k < 3; ++k) {
            m_app->m_sps2DDb->Close();
            const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            ASSERT_TRUE(opened) << opened.message().toStdString();
        }
        m_app->m_sps2DDb->Close();
        EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
                  QStringLiteral("40"));
        EXPECT_EQ(writer(block), recorded);

        // No second main database is made in the folder through this path, and the texts name the main
        // database by the path it is found through.
        const QString through = QDir(folder).filePath(QStringLiteral("main.db"));
        const QString second = QDir(folder).filePath(QStringLiteral("second.db"));
        m_ui.expectMessage(noRoom(block, through, second));
        EXPECT_EQ(selectNew(second, true), 1);
        EXPECT_FALSE(QFileInfo::exists(second));

        // The copy beside the original, opened through this path, reads the block file and writes nothing
        // of it.
        const QString copy = QDir(folder).filePath(QStringLiteral("copy.db"));
        ASSERT_TRUE(QFile::copy(mainFile(), copy));
        const QByteArray bytes = readAll(block);
        useMain(copy);
        const platform::Status read = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
        ASSERT_TRUE(read) << read.message().toStdString();
        EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
                  QStringLiteral("40"));
        m_app->m_sps2DDb->Close();
        EXPECT_EQ(loadLine1(QStringLiteral("other"), 7), CSpsImporter::Outcome::Failed);
        EXPECT_EQ(m_lastMessage, refusal(block, through, copy) + QStringLiteral("\nNothing was written."));
        EXPECT_EQ(readAll(block), bytes);
        EXPECT_EQ(writer(block), recorded);
        ASSERT_TRUE(QFile::remove(copy));
    }
};

TEST_P(SpsOwnerPaths, ARecordWrittenThroughAnotherMachinesMountIsTheSameDatabase) {
    loadFirst();
    // The record as another machine writes it: the share under a mount folder this machine does not have.
    const QString elsewhere = QStringLiteral("/no-such-mount/alice/share/main.db");
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                      {block2D(), QStringLiteral("UPDATE sps_writer SET main_file='%1'; UPDATE sps_marks SET "
                                                 "main_file='%1';")
                                      .arg(elsewhere)}),
              0);
    expectOneDatabaseThrough(m_dir.path());
}

TEST_P(SpsOwnerPaths, TheFolderThroughABindMountIsTheSameDatabase) {
    loadFirst();
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    if (runTool(QStringLiteral("mount"), {QStringLiteral("--bind"), m_dir.path(), mountPoint.path()}) != 0)
        GTEST_SKIP() << "mount --bind was refused (it needs root and a system that allows mounts)";
    // The program lets go of the files first: a mount with open files is busy.
    struct Unmount {
        CzelmorApp& app;
        QString path;
        ~Unmount() {
            for (CSqliteDB* db : {app.m_mainDb.get(), app.m_sps2DDb.get(), app.m_sps3DDb.get()})
                if (db) db->Close();
            if (runTool(QStringLiteral("umount"), {path}) != 0)
                runTool(QStringLiteral("umount"), {QStringLiteral("--lazy"), path});
        }
    } unmount{*m_app, mountPoint.path()};
    expectOneDatabaseThrough(mountPoint.path());
}

// A folder copied whole, or moved: its main database uses the files without a word (the file that wrote
// them does not lie in that folder) and writes them; the original keeps its own.
TEST_P(SpsOwnerPaths, AFolderCopiedWholeOrMovedKeepsItsFilesForItsMainDatabase) {
    loadFirst();
    const QString copied = m_dir.file(QStringLiteral("copied"));
    ASSERT_TRUE(QDir().mkpath(copied));
    for (const char* name : {"main.db", "2DSPS_00001_01000.db"})
        ASSERT_TRUE(QFile::copy(m_dir.file(QString::fromLatin1(name)),
                                QDir(copied).filePath(QString::fromLatin1(name))));
    const QString copiedMain = QDir(copied).filePath(QStringLiteral("main.db"));
    const QString copiedBlock = QDir(copied).filePath(QStringLiteral("2DSPS_00001_01000.db"));
    useMain(copiedMain);
    for (int k = 0; k < 2; ++k) {
        m_app->m_sps2DDb->Close();
        EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    }
    ASSERT_EQ(loadLine1(QStringLiteral("copied"), 9), CSpsImporter::Outcome::Loaded)
        << m_lastMessage.toStdString();
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(copiedBlock, QStringLiteral("SELECT main_file FROM sps_writer")), canonical(copiedMain));
    useMain(mainFile());
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT main_file FROM sps_writer")), canonical(mainFile()));
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
              QStringLiteral("40"));
}

TEST_P(SpsOwnerPaths, TheWorkingDatabaseKeepsItsFilesWhateverLiesBeside) {
    enum class Layout { TemplateCopy, EmptiedCopy, KeyedAsBak, KeyedAsDb2025, StrayFiles, BackupOpenedFirst };
    const struct Case {
        Layout layout;
        const char* kept;     // the working database's name once the layout is made
        const char* intruder; // the main database that tries to write line 1, if any
    } cases[] = {
        {Layout::TemplateCopy, "seismic_2025.db", "seismic.db"},
        {Layout::EmptiedCopy, "seismic_2025.db", "seismic.db"},
        {Layout::KeyedAsBak, "seismic_2025.bak", "seismic.db"},
        {Layout::KeyedAsDb2025, "seismic.db.2025", "seismic.db"},
        {Layout::StrayFiles, "seismic_2025.db", nullptr},
        {Layout::BackupOpenedFirst, "seismic.db", "seismic_backup.db"},
    };
    const QString library = QString::fromLatin1(GetParam());
    const bool cipher = library.contains(QLatin1String("cipher"));
    int n = 0;
    for (const Case& c : cases)
        for (const bool separated : {true, false}) {
            const bool keyed = c.layout == Layout::KeyedAsBak || c.layout == Layout::KeyedAsDb2025;
            if (keyed && !cipher) continue;
            SCOPED_TRACE(
                QStringLiteral("%1, separated %2").arg(QLatin1String(c.kept)).arg(separated).toStdString());
            const QString folder = m_dir.file(QStringLiteral("project%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const auto at = [&](const char* name) {
                return QDir(folder).filePath(QString::fromLatin1(name));
            };
            const QString key = keyed ? QStringLiteral("k3y-of-2025") : QString();
            // The prepared empty database every year's one is copied from.
            const QString prepared = m_dir.file(QStringLiteral("template%1.db").arg(n));
            support::createMainDatabase(prepared, key, library)->Close();
            ASSERT_TRUE(QFile::copy(prepared, at("seismic.db")));
            m_app->m_separated = separated ? 1 : 0;
            openMain(at("seismic.db"), key);
            exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
            ASSERT_EQ(loadLine1(QStringLiteral("first%1").arg(n), 40), CSpsImporter::Outcome::Loaded)
                << m_lastMessage.toStdString();
            const QString sps = at(separated ? "2DSPS_00001_01000.db" : "sps2D.db");
            m_app->m_sps2DDb->Close();
            m_app->m_sps3DDb->Close();
            m_app->m_mainDb->Close();
            if (c.layout == Layout::BackupOpenedFirst) {
                ASSERT_TRUE(QFile::copy(at("seismic.db"), at(c.intruder)));
            }
            const QString working = at(c.kept);
            if (working != at("seismic.db")) {
                ASSERT_TRUE(QFile::rename(at("seismic.db"), working));
            }
            if (c.layout == Layout::TemplateCopy) {
                ASSERT_TRUE(QFile::copy(prepared, at("seismic.db")));
            }
            if (c.layout == Layout::EmptiedCopy) {
                ASSERT_TRUE(QFile::copy(working, at("seismic.db")));
                ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                                  {at("seismic.db"), QStringLiteral("DELETE FROM alines; DELETE FROM "
                                                                    "sps_line_marks;")}),
                          0);
            }
            if (c.layout == Layout::StrayFiles) {
                // An SQLite tool pointed at the old name, a thumbnail cache and a copy cut short.
                writeAll(at("seismic.db"), QByteArray());
                writeAll(at("Thumbs.db"), QByteArray(5000, '\x5a'));
                writeAll(at("half.db"), readAll(working).left(3000));
            }
            const QByteArray bytes = readAll(sps);

            // No new main database is made beside the working one, under the old name or another.
            const QString third = at(c.layout == Layout::StrayFiles ? "third.db" : "seismic.db");
            if (c.layout == Layout::StrayFiles || keyed) {
                m_app->m_seismicDatabase = third;
                m_ui.expectMessage(noRoom(sps, working, third));
                EXPECT_EQ(selectNew(third, true), 1);
            }
            if (keyed) support::createMainDatabase(at("seismic.db"), QString(), library)->Close();
            if (c.intruder) {
                useMain(at(c.intruder));
                if (c.layout != Layout::BackupOpenedFirst)
                    exec(QStringLiteral("INSERT OR IGNORE INTO alines (xid,line) VALUES (1,'OTHER-1')"));
                EXPECT_NE(loadLine1(QStringLiteral("other%1").arg(n), 7), CSpsImporter::Outcome::Loaded);
                EXPECT_TRUE(m_lastMessage.startsWith(sps)) << m_lastMessage.toStdString();
                EXPECT_TRUE(m_lastMessage.contains(canonical(working))) << m_lastMessage.toStdString();
                EXPECT_EQ(readAll(sps), bytes);
            }

            // The working database reads every row of its files and writes them.
            openMain(working, key);
            for (int k = 0; k < 2; ++k) {
                m_app->m_sps2DDb->Close();
                const platform::Status line = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
                ASSERT_TRUE(line) << line.message().toStdString();
            }
            m_app->m_sps2DDb->Close();
            EXPECT_EQ(cli(sps, QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
                      QStringLiteral("40"));
            EXPECT_EQ(loadLine1(QStringLiteral("again%1").arg(n), 41), CSpsImporter::Outcome::Loaded)
                << m_lastMessage.toStdString();
            EXPECT_TRUE(m_ui.messageTexts().filter(QLatin1String("Thumbs")).isEmpty());
            EXPECT_TRUE(m_ui.messageTexts().filter(QLatin1String("half.db")).isEmpty());
            m_app->m_sps2DDb->Close();
            m_app->m_sps3DDb->Close();
            m_app->m_mainDb->Close();
        }
}

// Folders from before owner records: the files belong to the main database whose lines they hold, not to
// whichever opened the folder first. A copy opened first takes nothing; the working database opens the
// block only it used and writes its lines (adopting their rows), after which the copy is refused; two
// databases of two eras in one folder each open their own blocks. Both libraries.
TEST_P(SpsOwnerPaths, FoldersFromBeforeOwnerRecordsStayWithTheDatabaseWhoseLinesTheyHold) {
    const QString library = QString::fromLatin1(GetParam());
    exec(QStringLiteral("INSERT INTO alines (xid,line,numberofrecords) VALUES (1,'PRB-07',1)"));
    const QString copy = m_dir.file(QStringLiteral("main_copy.db"));
    m_app->m_mainDb->Close();
    ASSERT_TRUE(QFile::copy(mainFile(), copy));
    useMain(mainFile());
    exec(QStringLiteral("UPDATE alines SET numberofrecords=1 WHERE rowid=1001"));
    const QString era = m_dir.file(QStringLiteral("seismic_1999.db"));
    support::createMainDatabase(era, QString(), library)->Close();
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                      {era, QStringLiteral(
                                "INSERT INTO alines (xid,line,numberofrecords) VALUES (5001,'E-1',1);")}),
              0);
    for (const auto& [name, id] :
         {std::pair{"2DSPS_00001_01000.db", 1}, std::pair{"2DSPS_01001_02000.db", 1001},
          std::pair{"2DSPS_05001_06000.db", 5001}}) {
        // As the release before left them: rows without marks, and its record of the main database.
        const QString made = id == 5001 ? era : mainFile();
        support::createSpsDatabase(block2D(name), library)->Close();
        ASSERT_EQ(
            runTool(QStringLiteral("sqlite3"),
                    {block2D(name),
                     QStringLiteral("INSERT INTO receivers (aproject_id,id) VALUES (0,%1); CREATE TABLE "
                                    "sps_owner (main_file TEXT, main_id TEXT); INSERT INTO sps_owner "
                                    "VALUES ('%2', '12345');")
                         .arg(id)
                         .arg(canonical(made))}),
            0);
    }
    // "Select database" makes no new main database beside them while one is there.
    const QString third = m_dir.file(QStringLiteral("third.db"));
    m_ui.expectMessage(noRoom(block2D(), mainFile(), third));
    EXPECT_EQ(selectNew(third, true), 1);
    EXPECT_FALSE(QFileInfo::exists(third));

    useMain(copy);
    ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    useMain(mainFile());
    for (const char* id : {"1001", "1"}) {
        const platform::Status own = m_app->TrySwitchSps2DDatabase(QString::fromLatin1(id));
        ASSERT_TRUE(own) << own.message().toStdString();
    }
    useMain(era);
    const platform::Status eras = m_app->TrySwitchSps2DDatabase(QStringLiteral("5001"));
    ASSERT_TRUE(eras) << eras.message().toStdString();

    // A main database that holds no figures of the unmarked rows does not replace them.
    useMain(era);
    support::execOrFail(*m_app->m_mainDb, QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'E-0')"));
    const QByteArray bytes = readAll(block2D());
    EXPECT_EQ(loadLine1(QStringLiteral("era"), 7), CSpsImporter::Outcome::Failed);
    EXPECT_EQ(m_lastMessage,
              QStringLiteral("%1 holds line E-0 (id 1) as the main database %3 wrote it, which lies in its "
                             "folder; %2 did not. Open %3 for it, or give %2 a folder of its own.\nNothing "
                             "was written.")
                  .arg(block2D(), canonical(era), canonical(mainFile())));
    EXPECT_EQ(readAll(block2D()), bytes);

    // The working database's import adopts them; the copy is refused them from then on.
    useMain(mainFile());
    ASSERT_EQ(loadLine1(QStringLiteral("working"), 5), CSpsImporter::Outcome::Loaded)
        << m_lastMessage.toStdString();
    useMain(copy);
    const platform::Status refused = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), refusal(block2D(), mainFile(), copy));
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
              QStringLiteral("5"));
}

// The histories a project folder goes through - archived and unpacked, moved to another disk as a copy and
// a delete, its main database or its SPS file put back from a backup (the main database's also from before
// its first SPS write), a record-window edit refused on a line an earlier release wrote, a swath id freed
// and taken by a swath of another block file, last year's database kept beside a new one from the empty
// template (an earlier release's folder, with its marks or with its whole-file record), the main database's
// name changed in case only - in both modes, with other files saved in the folder since. The only main
// database keeps every line it wrote: lines untouched since go ahead unasked, and a line loaded again after
// the backup was taken is asked about (never as another main database's): No changes nothing, Yes loads it,
// and from then on it goes ahead unasked. A main database beside it that wrote nothing is refused, naming it.
TEST_P(SpsOwnerPaths, FolderHistoriesKeepEveryLineWithItsMainDatabase) {
    enum class History {
        Archived,
        MovedByCopyAndDelete,
        MainPutBackInPlace,
        MainPutBackByRename,
        SpsPutBack,
        MainPutBackFromBeforeItsFirstSpsWrite,
        EditRefusedOnAnEarlierReleasesLine,
        SwathIdTakenInAnotherBlock,
        SwathIdTakenInAnotherBlockThenMainPutBack,
        LastYearBesideANewOneFromTheTemplate,
        LastYearBesideANewOneWithAWholeFileRecord,
        NameChangedInCase,
    };
    const QString library = QString::fromLatin1(GetParam());
    int n = 0;
    for (const History history :
         {History::Archived, History::MovedByCopyAndDelete, History::MainPutBackInPlace,
          History::MainPutBackByRename, History::SpsPutBack, History::MainPutBackFromBeforeItsFirstSpsWrite,
          History::EditRefusedOnAnEarlierReleasesLine, History::SwathIdTakenInAnotherBlock,
          History::SwathIdTakenInAnotherBlockThenMainPutBack, History::LastYearBesideANewOneFromTheTemplate,
          History::LastYearBesideANewOneWithAWholeFileRecord, History::NameChangedInCase})
        for (const bool separated : {true, false}) {
            // Block files of other 3D projects exist only in the separated mode.
            const bool swathIdTaken = history == History::SwathIdTakenInAnotherBlock ||
                                      history == History::SwathIdTakenInAnotherBlockThenMainPutBack;
            if (swathIdTaken && !separated) continue;
            SCOPED_TRACE(
                QStringLiteral("history %1, separated %2").arg(int(history)).arg(separated).toStdString());
            QString folder = m_dir.file(QStringLiteral("history%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const auto at = [&folder](const QString& name) { return QDir(folder).filePath(name); };
            const QString spsName =
                separated ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db");
            const auto count = [&](int id) {
                return cli(at(spsName), QStringLiteral("SELECT count(*) FROM receivers WHERE id=%1").arg(id));
            };
            m_app->m_separated = separated ? 1 : 0;
            const bool beforeFirst = history == History::MainPutBackFromBeforeItsFirstSpsWrite;
            const bool lastYear = history == History::LastYearBesideANewOneFromTheTemplate ||
                                  history == History::LastYearBesideANewOneWithAWholeFileRecord;
            const QString backup = m_dir.file(QStringLiteral("backup%1.db").arg(n));
            support::createMainDatabase(at(QStringLiteral("seismic.db")), QString(), library)->Close();
            if (lastYear) {
                ASSERT_TRUE(QFile::copy(at(QStringLiteral("seismic.db")), backup));
            }
            openMain(at(QStringLiteral("seismic.db")), QString());
            exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07'),(2,'PRB-08')"));
            if (beforeFirst) {
                m_app->m_mainDb->Close();
                ASSERT_TRUE(QFile::copy(at(QStringLiteral("seismic.db")), backup));
                openMain(at(QStringLiteral("seismic.db")), QString());
            }
            ASSERT_EQ(load(1, QStringLiteral("a%1").arg(n), 40).outcome, CSpsImporter::Outcome::Loaded)
                << m_lastMessage.toStdString();
            ASSERT_EQ(load(2, QStringLiteral("b%1").arg(n), 5).outcome, CSpsImporter::Outcome::Loaded)
                << m_lastMessage.toStdString();
            closeAll();
            const bool mainBack = beforeFirst || history == History::MainPutBackInPlace ||
                                  history == History::MainPutBackByRename;
            const bool spsBack = history == History::SpsPutBack;
            if ((mainBack && !beforeFirst) || spsBack) {
                ASSERT_TRUE(QFile::copy(at(mainBack ? QStringLiteral("seismic.db") : spsName), backup));
            }
            if (mainBack || spsBack) {
                // Line 1 loaded again after the backup was taken.
                openMain(at(QStringLiteral("seismic.db")), QString());
                ASSERT_EQ(load(1, QStringLiteral("c%1").arg(n), 12).outcome, CSpsImporter::Outcome::Loaded)
                    << m_lastMessage.toStdString();
                closeAll();
            }
            // The main database that goes on with the lines, and another one beside it that wrote none.
            QString working = at(QStringLiteral("seismic.db"));
            QString beside;
            switch (history) {
            case History::Archived: {
                const QString archive = m_dir.file(QStringLiteral("history%1.tar").arg(n));
                ASSERT_EQ(
                    runTool(QStringLiteral("tar"), {QStringLiteral("-C"), m_dir.path(), QStringLiteral("-cf"),
                                                    archive, QFileInfo(folder).fileName()}),
                    0);
                ASSERT_TRUE(QDir(folder).removeRecursively());
                ASSERT_EQ(runTool(QStringLiteral("tar"),
                                  {QStringLiteral("-C"), m_dir.path(), QStringLiteral("-xf"), archive}),
                          0);
                break;
            }
            case History::MovedByCopyAndDelete: {
                const QString moved = m_dir.file(QStringLiteral("moved%1").arg(n));
                ASSERT_TRUE(QDir().mkpath(moved));
                for (const QString& name : QDir(folder).entryList(QDir::Files))
                    ASSERT_TRUE(QFile::copy(at(name), QDir(moved).filePath(name)));
                ASSERT_TRUE(QDir(folder).removeRecursively());
                folder = moved;
                working = at(QStringLiteral("seismic.db"));
                break;
            }
            case History::MainPutBackInPlace:
            case History::MainPutBackFromBeforeItsFirstSpsWrite:
                // cp backup seismic.db: the same file with the backup's bytes.
                writeAll(at(QStringLiteral("seismic.db")), readAll(backup));
                break;
            case History::MainPutBackByRename:
                ASSERT_TRUE(QFile::copy(backup, at(QStringLiteral("seismic.db.part"))));
                ASSERT_EQ(std::rename(QFile::encodeName(at(QStringLiteral("seismic.db.part"))).constData(),
                                      QFile::encodeName(at(QStringLiteral("seismic.db"))).constData()),
                          0);
                break;
            case History::SpsPutBack:
                writeAll(at(spsName), readAll(backup));
                break;
            case History::EditRefusedOnAnEarlierReleasesLine: {
                // Line 1 as an earlier release marked it (a bare number, no record in the main database),
                // then "Set fields" on its receivers refused by the value: both files keep their marks.
                ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                                  {at(spsName), QStringLiteral("UPDATE sps_marks SET mark='1' WHERE id=1")}),
                          0);
                ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                                  {working, QStringLiteral("DELETE FROM sps_line_marks WHERE id=1")}),
                          0);
                const QString marks = QStringLiteral("%1|%2").arg(
                    cli(at(spsName), QStringLiteral("SELECT group_concat(mark) FROM sps_marks")),
                    cli(working, QStringLiteral("SELECT group_concat(mark) FROM sps_line_marks")));
                openMain(working, QString());
                ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
                std::vector<db::SqlValue> rowids;
                for (const QString& rowid :
                     cli(at(spsName), QStringLiteral("SELECT rowid FROM receivers WHERE id=1")).split('\n'))
                    rowids.push_back(rowid.toLongLong());
                QStringList asked;
                const SpsColumnRun run = ChangeSpsColumn(
                    *m_app->m_sps2DDb, *m_app->m_mainDb, QStringLiteral("receivers"),
                    QStringLiteral("point_number"), rowids,
                    [](QStringView) {
                        return platform::Result<SpsCellChange>::failure(
                            QStringLiteral("does not fit into a 32-bit integer!"));
                    },
                    [&asked](const QString& question) {
                        asked.append(question);
                        return true;
                    });
                EXPECT_FALSE(run.outcome.ok);
                EXPECT_EQ(asked, QStringList());
                closeAll();
                EXPECT_EQ(QStringLiteral("%1|%2").arg(
                              cli(at(spsName), QStringLiteral("SELECT group_concat(mark) FROM sps_marks")),
                              cli(working, QStringLiteral("SELECT group_concat(mark) FROM sps_line_marks"))),
                          marks);
                break;
            }
            case History::SwathIdTakenInAnotherBlock:
            case History::SwathIdTakenInAnotherBlockThenMainPutBack: {
                // Project 1 (block 1-10) with swathes 1 and 2; swath 2 deleted with its SPS rows, and its id
                // taken by a swath of project 20 (block 11-20). Put back: the main database then put back
                // from a backup taken before the delete and before project 20.
                const bool putBack = history == History::SwathIdTakenInAnotherBlockThenMainPutBack;
                openMain(working, QString());
                exec(putBack ? QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (1,'P1')")
                             : QStringLiteral(
                                   "INSERT INTO aprojects3D (xid,project) VALUES (1,'P1'),(20,'P20')"));
                const auto loadSwath = [&](const char* project, const char* swath,
                                           std::optional<bool> answer) {
                    const std::string r =
                        point21('R', "7.25", "2001") + "\r\n" + point21('R', "7.25", "2002") + "\r\n";
                    triple(QStringLiteral("sw%1").arg(n), r, point21('S', "7.25", "2001") + "\r\n",
                           rel21("1", "2", "1", "2001", "2002") + "\r\n", QString::fromLatin1(swath));
                    CSpsImporter imp = importer3D(QStringLiteral("sw%1").arg(n), QString::fromLatin1(swath),
                                                  SPS_VERSION_REV21);
                    imp.m_aprojectId = QString::fromLatin1(project);
                    QStringList asked;
                    if (answer)
                        imp.m_askReplace = [&asked, yes = *answer](const QString& question) {
                            asked.append(question);
                            return yes;
                        };
                    support::RecordingProgress progress;
                    EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded)
                        << imp.m_message.toStdString();
                    return asked;
                };
                loadSwath("1", "01", std::nullopt);
                loadSwath("1", "02", std::nullopt);
                const QString blockA = at(QStringLiteral("3DSPS_00001_00010.db"));
                if (putBack) {
                    m_app->m_mainDb->Close();
                    ASSERT_TRUE(QFile::copy(working, backup));
                    openMain(working, QString());
                    exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (20,'P20')"));
                }
                ASSERT_TRUE(m_app->TrySwitchSps3DDatabase(QStringLiteral("1")));
                m_app->m_sps3DDb->Close();
                ASSERT_TRUE(sps::DeleteWithSpsRows(*m_app->m_mainDb, blockA,
                                                   {QStringLiteral("aproject_id = ? AND id = ?"),
                                                    {std::int64_t(1), std::int64_t(2)},
                                                    {QStringLiteral("DELETE FROM swathes WHERE rowid = ?")},
                                                    {std::int64_t(2)}}));
                // The deleted swath's mark went with it.
                EXPECT_EQ(cli(blockA, QStringLiteral("SELECT count(*) FROM sps_marks WHERE id = 2")),
                          QStringLiteral("0"));
                EXPECT_EQ(loadSwath("20", "03", false), QStringList());
                EXPECT_EQ(
                    cli(working, QStringLiteral("SELECT rowid, aproject_id FROM swathes WHERE swath='03'")),
                    QStringLiteral("2|20"));
                if (putBack) {
                    // The main database from before: swath id 2 is project 1's there, project 20 unknown. The
                    // repairs of project 20's block file leave its swath and name it.
                    closeAll();
                    writeAll(working, readAll(backup));
                    openMain(working, QString());
                    const QString blockB = at(QStringLiteral("3DSPS_00011_00020.db"));
                    CSqliteDB b(library);
                    ASSERT_EQ(b.Open(blockB, QString()), 0);
                    const QString left = db::spsOwner::OrphanLeft(
                        b, *m_app->m_mainDb, QStringLiteral("aproject_id"), std::int64_t(20));
                    EXPECT_TRUE(left.startsWith(QStringLiteral("Left: "))) << left.toStdString();
                    {
                        Transaction repair(b);
                        std::vector<db::spsOwner::LeftLine> lines;
                        ASSERT_TRUE(db::spsOwner::MarkFileLeaving(b, *m_app->m_mainDb, lines));
                        ASSERT_EQ(lines.size(), 1u);
                        EXPECT_EQ(lines[0].line.id, 2);
                        EXPECT_EQ(lines[0].line.aprojectId, 20);
                        repair.rollback();
                        db::spsOwner::ForgetLeft(b);
                    }
                    b.Close();
                    EXPECT_EQ(cli(blockB, QStringLiteral("SELECT count(*) FROM receivers WHERE id = 2")),
                              QStringLiteral("2"));
                    closeAll();
                    break;
                }
                // Project 1's repairs and its delete leave and ask nothing of the swath its file no longer
                // holds; project 20's swath goes on unasked.
                {
                    CSqliteDB a(library);
                    ASSERT_EQ(a.Open(blockA, QString()), 0);
                    Transaction repair(a);
                    std::vector<db::spsOwner::LeftLine> left;
                    ASSERT_TRUE(db::spsOwner::MarkFileLeaving(a, *m_app->m_mainDb, left));
                    EXPECT_EQ(left.size(), 0u) << (left.empty() ? std::string() : left[0].text.toStdString());
                    repair.rollback();
                    db::spsOwner::ForgetLeft(a);
                }
                QStringList asked;
                ASSERT_TRUE(sps::DeleteWithSpsRows(
                    *m_app->m_mainDb, blockA, {QStringLiteral("aproject_id = ?"), {std::int64_t(1)}, {}, {}},
                    [&asked](const QString& question) {
                        asked.append(question);
                        return false;
                    }));
                EXPECT_EQ(asked, QStringList());
                EXPECT_EQ(cli(blockA, QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("0"));
                EXPECT_EQ(loadSwath("20", "03", false), QStringList());
                closeAll();
                break;
            }
            case History::LastYearBesideANewOneFromTheTemplate:
            case History::LastYearBesideANewOneWithAWholeFileRecord: {
                // The folder as the release before left it - its marks bare numbers and its record without
                // an identity, or only its whole-file record over rows without marks - then last year's
                // database kept as seismic_2025.db and a new seismic.db copied from the empty template.
                const bool marks = history == History::LastYearBesideANewOneFromTheTemplate;
                const QString record = canonical(working);
                ASSERT_EQ(
                    runTool(QStringLiteral("sqlite3"),
                            {at(spsName),
                             marks ? QStringLiteral("UPDATE sps_marks SET mark=id, main_file='%1'; DROP "
                                                    "TABLE sps_writer; CREATE TABLE sps_writer "
                                                    "('main_file' TEXT); INSERT INTO sps_writer VALUES "
                                                    "('%1');")
                                         .arg(record)
                                   : QStringLiteral("DROP TABLE sps_marks; DROP TABLE sps_writer; CREATE "
                                                    "TABLE sps_owner (main_file TEXT, main_id TEXT); "
                                                    "INSERT INTO sps_owner VALUES ('%1', '12345');")
                                         .arg(record)}),
                    0);
                ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                                  {working, marks ? QStringLiteral("DROP TABLE sps_identity; UPDATE "
                                                                   "sps_line_marks SET mark=id;")
                                                  : QStringLiteral("DROP TABLE sps_identity; DROP TABLE "
                                                                   "sps_line_marks;")}),
                          0);
                working = at(QStringLiteral("seismic_2025.db"));
                ASSERT_TRUE(QFile::rename(at(QStringLiteral("seismic.db")), working));
                beside = at(QStringLiteral("seismic.db"));
                ASSERT_TRUE(QFile::copy(backup, beside));
                break;
            }
            case History::NameChangedInCase:
                // seismic.db renamed Seismic.db on a file system that ignores case, where "seismic.db" still
                // finds it. A test cannot mount one: a second name of the same file (a hard link) stands for
                // that lookup.
                working = at(QStringLiteral("Seismic.db"));
                ASSERT_TRUE(QFile::rename(at(QStringLiteral("seismic.db")), working));
                ASSERT_EQ(::link(QFile::encodeName(working).constData(),
                                 QFile::encodeName(at(QStringLiteral("seismic.db"))).constData()),
                          0);
                break;
            }
            // Files saved since take the places the old ones left.
            writeAll(at(QStringLiteral("PRB-01.X")), QByteArray("H00 relations\r\n"));
            writeAll(at(QStringLiteral("insertsps_report.txt")), QByteArray("report\r\n"));
            writeAll(at(QStringLiteral("PRB-02.S")), QByteArray());

            if (!beside.isEmpty()) {
                // The new one, which wrote no line, is refused the file (at its opening where the file marks
                // its lines, else at the write), naming the one that wrote them.
                const QByteArray before = readAll(at(spsName));
                openMain(beside, QString());
                exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'NEW-01')"));
                if (const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
                    !opened) {
                    EXPECT_EQ(opened.message(), refusal(at(spsName), working, beside));
                }
                m_app->m_sps2DDb->Close();
                EXPECT_NE(load(1, QStringLiteral("n%1").arg(n), 3, true).outcome,
                          CSpsImporter::Outcome::Loaded);
                EXPECT_TRUE(m_lastMessage.contains(canonical(working))) << m_lastMessage.toStdString();
                closeAll();
                EXPECT_EQ(readAll(at(spsName)), before);
            }

            openMain(working, QString());
            for (int k = 0; k < 2; ++k) {
                m_app->m_sps2DDb->Close();
                const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
                ASSERT_TRUE(opened) << opened.message().toStdString();
            }
            // A line loaded since the backup was taken is asked about as a backup put back: what each file
            // holds, never the working database named as another one; No changes nothing, Yes loads it.
            const auto askedThenLoaded = [&](int id, const QString& held, const QString& mainHeld) {
                const QByteArray before = readAll(at(spsName));
                const Loaded no = load(id, QStringLiteral("e%1").arg(n), 30, false);
                EXPECT_EQ(no.outcome, CSpsImporter::Outcome::Kept) << m_lastMessage.toStdString();
                ASSERT_EQ(no.asked.size(), 1);
                EXPECT_TRUE(
                    no.asked[0].startsWith(QStringLiteral("%1 holds line PRB-0%2 (id %3) as written on ")
                                               .arg(at(spsName))
                                               .arg(id + 6)
                                               .arg(id)))
                    << no.asked[0].toStdString();
                EXPECT_TRUE(
                    no.asked[0].contains(QStringLiteral("(%1 receivers); the main database").arg(held)))
                    << no.asked[0].toStdString();
                // Each file's count of the line's receivers, the main database's as it last wrote them.
                EXPECT_TRUE(
                    no.asked[0].contains(QStringLiteral("(%1 receivers): one of the two").arg(mainHeld)))
                    << no.asked[0].toStdString();
                EXPECT_FALSE(no.asked[0].contains(QLatin1String("another main database")))
                    << no.asked[0].toStdString();
                EXPECT_EQ(readAll(at(spsName)), before);
                EXPECT_EQ(count(id), held);
                const Loaded yes = load(id, QStringLiteral("f%1").arg(n), 30, true);
                EXPECT_EQ(yes.outcome, CSpsImporter::Outcome::Loaded) << m_lastMessage.toStdString();
                EXPECT_EQ(yes.asked.size(), 1);
                EXPECT_EQ(count(id), QStringLiteral("30"));
            };
            if (beforeFirst) {
                // Both lines were written after the backup, which holds no record of either.
                askedThenLoaded(2, QStringLiteral("5"), QStringLiteral("0"));
            } else {
                const Loaded untouched = load(2, QStringLiteral("d%1").arg(n), 6, false);
                EXPECT_EQ(untouched.outcome, CSpsImporter::Outcome::Loaded) << m_lastMessage.toStdString();
                EXPECT_EQ(untouched.asked, QStringList());
                EXPECT_EQ(count(2), QStringLiteral("6"));
            }
            if (mainBack || spsBack)
                askedThenLoaded(1, mainBack ? QStringLiteral("12") : QStringLiteral("40"),
                                beforeFirst ? QStringLiteral("0")
                                : mainBack  ? QStringLiteral("40")
                                            : QStringLiteral("12"));
            const Loaded again = load(1, QStringLiteral("g%1").arg(n), 31, false);
            EXPECT_EQ(again.outcome, CSpsImporter::Outcome::Loaded) << m_lastMessage.toStdString();
            EXPECT_EQ(again.asked, QStringList());
            EXPECT_EQ(count(1), QStringLiteral("31"));
            closeAll();
        }
}

// A folder as an earlier release left it - rows without marks, its record naming seismic.db - with a byte
// copy of the main database beside it, which imports first by mistake: the copy writes nothing, and the
// working database goes on loading every line unasked; the copy is refused the file from then on.
TEST_P(SpsOwnerPaths, AnEarlierReleasesFolderStaysWithItsDatabaseWhenACopyWritesFirst) {
    const QString library = QString::fromLatin1(GetParam());
    int n = 0;
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated);
        const QString folder = m_dir.file(QStringLiteral("earlier%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto at = [&folder](const char* name) {
            return QDir(folder).filePath(QString::fromLatin1(name));
        };
        const QString sps = at(separated ? "2DSPS_00001_01000.db" : "sps2D.db");
        const QString working = at("seismic.db");
        const QString copy = at("seismic_copy.db");
        m_app->m_separated = separated ? 1 : 0;
        support::createMainDatabase(working, QString(), library)->Close();
        ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                          {working, QStringLiteral("INSERT INTO alines (xid,line,numberofrecords) VALUES "
                                                   "(1,'PRB-07',1),(2,'PRB-08',1);")}),
                  0);
        support::createSpsDatabase(sps, library)->Close();
        ASSERT_EQ(
            runTool(QStringLiteral("sqlite3"),
                    {sps, QStringLiteral("INSERT INTO receivers (aproject_id,id) VALUES (0,1),(0,2); "
                                         "CREATE TABLE sps_owner (main_file TEXT, main_id TEXT); INSERT "
                                         "INTO sps_owner VALUES ('%1', '12345');")
                              .arg(canonical(working))}),
            0);
        ASSERT_TRUE(QFile::copy(working, copy));
        const QString rowsAndRecords = QStringLiteral(
            "SELECT (SELECT group_concat(id) FROM receivers), (SELECT group_concat(name) FROM sqlite_master "
            "WHERE name LIKE 'sps%')");
        const QString before = cli(sps, rowsAndRecords);

        openMain(copy, QString());
        for (const int id : {2, 1}) {
            EXPECT_NE(load(id, QStringLiteral("copy%1").arg(n), 7).outcome, CSpsImporter::Outcome::Loaded);
            EXPECT_EQ(m_lastMessage, refusal(sps, working, copy) + QStringLiteral("\nNothing was written."));
        }
        closeAll();
        EXPECT_EQ(cli(sps, rowsAndRecords), before);

        openMain(working, QString());
        for (const int id : {1, 2}) {
            const Loaded loaded = load(id, QStringLiteral("w%1").arg(n), 3 + id, false);
            EXPECT_EQ(loaded.outcome, CSpsImporter::Outcome::Loaded) << m_lastMessage.toStdString();
            EXPECT_EQ(loaded.asked, QStringList());
        }
        closeAll();
        EXPECT_EQ(cli(sps, QStringLiteral("SELECT count(*) FROM receivers GROUP BY id ORDER BY id")),
                  QStringLiteral("4\n5"));
        openMain(copy, QString());
        const platform::Status refused = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.message(), refusal(sps, working, copy));
        closeAll();
    }
}

// Two main databases of one folder whose lines share ids in one SPS file - last year's seismic_2025.db
// beside seismic.db, with lines of both marked by an earlier release (told by the figures each holds), then
// each loading a line of its own again - each reads only its own lines: a line's figures, its SPS export and
// a 3D project's receiver lines leave the other's rows out, and its line under the other's id has none. A
// file of one main database only keeps no list of other lines. Both modes.
TEST_P(SpsOwnerPaths, EachMainDatabaseOfAFolderReadsOnlyItsOwnLines) {
    const QString library = QString::fromLatin1(GetParam());
    loadFirst();
    ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    EXPECT_FALSE(m_app->m_sps2DDb->m_spsOtherLines);
    closeAll();
    int n = 0;
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated ? "separated" : "united");
        const QString folder = m_dir.file(QStringLiteral("two%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto at = [&folder](const char* name) {
            return QDir(folder).filePath(QString::fromLatin1(name));
        };
        m_app->m_separated = separated ? 1 : 0;
        const QString sps2D = at(separated ? "2DSPS_00001_01000.db" : "sps2D.db");
        const QString sps3D = at(separated ? "3DSPS_00001_00010.db" : "sps3D.db");
        const QString working = at("seismic.db");
        const QString last = at("seismic_2025.db");
        // Both hold lines 1-3, project 7 and swathes 1-2; the figures say whose rows are whose.
        const struct {
            QString path;
            const char* figures;
        } mains[] = {{working, "(1,'PRB-01',4),(2,'PRB-02',0),(3,'PRB-03',0); INSERT INTO swathes "
                               "(xid,aproject_id,swath,numberofreceivers) VALUES (1,7,'S1',4),(2,7,'S2',0)"},
                     {last, "(1,'OLD-01',0),(2,'OLD-02',5),(3,'OLD-03',7); INSERT INTO swathes "
                            "(xid,aproject_id,swath,numberofreceivers) VALUES (1,7,'T1',0),(2,7,'T2',3)"}};
        for (const auto& m : mains) {
            support::createMainDatabase(m.path, QString(), library)->Close();
            ASSERT_EQ(
                runTool(QStringLiteral("sqlite3"),
                        {m.path, QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7'); "
                                                "INSERT INTO alines (xid,line,numberofrecords) VALUES %1;")
                                     .arg(QLatin1String(m.figures))}),
                0);
        }
        // The files as the earlier release left them: its record naming seismic.db, and its marks, bare
        // numbers, on every line.
        const QString points =
            QStringLiteral("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < %1) "
                           "INSERT INTO receivers (aproject_id,id,line_name,point_number,point_index,"
                           "point_code,easting,northing) SELECT %2, %3, %4, 100 * x, 1, 'G1', 65000000 + x, "
                           "24500000 FROM k;");
        const QString record = QStringLiteral("CREATE TABLE sps_owner (main_file TEXT, main_id TEXT); INSERT "
                                              "INTO sps_owner VALUES ('%1', '12345');")
                                   .arg(canonical(working));
        for (const QString& file : {sps2D, sps3D})
            support::createSpsDatabase(file, library)->Close();
        const QString marks =
            QStringLiteral("CREATE TABLE sps_marks ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, 'mark' "
                           "TEXT, 'main_file' TEXT); INSERT INTO sps_marks SELECT DISTINCT id, aproject_id, "
                           "100 * aproject_id + id, '%1' FROM receivers;")
                .arg(canonical(working));
        ASSERT_EQ(
            runTool(QStringLiteral("sqlite3"),
                    {sps2D, points.arg(4).arg(0).arg(1).arg(1001) + points.arg(5).arg(0).arg(2).arg(1002) +
                                points.arg(7).arg(0).arg(3).arg(1003) + record + marks}),
            0);
        ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                          {sps3D, points.arg(2).arg(7).arg(1).arg(11) + points.arg(2).arg(7).arg(1).arg(12) +
                                      points.arg(3).arg(7).arg(2).arg(19) + record + marks}),
                  0);
        // Each loads a line of its own again and marks it: line 1 by seismic.db, line 2 by last year's.
        openMain(working, QString());
        ASSERT_EQ(load(1, QStringLiteral("w%1").arg(n), 6).outcome, CSpsImporter::Outcome::Loaded)
            << m_lastMessage.toStdString();
        closeAll();
        openMain(last, QString());
        ASSERT_EQ(load(2, QStringLiteral("l%1").arg(n), 8).outcome, CSpsImporter::Outcome::Loaded)
            << m_lastMessage.toStdString();
        closeAll();

        const struct {
            QString main;
            int receivers2D[3];  // of lines 1, 2, 3
            int receivers3D[2];  // of swathes 1, 2
            int receiverLines3D; // of project 7
        } cases[] = {{working, {6, 0, 0}, {4, 0}, 2}, {last, {0, 8, 7}, {0, 3}, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.main.toStdString());
            openMain(c.main, QString());
            const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            ASSERT_TRUE(opened) << opened.message().toStdString();
            CSqliteDB& db2D = *m_app->m_sps2DDb;
            EXPECT_TRUE(db2D.m_spsOtherLines);
            for (int id = 1; id <= 3; ++id) {
                const platform::Result<AcquisitionFigures> figures =
                    ComputeAcquisitionFigures(db2D, QStringLiteral("0"), QString::number(id), 100);
                ASSERT_TRUE(figures) << figures.message().toStdString();
                EXPECT_EQ(figures->numberOfReceivers, c.receivers2D[id - 1]) << "line " << id;
                // The SPS export of the line writes its records only; a line without any is not written.
                QBuffer out;
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                QString message;
                const int written =
                    WriteSpsPointFile(out, QStringLiteral("line.R"), 2, db2D, QStringLiteral("0"),
                                      QString::number(id), 'R', SpsWriteOptions{}, message);
                if (c.receivers2D[id - 1] == 0) {
                    EXPECT_EQ(written, 0);
                    EXPECT_EQ(message, QStringLiteral("No records in receivers table"));
                } else {
                    EXPECT_EQ(written, 1) << message.toStdString();
                    EXPECT_EQ(out.data().count("\r\nR"), c.receivers2D[id - 1]) << "line " << id;
                }
            }
            const platform::Status opened3D = m_app->TrySwitchSps3DDatabase(QStringLiteral("7"));
            ASSERT_TRUE(opened3D) << opened3D.message().toStdString();
            CSqliteDB& db3D = *m_app->m_sps3DDb;
            for (int id = 1; id <= 2; ++id) {
                const platform::Result<AcquisitionFigures> figures =
                    ComputeAcquisitionFigures(db3D, QStringLiteral("7"), QString::number(id), 100);
                ASSERT_TRUE(figures) << figures.message().toStdString();
                EXPECT_EQ(figures->numberOfReceivers, c.receivers3D[id - 1]) << "swath " << id;
            }
            const platform::Result<ReceiverEnds> ends = ReadReceiverLineEnds(db3D, 7);
            ASSERT_TRUE(ends) << ends.message().toStdString();
            EXPECT_EQ(int(ends->lines.size()), c.receiverLines3D);
            closeAll();
        }
        // Nothing of either was removed from the files.
        EXPECT_EQ(cli(sps2D, QStringLiteral("SELECT count(*) FROM receivers GROUP BY id ORDER BY id")),
                  QStringLiteral("6\n8\n7"));
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsOwnerPaths, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });
