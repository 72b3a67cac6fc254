#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for a new database key twice, with hidden typing. The caller sets the caption and reads m_key and
// m_keyAgain after IDOK.
class CGetPassword : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 325, IDC_KEY = 1231, IDC_KEY_AGAIN = 1230 };

    explicit CGetPassword(QWidget* parent = nullptr);
    ~CGetPassword() override;

    void OnInitDialog();
    void OnOK();

    QLineEdit* keyEdit() const { return m_keyEdit; }
    QLineEdit* keyAgainEdit() const { return m_keyAgainEdit; }

    QString m_caption;
    QString m_key;
    QString m_keyAgain;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
    QLineEdit* m_keyEdit;
    QLineEdit* m_keyAgainEdit;
};
