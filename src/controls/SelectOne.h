#pragma once

#include "controls/ListCtrlOwner.h"
#include "db/Statement.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QLineEdit;

// Picks one row of a table of the main database, shown by one column; Clear removes the reference.
// On IDOK m_value and m_rowid hold the chosen row (both empty after Clear).
class CSelectOne : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int { IDD = 320, IDC_LIST = 1023, IDC_SEARCH = 1000, IDC_CLEAR = 1574 };

    explicit CSelectOne(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectOne() override;

    // Fills the list and preselects m_value; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();
    void OnClear();
    // The search edit changed: selects the first row whose marked column starts with the text.
    void OnSearchChanged(const QString& text);
    // "SELECT rowid,%s FROM %s", with " WHERE " and the condition when there is one.
    QString BuildQuery() const;

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_search; }

    QString m_searchText;
    QString m_caption;
    QString m_table;
    QString m_column;
    QString m_value;
    QString m_rowid;
    // SQL written by the program; its '?' parameters take m_conditionValues in order.
    QString m_condition;
    std::vector<db::SqlValue> m_conditionValues;
    int m_markedColumn = 0;

    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
    bool m_initialised = false;
};
