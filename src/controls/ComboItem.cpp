#include "controls/ComboItem.h"

#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

CComboItem::CComboItem(CListCtrlEx& list, const QStringList& items, int row, int column)
    : QComboBox(list.viewport()), m_items(items), m_column(column), m_row(row), m_list(&list) {
    setObjectName(QString::number(IDC_LCX_COMBOITEM));
    setEditable(false);
    setFont(list.font());
    setMaxVisibleItems(10);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The choices keep the owner's order.
    addItems(m_items);
    setCurrentIndex(-1);
}

void CComboItem::hidePopup() {
    QComboBox::hidePopup();
    // The chosen entry becomes current only after the popup has closed, so the focus goes back to the
    // list (which ends the edit) once the choice has landed.
    QTimer::singleShot(0, this, [this] { returnFocus(); });
}

bool CComboItem::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void CComboItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Never the dialog's default button or its Cancel.
        event->accept();
        returnFocus();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CComboItem::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening its own list moves the focus into the popup; that does not end the edit.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible()) finish();
}

void CComboItem::returnFocus() {
    if (m_ended) return;
    if (m_list) m_list->setFocus(Qt::OtherFocusReason);
    finish(); // when the window is not active no focus event comes
}

void CComboItem::finish() {
    if (m_ended) return;
    m_ended = true;
    const QString text = currentText();
    hide();
    deleteLater();
    // An empty choice passes no text, and the list then leaves the cell alone.
    if (m_list) m_list->EndLabelEdit(m_row, m_column, text.isEmpty() ? nullptr : &text);
}

#include "moc_ComboItem.cpp"
