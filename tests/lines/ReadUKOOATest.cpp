// The CDP-coordinate import dialog, driven as a person would through the scripted Ui.
#include "lines/ReadUKOOA.h"

#include "LinesAppFixture.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using lines::UkooaImport;

namespace {

// The columns are line name, CDP number, easting and northing. L1 steps 12.5 along the easting and
// L2 12.5 along the northing, so both blocks give a gap of 12.5 although they run in different
// directions.
const QByteArray kFile = "L1 10 0 0\r\nL1 11 12.5 0\r\nL1 12 25 0\r\nL2 5 100 200\r\nL2 6 100 212.5\r\n";

QStringList listRow(CListCtrlEx& list, int row) {
    QStringList cells;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        cells.append(list.GetCellText(row, c));
    return cells;
}

// The dialogs name their controls by the decimal text of the id. The result is null when no child
// has that name or when it is of another type, and the callers use it unchecked.
template <typename T> T* control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

} // namespace

class ReadUKOOATest : public linestest::LinesAppFixture {
protected:
    // Opens the dialog without a project. The caption must be set before OnInitDialog to reach the
    // window title. Country and client follow, and choosing Hungary brings in EOV as the
    // projection, so afterwards the files can be selected.
    void openFree(CReadUKOOA& dlg) {
        dlg.m_caption = QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files");
        dlg.OnInitDialog();
        dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
        dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));
    }
};

TEST_F(ReadUKOOATest, FreeModeReadsChecksAndWritesInOneGo) {
    // The stored L1 lies on projection 2 and has a single CDP, numbered 1, that is not in the
    // file. Replacing it must therefore change the projection, the count and the CDP range.
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 2);
    support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?,1,0,0)"), {std::int64_t(l1)});
    CReadUKOOA dlg(app());
    openFree(dlg);
    EXPECT_EQ(dlg.windowTitle(),
              QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files"));
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_EQ(control<QLabel>(dlg, CReadUKOOA::IDC_COUNTRY)->text(), QStringLiteral("Hungary"));
    // The combo box holds the two projections seeded for Hungary, with the first one chosen.
    EXPECT_EQ(dlg.projectionCombo()->count(), 2);
    EXPECT_TRUE(dlg.projectionCombo()->isEnabled());
    EXPECT_EQ(dlg.m_projection, QStringLiteral("EOV"));
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("1"));
    EXPECT_TRUE(control<QPlainTextEdit>(dlg, CReadUKOOA::IDC_INFORMATION)
                    ->toPlainText()
                    .contains(QStringLiteral("do not belong to any project")));

    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    dlg.OnSelectFiles();
    CListCtrlEx& list = *dlg.linesList();
    ASSERT_EQ(list.GetItemCount(), 2);
    // L1 is found as row 1, with 3 points in the file against 1 stored, so its coordinates are to
    // be replaced. L2 has no stored row, and its database cells stay empty.
    EXPECT_EQ(listRow(list, 0),
              (QStringList{"L1", "1", "0", "3", "OK", "1", "1", "NO", "Replace coordinates", ""}));
    EXPECT_EQ(listRow(list, 1),
              (QStringList{"L2", "", "1", "2", "OK", "", "", "NO", "Insert line and coordinates", ""}));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_EQ(control<QLabel>(dlg, CReadUKOOA::IDC_LINES_IN_FILES)->text(),
              QStringLiteral("2 lines found in UKOOA files"));

    dlg.OnInsertCoordinates();
    ASSERT_FALSE(m_ui.progresses().empty());
    // The title counts the ticked rows, both the replaced line and the new one.
    EXPECT_EQ(m_ui.progresses().back()->titles(),
              QStringList{"Inserting new CDP coordinates for 2 lines..."});
    // L1 keeps its row id but moves to projection 1, and its old CDP is gone: the count is 3, not
    // 4. The first and last numbers come from the file, 10 to 12 and 5 to 6.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT rowid,line,quote(project_id),projection_id,cdpcoords,"
                                             "cdpgap,firstcdp,lastcdp FROM lines ORDER BY rowid")),
        QStringLiteral("1|L1|''|1|3|12.5|10|12\n2|L2|''|1|2|12.5|5|6"));
    // After the write the row is compared again with the database. It now equals the file, so the
    // action becomes "nothing" and the box is cleared.
    EXPECT_EQ(listRow(list, 0),
              (QStringList{"L1", "1", "0", "3", "OK", "1", "3", "YES", "nothing", "completed"}));
    EXPECT_EQ(listRow(list, 1),
              (QStringList{"L2", "2", "1", "2", "OK", "1", "2", "YES", "nothing", "completed"}));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    // Counts new lines alone: L2 was inserted, while L1 only had its coordinates replaced.
    EXPECT_EQ(dlg.m_lineInserted, 1);
}

TEST_F(ReadUKOOATest, ACancelledInsertionIsSaidAndWritesNothing) {
    CReadUKOOA dlg(app());
    openFree(dlg);
    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    // The files are read before the cancel is scripted, because reading runs under a progress
    // window of its own and would take the cancel instead.
    dlg.OnSelectFiles();
    ASSERT_EQ(dlg.linesList()->GetItemCount(), 2);
    const QString lines = QStringLiteral("SELECT rowid,line,cdpcoords FROM lines ORDER BY rowid");
    const QString cdps = QStringLiteral("SELECT count(*) FROM cdpcoords");
    // Both tables are recorded after reading and before writing, so a line or a coordinate left
    // over from the first step would show as a difference.
    const QString linesBefore = linestest::dump(db(), lines);
    const QString cdpsBefore = linestest::dump(db(), cdps);
    // The ticked lines are one unit: a Cancel before the second keeps none of them.
    m_ui.cancelProgressAtStep(2);
    m_ui.expectMessage(QStringLiteral("Cancelled!\n\nNo lines inserted: the database is as it was before."));
    dlg.OnInsertCoordinates();
    m_ui.verify();
    EXPECT_EQ(linestest::dump(db(), lines), linesBefore);
    EXPECT_EQ(linestest::dump(db(), cdps), cdpsBefore);
}

TEST_F(ReadUKOOATest, CheckBoxesFollowTheRowRule) {
    const long long same = insertLine(QStringLiteral("L1"), nullptr);
    // Stores exactly the L1 block of the file: CDP 10 to 12 with eastings 0, 1250 and 2500. The
    // table holds hundredths, so 1250 stands for the 12.5 in the file.
    for (int c = 0; c < 3; ++c)
        support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?,?,?,0)"),
                           {std::int64_t(same), std::int64_t(10 + c), std::int64_t(1250 * c)});
    CReadUKOOA dlg(app());
    openFree(dlg);
    // W counts down from 3 to 2, which breaks the rising order of CDP numbers and makes the row
    // "WRONG!".
    m_ui.queueOpenFileNames({file("a.uko", kFile + "W 3 0 0\r\nW 2 0 0\r\n")});
    dlg.OnSelectFiles();
    CListCtrlEx& list = *dlg.linesList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetCellText(0, 7), QStringLiteral("YES"));
    EXPECT_EQ(list.GetCellText(2, 4), QStringLiteral("WRONG!"));
    // A row equal to the stored one, and a decreasing block, are unchecked again at once.
    list.SetCheck(0, true);
    list.SetCheck(2, true);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(2));
    // The action cell follows the box. L2 was the last ticked row, so the button goes off with it
    // and comes back when it is ticked again.
    list.SetCheck(1, false);
    EXPECT_EQ(list.GetCellText(1, 8), QStringLiteral("nothing"));
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    list.SetCheck(1, true);
    EXPECT_EQ(list.GetCellText(1, 8), QStringLiteral("Insert line and coordinates"));
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    // The heading box ticks every row, each through the rule.
    list.SetCheck(1, false);
    list.model()->setData(list.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    list.SetCheck(0, false);
    EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(ReadUKOOATest, NothingIsReadBeforeTheReferencesAreChosen) {
    CReadUKOOA dlg(app());
    dlg.OnInitDialog();
    m_ui.expectMessage(QStringLiteral("First the country,client and projection must be seletced!"));
    // No file names are queued, since the dialog has to refuse before it opens the file chooser.
    dlg.OnSelectFiles();
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
}

TEST_F(ReadUKOOATest, ACountryWithoutProjectionLeavesNoneChosen) {
    CReadUKOOA dlg(app());
    // Starting from Hungary gives the dialog a valid projection, so the test shows that the change
    // to Austria really clears it.
    openFree(dlg);
    m_ui.expectMessage(
        QStringLiteral("Austria country has no projection system!\nFirst set a projection system for "
                       "Austria"));
    dlg.SetCountry(QStringLiteral("2"), QStringLiteral("Austria"));
    EXPECT_EQ(dlg.projectionCombo()->count(), 0);
    EXPECT_TRUE(dlg.m_projectionId.isEmpty());
    // Country and client are both set by now; the missing projection alone is enough to refuse the
    // reading.
    m_ui.expectMessage(QStringLiteral("First the country,client and projection must be seletced!"));
    dlg.OnSelectFiles();
}

TEST_F(ReadUKOOATest, AColumnCountErrorEmptiesTheListAndIsShown) {
    CReadUKOOA dlg(app());
    openFree(dlg);
    // A good file is read first, so that the list has rows which the failed reading must take
    // away.
    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    dlg.OnSelectFiles();
    ASSERT_EQ(dlg.linesList()->GetItemCount(), 2);
    m_ui.queueOpenFileNames({file("b.uko", "L1 1 0 0\r\nL1 2\r\n")});
    // Lines are counted from 1, and the text of the faulty line is repeated without its line end.
    m_ui.expectMessage(QStringLiteral("2. line:\nL1 2\nnumber of column is 2 instead of 4"));
    dlg.OnSelectFiles();
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
    EXPECT_FALSE(dlg.okButton()->isEnabled());
}

TEST_F(ReadUKOOATest, ReadingRunsUnderTheProgressWindowWhoseCancelEmptiesTheList) {
    CReadUKOOA dlg(app());
    openFree(dlg);
    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    dlg.OnSelectFiles();
    ASSERT_EQ(dlg.linesList()->GetItemCount(), 2);
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{QStringLiteral("Reading UKOOA files ...")});
    // The progress window must also be closed after a reading that succeeds.
    EXPECT_TRUE(m_ui.progresses().back()->finished());

    QByteArray big;
    // 2000 rows of one line keep the reading long enough to reach the tenth progress step.
    for (int i = 0; i < 2000; ++i)
        big += "L3 " + QByteArray::number(i + 1) + " 1.0 2.0\r\n";
    m_ui.queueOpenFileNames({file("big.uko", big)});
    m_ui.cancelProgressAtStep(10);
    dlg.OnSelectFiles(); // no message: the person cancelled
    // The step count stays at 10: the reading stops at the step that reports the cancel and does
    // not run through the rest of the file.
    EXPECT_EQ(m_ui.progresses().back()->steps(), 10);
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
    // The two lines read before do not come back after a cancel, so there is nothing left to
    // insert.
    EXPECT_FALSE(dlg.okButton()->isEnabled());
}

TEST_F(ReadUKOOATest, AFieldThatIsNotANumberIsShownWithItsFileAndNothingIsListed) {
    CReadUKOOA dlg(app());
    openFree(dlg);
    // The easting has the letter O in place of a zero. A reader that stopped at the first wrong
    // character would take 72750 and store a false position, so the whole field has to be a
    // number. The good first line is not listed either.
    const QString path = file("c.uko", "L1 1 0 0\r\nL1 2 72750O.00 0\r\n");
    m_ui.queueOpenFileNames({path});
    m_ui.expectMessage(path + QStringLiteral("\n2. line:\nL1 2 72750O.00 0\n'72750O.00' is not a number"));
    dlg.OnSelectFiles();
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
}

TEST_F(ReadUKOOATest, AFailedWriteIsShownAndNothingIsMarked) {
    CReadUKOOA dlg(app());
    openFree(dlg);
    // The trigger refuses L2 alone. L1 comes first and would be written without trouble, which
    // puts the failure in the middle of the work.
    support::execOrFail(db(),
                        QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON lines WHEN NEW.line='L2' "
                                       "BEGIN SELECT RAISE(ABORT,'injected failure'); END"));
    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    dlg.OnSelectFiles();
    m_ui.expectMessage(QStringLiteral("injected failure"));
    dlg.OnInsertCoordinates();
    // RAISE(ABORT) undoes just the statement that failed. A count of 0 therefore shows that the L1
    // line written before it was rolled back by the import.
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM lines")), QStringLiteral("0"));
    // The state cell stays empty and the box stays ticked, so the same rows can be tried again
    // without reading the files anew.
    EXPECT_EQ(dlg.linesList()->GetCellText(0, 9), QString());
    EXPECT_TRUE(dlg.linesList()->GetCheck(0));
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_EQ(dlg.m_lineInserted, 0);
}

TEST_F(ReadUKOOATest, ProjectModeTakesTheProjectsReferencesAndCountsItsLines) {
    // The lines belong to project 1 and have no coordinates yet.
    for (const char* name : {"P1", "P2", "P3"})
        insertLine(QString::fromLatin1(name), std::int64_t(1));
    CReadUKOOA dlg(app());
    // The project id has to be in place before OnInitDialog, which loads country, client,
    // projection and project name from it. SetCountry and SetClient are not called in this mode.
    dlg.m_projectId = QStringLiteral("1");
    dlg.m_caption =
        QStringLiteral("Insert\\update lines and cdp coordinates from UKOOA file in project Pannon "
                       "(2019001)");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), dlg.m_caption);
    EXPECT_EQ(dlg.m_country, QStringLiteral("Hungary"));
    EXPECT_EQ(dlg.m_client, QStringLiteral("MOL"));
    EXPECT_EQ(dlg.m_projection, QStringLiteral("EOV"));
    EXPECT_EQ(dlg.m_project, QStringLiteral("Pannon"));
    // In a project the projection is shown but locked, whereas free mode lets the person choose
    // it.
    EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
    EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
    EXPECT_FALSE(control<QWidget>(dlg, CReadUKOOA::IDC_COUNTRY_LABEL)->isEnabled());

    m_ui.queueOpenFileNames({file("p.uko", "P1 1 0 0\nP9 1 0 0\n")});
    dlg.OnSelectFiles();
    // The count covers the lines of the project in the database, not the two lines of the file.
    EXPECT_EQ(control<QLabel>(dlg, CReadUKOOA::IDC_LINES_IN_PROJECT)->text(),
              QStringLiteral("3 lines found in project"));
    // An existing line is offered "Replace coordinates" even when it has none so far; what decides
    // between the two actions is whether the line is stored.
    EXPECT_EQ(dlg.linesList()->GetCellText(0, 8), QStringLiteral("Replace coordinates"));
    EXPECT_EQ(dlg.linesList()->GetCellText(1, 8), QStringLiteral("Insert line and coordinates"));
    dlg.OnInsertCoordinates();
    // P9 is created inside project 1. P2 and P3 are not in the file, so they keep their empty
    // coordinate count.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT line,project_id,cdpcoords FROM lines ORDER BY rowid")),
        QStringLiteral("P1|1|1\nP2|1|\nP3|1|\nP9|1|1"));
}

TEST_F(ReadUKOOATest, DoubleClickShowsTheBlockAndMarksTheStoredRowsThatDiffer) {
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr);
    // CDP 10 is stored as in the file, while CDP 11 is stored as 1251 hundredths against 1250 in
    // the file. A difference of one unit must be enough to be marked.
    support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?,10,0,0)"), {std::int64_t(l1)});
    support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?,11,1251,0)"),
                       {std::int64_t(l1)});
    CReadUKOOA dlg(app());
    openFree(dlg);
    m_ui.queueOpenFileNames({file("a.uko", kFile)});
    dlg.OnSelectFiles();
    // OnRowDoubleClick takes no row, so the row to show has to be selected first.
    dlg.linesList()->SetItemSelected(0, true);
    dlg.OnRowDoubleClick();
    CListCtrlEx& fileRows = *dlg.fileRowsList();
    CListCtrlEx& dbRows = *dlg.dbRowsList();
    // The file has three points and the database two, as CDP 12 was not stored. The two lists are
    // filled independently and need not have the same length.
    ASSERT_EQ(fileRows.GetItemCount(), 3);
    EXPECT_EQ(listRow(fileRows, 1), (QStringList{"11", "0", "12.50", "0.00"}));
    ASSERT_EQ(dbRows.GetItemCount(), 2);
    // Stored hundredths are shown with two decimals, so 1251 appears as 12.51 beside the 12.50 of
    // the file.
    EXPECT_EQ(listRow(dbRows, 1), (QStringList{"11", "0", "12.51", "0.00"}));
    // Selection is the mark: CDP 10 agrees and stays plain, CDP 11 differs and is selected.
    EXPECT_FALSE(dbRows.IsItemSelected(0));
    EXPECT_TRUE(dbRows.IsItemSelected(1));
}

TEST_F(ReadUKOOATest, MarkedColumnStartsAtOneAndFollowsHeadingClicks) {
    CReadUKOOA dlg(app());
    dlg.OnInitDialog();
    CellColors colors;
    // Column 1 is marked right after opening, before a heading has been clicked.
    dlg.getColumnColors(*dlg.linesList(), 1, colors);
    EXPECT_EQ(colors.background, platform::Rgb(250, 250, 250));
    EXPECT_EQ(colors.text, platform::Rgb(250, 0, 0));
    dlg.sortColumnChanged(*dlg.linesList(), 3);
    // A fresh object is used so that colours from the first call cannot pass for the answer of the
    // second.
    CellColors other;
    dlg.getColumnColors(*dlg.linesList(), 1, other);
    // Column 1 is back to white: the mark moves to the clicked column, it is not added to.
    EXPECT_EQ(other.background, 0xFFFFFFu);
    EXPECT_EQ(dlg.m_markedColumn, 3);
}

TEST_F(ReadUKOOATest, ExitEndsTheDialogWithCancel) {
    CReadUKOOA dlg(app());
    // The handler runs in place of the modal loop, so it has to initialise the dialog itself. The
    // value it returns is what runModal gives back.
    m_ui.onModal<CReadUKOOA>([](CReadUKOOA& d) {
        d.OnInitDialog();
        // The exit button carries the standard cancel id as its object name, like the other
        // controls.
        d.findChild<QPushButton*>(QString::number(platform::IDCANCEL))->click();
        return d.result();
    });
    EXPECT_EQ(platform::ui().runModal(dlg), platform::IDCANCEL);
}

TEST_F(ReadUKOOATest, CountryAndClientComeFromThePickers) {
    CReadUKOOA dlg(app());
    dlg.OnInitDialog();
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select country!"));
        EXPECT_EQ(picker.m_table, QStringLiteral("countries"));
        // This picker is worked through in full: it loads its rows, one is selected and OnOK takes
        // it over. The client picker below has its result fields set directly.
        picker.OnInitDialog();
        // The row is found by its text, so the test does not depend on the order in which the
        // countries are listed.
        for (int r = 0; r < picker.list()->GetItemCount(); ++r)
            if (picker.list()->GetCellText(r, 0) == QStringLiteral("Hungary"))
                picker.list()->SetItemSelected(r, true);
        picker.OnOK();
        return picker.result();
    });
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select client!"));
        EXPECT_EQ(picker.m_column, QStringLiteral("client"));
        picker.m_rowid = QStringLiteral("2");
        picker.m_value = QStringLiteral("Other");
        return int(platform::IDOK);
    });
    // The clicks must come in the order of the queued handlers, country first, or the caption
    // checks fail.
    dlg.findChild<CColorStatic*>(QString::number(CReadUKOOA::IDC_COUNTRY_LABEL))->clicked();
    dlg.findChild<CColorStatic*>(QString::number(CReadUKOOA::IDC_CLIENT_LABEL))->clicked();
    EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
    EXPECT_EQ(dlg.m_country, QStringLiteral("Hungary"));
    EXPECT_EQ(dlg.m_clientId, QStringLiteral("2"));
    EXPECT_EQ(control<QLabel>(dlg, CReadUKOOA::IDC_CLIENT)->text(), QStringLiteral("Other"));
    // The projection was not picked by hand; it came with the country and completes the
    // references.
    EXPECT_TRUE(dlg.import().referencesChosen());
}

TEST_F(ReadUKOOATest, ProjectLinesWithoutCoordinatesAreReportedAndOpened) {
    for (const char* name : {"P1", "P2", "P3", "P4", "P5"})
        insertLine(QString::fromLatin1(name), std::int64_t(1));
    // The editor path is that of the running test program, a file sure to exist. Nothing is
    // launched, as the scripted Ui records the start.
    app().m_texteditor = QCoreApplication::applicationFilePath();
    CReadUKOOA dlg(app());
    dlg.m_projectId = QStringLiteral("1");
    dlg.OnInitDialog();
    // P2 and P4 are covered, which leaves P1, P3 and P5 to report. P9 is not in the project and
    // must not appear in the report.
    m_ui.queueOpenFileNames({file("p.uko", "P2 1 0 0\nP4 1 0 0\nP9 1 0 0\n")});
    dlg.OnSelectFiles();
    // The label takes the click colour when there are project lines without coordinates; clicking
    // it writes the report and opens it.
    EXPECT_EQ(control<CColorStatic>(dlg, CReadUKOOA::IDC_LINES_IN_PROJECT)->m_textColor, app().m_colorclick);
    control<CColorStatic>(dlg, CReadUKOOA::IDC_LINES_IN_PROJECT)->clicked();

    // Part of the report's name varies, so it is looked up by pattern in the test's own directory.
    const QStringList reports =
        QDir(m_dir.path()).entryList({QStringLiteral("lines_have no ukooa_*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QByteArray text = linestest::readAll(m_dir.file(reports.front()));
    EXPECT_TRUE(text.contains("Lines in project Pannon having no UKOOA\r\n"));
    // The end of the text is compared in full, which fixes the numbering, the order of the lines
    // and the CRLF line ends.
    EXPECT_TRUE(
        text.endsWith("The following lines in project have no coordinates in the selected UKOOA file: \r\n"
                      "\r\n  1. P1\r\n  2. P3\r\n  3. P5\r\n"));
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    // The report's full path is the single argument given to the editor.
    EXPECT_EQ(m_ui.startedPrograms().front().second, QStringList{m_dir.file(reports.front())});
}

TEST_F(ReadUKOOATest, FilesOfOneLinePickedTogetherWriteOneLineAndALineDeletedMeanwhileIsRefused) {
    const long long l1 = insertLine(QStringLiteral("L1"), nullptr, 2);
    support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?,1,0,0)"), {std::int64_t(l1)});
    CReadUKOOA dlg(app());
    openFree(dlg);
    // The file with the later CDPs, 104 and 105, is picked first. Joined in picking order the
    // numbers would fall from 105 to 101 and the block would be wrong; the row is "OK" with 5
    // points, so the parts are put in CDP order.
    m_ui.queueOpenFileNames({file("partB.uko", "L1 104 37.5 0\r\nL1 105 50 0\r\n"),
                             file("partA.uko", "L1 101 0 0\r\nL1 102 12.5 0\r\nL1 103 25 0\r\n")});
    dlg.OnSelectFiles();
    CListCtrlEx& list = *dlg.linesList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(listRow(list, 0),
              (QStringList{"L1", "1", "0", "5", "OK", "1", "1", "NO", "Replace coordinates", ""}));

    // Another program deletes the line after the files were read.
    CSqliteDB other;
    other.m_countsOwnCommits = false; // another copy of the program
    ASSERT_EQ(other.Open(app().m_seismicDatabase, QString()), 0) << other.m_errorText.toStdString();
    // The deletion goes through a second connection, so the dialog still holds row id 1 from its
    // reading and has to notice at writing time that the line is gone.
    support::execOrFail(other, QStringLiteral("DELETE FROM lines"));
    support::execOrFail(other, QStringLiteral("DELETE FROM cdpcoords"));
    m_ui.expectMessage(QStringLiteral("Line L1 (1) was deleted by another user; the list is refreshed.\n"
                                      "No CDP coordinates are written."));
    dlg.OnInsertCoordinates();
    // Nothing may be written under the old id, as those coordinates would belong to no line.
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT count() FROM cdpcoords")), QStringLiteral("0"));
    // The refreshed row has lost its id and stored counts, and its action has changed from
    // replacing to inserting. The 5 points read from the files are kept.
    EXPECT_EQ(listRow(list, 0),
              (QStringList{"L1", "", "0", "5", "OK", "", "", "NO", "Insert line and coordinates", ""}));

    // A second call is enough: the row is still ticked, so the files need not be read again.
    dlg.OnInsertCoordinates();
    // The table was empty, so the new line gets row id 1 again. The range 101 to 105 spans both
    // files.
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT rowid,line,cdpcoords,firstcdp,lastcdp FROM lines")),
        QStringLiteral("1|L1|5|101|105"));
    // The coordinates are stored in CDP order across the two files, not in the order in which they
    // were picked.
    EXPECT_EQ(linestest::dump(db(), QStringLiteral("SELECT group_concat(cdpnumber) FROM cdpcoords")),
              QStringLiteral("101,102,103,104,105"));
}
