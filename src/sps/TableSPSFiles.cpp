#include "sps/TableSPSFiles.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/DialogLayout.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/Listing.h"
#include "controls/MarkedColumn.h"
#include "platform/Ui.h"
#include "sps/EditPointrecord.h"
#include "sps/EditRelation.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using platform::ui;

CTableSPSFiles::CTableSPSFiles(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 560);
    auto* label = new QLabel(QStringLiteral("search:"), this);
    label->setGeometry(10, 12, 50, 22);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QString::number(IDC_SEARCH));
    m_searchEdit->setGeometry(62, 12, 150, 22);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CTableSPSFiles::OnSearchChange);

    struct ButtonSpec {
        int id;
        const char* text;
        int x;
        void (CTableSPSFiles::*handler)();
    };
    const ButtonSpec buttons[] = {
        {IDC_SELECT_ALL, "Select all", 225, &CTableSPSFiles::OnSelectAll},
        {IDC_UNSELECT_ALL, "Unselect all", 330, &CTableSPSFiles::OnUnselectAll},
        {IDC_FILL_COLUMN, "Fill column", 435, &CTableSPSFiles::OnFillColumn},
        {IDC_SHOW_FILE, "Show file", 540, &CTableSPSFiles::OnShowFile},
        {IDC_SAVE, "Save into file", 645, &CTableSPSFiles::OnSaveIntoFile},
    };
    for (const ButtonSpec& spec : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(spec.text), this);
        b->setObjectName(QString::number(spec.id));
        b->setGeometry(spec.x, 10, 100, 26);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, spec.handler);
        m_buttons[spec.id] = b;
    }

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnerData);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 46, 880, 504);
    m_list->setOwner(this);
    m_list->setShowGrid(true);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CTableSPSFiles::OnColumnClick);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { EditSelectedRow(); });

    m_layout = new controls::DialogLayout(this);
    m_layout->setParent(this);
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    for (const ButtonSpec& spec : buttons)
        m_layout->AddCtrlMapEntry(spec.id, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
}

CTableSPSFiles::~CTableSPSFiles() {
    // The grid goes before the list that shows it.
    if (m_list) m_list->DetachCellData();
}

QPushButton* CTableSPSFiles::button(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CTableSPSFiles::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);
    setWindowTitle(QStringLiteral("%1 ( sps version = %2 )").arg(m_filePath).arg(m_spsVersion));

    const char letter = m_recordLetter.size() == 1 ? char(m_recordLetter.at(0).toLatin1()) : 'X';
    m_rows = std::make_unique<sps::SpsFileRows>(letter, m_spsVersion);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    const std::span<const sps::SpsGridColumn> columns =
        m_rows->isPointFile() ? sps::spsPointGridColumns() : sps::spsRelationGridColumns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        m_list->AddColumn(int(c), QString::fromLatin1(columns[c].heading), columns[c].format,
                          columns[c].width, -1, columns[c].flags);

    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const QString title = m_rows->isPointFile() ? QStringLiteral("Reading %1 file...").arg(m_recordLetter)
                                                : QStringLiteral("Reading relation file...");
    const bool read = m_rows->load(m_filePath, progress.get(), title);
    progress->finish();
    m_list->SetCellData(m_rows.get());
    if (!read) ui().messageBox(m_rows->message());
    m_modified = false;
    m_currentColumn = -1;
}

void CTableSPSFiles::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CTableSPSFiles::reject() {
    done(platform::IDCANCEL);
}

// Grid ---------------------------------------------------------------------------------------------

void CTableSPSFiles::putCell(int row, int column, const QString& text) {
    const int data = m_list->GetDataRow(row);
    if (data >= 0) m_rows->setCell(data, column, text);
}

void CTableSPSFiles::refreshCells() {
    m_list->viewport()->update();
}

void CTableSPSFiles::OnSearchChange(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_currentColumn, *m_list);
}

void CTableSPSFiles::OnColumnClick(int column) {
    m_currentColumn = column;
}

void CTableSPSFiles::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_currentColumn = column;
}

void CTableSPSFiles::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_currentColumn && column >= 0) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CTableSPSFiles::OnSelectAll() {
    m_list->selectAll();
    m_list->setFocus(Qt::OtherFocusReason);
}

void CTableSPSFiles::OnUnselectAll() {
    m_list->clearSelection();
}

void CTableSPSFiles::EditSelectedRow() {
    if (!m_rows) return;
    const std::vector<int> selected = m_list->GetSelectedRows();
    const int row = selected.empty() ? -1 : selected.front();
    const auto cellAt = [&](int column) { return row < 0 ? QString() : m_list->GetCellText(row, column); };
    if (m_rows->isPointFile()) {
        CEditPointrecord dlg(this);
        dlg.m_tableName = m_rows->letter() == 'S' ? QStringLiteral("sources") : QStringLiteral("receivers");
        dlg.m_rowid = cellAt(sps::GC_LINE_NUMBER);
        for (int i = 0; i < CEditPointrecord::FIELD_COUNT; ++i)
            dlg.m_fields[std::size_t(i)] = cellAt(sps::GC_FIELDS + i);
        dlg.OnInitDialog();
        if (ui().runModal(dlg) != platform::IDOK || row < 0) return;
        for (int i = 0; i < CEditPointrecord::FIELD_COUNT; ++i)
            putCell(row, sps::GC_FIELDS + i, dlg.m_fields[std::size_t(i)]);
    } else {
        CEditRelation dlg(this);
        dlg.m_order = cellAt(sps::GC_LINE_NUMBER);
        for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i)
            dlg.m_fields[std::size_t(i)] = cellAt(sps::GC_FIELDS + i);
        dlg.m_rpoints = cellAt(sps::GC_RPOINTS);
        dlg.OnInitDialog();
        if (ui().runModal(dlg) != platform::IDOK || row < 0) return;
        for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i)
            putCell(row, sps::GC_FIELDS + i, dlg.m_fields[std::size_t(i)]);
    }
    m_modified = true;
    refreshCells();
}

void CTableSPSFiles::OnDelete() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty() || !m_rows) return;
    const int row = selected.front();
    const QString number = m_list->GetCellText(row, sps::GC_LINE_NUMBER);
    if (ui().messageBox(QStringLiteral("Are you sure to delete Row: %1").arg(app::IntegerValue(number)),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    const int data = m_list->GetDataRow(row);
    // The rows are laid out anew without the deleted one, in the same order.
    m_list->DetachCellData();
    m_rows->removeRow(data);
    m_list->SetCellData(m_rows.get());
    m_list->ReapplySort();
    m_modified = true;
}

void CTableSPSFiles::OnFillColumn() {
    if (m_app.m_mayEdit == 0) {
        ui().messageBox(QStringLiteral("Only 'administrator' can modify the table!"));
        return;
    }
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No row is selected!"));
        return;
    }
    if (m_currentColumn <= 0 || m_currentColumn >= m_list->GetColumnCount()) {
        ui().messageBox(QStringLiteral("No column is selected!"));
        return;
    }
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Set %1 selected cells of column '%2'!")
                        .arg(QString::number(selected.size()),
                             m_list->model()->headerData(m_currentColumn, Qt::Horizontal).toString());
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    for (const int row : selected)
        putCell(row, m_currentColumn, dlg.m_text);
    m_modified = true;
    refreshCells();
}

void CTableSPSFiles::OnShowFile() {
    controls::OpenInTextEditor(m_app, m_filePath);
}

void CTableSPSFiles::OnSaveIntoFile() {
    if (!m_rows) return;
    // The rows go out in the order of the file.
    m_list->SetSortColumns({1});
    m_currentColumn = sps::GC_LENGTH;
    std::vector<QString> records;
    QString error;
    if (!m_rows->formatRecords(records, error)) {
        ui().messageBox(error);
        return;
    }
    QString now = m_app.GetNowDateTime();
    if (now.isEmpty()) now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    const QString note = (m_modified ? QStringLiteral("H26 File is modified by zelmor at %1")
                                     : QStringLiteral("H26 File is copied by zelmor at %1"))
                             .arg(now);
    const QString backup = sps::spsBackupPath(m_filePath);
    if (!sps::SaveSpsFile(m_filePath, backup, note, records, error)) {
        ui().messageBox(error);
        return;
    }
    m_backupPath = backup;
    ui().messageBox(QStringLiteral("File is saved"));
}

// Context menu -------------------------------------------------------------------------------------

QMenu* CTableSPSFiles::buildContextMenu() {
    if (m_app.m_mayEdit == 0) return nullptr;
    auto* menu = new QMenu(QStringLiteral("Edit"), this);
    menu->setObjectName(QString::number(IDR_EDIT_MENU));
    const bool any = m_list->GetSelectedCount() > 0;
    QAction* update = menu->addAction(QStringLiteral("Update"), this, &CTableSPSFiles::EditSelectedRow);
    update->setObjectName(QString::number(ID_UPDATE));
    update->setEnabled(any);
    QAction* remove = menu->addAction(QStringLiteral("Delete"), this, &CTableSPSFiles::OnDelete);
    remove->setObjectName(QString::number(ID_DELETE));
    remove->setEnabled(any);
    return menu;
}

bool CTableSPSFiles::showContextMenu(const QPoint& globalPos) {
    QMenu* menu = buildContextMenu();
    if (!menu) return false;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return true;
}

void CTableSPSFiles::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    showContextMenu(globalPos);
}
