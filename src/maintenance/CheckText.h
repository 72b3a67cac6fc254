#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace maintenance {

// The report texts of the checks are written with %1 ... %9 for their values. Every placeholder is
// replaced in one pass, so a value that holds "%1" itself stays as it is; a placeholder without a value
// stays as written, and a value without a placeholder is left out.
QString formatText(QStringView format, std::initializer_list<QString> values);
// The same on a built-in text (UTF-8).
QString formatText(const char* format, std::initializer_list<QString> values);

// The value right-aligned in a field of five characters; a longer value stands whole.
QString rightAligned5(const QString& value);

} // namespace maintenance
