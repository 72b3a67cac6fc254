#pragma once

#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlOwner.h"
#include "db/CellTable.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <vector>

class CComboItem;
class CEditItem;

namespace controls {
class ListCtrlModel;
class ListHeader;
class RowSorter;
} // namespace controls

// The report list of every table window, picker and parameter dialog. In owner-data mode it shows a
// CellTable that belongs to the owner through a row map, without copying a cell; otherwise it holds
// its own rows. It sorts by one or more columns on heading clicks, edits cells in place, and asks
// its owner (ListCtrlOwner) for cell colours and drop-down choices.
class CListCtrlEx : public QTableView {
    Q_OBJECT
public:
    enum class Mode { OwnerData, OwnItems };

    explicit CListCtrlEx(QWidget* parent = nullptr, Mode mode = Mode::OwnerData);
    ~CListCtrlEx() override;

    // Switches the owner sets directly after construction.
    int m_sortable = 0;         // a heading click sorts
    int m_keepSorted = 0;       // the sort keys survive a data change
    int m_autoResort = 0;       // with m_keepSorted, a data change sorts again at once
    int m_deleteKeyEnabled = 0; // Delete calls the owner's deleteKey
    bool m_collate = true;      // text sorts case-sensitively; when clear, case-only ties fall through

    // The owner asked for colours and choices and told of edits; by default the nearest ancestor
    // widget that is a ListCtrlOwner.
    void setOwner(ListCtrlOwner* owner) { m_owner = owner; }
    ListCtrlOwner* owner() const;
    bool IsOwnerData() const;

    // Columns. AddColumn returns the new column's index, or -1 when the index is refused.
    virtual bool RemoveColumn(int column);
    virtual int AddColumn(int index, const QString& heading, int format = LVCFMT_LEFT, int width = -1,
                          int subItem = -1, unsigned flags = 0);
    virtual int AddColumnFromStruct(int index, const ListColumn& column, unsigned flags);
    // Moves the column to the front of the display order and hides it.
    bool HideColumn(int column);
    int GetColumnCount() const;
    // Replaces the heading text of a column; false for a column that does not exist.
    bool SetColumnHeading(int column, const QString& heading);
    QString GetColumnHeading(int column) const;
    unsigned GetColumnFlags(int column) const;
    // Lets the person reorder the columns by dragging their headings.
    void SetHeaderDragDrop(bool on);

    // Owner data. SetCellData attaches cells (not copied; the owner keeps them alive while attached)
    // and neither sorts nor drops the sort keys; owners call ReapplySort or SetSortColumns after it.
    // False in own-items mode.
    bool SetCellData(CellTable* cells);
    void DetachCellData();
    CellTable* GetCellData() const;
    // The text at a display row; empty outside the rows.
    QString GetCellText(int row, int column) const;
    int GetItemCount() const;
    // The data row shown at a display row (own items: the position the row was inserted at).
    int GetDataRow(int row) const;

    // Own items.
    int InsertItem(int index, const QString& text);
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const { return GetCellText(item, subItem); }
    bool DeleteItem(int item);
    // Takes the display rows out in one pass and returns their cells, in row order. The rows kept stay
    // selected as they were; a current row taken out passes, as with DeleteItem row by row, to the nearest
    // row kept above it, else below it.
    std::vector<QStringList> TakeRows(const std::vector<int>& rows);
    // Inserts rows of cells at index, in their order, as one change (with SetSortAscendingStyle each takes
    // its place by its text); returns the index of the first.
    int InsertRows(int index, std::vector<QStringList> rows);
    bool DeleteAllItems();
    bool SetItemData(int item, std::int64_t data);
    std::int64_t GetItemData(int item) const;
    // Inserted rows take their place in ascending order of their text, whatever the index given.
    void SetSortAscendingStyle(bool on);

    // Check boxes (own items only), with a box in the first heading that ticks or clears all rows.
    void EnableCheckBoxes();
    bool IsCheckBoxMode() const { return m_checkBoxMode; }
    bool SetCheck(int item, bool checked = true);
    bool GetCheck(int item) const;
    bool IsHeaderChecked() const;

    // Selection, by display row.
    void SetSingleSelection(bool single);
    // A selected row shows grey while the list has no focus (on by default); off, it shows unselected.
    void SetShowSelAlways(bool on);
    std::vector<int> GetSelectedRows() const;
    int GetSelectedCount() const;
    bool SetItemSelected(int row, bool selected);
    // Adds the display rows to the selection, neighbouring rows as one range each.
    void SelectRows(std::vector<int> rows);
    bool IsItemSelected(int row) const;
    // Scrolls the row into view; false outside the rows.
    bool EnsureVisible(int row);

    // Sorting. A key is +(column + 1) ascending or -(column + 1) descending, most significant first.
    // SetSortColumns with no keys changes nothing.
    void SetSortColumns(const std::vector<int>& keys);
    void ReapplySort();
    void SortRows();
    // Whether the rows already stand as a stable sort on the sort columns would put them.
    bool RowsInSortOrder() const;
    void UpdateHeaderSortMarks();
    const std::vector<int>& GetSortColumns() const { return m_sortKeys; }
    // The heading mark of a column: 0 the first key's, j the (j + 1)-th key's, -1 none.
    int GetSortMark(int column) const;
    const std::vector<QPixmap>& GetSortMarkImages() const { return m_sortMarkImages; }

    // The cell's rectangle in viewport coordinates; false outside the rows or columns.
    bool GetCellRect(int row, int column, QRect& rect) const;
    // The colours a cell is painted in when not drawn with the focused selection: the owner's
    // (column, then row), or the inactive-selection grey on a selected row while the list has no focus.
    CellColors GetCellColors(int row, int column) const;

    // Where the in-place editors end: text is null when the editor ended without one.
    void EndLabelEdit(int row, int column, const QString* text);

protected:
    bool StartEditBox(int row, int column);
    bool StartEditCombo(int row, int column);
    // The data-changed path: drops or reapplies the sort after a change (changed non-zero).
    void DataChanged(int changed);
    void BuildSortMarkImages();

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    int insertColumn(int index, const QString& heading, int format, int width, unsigned flags);
    void headingClicked(int column);
    void headerCheckBoxClicked();
    void updateHeaderCheck();
    void showHeaderCheckBox();
    void sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    // Takes the keyboard focus, which ends an open in-place edit.
    void takeFocus();
    int anyVisibleColumn() const;
    void selectRows(std::vector<int> rows);
    // The sort columns as the sorter's keys, most significant first.
    void AddSortKeys(controls::RowSorter& sorter) const;

    controls::ListCtrlModel* m_model;
    controls::ListHeader* m_header;
    ListCtrlOwner* m_owner = nullptr;
    bool m_checkBoxMode = false;
    bool m_showSelAlways = true;
    int m_lastClickRow = -1;
    int m_lastClickColumn = -1;
    std::vector<int> m_sortKeys;
    std::vector<QPixmap> m_sortMarkImages;
    QPointer<CEditItem> m_editBox;
    QPointer<CComboItem> m_comboBox;
    bool m_fixingOrder = false;
    bool m_closing = false;
};
