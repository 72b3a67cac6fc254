#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// Asks for the Lambert zone an export or a conversion writes in.
class CSelectProjection : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 357, IDC_INPUT_PROJECTION = 1136, IDC_ZONE = 1132 };

    explicit CSelectProjection(QWidget* parent = nullptr);
    ~CSelectProjection() override;

    void OnInitDialog();
    void OnOK();

    QComboBox* zoneCombo() const { return m_zoneCombo; }
    QPushButton* okButton() const { return m_ok; }

    QString m_inputProjection;
    // In: the zone selected at opening.
    int m_inputZone = 0;
    // Out: the zone chosen.
    int m_outputZone = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_inputLabel = nullptr;
    QComboBox* m_zoneCombo = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_initialised = false;
};
