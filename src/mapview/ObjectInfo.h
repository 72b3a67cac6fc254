#pragma once

#include "mapview/MapRect.h"
#include "mapview/ViewState.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace mapview {

// The kinds a double click reports on, in the order they are looked at.
enum class InfoKind {
    ElevationReceiver,
    ElevationSource,
    SpreadReceiver,
    SpreadSource,
    CdpPoint,
    Well,
    Uphole,
    InlineEnd,
    XlineEnd,
    PoligonPoint,
    Receiver2D,
    Source2D,
    Receiver3D,
    Source3D,
};

// One object under the cursor: its kind, its index in the kind's list, and the point that is marked.
struct InfoHit {
    InfoKind kind = InfoKind::ElevationReceiver;
    std::size_t index = 0;
    MapPoint point;
};

// What the database gives about a processed line of a CDP point, read by the view.
struct LineInfo {
    QString project;
    QString line;
    QString type;
    QString date;
    QString projectnumber;
    QString client;
    QString projection;
};

// What the database gives about the 3D project of an outline point, read by the view.
struct PoligonInfo {
    int minInline = 0;
    int maxInline = 0;
    int minXline = 0;
    int maxXline = 0;
    QString project;
    QString client;
    QString processing;
    bool hasGrid = false;
    double ilBinSize = 0.0; // times 100
    double xlBinSize = 0.0;
    double origoEast = 0.0; // stored units
    double origoNorth = 0.0;
    double ilEasting = 0.0; // radians times 1,000,000
    double xlEasting = 0.0;
};

// What a double click on the map finds: the objects inside the click's box, kind by kind in a fixed
// order, and the text of each information box.
class ObjectInfo {
public:
    static constexpr const char* kLineSql =
        "SELECT "
        "projects.project,lines.line,projects.projectnumber1,projects.projectnumber2,projects.client_id,"
        "projects.enddate,lines.projection_id,lines.processingtype_id FROM (projects,lines) WHERE "
        "projects.rowid=lines.project_id AND lines.rowid=?";
    static constexpr const char* kClientSql = "SELECT client FROM clients WHERE rowid =?";
    static constexpr const char* kPoligonRangeSql =
        "SELECT min(inline),max(inline),min(xline),max(xline) FROM poligons3D WHERE project_id=?";
    static constexpr const char* kProjectSql = "SELECT project,client_id,endDate FROM projects WHERE rowid=?";
    static constexpr const char* kGridSql =
        "SELECT il_binsize,xl_binsize,origoeast,origonorth,il_easting,xl_easting FROM grids3d WHERE "
        "project_id=?";

    // The objects whose point lies in box (left and top inclusive), kind by kind, each kind only while it
    // is shown. Of a run of spread sources with one FFID only every other one is listed.
    static std::vector<InfoHit> Hits(const ViewState& state, const MapRect& box);
    // Whether the text of the kind needs the database (processed lines, wells, 3D outlines).
    static bool NeedsDatabase(InfoKind kind);
    // The text of a hit that the display lists answer alone.
    static QString Text(const ViewState& state, const InfoHit& hit);
    // The texts of the kinds that need the database, from what was read.
    static QString LineText(const ViewState& state, const InfoHit& hit, const LineInfo& info);
    static QString WellText(const ViewState& state, const InfoHit& hit, const QString& comment,
                            const QString& vspName, const QString& year);
    static QString PoligonText(const ViewState& state, const InfoHit& hit, const PoligonInfo& info);
    // Whether the kind's mark goes when its box is cancelled.
    static bool ClearsMarkOnCancel(InfoKind kind) {
        return kind == InfoKind::SpreadReceiver || kind == InfoKind::SpreadSource;
    }
};

} // namespace mapview
