#pragma once

#include "app/EditorRequests.h"
#include "app/GlobalTableWindow.h"
#include "app/View.h"

#include <any>
#include <functional>
#include <typeindex>

class CMainFrame;
class QWidget;

namespace app {

class CommandTable;

// The four table windows with one global instance each.
enum class GlobalTable { Projects, Lines, Sps2D, Sps3D };

// Windows that the application's commands run modally: each run builds the window, runs it through
// platform::ui().runModal and destroys it.
enum class ModalWindow {
    Lines,
    Grids,
    Swathes,
    Vsps,
    Wells,
    Upholes,
    Permits,
    Countries,
    Clients,
    Processors,
    Projections,
    ProcessingTypes,
    ProjectCodes,
    Contractors,
    Instruments,
    Pragmas,
    DatabaseInfo,
    Browse,
    MasterTable,
    Users,
    Groups,
    CurrentUsers,
    CleanTxt,
    ShowSpsFiles,
    CheckSpsFiles,
};

// The door through which windows reach windows of higher folders: the implementations register here
// at start-up (tests register what they need) and callers find them by kind. A kind nobody registered
// is simply not available.
class Windows {
public:
    using ModalRunner = std::function<int(QWidget* parent)>;
    // Runs the editor, import or question whose fields type is Fields; gives its end code.
    template <class Fields> using Runner = std::function<int(QWidget* parent, Fields& fields)>;
    // Makes the map view of a main window; the frame owns the widget.
    using ViewFactory = std::function<View*(CMainFrame& frame)>;

    // ----- global table windows (the instance is not owned)
    static void setTable(GlobalTable table, GlobalTableWindow* window);
    static GlobalTableWindow* table(GlobalTable table);
    // The application's created flag of the table's window (m_projectsCreated ...).
    static int& createdFlag(GlobalTable table);
    static bool created(GlobalTable table);
    // Creates the window once with parent as its owner, then shows it restored (a window whose opening
    // failed is not kept, and not shown); false when no window is registered for the table.
    static bool open(GlobalTable table, QWidget* parent);
    // Refreshes the table's window when it exists as a modeless window; the Lines window only
    // while modeless lines are on.
    static void refreshIfCreated(GlobalTable table);
    // Destroys the window of every global table whose created flag is set.
    static void destroyCreatedTables();

    // ----- modal windows of the application's commands
    static void setModal(ModalWindow kind, ModalRunner runner);
    static bool hasModal(ModalWindow kind);
    // The window's end code; IDCANCEL when no window is registered.
    static int runModal(ModalWindow kind, QWidget* parent);

    // ----- editors, imports and questions that windows of lower folders run for higher ones, keyed by
    // the type of their fields (LineEditorFields, CdpImportFields, ProjectionQuestionFields ...)
    template <class Fields> static void provide(Runner<Fields> runner) {
        if (runner)
            slot(typeid(Fields)) = std::move(runner);
        else
            forget(typeid(Fields));
    }
    template <class Fields> static bool has() { return find(typeid(Fields)) != nullptr; }
    // The runner's end code; IDCANCEL when nobody provided one.
    template <class Fields> static int run(QWidget* parent, Fields& fields) {
        const std::any* stored = find(typeid(Fields));
        if (!stored) return cancelCode();
        const Runner<Fields> runner = std::any_cast<const Runner<Fields>&>(*stored);
        return runner(parent, fields);
    }

    // ----- the map view (not owned)
    static void setView(View* view);
    static View* view();
    // The main window makes its map view through the factory when one is registered.
    static void setViewFactory(ViewFactory factory);
    // The view the factory made for frame; nullptr without a factory.
    static View* createView(CMainFrame& frame);

    // ----- commands that windows of higher folders bring; the main window binds them into its
    // command table after its own
    using CommandBinder = std::function<void(CommandTable& commands, QWidget* mainWindow)>;
    static void addCommandBinder(CommandBinder binder);
    static void bindCommands(CommandTable& commands, QWidget* mainWindow);

    // ----- what a window still holding the person's undecided work asks before the program ends at once
    // (Ctrl+E); the window adds its question while it exists and removes it when it goes
    using BeforeExit = std::function<void()>;
    static int addBeforeExit(BeforeExit question);
    static void removeBeforeExit(int id);
    static void runBeforeExit();

    // Forgets every registration (tests).
    static void reset();

private:
    static std::any& slot(std::type_index type);
    static const std::any* find(std::type_index type);
    static void forget(std::type_index type);
    static int cancelCode();
};

} // namespace app
