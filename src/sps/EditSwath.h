#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The swath editor: the name and comment of one swath of a 3D acquisition project. It holds no SQL; the
// caller fills the texts, runs it and writes what comes back.
class CEditSwath : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 415, IDC_SWATH = 1430, IDC_COMMENT = 1431 };

    explicit CEditSwath(QWidget* parent = nullptr);
    ~CEditSwath() override;

    // Sets the title "Edit %s acquisition project swath %s" from the texts passed in and shows them; runs
    // when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();

    QLineEdit* swathEdit() const { return m_swathEdit; }
    QLineEdit* commentEdit() const { return m_commentEdit; }

    QString m_projectName;
    QString m_swathName;
    QString m_comment;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_swathEdit = nullptr;
    QLineEdit* m_commentEdit = nullptr;
    bool m_initialised = false;
};
