// The well search both line editors run before their well reports, with its progress windows and messages.
#include "lines/WellSearch.h"

#include "app/zelmorApp.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <memory>

namespace lines {

// False means that one of the two database reads failed and its message was shown. By the time the
// wells are read, out already holds the polyline, so it is complete only after true.
bool FindLineWells(QWidget* parent, CzelmorApp& app, std::int64_t lineRowid, const QString& lineName,
                   const QString& projectionId, LineWells& out) {
    using platform::ui;
    out = {};
    auto polyline = LoadLinePolyline(*app.m_mainDb, lineRowid);
    if (!polyline) {
        ui().messageBox(polyline.message());
        return false;
    }
    out.polyline = std::move(*polyline);
    if (out.polyline.empty()) {
        ui().messageBox(QStringLiteral("No CDP coordinates of line %1").arg(lineName));
        // A line without coordinates is no failure: the caller gets true with wells and distances
        // still empty, and must not take true as proof that a search ran.
        return true;
    }
    std::unique_ptr<platform::Progress> querying = ui().createProgress(parent);
    querying->start(QStringLiteral("Querying wells table..."), 0, 1);
    auto wells = LoadWellsOfProjection(*app.m_mainDb, projectionId);
    querying->finish();
    if (!wells) {
        ui().messageBox(wells.message());
        return false;
    }
    out.wells = std::move(*wells);
    std::vector<geo::IntPoint> points;
    // One point per polyline entry in the same order, so an index means the same place in both.
    points.reserve(out.polyline.size());
    for (const app::CdpPoint& p : out.polyline)
        points.push_back({p.easting, p.northing});
    std::unique_ptr<platform::Progress> searching = ui().createProgress(parent);
    out.distances = ComputeWellDistances(points, out.wells, *searching);
    return true;
}

} // namespace lines
