/*
 * Stores a display density in 3D projects and decides from it which of their lines are drawn. The
 * two setters copy the values through apply and then switch on the view-wide flags, which
 * IlXlLineShown does not consult.
 */
#include "mapview/IlXlDensity.h"

#include <cstdint>

namespace mapview {

namespace {

void apply(MapProject3D& project, const IlXlDensity& density) {
    project.extra_il = density.ilShift;
    project.extra_xl = density.xlShift;
    project.ilxl_step = density.step;
}

} // namespace

bool IlXlLineShown(const MapProject3D& project, int number, bool isInline) {
    if (!project.draw || project.ilxl_step == 0) return false;
    const std::int64_t shift = isInline ? project.extra_il : project.extra_xl;
    // The 64-bit subtraction cannot overflow. With step 100 and shift 5, numbers 205 and -95 are
    // shown and 200 is not.
    return (std::int64_t(number) - shift) % project.ilxl_step == 0;
}

void SetDensityAll(ViewState& state, const IlXlDensity& density) {
    for (MapProject3D& project : state.m_projects3D)
        apply(project, density);
    state.m_showInlines = 1;
    state.m_showXlines = 1;
}

void SetDensitySelected(ViewState& state, const std::vector<int>& projectIndexes,
                        const IlXlDensity& density) {
    for (const int i : projectIndexes)
        if (i >= 0 && std::size_t(i) < state.m_projects3D.size())
            apply(state.m_projects3D[std::size_t(i)], density);
    state.m_showInlines = 1;
    state.m_showXlines = 1;
}

} // namespace mapview
