/*
 * Lists the users with a masked password and their group's name, and inserts, updates and deletes
 * them. OnUpdate reads the user afresh into m_stored, and EditRow compares the editor's fields
 * with it to build the update; OnInsert starts from empty or default values. Both go through
 * EditRow, which tells them apart by the caption. Typed passwords are hashed before they are
 * written, and messages show the mask in place of the hash.
 */
#include "reference/TableUsers.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/ListedRow.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/EditUser.h"
#include "reference/PasswordHash.h"

using platform::ui;

namespace {

// One fixed text for each password, so its length says nothing about what is stored.
const QString kMasked = QStringLiteral("********");

reference::ReferenceFamily usersFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableUsers::IDD;
    f.menuId = CTableUsers::IDR_MENU;
    f.listId = CTableUsers::IDC_LIST;
    f.insertId = CTableUsers::ID_USER_INSERT;
    f.updateId = CTableUsers::ID_USER_UPDATE;
    f.deleteId = CTableUsers::ID_USER_DELETE;
    // The context menu uses the same menu as the window, and with it the insert command enabled
    // below.
    f.contextMenuId = CTableUsers::IDR_MENU;
    f.contextMenuHasInsert = true;
    f.commandsGreyedWithoutRight = true;
    return f;
}

// A user's cells: the group by its name, a stored password only as a mask.
class UserRowBuilder : public controls::TableRowBuilder {
public:
    explicit UserRowBuilder(CzelmorApp& app) : m_app(app) {}
    // Cells follow the column order of usersSpec. An empty password cell stays empty, so the list
    // shows which users have none, and the group id in cell 4 is looked up in groups to give its
    // name.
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

// No column numbers are given, as the row builder makes the cells; its pushes and these five
// columns have to stay in step.
controls::TableSpec usersSpec(CzelmorApp& app) {
    controls::TableSpec s =
        reference::ReferenceTableSpec(QStringLiteral("users"),
                                      {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                       {QStringLiteral("fullname"), LVCFMT_LEFT, 140, LCX_COL_TEXT},
                                       {QStringLiteral("username"), LVCFMT_LEFT, 150, LCX_COL_TEXT},
                                       {QStringLiteral("password"), LVCFMT_LEFT, 90, LCX_COL_TEXT},
                                       {QStringLiteral("group"), LVCFMT_LEFT, 90, LCX_COL_TEXT}},
                                      {});
    // The captured app reference must stay valid for as long as the spec can make builders.
    s.rowBuilder = [&app](CSqliteDB&) {
        return std::unique_ptr<controls::TableRowBuilder>(new UserRowBuilder(app));
    };
    return s;
}

} // namespace

CTableUsers::CTableUsers(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, usersFamily(), usersSpec(app), parent) {}

QString CTableUsers::FilledTitle() const {
    return QStringLiteral("%1 users").arg(listedCount());
}

// m_rowid and m_stored keep their earlier values here, which does no harm because the insert
// branch of EditRow reads neither.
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
    // The editor shows the user as the file holds it now, not as the list was filled.
    m_rowid = cellText(row, 0);
    // The order of these names fixes the indexes used later: 0 full name, 1 user name, 2 password,
    // 3 group id. EditRow relies on the same order in m_stored.values.
    m_stored = reference::ReadStoredRow(*m_app.m_mainDb, QStringLiteral("users"), m_rowid.toLongLong(),
                                        {QStringLiteral("fullname"), QStringLiteral("username"),
                                         QStringLiteral("password"), QStringLiteral("group_id")});
    // A read that failed and a user that is gone are told apart: the first shows the engine's
    // error, the second the message for a vanished row.
    if (!m_stored.read) {
        ui().messageBox(m_stored.error);
        return;
    }
    if (!m_stored.found) {
        SayListedRowGone(QStringLiteral("User %1").arg(cellText(row, 2)));
        return;
    }
    m_fullName = m_stored.text(0);
    m_userName = m_stored.text(1);
    // The editor opens with an empty password, so the stored hash never gets into it and an empty
    // field afterwards means no change.
    m_password.clear();
    // A stored value that is not a number gives 0, the same id a new user starts with.
    m_groupId = m_stored.text(3).toInt();
    m_groupName = m_app.SelectValue(QStringLiteral("csoport"), QStringLiteral("groups"),
                                    QStringLiteral("rowid"), m_stored.text(3));
    EditRow(QStringLiteral("Update user"));
}

// The caption does more than label the editor: one that contains Insert leads to the INSERT, any
// other to an update of m_rowid, which needs m_stored filled by OnUpdate. Rewording a caption can
// therefore change what is written.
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
    // Cleared as soon as the hash exists; the code below works with hashed alone.
    dlg.m_password.clear();

    if (caption.contains(QStringLiteral("Insert"))) {
        if (!m_app.ExecuteMainSql(
                QStringLiteral(
                    "INSERT INTO users( fullname,username,password,group_id)\t\t\t\t\t   VALUES ( ?,?,?,?)"),
                {dlg.m_fullName, dlg.m_userName, hashed, std::int64_t(dlg.m_groupId)}))
            return;
        FillList();
        // Column 2 is the user name, the one value at hand to find the new row by.
        selectOnly(findRow(2, dlg.m_userName));
        return;
    }

    // Only the fields the person changed are written, each while the file still holds what the editor
    // showed; a password is written only when one was typed.
    const std::vector<db::ColumnEdit> edits = {
        {QStringLiteral("fullname"), m_stored.values[0],
         reference::EditedValue(m_fullName, dlg.m_fullName, m_stored.values[0], dlg.m_fullName)},
        {QStringLiteral("username"), m_stored.values[1],
         reference::EditedValue(m_userName, dlg.m_userName, m_stored.values[1], dlg.m_userName)},
        {QStringLiteral("password"), m_stored.values[2],
         hashed.isEmpty() ? m_stored.values[2] : db::SqlValue(hashed)},
        {QStringLiteral("group_id"), m_stored.values[3],
         dlg.m_groupId == m_groupId ? m_stored.values[3] : db::SqlValue(std::int64_t(dlg.m_groupId))},
    };
    // Each edit pairs the stored value with the new one, and equal values mean an untouched field.
    // If just the group goes from 2 to 3, the group_id pair differs while the password pair holds
    // the stored hash twice. The time of reading goes along so the write can be judged against it.
    db::RowEditOutcome outcome = db::WriteRowEdit(*m_app.m_mainDb, QStringLiteral("users"),
                                                  m_rowid.toLongLong(), edits, m_stored.readAt);
    // A stored password shows only as the mask, in every message.
    if (!hashed.isEmpty()) outcome.message.replace(hashed, kMasked);
    // otherColumns and otherValues run in parallel, so the index of the password column is also
    // that of the value to be masked.
    for (int i = 0; i < outcome.otherColumns.size(); ++i)
        if (outcome.otherColumns[i] == QLatin1String("password"))
            outcome.otherValues[std::size_t(i)] = kMasked;
    // The person's input as the message will show it: full name, user name, the mask if a password
    // was typed, then the group by name instead of its id.
    QStringList given = {db::literal(dlg.m_fullName), db::literal(dlg.m_userName)};
    // A typed password is never shown, not even in a refusal.
    if (!hashed.isEmpty()) given.append(kMasked);
    given.append(db::literal(dlg.m_groupName));
    // m_userName is still the name from before the edit, the one the person knows from the list.
    FinishRowEdit(outcome, m_rowid, QStringLiteral("User %1").arg(m_userName), given);
}

// The rowid and user name come from the list, and both go into the delete. The last argument is
// the statement written out with its value, for display, while the one that runs binds the rowid
// as ?1.
void CTableUsers::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString userName = cellText(row, 2);
    if (ui().messageBox(QStringLiteral("Do you really want to delete user %1 (%2) ?").arg(userName, rowid),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // The user listed under that id, not one another program stored under it since.
    DeleteListedRow(row, QStringLiteral("users"),
                    listedRow(rowid.toLongLong(), {{QStringLiteral("username"), userName}},
                              QStringLiteral("User %1 (%2)").arg(userName, rowid)),
                    {QStringLiteral("DELETE FROM users WHERE rowid=?1")},
                    QStringLiteral("DELETE FROM users WHERE rowid=%1").arg(db::literal(rowid)));
}

#include "moc_TableUsers.cpp"
