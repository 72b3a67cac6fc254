#pragma once

#include "controls/PickerWrite.h"
#include "db/ListedRow.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QLineEdit;
class QPushButton;

// The two-list picker that rewrites the link rows of a processing project: on the right the rows linked
// to the project, on the left the rows that can be linked. OK writes the rows the person moved in and out
// against the project's links as stored now, in one transaction, and drops the project's links to rows
// that are gone; a link another program made or took meanwhile stays as it left it, and what OK left is
// said. The swath and the VSP acquisition pickers fill it.
class CSelectLinkedRows : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33173,
        IDC_AVAILABLE = 33273,
        IDC_LINKED = 33174,
        IDC_TO_LINKED = 33175,
        IDC_TO_AVAILABLE = 33176,
        IDC_OK = 33177,
        IDC_CANCEL = 2,
        IDC_SEARCH_LABEL = 1097,
        IDC_SEARCH = 1000,
    };

    ~CSelectLinkedRows() override;

    // Titles the dialog and fills both lists; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // The linked list from the project's link rows, then the available list without them.
    void FillLinked();
    void FillAvailable();
    // "-->" and "<--": the selected rows go to the other list, which is sorted again.
    void MoveToLinked();
    void MoveToAvailable();
    // Writes the links the person changed; closes with IDOK when that worked, otherwise stays open.
    void OnOkButton();
    void OnSearchChanged(const QString& text);

    CListCtrlEx* availableList() const { return m_availableList; }
    CListCtrlEx* linkedList() const { return m_linkedList; }
    QPushButton* toLinkedButton() const { return m_toLinked; }
    QPushButton* toAvailableButton() const { return m_toAvailable; }
    QLineEdit* searchEdit() const { return m_search; }
    CColorStatic* searchLabel() const { return m_searchLabel; }

    QString m_caption;
    // The processing project's rowid.
    QString m_projectId;
    QString m_searchText;

    // What one kind of link needs: its columns, the queries giving the cells in column order, the
    // column holding the linked row's rowid, the orders and the link statements.
    struct Kind {
        QString linkedSql;    // one bound value: the project's rowid
        QString availableSql; // no bound value
        int rowidColumn = 0;
        int searchColumn = 0;
        std::vector<int> fillOrder;
        std::vector<int> moveOrder;
        // The columns naming a row in a message.
        std::vector<int> nameColumns;
        // How the links are looked at and written; its rowSql gives the listed columns but the rowid, in
        // their order, which is what identifies a row besides its id.
        controls::PickerMembership membership;
    };

public slots:
    void reject() override;

protected:
    CSelectLinkedRows(CzelmorApp& app, Kind kind, QWidget* parent);
    // The columns of both lists.
    virtual void addColumns(CListCtrlEx& list) = 0;

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One list filled from a query; false (with the message) after a failure.
    bool fill(CListCtrlEx& list, const QString& sql, const std::vector<QString>& values,
              const std::vector<QString>& skipRowids);
    void move(CListCtrlEx& from, CListCtrlEx& to);
    void focusChanged(bool available);
    // The row of a list as the write sees it.
    controls::PickedRow picked(const CListCtrlEx& list, int row) const;

    CzelmorApp& m_app;
    Kind m_kind;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    CListCtrlEx* m_availableList = nullptr;
    CListCtrlEx* m_linkedList = nullptr;
    QPushButton* m_toLinked = nullptr;
    QPushButton* m_toAvailable = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    QLineEdit* m_search = nullptr;
    bool m_initialised = false;
    // The linked rows as the list was filled: what OK compares the list with.
    std::vector<controls::PickedRow> m_listed;
    // Taken before the lists were read: OK names a row changed since as another program's only where
    // another connection wrote the file meanwhile.
    db::ListingMark m_listedAt;
};
