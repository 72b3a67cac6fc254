// The 2D project editor's files: the CDP-coordinate file, the Circé file and the project listing.
#include "FileSizeLimit.h"
#include "ProjectsFixture.h"

#include "controls/ColumnsList.h"
#include "projects/EditProject2D.h"
#include "projects/ProjectCdpFiles.h"
#include "reference/SelectProjection.h"
#include "support/RealModalLoop.h"
#include "support/SystemText.h"

#include <QDir>

#include <cerrno>

using projectstest::ProjectsTest;

namespace {

// The macro must be a string literal, because it is joined with "/" at compile time.
QString goldenPath(const char* name) {
    return QStringLiteral(ZELMOR_PROJECTS_TEST_DATA "/") + QLatin1String(name);
}

// The file without its first line, which holds the database's path and time.
QByteArray withoutFirstLine(const QByteArray& bytes) {
    // The line is replaced by a marker rather than dropped, so the expected texts still show where
    // the header stands. Bytes without any line feed give an empty array, which then fails the
    // comparison instead of passing as a file.
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? QByteArray() : QByteArray("<database line>\r\n") + bytes.mid(end + 1);
}

// Project 30 "Lambert" in the zone "L2" with four lines: two with coordinates, one with a 25-character
// name, one without coordinates; project 31 "Pannon 2" in EOV with one line.
class EditProject2DExportsTest : public ProjectsTest {
protected:
    // A fatal assertion in the base SetUp returns from that function only. Without the check the
    // inserts would run on a fixture that is half set up.
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (10,1,'L2'),(11,1,'L2E')"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id,client_id,"
            "processor_id,projection_id,reportnumber,comment) VALUES "
            "(30,'Lambert','2',123,1,1,2,10,77,'north'),(31,'Pannon 2','2',124,1,1,2,1,0,'')"));
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,numberofrecords) VALUES (301,'L12',30,4),"
                            "(302,'ABCDEFGHIJKLMNOPQRSTUVWXY',30,5),(303,'Empty',30,6),(304,'Győr',30,7),"
                            "(311,'P7',31,1)"));
        // Coordinates are stored in hundredths of the unit the files show: easting 60000012 is
        // written as 600000.12 and -150 as -1.50.
        exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES "
                            "(301,1001,60000012,12345678),(301,1002,60002512,12345678),"
                            "(302,7,-150,99),(304,2,100,200),(311,5,65000000,23000000)"));
        // Loading comes after the inserts, since caches filled earlier could not hold projections
        // 10 and 11.
        ASSERT_EQ(app().LoadLookupCaches(), 1);
    }

    // The file is closed when out leaves scope, so the bytes are on disk before the caller runs
    // the next command. A failed ASSERT leaves this helper only; the test itself goes on.
    void writeBytes(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // Gives bare file names, read afresh on each call. The pattern is a wildcard because some
    // names carry the time of writing; path() turns a name into a full path.
    QStringList files(const QString& pattern) const { return QDir(m_dir.path()).entryList({pattern}); }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Queues the answer to the zone question, so it must be called before the command that asks.
    // The dialog must open with the project's own zone, L2 as number 1. Answering 1 therefore
    // keeps the coordinates as they are, and 2 asks for L2E.
    void answerZone(int zone) {
        m_ui.onModal<CSelectProjection>([zone](CSelectProjection& d) {
            EXPECT_EQ(d.m_inputProjection, QStringLiteral("L2"));
            EXPECT_EQ(d.m_inputZone, 1);
            d.m_outputZone = zone;
            return int(platform::IDOK);
        });
    }

    void expectGolden(const QByteArray& bytes, const char* golden) {
        const QString goldenFile = goldenPath(golden);
        // With this variable set the golden file is overwritten with the current bytes, so the
        // comparison below reads back what was just written. Such a run renews the expected file
        // and checks nothing; look at the difference before keeping it. The inner scope closes the
        // file before it is read.
        if (qEnvironmentVariableIsSet("ZELMOR_WRITE_GOLDEN")) {
            QFile out(goldenFile);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        EXPECT_EQ(bytes, projectstest::fileBytes(goldenFile)) << golden;
    }

    // Joins the arguments of every program started so far and leaves out the program names. An
    // exported file is shown by starting a program with its path, so this is the list of files
    // shown, in order.
    QStringList shownFiles() const {
        QStringList shown;
        for (const auto& [program, arguments] : m_ui.startedPrograms())
            shown += arguments;
        return shown;
    }
};

TEST_P(EditProject2DExportsTest, AnL2ProjectConvertedToL2EWritesEveryLineSortedWithTheNewZoneInItsName) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    answerZone(2);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UKOOA_ALL));
    const QStringList written = files(QStringLiteral("Lambert_UKOOA_L2E.uko_*.txt"));
    // Fatal, because front() below needs an element.
    ASSERT_EQ(written.size(), 1);
    const QByteArray bytes = projectstest::fileBytes(path(written.front()));
    // The header: the database line centred and two empty lines, in the rows' code page.
    EXPECT_TRUE(bytes.startsWith("        ")) << bytes.left(80).toStdString();
    // The database line differs from run to run, so the golden file covers what follows it: the
    // two empty lines and the rows.
    expectGolden(withoutFirstLine(bytes), "ukooa_l2e.txt");
    EXPECT_EQ(shownFiles(), QStringList({path(written.front())}));
    // Every row was selected and stays so.
    EXPECT_EQ(dlg->list()->GetSelectedCount(), 4);
    // The count is of selected lines, not of lines with coordinates: "Empty" is one of the four.
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Creating UKOOA file of 4 lines ..."}));
}

TEST_P(EditProject2DExportsTest, TheProjectsOwnZoneWritesUnconvertedWithTheProjectionName) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    // Start from no selection, so that L12 is the one selected line whatever the editor had
    // selected on opening. The row is then found by its text, which does not depend on the list's
    // sort order.
    dlg->list()->clearSelection();
    for (int r = 0; r < dlg->list()->GetItemCount(); ++r)
        if (dlg->list()->GetCellText(r, CEditProject2D::LC_LINE) == QStringLiteral("L12"))
            dlg->list()->SetItemSelected(r, true);
    answerZone(1);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UKOOA_SELECTED));
    const QStringList written = files(QStringLiteral("Lambert_UKOOA_L2.uko_*.txt"));
    ASSERT_EQ(written.size(), 1);
    // No conversion took place: 60000012 and 60002512 come out as 600000.12 and 600025.12, and the
    // northing 12345678 as 123456.78 in both rows.
    EXPECT_EQ(withoutFirstLine(projectstest::fileBytes(path(written.front()))),
              QByteArray("<database line>\r\n\r\n\r\n"
                         "L12                  1001           600000.12      123456.78\r\n"
                         "L12                  1002           600025.12      123456.78\r\n"));
}

TEST_P(EditProject2DExportsTest, AProjectOutsideTheLambertZonesIsNotAskedAndCancelWritesNothing) {
    auto eov = openEditor2D(QStringLiteral("31"));
    // No answer for a zone dialog is queued here, since project 31 is in EOV and the export must
    // go straight to the file.
    EXPECT_TRUE(eov->RunCommand(CEditProject2D::ID_UKOOA_ALL));
    const QStringList written = files(QStringLiteral("Pannon 2_UKOOA_EOV.uko_*.txt"));
    ASSERT_EQ(written.size(), 1);
    // The first line break ends the database line and the next two are the empty header lines, so
    // P7 must be the first and last row of the file.
    EXPECT_TRUE(
        projectstest::fileBytes(path(written.front()))
            .endsWith("\r\n\r\n\r\nP7                      5           650000.00      230000.00\r\n"));

    auto lambert = openEditor2D(QStringLiteral("30"));
    m_ui.onModal<CSelectProjection>([](CSelectProjection&) { return int(platform::IDCANCEL); });
    // RunCommand returns true although the choice is cancelled: the result tells that the command
    // was run, not that a file was written.
    EXPECT_TRUE(lambert->RunCommand(CEditProject2D::ID_UKOOA_ALL));
    EXPECT_TRUE(files(QStringLiteral("Lambert_UKOOA_*")).isEmpty());
    // The one program started is the one for the EOV file above.
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);

    // Without a selected line the command does not run.
    lambert->list()->clearSelection();
    EXPECT_FALSE(lambert->RunCommand(CEditProject2D::ID_UKOOA_SELECTED));
    EXPECT_FALSE(lambert->RunCommand(CEditProject2D::ID_CIRCE_SELECTED));
}

TEST_P(EditProject2DExportsTest, TheCirceFileNamesPointsByLineAndCdpAndReplacesTheLastOne) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    const QString file = path(QStringLiteral("Lambert_CIRCE.txt"));
    const QByteArray bytes = projectstest::fileBytes(file);
    // This file has no database line and no time in it, so all its bytes can be compared.
    expectGolden(bytes, "circe.txt");
    EXPECT_TRUE(bytes.startsWith("ABCDEFGHIJKLMNOPQRSTUVWXY_7"));
    // The closing 123 belongs to the row layout and does not come from projectnumber2, which
    // happens to be 123 too: FormatCirceRow writes it without being given a project.
    EXPECT_TRUE(bytes.contains("L12_1001                      600000.12      123456.78   123\r\n"));
    // The rows are in a one-byte code page, where ő is F5; in UTF-8 it would take two bytes. The
    // hex escape ends before the r because r is no hex digit.
    EXPECT_TRUE(bytes.contains("Gy\xF5r_2"));
    EXPECT_EQ(shownFiles(), QStringList({file}));
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Creating Circé UKOOA file of 4 lines ..."}));

    exec(QStringLiteral("DELETE FROM cdpcoords WHERE line_id<>304"));
    // The Circé name holds no time, unlike the UKOOA name, so a second export meets the first file
    // and has to ask.
    m_ui.expectMessage(QStringLiteral("%1 already exists.\nReplace it?").arg(file), platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    EXPECT_EQ(projectstest::fileBytes(file),
              QByteArray("Gy\xF5r_2                             1.00           2.00   123\r\n"));
    EXPECT_EQ(files(QStringLiteral("*CIRCE*")).size(), 1);
}

TEST_P(EditProject2DExportsTest, UnderTheRealLoopTheCirceFileLeavesTheEditorRunning) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    const QString file = path(QStringLiteral("Lambert_CIRCE.txt"));
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // The steps are queued here and carried out while run() below executes the dialog. Each waits
    // for the editor to be the current window, so the second step is reached only if the export
    // has not closed it or left another dialog on top.
    loop.step(QStringLiteral("the Circé file of all lines"), Loop::is(dlg.get()),
              [&](QWidget*) { EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL)); })
        .step(QStringLiteral("the editor runs on"), Loop::is(dlg.get()), [&](QWidget*) {
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(shownFiles(), QStringList({file}));
            dlg->reject();
        });
    // IDCANCEL comes from the reject() in the second step, which shows that the editor ended there
    // and not during the export.
    EXPECT_EQ(loop.run(*dlg), int(platform::IDCANCEL));
    EXPECT_FALSE(projectstest::fileBytes(file).isEmpty());
}

TEST_P(EditProject2DExportsTest, AnExistingCirceFileStaysOnNoAndOnCancelAtTheFirstLine) {
    const QString file = path(QStringLiteral("Lambert_CIRCE.txt"));
    const QByteArray old("OLD_1      1.00      2.00   123\r\n");
    writeBytes(file, old);
    auto dlg = openEditor2D(QStringLiteral("30"));
    const QString question = QStringLiteral("%1 already exists.\nReplace it?").arg(file);
    m_ui.expectMessage(question, platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    EXPECT_EQ(projectstest::fileBytes(file), old);

    // Yes, then Cancel after the first of the four lines.
    m_ui.expectMessage(question, platform::IDYES);
    // By now the user has agreed to replace the file, so the old content must outlive that consent
    // until the new file is complete.
    m_ui.cancelProgressAtStep(1);
    m_ui.expectMessage(QStringLiteral("Cancelled: nothing was written to %1.").arg(file));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    EXPECT_EQ(projectstest::fileBytes(file), old);
    // No partly written file may stay beside the old one.
    EXPECT_EQ(files(QStringLiteral("*CIRCE*")), QStringList({"Lambert_CIRCE.txt"}));
    EXPECT_TRUE(shownFiles().isEmpty());
}

TEST_P(EditProject2DExportsTest, ADiskFullInTheLastBytesKeepsTheOldCirceFileAndSaysWhy) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    const QString file = path(QStringLiteral("Lambert_CIRCE.txt"));
    // The first export is a measuring run: its size sets the limit below. The content is then
    // swapped for a short old file, whose survival can be checked.
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 100);
    const QByteArray old("OLD_1      1.00      2.00   123\r\n");
    writeBytes(file, old);

    // The disk fills 10 bytes before the file's end: inside the bytes only the last flush writes.
    const int child = projectstest::RunWithFileSizeLimit(rlim_t(size - 10), [&] {
        m_ui.allowUnexpectedMessages();
        m_ui.expectMessage(QStringLiteral("%1 already exists.\nReplace it?").arg(file), platform::IDYES);
        dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL);
        const QStringList said = m_ui.messageTexts();
        if (said.size() != 2) return 1;
        // EFBIG is the system's error for a write beyond the file size limit, which stands in for
        // the full disk here.
        if (said[1] != QStringLiteral("%1 file write error!\n%2").arg(file, support::systemText(EFBIG)))
            return 2;
        // Only the first, whole file was shown.
        return m_ui.startedPrograms().size() == 1 ? 0 : 3;
    });
    EXPECT_EQ(child, 0);
    EXPECT_EQ(projectstest::fileBytes(file), old);
    EXPECT_EQ(files(QStringLiteral("*CIRCE*")), QStringList({"Lambert_CIRCE.txt"}));
}

TEST_P(EditProject2DExportsTest, TheProjectListingHasTheProjectBlockAndTheChosenColumns) {
    auto dlg = openEditor2D(QStringLiteral("30"));
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        // The handler takes the place of the dialog's own run, so it must fill the list itself
        // before ticking rows and then confirm. Row numbers in this list equal the editor's column
        // numbers, which is why r can be compared with the LC_ constants.
        d.OnInitDialog();
        for (int r = 0; r < d.m_columnList->GetItemCount(); ++r)
            d.m_columnList->SetCheck(r, r == CEditProject2D::LC_LINE || r == CEditProject2D::LC_RECORDS);
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LIST_PROJECT));
    const QStringList written = files(QStringLiteral("linesOfProject Lambert_*.txt"));
    ASSERT_EQ(written.size(), 1);
    const QString text = QString::fromUtf8(projectstest::fileBytes(path(written.front())));
    // The title has 24 characters; right-justified to 52 it gets 28 spaces in front, which centres
    // it in 80 columns.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Lines of project Lambert").rightJustified(52)));
    // From the project block on, the file is the golden one.
    const qsizetype block = text.indexOf(QStringLiteral("Project:"));
    // Refuses both -1, when the block is missing, and 0, when nothing stands before it.
    ASSERT_GT(block, 0);
    expectGolden(text.mid(block).toUtf8(), "list_of_project.txt");
    // The number is projectnumber2 followed by projectnumber1: 123 and 2 give 1232.
    EXPECT_TRUE(text.contains(QStringLiteral("Zedovudado project number: 1232\r\n")));
    EXPECT_EQ(shownFiles(), QStringList({path(written.front())}));

    // A cancelled column choice leaves the listing unshown.
    m_ui.onModal<CColumnsList>([](CColumnsList&) { return int(platform::IDCANCEL); });
    dlg->OnListProject();
    EXPECT_EQ(m_ui.startedPrograms().size(), 1u);
}

TEST_P(EditProject2DExportsTest, AProjectNameWithAPathWritesInsideTheWorkingDirectory) {
    // Each slash must become an underscore while the dots stay, so a/../b turns into a_.._b in all
    // three file names.
    exec(QStringLiteral("UPDATE projects SET project='a/../b' WHERE rowid=31"));
    auto dlg = openEditor2D(QStringLiteral("31"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_UKOOA_ALL));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CIRCE_ALL));
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_LIST_PROJECT));
    EXPECT_EQ(files(QStringLiteral("a_.._b_UKOOA_EOV.uko_*.txt")).size(), 1);
    EXPECT_EQ(files(QStringLiteral("a_.._b_CIRCE.txt")).size(), 1);
    EXPECT_EQ(files(QStringLiteral("linesOfProject a_.._b_*.txt")).size(), 1);
    // With the slashes kept, a/../b_CIRCE.txt would resolve to this name.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b_CIRCE.txt"))));
}

TEST(ProjectCdpFiles, RowsAndFileNamesKeepTheirLayouts) {
    // A name longer than its column is written whole and pushes the rest to the right. 1.005 gives
    // 1.00 because the nearest binary value lies slightly below it.
    EXPECT_EQ(projects::FormatUkooaRow(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("1001"),
                                       1.005, -2.0),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY  1001                1.00          -2.00"));
    // Of the CDP text the leading number is used, so 1001abc becomes 1001. 0.125 is an exact tie
    // and comes out as 0.12.
    EXPECT_EQ(projects::FormatCirceRow(QStringLiteral("L12"), QStringLiteral("1001abc"), 0.125, 1e7),
              QStringLiteral("L12_1001                           0.12    10000000.00   123"));
    EXPECT_EQ(projects::ProjectUkooaFileName(QStringLiteral("Pannon"), QStringLiteral("EOV"), 1700000000),
              QStringLiteral("Pannon_UKOOA_EOV.uko_1700000000.txt"));
    // Both kinds of slash are replaced, whatever the platform's own separator is.
    EXPECT_EQ(projects::CirceFileName(QStringLiteral("../x\\y")), QStringLiteral(".._x_y_CIRCE.txt"));
    EXPECT_EQ(projects::ProjectListFileName(QStringLiteral("P"), 5),
              QStringLiteral("linesOfProject P_5.txt"));
}

// Runs each TEST_P above once per database library; the plain TEST needs no library and runs once.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DExportsTest);

} // namespace
