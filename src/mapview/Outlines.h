#pragma once

#include "mapview/MapRect.h"
#include "mapview/ViewState.h"

#include <vector>

namespace mapview {

// One stored row of the country border (ident) or of a river (river_id), in stored units.
struct OutlineRow {
    int ident = 0;
    int interval = 0;
    int easting = 0;
    int northing = 0;
};

// Puts the border or river rows, in the order given, into a display list in place of what it held. Without a
// frame every row is a point. With one, each two consecutive rows are a segment clipped to the frame in
// whole metres: a kept segment gives its two (clipped) ends, and with breakAtIntervals a pair of rows of
// two intervals is never joined.
void LoadOutline(DisplayList<MapOutlinePoint>& out, const std::vector<OutlineRow>& rows, const MapRect* frame,
                 int factor, bool breakAtIntervals);

} // namespace mapview
