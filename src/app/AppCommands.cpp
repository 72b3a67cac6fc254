/*
 * Connects the application's command ids to the handlers that open its windows. registerIn gives
 * the CommandTable two functions per id: one that runs the command and one that tells whether it
 * is available now. Running goes through a check that the main database is open, where the command
 * needs it, and then to Windows::open for the modeless tables or Windows::runModal for the modal
 * windows. The stored functions hold a pointer to this object, so it must live as long as the
 * table can still call them.
 */
#include "app/AppCommands.h"

#include "app/AboutDlg.h"
#include "app/CommandTable.h"
#include "app/Title.h"
#include "app/zelmorApp.h"
#include "db/SqliteDB.h"
#include "platform/Ui.h"

#include <QAction>
#include <QWidget>

namespace app {

namespace {

// A window of the database's tables chosen while the program is still opening its main database (the
// ribbon answers first) would list nothing and keep a broken window: the person is told instead, and
// nothing is made.
bool mainDatabaseReady() {
    // Both tests are needed: the connection object can be absent, or present without an open
    // database. The answer is taken at each command, so a command refused during start-up works
    // once the opening is done.
    const CzelmorApp& app = theApp();
    if (app.m_mainDb && app.m_mainDb->IsOpen()) return true;
    platform::ui().messageBox(QStringLiteral("The main database is not open yet."));
    return false;
}

} // namespace

AppCommands::AppCommands(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

// The handler and the availability test get the same window kind, so the pair passed here must
// name the window that the handler really opens; otherwise the command would be enabled by the
// state of another window.
void AppCommands::bindModal(CommandTable& commands, int id, ModalWindow kind,
                            void (AppCommands::*handler)()) {
    commands.setHandler(
        id,
        [this, handler, kind] {
            // Cleaning a text file needs no database.
            if (kind == ModalWindow::CleanTxt || mainDatabaseReady()) (this->*handler)();
        },
        [kind] { return hasTheApp() && Windows::hasModal(kind); });
}

// The modeless counterpart of bindModal: availability asks for the global table instead of a modal
// kind, and the database check has no exception.
void AppCommands::bindTable(CommandTable& commands, int id, GlobalTable table,
                            void (AppCommands::*handler)()) {
    commands.setHandler(
        id,
        [this, handler] {
            if (mainDatabaseReady()) (this->*handler)();
        },
        [table] { return hasTheApp() && Windows::table(table) != nullptr; });
}

// setHandler creates the action of an id that has none yet, so this can run before or after other
// code has made the actions. A second call replaces the handlers and adds no second action.
void AppCommands::registerIn(CommandTable& commands) {
    bindTable(commands, ID_PROCESSING_PROJECTS, GlobalTable::Projects, &AppCommands::OnProcessingProjects);
    bindTable(commands, IDC_SPS2D, GlobalTable::Sps2D, &AppCommands::OnSps2D);
    bindTable(commands, IDC_SPS3D, GlobalTable::Sps3D, &AppCommands::OnSps3D);
    // Lines is the one modeless window or a modal window per command, as the settings choose.
    commands.setHandler(
        ID_LINES,
        [this] {
            if (mainDatabaseReady()) OnLines();
        },
        [] {
            // Has to come first, because the next line reads a setting from the application
            // object.
            if (!hasTheApp()) return false;
            // The setting is read at each test and again in OnLines, not once at registration, so
            // a changed setting takes effect without binding the command again. Both places must
            // choose the same kind of window for the same value.
            return theApp().m_modelessLines != 0 ? Windows::table(GlobalTable::Lines) != nullptr
                                                 : Windows::hasModal(ModalWindow::Lines);
        });

    bindModal(commands, ID_GRIDS, ModalWindow::Grids, &AppCommands::OnGrids);
    bindModal(commands, IDC_SWATHES, ModalWindow::Swathes, &AppCommands::OnSwathes);
    bindModal(commands, ID_VSP, ModalWindow::Vsps, &AppCommands::OnVsp);
    bindModal(commands, ID_WELLS, ModalWindow::Wells, &AppCommands::OnWells);
    bindModal(commands, ID_BUTTON_UPHOLES, ModalWindow::Upholes, &AppCommands::OnUpholes);
    bindModal(commands, ID_PERMITS, ModalWindow::Permits, &AppCommands::OnPermits);
    bindModal(commands, ID_COUNTRIES, ModalWindow::Countries, &AppCommands::OnCountries);
    bindModal(commands, ID_CLIENTS, ModalWindow::Clients, &AppCommands::OnClients);
    bindModal(commands, ID_PROCESSORS, ModalWindow::Processors, &AppCommands::OnProcessors);
    bindModal(commands, ID_PROJECTIONS, ModalWindow::Projections, &AppCommands::OnProjections);
    bindModal(commands, ID_TABLES_PROCESSINGTYPES, ModalWindow::ProcessingTypes,
              &AppCommands::OnProcessingTypes);
    bindModal(commands, ID_BUTTON_PROCESSINGCODES, ModalWindow::ProjectCodes, &AppCommands::OnProjectCodes);
    bindModal(commands, ID_CONTRACTORS, ModalWindow::Contractors, &AppCommands::OnContractors);
    bindModal(commands, ID_BUTTON_INSTRUMENTS, ModalWindow::Instruments, &AppCommands::OnInstruments);
    bindModal(commands, ID_PRAGMA_MAINDATABASE, ModalWindow::Pragmas, &AppCommands::OnPragma);
    bindModal(commands, ID_INFO_DATABASE, ModalWindow::DatabaseInfo, &AppCommands::OnInfoDatabase);
    bindModal(commands, ID_BROWSE, ModalWindow::Browse, &AppCommands::OnBrowse);
    bindModal(commands, ID_MASTERTABLE_MAIN, ModalWindow::MasterTable, &AppCommands::OnMasterTables);
    bindModal(commands, ID_USERS, ModalWindow::Users, &AppCommands::OnUsers);
    bindModal(commands, ID_GROUPS, ModalWindow::Groups, &AppCommands::OnGroups);
    bindModal(commands, ID_BUTTON_CURRENTUSERS, ModalWindow::CurrentUsers, &AppCommands::OnCurrentUsers);
    bindModal(commands, ID_BUTTON_CLEANTXT, ModalWindow::CleanTxt, &AppCommands::OnCleanTxt);
    bindModal(commands, ID_BUTTON_CHECKSPSFILES, ModalWindow::CheckSpsFiles, &AppCommands::OnCheckSpsFiles);

    // These two skip the database check: the title update and the about box can be asked for at
    // any time, and the about box itself reports a missing connection.
    commands.setHandler(
        ID_BUTTON_MODITIME, [this] { OnModificationTime(); }, [] { return hasTheApp(); });
    commands.setHandler(
        ID_APP_ABOUT, [this] { OnAppAbout(); }, [] { return hasTheApp(); });

    // The settings commands are the application object's own.
    const auto available = [] { return hasTheApp(); };
    commands.setHandler(
        ID_SELECT_DATABASE, [] { theApp().OnSelectDatabase(); }, available);
    commands.setHandler(
        ID_CHANGE_PASSWORD, [] { theApp().OnChangePassword(); }, available);
    commands.setHandler(
        ID_SET_SYSTEMVARIABLES, [] { theApp().OnSetSystemVariables(); }, available);
    commands.setHandler(
        ID_SERVER, [] { theApp().OnServer(); }, available);
    // action() returns null for an unknown id. The pointer is used unchecked here because the
    // setHandler call for ID_CHANGE_PASSWORD above has already created the action, so these lines
    // must stay below it.
    QAction* changePassword = commands.action(ID_CHANGE_PASSWORD);
    changePassword->setStatusTip(QStringLiteral("Change database key"));
    changePassword->setToolTip(QStringLiteral("Database key"));
}

// The table windows keep their rows when they are shown again: their own commands and the windows
// that change what they list refresh them.
void AppCommands::OnProcessingProjects() {
    Windows::open(GlobalTable::Projects, m_mainWindow);
}

// Zero in m_modelessLines means a modal window for each command; any other value means the one
// modeless window.
void AppCommands::OnLines() {
    if (theApp().m_modelessLines != 0)
        Windows::open(GlobalTable::Lines, m_mainWindow);
    else
        Windows::runModal(ModalWindow::Lines, m_mainWindow);
}

void AppCommands::OnSps2D() {
    Windows::open(GlobalTable::Sps2D, m_mainWindow);
}
void AppCommands::OnSps3D() {
    Windows::open(GlobalTable::Sps3D, m_mainWindow);
}
void AppCommands::OnGrids() {
    Windows::runModal(ModalWindow::Grids, m_mainWindow);
}
void AppCommands::OnSwathes() {
    Windows::runModal(ModalWindow::Swathes, m_mainWindow);
}
void AppCommands::OnVsp() {
    Windows::runModal(ModalWindow::Vsps, m_mainWindow);
}
void AppCommands::OnWells() {
    Windows::runModal(ModalWindow::Wells, m_mainWindow);
}
void AppCommands::OnUpholes() {
    Windows::runModal(ModalWindow::Upholes, m_mainWindow);
}
void AppCommands::OnPermits() {
    Windows::runModal(ModalWindow::Permits, m_mainWindow);
}

// The reference tables reload their lookup cache afterwards, so that names typed there reach every
// other window at once.
void AppCommands::OnCountries() {
    Windows::runModal(ModalWindow::Countries, m_mainWindow);
    // Must follow runModal, since the names are edited while that window is up. The reload does
    // not depend on how the window was closed, and the other reference tables below follow the
    // same pattern.
    theApp().LoadCountries();
}

void AppCommands::OnClients() {
    Windows::runModal(ModalWindow::Clients, m_mainWindow);
    theApp().LoadClients();
}

void AppCommands::OnProcessors() {
    Windows::runModal(ModalWindow::Processors, m_mainWindow);
    theApp().LoadProcessors();
}

void AppCommands::OnProjections() {
    Windows::runModal(ModalWindow::Projections, m_mainWindow);
    theApp().LoadProjections();
}

void AppCommands::OnProcessingTypes() {
    Windows::runModal(ModalWindow::ProcessingTypes, m_mainWindow);
    theApp().LoadProcessingTypes();
}

void AppCommands::OnContractors() {
    Windows::runModal(ModalWindow::Contractors, m_mainWindow);
    theApp().LoadContractors();
}

// Project codes have no cache; the instruments cache is loaded only at start-up.
void AppCommands::OnProjectCodes() {
    Windows::runModal(ModalWindow::ProjectCodes, m_mainWindow);
}
void AppCommands::OnInstruments() {
    Windows::runModal(ModalWindow::Instruments, m_mainWindow);
}

void AppCommands::OnPragma() {
    Windows::runModal(ModalWindow::Pragmas, m_mainWindow);
}
void AppCommands::OnInfoDatabase() {
    Windows::runModal(ModalWindow::DatabaseInfo, m_mainWindow);
}

// The only handler here that opens the main database again after its window.
void AppCommands::OnBrowse() {
    Windows::runModal(ModalWindow::Browse, m_mainWindow);
    // The browser may leave the main connection elsewhere; a failure here is shown by the opening itself.
    CzelmorApp& app = theApp();
    // Runs after every visit to the browser, also when nothing was changed there, with the path
    // and password that the application holds at that moment.
    app.OpenMainDatabase(app.m_seismicDatabase, app.m_dbPass);
}

void AppCommands::OnMasterTables() {
    Windows::runModal(ModalWindow::MasterTable, m_mainWindow);
}
void AppCommands::OnUsers() {
    Windows::runModal(ModalWindow::Users, m_mainWindow);
}
void AppCommands::OnGroups() {
    Windows::runModal(ModalWindow::Groups, m_mainWindow);
}
void AppCommands::OnCurrentUsers() {
    Windows::runModal(ModalWindow::CurrentUsers, m_mainWindow);
}
// The one modal command that bindModal lets through without an open main database; a handler that
// starts to query the database must not share that exception.
void AppCommands::OnCleanTxt() {
    Windows::runModal(ModalWindow::CleanTxt, m_mainWindow);
}

// Unlike OnCleanTxt, this is bound with the database check, so it is refused until the main
// database is open.
void AppCommands::OnCheckSpsFiles() {
    Windows::runModal(ModalWindow::CheckSpsFiles, m_mainWindow);
}

// The title is updated before the message appears, so the person can already see the new time
// behind the box that announces it.
void AppCommands::OnModificationTime() {
    UpdateTitle(theApp(), m_mainWindow);
    platform::ui().messageBox(
        QStringLiteral("The last modification time of the main\ndatabase is updated in the title bar."),
        QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

// A new dialog is made for each command, so the values are read afresh every time. OnInitDialog
// must come before runModal because it fills the labels; its result is not used, so after a
// reported failure the box still opens, with its value fields empty.
void AppCommands::OnAppAbout() {
    CAboutDlg dialog(theApp(), m_mainWindow);
    dialog.OnInitDialog();
    platform::ui().runModal(dialog);
}

} // namespace app
