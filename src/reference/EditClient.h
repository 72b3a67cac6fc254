#pragma once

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
};
