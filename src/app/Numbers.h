#pragma once

#include <QStringView>

namespace app {

// The integer value of a text as the C library reads it: leading white space, an optional sign and the
// digits that follow; 0 when there are none. Values beyond 64 bits stop at the limit.
long long IntegerValue(QStringView text);

} // namespace app
