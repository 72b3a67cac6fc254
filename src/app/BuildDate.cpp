/*
 * Turns a compiler date and time into text that sorts by time: "Apr  6 2022" and "06:37:14" give
 * "2022.04.06 06:37:14".
 */
#include "app/BuildDate.h"

#include "platform/Strings.h"

#include <QStringList>

namespace app {

QString FormatBuildDate(const QString& date, const QString& time) {
    QStringList parts;
    SplitString(parts, date, QLatin1Char(' '), 0);
    // A missing part falls back to month 13, day 0 or year 0, so a date without parts starts with
    // "0000.13.00".
    const int month = parts.size() > 0 ? MonthNumber(parts[0]) : 13;
    const int day = parts.size() > 1 ? parts[1].toInt() : 0;
    const int year = parts.size() > 2 ? parts[2].toInt() : 0;
    return QStringLiteral("%1.%2.%3 %4")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(time);
}

} // namespace app
