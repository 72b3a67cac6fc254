#pragma once

#include "app/DisplayRequests.h"

#include <QString>

#include <cstdint>

// The records of the map view's display lists and request lists. Coordinates are stored units
// (metres times the coordinate factor), SPS line and point numbers are times 100, elevations times 10.
// Rowids are 64-bit; indexes into other lists, counters and CDP numbers are 32-bit.

namespace mapview {

using RowId = std::int64_t;

// A 2D processing project of the shown processed lines.
struct MapProject2D {
    QString project;
    RowId project_id = 0;
    std::int32_t projectnumber = 0; // projectnumber2
    std::int32_t draw = 1;
    std::int32_t frame = 0; // came in through "Add objects into frame"
    std::int32_t layer = 0; // DXF layer
};

// Kinds of a processed line and of its CDP points.
enum : std::int32_t {
    LINE_TYPE_NORMAL = 0,
    LINE_TYPE_IN_FRAME = 1,
    LINE_TYPE_REGIONAL = 2,
    LINE_TYPE_SELECTED = 3,
};

// A shown processed 2D line.
struct MapLine2D {
    QString linename;
    RowId line_id = 0;
    RowId project_id = 0;
    std::int32_t vP2D_index = 0;
    std::int32_t type = LINE_TYPE_NORMAL;
    std::uint8_t draw = 1;
    std::uint8_t assigned = 0; // belongs to a regional line of the current regional project
    std::int32_t frame = 0;
    std::int32_t layer = 0;
    std::int32_t loadedType = LINE_TYPE_NORMAL; // the type a deselection gives back
};

// One CDP of a shown line; the points of a line are consecutive.
struct MapCdpPoint {
    std::int32_t vL_index = 0;
    std::int32_t cdpnumber = 0;
    std::int32_t type = LINE_TYPE_NORMAL;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    std::int32_t loadedType = LINE_TYPE_NORMAL; // the type a deselection gives back
};

// A project of the shown acquired 2D lines.
struct MapSpsProject2D {
    QString project;
    RowId project_id = 0;
    std::int32_t projectnumber = 0;
    std::int32_t draw = 1;
    std::int32_t layer = 0; // DXF layer
};

// A shown acquired 2D line.
struct MapSpsLine2D {
    QString line;
    RowId line_id = 0; // alines rowid
    RowId project_id = 0;
    std::int32_t project_index = 0; // in vP2DSPS
    std::int32_t draw = 1;
    std::int32_t relationsRead = 0; // the CDP cloud has read the line's relations
    std::int32_t layer = 0;         // DXF layer
};

// A 2D or 3D receiver or source point.
struct MapSpsPoint {
    std::int32_t project_index = 0; // 2D: in vP2DSPS
    std::int32_t line_index = 0;    // 2D: in vAL; 3D: in m_swathes
    std::int32_t lineNumber = 0;    // line_name times 100
    std::int32_t pointNumber = 0;   // point_number times 100
    std::int32_t pointIndex = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    std::int32_t elevation = 0; // times 10
    QString point_code;         // 3D points only
};

// One relation row of one acquired 2D line (work list of the CDP cloud).
struct MapRelation {
    RowId lineIdLess1 = 0; // id - 1
    std::int32_t sourceLine = 0;
    std::int32_t sourcePoint = 0;
    std::int32_t sourceIndex = 0;
    std::int32_t receiverLine = 0;
    std::int32_t firstReceiver = 0;
    std::int32_t lastReceiver = 0;
    std::int32_t receiverIndex = 0;
    std::int32_t receiverPoints = 0; // rpoints
};

// A source-receiver midpoint of the CDP cloud.
struct MapCloudPoint {
    std::int32_t project_index = 0;
    std::int32_t line_index = 0; // in vAL
    std::int32_t draw = 1;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// A 2D project whose envelope is shown.
struct MapEnvelopeProject2D {
    QString project;
    RowId project_id = 0;
    std::int32_t projnumber = 0;
    std::int32_t draw = 1;
};

// A point of a 2D envelope.
struct MapEnvelopePoint2D {
    std::int32_t vAP2D_index = 0; // in m_envelopeProjects2D
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    std::int32_t draw = 1;
};

// A point of a 3D acquisition envelope.
struct MapEnvelopePoint3D {
    std::int32_t project_index = 0; // in m_envelopeProjects3D
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// A shown 3D processing project with its bin grid.
struct MapProject3D {
    QString project;
    RowId project_id = 0;
    QString projectnumber;       // projectnumber2 followed by projectnumber1
    std::int32_t index = 0;      // first outline point in m_poligonPoints
    std::int32_t pointCount = 0; // number of its outline points
    double origo_east = 0.0;     // stored units
    double origo_north = 0.0;
    double ilbinsize = 0.0; // times 100
    double xlbinsize = 0.0;
    double ileasting = 0.0; // radians
    double xleasting = 0.0;
    std::int32_t minil = 0;
    std::int32_t maxil = 0;
    std::int32_t minxl = 0;
    std::int32_t maxxl = 0;
    std::int32_t inFrame = 0;
    std::int32_t draw = 1;
    std::int32_t layer = 0;
    std::int32_t ilxl_step = 0;
    std::int32_t extra_il = 0;
    std::int32_t extra_xl = 0;
};

// A crossing of an inline or crossline with its project's outline.
struct MapIlXlLine {
    std::int32_t project_index = 0; // in m_projects3D
    std::int32_t lineNumber = 0;    // inline in m_inlines, crossline in m_xlines
    float other = 0.0f;             // the fractional crossline (or inline) of the crossing
    std::uint8_t connect = 0;       // the stretch to the next record lies inside the outline
    std::uint8_t draw = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    std::int32_t layer = 0;
};

// An outline point of a 3D processing project.
struct MapPoligonPoint {
    std::int32_t project_index = 0;
    std::int32_t iline = 0;
    std::int32_t xline = 0;
    double eastingExact = 0.0;
    double northingExact = 0.0;
    std::int32_t easting = 0; // rounded; the drawing uses these
    std::int32_t northing = 0;
    std::uint8_t extra = 0;
    std::uint8_t connect = 0;
};

// A 3D acquisition project (swathes' parent, envelope owner, or envelope request), and a shown or
// requested swath: the windows that request them hand in these records, so they are the request records.
using MapSpsProject3D = app::SpsProjectRequest;
using MapSwath = app::SwathRequest;

// A shown well.
struct MapWell {
    QString well;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    std::int32_t e_bottom = 0; // both non-zero: a deviated well with a bottom
    std::int32_t n_bottom = 0;
    RowId well_id = 0;
    RowId vsp_id = 0; // non-zero: drawn as a VSP well
    std::int32_t draw = 1;
    std::int32_t layer = 0; // DXF symbol index
    std::int32_t inFrame = 0;
};

// An offset point of a VSP of a shown well.
struct MapVspPoint {
    std::int32_t wellIndex = 0; // in m_wells
    RowId vsp_id = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// A shown uphole.
struct MapUphole {
    QString uphole;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
    RowId uphole_id = 0;
    std::int32_t draw = 1;
    std::int32_t layer = 0;
    std::int32_t inFrame = 0;
    QString year;
    QString comment;
};

// A point of the country border or of a river.
struct MapOutlinePoint {
    std::int32_t ident = 0;
    std::int32_t interval_id = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// A shown permit.
struct MapPermit {
    QString permit;
    RowId permit_id = 0;
    std::int32_t draw = 1;
    std::int32_t layer = 0;
};

// An outline point of a shown permit, tied to its permit by rowid.
struct MapPermitPoint {
    RowId permit_id = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// A request to show an acquired 2D line's SPS points.
using MapSpsLineRequest = app::SpsLineRequest;

// A point of the elevation profile of one acquired line.
struct ElevationPoint {
    std::int32_t pointNumber = 0; // times 100
    std::int32_t elevation = 0;   // times 10
    std::int32_t pointIndex = 0;
};

// One shot record of the spread display.
struct SpreadSource {
    std::int32_t sourcePoint = 0; // times 100
    std::int32_t y = 0;           // always 0: the source is drawn at (source point, 0)
    std::int32_t pointIndex = 0;
    QString pointCode;
    std::int32_t ffid = 0;
};

// One live receiver of a shot record of the spread display.
struct SpreadReceiver {
    std::int32_t pointNumber = 0; // times 100
    std::int32_t y = 0;           // (source point - receiver point) times 100
    std::int32_t recordIndex = 0; // in m_spreadSources
    std::int32_t channel = 0;
};

} // namespace mapview
