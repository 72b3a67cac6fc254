#pragma once

#include "app/Windows.h"

class QWidget;

namespace app {

class CommandTable;

// The application's commands: opening the table windows, the reference tables and the database tools,
// the modification time and the about box. Each handler reaches its window through app::Windows, so a
// command whose window is not registered stays disabled.
class AppCommands {
public:
    // Command ids.
    enum : int {
        ID_PROCESSING_PROJECTS = 32774,
        ID_LINES = 33663,
        ID_GRIDS = 33399,
        IDC_SPS2D = 33840,
        IDC_SPS3D = 33839,
        IDC_SWATHES = 1033,
        ID_VSP = 33390,
        ID_WELLS = 33841,
        ID_BUTTON_UPHOLES = 34040,
        ID_PERMITS = 33883,
        ID_COUNTRIES = 32848,
        ID_CLIENTS = 33129,
        ID_PROCESSORS = 33133,
        ID_PROJECTIONS = 33329,
        ID_TABLES_PROCESSINGTYPES = 33665,
        ID_BUTTON_PROCESSINGCODES = 34034,
        ID_CONTRACTORS = 33132,
        ID_BUTTON_INSTRUMENTS = 34069,
        ID_PRAGMA_MAINDATABASE = 33639,
        ID_INFO_DATABASE = 33644,
        ID_BROWSE = 33649,
        ID_MASTERTABLE_MAIN = 33334,
        ID_USERS = 33706,
        ID_GROUPS = 33704,
        ID_BUTTON_CURRENTUSERS = 33939,
        ID_BUTTON_MODITIME = 34108,
        ID_BUTTON_CLEANTXT = 34167,
        ID_BUTTON_CHECKSPSFILES = 34153,
        ID_APP_ABOUT = 57664,
        ID_CHANGE_PASSWORD = 32784,
        ID_SELECT_DATABASE = 32785,
        ID_SERVER = 33830,
        ID_SET_SYSTEMVARIABLES = 33833,
    };

    // mainWindow owns the modeless table windows and parents the modal ones.
    explicit AppCommands(QWidget* mainWindow);

    // Binds every handler to its id in the table.
    void registerIn(CommandTable& commands);

    void OnProcessingProjects();
    void OnLines();
    void OnGrids();
    void OnSps2D();
    void OnSps3D();
    void OnSwathes();
    void OnVsp();
    void OnWells();
    void OnUpholes();
    void OnPermits();
    void OnCountries();
    void OnClients();
    void OnProcessors();
    void OnProjections();
    void OnProcessingTypes();
    void OnProjectCodes();
    void OnContractors();
    void OnInstruments();
    void OnPragma();
    void OnInfoDatabase();
    void OnBrowse();
    void OnMasterTables();
    void OnUsers();
    void OnGroups();
    void OnCurrentUsers();
    void OnModificationTime();
    void OnCleanTxt();
    void OnCheckSpsFiles();
    void OnAppAbout();

private:
    void bindModal(CommandTable& commands, int id, ModalWindow kind, void (AppCommands::*handler)());
    void bindTable(CommandTable& commands, int id, GlobalTable table, void (AppCommands::*handler)());

    QWidget* m_mainWindow;
};

} // namespace app
