/*
 * Joins two filter conditions into one, building the SQL text and the readable text side by side.
 * CombineFilter picks the form from the answer and uses FormatStrings for the readable part.
 */
#include "controls/CombineFilter.h"

#include <QStringList>

namespace controls {

QString FormatStrings(const QString& format, const QStringList& arguments) {
    QString out;
    out.reserve(format.size() + 64);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar d = format[i + 1];
            if (d == QLatin1Char('s')) {
                // A "%s" beyond the last argument leaves nothing in the output. Inserted text is
                // not scanned again, so a "%s" inside an argument stays as it is.
                if (next < arguments.size()) out += arguments[next];
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

CombinedFilter CombineFilter(const QString& current, const QString& currentText, const QString& newCondition,
                             const QString& newText, int answer, const QString& textFormat) {
    if (current.isEmpty()) return {newCondition, newText, true};
    switch (answer) {
    case FILTER_AND:
    case FILTER_OR: {
        const QString word = answer == FILTER_AND ? QStringLiteral("AND") : QStringLiteral("OR");
        // The three-argument arg() substitutes in one pass, so a "%1" within a LIKE pattern
        // survives. With OR, a=1 and b=2 give (a=1) OR (b=2).
        return {QStringLiteral("(%1) %2 (%3)").arg(current, word, newCondition),
                FormatStrings(textFormat, {currentText, word, newText}), true};
    }
    case FILTER_ONLY_NEW:
        return {newCondition, newText, true};
    default:
        return {current, currentText, false};
    }
}

} // namespace controls
