#pragma once

#include "platform/Ui.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace support {

// Progress that records what a job reported and can cancel it at a given step.
class RecordingProgress : public platform::Progress {
public:
    // One range set by setRange: the message shown when it was set, the steps taken in it and the last
    // position the job gave in it.
    struct Range {
        QString message;
        int lower = 0;
        int upper = 0;
        int steps = 0;
        int pos = 0;
    };

    explicit RecordingProgress(int cancelAtStep = -1) : m_cancelAtStep(cancelAtStep) {}
    void start(const QString& title, int lower, int upper) override;
    void setRange(int lower, int upper) override;
    void setPos(int pos) override;
    bool step() override;
    void setMessage(const QString& text) override { m_messages.append(text); }
    bool cancelled() const override { return m_cancelled; }
    void finish() override { m_finished = true; }

    QStringList titles() const { return m_titles; }
    QStringList messages() const { return m_messages; }
    int steps() const { return m_steps; }
    int pos() const { return m_pos; }
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    bool finished() const { return m_finished; }
    const std::vector<Range>& ranges() const { return m_ranges; }
    // Cancels the job as the window's Cancel does.
    void cancel() { m_cancelled = true; }

private:
    int m_cancelAtStep;
    int m_steps = 0;
    int m_pos = 0;
    int m_lower = 0;
    int m_upper = 0;
    bool m_cancelled = false;
    bool m_finished = false;
    QStringList m_titles;
    QStringList m_messages;
    std::vector<Range> m_ranges;
};

// A Ui for tests: records every prompt, answers from queues, runs dialogs through handlers registered
// for their class, and fails the test on a prompt nobody expected or an answer nobody used.
class ScriptedUi : public platform::Ui {
public:
    struct Message {
        QString text;
        QString caption;
        unsigned flags;
    };

    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // The next message box must contain text (empty matches any) and is answered with answer.
    ScriptedUi& expectMessage(const QString& text, int answer = platform::IDOK);
    // The same, and meanwhile runs while the box is open, before it is answered: another program's step
    // made while the person reads the question.
    ScriptedUi& expectMessage(const QString& text, int answer, std::function<void()> meanwhile);
    // Message boxes nobody expected are recorded and answered with OK instead of failing the test.
    ScriptedUi& allowUnexpectedMessages(bool allow = true);

    // The next modal dialog of class T is handled by handler, which sets its values and returns the end code.
    template <typename T> ScriptedUi& onModal(std::function<int(T&)> handler) {
        m_modalHandlers.push_back({std::type_index(typeid(T)), [handler](QDialog& d) {
                                       return handler(dynamic_cast<T&>(d));
                                   }});
        return *this;
    }

    ScriptedUi& queueOpenFileName(const QString& path);
    ScriptedUi& queueOpenFileNames(const QStringList& paths);
    ScriptedUi& queueSaveFileName(const QString& path);
    ScriptedUi& queueDirectory(const QString& path);
    // The next colour picker answers color, or is cancelled when cancel is set.
    ScriptedUi& queueColor(platform::ColorRef color, bool cancel = false);
    // The next progress window created cancels when step() is called for the n-th time (1-based).
    ScriptedUi& cancelProgressAtStep(int n);

    const std::vector<Message>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QStringList& openedDocuments() const { return m_documents; }
    const std::vector<std::pair<QString, QStringList>>& startedPrograms() const { return m_programs; }
    const std::vector<int>& exitCodes() const { return m_exitCodes; }
    // Every progress window created so far, in order (they outlive the job that used them).
    const std::vector<std::shared_ptr<RecordingProgress>>& progresses() const { return m_progresses; }
    // Fails the test for every queued answer not used; called by the destructor as well.
    void verify();

    int messageBox(const QString& text, const QString& caption, unsigned flags) override;
    int runModal(QDialog& dialog) override;
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QStringList openFileNames(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString existingDirectory(QWidget*, const QString& caption, const QString&) override;
    bool chooseColor(QWidget*, platform::ColorRef& color) override;
    bool openDocument(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void exitProcess(int code) override;
    std::unique_ptr<platform::Progress> createProgress(QWidget* parent) override;

private:
    struct Expected {
        QString text;
        int answer;
        std::function<void()> meanwhile;
    };
    struct ModalHandler {
        std::type_index type;
        std::function<int(QDialog&)> handler;
    };
    struct ColorAnswer {
        platform::ColorRef color;
        bool cancel;
    };

    platform::Ui* m_previous = nullptr;
    bool m_allowUnexpected = false;
    std::deque<Expected> m_expected;
    std::deque<ModalHandler> m_modalHandlers;
    std::deque<QString> m_openNames;
    std::deque<QStringList> m_openNameLists;
    std::deque<QString> m_saveNames;
    std::deque<QString> m_directories;
    std::deque<ColorAnswer> m_colors;
    std::deque<int> m_cancelSteps;
    std::vector<Message> m_messages;
    QStringList m_documents;
    std::vector<std::pair<QString, QStringList>> m_programs;
    std::vector<int> m_exitCodes;
    std::vector<std::shared_ptr<RecordingProgress>> m_progresses;
};

} // namespace support
