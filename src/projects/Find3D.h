#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for the easting and northing of a point as texts; both must be filled in.
class CFind3D : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 464, IDC_EASTING = 1501, IDC_NORTHING = 1502 };

    explicit CFind3D(QWidget* parent = nullptr);
    ~CFind3D() override;

    // Shows the members; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // A box left: its text into its member.
    void OnEditKillFocus(int id);
    // Refuses an empty easting, then an empty northing, and stays open; else takes both and closes.
    void OnOK();

    QLineEdit* easting() const { return m_eastingEdit; }
    QLineEdit* northing() const { return m_northingEdit; }

    QString m_easting;
    QString m_northing;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_eastingEdit = nullptr;
    QLineEdit* m_northingEdit = nullptr;
    bool m_initialised = false;
};
