#pragma once

#include "app/CdpAtPoint.h"
#include "geo/GeoTypes.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;
class CzelmorApp;
class QWidget;

namespace platform {
class Progress;
}

namespace lines {

// A well of the line's projection system as the well searches read it, coordinates in stored units.
struct WellRow {
    std::int64_t rowid = 0;
    QString name;
    geo::IntPoint point;
};

// How far a well lies from the nearest segment of a line, all in stored units.
struct WellDistance {
    std::int64_t wellRowid = 0;
    // Truncated toward zero.
    std::int64_t distance = 0;
    geo::IntPoint foot;
    geo::IntPoint segmentStart;
    geo::IntPoint segmentEnd;
    geo::IntPoint well;
    // Where the nearest point lies on the line, for its CDP (app::CdpAtNearestPoint).
    geo::PolylineFoot nearest;
};

// The CDP points of a line in stored order: "%s\n%s" of the query and its error on failure.
platform::Result<std::vector<app::CdpPoint>> LoadLinePolyline(CSqliteDB& db, std::int64_t lineRowid);

// The wells of a projection system in the order of the wells query.
platform::Result<std::vector<WellRow>> LoadWellsOfProjection(CSqliteDB& db, const QString& projectionId);

// A line's CDP polyline, the wells of its projection and each well's distance from the line, in the
// wells' order: what the editors' nearest-well and wells-in-a-strip reports work from.
struct LineWells {
    std::vector<app::CdpPoint> polyline;
    std::vector<WellRow> wells;
    std::vector<WellDistance> distances;
};

// Reads the line and the wells and measures them under the two progress windows. False after a message
// on a failed query; a line without CDP points says so and leaves the distances empty.
bool FindLineWells(QWidget* parent, CzelmorApp& app, std::int64_t lineRowid, const QString& lineName,
                   const QString& projectionId, LineWells& out);

// The distance of each well to the nearest segment of the polyline, in the wells' order: the first of
// equal distances wins. A polyline of one point is one segment of zero length. The progress runs over
// the wells; a cancel stops the search and keeps the records so far (cancelled is then set).
std::vector<WellDistance> ComputeWellDistances(const std::vector<geo::IntPoint>& polyline,
                                               const std::vector<WellRow>& wells,
                                               platform::Progress& progress, bool* cancelled = nullptr);

// The record with the smallest distance, the first among equals; -1 for none.
int NearestWellIndex(const std::vector<WellDistance>& records);

// 1 when the well lies strictly to the right of its segment's direction; 0 on a segment of zero length.
int WellSide(const WellDistance& record);

// Metres of a distance: the stored value divided by factor, truncated toward zero, negated on the
// right-hand side.
std::int64_t SignedMetres(const WellDistance& record, int factor);

// The nearest-well report after its header, without the elapsed time.
QString FormatNearestWellReport(const QString& lineName, const WellRow& well, const WellDistance& record,
                                int cdp, int factor);

// The lines that open the strip report, its column header included; nameWidth as "%*s" takes it
// (negative: left-aligned).
QString FormatWellStripHeader(int nameWidth);
// One row of the strip report: "%4d. %*s\t%10d\t%10.2f\t%10.2f\t%10d\n".
QString FormatWellStripRow(int number, const WellRow& well, std::int64_t metres, int cdp, int factor,
                           int nameWidth);

} // namespace lines
