#pragma once

namespace mapview {

// What the view shows: nothing, the plan map, the elevation profile or the active spread of a line.
enum : int {
    VIEW_MODE_NONE = 0,
    VIEW_MODE_MAP = 1,
    VIEW_MODE_ELEVATION = 2,
    VIEW_MODE_SPREAD = 3,
};

} // namespace mapview
