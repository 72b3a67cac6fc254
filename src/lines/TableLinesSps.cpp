// The processed-lines table's command that writes the SPS files of a line's acquired line.
#include "lines/TableLines.h"

#include "app/Windows.h"
#include "controls/ListCtrlEx.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <cstdint>
#include <vector>

using platform::ui;

void CTableLines::InstallSpsExportCommand() {
    // The writers live above this folder: without them the command stays greyed.
    if (!app::Windows::has<app::SpsExportFields>()) return;
    setCommandHandler(ID_SPS_CREATE, [this] { OnCreateSpsFilesOfSelectedLine(); });
}

void CTableLines::OnCreateSpsFilesOfSelectedLine() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No line is selected!"));
        return;
    }
    // Only the topmost selected line is written.
    const int row = selected.front();
    const QString alineId = list()->GetCellText(row, lines::LC_ALINE_ID);
    bool isRowid = false;
    const std::int64_t alineRowid = alineId.trimmed().toLongLong(&isRowid);
    // A link that names no rowid has no SPS database to write from.
    if (alineId.isEmpty() || !isRowid) {
        ui().messageBox(QStringLiteral("No SPS files of the selected line!"));
        return;
    }
    app::SpsExportFields fields;
    fields.items.push_back(
        app::SpsExportFields::Item::line(list()->GetCellText(row, lines::LC_ALINE), alineRowid));
    fields.offerConversion = 1;
    app::Windows::run<app::SpsExportFields>(this, fields);
}
