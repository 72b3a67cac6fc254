#include "reference/TableUsers.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "reference/EditUser.h"
#include "reference/PasswordHash.h"

using platform::ui;

namespace {

const QString kMasked = QStringLiteral("********");

reference::ReferenceFamily makeFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableUsers::IDD;
    f.menuId = CTableUsers::IDR_MENU;
    f.listId = CTableUsers::IDC_LIST;
    f.insertId = CTableUsers::ID_USER_INSERT;
    f.updateId = CTableUsers::ID_USER_UPDATE;
    f.deleteId = CTableUsers::ID_USER_DELETE;
    f.contextMenuId = CTableUsers::IDR_MENU;
    f.contextMenuHasInsert = true;
    f.commandsGreyedWithoutRight = true;
    return f;
}

// A user's cells: the group by its name, a stored password only as a mask.
class UserRowBuilder : public controls::TableRowBuilder {
public:
    explicit UserRowBuilder(CzelmorApp& app) : m_app(app) {}
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        cells.push_back(set.cell(row, 0).toString());
        cells.push_back(set.cell(row, 1).toString());
        cells.push_back(set.cell(row, 2).toString());
        cells.push_back(set.cell(row, 3).isEmpty() ? QString() : kMasked);
        cells.push_back(m_app.SelectValue(QStringLiteral("csoport"), QStringLiteral("groups"),
                                          QStringLiteral("rowid"), set.cell(row, 4).toString()));
    }

private:
    CzelmorApp& m_app;
};

controls::TableSpec makeSpec(CzelmorApp& app) {
    controls::TableSpec s =
        reference::ReferenceTableSpec(QStringLiteral("users"),
                                      {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                       {QStringLiteral("fullname"), LVCFMT_LEFT, 140, LCX_COL_TEXT},
                                       {QStringLiteral("username"), LVCFMT_LEFT, 150, LCX_COL_TEXT},
                                       {QStringLiteral("password"), LVCFMT_LEFT, 90, LCX_COL_TEXT},
                                       {QStringLiteral("group"), LVCFMT_LEFT, 90, LCX_COL_TEXT}},
                                      {});
    s.rowBuilder = [&app](CSqliteDB&) {
        return std::unique_ptr<controls::TableRowBuilder>(new UserRowBuilder(app));
    };
    return s;
}

} // namespace

CTableUsers::CTableUsers(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, makeFamily(), makeSpec(app), parent) {}

QString CTableUsers::FilledTitle() const {
    return QStringLiteral("%1 users").arg(listedCount());
}

void CTableUsers::OnInsert() {
    m_fullName.clear();
    m_groupName.clear();
    m_password.clear();
    m_userName = m_app.m_defaultUserName;
    m_groupId = 0;
    EditRow(QStringLiteral("Insert new user!"));
}

void CTableUsers::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    m_fullName = cellText(row, 1);
    m_userName = cellText(row, 2);
    m_password.clear();
    m_groupName = cellText(row, 4);
    m_groupId = m_app
                    .SelectValue(QStringLiteral("rowid"), QStringLiteral("groups"), QStringLiteral("csoport"),
                                 m_groupName)
                    .toInt();
    EditRow(QStringLiteral("Update user"));
}

void CTableUsers::EditRow(const QString& caption) {
    CEditUser dlg(this);
    dlg.m_caption = caption;
    dlg.m_fullName = m_fullName;
    dlg.m_userName = m_userName;
    dlg.m_password = m_password;
    dlg.m_groupName = m_groupName;
    dlg.m_groupId = m_groupId;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Only the hash of a typed password reaches the table; the clear text goes with the editor.
    const QString hashed = dlg.m_password.isEmpty() ? QString() : reference::HashPassword(dlg.m_password);
    dlg.m_password.clear();

    if (caption.contains(QStringLiteral("Insert"))) {
        if (!m_app.ExecuteMainSql(
                QStringLiteral(
                    "INSERT INTO users( fullname,username,password,group_id)\t\t\t\t\t   VALUES ( ?,?,?,?)"),
                {dlg.m_fullName, dlg.m_userName, hashed, std::int64_t(dlg.m_groupId)}))
            return;
        FillList();
        selectOnly(findRow(2, dlg.m_userName));
        return;
    }

    const int row = selectedRow();
    if (row < 0) return;
    bool differed = false;
    if (dlg.m_fullName != m_fullName) {
        setListedCell(row, 1, dlg.m_fullName);
        differed = true;
    }
    if (dlg.m_userName != m_userName) {
        setListedCell(row, 2, dlg.m_userName);
        differed = true;
    }
    if (!hashed.isEmpty()) {
        setListedCell(row, 3, kMasked);
        differed = true;
    }
    if (dlg.m_groupName != m_groupName) {
        setListedCell(row, 4, dlg.m_groupName);
        differed = true;
    }
    if (differed) {
        // Without a new password the stored value stays exactly as it is.
        const db::SqlValue password = hashed.isEmpty() ? db::SqlValue(nullptr) : db::SqlValue(hashed);
        if (!m_app.ExecuteMainSql(
                QStringLiteral("UPDATE users SET\t\t\tfullname\t\t=?,\t\t\tusername\t\t=?,\t\t\t"
                               "password\t\t=COALESCE(?,password),\t\t\tgroup_id\t\t=?\t\t\t"
                               "WHERE rowid=?"),
                {dlg.m_fullName, dlg.m_userName, password, std::int64_t(dlg.m_groupId), cellText(row, 0)}))
            return;
    }
    selectOnly(row);
}

void CTableUsers::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString userName = cellText(row, 2);
    if (ui().messageBox(QStringLiteral("Do you really want to delete user %1 (%2) ?").arg(userName, rowid),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    if (!ExecuteWithTwoBoxes(QStringLiteral("DELETE FROM users WHERE rowid=?"), {rowid})) return;
    RemoveRowSelectingAbove(row);
}
