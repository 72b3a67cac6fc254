/*
 * Carries two hidden entries between the public strings and the edit fields: the strings fill the
 * fields before the first show, and OK copies the fields back. Both texts are returned as typed,
 * without being compared.
 */
#include "app/GetPassword.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CGetPassword::CGetPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Login"));
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QString::number(IDC_KEY));
    m_keyEdit->setEchoMode(QLineEdit::Password);
    m_keyAgainEdit = new QLineEdit(this);
    m_keyAgainEdit->setObjectName(QString::number(IDC_KEY_AGAIN));
    m_keyAgainEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("db key:"), m_keyEdit);
    form->addRow(QStringLiteral("again:"), m_keyAgainEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(app::makeOkCancelRow(*this));
    setMinimumWidth(320);
}

CGetPassword::~CGetPassword() = default;

void CGetPassword::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    m_keyEdit->setText(m_key);
    m_keyAgainEdit->setText(m_keyAgain);
}

void CGetPassword::showEvent(QShowEvent* event) {
    // Filling happens once, so hiding and showing the dialog again keeps what was typed.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CGetPassword::OnOK() {
    m_key = m_keyEdit->text();
    m_keyAgain = m_keyAgainEdit->text();
    done(platform::IDOK);
}

// makeOkCancelRow connects the OK button to this slot.
void CGetPassword::accept() {
    OnOK();
}

// Ends with IDCANCEL rather than QDialog's own 0, and leaves m_key and m_keyAgain as they were.
void CGetPassword::reject() {
    done(platform::IDCANCEL);
}

#include "moc_GetPassword.cpp"
