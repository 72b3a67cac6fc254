/*
 * Builds a page with one colour button and keeps the permit colour and its KML text, which is left
 * empty until a first choice is made.
 */
#include "export/KMLPERMITS.h"

#include "export/KmlColorButton.h"
#include "export/KmlStyleValues.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QLabel>

namespace mapexport {

CKMLPERMITS::CKMLPERMITS(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    auto* grid = new QGridLayout(this);
    m_button = new KmlColorButton(IDC_PERMIT_COLOR, m_permitColor, this);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 0, 0);
    grid->addWidget(m_button, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    connect(m_button, &QPushButton::clicked, this, &CKMLPERMITS::OnPermitColor);
}

void CKMLPERMITS::OnPermitColor() {
    // Cancelling changes only this copy, so the text also stays empty if no colour was chosen
    // before.
    platform::ColorRef color = m_permitColor;
    if (!platform::ui().chooseColor(this, color)) return;
    m_permitColor = color;
    // Once filled, this text is what CKML::parameters() uses instead of deriving one from the
    // colour.
    m_permitColorText = KmlColorText(color);
    m_button->setColor(color);
}

} // namespace mapexport

#include "moc_KMLPERMITS.cpp"
