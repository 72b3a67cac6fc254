#pragma once

#include "controls/ListCtrlOwner.h"
#include "db/CellTable.h"
#include "lines/UkooaImport.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace controls {
class DialogLayout;
}

// The dialog that imports CDP coordinates of processed lines from one or more CDP-coordinate files,
// in project mode (the caller gives a project id) or free mode (the person picks country, client and
// projection). It shows one row per line block with the proposed activity and writes the checked ones.
class CReadUKOOA : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 392,
        IDC_SELECT_FILES = 1280,
        IDC_COUNTRY_LABEL = 1169,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1174,
        IDC_PROJECTION = 1132,
        IDC_CLIENT_LABEL = 1170,
        IDC_CLIENT = 33151,
        IDC_LINES_IN_FILES = 1648,
        IDC_LINES_IN_PROJECT = 1649,
        IDC_INFORMATION = 1650,
        IDC_LINES = 1001,
        IDC_FILE_ROWS = 1428,
        IDC_DB_ROWS = 1429,
    };

    explicit CReadUKOOA(CzelmorApp& app, QWidget* parent = nullptr);
    ~CReadUKOOA() override;

    // Set by the caller before the dialog runs.
    QString m_caption = QStringLiteral("Select one ore more UKOOA files and insert CDP coordinates into "
                                       "corresponding line!");
    QString m_projectId;
    // 1 once OK has inserted a new line; read by the caller afterwards.
    int m_lineInserted = 0;

    QString m_countryId;
    QString m_country;
    QString m_clientId;
    QString m_client;
    QString m_projectionId;
    QString m_projection;
    QString m_project;
    int m_markedColumn = 1;

    // Runs when the dialog is first shown unless the caller ran it already.
    void OnInitDialog();
    // Label 1280: asks for the files and reads them.
    void OnSelectFiles();
    // Labels 1169 and 1170 (free mode): the country and client pickers.
    void OnSelectCountry();
    void OnSelectClient();
    // Label 1649 (project mode): the report of the project's lines that no file names.
    void OnListLinesWithoutCoordinates();
    // The country and client the pickers chose.
    void SetCountry(const QString& id, const QString& name);
    void SetClient(const QString& id, const QString& name);
    void OnProjectionChanged();
    // Applies the row rule after a check box of list 1001 changed.
    void OnRowChanged(int row);
    // Shows the block of the first selected row of list 1001 in lists 1428 and 1429.
    void OnRowDoubleClick();
    // OK: writes the checked rows.
    void OnInsertCoordinates();
    // Fills the combo with the country's projections; false when it has none or the query failed.
    bool FillProjectionCombo(const QString& countryId);
    void SelectProjection(const QString& name);
    void UpdateOkButton();

    lines::UkooaImport& import() { return m_import; }
    CListCtrlEx* linesList() const { return m_lines; }
    CListCtrlEx* fileRowsList() const { return m_fileRowsList; }
    CListCtrlEx* dbRowsList() const { return m_dbRowsList; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }
    QPushButton* okButton() const { return m_ok; }
    // The information text of edit 1650.
    QString informationText() const;

    // List owner calls: the marked column's colours and the heading clicks that move it.
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillLinesList();
    void refreshLinesList();
    void showCounts();
    void checksChanged(int first, int last);

    CzelmorApp& m_app;
    lines::UkooaImport m_import;
    bool m_initialised = false;
    bool m_filling = false;

    CColorStatic* m_selectFiles = nullptr;
    CColorStatic* m_countryLabel = nullptr;
    QLabel* m_countryName = nullptr;
    QLabel* m_projectionLabel = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    CColorStatic* m_clientLabel = nullptr;
    QLabel* m_clientName = nullptr;
    QLabel* m_linesInFiles = nullptr;
    CColorStatic* m_linesInProject = nullptr;
    QPlainTextEdit* m_information = nullptr;
    CListCtrlEx* m_lines = nullptr;
    CListCtrlEx* m_fileRowsList = nullptr;
    CListCtrlEx* m_dbRowsList = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
    StringCellTable m_fileRowsCells{4};
    StringCellTable m_dbRowsCells{4};
    std::unique_ptr<controls::DialogLayout> m_layout;
};
