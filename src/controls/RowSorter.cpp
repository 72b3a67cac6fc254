#include "controls/RowSorter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>

namespace controls {

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// White space as the C locale knows it.
bool isBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whether a "," at pos separates thousands: exactly three digits follow it, and no fourth.
bool isThousandsSeparator(QStringView text, qsizetype pos) {
    const qsizetype n = text.size();
    if (pos + 3 >= n) return false;
    for (qsizetype k = 1; k <= 3; ++k)
        if (!isDigit(text[pos + k].unicode())) return false;
    return pos + 4 >= n || !isDigit(text[pos + 4].unicode());
}

} // namespace

double textToNumber(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    // The digits are gathered into an integer mantissa as long as it stays exact.
    const qsizetype first = i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int intDigits = 0;
    int groupDigits = 0; // digits since the start or since the last separator
    int separators = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            if (digits < 19) mantissa = mantissa * 10 + (c - u'0');
            ++digits;
            ++intDigits;
            ++groupDigits;
            ++i;
        } else if (c == u',' && groupDigits > 0 && groupDigits <= 3 &&
                   (separators == 0 || groupDigits == 3) && isThousandsSeparator(text, i)) {
            ++separators;
            groupDigits = 0;
            ++i;
        } else {
            break;
        }
    }
    int fractionDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i].unicode())) {
            if (digits < 19) mantissa = mantissa * 10 + (text[i].unicode() - u'0');
            ++digits;
            ++fractionDigits;
            ++i;
        }
    }
    if (intDigits == 0 && fractionDigits == 0) return 0.0;
    const qsizetype mantissaEnd = i;

    // An exponent counts only when at least one digit follows the "e" and its sign.
    qsizetype exponentEnd = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+')) ++j;
        if (j < n && isDigit(text[j].unicode())) {
            while (j < n && isDigit(text[j].unicode()))
                ++j;
            exponentEnd = j;
        }
    }

    // Up to 15 digits and no exponent: mantissa / 10^k is exact and correctly rounded.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (exponentEnd == mantissaEnd && digits <= 15) {
        const double value = double(mantissa) / kPowersOfTen[fractionDigits];
        return negative ? -value : value;
    }

    // Otherwise the number, without its separators, goes through the general conversion.
    std::string buffer;
    buffer.reserve(size_t(exponentEnd - first));
    for (qsizetype k = first; k < exponentEnd; ++k) {
        const char16_t c = text[k].unicode();
        if (k < mantissaEnd && c == u',') continue;
        if (c != u'+') buffer.push_back(char(c));
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero, as the C library's conversion does.
        const auto e = buffer.find_first_of("eE");
        const bool tooSmall = e != std::string::npos && e + 1 < buffer.size() && buffer[e + 1] == '-';
        value = tooSmall ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

QCollator listCollator(bool caseSensitive) {
    QCollator collator{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

int RowSorter::compareTexts(const Key& k, int a, int b) const {
    int c = m_collator.compare(k.cell(a), k.cell(b));
    c = (c > 0) - (c < 0);
    return k.descending ? -c : c;
}

void RowSorter::makeSortKeys(Key& k) const {
    if (k.numeric || !k.texts.empty()) return;
    k.texts.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        const QStringView text = k.cell(r);
        // A raw view of the cell: the collation key is made without copying the text.
        k.texts.push_back(m_collator.sortKey(
            QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size())));
    }
}

int RowSorter::compare(const Key& k, int a, int b) const {
    int c;
    if (k.numeric) {
        const double x = k.numbers[size_t(a)].first;
        const double y = k.numbers[size_t(b)].first;
        c = (x < y) ? -1 : (y < x) ? 1 : 0;
    } else {
        c = k.texts[size_t(a)].compare(k.texts[size_t(b)]);
        c = (c > 0) - (c < 0);
    }
    return k.descending ? -c : c;
}

std::vector<int> RowSorter::order() {
    std::vector<int> rows(static_cast<size_t>(m_rows));
    if (m_keys.size() == 1 && m_keys.front().numeric && m_rows >= 2) {
        // One numeric key: its (value, row) pairs are sorted in place, comparisons in one array.
        auto& pairs = m_keys.front().numbers;
        if (m_keys.front().descending)
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const auto& a, const auto& b) { return b.first < a.first; });
        else
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int p = 0; p < m_rows; ++p)
            rows[size_t(p)] = pairs[size_t(p)].second;
        return rows;
    }
    std::iota(rows.begin(), rows.end(), 0);
    if (m_keys.empty() || m_rows < 2) return rows;
    for (Key& k : m_keys)
        makeSortKeys(k);

    if (m_keys.size() == 1) {
        const Key& k = m_keys.front();
        if (k.descending)
            std::stable_sort(rows.begin(), rows.end(), [&k](int a, int b) {
                return k.texts[size_t(b)].compare(k.texts[size_t(a)]) < 0;
            });
        else
            std::stable_sort(rows.begin(), rows.end(), [&k](int a, int b) {
                return k.texts[size_t(a)].compare(k.texts[size_t(b)]) < 0;
            });
        return rows;
    }

    // Ties under one key fall through to the next.
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        for (const Key& k : m_keys) {
            const int c = compare(k, a, b);
            if (c != 0) return c < 0;
        }
        return false;
    });
    return rows;
}

} // namespace controls
