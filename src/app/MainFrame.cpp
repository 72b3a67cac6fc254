/*
 * Builds the main window around one command table and keeps it in step with the application.
 * OnCreate hands the table to the ribbon, then to whatever binds handlers to it, and only then
 * asks for the map view. After that the table is evaluated again when the ribbon changes category
 * and when the window is activated, each time with rights read at that moment. The window's
 * rectangle and maximised flag go to the profile on closing and come back at the end of the
 * constructor.
 */
#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/EmptyView.h"
#include "app/ExitKeyFilter.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"
#include "app/Title.h"
#include "app/Windows.h"
#include "app/WindowPlacement.h"
#include "app/zelmorApp.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_commands(new app::CommandTable(this)) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(platform::applicationCaption());
    OnCreate();
    m_document.OnNewDocument();
    // This size stands when no placement was kept. It has to come before RestorePlacement, or it
    // would overwrite the restored rectangle.
    resize(1280, 800);
    RestorePlacement();
}

// The registry is cleared only while it still names the view made here, so a view registered by
// others in the meantime stays.
CMainFrame::~CMainFrame() {
    // The registry must not keep pointing at a view that goes with this window.
    if (m_ownView && app::Windows::view() == m_ownView) app::Windows::setView(nullptr);
}

void CMainFrame::OnCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_appLook = kApplicationLook;
    // Written at every start and never read back.
    platform::Profile::writeInt(QString::fromLatin1(platform::Profile::kWorkspace),
                                QStringLiteral("ApplicationLook"), m_appLook);
    QApplication::restoreOverrideCursor();

    // The table gets a function and not a finished Rights value, so a call sees the application's
    // fields as they are then. Without an application the default Rights are returned.
    m_commands->setRightsSource([] {
        app::Rights rights;
        if (hasTheApp()) {
            const CzelmorApp& a = theApp();
            rights.mayEdit = a.m_mayEdit;
            rights.isRoot = a.m_isRoot;
            rights.userName = a.m_userName;
            rights.networkMode = a.m_networkMode;
        }
        return rights;
    });

    m_ribbon = new app::RibbonBar(*m_commands, app::ribbonLayout(), this);
    setMenuWidget(m_ribbon);

    m_appCommands = std::make_unique<app::AppCommands>(this);
    m_appCommands->registerIn(*m_commands);
    app::Windows::bindCommands(*m_commands, this);
    m_commands->setHandler(ID_LINK_SITE, [this] { OnLinkHomePage(); });
    m_commands->setHandler(ID_LINK_EMAIL, [this] { OnLinkEmail(); });
    // Exit goes through close(), so it passes closeEvent and the placement is saved as with any
    // other close.
    m_commands->setHandler(ID_APP_EXIT, [this] { close(); });

    // The map area: the registered view, else one from the registered factory (it binds the ribbon
    // and the commands built above), else an empty one that loads nothing.
    app::View* view = app::Windows::view();
    if (!view) {
        view = app::Windows::createView(*this);
        // The fallback guarantees a view from here on, which setCentralWidget below relies on when
        // it calls widget().
        if (!view) view = new app::EmptyView(this);
        m_ownView = view;
        app::Windows::setView(view);
    }
    setCentralWidget(view->widget());

    // The panes stay empty until something writes there.
    m_pane1 = new QLabel(this);
    m_pane1->setObjectName(QString::number(ID_STATUS_PANE1));
    // The stretch of 1 gives this pane the spare width. The permanent widgets that follow stay at
    // the right and are not covered by temporary messages.
    statusBar()->addWidget(m_pane1, 1);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(separator);
    m_pane2 = new QLabel(this);
    m_pane2->setObjectName(QString::number(ID_STATUS_PANE2));
    statusBar()->addPermanentWidget(m_pane2);
    m_pane3 = new QLabel(this);
    m_pane3->setObjectName(QString::number(ID_STATUS_PANE2));
    statusBar()->addPermanentWidget(m_pane3);

    // The frame's own toolbar exists but is never shown.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QString::number(IDR_MAINFRAME));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_toolBar->hide();

    // Ctrl+E must work in every window of the program, modal dialogs included.
    QApplication::instance()->installEventFilter(new app::ExitKeyFilter(this));

    connect(m_ribbon, &app::RibbonBar::currentCategoryChanged, this, [this] { UpdateCommandStates(); });
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    m_commands->updateEnabled();
}

void CMainFrame::UpdateTitle() {
    if (hasTheApp()) app::UpdateTitle(theApp(), this);
}

bool CMainFrame::event(QEvent* event) {
    // Rights can change while other windows are active; look again whenever the frame comes back.
    if (event->type() == QEvent::WindowActivate) UpdateCommandStates();
    return QMainWindow::event(event);
}

namespace {

const QString kPlacement = QStringLiteral("MainWindow");
const QString kMaximized = QStringLiteral("MainWindowMaximized");

QString workspace() {
    return QString::fromLatin1(platform::Profile::kWorkspace);
}

} // namespace

void CMainFrame::SavePlacement() const {
    app::SaveWindowRect(kPlacement, *this);
    platform::Profile::writeInt(workspace(), kMaximized, isMaximized() ? 1 : 0);
}

void CMainFrame::RestorePlacement() {
    // The rectangle is set first, then the maximised flag is added to the present state, so
    // leaving the maximised state has a normal rectangle to return to.
    if (const std::optional<QRect> placed = app::KeptWindowRect(kPlacement)) setGeometry(*placed);
    if (platform::Profile::getInt(workspace(), kMaximized, 0) != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    SavePlacement();
    QMainWindow::closeEvent(event);
}

// Only the first element with the id is looked at, and an unknown id or another kind of element
// ends quietly. An empty target skips openDocument and goes straight to the message.
void CMainFrame::OpenRibbonLink(int id) {
    const QList<QWidget*> elements = m_ribbon->elements(id);
    if (elements.isEmpty()) return;
    QWidget* first = elements.first();
    if (app::RibbonBar::kindOf(first) != app::RibbonKind::Link) return;
    const QString target = first->property(app::RibbonBar::kTargetProperty).toString();
    if (target.isEmpty() || !platform::ui().openDocument(target))
        platform::ui().messageBox(QStringLiteral("Link clicked."));
}

#include "moc_MainFrame.cpp"
