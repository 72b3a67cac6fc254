#pragma once

#include "platform/Progress.h"

#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window every long job shows: its title with the percentage done, one message line, a bar
// and Cancel. While a job runs it is application-modal, so nothing else can be started meanwhile.
class CProgressWnd : public QWidget, public platform::Progress {
    Q_OBJECT
public:
    // Control ids (the children's objectName).
    enum : int { IDC_CANCEL = 10, IDC_TEXT = 11, IDC_PROGRESS = 12 };
    // Outer size of the window before its controls are arranged, and the width of the message line.
    static constexpr int kInitialWidth = 390;
    static constexpr int kInitialHeight = 130;
    static constexpr int kMessageWidth = 390;
    // Events are handled at least this often while a job steps within one percentage.
    static constexpr int kPumpIntervalMs = 50;
    // A bar that repaints for every percent costs a short job more than the job itself.
    static constexpr int kPaintIntervalMs = 40;
    // Message texts are cut to fit a buffer of this many characters, terminator included.
    static constexpr int kMessageBufferSize = 1024;

    // Creates the window with this caption and shows it at once, centred over parent (or the main window).
    explicit CProgressWnd(const QString& title, QWidget* parent = nullptr);
    // Creates nothing yet: the window appears when a job calls start() (the progress factory uses this).
    struct DeferredTag {};
    static constexpr DeferredTag Deferred{};
    CProgressWnd(DeferredTag, QWidget* parent = nullptr);
    ~CProgressWnd() override;
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    // Creates the window (once destroyed, again); false when it exists already.
    bool CreateProgressWindow(QWidget* parent, const QString& title);
    // Makes the window application-modal; creates it with the caption "Progress" when it does not exist.
    bool StartModal();
    void SetProgressRange(int lower, int upper);
    // Sets the step to 1 and returns the previous one.
    int SetStepSize();
    // Moves the bar; positions above the upper end are ignored (and returned). Returns the previous position.
    int SetProgressPos(int pos);
    // Advances by the step unless that would pass the upper end.
    int StepProgress();
    // Shows text on the message line; 0 when the window does not exist.
    int SetMessageText(const QString& text);
    // Handles waiting events when the percentage changed or the last round is kPumpIntervalMs old;
    // Escape for any window cancels the job.
    void PumpMessages();
    // Hides the window, ends its modal state and saves its position; later calls change nothing.
    bool DestroyWindow();
    // Cancel, Escape or the window's close box.
    void Cancel();

    bool windowExists() const { return m_exists; }
    QLabel* messageLine() const { return m_messageLine; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // platform::Progress: start() creates and shows the window modally; step() and setPos() return at
    // once unless events are due.
    void start(const QString& title, int lower, int upper) override;
    void setRange(int lower, int upper) override;
    void setPos(int pos) override;
    bool step() override;
    void setMessage(const QString& text) override;
    bool cancelled() const override { return m_cancelled != 0; }
    void finish() override { DestroyWindow(); }

    QString m_title = QStringLiteral("Progress");
    int m_cancelled = 0;
    int m_modal = 0;
    int m_savePosition = 1;
    int m_pos = 0;
    int m_lastPercent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QString m_cancelText = QStringLiteral(" Cancel ");
    QFont m_font;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void arrangeControls();
    void centreOverParent();
    void savePosition();
    void showHiddenWindow();
    QWidget* mainWindow() const;

    QPointer<QWidget> m_parent;
    QLabel* m_messageLine = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_exists = false;
    bool m_filtering = false;
    bool m_pumping = false;
    // The position the bar shows (kept in its range); handed to the bar on a new percentage or a pump.
    int m_barPos = 0;
    // The percentage at the last round of events, and when it was.
    int m_pumpedPercent = -1;
    QElapsedTimer m_sincePump;
    QElapsedTimer m_sincePaint;
};

namespace controls {

// Makes platform::ui().createProgress() hand out CProgressWnd windows; the program calls it at start-up.
void installProgressWindow();

} // namespace controls
