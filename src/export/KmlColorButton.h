#pragma once

#include "platform/Color.h"

#include <QPushButton>

namespace mapexport {

// A button painted all over in the colour it stands for; the KML dialogs open the colour picker from it.
class KmlColorButton : public QPushButton {
    Q_OBJECT
public:
    KmlColorButton(int id, platform::ColorRef color, QWidget* parent = nullptr);

    platform::ColorRef color() const { return m_color; }
    void setColor(platform::ColorRef color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::ColorRef m_color;
};

} // namespace mapexport
