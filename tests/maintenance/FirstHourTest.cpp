// The README's "First hour on the demo": the demo made as the run command makes it, the program started
// on it with every folder's windows, and the seven steps done through the ribbon, the windows' menus and
// their dialogs, each checked for what the README says it shows.
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectTwo.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "export/CreateKML.h"
#include "export/DXF.h"
#include "export/DxfCommands.h"
#include "export/DxfKind.h"
#include "export/DxfTestSupport.h"
#include "export/KmlCommands.h"
#include "lines/GlobalTableLines.h"
#include "lines/LinesListing.h"
#include "lines/ReadUKOOA.h"
#include "lines/TableLines.h"
#include "maintenance/CheckContent.h"
#include "maintenance/CheckDatabase.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/Registration.h"
#include "mapview/zelmorView.h"
#include "projects/EditProject2D.h"
#include "projects/EditProjectOther.h"
#include "projects/GlobalTableProjects.h"
#include "projects/ProjectEditors.h"
#include "projects/ProjectsListing.h"
#include "projects/SelectLinesToProject.h"
#include "projects/TableProjects.h"
#include "sps/ReadSPS2D.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Demo.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace firsthour {

using platform::IDCANCEL;
using platform::IDOK;
using platform::IDYES;

// The button of a dialog with this control id.
QPushButton* buttonOf(const QWidget& dialog, int id) {
    // Controls carry their id as object name, in decimal. A missing button is recorded as a
    // failure and gives null.
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    if (!button) ADD_FAILURE() << "no button " << id << " in " << dialog.windowTitle().toStdString();
    return button;
}

// A click on a clickable label of a dialog.
void clickLabel(const QWidget& dialog, int id) {
    auto* label = dialog.findChild<CColorStatic*>(QString::number(id));
    if (!label) {
        ADD_FAILURE() << "no clickable label " << id << " in " << dialog.windowTitle().toStdString();
        return;
    }
    // The signal is emitted directly, without a mouse event. A picker opened by the label runs
    // inside this call, so its answer has to be queued before.
    emit label->clicked();
}

// Chooses the entry with this text in a combo box as a person's pick does.
void choose(QComboBox* combo, const QString& text) {
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user.
    // It is emitted by hand so that code listening for a person's pick runs too, even when the
    // entry was already the current one.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The cells of one column of a list, top to bottom.
QStringList column(const CListCtrlEx& list, int c) {
    QStringList cells;
    for (int row = 0; row < list.GetItemCount(); ++row)
        cells << list.GetCellText(row, c);
    return cells;
}

// Selects the one row of a list whose cell in column c is text.
void selectRow(CListCtrlEx& list, int c, const QString& text) {
    // The old selection is cleared first, so that exactly the found row is selected. When the text
    // occurs more than once the first row is taken, and when it is missing the failure lists what
    // the column holds.
    list.clearSelection();
    const int row = int(column(list, c).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString() << " is not listed: " << column(list, c).join(u',').toStdString();
    list.SetItemSelected(row, true);
}

// The rows of a query with bound values, one a line, cells joined by '|'.
QString rowsOf(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values = {}) {
    Statement statement(db, sql);
    statement.bindAll(values);
    CSqliteDBRecordSet set;
    // The ok() test stands first, so a statement that could not be prepared is not run.
    if (!statement.ok() || set.Query(statement) != CSqliteDBRecordSet::SRS_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << db.m_errorText.toStdString();
        return QString();
    }
    QStringList rows;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells << set.cell(r, c).toString();
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A button's text as the window shows it: "&&" shows one '&', a single '&' only marks the shortcut key.
QString shownText(const QAbstractButton& button) {
    const QString text = button.text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At an '&' that has a character after it the loop steps on and takes that character: "a
        // && b" gives "a & b" and "&OK" gives "OK". A single '&' at the very end has no follower
        // and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// The README's text with its line breaks and indentation as single blanks, as a reader takes it.
QString readmeText() {
    // ZELMOR_SOURCE_DIR has to be a string literal, because it is joined to the file name at
    // compile time. An unreadable README gives an empty text, so that later searches for its
    // phrases fail.
    QFile file(QStringLiteral(ZELMOR_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll()).simplified();
}

// The files of a folder whose names match pattern.
QStringList filesIn(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// Starts the whole program on a freshly made demo and works it through its own buttons and menus.
// Modal dialogs are answered by handlers queued in m_ui: a handler must be queued before the click
// that opens its dialog, and it runs inside that click.
class FirstHour : public support::AppFixture {
protected:
    // The application is not made at set-up, because it reads the settings that makeDemo writes;
    // startOnTheDemo makes it later.
    FirstHour() : support::AppFixture({.appAtSetUp = false, .credentialStore = true, .windows = true}) {}

    void TearDown() override {
        // The table windows go while the application still exists. The registries of editors and
        // DXF kinds are emptied after it is gone, so that nothing registered here reaches another
        // test, and the base comes last.
        app::Windows::destroyCreatedTables();
        m_app.reset();
        projects::ProjectEditors::reset();
        mapexport::DxfKinds::Reset();
        support::AppFixture::TearDown();
    }

    // The program as main() starts it: every folder registered, then the application's start-up on the
    // settings the demo wrote.
    void startOnTheDemo() {
        // makeDemo returns an error text, and an empty one means success. It comes first because
        // start-up needs its files and settings, and the folders are registered before
        // InitInstance so that their windows and commands are known when the main frame is built.
        ASSERT_EQ(support::makeDemo(m_dir.path(), m_demo), QString());
        maintenance::registerEveryFolder();
        makeApp();
        ASSERT_TRUE(m_app->InitInstance());
        // A message at start-up would mean that the demo's settings or database were not accepted
        // as they are.
        ASSERT_TRUE(m_ui.messages().empty()) << m_ui.messageTexts().join(u'\n').toStdString();
        EXPECT_EQ(m_app->m_workingDirectory, m_demo.work);
        EXPECT_EQ(m_app->m_seismicDatabase, m_demo.database);
        m_mainFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(m_mainFrame, nullptr);
        m_view = dynamic_cast<CzelmorView*>(app::Windows::view());
        ASSERT_NE(m_view, nullptr);
    }

    // A click on the ribbon's button of a command, on its category's tab as a person sees it.
    void clickRibbon(const char* category, int id) {
        app::RibbonBar& ribbon = m_mainFrame->ribbon();
        int tab = -1;
        for (int i = 0; i < ribbon.categoryCount(); ++i)
            if (ribbon.categoryName(i) == QLatin1String(category)) tab = i;
        ASSERT_GE(tab, 0) << category;
        // The tab is brought to the front first, as the button belongs to that category.
        ribbon.setCurrentCategory(tab);
        const QList<QWidget*> elements = ribbon.elements(id);
        ASSERT_FALSE(elements.isEmpty()) << id;
        auto* button = qobject_cast<QToolButton*>(elements.first());
        ASSERT_NE(button, nullptr) << id;
        // Qt ignores click() on a disabled button. Without this test a disabled command would show
        // up later as a missing window, far from its cause.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString() << " is disabled";
        button->click();
    }

    // Runs a window's menu command through its menu action.
    template <class Window> static void triggerMenu(Window& window, int id) {
        QAction* action = window.commandAction(id);
        ASSERT_NE(action, nullptr) << id;
        // A disabled action ignores trigger(), so this is checked first, as for the ribbon's
        // buttons.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is disabled";
        action->trigger();
    }

    // The next one-column picker takes the row showing name (the first row when name is empty) and OK.
    void answerPicker(const QString& caption, const QString& name) {
        // The handler runs after this function has returned, so caption and name are captured by
        // value. It calls OnInitDialog itself, because the list must be filled before a row can be
        // selected.
        m_ui.onModal<CSelectOne>([caption, name](CSelectOne& picker) {
            EXPECT_EQ(picker.m_caption, caption);
            picker.OnInitDialog();
            if (name.isEmpty())
                picker.list()->SetItemSelected(0, true);
            else
                selectRow(*picker.list(), 0, name);
            buttonOf(picker, IDOK)->click();
            return picker.result();
        });
    }

    // The new project of step 1 in the projects window.
    std::map<int, QString> projectRow(const QString& name) {
        std::map<int, QString> cells;
        CTableProjects* window = projects::GlobalTableProjects::instance().window();
        if (!window) return cells;
        const int row = int(column(*window->list(), projects::PC_PROJECT).indexOf(name));
        if (row < 0) return cells;
        for (int c = 0; c < projects::PC_COUNT; ++c)
            cells[c] = window->list()->GetCellText(row, c);
        return cells;
    }

    // The rows of the lines window, each line's cells by column.
    std::map<QString, QStringList> linesListed() {
        std::map<QString, QStringList> rows;
        CTableLines* window = lines::GlobalTableLines::instance().window();
        if (!window) return rows;
        for (int row = 0; row < window->list()->GetItemCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < lines::LC_COUNT; ++c)
                cells << window->list()->GetCellText(row, c);
            rows[cells[lines::LC_LINE]] = cells;
        }
        return rows;
    }

    QString query(const QString& sql) { return rowsOf(*m_app->m_mainDb, sql); }

    // The report a check command wrote and handed to the text editor of the settings.
    QString shownReport(std::size_t programsBefore, const char* prefix) {
        const auto& programs = m_ui.startedPrograms();
        if (programs.size() != programsBefore + 1) {
            ADD_FAILURE() << "the report was not shown";
            return QString();
        }
        EXPECT_EQ(programs.back().first, m_demo.editor);
        EXPECT_EQ(programs.back().second.size(), 1);
        const QString path = programs.back().second.value(0);
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(m_demo.work).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String(prefix))) << path.toStdString();
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        return QString::fromUtf8(bytesOf(path));
    }

    support::Demo m_demo;
    // Both pointers are borrowed from the running application and are null until startOnTheDemo
    // has set them.
    CMainFrame* m_mainFrame = nullptr;
    CzelmorView* m_view = nullptr;
};

// The steps build on each other and cannot be reordered: step 1 makes the project, step 2 the
// lines, step 3 the SPS data of one of them, step 4 joins lines and project, and the map, the
// exports and the checks work on the result. An assert that fails directly in the test body ends
// it there.
TEST_F(FirstHour, TheSevenStepsOfTheReadmeRunOnTheDemoAsTheRunCommandMakesIt) {
    ASSERT_NO_FATAL_FAILURE(startOnTheDemo());
    const QString project = QStringLiteral("First hour");
    const QString client = QStringLiteral("Demo Exploration Ltd.");

    {
        SCOPED_TRACE("step 1: a 2D project through Projects, Edit, Insert");
        ASSERT_NO_FATAL_FAILURE(clickRibbon("Tables", 32774));
        CTableProjects* window = projects::GlobalTableProjects::instance().window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // The outer handler fills in the whole dialog. Every picker it opens is answered by a
        // handler queued just before the click on its label, so the two lines of each pair must
        // stay in this order.
        m_ui.onModal<CEditProjectOther>([&](CEditProjectOther& dlg) {
            auto* name = qobject_cast<QLineEdit*>(dlg.control(CProjectFieldsDialog::IDC_PROJECT));
            // EXPECT and a plain test are used here because ASSERT returns without a value, which
            // a handler that returns a result cannot do.
            EXPECT_NE(name, nullptr);
            if (name) QTest::keyClicks(name, project);
            // This picker is a CSelectTwo, so answerPicker, which waits for a CSelectOne, cannot
            // answer it, although both type pickers have the same caption.
            m_ui.onModal<CSelectTwo>([](CSelectTwo& picker) {
                EXPECT_EQ(picker.m_caption, QStringLiteral("Select type of project!"));
                picker.OnInitDialog();
                selectRow(*picker.list(), 0, QStringLiteral("2D"));
                buttonOf(picker, IDOK)->click();
                return picker.result();
            });
            clickLabel(dlg, CProjectFieldsDialog::IDC_LABEL_TYPECODE);
            answerPicker(QStringLiteral("Select type of project!"), QStringLiteral("2D seismic"));
            clickLabel(dlg, CProjectFieldsDialog::IDC_LABEL_PROJECTTYPE);
            answerPicker(QStringLiteral("Select country!"), QStringLiteral("Hungary"));
            clickLabel(dlg, CProjectFieldsDialog::IDC_LABEL_COUNTRY);
            answerPicker(QStringLiteral("Select client!"), client);
            clickLabel(dlg, CProjectFieldsDialog::IDC_LABEL_CLIENT);
            // The empty name takes the first row, which the check after the dialog expects to be
            // "Demo Processing Centre".
            answerPicker(QStringLiteral("Select project leader!"), QString());
            clickLabel(dlg, CProjectFieldsDialog::IDC_LABEL_LEADER);
            buttonOf(dlg, CProjectFieldsDialog::IDC_OK)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(triggerMenu(*window, CTableProjects::ID_EDIT_INSERT));
        const std::map<int, QString> row = projectRow(project);
        ASSERT_FALSE(row.empty()) << "the project is not listed";
        EXPECT_EQ(row.at(projects::PC_TYPECODE), QStringLiteral("2D"));
        EXPECT_EQ(row.at(projects::PC_PROJECTTYPE), QStringLiteral("2D seismic"));
        EXPECT_EQ(row.at(projects::PC_COUNTRY), QStringLiteral("Hungary"));
        EXPECT_EQ(row.at(projects::PC_CLIENT), client);
        EXPECT_EQ(row.at(projects::PC_LEADER), QStringLiteral("Demo Processing Centre"));
        // No projection was picked in the dialog; it follows from the country.
        EXPECT_EQ(row.at(projects::PC_PROJECTION), QStringLiteral("EOV"));
    }

    {
        SCOPED_TRACE("step 2: the demo CDP file through Lines, UKOOA, Insert CDP from more UKOOA files");
        ASSERT_NO_FATAL_FAILURE(clickRibbon("Tables", 33663));
        CTableLines* window = lines::GlobalTableLines::instance().window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        m_ui.onModal<CReadUKOOA>([&](CReadUKOOA& dlg) {
            answerPicker(QStringLiteral("Select country!"), QStringLiteral("Hungary"));
            clickLabel(dlg, CReadUKOOA::IDC_COUNTRY_LABEL);
            answerPicker(QStringLiteral("Select client!"), client);
            clickLabel(dlg, CReadUKOOA::IDC_CLIENT_LABEL);
            choose(dlg.projectionCombo(), QStringLiteral("EOV"));
            // The file choice is queued first, because the click below asks for it at once.
            m_ui.queueOpenFileNames({QDir(m_demo.work).filePath(QStringLiteral("demo_lines_eov.uko"))});
            clickLabel(dlg, CReadUKOOA::IDC_SELECT_FILES);
            EXPECT_EQ(column(*dlg.linesList(), 0), QStringList({"DEMO-01", "DEMO-02", "DEMO-03"}));
            // The lines come ticked from the file, so the button can be pressed without choosing
            // them one by one.
            for (int row = 0; row < dlg.linesList()->GetItemCount(); ++row)
                EXPECT_TRUE(dlg.linesList()->GetCheck(row)) << row;
            QPushButton* insert = buttonOf(dlg, IDOK);
            EXPECT_EQ(insert->text(), QStringLiteral("Insert/replace  line/CDP coordinates"));
            insert->click();
            // The button with IDOK does the insert here, and the dialog is then left through
            // IDCANCEL. The inserted lines have to stay all the same.
            buttonOf(dlg, IDCANCEL)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(triggerMenu(*window, CTableLines::ID_UKOOA_INSERT));
        const auto listed = linesListed();
        ASSERT_EQ(listed.size(), 3u);
        for (const char* line : {"DEMO-01", "DEMO-02", "DEMO-03"}) {
            ASSERT_EQ(listed.count(QLatin1String(line)), 1u) << line;
            // The project cell is still empty: the lines are joined to the project in step 4.
            EXPECT_EQ(listed.at(QLatin1String(line))[lines::LC_PROJECT], QString()) << line;
            EXPECT_EQ(listed.at(QLatin1String(line))[lines::LC_CDPXY], QStringLiteral("400")) << line;
        }
    }

    {
        SCOPED_TRACE("step 3: DEMO-01's SPS files through Lines, SPS, Insert SPS files");
        CTableLines* window = lines::GlobalTableLines::instance().window();
        ASSERT_NE(window, nullptr);
        m_ui.onModal<CReadSPS2D>([&](CReadSPS2D& dlg) {
            answerPicker(QStringLiteral("Select country!"), QStringLiteral("Hungary"));
            clickLabel(dlg, CReadSPS2D::IDC_COUNTRY_LABEL);
            choose(dlg.projectionCombo(), QStringLiteral("EOV"));
            answerPicker(QStringLiteral("Select client!"), client);
            clickLabel(dlg, CReadSPS2D::IDC_CLIENT_LABEL);
            // Only the receiver file is chosen. The import finds the matching source and relation
            // files itself, as their counts of 50 below show.
            m_ui.queueOpenFileNames({QDir(m_demo.work).filePath(QStringLiteral("DEMO-01.R"))});
            clickLabel(dlg, CReadSPS2D::IDC_SELECT_FILES);
            EXPECT_EQ(dlg.list()->GetItemCount(), 1);
            // The acquired line is new and gets "insert", while the processed line DEMO-01 exists
            // since step 2 and gets "update".
            EXPECT_EQ(dlg.list()->GetCellText(0, sps::SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
            EXPECT_EQ(dlg.list()->GetCellText(0, sps::SpsImport2D::COL_PROC_ACTION),
                      QStringLiteral("update"));
            m_ui.expectMessage(QStringLiteral("Completed!"));
            QPushButton* process = buttonOf(dlg, CReadSPS2D::IDC_PROCESS);
            EXPECT_EQ(process->text(), QStringLiteral("Process"));
            EXPECT_TRUE(process->isEnabled());
            process->click();
            buttonOf(dlg, IDOK)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(triggerMenu(*window, CTableLines::ID_SPS_INSERT));
        EXPECT_EQ(query(QStringLiteral("SELECT line, numberofrecords FROM alines")),
                  QStringLiteral("DEMO-01|50"));
        // The acquired line's id is needed twice below: it decides which block file holds the SPS
        // rows, and it selects the rows inside that file.
        const QString alineId = query(QStringLiteral("SELECT rowid FROM alines WHERE line='DEMO-01'"));
        ASSERT_FALSE(alineId.isEmpty()) << "no acquired line DEMO-01";
        // The join shows that the existing line now points to the acquired one. The empty second
        // cell shows that it still has no project.
        EXPECT_EQ(query(QStringLiteral("SELECT l.line, l.project_id FROM lines l JOIN alines a ON "
                                       "a.rowid=l.aline_id")),
                  QStringLiteral("DEMO-01|"));
        // The SPS rows in the file that holds the acquired line's block.
        ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(alineId, db::SpsOpening::Create).ok());
        // ?1 stands three times for the one bound value. The id is converted to a number so that
        // it is compared as an integer.
        EXPECT_EQ(rowsOf(*m_app->m_sps2DDb,
                         QStringLiteral("SELECT (SELECT count(*) FROM receivers WHERE id=?1),"
                                        "(SELECT count(*) FROM sources WHERE id=?1),"
                                        "(SELECT count(*) FROM relations WHERE id=?1)"),
                         {alineId.toLongLong()}),
                  QStringLiteral("200|50|50"));
        // The SPS database lies beside the main database, as the README says, and none in the working
        // directory.
        const QString spsFile = QStringLiteral("2DSPS_00001_01000.db");
        EXPECT_EQ(QFileInfo(m_app->m_sps2DPath).absoluteFilePath(),
                  QFileInfo(QFileInfo(m_demo.database).dir().filePath(spsFile)).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(m_app->m_sps2DPath));
        EXPECT_TRUE(readmeText().contains(QLatin1Char('`') + spsFile + QLatin1Char('`')));
        EXPECT_EQ(filesIn(m_demo.work, QStringLiteral("*.db")), QStringList());
        const auto listed = linesListed();
        ASSERT_EQ(listed.count(QStringLiteral("DEMO-01")), 1u);
        EXPECT_EQ(listed.at(QStringLiteral("DEMO-01"))[lines::LC_ALINE], QStringLiteral("DEMO-01"));
    }

    // Set at the end of the editor's handler. If the double click opened no editor, the checks
    // inside the handler would be skipped without a failure, so the flag is asserted afterwards.
    bool displayed = false;
    {
        SCOPED_TRACE("step 4: the lines into the project through the 2D project editor");
        ASSERT_NO_FATAL_FAILURE(clickRibbon("Tables", 32774));
        CTableProjects* window = projects::GlobalTableProjects::instance().window();
        ASSERT_NE(window, nullptr);
        selectRow(*window->list(), projects::PC_PROJECT, project);
        const std::vector<int> selected = window->list()->GetSelectedRows();
        ASSERT_EQ(selected.size(), 1u);
        m_ui.onModal<CEditProject2D>([&](CEditProject2D& dlg) {
            // The project's projection, in a box the person cannot change: Hungary has only EOV.
            EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
            EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
            // Nested inside the editor's handler and queued before the menu command that opens the
            // picker.
            m_ui.onModal<CSelectLinesToProject>([](CSelectLinesToProject& picker) {
                EXPECT_EQ(column(*picker.availableList(), 0), QStringList({"DEMO-01", "DEMO-02", "DEMO-03"}));
                picker.availableList()->selectAll();
                picker.toProjectButton()->click();
                buttonOf(picker, CSelectLinesToProject::IDC_OK)->click();
                return picker.result();
            });
            triggerMenu(dlg, CEditProject2D::ID_LINES_TO_PROJECT);
            EXPECT_EQ(dlg.list()->GetItemCount(), 3);
            EXPECT_EQ(dlg.controlText(CEditProject2D::IDC_LINECOUNT), QStringLiteral("3"));
            EXPECT_EQ(dlg.controlText(CEditProject2D::IDC_CDPLENGTH), QStringLiteral("14.961"));

            SCOPED_TRACE("step 5: Display, CDP (SPS) coordinates of all lines");
            // The message counts one line because step 3 read SPS files for DEMO-01 alone. The
            // answer Yes lets its points reach the map, where step 5 counts them.
            m_ui.expectMessage(
                QStringLiteral("1 out of 3 lines have SPS coordinates. Do you want to display them?"), IDYES);
            triggerMenu(dlg, CEditProject2D::ID_DISPLAY_ALL);
            displayed = true;
            return dlg.result();
        });
        // Emits the list's double click for the selected project, which opens the editor. The call
        // returns after the dialog has closed, so the query below sees the saved lines.
        emit window->list()->doubleClicked(window->list()->model()->index(selected.front(), 1));
        EXPECT_EQ(query(QStringLiteral("SELECT group_concat(l.line) FROM lines l JOIN projects p ON "
                                       "p.rowid=l.project_id WHERE p.project='First hour' ORDER BY l.line")),
                  QStringLiteral("DEMO-01,DEMO-02,DEMO-03"));
    }
    ASSERT_TRUE(displayed) << "the 2D project editor did not open";

    {
        SCOPED_TRACE("step 5: the CDP lines and the SPS points of DEMO-01 on the map");
        // The expected numbers come from the earlier steps: three lines of 400 CDPs make 1200, and
        // 200 and 50 are the receivers and sources that the import of DEMO-01 stored.
        const mapview::ViewState& view = m_view->state();
        ASSERT_EQ(view.vL.size(), 3u);
        EXPECT_EQ(view.vC.size(), 1200u);
        ASSERT_EQ(view.vAL.size(), 1u);
        EXPECT_EQ(view.vAL[0].line, QStringLiteral("DEMO-01"));
        EXPECT_EQ(view.vR2D.size(), 200u);
        EXPECT_EQ(view.vS2D.size(), 50u);
        EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
    }

    {
        SCOPED_TRACE("step 6: Display, Map, Google Earth and Create DXF");
        // The map is drawn as the screen draws it; the exports follow what the last drawing showed.
        m_view->grab();
        // The dialog is accepted with its preset values, as is the DXF dialog below.
        m_ui.onModal<mapexport::CCreateKML>([](mapexport::CCreateKML& dlg) {
            buttonOf(dlg, IDOK)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(clickRibbon("Display", mapexport::KmlCommands::ID_BUTTON_KML));
        // The export hands its file to the system to be opened, and the test takes the path from
        // there. Exactly one document may have been opened so far.
        ASSERT_EQ(m_ui.openedDocuments().size(), 1);
        const QString kml = m_ui.openedDocuments().back();
        EXPECT_EQ(QFileInfo(kml).absolutePath(), QFileInfo(m_demo.work).absoluteFilePath());
        EXPECT_TRUE(exporttest::validKml(kml));
        const QStringList placemarks = exporttest::placemarkNames(bytesOf(kml));
        for (const char* line : {"DEMO-01", "DEMO-02", "DEMO-03"})
            EXPECT_FALSE(placemarks.filter(QLatin1String(line)).isEmpty()) << line;
        // Layers with no features do not count, so a valid but empty file would fail.
        int kmlLayers = 0;
        for (const auto& [name, count] : exporttest::ogrLayers(kml))
            kmlLayers += count > 0 ? 1 : 0;
        EXPECT_GT(kmlLayers, 0);

        m_ui.onModal<mapexport::CDXF>([](mapexport::CDXF& dlg) {
            buttonOf(dlg, IDOK)->click();
            return dlg.result();
        });
        // Two messages come in this order: the question before the drawing is written, which needs
        // a Yes, and the notice after it.
        m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), IDYES);
        m_ui.expectMessage(QStringLiteral("file is created."));
        ASSERT_NO_FATAL_FAILURE(clickRibbon("Display", mapexport::DxfCommands::ID_BUTTON_DXFNEW));
        // The file name is chosen by the program, so the drawing is found by its extension.
        // Requiring exactly one makes front() the right file.
        const QStringList drawings = filesIn(m_demo.work, QStringLiteral("*.dxf"));
        ASSERT_EQ(drawings.size(), 1) << drawings.join(u',').toStdString();
        const QString dxf = QDir(m_demo.work).filePath(drawings.front());
        const exporttest::DxfScan scan = exporttest::scanDrawing(bytesOf(dxf));
        EXPECT_TRUE(scan.allUsedDeclared());
        EXPECT_EQ(scan.nonFinite, 0);
        const exporttest::EzdxfRead read = exporttest::readWithEzdxf(dxf);
        // Checked before the error counts, because counts of zero prove nothing when the reader
        // did not run.
        EXPECT_TRUE(read.ran) << read.output.toStdString();
        EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
        EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
        EXPECT_TRUE(read.texts.contains(QStringLiteral("First hour"))) << read.output.toStdString();
        const QMap<QString, int> layers = exporttest::ogrLayerCounts(dxf);
        // The three CDP lines with their names, and DEMO-01's receiver line with its 50 shots.
        EXPECT_EQ(layers.value(QStringLiteral("CDP_LINE_0")), 3) << layers.keys().join(u',').toStdString();
        const QString cdpNames = exporttest::ogrTexts(dxf, QStringLiteral("CDP_NAME_0"));
        for (const char* line : {"DEMO-01", "DEMO-02", "DEMO-03"})
            EXPECT_TRUE(cdpNames.contains(QLatin1String(line))) << line << cdpNames.toStdString();
        EXPECT_EQ(layers.value(QStringLiteral("2DSPS_LINES_0")), 1);
        EXPECT_TRUE(
            exporttest::ogrTexts(dxf, QStringLiteral("2DSPS_NAMES_0")).contains(QLatin1String("DEMO-01")));
        EXPECT_EQ(layers.value(QStringLiteral("2DSPS_SOURCES")), 50);
    }

    {
        SCOPED_TRACE("step 7: Maintenance, Check database, both checks");
        // Taken before the click, since shownReport expects exactly one program more than this
        // number.
        std::size_t before = m_ui.startedPrograms().size();
        m_ui.onModal<maintenance::CCheckDatabase>([](maintenance::CCheckDatabase& dlg) {
            buttonOf(dlg, IDOK)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(
            clickRibbon("Maintenance", maintenance::MaintenanceCommands::ID_CHECK_REFERENCES));
        const QString references = shownReport(before, "integrity_");
        EXPECT_TRUE(references.contains(QLatin1String("Check seismic database integrity")));

        // Read again, because the first report has already started the editor once.
        before = m_ui.startedPrograms().size();
        const QString readme = readmeText();
        m_ui.onModal<maintenance::CCheckContent>([&readme](maintenance::CCheckContent& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Check database content"));
            // The boxes the README names, by the captions it quotes as the window shows them.
            const std::pair<int, const char*> boxes[] = {
                {maintenance::CCheckContent::IDC_SAME_FIRST_LAST,
                 "list lines which first_gfp == first_cdp & last_gfp == last_cdp"},
                {maintenance::CCheckContent::IDC_DIVISIBLE_GFPS,
                 "list 2D project->lines->min-max_gfp which are dividable by 10000 without remainder"},
                {maintenance::CCheckContent::IDC_DECREASING_RECEIVERS, "receiver numbers are increasing"}};
            for (const auto& [box, caption] : boxes) {
                auto* check = dlg.findChild<QCheckBox*>(QString::number(box));
                EXPECT_NE(check, nullptr) << box;
                if (!check) continue;
                // Each box must start unticked, otherwise the click below would switch its check
                // off instead of on.
                EXPECT_FALSE(check->isChecked()) << caption;
                EXPECT_EQ(shownText(*check), QString::fromUtf8(caption));
                // The caption is looked up with its double quotes, so a README that only
                // paraphrases it does not match.
                EXPECT_TRUE(readme.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(caption))))
                    << caption;
                check->click();
            }
            // "no action" has to be the preset choice and is left as it is. One of the ticked
            // checks can also update lines, according to its heading in the report.
            auto* noAction =
                dlg.findChild<QAbstractButton*>(QString::number(maintenance::CCheckContent::IDC_NO_ACTION));
            EXPECT_NE(noAction, nullptr);
            if (noAction) {
                EXPECT_TRUE(noAction->isChecked());
                EXPECT_EQ(shownText(*noAction), QStringLiteral("no action"));
            }
            buttonOf(dlg, IDOK)->click();
            return dlg.result();
        });
        ASSERT_NO_FATAL_FAILURE(
            clickRibbon("Maintenance", maintenance::MaintenanceCommands::ID_CHECK_CONTENT));
        const QString content = shownReport(before, "content_");
        EXPECT_TRUE(content.contains(QLatin1String("Check seismic database content")));
        // The three ticked checks, the last one on DEMO-01's receivers.
        for (const char* heading :
             {"List 2D lines having the same first_gfp and first_cdp and same last_gfp and last_cdp",
              "List and optionally update 2D lines mingfp and maxgfp which are dividable by 10000",
              "All lines have increasing receiver point numbers in SPS2D database."})
            EXPECT_TRUE(content.contains(QLatin1String(heading))) << heading << "\n" << content.toStdString();
    }
}

} // namespace firsthour
