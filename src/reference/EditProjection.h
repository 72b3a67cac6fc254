#pragma once

#include "reference/StoredRow.h"

#include <QDialog>
#include <QString>

class CColorStatic;
class CzelmorApp;
class QLabel;
class QLineEdit;

// Edits one projection system: its name and, for a new one, its country; writes the row on OK.
class CEditProjection : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 365, IDC_COUNTRY_LABEL = 1169, IDC_COUNTRY = 1016, IDC_NAME = 33161 };

    explicit CEditProjection(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProjection() override;

    void OnInitDialog();
    // Reads the system of m_rowid from the file (its name and country) into the members and m_stored;
    // false when the read failed or the row is gone.
    bool ReadStored();
    // A click on the country label: the country picker.
    void OnSelectCountry();
    void OnNameChanged();
    void OnOK();

    CColorStatic* countryLabel() const { return m_countryLabel; }
    QLabel* countryText() const { return m_countryText; }
    QLineEdit* nameEdit() const { return m_nameEdit; }

    QString m_countryName;
    QString m_countryId;
    QString m_rowid;
    int m_changed = 0;
    QString m_projectionName;
    // For an update: projection and country_id as the file held them when the editor opened; only the
    // fields the person changed are written back.
    reference::StoredRow m_stored;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    CColorStatic* m_countryLabel = nullptr;
    QLabel* m_countryText = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    bool m_initialised = false;
    // What the editor showed at opening.
    QString m_openedName;
    QString m_openedCountryId;
};
