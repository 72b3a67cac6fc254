#pragma once

#include "mapview/ViewState.h"

#include <vector>

namespace mapview {

// The density of a 3D project's inline and crossline display: every step-th line, counted from the shift.
struct IlXlDensity {
    int step = 100; // "devidable by:"; 0 draws none
    int ilShift = 0;
    int xlShift = 0;
};

// Whether inline (isInline) or crossline number of the project is drawn at its density: the project is
// drawn, its step is not 0 and (number - shift) leaves no remainder (truncating division).
bool IlXlLineShown(const MapProject3D& project, int number, bool isInline);

// Gives every shown 3D project the density and switches inlines and crosslines on.
void SetDensityAll(ViewState& state, const IlXlDensity& density);
// Gives the projects at these indexes of m_projects3D the density (other indexes are ignored) and
// switches inlines and crosslines on, also when there is no index.
void SetDensitySelected(ViewState& state, const std::vector<int>& projectIndexes, const IlXlDensity& density);

} // namespace mapview
