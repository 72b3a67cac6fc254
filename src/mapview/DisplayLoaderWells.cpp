// DisplayLoader: wells with the offset points of their VSP, upholes, and permits with their outlines.
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;
using loading::withKey;

namespace {

// LoadWells reads these columns by position, 0 to 4, so a change of order here needs the same
// change there.
const QString kWellSql =
    QStringLiteral("SELECT well,easting,northing,e_bottom,n_bottom FROM wells WHERE rowid = ?");
// The well's first VSP.
const QString kVspSql = QStringLiteral("SELECT rowid FROM avsp WHERE well_id = ? ORDER BY rowid LIMIT 1");
// The offset and outline point tables have no index on their owner: each is read once for all requests.
const QString kVspPointsSql = QStringLiteral("SELECT vsp_id,easting,northing FROM vspcoords ORDER BY rowid");
const QString kUpholeSql =
    QStringLiteral("SELECT uphole,easting,northing,year,comment FROM upholes WHERE rowid = ?");
const QString kPermitSql = QStringLiteral("SELECT permit FROM permits WHERE rowid = ?");
// The rowid order survives into each permit's outline, since readPointsOf appends the points as
// they come.
const QString kPermitPointsSql =
    QStringLiteral("SELECT permit_id,easting,northing FROM permits_coords ORDER BY rowid");

// A point without its owner, which is the key of the map entry that holds it.
struct Point {
    std::int32_t easting;
    std::int32_t northing;
};
using PointsByOwner = std::unordered_map<std::int64_t, std::vector<Point>>;

// Reads the points of the wanted owners from a whole point table, each owner's in stored order.
// SQLITE_DONE on success, else the engine's code with the text in errorText.
int readPointsOf(CSqliteDB& db, const QString& sql, PointsByOwner& wanted, QString& errorText) {
    // The caller puts an entry in wanted for each owner it needs. One pass over the table then
    // fills them all, and an owner without rows keeps its empty vector.
    Statement st(db, sql);
    if (!st.ok()) {
        errorText = st.errorText();
        return db::SQLITE_ERROR;
    }
    int rc;
    while ((rc = st.step()) == db::SQLITE_ROW) {
        // A row without an owner belongs to no request and must not be matched by whatever number
        // a NULL reads as.
        if (st.columnType(0) == db::SQLITE_NULL) continue;
        const auto owner = wanted.find(st.columnInt64(0));
        // Looking up with find rather than operator[] keeps the points of owners nobody asked for
        // out of the map.
        if (owner == wanted.end()) continue;
        // Values beyond 32 bits are clamped, not wrapped: 3000000000 becomes 2147483647.
        owner->second.push_back(Point{toInt32(st.columnInt64(1)), toInt32(st.columnInt64(2))});
    }
    // The loop also ends on an error. Points read before it stay in wanted, so callers check for
    // SQLITE_DONE before using them.
    if (rc != db::SQLITE_DONE) errorText = st.errorText();
    return rc;
}

} // namespace

// Works in two passes: first each listed well with the rowid of its first VSP, then the offset
// points of all those VSPs in a single table read. An empty list returns 1 at once and leaves the
// lists and flags alone.
int DisplayLoader::LoadWells() {
    std::vector<std::int64_t>& ids = m_state.m_wellIdsToDisplay;
    if (ids.empty()) return 1;
    // Set before the first read, so the list counts as changed even if a later failure leaves only
    // some of the wells appended.
    m_changedLists |= kListWells;
    startProgress(QStringLiteral("Reading well's coordinates of %1 wells...").arg(ids.size()), ids.size());
    ProgressFinisher finisher(m_progress);

    Statement wellQuery(m_db, kWellSql);
    Statement vspQuery(m_db, kVspSql);
    // The wells appended and their VSPs, whose offset points follow once all wells are read.
    std::vector<std::pair<int, RowId>> withVsp;
    PointsByOwner vspPoints;

    for (const std::int64_t id : ids) {
        // When step() returns false the reading stops, but this is no failure: the wells read so
        // far still get their points and the method returns 1.
        if (!m_progress.step()) break;

        // Checked inside the loop so that the message can carry an id: for 42 the statement ends
        // in "rowid = 42".
        if (!wellQuery.ok()) return fail(withKey(kWellSql, id), wellQuery.errorText());
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes first.
        wellQuery.reset();
        wellQuery.bind(1, id);
        int rc = wellQuery.step();
        if (rc == db::SQLITE_DONE) {
            // A well deleted since it was listed has no place on the map.
            wellQuery.reset();
            continue;
        }
        if (rc != db::SQLITE_ROW) return fail(withKey(kWellSql, id), wellQuery.errorText());
        MapWell well;
        well.well = wellQuery.columnText(0);
        well.easting = toInt32(wellQuery.columnInt64(1));
        well.northing = toInt32(wellQuery.columnInt64(2));
        well.e_bottom = toInt32(wellQuery.columnInt64(3));
        well.n_bottom = toInt32(wellQuery.columnInt64(4));
        well.well_id = id;
        // The columns are copied out before this, as a reset ends the life of the current row.
        wellQuery.reset();

        if (!vspQuery.ok()) return fail(withKey(kVspSql, id), vspQuery.errorText());
        vspQuery.reset();
        vspQuery.bind(1, id);
        rc = vspQuery.step();
        if (rc == db::SQLITE_ROW)
            well.vsp_id = vspQuery.columnInt64(0);
        else if (rc != db::SQLITE_DONE)
            return fail(withKey(kVspSql, id), vspQuery.errorText());
        vspQuery.reset();

        well.draw = 1;
        well.layer = 0;
        well.inFrame = 0;
        // Taken before the push_back, so it is the position the well is about to get: with 3 wells
        // already in the list, the new one has index 3.
        const int wellIndex = int(m_state.m_wells.size());
        if (well.vsp_id != 0) {
            withVsp.emplace_back(wellIndex, well.vsp_id);
            // Creates the empty entry that makes readPointsOf collect this VSP's points. A VSP
            // already entered is left as it is.
            vspPoints.emplace(well.vsp_id, std::vector<Point>());
        }
        m_state.m_wells.push_back(std::move(well));
        ++m_state.m_wellCount;
    }

    // Without any VSP the read of the whole point table is skipped.
    if (!withVsp.empty()) {
        QString errorText;
        if (readPointsOf(m_db, kVspPointsSql, vspPoints, errorText) != db::SQLITE_DONE)
            return fail(kVspPointsSql, errorText);
        // Goes by withVsp rather than by the map, whose order is unspecified, so the points follow
        // the order of the wells.
        for (const auto& [wellIndex, vspId] : withVsp)
            for (const Point& p : vspPoints[vspId])
                m_state.m_vspPoints.push_back(MapVspPoint{wellIndex, vspId, p.easting, p.northing});
    }

    // Reached only when no read failed; the returns through fail leave the ids in the list.
    ids.clear();
    m_state.m_showWells = 1;
    return 1;
}

// Same course as for wells, but a single pass is enough because the uphole's row holds all that is
// shown.
int DisplayLoader::LoadUpholes() {
    std::vector<std::int64_t>& ids = m_state.m_upholeIdsToDisplay;
    if (ids.empty()) return 1;
    m_changedLists |= kListUpholes;
    startProgress(QStringLiteral("Reading uphole's coordinates of %1 uphole...").arg(ids.size()), ids.size());
    ProgressFinisher finisher(m_progress);

    Statement upholeQuery(m_db, kUpholeSql);
    for (const std::int64_t id : ids) {
        if (!m_progress.step()) break;

        if (!upholeQuery.ok()) return fail(withKey(kUpholeSql, id), upholeQuery.errorText());
        upholeQuery.reset();
        upholeQuery.bind(1, id);
        const int rc = upholeQuery.step();
        if (rc == db::SQLITE_DONE) {
            // An uphole deleted since it was listed has no place on the map.
            upholeQuery.reset();
            continue;
        }
        if (rc != db::SQLITE_ROW) return fail(withKey(kUpholeSql, id), upholeQuery.errorText());
        MapUphole uphole;
        uphole.uphole = upholeQuery.columnText(0);
        uphole.easting = toInt32(upholeQuery.columnInt64(1));
        uphole.northing = toInt32(upholeQuery.columnInt64(2));
        uphole.year = upholeQuery.columnText(3);
        uphole.comment = upholeQuery.columnText(4);
        uphole.uphole_id = id;
        uphole.draw = 1;
        uphole.layer = 0;
        uphole.inFrame = 0;
        upholeQuery.reset();
        // The uphole is moved from here, so its fields must be filled before this line.
        m_state.m_upholes.push_back(std::move(uphole));
        ++m_state.m_upholeCount;
    }

    ids.clear();
    m_state.m_showUpholes = 1;
    return 1;
}

// Reads the names first, then all outlines in one pass. The points refer to their permit by id,
// not by list index as the wells' points do.
int DisplayLoader::LoadPermits() {
    std::vector<std::int64_t>& ids = m_state.m_permitIdsToDisplay;
    if (ids.empty()) return 1;
    m_changedLists |= kListPermits;
    startProgress(QStringLiteral("Reading permit's coordinates ..."), ids.size());
    ProgressFinisher finisher(m_progress);

    Statement permitQuery(m_db, kPermitSql);
    std::vector<RowId> appended;
    PointsByOwner outlines;
    for (const std::int64_t id : ids) {
        if (!m_progress.step()) break;

        if (!permitQuery.ok()) return fail(withKey(kPermitSql, id), permitQuery.errorText());
        permitQuery.reset();
        permitQuery.bind(1, id);
        const int rc = permitQuery.step();
        // Declared before the result is checked because a permit without a row is still appended,
        // with its id but no name read, and its outline is still looked up.
        MapPermit permit;
        if (rc == db::SQLITE_ROW)
            permit.permit = permitQuery.columnText(0);
        else if (rc != db::SQLITE_DONE)
            return fail(withKey(kPermitSql, id), permitQuery.errorText());
        permitQuery.reset();
        permit.permit_id = id;
        permit.draw = 1;
        permit.layer = 0;
        m_state.m_permits.push_back(std::move(permit));
        appended.push_back(id);
        outlines.emplace(id, std::vector<Point>());
    }

    if (!appended.empty()) {
        QString errorText;
        if (readPointsOf(m_db, kPermitPointsSql, outlines, errorText) != db::SQLITE_DONE)
            return fail(kPermitPointsSql, errorText);
        // With ids 9, 7 and stored rows for 7, 9, 7, the list receives the point of 9 and then
        // both points of 7 in stored order.
        for (const RowId id : appended)
            for (const Point& p : outlines[id])
                m_state.m_permitPoints.push_back(MapPermitPoint{id, p.easting, p.northing});
    }

    ids.clear();
    m_state.m_showPermits = 1;
    return 1;
}

} // namespace mapview
