#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

namespace mapexport {

// "Select layer!": asks for the DXF layer number 0 to 7 of the object named on it.
class CGetLayer : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 427, IDC_NAME = 1465, IDC_LAYER = 1466 };

    explicit CGetLayer(QWidget* parent = nullptr);

    // Shows m_name, fills the items "0" to "7" and selects the item m_layer names (item 0 for a text
    // that is not a number).
    void OnInitDialog();
    // Takes the selected item's text into m_layer (nothing selected keeps it) and ends with IDOK.
    void OnOK();

    QComboBox* combo() const { return m_combo; }

    QString m_name;
    QString m_layer;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_label;
    QComboBox* m_combo;
    bool m_initialised = false;
};

} // namespace mapexport
