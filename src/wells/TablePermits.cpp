/*
 * Runs the permits table: menu commands and keys lead through command ids to handlers that filter,
 * edit, delete, read in, export or display the listed permits. The handlers work on the current
 * selection and take the rowid from the list, while an edit reads the other values again from the
 * main database. After an edit, a delete or an insert the list is normally read again instead of
 * being patched cell by cell, so it follows the database. The export and display commands for all
 * or for chosen rows reuse the code for the selected ones.
 */
#include "wells/TablePermits.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "controls/SearchByList.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/StoredRow.h"
#include "wells/CountryProjection.h"
#include "wells/EditPermit.h"
#include "wells/PermitWrite.h"
#include "wells/PermitsListing.h"
#include "wells/ReadPermit.h"
#include "wells/TableCommands.h"

#include <QMenu>
#include <QMenuBar>

using platform::ui;
using wells::PermitsFilter;

namespace {

// Adds the keys to the listing's own table description. Enter and a double click carry the same id
// as the Edit menu entry and Ctrl+Enter that of Display, so they depend on the handlers set in
// buildMenus.
controls::TableSpec tableSpec(CzelmorApp& app) {
    controls::TableSpec spec = wells::permitsTableSpec(app);
    spec.enterCommand = CTablePermits::ID_EDIT_EDIT;
    spec.ctrlEnterCommand = CTablePermits::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTablePermits::ID_EDIT_EDIT;
    spec.enterSwallowed = true;
    return spec;
}

} // namespace

CTablePermits::CTablePermits(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(app), parent) {
    setWindowTitle(QStringLiteral("Permits"));
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

// Each entry is made by addCommand and tied to its handler by the same id further down; a new
// command needs both halves.
void CTablePermits::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_EDIT, QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected permits\tCtrl+Enter"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All permits"));

    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    setCommandHandler(ID_EDIT_EDIT, [this] { OnEdit(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    // Without a view there is nothing to display on, so the two Display commands get no handler,
    // though their menu entries have been added.
    if (app::Windows::view()) {
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelected(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAll(); });
    }
}

void CTablePermits::OnListFilled() {
    setWindowTitle(QStringLiteral("%1 permits").arg(listedCount()));
}

void CTablePermits::getColumnColors(CListCtrlEx&, int, CellColors&) {}

void CTablePermits::contextMenu(CListCtrlEx&, const QPoint&) {}

// Filters -----------------------------------------------------------------------------------------

void CTablePermits::OnFilterByCountry() {
    QString rowid, name;
    // Cancel and Clear both make PickOne false, and the present filter then stays in force.
    if (wells::PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                       QStringLiteral("country"), rowid, name))
        ApplyFilter(PermitsFilter::byCountry(rowid, name));
}

void CTablePermits::OnFilterByProjection() {
    QString rowid, name;
    if (wells::PickOne(m_app, this, QStringLiteral("Select projection system!"),
                       QStringLiteral("projections"), QStringLiteral("projection"), rowid, name))
        ApplyFilter(PermitsFilter::byProjection(rowid, name));
}

// Edit --------------------------------------------------------------------------------------------

void CTablePermits::OnEdit() {
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) return;
    // The display position is kept beside the rowid because the reload at the end reads the list
    // anew and the selection is put back by position.
    const int r = selected.front();
    const QString rowid = l.GetCellText(r, wells::PC_ROWID);
    // The editor shows the permit as the file holds it now, not as the list was filled.
    const QStringList columns = {QStringLiteral("permit"), QStringLiteral("country_id"),
                                 QStringLiteral("projection_id")};
    // The name comes from the list, so messages can still name the permit when its row can no
    // longer be read.
    const QString what = QStringLiteral("Permit %1").arg(l.GetCellText(r, wells::PC_PERMIT));
    const std::optional<reference::StoredRow> read =
        wells::ReadRowToEdit(*m_app.m_mainDb, *this, QStringLiteral("permits"), rowid, columns, what);
    // ReadRowToEdit has already told the user why, and has removed the row if it was deleted.
    if (!read) return;
    const reference::StoredRow& stored = *read;
    CEditPermit dlg(m_app, this);
    dlg.m_rowid = rowid;
    // The indexes 0, 1 and 2 follow the order of columns above; shown, given and the edits below
    // use the same order, so a new column must be added at the same place in each.
    dlg.m_permit = stored.text(0);
    dlg.m_countryId = stored.text(1);
    dlg.m_country = m_app.GetCountryName(dlg.m_countryId);
    dlg.m_projectionId = stored.text(2);
    dlg.m_projection = m_app.GetProjectionName(dlg.m_projectionId);
    // Must run after the fields are filled and before shown is taken, since the dialog may settle
    // its ids while it opens.
    dlg.OnInitDialog();
    // What the editor showed, with the ids it holds once open.
    const QStringList shown = {dlg.m_permit, dlg.m_countryId, dlg.m_projectionId};
    if (ui().runModal(dlg) != platform::IDOK) return;
    const QStringList given = {dlg.m_permit, dlg.m_countryId, dlg.m_projectionId};
    std::vector<db::ColumnEdit> edits;
    for (int c = 0; c < 3; ++c) {
        // The permit name is written as text, while the country and projection ids go through
        // IdValue.
        const db::SqlValue value = c == 0 ? db::SqlValue(given[c]) : reference::IdValue(given[c]);
        // Each edit carries the column, the value read before the editor opened and the value
        // worked out from what was shown and what was given.
        edits.push_back({columns[c], stored.values[std::size_t(c)],
                         reference::EditedValue(shown[c], given[c], stored.values[std::size_t(c)], value)});
    }
    // The projection shown for a permit stored without one is a default: stored only where the row still
    // holds none, never by a user who may not edit.
    if (m_app.m_mayEdit != 0)
        db::AddFill(edits, columns[2], reference::IdValue(dlg.countryProjection().shownDefaultId()));
    const wells::WellWriteResult written = wells::UpdatePermit(*m_app.m_mainDb, rowid, edits, stored.readAt);
    // The message gets the country and projection names, not their ids, so the user can recognise
    // what was typed. Only an outcome that is both reported as not stored and of kind Deleted
    // takes the short way out; other refusals go on to the reload.
    if (!reference::SayEditOutcome(
            written.edit, what,
            {db::literal(dlg.m_permit), db::literal(dlg.m_country), db::literal(dlg.m_projection)}) &&
        written.edit.kind == db::RowEditOutcome::Kind::Deleted) {
        RemoveRow(rowid);
        return;
    }
    // Written or not, the list shows what the file holds.
    ReloadRows();
    // The row at the edited row's place is selected again.
    controls::UnselectAllRows(l);
    // The reload may list fewer rows: if the last of five rows was edited, r is 4, and with four
    // rows left nothing is selected.
    if (r < l.GetItemCount()) {
        l.SetItemSelected(r, true);
        l.EnsureVisible(r);
    }
}

void CTablePermits::OnDelete() {
    CListCtrlEx& l = *list();
    std::vector<db::ListedRow> rowids;
    for (const int row : l.GetSelectedRows()) {
        const QString rowid = l.GetCellText(row, wells::PC_ROWID);
        const QString name = l.GetCellText(row, wells::PC_PERMIT);
        // The name seen in the list goes along with the rowid, and the label for messages joins
        // both, as in "Permit North (17)".
        rowids.push_back(listedRow(rowid.toLongLong(), {{QStringLiteral("permit"), name}},
                                   QStringLiteral("Permit %1 (%2)").arg(name, rowid)));
    }
    if (rowids.empty()) {
        ui().messageBox(QStringLiteral("No selected permits!"));
        return;
    }
    const QString question =
        QStringLiteral("Do you really want to delete %1 permits and their coordinates?").arg(rowids.size());
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const db::ListedRowsOutcome deleted = wells::DeletePermits(*m_app.m_mainDb, rowids);
    // On failure the list is left alone and the selection stays, so the command can be tried
    // again.
    if (!deleted.ok()) {
        ui().messageBox(deleted.failure);
        return;
    }
    // Some rows may be deleted while others are left: with five selected and two left the heading
    // reads "3 permits are deleted, 2 are not:".
    ShowRowsLeft(deleted, QStringLiteral("%1 permits are deleted, %2 are not:")
                              .arg(deleted.done.size())
                              .arg(deleted.left.size()));
    ReloadRows();
}

void CTablePermits::OnInsert() {
    {
        // The dialog's result is not looked at; the list is read again even after Cancel. The
        // inner block destroys the dialog before that happens.
        CReadPermit dlg(m_app, this);
        dlg.OnInitDialog();
        ui().runModal(dlg);
    }
    ReloadRows();
}

// Export ------------------------------------------------------------------------------------------

void CTablePermits::OnExportSelected() {
    controls::ListSelectedRows(
        m_app, QStringLiteral("permits"),
        QStringLiteral("Permits %1 (selected from %2)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTablePermits::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("permits"), QStringLiteral("Permits %1").arg(filter().text),
                          *list());
}

void CTablePermits::OnExportFromTextFile() {
    // Zero means there is nothing to export; otherwise the rows picked by the text file are the
    // selection that OnExportSelected writes.
    if (controls::SelectRowsFromTextFile(m_app, *list(), wells::PC_PERMIT, QStringLiteral("permits")) == 0)
        return;
    OnExportSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTablePermits::OnDisplaySelected() {
    // The lambda may hold l by reference because DisplaySelectedRows calls it only before it
    // returns.
    const CListCtrlEx& l = *list();
    wells::DisplaySelectedRows(*this, m_app, &app::DisplayRequests::m_permitIdsToDisplay,
                               QStringLiteral("No permits are selected to display!"),
                               [&l](int row, wells::DisplayItem& item) {
                                   // projectionId is left empty, so DisplaySelectedRows looks it
                                   // up by this name.
                                   item.projection = l.GetCellText(row, wells::PC_PROJECTION);
                                   item.name = l.GetCellText(row, wells::PC_PERMIT);
                                   item.id = l.GetCellText(row, wells::PC_ROWID).toLongLong();
                                   return true;
                               });
}

void CTablePermits::OnDisplayAll() {
    // The selection is what gets displayed, so it must be made first; if the display is cancelled
    // all rows stay selected.
    OnSelectAll();
    OnDisplaySelected();
}

#include "moc_TablePermits.cpp"
