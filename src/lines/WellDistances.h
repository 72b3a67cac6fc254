#pragma once

#include "app/CdpAtPoint.h"
#include "geo/GeoTypes.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

// How far the wells of a projection lie from a processed line's CDP polyline, for the nearest-well and
// wells-in-a-strip reports.
namespace lines {

// One well of the projection as the wells table holds it (coordinates in stored units).
struct WellPoint {
    std::int64_t rowid = 0;
    QString name;
    geo::IntPoint point;
};

// One well's distance from the line: stored units (metres times 100) truncated toward zero, the foot of
// the perpendicular on the nearest segment, that segment's ends in polyline order, and the well point.
struct WellDistance {
    std::int64_t wellId = 0;
    QString well;
    int distance = 0;
    geo::IntPoint foot;
    geo::IntPoint segmentStart;
    geo::IntPoint segmentEnd;
    geo::IntPoint wellPoint;

    // 1 when the well lies strictly to the right of the segment's direction.
    int side() const;
    // Whole metres, truncated toward zero, negative on the right of the line.
    int signedMetres() const;
};

// The line's CDP points in the order the query returns them.
platform::Result<std::vector<app::CdpPoint>> loadCdpPolyline(CSqliteDB& db, const QString& lineRowid);
// The wells of the projection in query order.
platform::Result<std::vector<WellPoint>> loadWellsOfProjection(CSqliteDB& db, const QString& projectionId);

// One record per well in well order, stepping progress once per well; a cancelled step ends the loop and
// the records made so far stay. The first of equal distances wins; a line of one point is a segment of
// zero length at it, and a line without points gives no record.
std::vector<WellDistance> computeWellDistances(const std::vector<app::CdpPoint>& polyline,
                                               const std::vector<WellPoint>& wells,
                                               platform::Progress& progress);

// The first record of the smallest distance; nullptr for none.
const WellDistance* nearestWell(const std::vector<WellDistance>& records);

} // namespace lines
