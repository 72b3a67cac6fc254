/*
 * Gives the reference windows their common behaviour, steered by the ReferenceFamily each is built
 * with. ReferenceTableSpec and familySpec shape the table spec, and the constructor wires the menu
 * and the double click. Commands from the menu bar, the context menu and the double click end in
 * the virtual OnInsert, OnUpdate and OnDelete. FillList lists the table, and OnListFilled sets
 * order, marked column, selection and title after a fill. The helpers for a finished delete or
 * edit then bring list and selection back in line with the file.
 */
#include "reference/ReferenceTable.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/MarkedColumn.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

using platform::ui;

namespace reference {

// A column outside the result adds an empty cell instead of being skipped, so each row gets
// exactly as many cells as m_resultColumns has entries. {1, -1, 0} gives result column 1, an empty
// cell and result column 0.
void ResultColumnsBuilder::appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) {
    for (const int column : m_resultColumns)
        cells.push_back(column >= 0 && column < set.columnCount() ? set.cell(row, column).toString()
                                                                  : QString());
}

// Fills each '?' outside quotes with the next value, in order. In "SET a=?, b='?' WHERE c=?" with
// two values, the first and the last '?' are replaced and the quoted one stays. A doubled quote
// inside a text flips quoted twice and so leaves it right. Once the values run out, further '?'
// are copied as they are.
QString RenderStatement(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString out;
    std::size_t next = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted && next < values.size()) {
            out += db::literal(values[next++]);
            continue;
        }
        out += c;
    }
    return out;
}

controls::TableSpec ReferenceTableSpec(const QString& table, std::vector<controls::TableColumn> columns,
                                       std::vector<int> resultColumns) {
    controls::TableSpec spec;
    spec.columns = std::move(columns);
    // The rowid comes first in the result, so resultColumns counts from it: 0 is the rowid, 1 the
    // table's first column.
    const QString sql = QStringLiteral("SELECT rowid,* FROM %1").arg(table);
    spec.listingSql = [sql](const QString&) { return sql; };
    spec.allRowsSql = sql;
    spec.rowBuilder = [resultColumns](CSqliteDB&) {
        return std::unique_ptr<controls::TableRowBuilder>(new ResultColumnsBuilder(resultColumns));
    };
    spec.searchBox = false;
    spec.selectionButtons = false;
    spec.filters = false;
    spec.saved.kept = false;
    spec.sortColumn = -1;
    spec.widthUnits = 320;
    spec.heightUnits = 220;
    return spec;
}

} // namespace reference

namespace {

// The family's choices replace the same fields of the caller's spec, sortColumn among them. The
// three commands are set to 0 because the constructor connects the double click and keyPressEvent
// takes Enter.
controls::TableSpec familySpec(const reference::ReferenceFamily& family, controls::TableSpec spec) {
    spec.objectName = QString::number(family.dialogId);
    spec.menuBar = family.menuId != 0;
    spec.editMenuTitle = family.menuId != 0 && family.editMenuNeedsRight ? QStringLiteral("Edit") : QString();
    spec.captionFormat = family.templateTitle;
    spec.sortColumn = family.fillSortColumn;
    spec.doubleClickCommand = 0;
    spec.enterCommand = 0;
    spec.ctrlEnterCommand = 0;
    return spec;
}

} // namespace

// The base class is initialised first, so familySpec reads family before it is moved into
// m_family. The body has to use m_family, as family is moved from by then.
CReferenceTable::CReferenceTable(CzelmorApp& app, reference::ReferenceFamily family, controls::TableSpec spec,
                                 QWidget* parent)
    : CTableWindow(app, familySpec(family, std::move(spec)), parent), m_family(std::move(family)),
      m_markedColumn(m_family.initialMarkedColumn) {
    setWindowTitle(m_family.templateTitle);
    list()->setObjectName(QString::number(m_family.listId));
    list()->SetSingleSelection(!m_family.multipleSelection);
    if (m_family.menuId != 0) buildEditMenu();
    if (m_family.doubleClickUpdates)
        connect(list(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnUpdate(); });
}

CReferenceTable::~CReferenceTable() = default;

void CReferenceTable::buildEditMenu() {
    menuBar()->setObjectName(QString::number(m_family.menuId));
    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, m_family.insertId, QStringLiteral("Insert"));
    addCommand(edit, m_family.updateId, QStringLiteral("Update"));
    addCommand(edit, m_family.deleteId, QStringLiteral("Delete"));
    setCommandHandler(m_family.insertId, [this] { OnInsert(); });
    setCommandHandler(m_family.updateId, [this] { OnUpdate(); });
    setCommandHandler(m_family.deleteId, [this] { OnDelete(); });
    // Looks the actions up by id, so it has to come after the addCommand calls.
    if (m_family.commandsGreyedWithoutRight && m_app.m_mayEdit == 0) {
        for (const int id : {m_family.insertId, m_family.updateId, m_family.deleteId})
            commandAction(id)->setEnabled(false);
    }
    if (m_app.m_mayEdit == 0 && m_family.editMenuNeedsRight) edit->menuAction()->setEnabled(false);
}

void CReferenceTable::FillList() {
    // A window not yet initialised goes through OnInitDialog instead, and ReloadRows is not
    // called.
    if (!initialised()) {
        OnInitDialog();
        return;
    }
    ReloadRows();
}

void CReferenceTable::OnListFilled() {
    CListCtrlEx& l = *list();
    // Ordering comes before selecting, because selectOnly takes a display row: row 0 has to be the
    // top row of the final order.
    if (m_family.sortedStyle) orderRowsByText(0);
    // The sort key is one higher than the column: fillSortColumn 2 is passed as 3.
    if (m_family.fillSortColumn >= 0) l.SetSortColumns({m_family.fillSortColumn + 1});
    if (m_family.fillMarkedColumn >= 0) m_markedColumn = m_family.fillMarkedColumn;
    if (m_family.selectAfterFill) {
        selectOnly(l.GetItemCount() > 0 ? 0 : -1);
    } else {
        selectOnly(-1);
    }
    const QString title = FilledTitle();
    if (!title.isEmpty()) setWindowTitle(title);
}

int CReferenceTable::selectedRow() const {
    const std::vector<int> rows = list()->GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

QString CReferenceTable::cellText(int row, int column) const {
    return list()->GetCellText(row, column);
}

int CReferenceTable::findRow(int column, const QString& text) const {
    for (int row = 0; row < list()->GetItemCount(); ++row)
        if (list()->GetCellText(row, column) == text) return row;
    return -1;
}

void CReferenceTable::selectOnly(int row) {
    CListCtrlEx& l = *list();
    controls::UnselectAllRows(l);
    // A row out of range, such as -1 from findRow, ends with nothing selected and no current
    // index, and the list is not given the focus.
    if (row < 0 || row >= l.GetItemCount() || l.GetColumnCount() == 0) {
        l.selectionModel()->clearCurrentIndex();
        return;
    }
    l.SetItemSelected(row, true);
    // NoUpdate moves the current index alone, leaving the selection as just set.
    l.selectionModel()->setCurrentIndex(l.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    l.EnsureVisible(row);
    l.setFocus(Qt::OtherFocusReason);
}

void CReferenceTable::RemoveRowSelectingAbove(int row) {
    removeListedRow(row);
    // Removing row 4 selects row 3; removing row 0 passes -1 and leaves nothing selected, even if
    // rows remain.
    selectOnly(row - 1);
}

void CReferenceTable::FinishDelete(int row, reference::AskedDelete outcome) {
    // Declined and Failed match neither test, so the list and its selection stay as they are.
    if (outcome == reference::AskedDelete::Deleted) RemoveRowSelectingAbove(row);
    if (outcome == reference::AskedDelete::Gone) FillList();
}

bool CReferenceTable::FinishRowEdit(const db::RowEditOutcome& outcome, const QString& rowid,
                                    const QString& what, const QStringList& given) {
    const bool written = reference::SayEditOutcome(outcome, what, given);
    FillList();
    // The fill may have moved the row, so it is found again by its rowid text, not by its old
    // position. If it is gone, findRow gives -1 and nothing is selected.
    selectOnly(findRow(spec().rowidColumn, rowid));
    return written;
}

// dataRow is a position in the data, not on the screen, so it still names the same row after the
// sort has changed the display order. Without a match nothing is selected anew.
void CReferenceTable::ReapplySortKeeping(int dataRow) {
    CListCtrlEx& l = *list();
    l.ReapplySort();
    for (int row = 0; row < l.GetItemCount(); ++row) {
        if (l.GetDataRow(row) == dataRow) {
            selectOnly(row);
            return;
        }
    }
}

void CReferenceTable::DeleteListedRow(int row, const QString& table, const db::ListedRow& listed,
                                      const QStringList& statements, const QString& shownStatement) {
    const db::ListedRowsOutcome deleted = db::DeleteListedRows(*m_app.m_mainDb, table, {listed}, statements);
    if (!deleted.ok()) {
        // A statement's failure reads "statement\nengine text".
        const qsizetype end = deleted.failure.indexOf(QLatin1Char('\n'));
        // With "DELETE ...\nlocked", the first box shows "locked" and the second shownStatement.
        // Without a line break, or with one at position 0, there is no statement to cut off and
        // the failure is shown whole.
        if (!shownStatement.isEmpty() && end > 0) {
            ui().messageBox(deleted.failure.mid(end + 1));
            ui().messageBox(shownStatement);
        } else {
            ui().messageBox(deleted.failure);
        }
        return;
    }
    const QString left = db::ListedRowsLeftMessage(QStringLiteral("Nothing is deleted:"), deleted);
    if (!left.isEmpty()) ui().messageBox(left);
    // A single row was passed in, so an empty done means that this row was left, and FinishDelete
    // lists the table again.
    FinishDelete(row, deleted.done.empty() ? reference::AskedDelete::Gone : reference::AskedDelete::Deleted);
}

std::unique_ptr<QMenu> CReferenceTable::CreateContextMenu() {
    if (m_family.contextMenuId == 0) return nullptr;
    if (m_family.contextMenuNeedsRight && m_app.m_mayEdit == 0) return nullptr;
    // Without a parent: the caller owns it whatever happens to the window.
    auto popup = std::make_unique<QMenu>();
    popup->setObjectName(QString::number(m_family.contextMenuId));
    // Read once as the menu is built: Update and Delete keep this state while the menu is open.
    const bool selected = selectedRow() >= 0;
    if (m_family.contextMenuHasInsert) {
        QAction* insert = popup->addAction(QStringLiteral("Insert"));
        insert->setObjectName(QString::number(m_family.insertId));
        // With the window as context, the connection ends with the window, even if the parentless
        // menu lives longer.
        connect(insert, &QAction::triggered, this, [this] { OnInsert(); });
    }
    QAction* update = popup->addAction(QStringLiteral("Update"));
    update->setObjectName(QString::number(m_family.updateId));
    update->setEnabled(selected);
    connect(update, &QAction::triggered, this, [this] { OnUpdate(); });
    QAction* remove = popup->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QString::number(m_family.deleteId));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this, [this] { OnDelete(); });
    return popup;
}

void CReferenceTable::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    std::unique_ptr<QMenu> popup = CreateContextMenu();
    if (!popup) return;
    // popup() returns while the menu is still open, so a unique_ptr would destroy it at the end of
    // this method. From here on the menu deletes itself when it closes.
    QMenu* shown = popup.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPos);
}

void CReferenceTable::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    // Returning early leaves colors as the caller passed it in.
    if (!m_family.answersColours || column != m_markedColumn) return;
    colors.background = controls::kMarkedColumnBackground;
    colors.text = controls::kMarkedColumnText;
}

void CReferenceTable::sortColumnChanged(CListCtrlEx& list, int column) {
    CTableWindow::sortColumnChanged(list, column);
    // The mark follows the sorted column, and getColumnColors compares against it at the next
    // painting.
    if (m_family.answersColours) m_markedColumn = column;
}

void CReferenceTable::keyPressEvent(QKeyEvent* event) {
    // The windows have no buttons: Enter ends the run as the default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returns without calling the base class, so its own Enter handling is not reached.
        done(platform::IDOK);
        return;
    }
    CTableWindow::keyPressEvent(event);
}

#include "moc_ReferenceTable.cpp"
