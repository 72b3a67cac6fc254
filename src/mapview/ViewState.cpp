/*
 * Works on the map's object lists and on the extent, zoom window and annotation settings kept
 * beside them. The lists refer to each other by position: a CDP point holds its line's index in
 * vL, a line its project's index in vP2D, so removing entries means renumbering those references,
 * as RemoveLines() does. ComputeExtent() derives the extent from the lists, or SetFrame() takes it
 * from a frame, and PrepareTransform() fits the zoom window to it while that window is null.
 * Zooming and moving change only the zoom window.
 */
#include "mapview/ViewState.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace mapview {

namespace {

// The running extent, kept wider than int so that widening near the limits cannot wrap.
struct Extent {
    // Each minimum starts above its maximum, so the first value put in sets both ends of its axis.
    std::int64_t minE = INT_MAX;
    std::int64_t maxE = INT_MIN;
    std::int64_t minN = INT_MAX;
    std::int64_t maxN = INT_MIN;

    void easting(std::int64_t e) {
        minE = std::min(minE, e);
        maxE = std::max(maxE, e);
    }
    void northing(std::int64_t n) {
        minN = std::min(minN, n);
        maxN = std::max(maxN, n);
    }
    void point(std::int64_t e, std::int64_t n) {
        easting(e);
        northing(n);
    }
    template <typename List> void points(const List& list) {
        for (const auto& p : list)
            point(p.easting, p.northing);
    }
};

// A value beyond the int range sticks at the limit instead of wrapping to the other sign.
int clampedToInt(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

// Every project or well falls into exactly one of two counts, so the total is their sum: 5 wells
// with 2 in the frame give m_wellCount 3 and m_wellsInFrameCount 2. The counts are a snapshot; run
// this again after the lists or the inFrame flags change.
void ViewState::CountObjects() {
    m_projects3DCount = m_projects3DInFrameCount = 0;
    for (const MapProject3D& p : m_projects3D)
        ++(p.inFrame != 0 ? m_projects3DInFrameCount : m_projects3DCount);
    m_wellCount = m_wellsInFrameCount = 0;
    for (const MapWell& w : m_wells)
        ++(w.inFrame != 0 ? m_wellsInFrameCount : m_wellCount);
    m_upholeCount = int(std::min<std::size_t>(m_upholes.size(), INT_MAX));
}

void ViewState::ResetDisplayLists() {
    m_frameSet = 0;
    m_showGrid = 0;
    // This 0 does not last, as AnnotationDefaults() at the end writes 1. m_pointPixels below does
    // keep its 2, because its defaults entry is kKeep.
    m_horizontalLabels = 0;
    m_pointPixels = 2;
    m_markedPoint = MapPoint();
    m_elevationOneKind = 0;
    m_elevationShowSources = 0;

    m_drawn2DLines = m_drawnSps2D = m_drawnReceivers2D = m_drawnSources2D = 0;
    m_drawnSps3D = m_drawnReceivers3D = m_drawnSources3D = 0;
    m_drawnWells = m_drawnUpholes = m_drawnPoligons3D = m_drawnInlines = m_drawnXlines = m_drawnPermits = 0;

    m_showCdpCloud = m_show3DEnvelopes = m_showBorder = m_showRivers = 0;
    m_showWells = m_showWellsInFrame = m_showUpholes = m_showPermits = 0;
    m_show2DReceivers = m_show2DSources = m_show3DReceivers = m_show3DSources = 0;
    m_showInlines = m_showXlines = 0;

    m_cdpPointCount = m_receiver2DCount = m_source2DCount = m_receiver3DCount = m_source3DCount = 0;
    m_cdpLineCount = m_projects3DCount = m_projects3DInFrameCount = m_selectedCdpCount = 0;
    m_wellCount = m_wellsInFrameCount = m_upholeCount = 0;

    // clear() keeps the capacity; a cleared map should give the memory of a large load back.
    auto release = [](auto& list) { std::decay_t<decltype(list)>().swap(list); };
    release(vP2D);
    release(vL);
    release(vC);
    release(m_envelopeProjects2D);
    release(vP2DSPS);
    release(vAL);
    release(vR2D);
    release(vS2D);
    release(m_relations2D);
    release(m_envelopePoints2D);
    release(m_projects3D);
    release(m_poligonPoints);
    release(m_inlines);
    release(m_xlines);
    release(m_spsProjects3D);
    release(m_swathes);
    release(m_receivers3D);
    release(m_sources3D);
    release(m_envelopeProjects3D);
    release(m_envelopePoints3D);
    release(vector_cloud);
    release(m_wells);
    release(m_upholes);
    release(m_vspPoints);
    release(m_borderPoints);
    release(m_riverPoints);
    release(m_permits);
    release(m_permitPoints);
    release(m_elevationReceivers);
    release(m_elevationSources);
    release(m_spreadSources);
    release(m_spreadReceivers);
    m_currentSpreadRecord = -1;

    ClearRequests();

    m_comboAllSwitchedOn.fill(1);

    m_fontSize = kFontSizeDefault;
    m_tickSize = kTickSizeDefault;
    m_pointSize = kPointSizeDefault;

    m_regionalProjectId.clear();

    AnnotationDefaults();
}

namespace {

// The values the three annotation commands write; kKeep leaves a member as it is.
constexpr int kKeep = INT_MIN;
// One row ties a member to the values the three commands give it. A new annotation member needs a
// row here, or none of the commands will touch it.
struct AnnotationRow {
    int ViewState::*member;
    int defaults;
    int setAll;
    int clearAll;
};
constexpr AnnotationRow kAnnotationRows[] = {
    {&ViewState::m_annCdpProjectNames, 1, 1, 0},
    {&ViewState::m_annCdpLineNames, 1, 1, 0},
    {&ViewState::m_annCdpLineEnds, 1, 1, 0},
    {&ViewState::m_annCdpFrequency, 50, 50, 0},
    {&ViewState::m_annPoligonNames, 1, 1, 0},
    {&ViewState::m_annPoligonCorners, 0, 1, 0},
    {&ViewState::m_annInlineEnds, 0, 1, 0},
    {&ViewState::m_annXlineEnds, 0, 1, 0},
    {&ViewState::m_annIlXlFrequency, 0, kKeep, kKeep},
    {&ViewState::m_annSps2DProjectNames, 1, 1, 0},
    {&ViewState::m_annReceivers2DLineNames, 1, 1, 0},
    {&ViewState::m_annReceivers2DEnds, 1, 1, 0},
    {&ViewState::m_annReceivers2DFrequency, 50, 50, 0},
    {&ViewState::m_annSources2DLineNames, 0, 1, 0},
    {&ViewState::m_annSources2DEnds, 0, 1, 0},
    {&ViewState::m_annSources2DFrequency, 0, 50, 0},
    {&ViewState::m_annSps3DProjectNames, 1, 1, 0},
    {&ViewState::m_annReceivers3DLineNumbers, 0, 1, 0},
    {&ViewState::m_annReceivers3DEnds, 0, 1, 0},
    {&ViewState::m_annSources3DLineNumbers, 0, 1, 0},
    {&ViewState::m_annSources3DEnds, 0, 1, 0},
    {&ViewState::m_annReceivers3DFrequency, 0, 0, 0},
    {&ViewState::m_annSources3DFrequency, 0, 0, 0},
    {&ViewState::m_annWellNames, 0, 1, 0},
    {&ViewState::m_annUpholeNames, 0, 1, 0},
    {&ViewState::m_annPermitNames, 0, 1, 0},
    {&ViewState::m_connectReceivers3D, 1, 1, 0},
    {&ViewState::m_connectSources3D, 1, 1, 0},
    {&ViewState::m_horizontalLabels, 1, 1, 1},
    {&ViewState::m_pointPixels, kKeep, kKeep, 0},
};

// Left and top edges inclusive, right and bottom exclusive.
bool inBox(const MapRect& box, const MapCdpPoint& p) {
    // A box with left >= right or top >= bottom holds no point, so callers must pass one with
    // ordered edges and some width and height.
    return p.easting >= box.left && p.easting < box.right && p.northing >= box.top && p.northing < box.bottom;
}

// column selects the command's values and row.member the place they go, so one loop serves all
// three commands.
void writeAnnotation(ViewState& state, int AnnotationRow::*column) {
    for (const AnnotationRow& row : kAnnotationRows)
        if (row.*column != kKeep) state.*row.member = row.*column;
}

} // namespace

void ViewState::AnnotationDefaults() {
    writeAnnotation(*this, &AnnotationRow::defaults);
}

void ViewState::AnnotationSetAll() {
    writeAnnotation(*this, &AnnotationRow::setAll);
}

// Not everything becomes 0: m_horizontalLabels is written as 1 and m_annIlXlFrequency is left as
// it is.
void ViewState::AnnotationClearAll() {
    writeAnnotation(*this, &AnnotationRow::clearAll);
}

// Takes a tenth off each side, so a window 1000 wide shrinks to 800. ZoomOut() adds a tenth of the
// current size to each side, giving 960, so the two do not cancel out.
bool ViewState::ZoomIn() {
    const std::int64_t w = std::int64_t(m_zoomWindow.right) - m_zoomWindow.left;
    const std::int64_t h = std::int64_t(m_zoomWindow.bottom) - m_zoomWindow.top;
    // The height is negative when bottom is smaller than top, hence std::abs. Under 20 units the
    // window is left unchanged and the caller is told by false.
    if (std::abs(h) < 20) return false;
    InflateZoomWindow(-(w / 10), -(h / 10));
    return true;
}

void ViewState::ZoomOut() {
    const std::int64_t w = std::int64_t(m_zoomWindow.right) - m_zoomWindow.left;
    const std::int64_t h = std::int64_t(m_zoomWindow.bottom) - m_zoomWindow.top;
    InflateZoomWindow(w / 10, h / 10);
}

// dx and dy carry the sign of the width and height they come from, so this works for either
// orientation: zooming out with top 1000 and bottom 0 passes dy = -100 and gives top 1100 and
// bottom -100.
void ViewState::InflateZoomWindow(std::int64_t dx, std::int64_t dy) {
    m_zoomWindow = MapRect{clampedToInt(m_zoomWindow.left - dx), clampedToInt(m_zoomWindow.top - dy),
                           clampedToInt(m_zoomWindow.right + dx), clampedToInt(m_zoomWindow.bottom + dy)};
}

// The edges are clamped one by one, so a window pushed against the int limit loses size there.
void ViewState::OffsetZoomWindow(std::int64_t dx, std::int64_t dy) {
    m_zoomWindow = MapRect{clampedToInt(m_zoomWindow.left + dx), clampedToInt(m_zoomWindow.top + dy),
                           clampedToInt(m_zoomWindow.right + dx), clampedToInt(m_zoomWindow.bottom + dy)};
}

void ViewState::PointSizeLarger() {
    ++m_pointPixels;
    m_pointSize += 10;
}

// Each value stops at 0 on its own: a point size of 5 becomes 0, and PointSizeLarger() then makes
// it 10, not 15.
void ViewState::PointSizeSmaller() {
    m_pointPixels = std::max(0, m_pointPixels - 1);
    m_pointSize = std::max(0, m_pointSize - 10);
}

void ViewState::PointSizeReset() {
    m_pointPixels = 0;
    m_pointSize = 0;
}

// The first matching point in stored order decides, not the one nearest to the middle of the box.
int ViewState::CdpLineAt(const MapRect& box) const {
    for (const MapCdpPoint& p : vC)
        if (inBox(box, p)) return p.vL_index;
    return -1;
}

int ViewState::ToggleLinesIn(const MapRect& box) {
    // The points of a line are consecutive, so the lines meet here in the order of their first points.
    std::vector<std::int32_t> hit;
    std::vector<bool> seen(vL.size(), false);
    for (const MapCdpPoint& p : vC) {
        // The range tests must come before seen is read, since a point's line index may lie
        // outside vL.
        if (p.vL_index < 0 || std::size_t(p.vL_index) >= vL.size() || seen[std::size_t(p.vL_index)]) continue;
        if (!inBox(box, p)) continue;
        seen[std::size_t(p.vL_index)] = true;
        hit.push_back(p.vL_index);
    }
    // A line is switched once, however many of its points lie in the box; switching it per point
    // would undo itself at every second one.
    for (const std::int32_t line : hit)
        ToggleLine(line);
    return int(hit.size());
}

void ViewState::ToggleLine(std::int32_t line) {
    if (line < 0 || std::size_t(line) >= vL.size()) return;
    // A deselected line or point takes back the type it was loaded with, so frame and regional lines keep
    // their colour.
    MapLine2D& l = vL[std::size_t(line)];
    l.type = l.type == LINE_TYPE_SELECTED ? l.loadedType : LINE_TYPE_SELECTED;
    // Each point is switched by its own type, not by the line's, so m_selectedCdpCount rises and
    // falls with the points whose type really changes.
    for (MapCdpPoint& p : vC) {
        if (p.vL_index != line) continue;
        if (p.type == LINE_TYPE_SELECTED) {
            p.type = p.loadedType;
            --m_selectedCdpCount;
        } else {
            p.type = LINE_TYPE_SELECTED;
            ++m_selectedCdpCount;
        }
    }
}

// Both lists go back to their loaded types together with the count, which ToggleLine() relies on
// for its next steps.
void ViewState::UnselectLines() {
    for (MapLine2D& l : vL)
        l.type = l.loadedType;
    for (MapCdpPoint& p : vC)
        p.type = p.loadedType;
    m_selectedCdpCount = 0;
    m_markedPoint = MapPoint();
}

// Takes the lines off in place and keeps the order of what remains. Lines go first, then their
// points, then the projects, because each step needs the index table of the one before. Returns
// the number of lines taken off; ids that match no line are ignored.
std::size_t ViewState::RemoveLines(const std::unordered_set<RowId>& lineIds) {
    if (lineIds.empty()) return 0;
    const auto valid = [](std::int32_t index, std::size_t size) {
        return index >= 0 && std::size_t(index) < size;
    };
    // Old line index to new, -1 for a line taken off; a project goes only when it lost a line and kept none.
    std::vector<std::int32_t> lineIndex(vL.size(), -1);
    std::vector<char> projectLost(vP2D.size(), 0);
    std::vector<char> projectKept(vP2D.size(), 0);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < vL.size(); ++i) {
        const std::int32_t project = vL[i].vP2D_index;
        const bool removed = lineIds.count(vL[i].line_id) != 0;
        if (valid(project, vP2D.size())) (removed ? projectLost : projectKept)[std::size_t(project)] = 1;
        if (removed) continue;
        lineIndex[i] = std::int32_t(lines);
        // An entry already in its place is skipped, since moving an object onto itself may spoil
        // its contents.
        if (lines != i) vL[lines] = std::move(vL[i]);
        ++lines;
    }
    const std::size_t removed = vL.size() - lines;
    // Nothing has been moved yet when no line matched, so the lists can be left as they are.
    if (removed == 0) return 0;
    vL.resize(lines);

    std::size_t points = 0;
    for (std::size_t i = 0; i < vC.size(); ++i) {
        MapCdpPoint p = vC[i];
        // A point whose index refers to no line is kept unchanged.
        if (valid(p.vL_index, lineIndex.size())) {
            const std::int32_t line = lineIndex[std::size_t(p.vL_index)];
            if (line < 0) {
                // The count must drop with each selected point that goes, as the point will no
                // longer be there to be deselected.
                if (p.type == LINE_TYPE_SELECTED) m_selectedCdpCount = std::max(0, m_selectedCdpCount - 1);
                continue;
            }
            p.vL_index = line;
        }
        vC[points++] = p;
    }
    vC.resize(points);

    std::vector<std::int32_t> projectIndex(vP2D.size(), -1);
    std::size_t projects = 0;
    for (std::size_t i = 0; i < vP2D.size(); ++i) {
        // A project that had no lines to begin with has lost none and therefore stays.
        if (projectLost[i] && !projectKept[i]) continue;
        projectIndex[i] = std::int32_t(projects);
        if (projects != i) vP2D[projects] = std::move(vP2D[i]);
        ++projects;
    }
    vP2D.resize(projects);
    // Runs after the projects have moved. A remaining line marked its project as kept, so the
    // table holds no -1 for it.
    for (MapLine2D& l : vL)
        if (valid(l.vP2D_index, projectIndex.size())) l.vP2D_index = projectIndex[std::size_t(l.vP2D_index)];
    return removed;
}

// The frame replaces the extent as a whole, whatever data is loaded. Nulling the zoom window makes
// the next PrepareTransform() fit the view to the frame.
void ViewState::SetFrame(const MapRect& frame) {
    m_frame = frame;
    m_frameSet = 1;
    m_minEasting = frame.left;
    m_maxEasting = frame.right;
    m_minNorthing = frame.top;
    m_maxNorthing = frame.bottom;
    m_zoomWindow.setNull();
}

// With VIEW_MODE_NONE set, PrepareTransform() fits no window, so m_zoomWindow stays null until a
// view mode is chosen again.
void ViewState::ClearScreen() {
    m_frame.setNull();
    ResetDisplayLists();
    m_zoomWindow.setNull();
    m_viewMode = VIEW_MODE_NONE;
    m_displayedObjectsClosed = 1;
}

// Only the extent changes here; m_zoomWindow stays, so a caller that wants the view fitted to the
// new extent must null it.
void ViewState::ComputeExtent() {
    Extent x;
    x.points(vC);
    x.points(m_poligonPoints);
    for (const MapWell& w : m_wells) {
        x.point(w.easting, w.northing);
        // Each bottom coordinate counts on its own when it is set.
        if (w.e_bottom != 0) x.easting(w.e_bottom);
        if (w.n_bottom != 0) x.northing(w.n_bottom);
    }
    x.points(m_vspPoints);
    x.points(m_upholes);
    x.points(m_envelopePoints2D);
    x.points(m_borderPoints);
    x.points(m_riverPoints);
    x.points(vR2D);
    x.points(vS2D);
    x.points(m_receivers3D);
    x.points(m_sources3D);
    x.points(vector_cloud);
    x.points(m_envelopePoints3D);
    x.points(m_permitPoints);

    // The frame's edges count beside the data, so a frame holding no points still gives an extent.
    if (!m_frame.isEmpty()) {
        x.easting(m_frame.left);
        x.easting(m_frame.right);
        x.northing(m_frame.top);
        x.northing(m_frame.bottom);
    }

    // An extent narrower than 10 m is widened to 10 m around the data. Without any point the start
    // values stay crossed (smallest above largest), which HasExtent() tells.
    const std::int64_t f = m_coordinateFactor;
    // Five metres go on each side, so a single point gets a span of 10 m and a span of 8 m becomes
    // 18 m. With a factor of 100, a point at 5000 gives 4500 to 5500. The first test leaves an
    // axis without values at its start values.
    if (x.minE <= x.maxE && x.maxE - x.minE < 10 * f) {
        x.minE -= 5 * f;
        x.maxE += 5 * f;
    }
    if (x.minN <= x.maxN && x.maxN - x.minN < 10 * f) {
        x.minN -= 5 * f;
        x.maxN += 5 * f;
    }
    m_minEasting = clampedToInt(x.minE);
    m_maxEasting = clampedToInt(x.maxE);
    m_minNorthing = clampedToInt(x.minN);
    m_maxNorthing = clampedToInt(x.maxN);
}

// A window that is already set is used unchanged, which preserves the person's zoom between
// paints. derived, when given, tells whether this call fitted the window.
MapTransform ViewState::PrepareTransform(const MapRect& clientRect, bool* derived) {
    bool fitted = false;
    if (m_viewMode != VIEW_MODE_NONE && m_zoomWindow.isNull()) {
        m_zoomWindow =
            MapTransform::FitWindow(m_viewMode, m_minEasting, m_maxEasting, m_minNorthing, m_maxNorthing);
        // An all-zero extent would read as "not fitted yet" at every paint; one unit stands in for it.
        if (m_zoomWindow.isNull()) m_zoomWindow = MapRect{0, 1, 1, 0};
        fitted = true;
    }
    if (derived) *derived = fitted;
    return MapTransform(m_viewMode, clientRect, m_zoomWindow);
}

// Border and river points alone do not count as data, although ComputeExtent() includes them in
// the extent.
bool ViewState::HasDataToShow() const {
    return !vC.empty() || !m_poligonPoints.empty() || !m_wells.empty() || !vR2D.empty() || !vS2D.empty() ||
           !m_envelopePoints2D.empty() || !m_receivers3D.empty() || !m_envelopePoints3D.empty() ||
           !m_upholes.empty() || !m_permits.empty();
}

} // namespace mapview
