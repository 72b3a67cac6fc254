#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A row-major table of cell texts: what a list shows. Query results implement it, and so do the
// rows a window builds itself; a list attaches one without copying it.
class CellTable {
public:
    virtual ~CellTable() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The text of a cell; valid until the table changes.
    virtual QStringView cell(int row, int column) const = 0;
    // Replaces the text of one cell (after an in-place edit).
    virtual void setCell(int row, int column, const QString& text) = 0;
};

// A table of cells built in memory, row by row. A window's fill builds a new one and swaps it in whole.
class StringCellTable : public CellTable {
public:
    explicit StringCellTable(int columns = 0) : m_columns(columns) {}
    void reset(int columns) {
        m_columns = columns;
        m_cells.clear();
    }
    void reserveRows(int rows) { m_cells.reserve(std::size_t(rows) * std::size_t(m_columns)); }
    // The cells themselves, row-major, for builders that append a whole row at a time.
    std::vector<QString>& cells() { return m_cells; }
    const std::vector<QString>& cells() const { return m_cells; }
    void appendRow(const std::vector<QString>& row) {
        for (int c = 0; c < m_columns; ++c)
            m_cells.push_back(c < int(row.size()) ? row[c] : QString());
    }
    void clear() { m_cells.clear(); }
    void removeRow(int row) {
        m_cells.erase(m_cells.begin() + qsizetype(row) * m_columns,
                      m_cells.begin() + qsizetype(row + 1) * m_columns);
    }
    int rowCount() const override { return m_columns ? int(m_cells.size() / m_columns) : 0; }
    int columnCount() const override { return m_columns; }
    QStringView cell(int row, int column) const override { return m_cells[size_t(row) * m_columns + column]; }
    void setCell(int row, int column, const QString& text) override {
        m_cells[size_t(row) * m_columns + column] = text;
    }

private:
    int m_columns;
    std::vector<QString> m_cells;
};
