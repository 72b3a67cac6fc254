#pragma once

#include "wells/WellsImport.h"

#include <QDialog>
#include <QString>

#include <vector>

class CColorStatic;
class CCountryProjection;
class CListCtrlEx;
class CzelmorApp;
class QLabel;
class QPushButton;

// Reads wells or upholes from a three-column text file for one country and projection system, shows each
// name beside the stored rows of that name, and on OK inserts the new ones and moves the checked existing
// ones to the new place.
class CReadWells : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33287,
        IDC_COUNTRY_LABEL = 1484,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1174,
        IDC_PROJECTION = 1132,
        IDC_INPUT_LABEL = 1483,
        IDC_INPUT_PATH = 33252,
        IDC_LIST = 1001,
        IDC_HELP1 = 1281,
        IDC_HELP2 = 1282,
        IDC_HELP3 = 1284,
        IDC_HELP4 = 1285,
        IDC_HELP5 = 1286,
    };

    explicit CReadWells(CzelmorApp& app, QWidget* parent = nullptr);
    ~CReadWells() override;

    // Title and list columns of the mode; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // "input filespec:": picks and reads a file.
    void OnInputFile();
    // Reads a three-column file into the list.
    void ReadFile(const QString& path);
    // Writes the checked rows; the dialog ends with IDOK after the summary.
    void OnOK();

    CListCtrlEx* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    CCountryProjection& countryProjection() const { return *m_picker; }
    const std::vector<wells::ComparedRow>& rows() const { return m_rows; }

    int m_upholeMode = 0;
    QString m_path;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    wells::ImportMode mode() const;
    void clearRows();

    CzelmorApp& m_app;
    CCountryProjection* m_picker = nullptr;
    CListCtrlEx* m_list = nullptr;
    CColorStatic* m_inputLabel = nullptr;
    CColorStatic* m_pathLabel = nullptr;
    QLabel* m_help[5] = {};
    QPushButton* m_ok = nullptr;
    std::vector<wells::ComparedRow> m_rows;
    // The country and projection system as the picker last reported them.
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;
    bool m_initialised = false;
};
