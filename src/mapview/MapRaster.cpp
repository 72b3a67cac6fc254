/*
 * Turns drawing calls into a list of operations and paints that list straight into the memory of a
 * 32-bit QImage. Each call drops what clearly misses the image, notes the rows the operation can
 * touch and pushes it; flush() then splits the image's rows into bands, and paintBand() runs the
 * whole list for one band. The paint functions clip to their band's rows and only read the shared
 * list, so bands can run side by side without a lock. Sprites and masks are held by pointer until
 * that happens.
 */
#include "mapview/MapRaster.h"

#include "mapview/MapBlend.h"
#include "mapview/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mapview {

namespace {

// Coordinates within this bound keep paintLine()'s fixed point inside 64 bits: two ends differ by
// at most 2^21, which shifted up by 32 bits is 2^53. Ends further out go through clipFar() first.
constexpr int kFar = 1 << 20;

bool far(MapPoint p) {
    return p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar;
}

// Cuts a line with an end far outside the image down to its part within a few pixels of the image, so
// that the stepping below works in small numbers; false when nothing of it comes near the image.
bool clipFar(MapPoint& from, MapPoint& to, int width, int height) {
    // The differences are taken in double, since subtracting two distant int coordinates could
    // overflow.
    const double x0 = from.x, y0 = from.y, dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    double t0 = 0.0, t1 = 1.0;
    // One entry for each side in the order left, right, top, bottom: p is the movement towards
    // that side and q the distance to it, with a margin of 4 pixels. The line is followed by t
    // from 0 at its start to 1 at its end.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 4.0, width + 4.0 - x0, y0 + 4.0, height + 4.0 - y0};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to a side never crosses it, so it is either wholly beyond that side or
        // not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Moving inwards across a side raises the start t0, moving outwards lowers the end t1.
        // With width 1000, a level line from x -2000000 to 2000000 is cut to -4 and 1004.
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
    // The premultiplied format holds the same word as the plain one for opaque colours, the only
    // ones painted.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

MapRaster::MapRaster() {
    setBands(processorThreads(8));
}

void MapRaster::setBands(int bands) {
    m_bands = std::max(1, bands);
}

bool MapRaster::attach(QImage& image) {
    detach();
    // A shared image would copy itself on the write access below, and a painter already active on it
    // would go on painting into the old copy.
    if (!Supports(image) || image.isNull() || !image.isDetached()) return false;
    m_bits = reinterpret_cast<std::uint32_t*>(image.bits());
    // Rows are stepped by the image's own line length, which need not follow from its width.
    m_stride = image.bytesPerLine() / 4;
    m_width = image.width();
    m_height = image.height();
    m_symbolsPainted = m_symbolsSkipped = 0;
    // push() flushes on reaching kPending, so with this capacity the list does not have to
    // reallocate while painting.
    if (m_ops.capacity() < kPending) m_ops.reserve(kPending);
    return true;
}

void MapRaster::detach() {
    // Must come first: the pending operations still need the pixel pointer and the size cleared
    // below.
    flush();
    m_bits = nullptr;
    m_stride = 0;
    m_width = m_height = 0;
    m_lastSprite = nullptr;
}

void MapRaster::flush() {
    if (m_ops.empty()) return;
    // A short list is painted here: starting threads would cost more than it. A band is at least a few
    // rows high.
    constexpr std::size_t kShort = 4096;
    constexpr int kRows = 16;
    // Height 100 allows 100 / 16 = 6 bands; a height under 16 gives 0, which is raised to 1.
    const int bands = m_ops.size() < kShort ? 1 : std::max(1, std::min(m_bands, m_height / kRows));
    runInParts(bands, [this, bands](int band) {
        // A band ends on the row where the next begins, so no row is missed or painted twice: 100
        // rows in 6 bands split at 16, 33, 50, 66 and 83.
        paintBand(int(std::int64_t(m_height) * band / bands), int(std::int64_t(m_height) * (band + 1) / bands));
    });
    // The bands read the list, so it may be emptied only after all of them are done.
    m_ops.clear();
}

void MapRaster::paintBand(int top, int bottom) const {
    for (const Op& op : m_ops) {
        // last is the final row touched, while bottom is one past the band.
        if (op.last < top || op.first >= bottom) continue;
        switch (op.kind) {
        case Op::Pixel:
            put(op.x0, op.y0, op.color);
            break;
        case Op::Line:
            paintLine<false>(op, top, bottom);
            break;
        case Op::DottedLine:
            paintLine<true>(op, top, bottom);
            break;
        case Op::Symbol:
            paintSymbol(op, top, bottom);
            break;
        case Op::Mask:
            paintMask(op, top, bottom);
            break;
        case Op::Fill: {
            const int y0 = std::max(op.y0, top);
            const int y1 = std::min(op.y1, bottom);
            for (int y = y0; y < y1; ++y)
                std::fill(m_bits + std::ptrdiff_t(y) * m_stride + op.x0,
                          m_bits + std::ptrdiff_t(y) * m_stride + op.x1, op.color);
            break;
        }
        }
    }
}

void MapRaster::addLine(bool dotted, int fromX, int fromY, int toX, int toY, std::uint32_t color) {
    MapPoint from{fromX, fromY};
    MapPoint to{toX, toY};
    if ((far(from) || far(to)) && !clipFar(from, to, m_width, m_height)) return;
    // Tested after the cut, whose rounding can bring both ends together; paintLine() divides by
    // the length and needs it non-zero.
    if (from == to) return;
    m_lastSprite = nullptr;
    // Only the line's bounding box is tested; a slanted line passing a corner outside still gets
    // through and is dropped pixel by pixel.
    if (std::max(from.x, to.x) < 0 || std::min(from.x, to.x) >= m_width || std::max(from.y, to.y) < 0 ||
        std::min(from.y, to.y) >= m_height)
        return;
    push(Op{dotted ? Op::DottedLine : Op::Line, std::max(0, std::min(from.y, to.y)),
            std::min(m_height - 1, std::max(from.y, to.y)), from.x, from.y, to.x, to.y, color, nullptr,
            nullptr});
}

template <bool Dotted> void MapRaster::paintLine(const Op& op, int top, int bottom) const {
    const std::int64_t dx = std::int64_t(op.x1) - op.x0;
    const std::int64_t dy = std::int64_t(op.y1) - op.y0;
    // Step one pixel along the longer axis; the other coordinate is the line's value there, rounded,
    // in 32.32 fixed point. Only the stretch of the longer axis inside the band is walked.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    const std::int64_t m0 = xMajor ? op.x0 : op.y0;
    const std::int64_t n0 = xMajor ? op.y0 : op.x0;
    // The band's pixels: lo <= coordinate < hi on each axis.
    const std::int64_t majorLo = xMajor ? 0 : top, majorHi = xMajor ? m_width : bottom;
    const std::int64_t minorLo = xMajor ? top : 0, minorHi = xMajor ? bottom : m_width;
    const std::int64_t dir = major > 0 ? 1 : -1;
    const std::int64_t length = major * dir; // pixels painted: the end pixel is left out
    // The longer axis is never zero here, as the ends differ. From (0,0) to (4,2) the slope is one
    // half, which paints (0,0), (1,1), (2,1) and (3,2).
    const std::int64_t slope = (minor * (std::int64_t(1) << 32)) / length;

    // Steps k in [0, length) with m0 + dir * k inside [majorLo, majorHi).
    std::int64_t kFirst = 0, kLast = length - 1;
    if (dir > 0) {
        // For rows 50 to 65 and a line going from y 40 to 100, k runs from 10 to 25. If the line
        // misses the band, kFirst exceeds kLast and nothing is painted.
        kFirst = std::max<std::int64_t>(kFirst, majorLo - m0);
        kLast = std::min<std::int64_t>(kLast, majorHi - 1 - m0);
    } else {
        kFirst = std::max<std::int64_t>(kFirst, m0 - (majorHi - 1));
        kLast = std::min<std::int64_t>(kLast, m0 - majorLo);
    }
    const std::int64_t base = (n0 << 32) + (std::int64_t(1) << 31);
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        // k counts from the line's start, not the band's, so the dots run on unbroken across band
        // borders.
        if (Dotted && (k & 2)) continue;
        const std::int64_t n = (base + k * slope) >> 32;
        if (n < minorLo || n >= minorHi) continue;
        const std::int64_t m = m0 + dir * k;
        if (xMajor)
            put(int(m), int(n), op.color);
        else
            put(int(n), int(m), op.color);
    }
}

void MapRaster::addSymbol(int x, int y, const MapSprite& sprite) {
    const MapPoint at{x, y};
    // Remembered even when the symbol falls outside the image, so a repeat there is skipped too.
    m_lastSprite = &sprite;
    m_lastAt = at;
    ++m_symbolsPainted;
    // 64-bit, so that adding the radius to an extreme coordinate cannot overflow.
    const std::int64_t r = sprite.radius();
    if (x + r < 0 || x - r >= m_width || y + r < 0 || y - r >= m_height) return;
    push(Op{Op::Symbol, int(std::max<std::int64_t>(0, y - r)), int(std::min<std::int64_t>(m_height - 1, y + r)),
            x, y, 0, 0, 0, &sprite, nullptr});
}

void MapRaster::paintSymbol(const Op& op, int top, int bottom) const {
    const MapSprite& sprite = *static_cast<const MapSprite*>(op.data);
    const MapPoint at{op.x0, op.y0};
    const int r = sprite.radius();
    const std::uint32_t pen = sprite.pen();
    const std::uint32_t brush = sprite.brush();
    // With radius 3 at y 50, the band starting at row 50 paints offsets 0 to 3 and the band above
    // it the offsets -3 to -1.
    const int yFirst = std::max(-r, top - at.y);
    const int yLast = std::min(r, bottom - 1 - at.y);
    for (int dy = yFirst; dy <= yLast; ++dy) {
        const MapSprite::Row& row = sprite.rows()[std::size_t(dy + r)];
        std::uint32_t* line = m_bits + std::ptrdiff_t(at.y + dy) * m_stride;
        const int x0 = std::max(at.x - row.outer, 0);
        const int x1 = std::min(at.x + row.outer, m_width - 1);
        const int i0 = at.x - row.inner;
        const int i1 = at.x + row.inner;
        // Pixels within the inner half-width take the brush and the rest out to the outer one the
        // pen; a negative inner leaves the whole row to the pen.
        for (int x = x0; x <= x1; ++x)
            line[x] = (x >= i0 && x <= i1) ? brush : pen;
    }
}

void MapRaster::mask(MapPoint at, const MapMask& mask, std::uint32_t color) {
    m_lastSprite = nullptr;
    if (mask.runs.empty()) return;
    // Every run is looked at, so the runs need not be sorted by row. Columns are left to
    // paintMask().
    std::int64_t first = mask.runs.front().y, last = first;
    for (const MapMask::Run& run : mask.runs) {
        first = std::min<std::int64_t>(first, run.y);
        last = std::max<std::int64_t>(last, run.y);
    }
    first += at.y;
    last += at.y;
    if (last < 0 || first >= m_height) return;
    push(Op{Op::Mask, int(std::max<std::int64_t>(0, first)), int(std::min<std::int64_t>(m_height - 1, last)),
            at.x, at.y, int(mask.runs.size()), 0, color, mask.runs.data(), mask.alpha.data()});
}

void MapRaster::paintMask(const Op& op, int top, int bottom) const {
    const auto* runs = static_cast<const MapMask::Run*>(op.data);
    const auto* alpha = static_cast<const std::uint8_t*>(op.extra);
    // A text's rows lie a whole image row apart, each on cache lines of its own that the blend reads
    // before it writes: the rows' stretches are all asked of the memory first, so that it fetches them
    // together, and then blended in one call.
    constexpr std::size_t kChunk = 64;
    BlendRow rows[kChunk];
    const BlendRowsFunction blend = blendRows();
    std::size_t n = 0;
    for (int r = 0; r < op.x1; ++r) {
        const MapMask::Run& run = runs[r];
        const std::int64_t y = std::int64_t(op.y0) + run.y;
        if (y < top || y >= bottom) continue;
        const std::int64_t x0 = std::int64_t(op.x0) + run.x;
        // first and last are positions within the run: a run of 10 pixels starting at column -3
        // keeps positions 3 to 9, and its coverage is advanced by the same 3.
        const std::int64_t first = std::max<std::int64_t>(0, -x0);
        const std::int64_t last = std::min<std::int64_t>(run.length, m_width - x0);
        if (first >= last) continue;
        std::uint32_t* pixels = m_bits + std::ptrdiff_t(y) * m_stride + x0 + first;
        // 16 pixels are 64 bytes, a common cache line size.
        for (std::int64_t x = 0; x < last - first; x += 16)
            __builtin_prefetch(pixels + x, 1);
        rows[n++] = BlendRow{pixels, alpha + run.offset + first, last - first};
        if (n == kChunk) {
            blend(rows, n, op.color);
            n = 0;
        }
    }
    if (n) blend(rows, n, op.color);
}

void MapRaster::fillRect(const MapRect& rect, std::uint32_t color) {
    m_lastSprite = nullptr;
    const int x0 = std::max(rect.left, 0);
    const int x1 = std::min(rect.right, m_width);
    const int y0 = std::max(rect.top, 0);
    const int y1 = std::min(rect.bottom, m_height);
    if (x0 >= x1 || y0 >= y1) return;
    // The operation's last row is inclusive, hence y1 - 1, while the stored y1 stays exclusive.
    push(Op{Op::Fill, y0, y1 - 1, x0, y0, x1, y1, color, nullptr, nullptr});
}

void MapRaster::rectangle(const MapRect& rect, std::uint32_t pen, std::uint32_t brush) {
    const MapRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                    std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    // For left 10 and right 20 the inside is columns 11 to 18 and the edges are 10 and 19. At a
    // width of 1 or 2 the inside is empty and fillRect() drops it.
    fillRect(MapRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush);
    fillRect(MapRect{r.left, r.top, r.right, r.top + 1}, pen);
    fillRect(MapRect{r.left, r.bottom - 1, r.right, r.bottom}, pen);
    fillRect(MapRect{r.left, r.top, r.left + 1, r.bottom}, pen);
    fillRect(MapRect{r.right - 1, r.top, r.right, r.bottom}, pen);
}

} // namespace mapview
