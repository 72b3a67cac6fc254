// Writing the R, S and X files of 2D lines and 3D swaths from their SPS databases: golden files of both
// layouts, the columns other programs read, the round trip through the format check and the import, and
// the export run with its dialogs and file list, on real files of both SQLite libraries.
#include "SpsTestSupport.h"
#include "platform/TextCodec.h"
#include "support/AppFixture.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/LinesListing.h"
#include "lines/TableLines.h"
#include "sps/Registration.h"
#include "sps/SPSParam1.h"
#include "sps/SPSParam2.h"
#include "sps/ShowFiles.h"
#include "sps/SpsCheck.h"
#include "sps/SpsExportRun.h"
#include "sps/SpsImporter.h"
#include "sps/SpsOut.h"
#include "sps/SpsWriter.h"
#include "support/DbFixture.h"
#include "support/FileSizeLimit.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>

#include "controls/ColorStatic.h"
#include "controls/ListBoxEx.h"
#include "controls/ListCtrlEx.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

using namespace sps;
using namespace spstest;

namespace {

// 2024.03.07. 14:05 in Budapest.
constexpr std::int64_t kTime = 1709816700;

// Stored headers that test the kept, changed and dropped lines.
std::string headers() {
    // The texts pair with the table in TimeStampAndDroppedHeaders: a line with a bar, a "Line
    // Name" caption and a run of digits after H26 are ones IsDroppedSpsHeader answers true for.
    std::string h;
    h += "H00 SPS format version 1.0 H00\r\n";
    h += "H18 Datum H18\r\n";
    h += "H26 | a piped line\r\n";
    h += "H26 Line Name    Point   Index  Depth     Water Depth  Northing  Elevation      \r\n";
    h += "H2645678901234567890123456789012345678901234567890123456789012345678901234567890\r\n";
    // Unlike the caption and the digit ruler above it, an underscore ruler is not matched by
    // IsDroppedSpsHeader. Keeping the three together shows that the writer judges line by line and
    // not by block.
    h += "H26              ________ __    ____    __    _________          ______   ______\r\n";
    // This is a line that an export itself leaves behind, so the golden files show what happens
    // when a line that was once exported is imported and exported again.
    h += "H26 Created from database by an earlier run\r\n";
    // UTF-8 header text is stored as it stands.
    h += "H26 Client: őrség Kft.\r\n";
    return h;
}

// An old-layout 2D line: receivers out of order, blank depth and water depth, zero statics.
// Without edge cases every value survives a round trip (a blank depth comes back as 0.0, a zero static
// as a blank).
void line2D(std::string& r, std::string& s, std::string& x, bool edgeCases = true) {
    // Only the receiver text carries the full header set. The source and relation texts start with
    // a single line that says it is not stored, so its appearance in an exported file would show
    // that headers were taken from the wrong file.
    r = headers();
    std::string a = pointOld('R', "L5", "102");
    if (edgeCases) put(a, 33, 4, "");
    // The water depth is blank with or without the edge cases, because a blank here has to come
    // back as a blank from the round trip.
    put(a, 43, 4, "");
    r += a + "\r\n";
    // Receiver 101 comes after 102 in the file. The writer has to sort the receivers, so a file
    // written in stored order would differ from the golden one.
    std::string b = pointOld('R', "L5", "101", "KL");
    if (edgeCases) {
        // Columns 29 to 32 hold the static correction and 41 to 42 the uphole time in the old
        // layout. A written zero is not the same as an empty field, so both are left out when rows
        // are compared after a round trip.
        put(b, 29, 4, "0");
        put(b, 41, 2, "0");
    }
    r += b + "\r\n";
    r += pointOld('R', "L5", "103") + "\r\n";
    s = "H00 not stored\r\n" + pointOld('S', "L5", "102", "G") + "\r\n" + pointOld('S', "L5", "101") + "\r\n";
    // The second relation runs downwards, 3 to 1 against receivers 103 to 101, so that descending
    // ranges are stored and written without being swapped.
    x = "H00 not stored\r\n" + relOld("1", "3", "1", "101", "103") + "\r\n" +
        relOld("3", "1", "1", "103", "101") + "\r\n";
}

// A revision 2.1 swath on line 512.
void swath3D(std::string& r, std::string& s, std::string& x) {
    // The swath has two receivers, one source and one relation. Tests that read the last two lines
    // of the R file, or the last line of the S and X files, depend on these counts.
    r = headers();
    r += point21('R', "512", "2001", "G1") + "\r\n";
    std::string b = point21('R', "512", "2002", "G1");
    // Columns 41 to 46 are the water depth in the 2.1 layout, wider than the four columns of the
    // old one. The blank covers the empty case in both output layouts.
    put(b, 41, 6, "");
    r += b + "\r\n";
    s = point21('S', "512", "2001", "E") + "\r\n";
    x = rel21("1", "2", "1", "2001", "2002") + "\r\n";
}

// Each test runs once per SQLite library named by the parameter. A test first imports its lines or
// swath through the real import engine, then scripts the dialogs, runs the export and checks the
// recorded file list and the files on disk. Tests that change m_out between runs redirect both the
// scripted dialog and out().
class SpsExport : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    // The base class must not build the application by itself, because SetUp has to set the time
    // zone first and then pass the library of the current parameter to makeApp.
    SpsExport() : AppFixtureOn({.appAtSetUp = false}) {}

    void SetUp() override {
        // The zone is set before the application exists, so whatever reads the local time later
        // sees Budapest. kTime is 13:05 UTC, which becomes 14:05 in the written headers.
        m_zone.emplace("TZ", "Europe/Budapest");
        AppFixtureOn::SetUp();
        makeApp(QString::fromLatin1(GetParam()));
        m_app->m_separated = 1;
        openMainFile(QStringLiteral("main.db"), QString::fromLatin1(GetParam()));
        // The row ids deliberately differ from the positions in the zone list: L2E has id 3 but
        // zone index 2, and L3 has id 5 but zone index 3. A mix-up of the two shows in the dialog
        // and conversion tests.
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES "
                            "(1,1,'EOV'),(2,1,'L2'),(3,1,'L2E'),(4,1,'L1'),(5,1,'L3')"));
        exec(QStringLiteral("INSERT INTO alines (xid,line,projection_id) VALUES "
                            "(1000,'L5',1),(1001,'L6',1),(1002,'L7',1),(1003,'LL2',2),(1004,'LE',3),"
                            "(1005,'LL1',4)"));
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project,projection_id) VALUES (7,'PROJ',1)"));
        // This comes after the inserts, since a cache filled earlier from these tables would lack
        // the projections and lines of the tests.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        // Output goes to a folder of its own, apart from the imported files in "in". Tests can
        // therefore count the files of the output folder and expect none when nothing was written.
        m_out = m_dir.file(QStringLiteral("out"));
        QDir().mkpath(m_out);
        QDir().mkpath(m_dir.file(QStringLiteral("in")));
    }
    // The order mirrors SetUp: the base class is torn down while Budapest is still in force, and
    // the process's own zone is restored last.
    void TearDown() override {
        AppFixtureOn::TearDown();
        m_zone.reset();
    }

    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }

    QString in(const QString& name) const { return m_dir.file(QStringLiteral("in/") + name); }

    // Loads three files through the import engine.
    void import(const QString& r, const QString& s, const QString& x, const QString& aprojectId,
                const QString& lineId, int layout) {
        // An aprojectId of "0" marks a 2D line, identified by lineId. Any other value is a 3D
        // project, for which callers pass an empty lineId. The ASSERT at the end leaves this
        // helper alone and not the calling test, which goes on with the failure recorded.
        CSpsImporter imp(*m_app);
        imp.m_dimension = aprojectId == QStringLiteral("0") ? QStringLiteral("2D") : QStringLiteral("3D");
        imp.m_aprojectId = aprojectId;
        imp.m_lineId = lineId;
        // The layout counts from 1, while the version box of the dialogs counts from 0. Tests that
        // loop over box indexes therefore pass version + 1 here and to the format check.
        imp.m_spsVersion = layout;
        imp.m_receiverFile = r;
        imp.m_sourceFile = s;
        imp.m_relationFile = x;
        support::RecordingProgress progress;
        ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
    }
    // The name gives the input files their names, but the records inside carry L5 whatever is
    // passed. Output names such as L6.R therefore come from the export item and not from the
    // records.
    void importLine(const QString& lineId, const QString& name = QStringLiteral("L5"),
                    bool edgeCases = true) {
        std::string r, s, x;
        line2D(r, s, x, edgeCases);
        writeAll(in(name + QStringLiteral(".R")), QByteArray::fromStdString(r));
        writeAll(in(name + QStringLiteral(".S")), QByteArray::fromStdString(s));
        writeAll(in(name + QStringLiteral(".X")), QByteArray::fromStdString(x));
        import(in(name + QStringLiteral(".R")), in(name + QStringLiteral(".S")),
               in(name + QStringLiteral(".X")), QStringLiteral("0"), lineId, SPS_VERSION_OLD);
    }
    // The files have the extensions R12, S12 and X12, and the import goes to project 7 without a
    // line id. The swath row named 12 that swathId() looks up exists after this call.
    void importSwath() {
        std::string r, s, x;
        swath3D(r, s, x);
        writeAll(in(QStringLiteral("PROJ.R12")), QByteArray::fromStdString(r));
        writeAll(in(QStringLiteral("PROJ.S12")), QByteArray::fromStdString(s));
        writeAll(in(QStringLiteral("PROJ.X12")), QByteArray::fromStdString(x));
        import(in(QStringLiteral("PROJ.R12")), in(QStringLiteral("PROJ.S12")), in(QStringLiteral("PROJ.X12")),
               QStringLiteral("7"), QString(), SPS_VERSION_REV21);
    }
    // SetUp inserts no swath, so importSwath() has to run before this. The id is looked up instead
    // of written as a constant because the database assigns it.
    QString swathId() {
        CSqliteDBRecordSet set;
        set.Query(QStringLiteral("SELECT rowid FROM swathes WHERE aproject_id=7 AND swath='12'"),
                  *m_app->m_mainDb);
        return set.GetItem(0);
    }
    // Leaves the project and swath fields at their defaults, which is what makes the item a 2D
    // line. swath() fills those fields instead and leaves the line fields alone.
    static SpsExportItem line(const QString& name, const QString& id) {
        SpsExportItem item;
        item.lineName = name;
        item.lineId = id;
        return item;
    }
    // Calls swathId() and so needs the imported swath, even though the item is built before the
    // export starts.
    SpsExportItem swath() {
        SpsExportItem item;
        item.projectName = QStringLiteral("PROJ");
        item.aprojectId = QStringLiteral("7");
        item.swathName = QStringLiteral("12");
        item.swathId = swathId();
        return item;
    }
    // The first dialog answers folder and version; the file list is recorded.
    void answerParam1(const QString& folder, int version) {
        // Registers the answer ahead of the run, since the dialog opens inside the export. The
        // version box is checked to start at 1.0 each time, including runs that follow an export
        // in 2.1: the remembered version is not offered as the default.
        m_ui.onModal<CSPSParam1>([folder, version](CSPSParam1& d) {
            EXPECT_EQ(d.versionCombo()->currentText(), QStringLiteral("1.0"));
            d.folderText()->setText(folder);
            d.versionCombo()->setCurrentIndex(version);
            // Returning IDOK alone would leave the typed values in the controls. OnOK is what
            // carries the folder and version over to the export, as a click on the button would.
            d.OnOK();
            return int(platform::IDOK);
        });
    }
    // Overwrites m_listed when the list window opens. If the window does not open, the previous
    // content stays, so a test that must tell an empty list from no list first puts a marker into
    // m_listed.
    void recordList() {
        m_ui.onModal<CShowFiles>([this](CShowFiles& d) {
            m_listed.clear();
            for (int i = 0; i < d.list()->count(); ++i)
                m_listed << d.list()->item(i)->text();
            m_listFolder = d.folderText()->text();
            return int(platform::IDOK);
        });
    }
    // The version is an index of the dialog's box, 0 for 1.0 and 1 for 2.1. An offer of 0 means
    // that no coordinate conversion is offered. The fixed kTime keeps the time stamp in the
    // headers, and so the golden files, the same at every run.
    SpsExportOutcome run(const std::vector<SpsExportItem>& items, int version, int offer = 0) {
        answerParam1(m_out, version);
        recordList();
        return RunSpsExport(*m_app, nullptr, items, offer, QStringLiteral("Creating SPS files..."), kTime);
    }
    // Follows the current m_out, so paths taken before and after a change of m_out point to
    // different folders.
    QString out(const QString& name) const { return QDir(m_out).filePath(name); }
    // Splits at CR LF and leaves out the H lines and the empty piece after the last line end.
    // Latin-1 gives one character per byte, so positions in a returned record are byte columns
    // counted from 0.
    QStringList dataRecords(const QString& path) {
        QStringList records;
        for (const QString& l : QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n")))
            if (!l.isEmpty() && l[0] != QLatin1Char('H')) records << l;
        return records;
    }
    void expectGolden(const QString& written, const char* golden) {
        const QString goldenPath = dataFile(golden);
        // With the variable set, the sqlcipher run rewrites the golden file and then compares it
        // with itself. The sqlite3 run still compares, so a difference between the two libraries
        // shows even while updating.
        if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN") &&
            QString::fromLatin1(GetParam()).contains("cipher"))
            writeAll(goldenPath, readAll(written));
        EXPECT_TRUE(sameBytes(written, goldenPath)) << written.toStdString() << " vs " << golden;
    }

    // The local time of the written headers; the process's own zone comes back after each test.
    std::optional<support::ScopedEnv> m_zone;
    // The folder run() types into the dialog and out() reads from. It has to exist before an
    // export, because the export does not create it.
    QString m_out;
    // The rows and the folder label of the file list window as it was last shown, filled by
    // recordList().
    QStringList m_listed;
    QString m_listFolder;
};

} // namespace

TEST(SpsWriterText, TimeStampAndDroppedHeaders) {
    {
        const support::ScopedEnv zone("TZ", "Europe/Budapest");
        EXPECT_EQ(FormatSpsTimeStamp(kTime), QStringLiteral("2024.03.07. 14:05"));
    }
    // The table shows the rules at their borders. A bar drops a line wherever it stands, even in
    // H21. After H26 a capital T, an L or a digit drops it, with a blank, an underscore or, for
    // the digits, nothing between. The lower case "H26 t", underscores alone and an empty line are
    // kept.
    struct Case {
        const char* line;
        bool dropped;
    } const cases[] = {
        {"H26 | x", true},           {"H26 Tape", true}, {"H26_T", true},  {"H26 Line", true},
        {"H26 5678", true},          {"H2645678", true}, {"H26 t", false}, {"H26     ____", false},
        {"H26 Created from", false}, {"H21 x|y", true},  {"", false},      {"H26_|", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDroppedSpsHeader(QString::fromLatin1(c.line)), c.dropped) << c.line;
    // The last two characters have no place in Windows-1250 and become one question mark each. The
    // second lies outside the basic plane and takes two UTF-16 units in a QString, so a conversion
    // unit by unit would give three marks. The expected literal is split because "\x80a" would be
    // read as one longer hex escape.
    EXPECT_EQ(platform::toWindows1250(QString::fromUtf8("őŐ€a\xe2\x88\x9e\xf0\x9f\x98\x80")),
              QByteArray("\xf5\xd5\x80"
                         "a??"));
}

// A free name is returned as it is. A taken one gets a number before the extension, starting at 0
// and rising until the name is free: L5.R, L5(0).R, L5(1).R. The files really have to be created
// in between, as the check looks at the disk. For PROJ.R12 the number goes before the dot, which
// leaves the swath number in the extension intact.
TEST(SpsWriterText, UniqueNamesCountFromZero) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("L5.R"));
    EXPECT_EQ(CSpsOut::MakeUniqueFileName(path), path);
    writeAll(path, "x");
    EXPECT_EQ(CSpsOut::MakeUniqueFileName(path), dir.file(QStringLiteral("L5(0).R")));
    writeAll(dir.file(QStringLiteral("L5(0).R")), "x");
    EXPECT_EQ(CSpsOut::MakeUniqueFileName(path), dir.file(QStringLiteral("L5(1).R")));
    const QString swath = dir.file(QStringLiteral("PROJ.R12"));
    writeAll(swath, "x");
    EXPECT_EQ(CSpsOut::MakeUniqueFileName(swath), dir.file(QStringLiteral("PROJ(0).R12")));
}

TEST_P(SpsExport, GoldenFilesOfALineAndASwathInBothLayouts) {
    importLine(QStringLiteral("1000"));
    importSwath();
    // A static correction that the column keeps as the text "00".
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1000"), db::SpsOpening::Create);
    // SQLite would turn the text '00' into the number 0 in a column of numeric affinity. A blob is
    // stored without conversion, so the two zeros reach the writer. The lowest rowid picks the
    // first imported source, which fixes the golden line that changes.
    support::execOrFail(*m_app->m_sps2DDb,
                        QStringLiteral("UPDATE sources SET static_correction=CAST('00' AS BLOB) WHERE rowid="
                                       "(SELECT min(rowid) FROM sources)"));
    // The first index is the version box index and the second follows the order of the file list:
    // R, S and X of the line, then of the swath.
    const char* goldens[2][6] = {
        {"golden_L5_old.R", "golden_L5_old.S", "golden_L5_old.X", "golden_PROJ_old.R12",
         "golden_PROJ_old.S12", "golden_PROJ_old.X12"},
        {"golden_L5_21.R", "golden_L5_21.S", "golden_L5_21.X", "golden_PROJ_21.R12", "golden_PROJ_21.S12",
         "golden_PROJ_21.X12"},
    };
    for (int version : {0, 1}) {
        // Each version gets its own empty folder. In a shared one the second pass would find the
        // names taken and write L5(0).R and so on.
        const QString folder = m_dir.file(QStringLiteral("v%1").arg(version));
        QDir().mkpath(folder);
        m_out = folder;
        const SpsExportOutcome outcome =
            run({line(QStringLiteral("L5"), QStringLiteral("1000")), swath()}, version);
        EXPECT_EQ(outcome.written, 2);
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X", "PROJ.R12", "PROJ.S12", "PROJ.X12"}));
        EXPECT_EQ(m_listFolder, folder);
        // value(i) yields an empty string when fewer files were listed, so a short list fails the
        // comparison instead of reading out of range.
        for (int i = 0; i < 6; ++i)
            expectGolden(QDir(folder).filePath(m_listed.value(i)), goldens[version][i]);
        // The written files pass the format check of their layout.
        CSpsCheck check;
        // CheckFiles takes the layout number counted from 1, so box index 0 is checked as layout 1
        // and box index 1 as layout 2.
        EXPECT_EQ(check.CheckFiles(out(QStringLiteral("L5.R")), out(QStringLiteral("L5.S")),
                                   out(QStringLiteral("L5.X")), version + 1),
                  1);
        EXPECT_EQ(check.CheckFiles(out(QStringLiteral("PROJ.R12")), out(QStringLiteral("PROJ.S12")),
                                   out(QStringLiteral("PROJ.X12")), version + 1),
                  1);
    }
    // The loop ends with version 1, so the application remembers 2.1 and the folder of that last
    // pass. The checks below read the same folder through out().
    EXPECT_EQ(m_app->m_spsOutVersion, 1);
    EXPECT_EQ(m_app->m_spsOutFolder, m_out);
    // The header in the code page of SPS files, as iconv reads it.
    EXPECT_TRUE(readAll(out(QStringLiteral("L5.R"))).contains("H26 Client: \xf5rs\xe9g Kft.\r\n"));
    QByteArray text;
    // An outside converter decodes the file, so an error shared by the program's own encoder and
    // decoder cannot hide here.
    ASSERT_EQ(runTool(QStringLiteral("iconv"),
                      {QStringLiteral("-f"), QStringLiteral("WINDOWS-1250"), QStringLiteral("-t"),
                       QStringLiteral("UTF-8"), out(QStringLiteral("PROJ.R12"))},
                      &text),
              0);
    EXPECT_TRUE(QString::fromUtf8(text).contains(QString::fromUtf8("H26 Client: őrség Kft.\r\n")));
}

TEST_P(SpsExport, PublishedColumnsReadTheValuesOfEveryRecord) {
    importSwath();
    run({swath()}, 1);
    // cut -c with the published revision 2.1 columns.
    const auto cut = [](const QString& path, const char* columns) {
        // Cut counts columns from 1 and includes both ends, so "47-55" is nine characters wide. It
        // splits lines at LF, which leaves the CR to be removed from fields that reach the end of
        // a line.
        QByteArray output;
        EXPECT_EQ(
            runTool(QStringLiteral("cut"), {QStringLiteral("-c"), QLatin1String(columns), path}, &output), 0);
        QStringList values;
        for (const QByteArray& l : output.split('\n'))
            if (!l.isEmpty()) values << QString::fromLatin1(l).remove(QLatin1Char('\r'));
        return values;
    };
    const QString r = out(QStringLiteral("PROJ.R12"));
    // Header lines pass through cut as well and give meaningless pieces at the front, so the
    // checks below look at the end of each list.
    QStringList e = cut(r, "47-55"), n = cut(r, "56-65"), code = cut(r, "25-26"), line = cut(r, "2-11");
    // The data records are the last two lines.
    EXPECT_EQ(e.mid(e.size() - 2), (QStringList{" 650000.5", " 650000.5"}));
    // Northing fills ten columns and easting nine. Each value has a single decimal and is set to
    // the right with one blank before it, so a shift by one column would change the cut text.
    EXPECT_EQ(n.mid(n.size() - 2), (QStringList{" 5200000.2", " 5200000.2"}));
    EXPECT_EQ(code.mid(code.size() - 2), (QStringList{"G1", "G1"}));
    EXPECT_EQ(line.mid(line.size() - 2), (QStringList{"    512.00", "    512.00"}));
    const QStringList sourceCode = cut(out(QStringLiteral("PROJ.S12")), "25-26");
    EXPECT_EQ(sourceCode.last(), QStringLiteral("E "));
    const QStringList ffid = cut(out(QStringLiteral("PROJ.X12")), "8-15");
    EXPECT_EQ(ffid.last(), QStringLiteral("     101"));
}

TEST_P(SpsExport, ReimportingTheWrittenFilesGivesTheSameRows) {
    // The edge cases are turned off because they would make equal rows impossible: a blank depth
    // returns as 0.0 and a zero static as a blank.
    importLine(QStringLiteral("1000"), QStringLiteral("L5"), false);
    importSwath();
    // Receivers are written sorted, the others in stored order.
    const auto rows = [](CSqliteDB& db, const char* table) {
        CSqliteDBRecordSet set;
        // Receivers imported from a sorted file get other rowids than those of the unsorted
        // original, so they are compared by line, point and index. Sources and relations keep
        // their order in the file, and rowid order proves that.
        const QString order = std::string_view(table) == "receivers"
                                  ? QStringLiteral("line_name,point_number,point_index")
                                  : QStringLiteral("rowid");
        EXPECT_EQ(
            set.Query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(table), order), db),
            0);
        QStringList cells;
        // The first two columns are skipped. Copies stored under another line or project, 5001
        // instead of 1000 or 11 instead of 7, cannot agree in the ids that say where they belong.
        for (int i = 0; i < set.GetRowCount(); ++i, set.MoveNext())
            for (int c = 2; c < set.m_columnCount; ++c)
                cells << set.GetItem(c);
        return cells;
    };
    const char* tables[] = {"receivers", "sources", "relations"};
    // The original rows are read before any export, so both layouts are measured against the
    // imported state and not against each other.
    std::map<std::string, QStringList> before2D, before3D;
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1000"), db::SpsOpening::Create);
    for (const char* t : tables)
        before2D[t] = rows(*m_app->m_sps2DDb, t);
    m_app->TrySwitchSps3DDatabase(QStringLiteral("7"), db::SpsOpening::Create);
    for (const char* t : tables)
        before3D[t] = rows(*m_app->m_sps3DDb, t);
    // Into a line and a project of other, fresh block files.
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (5001,'RT')"));
    exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (11,'RT3')"));
    for (int version : {0, 1}) {
        const QString folder = m_dir.file(QStringLiteral("rt%1").arg(version));
        QDir().mkpath(folder);
        m_out = folder;
        run({line(QStringLiteral("L5"), QStringLiteral("1000")), swath()}, version);
        import(out(QStringLiteral("L5.R")), out(QStringLiteral("L5.S")), out(QStringLiteral("L5.X")),
               QStringLiteral("0"), QStringLiteral("5001"), version + 1);
        import(out(QStringLiteral("PROJ.R12")), out(QStringLiteral("PROJ.S12")),
               out(QStringLiteral("PROJ.X12")), QStringLiteral("11"), QString(), version + 1);
        m_app->TrySwitchSps2DDatabase(QStringLiteral("5001"), db::SpsOpening::Create);
        for (const char* t : tables) {
            // Two empty lists would compare equal, so the originals are first checked to hold
            // something.
            EXPECT_FALSE(before2D[t].isEmpty());
            EXPECT_EQ(rows(*m_app->m_sps2DDb, t), before2D[t]) << t << " layout " << version;
        }
        m_app->TrySwitchSps3DDatabase(QStringLiteral("11"), db::SpsOpening::Create);
        for (const char* t : tables)
            EXPECT_EQ(rows(*m_app->m_sps3DDb, t), before3D[t]) << t << " layout " << version;
    }
}

// Numbers are given for each file against what is on disk. The third run exports the line alone,
// and its files go on to (1) because L5.R and L5(0).R both exist by then.
TEST_P(SpsExport, ASecondAndThirdExportGetNumberedNames) {
    importLine(QStringLiteral("1000"));
    importSwath();
    run({line(QStringLiteral("L5"), QStringLiteral("1000")), swath()}, 1);
    EXPECT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X", "PROJ.R12", "PROJ.S12", "PROJ.X12"}));
    run({line(QStringLiteral("L5"), QStringLiteral("1000")), swath()}, 1);
    EXPECT_EQ(m_listed,
              (QStringList{"L5(0).R", "L5(0).S", "L5(0).X", "PROJ(0).R12", "PROJ(0).S12", "PROJ(0).X12"}));
    run({line(QStringLiteral("L5"), QStringLiteral("1000"))}, 1);
    EXPECT_EQ(m_listed, (QStringList{"L5(1).R", "L5(1).S", "L5(1).X"}));
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("L5(1).X"))));
}

TEST_P(SpsExport, TheDialogDependsOnTheProjectionAndTheOffer) {
    importLine(QStringLiteral("1004"), QStringLiteral("LE"));
    importLine(QStringLiteral("1000"));
    // A Lambert line with conversion offered: the second dialog, its zone preselected.
    m_ui.onModal<CSPSParam2>([this](CSPSParam2& d) {
        EXPECT_EQ(d.zoneCombo()->currentText(), QStringLiteral("L2E"));
        EXPECT_EQ(d.projectionText()->text(), QStringLiteral("L2E"));
        EXPECT_EQ(d.versionCombo()->currentText(), QStringLiteral("1.0"));
        EXPECT_EQ(d.folderText()->text(), m_dir.path());
        // A cancelled pick shows the prompt; a second pick chooses the folder.
        m_ui.queueDirectory(QString());
        d.OnClickFolder();
        EXPECT_EQ(d.folderText()->text(), QStringLiteral("click here to specify path"));
        m_ui.queueDirectory(m_out);
        d.OnClickFolder();
        d.OnOK();
        return int(platform::IDOK);
    });
    recordList();
    RunSpsExport(*m_app, nullptr, {line(QStringLiteral("LE"), QStringLiteral("1004"))}, 1, QString(), kTime);
    EXPECT_EQ(m_listed, (QStringList{"LE.R", "LE.S", "LE.X"}));
    EXPECT_EQ(m_app->m_spsOutZone, 2);
    EXPECT_EQ(m_app->m_spsOutSourceZone, 2);
    // The same line without the offer, and a line of another projection with it: the first dialog.
    run({line(QStringLiteral("LE"), QStringLiteral("1004"))}, 0, 0);
    run({line(QStringLiteral("L5"), QStringLiteral("1000"))}, 0, 1);
    EXPECT_EQ(m_app->m_spsOutSourceZone, -1);
    // The first dialog's folder label picks a folder; a cancelled pick keeps the shown one.
    CSPSParam1 dlg(*m_app);
    // A path that does not exist shows that the label is taken over as text. A cancelled pick
    // leaves it in place here, whereas the second dialog replaces it with its prompt.
    dlg.m_folder = QStringLiteral("/nowhere");
    dlg.OnInitDialog();
    m_ui.queueDirectory(QString());
    dlg.OnClickPath();
    EXPECT_EQ(dlg.folderText()->text(), QStringLiteral("/nowhere"));
    m_ui.queueDirectory(m_out);
    dlg.OnClickPath();
    EXPECT_EQ(dlg.folderText()->text(), m_out);
}

TEST_P(SpsExport, AMisfitOfTheOldLayoutSwitchesTheRestOfTheRun) {
    importLine(QStringLiteral("1000"));
    importLine(QStringLiteral("1001"), QStringLiteral("L6"));
    importLine(QStringLiteral("1002"), QStringLiteral("L7"));
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create);
    // Point numbers are stored in hundredths: 10300 is point 103, and 10000000 is point 100000.
    // Its eight digits do not fit the seven the old layout allows.
    support::execOrFail(
        *m_app->m_sps2DDb,
        QStringLiteral("UPDATE receivers SET point_number=10000000 WHERE id=1001 AND point_number=10300"));
    m_ui.expectMessage(
        QStringLiteral("receiver point number=10000000 > 7\nSPS version number changed to 2.1!!"));
    // The message is expected once although two lines follow the misfit. L5 is already written in
    // the old layout and stays so, L6 is written in 2.1 because of its value, and L7 in 2.1
    // because the change holds to the end of the run.
    run({line(QStringLiteral("L5"), QStringLiteral("1000")),
         line(QStringLiteral("L6"), QStringLiteral("1001")),
         line(QStringLiteral("L7"), QStringLiteral("1002"))},
        0);
    EXPECT_EQ(m_listed.size(), 9);
    EXPECT_TRUE(readAll(out(QStringLiteral("L5.R"))).contains("SPS001"));
    EXPECT_TRUE(readAll(out(QStringLiteral("L6.R"))).contains("SPS2.1"));
    EXPECT_TRUE(readAll(out(QStringLiteral("L7.X"))).contains("SPS2.1"));
    // The stored 10000000 divided by 100 gives 100000.00, which the wider point field of 2.1 can
    // hold.
    EXPECT_TRUE(readAll(out(QStringLiteral("L6.R"))).contains("R      1.00 100000.00"));
    // The dialog answered index 0, so a 1 here comes from the switch made during the run.
    EXPECT_EQ(m_app->m_spsOutVersion, 1);

    // A minimum below the old layout's range misfits as well.
    support::execOrFail(
        *m_app->m_sps2DDb,
        QStringLiteral("UPDATE sources SET point_number=-1234567 WHERE id=1001 AND point_number=10200"));
    // Takes the too large number out of the receivers again. They are written before the sources,
    // so otherwise the receiver message would come first and the source check would not be reached
    // as the cause.
    support::execOrFail(*m_app->m_sps2DDb,
                        QStringLiteral("UPDATE receivers SET point_number=10300 WHERE id=1001"));
    m_ui.expectMessage(
        QStringLiteral("source point number=-1234567 > 7\nSPS version number changed to 2.1!!"));
    // The dialog answers 1.0 again, so this run starts in the old layout and has to find the
    // misfit anew. The earlier files are still there, hence the name L6(0).S.
    run({line(QStringLiteral("L6"), QStringLiteral("1001"))}, 0);
    EXPECT_TRUE(readAll(out(QStringLiteral("L6(0).S"))).contains("S      1.00 -12345.67"));
}

TEST_P(SpsExport, AValueWiderThanItsFieldIsRefused) {
    importSwath();
    m_app->TrySwitchSps3DDatabase(QStringLiteral("7"), db::SpsOpening::Create);
    // Nine digits exceed the eight columns of the field. The run already writes 2.1, so there is
    // no wider layout to change to and the file is refused.
    support::execOrFail(*m_app->m_sps3DDb,
                        QStringLiteral("UPDATE relations SET field_record_number=123456789"));
    m_ui.expectMessage(QStringLiteral("Field record number=123456789 > 8\n") +
                       out(QStringLiteral("PROJ.X12")) + QStringLiteral(" is not written!"));
    const SpsExportOutcome outcome = run({swath()}, 1);
    // An item counts as written when all three of its files are. The R and S files finished before
    // the refusal stay on disk and in the list, though the count is 0.
    EXPECT_EQ(outcome.written, 0);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("PROJ.X12"))));
    EXPECT_EQ(m_listed, (QStringList{"PROJ.R12", "PROJ.S12"}));
}

TEST_P(SpsExport, AMissingFolderOrMissingRowsWriteNothing) {
    importLine(QStringLiteral("1000"));
    importLine(QStringLiteral("1001"), QStringLiteral("L6"));
    const QString missing = m_dir.file(QStringLiteral("missing"));
    // One message per line shows that a failed item does not end the run: L6 is tried after L5
    // fails. The message names the R file because it is the first of the three to be opened.
    m_ui.expectMessage(QDir(missing).filePath(QStringLiteral("L5.R")) +
                       QStringLiteral(" file open error!\n"));
    m_ui.expectMessage(QDir(missing).filePath(QStringLiteral("L6.R")) +
                       QStringLiteral(" file open error!\n"));
    answerParam1(missing, 1);
    recordList();
    const SpsExportOutcome outcome = RunSpsExport(*m_app, nullptr,
                                                  {line(QStringLiteral("L5"), QStringLiteral("1000")),
                                                   line(QStringLiteral("L6"), QStringLiteral("1001"))},
                                                  0, QString(), kTime);
    EXPECT_EQ(outcome.written, 0);
    EXPECT_TRUE(m_listed.isEmpty());
    // The export reports a missing folder and does not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A line without receivers leaves no file behind.
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create);
    // Receivers come first in an item, so an empty receivers table ends it before any file is
    // left. The folder is still empty here because the run above went to the missing folder.
    support::execOrFail(*m_app->m_sps2DDb, QStringLiteral("DELETE FROM receivers WHERE id=1001"));
    m_ui.expectMessage(QStringLiteral("No records in receivers table"));
    run({line(QStringLiteral("L6"), QStringLiteral("1001"))}, 1);
    EXPECT_TRUE(m_listed.isEmpty());
    EXPECT_TRUE(QDir(m_out).entryList(QDir::Files).isEmpty());
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1000"), db::SpsOpening::Create);
    // The same with sources shows the other half: L5.R was complete by then and is kept, while
    // L5.S and L5.X are not listed.
    support::execOrFail(*m_app->m_sps2DDb, QStringLiteral("DELETE FROM sources WHERE id=1000"));
    m_ui.expectMessage(QStringLiteral("No records in sources table"));
    run({line(QStringLiteral("L5"), QStringLiteral("1000"))}, 1);
    EXPECT_EQ(m_listed, QStringList{"L5.R"});
}

TEST_P(SpsExport, AFullDiskLeavesNoFileAndListsNothingAsWritten) {
    importLine(QStringLiteral("1000"));
    // A normal run measures the three files first. They are then deleted, so that the limited run
    // uses the same names and the folder check at the end starts from an empty folder.
    run({line(QStringLiteral("L5"), QStringLiteral("1000"))}, 1);
    ASSERT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X"}));
    qint64 smallest = -1;
    for (const QString& name : m_listed) {
        const qint64 size = QFileInfo(out(name)).size();
        smallest = smallest < 0 ? size : std::min(smallest, size);
        QFile::remove(out(name));
    }
    // Guards the subtraction below, so that the limit is positive and lies well inside even the
    // smallest file.
    ASSERT_GT(smallest, 20);
    m_listed.clear();
    // The exact set of messages is not fixed here. The text that matters is looked for in the
    // collected messages instead.
    m_ui.allowUnexpectedMessages();
    // The disk fills inside the last bytes the first file buffers.
    const int code = support::RunWithFileSizeLimit(smallest - 8, [&] {
        const SpsExportOutcome outcome = run({line(QStringLiteral("L5"), QStringLiteral("1000"))}, 1);
        // The result code tells the failures apart: 1 means that something was counted or listed
        // as written, 2 that the write error naming L5.R was not shown, and 0 that both are as
        // expected.
        if (outcome.written != 0 || !m_listed.isEmpty()) return 1;
        const QString told = m_ui.messageTexts().join(QLatin1Char('|'));
        return told.contains(out(QStringLiteral("L5.R")) + QStringLiteral(" file write error!\n")) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    // Hidden files are included, so a temporary file left under a dotted name would also fail the
    // test.
    EXPECT_TRUE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_P(SpsExport, CancelInTheFirstDialogWritesNothing) {
    importLine(QStringLiteral("1000"));
    importLine(QStringLiteral("1001"), QStringLiteral("L6"));
    importLine(QStringLiteral("1002"), QStringLiteral("L7"));
    // The handler returns without calling OnOK, as closing the dialog does. The cancel ends the
    // run for all three lines and does not just skip the first one.
    m_ui.onModal<CSPSParam1>([](CSPSParam1&) { return int(platform::IDCANCEL); });
    recordList();
    const SpsExportOutcome outcome = RunSpsExport(*m_app, nullptr,
                                                  {line(QStringLiteral("L5"), QStringLiteral("1000")),
                                                   line(QStringLiteral("L6"), QStringLiteral("1001")),
                                                   line(QStringLiteral("L7"), QStringLiteral("1002"))},
                                                  0, QString(), kTime);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.written, 0);
    EXPECT_TRUE(m_listed.isEmpty());
    EXPECT_TRUE(QDir(m_out).entryList(QDir::Files).isEmpty());
    // Looks for receiver files in the working directory too, since a cancel must not send the
    // files to some other folder in place of the unchosen one.
    EXPECT_TRUE(QDir(m_app->m_workingDirectory).entryList({QStringLiteral("L*.R")}, QDir::Files).isEmpty());
}

TEST_P(SpsExport, TheChosenZoneConvertsTheCoordinates) {
    importLine(QStringLiteral("1003"), QStringLiteral("LL2"));
    importLine(QStringLiteral("1005"), QStringLiteral("LL1"));
    // The argument is the index in the zone box, not the id of the projection row. Each call
    // prepares one export: the answers of the zone dialog in the 2.1 layout and the recording of
    // the list.
    const auto convertTo = [this](int zone) {
        m_ui.onModal<CSPSParam2>([this, zone](CSPSParam2& d) {
            d.folderText()->setText(m_out);
            d.versionCombo()->setCurrentIndex(1);
            d.zoneCombo()->setCurrentIndex(zone);
            d.OnOK();
            return int(platform::IDOK);
        });
        recordList();
    };
    // L2 and L2E share their axes and differ by 2000000 m in northing. The easting therefore stays
    // 650000.5 while the northing goes from 5200000.2 to 7200000.2.
    convertTo(2);
    RunSpsExport(*m_app, nullptr, {line(QStringLiteral("LL2"), QStringLiteral("1003"))}, 1, QString(), kTime);
    for (const char* name : {"LL2.R", "LL2.S"}) {
        const QStringList records = dataRecords(out(QLatin1String(name)));
        ASSERT_FALSE(records.isEmpty());
        for (const QString& r : records) {
            // mid counts from 0, so 46 with length 9 is the easting in columns 47 to 55, and 55
            // with length 10 the northing in columns 56 to 65.
            EXPECT_EQ(r.mid(46, 9), QStringLiteral(" 650000.5")) << r.toStdString();
            EXPECT_EQ(r.mid(55, 10), QStringLiteral(" 7200000.2")) << r.toStdString();
        }
    }
    // L1 to L3, against PROJ 9.1.1:  echo "780000 180000" | cs2cs -f %.4f EPSG:27561 EPSG:27563
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1005"), db::SpsOpening::Create);
    // Coordinates are stored in hundredths of a metre, so 78000000 and 18000000 are the 780000 and
    // 180000 given to cs2cs.
    support::execOrFail(
        *m_app->m_sps2DDb,
        QStringLiteral("UPDATE receivers SET easting=78000000, northing=18000000 WHERE id=1005"));
    support::execOrFail(
        *m_app->m_sps2DDb,
        QStringLiteral("UPDATE sources SET easting=78000000, northing=18000000 WHERE id=1005"));
    convertTo(3);
    RunSpsExport(*m_app, nullptr, {line(QStringLiteral("LL1"), QStringLiteral("1005"))}, 1, QString(), kTime);
    const QStringList records = dataRecords(out(QStringLiteral("LL1.R")));
    ASSERT_FALSE(records.isEmpty());
    for (const QString& r : records) {
        // The file holds one decimal, so rounding alone can take the value up to 0.05 from the
        // reference. The limit of 0.1 allows for that and little more.
        EXPECT_NEAR(r.mid(46, 9).toDouble(), 780767.1739, 0.1);
        EXPECT_NEAR(r.mid(55, 10).toDouble(), 780793.6407, 0.1);
    }
}

TEST_P(SpsExport, OneDialogForARunAndCancelKeepsWhatWasWritten) {
    importLine(QStringLiteral("1000"));
    importLine(QStringLiteral("1001"), QStringLiteral("L6"));
    importLine(QStringLiteral("1002"), QStringLiteral("L7"));
    const std::vector<SpsExportItem> items = {line(QStringLiteral("L5"), QStringLiteral("1000")),
                                              line(QStringLiteral("L6"), QStringLiteral("1001")),
                                              line(QStringLiteral("L7"), QStringLiteral("1002"))};
    SpsExportOutcome outcome = run(items, 1);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(m_listed.size(), 9);
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Creating SPS files..."});

    // The cancel arrives at the first step of the progress window, after L5 is complete. The run
    // stops between items, so there are no partial files of L6.
    m_ui.cancelProgressAtStep(1);
    const QString second = m_dir.file(QStringLiteral("second"));
    QDir().mkpath(second);
    // A fresh folder keeps the nine files of the first run out of the count below, and keeps the
    // names free of numbers.
    m_out = second;
    outcome = run(items, 1);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X"}));
    EXPECT_EQ(QDir(second).entryList(QDir::Files).size(), 3);
}

TEST_P(SpsExport, TheFileListOpensAFileAndExitEmptiesIt) {
    // The window takes its folder and file names from the application object and gets no
    // arguments. The export hands over its result in the same way.
    m_app->m_spsOutFolder = m_out;
    m_app->m_sharedStrings = QStringList{"L5.R", "L5.S"};
    m_app->m_editorFile.clear();
    // A harmless program that exists on the system. The started program is recorded with its
    // arguments, and the test checks the argument.
    m_app->m_texteditor = QStringLiteral("/bin/true");
    CShowFiles dlg(*m_app);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.folderText()->text(), m_out);
    ASSERT_EQ(dlg.list()->count(), 2);
    // Selecting a row is enough to open the file. The name in the list has no path, so the full
    // path has to be joined from the output folder.
    dlg.list()->setCurrentRow(1);
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms()[0].second.value(0), out(QStringLiteral("L5.S")));
    // Exit clears the shared names, so a later window does not show the files of this run, and it
    // closes with IDOK.
    dlg.OnExit();
    EXPECT_TRUE(m_app->m_sharedStrings.isEmpty());
    EXPECT_EQ(dlg.result(), int(platform::IDOK));
}

TEST_P(SpsExport, AFailedProjectionQueryAsksAtTheNextItem) {
    importLine(QStringLiteral("1000"));
    importSwath();
    // Without the table the projection of L5 cannot be read. L5 is skipped with a message before a
    // dialog appears, so the answers are still open and the swath, the second item, asks for them.
    exec(QStringLiteral("DROP TABLE alines"));
    m_ui.expectMessage(
        QStringLiteral("SELECT projection_id FROM alines WHERE rowid=?\nno such table: alines"));
    const SpsExportOutcome outcome = run({line(QStringLiteral("L5"), QStringLiteral("1000")), swath()}, 1);
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(m_listed, (QStringList{"PROJ.R12", "PROJ.S12", "PROJ.X12"}));
}

TEST_P(SpsExport, TheFileListIsRegisteredForOtherWindows) {
    // The registry is global to the process. It is emptied first so that the check before
    // registerSps() means something, and again at the end so that other tests do not find the
    // windows.
    app::Windows::reset();
    EXPECT_FALSE(app::Windows::hasModal(app::ModalWindow::ShowSpsFiles));
    registerSps();
    EXPECT_TRUE(app::Windows::hasModal(app::ModalWindow::ShowSpsFiles));
    // The names are set by hand, without an export, which shows that the registered window reads
    // the shared list itself.
    m_app->m_sharedStrings = QStringList{"L5.R"};
    recordList();
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::ShowSpsFiles, nullptr), int(platform::IDOK));
    EXPECT_EQ(m_listed, QStringList{"L5.R"});
    app::Windows::reset();
}

// The export other windows reach through the typed registry: one run per call over every item.
TEST_P(SpsExport, TheRegisteredRunWritesEveryItemUnderOneDialog) {
    importLine(QStringLiteral("1000"));
    importLine(QStringLiteral("1001"), QStringLiteral("L6"));
    importSwath();
    app::Windows::reset();
    EXPECT_FALSE(app::Windows::has<app::SpsExportFields>());
    registerSps();
    ASSERT_TRUE(app::Windows::has<app::SpsExportFields>());
    // The run writes its result into the same object, so the second run starts from a newly built
    // one. The swath id comes from swathId(), which is why importSwath() has to come first.
    const auto fieldsOf = [this] {
        app::SpsExportFields fields;
        fields.items = {app::SpsExportFields::Item::line(QStringLiteral("L5"), 1000),
                        app::SpsExportFields::Item::line(QStringLiteral("L6"), 1001),
                        app::SpsExportFields::Item::ofSwath(QStringLiteral("PROJ"), 7, QStringLiteral("12"),
                                                            swathId().toLongLong())};
        return fields;
    };

    // One dialog for the three items (the later ones reuse its answers), one file list at the end.
    app::SpsExportFields fields = fieldsOf();
    answerParam1(m_out, 1);
    recordList();
    EXPECT_EQ(app::Windows::run<app::SpsExportFields>(nullptr, fields), int(platform::IDOK));
    EXPECT_EQ(fields.written, 3);
    EXPECT_FALSE(fields.cancelled);
    EXPECT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X", "L6.R", "L6.S", "L6.X", "PROJ.R12", "PROJ.S12",
                                     "PROJ.X12"}));
    EXPECT_EQ(m_listFolder, m_out);
    ASSERT_EQ(m_ui.progresses().size(), 1u);
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Creating SPS files..."});
    // No range was given, so the progress runs to the number of items, with one step for each.
    EXPECT_EQ(m_ui.progresses().back()->upper(), 3);
    EXPECT_EQ(m_ui.progresses().back()->steps(), 3);
    // Three receivers for a line and two for the swath, as line2D() and swath3D() make them. A
    // mix-up of items would change the counts.
    EXPECT_EQ(dataRecords(out(QStringLiteral("L6.R"))).size(), 3);
    EXPECT_EQ(dataRecords(out(QStringLiteral("PROJ.R12"))).size(), 2);
    EXPECT_TRUE(readAll(out(QStringLiteral("PROJ.X12"))).contains("SPS2.1"));

    // Cancel in the progress window after the first item: its files only, and they are listed.
    const QString second = m_dir.file(QStringLiteral("second"));
    QDir().mkpath(second);
    fields = fieldsOf();
    fields.progressTitle = QStringLiteral("Creating SPS files of the project...");
    // A caller's own range replaces the number of items, so an export can be one part of a longer
    // progress. The check below expects 30 although there are three items.
    fields.progressRange = 30;
    m_ui.cancelProgressAtStep(1);
    answerParam1(second, 0);
    recordList();
    // The cancel is reported both as the return value and in the fields, together with the one
    // item that was completed.
    EXPECT_EQ(app::Windows::run<app::SpsExportFields>(nullptr, fields), int(platform::IDCANCEL));
    EXPECT_TRUE(fields.cancelled);
    EXPECT_EQ(fields.written, 1);
    EXPECT_EQ(m_listed, (QStringList{"L5.R", "L5.S", "L5.X"}));
    // m_out still names the first folder, so the paths are built from second here instead of
    // through out().
    EXPECT_EQ(QDir(second).entryList(QDir::Files), (QStringList{"L5.R", "L5.S", "L5.X"}));
    EXPECT_TRUE(readAll(QDir(second).filePath(QStringLiteral("L5.R"))).contains("SPS001"));
    ASSERT_EQ(m_ui.progresses().size(), 2u);
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Creating SPS files of the project..."});
    EXPECT_EQ(m_ui.progresses().back()->upper(), 30);
    app::Windows::reset();
}

// The processed-lines table's command through the registered export, on an acquired line whose rowid
// needs more than 16 bits.
TEST_P(SpsExport, TheLinesTableWritesTheFilesOfTheSelectedLinesAcquiredLine) {
    // Cut to 16 bits, 70000 would become 4464 and the export would look for a line that does not
    // exist.
    exec(QStringLiteral("INSERT INTO alines (xid,line,projection_id) VALUES (70000,'L70',1)"));
    // Three kinds of link to an acquired line: a valid id, NULL and an empty text. The last two
    // have to be refused alike.
    exec(QStringLiteral("INSERT INTO lines (xid,line,aline_id,projection_id) VALUES "
                        "(1,'P-70',70000,1),(2,'P-none',NULL,1),(3,'P-empty','',1)"));
    importLine(QStringLiteral("70000"), QStringLiteral("L70"));
    app::Windows::reset();
    registerSps();
    CTableLines window(*m_app);
    window.OnInitDialog();
    ASSERT_TRUE(window.commandAction(CTableLines::ID_SPS_CREATE)->isEnabled());
    // Finds the row by its rowid cell, so the test does not depend on how the table sorts its
    // lines. An unknown id gives -1.
    const auto rowOf = [&window](const char* rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            if (window.list()->GetCellText(r, lines::LC_ROWID) == QLatin1String(rowid)) return r;
        return -1;
    };
    // Clears the old selection first, because SetItemSelected adds to it and the command works on
    // what is selected.
    const auto select = [&window, &rowOf](std::initializer_list<const char*> rowids) {
        window.list()->clearSelection();
        for (const char* rowid : rowids)
            window.list()->SetItemSelected(rowOf(rowid), true);
    };

    // With conversion offered, a line outside the Lambert zones gets the first dialog.
    select({"1"});
    answerParam1(m_out, 0);
    recordList();
    ASSERT_TRUE(window.runCommand(CTableLines::ID_SPS_CREATE));
    EXPECT_EQ(m_listed, (QStringList{"L70.R", "L70.S", "L70.X"}));
    // The counts are those of line2D(): three receivers, two sources and two relations.
    EXPECT_EQ(dataRecords(out(QStringLiteral("L70.R"))).size(), 3);
    EXPECT_EQ(dataRecords(out(QStringLiteral("L70.S"))).size(), 2);
    EXPECT_EQ(dataRecords(out(QStringLiteral("L70.X"))).size(), 2);
    EXPECT_TRUE(dataRecords(out(QStringLiteral("L70.S"))).value(0).startsWith(QStringLiteral("S")));

    // A cancelled dialog still shows the list, empty.
    m_listed = QStringList{"not shown"};
    m_ui.onModal<CSPSParam1>([](CSPSParam1&) { return int(platform::IDCANCEL); });
    recordList();
    ASSERT_TRUE(window.runCommand(CTableLines::ID_SPS_CREATE));
    EXPECT_TRUE(m_listed.isEmpty());
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files).size(), 3);

    // Nothing selected, or a line without an acquired line: the message and no dialog.
    window.list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected!"));
    ASSERT_TRUE(window.runCommand(CTableLines::ID_SPS_CREATE));
    // Both unlinked lines give their message before an export starts. The count of progress
    // windows at the end confirms it.
    for (const char* rowid : {"2", "3"}) {
        select({rowid});
        m_ui.expectMessage(QStringLiteral("No SPS files of the selected line!"));
        ASSERT_TRUE(window.runCommand(CTableLines::ID_SPS_CREATE));
    }
    // Two runs: the written one and the one cancelled in its dialog, which had already opened its
    // progress window. The refused commands add none.
    int runs = 0;
    for (const auto& progress : m_ui.progresses())
        runs += progress->titles().contains(QStringLiteral("Creating SPS files...")) ? 1 : 0;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files).size(), 3);
    app::Windows::reset();
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsExport, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const auto& info) {
                             // Test names in GoogleTest may hold letters, digits and underscores,
                             // so the library file names with their dots are replaced by short
                             // ones.
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });
