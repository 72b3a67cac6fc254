#pragma once

#include <QDialog>
#include <QString>

class CCountryProjection;
class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLineEdit;
class QMenuBar;

// The editor of one uphole: name, country, projection system, position in metres and comment, with the
// uphole's layers and their check velocities shown (never changed) and written to a report. It writes no
// row; the upholes table stores what it hands back.
class CEditUphole : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 439,
        IDR_MENU = 461,
        IDC_UPHOLE = 1498,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1488,
        IDC_PROJECTION = 1132,
        IDC_EASTING = 1501,
        IDC_NORTHING = 1502,
        IDC_COMMENT_LABEL = 1499,
        IDC_COMMENT = 1431,
        IDC_LAYERS = 1001,
        ID_EXPORT_LAYERS = 34213,
    };

    explicit CEditUphole(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditUphole() override;

    // Shows the members; for an existing uphole the country's projection systems and the layers. Runs when
    // first shown unless the caller ran it already.
    void OnInitDialog();
    void OnComment();
    // Refuses an incomplete sheet, or a coordinate that is not wholly a number (naming it, the sheet open
    // as typed); otherwise ends with IDOK.
    void OnOK();
    // "Export/Layers": the layers in the list's order into "uphole_id_%s_%I64d.txt".
    void OnExportLayers();

    // Fills the combo with a country's projection systems (a single one shown disabled).
    bool FillProjectionCombo(const QString& countryId);
    // Selects the entry equal to name, a projection system of another country kept as an entry of its own
    // (see CCountryProjection::selectKept); m_projection is not changed.
    void SelectProjection(const QString& name);

    QLineEdit* edit(int id) const;
    QComboBox* projectionCombo() const;
    CListCtrlEx* layers() const { return m_layers; }
    CCountryProjection& countryProjection() const { return *m_picker; }

    QString m_rowid;
    QString m_uphole;
    QString m_country;
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;
    QString m_easting;
    QString m_northing;
    QString m_comment;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    CCountryProjection* m_picker = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_eastingEdit = nullptr;
    QLineEdit* m_northingEdit = nullptr;
    QLineEdit* m_commentEdit = nullptr;
    CColorStatic* m_commentLabel = nullptr;
    CListCtrlEx* m_layers = nullptr;
    QMenuBar* m_menuBar = nullptr;
    bool m_initialised = false;
};
