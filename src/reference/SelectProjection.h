#pragma once

#include "reference/ZoneCombo.h"

#include <QString>

class QLabel;

// Asks for the Lambert zone an export or a conversion writes in.
class CSelectProjection : public CZoneDialog {
    Q_OBJECT
public:
    enum : int { IDD = 357, IDC_INPUT_PROJECTION = 1136 };

    explicit CSelectProjection(QWidget* parent = nullptr);
    ~CSelectProjection() override;

    void OnInitDialog() override;

    QString m_inputProjection;
    // In: the zone selected at opening.
    int m_inputZone = 0;

private:
    QLabel* m_inputLabel = nullptr;
};
