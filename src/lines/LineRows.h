#pragma once

#include "db/CellTable.h"

#include <QString>

#include <utility>
#include <vector>

namespace lines {

// The cell texts of the rows the processed-lines table lists, row-major, one string per cell. The list
// shows them in owner-data mode; a fill builds a new set and swaps it in whole.
class LineRows : public CellTable {
public:
    explicit LineRows(int columns = 0) : m_columns(columns) {}

    void setColumns(int columns) {
        m_columns = columns;
        m_cells.clear();
    }
    void clear() { m_cells.clear(); }
    void reserveRows(int rows) { m_cells.reserve(std::size_t(rows) * std::size_t(m_columns)); }
    void append(QString cell) { m_cells.push_back(std::move(cell)); }
    // The cell vector itself, for the builders that append a whole row.
    std::vector<QString>& cells() { return m_cells; }
    const std::vector<QString>& cells() const { return m_cells; }
    QString& at(int row, int column) { return m_cells[std::size_t(row) * m_columns + column]; }

    int rowCount() const override { return m_columns ? int(m_cells.size() / std::size_t(m_columns)) : 0; }
    int columnCount() const override { return m_columns; }
    QStringView cell(int row, int column) const override {
        return m_cells[std::size_t(row) * m_columns + column];
    }
    void setCell(int row, int column, const QString& text) override { at(row, column) = text; }

private:
    int m_columns;
    std::vector<QString> m_cells;
};

} // namespace lines
