#pragma once

#include "platform/Color.h"

#include <QString>
#include <QWidget>

namespace mapexport {

class KmlColorButton;

// The "SPS" page of the tabbed KML dialog: receiver and source colours.
class CKMLSPS : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 477, IDC_RECEIVER_COLOR = 1723, IDC_SOURCE_COLOR = 1724 };

    explicit CKMLSPS(QWidget* parent = nullptr);
    void OnReceiverColor();
    void OnSourceColor();

    platform::ColorRef m_receiverColor = 0xFFFF00;
    platform::ColorRef m_sourceColor = 0x0000FF;
    QString m_receiverColorText;
    QString m_sourceColorText;

private:
    KmlColorButton* m_receiverButton;
    KmlColorButton* m_sourceButton;
};

} // namespace mapexport
