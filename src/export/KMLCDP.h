#pragma once

#include "platform/Color.h"

#include <QString>
#include <QWidget>

namespace mapexport {

class KmlColorButton;

// The "2D CDP" page of the tabbed KML dialog: the CDP colour.
class CKMLCDP : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 482, IDC_CDP_COLOR = 1727 };

    explicit CKMLCDP(QWidget* parent = nullptr);
    void OnCdpColor();

    platform::ColorRef m_cdpColor = 0x0000FF;
    QString m_cdpColorText;

private:
    KmlColorButton* m_button;
};

} // namespace mapexport
