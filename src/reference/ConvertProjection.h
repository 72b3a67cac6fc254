#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// Asks for the Lambert zone the coordinates of a line or a project are converted into.
class CConvertProjection : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 386, IDC_LINE_NAME = 33327, IDC_CURRENT_PROJECTION = 33161, IDC_ZONE = 1132 };

    explicit CConvertProjection(QWidget* parent = nullptr);
    ~CConvertProjection() override;

    void OnInitDialog();
    void OnOK();

    QComboBox* zoneCombo() const { return m_zoneCombo; }
    QPushButton* okButton() const { return m_ok; }

    QString m_lineName;
    QString m_currentProjection;
    // In: the zone selected at opening; out: the zone chosen.
    int m_outputZone = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_lineLabel = nullptr;
    QLabel* m_currentLabel = nullptr;
    QComboBox* m_zoneCombo = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_initialised = false;
};
