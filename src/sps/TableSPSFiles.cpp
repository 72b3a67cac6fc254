/*
 * Shows the records of one SPS file in an editable grid and saves them back to the file.
 * m_fileRows owns the rows and the list only points to them, so they are detached before a row is
 * removed and shown again afterwards. openingStarts must come first, as it creates m_fileRows and
 * sets the columns that fillOwnRows then fills. The editing commands change the rows in memory and
 * set m_modified; the file is written by OnSaveIntoFile.
 */
#include "sps/TableSPSFiles.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "platform/Ui.h"
#include "sps/EditPointrecord.h"
#include "sps/EditRelation.h"

#include <QAction>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

using platform::ui;

controls::TableSpec CTableSPSFiles::fileSpec() {
    controls::TableSpec spec;
    spec.objectName = QString::number(IDD);
    // The rows are the file's own lines: no database listing, filter or selection tools.
    spec.filters = false;
    spec.saved.kept = false;
    spec.selectionButtons = false;
    spec.menuBar = false;
    // Until a heading is clicked no column is searched, coloured or filled.
    spec.sortColumn = -1;
    // The rows have no database rowid, so the line number in the file serves as both key and name.
    spec.rowidColumn = sps::GC_LINE_NUMBER;
    spec.nameColumn = sps::GC_LINE_NUMBER;
    // A double click thus runs the handler set for ID_UPDATE in the constructor, which is
    // EditSelectedRow.
    spec.doubleClickCommand = ID_UPDATE;
    spec.widthUnits = 600;
    spec.heightUnits = 350;
    return spec;
}

CTableSPSFiles::CTableSPSFiles(CzelmorApp& app, QWidget* parent) : CTableWindow(app, fileSpec(), parent) {
    list()->setShowGrid(true);
    if (auto* label = findChild<QLabel*>(QString::number(IDC_SEARCH_LABEL)))
        label->setText(QStringLiteral("search:"));

    // The member pointer lets one loop create and connect the buttons; a new button needs only
    // another entry in the table.
    struct ButtonSpec {
        int id;
        const char* text;
        void (CTableSPSFiles::*handler)();
    };
    const ButtonSpec buttons[] = {
        {IDC_SELECT_ALL, "Select all", &CTableSPSFiles::OnSelectAll},
        {IDC_UNSELECT_ALL, "Unselect all", &CTableSPSFiles::OnUnselectAll},
        {IDC_FILL_COLUMN, "Fill column", &CTableSPSFiles::OnFillColumn},
        {IDC_SHOW_FILE, "Show file", &CTableSPSFiles::OnShowFile},
        {IDC_SAVE, "Save into file", &CTableSPSFiles::OnSaveIntoFile},
    };
    // The buttons stand in a row right of the search box, where the selection tools stand elsewhere.
    const QRect search = searchEdit()->geometry();
    // The buttons are 8 pixels higher than the search box and centred on it: a box 24 high gives
    // buttons 32 high, starting 16 above its centre.
    const int height = search.height() + 8;
    const int top = search.center().y() - height / 2;
    int x = search.right() + 12;
    for (const ButtonSpec& spec : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(spec.text), clientArea());
        b->setObjectName(QString::number(spec.id));
        // Short captions get the minimum width: a text 50 wide would need 74 and gets 90, while
        // one 100 wide gets 124.
        const int width = std::max(90, b->fontMetrics().horizontalAdvance(b->text()) + 24);
        b->setGeometry(x, top, width, height);
        x += width + 6;
        // In a dialog Qt lets Enter press a default or auto-default button; with both off, Enter
        // in the search box does not set off one of these.
        b->setAutoDefault(false);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, spec.handler);
        m_fileButtons[spec.id] = b;
    }

    // No menu is given, as this window has no menu bar. The commands are reached by double click
    // and through buildContextMenu, which takes their texts from here.
    addCommand(nullptr, ID_UPDATE, QStringLiteral("Update"));
    setCommandHandler(ID_UPDATE, [this] { EditSelectedRow(); });
    addCommand(nullptr, ID_DELETE, QStringLiteral("Delete"));
    setCommandHandler(ID_DELETE, [this] { OnDelete(); });
}

// C++ destroys this class's members before the base class and its child widgets, so without the
// detach the list would for a while point to freed rows.
CTableSPSFiles::~CTableSPSFiles() {
    // The file's rows go before the list that shows them.
    if (list()) list()->DetachCellData();
}

// Gives null for an id that is not in the button table, so the caller has to check.
QPushButton* CTableSPSFiles::fileButton(int id) const {
    const auto it = m_fileButtons.find(id);
    return it == m_fileButtons.end() ? nullptr : it->second;
}

bool CTableSPSFiles::openingStarts() {
    setWindowTitle(QStringLiteral("%1 ( sps version = %2 )").arg(m_filePath).arg(m_spsVersion));
    // Only a text of exactly one character is taken as the letter: "S" gives 'S', while an empty
    // or longer text gives 'X'. The letter and the version decide how m_fileRows treats the file,
    // and through isPointFile which columns are set below.
    const char letter = m_recordLetter.size() == 1 ? char(m_recordLetter.at(0).toLatin1()) : 'X';
    m_fileRows = std::make_unique<sps::SpsFileRows>(letter, m_spsVersion);
    std::vector<controls::TableColumn> columns;
    for (const sps::SpsGridColumn& c :
         m_fileRows->isPointFile() ? sps::spsPointGridColumns() : sps::spsRelationGridColumns())
        columns.push_back({QString::fromLatin1(c.heading), c.format, c.width, c.flags});
    setColumns(std::move(columns));
    return true;
}

bool CTableSPSFiles::fillOwnRows() {
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const QString title = m_fileRows->isPointFile() ? QStringLiteral("Reading %1 file...").arg(m_recordLetter)
                                                    : QStringLiteral("Reading relation file...");
    const bool read = m_fileRows->load(m_filePath, progress.get(), title);
    progress->finish();
    // The rows are shown before the result is looked at, so after a failed read the grid holds
    // whatever was loaded, and the message appears over it.
    showCells(m_fileRows.get());
    if (!read) ui().messageBox(m_fileRows->message());
    // The record a check named, when it is a row of the grid.
    if (const int data = m_selectLine > 0 ? m_fileRows->rowOfLine(m_selectLine) : -1; data >= 0) {
        reshowRows({data});
        for (const int row : list()->GetSelectedRows()) {
            // NoUpdate moves the current cell to the row without touching the selection that
            // reshowRows has just made.
            list()->selectionModel()->setCurrentIndex(list()->model()->index(row, sps::GC_LINE_NUMBER),
                                                      QItemSelectionModel::NoUpdate);
            list()->EnsureVisible(row);
        }
    }
    m_modified = false;
    return true;
}

// Attaches the rows anew and selects the given ones. The argument holds data rows, not list rows,
// because the two differ once the list is sorted: data row 4 may stand in list row 0. Indexes out
// of range are ignored and repeated ones do no harm.
void CTableSPSFiles::reshowRows(const std::vector<int>& selectedData) {
    list()->DetachCellData();
    showCells(m_fileRows.get());
    list()->clearSelection();
    // One flag for each data row lets a single pass over the list find the selection, instead of
    // searching selectedData again for every row.
    std::vector<char> chosen(std::size_t(m_fileRows->rowCount()), 0);
    for (const int data : selectedData)
        if (data >= 0 && data < m_fileRows->rowCount()) chosen[std::size_t(data)] = 1;
    std::vector<int> rows;
    for (int row = 0; row < list()->GetItemCount(); ++row)
        if (const int data = list()->GetDataRow(row);
            data >= 0 && data < int(chosen.size()) && chosen[std::size_t(data)])
            rows.push_back(row);
    list()->SelectRows(rows);
}

// Grid ---------------------------------------------------------------------------------------------

void CTableSPSFiles::putCell(int row, int column, const QString& text) {
    // The list row is translated first, since the file's rows keep their own order under a sorted
    // list. A row without data is left alone.
    const int data = list()->GetDataRow(row);
    if (data >= 0) m_fileRows->setCell(data, column, text);
}

void CTableSPSFiles::OnSelectAll() {
    CTableWindow::OnSelectAll();
    // A click on the button takes the focus away; this returns it, so that the keys work on the
    // list again.
    list()->setFocus(Qt::OtherFocusReason);
}

// Edits the first selected row in the dialog that fits the kind of file. Without a selection the
// dialog opens empty and OK changes nothing.
void CTableSPSFiles::EditSelectedRow() {
    if (!m_fileRows) return;
    const std::vector<int> selected = list()->GetSelectedRows();
    const int row = selected.empty() ? -1 : selected.front();
    const auto cellAt = [&](int column) { return row < 0 ? QString() : list()->GetCellText(row, column); };
    if (m_fileRows->isPointFile()) {
        CEditPointrecord dlg(this);
        dlg.m_tableName =
            m_fileRows->letter() == 'S' ? QStringLiteral("sources") : QStringLiteral("receivers");
        dlg.m_rowid = cellAt(sps::GC_LINE_NUMBER);
        // Dialog field i belongs to grid column GC_FIELDS + i. The loop that puts the texts back
        // after OK must use the same mapping.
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
        // Handed to the dialog only; the loop below puts back m_fields and leaves this column as
        // it was.
        dlg.m_rpoints = cellAt(sps::GC_RPOINTS);
        dlg.OnInitDialog();
        if (ui().runModal(dlg) != platform::IDOK || row < 0) return;
        for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i)
            putCell(row, sps::GC_FIELDS + i, dlg.m_fields[std::size_t(i)]);
    }
    // Reached after OK on an existing row, whether or not a text differs from before.
    m_modified = true;
    // The cells were changed in m_fileRows and not through the list's model, so the view is told
    // to repaint.
    list()->viewport()->update();
}

// Removes the first selected row only, after a question. The file on disk keeps the record until
// the rows are saved.
void CTableSPSFiles::OnDelete() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty() || !m_fileRows) return;
    const int row = selected.front();
    const QString number = list()->GetCellText(row, sps::GC_LINE_NUMBER);
    if (ui().messageBox(QStringLiteral("Are you sure to delete Row: %1").arg(app::IntegerValue(number)),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // Looked up while the rows are still attached, because the list is what maps its rows to data
    // rows.
    const int data = list()->GetDataRow(row);
    // The rows are laid out anew without the deleted one, in the same order.
    list()->DetachCellData();
    m_fileRows->removeRow(data);
    showCells(m_fileRows.get());
    m_modified = true;
}

void CTableSPSFiles::OnFillColumn() {
    if (m_app.m_mayEdit == 0) {
        ui().messageBox(QStringLiteral("Only 'administrator' can modify the table!"));
        return;
    }
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No row is selected!"));
        return;
    }
    const int column = sortColumn();
    // The column is the one whose heading was clicked last, and -1 before that. Column 0 is
    // refused as well, and the upper bound protects the index into the column titles below.
    if (column <= 0 || column >= columnCount()) {
        ui().messageBox(QStringLiteral("No column is selected!"));
        return;
    }
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Set %1 selected cells of column '%2'!")
                        .arg(QString::number(selected.size()), spec().columns[std::size_t(column)].title);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The selected list rows were collected before the dialog. No sort is asked for between the
    // writes, although the filled column is the one sorted by.
    for (const int row : selected)
        putCell(row, column, dlg.m_text);
    m_modified = true;
    list()->viewport()->update();
}

void CTableSPSFiles::OnShowFile() {
    // Opens the file as it stands on disk, so edits not yet saved do not appear in it.
    controls::OpenInTextEditor(m_app, m_filePath);
}

void CTableSPSFiles::OnSaveIntoFile() {
    if (!m_fileRows) return;
    // The rows stand in the order of the file; the length column is current afterwards.
    list()->SetSortColumns({1});
    CTableWindow::sortColumnChanged(*list(), sps::GC_LENGTH);
    QString now = m_app.GetNowDateTime();
    // The computer's own clock steps in when the application gives no time, so the note is not
    // left without one.
    if (now.isEmpty()) now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
    // The note tells an edited file from a mere copy. m_modified is not cleared by a save, so a
    // second save from the same window still says "modified".
    const QString note = (m_modified ? QStringLiteral("H26 File is modified by zelmor at %1")
                                     : QStringLiteral("H26 File is copied by zelmor at %1"))
                             .arg(now);
    // Kept as data rows, because the list is filled again after the save and its row numbers
    // cannot be relied on then.
    std::vector<int> selected;
    for (const int row : list()->GetSelectedRows())
        selected.push_back(list()->GetDataRow(row));
    const QString backup = sps::spsBackupPath(m_filePath);
    QString error;
    // On failure the method leaves before m_backupPath and m_saved are set, so these two speak
    // only of a save that succeeded.
    if (!m_fileRows->save(m_filePath, backup, note, error)) {
        ui().messageBox(error);
        return;
    }
    // The rows are now those of the saved file, numbered by its lines; the same records stay selected.
    reshowRows(selected);
    m_backupPath = backup;
    m_saved = true;
    ui().messageBox(QStringLiteral("File is saved"));
}

// Context menu -------------------------------------------------------------------------------------

QMenu* CTableSPSFiles::buildContextMenu() {
    // Without the right to edit there is no menu at all, and showContextMenu then returns false.
    if (m_app.m_mayEdit == 0) return nullptr;
    auto* menu = new QMenu(QStringLiteral("Edit"), this);
    menu->setObjectName(QString::number(IDR_EDIT_MENU));
    // Both commands need a row, so they are greyed when none is selected.
    const bool any = list()->GetSelectedCount() > 0;
    for (const int id : {int(ID_UPDATE), int(ID_DELETE)}) {
        QAction* command = menu->addAction(commandAction(id)->text(), this, [this, id] { runCommand(id); });
        command->setObjectName(QString::number(id));
        command->setEnabled(any);
    }
    return menu;
}

bool CTableSPSFiles::showContextMenu(const QPoint& globalPos) {
    QMenu* menu = buildContextMenu();
    if (!menu) return false;
    // popup returns at once while the menu is still open, so it cannot be deleted here. Without
    // this attribute each right click would leave another menu behind as a child of the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return true;
}

void CTableSPSFiles::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    showContextMenu(globalPos);
}

#include "moc_TableSPSFiles.cpp"
