#include "platform/StrictNumbers.h"

#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The field's Latin-1 bytes; a character beyond Latin-1 becomes a byte no number holds.
std::string_view asciiOf(QStringView field, std::vector<char>& buffer) {
    buffer.resize(std::size_t(field.size()));
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        buffer[std::size_t(i)] = c < 0x80 ? char(c) : '\x7F';
    }
    return std::string_view(buffer.data(), buffer.size());
}

// A refused field is quoted as it stands in the file: its bytes read as the file's text is read (UTF-8,
// else Windows-1250), so that a character beyond ASCII in it shows as itself.
QString shownText(std::string_view text) {
    return decodeText(QByteArrayView(text.data(), qsizetype(text.size())));
}

// A refused field as typed or read, without the blanks the readers pass over (and only those: a no-break
// space is part of the field and is shown).
QString shownField(QStringView field) {
    while (!field.isEmpty() && field.front().unicode() < 0x80 && isBlank(char(field.front().unicode())))
        field = field.mid(1);
    while (!field.isEmpty() && field.back().unicode() < 0x80 && isBlank(char(field.back().unicode())))
        field.chop(1);
    return field.toString();
}

} // namespace

bool isDecimalNumber(std::string_view field) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    const auto digitsFrom = [&](std::size_t& at) {
        const std::size_t start = at;
        while (at < n && field[at] >= '0' && field[at] <= '9')
            ++at;
        return at - start;
    };
    if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
    std::size_t mantissa = digitsFrom(i);
    if (i < n && field[i] == '.') {
        ++i;
        mantissa += digitsFrom(i);
    }
    if (mantissa == 0) return false;
    if (i < n && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
        if (digitsFrom(i) == 0) return false;
    }
    return i == n;
}

bool isDecimalNumber(QStringView field) {
    std::vector<char> buffer;
    return isDecimalNumber(asciiOf(field, buffer));
}

QString notANumberMessage(QStringView field) {
    return QStringLiteral("'%1' is not a number").arg(field.toString());
}

namespace {

// The scaled value of the trimmed ASCII text; the refusals quote shown.
Result<std::int32_t> scaledValue(std::string_view text, int factor, const QString& shown) {
    using R = Result<std::int32_t>;
    if (text.empty() || !isDecimalNumber(text)) return R::failure(notANumberMessage(shown));
    int decimals = 0;
    for (int f = factor; f > 1; f /= 10)
        ++decimals;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // The significant digits of the mantissa, and how many of them stand before the point. A value that
    // fits has at most ten digits before the point and one more that rounds, so only the first twelve
    // are kept; count goes on counting.
    constexpr std::size_t kKept = 12;
    char digits[kKept];
    std::size_t count = 0;
    const auto keep = [&](char digit) {
        if (count < kKept) digits[count] = digit;
        ++count;
    };
    long long point = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (count == 0 && text[i] == '0') continue;
        keep(text[i]);
        ++point;
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (count == 0 && text[i] == '0') {
                --point;
                continue;
            }
            keep(text[i]);
        }
    }
    if (count == 0) return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool down = i < n && text[i] == '-';
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        // Beyond a thousand the value is out of range or rounds to 0 in any case.
        long long exponent = 0;
        for (; i < n; ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000LL);
        point += down ? -exponent : exponent;
    }
    // The stored value is the digits before the point moved by the factor's decimals; the next digit
    // rounds, which is exact for halves in decimal text.
    const long long whole = point + decimals;
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    const auto refuse = [&] {
        return R::failure(QStringLiteral("%1 does not fit: times %2 it must lie between -2147483648 and "
                                         "2147483647")
                              .arg(shown)
                              .arg(factor));
    };
    if (whole > 10) return refuse();
    const auto digit = [&](long long d) { return d < qsizetype(count) ? digits[std::size_t(d)] - '0' : 0; };
    std::uint64_t scaled = 0;
    for (long long d = 0; d < whole; ++d)
        scaled = scaled * 10 + std::uint64_t(digit(d));
    if (whole >= 0 && digit(whole) >= 5) ++scaled;
    if (scaled > limit) return refuse();
    return negative ? std::int32_t(-std::int64_t(scaled)) : std::int32_t(scaled);
}

} // namespace

Result<std::int32_t> readScaledValue(std::string_view field, int factor) {
    const std::string_view text = trimmed(field);
    return scaledValue(text, factor, shownText(text));
}

Result<std::int32_t> readScaledValue(QStringView field, int factor) {
    std::vector<char> buffer;
    return scaledValue(trimmed(asciiOf(field, buffer)), factor, shownField(field));
}

Result<double> readNumber(QStringView field) {
    std::vector<char> buffer;
    const std::string_view text = trimmed(asciiOf(field, buffer));
    if (text.empty() || !isDecimalNumber(text))
        return Result<double>::failure(notANumberMessage(shownField(field)));
    // from_chars takes no leading '+'.
    const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        const auto e = digits.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-') return 0.0;
        return Result<double>::failure(QStringLiteral("%1 does not fit").arg(shownField(field)));
    }
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return Result<double>::failure(notANumberMessage(shownField(field)));
    return value;
}

namespace {

// An integer of the field's trimmed ASCII text; the refusals show shown.
Result<std::int64_t> integerOf(std::string_view text, const QString& shown) {
    using R = Result<std::int64_t>;
    const auto refuse = [&] { return R::failure(notANumberMessage(shown)); };
    if (text.empty()) return refuse();
    // "101.00" is the integer 101; "101.5" is no integer.
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        for (std::size_t i = dot + 1; i < text.size(); ++i)
            if (text[i] != '0') return refuse();
        text = text.substr(0, dot);
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return refuse();
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::numeric_limits<std::int64_t>::max();
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return refuse();
        const std::uint64_t d = std::uint64_t(text[i] - '0');
        if (magnitude > (limit - d) / 10) return R::failure(QStringLiteral("%1 does not fit").arg(shown));
        magnitude = magnitude * 10 + d;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

} // namespace

Result<std::int64_t> readInteger(QStringView field) {
    std::vector<char> buffer;
    return integerOf(trimmed(asciiOf(field, buffer)), shownField(field));
}

Result<std::int64_t> readInteger(std::string_view field) {
    const std::string_view text = trimmed(field);
    return integerOf(text, shownText(text));
}

QString typedNumberText(QStringView typed) {
    QString text = typed.trimmed().toString();
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

} // namespace platform
