// The processed-lines table's commands that change many lines at once: "Set selected", the year file,
// country and client from the projects, and the links to acquired lines of the same name.
#include "lines/TableLines.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "controls/SelectOne.h"
#include "controls/SelectTxtFile.h"
#include "db/ListedRow.h"
#include "lines/LinesBulkUpdate.h"
#include "lines/LinesListing.h"
#include "platform/Progress.h"
#include "platform/RunClosing.h"
#include "platform/Ui.h"

#include <QFile>

#include <cstdint>
#include <limits>
#include <unordered_map>

using platform::ui;

namespace {

lines::SetSelectedColumn setColumnOf(int listColumn) {
    switch (listColumn) {
    case lines::LC_YEAR:
        return lines::SetSelectedColumn::Year;
    case lines::LC_TYPE:
        return lines::SetSelectedColumn::ProcessingType;
    case lines::LC_CLIENT:
        return lines::SetSelectedColumn::Client;
    case lines::LC_COUNTRY:
        return lines::SetSelectedColumn::Country;
    default:
        return lines::SetSelectedColumn::Projection;
    }
}

// A listed rowid as the number it writes; a cell that is not one plain integer gives a value no stored
// line has (the smallest 64-bit integer, which SQLite never hands out as a rowid of its own).
std::int64_t listedRowid(QStringView text) {
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative) ++i;
    if (i == text.size() || text.size() - i > 18) return none;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return none;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

} // namespace

void CTableLines::setSelected(int column, const QString& caption, const QString& table,
                              const QString& field) {
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No lines are selected!"));
        return;
    }
    db::SqlValue value;
    QString shown;
    if (column == lines::LC_YEAR) {
        CGetString dlg(this);
        dlg.m_caption = caption;
        if (ui().runModal(dlg) != platform::IDOK) return;
        const std::optional<std::int64_t> year = lines::parseYear(dlg.m_text);
        if (!year) {
            ui().messageBox(QStringLiteral("Wrong year: %1").arg(dlg.m_text));
            return;
        }
        value = *year;
        shown = QString::number(*year);
    } else {
        CSelectOne dlg(m_app, this);
        dlg.m_caption = caption;
        dlg.m_table = table;
        dlg.m_column = field;
        if (ui().runModal(dlg) != platform::IDOK) return;
        // The picked rowid as the quoted text it always was: '' after Clear.
        value = dlg.m_rowid;
        shown = dlg.m_value;
    }
    // The selected lines by their place in the rows, which stays put while the list is sorted again.
    std::vector<int> dataRows;
    dataRows.reserve(selected.size());
    QStringList rowids;
    rowids.reserve(qsizetype(selected.size()));
    for (const int row : selected) {
        const int data = l.GetDataRow(row);
        dataRows.push_back(data);
        rowids.append(rows().cell(data, lines::LC_ROWID).toString());
    }
    const platform::Status written =
        lines::setSelectedLines(*m_app.m_mainDb, setColumnOf(column), value, rowids);
    if (!written) {
        ui().messageBox(written.message());
        return;
    }
    // The cells are rewritten where they stand; the list keeps its rows and selection, and sorts once, on
    // the marked column, ascending (nothing moves when that column's order still holds).
    PackedCellTable& cells = editableRows();
    for (const int data : dataRows)
        cells.setCell(data, column, shown);
    l.viewport()->update();
    l.SetSortColumns({sortColumn() + 1});
}

void CTableLines::OnSetSelectedProjection() {
    setSelected(lines::LC_PROJECTION, QStringLiteral("Select projection system to set selected lines!"),
                QStringLiteral("projections"), QStringLiteral("projection"));
}

void CTableLines::OnSetSelectedYear() {
    setSelected(lines::LC_YEAR, QStringLiteral("Give year to set selected lines!"), QString(), QString());
}

void CTableLines::OnSetSelectedProcessingType() {
    setSelected(lines::LC_TYPE, QStringLiteral("Select processing type to set selected lines!"),
                QStringLiteral("processingtypes"), QStringLiteral("processingtype"));
}

void CTableLines::OnSetSelectedClient() {
    setSelected(lines::LC_CLIENT, QStringLiteral("Select client to set selected lines!"),
                QStringLiteral("clients"), QStringLiteral("client"));
}

void CTableLines::OnSetSelectedCountry() {
    setSelected(lines::LC_COUNTRY, QStringLiteral("Select country to set selected lines!"),
                QStringLiteral("countries"), QStringLiteral("country"));
}

void CTableLines::OnUpdateYearFromTextFile() {
    CSelectTxtFile chooser(m_app, this);
    chooser.m_caption = QStringLiteral("Select text file containing 'linename years' rows");
    chooser.m_extension = QStringLiteral("txt");
    if (ui().runModal(chooser) != platform::IDOK) return;
    QFile file(chooser.m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(chooser.m_path, file.errorString()));
        return;
    }
    const lines::YearFile years = lines::parseYearFile(file.readAll());
    file.close();

    const QString name = QStringLiteral("insert year_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("Insert year"));
    if (!report) return;
    report->write(QStringLiteral("The following lines are not found between processed lines in Hungary:\n"));
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Updateing year of processing..."), 0, years.rowCount);
    const auto updated = lines::updateYears(*m_app.m_mainDb, years, *progress);
    progress->finish();
    if (!updated) {
        report->close();
        ui().messageBox(updated.message());
        return;
    }
    int number = 0;
    for (const QString& missing : updated->notFound)
        report->write(QString::asprintf("%4d. ", ++number) + missing + QLatin1Char('\n'));
    // The years given before a Cancel stay; the report says how far the file was read.
    const int rows = int(years.entries.size());
    const platform::RunTally tally{rows, updated->reached, updated->reached, updated->cancelled, QString()};
    if (platform::stoppedShort(tally))
        report->write(QStringLiteral("\n") +
                      platform::runClosingHead(
                          tally, {QStringLiteral("row"), QStringLiteral("rows"), QStringLiteral("read")}) +
                      QLatin1Char('\n'));
    report->write(QStringLiteral("\n%1 lines from %2 are updated").arg(updated->updated).arg(years.rowCount));
    // The years are stored whatever became of the report; a report not written whole is not shown.
    const bool reported = controls::CloseReport(*report);
    // The listed lines show their new year at the next repaint, in their places: one pass over the rows,
    // each rowid read as a number and looked up among the changed lines (the last year a line was given
    // wins), ending once every changed line has its row.
    std::unordered_map<std::int64_t, const QString*> yearOf;
    yearOf.reserve(updated->changed.size());
    for (const auto& [rowid, year] : updated->changed)
        yearOf[rowid.toLongLong()] = &year;
    PackedCellTable& cells = editableRows();
    for (int row = 0; row < cells.rowCount() && !yearOf.empty(); ++row) {
        const auto it = yearOf.find(listedRowid(cells.cell(row, lines::LC_ROWID)));
        if (it == yearOf.end()) continue;
        cells.setCell(row, lines::LC_YEAR, *it->second);
        yearOf.erase(it);
    }
    list()->viewport()->update();
    if (reported) controls::ShowListing(m_app, name);
}

void CTableLines::OnSetCountryClient() {
    const platform::Status done = lines::setCountryClientOfProjects(*m_app.m_mainDb);
    if (!done) {
        ui().messageBox(done.message());
        return;
    }
    ui().messageBox(
        QStringLiteral("country and client of lines are set\nto the contry and client of their project"));
}

void CTableLines::OnLinkAcquiredLines() {
    const QString name = QStringLiteral("paplink_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("papLink"));
    if (!report) return;
    CListCtrlEx& l = *list();
    std::vector<lines::ListedLine> listed;
    listed.reserve(std::size_t(l.GetItemCount()));
    for (int row = 0; row < l.GetItemCount(); ++row)
        listed.push_back({l.GetCellText(row, lines::LC_ROWID), l.GetCellText(row, lines::LC_LINE),
                          l.GetCellText(row, lines::LC_ALINE_ID)});
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Link acquired lines of same name to processed lines..."), 0,
                    l.GetItemCount());
    const auto linked = lines::linkSameNameAcquiredLines(*m_app.m_mainDb, listed, *progress);
    progress->finish();
    if (!linked) {
        report->close();
        ui().messageBox(linked.message());
        return;
    }
    const QHash<QString, int> index = rowIndex();
    PackedCellTable& cells = editableRows();
    for (const lines::LineLink& link : linked->links) {
        const int row = index.value(link.rowid, -1);
        if (row >= 0) {
            cells.setCell(row, lines::LC_ALINE_ID, link.alineId);
            cells.setCell(row, lines::LC_ALINE, link.aline);
        }
        report->write(QStringLiteral("%1 linked to %2\n").arg(link.aline, link.line));
    }
    // Lines changed since the list was read are left as stored, and named; another program only where
    // another connection wrote the file since the listing.
    const db::WritesSince writers =
        linked->skipped.empty() ? db::WritesSince::Nothing : db::WrittenSince(*m_app.m_mainDb, listedAt());
    for (const lines::LinkSkipped& skip : linked->skipped) {
        if (skip.gone) {
            report->write(db::SaidBy(writers, QStringLiteral("%1 not linked: deleted by another program\n"),
                                     QStringLiteral("%1 not linked: deleted\n"))
                              .arg(skip.line));
            continue;
        }
        if (skip.storedLine != skip.line) {
            report->write(db::SaidBy(writers,
                                     QStringLiteral("%1 not linked: renamed to %2 by another program\n"),
                                     QStringLiteral("%1 not linked: renamed to %2\n"))
                              .arg(skip.line, skip.storedLine));
            continue;
        }
        report->write(db::SaidBy(writers,
                                 QStringLiteral("%1 not linked: another program linked it to %2 (%3)\n"),
                                 QStringLiteral("%1 not linked: linked to %2 (%3) since the list was read\n"))
                          .arg(skip.line, skip.aline, skip.alineId));
        const int row = index.value(skip.rowid, -1);
        if (row >= 0) {
            cells.setCell(row, lines::LC_ALINE_ID, skip.alineId);
            cells.setCell(row, lines::LC_ALINE, skip.aline);
        }
    }
    reattachRows();
    // The links made before a Cancel stay; the report says how far the list was taken.
    const platform::RunTally tally{int(listed.size()), linked->reached, linked->reached, linked->cancelled,
                                   QString()};
    if (platform::stoppedShort(tally))
        report->write(platform::runClosingHead(tally, {QStringLiteral("line"), QStringLiteral("lines"),
                                                       QStringLiteral("looked up")}) +
                      QStringLiteral("\n\n"));
    report->write(QStringLiteral("Number of linked lines: %1\n").arg(linked->links.size()));
    controls::CloseAndShowListing(m_app, *report, name);
}
