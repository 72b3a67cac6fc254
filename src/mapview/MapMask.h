#pragma once

#include <cstdint>
#include <vector>

namespace mapview {

// A pre-rendered coverage mask (a horizontal text), kept as one run a row from the first covered pixel
// to the last, padded with uncovered ones to whole groups of eight: painting it touches only those rows'
// stretches, and uncovered pixels stay as they are.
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
