/*
 * Checks the progress window both as a bare widget and as the platform::Progress that window code
 * uses. A job calls start, then step for each item, and finish at the end; step also lets waiting
 * events through, and its false return tells the job to stop. Cancelling therefore depends on when
 * an event is delivered, and the tests control that by posting, queueing or sending it directly.
 * Other tests cover the percent in the caption, the layout, stacking below a message box, and the
 * X and Y settings, which are shared between tests and so are removed first where it matters.
 */
#include "controls/ProgressWnd.h"

#include "platform/Profile.h"
#include "platform/QtUi.h"
#include "support/Printers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Profile;

// Removes the saved position so a test sees what its own job wrote.
void forgetPosition() {
    Profile::remove(Profile::kSettings, QStringLiteral("X"));
    Profile::remove(Profile::kSettings, QStringLiteral("Y"));
}

// Runs a job of n items the way window code does; before item `at`, calls poke. Returns the items done.
int runJob(platform::Progress& progress, int n, int at = -1, const std::function<void()>& poke = {}) {
    progress.start(QStringLiteral("Importing"), 0, n);
    int done = 0;
    for (int i = 1; i <= n; ++i) {
        // The default of -1 never matches, since i starts at 1. poke runs before the item is
        // counted, so events it queues are met by the step of that same item.
        if (i == at && poke) poke();
        ++done;
        // The item is counted before step is asked, so the one during which the job was cancelled
        // is included in the result. finish still runs after the break.
        if (!progress.step()) break;
    }
    progress.finish();
    return done;
}

// One range with the captions expected on the way; captions holds steps + 1 entries, as the first
// is read before any step.
struct StepCase {
    int lower;
    int upper;
    int steps;
    QStringList captions; // after SetProgressPos(lower), then after each step
};

class ProgressCaption : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressCaption, ShowsTheWholePercentAfterTheTitle) {
    const StepCase& c = GetParam();
    CProgressWnd wnd(QStringLiteral("Copy"));
    ASSERT_TRUE(wnd.StartModal());
    wnd.SetProgressRange(c.lower, c.upper);
    wnd.SetProgressPos(c.lower);
    QStringList captions{wnd.windowTitle()};
    for (int i = 0; i < c.steps; ++i) {
        wnd.StepProgress();
        captions.append(wnd.windowTitle());
    }
    EXPECT_EQ(captions, c.captions);
}

// The percent is rounded with halves going up: 1 of 3 gives 33, 2 of 3 gives 67, and 1 of 200 is
// 0.5 and shows 1. An empty range has no percent and keeps the plain title. In the range 10 to 12
// the third step is past the end and stays at 100. At the lower end of a fresh window no percent
// is shown.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ProgressCaption,
    ::testing::Values(StepCase{0, 3, 3, {"Copy", "Copy [33%]", "Copy [67%]", "Copy [100%]"}},
                      StepCase{0, 0, 2, {"Copy", "Copy", "Copy"}},
                      StepCase{10, 12, 3, {"Copy", "Copy [50%]", "Copy [100%]", "Copy [100%]"}},
                      StepCase{0, 200, 3, {"Copy", "Copy [1%]", "Copy [1%]", "Copy [2%]"}}));

TEST(ProgressWnd, CaptionIsRenewedOnlyWhenThePercentChanges) {
    CProgressWnd wnd(QStringLiteral("Lines"));
    wnd.StartModal();
    wnd.SetProgressRange(0, 1000);
    wnd.SetProgressPos(0);
    // Connected after the range and the start position are set, so that only the caption changes
    // caused by the steps are counted. A thousand steps pass through 1 to 100 percent, which makes
    // 100 changes and not 1000.
    QSignalSpy renewed(&wnd, &QWidget::windowTitleChanged);
    for (int i = 0; i < 1000; ++i)
        wnd.StepProgress();
    EXPECT_EQ(renewed.count(), 100);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Lines [100%]"));
    EXPECT_EQ(wnd.m_lastPercent, 100);
}

TEST(ProgressWnd, PositionsAboveTheUpperEndAreIgnored) {
    CProgressWnd wnd(QStringLiteral("Check"));
    wnd.StartModal();
    wnd.SetProgressRange(0, 3);
    wnd.SetProgressPos(2);
    // A position past the end is handed straight back and nothing else happens: the stored
    // position, the bar and the caption stay at 2 of 3.
    EXPECT_EQ(wnd.SetProgressPos(7), 7);
    EXPECT_EQ(wnd.m_pos, 2);
    wnd.PumpMessages();
    EXPECT_EQ(wnd.progressBar()->value(), 2);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Check [67%]"));

    wnd.SetProgressPos(3);
    EXPECT_EQ(wnd.StepProgress(), 3); // at the upper end a step changes nothing
    EXPECT_EQ(wnd.m_pos, 3);
    EXPECT_EQ(wnd.SetProgressPos(1), 3); // the bar's previous position
}

TEST(ProgressWnd, ANewRangeForTheNextPartStartsTheBarAgainUnderTheSameTitle) {
    CProgressWnd wnd(CProgressWnd::Deferred);
    wnd.start(QStringLiteral("Check"), 0, 100);
    wnd.setPos(100);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Check [100%]"));
    wnd.setRange(0, 4);
    EXPECT_EQ(wnd.progressBar()->maximum(), 4);
    EXPECT_EQ(wnd.progressBar()->value(), 0);
    // Coming from 100, the 0 is a change and is shown in the caption, unlike in a fresh window,
    // which keeps the bare title at its lower end.
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Check [0%]"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(wnd.step());
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Check [75%]"));
    wnd.step();
    EXPECT_EQ(wnd.progressBar()->value(), 4);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Check [100%]"));
    wnd.finish();
}

TEST(ProgressWnd, LaysOutMessageBarAndButtonInOneRowBelowTheText) {
    CProgressWnd wnd(QStringLiteral("Layout"));
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.width(), 410);
    const QRect msg = wnd.messageLine()->geometry();
    const QRect button = wnd.cancelButton()->geometry();
    const QRect bar = wnd.progressBar()->geometry();
    EXPECT_EQ(msg.topLeft(), QPoint(10, 10));
    // The message line is the window's width less a margin of 10 on both sides: 410 - 20 = 390.
    EXPECT_EQ(msg.width(), 390);
    // QRect::bottom() and right() name the last pixel inside the rectangle, so 1 is added to get
    // the edge before the gap of 10.
    EXPECT_EQ(button.y(), msg.bottom() + 1 + 10);
    EXPECT_EQ(button.right() + 1, 400); // right-aligned with the message line
    EXPECT_EQ(bar.x(), 10);
    EXPECT_EQ(bar.right() + 1, button.x() - 10);
    // Two pixels lower and four shorter than the button, which centres the bar on it vertically.
    EXPECT_EQ(bar.y(), button.y() + 2);
    EXPECT_EQ(bar.height(), button.height() - 4);
    // The 30 is three gaps of 10: above the message, between the two rows and below the button.
    EXPECT_EQ(wnd.height(), msg.height() + button.height() + 30);
    EXPECT_EQ(wnd.cancelButton()->text(), QStringLiteral(" Cancel "));
    EXPECT_EQ(wnd.cancelButton()->objectName(), QStringLiteral("10"));
}

TEST(ProgressWnd, MessageTextIsCutToTheBuffer) {
    CProgressWnd wnd(QStringLiteral("Text"));
    // The result is 1 while the window exists; once it has been destroyed the same call returns 0.
    EXPECT_EQ(wnd.SetMessageText(QStringLiteral("Reading %1").arg(12)), 1);
    EXPECT_EQ(wnd.messageLine()->text(), QStringLiteral("Reading 12"));
    wnd.SetMessageText(QString(2000, QLatin1Char('x')));
    EXPECT_EQ(wnd.messageLine()->text().size(), 1023);
}

TEST(ProgressWnd, AGoneWindowReturnsItsStoredValues) {
    CProgressWnd wnd(QStringLiteral("Gone"));
    wnd.SetProgressRange(0, 10);
    wnd.SetProgressPos(4);
    wnd.DestroyWindow();
    EXPECT_FALSE(wnd.isVisible());
    // After DestroyWindow a new position is not taken over: both calls return the 4 stored before.
    // None of the calls may bring the window back either, so late calls from a job stay without
    // effect.
    EXPECT_EQ(wnd.SetProgressPos(6), 4);
    EXPECT_EQ(wnd.StepProgress(), 4);
    EXPECT_EQ(wnd.SetMessageText(QStringLiteral("x")), 0);
    EXPECT_FALSE(wnd.isVisible());
}

TEST(ProgressWnd, IsTheFactoryWindowOnceInstalled) {
    controls::installProgressWindow();
    std::unique_ptr<platform::Progress> progress = platform::QtUi().createProgress(nullptr);
    // Borrowed pointer; progress keeps the ownership and destroys the window at the end of the
    // test.
    auto* wnd = dynamic_cast<CProgressWnd*>(progress.get());
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(wnd->isVisible()); // nothing shows before the job starts
    wnd->start(QStringLiteral("Export"), 0, 4);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("Export"));
    EXPECT_TRUE(wnd->step());
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("Export [25%]"));
    wnd->setMessage(QStringLiteral("line 1"));
    EXPECT_EQ(wnd->messageLine()->text(), QStringLiteral("line 1"));
    wnd->finish();
    EXPECT_FALSE(wnd->isVisible());
    // The factory is global, so an empty one is put back to keep this window out of later tests.
    platform::setProgressFactory({});
}

// A message shown while a job's window is up goes over that window, which stays on top of the others: the
// box is its child, stays on top itself and is the modal window, so its text and OK are never hidden.
TEST(ProgressWnd, AMessageBoxShownDuringAJobIsStackedAboveItsWindow) {
    platform::QtUi real;
    // The real interface is needed here to get a true QMessageBox. The previous one is kept and
    // put back below, before `real` goes out of scope.
    platform::Ui* previous = platform::setUi(&real);
    QMainWindow main;
    main.show();
    main.activateWindow();
    CProgressWnd wnd(CProgressWnd::Deferred, &main);
    wnd.start(QStringLiteral("Processing SPS file.."), 0, 10);
    ASSERT_TRUE(wnd.isVisible());
    ASSERT_TRUE(wnd.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    bool onTop = false;
    bool visible = false;
    bool modal = false;
    QString text;
    // messageBox blocks in its own event loop, so the look at the box has to be scheduled
    // beforehand and runs inside that loop. The findings are copied into locals, because the box
    // no longer exists when they are checked.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) {
            ADD_FAILURE() << "no message box is shown";
            // Without this the blocked messageBox call would have nothing to end it, and the test
            // would hang instead of failing.
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
            return;
        }
        parent = box->parentWidget();
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        visible = box->isVisible();
        modal = QApplication::activeModalWidget() == box;
        text = box->text();
        // Ends the box's loop, so that messageBox returns IDOK.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(platform::ui().messageBox(QStringLiteral("2DSPS_00001_01000.db\nfile is not a database")),
              platform::IDOK);
    platform::setUi(previous);
    wnd.finish();
    EXPECT_TRUE(visible);
    EXPECT_EQ(text, QStringLiteral("2DSPS_00001_01000.db\nfile is not a database"));
    EXPECT_EQ(parent, &wnd);
    EXPECT_EQ(transientParent, wnd.windowHandle());
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(modal);
}

TEST(ProgressWnd, CancelMidJobStopsTheJobAtThatStep) {
    // With the old values removed, finding X and Y at the end shows that this cancelled job wrote
    // them.
    forgetPosition();
    CProgressWnd wnd(CProgressWnd::Deferred);
    const int done = runJob(wnd, 10, 4, [&] {
        // The person presses Cancel while item 4 is being worked on.
        QMetaObject::invokeMethod(wnd.cancelButton(), "click", Qt::QueuedConnection);
    });
    EXPECT_EQ(done, 4);
    EXPECT_EQ(wnd.m_cancelled, 1);
    EXPECT_TRUE(wnd.cancelled());
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_TRUE(Profile::contains(Profile::kSettings, QStringLiteral("X")));
    EXPECT_TRUE(Profile::contains(Profile::kSettings, QStringLiteral("Y")));
}

TEST(ProgressWnd, EscapeForAnyWindowCancelsTheJob) {
    QMainWindow main;
    main.show();
    CProgressWnd wnd(CProgressWnd::Deferred, &main);
    const int done = runJob(wnd, 10, 6, [&] {
        // Posted to the main window, not to the progress window, and delivered during the sixth
        // step. postEvent takes ownership of the event, so it has to be allocated with new.
        QCoreApplication::postEvent(&main, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    EXPECT_EQ(done, 6);
    EXPECT_TRUE(wnd.cancelled());
}

TEST(ProgressWnd, EscapeOutsideTheJobsEventRoundsIsLeftToItsWindow) {
    // As in a message box the job shows: its own loop delivers the Escape, and the job goes on.
    QMainWindow main;
    main.show();
    CProgressWnd wnd(CProgressWnd::Deferred, &main);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, between two steps, and leaves the event with the caller, so it
    // can live on the stack. All 10 items are done.
    EXPECT_EQ(runJob(wnd, 10, 3, [&] { QCoreApplication::sendEvent(&main, &escape); }), 10);
    EXPECT_FALSE(wnd.cancelled());
}

TEST(ProgressWnd, AJobThatIsNotCancelledRunsToTheEnd) {
    CProgressWnd wnd(CProgressWnd::Deferred);
    // Return goes to the progress window itself, whose one button is Cancel. The key must not
    // press it.
    EXPECT_EQ(runJob(wnd, 10, 3,
                     [&] {
                         QCoreApplication::postEvent(
                             &wnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                     }),
              10);
    EXPECT_FALSE(wnd.cancelled());
}

TEST(ProgressWnd, OtherWindowsTakeNoInputWhileTheJobRuns) {
    // A dialog that starts the job from its button: while the job runs, its button cannot start it again.
    QWidget dialog;
    dialog.resize(200, 100);
    QPushButton start(QStringLiteral("Start"), &dialog);
    start.setGeometry(10, 10, 100, 30);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy clicks(&start, &QPushButton::clicked);
    auto clickStart = [&] {
        // The click goes to the native window and not to the button widget, so Qt's blocking by a
        // modal window applies to it. The point (50, 25) lies inside the button, which covers x 10
        // to 109 and y 10 to 39.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
        QCoreApplication::processEvents();
    };

    CProgressWnd wnd(CProgressWnd::Deferred, &dialog);
    bool modalDuringJob = false;
    runJob(wnd, 10, 5, [&] {
        modalDuringJob = QApplication::activeModalWidget() == &wnd;
        clickStart();
    });
    EXPECT_TRUE(modalDuringJob);
    EXPECT_EQ(clicks.count(), 0);

    // Once the job is over the dialog answers again.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The same click now arrives, which also proves that the count of 0 above came from the
    // running job and not from a missed button.
    clickStart();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ProgressWnd, EveryJobLeavesItsLastPositionInTheSettings) {
    forgetPosition();
    {
        // The block destroys the window without finish or Cancel having been called; the position
        // must be in the settings by then.
        CProgressWnd wnd(QStringLiteral("Position"));
        wnd.StartModal();
        wnd.move(123, 45);
        QCoreApplication::processEvents();
    }
    // The default of -1 marks a missing key, so a position that was not saved shows up as (-1,
    // -1).
    const QPoint saved(Profile::settingInt(QStringLiteral("X"), -1),
                       Profile::settingInt(QStringLiteral("Y"), -1));
    EXPECT_NE(saved, QPoint(-1, -1));
    EXPECT_EQ(saved.x(), 123);
    EXPECT_EQ(saved.y(), 45);
}

TEST(ProgressWnd, NoPositionIsWrittenWhenSavingIsOff) {
    forgetPosition();
    {
        CProgressWnd wnd(QStringLiteral("Quiet"));
        // Must be cleared before Cancel. Both the cancelling and the destruction at the end of the
        // block then have to leave the settings alone.
        wnd.m_savePosition = 0;
        wnd.Cancel();
    }
    EXPECT_FALSE(Profile::contains(Profile::kSettings, QStringLiteral("X")));
}

} // namespace
