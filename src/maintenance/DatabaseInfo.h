#pragma once

#include "controls/ListCtrlOwner.h"
#include "maintenance/DatabaseFiles.h"

#include <QDialog>
#include <QString>

class CzelmorApp;
class CListCtrlEx;
class QAction;

namespace maintenance {

// "Info on database": the program's database files with their size, time, line and area counts and
// pragmas, and the operations Compress, Integrity check and Set user version on all of them.
class CDatabaseInfo : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 362,
        IDC_LIST = 1186,
        IDR_MENU = 363,
        ID_COMPRESS = 33646,
        ID_INTEGRITY_CHECK = 33647,
        ID_SET_USER_VERSION = 34076,
    };
    enum Column : int {
        COL_DATABASE,
        COL_CONN,
        COL_MODIFIED,
        COL_SIZE,
        COL_LINES,
        COL_AREAS,
        COL_PAGE_COUNT,
        COL_FREELIST,
        COL_INTEGRITY,
        COL_USER_VERSION,
        COL_SCHEMA_VERSION,
    };

    CDatabaseInfo(CzelmorApp& app, QWidget* parent = nullptr);
    ~CDatabaseInfo() override;

    bool OnInitDialog();
    void OnCompress();
    void OnIntegrityCheck();
    void OnSetUserVersion();

    // The raw value of a pragma of a row's file, written into (row, column); "" after a failure (shown).
    QString FillPragma(int row, int column, const char* pragma);

    CListCtrlEx& list() const { return *m_list; }
    QAction* action(int id) const;

    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void getRowColors(CListCtrlEx& list, int row, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

    int m_totalLines = 0;
    int m_totalAreas = 0;
    int m_sortColumn = -1;

private:
    // The file of a row, found by its name and code; null for the total row.
    const DatabaseFile* fileOf(int row) const;
    // Opens the connection of a row's file; null after a failure.
    CSqliteDB* connectionOf(int row);
    void showError(const QString& sql, const QString& text);
    void countInto(int row, int column, const char* key, int& total);
    std::int64_t fileSize(int row) const;

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    std::vector<DatabaseFile> m_files;
    QAction* m_compress = nullptr;
    QAction* m_integrity = nullptr;
    QAction* m_userVersion = nullptr;
};

} // namespace maintenance
