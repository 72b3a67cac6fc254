#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for the inline and xline ranges of a rectangular outline as texts; the caller checks them.
class CEditMinMaxIlXl : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 472,
        IDC_MIN_INLINE = 1674,
        IDC_MAX_INLINE = 1675,
        IDC_MIN_XLINE = 1676,
        IDC_MAX_XLINE = 1677,
    };

    explicit CEditMinMaxIlXl(QWidget* parent = nullptr);
    ~CEditMinMaxIlXl() override;

    // Shows the members; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // A box left: its text into its member.
    void OnEditKillFocus(int id);
    // Takes every box's text as it stands and closes with IDOK.
    void OnOK();

    QLineEdit* edit(int id) const;

    QString m_minInline;
    QString m_maxInline;
    QString m_minXline;
    QString m_maxXline;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString* member(int id);

    bool m_initialised = false;
};
