// The line editor's commands on CDP files, the acquired line's figures and header, wells, SEG-Y and the
// map, on real database files through the scripted Ui.
#include "lines/EditLine.h"

#include "EditLineFixture.h"
#include "app/View.h"
#include "app/Windows.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "lines/LineEditorData.h"
#include "lines/ReadUKOOA.h"
#include "lines/UkooaImport.h"
#include "lines/WellSearch.h"
#include "platform/Progress.h"
#include "platform/TextCodec.h"
#include "support/FileSizeLimit.h"
#include "support/RealModalLoop.h"
#include "support/RecordingView.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using linestest::controlText;
using linestest::listColumn;

namespace {

// One well of a test, in stored units.
lines::WellRow well(std::int64_t rowid, const char* name, int x, int y) {
    return {rowid, QString::fromUtf8(name), {x, y}};
}

} // namespace

// ----- the pure parts -----------------------------------------------------------------------------------

TEST(WellSearch, DistancesTakeTheNearestSegmentAndTheFirstOfEqualOnes) {
    const std::vector<geo::IntPoint> line = {{0, 0}, {1000, 0}, {2000, 0}};
    platform::NullProgress progress;
    // The line runs east, so a well with negative y lies on its right, which is side 1 and gives a
    // negative distance. SignedMetres divides by the second argument: 300 stored units at 100 per
    // metre are 3 m, signed -3 for well 1, while well 2 on the left gives 4.
    const auto records = lines::ComputeWellDistances(line,
                                                     {well(1, "right", 500, -300), well(2, "left", 1500, 400),
                                                      well(3, "on", 1000, 0), well(4, "beyond", 2500, 0),
                                                      well(5, "tie", 1200, -300)},
                                                     progress);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].distance, 300);
    EXPECT_EQ(lines::WellSide(records[0]), 1);
    EXPECT_EQ(lines::SignedMetres(records[0], 100), -3);
    EXPECT_EQ(lines::WellSide(records[1]), 0);
    EXPECT_EQ(lines::SignedMetres(records[1], 100), 4);
    EXPECT_EQ(records[2].distance, 0);
    // The well on the shared point belongs to the earlier segment.
    EXPECT_EQ(records[2].segmentStart, (geo::IntPoint{0, 0}));
    // The distance is measured to the end point, 2500 - 2000 = 500, but the foot is the projection
    // on the prolonged segment and so lies past the line's end. That is why the CDP search below
    // finds nothing there and answers -1.
    EXPECT_EQ(records[3].distance, 500);
    EXPECT_EQ(records[3].foot, (geo::IntPoint{2500, 0}));
    EXPECT_EQ(app::FindCdpOnPolyline({{1000, 0, 0}, {1001, 1000, 0}, {1002, 2000, 0}}, records[3].foot.x,
                                     records[3].foot.y),
              -1);
    // Wells 1 and 5 lie equally far: the first in the wells' order is the nearest.
    EXPECT_EQ(lines::NearestWellIndex(records), 2);
    EXPECT_EQ(lines::NearestWellIndex({records[0], records[4]}), 0);
    // -1 stands for no well at all, so a caller has to test the index before using it.
    EXPECT_EQ(lines::NearestWellIndex({}), -1);
}

// With one point the segment starts and ends at the same place and has no direction, so the side
// falls to 0 and the distance is the plain one to the point, 500 - 100 = 400. The CDP search
// answers -1 even though the foot coincides with CDP 7, since one CDP makes no segment to search.
TEST(WellSearch, ASinglePointLineIsOneSegmentOfZeroLength) {
    platform::NullProgress progress;
    const auto records = lines::ComputeWellDistances({{100, 100}}, {well(1, "w", 100, 500)}, progress);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].distance, 400);
    EXPECT_EQ(records[0].foot, (geo::IntPoint{100, 100}));
    EXPECT_EQ(lines::WellSide(records[0]), 0);
    EXPECT_EQ(app::FindCdpOnPolyline({{7, 100, 100}}, records[0].foot.x, records[0].foot.y), -1);
    // Without points there is nothing to measure.
    EXPECT_TRUE(lines::ComputeWellDistances({}, {well(1, "w", 0, 0)}, progress).empty());
}

TEST(WellSearch, ACancelKeepsTheRecordsSoFar) {
    class CancelAtTwo : public platform::NullProgress {
    public:
        // True for the first call and false for the second. Two records remain afterwards, so the
        // well whose step was refused is already in the list and only the third is lost.
        bool step() override { return ++m_steps < 2; }
        int m_steps = 0;
    } progress;
    bool cancelled = false;
    const auto records = lines::ComputeWellDistances(
        {{0, 0}, {10, 0}}, {well(1, "a", 0, 1), well(2, "b", 0, 2), well(3, "c", 0, 3)}, progress,
        &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(records.size(), 2u);
}

// The segment runs east and the well lies 123.45 m south, on the right, so the report shows -123:
// the sign comes from the side and the fraction is cut off.
TEST(WellSearch, ReportTextsKeepTheirLayout) {
    lines::WellDistance record;
    record.distance = 12345;
    record.segmentStart = {0, 0};
    record.segmentEnd = {1000, 0};
    record.well = {500, -12345};
    const lines::WellRow w = well(4, "Kút-1", 500, -12345);
    EXPECT_EQ(
        lines::FormatNearestWellReport(QStringLiteral("L1"), w, record, 1002, 100),
        QStringLiteral("Distance is negativ if well is in 'front' of the line, positive if it is 'behind' "
                       "the line.\n\nNearest well to the L1 line:\n\nwell:     Kút-1\neasting:  5.00\n"
                       "northing: -123.45\ndistance: -123 meter\nCDP:      1002\n"));
    // The last argument is the width of the name column, with the sign choosing the side as in
    // printf: -30 puts the padding after the name, 30 puts it before. The header takes the same
    // width, so the two must be called with equal values for the columns to line up.
    EXPECT_EQ(lines::FormatWellStripRow(3, w, -123, -1, 100, -30),
              QStringLiteral(
                  "   3. Kút-1                         \t      -123\t      5.00\t   -123.45\t        -1\n"));
    EXPECT_EQ(lines::FormatWellStripRow(3, w, 7, 5, 100, 30),
              QStringLiteral(
                  "   3.                          Kút-1\t         7\t      5.00\t   -123.45\t         5\n"));
    EXPECT_TRUE(lines::FormatWellStripHeader(-30).endsWith(QStringLiteral(
        "      well                          \t      dist\t   easting\t  northing\t       CDP\n")));
}

TEST(LineEditorData, GfpGapGoesToTheNearestFiveHalvesUpward) {
    // The gap goes to the nearest multiple of five, halves upward: 12.5 / 5 = 2.5 becomes 3, which
    // gives 15, while 12.4 gives 10. Empty or unreadable text counts as 0. A huge number ends at
    // 2147483645, the largest multiple of five that fits in a signed 32-bit integer.
    const std::pair<const char*, long long> cases[] = {{"12.4", 10}, {"12.5", 15},         {"27.4", 25},
                                                       {"27.6", 30}, {"25", 25},           {"", 0},
                                                       {"abc", 0},   {"1e300", 2147483645}};
    for (const auto& [gap, expected] : cases)
        EXPECT_EQ(lines::RoundedGfpGap(QString::fromLatin1(gap)), expected) << gap;
}

// ----- the editor ---------------------------------------------------------------------------------------

namespace linestest {

// Opens the editor on the base fixture's database file, runs its menu commands directly and looks
// at four places: the scripted Ui for messages and started programs, the recording view for map
// requests, the working folder for written files, and the database for stored rows. Expected
// messages and dialog handlers must be set up before the command that needs them.
class EditLineCommands : public EditLineTest {
protected:
    void SetUp() override {
        EditLineTest::SetUp();
        m_app->m_seismicDatabase = QStringLiteral("/data/seismic/main.db");
        m_app->m_dbModificationTime = QStringLiteral("2024.05.06 07:08:09");
        // The test program's own path serves as the text editor, a file that is sure to exist.
        // shown() looks for the same path, so starts of the SEG-Y viewer are not mixed with
        // reports opened for reading.
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        // SPS points are drawn only where a test says so.
        m_view.loadable.erase(app::ObjectKind::SpsLines2D);
        app::Windows::setView(&m_view);
    }
    // The view is registered by address and is a member of this fixture, so it is withdrawn before
    // the fixture goes. Passing an empty handler drops the projection answer that one test
    // installs, which would otherwise reach the tests after it.
    void TearDown() override {
        app::Windows::setView(nullptr);
        app::Windows::provide<app::ProjectionQuestionFields>({});
        EditLineTest::TearDown();
    }

    // The row id is set before OnInitDialog, which is called by hand because no dialog loop runs
    // here. The editor is therefore loaded but not shown, and a command that ends it merely leaves
    // a result code.
    std::unique_ptr<CEditLine> open(const QString& rowid) {
        auto dlg = std::make_unique<CEditLine>(app());
        dlg->m_rowid = rowid;
        dlg->OnInitDialog();
        return dlg;
    }

    // Runs a menu command as the menu does; the end code the editor got (0 while it stays open).
    static int run(CEditLine& dlg, int id) {
        // The result of an earlier command would otherwise remain and look like the end code of
        // this one. Tests run several commands on one dialog and rely on 0 meaning that it is
        // still open.
        dlg.setResult(0);
        dlg.RunCommand(id);
        return dlg.result();
    }

    QStringList reports(const QString& pattern) const {
        return QDir(m_dir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The one report matching pattern, CR LF as LF, the listing date and the elapsed time masked.
    QString takeReport(const QString& pattern) {
        const QStringList names = reports(pattern);
        EXPECT_EQ(names.size(), 1) << pattern.toStdString();
        if (names.isEmpty()) return QString();
        const QString path = QDir(m_dir.path()).filePath(names.front());
        QString text = QString::fromUtf8(fileBytes(path));
        // The file is removed once read, so a later call with the same pattern in the same test
        // counts its own report alone. A test that needs the file name must therefore ask
        // reports() first.
        QFile::remove(path);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static const QRegularExpression date(
            QStringLiteral("Listing date: \\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}"));
        text.replace(date, QStringLiteral("Listing date: YYYY.MM.DD hh:mm:ss"));
        static const QRegularExpression elapsed(QStringLiteral("Elapsed time: [^\n]*"));
        text.replace(elapsed, QStringLiteral("Elapsed time: ..."));
        return text;
    }

    void expectGolden(const QString& report, const char* name) {
        const QString path = goldenPath(name);
        // With this variable set the golden file is rewritten from the current report and nothing
        // is compared, so such a run accepts whatever the program wrote. The changed files have to
        // be read before they are kept.
        if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
            writeAll(path, report.toUtf8());
            return;
        }
        EXPECT_EQ(report, QString::fromUtf8(readAll(path))) << name;
    }

    // The paths the text editor was started with.
    QStringList shown() const {
        QStringList paths;
        for (const auto& [program, arguments] : m_ui.startedPrograms())
            if (program == QCoreApplication::applicationFilePath()) paths += arguments;
        return paths;
    }

    // Takes complete SQL tuples with the coordinates in hundredths: (2,'South',1,1,1000,256) is
    // well 2 in country 1 and projection 1, at easting 10.00 and northing 2.56.
    void insertWells(const QString& values) {
        exec(
            QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing) VALUES ") +
            values);
    }

    support::RecordingView m_view;
};

// CDP-coordinate files --------------------------------------------------------------------------------------

TEST_P(EditLineCommands, CreateUkooaWritesTheListInWindows1250AndReadsBack) {
    exec(QStringLiteral("UPDATE lines SET line='Ló-ő1' WHERE rowid=1"));
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_UKOOA_CREATE), 0);
    const QString path = m_dir.file(QStringLiteral("Ló-ő1_coordinates.uko"));
    // In Windows-1250 the letters ó and ő take one byte each, in UTF-8 two, so comparing bytes
    // settles the encoding and the CR LF line ends as well as the numbers. The file's name is not
    // encoded this way and keeps its letters.
    const QByteArray expected = platform::toWindows1250(
        QStringLiteral("Ló-ő1 101 1.23 4.56\r\nLó-ő1 102 26.23 4.56\r\nLó-ő1 103 51.23 4.56\r\n"));
    EXPECT_EQ(fileBytes(path), expected);
    EXPECT_EQ(shown(), QStringList{path});

    // The file reads back through the CDP import as the rows it came from.
    exec(QStringLiteral("UPDATE projects SET client_id=1,projection_id=1 WHERE rowid=1"));
    lines::UkooaImport import(db());
    import.setProjectId(QStringLiteral("1"));
    ASSERT_TRUE(import.loadProject());
    ASSERT_TRUE(import.readFiles({path}));
    ASSERT_EQ(import.rowCount(), 1);
    EXPECT_EQ(import.cell(0, lines::UkooaImport::ColLine), QStringLiteral("Ló-ő1"));
    EXPECT_EQ(import.cell(0, lines::UkooaImport::ColSame), lines::UkooaImport::kYes);
    const auto rows = import.fileRowsOfBlock(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].cdp, 102);
    // The stored 2623 was written as 26.23 and comes back as 2623, so nothing is lost on the way
    // through the text.
    EXPECT_EQ(rows[1].easting, 2623);
    EXPECT_EQ(rows[1].northing, 456);
}

TEST_P(EditLineCommands, CreateUkooaCleansTheNameAndWorksInALongFolder) {
    exec(QStringLiteral("UPDATE lines SET line='A/B' WHERE rowid=1"));
    // Temporary folder, separator and the row of d's add up to 150 characters. As a single folder
    // name it stays within the usual limit of 255.
    const QString deep = m_dir.file(QString(150 - m_dir.path().size() - 1, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_GE(deep.size(), 150);
    m_app->m_workingDirectory = deep;
    auto dlg = open(QStringLiteral("1"));
    run(*dlg, CEditLine::ID_UKOOA_CREATE);
    const QString path = QDir(deep).filePath(QStringLiteral("A_B_coordinates.uko"));
    // The slash is replaced in the file name alone, where it would point into a folder A. The
    // contents keep the line's real name, which the import needs to find the line again. These 14
    // bytes end inside the northing, just after its first digit.
    EXPECT_EQ(fileBytes(path).left(14), QByteArray("A/B 101 1.23 4"));

    // A folder that does not exist cannot take the file.
    m_app->m_workingDirectory = m_dir.file(QStringLiteral("missing"));
    // The same dialog is used again, so the working folder is taken when the command runs and not
    // when the editor opens.
    m_ui.expectMessage(QStringLiteral("A_B_coordinates.uko file open error!\n"));
    run(*dlg, CEditLine::ID_UKOOA_CREATE);
}

TEST_P(EditLineCommands, CreateUkooaOnAFullDiskKeepsTheGoodFileAndOpensNothing) {
    auto dlg = open(QStringLiteral("1"));
    run(*dlg, CEditLine::ID_UKOOA_CREATE);
    const QString path = m_dir.file(QStringLiteral("L1_coordinates.uko"));
    // The first run serves to learn the size. The three rows of L1 take 18 + 19 + 19 = 56 bytes,
    // so the limit of size - 8 below is 48 and falls inside the third row.
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 20);
    const QByteArray good("L1 101 9.99 9.99\r\n");
    writeAll(path, good);
    const std::size_t shown = m_ui.startedPrograms().size();
    // The error text contains the whole path and is searched for inside the limited run, so it is
    // not announced with expectMessage.
    m_ui.allowUnexpectedMessages();
    // The disk fills inside the last bytes the file buffers.
    const int code = support::RunWithFileSizeLimit(size - 8, [&] {
        run(*dlg, CEditLine::ID_UKOOA_CREATE);
        if (!m_ui.messageTexts()
                 .join(QLatin1Char('|'))
                 .contains(path + QStringLiteral(" file write error!\n")))
            return 1;
        return m_ui.startedPrograms().size() == shown ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileBytes(path), good);
    // The pattern would also catch a partly written file left under a similar name, so the failed
    // write must clean up after itself as well as spare the old contents.
    EXPECT_EQ(reports(QStringLiteral("L1_coordinates*")), QStringList{QStringLiteral("L1_coordinates.uko")});
}

TEST_P(EditLineCommands, DeleteCdpCoordinatesAsksAndClearsTheFlagInOneTransaction) {
    exec(QStringLiteral("UPDATE lines SET cdpcoords=3 WHERE rowid=1"));
    auto dlg = open(QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("Do you really want to delete CDP coordinates?"), platform::IDNO);
    run(*dlg, CEditLine::ID_UKOOA_DELETE);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id=1")), QStringLiteral("3"));

    // A trigger refusing the flag's update keeps the rows and the flag.
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON lines BEGIN SELECT RAISE(ABORT,'kept'); END"));
    m_ui.expectMessage(QStringLiteral("Do you really want to delete CDP coordinates?"), platform::IDYES);
    // The refused update takes the whole deletion back: whichever of the two statements runs
    // first, the three rows, the flag and the list on screen must agree afterwards. The message
    // holds the failing SQL and the trigger's own text.
    m_ui.expectMessage(QStringLiteral("UPDATE lines SET cdpcoords=0 WHERE rowid=?\nkept"));
    run(*dlg, CEditLine::ID_UKOOA_DELETE);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id=1")), QStringLiteral("3"));
    EXPECT_EQ(query(QStringLiteral("SELECT cdpcoords FROM lines WHERE rowid=1")), QStringLiteral("3"));
    EXPECT_EQ(dlg->cdpList()->GetItemCount(), 3);
    exec(QStringLiteral("DROP TRIGGER keep"));

    m_ui.expectMessage(QStringLiteral("Do you really want to delete CDP coordinates?"), platform::IDYES);
    run(*dlg, CEditLine::ID_UKOOA_DELETE);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id=1")), QStringLiteral("0"));
    // Only the flag goes to 0. The gap and the first and last CDP keep their stored values
    // although the rows they describe are gone.
    EXPECT_EQ(query(QStringLiteral("SELECT cdpcoords,cdpgap,firstcdp,lastcdp FROM lines WHERE rowid=1")),
              QStringLiteral("0|12.5|101|1101"));
    EXPECT_EQ(dlg->cdpList()->GetItemCount(), 0);
    EXPECT_EQ(dlg->cdpGroup()->title(), QStringLiteral("CDP coordinates:"));
    // "Create UKOOA file" keeps its state and now writes an empty file.
    EXPECT_TRUE(dlg->commandAction(CEditLine::ID_UKOOA_CREATE)->isEnabled());
    run(*dlg, CEditLine::ID_UKOOA_CREATE);
    const QString path = m_dir.file(QStringLiteral("L1_coordinates.uko"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(fileBytes(path).isEmpty());
}

TEST_P(EditLineCommands, ReadUkooaRunsTheImportForTheEditorsProject) {
    auto dlg = open(QStringLiteral("1"));
    // The expectations inside the handler run only if the import dialog opens, so this flag is
    // what makes the test fail when it does not.
    bool ran = false;
    m_ui.onModal<CReadUKOOA>([&ran](CReadUKOOA& read) {
        ran = true;
        EXPECT_EQ(read.m_caption,
                  QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files"));
        EXPECT_EQ(read.m_projectId, QStringLiteral("1"));
        return int(platform::IDCANCEL);
    });
    run(*dlg, CEditLine::ID_UKOOA_READ);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg->cdpList()->GetItemCount(), 3);
    // Without the edit right the command does nothing.
    m_app->m_mayEdit = 0;
    run(*dlg, CEditLine::ID_UKOOA_READ);
}

// The acquired line's figures ------------------------------------------------------------------------------

TEST_P(EditLineCommands, GfpsFromTheAcquiredLineReachTheEditsOnly) {
    exec(QStringLiteral("INSERT INTO alines (xid,line,numberofrecords,mingfp,maxgfp,gfpgap) VALUES "
                        "(11,'A1',300,100100,130000,'12.4'),(12,'A2',20,100100,130000,'27.6')"));
    exec(QStringLiteral("UPDATE lines SET aline_id=11 WHERE rowid=1"));
    const QString before = query(QStringLiteral("SELECT * FROM lines"));
    auto dlg = open(QStringLiteral("1"));
    run(*dlg, CEditLine::ID_NATURALIA_GFPS);
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_RECORDS), QStringLiteral("300"));
    // The acquired line stores these numbers a hundred times larger: 100100 becomes 1001 and
    // 130000 becomes 1300. The gap 12.4 is rounded to 10, and the length follows from the three
    // edits: (1300 - 1001) * 10 = 2990.
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MINGFP), QStringLiteral("1001"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_MAXGFP), QStringLiteral("1300"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_GFPGAP), QStringLiteral("10"));
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_GFPLENGTH), QStringLiteral("2990"));
    // The whole table is compared with its state before the command, so a write to any column of
    // any line would show.
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM lines")), before);

    exec(QStringLiteral("UPDATE alines SET gfpgap='25' WHERE rowid=11"));
    // The editor is opened anew to work from the changed gap. 25 is already a multiple of five, so
    // the length is 299 * 25 = 7475.
    dlg = open(QStringLiteral("1"));
    run(*dlg, CEditLine::ID_NATURALIA_GFPS);
    EXPECT_EQ(controlText(*dlg, CEditLine::IDC_GFPLENGTH), QStringLiteral("7475"));

    // Without an acquired line the range and records empty, gap and length are 0.
    auto unlinked = open(QStringLiteral("2"));
    run(*unlinked, CEditLine::ID_NATURALIA_GFPS);
    EXPECT_EQ(controlText(*unlinked, CEditLine::IDC_RECORDS), QString());
    EXPECT_EQ(controlText(*unlinked, CEditLine::IDC_MINGFP), QString());
    EXPECT_EQ(controlText(*unlinked, CEditLine::IDC_MAXGFP), QString());
    EXPECT_EQ(controlText(*unlinked, CEditLine::IDC_GFPGAP), QStringLiteral("0"));
    EXPECT_EQ(controlText(*unlinked, CEditLine::IDC_GFPLENGTH), QStringLiteral("0"));
}

// SEG-Y ---------------------------------------------------------------------------------------------------

TEST_P(EditLineCommands, SegyOpensInTheViewerAsOneArgument) {
    const QString programs = m_dir.file(QStringLiteral("bin"));
    // Both the folder and the file name contain spaces, so a command line split at spaces would
    // reach the viewer as several arguments. The check below wants exactly one.
    const QString segy = m_dir.file(QStringLiteral("segy files"));
    ASSERT_TRUE(QDir().mkpath(programs));
    ASSERT_TRUE(QDir().mkpath(segy));
    writeAll(QDir(programs).filePath(QStringLiteral("ysee")), "#!/bin/sh\n");
    m_app->m_programFolder = programs;
    m_app->m_segyDirectory = segy;
    exec(QStringLiteral("UPDATE lines SET stacked_segy='L 1 stack.segy',migrated_segy='' WHERE rowid=1"));
    writeAll(QDir(segy).filePath(QStringLiteral("L 1 stack.segy")), "x");
    auto dlg = open(QStringLiteral("1"));
    // The editor is shown for real here because the test asks whether it is still visible after
    // the viewer has started.
    dlg->show();
    run(*dlg, CEditLine::ID_SEGY_STACKED);
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms()[0].first, QDir(programs).filePath(QStringLiteral("ysee")));
    EXPECT_EQ(m_ui.startedPrograms()[0].second,
              QStringList{QDir(segy).filePath(QStringLiteral("L 1 stack.segy"))});
    EXPECT_TRUE(dlg->isVisible());

    // An empty migrated name does nothing; a missing file is reported.
    run(*dlg, CEditLine::ID_SEGY_MIGRATED);
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
    QFile::remove(QDir(segy).filePath(QStringLiteral("L 1 stack.segy")));
    m_ui.expectMessage(QStringLiteral("L 1 stack.segy file not found!"));
    run(*dlg, CEditLine::ID_SEGY_STACKED);
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
    dlg->hide();
}

TEST_P(EditLineCommands, UnderTheRealLoopTheSegyViewerLeavesTheEditorRunningWithWhatWasTyped) {
    const QString programs = m_dir.file(QStringLiteral("bin"));
    const QString segy = m_dir.file(QStringLiteral("segy files"));
    ASSERT_TRUE(QDir().mkpath(programs));
    ASSERT_TRUE(QDir().mkpath(segy));
    writeAll(QDir(programs).filePath(QStringLiteral("ysee")), "#!/bin/sh\n");
    m_app->m_programFolder = programs;
    m_app->m_segyDirectory = segy;
    exec(QStringLiteral("UPDATE lines SET stacked_segy='L 1 stack.segy' WHERE rowid=1"));
    writeAll(QDir(segy).filePath(QStringLiteral("L 1 stack.segy")), "x");
    auto dlg = open(QStringLiteral("1"));
    auto* line = dlg->findChild<QLineEdit*>(QString::number(CEditLine::IDC_LINE));
    ASSERT_NE(line, nullptr);
    // The steps are queued first and played inside loop.run(), each when the editor is the active
    // window. If opening the viewer ended the editor, the second and third steps would have
    // nothing to act on.
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // Opened twice, then left with Cancel.
    for (int time = 1; time <= 2; ++time)
        loop.step(QStringLiteral("type and open the stacked SEG-Y"), Loop::is(dlg.get()), [&](QWidget*) {
            // Each round adds one x to what stands in the field. Two of them at the end prove that
            // the first command neither reloaded the line nor threw away the typed text.
            line->setText(line->text() + QLatin1Char('x'));
            dlg->RunCommand(CEditLine::ID_SEGY_STACKED);
        });
    loop.step(QStringLiteral("Cancel in the editor"), Loop::is(dlg.get()), [&](QWidget*) {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(line->text().endsWith(QStringLiteral("xx"))) << line->text().toStdString();
        dlg->reject();
    });
    EXPECT_EQ(loop.run(*dlg), int(platform::IDCANCEL));
    EXPECT_EQ(m_ui.startedPrograms().size(), 2u);
    EXPECT_EQ(query(QStringLiteral("SELECT line FROM lines WHERE rowid=1")).endsWith(QStringLiteral("xx")), false);
}

// Wells ---------------------------------------------------------------------------------------------------

// L1 runs east through (1.23, 4.56), (26.23, 4.56) and (51.23, 4.56) on EOV (projection 1).
TEST_P(EditLineCommands, NearestWellReportsTheFirstNearestAndEndsTheEditor) {
    // L1 lies at northing 456. South and North are both 200 units away and South comes first, so
    // it wins the tie. Other is a single unit away but in projection 2, so it must not be
    // considered. Far is 5000 - 456 = 4544 units off.
    insertWells(QStringLiteral("(1,'Far',1,1,2000,5000),(2,'South',1,1,1000,256),(3,'Other',1,2,1000,457),"
                               "(4,'North',1,1,1500,656)"));
    m_app->m_reshowParent = 1;
    m_app->m_reshowParent2 = 1;
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELL), int(platform::IDOK));
    // Only the first flag is cleared here, in contrast to the display command below, which clears
    // both.
    EXPECT_EQ(m_app->m_reshowParent, 0);
    EXPECT_EQ(m_app->m_reshowParent2, 1);
    EXPECT_EQ(m_view.clears, 1);
    EXPECT_EQ(m_view.wellNames, 1);
    EXPECT_EQ(m_view.reloadedLines, std::vector<std::int64_t>{1});
    EXPECT_EQ(m_view.reloadedWells, std::vector<std::int64_t>{2});
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
    EXPECT_TRUE(dlg->m_wellDistances.empty());
    // The name is taken before takeReport() deletes the file, since the path given to the text
    // editor is checked against it.
    const QStringList names = reports(QStringLiteral("Nearest well to the line L1_*.txt"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(shown(), QStringList{m_dir.file(names.front())});
    expectGolden(takeReport(QStringLiteral("Nearest well to the line L1_*.txt")), "nearest_well.txt");
}

// The report is written and shown before the answer of the map matters. When the view refuses the
// reload, the editor keeps running and the parent's flag stays at 1.
TEST_P(EditLineCommands, NearestWellWithAFailedReloadKeepsTheEditorOpen) {
    insertWells(QStringLiteral("(1,'W',1,1,1000,256)"));
    m_view.reloadAnswer = false;
    m_app->m_reshowParent = 1;
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELL), 0);
    EXPECT_EQ(m_app->m_reshowParent, 1);
    EXPECT_EQ(shown().size(), 1);
}

TEST_P(EditLineCommands, WellsWithoutTheLinesProjectionOrCoordinatesAreReported) {
    insertWells(QStringLiteral("(1,'Other',1,2,1000,457)"));
    auto dlg = open(QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("No wells having the same projection system"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELL), 0);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(m_view.reloads, 0);

    // Line L2 lacks both coordinates and matching wells, and both are reported: the command does
    // not stop at the first finding. The strip command gives the same two messages, but after
    // asking for the width.
    auto bare = open(QStringLiteral("2"));
    m_ui.expectMessage(QStringLiteral("No CDP coordinates of line L2"));
    m_ui.expectMessage(QStringLiteral("No wells having the same projection system"));
    run(*bare, CEditLine::ID_NEAREST_WELL);
    m_ui.onModal<CGetString>([](CGetString& ask) {
        EXPECT_EQ(ask.m_caption, QStringLiteral("Give the distance in meter from the line!"));
        // The dialog arrives with 2000 already filled in, so confirming it unchanged searches two
        // kilometres.
        EXPECT_EQ(ask.m_text, QStringLiteral("2000"));
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("No CDP coordinates of line L2"));
    m_ui.expectMessage(QStringLiteral("No wells having the same projection system"));
    run(*bare, CEditLine::ID_NEAREST_WELLS);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(EditLineCommands, WellsInAStripListEveryWellCloserThanTheWidth) {
    // 1999.99 m and 2000.00 m north of the line, one on it, one beyond its east end, one of another
    // projection, one south (right of the direction).
    insertWells(
        QStringLiteral("(1,'Inside',1,1,3000,200455),(2,'Edge',1,1,3000,200456),(3,'On',1,1,2623,456),"
                       "(4,'Beyond',1,1,6000,456),(5,'Other',1,2,3000,500),(6,'South',1,1,1000,256)"));
    m_app->m_reshowParent = 1;
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CGetString>([](CGetString& ask) {
        ask.m_text = QStringLiteral("2000");
        return int(platform::IDOK);
    });
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELLS), int(platform::IDOK));
    EXPECT_EQ(m_app->m_reshowParent, 0);
    // The comparison is strict. Inside is 200455 - 456 = 199999 units away, below the 200000 of
    // 2000 m, and Edge is exactly 200000 and left out. Beyond counts from the end of the line,
    // 6000 - 5123 = 877 units. South shows that both sides belong to the strip.
    EXPECT_EQ(m_view.reloadedWells, (std::vector<std::int64_t>{1, 3, 4, 6}));
    EXPECT_EQ(m_view.reloadedLines, std::vector<std::int64_t>{1});
    EXPECT_EQ(m_view.wellNames, 1);
    const QString report = takeReport(QStringLiteral("Wells in a 2000 meter strip of line L1_*.txt"));
    expectGolden(report, "wells_in_strip.txt");
    // Metres are cut and not rounded: 1999.99 m is printed as 1999, though rounding would give
    // 2000.
    EXPECT_TRUE(report.contains(QStringLiteral("1999\t")));
    EXPECT_FALSE(report.contains(QStringLiteral("Edge")));
}

// The well lies exactly on the line, at distance 0, and 0 is not less than a width of 0. So even
// this well is left out, and the command reports that there is none and leaves the map alone.
TEST_P(EditLineCommands, WellsInAZeroStripAreNone) {
    insertWells(QStringLiteral("(3,'On',1,1,2623,456)"));
    auto dlg = open(QStringLiteral("1"));
    m_ui.onModal<CGetString>([](CGetString& ask) {
        ask.m_text = QStringLiteral("0");
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("No wells in the 0 meter distance."));
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELLS), 0);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(m_view.reloads, 0);
    // Cancel asks nothing more.
    m_ui.onModal<CGetString>([](CGetString&) { return int(platform::IDCANCEL); });
    run(*dlg, CEditLine::ID_NEAREST_WELLS);
}

TEST_P(EditLineCommands, ASingleCdpLineGivesADefinedReport) {
    // The remaining CDP 102 is at (26.23, 4.56) and the well 2.00 m south of it. One point gives
    // no direction, so the distance is a positive 2 although the well lies south, and the CDP is
    // -1.
    exec(QStringLiteral("DELETE FROM cdpcoords WHERE cdpnumber<>102"));
    insertWells(QStringLiteral("(1,'South',1,1,2623,256)"));
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_NEAREST_WELL), int(platform::IDOK));
    const QString report = takeReport(QStringLiteral("Nearest well to the line L1_*.txt"));
    EXPECT_TRUE(report.contains(QStringLiteral("distance: 2 meter\nCDP:      -1\n"))) << report.toStdString();
}

// The map -------------------------------------------------------------------------------------------------

TEST_P(EditLineCommands, DisplayRequestsTheLineAndAsksForItsSpsPoints) {
    // 70000 does not fit in 16 bits; an id cut to that size would appear as 4464 in the request
    // checked below.
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (70000,'A70000')"));
    exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE rowid=1"));
    m_view.loadable.insert(app::ObjectKind::SpsLines2D);
    m_app->m_reshowParent = 1;
    m_app->m_reshowParent2 = 1;
    auto dlg = open(QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("SPS coordintes belong to the line. Do you want to display them?"),
                       platform::IDYES);
    // The display command ends the editor with IDCANCEL, where the well commands end it with IDOK,
    // so nothing in the editor is taken as confirmed.
    EXPECT_EQ(run(*dlg, CEditLine::ID_DISPLAY_COORDINATES), int(platform::IDCANCEL));
    EXPECT_EQ(m_view.reloadedLines, std::vector<std::int64_t>{1});
    ASSERT_EQ(m_view.requests().m_spsLinesToDisplay.size(), 1u);
    EXPECT_EQ(m_view.requests().m_spsLinesToDisplay[0].alineId, 70000);
    EXPECT_EQ(m_view.requests().m_spsLinesToDisplay[0].lineId, 1);
    EXPECT_EQ(m_app->m_reshowParent, 0);
    EXPECT_EQ(m_app->m_reshowParent2, 0);

    // No drops the pair.
    dlg = open(QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("SPS coordintes belong to the line."), platform::IDNO);
    run(*dlg, CEditLine::ID_DISPLAY_COORDINATES);
    EXPECT_EQ(m_view.reloadedSpsLines.size(), 0u);

    // A view that cannot draw SPS points asks nothing.
    m_view.loadable.erase(app::ObjectKind::SpsLines2D);
    dlg = open(QStringLiteral("1"));
    run(*dlg, CEditLine::ID_DISPLAY_COORDINATES);
    EXPECT_EQ(m_view.reloadedSpsLines.size(), 0u);
}

// The map is still reloaded once, but without any line in the request. The refused reload then
// leaves the editor open and the parent's flag as it was.
TEST_P(EditLineCommands, DisplayOfALineWithoutCoordinatesRequestsNothing) {
    auto dlg = open(QStringLiteral("3"));
    m_app->m_currentProjectionId = QStringLiteral("3");
    m_view.reloadAnswer = false;
    m_app->m_reshowParent = 1;
    EXPECT_EQ(run(*dlg, CEditLine::ID_DISPLAY_COORDINATES), 0);
    EXPECT_EQ(m_view.reloads, 1);
    EXPECT_TRUE(m_view.reloadedLines.empty());
    EXPECT_EQ(m_app->m_reshowParent, 1);
}

TEST_P(EditLineCommands, ACancelledProjectionQuestionLeavesTheEditorOpenAndNothingRequested) {
    m_app->m_currentProjectionId = QStringLiteral("2");
    app::Windows::provide<app::ProjectionQuestionFields>(
        [](QWidget*, app::ProjectionQuestionFields&) { return int(platform::IDCANCEL); });
    m_view.requests().m_lineIdsToDisplay = {9};
    m_view.requests().m_spsLinesToDisplay.push_back({9, 9, 0, 0});
    auto dlg = open(QStringLiteral("1"));
    EXPECT_EQ(run(*dlg, CEditLine::ID_DISPLAY_COORDINATES), 0);
    EXPECT_TRUE(m_view.requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view.requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(m_view.reloads, 0);
}

TEST_P(EditLineCommands, CtrlEnterDisplaysTheLine) {
    auto dlg = open(QStringLiteral("1"));
    // The key bypasses run(), so the result is reset here. The key goes to the CDP list and not to
    // the dialog, which shows that the shortcut also works while the list has the focus.
    dlg->setResult(0);
    QTest::keyClick(dlg->cdpList(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_view.reloads, 1);
    EXPECT_EQ(m_view.reloadedLines, std::vector<std::int64_t>{1});
    EXPECT_EQ(dlg->result(), int(platform::IDCANCEL));
}

TEST_P(EditLineCommands, CommandsAreEnabledWhereTheyCanRun) {
    auto dlg = open(QStringLiteral("1"));
    for (const int id : {CEditLine::ID_UKOOA_READ, CEditLine::ID_UKOOA_CREATE, CEditLine::ID_UKOOA_DELETE,
                         CEditLine::ID_NATURALIA_GFPS, CEditLine::ID_SPS_HEADER, CEditLine::ID_NEAREST_WELL,
                         CEditLine::ID_NEAREST_WELLS, CEditLine::ID_SEGY_STACKED, CEditLine::ID_SEGY_MIGRATED,
                         CEditLine::ID_DISPLAY_COORDINATES})
        EXPECT_TRUE(dlg->commandAction(id)->isEnabled()) << id;
    // Without a map the map commands stay disabled.
    app::Windows::setView(nullptr);
    // This editor is built after the view has been withdrawn and OnInitDialog is not called, so
    // the constructor alone must disable the map commands.
    CEditLine plain(app());
    for (const int id :
         {CEditLine::ID_NEAREST_WELL, CEditLine::ID_NEAREST_WELLS, CEditLine::ID_DISPLAY_COORDINATES})
        EXPECT_FALSE(plain.commandAction(id)->isEnabled()) << id;
}

INSTANTIATE_ON_BOTH_LIBRARIES(EditLineCommands);

// The header of the acquired line, from its 2D SPS database in separated and in united mode.
class EditLineHeader : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    // The application is not made by the base class, because the library and the mode come from
    // the test parameter, which SetUp() reads first.
    EditLineHeader() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        m_app->m_mayEdit = 1;
        // The mode is set before the databases are opened. In united mode one file, sps2D.db,
        // holds the SPS data of all lines; in separated mode the database is switched by the
        // acquired line's id, here 5.
        m_app->m_separated = separated() ? 1 : 0;
        openMainFile(QStringLiteral("main.db"), library);
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (5,'A5'),(6,'A6')"));
        exec(QStringLiteral("INSERT INTO lines (xid,line,aline_id) VALUES (1,'L1',5),(2,'L2',NULL)"));
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps2DDatabase(m_dir.file(QStringLiteral("sps2D.db")), db::SpsOpening::Create), 1);
        } else {
            ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create).ok());
        }
        CSqliteDB& sps = *m_app->m_sps2DDb;
        support::execOrFail(sps, QStringLiteral("INSERT INTO headers (aproject_id,id,line) VALUES "
                                                "(0,5,'H0100 line A5'),(0,6,'H0100 other'),(7,5,'H 3D'),"
                                                "(0,5,'H0200 second')"));
        // Another block is current when the command starts.
        if (separated()) m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create);
    }
    bool separated() const { return std::get<1>(GetParam()); }
    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }
    std::unique_ptr<CEditLine> open(const QString& rowid) {
        auto dlg = std::make_unique<CEditLine>(app());
        dlg->m_rowid = rowid;
        dlg->OnInitDialog();
        return dlg;
    }
};

TEST_P(EditLineHeader, HeaderListsTheAcquiredLinesHRecordsInQueryOrder) {
    auto dlg = open(QStringLiteral("1"));
    dlg->RunCommand(CEditLine::ID_SPS_HEADER);
    const QStringList names = QDir(m_dir.path()).entryList({QStringLiteral("headertable_*.txt")});
    ASSERT_EQ(names.size(), 1);
    const QString text = QString::fromUtf8(fileBytes(m_dir.file(names.front())));
    EXPECT_TRUE(text.contains(QStringLiteral("haedertable")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n\r\nH0100 line A5\r\nH0200 second\r\n")))
        << text.toStdString();
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    EXPECT_EQ(m_ui.startedPrograms()[0].second, QStringList{m_dir.file(names.front())});

    auto unlinked = open(QStringLiteral("2"));
    m_ui.expectMessage(QStringLiteral("No acquired line belong to the processed line!"));
    unlinked->RunCommand(CEditLine::ID_SPS_HEADER);
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
}

// Two libraries times two modes give four runs. GoogleTest wants unique suffixes of letters,
// digits and underscores, so the names are put together from both parameters, for example
// sqlcipher_separated.
INSTANTIATE_TEST_SUITE_P(Libraries, EditLineHeader,
                         ::testing::Combine(::testing::Values(kCipher, kPlain), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                             return std::string(std::get<0>(info.param) == kCipher ? "sqlcipher"
                                                                                   : "sqlite3") +
                                    (std::get<1>(info.param) ? "_separated" : "_united");
                         });

} // namespace linestest
