#pragma once

#include "reference/StoredRow.h"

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
    // Reads the row of m_rowid from the file into the members and m_stored; false when the read failed
    // or the row is gone.
    bool ReadStored();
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
    // For an update: the row as the file held it when the editor opened; only the fields the person
    // changed are written back.
    reference::StoredRow m_stored;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    bool m_initialised = false;
    // What the boxes showed at opening.
    QString m_openedName;
    QString m_openedCode;
};
