#pragma once

#include "mapview/MapRect.h"
#include "mapview/ViewState.h"

#include "db/Statement.h"
#include "geo/Clip.h"
#include "geo/GeoTypes.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace platform {
class Progress;
}

namespace mapview {

// Adds to the display lists the objects of one projection that lie in the frame: processed lines,
// 3D outlines and permits clipped to it, wells, VSPs and upholes whose point lies inside. Everything it
// adds carries the frame flag. Each loader reads its rows under a progress window; a cancel keeps what was
// added and still finishes the loader.
class FrameLoader {
public:
    static constexpr const char* kNoProjection = "Projection system should be specified!";
    static constexpr const char* kLinesCaption = "Reading lines residing in the defined frame..";
    static constexpr const char* kPoligonsCaption = "Reading 3D poligons residing in the defined frame...";
    static constexpr const char* kWellsCaption = "Reading wells to the defined frame...";
    static constexpr const char* kUpholesCaption = "Reading upholes to the defined frame...";
    static constexpr const char* kPermitsCaption = "Reading permits residing in the defined frame...";
    static constexpr const char* kPoligonsHeader = "Adding 3D areas into the defined frame.\n\n";
    static constexpr const char* kWellsHeader = "Reading wells in the defined frame\n\n";
    static constexpr const char* kUpholesHeader = "Reading upholes in the defined frame\n\n";
    static constexpr const char* kPermitsHeader = "Adding permits into the defined frame.\n\n";
    static constexpr const char* kProjectShown = "%1 is already displayed, it is not added again.\n";
    static constexpr const char* kProjectWithoutGrid = "%1 has no bin grid, it is not added.\n";

    // The lines' join, in the order the runs are built: line by line, each line's CDPs by number.
    static constexpr const char* kLinesSql =
        "SELECT cdpcoords.line_id,cdpcoords.cdpnumber,cdpcoords.easting,cdpcoords.northing FROM "
        "cdpcoords,lines WHERE cdpcoords.line_id=lines.rowid AND lines.projection_id = ? ORDER BY "
        "lines.line, lines.rowid, cdpcoords.cdpnumber";
    static constexpr const char* kLinesOfClientSql =
        "SELECT cdpcoords.line_id,cdpcoords.cdpnumber,cdpcoords.easting,cdpcoords.northing FROM "
        "cdpcoords,lines WHERE cdpcoords.line_id=lines.rowid AND lines.projection_id = ? AND "
        "lines.client_id = ? ORDER BY lines.line, lines.rowid, cdpcoords.cdpnumber";

    FrameLoader(ViewState& state, CSqliteDB& mainDb, platform::Progress& progress);

    // The open listing the loaders of 3D outlines, wells, VSPs, upholes and permits write into; the caller
    // opened it, wrote nothing yet, and closes it.
    void setListing(controls::ReportFile* listing) { m_listing = listing; }

    // Each loader takes the current projection's rowid as text (never empty: the caller asks for one
    // first) and, for lines and 3D outlines, a client's rowid or "" for every client. 1 when it ran to its
    // end or was cancelled, 0 when a query failed (errorText()). The lines, wells, VSPs and upholes keep
    // and finish what they added before a failure; the 3D outlines and permits do not finish then.
    int AddLinesInFrame(const QString& projection, const QString& client);
    int AddPoligonsInFrame(const QString& projection, const QString& client);
    int AddWellsInFrame(const QString& projection);
    int AddVspsInFrame(const QString& projection);
    int AddUpholesInFrame(const QString& projection);
    int AddPermitsInFrame(const QString& projection);

    // The CDP number at point p of the segment p1-p2 whose ends have CDPs cdp1 and cdp2, interpolated
    // along the longer of its two extents; a segment of no length gives cdp2.
    static std::int32_t InterpolateClippedCdp(const geo::FloatPoint& p, const geo::IntPoint& p1, int cdp1,
                                              const geo::IntPoint& p2, int cdp2);
    // The clip window of the frame (left = smallest easting, top = smallest northing).
    static CClip ClipOf(const MapRect& frame);

    // Makes line lineId shown (as a line in the frame, with its 2D project, unless it is shown already)
    // and its vL index the one lastFrameLine() gives; 0 when the look-up failed.
    int AddFrameLine(RowId lineId);
    int lastFrameLine() const { return m_lastFrameLine; }

    // Lists of the displayed-objects dialog the last loader changed (DisplayedList bits).
    unsigned changedLists() const { return m_changedLists; }
    // Project records the last 3D outline loader added.
    int projectsAdded() const { return m_projectsAdded; }
    // "statement\nengine text" of the last failure.
    const QString& errorText() const { return m_errorText; }

private:
    int fail(const QString& text);
    void note(const QString& text);
    // Starts the progress window over the rows of sql; 0 when they could not be counted.
    int startOverRows(const QString& caption, const QString& sql, const std::vector<db::SqlValue>& values);
    // Wells and VSPs share one reading: the VSP rows name their VSP's rowid.
    int AddWellPoints(const QString& projection, bool vsps);

    ViewState& m_state;
    CSqliteDB& m_db;
    platform::Progress& m_progress;
    controls::ReportFile* m_listing = nullptr;
    // vL and vP2D indexes by rowid, for the lines loader.
    std::unordered_map<RowId, int> m_lineIndex;
    std::unordered_map<RowId, int> m_projectIndex;
    int m_lastFrameLine = -1;
    unsigned m_changedLists = 0;
    int m_projectsAdded = 0;
    QString m_errorText;
};

} // namespace mapview
