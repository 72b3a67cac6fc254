#pragma once

class QWidget;

namespace app {
class CommandTable;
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

    // Whether the commands may run now: a view is active and its enable rule holds.
    static bool OnUpdateGoogleEarth();
    static void OnGoogleEarth(QWidget* parent);
    static void OnGoogle(QWidget* parent);
};

} // namespace mapexport
