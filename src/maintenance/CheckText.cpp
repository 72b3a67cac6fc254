/*
 * Fills numbered placeholders in report texts in a single left-to-right scan and pads values to a
 * column width.
 */
#include "maintenance/CheckText.h"

#include <vector>

namespace maintenance {

QString formatText(QStringView format, std::initializer_list<QString> values) {
    const std::vector<QString> args(values);
    QString out;
    out.reserve(format.size() + 32);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar d = format[i + 1];
            if (d >= QLatin1Char('1') && d <= QLatin1Char('9')) {
                // "%3" gives index 2; with two values that is out of range, and the percent sign
                // is copied like other text.
                const size_t index = size_t(d.unicode() - '1');
                if (index < args.size()) {
                    out += args[index];
                    ++i;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

QString formatText(const char* format, std::initializer_list<QString> values) {
    // The temporary string lives until the call has returned, so the view into it stays valid.
    return formatText(QStringView(QString::fromUtf8(format)), values);
}

QString rightAligned5(const QString& value) {
    return value.rightJustified(5, QLatin1Char(' '));
}

} // namespace maintenance
