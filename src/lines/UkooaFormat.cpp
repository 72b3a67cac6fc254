/*
 * Cuts rows of CDP-coordinate text into fields, turns fields into 32-bit stored numbers, and
 * renders numbers and failure messages as text. The numeric readers work on bytes; their
 * QStringView overloads first reduce the text to ASCII and then run the same code, so both forms
 * agree on a field. The value readers are lenient and take the number a field begins with, while
 * isCdpNumber and isDecimalNumber tell whether the whole field is a number, so a caller that wants
 * strict input has to ask them as well.
 */
#include "lines/UkooaFormat.h"

#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace lines {

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Numbers are ASCII: other characters only end them, so they become a byte that is no digit.
std::string_view asciiOf(QStringView text, std::vector<char>& buffer) {
    // The returned view points into buffer, so buffer must outlive it and stay unchanged
    // meanwhile.
    buffer.resize(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        buffer[std::size_t(i)] = c < 0x80 ? char(c) : '\x7f';
    }
    return std::string_view(buffer.data(), buffer.size());
}

} // namespace

// The views point into row and copy nothing. Counting goes on past maxFields, so a caller with
// room for four learns that "L1 101 5.00 6.00 x" has five fields while only the first four are
// filled in.
int splitFields(std::string_view row, std::string_view* fields, int maxFields) {
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = row.size();
    while (i < n) {
        while (i < n && isFieldSeparator(row[i]))
            ++i;
        // Separators at the end of the row start no further field.
        if (i == n) break;
        const std::size_t start = i;
        while (i < n && !isFieldSeparator(row[i]))
            ++i;
        if (count < maxFields) fields[count] = row.substr(start, i - start);
        ++count;
    }
    return count;
}

QStringList splitFields(QStringView row) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = row.size();
    while (i < n) {
        while (i < n && isFieldSeparator(row[i]))
            ++i;
        if (i == n) break;
        const qsizetype start = i;
        while (i < n && !isFieldSeparator(row[i]))
            ++i;
        fields.append(row.mid(start, i - start).toString());
    }
    return fields;
}

std::int32_t cdpNumberValue(std::string_view field) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && isCSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < n && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude that stops growing once past the 32-bit range.
    std::int64_t magnitude = 0;
    for (; i < n && field[i] >= '0' && field[i] <= '9'; ++i) {
        // The check keeps magnitude far below the 64-bit limit: "99999999999" stops growing at
        // 9999999999 and is then cut to 2147483647.
        if (magnitude <= std::int64_t(1) << 32) magnitude = magnitude * 10 + (field[i] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

std::int32_t cdpNumberValue(QStringView field) {
    std::vector<char> buffer;
    return cdpNumberValue(asciiOf(field, buffer));
}

std::optional<std::int32_t> coordinateValue(std::string_view field) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && isCSpace(field[i]))
        ++i;
    bool negative = false;
    // The sign is taken here because from_chars rejects a plus; "-12.34" is read as 12.34, negated
    // and stored as -1234.
    if (i < n && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
        // A second sign is no number.
        if (i < n && (field[i] == '+' || field[i] == '-')) return 0;
    }
    double metres = 0.0;
    const std::from_chars_result r = std::from_chars(field.data() + i, field.data() + n, metres);
    if (r.ec == std::errc::invalid_argument) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        // Tiny values round to zero; huge ones do not fit.
        std::string_view digits = field.substr(i, std::size_t(r.ptr - (field.data() + i)));
        const auto e = digits.find_first_of("eE");
        // A negative exponent marks a value too small for a double: "1e-999" gives 0, while
        // "1e999" gives no value.
        if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-') return 0;
        return std::nullopt;
    }
    if (negative) metres = -metres;
    const double stored = metres * kCoordinateFactor;
    // The bounds lie half a unit beyond the 32-bit limits, so whatever passes rounds to a value
    // that fits. The test is negated so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(stored > -2147483648.5 && stored < 2147483647.5)) return std::nullopt;
    return std::int32_t(std::lround(stored));
}

std::optional<std::int32_t> coordinateValue(QStringView field) {
    std::vector<char> buffer;
    return coordinateValue(asciiOf(field, buffer));
}

bool isCdpNumber(std::string_view field) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < n && field[i] >= '0' && field[i] <= '9')
        ++i;
    // A lone sign or point is no number. Past this check "101." and "101.00" pass, while "101.5"
    // stops at the 5.
    if (i == digits) return false;
    if (i < n && field[i] == '.') {
        ++i;
        while (i < n && field[i] == '0')
            ++i;
    }
    return i == n;
}

bool isDecimalNumber(std::string_view field) {
    return platform::isDecimalNumber(field);
}

QString fixed2(double value) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A value whose text does not fit the buffer, such as 1e100, gives an empty string.
    if (r.ec != std::errc()) return QString();
    // "%.2f" prints a negative zero with its sign; so does to_chars.
    return QString::fromLatin1(buffer, qsizetype(r.ptr - buffer));
}

QString metresText(double stored) {
    return fixed2(stored / kCoordinateFactor);
}

// Text already as wide as asked is returned whole, never cut: "7" gives "  7" for width 3 and "7
// " for width -3.
QString padded(const QString& value, int width) {
    const int w = width < 0 ? -width : width;
    if (value.size() >= w) return value;
    return width < 0 ? value.leftJustified(w, QLatin1Char(' ')) : value.rightJustified(w, QLatin1Char(' '));
}

FileTextDecoder::FileTextDecoder(QByteArrayView& bytes) {
    // The caller's own view is moved past the mark, so rows cut from it afterwards start at the
    // first real character. The code is judged over the whole content, which makes decode() treat
    // every row of a file alike.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    m_utf8 = platform::isValidUtf8(bytes);
}

QString FileTextDecoder::decode(std::string_view bytes) const {
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    return m_utf8 ? QString::fromUtf8(view) : platform::fromWindows1250(view);
}

namespace {

QString fileHead(const QString& fileName) {
    return fileName.isEmpty() ? QString() : fileName + QLatin1Char('\n');
}

} // namespace

QString columnCountMessage(const QString& fileName, int rowNumber, const QString& row, int fields) {
    // One arg() call with all the texts replaces the markers in a single pass, so a "%3" inside
    // the row itself is left as it is.
    return fileHead(fileName) + QStringLiteral("%1. line:\n%2\nnumber of column is %3 instead of 4")
                                    .arg(QString::number(rowNumber), row, QString::number(fields));
}

QString notANumberMessage(const QString& fileName, int rowNumber, const QString& row, const QString& field) {
    return fileHead(fileName) +
           QStringLiteral("%1. line:\n%2\n'%3' is not a number").arg(QString::number(rowNumber), row, field);
}

QString coordinateRangeMessage(int rowNumber, const QString& row) {
    return QStringLiteral("%1. line:\n%2\ncoordinate out of range: it must lie between -21474836.48 and "
                          "21474836.47 metres")
        .arg(QString::number(rowNumber), row);
}

} // namespace lines
