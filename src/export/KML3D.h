#pragma once

#include "platform/Color.h"

#include <QString>
#include <QWidget>

namespace mapexport {

class KmlColorButton;

// The "IL-XL" page of the tabbed KML dialog: the colours of 3D outlines, inlines and xlines.
class CKML3D : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 480, IDC_POLIGON_COLOR = 1722, IDC_INLINE_COLOR = 1723, IDC_XLINE_COLOR = 1724 };

    explicit CKML3D(QWidget* parent = nullptr);
    void OnPoligonColor();
    void OnInlineColor();
    void OnXlineColor();

    platform::ColorRef m_poligonColor = 0x0000FF;
    platform::ColorRef m_inlineColor = 0x00FF00;
    platform::ColorRef m_xlineColor = 0xFF0000;
    QString m_poligonColorText;
    QString m_inlineColorText;
    QString m_xlineColorText;

private:
    void choose(KmlColorButton* button, platform::ColorRef& color, QString& text);

    KmlColorButton* m_poligonButton;
    KmlColorButton* m_inlineButton;
    KmlColorButton* m_xlineButton;
};

} // namespace mapexport
