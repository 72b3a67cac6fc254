/*
 * Paints the button's colour as its icon and turns a click, the automatic entry and the picker
 * into runs of one command. Both menu entries go through setColor before triggering, so a handler
 * that reads color() sees the new value. Calling setColor directly changes colour and icon without
 * running the command.
 */
#include "app/RibbonColorButton.h"

#include "platform/Ui.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace app {

namespace {

// The one-pixel outline adds to the size: a side of 13 starting at 1 covers pixels 1 to 14,
// leaving a transparent rim in the 16-pixel icon.
QIcon swatch(platform::ColorRef color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(platform::toQColor(color));
    painter.drawRect(1, 1, 13, 13);
    return QIcon(pixmap);
}

} // namespace

RibbonColorButton::RibbonColorButton(const QString& label, platform::ColorRef color,
                                     const QString& automaticLabel, const QString& otherColorsLabel,
                                     QAction* command, QWidget* parent)
    : QToolButton(parent), m_color(color), m_automatic(color), m_command(command), m_menu(new QMenu(this)) {
    setText(label);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
    setAutoRaise(true);
    setIcon(swatch(m_color));

    // m_automatic keeps the construction colour, so this swatch never needs redrawing.
    m_automaticAction = m_menu->addAction(swatch(m_automatic), automaticLabel);
    connect(m_automaticAction, &QAction::triggered, this, [this] {
        setColor(m_automatic);
        m_command->trigger();
    });
    if (!otherColorsLabel.isEmpty()) {
        m_menu->addSeparator();
        m_otherAction = m_menu->addAction(otherColorsLabel);
        connect(m_otherAction, &QAction::triggered, this, &RibbonColorButton::chooseOther);
    }
    setMenu(m_menu);
    connect(this, &QToolButton::clicked, m_command, &QAction::trigger);
}

void RibbonColorButton::setColor(platform::ColorRef color) {
    m_color = color;
    setIcon(swatch(m_color));
}

void RibbonColorButton::chooseOther() {
    platform::ColorRef chosen = m_color;
    // When the picker returns false, colour and icon stay as they were and no command runs.
    if (!platform::ui().chooseColor(this, chosen)) return;
    setColor(chosen);
    m_command->trigger();
}

} // namespace app

#include "moc_RibbonColorButton.cpp"
