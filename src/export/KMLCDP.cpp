/*
 * Builds a page with one colour button whose handler updates the stored CDP colour, its KML text
 * and the button together.
 */
#include "export/KMLCDP.h"

#include "export/KmlColorButton.h"
#include "export/KmlStyleValues.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QLabel>

namespace mapexport {

CKMLCDP::CKMLCDP(QWidget* parent) : QWidget(parent), m_cdpColorText(KmlColorText(m_cdpColor)) {
    setObjectName(QString::number(IDD));
    auto* grid = new QGridLayout(this);
    m_button = new KmlColorButton(IDC_CDP_COLOR, m_cdpColor, this);
    grid->addWidget(new QLabel(QStringLiteral("CDP color:"), this), 0, 0);
    grid->addWidget(m_button, 0, 1);
    // The empty row 1 and column 2 take up the spare room, which keeps the label and button at the
    // top left.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    connect(m_button, &QPushButton::clicked, this, &CKMLCDP::OnCdpColor);
}

void CKMLCDP::OnCdpColor() {
    // The picker gets a copy, so cancelling changes nothing.
    platform::ColorRef color = m_cdpColor;
    if (!platform::ui().chooseColor(this, color)) return;
    m_cdpColor = color;
    m_cdpColorText = KmlColorText(color);
    m_button->setColor(color);
}

} // namespace mapexport

#include "moc_KMLCDP.cpp"
