#pragma once

#include "controls/ListCtrlOwner.h"
#include "controls/PickerWrite.h"
#include "db/ListedRow.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QLabel;
class QLineEdit;
class QPushButton;

// Chooses the lines of a 2D project: on the left the lines without a project in the project's projection,
// on the right the project's lines. OK writes the lines the person moved in and out against the lines as
// stored now, in one transaction: a line another program gave this project or another one meanwhile stays
// where it put it, and what OK left is said.
class CSelectLinesToProject : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 349,
        IDC_AVAILABLE = 33273,
        IDC_PROJECT = 33174,
        IDC_TO_PROJECT = 33175,
        IDC_TO_AVAILABLE = 33176,
        IDC_OK = 33177,
        IDC_CANCEL = 2,
        IDC_SEARCH_LABEL = 1097,
        IDC_SEARCH = 1000,
    };

    explicit CSelectLinesToProject(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectLinesToProject() override;

    // Fills both lists; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void FillAvailableLines();
    void FillProjectLines();
    // "-->" and "<--": the selected rows go to the top of the other list, in their order.
    void MoveToProject();
    void MoveToAvailable();
    // Writes the project's lines; closes with IDOK when that worked, otherwise stays open.
    void OnOkButton();
    void OnSearchChanged(const QString& text);

    CListCtrlEx* availableList() const { return m_availableList; }
    CListCtrlEx* projectList() const { return m_projectList; }
    QPushButton* toProjectButton() const { return m_toProject; }
    QPushButton* toAvailableButton() const { return m_toAvailable; }
    QLineEdit* searchEdit() const { return m_search; }

    QString m_searchText;
    QString m_projectName;
    QString m_projectId;
    QString m_projectionId;
    int m_sortColumn = 0;

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addColumns(CListCtrlEx& list, const QString& firstHeading);
    // One list filled from a query of rowid, line, year, client_id and processor_id; false after a failure.
    bool fill(CListCtrlEx& list, const QString& sql, const QString& value);
    static void move(CListCtrlEx& from, CListCtrlEx& to);
    void focusChanged(bool available);

    CzelmorApp& m_app;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    CListCtrlEx* m_availableList = nullptr;
    CListCtrlEx* m_projectList = nullptr;
    QPushButton* m_toProject = nullptr;
    QPushButton* m_toAvailable = nullptr;
    QLabel* m_searchLabel = nullptr;
    QLineEdit* m_search = nullptr;
    bool m_initialised = false;
    // The project's lines as the list was filled: what OK compares the list with.
    std::vector<controls::PickedRow> m_listed;
    // Taken before the lists were read: OK names a line changed since as another program's only where
    // another connection wrote the file meanwhile.
    db::ListingMark m_listedAt;
};
