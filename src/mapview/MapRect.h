#pragma once

namespace mapview {

// A rectangle by its four edges, in pixels or in stored world units; the edges keep whatever
// orientation their owner gives them (the zoom window has its top in the north).
struct MapRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // No area: not wider or not higher than zero.
    bool isEmpty() const { return right <= left || bottom <= top; }
    // All four edges zero.
    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    void setNull() { *this = MapRect(); }

    friend bool operator==(const MapRect&, const MapRect&) = default;
};

// A point in pixels or stored world units.
struct MapPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

} // namespace mapview
