#pragma once

#include "geo/GeoTypes.h"
#include "platform/Progress.h"

#include <QString>

#include <vector>

namespace geo {

enum class HullStatus {
    Done,      // hull holds the polygon (empty when the points span no area)
    Cancelled, // the person cancelled: no hull and nothing to report
    Failed,    // no hull; message says why
};

// Outcome of a hull computation. hull points into the CHull that made it, and only when status is Done.
struct HullResult {
    HullStatus status = HullStatus::Done;
    const std::vector<IntPoint>* hull = nullptr;
    QString message;
    bool ok() const { return status == HullStatus::Done; }
};

} // namespace geo

// Turns a set of points into a closed polygon: the convex hull, or the points ordered by angle around the
// leftmost one.
class CHull {
public:
    // Convex hull (Graham scan) of the points: its corners counter-clockwise from the leftmost-lowest point,
    // closed by that point again. Duplicate points count once; points on an edge are not corners.
    geo::HullResult ComputeConvexHull(const std::vector<geo::IntPoint>& points, platform::Progress& progress);
    // Every point ordered by its angle around the leftmost-lowest point, closed by the first again.
    // Empties points.
    geo::HullResult ComputeConcaveEnvelope(std::vector<geo::IntPoint>& points);

    const std::vector<geo::IntPoint>& hull() const { return m_hull; }

private:
    std::vector<geo::IntPoint> m_hull;
};
