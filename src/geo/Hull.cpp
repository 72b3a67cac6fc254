#include "geo/Hull.h"

#include <algorithm>
#include <cstdint>
#include <new>

using geo::HullResult;
using geo::HullStatus;
using geo::IntPoint;

namespace {

// One input point during a hull computation.
using Wide = __int128;

struct HullWorkPoint {
    int x;
    int y;
    // Squared distance to the pivot.
    Wide distance;
};

// (b - a) x (c - a), exact: positive when a -> b -> c turns counter-clockwise.
Wide cross(const HullWorkPoint& a, const HullWorkPoint& b, const HullWorkPoint& c) {
    const std::int64_t bx = std::int64_t(b.x) - a.x, by = std::int64_t(b.y) - a.y;
    const std::int64_t cx = std::int64_t(c.x) - a.x, cy = std::int64_t(c.y) - a.y;
    return Wide(bx) * cy - Wide(by) * cx;
}

Wide squaredDistance(const HullWorkPoint& a, const HullWorkPoint& b) {
    const std::int64_t dx = std::int64_t(a.x) - b.x, dy = std::int64_t(a.y) - b.y;
    return Wide(dx) * dx + Wide(dy) * dy;
}

bool byEastingThenNorthing(const HullWorkPoint& a, const HullWorkPoint& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Counter-clockwise order around the pivot, starting from the direction straight below it, nearer points
// first on a common ray; copies of the pivot come first. Every point lies east of the pivot or straight
// above it, so the sign of the cross product is an exact angle comparison.
struct AroundPivot {
    HullWorkPoint pivot;
    bool operator()(const HullWorkPoint& a, const HullWorkPoint& b) const {
        const bool aAtPivot = a.x == pivot.x && a.y == pivot.y;
        const bool bAtPivot = b.x == pivot.x && b.y == pivot.y;
        if (aAtPivot || bAtPivot) return aAtPivot && !bAtPivot;
        const Wide c = cross(pivot, a, b);
        if (c != 0) return c > 0;
        return a.distance < b.distance;
    }
};

void fillDistances(std::vector<HullWorkPoint>& work) {
    for (HullWorkPoint& w : work)
        w.distance = squaredDistance(w, work.front());
}

} // namespace

HullResult CHull::ComputeConvexHull(const std::vector<IntPoint>& points, platform::Progress& progress) {
    m_hull.clear();
    HullResult result;
    if (points.size() < 3) {
        result.hull = &m_hull;
        return result;
    }

    std::vector<HullWorkPoint> work;
    std::vector<int> stack;
    try {
        work.resize(points.size());
    } catch (const std::bad_alloc&) {
        result.status = HullStatus::Failed;
        result.message = QStringLiteral("Not enough memory for the input points!");
        return result;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        work[i] = {points[i].x, points[i].y, 0};

    // The pivot is the smallest easting, the smallest northing among those; a point given twice is one
    // corner.
    std::sort(work.begin(), work.end(), byEastingThenNorthing);
    work.erase(
        std::unique(work.begin(), work.end(),
                    [](const HullWorkPoint& a, const HullWorkPoint& b) { return a.x == b.x && a.y == b.y; }),
        work.end());
    const int n = static_cast<int>(work.size());
    if (n < 3) {
        result.hull = &m_hull;
        return result;
    }
    fillDistances(work);
    std::sort(work.begin() + 1, work.end(), AroundPivot{work.front()});

    try {
        stack.reserve(work.size());
    } catch (const std::bad_alloc&) {
        result.status = HullStatus::Failed;
        result.message = QStringLiteral("Not enough memory for the verem!");
        return result;
    }

    progress.start(QStringLiteral("Calculating envelop..."), 0, n);
    // The bar moves with the candidate index, in about a hundred steps.
    const long long batch = std::max(1, n / 100);
    long long tests = 0;

    stack.push_back(0);
    stack.push_back(1);
    int k = 2;
    while (k < n) {
        if (stack.size() < 2) {
            stack.push_back(k++);
            continue;
        }
        const HullWorkPoint& a = work[stack[stack.size() - 2]];
        const HullWorkPoint& b = work[stack.back()];
        const HullWorkPoint& c = work[k];
        const Wide turn = cross(a, b, c);
        if (turn > 0) {
            stack.push_back(k++);
        } else if (turn < 0) {
            stack.pop_back();
        } else if (squaredDistance(a, c) > squaredDistance(a, b)) {
            // Collinear and farther: the top lies on the edge towards the candidate and is no corner.
            stack.pop_back();
        } else {
            // Collinear and not farther: the candidate lies on the edge already found.
            ++k;
        }
        if (++tests % batch == 0) {
            progress.setPos(std::min(k, n) - 1);
            if (!progress.step()) {
                progress.finish();
                result.status = HullStatus::Cancelled;
                return result;
            }
        }
    }
    progress.finish();

    // All points on one line span no area: no polygon.
    if (stack.size() < 3) {
        result.hull = &m_hull;
        return result;
    }
    m_hull.reserve(stack.size() + 1);
    for (int i : stack)
        m_hull.push_back({work[i].x, work[i].y});
    m_hull.push_back(m_hull.front());
    result.hull = &m_hull;
    return result;
}

HullResult CHull::ComputeConcaveEnvelope(std::vector<IntPoint>& points) {
    m_hull.clear();
    HullResult result;
    std::vector<HullWorkPoint> work;
    try {
        work.resize(points.size());
        m_hull.reserve(points.size() + 1);
    } catch (const std::bad_alloc&) {
        result.status = HullStatus::Failed;
        result.message = QStringLiteral("Not enough memory for the poligons!");
        return result;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        work[i] = {points[i].x, points[i].y, 0};
    points.clear();
    result.hull = &m_hull;
    if (work.empty()) return result;

    std::sort(work.begin(), work.end(), byEastingThenNorthing);
    fillDistances(work);
    std::stable_sort(work.begin() + 1, work.end(), AroundPivot{work.front()});
    for (const HullWorkPoint& w : work)
        m_hull.push_back({w.x, w.y});
    m_hull.push_back(m_hull.front());
    return result;
}
