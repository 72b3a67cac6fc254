/*
 * Adds a label for the input system to the zone dialog; m_inputProjection and m_inputZone must be
 * set before OnInitDialog, which copies them into the label and the zone combo box.
 */
#include "reference/SelectProjection.h"

#include <QComboBox>
#include <QLabel>

CSelectProjection::CSelectProjection(QWidget* parent)
    : CZoneDialog(IDD, QStringLiteral("Select output projection system!"), parent) {
    m_inputLabel = addLabel(QStringLiteral("input projection system:"), IDC_INPUT_PROJECTION);
    addZone(QStringLiteral("output projection system:"));
}

CSelectProjection::~CSelectProjection() = default;

void CSelectProjection::OnInitDialog() {
    m_initialised = true;
    m_inputLabel->setText(m_inputProjection);
    reference::FillZoneCombo(*zoneCombo(), m_inputZone, *okButton());
}

#include "moc_SelectProjection.cpp"
