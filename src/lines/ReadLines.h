#pragma once

#include "lines/LineNameImport.h"

#include <QDialog>
#include <QString>

#include <memory>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLabel;
class QPushButton;

namespace controls {
class DialogLayout;
}

// The dialog that creates processed lines from a text file of line names, in project mode (the caller
// gives a project id) or free mode (the person picks country, client and projection).
class CReadLines : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 430,
        IDC_SELECT_FILE = 33252,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1488,
        IDC_PROJECTION = 1132,
        IDC_CLIENT_LABEL = 1487,
        IDC_CLIENT = 33151,
        IDC_TEXT1 = 1281,
        IDC_TEXT2 = 1282,
        IDC_LINES = 1001,
        IDC_EXECUTE = 1489,
    };

    explicit CReadLines(CzelmorApp& app, QWidget* parent = nullptr);
    ~CReadLines() override;

    // Set by the caller before the dialog runs.
    QString m_projectId;

    QString m_countryId;
    QString m_country;
    QString m_clientId;
    QString m_client;
    QString m_projectionId;
    QString m_projection;
    QString m_project;
    QString m_projectNumber;
    QString m_year;
    QString m_filePath;
    int m_filling = 0;

    // Runs when the dialog is first shown unless the caller ran it already.
    void OnInitDialog();
    // Label 33252: asks for the file and reads it.
    void OnSelectFile();
    void ReadNames();
    // Labels 1486 and 1487 (free mode): the country and client pickers.
    void OnSelectCountry();
    void OnSelectClient();
    // The country and client the pickers chose.
    void SetCountry(const QString& id, const QString& name);
    void SetClient(const QString& id, const QString& name);
    void OnProjectionChanged();
    void OnRowChanged(int row);
    void UpdateExecuteButton();
    // Execute: inserts the checked names.
    void OnExecute();
    bool FillProjectionCombo(const QString& countryId);
    void SelectProjection(const QString& name);

    lines::LineNameImport& import() { return m_import; }
    CListCtrlEx* linesList() const { return m_lines; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }
    QPushButton* executeButton() const { return m_execute; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillList();
    void refreshList();
    void forgetNames();

    CzelmorApp& m_app;
    lines::LineNameImport m_import;
    bool m_initialised = false;

    CColorStatic* m_selectFile = nullptr;
    CColorStatic* m_countryLabel = nullptr;
    QLabel* m_countryName = nullptr;
    QLabel* m_projectionLabel = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    CColorStatic* m_clientLabel = nullptr;
    QLabel* m_clientName = nullptr;
    QLabel* m_text1 = nullptr;
    QLabel* m_text2 = nullptr;
    CListCtrlEx* m_lines = nullptr;
    QPushButton* m_execute = nullptr;
    QPushButton* m_exit = nullptr;
    std::unique_ptr<controls::DialogLayout> m_layout;
};
