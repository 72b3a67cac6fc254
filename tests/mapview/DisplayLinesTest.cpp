// The display commands of the processed-lines table: lines selected in the table reach the map, with the
// projection question when their projections differ.
#include "ViewTestSupport.h"

#include "controls/ListCtrlEx.h"
#include "lines/LinesListing.h"
#include "lines/TableLines.h"
#include "reference/CheckProjection.h"

#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include <set>

using namespace mapview;
using mapviewtest::ViewFixture;

namespace {

class DisplayLines : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The "Lines" command opens the global window, as a person would.
        ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
        m_table = lines::GlobalTableLines::instance().window();
        ASSERT_NE(m_table, nullptr);
        ASSERT_TRUE(m_table->isVisible());
    }

    // Selects the listed rows of these lines only.
    void select(std::initializer_list<const char*> names) { mapviewtest::selectLines(*m_table, names); }

    std::set<std::int64_t> shownLines() {
        std::set<std::int64_t> ids;
        for (const MapLine2D& l : m_view->state().vL)
            ids.insert(l.line_id);
        return ids;
    }

    // Answers the next projection question with choice (or cancels it), checking what it shows.
    void answer(int choice, const QString& objectName, const QString& objectProjection) {
        m_ui.onModal<CCheckProjection>([=, this](CCheckProjection& dialog) {
            dialog.OnInitDialog();
            ++m_questions;
            EXPECT_EQ(dialog.windowTitle(),
                      QStringLiteral("The object to be displayed in different projection "
                                     "system as already displayed. What do you want?"));
            EXPECT_EQ(dialog.label(CCheckProjection::IDC_OBJECT_NAME)->text(), objectName);
            EXPECT_EQ(dialog.label(CCheckProjection::IDC_OBJECT_PROJECTION)->text(), objectProjection);
            EXPECT_EQ(dialog.label(CCheckProjection::IDC_DISPLAYED_PROJECTION)->text(),
                      QStringLiteral("EOV"));
            EXPECT_EQ(dialog.radio(CCheckProjection::IDC_DISPLAYED_ONLY)->text(),
                      QStringLiteral("Display only objects having EOV projection system"));
            // The previous answer is checked.
            EXPECT_TRUE(
                dialog.radio(CCheckProjection::IDC_DISPLAY_ALL + m_app->m_projectionChoice)->isChecked());
            if (choice < 0) {
                dialog.reject();
                return dialog.result();
            }
            dialog.radio(CCheckProjection::IDC_DISPLAY_ALL + choice)->setChecked(true);
            dialog.OnOK();
            return dialog.result();
        });
    }

    CTableLines* m_table = nullptr;
    int m_questions = 0;
};

} // namespace

TEST_F(DisplayLines, SelectedLinesReachTheMapAndTheWindowHides) {
    select({"L-10", "L-12"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_EQ(shownLines(), (std::set<std::int64_t>{10, 12}));
    EXPECT_EQ(m_view->state().vC.size(), 5u);
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_MAP);
    EXPECT_FALSE(m_table->isVisible());
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
    EXPECT_EQ(m_app->m_reshowParent, 0);
    EXPECT_EQ(m_questions, 0);
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(DisplayLines, ProjectionAnswersDecideWhichLinesAreShown) {
    const int cancel = -1;
    struct Case {
        std::vector<int> answers;
        std::set<std::int64_t> shown;
        int askAfter;
        int acceptedAfter;
    };
    const Case cases[] = {
        {{CCheckProjection::CKP_DISPLAY_ALL}, {10, 12, 20, 21}, 0, 1},
        {{CCheckProjection::CKP_DISPLAYED_ONLY}, {10, 12}, 0, 0},
        {{CCheckProjection::CKP_DISPLAY_AND_ASK, CCheckProjection::CKP_DISPLAY_AND_ASK},
         {10, 12, 20, 21},
         1,
         1},
        {{CCheckProjection::CKP_SKIP_OBJECT, CCheckProjection::CKP_SKIP_OBJECT}, {10, 12}, 1, 0},
        {{CCheckProjection::CKP_DISPLAY_AND_ASK, CCheckProjection::CKP_SKIP_OBJECT}, {10, 12, 20}, 1, 0},
    };
    for (const Case& c : cases) {
        m_view->OnClearScreen();
        m_table->show();
        m_questions = 0;
        m_app->m_projectionChoice = 0;
        const char* names[] = {"N-20", "N-21"};
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            answer(c.answers[i], QString::fromLatin1(names[i]), QStringLiteral("GK"));
        select({"L-10", "L-12", "N-20", "N-21"});
        ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
        EXPECT_EQ(m_questions, int(c.answers.size()));
        EXPECT_EQ(shownLines(), c.shown);
        EXPECT_EQ(m_app->m_projectionChoice, c.answers.back());
        EXPECT_EQ(m_app->m_askProjection, c.askAfter);
        EXPECT_EQ(m_app->m_projectionAccepted, c.acceptedAfter);
        EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
        EXPECT_FALSE(m_table->isVisible());
    }

    // Cancel shows nothing, leaves the last answer and the window, and no request behind.
    m_view->OnClearScreen();
    m_table->show();
    m_questions = 0;
    m_app->m_projectionChoice = CCheckProjection::CKP_SKIP_OBJECT;
    answer(cancel, QStringLiteral("N-20"), QStringLiteral("GK"));
    select({"L-10", "N-20", "L-12"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_EQ(m_questions, 1);
    EXPECT_TRUE(m_view->state().vL.empty());
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(m_app->m_projectionChoice, CCheckProjection::CKP_SKIP_OBJECT);
    EXPECT_EQ(m_app->m_askProjection, 1);
    EXPECT_TRUE(m_table->isVisible());
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_NONE);
}

TEST_F(DisplayLines, TheShownProjectionStaysUntilTheMapIsCleared) {
    select({"N-20"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("2"));
    // Lines of the other projection now raise the question, naming GK as shown.
    m_table->show();
    m_ui.onModal<CCheckProjection>([](CCheckProjection& dialog) {
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.label(CCheckProjection::IDC_DISPLAYED_PROJECTION)->text(), QStringLiteral("GK"));
        dialog.radio(CCheckProjection::IDC_DISPLAY_ALL)->setChecked(true);
        dialog.OnOK();
        return dialog.result();
    });
    select({"L-10"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_EQ(shownLines(), (std::set<std::int64_t>{20, 10}));

    // After a clear screen the next line fixes the projection again, without a question.
    m_view->OnClearScreen();
    EXPECT_TRUE(m_app->m_currentProjectionId.isEmpty());
    m_table->show();
    select({"L-12"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_EQ(m_app->m_currentProjectionId, QStringLiteral("1"));
}

TEST_F(DisplayLines, NoSelectionSaysSo) {
    m_table->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected to display!"));
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_TRUE(m_table->isVisible());
    EXPECT_EQ(m_view->state().m_viewMode, VIEW_MODE_NONE);
}

TEST_F(DisplayLines, LineWithoutCoordinatesAloneShowsNothing) {
    m_app->m_currentProjectionId = QStringLiteral("1");
    select({"L-11"});
    m_ui.expectMessage(QStringLiteral("No data to display!"));
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_TRUE(m_table->isVisible());
    EXPECT_TRUE(m_app->m_currentProjectionId.isEmpty());
}

TEST_F(DisplayLines, FailedAcquiredLineQueryDisplaysNothingAndLeavesNoRequests) {
    select({"L-10", "L-12"});
    // The listing is done; now the lines cannot be read any more (another program renamed the table).
    CSqliteDB other(m_app->m_mainDb->LibraryPath());
    other.m_countsOwnCommits = false; // another program, in a process of its own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    support::execOrFail(other, QStringLiteral("ALTER TABLE lines RENAME TO lines_gone"));
    other.Close();
    m_ui.expectMessage(QStringLiteral("no such table: lines"));
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_SELECTED));
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_TRUE(m_view->state().vL.empty());
    EXPECT_TRUE(m_table->isVisible());
}

TEST_F(DisplayLines, AllListedLinesAreSelectedAndShown) {
    m_app->m_projectionChoice = CCheckProjection::CKP_DISPLAYED_ONLY;
    answer(CCheckProjection::CKP_DISPLAY_ALL, QStringLiteral("N-20"), QStringLiteral("GK"));
    select({"L-10"});
    ASSERT_TRUE(m_table->runCommand(CTableLines::ID_DISPLAY_ALL));
    EXPECT_EQ(m_table->list()->GetSelectedCount(), m_table->list()->GetItemCount());
    // L-11 has no coordinates and adds nothing.
    EXPECT_EQ(shownLines(), (std::set<std::int64_t>{10, 12, 20, 21, 70000}));
    EXPECT_FALSE(m_table->isVisible());
}

TEST_F(DisplayLines, CtrlEnterDisplaysTheSelection) {
    select({"L-12"});
    m_table->list()->setFocus();
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(m_table->list(), &ctrl);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(m_table->list(), &enter);
    EXPECT_EQ(shownLines(), (std::set<std::int64_t>{12}));
    EXPECT_FALSE(m_table->isVisible());
}

TEST_F(DisplayLines, ModalTableHasTheDisplayCommandsToo) {
    m_app->m_modelessLines = 0;
    bool ran = false;
    m_ui.onModal<CTableLines>([&](CTableLines& table) {
        for (int r = 0; r < table.list()->GetItemCount(); ++r)
            if (table.list()->GetCellText(r, lines::LC_LINE) == QLatin1String("L-10"))
                table.list()->SetItemSelected(r, true);
        ran = table.runCommand(CTableLines::ID_DISPLAY_SELECTED);
        return table.result();
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Lines, m_frame.get()), platform::IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownLines(), (std::set<std::int64_t>{10}));
}
