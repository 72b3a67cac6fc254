/*
 * Builds the zone box and the dialog around it, whose combo positions serve directly as the zone
 * indexes. A derived dialog adds its facts with addLabel and ends with addZone, which creates the
 * box and the m_ok button that OnOK relies on. The base tests m_initialised but never sets it, so
 * the derived OnInitDialog has to.
 */
#include "reference/ZoneCombo.h"

#include "platform/Ui.h"
#include "reference/OkCancel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace reference {

void FillZoneCombo(QComboBox& combo, int preset, QPushButton& ok) {
    combo.clear();
    combo.addItems({QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L2E"), QStringLiteral("L3"),
                    QStringLiteral("L4")});
    combo.setCurrentIndex(preset >= 0 && preset < combo.count() ? preset : -1);
    // The handler below is connected after the selection is made, so the button's first state has
    // to be set by hand.
    ok.setEnabled(combo.currentIndex() >= 0);
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &ok,
                     [&ok](int index) { ok.setEnabled(index >= 0); });
}

} // namespace reference

CZoneDialog::CZoneDialog(int idd, const QString& title, QWidget* parent)
    : QDialog(parent), m_form(new QFormLayout) {
    setObjectName(QString::number(idd));
    setWindowTitle(title);
}

CZoneDialog::~CZoneDialog() = default;

QLabel* CZoneDialog::addLabel(const QString& caption, int id) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    m_form->addRow(caption, label);
    return label;
}

void CZoneDialog::addZone(const QString& caption) {
    m_zoneCombo = new QComboBox(this);
    m_zoneCombo->setObjectName(QString::number(IDC_ZONE));
    m_form->addRow(caption, m_zoneCombo);
    m_ok = reference::AddOkCancel(*this, m_form);
    connect(m_ok, &QPushButton::clicked, this, &CZoneDialog::OnOK);
}

void CZoneDialog::OnOK() {
    // OK can be driven without the dialog having been shown; the box then still has to be filled
    // before its index is read.
    if (!m_initialised) OnInitDialog();
    if (m_zoneCombo->currentIndex() < 0) return;
    m_outputZone = m_zoneCombo->currentIndex();
    done(platform::IDOK);
}

void CZoneDialog::reject() {
    done(platform::IDCANCEL);
}

void CZoneDialog::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_ZoneCombo.cpp"
