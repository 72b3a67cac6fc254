#pragma once

#include "export/KmlStyleValues.h"

#include <QWidget>

class QComboBox;

namespace mapexport {

// The "WELLS" page of the tabbed KML dialog: the pushpin colours of wells, VSP wells and upholes.
class CKMLWELLS : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 478, IDC_WELL_ICON = 1726, IDC_VSP_ICON = 1713, IDC_UPHOLE_ICON = 1714 };

    explicit CKMLWELLS(QWidget* parent = nullptr);

    // Each follows its list's selection at once.
    int m_wellIcon = PUSHPIN_WHITE;
    int m_vspIcon = PUSHPIN_RED;
    int m_upholeIcon = PUSHPIN_YELLOW;

private:
    QComboBox* m_wellCombo;
    QComboBox* m_vspCombo;
    QComboBox* m_upholeCombo;
};

} // namespace mapexport
