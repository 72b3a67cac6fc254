#pragma once

#include "controls/TableSpec.h"
#include "controls/TableWindow.h"
#include "db/EditedRow.h"
#include "projects/ProjectFields.h"

namespace app {
struct DisplayRequests;
}

class CzelmorApp;

// The table window of processing projects: lists the 2D, 3D, VSP and other projects the current filter
// keeps, with the names behind their references, and writes their production statistics. One instance
// lives as the modeless window of the "Projects" command.
class CTableProjects : public CTableWindow {
    Q_OBJECT
public:
    // Dialog and menus.
    enum : int {
        IDD = 312,
        IDR_MENU = 313,
        IDR_CONTEXT_MENU = 440,
    };
    // Menu commands.
    enum : int {
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_HUNGARY = 34355,
        ID_FILTER_NOTHUNGARY = 34211,
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_2D = 32877,
        ID_FILTER_2DREGIONAL = 33819,
        ID_FILTER_3D = 32878,
        ID_FILTER_VSP = 32879,
        ID_FILTER_OTHER = 32880,
        ID_FILTER_BYTYPECODE = 32886,
        ID_FILTER_BYPROJECTION = 32883,
        ID_FILTER_INNAME = 32884,
        ID_FILTER_BYPROJECTTYPE = 32885,
        ID_FILTER_CURRENT = 32887,
        ID_FILTER_THISYEAR = 32888,
        ID_FILTER_STARTED = 32889,
        ID_FILTER_FINISHED = 32890,
        ID_FILTER_ACTIVE = 32891,
        ID_FILTER_BYCLIENT = 33047,
        ID_FILTER_BYPROCESSOR = 33043,
        ID_EDIT_INSERT = 33005,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_CROSSINGS_SELECTED = 33875,
        ID_LIST_SELECTED = 33062,
        ID_LIST_ALL = 34078,
        ID_LIST_FROMTEXTFILE = 34223,
        ID_LIST_NATURALIA = 34354,
        ID_ENVELOP_SELECTED = 33717,
        ID_ENVELOP_ALL = 33723,
        ID_DISPLAY_SELECTED = 32786,
        ID_DISPLAY_ALL = 32787,
        ID_DISPLAY_SPS_SELECTED = 34021,
        ID_DISPLAY_ENVELOP_SELECTED = 33715,
        ID_DISPLAY_ENVELOP_ALL = 33716,
        // Not a menu command: Enter and a double click open the project's editor, with or without the
        // edit right.
        ID_OPEN_PROJECT = 0x10000 + ID_EDIT_UPDATE,
    };

    explicit CTableProjects(CzelmorApp& app, QWidget* parent = nullptr);

    // ----- the "Filter" menu: each command builds its filter (asking through its picker, whose Cancel
    // changes nothing) and applies it.
    void OnFilterCommand(int id);

    // "List/Projects naturalia": the statistics of the selected projects (of every listed one when none
    // is selected) into "projects_naturalia_<time>.txt", shown in the text editor.
    void ListNaturalia();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

    // ----- the "Edit" popup
    // Adds an empty project, runs the other-type editor on it, and lists it when confirmed; Cancel
    // removes it again.
    void OnInsert();
    // Runs the editor of the first selected project's type code and writes what changed.
    void OnUpdate();
    // Deletes the first selected project and what hangs on it.
    void OnDelete();
    // The project of a display row: the shown values from its cells, the ids from its stored row, which
    // is kept as the row the editor opens on.
    projects::ProjectFields LoadRowFields(int row);

    // ----- the convex envelopes of the selected 2D projects (or of every listed one) from the SPS receivers
    // of their lines; each project in its own transaction
    void CreateSpsEnvelopes();
    void OnCreateAllSpsEnvelopes();

    // ----- crossings, list reports and the map
    // The crossings of every line of the selected 2D projects, listed by the map view.
    void OnListLineCrossings();
    void OnListAll();
    void OnListSelected();
    void OnListFromTextFile();
    // The selected projects' CDP lines, acquired lines, swathes, 3D grids and VSP wells on the map.
    void OnDisplaySelectedProjects();
    // Adds the swaths linked to a 3D project to the requests, with an acquisition project entry at the
    // first swath and at each change of acquisition project; false when the query failed (shown).
    bool requestSwathes(const QString& rowid, app::DisplayRequests& requests);
    void OnDisplayAllProjects();
    // The acquired lines and swathes behind the selected projects on the map.
    void OnDisplaySpsCoordinates();
    // The envelopes of the selected 2D projects on the map.
    void OnDisplaySelectedEnvelopes();
    void OnDisplayAllEnvelopes();

protected:
    bool openingStarts() override;
    bool firstFillDone() override;

private:
    void buildMenus();
    // Removes this process's rows of table_user (the rows of other running copies are how they see each
    // other). A write another program's lock holds off past the usual wait is left for the next chance
    // and refuses nothing; false only when the database refused it otherwise (said).
    bool clearOwnTableUserRows();
    // Rows an opening had to leave are still there.
    static bool ownTableUserRowsLeft();
    // Writes the fields the editor changed (after differs from before) and only those into the row read
    // by LoadRowFields; says a refusal, a row deleted elsewhere or a column another user changed, and
    // the grid shows the row as stored.
    void writeEditedRow(const projects::ProjectFields& before, const projects::ProjectFields& after);
    // Runs CSelectOne on table and column; false when cancelled.
    bool pickOne(const QString& caption, const QString& table, const QString& column, QString& rowid,
                 QString& value);
    // Runs CSelectYear on a date column of projects; false when cancelled.
    bool pickYear(const QString& column, QString& year);
    void enableEditCommands();
    void enableMapCommands();
    int displayRowOf(const QString& rowid) const;

    // The stored row the last LoadRowFields read: what an edit is written against.
    db::EditedRow m_editedRow;
};
