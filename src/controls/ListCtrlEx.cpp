/*
 * Runs a report-style table on QTableView, over rows of its own or over a cell table attached from
 * outside. The model holds columns and rows, the header shows sort marks and a check box, and this
 * code joins them: heading clicks change the sort keys, and SortRows reorders the rows while
 * selection and current cell follow. Inserted rows, changed columns and finished edits pass
 * through DataChanged, which decides what becomes of the sort. A repeated click on a cell opens an
 * in-place editor that reports to EndLabelEdit. Colours, drop-down choices and notifications go
 * through the ListCtrlOwner that owner() finds.
 */
#include "controls/ListCtrlEx.h"

#include "controls/ComboItem.h"
#include "controls/EditItem.h"
#include "controls/ListCellDelegate.h"
#include "controls/ListCtrlModel.h"
#include "controls/ListHeader.h"
#include "controls/RowSorter.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

using controls::ListCtrlModel;

CListCtrlEx::CListCtrlEx(QWidget* parent, Mode mode)
    : QTableView(parent), m_model(new ListCtrlModel(mode == Mode::OwnerData, this)),
      m_header(new controls::ListHeader(this)) {
    setHorizontalHeader(m_header);
    setModel(m_model);
    // The heading shows no selection (its sections are never highlighted): it keeps a selection of its own,
    // always empty, instead of the list's, whose question whether a column is wholly selected walks every
    // row at each paint of the heading, a second for a swath of a million rows selected.
    m_header->setSelectionModel(new QItemSelectionModel(m_model, m_header));
    setItemDelegate(new controls::ListCellDelegate(*this));

    // A report list: whole rows selected, no grid, no row headings, editing only through our editors.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_header->setStretchLastSection(false);
    // The same white and black that CellColors starts with, so the area around the rows matches
    // cells whose colours the owner leaves alone.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);

    connect(m_header, &QHeaderView::sectionClicked, this, &CListCtrlEx::headingClicked);
    connect(m_header, &controls::ListHeader::checkBoxClicked, this, &CListCtrlEx::headerCheckBoxClicked);
    // The heading and the scroll bars are widgets of their own, so a press there does not reach
    // mousePressEvent. Wiring them to takeFocus ends an open editor just as a click on a cell
    // does.
    connect(m_header, &controls::ListHeader::pressed, this, &CListCtrlEx::takeFocus);
    connect(m_header, &QHeaderView::sectionMoved, this, &CListCtrlEx::sectionMoved);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &CListCtrlEx::takeFocus);
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &CListCtrlEx::takeFocus);
    connect(m_model, &ListCtrlModel::checksChanged, this, &CListCtrlEx::updateHeaderCheck);
}

CListCtrlEx::~CListCtrlEx() {
    // An editor still open goes without reporting to a list that is half gone.
    m_closing = true;
    // Deleting a focused edit box can make it lose the focus and call finish(). abandon() marks
    // the edit as ended first, so finish() returns at once; m_closing stops EndLabelEdit as a
    // second guard.
    if (m_editBox) {
        m_editBox->abandon();
        delete m_editBox.data();
    }
    if (m_comboBox) {
        m_comboBox->abandon();
        delete m_comboBox.data();
    }
}

// An owner set explicitly wins; otherwise the nearest ancestor widget that implements
// ListCtrlOwner is taken. The walk is repeated at each call, so a list moved to another parent
// finds its new owner. The result may be null, and callers here check for that.
ListCtrlOwner* CListCtrlEx::owner() const {
    if (m_owner) return m_owner;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* found = dynamic_cast<ListCtrlOwner*>(w)) return found;
    return nullptr;
}

bool CListCtrlEx::IsOwnerData() const {
    return m_model->isOwnerData();
}

// Columns ----------------------------------------------------------------------------------------

int CListCtrlEx::insertColumn(int index, const QString& heading, int format, int width, unsigned flags) {
    const int at = m_model->insertColumnAt(index, ListCtrlModel::Column{heading, format, flags});
    if (at < 0) return -1;
    // A negative width leaves the section at the header's default size.
    if (width >= 0) m_header->resizeSection(at, width);
    if (flags & LCX_COL_HIDDEN) HideColumn(at);
    // Sort keys are column numbers, so after a column is inserted or removed they may point at a
    // different column. DataChanged drops them or sorts again, as the list is set up.
    DataChanged(1);
    return at;
}

int CListCtrlEx::AddColumn(int index, const QString& heading, int format, int width, int subItem,
                           unsigned flags) {
    (void)subItem; // cells are addressed by column index
    return insertColumn(index, heading, format, width, flags);
}

int CListCtrlEx::AddColumnFromStruct(int index, const ListColumn& column, unsigned flags) {
    return insertColumn(index, column.heading, column.format, column.width, flags);
}

bool CListCtrlEx::RemoveColumn(int column) {
    if (!m_model->removeColumnAt(column)) return false;
    DataChanged(1);
    return true;
}

// Each hidden column goes to the very front of the display order, so the one hidden last stands
// first: from 0, 1, 2, hiding 0 and then 2 gives 2, 0, 1. Indexes used elsewhere are logical ones
// and do not change.
bool CListCtrlEx::HideColumn(int column) {
    if (column < 0 || column >= m_model->columns()) return false;
    // Hidden first, so moving it to the front is not taken for a column dragged before a hidden one.
    m_header->hideSection(column);
    m_fixingOrder = true;
    m_header->moveSection(m_header->visualIndex(column), 0);
    m_fixingOrder = false;
    return true;
}

int CListCtrlEx::GetColumnCount() const {
    return m_model->columns();
}

bool CListCtrlEx::SetColumnHeading(int column, const QString& heading) {
    return m_model->setHeading(column, heading);
}

QString CListCtrlEx::GetColumnHeading(int column) const {
    return column >= 0 && column < m_model->columns() ? m_model->column(column).heading : QString();
}

unsigned CListCtrlEx::GetColumnFlags(int column) const {
    if (column < 0 || column >= m_model->columns()) return 0;
    return m_model->column(column).flags;
}

void CListCtrlEx::SetHeaderDragDrop(bool on) {
    m_header->setSectionsMovable(on);
}

// Puts a column back when the user drags it in front of hidden ones. With hidden H1 and H2 before
// A and B, dragging B to the front gives B, H1, H2, A; two hidden columns are counted and B moves
// from position 0 to 2, giving H1, H2, B, A. That second move emits the same signal, and
// m_fixingOrder keeps it from being handled again.
void CListCtrlEx::sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex) {
    (void)oldVisualIndex;
    if (m_fixingOrder || m_header->isSectionHidden(logicalIndex)) return;
    // No column may stand in front of the hidden ones at the start of the order.
    int hiddenInFront = 0;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical == logicalIndex) continue;
        if (!m_header->isSectionHidden(logical)) break;
        ++hiddenInFront;
    }
    if (newVisualIndex < hiddenInFront) {
        m_fixingOrder = true;
        m_header->moveSection(newVisualIndex, hiddenInFront);
        m_fixingOrder = false;
    }
}

// Cells ------------------------------------------------------------------------------------------

bool CListCtrlEx::SetCellData(CellTable* cells) {
    if (!IsOwnerData()) return false;
    // Rows selected before a refill stay selected by position, as far as the new rows reach.
    std::vector<int> selected = GetSelectedRows();
    const QModelIndex current = currentIndex();
    // Selection and current cell are read before this call and put back after it. With rows 1 and
    // 4 selected and a new table of three rows, row 1 is selected again and row 4 is dropped.
    m_model->attach(cells);
    const int rows = m_model->rows();
    selected.erase(std::remove_if(selected.begin(), selected.end(), [rows](int r) { return r >= rows; }),
                   selected.end());
    selectRows(std::move(selected));
    // NoUpdate moves the current cell without touching the selection just restored.
    if (current.isValid() && current.row() < rows)
        selectionModel()->setCurrentIndex(m_model->index(current.row(), current.column()),
                                          QItemSelectionModel::NoUpdate);
    return true;
}

void CListCtrlEx::DetachCellData() {
    if (IsOwnerData()) m_model->detach();
}

CellTable* CListCtrlEx::GetCellData() const {
    return m_model->cells();
}

QString CListCtrlEx::GetCellText(int row, int column) const {
    return m_model->cellText(row, column);
}

int CListCtrlEx::GetItemCount() const {
    return m_model->rows();
}

int CListCtrlEx::GetDataRow(int row) const {
    return m_model->dataRow(row);
}

// Gives the cell's rectangle in viewport coordinates, which is what the editors need as children
// of the viewport. It may lie outside the visible part, so callers scroll first. On false, rect is
// left unchanged.
bool CListCtrlEx::GetCellRect(int row, int column, QRect& rect) const {
    if (row < 0 || row >= m_model->rows() || column < 0 || column >= m_model->columns()) return false;
    rect =
        QRect(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column), rowHeight(row));
    return true;
}

// Later steps overwrite earlier ones: the column's colours come first, then the row's, then the
// grey of a selected row while the list lacks the focus. The grey replaces the background alone,
// so a text colour from the owner still shows.
CellColors CListCtrlEx::GetCellColors(int row, int column) const {
    CellColors colors;
    if (ListCtrlOwner* o = owner()) {
        auto& self = const_cast<CListCtrlEx&>(*this);
        o->getColumnColors(self, column, colors);
        o->getRowColors(self, row, colors);
    }
    if (m_showSelAlways && !hasFocus() && IsItemSelected(row))
        colors.background = controls::kInactiveSelectionBackground;
    return colors;
}

// Own items --------------------------------------------------------------------------------------

int CListCtrlEx::InsertItem(int index, const QString& text) {
    const int at = m_model->insertItem(index, text);
    if (at >= 0) DataChanged(1);
    return at;
}

// Unlike an edit made in a cell, this does not call DataChanged: sort keys and marks stay and the
// row keeps its place until the rows are next sorted.
bool CListCtrlEx::SetItemText(int item, int subItem, const QString& text) {
    if (IsOwnerData()) return false;
    return m_model->setCellText(item, subItem, text);
}

bool CListCtrlEx::DeleteItem(int item) {
    return m_model->removeItem(item);
}

// Removes the given rows and returns their texts. Numbers out of range and repeats are harmless,
// since rows are first marked in a table of flags; an owner-data list or no valid row gives an
// empty result. Taking rows 1 and 3 out of five makes newRow 0, -1, 1, -1, 2, where -1 means
// taken.
std::vector<QStringList> CListCtrlEx::TakeRows(const std::vector<int>& rows) {
    const int n = m_model->rows();
    std::vector<char> taken(size_t(std::max(n, 0)), 0);
    bool any = false;
    for (const int row : rows)
        if (row >= 0 && row < n) {
            taken[size_t(row)] = 1;
            any = true;
        }
    if (IsOwnerData() || !any) return {};
    // The reset that takes the rows in one pass forgets the selection: the rows kept get theirs back.
    std::vector<int> newRow(size_t(n), -1);
    int kept = 0;
    for (int r = 0; r < n; ++r)
        if (!taken[size_t(r)]) newRow[size_t(r)] = kept++;
    std::vector<int> selected;
    for (const int row : GetSelectedRows())
        if (!taken[size_t(row)]) selected.push_back(newRow[size_t(row)]);
    // A current row that is taken hands over to the nearest kept row above it, or failing that
    // below it. With rows 1 and 3 of five taken and row 3 current, the search stops at old row 2,
    // which is now row 1. If no row is kept, currentRow stays -1 and no current cell is set.
    const QModelIndex current = currentIndex();
    int currentRow = -1;
    if (current.isValid()) {
        for (int r = current.row(); r >= 0 && currentRow < 0; --r)
            currentRow = newRow[size_t(r)];
        for (int r = current.row() + 1; r < n && currentRow < 0; ++r)
            currentRow = newRow[size_t(r)];
    }
    // Everything that depends on old row numbers must be worked out before this call. DataChanged
    // is not needed afterwards, because removing rows cannot break the order of those left.
    std::vector<QStringList> out = m_model->takeItems(taken);
    selectRows(std::move(selected));
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(currentRow, current.column()),
                                          QItemSelectionModel::NoUpdate);
    return out;
}

int CListCtrlEx::InsertRows(int index, std::vector<QStringList> rows) {
    // Returns before DataChanged, so inserting nothing does not cost the list its sort keys.
    if (rows.empty()) return index;
    const int at = m_model->insertItems(index, std::move(rows));
    if (at >= 0) DataChanged(1);
    return at;
}

bool CListCtrlEx::DeleteAllItems() {
    if (IsOwnerData())
        DetachCellData();
    else
        m_model->removeAllItems();
    return true;
}

bool CListCtrlEx::SetItemData(int item, std::int64_t data) {
    return m_model->setItemData(item, data);
}

std::int64_t CListCtrlEx::GetItemData(int item) const {
    return m_model->itemData(item);
}

void CListCtrlEx::SetSortAscendingStyle(bool on) {
    m_model->setSortAscending(on);
}

// Check boxes ------------------------------------------------------------------------------------

void CListCtrlEx::EnableCheckBoxes() {
    if (IsOwnerData()) return;
    m_checkBoxMode = true;
    m_model->setCheckBoxes(true);
    showHeaderCheckBox();
    m_header->setChecked(false);
}

bool CListCtrlEx::SetCheck(int item, bool checked) {
    return m_model->setChecked(item, checked);
}

bool CListCtrlEx::GetCheck(int item) const {
    return m_model->isChecked(item);
}

bool CListCtrlEx::IsHeaderChecked() const {
    return m_header->isChecked();
}

void CListCtrlEx::headerCheckBoxClicked() {
    if (!m_checkBoxMode) return;
    // Every row takes the opposite of the box's state before the click.
    const bool tick = !m_header->isChecked();
    m_model->setAllChecked(tick);
    m_header->setChecked(tick);
}

void CListCtrlEx::updateHeaderCheck() {
    if (m_checkBoxMode) m_header->setChecked(m_model->allChecked());
}

// Selection --------------------------------------------------------------------------------------

void CListCtrlEx::SetSingleSelection(bool single) {
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void CListCtrlEx::SetShowSelAlways(bool on) {
    m_showSelAlways = on;
    viewport()->update();
}

// Returns the selected rows in ascending order without repeats. The selection model keeps ranges
// in no promised order, and several may cover the same row in different columns, hence the sort
// and the unique step: ranges 5-6 and 2-3 give 2, 3, 5, 6.
std::vector<int> CListCtrlEx::GetSelectedRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CListCtrlEx::GetSelectedCount() const {
    return int(GetSelectedRows().size());
}

bool CListCtrlEx::SetItemSelected(int row, bool selected) {
    if (row < 0 || row >= m_model->rows() || m_model->columns() == 0) return false;
    // Column 0 merely names the row, which is why a table without columns is refused above; the
    // Rows flag widens the change to the whole row.
    selectionModel()->select(m_model->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
    return true;
}

bool CListCtrlEx::IsItemSelected(int row) const {
    return selectionModel() && row >= 0 && row < m_model->rows() && selectionModel()->isRowSelected(row, {});
}

// Adds rows to the selection without clearing what is selected already. Numbers out of range are
// dropped here because the private selectRows builds model indexes from whatever it is given.
void CListCtrlEx::SelectRows(std::vector<int> rows) {
    const int n = m_model->rows();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    selectRows(std::move(rows));
}

void CListCtrlEx::selectRows(std::vector<int> rows) {
    if (rows.empty() || m_model->columns() == 0) return;
    std::sort(rows.begin(), rows.end());
    // Runs of neighbouring rows become one range each.
    QItemSelection selection;
    const int lastColumn = m_model->columns() - 1;
    size_t first = 0;
    // Runs one step past the end so that the last run is closed too; the size test comes first and
    // keeps rows[i] from being read there. Rows 3, 4, 7 give the ranges 3-4 and 7-7. A repeated
    // row just yields another range over the same row.
    for (size_t i = 1; i <= rows.size(); ++i) {
        if (i == rows.size() || rows[i] != rows[i - 1] + 1) {
            selection.append(
                QItemSelectionRange(m_model->index(rows[first], 0), m_model->index(rows[i - 1], lastColumn)));
            first = i;
        }
    }
    // One call for all ranges means one selectionChanged signal, however many rows there are.
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Picks a column for scrollTo to aim at. QTableView ignores a scroll to a hidden column, and
// aiming at the column at the left edge keeps the view from jumping sideways to a distant one.
// Gives -1 when no column is visible.
int CListCtrlEx::anyVisibleColumn() const {
    const int atLeft = columnAt(0);
    if (atLeft >= 0 && !isColumnHidden(atLeft)) return atLeft;
    for (int c = 0; c < m_model->columns(); ++c)
        if (!isColumnHidden(c)) return c;
    return -1;
}

bool CListCtrlEx::EnsureVisible(int row) {
    if (row < 0 || row >= m_model->rows()) return false;
    const int column = anyVisibleColumn();
    if (column < 0) return false;
    scrollTo(m_model->index(row, column), QAbstractItemView::EnsureVisible);
    return true;
}

// Sorting ----------------------------------------------------------------------------------------

void CListCtrlEx::SetSortColumns(const std::vector<int>& keys) {
    if (keys.empty()) return;
    m_sortKeys = keys;
    SortRows();
    UpdateHeaderSortMarks();
}

void CListCtrlEx::ReapplySort() {
    if (m_keepSorted && !m_sortKeys.empty()) {
        SortRows();
        UpdateHeaderSortMarks();
    }
}

// Sorts the rows by m_sortKeys and keeps selection and current cell on the same data. It leaves
// the header's marks alone, so callers follow it with UpdateHeaderSortMarks.
void CListCtrlEx::SortRows() {
    const int n = m_model->rows();
    if (n == 0 || m_sortKeys.empty()) return;

    // Sort entries are data rows in owner-data mode and display rows otherwise. The keys read for the
    // check serve the sort.
    controls::RowSorter sorter(m_collate);
    AddSortKeys(sorter);
    const bool ownerData = IsOwnerData();
    // Turns a display row into the entry the sorter knows. With a row map of 2, 0, 1 the top row
    // shows data row 2, so row 0 gives entry 2.
    auto entryAt = [&](int row) { return ownerData ? m_model->rowMap()[size_t(row)] : row; };
    if (sorter.inOrder(entryAt)) {
        // The stable sort would give the same order: nothing moves, the selection stays.
        viewport()->update();
        return;
    }
    std::vector<int> order = sorter.order();

    // Selected rows and the current row follow their data to the new positions.
    std::vector<int> selectedEntries;
    for (const int row : GetSelectedRows())
        selectedEntries.push_back(entryAt(row));
    const QModelIndex current = currentIndex();
    // Rows are turned into entries while the old order still holds; after applyOrder the same row
    // numbers would name other data.
    const int currentEntry = current.isValid() ? entryAt(current.row()) : -1;
    if (!selectedEntries.empty()) selectionModel()->clearSelection();

    std::vector<int> position;
    // position is the inverse of order: order 2, 0, 1 puts entry 2 at the top, so position becomes
    // 1, 2, 0 and a selected entry 2 is found at row 0. It is skipped when there is neither a
    // selection nor a current cell to carry over.
    if (!selectedEntries.empty() || currentEntry >= 0) {
        position.resize(size_t(n));
        for (int p = 0; p < n; ++p)
            position[size_t(order[size_t(p)])] = p;
    }
    m_model->applyOrder(std::move(order));

    std::vector<int> selectedRows;
    selectedRows.reserve(selectedEntries.size());
    for (const int entry : selectedEntries)
        selectedRows.push_back(position[size_t(entry)]);
    selectRows(std::move(selectedRows));
    if (currentEntry >= 0)
        selectionModel()->setCurrentIndex(m_model->index(position[size_t(currentEntry)], current.column()),
                                          QItemSelectionModel::NoUpdate);
    viewport()->update();
}

// Tells whether the rows already stand as SortRows would leave them, without moving any. Fewer
// than two rows count as sorted.
bool CListCtrlEx::RowsInSortOrder() const {
    const int n = m_model->rows();
    if (n < 2) return true;
    const bool ownerData = IsOwnerData();
    auto entryAt = [&](int row) { return ownerData ? m_model->rowMap()[size_t(row)] : row; };
    if (m_sortKeys.empty()) {
        // With no key every row ties: the stable sort leaves them in data order.
        for (int row = 1; row < n; ++row)
            if (entryAt(row) < entryAt(row - 1)) return false;
        return true;
    }
    controls::RowSorter sorter(m_collate);
    AddSortKeys(sorter);
    return sorter.inOrder(entryAt);
}

// Gives the sorter one key per entry of m_sortKeys, in the same order. The sign is the direction
// and the size less one is the column, so -3 reads column 2 descending. The readers capture raw
// pointers to the cells or this list, so the sorter must be used up before either changes; both
// callers keep it local.
void CListCtrlEx::AddSortKeys(controls::RowSorter& sorter) const {
    const int n = m_model->rows();
    const CellTable* direct = m_model->directCells();
    for (const int key : m_sortKeys) {
        const int column = std::abs(key) - 1;
        // GetColumnFlags gives 0 for a column outside the table, so such a key is compared as
        // text.
        const bool numeric = (GetColumnFlags(column) & LCX_COL_NUMERIC) != 0;
        // Read in data order: a numeric key's cells are parsed once, front to back through the cells.
        if (direct && column >= 0 && column < m_model->columns())
            sorter.addKey(numeric, key < 0, n,
                          [direct, column](int entry) { return direct->cell(entry, column); });
        else
            sorter.addKey(numeric, key < 0, n,
                          [this, column](int entry) { return m_model->entryCell(entry, column); });
    }
}

void CListCtrlEx::BuildSortMarkImages() {
    m_sortMarkImages.clear();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    // Image j belongs to key j, and UpdateHeaderSortMarks relies on that. An ascending key points
    // up, a descending one down.
    for (size_t j = 0; j < m_sortKeys.size(); ++j) {
        const bool ascending = m_sortKeys[j] > 0;
        QPixmap image(23, 16);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(grey, 1));
        painter.setBrush(grey);
        QPolygon triangle;
        if (j == 0) {
            // The first key: a large triangle.
            if (ascending)
                triangle << QPoint(8, 2) << QPoint(3, 11) << QPoint(13, 11);
            else
                triangle << QPoint(8, 11) << QPoint(3, 2) << QPoint(13, 2);
        } else {
            // Further keys: a small triangle and the key's ordinal.
            if (ascending)
                triangle << QPoint(3, 6) << QPoint(1, 10) << QPoint(5, 10);
            else
                triangle << QPoint(3, 10) << QPoint(1, 6) << QPoint(5, 6);
        }
        painter.drawPolygon(triangle);
        if (j > 0) {
            painter.setFont(font);
            // The number shown counts from one: the second key, j = 1, carries a 2. The first key
            // has its larger triangle instead of a number.
            painter.drawText(QRect(7, 0, 16, 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::number(j + 1));
        }
        painter.end();
        m_sortMarkImages.push_back(image);
    }
}

void CListCtrlEx::UpdateHeaderSortMarks() {
    m_sortMarkImages.clear();
    if (!m_sortKeys.empty()) BuildSortMarkImages();
    // Holds for each column the number of its image, or -1 for none. Keys 3, -1 over four columns
    // give 1, -1, 0, -1: column 2 has the first key's mark and column 0 the second's.
    std::vector<int> marks(size_t(m_model->columns()), -1);
    // When a column stands twice among the keys, the later key wins.
    for (size_t j = 0; j < m_sortKeys.size(); ++j) {
        const int column = std::abs(m_sortKeys[j]) - 1;
        if (column >= 0 && column < int(marks.size())) marks[size_t(column)] = int(j);
    }
    m_header->setSortMarks(m_sortMarkImages, std::move(marks));
}

int CListCtrlEx::GetSortMark(int column) const {
    return m_header->sortMark(column);
}

// Changes the keys for a click on a heading and sorts at once. From keys 2, -3, a plain click on
// column 1 gives -2 and one on column 2 gives 3, as it was not the first key. With Ctrl, column 2
// gives 2, 3 and column 0 gives 2, -3, 1.
void CListCtrlEx::headingClicked(int column) {
    if (!m_sortable) return;
    const int k = column + 1;
    const auto isThisColumn = [k](int key) { return std::abs(key) == k; };
    if (!(m_header->clickModifiers() & Qt::ControlModifier)) {
        // A plain click leaves this column the only key: reversed when it was the first key already.
        const int key = !m_sortKeys.empty() && isThisColumn(m_sortKeys.front()) ? -m_sortKeys.front() : k;
        m_sortKeys.assign(1, key);
    } else {
        // With Ctrl a column that is a key already is reversed in place instead of added.
        const auto found = std::find_if(m_sortKeys.begin(), m_sortKeys.end(), isThisColumn);
        if (found != m_sortKeys.end())
            *found = -*found;
        else
            m_sortKeys.push_back(k);
    }
    // The owner is told once the new keys are set but before the rows move.
    if (ListCtrlOwner* o = owner()) o->sortColumnChanged(*this, column);
    SortRows();
    UpdateHeaderSortMarks();
}

// Decides what a change of data does to the sort. Unless the list keeps its sort, keys and marks
// are dropped and the rows stay put. If it does, the rows are sorted again at once with
// m_autoResort; without it the keys stay and the order waits for ReapplySort. A changed of 0
// leaves the sort alone.
void CListCtrlEx::DataChanged(int changed) {
    if (changed && !m_sortKeys.empty()) {
        if (!m_keepSorted) {
            m_sortKeys.clear();
            UpdateHeaderSortMarks();
        } else if (m_autoResort) {
            SortRows();
            UpdateHeaderSortMarks();
        }
    }
    // Another column may have become the first one, and the first heading has to carry the box.
    if (m_checkBoxMode) showHeaderCheckBox();
}

void CListCtrlEx::showHeaderCheckBox() {
    // The first heading carries the box and keeps its width.
    m_header->setCheckBoxShown(true);
    if (m_model->columns() > 0) m_header->setSectionResizeMode(0, QHeaderView::Fixed);
}

// In-place editing -------------------------------------------------------------------------------

bool CListCtrlEx::StartEditBox(int row, int column) {
    // Scrolling comes before GetCellRect, whose result is good just for the present scroll
    // position.
    if (!EnsureVisible(row)) return false;
    QRect rect;
    if (!GetCellRect(row, column, rect)) return false;
    auto* edit = new CEditItem(*this, row, column, GetCellText(row, column));
    // The two low bits of the format hold the alignment: 0 is left, 1 is right and the rest is
    // centred.
    switch (m_model->column(column).format & 3) {
    case LVCFMT_LEFT:
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case LVCFMT_RIGHT:
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    }
    edit->setGeometry(rect);
    m_editBox = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return true;
}

bool CListCtrlEx::StartEditCombo(int row, int column) {
    const QString current = GetCellText(row, column);
    if (!EnsureVisible(row)) return false;
    QRect rect;
    if (!GetCellRect(row, column, rect)) return false;
    ComboItemsRequest request;
    request.row = row;
    // The owner fills request.items for this row; without an owner the list opens empty.
    if (ListCtrlOwner* o = owner()) o->getComboItems(*this, column, request);
    auto* combo = new CComboItem(*this, request.items, row, column);
    // The closed box covers the cell; its list of about ten lines opens below it.
    combo->setGeometry(rect);
    m_comboBox = combo;
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    // The first choice that begins with the cell's text, whatever its case.
    combo->setCurrentIndex(combo->findText(current, Qt::MatchStartsWith));
    combo->showPopup();
    return true;
}

// Takes the text of an editor that has ended. The owner hears of each edit that gets past the
// checks, even one that left the text as it was, and the changed flag tells the two apart.
void CListCtrlEx::EndLabelEdit(int row, int column, const QString* text) {
    if (m_closing || row < 0 || !text) return;
    // The rows may have been refilled while the editor was open.
    if (row >= m_model->rows() || column < 0 || column >= m_model->columns()) return;
    // Compared before the cell is written; afterwards the two texts would be equal.
    const bool changed = GetCellText(row, column) != *text;
    if (changed) {
        m_model->setCellText(row, column, *text);
        viewport()->update();
    }
    // The owner may delete this list while handling cellEdited, so the pointer is tested before
    // any member is used again.
    QPointer<CListCtrlEx> alive(this);
    if (ListCtrlOwner* o = owner()) o->cellEdited(*this, changed, row, column, *text);
    if (alive) DataChanged(changed ? 1 : 0);
}

// Events -----------------------------------------------------------------------------------------

void CListCtrlEx::takeFocus() {
    // Moving the focus usually ends the edit box already through its focusOutEvent. The call to
    // finish() below is harmless then: it returns once the edit has ended, and deleteLater keeps
    // the box alive until control is back in the event loop.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    // Without an active window no focus event reaches the editors, so they are ended here.
    if (m_editBox) m_editBox->finish();
    if (m_comboBox) m_comboBox->finish();
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
    // Goes first because ending an open editor stores its text and may sort the rows again; the
    // click is then matched to the rows as they now stand.
    takeFocus();
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    const int row = at.isValid() ? at.row() : -1;
    // Below the last row the column is still taken from the x position, with row -1, so a click
    // there also replaces the remembered cell.
    const int column = at.isValid() ? at.column() : columnAt(event->position().toPoint().x());
    // The first click on a cell only selects; the second one on the same cell opens its editor.
    if (row != m_lastClickRow || column != m_lastClickColumn) {
        m_lastClickRow = row;
        m_lastClickColumn = column;
        return;
    }
    if (row < 0 || column < 0) return;
    // A column with both editor flags gives 3, matches neither test and opens nothing.
    const unsigned editor = GetColumnFlags(column) & (LCX_COL_EDITBOX | LCX_COL_COMBOBOX);
    if (editor == LCX_COL_EDITBOX)
        StartEditBox(row, column);
    else if (editor == LCX_COL_COMBOBOX)
        StartEditCombo(row, column);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && m_deleteKeyEnabled) {
        // Accepted before the owner is called, so the key goes no further even when there is no
        // owner.
        event->accept();
        if (ListCtrlOwner* o = owner()) o->deleteKey(*this);
        return;
    }
    QTableView::keyPressEvent(event);
}

void CListCtrlEx::wheelEvent(QWheelEvent* event) {
    takeFocus();
    QTableView::wheelEvent(event);
}

void CListCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted with or without an owner, so the request does not travel on to the parent widget.
    event->accept();
    if (ListCtrlOwner* o = owner()) o->contextMenu(*this, event->globalPos());
}

void CListCtrlEx::keyboardSearch(const QString& search) {
    // Typing searches the rows of small own-item lists only; owner-data lists may hold a million.
    if (!IsOwnerData()) QTableView::keyboardSearch(search);
}

#include "moc_ListCtrlEx.cpp"
