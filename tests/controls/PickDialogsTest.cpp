/*
 * Drives the pick dialogs for one column, two columns, a project and a text file against a small
 * test database. A test fills the dialog's public fields first, then opens it with show(),
 * OnInitDialog() or runModal(), and afterwards reads the list, the result code and the same
 * fields, which carry the choice back. Messages a dialog will show are announced to m_ui before
 * the call that raises them. The fixtures insert their rows in unsorted order and keep the rowids
 * by name, so the tests can tell sorted lists from table order and check the returned rowid.
 */
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectTwo.h"
#include "controls/SelectTxtFile.h"

#include "ReportTestSupport.h"
#include "controls/ColorStatic.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace controlstest;
using platform::IDCANCEL;
using platform::IDOK;

QStringList columnTexts(const CListCtrlEx& list, int column) {
    QStringList texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts.append(list.GetCellText(r, column));
    return texts;
}

// Adds four countries to the report fixture's main database. Austria and Österreich share the code
// AT, which gives the condition and match tests a value with two hits.
class PickDialogs : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // The order matters to the two-column tests: Hungary is row 0, Austria 1, Croatia 2 and
        // Österreich 3 wherever a list keeps table order.
        for (const auto& [name, code] : {std::pair{"Hungary", "HU"}, std::pair{"Austria", "AT"},
                                         std::pair{"Croatia", "HR"}, std::pair{"Österreich", "AT"}})
            m_ids[QString::fromUtf8(name)] = support::insertRow(
                db(), QStringLiteral("INSERT INTO countries (country, country_code) VALUES (?,?)"),
                {QString::fromUtf8(name), QString::fromUtf8(code)});
    }
    CSqliteDB& db() { return *app().m_mainDb; }
    // Returns the rowid as text, the form in which the dialogs hand it back. An unknown name is
    // added to the map with 0, so a misspelt one yields "0" and not an error.
    QString id(const char* name) { return QString::number(m_ids[QString::fromUtf8(name)]); }

    // Sets the fields a picker needs before it opens; the caller still has to show or initialise
    // it. An empty value means that no row is asked for.
    void prepare(CSelectOne& dlg, const QString& value = QString()) {
        dlg.m_caption = QStringLiteral("Select country!");
        dlg.m_table = QStringLiteral("countries");
        dlg.m_column = QStringLiteral("country");
        dlg.m_value = value;
    }

    std::map<QString, long long> m_ids;
};

TEST_F(PickDialogs, SelectOneListsSortedAndPreselectsTheValue) {
    CSelectOne dlg(app());
    prepare(dlg, QStringLiteral("Croatia"));
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select country!"));
    EXPECT_EQ(columnTexts(*dlg.list(), 0),
              (QStringList{QStringLiteral("Austria"), QStringLiteral("Croatia"), QStringLiteral("Hungary"),
                           QStringLiteral("Österreich")}));
    // Croatia was inserted third but sorts second, so row 1 shows that the preselection follows
    // the sorted list and not the table order.
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(dlg.list()->currentIndex().row(), 1);
    EXPECT_EQ(dlg.focusWidget(), dlg.list());
    EXPECT_TRUE(dlg.list()->GetColumnFlags(1) & LCX_COL_HIDDEN);
    EXPECT_EQ(dlg.list()->GetCellColors(0, 0).text, controls::kMarkedColumnText);
    // Takes a picture only when the variable names a folder. Pending events are handled first so
    // that the window is laid out before it is grabbed.
    if (qEnvironmentVariableIsSet("ZELMOR_SCREENSHOTS")) {
        QApplication::processEvents();
        dlg.grab().save(
            QDir(qEnvironmentVariable("ZELMOR_SCREENSHOTS")).filePath(QStringLiteral("select_one.png")));
    }
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_value, QStringLiteral("Croatia"));
    EXPECT_EQ(dlg.m_rowid, id("Croatia"));
}

TEST_F(PickDialogs, SelectOneWithoutMatchAsksForASelection) {
    CSelectOne dlg(app());
    prepare(dlg, QStringLiteral("Atlantis"));
    dlg.show();
    // A value that is not in the list selects nothing, and the focus goes to the search field
    // instead of the list.
    EXPECT_TRUE(dlg.list()->GetSelectedRows().empty());
    EXPECT_EQ(dlg.focusWidget(), dlg.searchEdit());
    m_ui.expectMessage(QStringLiteral("Nincs kijelölés!"));
    dlg.OnOK();
    // OK without a selection must leave the dialog open and the caller's value as it was, so the
    // user can still choose or cancel.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_value, QStringLiteral("Atlantis"));
}

TEST_F(PickDialogs, SelectOneClearReturnsOkWithNothing) {
    // The handler takes the place of the modal event loop: runModal calls it with the dialog, and
    // what it returns becomes the modal result. It must be registered before runModal.
    m_ui.onModal<CSelectOne>([](CSelectOne& d) {
        d.OnInitDialog();
        d.OnClear();
        return d.result();
    });
    CSelectOne dlg(app());
    prepare(dlg, QStringLiteral("Hungary"));
    // Filled beforehand, so that an empty rowid afterwards proves that OnClear emptied it and it
    // was not just left unset.
    dlg.m_rowid = QStringLiteral("1");
    EXPECT_EQ(platform::ui().runModal(dlg), IDOK);
    EXPECT_TRUE(dlg.m_value.isEmpty());
    EXPECT_TRUE(dlg.m_rowid.isEmpty());
}

TEST_F(PickDialogs, SelectOneConditionTakesBoundValues) {
    CSelectOne dlg(app());
    prepare(dlg);
    dlg.m_condition = QStringLiteral("country_code = ?");
    dlg.m_conditionValues = {QStringLiteral("AT")};
    // The placeholder stays in the statement text and the value travels separately in
    // m_conditionValues. Without a condition the WHERE part is left out altogether, as the second
    // dialog shows.
    EXPECT_EQ(dlg.BuildQuery(), QStringLiteral("SELECT rowid,country FROM countries WHERE country_code = ?"));
    dlg.OnInitDialog();
    EXPECT_EQ(columnTexts(*dlg.list(), 0),
              (QStringList{QStringLiteral("Austria"), QStringLiteral("Österreich")}));

    CSelectOne plain(app());
    prepare(plain);
    EXPECT_EQ(plain.BuildQuery(), QStringLiteral("SELECT rowid,country FROM countries"));
}

TEST_F(PickDialogs, SelectOneSearchSelectsByPrefixAndCancelEndsWithTwo) {
    CSelectOne dlg(app());
    prepare(dlg);
    dlg.show();
    // Typing "Cr" must land on Croatia, row 1 of the sorted list, although the text is just the
    // beginning of the name.
    QTest::keyClicks(dlg.searchEdit(), QStringLiteral("Cr"));
    EXPECT_EQ(dlg.m_searchText, QStringLiteral("Cr"));
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{1});
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(PickDialogs, SelectOneNamesOutsideTheDatabaseAreRefused) {
    CSelectOne dlg(app());
    prepare(dlg);
    // The column name carries a complete second statement. The dialog must answer with a message
    // and an empty list, and the countries table must still exist afterwards.
    dlg.m_column = QStringLiteral("country FROM countries; DROP TABLE countries; --");
    m_ui.expectMessage(QStringLiteral("\nno such column: country FROM countries;"));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    EXPECT_TRUE(schema::hasTable(db(), QStringLiteral("countries")));

    CSelectOne other(app());
    prepare(other);
    // An unknown table is reported in the same way, with the statement on the first line and the
    // engine's message on the second.
    other.m_table = QStringLiteral("nosuch");
    m_ui.expectMessage(QStringLiteral("SELECT rowid,country FROM nosuch\nno such table: nosuch"));
    other.OnInitDialog();
    EXPECT_EQ(other.list()->GetItemCount(), 0);
}

TEST_F(PickDialogs, SelectOneFailingConditionShowsStatementAndEngineMessage) {
    CSelectOne dlg(app());
    prepare(dlg);
    dlg.m_condition = QStringLiteral("nosuch = ?");
    // The quote shows how values are written into the message: it's appears as 'it''s', doubled as
    // in an SQL literal, so the statement shown stays readable as SQL.
    dlg.m_conditionValues = {QStringLiteral("it's")};
    m_ui.expectMessage(
        QStringLiteral("SELECT rowid,country FROM countries WHERE nosuch = 'it''s'\nno such column: nosuch"));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
}

TEST_F(PickDialogs, SelectTwoPreselectsByTheSecondColumn) {
    CSelectTwo dlg(app());
    dlg.m_caption = QStringLiteral("Select country code!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column1 = QStringLiteral("country_code");
    dlg.m_column2 = QStringLiteral("country");
    // The caller counts the value columns from 1, so 2 means m_column2. OnInitDialog turns this
    // into a zero-based index, which is why the field reads 1 afterwards.
    dlg.m_matchColumn = 2;
    dlg.m_matchValue = QStringLiteral("Hungary");
    EXPECT_EQ(dlg.BuildQuery(), QStringLiteral("SELECT rowid,country_code,country FROM countries"));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_matchColumn, 1);
    EXPECT_EQ(dlg.list()->m_sortable, 1);
    // Hungary is at row 0 because this list keeps the table order; sorted by code, the AT rows
    // would come first.
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{0});
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_rowid, id("Hungary"));
    EXPECT_EQ(dlg.m_value1, QStringLiteral("HU"));
    EXPECT_EQ(dlg.m_value2, QStringLiteral("Hungary"));
}

TEST_F(PickDialogs, SelectTwoMatchesTheFirstColumnAndAsksForASelection) {
    CSelectTwo first(app());
    first.m_table = QStringLiteral("countries");
    first.m_column1 = QStringLiteral("country_code");
    first.m_column2 = QStringLiteral("country");
    first.m_matchColumn = 1;
    first.m_matchValue = QStringLiteral("AT");
    first.OnInitDialog();
    // AT stands in rows 1 and 3. The first match wins, so Austria is selected and not Österreich.
    EXPECT_EQ(first.list()->GetSelectedRows(), std::vector<int>{1});

    CSelectTwo none(app());
    none.m_table = QStringLiteral("countries");
    none.m_column1 = QStringLiteral("country_code");
    none.m_column2 = QStringLiteral("country");
    // No country has this code, so nothing is selected and OK is answered with a message instead
    // of closing the dialog.
    none.m_matchValue = QStringLiteral("XX");
    none.OnInitDialog();
    m_ui.expectMessage(QStringLiteral("No selection!"));
    none.OnOK();
    EXPECT_NE(none.result(), IDOK);
}

TEST_F(PickDialogs, SelectTwoFailureShowsEngineMessageThenStatement) {
    CSelectTwo dlg(app());
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column1 = QStringLiteral("country");
    dlg.m_column2 = QStringLiteral("nosuch");
    // Unlike the one-column picker, which puts both parts in one text, this dialog shows two
    // messages: the engine's error first, then the statement.
    m_ui.expectMessage(QStringLiteral("no such column: nosuch"));
    m_ui.expectMessage(QStringLiteral("SELECT rowid,country,nosuch FROM countries"));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    // An ASSERT, because the next line indexes the messages and must not run on an empty list.
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0].text, QStringLiteral("no such column: nosuch"));
}

// Adds projects on top of the countries, with number pairs that separate the 2D projects from the
// others.
class SelectProject : public PickDialogs {
protected:
    void SetUp() override {
        PickDialogs::SetUp();
        // The first number decides what is listed. "2D", "2R", "2D-x" and "2" begin with 2 and are
        // expected; "3D" and "V" are not. "x2" contains a 2 but does not begin with one, so it
        // tells a prefix test from a search anywhere in the text.
        for (const auto& [name, n1, n2] :
             {std::tuple{"Zala", "2D", 12}, std::tuple{"Ödön", "2R", 3}, std::tuple{"Orosz", "2D-x", 40},
              std::tuple{"Alpha", "2", 5}, std::tuple{"Cube", "3D", 1}, std::tuple{"Well", "V", 2},
              std::tuple{"Other", "x2", 9}})
            m_projects[QString::fromUtf8(name)] = support::insertRow(
                db(),
                QStringLiteral(
                    "INSERT INTO projects (project, projectnumber1, projectnumber2) VALUES (?,?,?)"),
                {QString::fromUtf8(name), QString::fromUtf8(n1), std::int64_t(n2)});
    }
    std::map<QString, long long> m_projects;
};

TEST_F(SelectProject, ListsOnly2DProjectsSortedByName) {
    CSelectProject dlg(app());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select project!"));
    // Orosz comes before Ödön, so Ö is ordered after O as a letter of its own. Treated as a plain
    // O, Ödön would come first, since d precedes r.
    EXPECT_EQ(columnTexts(*dlg.list(), 1), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Orosz"),
                                                        QStringLiteral("Ödön"), QStringLiteral("Zala")}));
    // The list columns swap the two numbers: column 2 holds projectnumber2 and column 3 holds
    // projectnumber1. Alpha, inserted with "2" and 5, shows 5 and then 2.
    EXPECT_EQ(columnTexts(*dlg.list(), 2), (QStringList{QStringLiteral("5"), QStringLiteral("40"),
                                                        QStringLiteral("3"), QStringLiteral("12")}));
    EXPECT_EQ(columnTexts(*dlg.list(), 3), (QStringList{QStringLiteral("2"), QStringLiteral("2D-x"),
                                                        QStringLiteral("2R"), QStringLiteral("2D")}));
    EXPECT_EQ(dlg.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("project"));
    EXPECT_EQ(dlg.list()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("project#"));
    EXPECT_EQ(dlg.focusWidget(), dlg.searchEdit());
    // The first row filled is the selected one, wherever the sort put it.
    EXPECT_EQ(columnTexts(*dlg.list(), 1)[dlg.list()->GetSelectedRows().at(0)], QStringLiteral("Zala"));
}

TEST_F(SelectProject, PreselectsTheProjectAndReturnsItsNumbers) {
    m_ui.onModal<CSelectProject>([](CSelectProject& d) {
        d.OnInitDialog();
        // Ödön is the second project inserted but the third in the sorted list, hence row 2.
        EXPECT_EQ(d.list()->GetSelectedRows(), std::vector<int>{2});
        d.OnOK();
        return d.result();
    });
    CSelectProject dlg(app());
    dlg.m_project = QStringLiteral("Ödön");
    EXPECT_EQ(platform::ui().runModal(dlg), IDOK);
    EXPECT_EQ(dlg.m_project, QStringLiteral("Ödön"));
    EXPECT_EQ(dlg.m_rowid, QString::number(m_projects[QStringLiteral("Ödön")]));
    // The number handed back is projectnumber2, here 3, and not the "2R" that made the project
    // eligible.
    EXPECT_EQ(dlg.m_projectNumber, QStringLiteral("3"));
}

TEST_F(SelectProject, HeadingClickMovesTheMarkedColumnAndSearch) {
    CSelectProject dlg(app());
    dlg.show();
    EXPECT_EQ(dlg.m_markedColumn, 1);
    // Stands for a click on the heading of the numbers column. The mark and the search must move
    // with it, or typed text would still be compared with the names.
    dlg.sortColumnChanged(*dlg.list(), 2);
    EXPECT_EQ(dlg.m_markedColumn, 2);
    EXPECT_EQ(dlg.list()->GetCellColors(0, 2).background, controls::kMarkedColumnBackground);
    // In the numbers column "4" is the beginning of 40 alone, so Orosz is found. No project name
    // starts with a 4, so a search in the old column could not give this row.
    dlg.OnSearchChanged(QStringLiteral("4"));
    ASSERT_EQ(dlg.list()->GetSelectedRows().size(), 1u);
    EXPECT_EQ(dlg.list()->GetCellText(dlg.list()->GetSelectedRows()[0], 1), QStringLiteral("Orosz"));
}

TEST_F(SelectProject, OkWithoutSelectionAndOtherModes) {
    CSelectProject dlg(app());
    // With this mode the list stays empty although the table holds the same seven projects, which
    // makes OK run into the missing selection.
    dlg.m_mode = 1;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    m_ui.expectMessage(QStringLiteral("No selection!"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), IDOK);
}

TEST_F(PickDialogs, SelectTxtFileEnablesOkOnlyWithAFile) {
    CSelectTxtFile dlg(app());
    dlg.m_caption = QStringLiteral("Select text file containing wells!");
    dlg.m_description = QStringLiteral("The text file should contain 1 column containing well names!");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_extension, QStringLiteral("txt"));
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_FALSE(dlg.showButton()->isEnabled());
    EXPECT_EQ(dlg.fileLabel()->text(), QStringLiteral("click here to select text file!"));
    EXPECT_EQ(dlg.fileLabel()->m_textColor, app().m_colorclick);

    // An empty name is what a cancelled file chooser returns. It must not count as a choice, so OK
    // stays disabled.
    m_ui.queueOpenFileName(QString());
    dlg.OnFileClicked();
    EXPECT_FALSE(dlg.okButton()->isEnabled());

    // The name has a blank and an upper-case extension; the path must come through unchanged to
    // the label, to m_path and to the file viewer.
    const QString path = m_dir.file(QStringLiteral("wells list.TXT"));
    m_ui.queueOpenFileName(path);
    dlg.OnFileClicked();
    EXPECT_EQ(dlg.m_path, path);
    EXPECT_EQ(dlg.fileLabel()->text(), path);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.showButton()->isEnabled());
    dlg.OnShowFile();
    EXPECT_EQ(shownFiles(), QStringList{path});
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(PickDialogs, SelectTxtFileFilterCarriesTheExtension) {
    CSelectTxtFile dlg(app());
    dlg.m_extension = QStringLiteral("sps");
    dlg.OnInitDialog();
    // Both spellings of the extension are listed, for file systems that tell upper from lower
    // case. Qt separates the filters with two semicolons.
    EXPECT_EQ(dlg.FileFilter(), QStringLiteral("text file (*.sps *.SPS);;All files (*)"));
    CSelectTxtFile plain(app());
    plain.OnInitDialog();
    EXPECT_EQ(plain.FileFilter(), QStringLiteral("text file (*.txt *.TXT);;All files (*)"));
}

} // namespace
