#pragma once

#include "maintenance/DatabaseFiles.h"

#include <QDialog>

class CzelmorApp;
class CListCtrlEx;
class QListWidget;

namespace maintenance {

// "Master table": the schema entries of one of the program's database files, its temporary entries first;
// a double click shows one entry's fields.
class CMasterTable : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33354, IDC_FILE_LIST = 1184, IDC_LIST = 33356 };

    CMasterTable(CzelmorApp& app, QWidget* parent = nullptr);
    ~CMasterTable() override;

    bool OnInitDialog();
    void OnSelectFile();
    void ShowMaster();
    void OnOpenEntry();

    CListCtrlEx& list() const { return *m_list; }
    QListWidget& fileList() const { return *m_fileList; }

private:
    // Appends (or inserts at row) the rows of a schema listing; false after a failure (shown).
    bool addRows(const QString& sql, bool temporary);

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QListWidget* m_fileList = nullptr;
    std::vector<DatabaseFile> m_files;
    CSqliteDB* m_connection = nullptr;
};

} // namespace maintenance
