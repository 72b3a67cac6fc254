#pragma once

#include "reference/StoredRow.h"

#include <QDialog>
#include <QString>

class CColorStatic;
class CzelmorApp;
class QLineEdit;

// Edits one client: name, short name and the country picked from the countries; writes on OK.
class CEditClient : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33366, IDC_NAME = 33151, IDC_SHORTNAME = 33373, IDC_COUNTRY = 1016 };

    explicit CEditClient(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditClient() override;

    void OnInitDialog();
    // Reads the client of m_rowid from the file into the members and m_stored; false when the read
    // failed or the row is gone.
    bool ReadStored();
    // A box lost the keyboard focus.
    void OnFieldChanged();
    // A click on the country label: the country picker.
    void OnSelectCountry();
    void OnOK();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* shortNameEdit() const { return m_shortNameEdit; }
    CColorStatic* countryLabel() const { return m_countryLabel; }

    QString m_caption;
    QString m_rowid;
    QString m_name;
    QString m_shortName;
    QString m_countryName;
    QString m_countryId;
    int m_changed = 0;
    // For an update: the row's client, shortname and country_id as the file held them when the editor
    // opened (the caller reads them); only the fields the person changed are written back.
    reference::StoredRow m_stored;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_shortNameEdit = nullptr;
    CColorStatic* m_countryLabel = nullptr;
    bool m_initialised = false;
    // What the boxes showed at opening.
    QString m_openedName;
    QString m_openedShortName;
    QString m_openedCountryId;
};
