/*
 * Shows a job's progress in a small modal window with a message, a bar and a Cancel button, while
 * the job itself runs on the GUI thread. The job calls start and then step or setPos; these update
 * the position and the title, and PumpMessages paints the bar and handles waiting events at
 * limited intervals. Cancel only sets m_cancelled and hides the window, so the job must look at
 * the result of step and stop by itself. m_exists tells whether the window is in use; the widget
 * and its controls outlive DestroyWindow and can be shown again.
 */
#include "controls/ProgressWnd.h"

#include "platform/Profile.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The system's edge sizes, which pad the Cancel button around its text.
constexpr int kEdgeX = 2;
constexpr int kEdgeY = 2;
constexpr int kMargin = 10;

} // namespace

CProgressWnd::CProgressWnd(const QString& title, QWidget* parent)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_parent(parent) {
    CreateProgressWindow(parent, title);
}

// Shows nothing yet: the window is created by start or StartModal, with the parent kept here.
CProgressWnd::CProgressWnd(DeferredTag, QWidget* parent)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_parent(parent) {}

CProgressWnd::~CProgressWnd() {
    DestroyWindow();
    if (m_filtering) qApp->removeEventFilter(this);
}

void CProgressWnd::buildControls() {
    // The controls are built once; a window created again after DestroyWindow reuses them.
    if (m_messageLine) return;
    // The busy arrow over the window, the button-face colour behind the controls.
    setCursor(Qt::BusyCursor);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    m_font = QApplication::font("QMessageBox");

    m_messageLine = new QLabel(this);
    m_messageLine->setObjectName(QString::number(IDC_TEXT));
    m_messageLine->setTextFormat(Qt::PlainText);
    m_messageLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageLine->setWordWrap(false);
    m_messageLine->setFont(m_font);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QString::number(IDC_PROGRESS));
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    m_cancelButton = new QPushButton(m_cancelText, this);
    m_cancelButton->setObjectName(QString::number(IDC_CANCEL));
    m_cancelButton->setFocusPolicy(Qt::StrongFocus);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setFont(m_font);
    // Without its own cursor the button would inherit the busy one from the window.
    m_cancelButton->setCursor(Qt::ArrowCursor);
    connect(m_cancelButton, &QPushButton::clicked, this, &CProgressWnd::Cancel);
}

// Returns false and changes nothing while the window exists. A null parent keeps the one given
// earlier.
bool CProgressWnd::CreateProgressWindow(QWidget* parent, const QString& title) {
    if (m_exists) return false;
    if (parent) m_parent = parent;
    buildControls();
    m_title = title;
    setWindowTitle(title);
    m_lastPercent = 0;
    resize(kInitialWidth, kInitialHeight);
    // The layout fixes the final size, which centring needs, so it goes first.
    arrangeControls();
    centreOverParent();
    // Stays above the window it reports on.
    if (QWidget* owner = mainWindow()) {
        // The widget has no Qt parent, so its owner is set on the native window; create makes that
        // handle before the first show.
        create();
        if (owner->windowHandle() && windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    m_exists = true;
    // No percentage equals -1, so the first PumpMessages is not held back by its interval.
    m_pumpedPercent = -1;
    m_sincePaint.invalidate();
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    show();
    return true;
}

// Lays everything out from the font height. With a height of 16 and a caption 50 wide, blanks
// included, the button is 58 by 22 and starts at y = 36; the window is 16 + 22 + 30 = 68 high,
// which leaves the margin of 10 below the button. The bar fills the space to the left of the
// button, 18 high.
void CProgressWnd::arrangeControls() {
    const QFontMetrics fm(m_font);
    const int messageHeight = fm.height();
    const QRect message(kMargin, kMargin, kMessageWidth, messageHeight);

    const int buttonWidth = fm.horizontalAdvance(m_cancelText + QStringLiteral("  ")) + 4 * kEdgeX;
    const int buttonHeight = fm.height() + 3 * kEdgeY;
    const int buttonTop = message.y() + message.height() + kMargin;
    const int buttonLeft = message.x() + message.width() - buttonWidth;
    const QRect button(buttonLeft, buttonTop, buttonWidth, buttonHeight);

    const QRect bar(message.x(), buttonTop + kEdgeY, buttonLeft - kMargin - message.x(),
                    buttonHeight - 2 * kEdgeY);

    setFixedSize(kMessageWidth + 2 * kMargin, messageHeight + buttonHeight + 3 * kMargin);
    m_messageLine->setGeometry(message);
    m_cancelButton->setGeometry(button);
    m_progressBar->setGeometry(bar);
}

// Without a parent the first visible main window found serves as owner; null when there is none.
QWidget* CProgressWnd::mainWindow() const {
    if (m_parent) return m_parent->window();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    }
    return nullptr;
}

void CProgressWnd::centreOverParent() {
    QRect area;
    QWidget* owner = mainWindow();
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither an owner nor a screen the area stays invalid and the window is not moved.
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

bool CProgressWnd::StartModal() {
    if (!m_exists && !CreateProgressWindow(mainWindow(), QStringLiteral("Progress"))) return false;
    if (windowModality() != Qt::ApplicationModal) {
        // Qt takes a new modality only when the window is shown again.
        const bool wasVisible = isVisible();
        if (wasVisible) hide();
        setWindowModality(Qt::ApplicationModal);
        if (wasVisible) show();
    }
    setEnabled(true);
    // From here on Cancel also queues DestroyWindow, and PumpMessages brings the window back to
    // the front.
    m_modal = 1;
    return true;
}

// Leaves m_pos alone, so callers follow it with SetProgressPos(lower). Without a window only the
// step is reset.
void CProgressWnd::SetProgressRange(int lower, int upper) {
    if (m_exists) {
        // An empty range shows an empty bar (Qt would animate a busy bar for 0..0).
        if (upper > lower)
            m_progressBar->setRange(lower, upper);
        else
            m_progressBar->setRange(lower, lower + 1);
        // The bar is pulled into the new range: at 80, a change to 0..50 puts it at 50.
        m_barPos = std::clamp(m_barPos, lower, std::max(lower, upper));
        m_progressBar->setValue(m_barPos);
        m_upper = upper;
        m_lower = lower;
    }
    m_step = 1;
}

// Takes no size: it resets the step to 1 and returns the one before.
int CProgressWnd::SetStepSize() {
    const int previous = m_step;
    m_step = 1;
    return previous;
}

void CProgressWnd::showHiddenWindow() {
    // A cancelled window stays hidden until its close arrives.
    if (!isVisible() && !m_cancelled) {
        // Coming back must not take the keyboard from the window in use. The attribute is cleared
        // again so that it does not affect later shows.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        // Painted at once, since the job may not handle events for a while.
        repaint();
    }
}

// Records the position and updates the title; the bar itself moves in PumpMessages. Normally
// returns the bar's previous position, but a pos above the range is ignored and handed back.
int CProgressWnd::SetProgressPos(int pos) {
    if (!m_exists) return m_pos;
    showHiddenWindow();
    if (pos > m_upper) return pos;
    m_pos = pos;
    int percent = 0;
    // Rounded to the nearest percent: 50 in 0..300 is 16.67 and gives 17. An empty range stays at
    // 0.
    if (m_upper > m_lower) percent = int((pos - m_lower) * 100.0 / (m_upper - m_lower) + 0.5);
    const int previous = m_barPos;
    m_barPos = std::clamp(pos, m_lower, std::max(m_lower, m_upper));
    // The title is rewritten only when the whole percent changes, which spares a long job many
    // window updates.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(percent));
    }
    return previous;
}

int CProgressWnd::StepProgress() {
    if (!m_exists) return m_pos;
    showHiddenWindow();
    // Widened to 64 bits so that the sum cannot overflow near the largest int. A step past the
    // upper end is dropped and the position stays.
    if (qint64(m_pos) + m_step > m_upper) return m_pos;
    return SetProgressPos(m_pos + m_step);
}

int CProgressWnd::SetMessageText(const QString& text) {
    if (!m_exists) return 0;
    m_messageLine->setText(text.left(kMessageBufferSize - 1));
    return 1;
}

void CProgressWnd::PumpMessages() {
    if (!m_exists) return;
    // A job steps up to a million times: events are handled only when there is something new to show
    // or the last round is long enough ago for the window to stay responsive.
    if (m_pumpedPercent == m_lastPercent && m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    m_pumpedPercent = m_lastPercent;
    m_sincePump.start();
    // The bar paints itself at once when it moves: it moves at most every kPaintIntervalMs, and at the end.
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= kPaintIntervalMs || m_barPos == m_upper) {
        m_progressBar->setValue(m_barPos);
        m_sincePaint.start();
    }
    if (m_modal && isVisible() && !isActiveWindow()) activateWindow();
    // After a cancel no more events are handled here. Cancel can run inside processEvents, so
    // m_cancelled may have changed by the time this returns.
    if (!m_cancelled) {
        // The flag lets eventFilter tell these events from those of other loops.
        m_pumping = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_pumping = false;
    }
}

void CProgressWnd::savePosition() {
    if (!m_exists) return;
    const QPoint topLeft = frameGeometry().topLeft();
    platform::Profile::writeSettingInt(QStringLiteral("X"), topLeft.x());
    platform::Profile::writeSettingInt(QStringLiteral("Y"), topLeft.y());
}

// The first call does the work; later ones return at once, so a click and an Escape together count
// as one.
void CProgressWnd::Cancel() {
    if (m_cancelled) return;
    // Saved before hiding, while the window still has its place on screen.
    if (m_savePosition) savePosition();
    m_cancelled = 1;
    if (isVisible()) hide();
    // Queued, so the window is not taken down inside the click or key event that led here. Qt
    // drops the call if the object is deleted first.
    if (m_modal)
        QMetaObject::invokeMethod(
            this, [this] { DestroyWindow(); }, Qt::QueuedConnection);
    if (QWidget* owner = mainWindow()) {
        owner->raise();
        owner->activateWindow();
    }
}

// Ends the use of the window but deletes nothing. m_cancelled is kept, so step still returns false
// to a job that was cancelled.
bool CProgressWnd::DestroyWindow() {
    // Must precede clearing m_exists, without which savePosition does nothing.
    if (m_savePosition) savePosition();
    if (!m_exists) return false;
    if (m_modal) m_modal = 0;
    hide();
    setWindowModality(Qt::NonModal);
    m_exists = false;
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    return true;
}

bool CProgressWnd::eventFilter(QObject* watched, QEvent* event) {
    // While the job hands out events, Escape cancels it whichever window it was meant for. A message
    // box the job shows meanwhile runs its own loop and keeps its Escape.
    if (m_pumping && m_exists && !m_cancelled && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CProgressWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CProgressWnd::closeEvent(QCloseEvent* event) {
    // The window's close box, where the window manager offers one, is a Cancel: the job learns of it.
    event->ignore();
    // With the event ignored Qt does not close the window itself; Cancel hides it.
    Cancel();
}

void CProgressWnd::start(const QString& title, int lower, int upper) {
    if (!m_exists) {
        CreateProgressWindow(m_parent, title);
    } else {
        m_title = title;
        // Matches the bare title set next: SetProgressPos(lower) yields 0 percent and so leaves
        // that title as it is.
        m_lastPercent = 0;
        setWindowTitle(title);
    }
    if (!m_modal) StartModal();
    // The range goes first, because SetProgressPos ignores a position above the current upper end:
    // after a job of 0..10, a start at 20 would be lost.
    SetProgressRange(lower, upper);
    SetProgressPos(lower);
    // Both resets make the next PumpMessages run and paint, however recent the last round was.
    m_pumpedPercent = -1;
    m_sincePaint.invalidate();
    PumpMessages();
}

void CProgressWnd::setRange(int lower, int upper) {
    SetProgressRange(lower, upper);
    SetProgressPos(lower);
    // The bar shows its new start at once rather than the end of the part before.
    m_sincePaint.invalidate();
    PumpMessages();
}

void CProgressWnd::setPos(int pos) {
    SetProgressPos(pos);
    PumpMessages();
}

// Advances by one step and returns false once the job was cancelled, even after the window is
// gone.
bool CProgressWnd::step() {
    StepProgress();
    PumpMessages();
    return m_cancelled == 0;
}

// The text may wait for a later round when the percentage is unchanged and the last round was less
// than kPumpIntervalMs ago.
void CProgressWnd::setMessage(const QString& text) {
    SetMessageText(text);
    PumpMessages();
}

namespace controls {

// Must run before a job asks the platform layer for its progress. The Deferred tag keeps the
// window off the screen until the job calls start; the caller owns the object.
void installProgressWindow() {
    platform::setProgressFactory([](QWidget* parent) -> std::unique_ptr<platform::Progress> {
        return std::make_unique<CProgressWnd>(CProgressWnd::Deferred, parent);
    });
}

} // namespace controls

#include "moc_ProgressWnd.cpp"
