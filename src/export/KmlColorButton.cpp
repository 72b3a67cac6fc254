/*
 * Draws a push button as a plain field of its colour, with a dotted frame while it has the focus.
 */
#include "export/KmlColorButton.h"

#include <QPainter>

namespace mapexport {

KmlColorButton::KmlColorButton(int id, platform::ColorRef color, QWidget* parent)
    : QPushButton(parent), m_color(color) {
    setObjectName(QString::number(id));
    // In a dialog, push buttons are auto-default, so Enter could otherwise press a colour button.
    setAutoDefault(false);
    setMinimumSize(40, 20);
}

void KmlColorButton::setColor(platform::ColorRef color) {
    m_color = color;
    update();
}

void KmlColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(m_color));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // On a 40 by 20 button the frame covers pixels 2 to 37 across, leaving two free on either
        // side.
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

} // namespace mapexport

#include "moc_KmlColorButton.cpp"
