#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The server of the networked database variant: host name and port. The caller fills the members and
// reads them back after IDOK.
class CNet : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 399, IDC_HOST_NAME = 33849, IDC_PORT = 33850 };

    explicit CNet(QWidget* parent = nullptr);
    ~CNet() override;

    void OnInitDialog();
    // Reads the fields; a port that is not an integer keeps the dialog open.
    bool OnOK();

    QLineEdit* hostNameEdit() const { return m_hostNameEdit; }
    QLineEdit* portEdit() const { return m_portEdit; }

    QString m_hostName;
    int m_port = 0;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
    QLineEdit* m_hostNameEdit;
    QLineEdit* m_portEdit;
};
