/*
 * Shows the schema rows of one database file at a time. The constructor builds the controls, lets
 * OnInitDialog list the files and set up the columns, and connects the signals last, so the first
 * file is loaded by a direct call to OnSelectFile and not by a signal. Choosing a file swaps
 * m_connection, empties the list and refills it through ShowMaster and addRows. A double click
 * copies the cells of the selected row into a CInfoTable, so the detail window needs no query of
 * its own here.
 */
#include "maintenance/MasterTable.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/InfoTable.h"
#include "platform/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance {

CMasterTable::CMasterTable(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Master table"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("databases"), this));
    m_fileList = new QListWidget(this);
    m_fileList->setObjectName(QString::number(IDC_FILE_LIST));
    m_fileList->setSortingEnabled(true);
    left->addWidget(m_fileList);
    row->addLayout(left);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    row->addWidget(m_list, 1);
    top->addLayout(row, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(platform::IDCANCEL); });
    top->addWidget(cancel, 0, Qt::AlignHCenter);
    setMinimumSize(430, 314);
    resize(900, 420);
    OnInitDialog();
    connect(m_fileList, &QListWidget::currentRowChanged, this, [this] { OnSelectFile(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnOpenEntry(); });
}

CMasterTable::~CMasterTable() = default;

bool CMasterTable::OnInitDialog() {
    // Only files that exist are listed; opening one never makes a file.
    m_files = DatabaseFiles::List(m_app);
    for (const DatabaseFile& file : m_files)
        m_fileList->addItem(file.name);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);
    m_list->AddColumn(0, QStringLiteral("rowid"), LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(1, QStringLiteral("type"), LVCFMT_LEFT, 40, -1, LCX_COL_TEXT);
    m_list->AddColumn(2, QStringLiteral("name"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(3, QStringLiteral("tbl_name"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(4, QStringLiteral("rootpage"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(5, QStringLiteral("sql"), LVCFMT_LEFT, 1000, -1, LCX_COL_TEXT);
    if (m_fileList->count() > 0) {
        // The blocker keeps the row change silent; the call to OnSelectFile below does the loading
        // once, and it also covers the case of no files, where it returns without a current item.
        const QSignalBlocker quiet(m_fileList);
        m_fileList->setCurrentRow(0);
    }
    OnSelectFile();
    return true;
}

void CMasterTable::OnSelectFile() {
    QListWidgetItem* item = m_fileList->currentItem();
    if (!item) return;
    // The widget sorts its items, so a row number there is no index into m_files and the file is
    // found by its name.
    const DatabaseFile* file = nullptr;
    for (const DatabaseFile& f : m_files)
        if (f.name == item->text()) file = &f;
    if (!file) return;
    // The connection has to be replaced before ShowMaster runs, since addRows queries whatever
    // m_connection points to. If it is null, addRows returns false and the list stays empty.
    m_connection = DatabaseFiles::Open(m_app, *file);
    m_list->DeleteAllItems();
    setWindowTitle(formatText("Master table of %1", {file->path}));
    ShowMaster();
}

bool CMasterTable::addRows(const QString& sql, bool temporary) {
    if (!m_connection) return false;
    Statement statement(*m_connection, sql);
    // A statement that failed to prepare starts with SQLITE_MISUSE, skips the loop and ends in the
    // message box below. Only SQLITE_DONE counts as success.
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    int at = 0;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
        // Temporary rows go in at 0, 1, 2 and so on, pushing down the rows already there while
        // keeping their own order: with 5 ordinary and 2 temporary entries, the temporary ones
        // take rows 0 and 1. They show "temp" in place of a rowid.
        const int row = m_list->InsertItem(temporary ? at++ : m_list->GetItemCount(),
                                           temporary ? QStringLiteral("temp") : statement.columnText(0));
        for (int c = 1; c < 6; ++c)
            m_list->SetItemText(row, c, c < statement.columnCount() ? statement.columnText(c) : QString());
    }
    if (rc == db::SQLITE_DONE) return true;
    platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, statement.errorText()), QString(),
                              platform::MB_OK);
    return false;
}

void CMasterTable::ShowMaster() {
    // The ordinary entries must come first, because the temporary ones are inserted above them. A
    // failure in either query also skips the sorting, the selection and the focus.
    if (!addRows(QStringLiteral("SELECT rowid, * FROM sqlite_master ORDER BY tbl_name"), false)) return;
    if (!addRows(QStringLiteral("SELECT rowid, * FROM sqlite_temp_master ORDER BY tbl_name"), true)) return;
    // Sorting comes before the selection, so that row 0 is the top row of the final order.
    if (m_list->m_keepSorted && !m_list->GetSortColumns().empty()) {
        m_list->SortRows();
        m_list->UpdateHeaderSortMarks();
    }
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemSelected(0, true);
        m_list->EnsureVisible(0);
    }
    m_list->setFocus();
}

void CMasterTable::OnOpenEntry() {
    CInfoTable info(this);
    // Just the first selected row is opened. With nothing selected the window still opens, with
    // the members of CInfoTable as they were constructed.
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (!selected.empty()) {
        const int row = selected.front();
        info.m_type = m_list->GetItemText(row, 1);
        info.m_name = m_list->GetItemText(row, 2);
        info.m_tblName = m_list->GetItemText(row, 3);
        info.m_rootpage = m_list->GetItemText(row, 4);
        info.m_sql = m_list->GetItemText(row, 5);
    }
    info.OnInitDialog();
    platform::ui().runModal(info);
}

} // namespace maintenance

#include "moc_MasterTable.cpp"
