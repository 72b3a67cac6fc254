// Regional projects made on the map: created from the drawn lines or from the frame, in one transaction,
// and brought in step with the screen; the reload marks the lines linked to regional lines; lines the
// table windows delete leave the map.
#include "ViewTestSupport.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "db/Statement.h"
#include "mapview/DisplayedObjects.h"
#include "mapview/DisplayedObjectsLists.h"
#include "mapview/RegionalProjects.h"
#include "projects/EditProject2D.h"
#include "projects/GlobalTableProjects.h"
#include "projects/ProjectsListing.h"
#include "projects/Registration.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>

using namespace mapview;

namespace {

// The dialogs a command opens are answered ahead of time: name, onModal and expectMessage queue an
// answer, and the command run afterwards uses it up, so the answers must be queued in the order in
// which the dialogs appear. A fatal assertion inside a helper leaves that helper alone, and the
// test runs on unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
class RegionalCommands : public mapviewtest::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        showFrame();
        // A regional project takes its projection from the application's current one; the first
        // test reads this 1 back from projection_id of the stored row.
        m_app->m_currentProjectionId = QStringLiteral("1");
    }

    void TearDown() override {
        // The projects window is reached through a shared instance and was opened with m_frame as
        // its parent, so it is destroyed while the fixture still stands, before the base class
        // tears down. Tests that never opened it find a null window and skip this.
        if (projects::GlobalTableProjects::instance().window())
            projects::GlobalTableProjects::instance().DestroyWindow();
        ViewFixture::TearDown();
    }

    // Gives the first column of the first row as an integer, so it serves for fetching a rowid as
    // well as for counting. A query without a row gives -1, which differs from a count of 0 and
    // fails the "greater than 0" checks made on fetched rowids.
    std::int64_t count(const QString& sql) {
        Statement st(db(), sql);
        return st.step() == db::SQLITE_ROW ? st.columnInt64(0) : -1;
    }
    // The lines and the links stored, as one figure that any insert or delete changes.
    std::int64_t rowsWritten() {
        // With 7 lines and 2 links the figure is 7002, so one more line gives 8002 and one more
        // link 7003. The two parts stay apart while there are fewer than 1000 links. A row changed
        // in place does not show here; the test that must notice this compares the bytes of the
        // database file instead.
        return count(QStringLiteral("SELECT count() FROM lines")) * 1000 +
               count(QStringLiteral("SELECT count() FROM rlLink2D"));
    }

    // The name dialog answers name.
    void name(const QString& name) {
        // Must be called before the command, since the handler runs when the command opens the
        // dialog. By then this function has returned, which is why the text is captured by value.
        m_ui.onModal<CGetString>([name](CGetString& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Specify new regional project name!"));
            d.m_text = name;
            return platform::IDOK;
        });
    }

    // Shows the lines, switches off those of off, and paints.
    void show(std::initializer_list<std::int64_t> ids, std::initializer_list<std::int64_t> off = {}) {
        // The lines are added to those already on the map. The draw flags are cleared after
        // loading, because the entries of vL exist only then; an id in off that is not shown has
        // no effect.
        ASSERT_TRUE(display(ids));
        for (MapLine2D& l : m_view->state().vL)
            for (std::int64_t id : off)
                if (l.line_id == id) l.draw = 0;
        m_view->InvalidateMap();
        // Grabbing the widget paints it at once, without waiting for the event loop, so what
        // painting computes is up to date when the test goes on.
        m_view->grab();
    }

    // An empty id converts to 0, so 0 means that the map has no current regional project.
    RowId regionalId() const { return m_view->state().m_regionalProjectId.toLongLong(); }

    // Opens the projects table with the project of the rowid selected alone.
    void selectInProjectsTable(RowId project, CTableProjects*& window) {
        // The window is handed back through a reference parameter because the ASSERT macros can
        // only be used in a function returning void. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE, so that a null window is not used afterwards.
        projects::registerProjects();
        ASSERT_TRUE(app::Windows::open(app::GlobalTable::Projects, m_frame.get()));
        window = projects::GlobalTableProjects::instance().window();
        ASSERT_NE(window, nullptr);
        CListCtrlEx& list = *window->list();
        // Rows selected earlier would be deleted along with the wanted one, so the selection is
        // emptied first. The row is then found by the text of its rowid column, as its place in
        // the list is not fixed, and the final count of 1 also fails when the project is not
        // listed.
        list.clearSelection();
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetCellText(r, projects::PC_ROWID) == QString::number(project))
                list.SetItemSelected(r, true);
        ASSERT_EQ(list.GetSelectedCount(), 1);
    }

    // The regional project "R" made from L-10 and L-12; the map shows the two copies.
    void createR() {
        // Calls the view's method directly rather than through run, so it works whether or not the
        // command is enabled at that moment. The map must be empty beforehand: other drawn lines
        // would be copied too, and the check for exactly two shown copies would fail.
        show({10, 12});
        name(QStringLiteral("R"));
        ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
        ASSERT_EQ(m_view->state().vL.size(), 2u);
    }

    // createR with both copies switched off; their ids, L-10's first.
    std::pair<RowId, RowId> copiesSwitchedOff() {
        createR();
        // The copies stand in vL in the order in which their originals were shown, so index 0 is
        // the copy of L-10 and index 1 that of L-12.
        const RowId copyOf10 = m_view->state().vL[0].line_id;
        const RowId copyOf12 = m_view->state().vL[1].line_id;
        switchOff(copyOf10);
        switchOff(copyOf12);
        return {copyOf10, copyOf12};
    }

    // The regional line "RL" made by "Add selected lines" for the first shown line, with these CDPs of its
    // own and on the screen; its rowid.
    RowId regionalLineOfTheFirstLine(const std::vector<mapviewtest::Cdp>& cdps) {
        // Sets the selection straight in the state instead of clicking on the map. No regional
        // line may exist in the project yet: the command then asks for a name with CGetString,
        // whereas with one present it offers a choice with CSelectOne.
        m_view->state().vL[0].type = LINE_TYPE_SELECTED;
        m_ui.onModal<CGetString>([](CGetString& d) {
            d.m_text = QStringLiteral("RL");
            return platform::IDOK;
        });
        EXPECT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
        // In the stored lines, processingtype_id 5 marks a regional line, while the copied lines
        // carry 3. The query takes the first match, so it relies on the project holding a single
        // regional line.
        const RowId rl =
            count(QStringLiteral("SELECT rowid FROM lines WHERE project_id = %1 AND processingtype_id = 5")
                      .arg(regionalId()));
        EXPECT_GT(rl, 0);
        // The CDPs are stored before the line is displayed, so that loading finds them. The line
        // then joins vL as its last entry, after the two copies.
        addCdps(rl, cdps);
        EXPECT_TRUE(display({rl}));
        return rl;
    }

    // Switches a shown line off as the person would: its entry of the ribbon's CDP line list.
    void switchOff(RowId id) {
        // Entry 0 of the list is its header, so the search starts at 1. The data of each entry is
        // an index into vL, and entries whose data points to no line are skipped. A line shown
        // twice is switched off in its first entry only.
        QComboBox* combo = m_view->DisplayedCombo(ID_COMBO_2DCDPLINES);
        ASSERT_NE(combo, nullptr);
        const ViewState& s = m_view->state();
        for (int i = 1; i < combo->count(); ++i) {
            const int line = combo->itemData(i).toInt();
            if (line < 0 || std::size_t(line) >= s.vL.size() || s.vL[std::size_t(line)].line_id != id)
                continue;
            // The line must be drawn beforehand and the command has to bring its flag from 1 to 0.
            // The state is held by reference, so the second check reads what the command has just
            // changed.
            ASSERT_EQ(s.vL[std::size_t(line)].draw, 1);
            combo->setCurrentIndex(i);
            ASSERT_TRUE(run(ID_COMBO_2DCDPLINES));
            ASSERT_EQ(s.vL[std::size_t(line)].draw, 0);
            return;
        }
        FAIL() << "line " << id << " is not listed";
    }

    // The ids the map's line list holds, and the names of the ribbon's and the dialog's line lists.
    std::vector<RowId> shownIds() const {
        std::vector<RowId> ids;
        for (const MapLine2D& l : m_view->state().vL)
            ids.push_back(l.line_id);
        return ids;
    }
    // The entries after the header, drawn ones by their names alone.
    QStringList comboNames() {
        // Only the mark of a drawn line is cut off, so a switched-off line keeps its own mark and
        // no longer equals its bare name. Comparing with bare names therefore checks that the
        // lines are drawn as well as listed. A missing list gives no names.
        const QString on = DrawnMark(true) + QLatin1Char(' ');
        QStringList names;
        QComboBox* combo = m_view->DisplayedCombo(ID_COMBO_2DCDPLINES);
        for (int i = 1; combo && i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            names << (text.startsWith(on) ? text.mid(on.size()) : text);
        }
        return names;
    }
    QStringList dialogNames() {
        // The dialog exists only after OnDisplayedObjects was called; without it the result is
        // empty, which fails any comparison with expected names. Column 1 of the list holds the
        // line's name.
        CListCtrlEx* list = m_view->displayedObjects()
                                ? m_view->displayedObjects()->list(CDisplayedObjects::IDC_2DLINES)
                                : nullptr;
        QStringList names;
        for (int r = 0; list && r < list->GetItemCount(); ++r)
            names << list->GetCellText(r, 1);
        return names;
    }

    // The project's lines with their CDP counts, "name:cdps" in rowid order.
    QStringList storedLines(RowId project) {
        // The inner query counts the CDPs of each line by its rowid, so a line without CDPs is
        // listed with 0 instead of being left out. The copy of L-10 appears as "L-10:3". A project
        // without lines gives an empty list.
        Statement st(db(), QStringLiteral("SELECT line, (SELECT count(*) FROM cdpcoords WHERE line_id = "
                                          "lines.rowid) FROM lines WHERE project_id = ? ORDER BY rowid"));
        st.bind(1, std::int64_t(project));
        QStringList out;
        while (st.step() == db::SQLITE_ROW)
            out << QStringLiteral("%1:%2").arg(st.columnText(0)).arg(st.columnInt64(1));
        return out;
    }

    // A regional project made from L-10 and L-12, N-20 of another project shown beside the copies, the
    // copy of L-12 switched off and the update answered Yes, the displayed-objects dialog open. The copy's
    // id, which N-20's copy takes over.
    RowId updatedOnce() {
        createR();
        // A fatal failure in createR does not end this function, so the size is checked before the
        // index is used.
        const RowId copyOf12 = m_view->state().vL.size() == 2 ? m_view->state().vL[1].line_id : 0;
        // The original N-20 is drawn and no line of R has its name, so the update both deletes the
        // copy of L-12 and copies N-20. By default SQLite gives a new row the highest rowid plus
        // one; the copy of L-12 was made last, so deleting it frees exactly the id that the copy
        // of N-20 then gets.
        EXPECT_TRUE(display({20}));
        m_view->OnDisplayedObjects();
        switchOff(copyOf12);
        m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
        EXPECT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
        return copyOf12;
    }

    // L-10, L-12 and L-70000 on the painted map with the displayed-objects dialog open.
    void showThreeLines() {
        ASSERT_TRUE(display({10, 12, 70000}));
        m_view->OnDisplayedObjects();
        // The count of CDP lines is read after a paint, here as well as in expectL12Forgotten.
        // These checks fix the starting point from which a deletion has to remove exactly one
        // line.
        m_view->grab();
        ASSERT_EQ(comboNames(),
                  (QStringList{QStringLiteral("L-10"), QStringLiteral("L-12"), QStringLiteral("L-70000")}));
        ASSERT_EQ(m_view->state().m_cdpLineCount, 3);
    }

    // Deletes the line through the lines table's Edit/Delete, answering Yes.
    void deleteInLinesTable(const char* name, RowId rowid) {
        // The question carries both name and rowid, so an unexpected rowid already fails at the
        // message. The last check makes sure that the row has really gone from the database before
        // the callers look at the map.
        ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
        CTableLines* table = lines::GlobalTableLines::instance().window();
        ASSERT_NE(table, nullptr);
        mapviewtest::selectLines(*table, {name});
        m_ui.expectMessage(QStringLiteral("Do you really want to delete %1 (%2) line")
                               .arg(QString::fromLatin1(name))
                               .arg(rowid),
                           platform::IDYES);
        ASSERT_TRUE(table->runCommand(CTableLines::ID_EDIT_DELETE));
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE rowid = %1").arg(rowid)), 0);
    }

    // After a window deleted L-12: no list or count of the map holds it, and a Shift+click where its first
    // CDP lay selects nothing.
    void expectL12Forgotten() {
        const ViewState& s = m_view->state();
        EXPECT_EQ(shownIds(), (std::vector<RowId>{10, 70000}));
        // L-10 has three CDPs and L-70000 has one; the two of L-12 must no longer be among the
        // points.
        EXPECT_EQ(s.vC.size(), 3u + 1u);
        EXPECT_EQ(comboNames(), (QStringList{QStringLiteral("L-10"), QStringLiteral("L-70000")}));
        EXPECT_EQ(dialogNames(), (QStringList{QStringLiteral("L-10"), QStringLiteral("L-70000")}));
        m_view->grab();
        EXPECT_EQ(s.m_cdpLineCount, 2);
        const MapPoint d = m_view->PrepareTransform().toDevice(MapPoint{65005000, 24520000});
        // The point has to lie inside the widget. Otherwise the click would select nothing merely
        // because it missed the map, and the checks below would prove nothing.
        ASSERT_TRUE(m_view->rect().contains(d.x, d.y));
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.x, d.y));
        for (const MapLine2D& l : s.vL)
            EXPECT_NE(l.type, LINE_TYPE_SELECTED) << l.linename.toStdString();
        EXPECT_EQ(s.m_selectedCdpCount, 0);
    }
};

TEST_F(RegionalCommands, FromScreenCopiesTheDrawnLinesAndShowsTheCopies) {
    // N-20 is loaded but switched off, so three of the four lines are to be copied. The quote in
    // the project's name below has to survive both the insert and the window title.
    show({10, 12, 70000, 20}, {20});
    ASSERT_TRUE(enabled(CzelmorView::ID_REGIONAL_FROM_SCREEN));
    EXPECT_FALSE(enabled(CzelmorView::ID_REGIONAL_UPDATE));
    const QString year = m_app->GetCurrentYear();
    name(QStringLiteral("Reg'1"));
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_FROM_SCREEN));

    const RowId project = regionalId();
    ASSERT_NE(project, 0);
    EXPECT_EQ(m_app->m_regionalProject, QStringLiteral("Reg'1"));
    Statement row(db(),
                  QStringLiteral("SELECT project, projecttype_id, projectnumber1, projectnumber2, year, "
                                 "projection_id, country_id FROM projects WHERE rowid = ?"));
    row.bind(1, std::int64_t(project));
    ASSERT_EQ(row.step(), db::SQLITE_ROW);
    EXPECT_EQ(row.columnText(0), QStringLiteral("Reg'1"));
    EXPECT_EQ(row.columnInt64(1), 1);
    EXPECT_EQ(row.columnText(2), QStringLiteral("2R"));
    // The number is the year times 1000 plus a running number: for 2026 the first regional project
    // gets 2026001.
    EXPECT_EQ(row.columnInt64(3), year.toLongLong() * 1000 + 1);
    EXPECT_EQ(row.columnText(4), year);
    EXPECT_EQ(row.columnInt64(5), 1);
    EXPECT_EQ(row.columnInt64(6), 1);

    // An SQL comparison with '' is not true for NULL, so the copies must hold empty strings in
    // both columns to be counted.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM lines WHERE project_id = %1 AND processingtype_id = 3 "
                             "AND stacked_segy = '' AND migrated_segy = ''")
                  .arg(project)),
        3);
    // Three CDPs of L-10, two of L-12 and one of L-70000 make six.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id IN (SELECT rowid FROM lines "
                                   "WHERE project_id = %1)")
                        .arg(project)),
              6);
    // The map shows the copies alone, and the title names the project.
    const ViewState& s = m_view->state();
    ASSERT_EQ(s.vL.size(), 3u);
    for (const MapLine2D& l : s.vL)
        EXPECT_EQ(l.project_id, project);
    EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("regional project: Reg'1")));
    // With a regional project current, the two commands change places: creating from the screen is
    // disabled, and updating, disabled before, becomes available.
    EXPECT_FALSE(enabled(CzelmorView::ID_REGIONAL_FROM_SCREEN));
    EXPECT_TRUE(enabled(CzelmorView::ID_REGIONAL_UPDATE));
}

TEST_F(RegionalCommands, CancelledOrEmptyNameWritesNothing) {
    show({10});
    const std::int64_t projects = count(QStringLiteral("SELECT count(*) FROM projects"));
    // Cancel ends the command without a message, while OK with an empty name brings one. In both
    // cases the method returns false, no project row is added and the map has no current regional
    // project.
    m_ui.onModal<CGetString>([](CGetString&) { return platform::IDCANCEL; });
    EXPECT_FALSE(m_view->OnCreateRegionalProjectFromScreen());
    name(QString());
    m_ui.expectMessage(QStringLiteral("Project name must be given!"));
    EXPECT_FALSE(m_view->OnCreateRegionalProjectFromScreen());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM projects")), projects);
    EXPECT_TRUE(m_view->state().m_regionalProjectId.isEmpty());
}

TEST_F(RegionalCommands, FailedCopyLeavesNothingAndNoCurrentProject) {
    show({10, 12});
    const std::int64_t projects = count(QStringLiteral("SELECT count(*) FROM projects"));
    const std::int64_t lines = count(QStringLiteral("SELECT count(*) FROM lines"));
    const std::int64_t cdps = count(QStringLiteral("SELECT count(*) FROM cdpcoords"));
    // The second line's CDPs cannot be inserted.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cdpcoords WHEN NEW.cdpnumber = 1 BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    name(QStringLiteral("R"));
    m_ui.expectMessage(QStringLiteral("refused"));
    EXPECT_FALSE(m_view->OnCreateRegionalProjectFromScreen());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM projects")), projects);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines")), lines);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords")), cdps);
    EXPECT_TRUE(m_view->state().m_regionalProjectId.isEmpty());
    // SQLite does not start a transaction inside another one, so a transaction left open by the
    // failed command would show here.
    Transaction next(db());
    EXPECT_TRUE(next.ok());
}

TEST_F(RegionalCommands, CancelAfterTheFirstLineKeepsItsCopy) {
    show({10, 12});
    name(QStringLiteral("R"));
    // The cancel comes at the second step, when L-10 is already copied. What was done so far is
    // kept and the method still returns true, so a cancelled copy leaves a valid project with one
    // line, and the map shows that one copy.
    m_ui.cancelProgressAtStep(2);
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE project_id = %1").arg(regionalId())), 1);
    ASSERT_EQ(m_view->state().vL.size(), 1u);
    EXPECT_EQ(m_view->state().vL[0].linename, QStringLiteral("L-10"));
}

TEST_F(RegionalCommands, FromFrameTakesWesternAndSouthernEdgesOnly) {
    show({10, 12, 70000});
    ViewState& s = m_view->state();
    // Line 12 starts on the western and southern edges; line 70000 lies on the eastern and northern ones.
    s.m_frame = MapRect{65005000, 24520000, 65012345, 24567899};
    s.m_frameSet = 1;
    const std::size_t shown = s.vL.size();
    ASSERT_TRUE(enabled(CzelmorView::ID_REGIONAL_FROM_FRAME));
    name(QStringLiteral("Framed"));
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_FROM_FRAME));
    Statement names(db(), QStringLiteral("SELECT line FROM lines WHERE project_id = ?"));
    names.bind(1, std::int64_t(regionalId()));
    QStringList copied;
    while (names.step() == db::SQLITE_ROW)
        copied.append(names.columnText(0));
    EXPECT_EQ(copied, QStringList{QStringLiteral("L-12")});
    // Unlike creation from the screen, creation from the frame leaves the lines on the map as they
    // were, so the three originals are still shown.
    EXPECT_EQ(s.vL.size(), shown);
    EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("regional project: Framed")));
}

TEST_F(RegionalCommands, UpdateDropsSwitchedOffCopiesAndCopiesNewNames) {
    show({10, 12});
    name(QStringLiteral("R"));
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    const RowId project = regionalId();
    ViewState& s = m_view->state();
    ASSERT_EQ(s.vL.size(), 2u);
    const RowId dropped = s.vL[1].line_id;
    // The copy appears once as a member and once as the regional line of a link, so the update has
    // to clear it from both columns for the table to end up empty.
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id, line_id) VALUES (5, %1), (%1, 6)").arg(dropped));
    // Another project's line joins the map, and so does a line named like a copy.
    ASSERT_TRUE(display({20, 10}));
    for (MapLine2D& l : s.vL)
        if (l.line_id == dropped) l.draw = 0;
    m_ui.expectMessage(QStringLiteral("Updating the R project deletes its lines switched off on the screen, "
                                      "with their CDP coordinates and links: 1 lines and 0 regional lines.\n"
                                      "Delete them?"),
                       platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));

    Statement names(db(), QStringLiteral("SELECT line FROM lines WHERE project_id = ? ORDER BY rowid"));
    names.bind(1, std::int64_t(project));
    QStringList lines;
    while (names.step() == db::SQLITE_ROW)
        lines.append(names.columnText(0));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("L-10"), QStringLiteral("N-20")}));
    // The dropped copy's CDPs and links went with it (the new copy may take over its rowid).
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id IN (SELECT rowid FROM lines "
                                   "WHERE project_id = %1)")
                        .arg(project)),
              3 + 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D")), 0);
}

TEST_F(RegionalCommands, FailedUpdateRollsBack) {
    show({10, 12});
    name(QStringLiteral("R"));
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    ViewState& s = m_view->state();
    // The update now has something to delete, the copy of L-10, and something to copy, N-20. The
    // trigger is created only after R exists, because it refuses any new CDP and would have
    // stopped the creation as well.
    s.vL[0].draw = 0;
    ASSERT_TRUE(display({20}));
    const std::int64_t lines = count(QStringLiteral("SELECT count(*) FROM lines"));
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON cdpcoords BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END"));
    // The question comes first and is answered Yes, then the failed insert reports its error. The
    // number of stored lines must afterwards be what it was before the command.
    m_ui.expectMessage(QStringLiteral("1 lines and 0 regional lines"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    EXPECT_FALSE(m_view->OnUpdateRegionalProject());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines")), lines);
}

TEST_F(RegionalCommands, ARegionalLineIsItsOwnMemberAndTheUpdateAsksBeforeItDeletes) {
    createR();
    ViewState& s = m_view->state();
    const RowId copyOf10 = s.vL[0].line_id;
    const RowId copyOf12 = s.vL[1].line_id;
    // The regional line RL, linked to the copy of L-10, with CDPs of its own, on the screen.
    const RowId rl = regionalLineOfTheFirstLine({{1, 65000000, 24500000}, {2, 65020000, 24510000}});
    ASSERT_EQ(s.vL.size(), 3u);
    // Gives 1 for drawn, 0 for switched off and -1 for a line no longer in vL. So the expected 0
    // below also says that the copy of L-12 stays in the map's list and is only hidden.
    const auto drawn = [&s](RowId id) {
        for (const MapLine2D& l : s.vL)
            if (l.line_id == id) return int(l.draw);
        return -1;
    };

    // Not belonging to regionals: the copy of L-12 goes off the screen, RL and its member stay.
    ASSERT_TRUE(run(CzelmorView::ID_REMOVE_NOT_REGIONAL));
    EXPECT_EQ(drawn(rl), 1);
    EXPECT_EQ(drawn(copyOf10), 1);
    EXPECT_EQ(drawn(copyOf12), 0);
    // Display all regional lines shows RL too.
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAY_ALL_REGIONAL));
    EXPECT_EQ(drawn(rl), 1);

    // RL switched off by hand as well: the update names what it would delete, and No deletes nothing.
    for (MapLine2D& l : s.vL)
        if (l.line_id == rl) l.draw = 0;
    const std::int64_t lines = count(QStringLiteral("SELECT count(*) FROM lines"));
    const std::int64_t cdps = count(QStringLiteral("SELECT count(*) FROM cdpcoords"));
    // Both the copy of L-12, hidden by the command above, and RL count as switched off, and
    // regional lines are counted apart from the others. After No the command still reports that it
    // ran, but lines, CDPs and the link stay as stored.
    m_ui.expectMessage(QStringLiteral("Updating the R project deletes its lines switched off on the screen, "
                                      "with their CDP coordinates and links: 1 lines and 1 regional lines.\n"
                                      "Delete them?"),
                       platform::IDNO);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines")), lines);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords")), cdps);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE rline_id = %1").arg(rl)), 1);

    // RL back on the screen: Yes deletes the copy of L-12 only.
    for (MapLine2D& l : s.vL)
        if (l.line_id == rl) l.draw = 1;
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE rowid = %1").arg(copyOf12)), 0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM lines WHERE rowid IN (%1, %2)").arg(rl).arg(copyOf10)), 2);
    // RL keeps its own two CDPs and its link to the copy of L-10, as the update removes only what
    // belongs to the deleted line.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id = %1").arg(rl)), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE rline_id = %1 AND line_id = %2")
                        .arg(rl)
                        .arg(copyOf10)),
              1);
}

TEST_F(RegionalCommands, UpdateLeavesTheListsHoldingWhatIsStored) {
    const RowId copyOf12 = updatedOnce();
    const RowId project = regionalId();
    const RowId copyOf10 = m_view->state().vL[0].line_id;
    ASSERT_EQ(storedLines(project), (QStringList{QStringLiteral("L-10:3"), QStringLiteral("N-20:2")}));
    // N-20's copy took the deleted copy's id; the map forgets the deleted copy.
    EXPECT_EQ(
        count(QStringLiteral("SELECT rowid FROM lines WHERE line = 'N-20' AND project_id = %1").arg(project)),
        copyOf12);
    // The map holds the original N-20 with id 20, not its copy in R. The id of the deleted copy
    // must be gone from the list, even though a stored line now carries it again.
    EXPECT_EQ(shownIds(), (std::vector<RowId>{copyOf10, 20}));
    EXPECT_EQ(m_view->state().vC.size(), 3u + 2u);
    EXPECT_EQ(comboNames(), (QStringList{QStringLiteral("L-10"), QStringLiteral("N-20")}));
    EXPECT_EQ(dialogNames(), (QStringList{QStringLiteral("L-10"), QStringLiteral("N-20")}));
    // This link belongs to N-20's copy under the reused id. If the map still remembered that id as
    // switched off, the next update would delete the new copy together with this link; the link is
    // therefore counted again after both updates that follow.
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id, line_id) VALUES (5, %1)").arg(copyOf12));

    // Nothing was switched off since: no question, nothing deleted.
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(storedLines(project), (QStringList{QStringLiteral("L-10:3"), QStringLiteral("N-20:2")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE line_id = %1").arg(copyOf12)), 1);

    // One more line switched off: the question counts that line alone, and only it goes.
    switchOff(copyOf10);
    m_ui.expectMessage(QStringLiteral("Updating the R project deletes its lines switched off on the screen, "
                                      "with their CDP coordinates and links: 1 lines and 0 regional lines.\n"
                                      "Delete them?"),
                       platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(storedLines(project), (QStringList{QStringLiteral("N-20:2")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE line_id = %1").arg(copyOf12)), 1);
    EXPECT_EQ(shownIds(), (std::vector<RowId>{20}));
    EXPECT_EQ(comboNames(), (QStringList{QStringLiteral("N-20")}));
    EXPECT_EQ(dialogNames(), (QStringList{QStringLiteral("N-20")}));
}

TEST_F(RegionalCommands, AClickWhereADeletedCopyLaySelectsTheShownLineAlone) {
    updatedOnce();
    // The original L-12 lies where its deleted copy lay.
    ASSERT_TRUE(display({12}));
    m_view->grab();
    ViewState& s = m_view->state();
    ASSERT_EQ(s.vL.back().line_id, 12);
    // L-12 was displayed last and has two CDPs, so they are the last two points. With 3 + 2 + 2 =
    // 7 points, the first CDP of L-12 has index 5.
    const MapCdpPoint first = s.vC[s.vC.size() - 2];
    const MapPoint d = m_view->PrepareTransform().toDevice(MapPoint{first.easting, first.northing});
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.x, d.y));
    std::vector<RowId> selected;
    for (const MapLine2D& l : s.vL)
        if (l.type == LINE_TYPE_SELECTED) selected.push_back(l.line_id);
    EXPECT_EQ(selected, std::vector<RowId>{12});
    // Two CDPs are those of the original L-12 alone. If the points of its deleted copy still lay
    // at the same place, the click would have picked them up too.
    EXPECT_EQ(s.m_selectedCdpCount, 2);

    // "Add selected lines" links the chosen line only.
    m_ui.onModal<CGetString>([](CGetString& d) {
        d.m_text = QStringLiteral("RL");
        return platform::IDOK;
    });
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
    Statement links(db(), QStringLiteral("SELECT group_concat(line_id) FROM rlLink2D"));
    ASSERT_EQ(links.step(), db::SQLITE_ROW);
    EXPECT_EQ(links.columnText(0), QStringLiteral("12"));
}

TEST_F(RegionalCommands, DeletedRegionalLineTakesItsMembersMarksFromTheMap) {
    createR();
    ViewState& s = m_view->state();
    const RowId copyOf10 = s.vL[0].line_id;
    const RowId rl = regionalLineOfTheFirstLine({{1, 65000000, 24540000}, {2, 65020000, 24540000}});
    // Adding the line to RL has set its mark. The update that deletes RL must clear it again,
    // since the row linking the two is deleted as well.
    ASSERT_EQ(s.vL[0].assigned, 1);

    switchOff(rl);
    m_ui.expectMessage(QStringLiteral(": 0 lines and 1 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE rowid = %1").arg(rl)), 0);
    EXPECT_EQ(shownIds(), (std::vector<RowId>{copyOf10, s.vL[1].line_id}));
    EXPECT_EQ(s.vL[0].assigned, 0);
    // So the copy of L-10 no longer counts as belonging to a regional line.
    ASSERT_TRUE(run(CzelmorView::ID_REMOVE_NOT_REGIONAL));
    // The command goes by the mark: with RL gone, the copy of L-10 counts as not belonging to a
    // regional line and is switched off. With a stale mark it would have stayed drawn.
    EXPECT_EQ(s.vL[0].draw, 0);
}

TEST_F(RegionalCommands, ALineShownTwiceIsSwitchedOffWhenBothEntriesAre) {
    createR();
    const RowId project = regionalId();
    const RowId copyOf12 = m_view->state().vL[1].line_id;
    // Displaying a line that is already shown adds a second entry with the same id, so vL holds
    // the copy of L-12 at index 1 and at index 2.
    ASSERT_TRUE(display({copyOf12}));
    ASSERT_EQ(m_view->state().vL.size(), 3u);
    m_view->state().vL[1].draw = 0;
    // Still drawn through its other entry: nothing to delete, nothing asked.
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(storedLines(project), (QStringList{QStringLiteral("L-10:3"), QStringLiteral("L-12:2")}));

    m_view->state().vL[2].draw = 0;
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(storedLines(project), (QStringList{QStringLiteral("L-10:3")}));
    // Deleting the line takes both of its entries off the map, not just the one switched off last.
    EXPECT_EQ(shownIds(), (std::vector<RowId>{m_view->state().vL[0].line_id}));
}

TEST_F(RegionalCommands, ACopyDeletedElsewhereIsNeitherCountedNorKeptOnTheMap) {
    const RowId copyOf12 = copiesSwitchedOff().second;
    const RowId project = regionalId();
    // Another program deletes the copy of L-12 and gives its id to a line of its own elsewhere.
    exec(QStringLiteral("DELETE FROM lines WHERE rowid = %1").arg(copyOf12));
    exec(QStringLiteral("DELETE FROM cdpcoords WHERE line_id = %1").arg(copyOf12));
    // The reused id now belongs to a line of project 3. An update that deleted by the remembered
    // id alone would destroy that line, so it has to check that the line still belongs to R.
    exec(QStringLiteral("INSERT INTO lines (xid, line, project_id) VALUES (%1, 'Other', 3)").arg(copyOf12));
    addCdps(copyOf12, {{1, 1, 1}});
    // Two entries are switched off on the map, but only the copy of L-10 is still a line of R, so
    // the question counts one. Afterwards the map drops both entries, while the line "Other" keeps
    // its row and its CDP.
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_TRUE(storedLines(project).isEmpty());
    EXPECT_EQ(storedLines(3).filter(QStringLiteral("Other")), QStringList{QStringLiteral("Other:1")});
    EXPECT_TRUE(shownIds().empty());
    EXPECT_TRUE(comboNames().isEmpty());
}

TEST_F(RegionalCommands, CancelledUpdateForgetsTheLinesItDeletedAlone) {
    const RowId copyOf12 = copiesSwitchedOff().second;
    const RowId project = regionalId();
    m_ui.expectMessage(QStringLiteral(": 2 lines and 0 regional lines."), platform::IDYES);
    // The deletion runs line by line. The copy of L-10 goes at the first step, the cancel at the
    // second spares the copy of L-12, and the first deletion is kept. The map may then forget only
    // the line that was really deleted.
    m_ui.cancelProgressAtStep(2);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_EQ(storedLines(project), QStringList{QStringLiteral("L-12:2")});
    EXPECT_EQ(shownIds(), std::vector<RowId>{copyOf12});
    // The line the cancel spared is still switched off, and the next update asks for it alone.
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    EXPECT_TRUE(storedLines(project).isEmpty());
}

TEST_F(RegionalCommands, TheLinesWindowListsWhatTheUpdateLeftOnTheScreenAtOnceAndHiddenWhenShown) {
    createR();
    const RowId copyOf10 = m_view->state().vL[0].line_id;
    const RowId copyOf12 = m_view->state().vL[1].line_id;
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
    CTableLines* table = lines::GlobalTableLines::instance().window();
    ASSERT_NE(table, nullptr);
    // Searches the rows by rowid, since the originals and their copies have the same names.
    const auto listed = [table](RowId id) {
        for (int r = 0; r < table->list()->GetItemCount(); ++r)
            if (table->list()->GetCellText(r, lines::LC_ROWID) == QString::number(id)) return true;
        return false;
    };
    const auto stored = [this] { return int(count(QStringLiteral("SELECT count() FROM lines"))); };
    ASSERT_TRUE(listed(copyOf10));
    ASSERT_TRUE(listed(copyOf12));
    ASSERT_EQ(table->listedCount(), stored());

    // On the screen: the copy the update deleted leaves the list at once, and the counts are the stored ones.
    switchOff(copyOf12);
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    ASSERT_EQ(count(QStringLiteral("SELECT count() FROM lines WHERE rowid = %1").arg(copyOf12)), 0);
    // Pending events are handled first, so that a refresh the update may have queued for the table
    // has run before the list is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(listed(copyOf12));
    EXPECT_EQ(table->listedCount(), stored());
    EXPECT_EQ(table->totalCount(), stored());

    // Closed (hidden): the window lists what is stored when it is shown again.
    table->hide();
    switchOff(copyOf10);
    m_ui.expectMessage(QStringLiteral(": 1 lines and 0 regional lines."), platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    QCoreApplication::processEvents();
    ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
    EXPECT_FALSE(listed(copyOf10));
    EXPECT_EQ(table->listedCount(), stored());
    m_ui.verify();
}

TEST_F(RegionalCommands, ALineDeletedInTheLinesTableLeavesTheMap) {
    // The wrapping macro ends the test when a helper failed fatally. Without it the test would go
    // on with a map or a table that is not in the expected state.
    ASSERT_NO_FATAL_FAILURE(showThreeLines());
    ASSERT_NO_FATAL_FAILURE(deleteInLinesTable("L-12", 12));
    expectL12Forgotten();
}

TEST_F(RegionalCommands, ARegionalLineDeletedInTheLinesTableTakesItsMembersMarksFromTheMap) {
    createR();
    ViewState& s = m_view->state();
    const RowId copyOf10 = s.vL[0].line_id;
    const RowId copyOf12 = s.vL[1].line_id;
    const RowId rl = regionalLineOfTheFirstLine({{1, 65000000, 24540000}, {2, 65020000, 24540000}});
    ASSERT_EQ(s.vL[0].assigned, 1);
    // The deletion starts in the table window and not in the map's own update, yet it must have
    // the same effect: RL leaves the lists and its member loses its mark.
    ASSERT_NO_FATAL_FAILURE(deleteInLinesTable("RL", rl));
    EXPECT_EQ(shownIds(), (std::vector<RowId>{copyOf10, copyOf12}));
    EXPECT_EQ(comboNames(), (QStringList{QStringLiteral("L-10"), QStringLiteral("L-12")}));
    EXPECT_EQ(s.vL[0].assigned, 0);
}

TEST_F(RegionalCommands, LinesDeletedWithTheirProjectLeaveTheMap) {
    exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) VALUES "
                        "(4,'Other','2D',2019002)"));
    // The line is moved to project 4 before anything is displayed, so the map loads two projects:
    // one with L-10 and L-70000, the other with L-12 alone.
    exec(QStringLiteral("UPDATE lines SET project_id = 4 WHERE rowid = 12"));
    ASSERT_NO_FATAL_FAILURE(showThreeLines());
    ASSERT_EQ(m_view->state().vP2D.size(), 2u);
    CTableProjects* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(selectInProjectsTable(4, window));
    // Two questions follow each other, first about the project and then about its lines. Only the
    // second Yes deletes L-12 itself.
    m_ui.expectMessage(QStringLiteral("Really want to delete Other '4' project?"), platform::IDYES);
    m_ui.expectMessage(
        QStringLiteral("Do you want to delete processed lines belonging to project Other '4'?"),
        platform::IDYES);
    ASSERT_TRUE(window->runCommand(CTableProjects::ID_EDIT_DELETE));
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE rowid = 12")), 0);
    expectL12Forgotten();
    // The project went with its only shown line.
    ASSERT_EQ(m_view->state().vP2D.size(), 1u);
    EXPECT_EQ(m_view->state().vP2D[0].project, QStringLiteral("Pannon"));
}

TEST_F(RegionalCommands, ReloadMarksTheLinkedLines) {
    show({10, 12});
    name(QStringLiteral("R"));
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    ViewState& s = m_view->state();
    const RowId linked = s.vL[1].line_id;
    // The link is written straight to the database after the copies were loaded, so the map does
    // not know of it yet. Displaying one more line has to refresh the marks of the lines already
    // shown, not just set that of the new one.
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id, line_id) VALUES (5, %1)").arg(linked));
    ASSERT_TRUE(display({70000}));
    for (const MapLine2D& l : s.vL)
        EXPECT_EQ(l.assigned, l.line_id == linked ? 1 : 0) << l.linename.toStdString();
}

TEST_F(RegionalCommands, SelectedLinesAreLinkedOnceShownByMembershipAndUnlinked) {
    show({10, 12, 70000});
    name(QStringLiteral("R"));
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    const RowId project = regionalId();
    ViewState& s = m_view->state();
    ASSERT_EQ(s.vL.size(), 3u);
    // The first and third copies are selected and the second is left out, so every expected triple
    // of flags below separates the two members from the line between them.
    s.vL[0].type = LINE_TYPE_SELECTED;
    s.vL[2].type = LINE_TYPE_SELECTED;

    // No regional line yet: its name is asked first.
    m_ui.onModal<CGetString>([](CGetString& d) {
        EXPECT_EQ(d.m_caption, QStringLiteral("Insert new regional line into R project"));
        d.m_text = QStringLiteral("RL-1");
        return platform::IDOK;
    });
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
    const RowId regional =
        count(QStringLiteral("SELECT rowid FROM lines WHERE project_id = %1 AND processingtype_id = 5")
                  .arg(project));
    ASSERT_GT(regional, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE rline_id = %1").arg(regional)), 2);
    EXPECT_EQ(s.vL[0].assigned, 1);
    EXPECT_EQ(s.vL[1].assigned, 0);
    EXPECT_EQ(s.vL[2].assigned, 1);

    // Now the regional line is chosen; the lines already linked are not linked twice.
    const auto choose = [&] {
        m_ui.onModal<CSelectOne>([&](CSelectOne& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Select regional line!"));
            EXPECT_EQ(d.m_table, QStringLiteral("lines"));
            EXPECT_EQ(d.m_column, QStringLiteral("line"));
            d.m_rowid = QString::number(regional);
            return platform::IDOK;
        });
    };
    choose();
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
    // Both lines are still selected and already linked, so the count stays at 2 and does not
    // become 4.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE rline_id = %1").arg(regional)), 2);

    // Shown by membership.
    choose();
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAY_REGIONAL_LINE));
    EXPECT_EQ((std::vector<int>{s.vL[0].draw, s.vL[1].draw, s.vL[2].draw}), (std::vector<int>{1, 0, 1}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAY_ALL_LINES));
    EXPECT_EQ((std::vector<int>{s.vL[0].draw, s.vL[1].draw, s.vL[2].draw}), (std::vector<int>{1, 1, 1}));
    ASSERT_TRUE(run(CzelmorView::ID_REMOVE_NOT_REGIONAL));
    EXPECT_EQ((std::vector<int>{s.vL[0].draw, s.vL[1].draw, s.vL[2].draw}), (std::vector<int>{1, 0, 1}));
    // The flags are turned round, the non-member on and a member off, so the command has to change
    // both kinds: it switches on the members and switches off the rest.
    s.vL[1].draw = 1;
    s.vL[0].draw = 0;
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAY_ALL_REGIONAL));
    EXPECT_EQ((std::vector<int>{s.vL[0].draw, s.vL[1].draw, s.vL[2].draw}), (std::vector<int>{1, 0, 1}));
    ASSERT_TRUE(run(CzelmorView::ID_REMOVE_NONSELECTED_LINES));
    EXPECT_EQ((std::vector<int>{s.vL[0].draw, s.vL[1].draw, s.vL[2].draw}), (std::vector<int>{1, 0, 1}));

    // Unlinked from every regional line.
    s.vL[2].type = LINE_TYPE_NORMAL;
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_DELETE_SELECTED));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D WHERE rline_id = %1").arg(regional)), 1);
    EXPECT_EQ(s.vL[0].assigned, 0);
    EXPECT_EQ(s.vL[2].assigned, 1);
}

TEST_F(RegionalCommands, FailedLinkChangesNoFlag) {
    show({10, 12});
    name(QStringLiteral("R"));
    ASSERT_TRUE(m_view->OnCreateRegionalProjectFromScreen());
    ViewState& s = m_view->state();
    s.vL[0].type = LINE_TYPE_SELECTED;
    s.vL[1].type = LINE_TYPE_SELECTED;
    // The regional line is stored beforehand, so the command offers the choice of a line instead
    // of asking for a name.
    exec(QStringLiteral("INSERT INTO lines (line, project_id, processingtype_id) VALUES ('RL', %1, 5)")
             .arg(regionalId()));
    // The first line's link is accepted and the second one's refused, so the failure comes
    // halfway. The first link has to be rolled back, and neither line may be marked, including the
    // one whose insert had succeeded.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON rlLink2D WHEN NEW.line_id = %1 BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END")
             .arg(s.vL[1].line_id));
    const QString regional = QString::number(
        count(QStringLiteral("SELECT rowid FROM lines WHERE project_id = %1 AND processingtype_id = 5")
                  .arg(regionalId())));
    m_ui.onModal<CSelectOne>([regional](CSelectOne& d) {
        d.m_rowid = regional;
        return platform::IDOK;
    });
    m_ui.expectMessage(QStringLiteral("refused"));
    EXPECT_FALSE(m_view->OnAddSelectedLinesToRegionalLine());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM rlLink2D")), 0);
    EXPECT_EQ(s.vL[0].assigned, 0);
    EXPECT_EQ(s.vL[1].assigned, 0);
}

} // namespace

TEST_F(RegionalCommands, WritesIntoARegionalProjectAnotherProgramDeletedAreRefusedAndWriteNothing) {
    const QString gone = ProjectGoneMessage(QStringLiteral("R"));
    // Deleted by another program while the map holds it as its current project.
    {
        createR();
        const RowId project = regionalId();
        m_view->state().vL[0].type = LINE_TYPE_SELECTED;
        // A second connection to the same database file stands for the other program. What it
        // deletes is stored at once, but the map is not told and still holds the id of R.
        CSqliteDB other(db().LibraryPath());
        ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
        support::execOrFail(other, QStringLiteral("DELETE FROM projects WHERE rowid = %1").arg(project));
        const std::int64_t before = rowsWritten();
        // Every refused command still counts as run and shows its message. Only the new-line
        // command asks for a name before the refusal, so a name is queued for it alone; verify
        // then checks in each round that the queued dialogs have appeared.
        for (const int command :
             {int(CzelmorView::ID_REGIONAL_ADD_SELECTED), int(CzelmorView::ID_REGIONAL_NEW_LINE),
              int(CzelmorView::ID_REGIONAL_UPDATE)}) {
            SCOPED_TRACE(command);
            if (command == CzelmorView::ID_REGIONAL_NEW_LINE)
                m_ui.onModal<CGetString>([](CGetString& d) {
                    d.m_text = QStringLiteral("RL");
                    return platform::IDOK;
                });
            m_ui.expectMessage(gone);
            ASSERT_TRUE(run(command));
            m_ui.verify();
            EXPECT_EQ(rowsWritten(), before);
        }
        // Deleted while the person names the new regional line: the insert's own check refuses it.
        support::execOrFail(other, QStringLiteral("INSERT INTO projects (rowid, project, projectnumber1) "
                                                  "VALUES (%1, 'R', '2R')")
                                       .arg(project));
        m_ui.onModal<CGetString>([&](CGetString& d) {
            // The deletion happens while the dialog is open, after the first check has passed. In
            // SQLite the second connection can write here only if the view holds no write
            // transaction while it waits for the name.
            support::execOrFail(other, QStringLiteral("DELETE FROM projects WHERE rowid = %1").arg(project));
            d.m_text = QStringLiteral("RL");
            return platform::IDOK;
        });
        m_ui.expectMessage(gone);
        ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
        EXPECT_EQ(rowsWritten(), before);
        other.Close();
    }
}

TEST_F(RegionalCommands, TheProjectsTableDeletingTheMapsRegionalProjectStopsItsWrites) {
    // Deleted by the projects table: the map lets go of it, so no regional command writes into it.
    {
        createR();
        const RowId project = regionalId();
        m_view->state().vL[0].type = LINE_TYPE_SELECTED;
        CTableProjects* window = nullptr;
        ASSERT_NO_FATAL_FAILURE(selectInProjectsTable(project, window));
        m_ui.expectMessage(QStringLiteral("Really want to delete R '%1' project?").arg(project),
                           platform::IDYES);
        m_ui.expectMessage(
            QStringLiteral("Do you want to delete processed lines belonging to project R '%1'?").arg(project),
            platform::IDNO);
        // The project is deleted but its lines are kept, as the second question is answered No.
        // The figure taken below therefore still includes the stored copies.
        ASSERT_TRUE(window->runCommand(CTableProjects::ID_EDIT_DELETE));
        ASSERT_EQ(count(QStringLiteral("SELECT count() FROM projects WHERE rowid = %1").arg(project)), 0);
        EXPECT_TRUE(m_view->state().m_regionalProjectId.isEmpty());
        const std::int64_t before = rowsWritten();
        // The commands return false and no message is expected, unlike in the test above: there
        // the map still held the id of the deleted project, here the id has been emptied.
        EXPECT_FALSE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
        EXPECT_FALSE(run(CzelmorView::ID_REGIONAL_NEW_LINE));
        EXPECT_FALSE(run(CzelmorView::ID_REGIONAL_UPDATE));
        EXPECT_EQ(rowsWritten(), before);
    }
}

TEST_F(RegionalCommands, ARegionalProjectWhoseIdAnotherProgramGaveToANewProjectTakesNoWrite) {
    // Another program deletes R with its copies and makes a project that takes R's id, with lines of the
    // copies' ids and CDPs of their own: another name, another type code, or both.
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {{"Other", "2"}, {"R", "2"}, {"R2", "2R"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.code);
        // Each round starts from an empty map, because createR expects exactly two shown lines and
        // the round before has left its own there.
        m_view->OnClearScreen();
        createR();
        const RowId project = regionalId();
        const RowId copyOf10 = m_view->state().vL[0].line_id;
        const RowId copyOf12 = m_view->state().vL[1].line_id;
        // The drawn N-20 gives the update a line to copy, the switched-off copy of L-12 one to
        // delete, and the selected copy of L-10 gives the add command a line to link. Each refused
        // command would therefore have had something to write.
        ASSERT_TRUE(display({20}));
        switchOff(copyOf12);
        m_view->state().vL[0].type = LINE_TYPE_SELECTED;
        CSqliteDB other(db().LibraryPath());
        ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
        const auto replace = [&] {
            // The deletions come first, because the new rows take the same rowids. Afterwards the
            // ids of R and of both copies exist again but mean something else, so finding them in
            // the database does not show that they are still the map's own.
            for (const QString& sql :
                 {QStringLiteral("DELETE FROM cdpcoords WHERE line_id IN (%1, %2)")
                      .arg(copyOf10)
                      .arg(copyOf12),
                  QStringLiteral("DELETE FROM lines WHERE project_id = %1").arg(project),
                  QStringLiteral("DELETE FROM projects WHERE rowid = %1").arg(project),
                  QStringLiteral(
                      "INSERT INTO projects (rowid, project, projectnumber1) VALUES (%1, '%2', '%3')")
                      .arg(project)
                      .arg(QLatin1String(c.name), QLatin1String(c.code)),
                  QStringLiteral("INSERT INTO lines (rowid, line, project_id, processingtype_id) VALUES "
                                 "(%1, 'X-1', %3, 1), (%2, 'X-2', %3, 1)")
                      .arg(copyOf10)
                      .arg(copyOf12)
                      .arg(project),
                  QStringLiteral("INSERT INTO cdpcoords (line_id, cdpnumber, easting, northing) VALUES "
                                 "(%1, 1, 5, 5), (%2, 1, 6, 6)")
                      .arg(copyOf10)
                      .arg(copyOf12)})
                support::execOrFail(other, sql);
        };
        const QString refused = ProjectReplacedMessage(QStringLiteral("R"), QString::fromLatin1(c.name),
                                                       QString::fromLatin1(c.code));
        // Reads the whole database file, so a row changed in place is noticed too, which a count
        // of rows would miss.
        const auto fileBytes = [this] {
            QFile file(m_app->m_seismicDatabase);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return file.readAll();
        };
        // Replaced while the person names a new regional line: the insert's own check refuses it.
        m_ui.onModal<CGetString>([&](CGetString& d) {
            replace();
            d.m_text = QStringLiteral("RL");
            return platform::IDOK;
        });
        m_ui.expectMessage(refused);
        ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_NEW_LINE));
        m_ui.verify();
        // Taken only after the first command, since the replacement itself was written during that
        // command's dialog. That no regional line was added then is shown by the list of stored
        // lines at the end of the round.
        const QByteArray replaced = fileBytes();
        // Neither a regional line with its links nor an update (whose question would count the new
        // project's lines as the map's switched-off copies) writes, copies or deletes anything.
        for (const int command :
             {int(CzelmorView::ID_REGIONAL_ADD_SELECTED), int(CzelmorView::ID_REGIONAL_UPDATE)}) {
            SCOPED_TRACE(command);
            m_ui.expectMessage(refused);
            ASSERT_TRUE(run(command));
            m_ui.verify();
            EXPECT_EQ(fileBytes(), replaced);
        }
        // The new project holds just its own two lines with one CDP each: no regional line, no
        // copy of N-20, and nothing deleted.
        EXPECT_EQ(storedLines(project), (QStringList{QStringLiteral("X-1:1"), QStringLiteral("X-2:1")}));
        other.Close();
    }
}

TEST_F(RegionalCommands, ANameTypedInThe2DEditorAndNeverStoredLeavesTheMapOnTheStoredProject) {
    // R opened in the 2D project editor: a new name typed and read by the editor, then "Display all
    // lines", which ends the editor as Cancel with the rename not stored.
    createR();
    const RowId project = regionalId();
    {
        CEditProject2D editor(*m_app);
        editor.m_projectId = QString::number(project);
        editor.OnInitDialog();
        auto* name = qobject_cast<QLineEdit*>(editor.control(CEditProject2D::IDC_PROJECT));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("R 2026"));
        // UpdateData reads the typed name into the editor's data, so at this point the editor
        // holds "R 2026" while the database still holds "R". The next command ends the editor with
        // that difference still in place.
        ASSERT_TRUE(editor.UpdateData());
        ASSERT_TRUE(editor.RunCommand(CEditProject2D::ID_DISPLAY_ALL));
        EXPECT_EQ(editor.result(), platform::IDCANCEL);
    }
    EXPECT_EQ(
        count(QStringLiteral("SELECT count() FROM projects WHERE rowid = %1 AND project = 'R'").arg(project)),
        1);
    // The map takes the project as stored.
    EXPECT_EQ(regionalId(), project);
    // Had the map taken over the typed name, its project would no longer match the stored one, and
    // the writes below would be refused as into a replaced project.
    EXPECT_EQ(m_app->m_regionalProject, QStringLiteral("R"));
    EXPECT_TRUE(m_app->m_message.endsWith(QStringLiteral(" - regional project: R")))
        << m_app->m_message.toStdString();
    ASSERT_FALSE(m_view->state().vL.empty());
    // "Add selected lines" writes the regional line into R.
    m_view->state().vL[0].type = LINE_TYPE_SELECTED;
    m_ui.onModal<CGetString>([](CGetString& d) {
        d.m_text = QStringLiteral("RL");
        return platform::IDOK;
    });
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_ADD_SELECTED));
    // Checks that the name dialog came up; the stored regional line counted next shows that the
    // write went through.
    m_ui.verify();
    EXPECT_EQ(
        count(QStringLiteral("SELECT count() FROM lines WHERE project_id = %1 AND processingtype_id = 5")
                  .arg(project)),
        1);
    // "Update regional project" copies the drawn N-20 into R.
    ASSERT_TRUE(display({20}));
    // Nothing is switched off, so the update asks no question and goes straight to copying N-20
    // with its two CDPs.
    ASSERT_TRUE(run(CzelmorView::ID_REGIONAL_UPDATE));
    m_ui.verify();
    EXPECT_TRUE(storedLines(project).contains(QStringLiteral("N-20:2")))
        << storedLines(project).join(QLatin1Char(' ')).toStdString();
}
