// The acquired-lines window's commands that move lines between the window and files: the SPS import,
// the SPS export of selected lines, the row listings and the listing of lines sharing a name.
#include "acquisition/GlobalTableSps2D.h"
#include "acquisition/Sps2DFiles.h"
#include "acquisition/Sps2DListing.h"
#include "acquisition/TableSPS2D.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "platform/Ui.h"
#include "sps/ReadSPS2D.h"
#include "sps/SpsExportRun.h"

using namespace acquisition;
using platform::ui;

// Each handler captures this window by pointer, so a command may run only while the window exists.
void CTableSPS2D::InstallSpsFileCommands() {
    setCommandHandler(ID_SPS_INSERT, [this] { OnInsertSpsFiles(); });
    setCommandHandler(ID_SPS_CREATE_SELECTED, [this] { CreateSpsFilesOfSelected(); });
    setCommandHandler(ID_SPS_CREATE_FROMTEXTFILE, [this] { OnCreateSpsFilesFromTextFile(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    setCommandHandler(ID_CHECK_SAMENAMES, [this] { ListSameLineNames(); });
}

// Lists the lines again when the dialog ends with anything but Cancel, and also after Cancel if
// the import had already inserted or replaced lines by then. Without that second test the grid
// would keep showing the state before the import.
void CTableSPS2D::OnInsertSpsFiles() {
    int result = platform::IDCANCEL;
    bool loaded = false;
    {
        CReadSPS2D dlg(m_app, this);
        dlg.m_projectId.clear();
        dlg.m_spsOnly = 1;
        // This window lists its lines again below; the dialog need not refresh it as well.
        dlg.m_openerReloadsAcquiredLines = GlobalTableSps2D::instance().window() == this;
        dlg.OnInitDialog();
        result = ui().runModal(dlg);
        // This reference points into the dialog, so the flag is worked out inside the block,
        // before the dialog is destroyed.
        const sps::SpsImport2D& import = dlg.import();
        loaded = !import.m_insertedAlineIds.isEmpty() || !import.m_replacedAlineIds.isEmpty();
    }
    if (result != platform::IDCANCEL || loaded) ReloadRows();
}

// Hands the export one item per selected row, with the line's rowid and name. The projection texts
// are gathered in the same row order, repeats included, and go to OfferConversionOf, whose answer
// is passed on to the export.
void CTableSPS2D::CreateSpsFilesOfSelected() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No line is selected!"));
        return;
    }
    QStringList projections;
    std::vector<sps::SpsExportItem> items;
    for (const int row : selected) {
        projections.append(list()->GetCellText(row, AC_PROJECTION));
        sps::SpsExportItem item;
        item.lineId = list()->GetCellText(row, AC_ROWID);
        item.lineName = list()->GetCellText(row, AC_LINE);
        items.push_back(item);
    }
    sps::RunSpsExport(m_app, this, items, OfferConversionOf(projections));
}

// The names in the text file become the grid's selection, and the export then works as if the rows
// had been picked by hand. A result of 0 ends the command before the box about an empty selection
// can appear.
void CTableSPS2D::OnCreateSpsFilesFromTextFile() {
    if (controls::SelectRowsFromTextFile(m_app, *list(), AC_LINE, QStringLiteral("acquired line")) == 0)
        return;
    CreateSpsFilesOfSelected();
}

void CTableSPS2D::OnExportSelected() {
    controls::ListSelectedRows(m_app, QStringLiteral("alines"),
                               QStringLiteral("Acquired seismic lines %1 (selected from %2)")
                                   .arg(filter().text)
                                   .arg(list()->GetItemCount()),
                               *list());
}

void CTableSPS2D::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("alines"),
                          QStringLiteral("Acquired seismic lines %1").arg(filter().text), *list());
}

void CTableSPS2D::OnExportFromTextFile() {
    if (controls::SelectRowsFromTextFile(m_app, *list(), AC_LINE, QStringLiteral("acquired lines")) == 0)
        return;
    OnExportSelected();
}

// Sorts the visible grid by line name before copying its rows, so equal names stand next to each
// other in the copied rows. The grid keeps this order afterwards.
void CTableSPS2D::ListSameLineNames() {
    const QString name = QStringLiteral("sameALinesNames_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("Acquired lines with same name"));
    // Without a report the command stops here, before the grid's order is touched.
    if (!report) return;
    report->write(QStringLiteral("Lines %1\n\n").arg(filter().text));
    CListCtrlEx& l = *list();
    // The sort takes the column index plus one, while GetCellText takes the plain index.
    l.SetSortColumns({AC_LINE + 1});
    std::vector<SameNameRow> rows;
    rows.reserve(std::size_t(l.GetItemCount()));
    for (int row = 0; row < l.GetItemCount(); ++row)
        rows.push_back({l.GetCellText(row, AC_LINE), l.GetCellText(row, AC_ROWID),
                        l.GetCellText(row, AC_COUNTRY), l.GetCellText(row, AC_YEAR)});
    report->write(sameLineNamesText(rows));
    controls::CloseAndShowListing(m_app, *report, name);
}
