#pragma once

#include <cstdint>
#include <vector>

namespace mapview {

// A pre-rendered coverage mask (a horizontal text), kept as runs of covered pixels: painting it touches
// only the pixels the glyphs cover.
struct MapMask {
    // Pixels x .. x + length - 1 of row y (relative to the anchor), their coverage at alpha[offset...].
    struct Run {
        int x = 0;
        int y = 0;
        int length = 0;
        std::uint32_t offset = 0;
    };
    std::vector<Run> runs;
    std::vector<std::uint8_t> alpha;
};

} // namespace mapview
