#pragma once

#include "controls/ListCtrlOwner.h"
#include "maintenance/BrowseSql.h"
#include "maintenance/DatabaseFiles.h"

#include <QDialog>
#include <QStringList>

#include <memory>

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

    // Closing the window first asks about a transaction its statements left open, then lets the file go.
    void done(int code) override;
    // A transaction the statements left open on the file shown: the person chooses to commit it or roll it
    // back, and what was done is said. A commit another program holds back is asked about again: try
    // again, roll back, or (where mayStay) leave it open, and then false: the window and its file stay.
    // Asked before the window closes, before another file takes the connection, and before the program
    // ends at once; nothing else writes meanwhile, as the window is modal.
    bool settleTransaction(bool mayStay);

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
    // The number of records shown, and whether only the first page of them is.
    QString recordsText() const;
    static QString withSettings(const QString& text, const QStringList& settings);
    void enableRowTools();
    // Lets the connection of the file shown go: an SPS connection is opened again, so nothing a text left
    // on it (settings, TEMP objects) reaches the program's later work. The main connection is opened again
    // by the Browse command once the window has closed.
    void releaseConnection();
    // The status line: text, then whether a transaction is open and what it holds.
    void setStatus(const QString& text);

    CzelmorApp& m_app;
    std::vector<DatabaseFile> m_files;
    CSqliteDB* m_connection = nullptr;
    // Runs the statements on m_connection and keeps what an open transaction of theirs holds.
    std::unique_ptr<BrowseSql> m_browser;
    int m_beforeExit = 0;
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
