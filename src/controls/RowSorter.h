#pragma once

#include <QCollator>
#include <QString>
#include <QStringView>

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

// Orders the rows of a list by one or more keys. Each key's values (numbers, or Hungarian collation
// keys for text) are computed once when the key is added; comparisons touch memory only. Rows that
// compare equal under every key keep their original order.
class RowSorter {
public:
    explicit RowSorter(bool caseSensitive) : m_collator(listCollator(caseSensitive)) {}

    // Adds the next, less significant key. cell(row) gives the key's text of row 0 .. rows - 1.
    template <typename CellFn> void addKey(bool numeric, bool descending, int rows, CellFn&& cell) {
        Key key;
        key.numeric = numeric;
        key.descending = descending;
        if (numeric) {
            key.numbers.resize(size_t(rows));
            for (int r = 0; r < rows; ++r)
                key.numbers[size_t(r)] = {textToNumber(cell(r)), r};
        } else {
            key.texts.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r) {
                const QStringView text = cell(r);
                // A raw view of the cell: the collation key is made without copying the text.
                key.texts.push_back(m_collator.sortKey(
                    QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size())));
            }
        }
        m_rows = rows;
        m_keys.push_back(std::move(key));
    }

    int keyCount() const { return int(m_keys.size()); }
    // The rows 0 .. n - 1 in sorted order. Called once: a single key is sorted in place.
    std::vector<int> order();

private:
    struct Key {
        bool numeric = false;
        bool descending = false;
        std::vector<std::pair<double, int>> numbers; // (value, row), in row order until sorted
        std::vector<QCollatorSortKey> texts;
    };
    // -1, 0 or 1 for rows a and b under key k, direction applied.
    int compare(const Key& k, int a, int b) const;

    QCollator m_collator;
    std::vector<Key> m_keys;
    int m_rows = 0;
};

} // namespace controls
