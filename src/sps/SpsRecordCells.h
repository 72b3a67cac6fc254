#pragma once

#include "db/CellTable.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

class Statement;
namespace platform {
class Progress;
}

namespace sps {

// How a record window shows one stored column.
enum class SpsCellRule : std::uint8_t {
    LoadOrder,           // the row's load order, from 1
    Stored,              // the stored value as it stands
    Trimmed,             // blanks trimmed at both ends
    TrimmedZeroBlank,    // trimmed, and "0" shows empty
    ZeroBlank,           // "0" shows empty
    Hundredths,          // value / 100 with two decimals
    Tenths,              // value / 10 with one decimal
    TenthsZeroBlank,     // value / 10 with one decimal, and "0.0" shows empty
    CoordinateZeroBlank, // value / the coordinate factor with one decimal, and "0.0" shows empty
};

// One list column of a record window.
struct SpsRecordColumn {
    const char* heading;
    int width;
    SpsCellRule rule;
};

// The list columns of the point-records window: load order, rowid, then the stored columns in table order.
enum PointColumn : int {
    PC_ONUMBER,
    PC_ROWID,
    PC_LINE,
    PC_POINT,
    PC_INDEX,
    PC_CODE,
    PC_STATIC,
    PC_DEPTH,
    PC_DATUM,
    PC_UPHOLE,
    PC_WATER,
    PC_EASTING,
    PC_NORTHING,
    PC_ELEVATION,
    PC_DAY,
    PC_TIME,
    PC_COUNT
};
// The list columns of the relations window.
enum RelationColumn : int {
    RC_ONUMBER,
    RC_ROWID,
    RC_TAPE,
    RC_RECORD,
    RC_RECORD_INCREMENT,
    RC_INSTRUMENT,
    RC_SOURCE_LINE,
    RC_SOURCE_POINT,
    RC_SOURCE_INDEX,
    RC_FROM_CHANNEL,
    RC_TO_CHANNEL,
    RC_CHANNEL_INCREMENT,
    RC_RECEIVER_LINE,
    RC_FROM_RECEIVER,
    RC_TO_RECEIVER,
    RC_RECEIVER_INDEX,
    RC_RPOINTS,
    RC_COUNT
};

std::span<const SpsRecordColumn> pointRecordColumns();
std::span<const SpsRecordColumn> relationColumns();

// The rows of a record window as the database holds them: integers as 64-bit values and other values as
// their text, one slot per stored column. A cell is formatted by its column's rule only when it is read,
// so a swath of a million records takes a fraction of the memory of its texts. Texts put into a cell
// (after an edit) are shown as they were put.
class SpsRecordCells : public CellTable {
public:
    SpsRecordCells(std::span<const SpsRecordColumn> columns, int coordinateFactor);

    enum class Load { Done, Cancelled, Failed };
    // Appends the rows of a query giving the rowid and then one result column per list column after the
    // rowid's. Steps progress once per row; on Cancel the rows read so far stay. A failed step leaves the
    // engine's text in errorText().
    Load load(Statement& statement, platform::Progress* progress);
    const QString& errorText() const { return m_errorText; }
    void clear();

    int rowCount() const override { return m_rows; }
    int columnCount() const override { return int(m_rules.size()); }
    // A formatted number stays valid for the next 63 reads of formatted cells; texts until the table
    // changes.
    QStringView cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    // Puts a number into a cell, shown as value / scale with decimals (scale 1: the whole number), made
    // only when the cell is drawn: a whole swath's new cells take no text each.
    void setCellNumber(int row, int column, std::int64_t value, int scale, int decimals);

    // The value of a stored column (not the load order) as it was loaded: the integer, or the text (NULL
    // as a null text); nothing once the window put a text into the cell, whose stored form it does not
    // keep.
    std::optional<std::variant<std::int64_t, QString>> loadedValue(int row, int column) const;

    // Exchanges the cells of two columns in every row.
    void swapColumns(int a, int b);

private:
    std::size_t slotIndex(int row, int column) const { return std::size_t(row) * m_slotsPerRow + column - 1; }
    QStringView textOf(std::size_t slot) const;
    QStringView format(double value, int decimals) const;
    QStringView formatInteger(std::int64_t value) const;
    // The numbers put into the cells of one column, all shown with one scale and number of decimals.
    struct NumberColumn {
        std::vector<std::int64_t> values;
        std::vector<bool> put;
        std::size_t count = 0;
        int scale = 1;
        int decimals = 0;
    };
    // The column's numbers put as texts, as setCell puts them.
    void numbersToTexts(int column);
    void dropNumber(int row, int column);

    std::vector<SpsCellRule> m_rules;
    int m_coordinateFactor;
    int m_slotsPerRow;
    int m_rows = 0;
    std::vector<std::int64_t> m_slots;
    // Which slots hold a text (offset << 24 | length into m_arena) instead of an integer.
    std::vector<bool> m_isText;
    std::vector<char16_t> m_arena;
    std::unordered_map<std::size_t, QString> m_put;
    // By list column; empty until a number is put.
    std::vector<NumberColumn> m_numbers;
    mutable std::array<QString, 64> m_scratch;
    mutable unsigned m_nextScratch = 0;
    QString m_errorText;
};

} // namespace sps
