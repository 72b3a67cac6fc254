// The "Export" and "List" reports of the processed-lines table: text files of the listed rows that open
// in the text editor; none of them changes the database.
#include "lines/TableLines.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "lines/LinesListing.h"
#include "lines/LinesReports.h"

#include <functional>

namespace {

// Opens the report under title, writes "Lines %s" with the filter text, then the body, and shows it. The
// list is sorted by name only once the report is open.
void writeLinesReport(CzelmorApp& app, CListCtrlEx& list, const QString& fileName, const QString& title,
                      const QString& filterText, const std::function<QString()>& body) {
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(app, fileName, title);
    if (!report) return;
    report->write(QStringLiteral("Lines %1\n\n").arg(filterText));
    // The list stays sorted by name, as the report reads it.
    list.SetSortColumns({lines::LC_LINE + 1});
    report->write(body());
    controls::CloseAndShowListing(app, *report, fileName);
}

} // namespace

void CTableLines::InstallReportCommands() {
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    setCommandHandler(ID_LIST_SAMENAMES, [this] { OnListSameLineNames(); });
    setCommandHandler(ID_LIST_CHECKLENGTH, [this] { OnCheckProcessingLength(); });
}

void CTableLines::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("processed_lines"),
                          QStringLiteral("Processed lines %1").arg(filter().text), *list());
}

void CTableLines::OnExportSelected() {
    controls::ListSelectedRows(m_app, QStringLiteral("processed_lines"),
                               QStringLiteral("Processed lines %1 (selected from %2 lines)")
                                   .arg(filter().text)
                                   .arg(list()->GetItemCount()),
                               *list());
}

void CTableLines::OnExportFromTextFile() {
    if (controls::SelectRowsFromTextFile(m_app, *list(), lines::LC_LINE, QStringLiteral("processed line")) ==
        0)
        return;
    OnExportSelected();
}

void CTableLines::OnListSameLineNames() {
    const QString fileName = QStringLiteral("sameLineNames_%1.txt").arg(m_app.GetUnixTimeNow());
    CListCtrlEx& l = *list();
    writeLinesReport(
        m_app, l, fileName, QStringLiteral("Processed lines with same name"), filter().text, [&l] {
            std::vector<lines::SameNameRow> rows;
            rows.reserve(size_t(l.GetItemCount()));
            for (int r = 0; r < l.GetItemCount(); ++r)
                rows.push_back({l.GetCellText(r, lines::LC_LINE), l.GetCellText(r, lines::LC_PROJECT_NUMBER),
                                l.GetCellText(r, lines::LC_PROJECT), l.GetCellText(r, lines::LC_CLIENT)});
            return lines::FormatSameLineNames(rows);
        });
}

void CTableLines::OnCheckProcessingLength() {
    const QString fileName = QStringLiteral("processinglength_%1.txt").arg(m_app.GetUnixTimeNow());
    CListCtrlEx& l = *list();
    writeLinesReport(m_app, l, fileName, QStringLiteral("Estimated processing length"), filter().text, [&l] {
        std::vector<lines::LengthCheckRow> rows;
        rows.reserve(size_t(l.GetItemCount()));
        for (int r = 0; r < l.GetItemCount(); ++r)
            rows.push_back({l.GetCellText(r, lines::LC_ROWID), l.GetCellText(r, lines::LC_LINE),
                            l.GetCellText(r, lines::LC_TYPE), l.GetCellText(r, lines::LC_GFPLENGTH),
                            l.GetCellText(r, lines::LC_CDPLENGTH)});
        return lines::FormatProcessingLength(rows);
    });
}
