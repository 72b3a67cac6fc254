#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

class CListCtrlEx;

// The in-place edit box of a CListCtrlEx cell. It hands its text back to the list when it loses the
// focus and then goes; Escape puts back the text the cell had when editing began.
class CEditItem : public QLineEdit {
    Q_OBJECT
public:
    CEditItem(CListCtrlEx& list, int row, int column, const QString& initialText);

    int row() const { return m_row; }
    int column() const { return m_column; }
    // Ends the edit now, as a loss of focus would.
    void finish();
    // Ends the edit without telling the list (the list is going away).
    void abandon() { m_ended = true; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<CListCtrlEx> m_list;
    int m_column;
    int m_row;
    QString m_initialText;
    bool m_ended = false;
};
