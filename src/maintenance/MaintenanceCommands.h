#pragma once

class QWidget;

namespace app {
class CommandTable;
}

namespace maintenance {

// The maintenance commands of the application: the reference-integrity and content checks, the
// recomputation of line figures, the SPS relation checks, the missing-points listing, and uniting and
// separating the SPS files, and the bulk fixes and tools of the Private and Administrator tabs. The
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
        ID_KEEP_COUNTRY = 33765,
        ID_KEEP_HUNGARY = 33820,
        ID_BUTTON_POINTDEPTH = 34241,
        ID_BUTTON_BIGFILE = 34242,
        ID_DAYOFYEAR = 34352,
        ID_BUTTON_REALXY = 34353,
        ID_BUTTON_TRUNCATE = 34289,
        ID_CHECKBORDER = 34169,
        ID_CHECK_RIVER = 34056,
        ID_SET_YEAR = 33904,
        ID_BUTTON_EMPTY = 33943,
        ID_DROP_INDEX = 33651,
        ID_REINDEX = 33650,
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

    static void OnKeepCountry(QWidget* parent);
    static void OnKeepHungary(QWidget* parent);
    static void OnEmptyZeroValues(QWidget* parent);
    static void OnBigFile(QWidget* parent);
    static void OnSeparateDayOfYear(QWidget* parent);
    static void OnConvertCoordinatesToReal(QWidget* parent);
    static void OnTruncateWellCoordinates(QWidget* parent);
    static void OnCheckBorder(QWidget* parent);
    static void OnCheckRivers(QWidget* parent);
    static void OnSetYearOfLines(QWidget* parent);
    static void OnEmptyDb(QWidget* parent);
    static void OnDropIndexes(QWidget* parent);
    static void OnReindexing(QWidget* parent);
    // The number of relations "Big file" adds (tests make it small).
    static long long s_bigFileRows;
};

} // namespace maintenance
