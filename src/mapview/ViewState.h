#pragma once

#include "mapview/LargeAllocator.h"
#include "mapview/MapRecords.h"
#include "mapview/MapRect.h"
#include "mapview/MapTransform.h"
#include "mapview/ViewMode.h"

#include "app/DisplayRequests.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace mapview {

// Everything the map shows and everything it was asked to show: the display lists, the request lists
// (the base, which the windows that request objects fill), the switches, drawn flags and counters, the
// annotation settings and the extent. The view widget owns one and draws from it; the loaders fill it.
struct ViewState : app::DisplayRequests {
    // Ids of the fifteen displayed-objects combo boxes of the ribbon, in the order of their flags.
    static constexpr std::array<int, 15> kDisplayedObjectsComboIds = {32981, 32982, 33801, 32985, 33480,
                                                                      33118, 32986, 33119, 32995, 33120,
                                                                      34127, 32987, 32988, 33567, 33934};

    // Ranges and defaults the reset gives the three annotation-size sliders (zoom increment 10 each).
    static constexpr int kSliderIncrement = 10;
    static constexpr int kFontSizeMax = 100;
    static constexpr int kFontSizeDefault = 50;
    static constexpr int kTickSizeMax = 200;
    static constexpr int kTickSizeDefault = 100;
    static constexpr int kPointSizeMax = 50;
    static constexpr int kPointSizeDefault = 25;

    // ----- mode and geometry
    int m_viewMode = VIEW_MODE_NONE;
    int m_coordinateFactor = 100; // stored coordinates are metres times this
    int m_elevationFactor = 10;   // SPS elevations are metres times this
    int m_minEasting = 0;
    int m_maxEasting = 0;
    int m_minNorthing = 0;
    int m_maxNorthing = 0;
    // left = smallest easting, top = smallest northing, right = largest easting, bottom = largest northing.
    MapRect m_frame;
    std::uint8_t m_frameSet = 0;
    // The map area of the last map paint in stored units, normalised: left = west, top = south.
    MapRect m_visibleRect;
    // left = smallest easting, top = largest northing, right = largest easting, bottom = smallest northing;
    // all zero = fit to the extent at the next paint.
    MapRect m_zoomWindow;
    MapPoint m_markedPoint; // (0, 0) = none
    int m_ctrlPressed = 0;

    // ----- display lists
    DisplayList<MapProject2D> vP2D;
    DisplayList<MapLine2D> vL;
    DisplayList<MapCdpPoint> vC;
    DisplayList<MapSpsProject2D> vP2DSPS;
    DisplayList<MapSpsLine2D> vAL;
    DisplayList<MapSpsPoint> vR2D;
    DisplayList<MapSpsPoint> vS2D;
    DisplayList<MapRelation> m_relations2D;
    DisplayList<MapCloudPoint> vector_cloud;
    DisplayList<MapEnvelopeProject2D> m_envelopeProjects2D;
    DisplayList<MapEnvelopePoint2D> m_envelopePoints2D;
    DisplayList<MapProject3D> m_projects3D;
    DisplayList<MapIlXlLine> m_inlines;
    DisplayList<MapIlXlLine> m_xlines;
    DisplayList<MapPoligonPoint> m_poligonPoints;
    // m_spsProjects3D is in the base: the 3D acquisition windows fill it with their requests.
    DisplayList<MapSwath> m_swathes;
    DisplayList<MapSpsPoint> m_receivers3D;
    DisplayList<MapSpsPoint> m_sources3D;
    DisplayList<MapSpsProject3D> m_envelopeProjects3D;
    DisplayList<MapEnvelopePoint3D> m_envelopePoints3D;
    DisplayList<MapWell> m_wells;
    DisplayList<MapVspPoint> m_vspPoints;
    DisplayList<MapUphole> m_upholes;
    DisplayList<MapOutlinePoint> m_borderPoints;
    DisplayList<MapOutlinePoint> m_riverPoints;
    DisplayList<MapPermit> m_permits;
    DisplayList<MapPermitPoint> m_permitPoints;
    DisplayList<ElevationPoint> m_elevationReceivers;
    DisplayList<ElevationPoint> m_elevationSources;
    DisplayList<SpreadSource> m_spreadSources;
    FillList<SpreadReceiver> m_spreadReceivers;
    int m_currentSpreadRecord = -1;

    // ----- display switches (0 or 1)
    int m_showCdpCloud = 0;
    int m_show3DEnvelopes = 0;
    int m_showBorder = 0;
    int m_showRivers = 0;
    int m_showWells = 0;
    int m_showWellsInFrame = 0;
    int m_showUpholes = 0;
    int m_showPermits = 0;
    int m_show2DReceivers = 0;
    int m_show2DSources = 0;
    int m_show3DReceivers = 0;
    int m_show3DSources = 0;
    int m_showInlines = 0;
    int m_showXlines = 0;
    std::uint8_t m_showGrid = 0;

    // ----- drawn flags: set by a paint that drew something of the kind
    int m_drawn2DLines = 0;
    int m_drawnSps2D = 0;
    int m_drawnReceivers2D = 0;
    int m_drawnSources2D = 0;
    int m_drawnSps3D = 0;
    int m_drawnReceivers3D = 0;
    int m_drawnSources3D = 0;
    int m_drawnWells = 0;
    int m_drawnUpholes = 0;
    int m_drawnPoligons3D = 0;
    int m_drawnInlines = 0;
    int m_drawnXlines = 0;
    int m_drawnPermits = 0; // cleared only by the reset, not by each paint

    // ----- counters
    int m_cdpLineCount = 0;
    int m_projects3DCount = 0;
    int m_projects3DInFrameCount = 0;
    int m_cdpPointCount = 0;
    int m_receiver2DCount = 0;
    int m_source2DCount = 0;
    int m_receiver3DCount = 0;
    int m_source3DCount = 0;
    int m_wellCount = 0;
    int m_wellsInFrameCount = 0;
    int m_upholeCount = 0;
    int m_selectedCdpCount = 0;

    // ----- annotation switches and point-number steps
    int m_annCdpProjectNames = 0;
    int m_annCdpLineNames = 0;
    int m_annCdpLineEnds = 0;
    int m_annCdpFrequency = 0;
    int m_annPoligonNames = 0;
    int m_annPoligonCorners = 0;
    int m_annInlineEnds = 0;
    int m_annXlineEnds = 0;
    int m_annIlXlFrequency = 0;
    int m_annSps2DProjectNames = 0;
    int m_annReceivers2DLineNames = 0;
    int m_annReceivers2DEnds = 0;
    int m_annReceivers2DFrequency = 0;
    int m_annSources2DLineNames = 0;
    int m_annSources2DEnds = 0;
    int m_annSources2DFrequency = 0;
    int m_annSps3DProjectNames = 0;
    int m_annReceivers3DLineNumbers = 0;
    int m_annReceivers3DEnds = 0;
    int m_annReceivers3DFrequency = 0;
    int m_annSources3DLineNumbers = 0;
    int m_annSources3DEnds = 0;
    int m_annSources3DFrequency = 0;
    int m_annWellNames = 0;
    int m_annUpholeNames = 0;
    int m_annPermitNames = 0;
    int m_connectReceivers3D = 0;
    int m_connectSources3D = 0;
    int m_horizontalLabels = 0; // 1 horizontal, 0 tilted along the annotated line

    // ----- annotation sizes
    int m_fontSize = 0;
    int m_tickSize = 0;
    int m_pointSize = 0;
    int m_pointPixels = 0; // point symbol size in pixels; each map paint derives it from m_pointSize
    int m_labelHeight = 0; // derived at each paint: 5 x m_fontSize
    int m_tickLength = 0;  // derived at each paint: 100 x m_tickSize, stored units

    // ----- elevation display toggles
    int m_elevationOneKind = 0;
    int m_elevationShowSources = 0;

    // ----- other
    int m_displayedObjectsClosed = 1;           // 1 while the displayed-objects dialog is not open
    std::array<int, 15> m_comboAllSwitchedOn{}; // per displayed-objects combo box
    QStringList m_wellShapeNames;               // filled by the DXF wells page
    int m_framePoligonsAdded = 0;               // "Add objects into frame" added 3D outline points (extra)

    // Empties every display list and request list and puts the switches, counters and annotation
    // settings back to their start values (the frame, zoom window and mode are left alone).
    void ResetDisplayLists();
    // Counts the loaded objects from the display lists, whatever loaded them: the 3D projects and the wells
    // outside and inside the frame, and the upholes.
    void CountObjects();
    // The annotation defaults: which names and numbers are written and at what steps.
    void AnnotationDefaults();
    // Every name and number on (steps of 50, none for the 3D SPS points; the inline step is kept).
    void AnnotationSetAll();
    // Every name and number off, no steps, points of no size (the inline step and point size are kept).
    void AnnotationClearAll();

    // ----- zoom window and point size commands
    // Moves each side of the shown window inwards by a tenth of its width and height; false ("No more
    // zoom!") and nothing changed when the window is less than 20 units high.
    bool ZoomIn();
    // Moves each side outwards by a tenth of the width and height.
    void ZoomOut();
    // The next paint shows the whole extent.
    void ZoomReset() { m_zoomWindow.setNull(); }
    // Moves each side of the zoom window out by (dx, dy) (in by negative values), kept inside int.
    void InflateZoomWindow(std::int64_t dx, std::int64_t dy);
    void OffsetZoomWindow(std::int64_t dx, std::int64_t dy);
    // Point symbols one pixel (ten size units) larger, smaller (not below 0), or of no size.
    void PointSizeLarger();
    void PointSizeSmaller();
    void PointSizeReset();

    // ----- lines under the mouse (box in stored units, normalised; left and top inclusive)
    // The vL index of the first CDP point inside box, in list order; -1 when none is.
    int CdpLineAt(const MapRect& box) const;
    // Toggles the selection of every line with a CDP point inside box, once each, in the order of their
    // first points (see ToggleLine). Returns the number of lines toggled.
    int ToggleLinesIn(const MapRect& box);
    // Toggles the selection of the line at a vL index: a selected line takes back its loaded type, any
    // other becomes selected; each of its points flips the same way on its own. Keeps m_selectedCdpCount.
    void ToggleLine(std::int32_t line);
    // Gives every line and point back its loaded type, and forgets the marked point.
    void UnselectLines();
    // Takes the lines with these rowids off the map: every entry of each with its CDP points (the
    // selection count loses the selected ones), and the projects left without a line. The other records
    // keep their order and their indexes follow them. The number of entries taken off.
    std::size_t RemoveLines(const std::unordered_set<RowId>& lineIds);
    // Makes the rectangle (left = smallest easting, top = smallest northing) the frame and the extent;
    // the next paint shows it whole.
    void SetFrame(const MapRect& frame);
    // Empties the map: no frame, reset lists, the whole extent at the next paint, nothing shown. The caller
    // also empties the application's current projection id and regional project name.
    void ClearScreen();
    // Data extent over every list of points, the frame included; at least 10 m in each direction.
    void ComputeExtent();
    // The mapping for a paint or a mouse position on a client area of this size. An empty zoom window is
    // first fitted to the extent; derived then tells the caller to repaint once more.
    MapTransform PrepareTransform(const MapRect& clientRect, bool* derived = nullptr);
    // Whether any of the kinds that make a map were loaded.
    bool HasDataToShow() const;
    // Whether the last ComputeExtent met at least one point or the frame.
    bool HasExtent() const { return m_minEasting <= m_maxEasting && m_minNorthing <= m_maxNorthing; }
};

} // namespace mapview
