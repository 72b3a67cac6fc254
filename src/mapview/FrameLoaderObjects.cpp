// FrameLoader: 3D outlines and permits clipped to the frame, wells, VSPs and upholes lying in it.
#include "mapview/FrameLoader.h"

#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/FrameLoaderSupport.h"
#include "mapview/IlXlClip.h"
#include "mapview/QueryRows.h"

#include "controls/ReportFile.h"
#include "geo/Geometry.h"
#include "platform/Progress.h"

#include <algorithm>
#include <unordered_set>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;

namespace {

// The order matters to the loader: sorting by project rowid after the name keeps each project's
// rows together even when names repeat, and the poligon rowid puts the outline points in their
// stored order.
const QString kPoligonsSql = QStringLiteral(
    "SELECT poligons3D.project_id,poligons3D.inline,poligons3D.xline FROM poligons3D,projects WHERE "
    "poligons3D.project_id = projects.rowid AND projects.projection_id = ? ORDER BY projects.project, "
    "projects.rowid, poligons3D.rowid");
const QString kPoligonsOfClientSql = QStringLiteral(
    "SELECT poligons3D.project_id,poligons3D.inline,poligons3D.xline FROM poligons3D,projects WHERE "
    "poligons3D.project_id = projects.rowid AND projects.projection_id = ? AND projects.client_id = ? "
    "ORDER BY projects.project, projects.rowid, poligons3D.rowid");
const QString kProjectSql = QStringLiteral("SELECT project, projectnumber2 FROM projects WHERE rowid = ?");
const QString kRangeSql = QStringLiteral(
    "SELECT min(inline),max(inline),min(xline),max(xline) FROM poligons3D WHERE project_id = ?");
// If a project has several grids, the one with the lowest rowid is used.
const QString kGridSql =
    QStringLiteral("SELECT il_binsize,xl_binsize,origoeast,origonorth,il_easting,xl_easting FROM grids3d "
                   "WHERE project_id = ? ORDER BY rowid LIMIT 1");

const QString kWellsSql = QStringLiteral(
    "SELECT rowid,well,easting,northing FROM wells WHERE projection_id = ? ORDER BY well, rowid");
// The first four columns match kWellsSql in position, so AddWellPoints can read both results
// alike; the well's rowid follows as a fifth. A VSP is placed at the coordinates of its well.
const QString kVspsSql = QStringLiteral(
    "SELECT avsp.rowid,avsp.vsp_name,wells.easting,wells.northing,wells.rowid FROM avsp,wells WHERE "
    "avsp.well_id = wells.rowid AND wells.projection_id = ? ORDER BY avsp.rowid");
// The well's first VSP.
const QString kWellVspSql = QStringLiteral("SELECT rowid FROM avsp WHERE well_id = ? ORDER BY rowid LIMIT 1");
const QString kUpholesSql = QStringLiteral("SELECT rowid,uphole,easting,northing,year,comment FROM upholes "
                                           "WHERE projection_id = ? ORDER BY uphole, rowid");
const QString kPermitsSql =
    QStringLiteral("SELECT rowid,permit FROM permits WHERE projection_id = ? ORDER BY rowid");
// The outline table has no index on its owner: it is read once for all permits.
const QString kPermitPointsSql =
    QStringLiteral("SELECT permit_id,easting,northing FROM permits_coords ORDER BY rowid");

// The right and bottom edges are excluded: with a frame from 0 to 100, easting 0 is inside and 100
// is not. A frame of no width or height holds no point. The arguments are 64-bit so that the test
// sees the value read, before it is narrowed for the record.
bool insideFrame(const MapRect& frame, std::int64_t e, std::int64_t n) {
    return frame.left <= e && e < frame.right && frame.top <= n && n < frame.bottom;
}

// One outline row of the 3D loader.
struct PoligonRow {
    RowId project = 0;
    std::int32_t iline = 0;
    std::int32_t xline = 0;
};

// Builds one end of a clipped segment. iline and xline are those of the source row even when
// clipping moved the end to the frame's edge, so they describe the outline point and not
// necessarily the position stored beside them.
MapPoligonPoint poligonPoint(int projectIndex, const PoligonRow& row, const geo::RealPoint& exact, float x,
                             float y, std::uint8_t connect) {
    MapPoligonPoint p;
    p.project_index = projectIndex;
    p.iline = row.iline;
    p.xline = row.xline;
    // An end the clipping left in place keeps its exact position.
    if (x == float(exact.x) && y == float(exact.y)) {
        p.eastingExact = exact.x;
        p.northingExact = exact.y;
        // The clamp keeps the cast to 64 bits defined for huge values. A NaN does not reach this
        // branch, because it compares unequal to itself and takes the other one, where truncated
        // turns it into 0.
        p.easting = toInt32(std::int64_t(std::clamp(exact.x, -9.2e18, 9.2e18)));
        p.northing = toInt32(std::int64_t(std::clamp(exact.y, -9.2e18, 9.2e18)));
    } else {
        // A moved end has no more precise source than the clipped float, so that value serves as
        // its exact position too.
        p.eastingExact = x;
        p.northingExact = y;
        p.easting = framing::truncated(x);
        p.northing = framing::truncated(y);
    }
    p.extra = 1;
    p.connect = connect;
    return p;
}

} // namespace

// Reads the outline rows of all matching projects in one pass and clips each pair of neighbours.
// Points go straight into m_poligonPoints, while the project's record is held in current and is
// appended only when the next project starts or the rows end, once its point count is known.
int FrameLoader::AddPoligonsInFrame(const QString& projection, const QString& client) {
    m_changedLists = 0;
    m_projectsAdded = 0;
    note(QString::fromLatin1(kPoligonsHeader));
    const CClip clip = ClipOf(m_state.m_frame);
    std::vector<db::SqlValue> values{framing::keyValue(projection)};
    if (!client.isEmpty()) values.push_back(framing::keyValue(client));
    const QString& sql = client.isEmpty() ? kPoligonsSql : kPoligonsOfClientSql;
    if (startOverRows(QString::fromLatin1(kPoligonsCaption), sql, values) == 0) return 0;
    ProgressFinisher finisher(m_progress);

    // Holds the projects already displayed and, through appendCurrent, those added in this run.
    std::unordered_set<RowId> shown;
    for (const MapProject3D& p : m_state.m_projects3D)
        shown.insert(p.project_id);

    // The project whose rows are being clipped.
    struct Current {
        bool started = false;
        RowId id = 0;
        bool skipped = false;
        MapProject3D record;
        geo::BinGrid grid;
        int points = 0;
    } current;
    // Closes the current project. One that was skipped, or of which no segment touched the frame,
    // leaves no record; it has put no points in the list either, so nothing needs undoing.
    const auto appendCurrent = [&] {
        if (!current.started || current.skipped || current.points == 0) return;
        current.record.pointCount = current.points;
        m_state.m_projects3D.push_back(current.record);
        shown.insert(current.id);
        ++m_projectsAdded;
    };
    // The three look-ups are created once and reused for each project. The 0 is a placeholder:
    // startProject rebinds the real id before every read.
    QueryRows project(m_db, kProjectSql, {std::int64_t(0)});
    QueryRows range(m_db, kRangeSql, {std::int64_t(0)});
    QueryRows grid(m_db, kGridSql, {std::int64_t(0)});
    // Starts the project of a row: its record and bin grid, or skipped with a note. 0 when a read failed.
    const auto startProject = [&](RowId id) {
        // The former project must be closed before current is reset, or its record would be lost.
        // This also settles the size of m_projects3D, from which the points of the new project
        // take their index.
        appendCurrent();
        current = Current();
        current.started = true;
        current.id = id;
        if (shown.count(id) != 0) {
            // A skipped project remains current, so its remaining rows pass by without a new
            // look-up or a second note.
            current.skipped = true;
            QString name;
            for (const MapProject3D& p : m_state.m_projects3D)
                if (p.project_id == id) name = p.project;
            note(QString::fromLatin1(kProjectShown).arg(name));
            return 1;
        }
        project.rebind({std::int64_t(id)});
        int rc = project.next();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return fail(project.errorText());
        MapProject3D& r = current.record;
        r.project = rc == db::SQLITE_ROW ? project.text(0) : QString();
        r.projectnumber = rc == db::SQLITE_ROW ? project.text(1) : QString();
        r.project_id = id;
        range.rebind({std::int64_t(id)});
        rc = range.next();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return fail(range.errorText());
        if (rc == db::SQLITE_ROW) {
            r.minil = toInt32(range.int64(0));
            r.maxil = toInt32(range.int64(1));
            r.minxl = toInt32(range.int64(2));
            r.maxxl = toInt32(range.int64(3));
        }
        grid.rebind({std::int64_t(id)});
        rc = grid.next();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return fail(grid.errorText());
        // Without a grid, inline and crossline numbers cannot be turned into eastings and
        // northings, so the project is passed over. The note gives its rowid when the name is
        // empty.
        if (rc == db::SQLITE_DONE) {
            current.skipped = true;
            note(QString::fromLatin1(kProjectWithoutGrid)
                     .arg(r.project.isEmpty() ? QString::number(id) : r.project));
            return 1;
        }
        r.ilbinsize = grid.real(0);
        r.xlbinsize = grid.real(1);
        r.origo_east = grid.real(2);
        r.origo_north = grid.real(3);
        // The two easting columns hold values scaled by a million: 500000 becomes 0.5.
        r.ileasting = grid.real(4) / 1000000.0;
        r.xleasting = grid.real(5) / 1000000.0;
        // Position of the project's first point in the shared list. The next pointCount entries
        // belong to it, and a failed read cuts the list back to this place.
        r.index = int(m_state.m_poligonPoints.size());
        r.inFrame = 1;
        r.draw = 1;
        r.ilxl_step = 100;
        r.extra_il = 0;
        r.extra_xl = 0;
        r.layer = 0;
        // The grid is derived from the record, so this has to follow the assignments of the bin
        // sizes, origin and eastings above.
        current.grid = GridOf(r);
        return 1;
    };

    QueryRows rows(m_db, sql, values);
    bool havePrevious = false;
    PoligonRow previous;
    int rc;
    while ((rc = rows.next()) == db::SQLITE_ROW) {
        const PoligonRow row{rows.int64(0), toInt32(rows.int64(1)), toInt32(rows.int64(2))};
        if (!m_progress.step()) break;
        // The first row has no predecessor to pair with; it is only remembered.
        if (!havePrevious) {
            previous = row;
            havePrevious = true;
            continue;
        }
        // The pair (previous, row): previous starts its project's record when it is the first of it.
        if (!current.started || previous.project != current.id)
            if (startProject(previous.project) == 0) return 0;
        // Two rows of different projects do not form a segment.
        if (!current.skipped && row.project == previous.project) {
            geo::RealPoint a;
            geo::RealPoint b;
            // The ends are computed in double and clipped as floats; a and b are kept so that
            // poligonPoint can restore the double position of an end that was not moved.
            geo::IlXlToEastNorth(previous.iline, previous.xline, a, current.grid);
            geo::IlXlToEastNorth(row.iline, row.xline, b, current.grid);
            geo::FloatSegment segment{float(a.x), float(a.y), float(b.x), float(b.y)};
            const int clipped = clip.ClipSegment(segment);
            if (clipped != 0) {
                // The index the project's record will have.
                const int index = int(m_state.m_projects3D.size());
                // Both ends of every kept segment are stored, so a vertex shared by two segments
                // appears twice: three kept segments make six points. The first end gets connect
                // 1, the second only when ClipSegment returned 1; another nonzero result gives it
                // 0.
                m_state.m_poligonPoints.push_back(
                    poligonPoint(index, previous, a, segment.x1, segment.y1, 1));
                m_state.m_poligonPoints.push_back(
                    poligonPoint(index, row, b, segment.x2, segment.y2, clipped == 1 ? 1 : 0));
                current.points += 2;
            }
        }
        previous = row;
    }
    // A cancel leaves rc at SQLITE_ROW and skips this branch, so the project being read is then
    // kept with the points it has so far.
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        // The project being clipped is not kept half read.
        if (current.started && !current.skipped)
            m_state.m_poligonPoints.resize(std::size_t(current.record.index));
        return fail(rows.errorText());
    }

    // The last project has no successor whose start would close it.
    appendCurrent();
    m_state.ComputeExtent();
    m_state.m_projects3DInFrameCount += m_projectsAdded;
    m_state.m_framePoligonsAdded = 1;
    m_changedLists = kListPoligons3DInFrame;
    return 1;
}

int FrameLoader::AddWellsInFrame(const QString& projection) {
    return AddWellPoints(projection, false);
}

int FrameLoader::AddVspsInFrame(const QString& projection) {
    return AddWellPoints(projection, true);
}

// The one reading behind both loaders; vsps selects the statement and decides which rowid the
// first column carries, that of the VSP or of the well.
int FrameLoader::AddWellPoints(const QString& projection, bool vsps) {
    m_changedLists = 0;
    note(QString::fromLatin1(kWellsHeader));
    const std::vector<db::SqlValue> values{framing::keyValue(projection)};
    const QString& sql = vsps ? kVspsSql : kWellsSql;
    if (startOverRows(QString::fromLatin1(kWellsCaption), sql, values) == 0) return 0;
    ProgressFinisher finisher(m_progress);

    // What is on the map already, by name: a well and its VSP are two records, the well's carrying its first
    // VSP's rowid and the VSP's its well's, so rowids would hide one by the other.
    std::unordered_set<QString> shown;
    for (const MapWell& w : m_state.m_wells) shown.insert(w.well);
    // Used only for wells. A VSP row already names both rowids.
    QueryRows firstVsp(m_db, kWellVspSql, {std::int64_t(0)});
    QueryRows rows(m_db, sql, values);
    int result = 1;
    int rc;
    while ((rc = rows.next()) == db::SQLITE_ROW) {
        if (!m_progress.step()) break;
        const RowId id = rows.int64(0);
        note(QStringLiteral("%1 %2\n").arg(rows.text(2), rows.text(3)));
        const std::int64_t e = rows.int64(2);
        const std::int64_t n = rows.int64(3);
        const QString name = rows.text(1);
        // The name is added to shown once its record is stored, so of several rows with one name
        // inside the frame only the first is taken; for wells that is the lowest rowid. A namesake
        // outside the frame does not block a later one inside.
        if (!insideFrame(m_state.m_frame, e, n) || shown.count(name) != 0) continue;
        MapWell well;
        well.well = name;
        well.easting = toInt32(e);
        well.northing = toInt32(n);
        well.e_bottom = 0;
        well.n_bottom = 0;
        if (vsps) {
            // The two ids swap their source: for a VSP row the first column is the VSP and the
            // fifth its well.
            well.well_id = rows.int64(4);
            well.vsp_id = id;
        } else {
            well.well_id = id;
            firstVsp.rebind({std::int64_t(id)});
            const int vrc = firstVsp.next();
            // The well whose look-up failed is not added, but those before it stay and the closing
            // steps below still run.
            if (vrc != db::SQLITE_ROW && vrc != db::SQLITE_DONE) {
                result = fail(firstVsp.errorText());
                break;
            }
            // 0 stands for a well without a VSP.
            well.vsp_id = vrc == db::SQLITE_ROW ? firstVsp.int64(0) : 0;
        }
        well.draw = 1;
        well.layer = 0;
        well.inFrame = 1;
        m_state.m_wells.push_back(std::move(well));
        shown.insert(name);
        ++m_state.m_wellsInFrameCount;
    }
    if (result != 0 && rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) result = fail(rows.errorText());

    // Runs after a cancel or a failed read too, so the wells already added are covered by the
    // extent and shown.
    m_state.ComputeExtent();
    m_state.m_showWellsInFrame = 1;
    m_changedLists = kListWellsInFrame;
    return result;
}

// Takes each uphole inside the frame whose name is not displayed yet, in the order of name and
// rowid, so the lowest rowid inside wins among namesakes. A failed read keeps the upholes added
// before it and still runs the closing steps.
int FrameLoader::AddUpholesInFrame(const QString& projection) {
    m_changedLists = 0;
    note(QString::fromLatin1(kUpholesHeader));
    const std::vector<db::SqlValue> values{framing::keyValue(projection)};
    if (startOverRows(QString::fromLatin1(kUpholesCaption), kUpholesSql, values) == 0) return 0;
    ProgressFinisher finisher(m_progress);

    // What is on the map already, by name: an uphole read from a text file has no rowid.
    std::unordered_set<QString> shown;
    for (const MapUphole& u : m_state.m_upholes)
        shown.insert(u.uphole);
    QueryRows rows(m_db, kUpholesSql, values);
    int result = 1;
    int rc;
    while ((rc = rows.next()) == db::SQLITE_ROW) {
        if (!m_progress.step()) break;
        const RowId id = rows.int64(0);
        note(QStringLiteral("%1 %2\n").arg(rows.text(2), rows.text(3)));
        const std::int64_t e = rows.int64(2);
        const std::int64_t n = rows.int64(3);
        const QString name = rows.text(1);
        if (!insideFrame(m_state.m_frame, e, n) || shown.count(name) != 0) continue;
        MapUphole uphole;
        uphole.uphole = name;
        uphole.easting = toInt32(e);
        uphole.northing = toInt32(n);
        uphole.uphole_id = id;
        uphole.draw = 1;
        uphole.layer = 0;
        uphole.inFrame = 1;
        uphole.year = rows.text(4);
        uphole.comment = rows.text(5);
        m_state.m_upholes.push_back(std::move(uphole));
        shown.insert(name);
        ++m_state.m_upholeCount;
    }
    // Neither the normal end nor a cancel, which leaves SQLITE_ROW, counts as a failure.
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) result = fail(rows.errorText());

    m_state.ComputeExtent();
    m_state.m_showUpholes = 1;
    return result;
}

// Works in three passes: the permits of the projection, then the outline points sorted out to
// their permits, then the clipping. Both reading passes end before the display lists are touched,
// so a failed query leaves no permit half added.
int FrameLoader::AddPermitsInFrame(const QString& projection) {
    m_changedLists = 0;
    note(QString::fromLatin1(kPermitsHeader));
    const std::vector<db::SqlValue> values{framing::keyValue(projection)};
    if (startOverRows(QString::fromLatin1(kPermitsCaption), kPermitsSql, values) == 0) return 0;
    ProgressFinisher finisher(m_progress);

    struct Permit {
        RowId id;
        QString name;
    };
    std::vector<Permit> permits;
    {
        QueryRows rows(m_db, kPermitsSql, values);
        int rc;
        while ((rc = rows.next()) == db::SQLITE_ROW)
            permits.push_back(Permit{rows.int64(0), rows.text(1)});
        // This loop has no early exit, so any code other than SQLITE_DONE is a failure.
        if (rc != db::SQLITE_DONE) return fail(rows.errorText());
    }
    std::unordered_map<RowId, std::vector<geo::IntPoint>> outlines;
    // Every permit gets an empty outline first. The map then doubles as the filter for the point
    // rows, which cover the permits of all projections, and a permit without points is still found
    // in the last pass.
    for (const Permit& p : permits)
        outlines.emplace(p.id, std::vector<geo::IntPoint>());
    // With no permit to serve, reading the whole point table would be wasted.
    if (!permits.empty()) {
        QueryRows rows(m_db, kPermitPointsSql, {});
        int rc;
        while ((rc = rows.next()) == db::SQLITE_ROW) {
            if (rows.isNull(0)) continue;
            const auto owner = outlines.find(rows.int64(0));
            if (owner == outlines.end()) continue;
            owner->second.push_back(geo::IntPoint{toInt32(rows.int64(1)), toInt32(rows.int64(2))});
        }
        if (rc != db::SQLITE_DONE) return fail(rows.errorText());
    }

    const CClip clip = ClipOf(m_state.m_frame);
    for (const Permit& permit : permits) {
        // The steps are counted here, one for each permit, matching the range that startOverRows
        // set from the permit rows.
        if (!m_progress.step()) break;
        const std::vector<geo::IntPoint>& outline = outlines[permit.id];
        bool added = false;
        // Writing the test as i + 1 < size keeps an empty outline out of the loop; size() - 1
        // would wrap round to a huge unsigned number. A single point gives no segment either.
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            const geo::IntPoint& a = outline[i];
            const geo::IntPoint& b = outline[i + 1];
            geo::FloatSegment segment{float(a.x), float(a.y), float(b.x), float(b.y)};
            if (clip.ClipSegment(segment) == 0) continue;
            const geo::IntPoint start = framing::clippedEnd(segment.x1, segment.y1, a);
            const geo::IntPoint end = framing::clippedEnd(segment.x2, segment.y2, b);
            // Points are stored in pairs, one pair for each kept segment: an outline of four
            // points wholly inside gives three segments and six points. They refer to their permit
            // by rowid, so they can be stored before its record exists.
            m_state.m_permitPoints.push_back(MapPermitPoint{permit.id, start.x, start.y});
            m_state.m_permitPoints.push_back(MapPermitPoint{permit.id, end.x, end.y});
            added = true;
        }
        // The permit is listed only when at least one of its segments touched the frame, and once
        // however many did.
        if (added) m_state.m_permits.push_back(MapPermit{permit.name, permit.id, 1, 0});
    }

    m_state.ComputeExtent();
    m_state.m_showPermits = 1;
    return 1;
}

} // namespace mapview
