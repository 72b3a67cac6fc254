#include "projects/ProjectValues.h"

#include "app/Numbers.h"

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

QString referenceKey(const QString& text) {
    // The common case, a key already written as a plain integer, is its own key without parsing or a copy.
    if (app::IsPlainInteger(text)) return text;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : text;
}

} // namespace projects
