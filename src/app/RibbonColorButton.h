#pragma once

#include "platform/Color.h"

#include <QToolButton>

class QAction;
class QMenu;

namespace app {

// A colour button of the ribbon: the button runs its command with the current colour; its drop-down
// offers the automatic colour and, where the layout has one, a picker for other colours. Either
// choice sets the colour and runs the command.
class RibbonColorButton : public QToolButton {
    Q_OBJECT
public:
    RibbonColorButton(const QString& label, platform::ColorRef color, const QString& automaticLabel,
                      const QString& otherColorsLabel, QAction* command, QWidget* parent = nullptr);

    platform::ColorRef color() const { return m_color; }
    void setColor(platform::ColorRef color);
    platform::ColorRef automaticColor() const { return m_automatic; }
    QAction* automaticAction() const { return m_automaticAction; }
    // nullptr when the layout gives no button for other colours.
    QAction* otherColorsAction() const { return m_otherAction; }

private:
    void chooseOther();

    platform::ColorRef m_color;
    platform::ColorRef m_automatic;
    QAction* m_command;
    QMenu* m_menu;
    QAction* m_automaticAction;
    QAction* m_otherAction = nullptr;
};

} // namespace app
