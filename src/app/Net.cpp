/*
 * A modal form for host name and port that copies its public members into the fields when first
 * shown and back when OK is accepted.
 */
#include "app/Net.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CNet::CNet(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Network connection "));
    m_hostNameEdit = new QLineEdit(this);
    m_hostNameEdit->setObjectName(QString::number(IDC_HOST_NAME));
    m_portEdit = new QLineEdit(this);
    m_portEdit->setObjectName(QString::number(IDC_PORT));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Host name:"), m_hostNameEdit);
    form->addRow(QStringLiteral("Port:"), m_portEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(app::makeOkCancelRow(*this));
    setMinimumWidth(320);
}

CNet::~CNet() = default;

void CNet::OnInitDialog() {
    m_initialised = true;
    m_hostNameEdit->setText(m_hostName);
    m_portEdit->setText(QString::number(m_port));
}

void CNet::showEvent(QShowEvent* event) {
    // The fields are filled once, so showing the dialog again keeps what was typed, as does an
    // earlier direct call of OnInitDialog.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

bool CNet::OnOK() {
    // The port is read into a local first, so a refused one leaves both members unchanged and the
    // dialog open.
    int port = m_port;
    if (!app::readIntField(*m_portEdit, port)) return false;
    m_hostName = m_hostNameEdit->text();
    m_port = port;
    done(platform::IDOK);
    return true;
}

void CNet::accept() {
    OnOK();
}

void CNet::reject() {
    done(platform::IDCANCEL);
}

#include "moc_Net.cpp"
