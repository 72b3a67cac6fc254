#pragma once

#include "controls/ListCtrlOwner.h"
#include "maintenance/BrowseSql.h"
#include "maintenance/DatabaseFiles.h"

#include <QDialog>
#include <QStringList>

class CzelmorApp;
class CListCtrlEx;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace maintenance {

// "Browse databases": any table of the program's database files, and free SQL on the chosen file.
class CBrowse : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 364,
        IDC_QUERY_EDIT = 33348,
        IDC_QUERY = 33351,
        IDC_EXPORT = 1580,
        IDC_SELECT_ALL = 1332,
        IDC_UNSELECT_ALL = 1333,
        IDC_SEARCH_LABEL = 1595,
        IDC_SEARCH = 1000,
        IDC_STATUS = 1221,
        IDC_FILE_LIST = 1184,
        IDC_TABLE_LIST = 33350,
        IDC_RESULT = 1189,
    };

    CBrowse(CzelmorApp& app, QWidget* parent = nullptr);
    ~CBrowse() override;

    bool OnInitDialog();
    void OnSelectFile();
    void OnSelectTable();
    void OnQuery();
    void RunQuery();
    void ClearResult();
    void OnExport();
    void OnSelectAll();
    void OnUnselectAll();
    void OnSearchChange();
    // Fetches the next page of the shown result when the list is scrolled to its bottom.
    void OnScrolledToBottom();

    // The column names and declared types of a CREATE TABLE statement, "rowid" and "INT" first; stoppedAt
    // is the number of the column that could not be read (-1 when all were read).
    static void ParseColumns(const QString& create, QStringList& names, QStringList& types, int& stoppedAt);

    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

    CListCtrlEx& list() const { return *m_list; }
    QListWidget& fileList() const { return *m_fileList; }
    QListWidget& tableList() const { return *m_tableList; }
    QLineEdit& queryEdit() const { return *m_queryEdit; }
    QString status() const;
    // The row the shown page starts with (0-based) and the number of rows of the whole result.
    long long firstRow() const { return m_firstRow; }
    long long records() const { return m_result.records; }

    QString m_sql;
    QString m_tableName;
    QStringList m_fieldNames;
    QStringList m_fieldTypes;
    int m_sortColumn = 0;

private:
    void showResult(const BrowseResult& result);
    void enableRowTools();

    CzelmorApp& m_app;
    std::vector<DatabaseFile> m_files;
    CSqliteDB* m_connection = nullptr;
    const DatabaseFile* m_file = nullptr;
    BrowseResult m_result;
    long long m_firstRow = 0;
    bool m_paging = false;
    CListCtrlEx* m_list = nullptr;
    QListWidget* m_fileList = nullptr;
    QListWidget* m_tableList = nullptr;
    QLineEdit* m_queryEdit = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_unselectAll = nullptr;
};

} // namespace maintenance
