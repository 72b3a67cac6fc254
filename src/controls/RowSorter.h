#pragma once

#include <QCollator>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace controls {

// The number at the start of a text, read the way numeric list columns sort: leading blanks, a sign,
// digits (with the "," thousands separators FormatThousands writes), a decimal point and an exponent,
// in the C locale. A text that does not start with a number reads as 0: "12abc" is 12, "abc" is 0,
// "12,500" is 12500.
double textToNumber(QStringView text);

// The collator list sorting uses: Hungarian, case-sensitive or not.
QCollator listCollator(bool caseSensitive);

// Orders the rows of a list by one or more keys. A numeric key's numbers are read once, in row order,
// when the key is added, and serve both the order check and the sort; a text key's Hungarian collation
// keys are made only when the rows are sorted (making them costs more than comparing the texts of
// neighbouring rows once). Sorting compares memory only. Rows that compare equal under every key keep
// their original order.
class RowSorter {
public:
    explicit RowSorter(bool caseSensitive) : m_collator(listCollator(caseSensitive)) {}

    // Adds the next, less significant key. cell(row) gives the key's text of row 0 .. rows - 1; it is
    // kept for a text key, so what it reads must outlive the sorter.
    template <typename CellFn> void addKey(bool numeric, bool descending, int rows, CellFn&& cell) {
        Key key;
        key.numeric = numeric;
        key.descending = descending;
        if (numeric) {
            // Written once: a million rows are 16 MB that need no zeroing first.
            key.numbers.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r)
                key.numbers.emplace_back(textToNumber(cell(r)), r);
        } else {
            key.cell = std::forward<CellFn>(cell);
        }
        m_rows = rows;
        m_keys.push_back(std::move(key));
    }

    int keyCount() const { return int(m_keys.size()); }

    // Whether the rows as shown, entryAt(0) .. entryAt(n - 1), already stand where order() would put
    // them: each next to its neighbour in key order, and rows equal under every key in row order. Asked
    // before order().
    template <typename EntryFn> bool inOrder(EntryFn&& entryAt) const {
        if (m_rows < 2 || m_keys.empty()) return true;
        int previous = entryAt(0);
        for (int p = 1; p < m_rows; ++p) {
            const int entry = entryAt(p);
            int c = 0;
            for (const Key& k : m_keys) {
                c = k.numeric ? compare(k, previous, entry) : compareTexts(k, previous, entry);
                if (c != 0) break;
            }
            if (c > 0 || (c == 0 && entry < previous)) return false;
            previous = entry;
        }
        return true;
    }

    // The rows 0 .. n - 1 in sorted order. Called once: a single key is sorted in place.
    std::vector<int> order();

private:
    struct Key {
        bool numeric = false;
        bool descending = false;
        std::vector<std::pair<double, int>> numbers; // (value, row), in row order until sorted
        std::function<QStringView(int)> cell;        // a text key's cells
        std::vector<QCollatorSortKey> texts;         // their collation keys, once sorting needs them
    };
    // -1, 0 or 1 for rows a and b under key k, direction applied: a numeric key, or a text key whose
    // collation keys are made.
    int compare(const Key& k, int a, int b) const;
    // The same for a text key, from its cells.
    int compareTexts(const Key& k, int a, int b) const;
    void makeSortKeys(Key& k) const;

    QCollator m_collator;
    std::vector<Key> m_keys;
    int m_rows = 0;
};

} // namespace controls
