#pragma once

#include "controls/ListCtrlOwner.h"

#include <QDialog>
#include <QString>

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QLineEdit;

// Picks one 2D processing project. On IDOK m_rowid, m_project and m_projectNumber (the second project
// number) hold the chosen project.
class CSelectProject : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int { IDD = 33281, IDC_LIST = 1001, IDC_SEARCH = 1000 };
    // The mode that lists the 2D projects.
    enum : int { Mode2D = 2 };

    explicit CSelectProject(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectProject() override;

    // Fills the list and preselects m_project; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();
    void OnSearchChanged(const QString& text);

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_search; }

    int m_mode = Mode2D;
    QString m_rowid;
    QString m_project;
    QString m_projectNumber;
    int m_markedColumn = 1;
    QString m_searchText;

    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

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
