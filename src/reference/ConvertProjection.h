#pragma once

#include "reference/ZoneCombo.h"

#include <QString>

class QLabel;

// Asks for the Lambert zone the coordinates of a line or a project are converted into; the zone selected
// at opening is m_outputZone.
class CConvertProjection : public CZoneDialog {
    Q_OBJECT
public:
    enum : int { IDD = 386, IDC_LINE_NAME = 33327, IDC_CURRENT_PROJECTION = 33161 };

    explicit CConvertProjection(QWidget* parent = nullptr);
    ~CConvertProjection() override;

    void OnInitDialog() override;

    QString m_lineName;
    QString m_currentProjection;

private:
    QLabel* m_lineLabel = nullptr;
    QLabel* m_currentLabel = nullptr;
};
