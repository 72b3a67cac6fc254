/*
 * Adds a line name and its current projection, as read-only labels, above the zone choice
 * inherited from CZoneDialog.
 */
#include "reference/ConvertProjection.h"

#include <QComboBox>
#include <QLabel>

CConvertProjection::CConvertProjection(QWidget* parent)
    : CZoneDialog(IDD, QStringLiteral("Specify output projection system"), parent) {
    m_lineLabel = addLabel(QStringLiteral("line name:"), IDC_LINE_NAME);
    m_currentLabel = addLabel(QStringLiteral("current projection:"), IDC_CURRENT_PROJECTION);
    addZone(QStringLiteral("output projection:"));
}

CConvertProjection::~CConvertProjection() = default;

void CConvertProjection::OnInitDialog() {
    m_initialised = true;
    m_lineLabel->setText(m_lineName);
    m_currentLabel->setText(m_currentProjection);
    // Combo and button are dereferenced here, so both must exist before this runs.
    reference::FillZoneCombo(*zoneCombo(), m_outputZone, *okButton());
}

#include "moc_ConvertProjection.cpp"
