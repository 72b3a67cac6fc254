#pragma once

#include "mapview/ViewState.h"

#include "geo/GeoTypes.h"

namespace mapview {

// The two ends of the inline or crossline being clipped, from the lowest to the highest number of the
// other direction.
struct IlXlEnds {
    geo::RealPoint a;
    geo::RealPoint b;
};

// A coordinate of the map rounded to the nearest stored unit (halves away from below), held inside int.
int RoundStored(double value);

// The bin grid of a shown 3D project.
geo::BinGrid GridOf(const MapProject3D& project);

// Intersects inline (list is state.m_inlines) or crossline (list is state.m_xlines) number of project
// projectIndex with the project's outline and appends one record per crossing, ordered along the line,
// each saying whether the stretch to the next one lies inside. Returns the number of records appended.
int ClipIlXlLine(ViewState& state, DisplayList<MapIlXlLine>& list, int number, int projectIndex);

// 1 when a ray from midpoint crosses the project's outline edges an odd number of times. The ray runs
// east to rayEnd.x when the line runs more north-south than east-west, else north to rayEnd.y.
int IsStretchInsidePoligon(const ViewState& state, const geo::RealPoint& midpoint, int projectIndex,
                           const geo::RealPoint& rayEnd, const IlXlEnds& ends);

} // namespace mapview
