#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CColorStatic;
class CSqliteDBRecordSet;
class CzelmorApp;
class QComboBox;
class QLabel;

// Asks for a country and one of its projection systems.
class CSelectCountry : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 465,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1488,
        IDC_PROJECTION = 1132,
    };

    explicit CSelectCountry(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectCountry() override;

    void OnInitDialog();
    // A click on the country label: the country picker.
    void OnSelectCountry();
    // Lists the projection systems of the country in the combo box.
    void FillProjections(const QString& countryId);
    // The combo box lost the focus: its selected system becomes the chosen one.
    void OnProjectionKillFocus();
    void OnOK();

    CColorStatic* countryLabel() const { return m_countryLabel; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }

    QString m_statement;
    QString m_countryName;
    QString m_countryId;
    QString m_projectionId;
    QString m_projectionName;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeSelectedProjection();

    CzelmorApp& m_app;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    CColorStatic* m_countryLabel = nullptr;
    QLabel* m_countryText = nullptr;
    CColorStatic* m_projectionLabel = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    bool m_initialised = false;
};
