/*
 * Supplies a table view with rows from one of two stores: an attached CellTable read through a map
 * of display row to data row, or a list of items held here with their texts, number and check
 * state. Reads for display go through cellView, which picks the store and gives an empty text
 * where no cell exists. Edits, insertions, removals and check changes update the store and emit
 * the matching model signals. Sorting is split: entryCell reads rows by the same numbers that
 * applyOrder later accepts as the new order. Changing the columns of an attached table, or
 * attaching one, lays the map out afresh and so loses a sorted order.
 */
#include "controls/ListCtrlModel.h"

#include "controls/ListCtrlDefs.h"
#include "controls/RowSorter.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <numeric>

namespace controls {

namespace {

// Where a cell's first line ends; -1 for a text of one line.
qsizetype lineEnd(QStringView text) {
    // Stopping at either character means a "\r\n" pair is cut at the "\r", so no stray carriage
    // return is left on the first line.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) return i;
    return -1;
}

} // namespace

ListCtrlModel::ListCtrlModel(bool ownerData, QObject* parent)
    : QAbstractTableModel(parent), m_ownerData(ownerData), m_insertCollator(listCollator(false)) {}

// Refuses a negative index and clamps one past the end, so the result can differ from the index
// asked for. With no cells attached, an ordinary column insertion is enough and the rows stay as
// they are.
int ListCtrlModel::insertColumnAt(int index, const Column& column) {
    if (index < 0) return -1;
    index = std::min(index, columns());
    if (m_ownerData && m_cells) {
        // The row width changes, so the attached cells are laid out into rows anew.
        beginResetModel();
        m_columns.insert(m_columns.begin() + index, column);
        layoutRows();
        endResetModel();
        return index;
    }
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, column);
    // A row inserted while there were no columns already holds one text. When the first column
    // arrives its size is 1 against 1 column, so nothing is added and that text becomes the
    // column's cell.
    for (Item& item : m_items)
        if (item.texts.size() < qsizetype(m_columns.size()))
            item.texts.insert(std::min<qsizetype>(index, item.texts.size()), QString());
    endInsertColumns();
    return index;
}

bool ListCtrlModel::removeColumnAt(int column) {
    if (column < 0 || column >= columns()) return false;
    if (m_ownerData && m_cells) {
        beginResetModel();
        m_columns.erase(m_columns.begin() + column);
        layoutRows();
        endResetModel();
        return true;
    }
    beginRemoveColumns(QModelIndex(), column, column);
    m_columns.erase(m_columns.begin() + column);
    // The last text of a row is kept even when its column goes, which preserves the rule that an
    // item has at least one text; insertItem sets up the same minimum.
    for (Item& item : m_items)
        if (column < item.texts.size() && item.texts.size() > 1) item.texts.removeAt(column);
    endRemoveColumns();
    return true;
}

// Keeps only the pointer, so the table must outlive the attachment. Rows come up in data order,
// and a sort has to be applied again afterwards.
void ListCtrlModel::attach(CellTable* cells) {
    beginResetModel();
    m_cells = cells;
    layoutRows();
    endResetModel();
}

// Runs inside a model reset started by the caller, because it replaces the row count and the order
// together. A table of 10 rows by 3 columns has 30 cells; under 4 list columns that makes 7 rows,
// and the last 2 cells are left out.
void ListCtrlModel::layoutRows() {
    std::int64_t rowCount = 0;
    if (m_cells && !m_columns.empty()) {
        // As many whole rows as the cells fill; a partial last row is never shown.
        const std::int64_t total = std::int64_t(m_cells->rowCount()) * std::int64_t(m_cells->columnCount());
        rowCount = std::min<std::int64_t>(total / std::int64_t(m_columns.size()), INT_MAX);
    }
    // The map starts as the identity, display row n showing data row n. Without cells or columns
    // the count is 0 and the map is emptied.
    m_rowMap.resize(size_t(rowCount));
    std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
}

// Drops both the pointer and the map within one reset, so the view is left with no rows that could
// lead back to the table.
void ListCtrlModel::detach() {
    beginResetModel();
    m_cells = nullptr;
    m_rowMap.clear();
    m_rowMap.shrink_to_fit();
    endResetModel();
}

// An own item's origin is the position it was given on insertion and is not renumbered when other
// rows come or go. Two items inserted in turn at index 0 both report 0.
int ListCtrlModel::dataRow(int row) const {
    if (row < 0 || row >= rows()) return -1;
    return m_ownerData ? m_rowMap[size_t(row)] : m_items[size_t(row)].origin;
}

// Takes a data row, not a display row. The bounds are tested against the table's present size, so
// a map entry beyond a table that has since shrunk reads as empty.
QStringView ListCtrlModel::tableCell(int dataRow, int column) const {
    if (!m_cells || column < 0 || column >= columns() || dataRow < 0) return {};
    const int tableColumns = m_cells->columnCount();
    const int tableRows = m_cells->rowCount();
    if (tableColumns <= 0) return {};
    if (tableColumns == columns())
        return dataRow < tableRows ? m_cells->cell(dataRow, column) : QStringView();
    // The table is read as one row-major run of cells, as wide as the list's columns.
    const std::int64_t flat = std::int64_t(dataRow) * columns() + column;
    // With 4 list columns over a 3-column table, data row 2, column 1 is flat cell 2 * 4 + 1 = 9,
    // which is table row 3, column 0. The product is taken in 64 bits so that large tables do not
    // overflow it.
    const std::int64_t r = flat / tableColumns;
    if (r >= tableRows) return {};
    return m_cells->cell(int(r), int(flat % tableColumns));
}

// For an own item the view points into the stored string, so it must not be held across a change
// to that text or to the rows.
QStringView ListCtrlModel::cellView(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return {};
    if (m_ownerData) return tableCell(m_rowMap[size_t(row)], column);
    const QStringList& texts = m_items[size_t(row)].texts;
    return column < texts.size() ? QStringView(texts[column]) : QStringView();
}

// The entry is a data row with owner data, bypassing the row map, and a current display row with
// own items. These are the numbers applyOrder expects.
QStringView ListCtrlModel::entryCell(int entry, int column) const {
    if (m_ownerData) return tableCell(entry, column);
    return cellView(entry, column);
}

// Gives the table only when its width equals the list's and it has at least as many rows as are
// shown. A cell can then be read by data row and column directly, without the flat-run arithmetic
// of tableCell.
const CellTable* ListCtrlModel::directCells() const {
    if (!m_ownerData || !m_cells || m_cells->columnCount() != columns() || m_cells->rowCount() < rows())
        return nullptr;
    return m_cells;
}

// Writes through to the attached table with owner data, using the same flat position as tableCell,
// so a cell is stored where it is read. It does not move the row, even if the new text would sort
// elsewhere.
bool ListCtrlModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return false;
    if (m_ownerData) {
        if (!m_cells) return false;
        const int tableColumns = m_cells->columnCount();
        const int dr = m_rowMap[size_t(row)];
        if (tableColumns == columns()) {
            if (dr >= m_cells->rowCount()) return false;
            m_cells->setCell(dr, column, text);
        } else {
            const std::int64_t flat = std::int64_t(dr) * columns() + column;
            if (tableColumns <= 0 || flat / tableColumns >= m_cells->rowCount()) return false;
            m_cells->setCell(int(flat / tableColumns), int(flat % tableColumns), text);
        }
    } else {
        QStringList& texts = m_items[size_t(row)].texts;
        // A row may have fewer texts than there are columns, so it is padded with empty ones up to
        // the column written.
        while (texts.size() <= column)
            texts.append(QString());
        texts[column] = text;
    }
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

// A negative index is refused even when the position is chosen by text. The returned index is
// where the row really went, after sorting or clamping.
int ListCtrlModel::insertItem(int index, const QString& text) {
    if (m_ownerData || index < 0) return -1;
    // The binary search relies on the items already standing in this collator's ascending order of
    // first text. Equal texts keep their insertion order: adding "b" to a, b, b, c gives index 3.
    if (m_sortAscending) {
        // After every row whose first text does not sort behind the new one.
        const auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                                         [this](const QString& t, const Item& item) {
                                             return m_insertCollator.compare(t, item.texts.value(0)) < 0;
                                         });
        index = int(at - m_items.begin());
    }
    index = std::min(index, int(m_items.size()));
    Item item;
    item.texts.resize(std::max<qsizetype>(1, qsizetype(m_columns.size())));
    item.texts[0] = text;
    item.origin = index;
    beginInsertRows(QModelIndex(), index, index);
    m_items.insert(m_items.begin() + index, std::move(item));
    endInsertRows();
    // The row total has changed even though no check was touched, so listeners that compare the
    // two need to hear of it.
    if (m_checkBoxes) emit checksChanged();
    return index;
}

bool ListCtrlModel::removeItem(int row) {
    if (m_ownerData || row < 0 || row >= rows()) return false;
    beginRemoveRows(QModelIndex(), row, row);
    // m_checkedCount is kept in step by hand, so the flag must be read before the item is erased.
    if (m_items[size_t(row)].checked) --m_checkedCount;
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
    if (m_checkBoxes) emit checksChanged();
    return true;
}

// Expects one flag per row, and a list of another length takes nothing. Only the texts are handed
// back; the number, check state and origin of a taken row are dropped. The reset makes a view
// forget its selection and current row, which the caller has to restore.
std::vector<QStringList> ListCtrlModel::takeItems(const std::vector<char>& taken) {
    std::vector<QStringList> out;
    if (m_ownerData || taken.size() != m_items.size()) return out;
    beginResetModel();
    std::vector<Item> kept;
    kept.reserve(m_items.size());
    for (std::size_t r = 0; r < m_items.size(); ++r) {
        if (!taken[r]) {
            kept.push_back(std::move(m_items[r]));
            continue;
        }
        if (m_items[r].checked) --m_checkedCount;
        QStringList texts = std::move(m_items[r].texts);
        // Evens each row out to the column count, with the minimum of one text, so the caller gets
        // rows of equal width.
        texts.resize(std::max<qsizetype>(1, qsizetype(m_columns.size())));
        out.push_back(std::move(texts));
    }
    m_items = std::move(kept);
    endResetModel();
    if (m_checkBoxes && !out.empty()) emit checksChanged();
    return out;
}

int ListCtrlModel::insertItems(int index, std::vector<QStringList> texts) {
    if (m_ownerData || index < 0) return -1;
    // An empty batch returns early because beginInsertRows needs a last row that is not before the
    // first.
    if (texts.empty()) return std::min(index, int(m_items.size()));
    const qsizetype width = std::max<qsizetype>(1, qsizetype(m_columns.size()));
    // Each row finds its own place, so the batch may end up scattered and is announced row by row.
    // Cells beyond the column count are ignored.
    if (m_sortAscending) {
        int first = -1;
        for (QStringList& row : texts) {
            const int at = insertItem(index, row.value(0));
            for (qsizetype c = 1; c < row.size() && c < width; ++c)
                m_items[size_t(at)].texts[c] = std::move(row[c]);
            if (first < 0) first = at;
        }
        return first;
    }
    index = std::min(index, int(m_items.size()));
    std::vector<Item> items(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        items[k].texts = std::move(texts[k]);
        items[k].texts.resize(width);
        items[k].origin = index + int(k);
    }
    // The batch is contiguous here, so one notification covers it: 3 rows at index 5 are announced
    // as rows 5 to 7.
    beginInsertRows(QModelIndex(), index, index + int(items.size()) - 1);
    m_items.insert(m_items.begin() + index, std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    endInsertRows();
    if (m_checkBoxes) emit checksChanged();
    return index;
}

void ListCtrlModel::removeAllItems() {
    if (m_ownerData) return;
    beginResetModel();
    m_items.clear();
    m_checkedCount = 0;
    endResetModel();
    if (m_checkBoxes) emit checksChanged();
}

bool ListCtrlModel::setItemData(int row, std::int64_t data) {
    if (m_ownerData || row < 0 || row >= rows()) return false;
    m_items[size_t(row)].data = data;
    return true;
}

std::int64_t ListCtrlModel::itemData(int row) const {
    if (m_ownerData || row < 0 || row >= rows()) return 0;
    return m_items[size_t(row)].data;
}

// Switching the boxes off leaves the stored check states and their count alone; isChecked merely
// answers false until they are on again.
void ListCtrlModel::setCheckBoxes(bool on) {
    if (m_ownerData || m_checkBoxes == on) return;
    m_checkBoxes = on;
    if (rows() > 0) emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

bool ListCtrlModel::setChecked(int row, bool checked) {
    if (!m_checkBoxes || row < 0 || row >= rows()) return false;
    Item& item = m_items[size_t(row)];
    if (item.checked != checked) {
        item.checked = checked;
        m_checkedCount += checked ? 1 : -1;
        const QModelIndex at = index(row, 0);
        emit dataChanged(at, at, {Qt::CheckStateRole});
    }
    // Emitted even when the state was already as asked, unlike dataChanged, which goes out only
    // for a real change.
    emit checksChanged();
    return true;
}

bool ListCtrlModel::isChecked(int row) const {
    if (!m_checkBoxes || row < 0 || row >= rows()) return false;
    return m_items[size_t(row)].checked;
}

// Sets the count outright instead of adjusting it row by row, and does not emit checksChanged, so
// a listener to that signal is not told of a bulk change.
void ListCtrlModel::setAllChecked(bool checked) {
    if (!m_checkBoxes) return;
    for (Item& item : m_items)
        item.checked = checked;
    m_checkedCount = checked ? int(m_items.size()) : 0;
    if (rows() > 0) emit dataChanged(index(0, 0), index(rows() - 1, 0), {Qt::CheckStateRole});
}

// The order must name each entry exactly once; only its length is checked. With owner data {2, 0,
// 1} puts data row 2 first, whatever was shown before. With own items it moves the item now at row
// 2 to the front, along with its number, check state and origin.
void ListCtrlModel::applyOrder(std::vector<int> order) {
    const int n = rows();
    if (int(order.size()) != n || n == 0) return;
    if (m_ownerData) {
        m_rowMap = std::move(order);
    } else {
        std::vector<Item> items;
        items.reserve(m_items.size());
        for (int entry : order)
            items.push_back(std::move(m_items[size_t(entry)]));
        m_items = std::move(items);
    }
    // Rows are reported as changed in place, not as moved, so a view's selection stays at the same
    // display positions while other rows appear under it.
    if (columns() > 0) emit dataChanged(index(0, 0), index(n - 1, columns() - 1));
}

int ListCtrlModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int ListCtrlModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns();
}

// The low two bits of the format hold the justification, and the mask keeps other format bits from
// upsetting the match. The column is not range-checked here; data and headerData do that first.
Qt::Alignment ListCtrlModel::alignment(int column) const {
    switch (m_columns[size_t(column)].format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant ListCtrlModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows() || index.column() >= columns()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        // A row is one line high: a text of several lines shows its first, and the rest in its tooltip.
        const QStringView text = cellView(index.row(), index.column());
        const qsizetype end = lineEnd(text);
        return (end < 0 ? text : text.left(end)).toString();
    }
    case Qt::EditRole:
        // An editor gets the full text with its line breaks, so editing a cell of several lines
        // does not lose those that are not displayed.
        return cellView(index.row(), index.column()).toString();
    case Qt::ToolTipRole: {
        const QStringView text = cellView(index.row(), index.column());
        // One-line texts give no tooltip, since the cell already holds all there is to show.
        if (lineEnd(text) < 0) return {};
        return text.toString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(index.column()));
    case Qt::CheckStateRole:
        if (m_checkBoxes && index.column() == 0)
            return m_items[size_t(index.row())].checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

// Accepts check changes only. Text edits go through setCellText, and flags correspondingly leaves
// out the editable flag, so the view's standard editors do not open.
bool ListCtrlModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::CheckStateRole && m_checkBoxes && index.isValid() && index.column() == 0)
        return setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return false;
}

bool ListCtrlModel::setHeading(int column, const QString& heading) {
    if (column < 0 || column >= columns()) return false;
    m_columns[size_t(column)].heading = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

QVariant ListCtrlModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns()) return {};
    if (role == Qt::DisplayRole) return m_columns[size_t(section)].heading;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(section));
    return {};
}

Qt::ItemFlags ListCtrlModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace controls

#include "moc_ListCtrlModel.cpp"
