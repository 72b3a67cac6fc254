#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the density of the inline and crossline display: every how-many-th line, and the inline and
// crossline shifts. Integers only: other text keeps the dialog open.
class CSpecifyILXL : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 401, IDC_DIVISOR = 1386, IDC_ILSHIFT = 1387, IDC_XLSHIFT = 1388 };

    explicit CSpecifyILXL(QWidget* parent = nullptr);
    ~CSpecifyILXL() override;

    // Shows the three numbers; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Reads the numbers back; on text that is not an integer says "Please enter an integer.", puts the
    // focus there and stays open with the members unchanged.
    void OnOK();

    QLineEdit* field(int id) const;

    int m_divisor = 100;
    int m_ilShift = 0;
    int m_xlShift = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Field {
        int id;
        int CSpecifyILXL::*member;
        QLineEdit* edit;
    };
    Field m_fields[3];
    bool m_initialised = false;
};
