#include "controls/ListCellDelegate.h"

#include "controls/ListCtrlEx.h"

#include <QApplication>
#include <QPainter>

namespace controls {

ListCellDelegate::ListCellDelegate(CListCtrlEx& list) : QStyledItemDelegate(&list), m_list(list) {}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const bool selected = cell.state & QStyle::State_Selected;
    if (!(selected && m_list.hasFocus())) {
        // Owner colours, or the grey of a selection the list shows while it has no focus.
        const CellColors colors = m_list.GetCellColors(index.row(), index.column());
        cell.state &= ~QStyle::State_Selected;
        cell.state &= ~QStyle::State_HasFocus;
        cell.backgroundBrush = platform::toQColor(colors.background);
        cell.palette.setColor(QPalette::Text, platform::toQColor(colors.text));
        cell.palette.setColor(QPalette::HighlightedText, platform::toQColor(colors.text));
    }
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

} // namespace controls
