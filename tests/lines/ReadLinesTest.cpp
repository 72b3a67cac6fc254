// The line-name list dialog, driven through the scripted Ui.
#include "lines/ReadLines.h"

#include "LinesAppFixture.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Returns the cells of one row in column order, so that a test can compare a whole row at once and
// a mismatch prints all of it.
QStringList listRow(CListCtrlEx& list, int row) {
    QStringList cells;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        cells.append(list.GetCellText(row, c));
    return cells;
}

} // namespace

class ReadLinesTest : public linestest::LinesAppFixture {};

TEST_F(ReadLinesTest, FreeModeReadsNamesAndExecutesTheCheckedOnes) {
    // L1 is stored beforehand with a NULL project, which makes it the name the dialog has to skip.
    insertLine(QStringLiteral("L1"), nullptr);
    CReadLines dlg(app());
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert lines into processed lines table!"));
    EXPECT_FALSE(dlg.executeButton()->isEnabled());
    dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));

    // The file mixes the cases: a name with a second word, a quote, an empty line, leading blanks
    // before a name cut at a tab, and a repeated name. Four rows remain, as the empty line is
    // dropped and the repetition is kept.
    const QString path = file("names.txt", "L1 old\r\nO'Neil\r\n\r\n  L2\tx\r\nO'Neil\r\n");
    m_ui.queueOpenFileName(path);
    // The names cut at a blank are said with what was taken from them.
    m_ui.expectMessage(QStringLiteral("2 rows of %1 hold a blank: the line name taken from each is its first "
                                      "word:\nL1 old \u2192 L1\nL2\tx \u2192 L2")
                           .arg(path));
    dlg.OnSelectFile();
    EXPECT_EQ(dlg.m_filePath, path);
    EXPECT_EQ(dlg.findChild<QLabel*>(QString::number(CReadLines::IDC_SELECT_FILE))->text(), path);
    CListCtrlEx& list = *dlg.linesList();
    ASSERT_EQ(list.GetItemCount(), 4);
    // The second cell counts the stored lines of that name. L1 has one, so its action is "skip"
    // and its box starts unticked.
    EXPECT_EQ(listRow(list, 0), (QStringList{"L1", "1", "skip", ""}));
    EXPECT_EQ(listRow(list, 1), (QStringList{"O'Neil", "0", "insert", ""}));
    EXPECT_EQ(listRow(list, 2), (QStringList{"L2", "0", "insert", ""}));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(dlg.executeButton()->isEnabled());
    // Ticking a row whose line exists is undone at once, so a stored name cannot be sent for
    // insertion by hand.
    list.SetCheck(0, true);
    EXPECT_FALSE(list.GetCheck(0));

    dlg.OnExecute();
    // quote() tells NULL from empty text: the old L1 keeps NULL, while new lines get '' when no
    // project is set. O'Neil stands in the file twice but is written once.
    EXPECT_EQ(linestest::dump(
                  db(), QStringLiteral("SELECT line,quote(project_id),projection_id FROM lines ORDER BY "
                                       "rowid")),
              QStringLiteral("L1|NULL|1\nO'Neil|''|1\nL2|''|1"));
    EXPECT_EQ(listRow(list, 1), (QStringList{"O'Neil", "1", "skip", "completed"}));
    // The repetition now counts the line just written and turns to "skip", but without
    // "completed", as its own row inserted nothing.
    EXPECT_EQ(listRow(list, 3), (QStringList{"O'Neil", "1", "skip", ""}));
    EXPECT_FALSE(dlg.executeButton()->isEnabled());
}

TEST_F(ReadLinesTest, ProjectModeTakesTheProjectAndItsYear) {
    CReadLines dlg(app());
    // The project has to be set before OnInitDialog, which takes the title, the year and the
    // references from it.
    dlg.m_projectId = QStringLiteral("1");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert lines to 2D project Pannon (2019001)"));
    // The seeded project has no year of its own; 2019 can only come from its number 2019001.
    EXPECT_EQ(dlg.m_year, QStringLiteral("2019"));
    EXPECT_FALSE(dlg.findChild<QWidget*>(QString::number(CReadLines::IDC_COUNTRY_LABEL))->isEnabled());
    // Country is fixed by the project, but the projection stays open to choice here.
    EXPECT_TRUE(dlg.projectionCombo()->isEnabled());
    m_ui.queueOpenFileName(file("names.txt", "P7\n"));
    dlg.OnSelectFile();
    dlg.OnExecute();
    EXPECT_EQ(
        linestest::dump(db(), QStringLiteral("SELECT line,project_id,year,country_id,client_id,projection_id "
                                             "FROM lines")),
        QStringLiteral("P7|1|2019|1|1|1"));
}

TEST_F(ReadLinesTest, ChangingTheProjectionDropsTheCounts) {
    CReadLines dlg(app());
    dlg.OnInitDialog();
    dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));
    m_ui.queueOpenFileName(file("names.txt", "A\n"));
    dlg.OnSelectFile();
    ASSERT_EQ(dlg.linesList()->GetItemCount(), 1);
    // Index 1 is HD72, the second projection of Hungary. The list is emptied and not counted anew,
    // so the file has to be selected again before anything can be executed.
    dlg.projectionCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("2"));
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
    EXPECT_FALSE(dlg.executeButton()->isEnabled());
}

TEST_F(ReadLinesTest, NothingIsReadBeforeTheReferencesAreChosenAndAMissingFileIsReported) {
    CReadLines dlg(app());
    dlg.OnInitDialog();
    m_ui.expectMessage(QStringLiteral("First the country,client and projection must be seletced!"));
    // No file name is queued for this call: the references are checked before the file chooser
    // opens.
    dlg.OnSelectFile();
    dlg.SetCountry(QStringLiteral("1"), QStringLiteral("Hungary"));
    dlg.SetClient(QStringLiteral("1"), QStringLiteral("MOL"));
    // The chooser returns a path that was never written, so the failure comes from opening the
    // file, after the references have passed.
    m_ui.queueOpenFileName(m_dir.file(QStringLiteral("missing.txt")));
    m_ui.expectMessage(QStringLiteral("file open error!"));
    dlg.OnSelectFile();
    EXPECT_EQ(dlg.linesList()->GetItemCount(), 0);
}

TEST_F(ReadLinesTest, CountryAndClientComeFromThePickers) {
    CReadLines dlg(app());
    dlg.OnInitDialog();
    // The handlers answer the pickers in the order they are queued, so country has to be clicked
    // before client below.
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_caption, QStringLiteral("Select country!"));
        picker.m_rowid = QStringLiteral("1");
        picker.m_value = QStringLiteral("Hungary");
        return int(platform::IDOK);
    });
    m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
        EXPECT_EQ(picker.m_table, QStringLiteral("clients"));
        return int(platform::IDCANCEL);
    });
    dlg.findChild<CColorStatic*>(QString::number(CReadLines::IDC_COUNTRY_LABEL))->clicked();
    dlg.findChild<CColorStatic*>(QString::number(CReadLines::IDC_CLIENT_LABEL))->clicked();
    EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
    // Choosing a country also selects its first projection, without a click on the combo box.
    EXPECT_EQ(dlg.m_projection, QStringLiteral("EOV"));
    // A cancelled picker leaves the client empty, and one missing reference is enough for
    // referencesChosen to say no.
    EXPECT_TRUE(dlg.m_clientId.isEmpty());
    EXPECT_FALSE(dlg.import().referencesChosen());
}
