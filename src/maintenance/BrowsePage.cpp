/*
 * Reads one page of a prepared statement's rows into memory, block by block, as cells are asked
 * for. The statement only steps forward, so skip must come before the first cell, and blocks are
 * read in order. The statement is finalized when the page is whole, the rows end, a step fails or
 * the page is destroyed; rows it did not deliver read as empty cells.
 */
#include "maintenance/BrowsePage.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <algorithm>

namespace maintenance {

// Takes over the statement and finalizes it. A null statement gives no columns, a negative row
// count no rows.
BrowsePage::BrowsePage(CSqliteDB& db, bool root, sqlite3_stmt* statement, int rows)
    : m_db(db), m_statement(statement), m_rows(std::max(0, rows)),
      m_columns(statement ? db.Api()->column_count(statement) : 0) {
    m_guard.root = root;
}

BrowsePage::~BrowsePage() {
    finish();
}

void BrowsePage::finish() const {
    if (m_statement) m_db.Api()->finalize(m_statement);
    m_statement = nullptr;
}

// The length is in UTF-16 units: 6 bytes are 3. The view lasts only until the next step or
// finalize, so append copies it.
QStringView BrowsePage::columnText(const db::SqliteApi& api, sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const char16_t*>(api.column_text16(statement, column));
    if (!text) return {};
    return QStringView(text, qsizetype(api.column_bytes16(statement, column) / 2));
}

// Running out of rows is no failure: the page is then empty.
bool BrowsePage::skip(long long rows) {
    const db::SqliteApi* api = m_db.Api();
    BrowseSql::Scope installed(m_db, m_guard);
    for (long long row = 0; row < rows && m_statement; ++row) {
        const int rc = api->step(m_statement);
        if (rc == db::SQLITE_ROW) continue;
        if (rc != db::SQLITE_DONE) {
            // Read before finish, as later calls can replace the engine's message.
            m_error = m_db.EngineMessage();
            finish();
            return false;
        }
        finish();
    }
    return true;
}

void BrowsePage::Block::append(QStringView cell) {
    // Offsets stay valid when the buffer grows and moves, pointers would not.
    spans.emplace_back(text.size(), std::size_t(cell.size()));
    text.insert(text.end(), cell.utf16(), cell.utf16() + cell.size());
}

int BrowsePage::rowsRead() const {
    return std::min(m_rows, int(m_blocks.size()) * kBlockRows);
}

void BrowsePage::readBlock() const {
    const db::SqliteApi* api = m_db.Api();
    const int first = int(m_blocks.size()) * kBlockRows;
    const int rows = std::min(kBlockRows, m_rows - first);
    auto block = std::make_unique<Block>();
    block->spans.reserve(std::size_t(rows) * std::size_t(m_columns));
    // A statement that must be prepared again on the way is checked by the same guard.
    BrowseSql::Scope installed(m_db, m_guard);
    for (int row = 0; row < rows; ++row) {
        const int rc = m_statement ? api->step(m_statement) : db::SQLITE_DONE;
        if (rc == db::SQLITE_ROW) {
            for (int c = 0; c < m_columns; ++c)
                block->append(columnText(*api, m_statement, c));
            continue;
        }
        if (m_statement && rc != db::SQLITE_DONE) m_error = m_db.EngineMessage();
        finish();
        // Filling up keeps the spans complete, so cell can index them unchecked.
        for (int c = 0; c < m_columns; ++c)
            block->append(QStringView());
    }
    m_blocks.push_back(std::move(block));
    // The read lock goes as soon as the page is whole.
    if (rowsRead() >= m_rows) finish();
}

QStringView BrowsePage::cell(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return {};
    const std::size_t block = std::size_t(row / kBlockRows);
    while (m_blocks.size() <= block)
        readBlock();
    // If blocks had 100 rows, row 250, column 3 of 4 would be span 50 * 4 + 3 = 203 of block 2.
    const auto& [start, length] =
        m_blocks[block]->spans[std::size_t(row % kBlockRows) * std::size_t(m_columns) + std::size_t(column)];
    return QStringView(m_blocks[block]->text.data() + start, qsizetype(length));
}

void BrowsePage::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return;
    // Called only to have the block read before it is changed.
    cell(row, column);
    // The new text goes to the end of its block's buffer; texts read before from that block move.
    Block& block = *m_blocks[std::size_t(row / kBlockRows)];
    const std::size_t start = block.text.size();
    block.text.insert(block.text.end(), text.utf16(), text.utf16() + text.size());
    block.spans[std::size_t(row % kBlockRows) * std::size_t(m_columns) + std::size_t(column)] = {
        start, std::size_t(text.size())};
}

} // namespace maintenance
