#pragma once

#include "controls/IntegerFieldsDialog.h"

// Asks for the density of the inline and crossline display: every how-many-th line, and the inline and
// crossline shifts. Integers only: other text keeps the dialog open.
class CSpecifyILXL : public controls::IntegerFieldsDialog {
    Q_OBJECT
public:
    enum : int { IDD = 401, IDC_DIVISOR = 1386, IDC_ILSHIFT = 1387, IDC_XLSHIFT = 1388 };

    explicit CSpecifyILXL(QWidget* parent = nullptr);

    int m_divisor = 100;
    int m_ilShift = 0;
    int m_xlShift = 0;
};
