#pragma once

#include "platform/Memory.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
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

// A table of cells built row by row whose texts share one buffer: a list of many thousand rows costs two
// growing blocks instead of an allocation per cell. An edited cell's new text is appended to the buffer.
// Cells can also refer to a query result's text block, which the table then takes over (shareText()).
class PackedCellTable : public CellTable {
public:
    explicit PackedCellTable(int columns = 0) : m_columns(columns) {}
    PackedCellTable(const PackedCellTable&) = delete;
    PackedCellTable& operator=(const PackedCellTable&) = delete;
    PackedCellTable(PackedCellTable&& other) noexcept { take(other); }
    PackedCellTable& operator=(PackedCellTable&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~PackedCellTable() override { release(); }

    void reset(int columns) {
        m_columns = columns;
        clear();
    }
    void reserveRows(int rows) { m_spans.reserve(std::size_t(rows) * std::size_t(m_columns)); }
    // Copies one row's texts, an empty cell for each missing one; texts past the columns are ignored.
    void appendRow(const std::vector<QString>& row) {
        m_spans.reserve(m_spans.size + std::size_t(m_columns));
        for (int c = 0; c < m_columns; ++c)
            m_spans.data[m_spans.size++] = c < int(row.size()) ? store(row[std::size_t(c)]) : Span{};
    }
    // Adds one cell to the row being written; endRow() closes it. Builders that hold their texts as views
    // write them this way without a string of their own per cell.
    void addCell(QStringView text) {
        m_spans.reserve(m_spans.size + 1);
        m_spans.data[m_spans.size++] = store(text);
    }
    // Adds a cell with the text of an earlier cell (its index as nextCell() gave it), sharing that text.
    // Replacing either cell's text later leaves the other as it is.
    void addCellAs(std::size_t earlier) {
        m_spans.reserve(m_spans.size + 1);
        m_spans.data[m_spans.size] = m_spans.data[earlier];
        ++m_spans.size;
    }
    // The index of the next cell added, counted from the first cell of the table.
    std::size_t nextCell() const { return m_spans.size; }
    // Pads the row being written with empty cells, or drops the cells past the columns.
    void endRow(std::size_t rowStart) {
        const std::size_t end = rowStart + std::size_t(m_columns);
        m_spans.reserve(end);
        while (m_spans.size < end)
            m_spans.data[m_spans.size++] = Span{};
        m_spans.size = end;
    }
    // Where the next row's cells begin, for endRow().
    std::size_t rowStart() const { return m_spans.size; }
    // On an empty table: cells added from here on whose text lies in [text, text + size) refer to it
    // instead of copying it. The caller keeps that text unchanged until keepSharedText() hands it over.
    void shareText(const char16_t* text, std::size_t size) {
        if (m_spans.size || m_text.size || m_shared) return;
        m_shared = text;
        m_sharedSize = size;
    }
    // Takes over the block shared by shareText() (allocated with malloc); the table frees it.
    void keepSharedText(char16_t* block) {
        if (block != m_shared) {
            std::free(block);
            return;
        }
        m_sharedOwned = block;
    }
    // Room for this many characters of text beyond what is stored.
    void reserveText(std::size_t characters) { m_text.grow(m_text.size + characters); }
    void clear() {
        m_spans.size = 0;
        m_text.size = 0;
        std::free(m_sharedOwned);
        m_sharedOwned = nullptr;
        m_shared = nullptr;
        m_sharedSize = 0;
    }
    void removeRow(int row) {
        const std::size_t first = std::size_t(row) * std::size_t(m_columns);
        const std::size_t end = first + std::size_t(m_columns);
        std::memmove(m_spans.data + first, m_spans.data + end, (m_spans.size - end) * sizeof(Span));
        m_spans.size -= std::size_t(m_columns);
    }
    int rowCount() const override { return m_columns ? int(m_spans.size / std::size_t(m_columns)) : 0; }
    int columnCount() const override { return m_columns; }
    QStringView cell(int row, int column) const override {
        const Span& span = m_spans.data[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
        const char16_t* text =
            span.start < m_sharedSize ? m_shared + span.start : m_text.data + (span.start - m_sharedSize);
        return QStringView(text, qsizetype(span.length));
    }
    void setCell(int row, int column, const QString& text) override {
        m_spans.data[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)] = store(text);
    }

private:
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    // Grown with realloc: a large block moves without copying, and nothing is zero-filled first. The pages
    // of a large block are faulted in ahead of the writes, many in one call: a list of ten thousand rows
    // writes megabytes, and a fault per page costs more than writing the page.
    template <typename T> struct Buffer {
        T* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::size_t ready = 0; // elements whose pages are known to be in memory
        void reserve(std::size_t wanted) {
            grow(wanted);
            if (wanted > ready) prefault(wanted);
        }
        // Room for wanted elements; their pages come in as they are written.
        void grow(std::size_t wanted) {
            if (wanted > capacity) {
                const std::size_t grown =
                    std::max(wanted, capacity < 1024 ? std::size_t(1024) : capacity * 2);
                void* moved = std::realloc(data, grown * sizeof(T));
                if (!moved) throw std::bad_alloc();
                if (moved != data) ready = size;
                data = static_cast<T*>(moved);
                capacity = grown;
            }
        }
        void prefault(std::size_t wanted) {
            const std::size_t end = std::min(capacity, wanted + kAheadBytes / sizeof(T));
            if (capacity * sizeof(T) >= kAheadBytes) platform::prefaultPages(data + ready, data + end);
            ready = end;
        }
    };
    static constexpr std::size_t kAheadBytes = 256 * 1024;
    // Offsets below m_sharedSize are into the shared text, the others into m_text after it.
    Span store(QStringView text) {
        const std::size_t length = std::size_t(text.size());
        if (m_shared && length) {
            const auto at = reinterpret_cast<std::uintptr_t>(text.utf16());
            const auto begin = reinterpret_cast<std::uintptr_t>(m_shared);
            if (at >= begin && (at - begin) / sizeof(char16_t) + length <= m_sharedSize)
                return Span{std::uint32_t((at - begin) / sizeof(char16_t)), std::uint32_t(length)};
        }
        // Offsets are kept in 32 bits: more text than that is as far out of reach as memory itself.
        if (m_sharedSize + m_text.size + length > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        m_text.reserve(m_text.size + length);
        const Span span{std::uint32_t(m_sharedSize + m_text.size), std::uint32_t(length)};
        if (length) std::memcpy(m_text.data + m_text.size, text.utf16(), length * sizeof(char16_t));
        m_text.size += length;
        return span;
    }
    void take(PackedCellTable& other) {
        m_columns = other.m_columns;
        m_spans = other.m_spans;
        m_text = other.m_text;
        m_shared = other.m_shared;
        m_sharedSize = other.m_sharedSize;
        m_sharedOwned = other.m_sharedOwned;
        other.m_spans = {};
        other.m_text = {};
        other.m_shared = nullptr;
        other.m_sharedSize = 0;
        other.m_sharedOwned = nullptr;
    }
    void release() {
        std::free(m_spans.data);
        std::free(m_text.data);
        std::free(m_sharedOwned);
        m_spans = {};
        m_text = {};
        m_shared = nullptr;
        m_sharedSize = 0;
        m_sharedOwned = nullptr;
    }

    int m_columns = 0;
    Buffer<Span> m_spans;
    Buffer<char16_t> m_text;
    // Text of another owner that cells refer to (a query result's), and the same block once owned.
    const char16_t* m_shared = nullptr;
    std::size_t m_sharedSize = 0;
    char16_t* m_sharedOwned = nullptr;
};
