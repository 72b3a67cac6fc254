#pragma once

#include "controls/IntegerFieldsDialog.h"

// Asks for four points of a 3D grid, each as an inline and a crossline number. On IDOK the eight
// members hold the numbers; text that is not an integer keeps the dialog open.
class CinlineXline : public controls::IntegerFieldsDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33241,
        IDC_P1INLINE = 1071,
        IDC_P1CROSSLINE = 1072,
        IDC_P2INLINE = 1073,
        IDC_P2CROSSLINE = 1074,
        IDC_P3INLINE = 1075,
        IDC_P3CROSSLINE = 1077,
        IDC_P4INLINE = 1078,
        IDC_P4CROSSLINE = 1079,
    };

    explicit CinlineXline(QWidget* parent = nullptr);

    int m_p1Inline = 0;
    int m_p1Crossline = 0;
    int m_p2Inline = 0;
    int m_p2Crossline = 0;
    int m_p3Inline = 0;
    int m_p3Crossline = 0;
    int m_p4Inline = 0;
    int m_p4Crossline = 0;
};
