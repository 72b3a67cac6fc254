/*
 * Holds the rows of a record window in compact form and turns a cell into text only when it is
 * asked for. load appends each row as a fixed number of 64-bit slots, with texts gathered in one
 * shared character arena. Edits do not touch the slots: setCell keeps a text by cell key and
 * setCellNumber keeps a number by column. cell looks for a put text first, then a put number, then
 * the loaded slot, which it formats by the column's rule. The row and column arithmetic relies on
 * every row having the same number of slots and on column 0, the load order, having none.
 */
#include "sps/SpsRecordCells.h"

#include "controls/RowSorter.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace sps {

namespace {

// The entries must stand in the order of PointColumn, since a cell's rule is found by column
// index. The assertion below compares only the counts, so two exchanged entries would still
// compile.
constexpr SpsRecordColumn kPointColumns[] = {
    {"onumber", 50, SpsCellRule::LoadOrder},
    {"rowid", 50, SpsCellRule::Stored},
    {"line_name", 80, SpsCellRule::Hundredths},
    {"point_number", 80, SpsCellRule::Hundredths},
    {"point_index", 70, SpsCellRule::Trimmed},
    {"point_code", 70, SpsCellRule::Trimmed},
    {"static_correction", 100, SpsCellRule::TrimmedZeroBlank},
    {"point_depth", 70, SpsCellRule::Tenths},
    {"seismic_datum", 90, SpsCellRule::Stored},
    {"uphole_time", 70, SpsCellRule::TrimmedZeroBlank},
    {"water_depth", 80, SpsCellRule::TenthsZeroBlank},
    {"easting", 70, SpsCellRule::CoordinateZeroBlank},
    {"northing", 70, SpsCellRule::CoordinateZeroBlank},
    {"elevation", 70, SpsCellRule::TenthsZeroBlank},
    {"dayofyear", 90, SpsCellRule::ZeroBlank},
    {"hhmmss", 70, SpsCellRule::ZeroBlank},
};
static_assert(std::size(kPointColumns) == PC_COUNT);

// Must follow the order of RelationColumn, and also that of the query's result columns, which are
// matched by position and not by heading.
constexpr SpsRecordColumn kRelationColumns[] = {
    {"onumber", 50, SpsCellRule::LoadOrder},
    {"rowid", 50, SpsCellRule::Stored},
    {"field_tape_number", 40, SpsCellRule::Stored},
    {"field_record_number", 80, SpsCellRule::Stored},
    {"field_record_increment", 70, SpsCellRule::Stored},
    {"instrument_code", 70, SpsCellRule::Stored},
    {"source_line_name", 70, SpsCellRule::Hundredths},
    {"source_point_number", 70, SpsCellRule::Hundredths},
    {"source_point_index", 70, SpsCellRule::Stored},
    {"from_channel", 70, SpsCellRule::Stored},
    {"to_channel", 70, SpsCellRule::Stored},
    {"channel_increment", 70, SpsCellRule::Stored},
    {"receiver_line_name", 90, SpsCellRule::Hundredths},
    {"from_receiver", 90, SpsCellRule::Hundredths},
    {"to_receiver", 90, SpsCellRule::Hundredths},
    {"receiver_index", 90, SpsCellRule::Stored},
    {"rpoints", 90, SpsCellRule::Stored},
};
static_assert(std::size(kRelationColumns) == RC_COUNT);

// A text slot packs the arena offset above the low 24 bits and the length into them: offset 5 with
// length 3 is 5 * 16777216 + 3 = 83886083.
constexpr int kLengthBits = 24;
constexpr std::int64_t kLengthMask = (std::int64_t(1) << kLengthBits) - 1;

// Matches the single character only; "00" or "0.0" does not count as zero here.
bool isZeroText(QStringView text) {
    return text.size() == 1 && text[0] == u'0';
}

} // namespace

std::span<const SpsRecordColumn> pointRecordColumns() {
    return kPointColumns;
}

std::span<const SpsRecordColumn> relationColumns() {
    return kRelationColumns;
}

// A factor of zero or less falls back to 100, which also keeps the coordinate division away from
// zero. The load order is computed from the row, so 16 point columns need 15 slots per row.
SpsRecordCells::SpsRecordCells(std::span<const SpsRecordColumn> columns, int coordinateFactor)
    : m_coordinateFactor(coordinateFactor > 0 ? coordinateFactor : 100),
      m_slotsPerRow(int(columns.size()) - 1) {
    for (const SpsRecordColumn& column : columns)
        m_rules.push_back(column.rule);
}

// Needed before a new result replaces the old one, because load appends. The column rules stay,
// and text views handed out earlier become invalid.
void SpsRecordCells::clear() {
    m_rows = 0;
    m_slots.clear();
    m_isText.clear();
    m_arena.clear();
    m_put.clear();
    m_numbers.clear();
    m_errorText.clear();
}

SpsRecordCells::Load SpsRecordCells::load(Statement& statement, platform::Progress* progress) {
    // Surplus result columns are ignored, and missing ones are filled as NULL below, so that each
    // row takes exactly m_slotsPerRow slots as slotIndex expects.
    const int resultColumns = std::min(statement.columnCount(), m_slotsPerRow);
    for (;;) {
        const int rc = statement.step();
        if (rc == db::SQLITE_DONE) break;
        if (rc != db::SQLITE_ROW) {
            m_errorText = statement.errorText();
            return Load::Failed;
        }
        for (int c = 0; c < m_slotsPerRow; ++c) {
            const int type = c < resultColumns ? statement.columnType(c) : db::SQLITE_NULL;
            if (type == db::SQLITE_INTEGER) {
                m_slots.push_back(statement.columnInt64(c));
                m_isText.push_back(false);
                continue;
            }
            // Anything but an integer is kept as text, real numbers included; NULL takes a slot of
            // length zero.
            const QString text = type == db::SQLITE_NULL ? QString() : statement.columnText(c);
            // The cap of 16777215 characters keeps the length from spilling into the offset bits.
            const std::int64_t length = std::min<std::int64_t>(text.size(), kLengthMask);
            const std::int64_t offset = std::int64_t(m_arena.size());
            m_arena.insert(m_arena.end(), reinterpret_cast<const char16_t*>(text.utf16()),
                           reinterpret_cast<const char16_t*>(text.utf16()) + length);
            m_slots.push_back((offset << kLengthBits) | length);
            m_isText.push_back(true);
        }
        // Counted only once the row's slots are complete, and before Cancel is looked at, so a
        // cancelled load ends on a whole row.
        ++m_rows;
        if (progress && !progress->step()) return Load::Cancelled;
    }
    return Load::Done;
}

// The view points straight into the arena, so it lasts only until load or clear changes that. A
// zero length returns before the arena is touched, which may hold nothing at all.
QStringView SpsRecordCells::textOf(std::size_t slot) const {
    const std::int64_t packed = m_slots[slot];
    const std::size_t offset = std::size_t(packed >> kLengthBits);
    const qsizetype length = qsizetype(packed & kLengthMask);
    if (length == 0) return QStringView(u"");
    return QStringView(m_arena.data() + offset, length);
}

QStringView SpsRecordCells::format(double value, int decimals) const {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // The 64 scratch strings are used in turn, so a caller can hold several formatted cells at
    // once. This const method changes shared state: two threads must not read cells of one table
    // together.
    QString& out = m_scratch[m_nextScratch++ % m_scratch.size()];
    out = QString::fromLatin1(buffer, r.ptr - buffer);
    return out;
}

QStringView SpsRecordCells::formatInteger(std::int64_t value) const {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString& out = m_scratch[m_nextScratch++ % m_scratch.size()];
    out = QString::fromLatin1(buffer, r.ptr - buffer);
    return out;
}

// Outside the table the result is a null view. Put values are shown as given, without the column's
// rule, so a put number 0 with scale 10 and one decimal shows "0.0" even in a column that blanks
// zeros.
QStringView SpsRecordCells::cell(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount()) return {};
    if (!m_put.empty()) {
        // Keys count the load-order column too, unlike slotIndex: row 2, column 6 of 17 columns
        // has key 40.
        const auto it = m_put.find(std::size_t(row) * m_rules.size() + std::size_t(column));
        if (it != m_put.end()) return it->second;
    }
    if (std::size_t(column) < m_numbers.size()) {
        const NumberColumn& numbers = m_numbers[std::size_t(column)];
        // The vectors of a column stay empty until its first number, so the count is tested before
        // they are indexed.
        if (numbers.count != 0 && numbers.put[std::size_t(row)]) {
            const std::int64_t value = numbers.values[std::size_t(row)];
            return numbers.scale > 1 ? format(double(value) / numbers.scale, numbers.decimals)
                                     : formatInteger(value);
        }
    }
    const SpsCellRule rule = m_rules[std::size_t(column)];
    // Must return before slotIndex, which has no slot for column 0.
    if (rule == SpsCellRule::LoadOrder) return formatInteger(std::int64_t(row) + 1);
    const std::size_t slot = slotIndex(row, column);
    const bool text = m_isText[slot];
    // The number a scaled column shows: an integer as stored, a text read from its start as lists read it.
    const auto number = [&] { return text ? controls::textToNumber(textOf(slot)) : double(m_slots[slot]); };
    switch (rule) {
    case SpsCellRule::Hundredths:
        // A stored 10150 shows as "101.50".
        return format(number() / 100.0, 2);
    case SpsCellRule::Tenths:
        return format(number() / 10.0, 1);
    case SpsCellRule::TenthsZeroBlank:
    case SpsCellRule::CoordinateZeroBlank: {
        const double divisor = rule == SpsCellRule::Tenths || rule == SpsCellRule::TenthsZeroBlank
                                   ? 10.0
                                   : double(m_coordinateFactor);
        const QStringView shown = format(number() / divisor, 1);
        // The test is on the rounded text, so small values go blank as well: 4 with factor 100 is
        // 0.04, which formats as "0.0". A stored 65012340 shows as "650123.4".
        return shown == u"0.0" ? QStringView(u"") : shown;
    }
    default:
        break;
    }
    QStringView shown = text ? textOf(slot) : formatInteger(m_slots[slot]);
    // Trimming comes before the zero test, so " 0 " goes blank under TrimmedZeroBlank, while under
    // ZeroBlank it stays as stored.
    if (rule == SpsCellRule::Trimmed || rule == SpsCellRule::TrimmedZeroBlank) shown = shown.trimmed();
    if ((rule == SpsCellRule::TrimmedZeroBlank || rule == SpsCellRule::ZeroBlank) && isZeroText(shown))
        return QStringView(u"");
    return shown;
}

// The loaded slot keeps its old value beneath the put text, but loadedValue no longer gives it
// out.
void SpsRecordCells::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount()) return;
    dropNumber(row, column);
    m_put[std::size_t(row) * m_rules.size() + std::size_t(column)] = text;
}

// The caller has checked the row and column. Once the count is back at 0, the next number put may
// give the column another scale.
void SpsRecordCells::dropNumber(int row, int column) {
    if (std::size_t(column) >= m_numbers.size()) return;
    NumberColumn& numbers = m_numbers[std::size_t(column)];
    if (numbers.count == 0 || !numbers.put[std::size_t(row)]) return;
    numbers.put[std::size_t(row)] = false;
    --numbers.count;
}

void SpsRecordCells::numbersToTexts(int column) {
    NumberColumn& numbers = m_numbers[std::size_t(column)];
    // The texts are collected first because cell still reads the numbers that are about to be
    // reset, and copied because its views point into the reused scratch strings.
    std::vector<std::pair<int, QString>> texts;
    texts.reserve(numbers.count);
    for (int row = 0; row < m_rows && numbers.count != 0; ++row)
        if (numbers.put[std::size_t(row)]) texts.emplace_back(row, cell(row, column).toString());
    numbers = NumberColumn{};
    for (const auto& [row, text] : texts)
        m_put[std::size_t(row) * m_rules.size() + std::size_t(column)] = text;
}

void SpsRecordCells::setCellNumber(int row, int column, std::int64_t value, int scale, int decimals) {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount()) return;
    if (!m_put.empty()) m_put.erase(std::size_t(row) * m_rules.size() + std::size_t(column));
    if (m_numbers.size() < m_rules.size()) m_numbers.resize(m_rules.size());
    NumberColumn& numbers = m_numbers[std::size_t(column)];
    if (scale < 1) scale = 1;
    if (numbers.count != 0 && (numbers.scale != scale || numbers.decimals != decimals)) numbersToTexts(column);
    // The first number in a column sets the form that the column's other numbers share.
    if (numbers.count == 0) {
        numbers.scale = scale;
        numbers.decimals = decimals;
    }
    // Sized for the whole table at once, so filling a column costs eight bytes and a flag per row
    // instead of a string per cell.
    if (numbers.values.size() != std::size_t(m_rows)) {
        numbers.values.resize(std::size_t(m_rows));
        numbers.put.resize(std::size_t(m_rows));
    }
    if (!numbers.put[std::size_t(row)]) {
        numbers.put[std::size_t(row)] = true;
        ++numbers.count;
    }
    numbers.values[std::size_t(row)] = value;
}

// Gives the raw stored form and not the shown one: 10150 for a cell that reads "101.50". Column 0
// has no stored value and gives nothing.
std::optional<std::variant<std::int64_t, QString>> SpsRecordCells::loadedValue(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 1 || column >= columnCount()) return std::nullopt;
    if (m_put.count(std::size_t(row) * m_rules.size() + std::size_t(column)) != 0) return std::nullopt;
    if (std::size_t(column) < m_numbers.size() && m_numbers[std::size_t(column)].count != 0 &&
        m_numbers[std::size_t(column)].put[std::size_t(row)])
        return std::nullopt;
    const std::size_t slot = slotIndex(row, column);
    if (!m_isText[slot]) return m_slots[slot];
    return textOf(slot).toString();
}

// The rules stay where they are, so exchanged values are then shown by the rule of the column they
// arrive in. The load order cannot take part.
void SpsRecordCells::swapColumns(int a, int b) {
    if (a == b || a < 1 || b < 1 || a >= columnCount() || b >= columnCount()) return;
    for (int row = 0; row < m_rows; ++row) {
        const std::size_t sa = slotIndex(row, a);
        const std::size_t sb = slotIndex(row, b);
        std::swap(m_slots[sa], m_slots[sb]);
        // Elements of vector<bool> are bit proxies, so the flags are exchanged through a plain
        // bool.
        const bool ta = m_isText[sa];
        m_isText[sa] = m_isText[sb];
        m_isText[sb] = ta;
    }
    // m_numbers is either empty or as long as the rules, so testing the larger index covers both
    // columns.
    if (std::size_t(std::max(a, b)) < m_numbers.size())
        std::swap(m_numbers[std::size_t(a)], m_numbers[std::size_t(b)]);
    if (m_put.empty()) return;
    const std::size_t width = m_rules.size();
    // Rebuilt in a new map, since rekeying in place could overwrite the partner's text before it
    // has moved. With 17 columns, exchanging 6 and 13 moves key 40 to 47; both tests use the
    // original column, so the second does not undo the first.
    std::unordered_map<std::size_t, QString> swapped;
    for (auto& [key, text] : m_put) {
        const std::size_t column = key % width;
        std::size_t moved = key;
        if (column == std::size_t(a)) moved = key - column + std::size_t(b);
        if (column == std::size_t(b)) moved = key - column + std::size_t(a);
        swapped.emplace(moved, std::move(text));
    }
    m_put = std::move(swapped);
}

} // namespace sps
