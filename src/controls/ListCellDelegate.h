#pragma once

#include <QStyledItemDelegate>

class CListCtrlEx;

namespace controls {

// Paints the cells of a CListCtrlEx in the colours its owner gives, and selected rows grey while
// the list does not hold the keyboard focus.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListCellDelegate(CListCtrlEx& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CListCtrlEx& m_list;
};

} // namespace controls
