#include "mapview/MapRaster.h"

#include "mapview/MapBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mapview {

namespace {

constexpr int kFar = 1 << 20;

bool far(MapPoint p) {
    return p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar;
}

// Cuts a line with an end far outside the image down to its part within a few pixels of the image, so
// that the stepping below works in small numbers; false when nothing of it comes near the image.
bool clipFar(MapPoint& from, MapPoint& to, int width, int height) {
    const double x0 = from.x, y0 = from.y, dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 4.0, width + 4.0 - x0, y0 + 4.0, height + 4.0 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const MapPoint a{int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
    const MapPoint b{int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy))};
    from = a;
    to = b;
    return true;
}

} // namespace

bool MapRaster::Supports(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

bool MapRaster::attach(QImage& image) {
    detach();
    // A shared image would copy itself on the write access below, and a painter already active on it
    // would go on painting into the old copy.
    if (!Supports(image) || image.isNull() || !image.isDetached()) return false;
    m_bits = reinterpret_cast<std::uint32_t*>(image.bits());
    m_stride = image.bytesPerLine() / 4;
    m_width = image.width();
    m_height = image.height();
    m_symbolsPainted = m_symbolsSkipped = 0;
    return true;
}

void MapRaster::detach() {
    m_bits = nullptr;
    m_stride = 0;
    m_width = m_height = 0;
    m_lastSprite = nullptr;
}

void MapRaster::pixel(MapPoint at, std::uint32_t color) {
    m_lastSprite = nullptr;
    if (unsigned(at.x) < unsigned(m_width) && unsigned(at.y) < unsigned(m_height)) put(at.x, at.y, color);
}

void MapRaster::line(MapPoint from, MapPoint to, std::uint32_t color) {
    drawLine<false>(from, to, color);
}

void MapRaster::dottedLine(MapPoint from, MapPoint to, std::uint32_t color) {
    drawLine<true>(from, to, color);
}

template <bool Dotted> void MapRaster::drawLine(MapPoint from, MapPoint to, std::uint32_t color) {
    if ((far(from) || far(to)) && !clipFar(from, to, m_width, m_height)) return;
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    if (dx == 0 && dy == 0) return;
    m_lastSprite = nullptr;
    // A step to a neighbouring pixel paints only its start: the common case of dense points.
    if (!Dotted && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        if (unsigned(from.x) < unsigned(m_width) && unsigned(from.y) < unsigned(m_height))
            put(from.x, from.y, color);
        return;
    }
    if (std::max(from.x, to.x) < 0 || std::min(from.x, to.x) >= m_width || std::max(from.y, to.y) < 0 ||
        std::min(from.y, to.y) >= m_height)
        return;

    // Step one pixel along the longer axis; the other coordinate is the line's value there, rounded,
    // in 32.32 fixed point. Only the stretch of the longer axis inside the image is walked.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    const std::int64_t m0 = xMajor ? from.x : from.y;
    const std::int64_t n0 = xMajor ? from.y : from.x;
    const std::int64_t majorLimit = xMajor ? m_width : m_height;
    const std::int64_t minorLimit = xMajor ? m_height : m_width;
    const std::int64_t dir = major > 0 ? 1 : -1;
    const std::int64_t length = major * dir; // pixels painted: the end pixel is left out
    const std::int64_t slope = (minor * (std::int64_t(1) << 32)) / length;

    // Steps k in [0, length) with m0 + dir * k inside [0, majorLimit).
    std::int64_t kFirst = 0, kLast = length - 1;
    if (dir > 0) {
        kFirst = std::max<std::int64_t>(kFirst, -m0);
        kLast = std::min<std::int64_t>(kLast, majorLimit - 1 - m0);
    } else {
        kFirst = std::max<std::int64_t>(kFirst, m0 - (majorLimit - 1));
        kLast = std::min<std::int64_t>(kLast, m0);
    }
    const std::int64_t base = (n0 << 32) + (std::int64_t(1) << 31);
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        if (Dotted && (k & 2)) continue;
        const std::int64_t n = (base + k * slope) >> 32;
        if (n < 0 || n >= minorLimit) continue;
        const std::int64_t m = m0 + dir * k;
        if (xMajor)
            put(int(m), int(n), color);
        else
            put(int(n), int(m), color);
    }
}

void MapRaster::symbol(MapPoint at, const MapSprite& sprite) {
    if (m_lastSprite == &sprite && m_lastAt == at) {
        ++m_symbolsSkipped;
        return;
    }
    m_lastSprite = &sprite;
    m_lastAt = at;
    ++m_symbolsPainted;
    const int r = sprite.radius();
    if (std::int64_t(at.x) + r < 0 || std::int64_t(at.x) - r >= m_width || std::int64_t(at.y) + r < 0 ||
        std::int64_t(at.y) - r >= m_height)
        return;
    const std::uint32_t pen = sprite.pen();
    const std::uint32_t brush = sprite.brush();
    const int yFirst = std::max(-r, -at.y);
    const int yLast = std::min(r, m_height - 1 - at.y);
    for (int dy = yFirst; dy <= yLast; ++dy) {
        const MapSprite::Row& row = sprite.rows()[std::size_t(dy + r)];
        std::uint32_t* line = m_bits + std::ptrdiff_t(at.y + dy) * m_stride;
        const int x0 = std::max(at.x - row.outer, 0);
        const int x1 = std::min(at.x + row.outer, m_width - 1);
        const int i0 = at.x - row.inner;
        const int i1 = at.x + row.inner;
        for (int x = x0; x <= x1; ++x)
            line[x] = (x >= i0 && x <= i1) ? brush : pen;
    }
}

void MapRaster::mask(MapPoint at, const MapMask& mask, std::uint32_t color) {
    m_lastSprite = nullptr;
    const BlendSpanFunction blend = blendSpan();
    for (const MapMask::Run& run : mask.runs) {
        const std::int64_t y = std::int64_t(at.y) + run.y;
        if (y < 0 || y >= m_height) continue;
        const std::int64_t x0 = std::int64_t(at.x) + run.x;
        const std::int64_t first = std::max<std::int64_t>(0, -x0);
        const std::int64_t last = std::min<std::int64_t>(run.length, m_width - x0);
        if (first >= last) continue;
        blend(m_bits + std::ptrdiff_t(y) * m_stride + x0 + first, mask.alpha.data() + run.offset + first,
              last - first, color);
    }
}

void MapRaster::fillRect(const MapRect& rect, std::uint32_t color) {
    m_lastSprite = nullptr;
    const int x0 = std::max(rect.left, 0);
    const int x1 = std::min(rect.right, m_width);
    const int y0 = std::max(rect.top, 0);
    const int y1 = std::min(rect.bottom, m_height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y)
        std::fill(m_bits + std::ptrdiff_t(y) * m_stride + x0, m_bits + std::ptrdiff_t(y) * m_stride + x1,
                  color);
}

void MapRaster::rectangle(const MapRect& rect, std::uint32_t pen, std::uint32_t brush) {
    const MapRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                    std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    fillRect(MapRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush);
    fillRect(MapRect{r.left, r.top, r.right, r.top + 1}, pen);
    fillRect(MapRect{r.left, r.bottom - 1, r.right, r.bottom}, pen);
    fillRect(MapRect{r.left, r.top, r.left + 1, r.bottom}, pen);
    fillRect(MapRect{r.right - 1, r.top, r.right, r.bottom}, pen);
}

} // namespace mapview
