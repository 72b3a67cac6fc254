/*
 * Paints the label as a brush fill with its text drawn directly over it, and reports a click when
 * a left press is followed by a left release inside the label, with m_pressed linking the two
 * events.
 */
#include "controls/ColorStatic.h"

#include <QMouseEvent>
#include <QPainter>

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) {
    init();
}

CColorStatic::CColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {
    init();
}

void CColorStatic::init() {
    m_backColor = platform::fromQColor(palette().color(QPalette::Button));
    m_brush = QBrush(platform::toQColor(m_backColor));
    // paintEvent draws text() literally, so QLabel must also measure it as plain text.
    setTextFormat(Qt::PlainText);
}

void CColorStatic::SetClickable(platform::ColorRef color) {
    m_textColor = color;
    setCursor(Qt::PointingHandCursor);
    update();
}

void CColorStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
    painter.setPen(platform::toQColor(m_textColor));
    painter.setFont(font());
    // Left and vertically centred text with wrapping gives 0x1 | 0x80 | 0x1000 = 0x1081.
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags, text());
}

void CColorStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = true;
    QLabel::mousePressEvent(event);
}

void CColorStatic::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the label before releasing cancels the click.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so no member is touched after the slots run.
    if (click) emit clicked();
}

#include "moc_ColorStatic.cpp"
