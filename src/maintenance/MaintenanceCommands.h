#pragma once

class QWidget;

namespace app {
class CommandTable;
}

namespace maintenance {

// The maintenance commands of the application: "Check database references" runs the reference-integrity
// dialog, "Check database content" the content checks; the application's rule table enables both by the
// edit right.
class MaintenanceCommands {
public:
    enum : int { ID_CHECK_REFERENCES = 33829, ID_CHECK_CONTENT = 33846 };

    // Binds the commands in the table, their windows parented to mainWindow.
    static void registerIn(app::CommandTable& commands, QWidget* mainWindow);
    // Has the main window bind them when it builds its command table (called once at start-up).
    static void install();

    // Runs the integrity dialog modally; its result is the report it wrote.
    static void OnCheckReferences(QWidget* parent);
    // Runs the content dialog modally, every box clear and "no action" chosen.
    static void OnCheckContent(QWidget* parent);
};

} // namespace maintenance
