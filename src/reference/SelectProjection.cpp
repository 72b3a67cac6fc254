#include "reference/SelectProjection.h"

#include "platform/Ui.h"
#include "reference/ZoneCombo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSelectProjection::CSelectProjection(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select output projection system!"));
    m_inputLabel = new QLabel(this);
    m_inputLabel->setObjectName(QString::number(IDC_INPUT_PROJECTION));
    m_zoneCombo = new QComboBox(this);
    m_zoneCombo->setObjectName(QString::number(IDC_ZONE));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("input projection system:"), m_inputLabel);
    form->addRow(QStringLiteral("output projection system:"), m_zoneCombo);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QString::number(platform::IDOK));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CSelectProjection::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectProjection::reject);
}

CSelectProjection::~CSelectProjection() = default;

void CSelectProjection::OnInitDialog() {
    m_initialised = true;
    m_inputLabel->setText(m_inputProjection);
    reference::FillZoneCombo(*m_zoneCombo, m_inputZone, *m_ok);
}

void CSelectProjection::OnOK() {
    if (!m_initialised) OnInitDialog();
    if (m_zoneCombo->currentIndex() < 0) return;
    m_outputZone = m_zoneCombo->currentIndex();
    done(platform::IDOK);
}

void CSelectProjection::reject() {
    done(platform::IDCANCEL);
}

void CSelectProjection::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
