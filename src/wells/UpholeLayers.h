#pragma once

#include <QString>

namespace wells {

// The velocity a layer's thickness and time imply: trunc(dh / dt x 1000) as a 32-bit integer, or the lowest
// 32-bit integer when the quotient is not finite or does not fit.
int UpholeCheckValue(double dh, double dt);

// Whether a layer's velocity agrees with its thickness and time to within 1; a layer whose time is 0 or
// whose quotient does not fit a 32-bit integer never does.
bool UpholeLayerIsRight(double dh, double dt, double v);

} // namespace wells
