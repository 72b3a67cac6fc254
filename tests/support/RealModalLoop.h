#pragma once

#include "platform/QtUi.h"
#include "platform/Ui.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

class QDialog;

namespace support {

// Runs windows through the program's own Ui: every runModal is QDialog::exec() of platform::QtUi, the real
// modal loop (offscreen), while messages, pickers and programs still go to the Ui in force before it (a
// ScriptedUi). The person is played from inside the loops: each step waits until the expected window is the
// active modal one, then its action runs from a timer of the event loop, as a click or a key would, so that
// it may open another modal window. A step whose window never comes, a run that ends before its steps and a
// modal window left shown with no loop behind it fail the test. Puts the Ui back when it goes.
class RealModalLoop {
public:
    using Match = std::function<bool(QWidget* active)>;
    using Action = std::function<void(QWidget* active)>;

    RealModalLoop();
    ~RealModalLoop();
    RealModalLoop(const RealModalLoop&) = delete;
    RealModalLoop& operator=(const RealModalLoop&) = delete;

    // Adds a step: once match holds for the active modal window, action runs on it.
    RealModalLoop& step(const QString& what, Match match, Action action);

    // Runs dialog modally through the program's Ui, playing the steps; gives its end code. Every step added
    // so far must have run before the dialog's run ends.
    int run(QDialog& dialog);
    // Plays the steps while start runs: a command of a modeless window that runs modal windows. Every step
    // must have run before start returns; what names it in the failure.
    void play(const std::function<void()>& start, const QString& what = QStringLiteral("the command"));

    // "<step>: <active window>" for each step that ran, in order.
    const QStringList& trace() const { return m_trace; }

    // How a step names a window: its class and objectName.
    static QString describe(const QWidget* window);

    // The active modal window is this one.
    static Match is(const QWidget* window);
    // The active modal window has this objectName (a dialog's id).
    static Match named(const QString& objectName);
    // The active modal window is of class T.
    template <class T> static Match ofClass() {
        return [](QWidget* active) { return active && dynamic_cast<T*>(active) != nullptr; };
    }

    // Longest wait for a step's window, in milliseconds.
    void setStepTimeout(int milliseconds) { m_stepTimeout = milliseconds; }

private:
    // The Ui installed while the loop lives: runModal goes to Qt, the rest to the Ui in force before.
    class Door : public platform::Ui {
    public:
        explicit Door(platform::Ui& rest) : m_rest(rest) {}
        int messageBox(const QString& text, const QString& caption, unsigned flags) override {
            return m_rest.messageBox(text, caption, flags);
        }
        int runModal(QDialog& dialog) override { return m_qt.runModal(dialog); }
        QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter) override {
            return m_rest.openFileName(parent, caption, directory, filter);
        }
        QStringList openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                  const QString& filter) override {
            return m_rest.openFileNames(parent, caption, directory, filter);
        }
        QString saveFileName(QWidget* parent, const QString& caption, const QString& path,
                             const QString& filter) override {
            return m_rest.saveFileName(parent, caption, path, filter);
        }
        QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) override {
            return m_rest.existingDirectory(parent, caption, directory);
        }
        QString chooseFileName(QWidget* parent, const QString& caption, const QString& path,
                               const QString& filter) override {
            return m_rest.chooseFileName(parent, caption, path, filter);
        }
        bool chooseColor(QWidget* parent, platform::ColorRef& color) override {
            return m_rest.chooseColor(parent, color);
        }
        bool openDocument(const QString& path) override { return m_rest.openDocument(path); }
        bool startProgram(const QString& program, const QStringList& arguments) override {
            return m_rest.startProgram(program, arguments);
        }
        bool openFileWith(const QString& program, const QString& path, std::function<void()> unopened) override {
            return m_rest.openFileWith(program, path, std::move(unopened));
        }
        void exitProcess(int code) override { m_rest.exitProcess(code); }
        std::unique_ptr<platform::Progress> createProgress(QWidget* parent) override {
            return m_rest.createProgress(parent);
        }

    private:
        platform::Ui& m_rest;
        platform::QtUi m_qt;
    };

    struct Step {
        QString what;
        Match match;
        Action action;
    };

    void tick();
    // Ends every modal window still running, innermost first, so that a failed run comes back.
    void unwind();

    platform::Ui* m_previous = nullptr;
    std::unique_ptr<Door> m_door;
    std::deque<Step> m_steps;
    QStringList m_trace;
    QTimer m_timer;
    // The owner of the posted actions of the run under way.
    std::unique_ptr<QObject> m_context;
    // A step's action has been posted and not started yet.
    bool m_posted = false;
    QString m_postedStep;
    bool m_unwinding = false;
    int m_stepTimeout = 5000;
};

} // namespace support
