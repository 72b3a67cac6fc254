/*
 * Reads numbers from text without reporting errors: two readers take what they can from the
 * beginning, and a separate test tells whether a text is exactly an integer's written form.
 */
#include "app/Numbers.h"

#include <cstdlib>
#include <limits>

namespace app {

double LeadingNumber(QStringView text) {
    // Only the ASCII beginning of a text can hold a number.
    char buffer[128];
    qsizetype n = 0;
    // At most 127 characters are copied, which leaves room for the terminating zero strtod needs.
    while (n < text.size() && n < qsizetype(sizeof buffer) - 1) {
        const char16_t c = text[n].unicode();
        if (c == 0 || c > 0x7f) break;
        buffer[n] = char(c);
        ++n;
    }
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

long long IntegerValue(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    constexpr long long limit = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        // Tested before multiplying, so nothing overflows: after 922337203685477580 a digit 7
        // still fits, while 8 stops at the limit.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool IsPlainInteger(QStringView text) {
    const qsizetype size = text.size();
    qsizetype i = size > 0 && text[0] == QLatin1Char('-') ? 1 : 0;
    const qsizetype digits = size - i;
    if (digits < 1 || digits > 18) return false;
    // "0" passes, but "007", "-0" and "-05" do not.
    if (text[i] == QLatin1Char('0') && (digits > 1 || i == 1)) return false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

} // namespace app
