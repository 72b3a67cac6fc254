/*
 * Fills the view's display lists from the main database and decides whether the result can be
 * shown as a map. A reload runs the loaders in a fixed order, stops at the first that returns 0,
 * and then checks for data, extent and zero coordinates before it resets the view. The CDP-line
 * loading has two forms with the same outcome, one stepping rows from the engine and one working
 * on whole results. Projects, lines and points refer to each other by list index, so the order of
 * appending matters. Error text, warnings and changed-list bits gather in members that the loaders
 * share.
 */
#include "mapview/DisplayLoader.h"

#include "mapview/DisplayLoaderSupport.h"

#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;
using loading::withKey;

namespace {

// The loaders read cells by position, so the column order here and the column numbers in both CDP
// loaders must change together.
const QString kLineSql =
    QStringLiteral("SELECT line,processingtype_id,project_id FROM lines WHERE rowid = ?");
const QString kProjectSql = QStringLiteral("SELECT project,projectnumber2 FROM projects WHERE rowid = ?");
// No order is asked for: the points of a line enter vC in whatever order the engine returns them.
const QString kCdpSql = QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id = ?");

// A number cell of a result as the engine would read it: an integer, or a real rounded.
std::int64_t cellInt64(QStringView text) {
    // Whole numbers are tried first because a double cannot hold every 64-bit integer exactly.
    // "12" gives 12, "2.5" rounds away from zero to 3, and an empty or non-numeric cell gives 0.
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) return whole;
    const double real = text.toDouble(&ok);
    if (!ok || !std::isfinite(real)) return 0;
    // The limit lies a little below INT64_MAX (about 9.22e18), so llround never gets a value
    // outside its result range.
    if (real >= 9.2e18) return INT64_MAX;
    if (real <= -9.2e18) return INT64_MIN;
    return std::int64_t(std::llround(real));
}

// What the lines table says about one requested line.
struct LineFacts {
    // The defaults stand when the lines table has no row for the id: such a line still loads its
    // CDPs, nameless and under project 0.
    QString name;
    QString processingType;
    RowId projectId = 0;
    bool hasProjectId = false;
};

} // namespace

// State, database and progress are held by reference and must outlive the loader.
DisplayLoader::DisplayLoader(ViewState& state, CSqliteDB& mainDb, platform::Progress& progress)
    : m_state(state), m_db(mainDb), m_progress(progress) {}

// Returns 0, the loaders' failure value, so that a loader can record the message and leave in one
// statement.
int DisplayLoader::fail(const QString& sql, const QString& engineText) {
    m_errorText = QStringLiteral("%1\n%2").arg(sql, engineText);
    return 0;
}

// The text is kept even when no sink is set, so a caller can still collect it from warnings()
// later.
void DisplayLoader::warn(const QString& text) {
    m_warnings.append(text);
    if (m_warn) m_warn(text);
}

void DisplayLoader::startProgress(const QString& caption, std::size_t count) {
    // Progress counts in int, so a larger request count is capped instead of wrapping to a
    // negative range.
    const int upper = int(std::min<std::size_t>(count, INT_MAX));
    m_progress.start(caption, 0, upper);
    m_progress.setPos(0);
}

// The result stays 0 on every early return and becomes 1 only at the end. Loaded records are not
// taken back when the checks after the loaders fail; the caller learns from the outcome what to
// show.
ReloadResult DisplayLoader::ReloadDisplayedObjects() {
    using Loader = int (DisplayLoader::*)();
    static constexpr Loader kLoaders[] = {
        &DisplayLoader::LoadCdpLines,   &DisplayLoader::Load2DSpsLines,   &DisplayLoader::Load2DEnvelopes,
        &DisplayLoader::Load3DProjects, &DisplayLoader::Load3DSpsSwathes, &DisplayLoader::Load3DEnvelopes,
        &DisplayLoader::LoadWells,      &DisplayLoader::LoadUpholes,      &DisplayLoader::LoadPermits,
    };
    ReloadResult r;
    m_projectsWithoutGrid.clear();
    // The windows append to the 3D SPS projects (or empty them) themselves, before they ask for a reload;
    // the swathes are listed under their projects' names.
    m_changedLists = kListSpsProjects3D | kListSwathes;
    // Runs on the failure path as well as after the last loader, so the changed lists and the
    // projects left out for want of a grid are reported even when the reload ends without a map.
    const auto finishNotices = [this, &r] {
        r.changedLists = m_changedLists;
        if (!m_projectsWithoutGrid.isEmpty())
            r.notices.append(
                QString::fromLatin1(kNoBinGrid).arg(m_projectsWithoutGrid.join(QLatin1Char('\n'))));
    };
    for (Loader loader : kLoaders) {
        if ((this->*loader)() == 0) {
            r.outcome = ReloadResult::Outcome::LoaderFailed;
            r.message = m_errorText;
            finishNotices();
            return r;
        }
    }
    finishNotices();

    if (!m_state.HasDataToShow()) {
        r.outcome = ReloadResult::Outcome::NoData;
        r.message = QString::fromLatin1(kNoData);
        r.clearCurrentProjection = true;
        return r;
    }

    // The extent must be computed from the freshly loaded lists before the two checks below read
    // it.
    m_state.ComputeExtent();
    // Permits without outline points give no extent at all: there is nothing to draw either.
    if (!m_state.HasExtent()) {
        r.outcome = ReloadResult::Outcome::NoData;
        r.message = QString::fromLatin1(kNoData);
        r.clearCurrentProjection = true;
        return r;
    }
    // An exact comparison of the maxima only: a single point at 0 among positive coordinates
    // passes. Unlike the no-data cases, this one leaves the current projection alone.
    if (m_state.m_maxNorthing == 0 || m_state.m_maxEasting == 0) {
        r.outcome = ReloadResult::Outcome::ZeroCoordinates;
        r.message = QString::fromLatin1(kZeroCoordinates);
        return r;
    }

    // Reached only when the map will be shown; the failed outcomes above leave zoom window and
    // view mode as they were.
    m_state.m_selectedCdpCount = 0;
    m_state.m_lineIdsToDisplay.clear();
    m_state.m_spsLinesToDisplay.clear();
    m_state.m_zoomWindow.setNull();
    m_state.m_viewMode = VIEW_MODE_MAP;
    r.result = 1;
    r.outcome = ReloadResult::Outcome::Shown;
    return r;
}

// All three lists go together, because lines hold indexes into vP2D and points hold indexes into
// vL. The bits are set here, before loading, since the lists have changed even if there is nothing
// to load or a query fails.
int DisplayLoader::ReplaceCdpLines() {
    m_state.vP2D.clear();
    m_state.vL.clear();
    m_state.vC.clear();
    m_state.m_selectedCdpCount = 0;
    m_changedLists |= kListProjects2D | kListLines2D | kListProjects2DInFrame | kListLines2DInFrame;
    return LoadCdpLines();
}

int DisplayLoader::LoadCdpLines() {
    std::vector<RowId>& ids = m_state.m_lineIdsToDisplay;
    if (ids.empty()) return 1;
    // Set before the first record: what a failure leaves appended is told as well.
    m_changedLists |= kListProjects2D | kListLines2D;
    // The rows are stepped straight from the engine; a connection that only runs text reads results.
    if (!m_db.CanPrepare()) return LoadCdpLinesAsResults();

    const int count = int(std::min<std::size_t>(ids.size(), INT_MAX));
    m_progress.start(QStringLiteral("Reading CDP coordinates of %1 lines...").arg(count), 0, count);
    m_progress.setPos(0);
    ProgressFinisher finisher(m_progress);

    // The three statements serve every id and are reset between uses. A statement that could not
    // be made is noticed through ok() at its first use, where the id is known for the message.
    Statement lineQuery(m_db, kLineSql);
    Statement projectQuery(m_db, kProjectSql);
    Statement cdpQuery(m_db, kCdpSql);

    for (const RowId id : ids) {
        LineFacts line;
        if (!lineQuery.ok()) return fail(withKey(kLineSql, id), lineQuery.errorText());
        lineQuery.bind(1, std::int64_t(id));
        int rc = lineQuery.step();
        if (rc == db::SQLITE_ROW) {
            line.name = lineQuery.columnText(0);
            line.processingType = lineQuery.columnText(1);
            // Needed apart from the value, since SQLite reads a NULL as the integer 0; without a
            // project id no project row is looked up.
            line.hasProjectId = lineQuery.columnType(2) != db::SQLITE_NULL;
            line.projectId = lineQuery.columnInt64(2);
        } else if (rc != db::SQLITE_DONE) {
            return fail(withKey(kLineSql, id), lineQuery.errorText());
        }
        lineQuery.reset();

        // A cancel leaves the lines not yet read unloaded; what was read stays.
        if (!m_progress.step()) break;

        if (!cdpQuery.ok()) return fail(withKey(kCdpSql, id), cdpQuery.errorText());
        cdpQuery.bind(1, std::int64_t(id));
        // The first step is taken before anything is appended, so that a line without CDPs can be
        // told apart and skipped.
        rc = cdpQuery.step();
        if (rc == db::SQLITE_DONE) {
            // A line without CDPs adds nothing, not even its project.
            cdpQuery.reset();
            continue;
        }
        if (rc != db::SQLITE_ROW) return fail(withKey(kCdpSql, id), cdpQuery.errorText());

        // Sizes to return to if reading the points breaks off half-way.
        const std::size_t projectsBefore = m_state.vP2D.size();
        const std::size_t linesBefore = m_state.vL.size();
        const std::size_t pointsBefore = m_state.vC.size();

        // The search covers projects from earlier loads too, so lines of one project share a
        // single entry. Lines without a project share the one with id 0.
        auto project = std::find_if(m_state.vP2D.begin(), m_state.vP2D.end(),
                                    [&](const MapProject2D& p) { return p.project_id == line.projectId; });
        int projectIndex = int(project - m_state.vP2D.begin());
        if (project == m_state.vP2D.end()) {
            MapProject2D p;
            p.project_id = line.projectId;
            if (line.hasProjectId) {
                if (!projectQuery.ok())
                    return fail(withKey(kProjectSql, line.projectId), projectQuery.errorText());
                projectQuery.bind(1, std::int64_t(line.projectId));
                const int prc = projectQuery.step();
                if (prc == db::SQLITE_ROW) {
                    p.project = projectQuery.columnText(0);
                    p.projectnumber = toInt32(projectQuery.columnInt64(1));
                } else if (prc != db::SQLITE_DONE) {
                    // Nothing has been appended for this line yet, so this failure needs no
                    // rollback.
                    cdpQuery.reset();
                    return fail(withKey(kProjectSql, line.projectId), projectQuery.errorText());
                }
                projectQuery.reset();
            }
            p.draw = 1;
            p.frame = 0;
            p.layer = 0;
            projectIndex = int(m_state.vP2D.size());
            m_state.vP2D.push_back(std::move(p));
        }

        MapLine2D l;
        l.linename = line.name;
        l.line_id = id;
        l.project_id = line.projectId;
        l.vP2D_index = projectIndex;
        l.type = line.processingType == QLatin1String("5") ? LINE_TYPE_REGIONAL : LINE_TYPE_NORMAL;
        l.loadedType = l.type;
        l.draw = 1;
        l.assigned = 0;
        l.frame = 0;
        l.layer = 0;
        // Taken before the push, so it is the index the new line gets: with 3 lines in vL the new
        // one is 3, and its points carry 3.
        const int lineIndex = int(m_state.vL.size());
        const std::int32_t type = l.type;
        m_state.vL.push_back(std::move(l));

        DisplayList<MapCdpPoint>& points = m_state.vC;
        // The first row is already current from the step above, so it is stored before the next
        // step is made.
        do {
            points.push_back(MapCdpPoint{lineIndex, toInt32(cdpQuery.columnInt64(0)), type,
                                         toInt32(cdpQuery.columnInt64(1)), toInt32(cdpQuery.columnInt64(2)),
                                         type});
        } while ((rc = cdpQuery.step()) == db::SQLITE_ROW);
        if (rc != db::SQLITE_DONE) {
            // A line is shown whole or not at all.
            m_state.vC.resize(pointsBefore);
            m_state.vL.resize(linesBefore);
            // Removes the project only if this line added it; otherwise the size is unchanged.
            // Lines completed earlier in the loop stay.
            m_state.vP2D.resize(projectsBefore);
            return fail(withKey(kCdpSql, id), cdpQuery.errorText());
        }
        cdpQuery.reset();
    }

    // Also reached after a cancel, so the requests not yet read are dropped. A failed query
    // returns earlier and keeps the whole list.
    ids.clear();
    return 1;
}

// Must keep the same rules as the stepping form: project shared by id, lines without CDPs skipped,
// cancel tested after the line's facts are read.
int DisplayLoader::LoadCdpLinesAsResults() {
    std::vector<RowId>& ids = m_state.m_lineIdsToDisplay;
    const int count = int(std::min<std::size_t>(ids.size(), INT_MAX));
    m_progress.start(QStringLiteral("Reading CDP coordinates of %1 lines...").arg(count), 0, count);
    m_progress.setPos(0);
    ProgressFinisher finisher(m_progress);

    const std::unique_ptr<CSqliteDBRecordSet> lineSet = db::CreateRecordSet();
    const std::unique_ptr<CSqliteDBRecordSet> cdpSet = db::CreateRecordSet();
    // The statement lives only for the call; the rows stay in the set until its next query.
    auto query = [&](CSqliteDBRecordSet& set, const QString& sql, RowId key) {
        Statement statement(m_db, sql);
        statement.bind(1, std::int64_t(key));
        return set.Query(statement) == CSqliteDBRecordSet::SRS_OK;
    };

    for (const RowId id : ids) {
        LineFacts line;
        if (!query(*lineSet, kLineSql, id)) return fail(withKey(kLineSql, id), lineSet->m_errorText);
        if (lineSet->GetRowCount() > 0) {
            line.name = lineSet->cell(0, 0).toString();
            line.processingType = lineSet->cell(0, 1).toString();
            line.hasProjectId =
                lineSet->columnTypes().size() > 2 && lineSet->columnTypes()[2] != db::SQLITE_NULL;
            line.projectId = cellInt64(lineSet->cell(0, 2));
        }
        if (!m_progress.step()) break;

        // All rows are fetched before the lists are touched, so a failure here leaves no partial
        // line and no sizes need to be remembered.
        if (!query(*cdpSet, kCdpSql, id)) return fail(withKey(kCdpSql, id), cdpSet->m_errorText);
        if (cdpSet->GetRowCount() == 0) continue;

        auto project = std::find_if(m_state.vP2D.begin(), m_state.vP2D.end(),
                                    [&](const MapProject2D& p) { return p.project_id == line.projectId; });
        int projectIndex = int(project - m_state.vP2D.begin());
        if (project == m_state.vP2D.end()) {
            MapProject2D p;
            p.project_id = line.projectId;
            if (line.hasProjectId) {
                // Reusing lineSet overwrites the line's row, which is fine because its values were
                // already copied into line.
                if (!query(*lineSet, kProjectSql, line.projectId))
                    return fail(withKey(kProjectSql, line.projectId), lineSet->m_errorText);
                if (lineSet->GetRowCount() > 0) {
                    p.project = lineSet->cell(0, 0).toString();
                    p.projectnumber = toInt32(cellInt64(lineSet->cell(0, 1)));
                }
            }
            p.draw = 1;
            p.frame = 0;
            p.layer = 0;
            projectIndex = int(m_state.vP2D.size());
            m_state.vP2D.push_back(std::move(p));
        }

        MapLine2D l;
        l.linename = line.name;
        l.line_id = id;
        l.project_id = line.projectId;
        l.vP2D_index = projectIndex;
        l.type = line.processingType == QLatin1String("5") ? LINE_TYPE_REGIONAL : LINE_TYPE_NORMAL;
        l.loadedType = l.type;
        l.draw = 1;
        l.assigned = 0;
        l.frame = 0;
        l.layer = 0;
        const int lineIndex = int(m_state.vL.size());
        const std::int32_t type = l.type;
        m_state.vL.push_back(std::move(l));
        // Cells come as text here, hence cellInt64 before the narrowing that the stepping form
        // applies directly.
        for (int r = 0; r < cdpSet->GetRowCount(); ++r)
            m_state.vC.push_back(MapCdpPoint{lineIndex, toInt32(cellInt64(cdpSet->cell(r, 0))), type,
                                             toInt32(cellInt64(cdpSet->cell(r, 1))),
                                             toInt32(cellInt64(cdpSet->cell(r, 2))), type});
    }
    ids.clear();
    return 1;
}

} // namespace mapview
