#pragma once

#include "controls/ListCtrlOwner.h"
#include "sps/SpsFileGrid.h"

#include <QDialog>
#include <QString>

#include <map>
#include <memory>

class CListCtrlEx;
class CzelmorApp;
class QLineEdit;
class QMenu;
class QPushButton;

namespace controls {
class DialogLayout;
}

// One SPS text file as a grid of its records cut into fields: search, the record editors, deleting rows,
// filling a column, and saving the grid back into the file behind a backup.
class CTableSPSFiles : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 450,
        IDC_SEARCH = 1000,
        IDC_LIST = 1001,
        IDC_SELECT_ALL = 1564,
        IDC_UNSELECT_ALL = 1565,
        IDC_SHOW_FILE = 1566,
        IDC_SAVE = 1639,
        IDC_FILL_COLUMN = 1640,
        IDR_EDIT_MENU = 440,
        ID_UPDATE = 33006,
        ID_DELETE = 32869,
    };

    CTableSPSFiles(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTableSPSFiles() override;

    // Set by the caller: the name without folder, the full path, "R", "S" or "X", and the layout.
    QString m_fileName;
    QString m_filePath;
    QString m_recordLetter;
    int m_spsVersion = 0;

    // Loads the file under the progress window; runs when first shown unless the caller ran it already.
    void OnInitDialog();

    void OnSearchChange(const QString& text);
    void OnColumnClick(int column);
    void EditSelectedRow();
    void OnDelete();
    void OnSelectAll();
    void OnUnselectAll();
    void OnFillColumn();
    void OnShowFile();
    void OnSaveIntoFile();
    // The context menu of the grid (nothing without the edit right); false when none was shown.
    bool showContextMenu(const QPoint& globalPos);
    // Builds the context menu without showing it (nullptr without the edit right).
    QMenu* buildContextMenu();

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QPushButton* button(int id) const;
    const sps::SpsFileRows* rows() const { return m_rows.get(); }
    int currentColumn() const { return m_currentColumn; }
    bool modified() const { return m_modified; }
    const QString& backupPath() const { return m_backupPath; }

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;
    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void putCell(int row, int column, const QString& text);
    void refreshCells();

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    std::map<int, QPushButton*> m_buttons;
    controls::DialogLayout* m_layout = nullptr;
    std::unique_ptr<sps::SpsFileRows> m_rows;
    QString m_searchText;
    int m_currentColumn = -1;
    // Set by an edit, a delete or a fill; only the wording of the saved note depends on it.
    bool m_modified = false;
    QString m_backupPath;
    bool m_initialised = false;
};
