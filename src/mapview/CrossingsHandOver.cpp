/*
 * Turns a text of rowids, one per row, into a list without repeats. The reader loads the whole
 * file and hands the bytes to the parser, which cuts rows, trims them and converts their leading
 * digits. Open and read failures come back as a failed result; odd row content is not an error.
 */
#include "mapview/CrossingsHandOver.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace mapview {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number at the start of a trimmed row: an optional sign and decimal digits, saturating at the ends of
// the 64-bit range; 0 without digits.
RowId leadingNumber(const char* begin, const char* end) {
    const char* p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Negating at most kMax cannot overflow, so the lowest result is -INT64_MAX.
    constexpr RowId kMax = INT64_MAX;
    RowId value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Tests before multiplying, since signed overflow is undefined: 922337203685477580 still
        // takes a 7 but saturates on an 8.
        if (value > (kMax - digit) / 10) {
            value = kMax;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

// "12\r\n12\n\n7" gives 12, 0, 7: the repeat is dropped and the empty row counts as 0. A line end
// at the very end of the text starts no further row.
std::vector<RowId> ParseCrossingsHandOver(const QByteArray& text) {
    std::vector<RowId> ids;
    std::unordered_set<RowId> seen;
    const char* p = text.constData();
    const char* const end = p + text.size();
    // A UTF-8 byte-order mark is no part of the first row.
    if (text.startsWith("\xEF\xBB\xBF")) p += 3;
    while (p != end) {
        const char* rowEnd = p;
        while (rowEnd != end && *rowEnd != '\n' && *rowEnd != '\r')
            ++rowEnd;
        const char* first = p;
        const char* last = rowEnd;
        while (first != last && isBlank(*first))
            ++first;
        while (last != first && isBlank(last[-1]))
            --last;
        const RowId id = leadingNumber(first, last);
        if (seen.insert(id).second) ids.push_back(id);
        // CR LF ends one row, not two.
        p = rowEnd;
        if (p != end) p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
    }
    return ids;
}

platform::Result<std::vector<RowId>> ReadCrossingsHandOver(const QString& path) {
    QFile file(path);
    // Cleared so that a value left by an earlier call is not reported as the reason; if it stays
    // 0, Qt's own text is used.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        return platform::Result<std::vector<RowId>>::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, reason));
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return platform::Result<std::vector<RowId>>::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    }
    return ParseCrossingsHandOver(text);
}

} // namespace mapview
