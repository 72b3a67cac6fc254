#pragma once

#include "mapview/MapMask.h"
#include "mapview/MapRect.h"
#include "mapview/MapSprite.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mapview {

// The map's pixel layer: writes points, 1-pixel lines, point symbols, text masks and rectangles into a
// 32-bit image, clipped to it. A symbol repeated at the same pixel with nothing painted in between is
// skipped, since it would not change a pixel; everything else is painted in call order, so the later
// colour wins.
//
// What is asked for is kept as a list and painted at flush(): the image is cut into bands of rows, one
// a processor thread, and each band paints the whole list in order within its rows. A pixel lies in one
// band, so it sees the same writes in the same order as when painted at once, and the image comes out
// the same bit for bit. The image holds what was asked for only after flush() (or detach()), which the
// owner calls before anything else paints into the image or reads it, and before a sprite or mask
// handed over is freed.
class MapRaster {
public:
    MapRaster();
    MapRaster(const MapRaster&) = delete;
    MapRaster& operator=(const MapRaster&) = delete;
    ~MapRaster() { detach(); }

    // Colours are 0xAARRGGBB; the map paints opaque colours only.
    static constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

    // Formats whose pixels are one 0xAARRGGBB word.
    static bool Supports(const QImage& image);

    // Starts painting into image (a supported format, not shared); false otherwise.
    bool attach(QImage& image);
    // Paints what is pending and lets go of the image.
    void detach();
    bool attached() const { return m_bits != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Paints everything asked for so far into the image.
    void flush();
    // The most bands a flush paints at once; 1 paints in the calling thread only. By default the
    // processor's threads, at most 8.
    void setBands(int bands);
    int bands() const { return m_bands; }

    // Points, the steps between neighbouring pixels and repeated symbols are most of a dense map: they
    // are decided here, inline.
    void pixel(MapPoint at, std::uint32_t color) {
        m_lastSprite = nullptr;
        if (inside(at)) push(Op{Op::Pixel, at.y, at.y, at.x, at.y, 0, 0, color, nullptr, nullptr});
    }
    // A line from `from` up to `to`, the pixel of `to` left out, so that the segments of a polyline meet
    // without painting their joints twice and a line to the same pixel paints nothing. A step to a
    // neighbouring pixel paints only its start.
    void line(MapPoint from, MapPoint to, std::uint32_t color) {
        const std::int64_t dx = std::int64_t(to.x) - from.x;
        const std::int64_t dy = std::int64_t(to.y) - from.y;
        if (std::uint64_t(dx + 1) <= 2 && std::uint64_t(dy + 1) <= 2) {
            if (dx == 0 && dy == 0) return;
            m_lastSprite = nullptr;
            if (inside(from)) push(Op{Op::Pixel, from.y, from.y, from.x, from.y, 0, 0, color, nullptr, nullptr});
            return;
        }
        addLine(false, from.x, from.y, to.x, to.y, color);
    }
    // The same, painted two pixels on and two off from `from`.
    void dottedLine(MapPoint from, MapPoint to, std::uint32_t color) {
        addLine(true, from.x, from.y, to.x, to.y, color);
    }
    // The symbol centred on at.
    void symbol(MapPoint at, const MapSprite& sprite) {
        if (m_lastSprite == &sprite && m_lastAt == at) {
            ++m_symbolsSkipped;
            return;
        }
        addSymbol(at.x, at.y, sprite);
    }
    // The mask's covered pixels around at in the colour, blended by their coverage. The mask's rows are
    // read at the flush: they must stay where they are until then.
    void mask(MapPoint at, const MapMask& mask, std::uint32_t color);
    // Pixels left <= x < right, top <= y < bottom.
    void fillRect(const MapRect& rect, std::uint32_t color);
    // An outline on the rectangle's edges, right and bottom edges on the last pixel inside, filled within.
    void rectangle(const MapRect& rect, std::uint32_t pen, std::uint32_t brush);

    // Something was painted past the raster (text): the next symbol is never skipped.
    void forgetLastSymbol() { m_lastSprite = nullptr; }

    // Symbols painted and skipped since attach.
    std::int64_t symbolsPainted() const { return m_symbolsPainted; }
    std::int64_t symbolsSkipped() const { return m_symbolsSkipped; }

private:
    // One painting asked for, with the rows it may touch (first..last) for the bands to pass over it.
    struct Op {
        enum Kind : std::uint8_t { Pixel, Line, DottedLine, Symbol, Mask, Fill };
        Kind kind;
        int first;
        int last;
        int x0, y0, x1, y1; // the pixel; the line's ends; the symbol's centre; the mask's anchor; the fill
        std::uint32_t color;
        const void* data;   // the sprite; the mask's runs (x1 of them)
        const void* extra;  // the mask's coverage
    };
    // A pending list this long is painted before it grows further.
    static constexpr std::size_t kPending = 1 << 16;

    void push(const Op& op) {
        m_ops.push_back(op);
        if (m_ops.size() >= kPending) flush();
    }
    // Coordinates one by one: a point handed over whole is put together in memory at every call.
    void addLine(bool dotted, int fromX, int fromY, int toX, int toY, std::uint32_t color);
    void addSymbol(int x, int y, const MapSprite& sprite);
    bool inside(MapPoint at) const {
        return unsigned(at.x) < unsigned(m_width) && unsigned(at.y) < unsigned(m_height);
    }

    // Paints the pending list within rows top <= y < bottom.
    void paintBand(int top, int bottom) const;
    template <bool Dotted> void paintLine(const Op& op, int top, int bottom) const;
    void paintSymbol(const Op& op, int top, int bottom) const;
    void paintMask(const Op& op, int top, int bottom) const;
    void put(int x, int y, std::uint32_t color) const { m_bits[std::ptrdiff_t(y) * m_stride + x] = color; }

    std::uint32_t* m_bits = nullptr;
    std::ptrdiff_t m_stride = 0; // in pixels
    int m_width = 0;
    int m_height = 0;
    int m_bands = 1;
    std::vector<Op> m_ops;
    MapPoint m_lastAt;
    const MapSprite* m_lastSprite = nullptr;
    std::int64_t m_symbolsPainted = 0;
    std::int64_t m_symbolsSkipped = 0;

};

} // namespace mapview
