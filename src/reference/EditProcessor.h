#pragma once

#include <QDialog>
#include <QString>

class CzelmorApp;
class QLineEdit;

// Edits one processor's name and initials and writes the row, new or changed, on OK.
class CEditProcessor : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33364, IDC_NAME = 33165, IDC_INITIALS = 33370 };

    explicit CEditProcessor(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProcessor() override;

    // Shows the caption and the values; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // A box lost the keyboard focus.
    void OnFieldChanged();
    void OnOK();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* initialsEdit() const { return m_initialsEdit; }

    QString m_rowid;
    QString m_name;
    QString m_initials;
    QString m_caption;
    int m_changed = 0;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_initialsEdit = nullptr;
    bool m_initialised = false;
};
