/*
 * Runs the window of 3D bin grids on top of CTableWindow, which holds the list, the filter and the
 * command table. The constructor builds the menus and ties each command id to a method; the
 * display commands get a handler only if the map view can load 3D projects. Commands read their
 * input from the cells of the selected rows, and deleting and displaying go back to the database
 * by rowid. Displaying fills a request list owned by the map view and then asks the view to
 * reload. RunGridsWindow opens the window and runs it modally.
 */
#include "projects/TableGrids.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/SearchByList.h"
#include "controls/SelectOne.h"
#include "db/ListedRow.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "projects/GridsListing.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using platform::ui;
using projects::GridsFilter;

namespace {

controls::TableSpec gridsTableSpec(CzelmorApp& app) {
    controls::TableSpec spec = projects::gridsTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    // Ctrl+Enter goes through the same command id as the menu item, so it depends on the handler
    // InstallDisplayCommands sets for that id.
    spec.ctrlEnterCommand = CTableGrids::ID_DISPLAY_SELECTED;
    return spec;
}

} // namespace

CTableGrids::CTableGrids(CzelmorApp& app, QWidget* parent) : CTableWindow(app, gridsTableSpec(app), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    button(IDC_SHOW_SELECTED)->setText(QStringLiteral("Click for selected rows!"));
    buildMenus();
}

void CTableGrids::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    // An item without text or handler.
    addCommand(filter, ID_FILTER_EMPTY, QString());

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected grids"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All grids"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnListSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnListAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnListFromTextFile(); });
    InstallDisplayCommands();
}

// Both ids are set whatever the outcome, with an empty function when the map cannot load 3D
// projects, so a repeated call replaces what an earlier one installed.
void CTableGrids::InstallDisplayCommands() {
    // The map shows 3D grids only when it has their loader.
    app::View* view = app::Windows::view();
    const bool available = view && view->canLoad(app::ObjectKind::Projects3D);
    setCommandHandler(ID_DISPLAY_SELECTED, available ? std::function<void()>([this] { OnDisplaySelected(); })
                                                     : std::function<void()>());
    setCommandHandler(ID_DISPLAY_ALL, available ? std::function<void()>([this] { OnDisplayAll(); })
                                                : std::function<void()>());
}

// Filters -----------------------------------------------------------------------------------------

void CTableGrids::OnFilterByCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    // The dialog receives the country of the previous choice. The two members change only after
    // OK, so a cancelled dialog keeps both the remembered country and the current filter.
    dlg.m_value = m_filterCountryName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_filterCountryName = dlg.m_value;
    m_filterCountryId = dlg.m_rowid;
    ApplyFilter(GridsFilter::byCountry(m_filterCountryId, m_filterCountryName));
}

// Delete ------------------------------------------------------------------------------------------

void CTableGrids::OnDelete() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) return;
    // Only the first selected row is deleted: with rows 4 and 9 selected, row 4 goes and row 9
    // stays.
    const int row = selected.front();
    const QString rowid = list()->GetCellText(row, projects::GC_ROWID);
    const QString name = list()->GetCellText(row, projects::GC_PROJECT);
    if (ui().messageBox(QStringLiteral("Really want to delete %1 '%2' line?").arg(rowid, name), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // The grid listed under that id, not one another program stored under it since.
    const db::ListedRow grid =
        listedRow(rowid.toLongLong(), {{QStringLiteral("project_id"), list()->GetCellText(row, projects::GC_PROJECT_ID)}},
                  QStringLiteral("Grid %1 '%2'").arg(rowid, name));
    const db::ListedRowsOutcome deleted =
        db::DeleteListedRows(*m_app.m_mainDb, QStringLiteral("grids3d"), {grid},
                             {QStringLiteral("DELETE FROM grids3d WHERE rowid=?1")});
    // The row leaves the list only after the outcome was reported as a success, so a refused
    // delete keeps it visible.
    if (SayListedDelete(deleted, QStringLiteral("Nothing is deleted:"))) RemoveListedRow(row);
}

// Export ------------------------------------------------------------------------------------------

void CTableGrids::OnListSelected() {
    controls::ListSelectedRows(
        m_app, QStringLiteral("List_of_3D_grids"),
        QStringLiteral("3D grids %1 (selected from %2 grids)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTableGrids::OnListAll() {
    controls::ListAllRows(m_app, QStringLiteral("List_of_3D_grids"),
                          QStringLiteral("3D grids %1").arg(filter().text), *list());
}

void CTableGrids::OnListFromTextFile() {
    // A nonzero result means there is a selection to report, and the listing of selected rows does
    // the rest.
    if (controls::SelectRowsFromTextFile(m_app, *list(), projects::GC_PROJECT, QStringLiteral("grids")) != 0)
        OnListSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTableGrids::OnDisplaySelected() {
    app::View* view = app::Windows::view();
    if (!view) return;
    if (list()->GetSelectedCount() == 0) {
        ui().messageBox(QStringLiteral("No grid is selected to display!"));
        return;
    }
    // This is a reference to the view's own list, so every early return below has to clear it, or
    // the view would keep the ids gathered up to that point.
    std::vector<std::int64_t>& requested = view->requests().m_projectIdsToDisplay3D;
    requested.clear();
    // Sorting comes before the selected rows are read, because row numbers refer to the display
    // order and would point to other grids after a sort. The sort column counts from one, hence
    // the + 1.
    list()->SetSortColumns({projects::GC_PROJECT + 1});
    m_app.m_askProjection = 1;
    for (const int row : list()->GetSelectedRows()) {
        const QString rowid = list()->GetCellText(row, projects::GC_ROWID);
        const QString project = list()->GetCellText(row, projects::GC_PROJECT);
        const QString projectId = list()->GetCellText(row, projects::GC_PROJECT_ID);
        const QString projection = list()->GetCellText(row, projects::GC_PROJECTION);
        // The grid's own projection, not the first of that name in any country.
        if (!RunQuery(QStringLiteral("SELECT projection_id FROM grids3d WHERE rowid=?"), {rowid})) {
            requested.clear();
            return;
        }
        // The id stays empty when the grid's row is no longer in the table.
        const QString projectionId =
            recordSet().GetRowCount() > 0 ? recordSet().cell(0, 0).toString() : QString();
        // Zero ends the whole command, while a projection that is merely not accepted skips its
        // own grid. With three grids selected and the second not accepted, the first and third are
        // requested.
        if (m_app.CheckProjection(projection, projectionId, project) == 0) {
            requested.clear();
            return;
        }
        // The view is asked for the processing project's id, not for the rowid of the grid that
        // was used in the query above.
        if (m_app.m_projectionAccepted) requested.push_back(projectId.toLongLong());
    }
    // The window stays open when the reload does not succeed, so the selection is still there for
    // another try.
    if (view->ReloadDisplayedObjects()) done(platform::IDOK);
}

void CTableGrids::OnDisplayAll() {
    // The selection made here is what OnDisplaySelected reads; with an empty list it ends in that
    // method's message.
    OnSelectAll();
    OnDisplaySelected();
}

namespace projects {

int RunGridsWindow(QWidget* parent) {
    CTableGrids dialog(theApp(), parent);
    // The window is filled here, before the modal loop starts, so its result has to be checked
    // before running it.
    dialog.OnInitDialog();
    // A fill cancelled while opening has closed the window already.
    if (dialog.result() != 0) return dialog.result();
    return platform::ui().runModal(dialog);
}

} // namespace projects

#include "moc_TableGrids.cpp"
