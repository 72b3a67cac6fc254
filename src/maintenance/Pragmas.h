#pragma once

#include "maintenance/DatabaseFiles.h"

#include <QDialog>
#include <QStringList>

class CzelmorApp;
class CListCtrlEx;
class QListWidget;

namespace maintenance {

// "Pragma": the values of 40 SQLite pragmas of one of the program's database files.
class CPragmas : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 360, IDC_PRAGMA_LIST = 1183, IDC_FILE_LIST = 1184 };

    CPragmas(CzelmorApp& app, QWidget* parent = nullptr);
    ~CPragmas() override;

    bool OnInitDialog();
    // Shows the pragmas of the file selected in the file list.
    void ShowPragmas();

    // The pragma names in the order of the rows.
    static const QStringList& PragmaNames();

    CListCtrlEx& list() const { return *m_list; }
    QListWidget& fileList() const { return *m_fileList; }

private:
    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QListWidget* m_fileList = nullptr;
    std::vector<DatabaseFile> m_files;
};

} // namespace maintenance
