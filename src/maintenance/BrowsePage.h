#pragma once

#include "db/CellTable.h"
#include "maintenance/BrowseSql.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class CSqliteDB;
struct sqlite3_stmt;

namespace db {
struct SqliteApi;
}

namespace maintenance {

// One page of a reading statement's rows, read from the open statement as the list asks for them, so a
// table of millions of rows shows its first rows at once and holds no more than the rows looked at. Rows
// are read in blocks whose texts never move once read.
class BrowsePage : public CellTable {
public:
    static constexpr int kBlockRows = 4096;

    // Takes over statement (prepared under the browser's guard); rows is the number of rows of the page.
    BrowsePage(CSqliteDB& db, bool root, sqlite3_stmt* statement, int rows);
    ~BrowsePage() override;
    BrowsePage(const BrowsePage&) = delete;
    BrowsePage& operator=(const BrowsePage&) = delete;

    // Steps over the rows before the page; false when the statement failed on the way.
    bool skip(long long rows);

    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    QStringView cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;

    // The rows read from the statement so far.
    int rowsRead() const;
    // Why the statement stopped before the page was whole (the rows after it read as empty).
    QString error() const { return m_error; }

    // A column's text as the statement holds it now; valid until the next step.
    static QStringView columnText(const db::SqliteApi& api, sqlite3_stmt* statement, int column);

private:
    // The texts of up to kBlockRows rows in one buffer, each cell a span of it.
    struct Block {
        std::vector<char16_t> text;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        void append(QStringView cell);
    };

    void readBlock() const;
    void finish() const;

    CSqliteDB& m_db;
    mutable BrowseSql::Guard m_guard;
    mutable sqlite3_stmt* m_statement;
    int m_rows;
    int m_columns;
    mutable std::vector<std::unique_ptr<Block>> m_blocks;
    mutable QString m_error;
};

} // namespace maintenance
