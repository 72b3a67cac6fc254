// The projects window's and the 2D editor's crossing listings, list reports and map display, against a
// map view that records what it is handed.
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "controls/ColumnsList.h"
#include "controls/SelectTxtFile.h"
#include "projects/EditProject2D.h"
#include "support/RecordingView.h"

#include <QAction>
#include <QDir>

using projectstest::ProjectsTest;

namespace {

// Adds lines with coordinates and a twelfth project to the seed and registers a view that records
// reloads, crossing titles and handed-over files. The view is registered as a bare pointer while
// m_view owns it, so TearDown has to detach it before the member is destroyed.
class ProjectsMapTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the statements below would run on a database that may not have opened.
        if (HasFatalFailure()) return;
        m_view = std::make_unique<support::RecordingView>(m_dir.path());
        app::Windows::setView(m_view.get());
        // P-1 and A-1 have CDP coordinates and acquired lines.
        exec(QStringLiteral("UPDATE lines SET cdpcoords=10, aline_id=7 WHERE rowid=1"));
        // Rowids follow the seed's insert order: 1 is P-1 of Pannon, 2 is P-2, 3 is A-1 of Alföld.
        // P-2 stays without coordinates, so it turns up in crossings but not in a display.
        exec(QStringLiteral("UPDATE lines SET cdpcoords=5, aline_id=8 WHERE rowid=3"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,country_id,projection_id) VALUES "
            "(12,'Csongrád','2',1,1)"));
        // C-2 has 0 coordinates, and O-1 gives O'Brien survey, in the GK projection, a line of its
        // own. Ids above 65535 would not survive storage in 16 bits.
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,cdpcoords,aline_id) VALUES "
                            "(70001,'C-1',12,4,80000),(70002,'C-2',12,0,NULL),(70003,'O-1',10,3,NULL)"));
    }
    void TearDown() override {
        app::Windows::setView(nullptr);
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Replaces the selection with these rows, which must be listed, since displayRow gives -1 for
    // others. The name hides the base class's select for the 2D editor.
    static void select(CTableWindow& window, const QStringList& rowids) {
        window.list()->clearSelection();
        for (const QString& rowid : rowids)
            window.list()->SetItemSelected(displayRow(window, rowid), true);
    }

    std::unique_ptr<CTableProjects> openWithSelection(const QStringList& rowids) {
        auto window = openWindow();
        select(*window, rowids);
        return window;
    }

    // Null when the file cannot be opened, which is how the crossings test sees that the refused
    // commands wrote nothing.
    QByteArray handOver() const {
        return projectstest::fileBytes(QDir(m_dir.path()).filePath(QStringLiteral("coords2D.txt")));
    }

    std::unique_ptr<support::RecordingView> m_view;
};

TEST_P(ProjectsMapTest, CrossingsRefuseOtherTypesAndProjectionsAndJoinTheNames) {
    // Pannon has type code 2 and Zala 3, so the message names the one that is not 2D. The next
    // pair, 1 and 10, are both 2D but lie in EOV and GK.
    auto window = openWithSelection({"1", "3"});
    m_ui.expectMessage(QStringLiteral("Zala project is not 2D type!"));
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_CROSSINGS_SELECTED));
    select(*window, {"1", "10"});
    m_ui.expectMessage(QStringLiteral("Selected projects have different projection system!"));
    window->OnListLineCrossings();
    EXPECT_TRUE(m_view->crossingTitles.isEmpty());
    EXPECT_TRUE(handOver().isNull());

    select(*window, {"1", "2", "12"});
    window->OnListLineCrossings();
    ASSERT_EQ(m_view->crossingTitles.size(), 1);
    EXPECT_EQ(m_view->crossingTitles[0], QStringLiteral("Line crossings of Pannon and Alföld and Csongrád"));
    // Rowids of the lines, each ended by CRLF: 1 and 2 from Pannon, 3 from Alföld, the last two
    // from Csongrád. P-2 and C-2 are among them, so coordinates are not a condition here.
    EXPECT_EQ(m_view->handOvers[0], QByteArray("1\r\n2\r\n3\r\n70001\r\n70002\r\n"));

    // A project without lines hands over an empty file.
    exec(QStringLiteral("DELETE FROM lines WHERE project_id=12"));
    select(*window, {"12"});
    window->OnListLineCrossings();
    EXPECT_EQ(m_view->crossingTitles.back(), QStringLiteral("Line crossings of Csongrád"));
    EXPECT_EQ(m_view->handOvers.back(), QByteArray());
}

TEST_P(ProjectsMapTest, TheEditorHandsOverItsSelectedOrAllLines) {
    CEditProject2D dlg(app());
    dlg.m_projectId = QStringLiteral("12");
    dlg.OnInitDialog();
    dlg.list()->selectAll();
    EXPECT_TRUE(dlg.RunCommand(CEditProject2D::ID_CROSSINGS_SELECTED));
    EXPECT_EQ(m_view->crossingTitles.back(), QStringLiteral("2 lines of Csongrád project"));
    dlg.list()->clearSelection();
    EXPECT_TRUE(dlg.RunCommand(CEditProject2D::ID_CROSSINGS_ALL));
    EXPECT_EQ(m_view->crossingTitles.back(), QStringLiteral("2 lines of Csongrád project"));
    // Two rowids, each ended by a line break, split into three parts, the last one empty.
    EXPECT_EQ(m_view->handOvers.back().split('\n').size(), 3);
}

TEST_P(ProjectsMapTest, WithoutCrossingsOrLoadersTheCommandsStayDisabled) {
    // What the view can do decides which commands are enabled: here it takes no crossings and
    // loads CDP lines as its one kind of object.
    m_view->crossings = false;
    m_view->loadable = {app::ObjectKind::CdpLines};
    auto window = openWindow();
    EXPECT_FALSE(window->commandAction(CTableProjects::ID_CROSSINGS_SELECTED)->isEnabled());
    EXPECT_TRUE(window->commandAction(CTableProjects::ID_DISPLAY_SELECTED)->isEnabled());
    for (const int id :
         {int(CTableProjects::ID_DISPLAY_SPS_SELECTED), int(CTableProjects::ID_DISPLAY_ENVELOP_SELECTED),
          int(CTableProjects::ID_DISPLAY_ENVELOP_ALL)})
        EXPECT_FALSE(window->commandAction(id)->isEnabled()) << id;
    CEditProject2D dlg(app());
    EXPECT_FALSE(dlg.RunCommand(CEditProject2D::ID_CROSSINGS_ALL));
    EXPECT_FALSE(dlg.RunCommand(CEditProject2D::ID_CROSSINGS_SELECTED));
}

TEST_P(ProjectsMapTest, TheSelectedListNamesTheFilterAndTheRowCount) {
    auto window = openWithSelection({"1", "2"});
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_LIST_SELECTED));
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("projects_*.txt")});
    ASSERT_EQ(files.size(), 1);
    const QString text = QString::fromUtf8(projectstest::fileBytes(QDir(m_dir.path()).filePath(files[0])));
    // Twelve counts the eleven seeded projects and Csongrád from SetUp, not the two selected.
    EXPECT_TRUE(text.contains(QStringLiteral("(selected from 12 projects)"))) << text.left(300).toStdString();
}

TEST_P(ProjectsMapTest, ProjectsInATextFileAreListedOnlyWhenNamesWereFound) {
    auto window = openWindow();
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    // Writes the names file and queues the dialog's answer for the next command. A file name is
    // queued just when accepting, because the rejecting path never calls OnFileClicked and would
    // leave it unused. The handler captures accept by value, as it runs after pick has returned.
    const auto pick = [&](const QByteArray& names, bool accept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(names);
        file.close();
        if (accept) m_ui.queueOpenFileName(path);
        m_ui.onModal<CSelectTxtFile>([accept](CSelectTxtFile& d) {
            d.OnInitDialog();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Select text file containing processing projects!"));
            if (!accept) {
                d.reject();
                return d.result();
            }
            d.OnFileClicked();
            d.OnOK();
            return d.result();
        });
    };
    const auto reports = [&] {
        return QDir(m_dir.path()).entryList({QStringLiteral("projects_*.txt")}).size();
    };
    pick("Zala\nPannon\n", false);
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_LIST_FROMTEXTFILE));
    EXPECT_EQ(reports(), 0);

    pick("Zala\nPannon\n", true);
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_LIST_FROMTEXTFILE));
    EXPECT_EQ(reports(), 1);
    // The names found in the file also become the window's selection: Zala and Pannon.
    EXPECT_EQ(window->list()->GetSelectedCount(), 2);
}

TEST_P(ProjectsMapTest, CdpDisplayRequestsLinesInNameOrderAndAsksAboutSpsLines) {
    auto window = openWithSelection({"1", "2", "12"});
    m_ui.expectMessage(QStringLiteral("3 lines have SPS coordinates. Do you want to display them?"),
                       platform::IDYES);
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_DISPLAY_SELECTED));
    ASSERT_EQ(m_view->reloads, 1);
    // Of the five lines of these projects, P-2 and C-2 have no coordinates and are left out. The
    // other three also have an acquired line each, which makes the 3 in the question.
    const app::DisplayRequests& r = m_view->reloaded[0];
    // Alföld, Csongrád, Pannon.
    EXPECT_EQ(r.m_lineIdsToDisplay, (std::vector<std::int64_t>{3, 70001, 1}));
    ASSERT_EQ(r.m_spsLinesToDisplay.size(), 3u);
    EXPECT_EQ(r.m_spsLinesToDisplay[1].lineId, 70001);
    EXPECT_EQ(r.m_spsLinesToDisplay[1].alineId, 80000);
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Prepearing projects to display..."}));
    // The lines are requested in name order, yet the window's own list is still sorted by rowid.
    EXPECT_EQ(window->sortColumn(), projects::PC_ROWID);
    EXPECT_EQ(window->list()->GetCellText(0, projects::PC_ROWID), QStringLiteral("1"));

    // No drops the acquired lines.
    m_ui.expectMessage(QStringLiteral("3 lines have SPS coordinates"), platform::IDNO);
    window->OnDisplaySelectedProjects();
    EXPECT_TRUE(m_view->reloaded.back().m_spsLinesToDisplay.empty());
    EXPECT_EQ(m_view->reloaded.back().m_lineIdsToDisplay.size(), 3u);
}

TEST_P(ProjectsMapTest, ALastRegionalProjectNamesItselfInTheTitle) {
    auto window = openWithSelection({"2"});
    m_ui.expectMessage(QStringLiteral("1 lines have SPS coordinates"), platform::IDYES);
    window->OnDisplaySelectedProjects();
    // Code 2R makes Alföld a regional project; its name goes to the application and its id to the
    // view's requests.
    EXPECT_EQ(app().m_regionalProject, QStringLiteral("Alföld"));
    EXPECT_EQ(m_view->requests().m_regionalProjectId, QStringLiteral("2"));
}

TEST_P(ProjectsMapTest, SwathesOfAcquisitionProjectsMakeOneEntryPerRun) {
    const struct {
        const char* links;
        std::size_t projects;
    } cases[] = {{"(3,1),(3,3),(3,2)", 2}, {"(3,1),(3,2),(3,3)", 3}};
    // Swaths 1 and 3 belong to Acq A, 2 to Acq B. Links in the order 1, 3, 2 give A, A, B and so
    // two entries; 1, 2, 3 gives A, B, A and so three. A new entry starts whenever the acquisition
    // project changes, even if it had one earlier.
    for (const auto& c : cases) {
        exec(QStringLiteral("DELETE FROM link3Dpps"));
        exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES %1")
                 .arg(QString::fromLatin1(c.links)));
        m_view->requests().m_spsProjects3D.clear();
        auto window = openWithSelection({"3"});
        m_ui.expectMessage(
            QStringLiteral("3 swathes are in the selected projects. Do you want to display them?"),
            platform::IDYES);
        window->OnDisplaySelectedProjects();
        const app::DisplayRequests& r = m_view->reloaded.back();
        EXPECT_EQ(r.m_spsProjects3D.size(), c.projects) << c.links;
        ASSERT_EQ(r.m_swathesToDisplay.size(), 3u);
        // project_index counts from 0 and the last swath points at the last entry, so it is 1 with
        // two entries and 2 with three.
        EXPECT_EQ(r.m_swathesToDisplay[2].project_index, int(c.projects) - 1) << c.links;
        EXPECT_EQ(r.m_spsProjects3D.front().project, QStringLiteral("Acq A"));
        // No poligon: no 3D project requested.
        EXPECT_TRUE(r.m_projectIdsToDisplay3D.empty());
    }
}

TEST_P(ProjectsMapTest, OtherProjectsAloneHaveNoCoordinates) {
    auto window = openWithSelection({"6"});
    m_ui.expectMessage(QStringLiteral("The selected projects have no coordinates!"));
    window->OnDisplaySelectedProjects();
    EXPECT_EQ(m_view->reloads, 0);
    EXPECT_TRUE(app().m_currentProjectionId.isEmpty());

    window->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No project selected!"));
    window->OnDisplaySelectedProjects();
}

TEST_P(ProjectsMapTest, ACancelledProjectionQuestionLeavesNoRequestBehind) {
    // A well in the other projection for the VSP project, and a poligon for Zala's grid.
    exec(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing) VALUES "
                        "(31,'W-1',2,2,12340,56789)"));
    exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,well_id,year) VALUES (21,'VA',31,2016)"));
    exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (5,21)"));
    // A 3D project without a poligon is not requested, so the question about Zala's grid needs
    // these corners to come up.
    exec(QStringLiteral(
        "INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,0,0),(3,0,100),(3,100,100)"));
    // Each case reaches the question at one of its places after an earlier project has requested
    // something; "this object only" (choice 2) answers the earlier questions so the next one comes.
    const struct {
        const char* place;
        QStringList rowids;
        int okAnswers;
    } cases[] = {
        // Alföld fixes EOV and requests its line; O'Brien survey is in another projection.
        {"project", {"2", "10"}, 0},
        {"line", {"2", "10"}, 1},
        // O'Brien survey fixes GK and requests its line; Zala's grid is in EOV.
        {"3D grid", {"10", "3"}, 1},
        // Alföld fixes EOV; the VSP project's well is in GK.
        {"well", {"2", "5"}, 0},
    };
    for (const auto& c : cases) {
        int asked = 0;
        // Takes the place of the question dialog. With okAnswers 1 the first call sees 0 < 1 and
        // accepts, the second sees 1 < 1 and cancels. asked and c are captured by reference and
        // last until the loop's next round, which provides a new handler.
        app::Windows::provide<app::ProjectionQuestionFields>(
            [&asked, &c](QWidget*, app::ProjectionQuestionFields& fields) {
                if (asked++ < c.okAnswers) {
                    fields.choice = 2;
                    return int(platform::IDOK);
                }
                return int(platform::IDCANCEL);
            });
        app().m_currentProjectionId.clear();
        app().m_projectionChoice = 1;
        auto window = openWithSelection(c.rowids);
        window->OnDisplaySelectedProjects();
        // The accepted questions and the cancelled one: the cancel must also end the run, as a
        // further question would raise the count.
        EXPECT_EQ(asked, c.okAnswers + 1) << c.place;
        EXPECT_EQ(m_view->reloads, 0) << c.place;
        const app::DisplayRequests& r = m_view->requests();
        EXPECT_TRUE(r.m_lineIdsToDisplay.empty()) << c.place;
        EXPECT_TRUE(r.m_spsLinesToDisplay.empty()) << c.place;
        EXPECT_TRUE(r.m_projectIdsToDisplay3D.empty()) << c.place;
        EXPECT_TRUE(r.m_swathesToDisplay.empty()) << c.place;
        EXPECT_TRUE(r.m_wellIdsToDisplay.empty()) << c.place;
        // The first project had already fixed the projection, so cancelling has to undo that as
        // well as the requests.
        EXPECT_TRUE(app().m_currentProjectionId.isEmpty()) << c.place;
    }
}

TEST_P(ProjectsMapTest, SpsAndEnvelopeDisplaysSayWhenThereIsNothing) {
    auto window = openWithSelection({"6"});
    m_ui.expectMessage(QStringLiteral("The selected projects have no SPS coordinates!"));
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_DISPLAY_SPS_SELECTED));
    select(*window, {"3", "11"});
    m_ui.expectMessage(QStringLiteral("No 2D SPS contoures found."));
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_DISPLAY_ENVELOP_SELECTED));
    EXPECT_EQ(m_view->reloads, 0);

    select(*window, {"1", "2", "3"});
    window->OnDisplaySelectedEnvelopes();
    ASSERT_EQ(m_view->reloads, 1);
    // Zala is left out as a 3D project; the others come in name order, Alföld (2) before Pannon
    // (1).
    EXPECT_EQ(m_view->reloaded[0].m_envelopeProjectIdsToDisplay2D, (std::vector<std::int64_t>{2, 1}));

    select(*window, {"1"});
    window->OnDisplaySpsCoordinates();
    ASSERT_EQ(m_view->reloads, 2);
    ASSERT_EQ(m_view->reloaded[1].m_spsLinesToDisplay.size(), 1u);
    // This command asks for SPS lines outright, so no question is queued. Of Pannon's two lines
    // P-1 alone has an acquired line, number 7.
    EXPECT_EQ(m_view->reloaded[1].m_spsLinesToDisplay[0].alineId, 7);
}

INSTANTIATE_ON_BOTH_LIBRARIES(ProjectsMapTest);

} // namespace
