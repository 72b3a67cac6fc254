#pragma once

#include <QDialog>
#include <QString>

class CzelmorApp;
class QLineEdit;

// Edits one country's name and code and writes the row, new or changed, on OK.
class CEditCountry : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 317, IDC_NAME = 1016, IDC_CODE = 1017 };

    explicit CEditCountry(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditCountry() override;

    void OnInitDialog();
    // The text of a box changed.
    void OnFieldChanged();
    void OnOK();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* codeEdit() const { return m_codeEdit; }

    QString m_caption;
    QString m_name;
    QString m_countryCode;
    QString m_rowid;
    int m_changed = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    bool m_initialised = false;
};
