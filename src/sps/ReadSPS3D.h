#pragma once

#include "controls/ListCtrlOwner.h"
#include "sps/SpsCheck.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLabel;
class QPushButton;

namespace controls {
class DialogLayout;
}

// Picks the SPS R files of swathes of one 3D acquisition project, pairs each with its S and X files,
// cleans, detects and checks them, and loads the ticked swathes through the import engine.
class CReadSPS3D : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 346,
        IDC_SELECT_FILES = 1203,
        IDC_FOLDER = 1054,
        IDC_VERSION_LABEL = 1581,
        IDC_VERSION = 1055,
        IDC_RECHECK = 1572,
        IDC_SHOW_R = 1568,
        IDC_SHOW_S = 1569,
        IDC_SHOW_X = 1570,
        IDC_COLUMNS_R = 33245,
        IDC_COLUMNS_S = 33247,
        IDC_COLUMNS_X = 33249,
        IDC_LIST = 1034,
        IDC_PROCESS = 1571,
        IDC_EXIT = 1,
        IDC_CANCEL = 2,
    };
    // The list columns.
    enum : int { COL_SWATH, COL_R, COL_S, COL_X, COL_VERSION, COL_CHECK, COL_INDB, COL_STATUS, COL_COUNT };

    explicit CReadSPS3D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CReadSPS3D() override;

    // Set by the opener.
    QString m_projectName;
    QString m_aprojectId;

    // The folder of the last pick, the picked paths and their number.
    QString m_folder;
    QStringList m_files;
    int m_fileCount = 0;
    // "?", "1.0", "2.1": the index of a text is its layout.
    QStringList m_versions;

    // Title, columns, version combo and the disabled buttons; runs when first shown unless the caller ran
    // it already.
    void OnInitDialog();
    void OnSelectFiles();
    // Lists one row per picked R file; then checks the pick unless it needs attention.
    void BuildSpsFileTriples();
    void CheckSpsFiles();
    // Process: loads every ticked row.
    void InsertSpsFiles();
    void OnVersionChanged(int index);
    // The R, S or X file (letter) of the first selected row in the text editor or in the grid viewer.
    void OnShowFile(char letter);
    void OnShowColumns(char letter);
    void OnExit();

    // The index of a version text in m_versions; 3 for any other text.
    int VersionIndex(const QString& text) const;
    // True when no two usable rows name the same swath.
    bool HasUniqueSwaths() const;

    CListCtrlEx* list() const { return m_list; }
    QPushButton* button(int id) const;
    QLabel* label(int id) const;
    QComboBox* versionCombo() const { return m_versionCombo; }

    // ListCtrlOwner
    void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) override;
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString pathOf(int row, int column) const;
    // Whether a row's three files are there and it has a version: such a row is checked.
    bool checkable(int row) const;
    // A row may carry a tick only when it is checkable and its files passed the check.
    bool tickable(int row) const;
    void untickRefused();
    int firstSelected() const;
    // The swath a row names in messages: its number, or its R file when it has none.
    QString swathOf(int row) const;

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    CColorStatic* m_selectLabel = nullptr;
    QLabel* m_folderLabel = nullptr;
    QComboBox* m_versionCombo = nullptr;
    QPushButton* m_recheck = nullptr;
    QPushButton* m_process = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<CColorStatic*> m_showLabels;
    controls::DialogLayout* m_layout = nullptr;
    sps::CSpsCheck m_check;
    // Rows whose R, S and X files exist and whose name gives a swath.
    std::vector<bool> m_usable;
    // Why the check refused each row; empty for a row it passed or did not check.
    std::vector<QString> m_refusals;
    // The line of the R, S or X file each row's message names (the check's refusal, or why the load
    // failed); none for a row without one.
    std::vector<sps::SpsFileLine> m_faultLines;
    bool m_initialised = false;
    bool m_unticking = false;
};
