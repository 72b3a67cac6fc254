#pragma once

#include "mapview/MapMask.h"
#include "mapview/MapRect.h"
#include "mapview/MapSprite.h"

#include <QImage>

#include <cstdint>

namespace mapview {

// The map's pixel layer: writes points, 1-pixel lines, point symbols and rectangles straight into a
// 32-bit image, clipped to it. A symbol repeated at the same pixel with nothing painted in between is
// skipped, since it would not change a pixel; everything else is painted in call order, so the later
// colour wins.
class MapRaster {
public:
    // Colours are 0xAARRGGBB; the map paints opaque colours only.
    static constexpr std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

    // Formats whose pixels are one 0xAARRGGBB word.
    static bool Supports(const QImage& image);

    // Starts painting into image (a supported format, not shared); false otherwise.
    bool attach(QImage& image);
    void detach();
    bool attached() const { return m_bits != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    void pixel(MapPoint at, std::uint32_t color);
    // A line from `from` up to `to`, the pixel of `to` left out, so that the segments of a polyline meet
    // without painting their joints twice and a line to the same pixel paints nothing.
    void line(MapPoint from, MapPoint to, std::uint32_t color);
    // The same, painted two pixels on and two off from `from`.
    void dottedLine(MapPoint from, MapPoint to, std::uint32_t color);
    // The symbol centred on at.
    void symbol(MapPoint at, const MapSprite& sprite);
    // The mask's covered pixels around at in the colour, blended by their coverage.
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
    template <bool Dotted> void drawLine(MapPoint from, MapPoint to, std::uint32_t color);
    void put(int x, int y, std::uint32_t color) { m_bits[std::ptrdiff_t(y) * m_stride + x] = color; }

    std::uint32_t* m_bits = nullptr;
    std::ptrdiff_t m_stride = 0; // in pixels
    int m_width = 0;
    int m_height = 0;
    MapPoint m_lastAt;
    const MapSprite* m_lastSprite = nullptr;
    std::int64_t m_symbolsPainted = 0;
    std::int64_t m_symbolsSkipped = 0;
};

} // namespace mapview
