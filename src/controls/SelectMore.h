#pragma once

#include "controls/PickerWrite.h"
#include "db/ListedRow.h"

#include <QDialog>
#include <QString>

#include <vector>

class CListCtrlEx;
class CzelmorApp;
class QLineEdit;
class QPushButton;

// Chooses the set of master rows linked to one key through a link table: available rows on the left,
// linked rows on the right. OK writes the rows the person moved in and out against the key's links as
// stored now, in one transaction (a link another program made or took meanwhile stays as it made it, and
// what was left is said), and returns IDOK with the texts linked now in m_linkedValues; when the write
// fails the links stay as they were and the dialog stays open.
class CSelectMore : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33172,
        IDC_AVAILABLE = 33273,
        IDC_LINKED = 33174,
        IDC_ADD = 33175,
        IDC_REMOVE = 33176,
        IDC_OK = 33177,
        IDC_SEARCH = 1000,
    };

    explicit CSelectMore(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectMore() override;

    // Fills both lists; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // "-->": the selected available row becomes linked.
    void OnAdd();
    // "<--": the selected linked row becomes available again.
    void OnRemove();
    // Writes the links the person added and took out; IDOK when that worked.
    void OnOK();
    void OnSearchChanged(const QString& text);

    // The statements, with the key as parameter 1 (and the master rowid as parameter 2 of the insert).
    QString LinkedQuery() const;
    QString AvailableQuery() const;
    QString DeleteStatement() const;
    QString InsertStatement() const;
    // How the key's links are looked at and written row by row.
    controls::PickerMembership Membership() const;

    CListCtrlEx* availableList() const { return m_available; }
    CListCtrlEx* linkedList() const { return m_linked; }
    QLineEdit* searchEdit() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

    QString m_searchText;
    QString m_caption;
    QString m_masterTable;
    QString m_masterColumn;
    QString m_linkTable;
    QString m_keyColumn;
    QString m_keyValue;
    QString m_excludedValue;
    QString m_linkedValues;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLinked();
    void fillAvailable();
    static void moveSelectedRow(CListCtrlEx& from, CListCtrlEx& to);
    // The write itself; the empty text when it worked, else the message to show.
    QString rewriteLinks(QString& linkedValues);

    // The linked rows as the list was filled: what OK compares the list with.
    std::vector<controls::PickedRow> m_listed;
    // Taken before the linked rows were read: OK names a row changed since as another program's only where
    // another connection wrote the file meanwhile.
    db::ListingMark m_listedAt;
    CzelmorApp& m_app;
    CListCtrlEx* m_available = nullptr;
    CListCtrlEx* m_linked = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    bool m_initialised = false;
};
