#pragma once

#include <QString>
#include <QStringList>

class CListCtrlEx;
class CzelmorApp;

namespace controls {

// What the last search by list of one list found: the names read and those that matched no row.
// Each list keeps its own, so a report of another list prints none.
struct SearchSummary {
    int requestedCount = 0;
    QStringList notFound;
};

// The list's summary, made on first use; it lives as long as the list.
SearchSummary& SearchSummaryOf(CListCtrlEx& list);
// The list's summary, or null when the list was never searched.
const SearchSummary* FindSearchSummary(const CListCtrlEx& list);
SearchSummary* FindSearchSummary(CListCtrlEx& list);

// The search by list: the person picks a text file of names, one a line ("Select text file containing
// %s!" with kind), and every row whose cell in column equals one of them exactly is selected. Lines that
// are empty or hold more than one blank-separated word are skipped; the latter are said. Returns the number
// of names read, or 0 when the person cancelled the file choice (nothing changes then) or the file could not
// be read.
int SelectRowsFromTextFile(CzelmorApp& app, CListCtrlEx& list, int column, const QString& kind);

} // namespace controls
