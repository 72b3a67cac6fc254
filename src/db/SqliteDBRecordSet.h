#pragma once

#include "db/CellTable.h"
#include "db/SqliteDB.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Statement;
namespace platform {
class Progress;
}

// The complete result of one query, copied into memory. The cells live in one arena per result
// (SPS queries return up to millions of rows); an edited cell is kept beside the arena.
class CSqliteDBRecordSet : public CellTable {
public:
    enum : int {
        SRS_OK = 0,
        SRS_NO_LIBRARY = 1,
        SRS_NOT_CONNECTED = 2,
        SRS_PREPARE_FAILED = 3,
        SRS_NO_COLUMNS = 4,
        SRS_FINALIZE_FAILED = 5,
        SRS_CANCELLED = 6,
    };

    CSqliteDBRecordSet() = default;
    CSqliteDBRecordSet(const CSqliteDBRecordSet&) = delete;
    CSqliteDBRecordSet& operator=(const CSqliteDBRecordSet&) = delete;
    ~CSqliteDBRecordSet() override;

    // Runs one statement that returns columns and keeps maxRows rows after the first skip rows.
    virtual int Query(const QString& sql, CSqliteDB& db, int skip = 0, int maxRows = INT_MAX);
    // Runs a prepared, bound statement and keeps its rows (the statement is reset afterwards).
    int Query(Statement& statement, int skip = 0, int maxRows = INT_MAX);
    // Runs a stored condition or other text that must only read: a single SELECT, with nothing after it,
    // that reads the main database and calls only plain SQL functions (db::ReadOnlyAuthorizer). With a
    // progress window, its Cancel interrupts the statement (SRS_CANCELLED, nothing kept).
    int QueryReadOnly(const QString& sql, CSqliteDB& db, platform::Progress* progress = nullptr);
    // Whether sql is a single read-only statement of the built-in layout: prepared, never run, under
    // the read-only authorizer on an in-memory database of that layout opened with library. The
    // reason when it is not, else "".
    static QString CheckReadOnlyText(const QString& sql, const QString& library);

    // True when the set was already empty.
    bool Clear();
    QString GetItem(int column) const { return item(column).toString(); }
    QStringView item(int column) const;
    int GetRowCount() const { return m_isEmpty ? 0 : m_rowCount; }
    // Characters of text held by all cells together, in one block that starts at textData().
    std::size_t textSize() const { return m_arena.size; }
    const char16_t* textData() const { return m_arena.data; }
    // Hands that block over to the caller, who frees it with std::free, and empties the set.
    char16_t* takeText();
    void MoveNext() {
        if (m_currentRow < m_rowCount - 1)
            ++m_currentRow;
    }

    // Column names and the type codes of the first kept row (empty without rows).
    const QStringList& columnNames() const { return m_columnNames; }
    const std::vector<unsigned>& columnTypes() const { return m_columnTypes; }
    bool isEmpty() const { return m_isEmpty; }

    int rowCount() const override { return GetRowCount(); }
    int columnCount() const override { return m_columnCount; }
    QStringView cell(int row, int column) const override;
    // The engine gave the cell as NULL (its text is empty like an empty text's).
    bool isNullCell(int row, int column) const;
    void setCell(int row, int column, const QString& text) override;

    int m_currentRow = 0;
    int m_rowCount = 0;
    int m_columnCount = 0;
    QString m_errorText;
    std::vector<unsigned> m_columnTypes;
    QStringList m_columnNames;
    bool m_isEmpty = true;

protected:
    // Appends the rows of a prepared statement; shared by every query path.
    int materialise(CSqliteDB& db, sqlite3_stmt* stmt, int skip, int maxRows, bool finalize);
    // A null text is a NULL cell.
    void appendCell(const char16_t* text, qsizetype length);
    void beginRows(int columns);
    // A cell could not be kept for want of memory.
    bool tooLarge() const { return m_tooLarge; }

private:
    // Grown with realloc: large blocks move without copying, and nothing is zero-filled first.
    template <typename T> struct Buffer {
        T* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        bool reserve(std::size_t wanted);
        void release();
    };
    Buffer<char16_t> m_arena;
    Buffer<std::uint32_t> m_offsets; // cell i spans [m_offsets[i], m_offsets[i+1])
    std::unordered_map<std::size_t, QString> m_edited;
    // Grown only as far as the last NULL cell.
    std::vector<bool> m_nullCells;
    bool m_tooLarge = false;
};
