#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for one line of text under a caption. On IDOK m_text holds the edit's text.
class CGetString : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 321, IDC_TEXT = 1024 };

    explicit CGetString(QWidget* parent = nullptr);
    ~CGetString() override;

    // Shows the caption and the text; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();

    QLineEdit* edit() const { return m_edit; }

    QString m_text;
    QString m_caption;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    bool m_initialised = false;
};
