/*
 * Recomputes a layer's velocity from its thickness and time to check a given one; both public
 * functions rest on one quotient routine, which is empty where no int can hold the result.
 */
#include "wells/UpholeLayers.h"

#include <climits>
#include <cmath>
#include <optional>

namespace wells {

namespace {

std::optional<int> checkQuotient(double dh, double dt) {
    if (dt == 0.0) return std::nullopt;
    const double value = std::trunc(dh / dt * 1000.0);
    if (!std::isfinite(value) || value < double(INT_MIN) || value > double(INT_MAX)) return std::nullopt;
    return int(value);
}

} // namespace

int UpholeCheckValue(double dh, double dt) {
    return checkQuotient(dh, dt).value_or(INT_MIN);
}

bool UpholeLayerIsRight(double dh, double dt, double v) {
    const std::optional<int> check = checkQuotient(dh, dt);
    if (!check) return false;
    // A dh of 5 and dt of 3 give 1666 after truncation, so v from 1665 to 1667 agrees.
    return std::fabs(v - double(*check)) <= 1.0;
}

} // namespace wells
