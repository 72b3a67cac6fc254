#pragma once

class QWidget;

namespace app {
class CommandTable;
}

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The map's command "Create DXF": runs the DXF export dialog on the active map view, enabled while the
// view shows the map.
class DxfCommands {
public:
    enum : int { ID_BUTTON_DXFNEW = 34032 };

    static void registerIn(app::CommandTable& commands, QWidget* mainWindow);
    // Has the main window bind the command when it builds its command table, registers the kinds of
    // displayed objects with their pages, and provides the Global Mapper parameters (called once at
    // start-up).
    static void install();
    // The kinds of displayed objects the DXF export writes, each with its page.
    static void RegisterKinds();
    // Runs the Global Mapper parameter dialog for the map's point export on the active view's counts.
    static void ProvideGlobalMapperParameters();

    // The display lists of the main window's map view; nullptr while it shows no map view.
    static mapview::ViewState* ActiveViewState();
    static bool OnUpdateCreateDxf();
    static void OnCreateDxf(QWidget* parent);
};

} // namespace mapexport
