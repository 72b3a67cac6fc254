// CzelmorView: first update, ribbon elements, reset and clear screen, reload, paint and shortcuts.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/zelmorApp.h"
#include "mapview/AppSpsConnections.h"
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayedObjects.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

using mapview::MapPoint;
using mapview::MapRect;
using mapview::MapTransform;
using mapview::ViewState;

namespace {

// Items of the "Add objects into frame" box.
const char* const kFrameComboItems[] = {"Draw objects", "2D CDP lines", "3D poligons", "Wells",
                                        "VSP",          "Upholes",      "Permits"};

// The Ctrl shortcuts: key, and the command it runs (0: the view acts itself).
struct Shortcut {
    // Compared with the key code of the event, which is the same for a letter with or without
    // Shift, so Ctrl+Shift+G also finds the entry for G.
    int key;
    // An entry with 0 needs its own case in the switch of PreTranslateMessage; without one the
    // default case would try to execute command 0.
    int command;
};
constexpr Shortcut kShortcuts[] = {
    {Qt::Key_2, CzelmorView::ID_SPS2D},
    {Qt::Key_3, CzelmorView::ID_SPS3D},
    {Qt::Key_B, CzelmorView::ID_BORDER},
    {Qt::Key_C, 0},
    {Qt::Key_D, 0},
    {Qt::Key_G, CzelmorView::ID_GRIDS},
    {Qt::Key_L, CzelmorView::ID_LINES},
    {Qt::Key_M, CzelmorView::ID_PERMITS},
    {Qt::Key_P, CzelmorView::ID_PROJECTS},
    {Qt::Key_R, CzelmorView::ID_RIVERS},
    {Qt::Key_S, CzelmorView::ID_SWATHES},
    {Qt::Key_U, CzelmorView::ID_UPHOLES},
    {Qt::Key_V, CzelmorView::ID_VSP},
    {Qt::Key_W, CzelmorView::ID_WELLS},
};

} // namespace

// The ribbon, command table and main frame pointers stay null until OnInitialUpdate, so methods
// that can run earlier test them before use.
CzelmorView::CzelmorView(CzelmorApp& app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(QStringLiteral("view"));
    // The paint covers every pixel from the back buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_state.m_viewMode = mapview::VIEW_MODE_NONE;
    m_state.m_ctrlPressed = 0;
    m_app.m_regionalProject.clear();
    m_state.m_regionalProjectId.clear();
    // One object serves every reload; ReloadDisplayedObjects only lends it to its short-lived
    // loader, and the view keeps ownership.
    m_spsConnections = std::make_unique<mapview::AppSpsConnections>(m_app);
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
CzelmorView::~CzelmorView() = default;

// One id can stand for several widgets, and the edit may be such a widget itself or sit inside
// one. Each widget is tested first, then its children, and the first edit found wins; null when
// there is none.
QLineEdit* CzelmorView::RibbonEdit(int id) const {
    if (!m_ribbon) return nullptr;
    for (QWidget* element : m_ribbon->elements(id)) {
        if (auto* edit = qobject_cast<QLineEdit*>(element)) return edit;
        if (auto* edit = element->findChild<QLineEdit*>()) return edit;
    }
    return nullptr;
}

// The order matters: the ribbon pointers are bound first, because the reset writes through them.
// With a null frame every element lookup gives null, and the steps that use the elements are
// skipped.
void CzelmorView::OnInitialUpdate(CMainFrame* frame) {
    m_mainFrame = frame;
    m_ribbon = frame ? &frame->ribbon() : nullptr;
    m_commands = frame ? &frame->commands() : nullptr;
    m_state.m_coordinateFactor = m_app.m_coordinateFactor;
    m_state.m_elevationFactor = m_app.m_viewParam10;
    setCursor(Qt::ArrowCursor);
    BindRibbonElements();
    ResetDisplayLists();
    LoadColors();
    m_state.m_displayedObjectsClosed = 1;
    if (m_frameCombo) {
        m_frameCombo->clear();
        // The positions must agree with FrameItem: index 0 is "Draw objects", index 1 is
        // FRAME_ITEM_LINES, and so on up to index 6, FRAME_ITEM_PERMITS.
        for (const char* item : kFrameComboItems)
            m_frameCombo->addItem(QString::fromLatin1(item));
        m_frameCombo->setCurrentIndex(0);
    }
    RegisterCommands();
    RegisterObjectsCommands();
    RegisterOutputCommands();
    RegisterProfileCommands();
    RegisterFrameCommands();
    RegisterOutlineCommands();
    RegisterCloudCommands();
    RegisterFromFileCommands();
    RegisterRegionalCommands();
    // The shortcuts work from the start, as in the view of any document window.
    setFocus();
    InvalidateMap();
}

void CzelmorView::BindRibbonElements() {
    // Slot i holds the combo of id i, so the two arrays stay parallel; a combo the ribbon lacks
    // leaves null in its slot rather than shifting the others.
    for (std::size_t i = 0; i < ViewState::kDisplayedObjectsComboIds.size(); ++i)
        m_displayedCombos[i] = RibbonElement<QComboBox>(ViewState::kDisplayedObjectsComboIds[i]);
    m_frameCombo = RibbonElement<QComboBox>(ID_COMBO_FRAME);
    m_orientationButton = RibbonElement<QToolButton>(ID_ORIENTATION);
    BindFrequencyButtons();
    m_fontSlider = RibbonElement<QSlider>(ID_SLIDER_FONTSIZE);
    m_tickSlider = RibbonElement<QSlider>(ID_SLIDER_TICKSIZE);
    m_pointSlider = RibbonElement<QSlider>(ID_SLIDER_POINTSIZE);
    m_fontEdit = RibbonEdit(ID_EDIT_FONTSIZE);
    m_tickEdit = RibbonEdit(ID_EDIT_TICKSIZE);
    m_pointEdit = RibbonEdit(ID_EDIT_POINTSIZE);
    m_spreadLineName = RibbonElement<QToolButton>(ID_SPREAD_LINENAME);
    m_spreadSlider = RibbonElement<QSlider>(ID_SLIDER_FFID);
    m_recordEdit = RibbonEdit(ID_EDIT_RECORD);
    m_sourcePointEdit = RibbonEdit(ID_EDIT_SOURCEPOINT);
    m_toggleButton = RibbonElement<QToolButton>(ID_SPREAD_TOGGLE);
    m_bothOneButton = RibbonElement<QToolButton>(ID_SPREAD_BOTHONE);
}

// The state goes first, since the ribbon half copies the annotation sizes out of it.
void CzelmorView::ResetDisplayLists() {
    m_state.ResetDisplayLists();
    ResetRibbonSide();
}

// Expects m_state to be reset already, by ResetDisplayLists or ClearScreen: the sliders and edits
// take whatever sizes it holds at this moment.
void CzelmorView::ResetRibbonSide() {
    for (QComboBox* combo : m_displayedCombos)
        if (combo) combo->clear();

    // The sliders would run their commands on every programmatic change.
    struct Size {
        QSlider* slider;
        QLineEdit* edit;
        int maximum;
        int value;
    };
    const Size sizes[] = {
        {m_fontSlider, m_fontEdit, ViewState::kFontSizeMax, m_state.m_fontSize},
        {m_tickSlider, m_tickEdit, ViewState::kTickSizeMax, m_state.m_tickSize},
        {m_pointSlider, m_pointEdit, ViewState::kPointSizeMax, m_state.m_pointSize},
    };
    for (const Size& size : sizes) {
        if (size.slider) {
            const QSignalBlocker block(size.slider);
            // The range has to be set before the value, because a slider clamps its value to the
            // current range. Under Qt's initial range of 0 to 99, a tick size of 100 would be cut
            // to 99.
            size.slider->setRange(0, size.maximum);
            size.slider->setPageStep(ViewState::kSliderIncrement);
            size.slider->setValue(size.value);
        }
        if (size.edit) size.edit->setText(QString::number(size.value));
    }

    m_app.m_regionalProject.clear();
    m_app.UpdateTitle();
    m_state.m_regionalProjectId.clear();
    SetStatusText(QString());

    if (m_bothOneButton) m_bothOneButton->setText(QStringLiteral("all/receiver"));
    if (m_toggleButton) m_toggleButton->setText(QStringLiteral("receiver/source"));
    if (m_recordEdit) m_recordEdit->clear();
    if (m_sourcePointEdit) m_sourcePointEdit->clear();

    OnAnnotateDefaults();
}

// The dialog goes before the lists are emptied, so it is never left open over records that are
// gone. ViewState::ClearScreen leaves two application fields to its caller: ResetRibbonSide
// empties the regional project name, and the projection id is emptied here.
void CzelmorView::OnClearScreen() {
    DestroyDisplayedObjects();
    m_state.ClearScreen();
    ResetRibbonSide();
    m_app.m_currentProjectionId.clear();
    m_rubberShown = m_measureShown = false;
    // An index into vL, which has just been emptied, so the old value would no longer name a line.
    m_clickedLine = -1;
    SyncShowChecks();
    InvalidateMap();
    UpdateCommandStates();
}

// Runs the loader over the requests in m_state, then brings the counts, lists and dialogs up to
// date with what it loaded. A result of 0 means failure and gives false; the notices are shown in
// both cases, the loader's message only after a failure.
bool CzelmorView::ReloadDisplayedObjects() {
    std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(this);
    mapview::DisplayLoader loader(m_state, *m_app.m_mainDb, *progress);
    if (m_spsConnections) m_spsConnections->newLoad();
    loader.setSpsConnections(m_spsConnections.get());
    // Answered with OK or Cancel; loading goes on either way.
    loader.setWarningSink(
        [](const QString& text) { platform::ui().messageBox(text, QString(), platform::MB_OKCANCEL); });
    const mapview::ReloadResult r = loader.ReloadDisplayedObjects();
    // Ends the progress display before the refills and the message boxes below.
    progress.reset();
    // Also after a failure: what the loaders appended before it stays on the map.
    ObjectsChanged(r.changedLists);
    for (const QString& notice : r.notices)
        platform::ui().messageBox(notice);
    if (r.result == 0) {
        if (r.clearCurrentProjection) m_app.m_currentProjectionId.clear();
        // A failed display leaves no requests behind for the next window's display to load.
        m_state.ClearRequests();
        if (!r.message.isEmpty()) platform::ui().messageBox(r.message);
        return false;
    }
    // Needs the freshly loaded lines, so it comes after the load and is skipped when the load
    // failed.
    MarkAssignedLines();
    InvalidateMap();
    UpdateCommandStates();
    return true;
}

bool CzelmorView::canLoad(app::ObjectKind) const {
    // Every kind has its loader.
    return true;
}

// update() alone would only copy the old image again; the cleared flag makes the next paint draw
// the map anew. Since update() just queues a paint, several calls in a row normally end in a
// single redraw.
void CzelmorView::InvalidateMap() {
    m_backBufferValid = false;
    update();
}

// Can change the state: an empty zoom window is fitted to the extent on the way. When this happens
// inside a paint, that paint redraws the buffer and marks it valid, so the extra paint queued here
// finds the same mapping and only copies it.
MapTransform CzelmorView::PrepareTransform() {
    bool derived = false;
    const MapTransform t = m_state.PrepareTransform(MapRect{0, 0, width(), height()}, &derived);
    // A window fitted here changes what the buffer shows.
    if (derived) InvalidateMap();
    return t;
}

// Not const, because a mere mouse position can be the first to fit an empty zoom window and so
// cause a redraw.
MapPoint CzelmorView::ToWorld(const QPoint& device) {
    return PrepareTransform().toWorld(MapPoint{device.x(), device.y()});
}

// Draws with m_transform, which paintEvent must set beforehand.
void CzelmorView::RenderBackBuffer() {
    if (m_backBuffer.size() != size()) m_backBuffer = QImage(size(), QImage::Format_RGB32);
    // A view without width or height gives a null image. The valid flag stays false, so a later
    // paint tries again.
    if (m_backBuffer.isNull()) return;
    {
        // The enclosing block ends this painter before the image is used for anything else.
        QPainter painter(&m_backBuffer);
        m_painter.draw(painter, m_transform, m_state);
    }
    m_backBufferValid = true;
    // The paint derived the point size and set the drawn flags that some commands look at.
    UpdateCommandStates();
}

// The map is drawn again only when the buffer is invalid or the mode, client area or zoom window
// differs from the last drawing. Uncovering the window or moving the rubber band therefore costs
// one image copy, while widening the view from 800 to 900 pixels redraws.
void CzelmorView::paintEvent(QPaintEvent*) {
    const MapTransform t = PrepareTransform();
    const bool sameMapping = t.viewMode() == m_transform.viewMode() &&
                             t.clientRect() == m_transform.clientRect() &&
                             t.zoomWindow() == m_transform.zoomWindow();
    if (!m_backBufferValid || !sameMapping || m_backBuffer.size() != size()) {
        m_transform = t;
        RenderBackBuffer();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_backBuffer);

    if (!m_rubberShown && !m_measureShown) return;
    // The rubber band and the measuring line lie over the map in the inverse of its background.
    const QColor background = platform::toQColor(m_colors.color(mapview::MapColor::Background));
    // Each channel is subtracted from 255: a background of (255, 255, 200) gives a pen of (0, 0,
    // 55).
    QPen pen(QColor(255 - background.red(), 255 - background.green(), 255 - background.blue()));
    // Width 0 is a cosmetic pen in Qt, one pixel wide under any painter scaling.
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (m_rubberShown) {
        // Both overlays are kept in stored units and mapped with the transform the buffer was
        // drawn with, so they stay in place over the map when it is zoomed.
        const QPointF a = m_transform.toDevice(m_rubberBand.left, m_rubberBand.top);
        const QPointF b = m_transform.toDevice(m_rubberBand.right, m_rubberBand.bottom);
        // The two corners can come out in either order on the device; normalized() keeps width and
        // height from being negative.
        painter.drawRect(QRectF(a, b).normalized());
    }
    if (m_measureShown) {
        painter.drawLine(m_transform.toDevice(m_dragStart.x, m_dragStart.y),
                         m_transform.toDevice(m_dragLast.x, m_dragLast.y));
    }
}

void CzelmorView::resizeEvent(QResizeEvent* event) {
    // No update() is needed, since Qt follows a resize of a visible widget with a paint event.
    m_backBufferValid = false;
    QWidget::resizeEvent(event);
}

void CzelmorView::SetStatusText(const QString& text) {
    // Kept even without a main frame, so viewText() answers in a view that has no status bar.
    m_viewText = text;
    if (m_mainFrame) m_mainFrame->statusBar()->showMessage(text);
}

void CzelmorView::UpdateCommandStates() {
    if (m_commands) m_commands->updateEnabled();
}

// Gets presses and releases alike. True comes only from the press of a table key other than C: a
// plain G is consumed without effect, Ctrl+G is consumed and runs its command, and Ctrl+C clears
// the screen yet returns false, so the base class still sees it.
bool CzelmorView::PreTranslateMessage(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        // Recorded for other users of the state; the shortcuts below read the event's modifiers
        // instead.
        m_state.m_ctrlPressed = event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
    // Releases stop here, otherwise each shortcut would run a second time when its key comes up.
    if (event->type() != QEvent::KeyPress) return false;
    const Shortcut* shortcut = nullptr;
    // The loop does not stop at a match, so with a key listed twice the later entry would win.
    for (const Shortcut& s : kShortcuts)
        if (s.key == event->key()) shortcut = &s;
    if (!shortcut) return false;

    // The Ctrl state travels with the key itself, so a Ctrl released in another window cannot leave
    // the shortcuts acting on plain letters.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (shortcut->key) {
        case Qt::Key_C:
            OnClearScreen();
            break;
        case Qt::Key_D:
            m_state.m_showGrid = m_state.m_showGrid ? 0 : 1;
            InvalidateMap();
            break;
        default:
            // A command whose window is not there yet is disabled and does nothing.
            if (m_commands) m_commands->execute(shortcut->command);
            break;
        }
    }
    // The letters of the table are swallowed with or without Ctrl; C goes on.
    return shortcut->key != Qt::Key_C;
}

void CzelmorView::keyPressEvent(QKeyEvent* event) {
    if (PreTranslateMessage(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The call is made only to record a released Ctrl; its result is false for every release, so the
// event always goes on to the base class.
void CzelmorView::keyReleaseEvent(QKeyEvent* event) {
    PreTranslateMessage(event);
    QWidget::keyReleaseEvent(event);
}

namespace {

// The one mapping from switch to field, shared by SetSwitch and Switch so that they cannot
// disagree. A new enumerator needs a case here; until then it gives null, which is ignored on
// writing and read as 0.
int* viewSwitch(mapview::ViewState& state, app::ViewSwitch which) {
    switch (which) {
    case app::ViewSwitch::Inlines:
        return &state.m_showInlines;
    case app::ViewSwitch::Xlines:
        return &state.m_showXlines;
    case app::ViewSwitch::InlineEnds:
        return &state.m_annInlineEnds;
    case app::ViewSwitch::XlineEnds:
        return &state.m_annXlineEnds;
    case app::ViewSwitch::WellNames:
        return &state.m_annWellNames;
    }
    return nullptr;
}

} // namespace

void CzelmorView::SetSwitch(app::ViewSwitch which, int value) {
    if (int* member = viewSwitch(m_state, which)) *member = value;
    SyncShowChecks();
    InvalidateMap();
}

int CzelmorView::Switch(app::ViewSwitch which) const {
    // The cast only lets the shared lookup be reused; the field is read through a const pointer
    // and not changed.
    const int* member = viewSwitch(const_cast<mapview::ViewState&>(m_state), which);
    return member ? *member : 0;
}

#include "moc_zelmorView.cpp"
