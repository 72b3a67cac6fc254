#include "wells/UpholeLayers.h"

#include <climits>
#include <cmath>

namespace wells {

int UpholeCheckValue(double dh, double dt) {
    if (dt == 0.0) return INT_MIN;
    const double value = std::trunc(dh / dt * 1000.0);
    if (!std::isfinite(value) || value < double(INT_MIN) || value > double(INT_MAX)) return INT_MIN;
    return int(value);
}

} // namespace wells
