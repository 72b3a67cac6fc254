#include "controls/ListSearch.h"

#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace controls {

namespace {

// Rows that fit whole in the list's page (at least one).
int rowsPerPage(const CListCtrlEx& list) {
    const int rowHeight = list.verticalHeader()->defaultSectionSize();
    if (rowHeight <= 0) return 1;
    return std::max(1, list.viewport()->height() / rowHeight);
}

} // namespace

void UnselectAllRows(CListCtrlEx& list) {
    if (QItemSelectionModel* selection = list.selectionModel()) selection->clear();
}

void SearchListByPrefix(const QString& text, int column, CListCtrlEx& list) {
    const int n = list.GetItemCount();
    const int k = rowsPerPage(list);
    UnselectAllRows(list);
    // The model's views read a cell without copying it; the search runs on every keystroke.
    const auto* model = qobject_cast<const ListCtrlModel*>(list.model());
    for (int i = 0; i < n; ++i) {
        const QString copy = model ? QString() : list.GetCellText(i, column);
        const QStringView cell = model ? model->cellView(i, column) : QStringView(copy);
        if (cell.left(text.size()) != text) continue;
        list.SetItemSelected(i, true);
        if (QItemSelectionModel* selection = list.selectionModel()) {
            const int focusColumn = (column >= 0 && column < list.GetColumnCount()) ? column : 0;
            selection->setCurrentIndex(list.model()->index(i, focusColumn), QItemSelectionModel::NoUpdate);
        }
        list.EnsureVisible(std::min(i + k - 1, n - 1));
        // When the list had to scroll up instead, the row itself comes into view at the top.
        list.EnsureVisible(i);
        return;
    }
}

} // namespace controls
