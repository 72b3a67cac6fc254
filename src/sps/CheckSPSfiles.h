#pragma once

#include "controls/ListCtrlOwner.h"
#include "sps/SpsCheck.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QComboBox;
class QLabel;
class QPushButton;

namespace controls {
class DialogLayout;
}

// Picks SPS receiver files, cleans each with its S and X companions, detects their layouts, checks them
// line by line and lists the outcome per file; a double click shows a file in the grid viewer. Nothing is
// written to a database.
class CCheckSPSfiles : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 451,
        IDC_LIST = 1001,
        IDC_VERSION = 1055,
        IDC_FOLDER = 1507,
        IDC_SELECT_FILES = 1563,
        IDC_RECHECK = 1572,
        IDC_VERSION_LABEL = 1581,
        IDC_TYPE = 1641,
    };
    // The list columns.
    enum : int { COL_FILE, COL_VERSION, COL_CHECK, COL_CLEAN, COL_ERROR, COL_ROW, COL_TYPE };

    CCheckSPSfiles(CzelmorApp& app, QWidget* parent = nullptr);
    ~CCheckSPSfiles() override;

    // Columns, combos and "Recheck" disabled; runs when first shown unless the caller ran it already.
    void OnInitDialog();

    void OnSelectFiles();
    void OnRecheck();
    void CheckListedFiles();
    void OnVersionChanged(int index);
    void OnListDoubleClick();
    void OnTypeChanged(int index);
    // The layout of a version text: its index among "?", "1.0", "2.1"; 0 for any other text.
    static int VersionFromText(const QString& text);
    static const QStringList& versionTexts();

    CListCtrlEx* list() const { return m_list; }
    QComboBox* versionCombo() const { return m_versionCombo; }
    QComboBox* typeCombo() const { return m_typeCombo; }
    QPushButton* recheckButton() const { return m_recheck; }
    CColorStatic* selectLabel() const { return m_selectLabel; }
    const QString& folder() const { return m_folder; }
    int type() const { return m_type; }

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
    // Adds the row of one file: cleans it and detects its layout. False when the selection must end.
    bool addFileRow(const QString& path, const QString& name, char letter, bool mustExist);
    void clearResults(int row);
    // Checks the file of one row when its layout is known, showing the outcome in the row.
    void checkRow(int row);
    QString pathOf(int row) const;

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    CColorStatic* m_selectLabel = nullptr;
    QPushButton* m_recheck = nullptr;
    QComboBox* m_versionCombo = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QLabel* m_folderLabel = nullptr;
    controls::DialogLayout* m_layout = nullptr;
    sps::CSpsCheck m_check;
    QString m_folder;
    QString m_message;
    int m_sortColumn = -1;
    int m_type = 2;
    bool m_initialised = false;
};
