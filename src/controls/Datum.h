#pragma once

#include <QDialog>
#include <QString>
#include <QTime>

class QDateTimeEdit;

// Asks for a date, or for no date (Clear). m_time is seconds since 1970; 0 means no date.
class CDatum : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33180, IDC_DATE = 33181, IDC_CLEAR = 33182 };

    explicit CDatum(QWidget* parent = nullptr);
    ~CDatum() override;

    // Loads the picker from m_time (today when it is 0); runs when first shown unless the caller ran it.
    void OnInitDialog();
    // Sets m_time to 0 and shows it; the dialog stays open.
    void OnClear();
    // Reads the picker back into m_time (0 when cleared and not changed since).
    void OnOK();

    QDateTimeEdit* picker() const { return m_picker; }

    long long m_time = 0;
    QString m_caption;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(long long time);

    QDateTimeEdit* m_picker = nullptr;
    bool m_initialised = false;
    // The picker shows the cleared value; a date the person picks afterwards counts again.
    bool m_cleared = false;
    bool m_loading = false;
};
