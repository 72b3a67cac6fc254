#pragma once

#include <QString>

namespace app {

// "%04d.%02d.%02d %s" from a compiler date such as "Apr  6 2022" (blank runs are one separator) and a
// time such as "06:37:14".
QString FormatBuildDate(const QString& date, const QString& time);

} // namespace app
