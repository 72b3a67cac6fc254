#include "mapview/MapSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mapview {

namespace {

// Half width of the circle's row dy: the pixels whose centres lie within r + 1/2 of the centre (r² + r
// is (r + 1/2)² without the quarter, which keeps small circles round instead of square).
int halfWidth(int radius, int dy) {
    const std::int64_t r = radius;
    const std::int64_t rest = r * r + r - std::int64_t(dy) * dy;
    if (rest < 0) return -1;
    std::int64_t w = std::int64_t(std::sqrt(double(rest)));
    while (w * w > rest)
        --w;
    while ((w + 1) * (w + 1) <= rest)
        ++w;
    return int(w);
}

} // namespace

MapSprite::MapSprite(int radius, std::uint32_t pen, std::uint32_t brush)
    : m_radius(std::max(0, radius)), m_pen(pen), m_brush(brush) {
    const int r = m_radius;
    std::vector<int> outer(std::size_t(2 * r + 3), -1);
    for (int dy = -r; dy <= r; ++dy)
        outer[std::size_t(dy + r + 1)] = halfWidth(r, dy);
    m_rows.resize(std::size_t(2 * r + 1));
    for (int dy = -r; dy <= r; ++dy) {
        const std::size_t k = std::size_t(dy + r + 1);
        Row& row = m_rows[std::size_t(dy + r)];
        row.outer = outer[k];
        // A pixel is outline when a neighbour to the side, above or below lies outside the circle.
        row.inner = std::min({outer[k] - 1, outer[k - 1], outer[k + 1]});
    }
}

bool MapSprite::covers(int dx, int dy, std::uint32_t* color) const {
    if (std::abs(dy) > m_radius) return false;
    const Row& row = m_rows[std::size_t(dy + m_radius)];
    if (std::abs(dx) > row.outer) return false;
    if (color) *color = std::abs(dx) <= row.inner ? m_brush : m_pen;
    return true;
}

} // namespace mapview
