#include "projects/ProjectValues.h"

#include <cstdlib>

namespace projects {

double numberValue(QStringView text) {
    // Only the ASCII beginning of a text can hold a number.
    char buffer[128];
    qsizetype n = 0;
    while (n < text.size() && n < qsizetype(sizeof buffer) - 1) {
        const char16_t c = text[n].unicode();
        if (c == 0 || c > 0x7f) break;
        buffer[n] = char(c);
        ++n;
    }
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

namespace {

// Digits with an optional minus sign, no leading zero and no "-0": what QString::number writes for the
// integers the text stands for (up to 18 digits, safely inside the 64-bit range).
bool isCanonicalInteger(const QString& text) {
    const qsizetype size = text.size();
    qsizetype i = size > 0 && text[0] == QLatin1Char('-') ? 1 : 0;
    const qsizetype digits = size - i;
    if (digits < 1 || digits > 18) return false;
    if (text[i] == QLatin1Char('0') && (digits > 1 || i == 1)) return false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

} // namespace

QString referenceKey(const QString& text) {
    // The common case, a key already written as a plain integer, is its own key without parsing or a copy.
    if (isCanonicalInteger(text)) return text;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : text;
}

} // namespace projects
