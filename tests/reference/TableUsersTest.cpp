// The users window and its editor: masked passwords stored as salted hashes, group names, messages.
#include "ReferenceFixture.h"

#include "reference/EditUser.h"
#include "reference/PasswordHash.h"
#include "reference/TableUsers.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

using referencetest::ReferenceTest;

// Drives the users window and its editor, and reads the users table to see what was stored. The
// helper edit queues the script for the next editor, so it goes before OnUpdate; it also checks,
// for each editor it scripts, that the password box starts empty and masks typing. A password box
// left empty at OK keeps the stored value, so a full name can be changed without knowing the
// password.
class TableUsers : public ReferenceTest {
protected:
    // The next editor: check runs on it once opened, then fill sets boxes, then OK.
    void edit(std::function<void(CEditUser&)> fill, std::function<void(CEditUser&)> check = {}) {
        m_ui.onModal<CEditUser>([=](CEditUser& dlg) {
            dlg.OnInitDialog();
            // No box ever shows a stored password.
            EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty());
            EXPECT_EQ(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
            if (check) check(dlg);
            fill(dlg);
            dlg.OnOK();
            return dlg.result();
        });
    }
    QString stored(const QString& user) {
        // The name is pasted between quotes, so it must not hold a quote itself.
        return value(QStringLiteral("SELECT password FROM users WHERE username='%1'").arg(user));
    }
};

TEST_P(TableUsers, TheListMasksStoredPasswordsAndNamesTheGroups) {
    exec(QStringLiteral("UPDATE users SET password='") + reference::HashPassword(QStringLiteral("s"), 1000) +
         QStringLiteral("' WHERE username='bob'"));
    auto w = openWindow<CTableUsers>();
    // The mask has the same eight characters for zoe's clear text and bob's hash; cy has no
    // password and shows an empty cell.
    EXPECT_EQ(column(*w, 3), QStringList({"********", "********", ""}));
    EXPECT_EQ(column(*w, 4), QStringList({"root", "query", ""}));
    EXPECT_EQ(column(*w, 1), QStringList({"Zoe Z", "Bob B", "Cy C"}));
}

TEST_P(TableUsers, ATypedPasswordIsStoredHashedAndOnlyAChangedFullNameKeepsItByteForByte) {
    auto w = openWindow<CTableUsers>();
    countWrites(QStringLiteral("users"));
    edit([](CEditUser& dlg) { dlg.passwordEdit()->setText(QStringLiteral("titok")); },
         [](CEditUser& dlg) {
             EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update user"));
             // The combo box lists the groups from id 1 on, so group 1 is position 0.
             EXPECT_EQ(dlg.m_groupId, 1);
             EXPECT_EQ(dlg.groupCombo()->currentIndex(), 0);
             EXPECT_EQ(dlg.groupCombo()->count(), 3);
         });
    w->OnUpdate();
    const QString hash = stored(QStringLiteral("zoe"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    // The hash is salted, so it differs from run to run and is verified with the typed password
    // instead of being compared with a fixed text.
    EXPECT_TRUE(reference::VerifyPassword(QStringLiteral("titok"), hash));
    EXPECT_EQ(w->cellText(0, 3), QStringLiteral("********"));
    EXPECT_EQ(writes(), 1);

    // Old clear text stays as it is until a new password is typed.
    w->selectOnly(0);
    edit([](CEditUser& dlg) { dlg.fullNameEdit()->setText(QStringLiteral("Zoe Zed")); });
    w->OnUpdate();
    // Even a new hash of the same password would differ through its salt, so equality shows that
    // the old value was kept.
    EXPECT_EQ(stored(QStringLiteral("zoe")), hash);
    EXPECT_EQ(w->cellText(0, 1), QStringLiteral("Zoe Zed"));
    EXPECT_EQ(value(QStringLiteral("SELECT fullname FROM users WHERE username='zoe'")),
              QStringLiteral("Zoe Zed"));

    // Nothing changed: nothing written, the row selected again.
    exec(QStringLiteral("DELETE FROM writes"));
    w->selectOnly(1);
    edit([](CEditUser&) {});
    w->OnUpdate();
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_EQ(stored(QStringLiteral("bob")), QString());
}

TEST_P(TableUsers, ANewUserNeedsBothNamesAndItsGroupIsThePositionPlusOne) {
    // The default name is set before the editor opens, because loading the dialog copies it into
    // the user name box.
    m_app->m_defaultUserName = QStringLiteral("guest");
    auto w = openWindow<CTableUsers>();
    // The two boxes say that the full name and the user name must be given. The first OK meets an
    // empty full name, the second a cleared user name.
    m_ui.expectMessage(QStringLiteral("A teljes nevet meg kell adni!"))
        .expectMessage(QStringLiteral("A felhasználó nevet meg kell adni!"));
    m_ui.onModal<CEditUser>([](CEditUser& dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert new user!"));
        EXPECT_EQ(dlg.userNameEdit()->text(), QStringLiteral("guest"));
        EXPECT_EQ(dlg.groupCombo()->currentIndex(), -1);
        dlg.OnOK();
        // The refused OK leaves the result at 0 and the dialog open, so the same script can go on.
        EXPECT_EQ(dlg.result(), 0);
        dlg.fullNameEdit()->setText(QStringLiteral("Dan D"));
        dlg.userNameEdit()->clear();
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0);
        dlg.userNameEdit()->setText(QStringLiteral("dan"));
        // Position 1 is stored as group 2, which the list names editor.
        dlg.groupCombo()->setCurrentIndex(1);
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    EXPECT_EQ(value(QStringLiteral("SELECT group_id FROM users WHERE username='dan'")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("dan")), QString());
    EXPECT_EQ(w->cellText(w->selectedRow(), 2), QStringLiteral("dan"));
    EXPECT_EQ(w->cellText(w->selectedRow(), 4), QStringLiteral("editor"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("4 users"));
}

TEST_P(TableUsers, AnUnknownGroupPreselectsNothingAndOkKeepsIt) {
    auto w = openWindow<CTableUsers>();
    w->selectOnly(2);
    countWrites(QStringLiteral("users"));
    edit([](CEditUser& dlg) { dlg.fullNameEdit()->setText(QStringLiteral("Cy Cee")); },
         [](CEditUser& dlg) {
             EXPECT_EQ(dlg.m_groupId, 9);
             // Group 9 is not among the three listed ones, so no position is chosen. Adding one to
             // -1 would make the id 0; OK has to keep the 9 instead.
             EXPECT_EQ(dlg.groupCombo()->currentIndex(), -1);
         });
    w->OnUpdate();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT group_id FROM users WHERE username='cy'")), QStringLiteral("9"));
    EXPECT_EQ(w->cellText(2, 4), QString());
}

TEST_P(TableUsers, AFailedDeletionShowsTwoBoxesAndKeepsTheRow) {
    refuse(QStringLiteral("DELETE"), QStringLiteral("users"));
    auto w = openWindow<CTableUsers>();
    w->selectOnly(1);
    m_ui.expectMessage(QStringLiteral("Do you really want to delete user bob (2) ?"), platform::IDYES)
        .expectMessage(QStringLiteral("refused"))
        .expectMessage(QStringLiteral("DELETE FROM users WHERE rowid='2'"));
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 3);

    // The refusal works through a trigger; with it dropped, the same deletion succeeds. Row 1 is
    // still selected after the failure, so the question names bob again.
    exec(QStringLiteral("DROP TRIGGER refuse_users_DELETE"));
    m_ui.expectMessage(QStringLiteral("Do you really want to delete user bob (2) ?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(column(*w, 2), QStringList({"zoe", "cy"}));
    EXPECT_EQ(w->selectedRow(), 0);
}

} // namespace

INSTANTIATE_ON_BOTH_LIBRARIES(TableUsers);
