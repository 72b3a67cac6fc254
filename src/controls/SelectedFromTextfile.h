#pragma once

#include "controls/DialogLayout.h"

#include <QDialog>
#include <QPointer>

class CListCtrlEx;
class CzelmorApp;
class QAction;
class QLabel;
class QMenuBar;

// The outcome of a search by list: how many names were read, how many rows got selected, and the names
// no row had, which Export > Not found writes to a report.
class CSelectedFromTextfile : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 462,
        IDC_LIST = 1001,
        IDC_REQUESTED = 1606,
        IDC_SELECTED = 1607,
        ID_EXPORT_NOTFOUND = 34294,
    };

    // searchedList is the table window's list the search ran on; its summary is shown.
    CSelectedFromTextfile(CzelmorApp& app, CListCtrlEx* searchedList, QWidget* parent = nullptr);
    ~CSelectedFromTextfile() override;

    // Anchors the controls and fills the list; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Export > Not found: the report "Lines not found_<Unix time>.txt" of the rows in their order.
    void OnExportNotFound();
    void OnOK();

    CListCtrlEx* list() const { return m_list; }
    QLabel* requestedLabel() const { return m_requestedLabel; }
    QLabel* selectedLabel() const { return m_selectedLabel; }
    QAction* notFoundAction() const { return m_notFound; }
    controls::DialogLayout& layout() { return m_layout; }

    int m_selectedCount = 0;
    int m_requestedCount = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CzelmorApp& m_app;
    QPointer<CListCtrlEx> m_searchedList;
    QMenuBar* m_menuBar = nullptr;
    QAction* m_notFound = nullptr;
    QLabel* m_requestedLabel = nullptr;
    QLabel* m_selectedLabel = nullptr;
    CListCtrlEx* m_list = nullptr;
    controls::DialogLayout m_layout;
    bool m_initialised = false;
};
