/*
 * Checks the painting of a map into a QImage, from the blending of single pixels up to whole
 * scenes painted in bands. The tests that paint through a raster share one order: attach it to an
 * unshared image, ask for shapes, flush or let go of the image, and only then read pixels, because
 * painting may be held back until that point. Small cases compare against pixel counts and colours
 * worked out by hand. Larger ones compute a result in two ways and compare them: fast blend
 * against portable, many bands against one, step test against remainder. The random generators
 * have fixed seeds, so a failure repeats.
 */
#include "mapview/MapRaster.h"
#include "mapview/AnnotationStep.h"
#include "mapview/MapBlend.h"
#include "mapview/MapSprite.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cstdint>
#include <deque>
#include <random>
#include <tuple>
#include <vector>

namespace {

using mapview::MapPoint;
using mapview::MapRaster;
using mapview::MapRect;
using mapview::MapSprite;

// Fully opaque 0xAARRGGBB values. QImage::pixel reports alpha 0xFF for an RGB32 image, so these
// can be compared with it directly.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// The default size matters to the callers: a full row is expected to count 40 pixels and a full
// image 40 * 30.
QImage whiteImage(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Counts exact matches only, so a blended shade of the colour is not included. The image comes by
// reference, since a copy would share its pixels while a raster is attached.
int countColor(const QImage& image, std::uint32_t color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

TEST(MapSprite, SmallCirclesAreRoundAndOutlinedInThePen) {
    // Expected counts for one radius: all covered pixels, and those of them in the brush colour.
    // The rest are pen, so radius 2 has 25 - 4 = 21 covered, 9 of them brush and 12 pen. Radius 0
    // is a single pen pixel.
    struct Case {
        int radius;
        int covered;
        int brush;
    };
    // Radius 1 is the 3x3 square with a brush centre; radius 2 the 5x5 square without its corners.
    for (const Case c : {Case{0, 1, 0}, Case{1, 9, 1}, Case{2, 21, 9}}) {
        const MapSprite sprite(c.radius, kRed, kBlue);
        int covered = 0, brush = 0;
        // The scan goes one pixel past the radius on each side, so a sprite that covers too much
        // raises the count instead of going unnoticed.
        for (int dy = -c.radius - 1; dy <= c.radius + 1; ++dy)
            for (int dx = -c.radius - 1; dx <= c.radius + 1; ++dx) {
                std::uint32_t color = 0;
                if (!sprite.covers(dx, dy, &color)) continue;
                ++covered;
                brush += color == kBlue;
            }
        EXPECT_EQ(covered, c.covered) << "radius " << c.radius;
        EXPECT_EQ(brush, c.brush) << "radius " << c.radius;
    }
    const MapSprite big(2, kRed, kBlue);
    // The corner of the 5x5 square is outside the circle, while the middle of its side, tested
    // next, is inside and belongs to the outline.
    EXPECT_FALSE(big.covers(2, 2));
    std::uint32_t edge = 0;
    ASSERT_TRUE(big.covers(2, 0, &edge));
    EXPECT_EQ(edge, kRed);
}

TEST(MapRaster, RefusesImagesItCannotWriteIntoOrThatAreShared) {
    MapRaster raster;
    QImage gray(10, 10, QImage::Format_Grayscale8);
    EXPECT_FALSE(raster.attach(gray));
    QImage image = whiteImage();
    const QImage copy = image; // shared: a write would detach it from its painter
    EXPECT_FALSE(raster.attach(image));
    // A fresh image is needed here because the earlier one stays shared for as long as the copy
    // lives.
    QImage own = whiteImage();
    EXPECT_TRUE(raster.attach(own));
    EXPECT_EQ(raster.width(), 40);
}

TEST(MapRaster, LinesLeaveOutTheirEndPixelAndAreClippedToTheImage) {
    QImage image = whiteImage();
    MapRaster raster;
    ASSERT_TRUE(raster.attach(image));
    // Covers x = 2 to 11, which is 12 - 2 = 10 pixels; x = 12 is left for whatever line starts
    // there.
    raster.line(MapPoint{2, 5}, MapPoint{12, 5}, kRed);
    raster.flush();
    EXPECT_EQ(image.pixel(2, 5), kRed);
    EXPECT_EQ(image.pixel(11, 5), kRed);
    EXPECT_EQ(image.pixel(12, 5), kWhite);
    EXPECT_EQ(countColor(image, kRed), 10);

    // A line to the same pixel paints nothing; a diagonal paints one pixel per step.
    raster.line(MapPoint{20, 20}, MapPoint{20, 20}, kGreen);
    raster.flush();
    EXPECT_EQ(countColor(image, kGreen), 0);
    // Five steps from (20, 10) paint (20, 10) to (24, 14); the end pixel (25, 15) stays as it was.
    raster.line(MapPoint{20, 10}, MapPoint{25, 15}, kGreen);
    raster.flush();
    EXPECT_EQ(countColor(image, kGreen), 5);
    EXPECT_EQ(image.pixel(24, 14), kGreen);

    // Far outside on both ends: only the part over the image, at the right height.
    raster.line(MapPoint{-100000000, 25}, MapPoint{100000000, 25}, kBlue);
    raster.flush();
    EXPECT_EQ(countColor(image, kBlue), 40);
    // This line lies wholly above the image, so the blue count must stay at the 40 pixels of the
    // previous one. Clipping must drop it, not move it onto the top row.
    raster.line(MapPoint{-100000000, -5}, MapPoint{100000000, -5}, kBlue);
    raster.flush();
    EXPECT_EQ(countColor(image, kBlue), 40);
}

TEST(MapRaster, DottedLinesLeaveGaps) {
    QImage image = whiteImage();
    MapRaster raster;
    ASSERT_TRUE(raster.attach(image));
    // Of the 16 pixels from x = 0 to 15 half are painted. White at x = 2 rules out plain
    // alternation, which would paint the even pixels.
    raster.dottedLine(MapPoint{0, 3}, MapPoint{16, 3}, kRed);
    raster.flush();
    EXPECT_EQ(countColor(image, kRed), 8);
    EXPECT_EQ(image.pixel(0, 3), kRed);
    EXPECT_EQ(image.pixel(2, 3), kWhite);
}

TEST(MapRaster, SymbolRepeatedOnItsPixelIsSkippedButTheLaterColourWins) {
    QImage image = whiteImage();
    MapRaster raster;
    ASSERT_TRUE(raster.attach(image));
    // Pen and brush are the same in both sprites, so a covered pixel shows which sprite was
    // painted last, wherever in the circle it is.
    const MapSprite red(2, kRed, kRed);
    const MapSprite green(2, kGreen, kGreen);
    raster.symbol(MapPoint{10, 10}, red);
    raster.symbol(MapPoint{10, 10}, red);
    raster.symbol(MapPoint{10, 10}, red);
    // The counts are expected to be right before any flush has happened.
    EXPECT_EQ(raster.symbolsPainted(), 1);
    EXPECT_EQ(raster.symbolsSkipped(), 2);
    // Same pixel but another sprite, so it must be painted: skipping depends on the sprite as well
    // as on the position.
    raster.symbol(MapPoint{10, 10}, green);
    raster.flush();
    EXPECT_EQ(image.pixel(10, 10), kGreen);
    // Something painted in between: the symbol is painted again over it.
    raster.symbol(MapPoint{20, 10}, red);
    raster.pixel(MapPoint{20, 10}, kBlue);
    raster.symbol(MapPoint{20, 10}, red);
    raster.flush();
    EXPECT_EQ(image.pixel(20, 10), kRed);
    // The four are the first red, the green, and the red at (20, 10) before and after the blue
    // pixel. That single pixel in between is enough to prevent a skip.
    EXPECT_EQ(raster.symbolsPainted(), 4);
    // Symbols over the edge are cut off.
    raster.symbol(MapPoint{0, 0}, green);
    raster.flush();
    EXPECT_EQ(image.pixel(0, 0), kGreen);
    EXPECT_EQ(image.pixel(2, 0), kGreen);
}

TEST(MapRaster, MaskBlendsItsCoverageOverWhatIsThere) {
    QImage image = whiteImage();
    MapRaster raster;
    ASSERT_TRUE(raster.attach(image));
    // A run gives its x offset, row offset, length and the index of its first coverage value in
    // alpha. Placed at (10, 5), the first run starts at (9, 7) and gives x = 9, 10 and 11 the
    // coverages 255, 128 and 0.
    mapview::MapMask mask;
    mask.alpha = {255, 128, 0, 255};
    mask.runs.push_back(mapview::MapMask::Run{-1, 2, 3, 0});
    mask.runs.push_back(mapview::MapMask::Run{-50, 0, 1, 3}); // off the image
    raster.mask(MapPoint{10, 5}, mask, 0xFF000000u);
    raster.flush();
    EXPECT_EQ(image.pixel(9, 7), 0xFF000000u);
    // Black at coverage 128 over white: (0 * 128 + 255 * 127) / 255 = 127, or 0x7F.
    EXPECT_EQ(image.pixel(10, 7), 0xFF7F7F7Fu);
    EXPECT_EQ(image.pixel(11, 7), kWhite);
    raster.mask(MapPoint{10, 5}, mask, kRed);
    raster.flush();
    EXPECT_EQ(image.pixel(9, 7), kRed);
    // The second mask blends over the grey left by the first. Red becomes (255 * 128 + 127 * 127)
    // / 255 = 191.25, rounded to 0xBF; green and blue become 127 * 127 / 255 = 63.25, rounded to
    // 0x3F.
    EXPECT_EQ(image.pixel(10, 7), 0xFFBF3F3Fu);
    EXPECT_EQ(countColor(image, kWhite), 40 * 30 - 2);
}

// Every coverage over every channel value, in both colours' extremes and a mixed one: each blend this
// processor has must round (c * a + d * (255 - a)) / 255 to the nearest, leave uncovered pixels alone
// and handle spans of any length (whole groups and the remainder).
TEST(MapBlend, EveryVariantRoundsEveryCoverageExactly) {
    std::vector<std::pair<const char*, mapview::BlendRowsFunction>> variants{
        {"portable", mapview::blendRowsPortable}};
    // The getter yields a null pointer where the AVX2 blend cannot be used, so it is tested before
    // the variant joins the list.
    if (mapview::blendRowsAvx2()) variants.emplace_back("avx2", mapview::blendRowsAvx2());
    EXPECT_TRUE(mapview::blendRows() == mapview::blendRowsPortable ||
                mapview::blendRows() == mapview::blendRowsAvx2());

    // All 256 coverages, then 0, 1 and 2 again. As 259 = 32 * 8 + 3, groups of eight leave three
    // pixels over.
    std::vector<std::uint8_t> coverage(259);
    for (std::size_t a = 0; a < coverage.size(); ++a)
        coverage[a] = std::uint8_t(a % 256);
    for (const auto& [name, blend] : variants) {
        SCOPED_TRACE(name);
        // Mismatches are counted and reported once per variant, as a check per pixel would cover 3
        // * 256 * 259 = 198912 of them.
        int wrong = 0;
        for (const std::uint32_t color : {0xFF000000u, 0xFFFFFFFFu, 0xFF12A4F0u}) {
            for (int d = 0; d < 256; ++d) {
                // Green runs against red and blue. Since 255 - d never equals d, a blend that
                // confuses green with a neighbouring channel gives a wrong result.
                const std::uint32_t dst =
                    0xFF000000u | std::uint32_t(d) << 16 | std::uint32_t(255 - d) << 8 | std::uint32_t(d);
                std::vector<std::uint32_t> pixels(coverage.size(), dst);
                const mapview::BlendRow row{pixels.data(), coverage.data(), std::int64_t(pixels.size())};
                blend(&row, 1, color);
                for (std::size_t k = 0; k < pixels.size(); ++k) {
                    const std::uint32_t a = coverage[k];
                    // At coverage 0 the whole pixel must be unchanged. Otherwise the result starts
                    // as opaque black and the channels are put in below.
                    std::uint32_t want = a ? 0xFF000000u : dst;
                    for (int shift : {0, 8, 16}) {
                        const std::uint32_t c = (color >> shift) & 0xFF, v = (dst >> shift) & 0xFF;
                        // Adding 127 before the integer division rounds to the nearest; 255 is
                        // odd, so there are no ties. For c = 0, v = 254 and a = 128 the sum is 254
                        // * 127 = 32258, about 126.5 times 255, and (32258 + 127) / 255 gives 127.
                        if (a) want |= ((c * a + v * (255 - a) + 127) / 255) << shift;
                    }
                    wrong += pixels[k] != want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Rows of every length from 0 to 39 at unaligned places, one call each and then all in one call.
TEST(MapBlend, VariantsAgreeOnRowsOfEveryLengthAndPlace) {
    const mapview::BlendRowsFunction fast = mapview::blendRowsAvx2();
    if (!fast) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> coverages;
    std::vector<std::vector<std::uint32_t>> oneByOne, together;
    const std::uint32_t shared = 0xFF000000u | (random() & 0xFFFFFFu);
    for (int length = 0; length < 40; ++length) {
        std::vector<std::uint8_t> coverage(std::size_t(length) + 3);
        // The pixels get two more entries than the coverage. With blending from index 1, one pixel
        // before the row and four after it serve as guards.
        std::vector<std::uint32_t> a(coverage.size() + 2), b;
        for (auto& c : coverage) {
            // A quarter of the values are forced to 0 and a quarter to 255, so clear and full
            // pixels turn up in every mixture with partial ones.
            const unsigned pick = random() % 4;
            c = pick == 0 ? 0 : pick == 1 ? 255 : std::uint8_t(random());
        }
        for (auto& p : a)
            p = 0xFF000000u | (random() & 0xFFFFFFu);
        b = a;
        const std::uint32_t color = 0xFF000000u | (random() & 0xFFFFFFu);
        // Unaligned starts, and the pixels on either side stay untouched.
        const mapview::BlendRow rowA{a.data() + 1, coverage.data() + 3, length};
        const mapview::BlendRow rowB{b.data() + 1, coverage.data() + 3, length};
        mapview::blendRowsPortable(&rowA, 1, color);
        fast(&rowB, 1, color);
        // Compares the whole vectors, guards included, so a write outside the row by just one
        // variant fails too.
        EXPECT_EQ(a, b) << "length " << length;
        coverages.push_back(coverage);
        oneByOne.push_back(a);
    }
    // Copied before the second round of blending, so both sets start from the same pixels.
    together = oneByOne;
    std::vector<mapview::BlendRow> rows;
    for (std::size_t r = 0; r < coverages.size(); ++r) {
        // The index r is also the row's length, because the loop above stored the row of length r
        // at position r.
        const mapview::BlendRow row{oneByOne[r].data() + 1, coverages[r].data() + 3, std::int64_t(r)};
        mapview::blendRowsPortable(&row, 1, shared);
        // The rows point into the vectors in together, which must not be resized before the blend
        // call below has used them.
        rows.push_back(mapview::BlendRow{together[r].data() + 1, coverages[r].data() + 3, std::int64_t(r)});
    }
    fast(rows.data(), rows.size(), shared);
    EXPECT_EQ(oneByOne, together);
}

TEST(MapRaster, RectangleOutlinesItsEdgesAndFillsWithin) {
    QImage image = whiteImage();
    MapRaster raster;
    ASSERT_TRUE(raster.attach(image));
    // Right and bottom are exclusive, so this is 10 by 5 pixels, with its last pixel at (14, 9).
    raster.rectangle(MapRect{5, 5, 15, 10}, kRed, kBlue);
    raster.detach();
    EXPECT_EQ(image.pixel(5, 5), kRed);
    EXPECT_EQ(image.pixel(14, 9), kRed);
    EXPECT_EQ(image.pixel(15, 9), kWhite);
    EXPECT_EQ(image.pixel(8, 7), kBlue);
    // Two full edges of 10 pixels, and two sides of 3 because the corners are already counted.
    EXPECT_EQ(countColor(image, kRed), 2 * 10 + 2 * 3);
}

// A dense scene of every kind of painting, most of it across the bands' borders, in more pieces than one
// pending list holds: painted in bands by several threads it is the same image, pixel for pixel, as
// painted in order by one.
TEST(MapRaster, BandsPaintTheSameImageAsOneThread) {
    // Sprites and masks are made once, outside the lambda, so they outlive each raster and are the
    // same for each number of bands. With r at most 6 the products stay below 0x1000000 and leave
    // the alpha byte alone.
    std::deque<MapSprite> sprites;
    for (int r = 0; r <= 6; ++r)
        sprites.emplace_back(r, 0xFF000000u | std::uint32_t(r * 0x2468AC), 0xFF000000u | std::uint32_t(r * 0x13579B));
    std::vector<mapview::MapMask> masks(5);
    std::mt19937 shapes(11);
    for (std::size_t m = 0; m < masks.size(); ++m) {
        for (int row = -9; row <= 9; row += int(1 + m % 2)) {
            const int length = int(8 + shapes() % 40);
            // The current size of alpha is the index at which this run's coverage will start, so
            // the run has to be added before its values are pushed.
            masks[m].runs.push_back(mapview::MapMask::Run{-int(shapes() % 20), row, length,
                                                          std::uint32_t(masks[m].alpha.size())});
            for (int k = 0; k < length; ++k)
                masks[m].alpha.push_back(std::uint8_t(shapes()));
        }
    }

    auto paint = [&](int bands) {
        QImage image = whiteImage(301, 203);
        MapRaster raster;
        raster.setBands(bands);
        EXPECT_TRUE(raster.attach(image));
        // Seeded anew in each call, so each number of bands gets the same sequence of requests.
        std::mt19937 random(5);
        // Gives -20 to size + 19, so shapes start and end up to 20 pixels outside the image on
        // either side.
        auto coordinate = [&](int size) { return int(random() % unsigned(size + 40)) - 20; };
        auto color = [&] { return 0xFF000000u | (random() & 0xFFFFFFu); };
        for (int i = 0; i < 90000; ++i) {
            const MapPoint a{coordinate(301), coordinate(203)};
            switch (random() % 9) {
            case 0:
            case 1:
                raster.pixel(a, color());
                break;
            case 2: // a step to a neighbour
                raster.line(a, MapPoint{a.x + int(random() % 3) - 1, a.y + int(random() % 3) - 1}, color());
                break;
            case 3:
                raster.line(a, MapPoint{coordinate(301), coordinate(203)}, color());
                break;
            case 4:
                raster.dottedLine(a, MapPoint{coordinate(301), coordinate(203)}, color());
                break;
            case 5: // repeated on its pixel now and then
                raster.symbol(a, sprites[random() % sprites.size()]);
                // The sprite is drawn afresh, so only about one in seven of these is a true repeat
                // that can be skipped.
                if (random() % 4 == 0) raster.symbol(a, sprites[random() % sprites.size()]);
                break;
            case 6:
                raster.mask(a, masks[random() % masks.size()], color());
                break;
            case 7:
                // Leaves about 90000 / 9 / 50 = 200 rectangles. The corners are drawn
                // independently, so left may lie beyond right, and the band counts must agree on
                // that as well.
                if (random() % 50 == 0)
                    raster.rectangle(MapRect{a.x, a.y, coordinate(301), coordinate(203)}, color(), color());
                break;
            default: // far outside on one end
                raster.line(a, MapPoint{int(random() % 2000001) - 1000000, 300000000}, color());
                break;
            }
        }
        const std::int64_t painted = raster.symbolsPainted(), skipped = raster.symbolsSkipped();
        // Must come before the image is put in the tuple: it completes the painting and ends the
        // raster's hold, so the copy shares finished pixels.
        raster.detach();
        return std::make_tuple(image, painted, skipped);
    };
    const auto one = paint(1);
    for (const int bands : {2, 3, 8, 64}) {
        const auto many = paint(bands);
        EXPECT_TRUE(std::get<0>(many) == std::get<0>(one)) << bands << " bands";
        EXPECT_EQ(std::get<1>(many), std::get<1>(one));
        EXPECT_EQ(std::get<2>(many), std::get<2>(one));
    }
    // Guards on the scene itself: without skipped symbols, or with a largely white image, the
    // comparisons above would prove little.
    EXPECT_GT(std::get<2>(one), 0);
    EXPECT_LT(countColor(std::get<0>(one), kWhite), 301 * 203 / 10);
}

// What is asked for reaches the image at a flush, at the latest when the raster lets go of it.
TEST(MapRaster, PaintingReachesTheImageAtTheFlush) {
    QImage image = whiteImage();
    {
        MapRaster raster;
        ASSERT_TRUE(raster.attach(image));
        raster.fillRect(MapRect{0, 0, 40, 30}, kBlue);
        raster.flush();
        EXPECT_EQ(countColor(image, kBlue), 40 * 30);
        // No flush follows, so this pixel depends on the raster's destruction at the end of the
        // block.
        raster.pixel(MapPoint{3, 4}, kRed);
    }
    EXPECT_EQ(image.pixel(3, 4), kRed);
    EXPECT_EQ(countColor(image, kBlue), 40 * 30 - 1);
}

// Whether a number is on the annotation step equals the remainder's answer, also for negative numbers
// and steps and at the ends of the range.
TEST(AnnotationStep, AgreesWithTheRemainder) {
    // INT_MIN is included because its magnitude does not fit in an int, and 0 because it stands
    // for no step at all.
    const int steps[] = {0, 1, 2, 3, 5, 7, 10, 50, 64, 100, 1000, 999983, -1, -5, -50, INT_MAX, INT_MIN};
    const std::int32_t numbers[] = {0,       1,        2,        3,           4,       5,       7,
                                    10,      49,       50,       51,          99,      100,     101,
                                    640,     1000,     999983,   1999966,     -1,      -5,      -50,
                                    -51,     -100,     INT_MAX,  INT_MAX - 1, INT_MIN, INT_MIN + 1};
    for (const int step : steps) {
        const mapview::AnnotationStep onStep(step);
        EXPECT_EQ(onStep.any(), step != 0);
        for (const std::int32_t n : numbers) {
            // The zero test comes first to avoid dividing by zero. The 64-bit operands matter for
            // INT_MIN % -1, which overflows in int. A negative pair works like a positive one: -50
            // % -5 is 0, so -50 is on the step.
            const bool want = step != 0 && std::int64_t(n) % std::int64_t(step) == 0;
            EXPECT_EQ(onStep(n), want) << n << " step " << step;
        }
    }
    std::mt19937 random(3);
    for (int i = 0; i < 200000; ++i) {
        // Steps run from -1000 to 999, so 0 comes up about 100 times in the 200000 rounds, while
        // the numbers span the whole 32-bit range.
        const int step = int(random() % 2000) - 1000;
        const auto n = std::int32_t(random());
        EXPECT_EQ(mapview::AnnotationStep(step)(n), step != 0 && std::int64_t(n) % step == 0)
            << n << " step " << step;
    }
}

} // namespace
