#pragma once

#include <cstdint>

namespace mapview {

// Blending an opaque colour over a row of opaque 0xAARRGGBB pixels by coverages 0..255: each channel
// becomes dst + (src - dst) * a / 255, rounded to the nearest, so that full coverage gives the colour
// itself and none leaves the pixel as it was.
using BlendSpanFunction = void (*)(std::uint32_t* pixels, const std::uint8_t* coverage, std::int64_t count,
                                   std::uint32_t color);

// One pixel at a time; runs everywhere.
void blendSpanPortable(std::uint32_t* pixels, const std::uint8_t* coverage, std::int64_t count,
                       std::uint32_t color);
// Eight pixels at a time; nullptr where the processor has no AVX2.
BlendSpanFunction blendSpanAvx2();
// The fastest of the two this processor runs.
BlendSpanFunction blendSpan();

} // namespace mapview
