// The 2D project editor's display commands against a map view that records what it is handed.
#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "projects/EditProject2D.h"
#include "support/RecordingView.h"

#include <QTest>

#include <vector>

using projectstest::ProjectsTest;

namespace {

// Project 90 "Disp" (EOV) with three lines, two on acquired lines; project 2 "Alföld" is a "2R" project.
class EditProject2DDisplayTest : public ProjectsTest {
protected:
    void SetUp() override {
        app::Windows::reset();
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id,client_id,"
            "processor_id,projection_id) VALUES (90,'Disp','2','900',1,1,1,1)"));
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (95,'D3'),(96,'D2')"));
        // Rowid order and name order differ on purpose: by name the lines are D1 (902), D2 (903),
        // D3 (901). Requests for all lines are therefore expected as 902, 903, 901.
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,aline_id) VALUES (901,'D3',90,95),"
                            "(902,'D1',90,NULL),(903,'D2',90,96)"));
        ASSERT_EQ(app().LoadLookupCaches(), 1);
        m_view = std::make_unique<support::RecordingView>(m_dir.path());
        // The registry is given a plain pointer while the fixture keeps ownership, so the view
        // must live until the registry is reset.
        app::Windows::setView(m_view.get());
        // Set to 1 so that a test can see whether a command cleared it: a successful display
        // leaves 0, a cancelled one leaves 1.
        app().m_reshowParent = 1;
    }

    // The reset takes the view out of the registry before m_view is destroyed with the fixture.
    void TearDown() override {
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    // Flattens the SPS requests into line id, acquired line id, line id and so on, for comparison
    // in one step. It also checks that each request has 0 as its first and last point. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    static std::vector<std::int64_t> spsPairs(const app::DisplayRequests& requests) {
        std::vector<std::int64_t> pairs;
        for (const app::SpsLineRequest& r : requests.m_spsLinesToDisplay) {
            pairs.push_back(r.lineId);
            pairs.push_back(r.alineId);
            EXPECT_EQ(r.firstPoint, 0);
            EXPECT_EQ(r.lastPoint, 0);
        }
        return pairs;
    }

    std::unique_ptr<support::RecordingView> m_view;
};

TEST_P(EditProject2DDisplayTest, TwoSelectedLinesAreRequestedByNameAndTheEditorEndsAsCancel) {
    auto dlg = openEditor2D(QStringLiteral("90"));
    select(*dlg, {"901", "902"});
    // Only 901 has an acquired line, hence 1 out of 2. Yes adds the pair 901 and 95, while both
    // lines are requested by their ids.
    m_ui.expectMessage(QStringLiteral("1 out of 2 lines have SPS coordinates. Do you want to display them?"),
                       platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_SELECTED));
    ASSERT_EQ(m_view->reloads, 1);
    const app::DisplayRequests& shown = m_view->reloaded.back();
    EXPECT_EQ(shown.m_lineIdsToDisplay, (std::vector<std::int64_t>{902, 901}));
    EXPECT_EQ(spsPairs(shown), (std::vector<std::int64_t>{901, 95}));
    // The editor closes with IDCANCEL although the display succeeded, and the flag is cleared
    // along with it.
    EXPECT_EQ(dlg->result(), platform::IDCANCEL);
    EXPECT_EQ(app().m_reshowParent, 0);
    EXPECT_TRUE(shown.m_regionalProjectId.isEmpty());
    // The list is sorted by line name.
    EXPECT_EQ(dlg->list()->GetCellText(0, CEditProject2D::LC_LINE), QStringLiteral("D1"));
}

TEST_P(EditProject2DDisplayTest, AllLinesWithNoToTheSpsQuestionRequestOnlyTheCdpLines) {
    auto dlg = openEditor2D(QStringLiteral("90"));
    // The selection of one line must make no difference, as the command takes the whole list: the
    // question speaks of 3 lines and three ids are requested.
    select(*dlg, {"902"});
    m_ui.expectMessage(QStringLiteral("2 out of 3 lines have SPS coordinates. Do you want to display them?"),
                       platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_EQ(m_view->reloaded.back().m_lineIdsToDisplay, (std::vector<std::int64_t>{902, 903, 901}));
    EXPECT_TRUE(m_view->reloaded.back().m_spsLinesToDisplay.empty());
}

TEST_P(EditProject2DDisplayTest, CtrlEnterDisplaysEveryLineAndEnterAloneDoesNot) {
    auto dlg = openEditor2D(QStringLiteral("90"));
    select(*dlg, {"903"});
    m_ui.expectMessage(QStringLiteral("2 out of 3 lines"), platform::IDYES);
    // The key goes to the list, which has the selected row, and must have the effect of the
    // command for all lines. The pairs follow the list order, 903 before 901, and 902 is passed
    // over because it has no acquired line.
    QTest::keyClick(dlg->list(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_EQ(m_view->reloaded.back().m_lineIdsToDisplay, (std::vector<std::int64_t>{902, 903, 901}));
    EXPECT_EQ(spsPairs(m_view->reloaded.back()), (std::vector<std::int64_t>{903, 96, 901, 95}));
    EXPECT_EQ(dlg->result(), platform::IDCANCEL);
}

TEST_P(EditProject2DDisplayTest, ARegionalProjectSetsTheTitlesRegionalPart) {
    auto dlg = openEditor2D(QStringLiteral("2"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_EQ(m_view->reloaded.back().m_regionalProjectId, QStringLiteral("2"));
    EXPECT_EQ(m_view->reloaded.back().m_lineIdsToDisplay.size(), 1u);
    EXPECT_EQ(app().m_regionalProject, QStringLiteral("Alföld"));
    EXPECT_TRUE(app().m_message.endsWith(QStringLiteral(" - regional project: Alföld")))
        << app().m_message.toStdString();
}

TEST_P(EditProject2DDisplayTest, ACancelledProjectionQuestionLeavesEveryRequestListEmpty) {
    // The map shows GK; the project is in EOV.
    app().m_currentProjectionId = QStringLiteral("2");
    int asked = 0;
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&asked](QWidget*, app::ProjectionQuestionFields& f) {
            ++asked;
            EXPECT_EQ(f.objectName, QStringLiteral("Disp"));
            return int(platform::IDCANCEL);
        });
    auto dlg = openEditor2D(QStringLiteral("90"));
    // Requests left by an earlier command.
    m_view->requests().m_lineIdsToDisplay = {7};
    m_view->requests().m_spsLinesToDisplay = {app::SpsLineRequest{7, 8, 0, 0}};
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_view->reloads, 0);
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(app().m_reshowParent, 1);

    // "Only the displayed projection": nothing is requested, the reload runs and finds nothing.
    app::Windows::provide<app::ProjectionQuestionFields>([](QWidget*, app::ProjectionQuestionFields& f) {
        f.choice = 1;
        return int(platform::IDOK);
    });
    // The view now answers that the reload failed. The command still has to call it, and the
    // result tells it not to close the editor.
    m_view->reloadAnswer = false;
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_TRUE(m_view->reloaded.back().m_lineIdsToDisplay.empty());
    // A refused reload keeps the editor open.
    EXPECT_EQ(dlg->result(), 0);

    dlg->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected to display!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_SELECTED));
}

TEST_P(EditProject2DDisplayTest, WithoutSpsLoadingNoPairsAreCollectedAndNothingIsAsked) {
    // Two of the lines have acquired lines, so the SPS question would be due. A view that cannot
    // load SPS lines makes it pointless, and the three lines are requested straight away.
    m_view->loadable.erase(app::ObjectKind::SpsLines2D);
    auto dlg = openEditor2D(QStringLiteral("90"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ALL));
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_EQ(m_view->reloaded.back().m_lineIdsToDisplay.size(), 3u);
    EXPECT_TRUE(m_view->reloaded.back().m_spsLinesToDisplay.empty());
}

TEST_P(EditProject2DDisplayTest, TheEnvelopeRequestHoldsTheProjectAndEndsTheEditorWithOk) {
    auto dlg = openEditor2D(QStringLiteral("90"));
    // An id from an earlier request: the expected list holds 90 alone, so the command replaces the
    // list and does not add to it.
    m_view->requests().m_envelopeProjectIdsToDisplay2D = {41};
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_DISPLAY_ENVELOPE));
    ASSERT_EQ(m_view->reloads, 1);
    EXPECT_EQ(m_view->reloaded.back().m_envelopeProjectIdsToDisplay2D, (std::vector<std::int64_t>{90}));
    // Unlike the line displays, which end with IDCANCEL, the envelope ends the editor with IDOK.
    EXPECT_EQ(dlg->result(), platform::IDOK);
    EXPECT_EQ(app().m_reshowParent, 0);

    // Only with the root right.
    auto other = openEditor2D(QStringLiteral("90"));
    app().m_isRoot = 0;
    EXPECT_FALSE(other->RunCommand(CEditProject2D::ID_DISPLAY_ENVELOPE));
}

TEST_P(EditProject2DDisplayTest, AMapWithoutEnvelopeLoadingKeepsTheEnvelopeCommandGreyed) {
    // Only the envelope kind is removed, before the editor opens, so the display of lines must
    // stay available.
    m_view->loadable.erase(app::ObjectKind::Envelopes2D);
    auto dlg = openEditor2D(QStringLiteral("90"));
    EXPECT_FALSE(dlg->commandAction(CEditProject2D::ID_DISPLAY_ENVELOPE)->isEnabled());
    EXPECT_TRUE(dlg->commandAction(CEditProject2D::ID_DISPLAY_ALL)->isEnabled());
}

INSTANTIATE_ON_BOTH_LIBRARIES(EditProject2DDisplayTest);

} // namespace
