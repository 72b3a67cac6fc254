/*
 * Checks the geometry library's hull object on small integer point sets with known rings, on a
 * random cloud and under cancellation. Points go to ComputeConvexHull with a progress object, or
 * to ComputeConcaveEnvelope without one, and the result carries a status, a message and a pointer
 * to the ring the CHull itself keeps. So the CHull must outlive the use of that pointer, and the
 * next computation replaces the ring. Rings are closed and start at the leftmost point, the lowest
 * among equals. For the convex hull, input without area is a success with an empty ring.
 */
#include "geo/Hull.h"

#include "support/Printers.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace geo;

namespace {

using Points = std::vector<IntPoint>;

// The ring is returned by value because r.hull points into the local CHull, which dies at the
// closing brace. The checks are EXPECT since ASSERT needs a function returning void, so a null
// pointer falls back to an empty ring.
Points convexHull(const Points& points) {
    CHull hull;
    platform::NullProgress progress;
    const HullResult r = hull.ComputeConvexHull(points, progress);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.hull, &hull.hull());
    return r.hull ? *r.hull : Points{};
}

// Twice the signed area of the triangle a, b, c: positive when c lies left of the direction from a
// to b, 0 on its line. For (0,0), (10,0), (0,10) it is 10 * 10 - 0 * 0 = 100. The widening comes
// before the subtraction, as differences near 100000 give products near 10^10, beyond 32 bits.
std::int64_t crossOf(IntPoint a, IntPoint b, IntPoint c) {
    return (std::int64_t(b.x) - a.x) * (std::int64_t(c.y) - a.y) -
           (std::int64_t(b.y) - a.y) * (std::int64_t(c.x) - a.x);
}

TEST(Hull, ConvexHullCases) {
    const struct {
        const char* what;
        Points input;
        Points hull;
    } cases[] = {
        {"two points", {{0, 0}, {5, 5}}, {}},
        {"square with its centre",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"shuffled square",
         {{5, 5}, {10, 10}, {0, 10}, {10, 0}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"copy of the pivot",
         {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"duplicates everywhere",
         {{10, 10}, {0, 0}, {10, 10}, {10, 0}, {0, 10}, {10, 0}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"points on the first ray",
         {{0, 0}, {2, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"points on the last ray",
         {{0, 0}, {10, 0}, {10, 10}, {0, 3}, {0, 7}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"evenly spaced along an edge",
         {{0, 0}, {10, 0}, {10, 2}, {10, 4}, {10, 6}, {10, 8}, {10, 10}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},
        {"one point three times", {{4, 4}, {4, 4}, {4, 4}}, {}},
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}},
        {"pivot on a vertical edge", {{0, 5}, {0, 0}, {6, 3}, {0, 2}}, {{0, 0}, {6, 3}, {0, 5}, {0, 0}}},
        {"negative coordinates",
         {{-10, -10}, {-20, 0}, {-10, 10}, {0, 0}, {-10, 0}},
         {{-20, 0}, {-10, -10}, {0, 0}, {-10, 10}, {-20, 0}}},
    };
    // Whole vectors are compared, so the starting corner, the direction and the closing copy count
    // too.
    for (const auto& c : cases)
        EXPECT_EQ(convexHull(c.input), c.hull) << c.what;
}

TEST(Hull, RandomCloudGivesStrictlyConvexCornersCounterClockwise) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-50000, 50000);
    Points points;
    // Cutting to thousands leaves few distinct rows and columns, so the cloud is full of collinear
    // runs. The seed is fixed but the distribution's algorithm is up to the standard library,
    // which is why properties are checked below and not fixed corners.
    for (int i = 0; i < 20000; ++i)
        points.push_back({coord(rng) / 1000 * 1000 + coord(rng) % 7, coord(rng) / 1000 * 1000});
    const Points hull = convexHull(points);
    ASSERT_GE(hull.size(), 4u);
    // ASSERT, because the last loop reads hull[i + 1] up to index corners, which is this closing
    // copy.
    ASSERT_EQ(hull.front(), hull.back());
    const std::size_t corners = hull.size() - 1;
    // The first corner is the leftmost point, the lowest among those.
    const IntPoint pivot = *std::min_element(points.begin(), points.end(), [](IntPoint a, IntPoint b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    EXPECT_EQ(hull.front(), pivot);
    for (std::size_t i = 0; i < corners; ++i) {
        // Every turn is strictly to the left: no collinear or reflex corner.
        EXPECT_GT(crossOf(hull[i], hull[(i + 1) % corners], hull[(i + 2) % corners]), 0) << i;
    }
    // No input point lies outside any edge.
    for (const IntPoint& p : points)
        for (std::size_t i = 0; i < corners; ++i)
            ASSERT_GE(crossOf(hull[i], hull[i + 1], p), 0);
}

TEST(Hull, ConvexHullReportsProgressUnderItsTitle) {
    Points points;
    // 7919 shares no factor with 1000, so x takes each value from 0 to 999 once and no two points
    // coincide.
    for (int i = 0; i < 1000; ++i)
        points.push_back({(i * 7919) % 1000, (i * 104729) % 997});
    CHull hull;
    support::RecordingProgress progress;
    const HullResult r = hull.ComputeConvexHull(points, progress);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(progress.titles(), QStringList{"Calculating envelop..."});
    EXPECT_EQ(progress.lower(), 0);
    EXPECT_EQ(progress.upper(), 1000);
    // Batches of about a hundred updates, never beyond the range.
    EXPECT_GE(progress.steps(), 50);
    EXPECT_LE(progress.steps(), 250);
    EXPECT_LE(progress.pos(), progress.upper());
    EXPECT_TRUE(progress.finished());
}

TEST(Hull, CancelledScanLeavesNoHullAndNoMessage) {
    Points points;
    for (int i = 0; i < 1000; ++i)
        points.push_back({(i * 7919) % 1000, (i * 104729) % 997});
    // An uncancelled run over these points takes at least 50 steps, so all three cancels fall
    // inside the scan. A step count equal to cancelAt means that nothing is reported after the
    // refused step.
    for (int cancelAt : {1, 5, 40}) {
        CHull hull;
        support::RecordingProgress progress(cancelAt);
        const HullResult r = hull.ComputeConvexHull(points, progress);
        EXPECT_EQ(r.status, HullStatus::Cancelled) << cancelAt;
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.hull, nullptr);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_TRUE(hull.hull().empty());
        EXPECT_EQ(progress.steps(), cancelAt);
        EXPECT_TRUE(progress.finished());
    }
    // The same points without a cancel give a hull.
    CHull hull;
    support::RecordingProgress progress;
    EXPECT_TRUE(hull.ComputeConvexHull(points, progress).ok());
    EXPECT_FALSE(hull.hull().empty());
}

TEST(Hull, ProgressFromTheUiCanCancelTheScan) {
    support::ScriptedUi ui;
    ui.cancelProgressAtStep(3);
    Points points;
    for (int i = 0; i < 5000; ++i)
        points.push_back({(i * 7919) % 5000, (i * 104729) % 4999});
    CHull hull;
    auto progress = platform::ui().createProgress();
    const HullResult r = hull.ComputeConvexHull(points, *progress);
    EXPECT_EQ(r.status, HullStatus::Cancelled);
    ASSERT_EQ(ui.progresses().size(), 1u);
    EXPECT_EQ(ui.progresses().front()->steps(), 3);
    EXPECT_TRUE(ui.messages().empty());
}

TEST(Hull, RecomputingReplacesThePreviousHull) {
    CHull hull;
    platform::NullProgress progress;
    // The argument vectors are temporaries, gone at the end of the statement, so the ring read
    // later has to be the object's own.
    ASSERT_TRUE(hull.ComputeConvexHull({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, progress).ok());
    ASSERT_TRUE(hull.ComputeConvexHull({{0, 0}, {5, 0}, {0, 5}}, progress).ok());
    EXPECT_EQ(hull.hull(), (Points{{0, 0}, {5, 0}, {0, 5}, {0, 0}}));
    ASSERT_TRUE(hull.ComputeConvexHull({{0, 0}, {5, 0}}, progress).ok());
    EXPECT_TRUE(hull.hull().empty());
}

TEST(Hull, ConcaveEnvelopeOrdersEveryPointByAngleAndEmptiesTheInput) {
    CHull hull;
    Points points{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    HullResult r = hull.ComputeConcaveEnvelope(points);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.hull, (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(points.empty());

    // Inner points stay: the ring follows the angle around the leftmost-lowest point.
    points = {{5, 5}, {0, 0}, {10, 0}, {0, 10}, {10, 10}, {8, 2}};
    r = hull.ComputeConcaveEnvelope(points);
    ASSERT_TRUE(r.ok());
    // Seen from (0,0), the angle is 0 degrees for (10,0), about 14 for (8,2), 45 for (5,5) and
    // (10,10), and 90 for (0,10).
    EXPECT_EQ(*r.hull, (Points{{0, 0}, {10, 0}, {8, 2}, {5, 5}, {10, 10}, {0, 10}, {0, 0}}));

    // Nearer first on a common ray.
    points = {{10, 10}, {0, 0}, {5, 5}, {10, 0}};
    r = hull.ComputeConcaveEnvelope(points);
    EXPECT_EQ(*r.hull, (Points{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 0}}));

    points.clear();
    r = hull.ComputeConcaveEnvelope(points);
    // No points at all is a success with a pointer to an empty ring, unlike a cancelled convex
    // scan, whose pointer is null.
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.hull->empty());
}

} // namespace
