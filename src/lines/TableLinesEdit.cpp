// The "Edit" popup of the processed-lines table: the editors on the selected line, and delete.
#include "lines/TableLines.h"

#include "app/Numbers.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/ListedRow.h"
#include "db/Statement.h"
#include "lines/EditLine.h"
#include "lines/EditRLine.h"
#include "lines/LinesBulkUpdate.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>

using platform::ui;

namespace {

// The type cell is compared with this text exactly, case included, to choose between the two
// editors.
QString regionalLineType() {
    return QStringLiteral("regional line");
}

} // namespace

// Maps the text of each rowid to its position in the packed data rows, which can differ from the
// display row that the list's own calls take once the list is sorted. The map is built anew at
// each call and goes stale as soon as a row is added or removed, so OnDeleteLine asks for it just
// before removeRow.
QHash<QString, int> CTableLines::rowIndex() const {
    QHash<QString, int> index;
    const PackedCellTable& cells = rows();
    index.reserve(cells.rowCount());
    for (int r = 0; r < cells.rowCount(); ++r)
        index.insert(cells.cell(r, lines::LC_ROWID).toString(), r);
    return index;
}

// Fills m_selected from the cells of one display row, so the editors start from what the list
// shows. The ids come from the database: most are looked up by the name in the cell, the
// projection's by the line's rowid.
void CTableLines::LoadSelectedRow(int row) {
    CListCtrlEx& l = *list();
    const auto cell = [&l, row](int column) { return l.GetCellText(row, column); };
    SelectedLine& s = m_selected;
    // Starting from an empty SelectedLine keeps anything of the previously edited line from
    // reaching the next editor.
    s = SelectedLine{};
    s.rowid = cell(lines::LC_ROWID);
    s.line = cell(lines::LC_LINE);
    s.project = cell(lines::LC_PROJECT);
    s.projectNumber2 = cell(lines::LC_PROJECT_NUMBER);
    s.country = cell(lines::LC_COUNTRY);
    s.year = cell(lines::LC_YEAR);
    s.client = cell(lines::LC_CLIENT);
    s.cdpCoords = cell(lines::LC_CDPXY);
    s.alineId = cell(lines::LC_ALINE_ID);
    s.aline = cell(lines::LC_ALINE);
    s.processingType = cell(lines::LC_TYPE);
    s.processor = cell(lines::LC_PROCESSOR);
    s.projection = cell(lines::LC_PROJECTION);
    s.numberOfRecords = cell(lines::LC_RECORDS);
    s.minGfp = cell(lines::LC_MINGFP);
    s.maxGfp = cell(lines::LC_MAXGFP);
    s.gfpGap = cell(lines::LC_GFPGAP);
    s.gfpLength = cell(lines::LC_GFPLENGTH);
    s.minCdp = cell(lines::LC_MINCDP);
    s.maxCdp = cell(lines::LC_MAXCDP);
    s.cdpGap = cell(lines::LC_CDPGAP);
    s.cdpLength = cell(lines::LC_CDPLENGTH);
    s.comment = cell(lines::LC_COMMENT);
    s.countryId = m_app.GetCountryId(s.country);
    // An empty cell gives an empty id without a query, instead of a search for a row whose name is
    // empty.
    const auto lookUp = [this](const char* table, const char* column, const QString& name) {
        return name.isEmpty() ? QString()
                              : m_app.SelectValue(QStringLiteral("rowid"), QString::fromLatin1(table),
                                                  QString::fromLatin1(column), name);
    };
    s.projectId = lookUp("projects", "project", s.project);
    s.clientId = lookUp("clients", "client", s.client);
    s.processorId = lookUp("processors", "processor", s.processor);
    // The line's own projection: a projection name may be used by several countries.
    s.projectionId = m_app.SelectValue(QStringLiteral("projection_id"), QStringLiteral("lines"),
                                       QStringLiteral("rowid"), s.rowid);
}

// Edits the topmost selected row only: with display rows 4, 7 and 9 selected, row 4 is taken. The
// editors read m_selected, so LoadSelectedRow has to run before either is chosen.
void CTableLines::OnUpdateLine() {
    if (!m_app.m_mayEdit) return;
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) return;
    const int row = selected.front();
    LoadSelectedRow(row);
    const bool rewritten = m_selected.processingType == regionalLineType() ? EditRegionalLine() : EditLine();
    if (!rewritten) return;
    // The sort and the search below read the list, so the changed rows are attached to it first.
    reattachRows();
    // SetSortColumns counts columns from 1 while sortColumn() counts from 0, so column 0 is passed
    // as 1. The sort is repeated because the edit may have changed the value the list is ordered
    // by.
    l.SetSortColumns({sortColumn() + 1});
    // The edited line stays the one selected wherever the sort put it (a deleted one leaves the row
    // selected that took its place).
    int edited = -1;
    for (int r = 0; r < l.GetItemCount() && edited < 0; ++r)
        if (l.GetCellText(r, lines::LC_ROWID) == m_selected.rowid) edited = r;
    if (edited >= 0) {
        controls::UnselectAllRows(l);
        l.SetItemSelected(edited, true);
        // NoUpdate moves the keyboard position without touching the selection just made.
        l.selectionModel()->setCurrentIndex(l.model()->index(edited, 0), QItemSelectionModel::NoUpdate);
        l.EnsureVisible(edited);
    }
    l.setFocus();
}

// Returns true while the table is to stay open. m_reshowParent is shared through the application
// object: a command that ends the windows in favour of the map sets it to 0, as
// OnDisplaySelectedLines does, and any value but 1 closes this table too.
bool CTableLines::afterEditor() {
    if (m_app.m_reshowParent == 1) return true;
    // The editor put something on the map and ended the chain of windows.
    controls::EndRun(*this, platform::IDOK);
    return false;
}

// Runs CEditLine on the line in m_selected and returns whether OnUpdateLine still has to attach,
// sort and select again. After a delete it returns false, because ListAgain has already listed the
// lines anew.
bool CTableLines::EditLine() {
    // A reference, not a copy: m_selected must keep its rowid until UpdateRows below and the
    // search in OnUpdateLine have used it.
    const SelectedLine& s = m_selected;
    CEditLine dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Edit processed line");
    dlg.m_rowid = s.rowid;
    dlg.m_lineName = s.line;
    dlg.m_projectName = s.project;
    dlg.m_projectId = s.projectId;
    dlg.m_projectNumber = s.projectNumber2;
    dlg.m_processorName = s.processor;
    dlg.m_processorId = s.processorId;
    dlg.m_countryName = s.country;
    dlg.m_countryId = s.countryId;
    dlg.m_clientName = s.client;
    dlg.m_clientId = s.clientId;
    dlg.m_projectionName = s.projection;
    dlg.m_projectionId = s.projectionId;
    dlg.m_processingTypeName = s.processingType;
    dlg.m_year = s.year;
    dlg.m_comment = s.comment;
    dlg.m_numberOfRecords = s.numberOfRecords;
    dlg.m_minGfp = s.minGfp;
    dlg.m_maxGfp = s.maxGfp;
    dlg.m_gfpGap = s.gfpGap;
    dlg.m_gfpLength = s.gfpLength;
    dlg.m_firstCdp = s.minCdp;
    dlg.m_lastCdp = s.maxCdp;
    dlg.m_cdpGap = s.cdpGap;
    dlg.m_cdpLength = s.cdpLength;
    dlg.m_alineId = s.alineId;
    dlg.m_alineName = s.aline;
    dlg.m_listedAt = listedAt();
    dlg.OnInitDialog();
    // OnInitDialog may already find the row deleted, and then the dialog is never shown. The same
    // question is asked again after the run, since the row can also go while the editor is open.
    if (!dlg.rowDeleted()) controls::RunInPlaceOf(*this, m_app.m_reshowParent, [&] { ui().runModal(dlg); });
    afterEditor();
    if (dlg.rowDeleted()) {
        // The editor said the list is refreshed.
        ListAgain();
        return false;
    }
    // The row shows the stored line as a refill would, whichever way the editor ended: a refused OK, the
    // link written at once or another program's change are in the file, not in the old row.
    UpdateRows({s.rowid});
    return true;
}

// The counterpart of EditLine for lines of the regional type. CEditRLine gets no project number,
// record count, GFP range or acquired line, so a new field in SelectedLine has to be passed on in
// both methods if both editors need it.
bool CTableLines::EditRegionalLine() {
    const SelectedLine& s = m_selected;
    CEditRLine dlg(m_app, this);
    dlg.m_rowid = s.rowid;
    dlg.m_line = s.line;
    dlg.m_project = s.project;
    dlg.m_projectId = s.projectId;
    dlg.m_processor = s.processor;
    dlg.m_processorId = s.processorId;
    dlg.m_country = s.country;
    dlg.m_countryId = s.countryId;
    dlg.m_client = s.client;
    dlg.m_clientId = s.clientId;
    dlg.m_projection = s.projection;
    dlg.m_projectionId = s.projectionId;
    dlg.m_processingType = s.processingType;
    dlg.m_year = s.year;
    dlg.m_comment = s.comment;
    dlg.m_cdpGap = s.cdpGap;
    dlg.m_firstCdp = s.minCdp;
    dlg.m_lastCdp = s.maxCdp;
    dlg.m_cdpLength = s.cdpLength;
    dlg.m_listedAt = listedAt();
    dlg.OnInitDialog();
    if (!dlg.rowDeleted()) controls::RunInPlaceOf(*this, m_app.m_reshowParent, [&] { ui().runModal(dlg); });
    afterEditor();
    if (dlg.rowDeleted()) {
        ListAgain();
        return true;
    }
    // The row shows the stored line as a refill would, whichever way the editor ended: what OK left
    // unwritten, another program's values and a refused OK are in the file, not in the editor's fields.
    UpdateRows({s.rowid});
    return true;
}

// Deletes the topmost selected line after a question. The database comes first, then the map view,
// then the list, so a refused delete leaves both the map and the list as they were.
void CTableLines::OnDeleteLine() {
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) return;
    const int row = selected.front();
    // Read before the rows are attached again and selected anew, as either may scroll the list.
    const int scroll = l.verticalScrollBar()->value();
    const QString rowid = l.GetCellText(row, lines::LC_ROWID);
    const QString name = l.GetCellText(row, lines::LC_LINE);
    const QString question =
        QStringLiteral("Do you really want to delete %1 (%2) line from the 'lines'\nand possible 'cdpcoords' "
                       "table as well?")
            .arg(name, rowid);
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const db::ListedRowsOutcome deleted =
        lines::deleteLine(*m_app.m_mainDb, listedRow(rowid.toLongLong(), {{QStringLiteral("line"), name}},
                                                     QStringLiteral("Line %1 (%2)").arg(name, rowid)));
    // When this returns false, nothing below may run: the line is still to be listed and drawn.
    if (!SayListedDelete(deleted, QStringLiteral("Nothing is deleted:"))) return;
    if (app::View* view = app::Windows::view()) view->LinesDeleted({std::int64_t(app::IntegerValue(rowid))});
    // The display row cannot be used here, because removeRow takes a position in the data rows. A
    // rowid that is not found gives -1 and removes nothing.
    const int data = rowIndex().value(rowid, -1);
    if (data >= 0) editableRows().removeRow(data);
    reattachRows();
    controls::UnselectAllRows(l);
    const int count = l.GetItemCount();
    if (count > 0) {
        // The selection goes to the row that moved up into the gap, or to the new last one.
        // Deleting row 3 of 10 selects row 3 again; deleting row 9, the last, leaves 9 rows and
        // selects min(9, 8) = 8.
        const int next = std::min(row, count - 1);
        l.SetItemSelected(next, true);
        l.selectionModel()->setCurrentIndex(l.model()->index(next, 0), QItemSelectionModel::NoUpdate);
    }
    // The view stays where it was.
    l.verticalScrollBar()->setValue(scroll);
    setCounts(listedCount() - 1, totalCount() - 1);
}

// Returns null when editing is not allowed, and contextMenu then shows nothing. Both commands need
// a row to work on, so they are greyed while none is selected.
QMenu* CTableLines::CreateContextMenu() {
    if (!m_app.m_mayEdit) return nullptr;
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::number(IDR_CONTEXT_MENU));
    // popup() returns at once while the menu is still open, so the menu has to live on the heap
    // and delete itself when it closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    const bool any = list()->GetSelectedCount() > 0;
    const std::pair<int, const char*> items[] = {{ID_EDIT_UPDATE, "Update"}, {ID_EDIT_DELETE, "Delete"}};
    for (const auto& [id, label] : items) {
        QAction* action = popup->addAction(QString::fromLatin1(label));
        action->setObjectName(QString::number(id));
        action->setEnabled(any);
        // The lambda runs long after the loop has ended and needs its own copy of the id; a plain
        // variable is also capturable where a structured binding may not be.
        const int command = id;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    return popup;
}

void CTableLines::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    if (QMenu* popup = CreateContextMenu()) popup->popup(globalPos);
}
