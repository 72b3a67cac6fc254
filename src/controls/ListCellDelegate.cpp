#include "controls/ListCellDelegate.h"

#include "controls/ListCtrlEx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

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

QString ListCellDelegate::toolTipOf(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return QString();
    // The model gives the whole text of a cell that has more than one line: the cell shows the first.
    const QString lines = index.data(Qt::ToolTipRole).toString();
    if (!lines.isEmpty()) return lines;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty()) return QString();
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws the text inside this rectangle, less a margin on either side, and elides the rest.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    if (cell.fontMetrics.horizontalAdvance(cell.text) <= textRect.width() - 2 * margin) return QString();
    return index.data(Qt::EditRole).toString();
}

bool ListCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString tip = toolTipOf(option, index);
    // Cell texts are plain: one that looks like markup is shown as it reads.
    if (Qt::mightBeRichText(tip))
        tip = QStringLiteral("<p style='white-space:pre'>%1</p>")
                  .arg(tip.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // An empty text hides the tooltip of the cell the pointer left.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    event->setAccepted(!tip.isEmpty());
    return true;
}

} // namespace controls

#include "moc_ListCellDelegate.cpp"
