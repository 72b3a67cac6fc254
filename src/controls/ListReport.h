#pragma once

#include "controls/ReportFile.h"

#include <QString>
#include <QStringList>

#include <vector>

class CListCtrlEx;
class CzelmorApp;

namespace controls {

// One column of a list report.
struct ReportColumn {
    QString heading;
    bool rightAligned = false;
    bool chosen = true;
};

// The table of a list report: the heading line, the rule line, one line per row, the rule line and the
// heading line again. Cells are trimmed; a column is as wide as its heading or its longest cell, chosen
// or not, and is followed by one blank. With replaceSpaces the blanks inside a cell become '_'.
QString FormatListTable(const std::vector<ReportColumn>& columns, const std::vector<QStringList>& rows,
                        bool replaceSpaces);

// The lines a list report starts with after a search by list (selected rows, names read, names not
// found), followed by an empty line.
QString FormatSearchSummary(int selectedCount, int requestedCount, const QStringList& notFound);

// Lets the person choose the columns (CColumnsList) and writes the selected rows of list as a table into
// report, after the summary of the list's last search by list; the names not found are printed once.
// False, after "No selected lines to list!", when no row is selected, or when the choice was cancelled.
bool WriteListAsText(ReportFile& report, CListCtrlEx& list);

// Writes the report "<baseName>_<Unix time>.txt" of the selected rows under title and shows it.
void ListSelectedRows(CzelmorApp& app, const QString& baseName, const QString& title, CListCtrlEx& list);

// Selects every row, then lists them as ListSelectedRows does; the rows stay selected.
void ListAllRows(CzelmorApp& app, const QString& baseName, const QString& title, CListCtrlEx& list);

} // namespace controls
