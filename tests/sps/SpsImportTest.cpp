// Loading the SPS files of a 2D line or a 3D swath into its SPS database, and its statistics, on real
// files of both SQLite libraries, with the sqlite3 tool as the witness.
#include "SpsTestSupport.h"

#include "app/SelectDatabase.h"
#include "app/zelmorApp.h"
#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Profile.h"
#include "sps/AcquisitionStatistics.h"
#include "sps/SpsCheck.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLoaders.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace sps;
using namespace spstest;

namespace {

QString cli(const QString& path, const QString& sql) {
    QByteArray out;
    runTool(QStringLiteral("sqlite3"), {path, sql}, &out);
    return QString::fromUtf8(out).trimmed();
}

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
        return QStringLiteral("%1 belongs to the main database %2, not to %3. Each main database needs a "
                              "folder of its own.")
            .arg(sps, canonical(owner), canonical(other));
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
    m_ui.expectMessage(
        QStringLiteral("%1 belongs to the main database %2.\nEach main database needs a folder of "
                       "its own: %3 is not created.")
            .arg(block2D(), canonical(mainFile()), third));
    EXPECT_EQ(selectNew(third, true), 1);
    EXPECT_FALSE(QFileInfo::exists(third));
}

// One main database seen through another path than the one its SPS files were recorded through: another
// machine's mount of the share (a recorded path this machine does not have), or a bind mount of the folder.
// It reads its files without a box and without a new record; a new main database in the folder and the
// file-manager copy beside the original are refused through that path as through the first one.
class SpsOwnerPaths : public SpsImport {
protected:
    // Line 1 of main.db loaded with 40 receivers; its block file records main.db.
    void loadFirst() {
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
        ASSERT_EQ(loadLine1(QStringLiteral("first"), 40), CSpsImporter::Outcome::Loaded)
            << m_lastMessage.toStdString();
    }
    QString owner(const QString& block) const {
        return cli(block, QStringLiteral("SELECT main_file, main_id FROM sps_owner"));
    }
    // The checks through folder, where main.db is the same file as the one loaded.
    void expectOneDatabaseThrough(const QString& folder) {
        const QString block = QDir(folder).filePath(QStringLiteral("2DSPS_00001_01000.db"));
        const QString recorded = owner(block);
        useMain(QDir(folder).filePath(QStringLiteral("main.db")));
        for (int k = 0; k < 3; ++k) {
            m_app->m_sps2DDb->Close();
            const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
            ASSERT_TRUE(opened) << opened.message().toStdString();
        }
        m_app->m_sps2DDb->Close();
        EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
                  QStringLiteral("40"));
        EXPECT_EQ(owner(block), recorded);

        // No second main database is made in the folder through this path.
        const QString second = QDir(folder).filePath(QStringLiteral("second.db"));
        m_ui.expectMessage(
            QStringLiteral("%1 belongs to the main database %2.\nEach main database needs a folder "
                           "of its own: %3 is not created.")
                .arg(block, canonical(mainFile()), second));
        EXPECT_EQ(selectNew(second, true), 1);
        EXPECT_FALSE(QFileInfo::exists(second));

        // The copy beside the original, opened through this path, is refused the block file.
        const QString copy = QDir(folder).filePath(QStringLiteral("copy.db"));
        ASSERT_TRUE(QFile::copy(mainFile(), copy));
        const QByteArray bytes = readAll(block);
        useMain(copy);
        EXPECT_EQ(loadLine1(QStringLiteral("other"), 7), CSpsImporter::Outcome::NotOpened);
        EXPECT_EQ(m_lastMessage, refusal(block, mainFile(), copy));
        EXPECT_EQ(readAll(block), bytes);
        EXPECT_EQ(owner(block), recorded);
        ASSERT_TRUE(QFile::remove(copy));
    }
};

TEST_P(SpsOwnerPaths, ARecordWrittenThroughAnotherMachinesMountIsTheSameDatabase) {
    loadFirst();
    // The record as another machine writes it: the share under a mount folder this machine does not have.
    const QString elsewhere = QStringLiteral("/no-such-mount/alice/share/main.db");
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                      {block2D(), QStringLiteral("UPDATE sps_owner SET main_file='%1';").arg(elsewhere)}),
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

// A folder copied whole: its main database takes the copied files over once, saying so; the original
// keeps its own.
TEST_P(SpsOwnerPaths, AFolderCopiedWholeTakesItsFilesOverOnce) {
    loadFirst();
    const QString copied = m_dir.file(QStringLiteral("copied"));
    ASSERT_TRUE(QDir().mkpath(copied));
    for (const char* name : {"main.db", "2DSPS_00001_01000.db"})
        ASSERT_TRUE(QFile::copy(m_dir.file(QString::fromLatin1(name)),
                                QDir(copied).filePath(QString::fromLatin1(name))));
    const QString copiedMain = QDir(copied).filePath(QStringLiteral("main.db"));
    const QString copiedBlock = QDir(copied).filePath(QStringLiteral("2DSPS_00001_01000.db"));
    useMain(copiedMain);
    m_ui.expectMessage(QStringLiteral("%1 was made beside %2 in another folder; it now belongs to %3.")
                           .arg(copiedBlock, canonical(mainFile()), canonical(copiedMain)));
    for (int k = 0; k < 2; ++k) {
        m_app->m_sps2DDb->Close();
        EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    }
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(copiedBlock, QStringLiteral("SELECT main_file FROM sps_owner")), canonical(copiedMain));
    useMain(mainFile());
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT main_file FROM sps_owner")), canonical(mainFile()));
}

// A main database renamed in its folder (seismic.db kept as seismic_2025.db) keeps its SPS files from a
// new main database under the old name: "Select database" and the start's selection, answered with the
// old name it shows, make none (the files are said to belong to the renamed one), and one another program
// made there is refused them, naming the renamed one. The renamed one takes its files back, said once,
// with every row. Both modes.
TEST_P(SpsOwnerPaths, AMainDatabaseRenamedInItsFolderKeepsItsFilesFromANewOneUnderTheOldName) {
    enum class Made { BySelectDatabase, ByTheStartsSelection, ByAnotherProgram };
    const QString library = QString::fromLatin1(GetParam());
    const QString editor = file(QStringLiteral("editor"), "");
    int n = 0;
    for (const bool separated : {true, false})
        for (const Made made : {Made::BySelectDatabase, Made::ByTheStartsSelection, Made::ByAnotherProgram}) {
            SCOPED_TRACE(QStringLiteral("separated %1, way %2").arg(separated).arg(int(made)).toStdString());
            const QString folder = m_dir.file(QStringLiteral("project%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString original = QDir(folder).filePath(QStringLiteral("seismic.db"));
            const QString renamed = QDir(folder).filePath(QStringLiteral("seismic_2025.db"));
            support::createMainDatabase(original, QString(), library)->Close();
            m_app->m_separated = separated ? 1 : 0;
            useMain(original);
            exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
            ASSERT_EQ(loadLine1(QStringLiteral("first"), 40), CSpsImporter::Outcome::Loaded)
                << m_lastMessage.toStdString();
            QStringList spsFiles;
            if (separated) {
                spsFiles = {QDir(folder).filePath(QStringLiteral("2DSPS_00001_01000.db"))};
            } else {
                spsFiles = {QDir(folder).filePath(QStringLiteral("sps2D.db")),
                            QDir(folder).filePath(QStringLiteral("sps3D.db"))};
                ASSERT_EQ(m_app->OpenSps3DDatabase(spsFiles[1], db::SpsOpening::Create), 1);
            }
            m_app->m_sps2DDb->Close();
            m_app->m_sps3DDb->Close();
            m_app->m_mainDb->Close();
            ASSERT_TRUE(QFile::rename(original, renamed));
            std::vector<QByteArray> bytes;
            for (const QString& sps : spsFiles)
                bytes.push_back(readAll(sps));
            const QString noRoom =
                QStringLiteral("%1 belongs to the main database %2.\nEach main database needs a "
                               "folder of its own: %3 is not created.")
                    .arg(spsFiles[0], canonical(renamed), original);

            if (made == Made::BySelectDatabase) {
                m_app->m_seismicDatabase = original;
                m_ui.expectMessage(noRoom);
                EXPECT_EQ(selectNew(original, true), 1);
            } else if (made == Made::ByTheStartsSelection) {
                for (const auto& [name, value] :
                     {std::pair{"workingDirectory", m_dir.path()}, std::pair{"seismicDatabase", original},
                      std::pair{"texteditor", editor}})
                    platform::Profile::writeSettingString(QString::fromLatin1(name), value);
                platform::Profile::writeSettingInt(QStringLiteral("separated"), separated ? 1 : 0);
                makeApp(library);
                // The start cannot open the old name and offers the selection showing it: OK as shown is
                // refused and the selection comes back, where the renamed database is chosen.
                m_ui.expectMessage(QStringLiteral("%1 (key:").arg(original));
                m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
                    EXPECT_EQ(d.m_databasePath, original);
                    d.accept();
                    return d.result();
                });
                m_ui.expectMessage(noRoom);
                m_ui.queueSaveFileName(renamed);
                m_ui.onModal<CSelectDatabase>([](CSelectDatabase& d) {
                    d.OnBrowseDatabase();
                    d.accept();
                    return d.result();
                });
                m_ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(renamed));
                setenv("ZELMOR_SQLITE_LIBRARY", GetParam(), 1);
                const bool started = m_app->InitInstance();
                unsetenv("ZELMOR_SQLITE_LIBRARY");
                EXPECT_FALSE(started);
                ASSERT_FALSE(m_ui.exitCodes().empty());
                EXPECT_EQ(m_ui.exitCodes().back(), 0);
                EXPECT_EQ(platform::Profile::settingString(QStringLiteral("seismicDatabase")), renamed);
                // The program as it starts again, on the renamed database.
                makeApp(library);
                m_app->m_separated = separated ? 1 : 0;
            } else {
                // Made beside it by another program or an earlier release: it reads nothing of the files.
                support::createMainDatabase(original, QString(), library)->Close();
                useMain(original);
                exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'OTHER-1')"));
                EXPECT_EQ(loadLine1(QStringLiteral("other"), 7), CSpsImporter::Outcome::NotOpened);
                EXPECT_EQ(m_lastMessage, refusal(spsFiles[0], renamed, original));
                if (!separated) {
                    const platform::Status swath = m_app->TrySwitchSps3DDatabase(QStringLiteral("7"));
                    ASSERT_FALSE(swath);
                    EXPECT_EQ(swath.message(), refusal(spsFiles[1], renamed, original));
                }
            }
            if (made != Made::ByAnotherProgram) {
                EXPECT_FALSE(QFileInfo::exists(original));
            }
            for (qsizetype k = 0; k < spsFiles.size(); ++k)
                EXPECT_EQ(readAll(spsFiles[k]), bytes[std::size_t(k)]) << spsFiles[k].toStdString();

            // The renamed database takes its files back, said once, with every row.
            useMain(renamed);
            for (const QString& sps : spsFiles)
                m_ui.expectMessage(
                    made == Made::ByAnotherProgram
                        ? QStringLiteral("%1 was made beside %2 under its earlier name %3, now another main "
                                         "database's name; it belongs to %2 again.")
                              .arg(sps, canonical(renamed), canonical(original))
                        : QStringLiteral(
                              "%1 was made beside %2, which is no longer there; it now belongs to %3.")
                              .arg(sps, QDir(canonical(folder)).filePath(QStringLiteral("seismic.db")),
                                   canonical(renamed)));
            for (int k = 0; k < 2; ++k) {
                m_app->m_sps2DDb->Close();
                m_app->m_sps3DDb->Close();
                const platform::Status line = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
                ASSERT_TRUE(line) << line.message().toStdString();
                if (!separated) {
                    const platform::Status swath = m_app->TrySwitchSps3DDatabase(QStringLiteral("7"));
                    ASSERT_TRUE(swath) << swath.message().toStdString();
                }
            }
            m_app->m_sps2DDb->Close();
            m_app->m_sps3DDb->Close();
            EXPECT_EQ(cli(spsFiles[0], QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")),
                      QStringLiteral("40"));
            for (const QString& sps : spsFiles)
                EXPECT_EQ(cli(sps, QStringLiteral("SELECT main_file FROM sps_owner")), canonical(renamed));
            if (made == Made::ByAnotherProgram) {
                // The other one stays refused.
                useMain(original);
                EXPECT_EQ(loadLine1(QStringLiteral("other"), 7), CSpsImporter::Outcome::NotOpened);
                EXPECT_EQ(m_lastMessage, refusal(spsFiles[0], renamed, original));
            }
            m_app->m_mainDb->Close();
        }
}

// A keyed main database hides its identity from the others: renamed in its folder, it is taken for the
// owner it may be. No new main database is made under the old name, one made there by another program is
// refused the files, and the renamed one, opened with its key, takes them back.
TEST_P(SpsOwnerPaths, AKeyedMainDatabaseRenamedInItsFolderIsTakenForTheOwnerItMayBe) {
    if (!QString::fromLatin1(GetParam()).contains(QLatin1String("cipher")))
        GTEST_SKIP() << "only SQLCipher keys a file";
    const QString library = QString::fromLatin1(GetParam());
    const QString key = QStringLiteral("k3y-of-2025");
    const QString folder = m_dir.file(QStringLiteral("keyed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString original = QDir(folder).filePath(QStringLiteral("seismic.db"));
    const QString renamed = QDir(folder).filePath(QStringLiteral("seismic_2025.db"));
    const auto openKeyed = [&](const QString& path) {
        m_app->m_sps2DDb->Close();
        m_app->m_seismicDatabase = path;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(path, key), 1);
    };
    support::createMainDatabase(original, key, library)->Close();
    openKeyed(original);
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'PRB-07')"));
    ASSERT_EQ(loadLine1(QStringLiteral("first"), 40), CSpsImporter::Outcome::Loaded)
        << m_lastMessage.toStdString();
    const QString block = QDir(folder).filePath(QStringLiteral("2DSPS_00001_01000.db"));
    m_app->m_sps2DDb->Close();
    m_app->m_mainDb->Close();
    ASSERT_TRUE(QFile::rename(original, renamed));
    const QByteArray bytes = readAll(block);

    m_ui.expectMessage(
        QStringLiteral("%1 may belong to the main database %2, which cannot be read without its key "
                       "to tell.\nEach main database needs a folder of its own: %3 is not created.")
            .arg(block, canonical(renamed), original));
    EXPECT_EQ(selectNew(original, true), 1);
    EXPECT_FALSE(QFileInfo::exists(original));

    support::createMainDatabase(original, QString(), library)->Close();
    useMain(original);
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'OTHER-1')"));
    EXPECT_EQ(loadLine1(QStringLiteral("other"), 7), CSpsImporter::Outcome::NotOpened);
    EXPECT_EQ(m_lastMessage,
              QStringLiteral("%1 may belong to the main database %2, not to %3: %2 cannot be read "
                             "without its key to tell. Each main database needs a folder of its own.")
                  .arg(block, canonical(renamed), canonical(original)));
    EXPECT_EQ(readAll(block), bytes);

    openKeyed(renamed);
    m_ui.expectMessage(QStringLiteral("%1 was made beside %2 under its earlier name %3, now another main "
                                      "database's name; it belongs to %2 again.")
                           .arg(block, canonical(renamed), canonical(original)));
    for (int k = 0; k < 2; ++k) {
        m_app->m_sps2DDb->Close();
        const platform::Status line = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
        ASSERT_TRUE(line) << line.message().toStdString();
    }
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(block, QStringLiteral("SELECT count(*) FROM receivers WHERE id=1")), QStringLiteral("40"));
}

// A folder from a release that recorded no owners, with a file-manager copy of its main database beside
// it: once the working database has opened one of the SPS files, the folder's other unrecorded files are
// its too. The copy is refused them, naming the working database, even where it only reads; the working
// database then opens them without a word. Both modes.
TEST_P(SpsOwnerPaths, AFolderFromBeforeOwnerRecordsKeepsItsUnrecordedFilesForTheWorkingDatabase) {
    const QString library = QString::fromLatin1(GetParam());
    const QString copy = m_dir.file(QStringLiteral("main_copy.db"));
    ASSERT_TRUE(QFile::copy(mainFile(), copy));
    for (const bool separated : {true, false}) {
        SCOPED_TRACE(separated);
        m_app->m_separated = separated ? 1 : 0;
        // First the working database's file, then the one the copy comes to first.
        const QString first = separated ? block2D() : m_dir.file(QStringLiteral("sps2D.db"));
        const QString next =
            separated ? block2D("2DSPS_01001_02000.db") : m_dir.file(QStringLiteral("sps3D.db"));
        for (const QString& path : {first, next}) {
            support::createSpsDatabase(path, library)->Close();
            ASSERT_EQ(
                runTool(QStringLiteral("sqlite3"),
                        {path, QStringLiteral("INSERT INTO receivers (aproject_id,id) VALUES (0,1001);")}),
                0);
        }
        const auto openNext = [&] {
            return separated ? m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"))
                             : m_app->TrySwitchSps3DDatabase(QStringLiteral("1001"));
        };
        useMain(mainFile());
        const platform::Status opened = m_app->TrySwitchSps2DDatabase(QStringLiteral("1"));
        ASSERT_TRUE(opened) << opened.message().toStdString();
        m_app->m_sps2DDb->Close();

        useMain(copy);
        const QByteArray bytes = readAll(next);
        const platform::Result<QString> reading = db::spsOwner::Check(
            library, next, db::spsOwner::OwnerOf(*m_app->m_mainDb), db::spsOwner::Claim::No);
        ASSERT_FALSE(reading);
        EXPECT_EQ(reading.message(), refusal(next, mainFile(), copy));
        const platform::Status refused = openNext();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.message(), refusal(next, mainFile(), copy));
        EXPECT_EQ(readAll(next), bytes);

        useMain(mainFile());
        const platform::Status own = openNext();
        ASSERT_TRUE(own) << own.message().toStdString();
        m_app->m_sps2DDb->Close();
        m_app->m_sps3DDb->Close();
        EXPECT_EQ(cli(next, QStringLiteral("SELECT main_file FROM sps_owner")), canonical(mainFile()));
        EXPECT_EQ(cli(next, QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("1"));
        useMain(copy);
        EXPECT_FALSE(openNext());
        m_app->m_mainDb->Close();
        for (const QString& path : {first, next})
            ASSERT_TRUE(QFile::remove(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsOwnerPaths, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

// SPS files made before owners were recorded belong to the first main database that opens them; a main
// database moved with its folder keeps its files, and one renamed in its folder takes them over, saying so.
TEST_P(SpsImport, UnrecordedFilesGoToTheFirstOpenerAndAMovedFolderKeepsItsFiles) {
    // The four tables of the layout, made without the program, and a row of line 1.
    support::createSpsDatabase(block2D(), QString::fromLatin1(GetParam()))->Close();
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                      {block2D(), QStringLiteral("INSERT INTO receivers (aproject_id,id) VALUES (0,1);")}),
              0);
    const QString second =
        makeMainFile(QStringLiteral("second.db"), QString(), QString::fromLatin1(GetParam()));
    // "Select database" refuses a new main database beside unrecorded files while one is there.
    const QString third = m_dir.file(QStringLiteral("third.db"));
    m_ui.expectMessage(QStringLiteral("The SPS files in %1 belong to the main database").arg(m_dir.path()));
    EXPECT_EQ(selectNew(third, true), 1);
    EXPECT_FALSE(QFileInfo::exists(third));

    const db::spsOwner::Owner first = db::spsOwner::OwnerOf(*m_app->m_mainDb);
    const QString library = m_app->m_mainDb->LibraryPath();
    EXPECT_EQ(db::spsOwner::Check(library, block2D(), first).value(), QString());
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT main_file FROM sps_owner")), canonical(mainFile()));
    EXPECT_EQ(cli(block2D(), QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("1"));
    useMain(second);
    const platform::Result<QString> refused =
        db::spsOwner::Check(library, block2D(), db::spsOwner::OwnerOf(*m_app->m_mainDb));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), refusal(block2D(), mainFile(), second));
    m_app->m_mainDb->Close();

    // The folder renamed: its main database finds its files as its own, as through another mount of the
    // folder, without a box and without a record another path would have to write back.
    const QString moved = m_dir.file(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(moved));
    for (const char* name : {"main.db", "2DSPS_00001_01000.db"})
        ASSERT_TRUE(QFile::rename(m_dir.file(QString::fromLatin1(name)),
                                  QDir(moved).filePath(QString::fromLatin1(name))));
    const QString movedMain = QDir(moved).filePath(QStringLiteral("main.db"));
    const QString movedBlock = QDir(moved).filePath(QStringLiteral("2DSPS_00001_01000.db"));
    useMain(movedMain);
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    m_app->m_sps2DDb->Close();
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    m_app->m_sps2DDb->Close();
    EXPECT_EQ(cli(movedBlock, QStringLiteral("SELECT count(*) FROM receivers")), QStringLiteral("1"));
    EXPECT_EQ(cli(movedBlock, QStringLiteral("SELECT main_file FROM sps_owner")),
              canonical(m_dir.path()) + QStringLiteral("/main.db"));

    // Renamed in its folder, the main database takes its files over and says so once.
    const QString renamed = QDir(moved).filePath(QStringLiteral("renamed.db"));
    m_app->m_mainDb->Close();
    ASSERT_TRUE(QFile::rename(movedMain, renamed));
    // The record names the main database of this folder that is no longer there.
    ASSERT_EQ(runTool(QStringLiteral("sqlite3"),
                      {movedBlock, QStringLiteral("UPDATE sps_owner SET main_file='%1';")
                                       .arg(canonical(moved) + QStringLiteral("/main.db"))}),
              0);
    useMain(renamed);
    m_ui.expectMessage(
        QStringLiteral("%1 was made beside %2, which is no longer there; it now belongs to %3.")
            .arg(movedBlock, canonical(moved) + QStringLiteral("/main.db"), canonical(renamed)));
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    m_app->m_sps2DDb->Close();
    EXPECT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("1")));
    EXPECT_EQ(cli(movedBlock, QStringLiteral("SELECT main_file FROM sps_owner")), canonical(renamed));
}
