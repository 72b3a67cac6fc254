/*
 * Runs the upholes table: menu commands and keys lead through command ids to handlers that filter,
 * edit, check, export or display the listed upholes. Changes go to the main database first, and
 * the list follows only after the write has reported back. Single edits refresh or remove one row,
 * while the commands that set a field or check layers store all rows at once and then patch the
 * cells through changeCells, which carries the selection over the new sort order. Rows are
 * therefore addressed in three ways: by rowid in the database, by data index in the table's memory
 * and by position on screen.
 */
#include "wells/TableUpholes.h"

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
#include "wells/EditUphole.h"
#include "wells/ReadWells.h"
#include "wells/TableCommands.h"
#include "wells/UpholeWrite.h"
#include "wells/UpholesListing.h"
#include "wells/WellChecks.h"

#include <QMenu>
#include <QMenuBar>

using platform::ui;
using wells::UpholesFilter;

namespace {

// Enter and a double click share the id of the Update entry and Ctrl+Enter that of Display, so the
// keys work through the handlers set in buildMenus.
controls::TableSpec upholesSpec(CzelmorApp& app) {
    controls::TableSpec spec = wells::upholesTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.enterCommand = CTableUpholes::ID_EDIT_UPDATE;
    spec.ctrlEnterCommand = CTableUpholes::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableUpholes::ID_EDIT_UPDATE;
    spec.enterSwallowed = true;
    return spec;
}

} // namespace

CTableUpholes::CTableUpholes(CzelmorApp& app, QWidget* parent) : CTableWindow(app, upholesSpec(app), parent) {
    setWindowTitle(QStringLiteral("Upholes"));
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

// An entry and its handler meet only through the command id: addCommand makes the entry and
// setCommandHandler gives it something to run, so a new command needs a line in both parts.
void CTableUpholes::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection system"));
    addCommand(filter, ID_FILTER_SUBSTRING, QStringLiteral("By substring in uphoole name"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));
    edit->addSeparator();
    addCommand(edit, ID_EDIT_FROMTEXTFILE, QStringLiteral("Insert from text file"));

    QMenu* check = addMenu(QStringLiteral("Check"));
    addCommand(check, ID_CHECK_CLOSE, QStringLiteral("Upholes close"));

    QMenu* set = addMenu(QStringLiteral("Set selected"));
    addCommand(set, ID_SET_COUNTRY, QStringLiteral("Country"));
    addCommand(set, ID_SET_YEAR, QStringLiteral("Year"));
    addCommand(set, ID_SET_PROJECTION, QStringLiteral("Projection"));
    addCommand(set, ID_SET_COMMENT, QStringLiteral("Comment"));

    QMenu* layers = addMenu(QStringLiteral("Layers"));
    addCommand(layers, ID_LAYERS_CHECK, QStringLiteral("Check"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected upholes\tCtrl+Enter"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All upholes"));

    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    setCommandHandler(ID_FILTER_SUBSTRING, [this] { OnFilterSubstring(); });
    setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_EDIT_FROMTEXTFILE, [this] { OnInsertFromTextFile(); });
    setCommandHandler(ID_CHECK_CLOSE, [this] { OnCheckClose(); });
    setCommandHandler(ID_SET_COUNTRY, [this] { OnSetCountry(); });
    setCommandHandler(ID_SET_YEAR, [this] { OnSetYear(); });
    setCommandHandler(ID_SET_PROJECTION, [this] { OnSetProjection(); });
    setCommandHandler(ID_SET_COMMENT, [this] { OnSetComment(); });
    setCommandHandler(ID_LAYERS_CHECK, [this] { OnLayersCheck(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    // The map shows upholes only where there is a map.
    if (app::Windows::view()) {
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelected(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAll(); });
    }
}

// Filters -----------------------------------------------------------------------------------------

void CTableUpholes::OnFilterByCountry() {
    QString rowid, name;
    // PickOne is false after Cancel and also after Clear, so neither of them changes the present
    // filter.
    if (wells::PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                       QStringLiteral("country"), rowid, name))
        ApplyFilter(UpholesFilter::byCountry(rowid, name));
}

void CTableUpholes::OnFilterByProjection() {
    QString rowid, name;
    if (wells::PickOne(m_app, this, QStringLiteral("Select projection system!"),
                       QStringLiteral("projections"), QStringLiteral("projection"), rowid, name))
        ApplyFilter(UpholesFilter::byProjection(rowid, name));
}

void CTableUpholes::OnFilterSubstring() {
    QString typed;
    // OK with nothing typed still counts as an answer and applies the filter with an empty
    // substring; only leaving the dialog without OK keeps the old filter.
    if (wells::AskString(this, QStringLiteral("Give the substring in the uphole name!"), typed))
        ApplyFilter(UpholesFilter::bySubstring(typed));
}

// Edit --------------------------------------------------------------------------------------------

wells::UpholeValues CTableUpholes::valuesOf(const CEditUphole& dlg) {
    // The values are filled by position, so swapping two of these text fields would still compile
    // and store them in the wrong place. The ids are taken, not the names, so the dialog must have
    // worked them out before this is called.
    return {dlg.m_uphole, dlg.m_countryId, dlg.m_projectionId, dlg.m_easting, dlg.m_northing, dlg.m_comment};
}

void CTableUpholes::OnInsert() {
    CEditUphole dlg(m_app, this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The coordinates are passed as the dialog's text together with the program's coordinate
    // factor. On failure the list is not touched, and the text typed is lost with the dialog.
    const wells::WellWriteResult written =
        wells::InsertUphole(*m_app.m_mainDb, valuesOf(dlg), m_app.m_coordinateFactor);
    if (!written.ok) {
        ui().messageBox(written.error);
        return;
    }
    // The new row as a reload shows it, selected and scrolled into view.
    wells::ListInsertedRow(*this, written.rowid);
}

void CTableUpholes::OnUpdate() {
    CListCtrlEx& l = *list();
    const int r = wells::FirstSelectedRow(l, QStringLiteral("No selected uphole!"));
    // The message about the missing selection has already been shown by FirstSelectedRow.
    if (r < 0) return;
    const QString rowid = l.GetCellText(r, wells::UC_ROWID);
    // The editor shows the uphole as the file holds it now, not as the list was filled.
    const QString what = QStringLiteral("Uphole %1").arg(l.GetCellText(r, wells::UC_UPHOLE));
    const std::optional<reference::StoredRow> read = wells::ReadRowToEdit(
        *m_app.m_mainDb, *this, QStringLiteral("upholes"), rowid, wells::UpholeColumns(), what);
    // The reason has been shown by ReadRowToEdit, which also drops the row from the list if it was
    // deleted.
    if (!read) return;
    const reference::StoredRow& stored = *read;
    // One copy of the factor serves both the cells shown in the editor and the edits worked out
    // from them; two different factors would make an untouched coordinate look changed or be
    // scaled wrongly.
    const int factor = m_app.m_coordinateFactor;
    CEditUphole dlg(m_app, this);
    dlg.m_rowid = rowid;
    // The indexes 0 to 5 rely on the order of UpholeColumns: name, country id, projection id,
    // easting, northing, comment. That is also the order in valuesOf.
    dlg.m_uphole = stored.text(0);
    // The dialog is given names here, not ids; the ids are read back from it once OnInitDialog has
    // run.
    dlg.m_country = m_app.GetCountryName(stored.text(1));
    dlg.m_projection = m_app.GetProjectionName(stored.text(2));
    dlg.m_easting = wells::HundredthsCell(stored.text(3), factor);
    dlg.m_northing = wells::HundredthsCell(stored.text(4), factor);
    dlg.m_comment = stored.text(5);
    dlg.OnInitDialog();
    // What the editor showed, with the ids its names gave it.
    const wells::UpholeValues shown = valuesOf(dlg);
    // After Cancel nothing is written and the listed row is not refreshed, even if the editor
    // showed newer values than the list.
    if (ui().runModal(dlg) != platform::IDOK) return;
    const wells::UpholeValues given = valuesOf(dlg);
    // The edits are worked out from three states: the row as stored, the fields as the editor
    // first showed them and the fields as the user left them.
    std::vector<db::ColumnEdit> edits = wells::UpholeEdits(stored, shown, given, factor);
    // The projection shown for an uphole stored without one is a default: stored only where the row still
    // holds none, never by a user who may not edit.
    if (m_app.m_mayEdit != 0)
        db::AddFill(edits, QStringLiteral("projection_id"),
                    reference::IdValue(dlg.countryProjection().shownDefaultId()));
    // readAt belongs to the read the editor opened on, not to the moment of writing, so it must
    // come from the same stored row as the edits.
    const wells::WellWriteResult written = wells::UpdateUphole(*m_app.m_mainDb, rowid, edits, stored.readAt);
    // The editor has closed: a refusal's message keeps what the person gave, and, written or not, the row
    // shows what the file holds.
    wells::FinishRowEdit(
        *this, written.edit, rowid, what,
        {given.name, dlg.m_country, dlg.m_projection, given.easting, given.northing, given.comment});
}

void CTableUpholes::OnDelete() {
    CListCtrlEx& l = *list();
    // With several rows selected only the first is deleted, and the question names it.
    const int r = wells::FirstSelectedRow(l, QStringLiteral("No selected uphole!"));
    if (r < 0) return;
    const QString rowid = l.GetCellText(r, wells::UC_ROWID);
    const QString question =
        QStringLiteral("Really want to delete %1 uphole?").arg(l.GetCellText(r, wells::UC_UPHOLE));
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const QString name = l.GetCellText(r, wells::UC_UPHOLE);
    // The listed name goes along with the rowid, and the label for messages joins both, as in
    // "Uphole U12 (340)".
    const db::ListedRowsOutcome deleted =
        wells::DeleteUphole(*m_app.m_mainDb, listedRow(rowid.toLongLong(), {{QStringLiteral("uphole"), name}},
                                                       QStringLiteral("Uphole %1 (%2)").arg(name, rowid)));
    // The one row is taken out directly, without reading the list again, and only when
    // SayListedDelete reports success.
    if (SayListedDelete(deleted, QStringLiteral("Nothing is deleted:"))) RemoveRow(rowid);
}

void CTableUpholes::OnInsertFromTextFile() {
    {
        CReadWells dlg(m_app, this);
        // The same dialog reads wells too, so the mode must be set before OnInitDialog runs.
        dlg.m_upholeMode = 1;
        dlg.OnInitDialog();
        ui().runModal(dlg);
    }
    // Runs whatever the dialog returned, and ends any filter in force, which might otherwise hide
    // the upholes just read in.
    OnFilterUnfiltered();
}

// Set selected ------------------------------------------------------------------------------------

std::vector<std::int64_t> CTableUpholes::selectedRowids() {
    // An empty result means the user has already been told, so callers simply return. They call
    // this before asking for a value, which spares the user a dialog that would lead to nothing.
    const CListCtrlEx& l = *list();
    std::vector<std::int64_t> rowids;
    for (const int row : l.GetSelectedRows())
        rowids.push_back(l.GetCellText(row, wells::UC_ROWID).toLongLong());
    if (rowids.empty()) ui().messageBox(QStringLiteral("No upholes are selected!"));
    return rowids;
}

// Stores one value for all given rowids, then shows it in the selected rows. value is what the
// database gets and text what the cell shows: for a country these are its rowid and its name, for
// a year the number 1998 and the text "1998".
void CTableUpholes::setSelected(const std::vector<std::int64_t>& rowids, wells::UpholeField field, int column,
                                const db::SqlValue& value, const QString& text) {
    const wells::WellWriteResult written = wells::SetUpholesField(*m_app.m_mainDb, field, value, rowids);
    if (!written.ok) {
        // Nothing was stored; the cells stay as the table holds them.
        ui().messageBox(written.error);
        return;
    }
    // The selection is read again here, so it must still be the one rowids was taken from; between
    // the two there are only modal dialogs.
    CListCtrlEx& l = *list();
    changeCells(l.GetSelectedRows(),
                [this, column, &text](int, int data) { editableRows().setCell(data, column, text); });
}

// Changes cells and keeps the selection although the rows may move. set receives the index within
// rows, for looking up a result, and the data index, for setting the cell; the two differ as soon
// as the list is sorted.
void CTableUpholes::changeCells(const std::vector<int>& rows,
                                const std::function<void(int index, int data)>& set) {
    CListCtrlEx& l = *list();
    // Remembered as data indexes, because screen positions lose their meaning once the rows are
    // attached again.
    std::vector<int> selectedData;
    for (const int row : l.GetSelectedRows())
        selectedData.push_back(l.GetDataRow(row));
    // All cells are changed before the rows are attached again; doing that inside the loop could
    // re-sort the list and make the remaining positions in rows point at other upholes.
    for (std::size_t i = 0; i < rows.size(); ++i)
        set(int(i), l.GetDataRow(rows[i]));
    reattachRows();
    // The same rows stay selected wherever the sort puts them.
    controls::UnselectAllRows(l);
    const int n = l.GetItemCount();
    // Turns the screen order around, from data index to position, with -1 for data that is not on
    // screen. If three rows show data 2, 0 and 1, position becomes {1, 2, 0}, so a remembered data
    // index 2 selects row 0. One pass over the list serves the whole selection.
    std::vector<int> position(std::size_t(std::max(0, n)), -1);
    for (int row = 0; row < n; ++row) {
        const int data = l.GetDataRow(row);
        if (data >= 0 && data < n) position[std::size_t(data)] = row;
    }
    for (const int data : selectedData)
        if (data >= 0 && data < n && position[std::size_t(data)] >= 0)
            l.SetItemSelected(position[std::size_t(data)], true);
}

void CTableUpholes::OnSetCountry() {
    const std::vector<std::int64_t> rowids = selectedRowids();
    if (rowids.empty()) return;
    QString rowid, name;
    // SelectOne is used here, not PickOne, so that Clear counts as an answer: rowid and name are
    // then empty and the selected upholes get an empty country.
    if (wells::SelectOne(m_app, this, QStringLiteral("Select country to set selected upholes!"),
                         QStringLiteral("countries"), QStringLiteral("country"), rowid,
                         name) != platform::IDOK)
        return;
    setSelected(rowids, wells::UpholeField::Country, wells::UC_COUNTRY, rowid, name);
}

void CTableUpholes::OnSetProjection() {
    const std::vector<std::int64_t> rowids = selectedRowids();
    if (rowids.empty()) return;
    QString rowid, name;
    // As with the country, Clear is accepted and passes an empty projection on to the selected
    // upholes.
    if (wells::SelectOne(m_app, this, QStringLiteral("Select projection system to set selected upholes!"),
                         QStringLiteral("projections"), QStringLiteral("projection"), rowid,
                         name) != platform::IDOK)
        return;
    setSelected(rowids, wells::UpholeField::Projection, wells::UC_PROJECTION, rowid, name);
}

void CTableUpholes::OnSetYear() {
    const std::vector<std::int64_t> rowids = selectedRowids();
    if (rowids.empty()) return;
    QString typed;
    if (!wells::AskString(this, QStringLiteral("Give year to set selected upholes!"), typed)) return;
    std::int64_t year = 0;
    // A text that is not a whole number ends the command before anything is stored; the user has
    // to start it again.
    if (!wells::ParseYear(typed, year)) {
        ui().messageBox(QStringLiteral("The year must be a whole number!"));
        return;
    }
    // The cell shows the parsed number written out, not the text as it was typed.
    setSelected(rowids, wells::UpholeField::Year, wells::UC_YEAR, year, QString::number(year));
}

void CTableUpholes::OnSetComment() {
    const std::vector<std::int64_t> rowids = selectedRowids();
    if (rowids.empty()) return;
    QString typed;
    // OK with an empty text is accepted and replaces the comments of the selected upholes with an
    // empty one.
    if (!wells::AskString(this, QStringLiteral("Type comments for selected upholes!"), typed)) return;
    setSelected(rowids, wells::UpholeField::Comment, wells::UC_COMMENT, typed, typed);
}

// Checks ------------------------------------------------------------------------------------------

void CTableUpholes::OnLayersCheck() {
    CListCtrlEx& l = *list();
    const int n = l.GetItemCount();
    std::vector<std::int64_t> rowids;
    rowids.reserve(std::size_t(n));
    // The check covers the whole list, selected or not. The rowids are gathered in screen order,
    // and the verdicts are later matched to the rows by this order alone.
    for (int row = 0; row < n; ++row)
        rowids.push_back(l.GetCellText(row, wells::UC_ROWID).toLongLong());
    const wells::LayersCheckResult checked = wells::CheckUpholeLayers(*m_app.m_mainDb, rowids);
    if (!checked.ok) {
        // Nothing was stored; the cells stay as the table holds them.
        ui().messageBox(checked.error);
        return;
    }
    // The list must not be sorted between gathering the rowids and this call: entry i here has to
    // be the row that gave rowid i.
    const std::vector<int> all = wells::AllRows(l);
    // index finds the verdict and data finds the cell; mixing them up would put results on the
    // wrong uphole in a sorted list.
    changeCells(all, [this, &checked](int index, int data) {
        const wells::LayersVerdict& verdict = checked.verdicts[std::size_t(index)];
        editableRows().setCell(data, wells::UC_LAYERS, QString::number(verdict.layers));
        editableRows().setCell(data, wells::UC_CONTROL, verdict.control);
    });
    // Every checked row ends selected, the last one in view.
    for (const int row : all)
        l.SetItemSelected(row, true);
    // With an empty list n - 1 would be -1, which is no row.
    if (n > 0) l.EnsureVisible(n - 1);
}

void CTableUpholes::OnCheckClose() {
    CListCtrlEx& l = *list();
    // The list stays sorted as the check compared it.
    l.SetSortColumns({wells::UC_EASTING + 1, wells::UC_NORTHING + 1});
    // Read only after the sort, so the report takes the rows in order of easting and then
    // northing. The column list is positional and follows ListedColumns: rowid, name, country,
    // projection, easting, northing.
    const std::vector<wells::ListedWell> rows =
        wells::ListedRowsOf(l, wells::AllRows(l),
                            {wells::UC_ROWID, wells::UC_UPHOLE, wells::UC_COUNTRY, wells::UC_PROJECTION,
                             wells::UC_EASTING, wells::UC_NORTHING});
    const wells::PairsReportTexts texts{QStringLiteral("Upholes closer then 1 meter"),
                                        QStringLiteral("uphole"), 2,
                                        QStringLiteral("%1 upholes are closer then 1 meter")};
    // The time in the file name, as in wellscoordinates_1700000000.txt, keeps a later check from
    // writing over an earlier report.
    wells::WriteReport(m_app, QStringLiteral("wellscoordinates_%1.txt").arg(m_app.GetUnixTimeNow()),
                       QStringLiteral("Upholes %1").arg(filter().text),
                       wells::FormatPairsReport(rows, wells::ClosePairs(rows), texts));
}

// Export ------------------------------------------------------------------------------------------

void CTableUpholes::OnExportSelected() {
    // The heading gives the filter and the number of rows listed, so a reader can tell what the
    // selection was made from.
    controls::ListSelectedRows(
        m_app, QStringLiteral("upholes"),
        QStringLiteral("Upholes %1 (selected from %2)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTableUpholes::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("upholes"), QStringLiteral("Upholes %1").arg(filter().text),
                          *list());
}

void CTableUpholes::OnExportFromTextFile() {
    // Zero means no row to export; otherwise the rows chosen by the text file are the selection
    // that OnExportSelected writes.
    if (controls::SelectRowsFromTextFile(m_app, *list(), wells::UC_UPHOLE, QStringLiteral("upholes")) == 0)
        return;
    OnExportSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTableUpholes::OnDisplaySelected() {
    const CListCtrlEx& l = *list();
    // The lambda's references stay valid because DisplaySelectedRows calls it only before it
    // returns. Leaving projectionId empty makes it look the id up by the projection's name.
    wells::DisplaySelectedRows(
        *this, m_app, &app::DisplayRequests::m_upholeIdsToDisplay,
        QStringLiteral("No well are selected to display!"), [this, &l](int row, wells::DisplayItem& item) {
            const QString rowid = l.GetCellText(row, wells::UC_ROWID);
            item.projection = l.GetCellText(row, wells::UC_PROJECTION);
            // The name is read from the database by rowid, not from the list, at the cost of one
            // query for each row handled.
            item.name = m_app.SelectValue(QStringLiteral("uphole"), QStringLiteral("upholes"),
                                          QStringLiteral("rowid"), rowid);
            item.id = rowid.toLongLong();
            return true;
        });
}

void CTableUpholes::OnDisplayAll() {
    // Display works on the selection, so everything is selected first and stays selected if the
    // display is cancelled.
    OnSelectAll();
    OnDisplaySelected();
}

void CTableUpholes::contextMenu(CListCtrlEx&, const QPoint& globalPos) {
    // The returned pointer must be kept, as it is handed in as the menu to replace next time.
    // Without the edit right the same pointer comes back unchanged.
    m_contextMenu = wells::ShowEditContextMenu(*this, m_app, m_contextMenu, globalPos, IDR_CONTEXT_MENU,
                                               ID_EDIT_UPDATE, ID_EDIT_DELETE);
}

#include "moc_TableUpholes.cpp"
