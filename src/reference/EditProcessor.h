#pragma once

#include "reference/StoredRow.h"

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
    // Reads the row of m_rowid from the file into the members and m_stored; false when the read failed
    // or the row is gone.
    bool ReadStored();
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
    // For an update: the row as the file held it when the editor opened; only the fields the person
    // changed are written back.
    reference::StoredRow m_stored;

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
    // What the boxes showed at opening.
    QString m_openedName;
    QString m_openedInitials;
};
