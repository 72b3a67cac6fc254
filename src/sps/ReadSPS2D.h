#pragma once

#include "controls/ListCtrlOwner.h"
#include "sps/SpsImport2D.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {
struct SpsImport2DFields;
}
namespace controls {
class DialogLayout;
}

// The dialog through which the SPS files of acquired 2D lines enter the database: the person picks R
// files, the dialog pairs, cleans, detects and checks them, shows per line what Process will do, and
// Process loads the ticked lines (creating or linking processed lines unless it runs for acquired lines
// only). When it goes, it refreshes the table windows its runs touched.
class CReadSPS2D : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 345,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION_LABEL = 1488,
        IDC_PROJECTION = 1132,
        IDC_CONTRACTOR_LABEL = 1508,
        IDC_CONTRACTOR = 33328,
        IDC_CLIENT_LABEL = 1487,
        IDC_CLIENT = 33151,
        IDC_SELECT_FILES = 1507,
        IDC_FOLDER = 33304,
        IDC_VERSION_LABEL = 1581,
        IDC_VERSION = 1055,
        IDC_RECHECK = 1572,
        IDC_SHOW_R_FILE = 1568,
        IDC_SHOW_S_FILE = 1569,
        IDC_SHOW_X_FILE = 1570,
        IDC_SHOW_R_COLUMNS = 1557,
        IDC_SHOW_S_COLUMNS = 1558,
        IDC_SHOW_X_COLUMNS = 1559,
        IDC_LIST = 1034,
        IDC_HELP = 1650,
        IDC_PROCESS = 1489,
    };
    using Col = sps::SpsImport2D::Column;

    explicit CReadSPS2D(CzelmorApp& app, QWidget* parent = nullptr);
    // Refreshes the table windows the runs touched, each once.
    ~CReadSPS2D() override;

    // Set by the opener.
    int m_spsOnly = 0;
    QString m_projectId;
    QString m_projectName;
    QString m_titleAfterPick;
    QString m_countryId;
    QString m_countryName;
    QString m_clientId;
    QString m_clientName;
    QString m_projectionId;
    QString m_projectionName;
    QString m_contractorId;
    QString m_contractorName;
    // The opener lists the acquired lines again itself: the global window is not refreshed at the end.
    bool m_openerReloadsAcquiredLines = false;

    QStringList m_files;
    int m_fileCount = 0;
    QString m_helpText;

    // Runs when the dialog is first shown unless the caller ran it already.
    void OnInitDialog();
    void FillProjections(const QString& countryId);
    void OnSelectCountry();
    void OnSelectClient();
    void OnSelectContractor();
    void OnProjectionChanged(int index);
    void OnSelectFiles();
    void BuildSpsFileTriples();
    void CheckSpsFiles();
    void OnRowChanged(int row);
    void UpdateProcessButton();
    void OnVersionChanged(int index);
    // "show file" (R, S or X: column 0, 1 or 2) and "show columns".
    void OnShowFile(int column);
    void OnShowColumns(int column);
    // Process.
    void InsertSpsFiles();

    sps::SpsImport2D& import() { return m_import; }
    CListCtrlEx* list() const { return m_list; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }
    QComboBox* versionCombo() const { return m_versionCombo; }
    QPushButton* processButton() const { return m_process; }
    CColorStatic* label(int id) const;
    QString textOf(int id) const;

    // ListCtrlOwner
    void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) override;
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showMembers();
    void fillList();
    void showRow(int row);
    void pushReferences();
    QString helpText() const;
    // The first selected row, or -1 after the message of the file kind.
    int selectedRowOrTold(int column);

    CzelmorApp& m_app;
    sps::SpsImport2D m_import;
    bool m_initialised = false;
    bool m_filling = false;
    int m_sortColumn = 0;

    CColorStatic* m_countryLabel = nullptr;
    QLabel* m_country = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    CColorStatic* m_contractorLabel = nullptr;
    CColorStatic* m_contractor = nullptr;
    CColorStatic* m_clientLabel = nullptr;
    QLabel* m_client = nullptr;
    CColorStatic* m_selectFiles = nullptr;
    CColorStatic* m_folder = nullptr;
    QComboBox* m_versionCombo = nullptr;
    QPushButton* m_recheck = nullptr;
    CColorStatic* m_showLabels[6] = {};
    CListCtrlEx* m_list = nullptr;
    QPlainTextEdit* m_help = nullptr;
    QPushButton* m_process = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<controls::DialogLayout> m_layout;
};

namespace sps {

// Runs the 2D SPS import modally for a window of a lower folder; its end code.
int RunReadSPS2D(QWidget* parent, app::SpsImport2DFields& fields);

} // namespace sps
