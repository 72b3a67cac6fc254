#pragma once

#include "reference/StoredRow.h"

#include <QDialog>
#include <QString>

class CzelmorApp;
class QLineEdit;

// Edits one project code and its description; it loads the row itself by its rowid.
class CEditCode : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 436, IDC_CODE = 1495, IDC_DESCRIPTION = 1496 };

    explicit CEditCode(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditCode() override;

    void OnInitDialog();
    void OnFieldChanged();
    void OnOK();

    QLineEdit* codeEdit() const { return m_codeEdit; }
    QLineEdit* descriptionEdit() const { return m_descriptionEdit; }

    QString m_rowid;
    QString m_code;
    QString m_description;
    int m_changed = 0;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    // The row as the file held it when the editor opened; only the fields the person changed are written
    // back.
    reference::StoredRow m_stored;
    QLineEdit* m_codeEdit = nullptr;
    QLineEdit* m_descriptionEdit = nullptr;
    // The texts the boxes opened with.
    QString m_openedCode;
    QString m_openedDescription;
    bool m_initialised = false;
};
