#pragma once

#include <QStyledItemDelegate>

class CListCtrlEx;

namespace controls {

// Paints the cells of a CListCtrlEx in the colours its owner gives, and selected rows grey while
// the list does not hold the keyboard focus; a cell whose text is cut or has more than one line shows its
// whole text as its tooltip.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListCellDelegate(CListCtrlEx& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The tooltip of a cell: its whole text when the cell shows only part of it, else empty.
    QString toolTipOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    CListCtrlEx& m_list;
};

} // namespace controls
