#include "controls/EditItem.h"

#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"

#include <QFocusEvent>
#include <QKeyEvent>

CEditItem::CEditItem(CListCtrlEx& list, int row, int column, const QString& initialText)
    : QLineEdit(list.viewport()), m_list(&list), m_column(column), m_row(row), m_initialText(initialText) {
    setObjectName(QString::number(IDC_LCX_EDITITEM));
    setFont(list.font());
    setText(initialText);
}

bool CEditItem::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Enter, Escape, Delete and every Ctrl key belong to the edit box, not to the dialog's
        // default button, its Cancel or its shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            event->accept();
            return true;
        default:
            if (key->modifiers() & Qt::ControlModifier) {
                event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void CEditItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        setText(m_initialText);
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (m_list) m_list->setFocus(Qt::OtherFocusReason);
        finish(); // when the window is not active no focus event comes
        return;
    default:
        QLineEdit::keyPressEvent(event);
        if (event->modifiers() & Qt::ControlModifier) event->accept();
        return;
    }
}

void CEditItem::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup of the edit box itself (its context menu) does not end the edit.
    if (event->reason() != Qt::PopupFocusReason) finish();
}

void CEditItem::finish() {
    if (m_ended) return;
    m_ended = true;
    const QString text = this->text();
    hide();
    deleteLater();
    if (m_list) m_list->EndLabelEdit(m_row, m_column, &text);
}

#include "moc_EditItem.cpp"
