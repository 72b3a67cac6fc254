#pragma once

#include <QString>

namespace wells {

// The velocity a layer's thickness and time imply: trunc(dh / dt x 1000) as a 32-bit integer, or the lowest
// 32-bit integer when the quotient is not finite or does not fit.
int UpholeCheckValue(double dh, double dt);

} // namespace wells
