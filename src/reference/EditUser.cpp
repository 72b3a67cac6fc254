/*
 * Collects one user's details and hands them back through the public members; saving is left to
 * the caller. OnInitDialog fills the boxes from the members, and OnOK copies them back, checks
 * that both names are present and closes with IDOK. The group travels as a number from 1 to 3 that
 * matches the order of the combo's entries.
 */
#include "reference/EditUser.h"

#include "platform/Ui.h"
#include "reference/EditorForm.h"

#include <QComboBox>
#include <QLineEdit>

using platform::ui;

CEditUser::CEditUser(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    reference::EditorForm form(this);
    m_fullNameEdit = form.addLine(QStringLiteral("full name:"), IDC_FULLNAME);
    m_userNameEdit = form.addLine(QStringLiteral("user name:"), IDC_USERNAME);
    m_passwordEdit = form.addLine(QStringLiteral("password:"), IDC_PASSWORD);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_groupCombo = form.addCombo(QStringLiteral("group:"), IDC_GROUP);
    form.addButtons([this] { OnOK(); }, [this] { reject(); });
}

CEditUser::~CEditUser() = default;

void CEditUser::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    m_fullNameEdit->setText(m_fullName);
    m_userNameEdit->setText(m_userName);
    // A stored password is never shown; the box opens empty and stays so unless a new one is typed.
    m_passwordEdit->clear();
    // Emptied first, so running OnInitDialog again does not double the entries.
    m_groupCombo->clear();
    m_groupCombo->addItems({QStringLiteral("root"), QStringLiteral("editor"), QStringLiteral("query")});
    // Group 2 selects index 1, "editor"; a number outside 1 to 3, such as 0, selects nothing.
    m_groupCombo->setCurrentIndex(m_groupId >= 1 && m_groupId <= 3 ? m_groupId - 1 : -1);
    m_fullNameEdit->setFocus();
}

void CEditUser::OnOK() {
    if (!m_initialised) OnInitDialog();
    // The members are overwritten before the checks, so they may hold refused input; they are
    // complete only after IDOK.
    m_fullName = m_fullNameEdit->text();
    m_password = m_passwordEdit->text();
    m_userName = m_userNameEdit->text();
    if (m_fullName.isEmpty()) {
        ui().messageBox(QStringLiteral("A teljes nevet meg kell adni!"));
        return;
    }
    if (m_userName.isEmpty()) {
        ui().messageBox(QStringLiteral("A felhasználó nevet meg kell adni!"));
        return;
    }
    // Without a chosen entry the group stays the one the editor received.
    const int position = m_groupCombo->currentIndex();
    if (position >= 0) {
        // The reverse of the step in OnInitDialog: index 2, "query", gives group 3.
        m_groupId = position + 1;
        m_groupName = m_groupCombo->itemText(position);
    }
    done(platform::IDOK);
}

void CEditUser::reject() {
    done(platform::IDCANCEL);
}

void CEditUser::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditUser.cpp"
