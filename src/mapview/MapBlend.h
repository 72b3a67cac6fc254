#pragma once

#include <cstddef>
#include <cstdint>

namespace mapview {

// Blending an opaque colour over rows of opaque 0xAARRGGBB pixels by coverages 0..255: each channel
// becomes dst + (src - dst) * a / 255, rounded to the nearest, so that full coverage gives the colour
// itself and none leaves the pixel as it was.
struct BlendRow {
    std::uint32_t* pixels;
    const std::uint8_t* coverage;
    std::int64_t count;
};
// A text's rows are blended in one call: the colour's constants are made once for all of them.
using BlendRowsFunction = void (*)(const BlendRow* rows, std::size_t n, std::uint32_t color);

// One pixel at a time; runs everywhere.
void blendRowsPortable(const BlendRow* rows, std::size_t n, std::uint32_t color);
// Eight pixels at a time; nullptr where the processor has no AVX2.
BlendRowsFunction blendRowsAvx2();
// The fastest of the two this processor runs.
BlendRowsFunction blendRows();

} // namespace mapview
