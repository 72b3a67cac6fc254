/*
 * A 5 ms timer, which goes on ticking inside nested exec() loops, compares the active modal window
 * with the step at the front of the queue and posts that step's action when they match. play()
 * starts the timer, calls the code that opens the windows and, once that returns, reports whatever
 * was not played. A step that waits too long turns the ticks from playing to closing windows, so
 * that the blocked call can return. The wait clock is one static shared by all instances.
 */
#include "support/RealModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace support {

namespace {

// When the step now waiting began to wait.
QElapsedTimer& waitClock() {
    static QElapsedTimer clock;
    return clock;
}

} // namespace

RealModalLoop::RealModalLoop() {
    // Taken before setUi(), so that the door forwards to the earlier Ui and not to itself.
    platform::Ui& rest = platform::ui();
    m_door = std::make_unique<Door>(rest);
    m_previous = platform::setUi(m_door.get());
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

RealModalLoop::~RealModalLoop() {
    // The timer and the posted actions hold this object, so they stop first; m_door is still alive
    // while the earlier Ui goes back.
    m_timer.stop();
    m_context.reset();
    platform::setUi(m_previous);
}

RealModalLoop& RealModalLoop::step(const QString& what, Match match, Action action) {
    m_steps.push_back({what, std::move(match), std::move(action)});
    return *this;
}

QString RealModalLoop::describe(const QWidget* window) {
    if (!window) return QStringLiteral("none");
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
             window->objectName());
}

RealModalLoop::Match RealModalLoop::is(const QWidget* window) {
    // The QPointer turns null when the window is destroyed, so a later window at the same address
    // does not match.
    const QPointer<const QWidget> expected(window);
    return [expected](QWidget* active) { return active && active == expected.data(); };
}

RealModalLoop::Match RealModalLoop::named(const QString& objectName) {
    return [objectName](QWidget* active) { return active && active->objectName() == objectName; };
}

int RealModalLoop::run(QDialog& dialog) {
    int code = 0;
    play([&] { code = platform::ui().runModal(dialog); },
         QStringLiteral("the run of %1").arg(describe(&dialog)));
    return code;
}

void RealModalLoop::play(const std::function<void()>& start, const QString& what) {
    // A modal window already up before the run is not reported as left behind.
    QWidget* const before = QApplication::activeModalWidget();
    m_context = std::make_unique<QObject>();
    m_posted = false;
    m_unwinding = false;
    waitClock().start();
    m_timer.start();
    start();
    m_timer.stop();
    // An action posted for a run that has ended never runs.
    m_context.reset();
    if (m_posted)
        ADD_FAILURE() << what.toStdString() << " ended before the step \"" << m_postedStep.toStdString()
                      << "\" ran";
    m_posted = false;
    for (const Step& left : m_steps)
        ADD_FAILURE() << what.toStdString() << " ended before the step \"" << left.what.toStdString() << "\"";
    m_steps.clear();
    QWidget* const after = QApplication::activeModalWidget();
    if (after && after != before) {
        ADD_FAILURE() << describe(after).toStdString()
                      << " is left shown as the active modal window with no loop running it";
        after->hide();
    }
}

void RealModalLoop::tick() {
    QWidget* const active = QApplication::activeModalWidget();
    if (m_unwinding) {
        unwind();
        return;
    }
    if (m_posted || m_steps.empty()) return;
    if (m_steps.front().match(active)) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_trace.append(step.what + QStringLiteral(": ") + describe(active));
        m_posted = true;
        m_postedStep = step.what;
        // Posted, not run here: the action may open a modal window, whose loop this timer must reach.
        QTimer::singleShot(0, m_context.get(), [this, action = std::move(step.action), target = QPointer(active)] {
            // Cleared before the action runs, because the action may block in a nested exec()
            // whose ticks have to play the next step. That step's wait also counts from here, not
            // from the action's return.
            m_posted = false;
            waitClock().start();
            action(target.data());
        });
        return;
    }
    if (waitClock().elapsed() < m_stepTimeout) return;
    ADD_FAILURE() << "the step \"" << m_steps.front().what.toStdString() << "\" waited "
                  << waitClock().elapsed() << " ms in vain: the active modal window is "
                  << describe(active).toStdString();
    // Emptied so that play() does not report the same steps again; closing begins with the next
    // tick.
    m_steps.clear();
    m_unwinding = true;
}

void RealModalLoop::unwind() {
    // One window a tick: with two nested dialogs, the first tick ends the inner one and a later
    // tick finds the outer one active.
    QWidget* const active = QApplication::activeModalWidget();
    if (!active) return;
    if (auto* dialog = qobject_cast<QDialog*>(active)) {
        // done() on a hidden dialog would not end its loop.
        if (!dialog->isVisible()) dialog->show();
        dialog->done(platform::IDCANCEL);
    } else {
        active->close();
    }
}

} // namespace support
