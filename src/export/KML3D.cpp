/*
 * Builds a page of three colour buttons, each backed by a colour value and the KML text made from
 * it. The click handlers share choose(), which changes value, text and button together so that
 * they cannot drift apart. The texts are filled at construction and can be read before any click.
 */
#include "export/KML3D.h"

#include "export/KmlColorButton.h"
#include "export/KmlStyleValues.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mapexport {

// Members are initialised in the order of their declaration. The header declares the colours
// before the texts, so each text is made from a colour that already has its default; declaring the
// texts first would read unset values.
CKML3D::CKML3D(QWidget* parent)
    : QWidget(parent), m_poligonColorText(KmlColorText(m_poligonColor)),
      m_inlineColorText(KmlColorText(m_inlineColor)), m_xlineColorText(KmlColorText(m_xlineColor)) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Colors"), this);
    auto* grid = new QGridLayout(group);
    m_poligonButton = new KmlColorButton(IDC_POLIGON_COLOR, m_poligonColor, group);
    m_inlineButton = new KmlColorButton(IDC_INLINE_COLOR, m_inlineColor, group);
    m_xlineButton = new KmlColorButton(IDC_XLINE_COLOR, m_xlineColor, group);
    grid->addWidget(new QLabel(QStringLiteral("poligon:"), group), 0, 0);
    grid->addWidget(m_poligonButton, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("inlines:"), group), 1, 0);
    grid->addWidget(m_inlineButton, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("xline:"), group), 2, 0);
    grid->addWidget(m_xlineButton, 2, 1);
    top->addWidget(group);
    top->addStretch(1);
    connect(m_poligonButton, &QPushButton::clicked, this, &CKML3D::OnPoligonColor);
    connect(m_inlineButton, &QPushButton::clicked, this, &CKML3D::OnInlineColor);
    connect(m_xlineButton, &QPushButton::clicked, this, &CKML3D::OnXlineColor);
}

void CKML3D::choose(KmlColorButton* button, platform::ColorRef& color, QString& text) {
    // The picker works on a copy, so a cancelled choice leaves the colour, its text and the button
    // as they were.
    platform::ColorRef chosen = color;
    if (!platform::ui().chooseColor(this, chosen)) return;
    color = chosen;
    text = KmlColorText(color);
    button->setColor(color);
}

void CKML3D::OnPoligonColor() {
    choose(m_poligonButton, m_poligonColor, m_poligonColorText);
}

void CKML3D::OnInlineColor() {
    choose(m_inlineButton, m_inlineColor, m_inlineColorText);
}

void CKML3D::OnXlineColor() {
    choose(m_xlineButton, m_xlineColor, m_xlineColorText);
}

} // namespace mapexport

#include "moc_KML3D.cpp"
