/*
 * Turns the selected rows of a list into a plain-text table and writes it to a report that is then
 * shown. The entry points check the selection and open the report, WriteListAsText asks for the
 * columns and gathers headings and cells, and the two Format functions build the text without
 * touching the list. Listing all rows is the same path after widening the selection. The summary
 * of an earlier search is shared state: writing a report empties its list of missing names.
 */
#include "controls/ListReport.h"

#include "app/zelmorApp.h"
#include "controls/ColumnsList.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace controls {

namespace {

// Headings are read into a buffer of this many characters.
constexpr int kHeadingLength = 100;

// Pads only and never cuts, so a text longer than width would push the later columns out of line;
// the caller measures the widths first.
QString aligned(const QString& text, int width, bool right) {
    return right ? text.rightJustified(width, QLatin1Char(' ')) : text.leftJustified(width, QLatin1Char(' '));
}

} // namespace

// Works in two passes, since a width is known only after all rows are read. For a right-aligned
// heading "Qty" with cells " 12 " and "1500", the width is 4: the rule is "----" and the cells
// come out as "  12" and "1500", each followed by the separating blank.
QString FormatListTable(const std::vector<ReportColumn>& columns, const std::vector<QStringList>& rows,
                        bool replaceSpaces) {
    const size_t n = columns.size();
    std::vector<int> widths(n);
    for (size_t c = 0; c < n; ++c)
        widths[c] = int(columns[c].heading.size());
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList trimmed;
        for (size_t c = 0; c < n; ++c) {
            // A row shorter than the columns gets empty cells, and texts beyond the last column
            // are ignored, so the second pass can index every column.
            const QString text = qsizetype(c) < row.size() ? row[qsizetype(c)].trimmed() : QString();
            widths[c] = std::max(widths[c], int(text.size()));
            trimmed.append(text);
        }
        cells.push_back(std::move(trimmed));
    }

    QString headings;
    QString rule;
    for (size_t c = 0; c < n; ++c) {
        if (!columns[c].chosen) continue;
        headings += aligned(columns[c].heading, widths[c], columns[c].rightAligned) + QLatin1Char(' ');
        rule += QString(widths[c], QLatin1Char('-')) + QLatin1Char(' ');
    }
    headings += QLatin1Char('\n');
    rule += QLatin1Char('\n');

    QString out = headings + rule;
    for (const QStringList& row : cells) {
        for (size_t c = 0; c < n; ++c) {
            if (!columns[c].chosen) continue;
            QString text = row[qsizetype(c)];
            // Done before padding, so the filling blanks stay blanks; swapping one character for
            // one keeps the measured width valid. Headings keep their blanks.
            if (replaceSpaces) text.replace(QLatin1Char(' '), QLatin1Char('_'));
            out += aligned(text, widths[c], columns[c].rightAligned) + QLatin1Char(' ');
        }
        out += QLatin1Char('\n');
    }
    out += rule + headings;
    return out;
}

// Missing names take precedence over the counts. With 3 selected, 5 requested and 2 names missing,
// the first text is used and the names follow one per line. With no names left to print, equal
// counts give the "All" text and different counts the short one.
QString FormatSearchSummary(int selectedCount, int requestedCount, const QStringList& notFound) {
    QString out;
    if (!notFound.isEmpty()) {
        out += QStringLiteral(
                   "%1 items are found from %2 requested items. The following %3 items are not found:\n")
                   .arg(selectedCount)
                   .arg(requestedCount)
                   .arg(notFound.size());
        for (const QString& name : notFound)
            out += name + QLatin1Char('\n');
    } else if (selectedCount == requestedCount) {
        out += QStringLiteral("All %1 requested items are found.\n").arg(requestedCount);
    } else {
        out += QStringLiteral("%1 items are found from %2 requested items.\n")
                   .arg(selectedCount)
                   .arg(requestedCount);
    }
    out += QLatin1Char('\n');
    return out;
}

bool WriteListAsText(ReportFile& report, CListCtrlEx& list) {
    const std::vector<int> selected = list.GetSelectedRows();
    if (selected.empty()) {
        platform::ui().messageBox(QStringLiteral("No selected lines to list!"));
        return false;
    }
    // The selection is read before the dialog opens, and nothing is written or cleared until it is
    // confirmed, so cancelling leaves the report and the search summary as they were.
    CColumnsList chooser(list, int(selected.size()), list.window());
    if (platform::ui().runModal(chooser) != platform::IDOK) return false;
    const bool replaceSpaces = chooser.m_replaceSpaces != 0;

    // The number found is the current selection, not a count kept from the search, so selecting
    // other rows afterwards changes the figure. A requested count of zero suppresses the summary.
    if (SearchSummary* summary = FindSearchSummary(list); summary && summary->requestedCount != 0) {
        report.write(FormatSearchSummary(int(selected.size()), summary->requestedCount, summary->notFound));
        // The names not found are printed once; the counts are repeated until the next search.
        summary->notFound.clear();
    }

    const QAbstractItemModel* model = list.model();
    const int columnCount = list.GetColumnCount();
    std::vector<ReportColumn> columns(size_t(std::max(0, columnCount)));
    for (int c = 0; c < columnCount; ++c) {
        ReportColumn& column = columns[size_t(c)];
        column.heading =
            model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().left(kHeadingLength);
        const auto alignment =
            model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Column 0 always, and right-aligned and centred columns, stand at the right.
        column.rightAligned = c == 0 || !(alignment & Qt::AlignLeft);
        // A column the chooser has no entry for counts as not chosen.
        column.chosen = c < int(chooser.m_chosenColumns.size()) && chooser.m_chosenColumns[size_t(c)] != 0;
    }
    std::vector<QStringList> rows;
    rows.reserve(selected.size());
    // Cells of unchosen columns are collected too, because FormatListTable indexes rows by the
    // full column number.
    for (const int r : selected) {
        QStringList row;
        for (int c = 0; c < columnCount; ++c)
            row.append(list.GetCellText(r, c));
        rows.push_back(std::move(row));
    }
    report.write(FormatListTable(columns, rows, replaceSpaces));
    return true;
}

void ListSelectedRows(CzelmorApp& app, const QString& baseName, const QString& title, CListCtrlEx& list) {
    // Checked before OpenListing, so an empty selection opens no report.
    if (list.GetSelectedCount() == 0) {
        platform::ui().messageBox(QStringLiteral("No selected lines to list!"));
        return;
    }
    const QString fileName = QStringLiteral("%1_%2.txt").arg(baseName).arg(app.GetUnixTimeNow());
    std::unique_ptr<ReportFile> report = OpenListing(app, fileName, title);
    if (!report) return;
    const bool written = WriteListAsText(*report, list);
    // A cancelled column choice still has to close the opened report, but does not show it.
    if (written)
        CloseAndShowListing(app, *report, fileName);
    else
        report->close();
}

void ListAllRows(CzelmorApp& app, const QString& baseName, const QString& title, CListCtrlEx& list) {
    const int rows = list.GetItemCount();
    if (rows > 0 && list.GetColumnCount() > 0 && list.selectionModel()) {
        QAbstractItemModel* model = list.model();
        // The range runs over all columns so that whole rows are selected. An empty list skips
        // this block and ends at the message in ListSelectedRows.
        list.selectionModel()->select(
            QItemSelection(model->index(0, 0), model->index(rows - 1, list.GetColumnCount() - 1)),
            QItemSelectionModel::Select);
        // NoUpdate moves the current cell to the last row without disturbing the selection just
        // made.
        list.selectionModel()->setCurrentIndex(model->index(rows - 1, 0), QItemSelectionModel::NoUpdate);
    }
    ListSelectedRows(app, baseName, title, list);
}

} // namespace controls
