#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

// Edits one user: full name, user name, a new password and the group. It writes nothing itself.
class CEditUser : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 381,
        IDC_FULLNAME = 1232,
        IDC_USERNAME = 33371,
        IDC_PASSWORD = 1030,
        IDC_GROUP = 1717
    };

    explicit CEditUser(QWidget* parent = nullptr);
    ~CEditUser() override;

    void OnInitDialog();
    void OnOK();

    QLineEdit* fullNameEdit() const { return m_fullNameEdit; }
    QLineEdit* userNameEdit() const { return m_userNameEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QComboBox* groupCombo() const { return m_groupCombo; }

    QString m_caption;
    QString m_fullName;
    QString m_userName;
    // In: nothing is shown. Out: the password typed, empty when the stored one stays.
    QString m_password;
    QString m_groupName;
    int m_groupId = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_fullNameEdit = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QComboBox* m_groupCombo = nullptr;
    bool m_initialised = false;
};
