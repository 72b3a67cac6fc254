#pragma once

#include <QString>

class CListCtrlEx;

namespace controls {

// The incremental search of the table windows and pick dialogs: selects and focuses the first row whose
// cell in column starts with text (case-sensitive) and scrolls it to the top of the page when the list
// must scroll down. No row stays selected when none matches; the rows and their order never change.
void SearchListByPrefix(const QString& text, int column, CListCtrlEx& list);

// Clears the selected and focused state of every row.
void UnselectAllRows(CListCtrlEx& list);

} // namespace controls
