#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for one point's easting and northing in metres. The caller fills the members and reads them on IDOK.
class CEditCoordinates : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 457, IDC_EASTING = 1501, IDC_NORTHING = 1502 };

    explicit CEditCoordinates(QWidget* parent = nullptr);

    // Shows the members; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Ends with IDOK once both coordinates are wholly numbers; otherwise names the box and stays open.
    void OnOK();
    bool tryAccept();

    QLineEdit* edit(int id) const;

    QString m_easting;
    QString m_northing;
    // Stored units per metre, for the check that a typed coordinate fits its column.
    int m_coordinateFactor = 100;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_eastingEdit = nullptr;
    QLineEdit* m_northingEdit = nullptr;
    bool m_initialised = false;
};
