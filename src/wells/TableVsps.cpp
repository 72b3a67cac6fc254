/*
 * Builds the menus of the VSP table window and carries out their commands. A menu entry or key
 * leads by its command id to a handler set in buildMenus. Filter handlers ask for a value and pass
 * a VspFilter to ApplyFilter; updating goes from the selected row's rowid to the stored row, the
 * CEditVsp dialog, a database write and back to the list. Export and display work on the list's
 * selection, so displaying everything or exporting from a text file first sets the selection and
 * then runs the handler for selected rows.
 */
#include "wells/TableVsps.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "controls/SearchByList.h"
#include "controls/SelectYear.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/StoredRow.h"
#include "wells/EditVsp.h"
#include "wells/TableCommands.h"
#include "wells/VspListing.h"
#include "wells/VspWrite.h"
#include "wells/WellsListing.h"

#include <QMenu>
#include <QMenuBar>

using platform::ui;
using wells::VspFilter;

namespace {

// A free function, because the base class constructor needs the specification before any member of
// the window exists. It starts from wells::vspTableSpec and adds the window's own keys: Enter and
// double click both lead to Update, Ctrl+Enter to displaying the selection.
controls::TableSpec tableSpec(CzelmorApp& app) {
    controls::TableSpec spec = wells::vspTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.enterCommand = CTableVsps::ID_EDIT_UPDATE;
    spec.ctrlEnterCommand = CTableVsps::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableVsps::ID_EDIT_UPDATE;
    spec.enterSwallowed = true;
    // These ids lead to OnInsert, OnUpdate and OnDelete, the handlers here that write to the
    // database.
    spec.editCommands = {CTableVsps::ID_EDIT_INSERT, CTableVsps::ID_EDIT_UPDATE, CTableVsps::ID_EDIT_DELETE};
    return spec;
}

} // namespace

CTableVsps::CTableVsps(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(app), parent) {
    setWindowTitle(QStringLiteral("VSP acquisitons"));
    // The menu bar is named by its resource number as text, here "341".
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

// Entries and handlers are matched by command id alone, so a new command needs both an addCommand
// and a setCommandHandler under the same id.
void CTableVsps::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    // This window has no projection filter; the entry stays greyed.
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_BYCLIENT, QStringLiteral("By client"));
    addCommand(filter, ID_FILTER_BYYEAR, QStringLiteral("By year"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    // Qt shows the text after the tab as the shortcut; the key itself is bound by ctrlEnterCommand
    // in tableSpec.
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected VSPs\tCtrl+Enter"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All VSPs"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_BYCLIENT, [this] { OnFilterByClient(); });
    setCommandHandler(ID_FILTER_BYYEAR, [this] { OnFilterByYear(); });
    setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    // Tested once, while the window is being built: without a map view the two display entries get
    // no handler, just like "By projection" above.
    if (app::Windows::view()) {
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelected(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAll(); });
    }
}

// Filters -----------------------------------------------------------------------------------------

void CTableVsps::OnFilterByCountry() {
    // SelectOne fills rowid and name; any answer but IDOK leaves the present filter and list as
    // they are.
    QString rowid, name;
    if (wells::SelectOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                         QStringLiteral("country"), rowid, name) == platform::IDOK)
        ApplyFilter(VspFilter::byCountry(rowid, name));
}

// What the menu calls a client is a contractor in the database, so the choice comes from the
// contractors table.
void CTableVsps::OnFilterByClient() {
    QString rowid, name;
    if (wells::SelectOne(m_app, this, QStringLiteral("Select contractor!"), QStringLiteral("contractors"),
                         QStringLiteral("contractor"), rowid, name) == platform::IDOK)
        ApplyFilter(VspFilter::byContractor(rowid, name));
}

void CTableVsps::OnFilterByYear() {
    CSelectYear dlg(m_app, this);
    // Mode, table and column tell the dialog where its years come from, so they have to be set
    // before it runs.
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("avsp");
    dlg.m_column = QStringLiteral("year");
    if (ui().runModal(dlg) != platform::IDOK) return;
    ApplyFilter(VspFilter::byYear(dlg.m_year));
}

// Edit --------------------------------------------------------------------------------------------

wells::VspValues CTableVsps::valuesOf(const CEditVsp& dlg) {
    // The values are matched to the members of VspValues by position. They are texts, so two
    // swapped entries would still compile and end up in each other's column.
    return {dlg.m_vspName, dlg.m_wellId, dlg.m_countryId,  dlg.m_contractorId, dlg.m_typeId, dlg.m_sourceId,
            dlg.m_year,    dlg.m_offset, dlg.m_upperDepth, dlg.m_lowerDepth,   dlg.m_step,   dlg.m_comment};
}

// With no well id, a failed query or a well that is no longer there, the dialog's well fields stay
// as they were and the editor can still open.
void CTableVsps::readWell(CEditVsp& dlg, const QString& wellId) {
    if (wellId.isEmpty()) return;
    if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM wells WHERE rowid=?"), {wellId.toLongLong()}))
        return;
    // The result set belongs to the application. The cells are copied into the dialog before
    // GetProjectionName is called, and nothing is read from the set after that. The query puts
    // rowid ahead of the table's own columns, and the WQ_ positions count on that.
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    if (set.GetRowCount() == 0) return;
    auto cell = [&set](int column) { return set.cell(0, column).toString(); };
    dlg.m_well = cell(wells::WQ_WELL);
    dlg.m_eastingTop = cell(wells::WQ_EASTING);
    dlg.m_northingTop = cell(wells::WQ_NORTHING);
    dlg.m_eastingBottom = cell(wells::WQ_EBOTTOM);
    dlg.m_northingBottom = cell(wells::WQ_NBOTTOM);
    dlg.m_wellComment = cell(wells::WQ_COMMENT);
    dlg.m_projectionId = cell(wells::WQ_PROJECTION_ID);
    dlg.m_projection = m_app.GetProjectionName(dlg.m_projectionId);
}

void CTableVsps::OnInsert() {
    CEditVsp dlg(m_app, this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The dialog's fields are read after it has closed with IDOK. A refused insert shows its error
    // and leaves the list untouched.
    const wells::WellWriteResult written = wells::InsertVsp(*m_app.m_mainDb, valuesOf(dlg));
    if (!written.ok) {
        ui().messageBox(written.error);
        return;
    }
    // The new row as a reload shows it, with its well, selected and scrolled into view.
    wells::ListInsertedRow(*this, written.rowid);
}

// Edits the first selected row, even if several are selected. The row is read afresh, shown,
// compared with what came back and written only if something differs.
void CTableVsps::OnUpdate() {
    CListCtrlEx& l = *list();
    const int r = wells::FirstSelectedRow(l, QStringLiteral("No selected project!"));
    if (r < 0) return;
    const QString rowid = l.GetCellText(r, wells::VC_ROWID);
    // The editor shows the acquisition as the file holds it now, not as the list was filled.
    const QString what = QStringLiteral("VSP %1").arg(l.GetCellText(r, wells::VC_VSP));
    const std::optional<reference::StoredRow> read = wells::ReadRowToEdit(
        *m_app.m_mainDb, *this, QStringLiteral("avsp"), rowid, wells::VspColumns(), what);
    if (!read) return;
    // The numbers given to stored.text() follow the order of wells::VspColumns() passed above: 0
    // is the VSP name, 1 the well id, 11 the comment. A column moved there has to be moved here
    // too.
    const reference::StoredRow& stored = *read;
    CEditVsp dlg(m_app, this);
    dlg.m_rowid = rowid;
    dlg.m_vspName = stored.text(0);
    // The row's own well, whatever other wells share its name.
    dlg.m_wellId = stored.text(1);
    // The row holds ids; the names beside them are looked up for the editor and are not taken from
    // the list's cells.
    dlg.m_countryId = stored.text(2);
    dlg.m_country = m_app.GetCountryName(dlg.m_countryId);
    dlg.m_contractorId = stored.text(3);
    dlg.m_contractor = m_app.GetContractorName(dlg.m_contractorId);
    dlg.m_typeId = stored.text(4);
    dlg.m_typeName = m_app.GetOffsetTypeName(dlg.m_typeId);
    dlg.m_sourceId = stored.text(5);
    dlg.m_sourceName = m_app.GetSourceTypeName(dlg.m_sourceId);
    dlg.m_year = stored.text(6);
    dlg.m_offset = stored.text(7);
    dlg.m_upperDepth = stored.text(8);
    dlg.m_lowerDepth = stored.text(9);
    dlg.m_step = stored.text(10);
    dlg.m_comment = stored.text(11);
    readWell(dlg, dlg.m_wellId);
    // Taken before OnInitDialog, so a value the dialog itself changed while initialising would
    // count as an edit as well.
    const wells::VspValues before = valuesOf(dlg);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const wells::VspValues after = valuesOf(dlg);
    // Puts the twelve values into a list so that two sets can be compared at once. If the step
    // goes from 10 to 20, the lists differ in their eleventh entry and the write goes on; OK
    // without a change ends below with nothing written.
    const auto fields = [](const wells::VspValues& v) {
        return QStringList{v.name, v.wellId, v.countryId,  v.contractorId, v.typeId, v.sourceId,
                           v.year, v.offset, v.upperDepth, v.lowerDepth,   v.step,   v.comment};
    };
    if (fields(before) == fields(after)) return;
    const wells::WellWriteResult written =
        wells::UpdateVsp(*m_app.m_mainDb, rowid, wells::VspEdits(stored, before, after), stored.readAt);
    // The editor has closed: a refusal's message keeps what the person gave, and, written or not, the row
    // shows what the file holds.
    wells::FinishRowEdit(*this, written.edit, rowid, what,
                         {after.name, dlg.m_well, dlg.m_country, dlg.m_contractor, dlg.m_typeName,
                          dlg.m_sourceName, after.year, after.offset, after.upperDepth, after.lowerDepth,
                          after.step, after.comment});
}

// Deletes one acquisition, the first selected, after a question. Rowid and name are copied before
// the question is asked, so the row's place in the list no longer matters afterwards.
void CTableVsps::OnDelete() {
    CListCtrlEx& l = *list();
    const int r = wells::FirstSelectedRow(l, QStringLiteral("No selected project!"));
    if (r < 0) return;
    const QString rowid = l.GetCellText(r, wells::VC_ROWID);
    const QString name = l.GetCellText(r, wells::VC_VSP);
    // The rowid tells apart acquisitions of the same name, as in "A-1 (12)". Both texts go into
    // one arg() call, so a "%2" inside the name is not taken for a placeholder.
    const QString question = QStringLiteral("Really want to delete %1 (%2) VSP?").arg(name, rowid);
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    // The name shown in the list goes along with the rowid, so the delete knows which row the
    // person saw.
    const db::ListedRowsOutcome deleted =
        wells::DeleteVsp(*m_app.m_mainDb, listedRow(rowid.toLongLong(), {{QStringLiteral("vsp_name"), name}},
                                                    QStringLiteral("VSP %1 (%2)").arg(name, rowid)));
    // The row leaves the list only after SayListedDelete has returned true.
    if (SayListedDelete(deleted, QStringLiteral("Nothing is deleted:"))) RemoveRow(rowid);
}

// Export ------------------------------------------------------------------------------------------

void CTableVsps::OnExportSelected() {
    // The count in the title is that of the listed rows, not of the selected ones: 3 selected out
    // of 40 gives "selected from 40 VSP".
    controls::ListSelectedRows(m_app, QStringLiteral("vsp"),
                               QStringLiteral("VSP acquisitions %1 (selected from %2 VSP)")
                                   .arg(filter().text)
                                   .arg(list()->GetItemCount()),
                               *list());
}

void CTableVsps::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("vsp"),
                          QStringLiteral("VSP acquisitions %1").arg(filter().text), *list());
}

void CTableVsps::OnExportFromTextFile() {
    // Zero means that no row was selected from the file, and then no listing is written.
    if (controls::SelectRowsFromTextFile(m_app, *list(), wells::VC_VSP, QStringLiteral("acquired VSP")) == 0)
        return;
    OnExportSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTableVsps::OnDisplaySelected() {
    // The callback turns a list row into an item for the map. The item's id is that of the well,
    // not of the acquisition, so two acquisitions in well 7 both give 7.
    const CListCtrlEx& l = *list();
    wells::DisplaySelectedRows(
        *this, m_app, &app::DisplayRequests::m_wellIdsToDisplay, QString(),
        [this, &l](int row, wells::DisplayItem& item) {
            const QString wellId = l.GetCellText(row, wells::VC_WELL_ID);
            if (wellId.isEmpty()) return false;
            const QString wells = QStringLiteral("wells"), rowid = QStringLiteral("rowid");
            // Name and projection are read from the well's row in the database, not from the list.
            item.projectionId = m_app.SelectValue(QStringLiteral("projection_id"), wells, rowid, wellId);
            item.projection = m_app.GetProjectionName(item.projectionId);
            item.name = m_app.SelectValue(QStringLiteral("well"), wells, rowid, wellId);
            item.id = wellId.toLongLong();
            return true;
        });
}

// The rows stay selected afterwards, since the display works through the selection.
void CTableVsps::OnDisplayAll() {
    OnSelectAll();
    OnDisplaySelected();
}

void CTableVsps::contextMenu(CListCtrlEx&, const QPoint& globalPos) {
    // The former menu is handed in and the returned one kept, which is what lastContextMenu()
    // gives out.
    m_contextMenu = wells::ShowEditContextMenu(*this, m_app, m_contextMenu, globalPos, IDR_CONTEXT_MENU,
                                               ID_EDIT_UPDATE, ID_EDIT_DELETE);
}

#include "moc_TableVsps.cpp"
