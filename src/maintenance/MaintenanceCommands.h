#pragma once

class QWidget;

namespace app {
class CommandTable;
}

namespace maintenance {

// The maintenance commands of the application: the reference-integrity and content checks, the
// recomputation of line figures, the SPS relation checks, the missing-points listing, and uniting and
// separating the SPS files. The
// application's rule table enables them.
class MaintenanceCommands {
public:
    enum : int {
        ID_CHECK_REFERENCES = 33829,
        ID_CHECK_CONTENT = 33846,
        ID_MAINTENANCE_MINMAXSPS = 33490,
        ID_MAINTENANCE_SETMINMAXCDP = 33491,
        ID_BUTTON_LINESALINES = 33952,
        ID_BUTTON_SETLINENAME = 34243,
        ID_BUTTON_SPSVERSION = 34219,
        ID_BUTTON_CHECKOCTAL = 34298,
        ID_CONVERT_OCTALFFIDS = 34313,
        ID_BUTTON_STRANGE2DSPS = 34290,
        ID_UNITE_SPS2D = 33652,
        ID_UNITE_SPS3D = 33703,
        ID_BUTTON_OUTOFMEMORY = 34209,
        ID_SEPARATE2DSPS = 33852,
        ID_SEPARATE3DSPS = 33855,
    };

    // Binds the commands in the table, their windows parented to mainWindow.
    static void registerIn(app::CommandTable& commands, QWidget* mainWindow);
    // Has the main window bind them when it builds its command table (called once at start-up).
    static void install();
    // Registers the database tool windows the application's commands run.
    static void registerWindows();

    // Runs the integrity dialog modally; its result is the report it wrote.
    static void OnCheckReferences(QWidget* parent);
    // Runs the content dialog modally, every box clear and "no action" chosen.
    static void OnCheckContent(QWidget* parent);

    static void OnCalculateAlinesGfps(QWidget* parent);
    static void OnCalculateLinesCdps(QWidget* parent);
    static void OnSetLinesGfpsFromAlines(QWidget* parent);
    static void OnSetLineNumbersToOne(QWidget* parent);
    static void OnCheckSpsVersion(QWidget* parent);
    static void OnCheckOctalFfids(QWidget* parent);
    static void OnConvertOctalFfids(QWidget* parent);
    static void OnListMissingPoints(QWidget* parent);
    static void OnUniteSps2D(QWidget* parent);
    static void OnUniteSps3D(QWidget* parent);
    static void OnOutOfMemory(QWidget* parent);
    static void OnSeparateSps2D(QWidget* parent);
    static void OnSeparateSps3D(QWidget* parent);
};

} // namespace maintenance
