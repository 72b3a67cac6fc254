/*
 * Runs a one-line text prompt whose caption and starting text the caller sets before it is shown.
 * The first showing copies them into the title and the edit box, and OK copies the edit's text
 * back.
 */
#include "controls/GetString.h"

#include "platform/Ui.h"

#include <QLineEdit>
#include <QPushButton>

CGetString::CGetString(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setFixedSize(360, 90);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_TEXT));
    m_edit->setGeometry(10, 12, 340, 26);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(160, 52, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(260, 52, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CGetString::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CGetString::reject);
}

CGetString::~CGetString() = default;

void CGetString::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    m_edit->setText(m_text);
    m_edit->selectAll();
    m_edit->setFocus();
}

void CGetString::OnOK() {
    // Stored before done() ends the dialog, so the caller finds the text once it has IDOK. An
    // empty text is accepted too, and Cancel leaves m_text as the caller set it.
    m_text = m_edit->text();
    done(platform::IDOK);
}

void CGetString::reject() {
    done(platform::IDCANCEL);
}

void CGetString::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_GetString.cpp"
