#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace reference {

// Fills a combo box with the five Lambert zones, "L1", "L2", "L2E", "L3" and "L4", whose positions are
// the zone indexes, and selects preset. A preset outside them selects nothing and keeps ok disabled
// until a zone is chosen.
void FillZoneCombo(QComboBox& combo, int preset, QPushButton& ok);

} // namespace reference

// A dialog asking for one Lambert zone under a few labelled facts; OK is refused while no zone is chosen.
class CZoneDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_ZONE = 1132 };

    ~CZoneDialog() override;

    virtual void OnInitDialog() = 0;
    void OnOK();

    QComboBox* zoneCombo() const { return m_zoneCombo; }
    QPushButton* okButton() const { return m_ok; }

    // Out: the zone chosen.
    int m_outputZone = 0;

public slots:
    void reject() override;

protected:
    CZoneDialog(int idd, const QString& title, QWidget* parent);
    // A fact shown beside its caption, in the order called.
    QLabel* addLabel(const QString& caption, int id);
    // The zone box under the facts, then OK and Cancel; called last.
    void addZone(const QString& caption);
    void showEvent(QShowEvent* event) override;

    bool m_initialised = false;

private:
    QFormLayout* m_form = nullptr;
    QComboBox* m_zoneCombo = nullptr;
    QPushButton* m_ok = nullptr;
};
