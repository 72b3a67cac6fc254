#pragma once

#include "platform/Color.h"

#include <QString>
#include <QWidget>

namespace mapexport {

class KmlColorButton;

// The "PERMITS" page of the tabbed KML dialog: the colour of permit, border and river lines. Until a
// colour is chosen its text is empty and the button shows the orange the documents then use.
class CKMLPERMITS : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 479, IDC_PERMIT_COLOR = 1725 };

    explicit CKMLPERMITS(QWidget* parent = nullptr);
    void OnPermitColor();

    platform::ColorRef m_permitColor = 0x0080FF;
    QString m_permitColorText;

private:
    KmlColorButton* m_button;
};

} // namespace mapexport
