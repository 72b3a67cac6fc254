#pragma once

#include "controls/TableWindow.h"

class CzelmorApp;

// The table window of the 3D bin grids: lists the grid of every 3D processing project in readable units
// with its handedness and outline ranges, filters them by country, reports them, deletes a wrong one and
// shows the selected grids on the map. Each "Grids" command runs a fresh one modally.
class CTableGrids : public CTableWindow {
    Q_OBJECT
public:
    // Dialog and menu.
    enum : int {
        IDD = 308,
        IDR_MENU = 33400,
    };
    // Menu commands.
    enum : int {
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_EMPTY = 34356,
        ID_EDIT_DELETE = 32869,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_DISPLAY_SELECTED = 32786,
        ID_DISPLAY_ALL = 32787,
    };

    explicit CTableGrids(CzelmorApp& app, QWidget* parent = nullptr);

    // "Filter/By country": the grids of the projects of the chosen country.
    void OnFilterByCountry();
    // "Edit/Delete": deletes the grid of the first selected row after a question; the project and its
    // outline stay.
    void OnDelete();
    // "Export": report files of the selected, all, or the text file's rows.
    void OnListSelected();
    void OnListAll();
    void OnListFromTextFile();
    // "Display/Selected grids" (also Ctrl+Enter): the selected grids whose projection the person accepts
    // go to the map view's 3D request list; the window closes once the map shows them.
    void OnDisplaySelected();
    // "Display/All grids": selects every row and displays the selection.
    void OnDisplayAll();

    // Gives the display commands their handlers when the map view can load 3D projects.
    void InstallDisplayCommands();

private:
    void buildMenus();

    QString m_filterCountryName;
    QString m_filterCountryId;
};

namespace projects {

// Builds the grids window, runs it modally and destroys it; the window's end code (IDOK when the fill
// was cancelled while opening).
int RunGridsWindow(QWidget* parent);

} // namespace projects
