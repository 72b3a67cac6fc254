#pragma once

#include "db/CellTable.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace controls {

// The rows behind a CListCtrlEx: either an attached CellTable shown through a row map (owner data,
// nothing copied), or rows the list holds itself (own items, with check states and item data).
class ListCtrlModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int format = 0; // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
        unsigned flags = 0;
    };

    explicit ListCtrlModel(bool ownerData, QObject* parent = nullptr);

    bool isOwnerData() const { return m_ownerData; }

    // Columns. insertColumnAt returns the index the column got (an index past the end appends).
    int insertColumnAt(int index, const Column& column);
    bool removeColumnAt(int column);
    const Column& column(int column) const { return m_columns[size_t(column)]; }
    // Replaces a column's heading; false for a column that does not exist.
    bool setHeading(int column, const QString& heading);
    int columns() const { return int(m_columns.size()); }

    // Owner data: the rows are the table's cells, row-major, as wide as this model's columns.
    void attach(CellTable* cells);
    void detach();
    CellTable* cells() const { return m_cells; }

    int rows() const { return m_ownerData ? int(m_rowMap.size()) : int(m_items.size()); }
    // The data row shown at a display row (own items: the position the row was first inserted at).
    int dataRow(int row) const;
    const std::vector<int>& rowMap() const { return m_rowMap; }

    // The text at a display position; empty outside the rows or columns.
    QStringView cellView(int row, int column) const;
    QString cellText(int row, int column) const { return cellView(row, column).toString(); }
    // The text of a sort entry: a data row for owner data, a display row for own items.
    QStringView entryCell(int entry, int column) const;
    // The attached table when it is as wide as the list and holds every shown row, so that a data
    // row's cells can be read from it directly; null otherwise.
    const CellTable* directCells() const;
    // Replaces one cell's text (after an in-place edit).
    bool setCellText(int row, int column, const QString& text);

    // Own items.
    int insertItem(int index, const QString& text);
    bool removeItem(int row);
    // Takes the rows marked in taken (one mark per row) out in one model reset and returns their texts, as
    // wide as the columns, in row order.
    std::vector<QStringList> takeItems(const std::vector<char>& taken);
    // Inserts rows of texts at index, in their order, as one insertion; returns the index of the first.
    // With the ascending style each row takes its place by its first text, one insertion each.
    int insertItems(int index, std::vector<QStringList> texts);
    void removeAllItems();
    bool setItemData(int row, std::int64_t data);
    std::int64_t itemData(int row) const;
    // Inserted rows take their place in ascending order of their first text (case-insensitive).
    void setSortAscending(bool on) { m_sortAscending = on; }
    bool sortAscending() const { return m_sortAscending; }

    // Check boxes (own items only).
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return m_checkBoxes; }
    bool setChecked(int row, bool checked);
    bool isChecked(int row) const;
    // Ticks or clears every row at once.
    void setAllChecked(bool checked);
    // Every row ticked (true for an empty list).
    bool allChecked() const { return m_checkedCount == int(m_items.size()); }

    // Shows the rows in a new order: order[p] is the sort entry (see entryCell) to stand at p.
    void applyOrder(std::vector<int> order);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // A cell shows the first line of its text; its tooltip is the whole text when that has more lines.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A row's check state changed, or rows came or went in check-box mode.
    void checksChanged();

private:
    struct Item {
        QStringList texts;
        bool checked = false;
        std::int64_t data = 0;
        int origin = 0; // the position the item was inserted at
    };

    QStringView tableCell(int dataRow, int column) const;
    // The identity row map over as many whole rows as the attached cells fill.
    void layoutRows();
    Qt::Alignment alignment(int column) const;

    bool m_ownerData;
    std::vector<Column> m_columns;
    CellTable* m_cells = nullptr;
    std::vector<int> m_rowMap;
    std::vector<Item> m_items;
    bool m_checkBoxes = false;
    int m_checkedCount = 0;
    bool m_sortAscending = false;
    QCollator m_insertCollator;
};

} // namespace controls
