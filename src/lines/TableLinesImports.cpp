// The processed-lines table's commands that bring lines in from text files and write CDP coordinates out.
#include "lines/TableLines.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/ReplaceQuestion.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/LinesListing.h"
#include "lines/ReadLines.h"
#include "lines/ReadUKOOA.h"
#include "lines/UkooaWriter.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <cmath>
#include <vector>

using platform::ui;

namespace {

// Result columns of "SELECT rowid,* FROM cdpcoords".
constexpr int kEastingColumn = 3;
constexpr int kNorthingColumn = 4;

} // namespace

void CTableLines::OnInsertLinesFromTextFile() {
    CReadLines dlg(m_app, this);
    dlg.m_projectId.clear();
    dlg.OnInitDialog();
    ui().runModal(dlg);
    // The dialog may have inserted lines before it ended, however it ended.
    ReloadRows();
}

void CTableLines::OnInsertCdpFromUkooaFiles() {
    CReadUKOOA dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files");
    dlg.m_projectId.clear();
    dlg.OnInitDialog();
    ui().runModal(dlg);
    if (dlg.m_lineInserted) ReloadRows();
}

void CTableLines::OnCreateUkooaFile() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No line is selected to display!"), QString(), platform::MB_OK);
        return;
    }
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Give the name of the UKOOA output file!");
    QString fileName;
    QString path;
    // A name that is already a file is asked again unless the person lets it be replaced.
    do {
        if (ui().runModal(ask) != platform::IDOK) return;
        fileName = lines::UkooaWriter::tableFileName(ask.m_text);
        path = controls::ListingPath(m_app, fileName);
    } while (!controls::MayReplace(path));
    // Written whole or not at all: a failed query leaves no half file behind.
    platform::WholeFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(path, file.reason()), QString(), platform::MB_OK);
        return;
    }
    lines::UkooaWriter writer(file.device(), lines::UkooaWriter::Layout::Table);
    std::vector<lines::UkooaOutRow> cdps;
    for (const int row : selected) {
        const QString rowid = list()->GetCellText(row, lines::LC_ROWID);
        const QString line = list()->GetCellText(row, lines::LC_LINE);
        if (!RunQuery(QStringLiteral("SELECT rowid,* FROM cdpcoords WHERE line_id=?"), {rowid})) {
            file.cancel();
            return;
        }
        cdps.clear();
        const int n = recordSet().GetRowCount();
        cdps.reserve(std::size_t(n));
        for (int r = 0; r < n; ++r) {
            lines::UkooaOutRow cdp;
            cdp.easting = std::llround(recordSet().cell(r, kEastingColumn).toDouble());
            cdp.northing = std::llround(recordSet().cell(r, kNorthingColumn).toDouble());
            cdps.push_back(cdp);
        }
        const platform::Status written = writer.writeLine(line, cdps);
        if (!written) {
            file.cancel();
            ui().messageBox(QStringLiteral("%1\n%2").arg(path, written.message()), QString(),
                            platform::MB_OK);
            return;
        }
    }
    if (!file.commit()) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(path, file.reason()), QString(), platform::MB_OK);
        return;
    }
    controls::ShowListing(m_app, fileName);
}
