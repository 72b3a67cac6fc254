#pragma once

#include "controls/TableWindow.h"
#include "lines/LinesFilter.h"

#include <QHash>

class CzelmorApp;

// The table window of processed 2D lines: lists the lines the current filter keeps, with the names
// behind their references, and is where every command on processed lines starts. One instance lives
// as the modeless window of the "Lines" command; with modeless lines off each command runs a fresh one
// modally.
class CTableLines : public CTableWindow {
    Q_OBJECT
public:
    // Dialog and menus.
    enum : int {
        IDD = 336,
        IDR_MENU = 337,
        IDR_CONTEXT_MENU = 440,
    };
    // Menu commands.
    enum : int {
        ID_FILTER_BYCOUNTRY = 32997,
        ID_FILTER_BYPROJECTION = 32999,
        ID_FILTER_UNFILTERED = 33001,
        ID_FILTER_INLINENAME = 33041,
        ID_FILTER_BYLINETYPE = 33042,
        ID_FILTER_BYPROCESSOR = 33044,
        ID_FILTER_BYPROJECT = 33046,
        ID_FILTER_BYCLIENT = 33048,
        ID_FILTER_BYYEAR = 33052,
        ID_FILTER_NOCDPCOORDS = 33411,
        ID_FILTER_HAVECDPCOORDS = 33946,
        ID_FILTER_NOSPS = 33949,
        ID_FILTER_HAVESPS = 33948,
        ID_FILTER_BELONGINGTOPROJECT = 33474,
        ID_FILTER_NOTBELONGINGTOPROJECT = 33475,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_EDIT_INSERTFROMTEXTFILE = 34029,
        ID_EDIT_UPDATEYEARFROMTEXTFILE = 34054,
        ID_EDIT_SETCOUNTRYCLIENT = 34068,
        ID_EDIT_LINKACQUIREDLINES = 34170,
        ID_SPS_INSERT = 33407,
        ID_SPS_CREATE = 33472,
        ID_UKOOA_INSERT = 33815,
        ID_UKOOA_CREATE = 34058,
        ID_CROSSINGS_ALL = 33060,
        ID_CROSSINGS_SELECTED = 33061,
        ID_LIST_SAMENAMES = 33691,
        ID_LIST_CHECKLENGTH = 34266,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_SET_PROJECTION = 33931,
        ID_SET_YEAR = 34171,
        ID_SET_PROCESSINGTYPE = 34172,
        ID_SET_COUNTRY = 34185,
        ID_SET_CLIENT = 34186,
        ID_DISPLAY_SELECTED = 33031,
        ID_DISPLAY_ALL = 33033,
    };

    explicit CTableLines(CzelmorApp& app, QWidget* parent = nullptr);

    // ----- the "Filter" menu
    void OnFilterByCountry();
    void OnFilterByProjection();
    void OnFilterInLineName();
    void OnFilterByLineType();
    void OnFilterByProcessor();
    void OnFilterByProject();
    void OnFilterByClient();
    void OnFilterByYear();
    // The yes/no filters, which ask nothing.
    void ApplyFixedFilter(const lines::LinesFilter& filter);

    // ----- the line-name list and the CDP-coordinate files
    // "Edit/Insert lines form text fille": the line-name import in free mode, then the list is refilled.
    void OnInsertLinesFromTextFile();
    // "UKOOA/Insert CDP from more UKOOA files": the CDP-coordinate import in free mode; the list is
    // refilled when it inserted a line.
    void OnInsertCdpFromUkooaFiles();
    // "UKOOA/Create UKOOA file from selected lines": the CDP coordinates of the selected lines into
    // "<name>.ukooa" in the working directory, then shown in the text editor.
    void OnCreateUkooaFile();

    // ----- the "SPS" menu
    // Gives "Create SPS files of selected line" its handler when an SPS export is available.
    void InstallSpsExportCommand();
    // "SPS/Create SPS files of selected line": the SPS files of the acquired line linked to the topmost
    // selected line, in one export run that ends with the list of the files written.
    void OnCreateSpsFilesOfSelectedLine();
    // Gives "Insert SPS files" its handler when the 2D SPS import is available.
    void InstallSpsImportCommand();
    // "SPS/Insert SPS files": the 2D SPS import without a project, creating and linking processed lines of
    // the same names; the list is refilled however it ended.
    void OnInsertSpsFiles();

    // ----- the "Crossings" popup
    // Gives the popup its commands when the map view can list crossings.
    void InstallCrossingsCommands();
    // "Crossings of all listed lines": selects every row, then lists their crossings.
    void OnCrossingsOfAllLines();
    // "Crossings of selected lines": hands the selected lines' rowids to the map view for its report.
    void OnCrossingsOfSelectedLines();

    // "Display/Selected lines" (also Ctrl+Enter): the selected lines whose projection the person accepts
    // go to the map view's request lists, the view reloads, and the window closes when the map shows them.
    void OnDisplaySelectedLines();
    // "Display/All listed lines": selects every listed line and displays the selection.
    void OnDisplayAllLines();

    // ----- the "Edit" popup: update and delete
    // The line the editors open on, copied from its list row (ids looked up as the row names them).
    struct SelectedLine {
        QString rowid, line, project, projectId, projectNumber2, country, countryId, year, client, clientId,
            cdpCoords, alineId, aline, processingType, processor, processorId, projection, projectionId,
            numberOfRecords, minGfp, maxGfp, gfpGap, gfpLength, minCdp, maxCdp, cdpGap, cdpLength, comment;
    };
    SelectedLine m_selected;
    // "Edit/Update" (also double click and Enter): the line editor, or the regional line editor for a
    // line of type "regional line", on the first selected row; the row follows the editor.
    void OnUpdateLine();
    // Fills m_selected from the row at a display index.
    void LoadSelectedRow(int row);
    // Run the editor on m_selected; true when it ended with another result than Cancel and the row was
    // rewritten.
    bool EditLine();
    bool EditRegionalLine();
    // "Edit/Delete": the first selected line with its CDP coordinates.
    void OnDeleteLine();
    // The context menu's popup: Update and Delete, greyed without a selection; null without the edit right.
    QMenu* CreateContextMenu();

    // ----- "Set selected"
    void OnSetSelectedProjection();
    void OnSetSelectedYear();
    void OnSetSelectedProcessingType();
    void OnSetSelectedClient();
    void OnSetSelectedCountry();

    // ----- the bulk commands of the "Edit" popup
    void OnUpdateYearFromTextFile();
    void OnSetCountryClient();
    void OnLinkAcquiredLines();

    // ----- the "Export" and "List" reports: text files of the listed rows for the text editor
    void InstallReportCommands();
    // "Export/All": every row selected (and left so), then listed as "Export/Selected" lists them.
    void OnExportAll();
    // "Export/Selected": the selected rows as a table of the columns the person picks.
    void OnExportSelected();
    // "Export/From text file": selects the rows named in a text file, then lists them.
    void OnExportFromTextFile();
    // "List/Same line names": the groups of listed lines sharing a name; the list stays sorted by name.
    void OnListSameLineNames();
    // "List/Check processing length": the geophone and CDP lengths compared in five sections; the list
    // stays sorted by name.
    void OnCheckProcessingLength();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

private:
    // The data row of each listed rowid.
    QHash<QString, int> rowIndex() const;
    // Sets a reference or the year of every selected line, then rewrites their cells.
    void setSelected(int column, const QString& caption, const QString& table, const QString& field);
    // Re-shows the window after an editor; false when the editor ended the chain of windows.
    bool afterEditor();

    void buildMenus();
    // Runs CSelectOne on table and column; false when cancelled.
    bool pickOne(const QString& caption, const QString& table, const QString& column, QString& rowid,
                 QString& value);
};
