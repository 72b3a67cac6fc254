#pragma once

#include <QStringView>

namespace app {

// The integer value of a text as the C library reads it: leading white space, an optional sign and the
// digits that follow; 0 when there are none. Values beyond 64 bits stop at the limit.
long long IntegerValue(QStringView text);

// The floating value the C library reads (strtod) from the ASCII beginning of a text; 0 when there is none.
double LeadingNumber(QStringView text);

// Digits with an optional minus sign, no leading zero and no "-0", at most 18 digits: the one way
// QString::number writes an integer, so the text and the number stand for each other.
bool IsPlainInteger(QStringView text);

} // namespace app
