#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class CListCtrlEx;
class QCheckBox;

// The column chooser of a list report: one ticked row per column of the table window's list, and
// whether blanks in the cells are printed as '_'. On IDOK m_chosenColumns holds one flag per column.
class CColumnsList : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 411, IDC_COLUMNLIST = 1425, IDC_REPLACESPACES = 1516 };

    CColumnsList(CListCtrlEx& sourceList, int selectedCount, QWidget* parent = nullptr);
    ~CColumnsList() override;

    // Fills the chooser; runs when the dialog is first shown unless the caller ran it already.
    void OnInitDialog();
    // The check box "replace spaces with underline".
    void OnReplaceSpaces();
    // Appends the tick of every column row to m_chosenColumns and ends with IDOK.
    void OnOK();

    CListCtrlEx* m_sourceList;
    std::vector<int> m_chosenColumns;
    int m_selectedCount = 0;
    int m_columnCount = 0;
    QString m_caption = QStringLiteral("Select columns to list!");
    CListCtrlEx* m_columnList = nullptr;
    int m_replaceSpaces = 0;

    QCheckBox* replaceSpacesBox() const { return m_replaceBox; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* m_replaceBox = nullptr;
    bool m_initialised = false;
};
