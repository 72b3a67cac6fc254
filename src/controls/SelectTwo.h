#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;

// Picks one row of a table of the main database, shown by two columns. On IDOK m_rowid, m_value1 and
// m_value2 hold the chosen row.
class CSelectTwo : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33178, IDC_LIST = 1001 };

    explicit CSelectTwo(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectTwo() override;

    // Fills the list and preselects m_matchValue; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();
    // "SELECT rowid,%s,%s FROM %s".
    QString BuildQuery() const;

    CListCtrlEx* list() const { return m_list; }

    QString m_caption;
    QString m_table;
    QString m_column1;
    QString m_column2;
    // 1 for the first shown column, 2 for the second; 0-based once the dialog opened.
    int m_matchColumn = 1;
    QString m_matchValue;
    QString m_rowid;
    QString m_value1;
    QString m_value2;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
    bool m_initialised = false;
};
