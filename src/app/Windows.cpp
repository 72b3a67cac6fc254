/*
 * Keeps one process-wide registry of windows, runners, binders and exit questions, and looks them
 * up when a command needs them. Registration must come before use; a lookup without an entry gives
 * nullptr, false or IDCANCEL. Table windows and the view are held as plain pointers, so their
 * owners must unregister them before destroying them. Nothing here locks the registry.
 */
#include "app/Windows.h"

#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <array>
#include <map>
#include <vector>

namespace app {

namespace {

struct Registry {
    // Indexed by the GlobalTable value, so the size must grow with that enum.
    std::array<GlobalTableWindow*, 4> tables{};
    std::map<ModalWindow, Windows::ModalRunner> modals;
    std::map<std::type_index, std::any> runners;
    View* view = nullptr;
    std::vector<Windows::CommandBinder> commandBinders;
    Windows::ViewFactory viewFactory;
    // Ordered by id, so the questions run in the order they were added.
    std::map<int, Windows::BeforeExit> beforeExit;
    int lastBeforeExit = 0;
};

// Built on first use, so a registration made during static initialisation already finds it.
Registry& registry() {
    static Registry r;
    return r;
}

std::size_t indexOf(GlobalTable table) {
    return static_cast<std::size_t>(table);
}

} // namespace

void Windows::setTable(GlobalTable table, GlobalTableWindow* window) {
    registry().tables[indexOf(table)] = window;
}

GlobalTableWindow* Windows::table(GlobalTable table) {
    return registry().tables[indexOf(table)];
}

// Returns a reference into the application object, which must exist; created() asks hasTheApp()
// first for that reason. Sps3D leaves the switch and takes the last return.
int& Windows::createdFlag(GlobalTable table) {
    CzelmorApp& app = theApp();
    switch (table) {
    case GlobalTable::Projects:
        return app.m_projectsCreated;
    case GlobalTable::Lines:
        return app.m_linesCreated;
    case GlobalTable::Sps2D:
        return app.m_sps2DCreated;
    case GlobalTable::Sps3D:
        break;
    }
    return app.m_sps3DCreated;
}

bool Windows::created(GlobalTable table) {
    return hasTheApp() && createdFlag(table) != 0;
}

// True means a window is registered, not that it is showing: a failed Create also gives true.
bool Windows::open(GlobalTable table, QWidget* parent) {
    GlobalTableWindow* window = Windows::table(table);
    if (!window) return false;
    int& flag = createdFlag(table);
    if (flag == 0) {
        window->Create(parent);
        // A window whose opening failed is not kept: the next command opens it anew.
        if (!window->IsCreated()) return true;
        // Raised only after a successful Create, so later calls skip creation and just show the
        // window.
        flag = 1;
    }
    window->ShowRestored();
    return true;
}

void Windows::refreshIfCreated(GlobalTable table) {
    GlobalTableWindow* window = Windows::table(table);
    if (!window || !created(table)) return;
    // A Lines window run as a modal dialog is not refreshed from here.
    if (table == GlobalTable::Lines && theApp().m_modelessLines == 0) return;
    window->RefreshTable();
}

void Windows::destroyCreatedTables() {
    if (!hasTheApp()) return;
    for (GlobalTable table :
         {GlobalTable::Projects, GlobalTable::Lines, GlobalTable::Sps2D, GlobalTable::Sps3D}) {
        GlobalTableWindow* window = Windows::table(table);
        if (window && created(table)) window->DestroyWindow();
    }
}

void Windows::setModal(ModalWindow kind, ModalRunner runner) {
    // An empty runner removes the entry, so hasModal never reports a kind that cannot be run.
    if (runner)
        registry().modals[kind] = std::move(runner);
    else
        registry().modals.erase(kind);
}

bool Windows::hasModal(ModalWindow kind) {
    return registry().modals.count(kind) != 0;
}

int Windows::runModal(ModalWindow kind, QWidget* parent) {
    const auto it = registry().modals.find(kind);
    if (it == registry().modals.end()) return platform::IDCANCEL;
    // The copy keeps the runner alive if the window it runs replaces or removes its own
    // registration.
    const ModalRunner runner = it->second;
    return runner(parent);
}

std::any& Windows::slot(std::type_index type) {
    // Creates an empty entry when the type is new, so lookups must use find, which adds nothing.
    return registry().runners[type];
}

const std::any* Windows::find(std::type_index type) {
    const auto it = registry().runners.find(type);
    return it == registry().runners.end() ? nullptr : &it->second;
}

void Windows::forget(std::type_index type) {
    registry().runners.erase(type);
}

int Windows::cancelCode() {
    return platform::IDCANCEL;
}

void Windows::setView(View* view) {
    registry().view = view;
}

View* Windows::view() {
    return registry().view;
}

void Windows::setViewFactory(ViewFactory factory) {
    registry().viewFactory = std::move(factory);
}

View* Windows::createView(CMainFrame& frame) {
    const ViewFactory factory = registry().viewFactory;
    return factory ? factory(frame) : nullptr;
}

void Windows::addCommandBinder(CommandBinder binder) {
    registry().commandBinders.push_back(std::move(binder));
}

void Windows::bindCommands(CommandTable& commands, QWidget* mainWindow) {
    // Walks the live list, so a binder must not add another binder while it runs.
    for (const CommandBinder& binder : registry().commandBinders)
        binder(commands, mainWindow);
}

int Windows::addBeforeExit(BeforeExit question) {
    // Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer
    // question.
    const int id = ++registry().lastBeforeExit;
    registry().beforeExit[id] = std::move(question);
    return id;
}

void Windows::removeBeforeExit(int id) {
    registry().beforeExit.erase(id);
}

void Windows::runBeforeExit() {
    // A question may end its window, which removes itself: the list is copied first.
    const std::map<int, BeforeExit> questions = registry().beforeExit;
    // The live list is asked again before each call: if question 1 removes question 2, then 2 is
    // skipped and 3 still runs. Questions added meanwhile are not asked.
    for (const auto& [id, question] : questions)
        if (registry().beforeExit.count(id) != 0) question();
}

// Drops the pointers without destroying the windows, and restarts the question ids at 1.
void Windows::reset() {
    registry() = Registry{};
}

} // namespace app
