/*
 * Stands in for the person: message boxes, pickers and modal dialogs are answered from queues the
 * test fills beforehand, and the calls are recorded for it to inspect. A picker or dialog with
 * nothing prepared fails the test and gets a neutral answer, so the code under test carries on.
 * verify(), which the destructor also runs, turns answers left unused into failures. Progress
 * objects are handed out as thin forwarders to records that this object keeps.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace support {

using namespace platform;

void RecordingProgress::start(const QString& title, int lower, int upper) {
    m_titles.append(title);
    m_lower = lower;
    m_upper = upper;
    m_pos = lower;
}

void RecordingProgress::setRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_pos = lower;
    // Opens a new entry labelled with the latest message, if there is one. Later steps and
    // positions go to this last entry; those made before the first setRange() count only in the
    // totals.
    m_ranges.push_back({m_messages.isEmpty() ? QString() : m_messages.back(), lower, upper, 0, lower});
}

void RecordingProgress::setPos(int pos) {
    m_pos = pos;
    if (!m_ranges.empty()) m_ranges.back().pos = pos;
}

bool RecordingProgress::step() {
    ++m_steps;
    ++m_pos;
    if (!m_ranges.empty()) {
        ++m_ranges.back().steps;
        m_ranges.back().pos = m_pos;
    }
    // Steps are counted over the whole progress, across its ranges. With 3, the first two calls
    // return true and the third and later ones false; zero or a negative number never cancels
    // here.
    if (m_cancelAtStep > 0 && m_steps >= m_cancelAtStep)
        m_cancelled = true;
    return !m_cancelled;
}

namespace {

// Hands the job a progress whose record stays with the ScriptedUi after the job dropped it.
class ForwardingProgress : public Progress {
public:
    explicit ForwardingProgress(std::shared_ptr<RecordingProgress> target) : m_target(std::move(target)) {}
    void start(const QString& title, int lower, int upper) override { m_target->start(title, lower, upper); }
    void setRange(int lower, int upper) override { m_target->setRange(lower, upper); }
    void setPos(int pos) override { m_target->setPos(pos); }
    bool step() override { return m_target->step(); }
    void setMessage(const QString& text) override { m_target->setMessage(text); }
    bool cancelled() const override { return m_target->cancelled(); }
    void finish() override { m_target->finish(); }

private:
    std::shared_ptr<RecordingProgress> m_target;
};

} // namespace

ScriptedUi::ScriptedUi() { m_previous = setUi(this); }

ScriptedUi::~ScriptedUi() {
    // Checked while this Ui is still installed, and before the queues are destroyed.
    verify();
    setUi(m_previous);
}

ScriptedUi& ScriptedUi::expectMessage(const QString& text, int answer) {
    m_expected.push_back({text, answer, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectMessage(const QString& text, int answer, std::function<void()> meanwhile) {
    // The callback runs while the box counts as shown, before its answer is returned.
    m_expected.push_back({text, answer, std::move(meanwhile)});
    return *this;
}

ScriptedUi& ScriptedUi::allowUnexpectedMessages(bool allow) {
    m_allowUnexpected = allow;
    return *this;
}

ScriptedUi& ScriptedUi::queueOpenFileName(const QString& path) {
    m_openNames.push_back(path);
    return *this;
}

ScriptedUi& ScriptedUi::queueOpenFileNames(const QStringList& paths) {
    m_openNameLists.push_back(paths);
    return *this;
}

ScriptedUi& ScriptedUi::queueSaveFileName(const QString& path) {
    m_saveNames.push_back(path);
    return *this;
}

ScriptedUi& ScriptedUi::queueDirectory(const QString& path) {
    m_directories.push_back(path);
    return *this;
}

ScriptedUi& ScriptedUi::queueColor(ColorRef color, bool cancel) {
    m_colors.push_back({color, cancel});
    return *this;
}

ScriptedUi& ScriptedUi::cancelProgressAtStep(int n) {
    m_cancelSteps.push_back(n);
    return *this;
}

QStringList ScriptedUi::messageTexts() const {
    QStringList texts;
    for (const Message& m : m_messages)
        texts.append(m.text);
    return texts;
}

// Reports what is still queued, one failure for each message, handler, file name or folder, but a
// single one for all file lists, colours or cancels left.
void ScriptedUi::verify() {
    for (const Expected& e : m_expected)
        ADD_FAILURE() << "expected message box never shown: " << e.text.toStdString();
    for (const ModalHandler& h : m_modalHandlers)
        ADD_FAILURE() << "modal dialog handler never used: " << h.type.name();
    for (const QString& s : m_openNames)
        ADD_FAILURE() << "queued open-file answer never used: " << s.toStdString();
    if (!m_openNameLists.empty())
        ADD_FAILURE() << "queued open-files answer never used";
    for (const QString& s : m_saveNames)
        ADD_FAILURE() << "queued save-file answer never used: " << s.toStdString();
    for (const QString& s : m_directories)
        ADD_FAILURE() << "queued folder answer never used: " << s.toStdString();
    if (!m_colors.empty())
        ADD_FAILURE() << "queued colour answer never used";
    if (!m_cancelSteps.empty())
        ADD_FAILURE() << "queued progress cancel never used";
    // Emptied so that a test may call this itself without the destructor reporting the same
    // leftovers again.
    m_expected.clear();
    m_modalHandlers.clear();
    m_openNames.clear();
    m_openNameLists.clear();
    m_saveNames.clear();
    m_directories.clear();
    m_colors.clear();
    m_cancelSteps.clear();
}

int ScriptedUi::messageBox(const QString& text, const QString& caption, unsigned flags) {
    // Recorded before any check, so unexpected boxes appear in the record as well.
    m_messages.push_back({text, caption, flags});
    if (m_expected.empty()) {
        if (!m_allowUnexpected)
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return IDOK;
    }
    // Copied and taken off the queue before the callback runs, since the callback may show another
    // box, which must meet the next expectation.
    const Expected e = m_expected.front();
    m_expected.pop_front();
    // The expected text need only be a part of the shown one: "not saved" accepts "The file was
    // not saved." An empty expectation accepts any text. A mismatch fails the test but still uses
    // up the entry and gives its answer.
    if (!e.text.isEmpty() && !text.contains(e.text))
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" shown where \"" << e.text.toStdString()
                      << "\" was expected";
    if (e.meanwhile) e.meanwhile();
    return e.answer;
}

int ScriptedUi::runModal(QDialog& dialog) {
    // typeid on the reference gives the dialog's dynamic type, and the comparison is exact: a
    // handler registered for a base class is not used for a derived dialog.
    const std::type_index type(typeid(dialog));
    for (auto it = m_modalHandlers.begin(); it != m_modalHandlers.end(); ++it) {
        if (it->type == type) {
            // Moved out and erased before it is called, because the handler may open a further
            // modal dialog and change this list while it runs. Each handler serves one dialog; two
            // for the same type are used in list order.
            auto handler = std::move(it->handler);
            m_modalHandlers.erase(it);
            return handler(dialog);
        }
    }
    ADD_FAILURE() << "unexpected modal dialog: " << type.name();
    return IDCANCEL;
}

namespace {
template <typename T> T takeFront(std::deque<T>& queue, const char* what, const QString& caption) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": " << caption.toStdString();
        // An empty name or list is also what Qt's file pickers give when the person cancels, so
        // the caller takes its cancel path.
        return T();
    }
    T value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

QString ScriptedUi::openFileName(QWidget*, const QString& caption, const QString&, const QString&) {
    return takeFront(m_openNames, "open-file picker", caption);
}

QStringList ScriptedUi::openFileNames(QWidget*, const QString& caption, const QString&, const QString&) {
    return takeFront(m_openNameLists, "open-files picker", caption);
}

QString ScriptedUi::saveFileName(QWidget*, const QString& caption, const QString&, const QString&) {
    return takeFront(m_saveNames, "save-file picker", caption);
}

QString ScriptedUi::existingDirectory(QWidget*, const QString& caption, const QString&) {
    return takeFront(m_directories, "folder picker", caption);
}

bool ScriptedUi::chooseColor(QWidget*, ColorRef& color) {
    if (m_colors.empty()) {
        ADD_FAILURE() << "unexpected colour picker";
        return false;
    }
    const ColorAnswer a = m_colors.front();
    m_colors.pop_front();
    // The caller's colour stays as it was on a cancel.
    if (a.cancel)
        return false;
    color = a.color;
    return true;
}

bool ScriptedUi::openDocument(const QString& path) {
    // Nothing is opened; the path is noted and success reported.
    m_documents.append(path);
    return true;
}

bool ScriptedUi::startProgram(const QString& program, const QStringList& arguments) {
    m_programs.emplace_back(program, arguments);
    return true;
}

// Only notes the code and returns, so the statements after the call do run under test, unlike
// after a real exit.
void ScriptedUi::exitProcess(int code) { m_exitCodes.push_back(code); }

std::unique_ptr<Progress> ScriptedUi::createProgress(QWidget*) {
    // Each progress created takes one queued number, in order, and -1 means no cancel. To cancel
    // only the second progress at its third step, queue 0 and then 3.
    int cancelAt = -1;
    if (!m_cancelSteps.empty()) {
        cancelAt = m_cancelSteps.front();
        m_cancelSteps.pop_front();
    }
    auto record = std::make_shared<RecordingProgress>(cancelAt);
    // Shared with the forwarder, so the record outlives the object that the job owns and destroys.
    m_progresses.push_back(record);
    return std::make_unique<ForwardingProgress>(record);
}

} // namespace support
