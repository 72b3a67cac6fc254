#include "controls/ListBoxEx.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent) {
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListBoxEx::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

void CListBoxEx::mousePressEvent(QMouseEvent* event) {
    // A list box leaves its selection alone on a right click; only the context menu is asked for.
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void CListBoxEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

#include "moc_ListBoxEx.cpp"
