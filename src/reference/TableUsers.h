#pragma once

#include "reference/ReferenceTable.h"
#include "reference/StoredRow.h"

// The users with their groups, edited in CEditUser. Passwords are stored hashed and never shown.
class CTableUsers : public CReferenceTable {
    Q_OBJECT
public:
    enum : int {
        IDD = 380,
        IDR_MENU = 33384,
        IDC_LIST = 1197,
        ID_USER_INSERT = 32867,
        ID_USER_UPDATE = 32868,
        ID_USER_DELETE = 32869,
    };

    explicit CTableUsers(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow(const QString& caption);

    QString m_fullName;
    QString m_userName;
    // The password the editor starts with: always empty, since a stored one is never shown.
    QString m_password;
    QString m_groupName;
    int m_groupId = 0;

protected:
    // The row an update edits and its fullname, username, password and group_id as the file held them
    // when the editor opened.
    QString m_rowid;
    reference::StoredRow m_stored;

    QString FilledTitle() const override;
};
