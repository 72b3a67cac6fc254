// FrameLoader: the common parts, and processed lines clipped into runs inside the frame.
#include "mapview/FrameLoader.h"

#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/FrameLoaderSupport.h"
#include "mapview/QueryRows.h"

#include "controls/ReportFile.h"
#include "db/SqliteDB.h"
#include "platform/Progress.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;

namespace {

// The LEFT JOIN keeps a line whose project does not exist; its project cells are then null.
const QString kLineFactsSql = QStringLiteral(
    "SELECT lines.line,lines.project_id,projects.project,projects.projectnumber2 FROM lines LEFT JOIN "
    "projects ON projects.rowid = lines.project_id WHERE lines.rowid = ?");
const QString kLineCountSql = QStringLiteral("SELECT count(*) FROM lines WHERE projection_id = ?");
const QString kLineOfClientCountSql =
    QStringLiteral("SELECT count(*) FROM lines WHERE projection_id = ? AND client_id = ?");

// One row of the lines' join.
struct CdpRow {
    bool complete = false; // none of the four cells is empty
    RowId line = 0;
    std::int32_t cdp = 0;
    geo::IntPoint at;
};

} // namespace

namespace framing {

// Text that parses as a whole number is bound as an integer, so it is compared with the rowid
// columns as a number; other text is bound as it stands.
db::SqlValue keyValue(const QString& key) {
    bool ok = false;
    const qlonglong number = key.toLongLong(&ok);
    if (ok) return std::int64_t(number);
    return key;
}

std::int32_t truncated(float value) {
    if (!std::isfinite(value)) return 0;
    // Casting a double outside the 64-bit range is undefined; the bounds lie just inside that
    // range, so the cast holds for any finite float.
    return toInt32(std::int64_t(std::clamp(double(value), -9.2e18, 9.2e18)));
}

// A float carries 24 significant bits, so 16777217 comes back from clipping as 16777216 even when
// the end was not moved. Comparing with the float form of the exact point recognises an unmoved
// end and returns its original integers; only a moved end is taken from the floats.
geo::IntPoint clippedEnd(float x, float y, const geo::IntPoint& exact) {
    if (x == float(exact.x) && y == float(exact.y)) return exact;
    return geo::IntPoint{truncated(x), truncated(y)};
}

} // namespace framing

FrameLoader::FrameLoader(ViewState& state, CSqliteDB& mainDb, platform::Progress& progress)
    : m_state(state), m_db(mainDb), m_progress(progress) {}

int FrameLoader::fail(const QString& text) {
    m_errorText = text;
    return 0;
}

void FrameLoader::note(const QString& text) {
    if (m_listing) m_listing->write(text);
}

// Wraps the loader's own statement in a count, so the progress range matches the rows that the
// loader will walk. On failure it returns before the window is started, which is why callers
// create their ProgressFinisher only after a result of 1.
int FrameLoader::startOverRows(const QString& caption, const QString& sql,
                               const std::vector<db::SqlValue>& values) {
    QueryRows count(m_db, QStringLiteral("SELECT count(*) FROM (%1)").arg(sql), values);
    if (count.next() != db::SQLITE_ROW) return fail(count.errorText());
    const int rows = int(std::clamp<std::int64_t>(count.int64(0), 0, INT_MAX));
    m_progress.start(caption, 0, rows);
    m_progress.setPos(0);
    return 1;
}

CClip FrameLoader::ClipOf(const MapRect& frame) {
    CClip clip;
    clip.m_xmin = float(frame.left);
    clip.m_xmax = float(frame.right);
    clip.m_ymin = float(frame.top);
    clip.m_ymax = float(frame.bottom);
    return clip;
}

std::int32_t FrameLoader::InterpolateClippedCdp(const geo::FloatPoint& p, const geo::IntPoint& p1, int cdp1,
                                                const geo::IntPoint& p2, int cdp2) {
    // The coordinates are widened before subtracting, since the difference of two ints may not fit
    // an int.
    const std::int64_t dx = std::llabs(std::int64_t(p2.x) - p1.x);
    const std::int64_t dy = std::llabs(std::int64_t(p2.y) - p1.y);
    // Two CDPs at one point: nothing to interpolate along.
    if (dx == 0 && dy == 0) return cdp2;
    const double span = double(cdp2) - double(cdp1);
    // Works back from the p2 end along the longer extent, so the divisor is not zero. With p1
    // (0,0) at CDP 100, p2 (1000,200) at CDP 200 and p.x = 250, the result is 200 - 750 * 100 /
    // 1000 = 125.
    const double cdp = dx > dy ? cdp2 - std::fabs(double(p.x) - p2.x) * span / double(dx)
                               : cdp2 - std::fabs(double(p.y) - p2.y) * span / double(dy);
    // Adding a half before the cast rounds a positive number to the nearest CDP: 125.6 becomes
    // 126.
    return toInt32(std::int64_t(cdp + 0.5));
}

int FrameLoader::AddFrameLine(RowId lineId) {
    // Both maps are filled from the lists on first use and afterwards extended along with them
    // below. They store positions, so they hold only while the entries of vL and vP2D keep their
    // places between calls. If an id occurs twice in a list, emplace keeps the first position.
    if (m_lineIndex.empty() && !m_state.vL.empty())
        for (std::size_t i = 0; i < m_state.vL.size(); ++i)
            m_lineIndex.emplace(m_state.vL[i].line_id, int(i));
    if (m_projectIndex.empty() && !m_state.vP2D.empty())
        for (std::size_t i = 0; i < m_state.vP2D.size(); ++i)
            m_projectIndex.emplace(m_state.vP2D[i].project_id, int(i));

    if (const auto shown = m_lineIndex.find(lineId); shown != m_lineIndex.end()) {
        m_lastFrameLine = shown->second;
        return 1;
    }
    QueryRows facts(m_db, kLineFactsSql, {std::int64_t(lineId)});
    const int rc = facts.next();
    // No row is not a failure: the line is still added, with an empty name and project id 0.
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) return fail(facts.errorText());
    const bool found = rc == db::SQLITE_ROW;
    const QString name = found ? facts.text(0) : QString();
    const RowId projectId = found ? facts.int64(1) : 0;
    const QString project = found ? facts.text(2) : QString();
    const QString projectNumber = found ? facts.text(3) : QString();

    int projectIndex = 0;
    if (const auto p = m_projectIndex.find(projectId); p != m_projectIndex.end()) {
        projectIndex = p->second;
    } else {
        MapProject2D record;
        record.project = QStringLiteral("%1-%2").arg(project, projectNumber);
        record.project_id = projectId;
        record.projectnumber = projectNumber.toInt();
        record.draw = 1;
        record.frame = 1;
        record.layer = 0;
        // The index is taken before push_back, so it is the position the new record gets; the map
        // entry must carry the same number for later lines of this project.
        projectIndex = int(m_state.vP2D.size());
        m_state.vP2D.push_back(std::move(record));
        m_projectIndex.emplace(projectId, projectIndex);
    }

    MapLine2D line;
    line.linename = name;
    line.line_id = lineId;
    line.project_id = projectId;
    line.vP2D_index = projectIndex;
    line.type = LINE_TYPE_IN_FRAME;
    line.loadedType = LINE_TYPE_IN_FRAME;
    line.draw = 1;
    line.assigned = 0;
    line.frame = 1;
    line.layer = 0;
    m_lastFrameLine = int(m_state.vL.size());
    m_state.vL.push_back(std::move(line));
    m_lineIndex.emplace(lineId, m_lastFrameLine);
    return 1;
}

// Walks the joined rows in pairs of neighbours. Each pair from one line is clipped as a segment,
// and the surviving ends are appended to vC with the index of their line in vL. The rows must
// therefore arrive grouped by line and sorted by CDP number, as both statements order them.
int FrameLoader::AddLinesInFrame(const QString& projection, const QString& client) {
    m_changedLists = 0;
    const CClip clip = ClipOf(m_state.m_frame);
    std::vector<db::SqlValue> values{framing::keyValue(projection)};
    if (!client.isEmpty()) values.push_back(framing::keyValue(client));

    // The join's rows are not counted beforehand: the progress steps once a line.
    {
        QueryRows count(m_db, client.isEmpty() ? kLineCountSql : kLineOfClientCountSql, values);
        if (count.next() != db::SQLITE_ROW) return fail(count.errorText());
        m_progress.start(QString::fromLatin1(kLinesCaption), 0,
                         int(std::clamp<std::int64_t>(count.int64(0), 0, INT_MAX)));
        m_progress.setPos(0);
    }
    ProgressFinisher finisher(m_progress);

    QueryRows rows(m_db, QString::fromLatin1(client.isEmpty() ? kLinesSql : kLinesOfClientSql), values);
    DisplayList<MapCdpPoint>& points = m_state.vC;
    // While this is true, the next kept segment adds both its ends; while it is false, only its
    // second. Three neighbouring CDPs inside the frame thus give three points, not four.
    bool runStarts = true;
    bool havePrevious = false;
    CdpRow previous;
    RowId steppedLine = 0;
    bool stepped = false;
    int result = 1;
    int rc;
    while ((rc = rows.next()) == db::SQLITE_ROW) {
        CdpRow row;
        row.complete = !rows.isNull(0) && !rows.isNull(1) && !rows.isNull(2) && !rows.isNull(3);
        row.line = rows.int64(0);
        row.cdp = toInt32(rows.int64(1));
        row.at = geo::IntPoint{toInt32(rows.int64(2)), toInt32(rows.int64(3))};
        // The rowid, not the name, marks a new line: the statements sort by rowid after the name,
        // so two lines of the same name stay apart and each gets its own step.
        if (!stepped || row.line != steppedLine) {
            stepped = true;
            steppedLine = row.line;
            // A cancel leaves rc at SQLITE_ROW, which is how the check after the loop tells it
            // from a failed read.
            if (!m_progress.step()) break;
        }

        if (havePrevious && previous.complete) {
            // A pair of one line's CDPs is a segment; a new line, or a CDP without coordinates, breaks the
            // run.
            if (row.complete && row.line == previous.line) {
                geo::FloatSegment segment{float(previous.at.x), float(previous.at.y), float(row.at.x),
                                          float(row.at.y)};
                if (clip.ClipSegment(segment) == 0) {
                    runStarts = true;
                } else {
                    // Called only once a segment touches the frame, so a line wholly outside does
                    // not enter vL. It also sets m_lastFrameLine, which append reads, and so has
                    // to come first.
                    if (AddFrameLine(previous.line) == 0) {
                        result = 0;
                        break;
                    }
                    const auto append = [&](float x, float y, const geo::IntPoint& exact) {
                        // The CDP number is interpolated from the clipped position, so an end
                        // moved to the frame's edge gets the number belonging to that place and
                        // not the one of its source row.
                        const geo::IntPoint at = framing::clippedEnd(x, y, exact);
                        points.push_back(MapCdpPoint{m_lastFrameLine,
                                                     InterpolateClippedCdp(geo::FloatPoint{x, y}, previous.at,
                                                                           previous.cdp, row.at, row.cdp),
                                                     LINE_TYPE_IN_FRAME, at.x, at.y, LINE_TYPE_IN_FRAME});
                    };
                    if (runStarts) append(segment.x1, segment.y1, previous.at);
                    append(segment.x2, segment.y2, row.at);
                    runStarts = false;
                }
            } else {
                runStarts = true;
            }
        }
        // An incomplete row is remembered too. It prevents the next row from pairing with it, so
        // no segment bridges the gap: with CDP 5 lacking an easting, 4 and 6 are not joined.
        previous = row;
        havePrevious = true;
    }
    if (result != 0 && rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) result = fail(rows.errorText());

    // Reached after a cancel or a failure inside the loop as well, so that points already appended
    // are counted in the extent and the dialog lists are marked as changed.
    m_state.ComputeExtent();
    m_state.m_zoomWindow.setNull();
    m_changedLists = kListProjects2DInFrame | kListLines2DInFrame;
    return result;
}

} // namespace mapview
