#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class CListCtrlEx;

// The in-place drop-down list of a CListCtrlEx cell, filled with the owner's choices. When its list
// closes it hands the chosen text back to the list and goes; an empty choice changes nothing.
class CComboItem : public QComboBox {
    Q_OBJECT
public:
    CComboItem(CListCtrlEx& list, const QStringList& items, int row, int column);

    int row() const { return m_row; }
    int column() const { return m_column; }
    const QStringList& items() const { return m_items; }
    // Ends the edit now, as a loss of focus would.
    void finish();
    // Ends the edit without telling the list (the list is going away).
    void abandon() { m_ended = true; }

    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void returnFocus();

    QStringList m_items;
    int m_column;
    int m_row;
    QPointer<CListCtrlEx> m_list;
    bool m_ended = false;
};
