/*
 * Builds a page with a receiver and a source colour button. Each handler asks the colour picker
 * and, on acceptance, updates the stored colour, its KML text and the button in one go. CKML reads
 * only the texts, so a colour changed without its text would not reach the document.
 */
#include "export/KMLSPS.h"

#include "export/KmlColorButton.h"
#include "export/KmlStyleValues.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mapexport {

// The texts rely on the header declaring the colours first, since members are initialised in
// declaration order.
CKMLSPS::CKMLSPS(QWidget* parent)
    : QWidget(parent), m_receiverColorText(KmlColorText(m_receiverColor)),
      m_sourceColorText(KmlColorText(m_sourceColor)) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Colors"), this);
    auto* grid = new QGridLayout(group);
    m_receiverButton = new KmlColorButton(IDC_RECEIVER_COLOR, m_receiverColor, group);
    m_sourceButton = new KmlColorButton(IDC_SOURCE_COLOR, m_sourceColor, group);
    grid->addWidget(new QLabel(QStringLiteral("receiver:"), group), 0, 0);
    grid->addWidget(m_receiverButton, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("source:"), group), 1, 0);
    grid->addWidget(m_sourceButton, 1, 1);
    top->addWidget(group);
    top->addStretch(1);
    connect(m_receiverButton, &QPushButton::clicked, this, &CKMLSPS::OnReceiverColor);
    connect(m_sourceButton, &QPushButton::clicked, this, &CKMLSPS::OnSourceColor);
}

void CKMLSPS::OnReceiverColor() {
    // A copy goes to the picker, so cancelling leaves the receiver colour, text and button in
    // agreement.
    platform::ColorRef color = m_receiverColor;
    if (!platform::ui().chooseColor(this, color)) return;
    m_receiverColor = color;
    m_receiverColorText = KmlColorText(color);
    m_receiverButton->setColor(color);
}

void CKMLSPS::OnSourceColor() {
    // Handled like the receiver colour: the member changes only after the picker was accepted.
    platform::ColorRef color = m_sourceColor;
    if (!platform::ui().chooseColor(this, color)) return;
    m_sourceColor = color;
    m_sourceColorText = KmlColorText(color);
    m_sourceButton->setColor(color);
}

} // namespace mapexport

#include "moc_KMLSPS.cpp"
