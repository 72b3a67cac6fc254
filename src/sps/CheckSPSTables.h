#pragma once

#include <QDialog>
#include <QString>

class CzelmorApp;
class QLineEdit;
class QPlainTextEdit;

// Checks the SPS tables of the acquired lines or swathes named in the application's shared list for order,
// uniqueness and agreement of R, S and X, and writes one report for the text editor per Check.
class CCheckSPSTables : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 468, IDC_HELP = 1650, IDC_MAX_ERRORS = 1661, IDC_CHECK = 1662 };
    // What the shared list holds: acquired-line rowids or swath rowids.
    enum : int { CHECK_LINES = 2, CHECK_SWATHES = 3 };

    CCheckSPSTables(CzelmorApp& app, QWidget* parent = nullptr);
    ~CCheckSPSTables() override;

    // Set by the opener.
    int m_checkMode = CHECK_LINES;
    // Errors listed in detail per check and line or swath.
    int m_maxListedErrors = 20;

    // The help text, the limit and the title with the number of entries; runs when first shown unless the
    // caller ran it already.
    void OnInitDialog();
    // Checks every entry and shows the report; the dialog stays open.
    void OnCheck();

    QPlainTextEdit* helpEdit() const { return m_help; }
    QLineEdit* limitEdit() const { return m_limit; }
    // The file name of the last report written.
    const QString& reportName() const { return m_reportName; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QPlainTextEdit* m_help = nullptr;
    QLineEdit* m_limit = nullptr;
    QString m_reportName;
    bool m_initialised = false;
};
