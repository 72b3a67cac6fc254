#pragma once

#include "platform/Color.h"

#include <QBrush>
#include <QLabel>

// A label painted in its own text colour on its own background. The labels the person clicks to pick a
// file or a folder show the application's colour for clickable labels and report the click.
class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    explicit CColorStatic(const QString& text, QWidget* parent = nullptr);

    // Shows the label in color (the application's colour for clickable labels), with a pointing hand over it.
    void SetClickable(platform::ColorRef color);

    // Made once from m_backColor: the background stays for the life of the label.
    QBrush m_brush;
    // The button-face colour when the label was made.
    platform::ColorRef m_backColor = 0;
    // Set by the owner, who then repaints the label.
    platform::ColorRef m_textColor = 0;

signals:
    // A left click on the label.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void init();
    bool m_pressed = false;
};
