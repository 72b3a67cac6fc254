#pragma once

#include <cstdint>
#include <vector>

namespace mapview {

// A pre-rendered point symbol: a filled circle of a radius in pixels, outlined in the pen colour and filled
// in the brush colour, kept as one span pair per row so that any radius costs a few words per row.
class MapSprite {
public:
    // One row of the circle: pixels with |dx| <= outer are covered; those with |dx| <= inner take the
    // brush, the rest the pen (inner is -1 when the whole row is outline).
    struct Row {
        int outer = 0;
        int inner = -1;
    };

    // Colours are 0xAARRGGBB as the image stores them. Radius 0 is the single centre pixel in the pen
    // colour; negative radii are taken as 0.
    MapSprite(int radius, std::uint32_t pen, std::uint32_t brush);

    int radius() const { return m_radius; }
    std::uint32_t pen() const { return m_pen; }
    std::uint32_t brush() const { return m_brush; }
    // Rows from dy = -radius (top) to dy = +radius.
    const std::vector<Row>& rows() const { return m_rows; }
    // Whether pixel (dx, dy) from the centre is covered, and in which colour.
    bool covers(int dx, int dy, std::uint32_t* color = nullptr) const;

private:
    int m_radius = 0;
    std::uint32_t m_pen = 0;
    std::uint32_t m_brush = 0;
    std::vector<Row> m_rows;
};

} // namespace mapview
