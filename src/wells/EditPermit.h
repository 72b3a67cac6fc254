#pragma once

#include <QDialog>
#include <QString>

class CCountryProjection;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLineEdit;

// The editor of one permit: name, country and projection system, with its outline shown (never changed).
// It writes no row; the permits table stores what it hands back.
class CEditPermit : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 404,
        IDC_PERMIT = 1394,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION = 1132,
        IDC_LIST = 1001,
    };

    explicit CEditPermit(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditPermit() override;

    // Shows the members, the outline and the country's projection systems; runs when first shown unless
    // the caller ran it already.
    void OnInitDialog();
    void OnOK();
    void FillCoordinates();
    bool FillProjectionCombo(const QString& countryId);
    // Selects the entry equal to name; a stored projection system that is not one of the country's is shown
    // as the first entry, so that it is kept unless another is chosen. The members follow the selection.
    void SelectProjection(const QString& name);

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* projectionCombo() const;
    CListCtrlEx* coordList() const { return m_coordList; }
    CCountryProjection& countryProjection() const { return *m_picker; }

    QString m_rowid;
    QString m_permit;
    QString m_country;
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    CCountryProjection* m_picker = nullptr;
    QLineEdit* m_name = nullptr;
    CListCtrlEx* m_coordList = nullptr;
    bool m_initialised = false;
};
