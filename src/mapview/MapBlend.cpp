#include "mapview/MapBlend.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZELMOR_BLEND_AVX2 1
#endif

namespace mapview {

namespace {

// The red-blue pair and green each in one multiply; t + 128 + ((t + 128) >> 8) >> 8 is t / 255
// rounded for every t up to 255 * 255.
void blendSpanPortable(std::uint32_t* pixels, const std::uint8_t* coverage, std::int64_t count,
                       std::uint32_t color) {
    const std::uint32_t rb = color & 0xFF00FFu;
    const std::uint32_t g = color & 0x00FF00u;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::uint32_t a = coverage[k];
        if (!a) continue;
        const std::uint32_t d = pixels[k];
        std::uint32_t trb = rb * a + (d & 0xFF00FFu) * (255 - a) + 0x800080u;
        trb = ((trb + ((trb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
        std::uint32_t tg = g * a + (d & 0x00FF00u) * (255 - a) + 0x008000u;
        tg = ((tg + ((tg >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
        pixels[k] = 0xFF000000u | trb | tg;
    }
}

} // namespace

void blendRowsPortable(const BlendRow* rows, std::size_t n, std::uint32_t color) {
    for (std::size_t r = 0; r < n; ++r)
        blendSpanPortable(rows[r].pixels, rows[r].coverage, rows[r].count, color);
}

#if defined(ZELMOR_BLEND_AVX2)

namespace {

// Each channel as src * a + dst * (255 - a) in one multiply-add of byte pairs: with both bytes moved
// by -128 into signed range the sum is off by 128 * 255, which the bias (plus 128 for rounding) puts
// back in 16-bit arithmetic; multiplying the high half by 257 then divides by 255 rounded, exactly as
// the portable form.
__attribute__((target("avx2"))) void blendRowsAvx2Impl(const BlendRow* rows, std::size_t n,
                                                       std::uint32_t color) {
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i colour = _mm256_xor_si256(_mm256_set1_epi32(int(color)), flip);
    const __m256i bias = _mm256_set1_epi16(short(0x8000));
    const __m256i by257 = _mm256_set1_epi16(257);
    const __m128i one = _mm_set1_epi16(1);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i solid = _mm256_set1_epi32(int(0xFF000000u | color));
    // Byte unpacking puts pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 into the two halves of a register; these
    // pick each pixel's weight word for its four channels to match.
    const __m256i pickLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8, 9,
                                             8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i pickHigh = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13,
                                              12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    for (std::size_t r = 0; r < n; ++r) {
        std::uint32_t* const pixels = rows[r].pixels;
        const std::uint8_t* const coverage = rows[r].coverage;
        const std::int64_t count = rows[r].count;
        std::int64_t k = 0;
        for (; k + 8 <= count; k += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, coverage + k, 8);
            if (eight == 0) continue;
            __m256i* at = reinterpret_cast<__m256i*>(pixels + k);
            if (eight == ~std::uint64_t(0)) {
                _mm256_storeu_si256(at, solid);
                continue;
            }
            // The byte pair (255 - a, a) of a pixel is the word 255 * (a + 1).
            const __m128i a1 = _mm_add_epi16(_mm_cvtepu8_epi16(_mm_cvtsi64_si128(std::int64_t(eight))), one);
            const __m256i weights = _mm256_broadcastsi128_si256(_mm_sub_epi16(_mm_slli_epi16(a1, 8), a1));
            const __m256i d = _mm256_xor_si256(_mm256_loadu_si256(at), flip);
            __m256i low =
                _mm256_maddubs_epi16(_mm256_shuffle_epi8(weights, pickLow), _mm256_unpacklo_epi8(d, colour));
            __m256i high = _mm256_maddubs_epi16(_mm256_shuffle_epi8(weights, pickHigh),
                                                _mm256_unpackhi_epi8(d, colour));
            low = _mm256_mulhi_epu16(_mm256_add_epi16(low, bias), by257);
            high = _mm256_mulhi_epu16(_mm256_add_epi16(high, bias), by257);
            _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
        }
        if (k < count) blendSpanPortable(pixels + k, coverage + k, count - k, color);
    }
}

} // namespace

BlendRowsFunction blendRowsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? blendRowsAvx2Impl : nullptr;
}

#else

BlendRowsFunction blendRowsAvx2() {
    return nullptr;
}

#endif

BlendRowsFunction blendRows() {
    static const BlendRowsFunction chosen = blendRowsAvx2() ? blendRowsAvx2() : blendRowsPortable;
    return chosen;
}

} // namespace mapview
