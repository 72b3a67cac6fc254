#include "reference/ConvertProjection.h"

#include "platform/Ui.h"
#include "reference/ZoneCombo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CConvertProjection::CConvertProjection(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify output projection system"));
    m_lineLabel = new QLabel(this);
    m_lineLabel->setObjectName(QString::number(IDC_LINE_NAME));
    m_currentLabel = new QLabel(this);
    m_currentLabel->setObjectName(QString::number(IDC_CURRENT_PROJECTION));
    m_zoneCombo = new QComboBox(this);
    m_zoneCombo->setObjectName(QString::number(IDC_ZONE));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("line name:"), m_lineLabel);
    form->addRow(QStringLiteral("current projection:"), m_currentLabel);
    form->addRow(QStringLiteral("output projection:"), m_zoneCombo);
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
    connect(m_ok, &QPushButton::clicked, this, &CConvertProjection::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CConvertProjection::reject);
}

CConvertProjection::~CConvertProjection() = default;

void CConvertProjection::OnInitDialog() {
    m_initialised = true;
    m_lineLabel->setText(m_lineName);
    m_currentLabel->setText(m_currentProjection);
    reference::FillZoneCombo(*m_zoneCombo, m_outputZone, *m_ok);
}

void CConvertProjection::OnOK() {
    if (!m_initialised) OnInitDialog();
    if (m_zoneCombo->currentIndex() < 0) return;
    m_outputZone = m_zoneCombo->currentIndex();
    done(platform::IDOK);
}

void CConvertProjection::reject() {
    done(platform::IDCANCEL);
}

void CConvertProjection::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
