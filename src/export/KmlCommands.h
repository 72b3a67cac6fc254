#pragma once

class QWidget;

namespace app {
class CommandTable;
}

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The map's KML commands "Google Earth" and "Google": both run their dialog on the active map view
// and are enabled while the view shows something a KML document can hold.
class KmlCommands {
public:
    enum : int { ID_BUTTON_KML = 34377, ID_GOOGLE = 34379 };

    // Binds both commands in the table, their windows parented to mainWindow.
    static void registerIn(app::CommandTable& commands, QWidget* mainWindow);
    // Has the main window bind them when it builds its command table (called once at start-up).
    static void install();

    // The display lists of the main window's map view; nullptr while it shows no map view.
    static const mapview::ViewState* ActiveViewState();
    // Whether the commands may run now: a map view is shown and its enable rule holds.
    static bool OnUpdateGoogleEarth();
    // The two commands on the map view's lists.
    static void OnGoogleEarth(QWidget* parent);
    static void OnGoogle(QWidget* parent);
    // The dialogs on the given lists (nothing runs after the unsupported-projection message).
    static void RunGoogleEarth(const mapview::ViewState* view, QWidget* parent);
    static void RunGoogle(const mapview::ViewState* view, QWidget* parent);
};

} // namespace mapexport
