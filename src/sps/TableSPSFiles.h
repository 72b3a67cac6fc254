#pragma once

#include "controls/TableWindow.h"
#include "sps/SpsFileGrid.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class CzelmorApp;
class QMenu;
class QPushButton;

// One SPS text file as a grid of its records cut into fields: search, the record editors, deleting rows,
// filling a column, and saving the grid back into the file behind a backup.
class CTableSPSFiles : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 450,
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
    // The line of the file (numbered as the grid numbers its rows) whose record is selected and shown on
    // opening, as a check that named it asks; 0 for none.
    int m_selectLine = 0;

    void EditSelectedRow();
    void OnDelete();
    void OnSelectAll() override;
    void OnFillColumn();
    void OnShowFile();
    void OnSaveIntoFile();
    // The context menu of the grid (nothing without the edit right); false when none was shown.
    bool showContextMenu(const QPoint& globalPos);
    // Builds the context menu without showing it (nullptr without the edit right).
    QMenu* buildContextMenu();

    // The window's own buttons beside the search box.
    QPushButton* fileButton(int id) const;
    const sps::SpsFileRows* fileRows() const { return m_fileRows.get(); }
    // The column last clicked (-1 after loading): the one searched, coloured and filled.
    int currentColumn() const { return sortColumn(); }
    bool modified() const { return m_modified; }
    // Whether a save wrote the file since the window opened: the lines of the file moved, and a window
    // that names one of them checks the file again.
    bool saved() const { return m_saved; }
    const QString& backupPath() const { return m_backupPath; }

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

protected:
    // Takes the grid of a point or relation file as the caller named it.
    bool openingStarts() override;
    // Reads the file under the progress window into the rows the grid shows.
    bool fillOwnRows() override;

private:
    static controls::TableSpec fileSpec();
    void putCell(int row, int column, const QString& text);
    // Lays the rows out anew after they changed, keeping the selection on the same data rows.
    void reshowRows(const std::vector<int>& selectedData);

    std::map<int, QPushButton*> m_fileButtons;
    std::unique_ptr<sps::SpsFileRows> m_fileRows;
    // Set by an edit, a delete or a fill; only the wording of the saved note depends on it.
    bool m_modified = false;
    bool m_saved = false;
    QString m_backupPath;
};
