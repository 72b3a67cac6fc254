/*
 * Drives the projects window through Update, Insert, Delete and its context menu, and checks the
 * database, the grid and what other windows are told. Editors come from a global registry that the
 * fixture empties and refills, so a test decides which kinds of project can be opened. Dialog
 * answers and expected messages are queued on m_ui before the command that needs them; one test
 * plays real key and mouse events through a modal loop instead. The last fixture opens a demo
 * database in several time zones and expects its dates and its stored row to come through
 * unchanged.
 */
#include "ProjectsFixture.h"

#include "app/GlobalTableWindow.h"
#include "app/Windows.h"
#include "controls/SelectOne.h"
#include "projects/EditProject2D.h"
#include "projects/ProjectEditors.h"
#include "support/RealModalLoop.h"
#include "support/RecordingView.h"
#include "support/ScopedEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <string>

using projects::ProjectEditors;
using projects::ProjectFields;
using projectstest::ProjectsTest;

namespace {

// A lines window that only counts its refreshes.
class CountingTable : public app::GlobalTableWindow {
public:
    void Create(QWidget*) override {}
    void ShowRestored() override {}
    // The count lets a test tell one refresh after a deletion from none or several.
    void RefreshTable() override { ++refreshes; }
    void DestroyWindow() override {}
    int refreshes = 0;
};

// Only the editor for codes beginning with '2' is registered at the start. Project 3 therefore
// stands for a kind without an editor, and Insert has none until provideOtherEditor is called.
class ProjectEditTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        ProjectEditors::reset();
        ProjectEditors::provide(QLatin1Char('2'), projects::RunEditProject2D, true);
    }
    void TearDown() override {
        ProjectEditors::reset();
        // Tests put line editors, views and tables that live on their own stack into this global
        // registry, so it is emptied before the next test.
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Goes from rowid to the row as displayed, since the grid's order need not be that of the
    // rowids, and leaves just that one row selected.
    void select(CTableProjects& window, const QString& rowid) {
        window.list()->clearSelection();
        window.list()->SetItemSelected(displayRow(window, rowid), true);
    }

    // The trigger adds one row to writes for each project row updated, even when the values stay
    // the same. A count of 0 thus proves that no UPDATE touched a project, which comparing values
    // could not.
    void countProjectUpdates() {
        exec(QStringLiteral("CREATE TABLE writes (n INT)"));
        exec(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE ON projects BEGIN INSERT INTO writes "
                            "VALUES (1); END"));
    }
    QString q(const char* sql) { return projectstest::dump(db(), QString::fromUtf8(sql)); }

    // A small editor of other projects: it saves its name, country (with the country's first projection),
    // client and preset number into the row, as the real one does.
    static void provideOtherEditor(const QString& name, int answer) {
        // The name and the answer are captured by value because the editor runs later, when this
        // function has returned.
        ProjectEditors::provideOther([name, answer](QWidget*, CzelmorApp& app, ProjectFields& f) {
            // Cancel leaves both the fields and the row untouched, so whatever remains afterwards
            // comes from the window's own insert.
            if (answer == platform::IDCANCEL) return answer;
            f.project = name;
            f.countryId = QStringLiteral("2");
            f.countryName = QStringLiteral("Austria");
            f.projectionId = QStringLiteral("2");
            f.projectionName = QStringLiteral("GK");
            // An UPDATE by rowid: the window must have inserted the row and set f.rowid and
            // f.runningNumber before it calls the editor.
            app.ExecuteMainSql(QStringLiteral("UPDATE projects SET project=?, country_id=2, projection_id=2, "
                                              "projectnumber2=?, projectnumber1='A' WHERE rowid=?"),
                               {f.project, f.runningNumber, f.rowid});
            // Gives the new project a dependent row as well, as a real save would.
            app.ExecuteMainSql(QStringLiteral("INSERT INTO ppLink (project_id,processor_id) VALUES (?,2)"),
                               {f.rowid});
            return answer;
        });
    }
};

// While the editor is open a row in table_user tells other users who is working on projects. It
// must be there during the dialog and gone afterwards, and OK without a change must not write the
// project.
TEST_P(ProjectEditTest, UpdateOpensTheEditorOfTheFirstCharacterAndHoldsTheTableUserRowMeanwhile) {
    auto window = openWindow();
    // Counted from here: the opening trims report numbers.
    countProjectUpdates();
    select(*window, QStringLiteral("2"));
    bool seen = false;
    m_ui.onModal<CEditProject2D>([&](CEditProject2D& dlg) {
        EXPECT_EQ(dlg.m_projectId, QStringLiteral("2"));
        EXPECT_EQ(dlg.m_typeCode, QStringLiteral("2R"));
        EXPECT_EQ(app().m_reshowParent, 1);
        // Checked from inside the dialog, the only time the row exists. 4242 is the process id the
        // test expects there.
        EXPECT_EQ(q("SELECT pid, tabla, user FROM table_user"),
                  QStringLiteral("4242|projects|") + app().m_userName);
        seen = true;
        dlg.OnOkButton();
        return dlg.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
    EXPECT_TRUE(seen);
    EXPECT_EQ(q("SELECT count() FROM table_user"), QStringLiteral("0"));
    // Nothing changed: nothing written.
    EXPECT_EQ(q("SELECT count() FROM writes"), QStringLiteral("0"));
    EXPECT_EQ(app().m_reshowParent, 1);

    // A kind without a registered editor opens nothing.
    select(*window, QStringLiteral("3"));
    // The command itself counts as run although no editor opens; the empty table_user shows that
    // no entry stays behind either.
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_EDIT_UPDATE));
    EXPECT_EQ(q("SELECT count() FROM table_user"), QStringLiteral("0"));

    window->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected project!"));
    window->OnUpdate();
}

// The scripted dialogs of the other tests skip focus, visibility and nested loops. Here a line
// editor opens on top of the project editor, and the report number typed before that must still be
// there when it closes, whether it was answered with OK or Cancel.
TEST_P(ProjectEditTest, UnderTheRealLoopTheEditorKeepsWhatWasTypedAcrossItsLineEditor) {
    app::Windows::provide<app::LineEditorFields>([this](QWidget* parent, app::LineEditorFields& f) {
        QDialog editor(parent);
        editor.setObjectName(QStringLiteral("line editor"));
        // Runs a second modal loop inside the project editor's own; the second step below ends it
        // with the answer of this round.
        const int code = platform::ui().runModal(editor);
        // The line as stored: the line editor gives back what it wrote.
        f.lineName = projectstest::dump(db(), QStringLiteral("SELECT line FROM lines WHERE rowid=%1")
                                                  .arg(f.rowid.toLongLong()));
        return code;
    });
    auto window = openWindow();
    window->show();
    select(*window, QStringLiteral("1"));
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // Becomes null by itself if the dialog is destroyed, so the third step can tell whether the
    // same editor came back.
    QPointer<CEditProject2D> editor;
    for (const int answer : {int(platform::IDOK), int(platform::IDCANCEL)}) {
        // The answer is added to 70, so the rounds type different numbers and the second cannot
        // pass on the value the first one stored.
        const QString typed = QString::number(70 + answer);
        // The steps are only queued here. play() below runs them in this order, each waiting for
        // the dialog it names to be the active one.
        loop.step(QStringLiteral("type a report number and open a line"), Loop::ofClass<CEditProject2D>(),
                  [&, typed](QWidget* active) {
                      editor = dynamic_cast<CEditProject2D*>(active);
                      auto* report = qobject_cast<QLineEdit*>(editor->control(CEditProject2D::IDC_REPORTNUMBER));
                      // With the old text selected the typed digits replace it; otherwise they
                      // would be added to the stored number.
                      report->selectAll();
                      QTest::keyClicks(report, typed);
                      editor->list()->clearSelection();
                      editor->list()->SetItemSelected(0, true);
                      // Return on the selected line opens the line editor, which leads to the
                      // second step.
                      QTest::keyClick(editor->list(), Qt::Key_Return);
                  })
            .step(QStringLiteral("answer the line editor"), Loop::named(QStringLiteral("line editor")),
                  [answer](QWidget* active) { qobject_cast<QDialog*>(active)->done(answer); })
            .step(QStringLiteral("OK in the project editor"), Loop::ofClass<CEditProject2D>(),
                  [&, typed](QWidget* active) {
                      EXPECT_EQ(active, editor.data());
                      // The projects window stays hidden as long as its editor is open, also after
                      // the line editor has closed, and is visible again after OnUpdate.
                      EXPECT_FALSE(window->isVisible());
                      EXPECT_EQ(editor->controlText(CEditProject2D::IDC_REPORTNUMBER), typed);
                      QTest::mouseClick(editor->control(CEditProject2D::IDC_OK), Qt::LeftButton);
                  });
        // Opened, closed and opened again.
        loop.play([&] { window->OnUpdate(); });
        // The number is saved in both rounds: Cancel in the line editor concerns the line alone.
        EXPECT_EQ(q("SELECT reportnumber FROM projects WHERE rowid=1"), typed);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(q("SELECT count() FROM table_user"), QStringLiteral("0"));
    }
}

// Two things must survive a save: the projection's id where its name is ambiguous, and a name that
// looks like SQL.
TEST_P(ProjectEditTest, AChangeWritesTheCarriedIdsAndAnInjectionIsStoredLiterally) {
    // 'UTM 34N' now exists twice, as 3 for country 2 and as 4 for country 1. Looking the id up
    // again by name alone could turn the project's 4 into 3.
    exec(QStringLiteral(
        "INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'UTM 34N'),(4,1,'UTM 34N')"));
    exec(QStringLiteral("UPDATE projects SET projection_id=4 WHERE rowid=1"));
    // The rows were inserted behind the program's back, so its cached projections have to be
    // loaded again before the window and the editor use them.
    ASSERT_EQ(app().LoadProjections(), 1);
    auto window = openWindow();
    // Counted from here: the opening trims report numbers.
    countProjectUpdates();
    select(*window, QStringLiteral("1"));
    // Pasted into the SQL text, the quote would end the name, the comment would become 'gone' and
    // the dashes would cut off the rest, the WHERE included. Bound as a value it is just an odd
    // name.
    const QString injection = QStringLiteral("x', comment='gone'; --");
    m_ui.onModal<CEditProject2D>([&](CEditProject2D& dlg) {
        EXPECT_EQ(dlg.m_projectionId, QStringLiteral("4"));
        dlg.control(CEditProject2D::IDC_PROJECT)->setProperty("text", injection);
        dlg.OnOkButton();
        return dlg.result();
    });
    window->OnUpdate();
    // A save is one UPDATE of one row; a second write or a lost WHERE would raise the count.
    EXPECT_EQ(q("SELECT count() FROM writes"), QStringLiteral("1"));
    // The comment is still 'first' and the projection still 4, so only the name has changed.
    EXPECT_EQ(q("SELECT project, projection_id, country_id, client_id, comment FROM projects WHERE rowid=1"),
              injection + QStringLiteral("|4|1|1|first"));
    EXPECT_EQ(rowOf(*window, QStringLiteral("1"))[projects::PC_PROJECT], injection);
    EXPECT_EQ(rowOf(*window, QStringLiteral("1"))[projects::PC_PROJECTION], QStringLiteral("UTM 34N"));
}

// Other processors live in ppLink, not in the project's row. A change there must reach the grid's
// cell without any UPDATE of projects.
TEST_P(ProjectEditTest, OtherProcessorsAloneUpdateOnlyTheCell) {
    auto window = openWindow();
    // Counted from here: the opening trims report numbers.
    countProjectUpdates();
    select(*window, QStringLiteral("2"));
    m_ui.onModal<CEditProject2D>([&](CEditProject2D& dlg) {
        // The link picker stores the other processors at once; the project row stays.
        exec(QStringLiteral("INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES (2,'102',3)"));
        // Stands for what the link picker leaves in the dialog: the text to show, beside the link
        // already stored above.
        dlg.m_moreProcessors = QStringLiteral("Nagy");
        dlg.OnOkButton();
        return dlg.result();
    });
    window->OnUpdate();
    EXPECT_EQ(q("SELECT count() FROM writes"), QStringLiteral("0"));
    EXPECT_EQ(rowOf(*window, QStringLiteral("2"))[projects::PC_OTHER_PROCESSORS], QStringLiteral("Nagy"));
}

// Cancel does not mean that nothing was stored while the editor was open. The row and the grid are
// both expected to hold client 2, OMV, so the grid has to follow the file and not the dialog's
// answer.
TEST_P(ProjectEditTest, CancelAfterAnotherClientWasPickedShowsTheStoredClient) {
    auto window = openWindow();
    select(*window, QStringLiteral("2"));
    m_ui.onModal<CEditProject2D>([&](CEditProject2D& dlg) {
        // Queued from inside the outer dialog's handler, because OnPickClient opens the picker
        // while the project editor is still running.
        m_ui.onModal<CSelectOne>([](CSelectOne& picker) {
            picker.m_value = QStringLiteral("OMV");
            picker.m_rowid = QStringLiteral("2");
            return int(platform::IDOK);
        });
        dlg.OnPickClient();
        return int(platform::IDCANCEL);
    });
    window->OnUpdate();
    EXPECT_EQ(rowOf(*window, QStringLiteral("2"))[projects::PC_CLIENT], QStringLiteral("OMV"));
    EXPECT_EQ(q("SELECT client_id FROM projects WHERE rowid=2"), QStringLiteral("2"));
}

TEST_P(ProjectEditTest, TheContextMenuGreysWhatCannotRun) {
    auto window = openWindow();
    select(*window, QStringLiteral("3"));
    window->contextMenu(*window->list(), QPoint(0, 0));
    auto* popup = window->findChild<QMenu*>(QString::number(CTableProjects::IDR_CONTEXT_MENU));
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->actions().size(), 2);
    // The first entry needs an editor for the selected project's kind, which project 3 lacks here.
    // The second one asks only for a selection.
    EXPECT_FALSE(popup->actions()[0]->isEnabled());
    EXPECT_TRUE(popup->actions()[1]->isEnabled());
    popup->close();
    // Deleted at once, because the next menu carries the same object name and findChild might
    // return this one.
    delete popup;

    window->list()->clearSelection();
    window->contextMenu(*window->list(), QPoint(0, 0));
    popup = window->findChild<QMenu*>(QString::number(CTableProjects::IDR_CONTEXT_MENU));
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->actions()[0]->isEnabled());
    EXPECT_FALSE(popup->actions()[1]->isEnabled());
    delete popup;

    // Without the edit right no menu opens, while Enter still opens the editor.
    app().m_mayEdit = 0;
    auto readOnly = openWindow();
    readOnly->contextMenu(*readOnly->list(), QPoint(0, 0));
    EXPECT_FALSE(readOnly->findChild<QMenu*>(QString::number(CTableProjects::IDR_CONTEXT_MENU)));
    select(*readOnly, QStringLiteral("1"));
    bool opened = false;
    m_ui.onModal<CEditProject2D>([&opened](CEditProject2D&) {
        opened = true;
        return int(platform::IDCANCEL);
    });
    QTest::keyClick(readOnly->list(), Qt::Key_Return);
    EXPECT_TRUE(opened);
}

// The window inserts an empty project first and lets the editor fill it. OK must keep exactly that
// row and Cancel must take it away again.
TEST_P(ProjectEditTest, InsertNumbersTheProjectAndCancelLeavesNothing) {
    // Without the editor of new projects Insert stays disabled.
    EXPECT_FALSE(openWindow()->commandAction(CTableProjects::ID_EDIT_INSERT)->isEnabled());

    provideOtherEditor(QStringLiteral("Fresh"), platform::IDOK);
    // Adds a second project right after the window's empty one. The new project is 12 and the twin
    // 13, so code that took the highest rowid for the new row would edit the twin. The twin has a
    // name, which keeps the trigger from firing on it.
    exec(QStringLiteral("CREATE TRIGGER twin AFTER INSERT ON projects WHEN new.project IS NULL BEGIN "
                        "INSERT INTO projects (project) VALUES ('twin'); END"));
    auto window = openWindow();
    ASSERT_TRUE(window->runCommand(CTableProjects::ID_EDIT_INSERT));
    EXPECT_EQ(q("SELECT rowid, project, projectnumber2, projection_id FROM projects WHERE project='Fresh'"),
              QStringLiteral("12|Fresh|112|2"));
    const QStringList cells = rowOf(*window, QStringLiteral("12"));
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cells[projects::PC_COUNTRY], QStringLiteral("Austria"));
    EXPECT_EQ(cells[projects::PC_PROJECTION], QStringLiteral("GK"));
    EXPECT_EQ(cells[projects::PC_PRNUM], QStringLiteral("112"));
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});

    provideOtherEditor(QString(), platform::IDCANCEL);
    // Otherwise the twin of the cancelled insert could remain and spoil the comparison of rowids.
    exec(QStringLiteral("DROP TRIGGER twin"));
    const QString before = q("SELECT rowid FROM projects ORDER BY rowid");
    window->OnInsert();
    EXPECT_EQ(q("SELECT rowid FROM projects ORDER BY rowid"), before);
    // Projects 12 and 13 exist by now, so a link with a higher project_id could only come from the
    // cancelled insert.
    EXPECT_EQ(q("SELECT count() FROM ppLink WHERE project_id > 13"), QStringLiteral("0"));

    // On an empty table the first number is 1.
    exec(QStringLiteral("DELETE FROM projects"));
    // With no row left there is no highest number to count on from.
    provideOtherEditor(QStringLiteral("First"), platform::IDOK);
    window->OnInsert();
    EXPECT_EQ(q("SELECT projectnumber2 FROM projects"), QStringLiteral("1"));
}

struct DeleteCase {
    // Written to projectnumber1 of project 1 before the deletion.
    const char* code;
    int linesAnswer;  // 0: no question
    const char* left; // rows left of the project's: ppLink, grids3d, poligons3d, link3Dpps, ppLinkVSP,
                      // contoures2D, lines, lines detached, cdpcoords, rlLink2D
};

// The rows hanging on the project go with any code; the code only decides whether its lines are
// asked about. That happens for "2", "2R" and "3D2", which contain a 2, but not for "3", "X3", "V"
// or an empty code. Without the question, or after No, the lines stay and lose their project.
TEST_P(ProjectEditTest, DeleteRemovesWhatHangsOnTheProjectWhateverItsCode) {
    const DeleteCase cases[] = {
        {"2", platform::IDYES, "0|0|0|0|0|0|0|0|1|1"},
        {"2", platform::IDNO, "0|0|0|0|0|0|0|2|3|3"},
        {"2R", platform::IDYES, "0|0|0|0|0|0|0|0|1|1"},
        {"3", 0, "0|0|0|0|0|0|0|2|3|3"},
        {"X3", 0, "0|0|0|0|0|0|0|2|3|3"},
        {"3D2", platform::IDYES, "0|0|0|0|0|0|0|0|1|1"},
        {"V", 0, "0|0|0|0|0|0|0|2|3|3"},
        {"", 0, "0|0|0|0|0|0|0|2|3|3"},
    };
    support::RecordingView view(m_dir.path());
    app::Windows::setView(&view);
    // Declared after the view, so it runs before the view is destroyed and the registry does not
    // keep a pointer to a dead object.
    const auto noView = qScopeGuard([] { app::Windows::setView(nullptr); });
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.code);
        // The case before leaves line c and perhaps detached lines behind; inserting the same ids
        // again needs empty tables.
        exec(QStringLiteral(
            "DELETE FROM lines; DELETE FROM cdpcoords; DELETE FROM rlLink2D; DELETE FROM ppLink; "
            "DELETE FROM grids3d; DELETE FROM poligons3d; DELETE FROM link3Dpps; "
            "DELETE FROM ppLinkVSP; DELETE FROM contoures2D"));
        exec(QStringLiteral("UPDATE projects SET projectnumber1='%1' WHERE rowid=1")
                 .arg(QString::fromLatin1(c.code)));
        exec(QStringLiteral(
            "INSERT INTO ppLink (project_id,processor_id) VALUES (1,2),(2,2);"
            "INSERT INTO grids3d (project_id) VALUES (1); INSERT INTO poligons3d (project_id) VALUES (1);"
            "INSERT INTO link3Dpps (project_id,swath_id) VALUES (1,1); INSERT INTO ppLinkVSP VALUES (1,1);"
            "INSERT INTO contoures2D VALUES (1,0,0);"
            "INSERT INTO lines (xid,line,project_id) VALUES (1,'a',1),(2,'b',1),(3,'c',2);"
            "INSERT INTO cdpcoords (line_id) VALUES (1),(2),(3);"
            // Line a is a member of c's regional line, and a regional line itself with c as member.
            "INSERT INTO rlLink2D VALUES (3,1),(3,3),(1,3)"));
        // Opened only now, so that the grid has the code and the project of this case.
        auto window = openWindow();
        select(*window, QStringLiteral("1"));
        m_ui.expectMessage(QStringLiteral("Really want to delete Pannon '1' project?"), platform::IDYES);
        if (c.linesAnswer)
            m_ui.expectMessage(
                QStringLiteral("Do you want to delete processed lines belonging to project Pannon '1'?"),
                c.linesAnswer);
        // One view serves all the cases, so what it recorded for the last one is dropped.
        view.deletedLines.clear();
        window->OnDelete();
        // The map hears of the deleted lines, the detached ones stay on it.
        using Deletions = std::vector<std::vector<std::int64_t>>;
        // Both lines are reported in a single call, {1,2}, and nothing is reported when they were
        // only detached.
        const Deletions told = c.linesAnswer == platform::IDYES ? Deletions{{1, 2}} : Deletions{};
        EXPECT_EQ(view.deletedLines, told);
        // Detached lines are counted by an empty project_id, not NULL; other code has to look for
        // them in the same way.
        EXPECT_EQ(q("SELECT (SELECT count() FROM ppLink WHERE project_id=1), (SELECT count() FROM grids3d), "
                    "(SELECT count() FROM poligons3d), (SELECT count() FROM link3Dpps), "
                    "(SELECT count() FROM ppLinkVSP), (SELECT count() FROM contoures2D), "
                    "(SELECT count() FROM lines WHERE project_id=1), (SELECT count() FROM lines WHERE "
                    "project_id=''), "
                    "(SELECT count() FROM cdpcoords), (SELECT count() FROM rlLink2D)"),
                  QString::fromLatin1(c.left));
        EXPECT_EQ(q("SELECT count() FROM projects WHERE rowid=1"), QStringLiteral("0"));
        // The link of project 2 shows that the deletion was limited to the chosen project.
        EXPECT_EQ(q("SELECT count() FROM ppLink WHERE project_id=2"), QStringLiteral("1"));
        EXPECT_EQ(displayRow(*window, QStringLiteral("1")), -1);
        EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});
        // Put the project back for the next case.
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1) VALUES (1,'Pannon','2')"));
    }
}

// Three ways for a deletion not to happen: an error halfway, Cancel in the progress window, and No
// to the first question. Each must leave the counts as they were and the map uninformed.
TEST_P(ProjectEditTest, AFailingOrCancelledDeleteChangesNothing) {
    // Gives every line a coordinate, so that there is something to delete before the lines and a
    // progress to cancel.
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id) SELECT rowid FROM lines"));
    const QString everything = QStringLiteral(
        "SELECT (SELECT count() FROM projects), (SELECT count() FROM ppLink), (SELECT count() FROM lines), "
        "(SELECT count() FROM cdpcoords)");
    const QString before = projectstest::dump(db(), everything);
    support::RecordingView view(m_dir.path());
    app::Windows::setView(&view);
    const auto noView = qScopeGuard([] { app::Windows::setView(nullptr); });
    auto window = openWindow();

    // ABORT undoes only the statement that failed. Whatever was deleted before the lines comes
    // back only if the whole transaction is rolled back, which the counts below check.
    exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON lines BEGIN SELECT raise(ABORT,'kept'); END"));
    select(*window, QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("Do you want to delete processed lines"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("kept"));
    window->OnDelete();
    EXPECT_EQ(projectstest::dump(db(), everything), before);
    EXPECT_NE(displayRow(*window, QStringLiteral("1")), -1);
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // No transaction was left open.
    exec(QStringLiteral("BEGIN; COMMIT"));

    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("Do you want to delete processed lines"), platform::IDYES);
    // Stops in the middle of the work, when a deletion has begun but nothing is committed.
    m_ui.cancelProgressAtStep(2);
    window->OnDelete();
    EXPECT_EQ(projectstest::dump(db(), everything), before);
    ASSERT_FALSE(m_ui.progresses().empty());
    // A single title shows that the deletion ended in its first stage. The spelling is the
    // program's own and is compared letter by letter.
    EXPECT_EQ(m_ui.progresses().back()->titles(),
              QStringList({"Deleteing cdp coordinates belonging to the project"}));

    // After this No the second question must not come, so no answer is queued for it.
    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDNO);
    window->OnDelete();
    EXPECT_EQ(projectstest::dump(db(), everything), before);
    // The map keeps every line nothing deleted.
    EXPECT_TRUE(view.deletedLines.empty());
}

// SQLite gives a new row the highest rowid plus one, so deleting project 11, the last, frees 11
// for the next project. Rows left under project_id 11 would then silently belong to the new one.
TEST_P(ProjectEditTest, ANewProjectOnTheTopRowidInheritsNothingAndTheLinesWindowIsRefreshed) {
    CountingTable lines;
    app::Windows::setTable(app::GlobalTable::Lines, &lines);
    // Marks the counting table as an existing lines window; the deletion is then expected to
    // refresh it.
    app::Windows::createdFlag(app::GlobalTable::Lines) = 1;
    app().m_modelessLines = 1;
    // A code with a 2 in it brings up the question about lines, while the project can still have a
    // grid and swaths to leave behind.
    exec(QStringLiteral("UPDATE projects SET projectnumber1='3D2' WHERE rowid=11"));
    exec(QStringLiteral("INSERT INTO contoures2D VALUES (11,1,1); INSERT INTO link3Dpps VALUES (11,3);"
                        "INSERT INTO grids3d (project_id) VALUES (11)"));
    auto window = openWindow();
    select(*window, QStringLiteral("11"));
    m_ui.expectMessage(QStringLiteral("Really want to delete"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("Do you want to delete processed lines"), platform::IDNO);
    window->OnDelete();
    // One refresh even though the answer was No, for detached lines look different in that window
    // too.
    EXPECT_EQ(lines.refreshes, 1);

    provideOtherEditor(QStringLiteral("Reborn"), platform::IDOK);
    window->OnInsert();
    // The test rests on the rowid really being used again; with another one the zeros below would
    // prove nothing.
    EXPECT_EQ(q("SELECT rowid FROM projects WHERE project='Reborn'"), QStringLiteral("11"));
    EXPECT_EQ(
        q("SELECT (SELECT count() FROM contoures2D WHERE project_id=11), (SELECT count() FROM link3Dpps "
          "WHERE project_id=11), (SELECT count() FROM grids3d WHERE project_id=11)"),
        QStringLiteral("0|0|0"));
    app::Windows::createdFlag(app::GlobalTable::Lines) = 0;
}

INSTANTIATE_ON_BOTH_LIBRARIES(ProjectEditTest);

} // namespace

namespace {

// The demo database as a new user meets it, made and read in the time zone of the case: east and west of
// Greenwich, half-hour zones included.
class DemoProject : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    // The parameter is a time zone here, not a library as in the fixtures above. The database is
    // filled from the demo's seed file instead of the usual test projects.
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        m_app->m_mayEdit = 1;
        openMain(QString(), QStringLiteral("seismic.db"));
        QFile seed(QStringLiteral(ZELMOR_DEMO_DIR "/seed.sql"));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        support::execOrFail(*m_app->m_mainDb, QString::fromUtf8(seed.readAll()));
        // The seed was run directly on the database, so the caches are loaded afterwards; the
        // editor's projection comes from them.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        ProjectEditors::reset();
        ProjectEditors::provide(QLatin1Char('2'), projects::RunEditProject2D, true);
    }
    void TearDown() override {
        ProjectEditors::reset();
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::TearDown();
    }

    // Set when the fixture is constructed, thus before SetUp makes the database, and in force
    // until the fixture is destroyed. Making and reading the dates therefore happen in the same
    // zone.
    support::ScopedEnv m_zone{"TZ", GetParam()};
};

// OK without a change must leave the whole row as it was, and the dates must read the same in
// every zone. A date taken through a wrong offset would move to a neighbouring day.
TEST_P(DemoProject, TheDemoProjectOpensInThe2DEditorAndSurvivesOk) {
    // Takes in every column, so a date rewritten in another form is noticed as well as a changed
    // one.
    const QString stored = QStringLiteral("SELECT rowid,* FROM projects");
    const QString before = projectstest::dump(*m_app->m_mainDb, stored);
    CTableProjects window(app());
    window.OnInitDialog();
    ASSERT_EQ(window.list()->GetItemCount(), 1);
    window.list()->SetItemSelected(0, true);
    QString title;
    m_ui.onModal<CEditProject2D>([&title](CEditProject2D& dlg) {
        // Kept for a check after OnUpdate; it also shows that the editor did open, since the title
        // would be empty otherwise.
        title = dlg.windowTitle();
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
        dlg.OnOkButton();
        return dlg.result();
    });
    window.OnUpdate();
    EXPECT_EQ(title, QStringLiteral("Demo 2D survey 2D processing project"));
    EXPECT_EQ(projectstest::dump(*m_app->m_mainDb, stored), before);
    EXPECT_EQ(window.list()->GetCellText(0, projects::PC_PROJECT), QStringLiteral("Demo 2D survey"));
    // The expected days are the same for all zones, from Pago Pago, 11 hours behind UTC, to
    // Kiritimati, 14 hours ahead, where a shift by a day would show first.
    EXPECT_EQ(window.list()->GetCellText(0, projects::PC_START), QStringLiteral("2024.03.01"));
    EXPECT_EQ(window.list()->GetCellText(0, projects::PC_PLANNED), QStringLiteral("2024.06.30"));
    EXPECT_EQ(window.list()->GetCellText(0, projects::PC_FINISHED), QStringLiteral("2024.06.14"));
}

INSTANTIATE_TEST_SUITE_P(Zones, DemoProject,
                         ::testing::Values("UTC", "Europe/Budapest", "Asia/Kolkata", "America/St_Johns",
                                           "Pacific/Pago_Pago", "Pacific/Kiritimati"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "America/St_Johns" becomes "America_St_Johns".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

} // namespace
