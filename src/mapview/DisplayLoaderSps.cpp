// DisplayLoader: acquired 2D lines with their SPS points, swathes of 3D acquisition projects, and the
// envelopes of 2D projects and of 3D acquisition projects.
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/SpsConnections.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;
using loading::withKey;

namespace {

const QString kAlineSql = QStringLiteral("SELECT line FROM alines WHERE rowid = ?");
const QString kLineProjectSql = QStringLiteral("SELECT project_id FROM lines WHERE rowid = ?");
const QString kProjectSql = QStringLiteral("SELECT project,projectnumber2 FROM projects WHERE rowid = ?");
// Points come in the order they were stored; sources in the order of their numbers. Points whose code is
// exactly "KL" never reach the map; the engine leaves them out.
const QString kReceivers2DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM receivers WHERE id = ? AND point_code IS NOT 'KL' ORDER BY rowid");
const QString kSources2DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM sources WHERE id = ? AND point_code IS NOT 'KL' ORDER BY point_number,rowid");
const QString kReceivers3DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM receivers WHERE id = ? AND point_code IS NOT 'KL' ORDER BY rowid");
const QString kSources3DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM sources WHERE id = ? AND point_code IS NOT 'KL' "
                   "ORDER BY line_name, point_number,point_index,rowid");
const QString kContours2DSql =
    QStringLiteral("SELECT easting,northing FROM contoures2D WHERE project_id = ? ORDER BY rowid");
const QString kContours3DSql =
    QStringLiteral("SELECT easting,northing FROM contoures3D WHERE project_id = ? ORDER BY rowid");

// Columns of the point statements.
enum { P_LINE, P_POINT, P_INDEX, P_CODE, P_EASTING, P_NORTHING, P_ELEVATION };

// The receivers and sources of one request, read ahead of its turn.
struct PointRun {
    std::vector<MapSpsPoint> points;
    bool failed = false;
    QString errorText;
};

struct RequestPoints {
    bool read = false;
    bool connected = false;
    PointRun kinds[2]; // receivers, sources
    // The first decrease of the receiver numbers of a 2D line.
    bool decreased = false;
    std::int32_t number = 0;
    std::int32_t decreasedFrom = 0;
};

// Serves requests block by block: at the first request of an SPS file, the points of every request of that
// file are read through one switch to it and kept until their turn, so each file is switched to once
// whatever the order of the requests. The statements live only while their connection is current, since a
// parked connection may be closed at any time.
class BlockWalk {
public:
    // files[i]: the file of request i; requests with has[i] false read no file.
    BlockWalk(const std::vector<long long>& files, const std::vector<char>& has)
        : m_next(files.size(), kNone), m_points(files.size()) {
        std::unordered_map<long long, std::size_t> last;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!has[i]) continue;
            const auto [it, inserted] = last.try_emplace(files[i], i);
            if (!inserted) {
                m_next[it->second] = i;
                it->second = i;
            }
        }
    }

    // The points of request i. At the first request of its file, open() gives the connection and
    // read(j, receivers, sources, points) reads request j of the file, false when it failed: no later
    // request of the file is read then, since the load stops at that one.
    template <typename Open, typename Read>
    RequestPoints& at(std::size_t i, Open open, const QString& receiverSql, const QString& sourceSql,
                      Read read) {
        RequestPoints& mine = m_points[i];
        if (mine.read) return mine;
        CSqliteDB* db = open();
        std::unique_ptr<Statement> receivers;
        std::unique_ptr<Statement> sources;
        if (db) {
            receivers = std::make_unique<Statement>(*db, receiverSql);
            sources = std::make_unique<Statement>(*db, sourceSql);
        }
        for (std::size_t j = i; j != kNone; j = m_next[j]) {
            RequestPoints& points = m_points[j];
            points.read = true;
            points.connected = db != nullptr;
            if (db && !read(j, *receivers, *sources, points)) break;
        }
        return mine;
    }

    // Lets the points of request i go once they are in the map's lists.
    void release(std::size_t i) { m_points[i] = RequestPoints{}; }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> m_next;
    std::vector<RequestPoints> m_points;
};

// Reads the rows of one statement, bound by bind, into run through take; false when the statement failed.
template <typename Bind, typename Take> bool readRun(Statement& st, PointRun& run, Bind bind, Take take) {
    if (!st.ok()) {
        run.failed = true;
        run.errorText = st.errorText();
        return false;
    }
    st.reset();
    bind(st);
    int rc;
    while ((rc = st.step()) == db::SQLITE_ROW)
        take(st);
    if (rc != db::SQLITE_DONE) {
        run.failed = true;
        run.errorText = st.errorText();
        return false;
    }
    st.reset();
    return true;
}

// Moves the points of run to the end of list, each linked to its line and project.
void appendRun(PointRun& run, DisplayList<MapSpsPoint>& list, int lineIndex, int projectIndex) {
    for (MapSpsPoint& p : run.points) {
        p.line_index = lineIndex;
        if (projectIndex >= 0) p.project_index = projectIndex;
        list.push_back(std::move(p));
    }
    std::vector<MapSpsPoint>().swap(run.points);
}

// The point code of the current row, without making a string of it.
QStringView codeOf(const Statement& st) {
    return st.columnTextView(P_CODE);
}

MapSpsPoint pointOf(const Statement& st) {
    MapSpsPoint p;
    p.lineNumber = toInt32(st.columnInt64(P_LINE));
    p.pointNumber = toInt32(st.columnInt64(P_POINT));
    p.pointIndex = toInt32(st.columnInt64(P_INDEX));
    p.easting = toInt32(st.columnInt64(P_EASTING));
    p.northing = toInt32(st.columnInt64(P_NORTHING));
    p.elevation = toInt32(st.columnInt64(P_ELEVATION));
    return p;
}

// Millions of 3D points carry a handful of codes: each code is kept once and shared.
class CodeStrings {
public:
    QString get(QStringView code) {
        for (const QString& known : m_codes)
            if (known == code) return known;
        QString made = code.toString();
        if (m_codes.size() < kMaxCodes) m_codes.push_back(made);
        return made;
    }

private:
    static constexpr std::size_t kMaxCodes = 64;
    std::vector<QString> m_codes;
};

// Looks one row up by a bound key: SQLITE_ROW with the row current, SQLITE_DONE for none, else the error.
int lookUp(Statement& st, const db::SqlValue& key) {
    st.reset();
    st.bind(1, key);
    return st.step();
}

} // namespace

int DisplayLoader::Load2DSpsLines() {
    std::vector<MapSpsLineRequest>& requests = m_state.m_spsLinesToDisplay;
    if (requests.empty()) return 1;
    m_changedLists |= kListSpsProjects2D | kListSpsLines2D;
    startProgress(QStringLiteral("Reading SPS coordinates of %1 lines...").arg(requests.size()),
                  requests.size());
    ProgressFinisher finisher(m_progress);

    Statement alineQuery(m_db, kAlineSql);
    Statement lineQuery(m_db, kLineProjectSql);
    Statement projectQuery(m_db, kProjectSql);

    std::vector<long long> files(requests.size(), 0);
    std::vector<char> hasFile(requests.size(), m_sps ? 1 : 0);
    if (m_sps)
        for (std::size_t i = 0; i < requests.size(); ++i)
            files[i] = m_sps->sps2DFile(requests[i].alineId);
    BlockWalk walk(files, hasFile);
    // Receivers in stored order, sources in the order of their numbers, both within the line's range.
    const auto read2D = [&requests](std::size_t j, Statement& receivers, Statement& sources,
                                    RequestPoints& points) {
        const MapSpsLineRequest& request = requests[j];
        const bool limited = request.firstPoint != 0 && request.lastPoint != 0;
        const auto inRange = [&](std::int32_t point) {
            return !limited || (point >= request.firstPoint && point <= request.lastPoint);
        };
        const auto bindLine = [&request](Statement& st) { st.bind(1, std::int64_t(request.alineId)); };
        bool havePrevious = false;
        std::int32_t previous = 0;
        const bool receiversRead = readRun(receivers, points.kinds[0], bindLine, [&](const Statement& st) {
            MapSpsPoint p = pointOf(st);
            if (!inRange(p.pointNumber)) return;
            const std::int32_t number = p.pointNumber;
            points.kinds[0].points.push_back(std::move(p));
            if (havePrevious && number < previous && !points.decreased) {
                points.decreased = true;
                points.number = number;
                points.decreasedFrom = previous;
            }
            previous = number;
            havePrevious = true;
        });
        if (!receiversRead) return false;
        return readRun(sources, points.kinds[1], bindLine, [&](const Statement& st) {
            MapSpsPoint p = pointOf(st);
            if (inRange(p.pointNumber)) points.kinds[1].points.push_back(std::move(p));
        });
    };

    for (std::size_t index = 0; index < requests.size(); ++index) {
        const MapSpsLineRequest& request = requests[index];
        if (!m_progress.step()) break;

        // 1. The acquired line's name.
        if (!alineQuery.ok()) return fail(withKey(kAlineSql, request.alineId), alineQuery.errorText());
        QString lineName;
        int rc = lookUp(alineQuery, std::int64_t(request.alineId));
        if (rc == db::SQLITE_ROW)
            lineName = alineQuery.columnText(0);
        else if (rc != db::SQLITE_DONE)
            return fail(withKey(kAlineSql, request.alineId), alineQuery.errorText());
        alineQuery.reset();

        // 2. The project of the processed line; requests without one share the nameless project 0.
        RowId projectId = 0;
        QString projectName;
        std::int32_t projectNumber = 0;
        if (request.lineId != 0) {
            if (!lineQuery.ok()) return fail(withKey(kLineProjectSql, request.lineId), lineQuery.errorText());
            rc = lookUp(lineQuery, std::int64_t(request.lineId));
            if (rc == db::SQLITE_ROW)
                projectId = lineQuery.columnInt64(0);
            else if (rc != db::SQLITE_DONE)
                return fail(withKey(kLineProjectSql, request.lineId), lineQuery.errorText());
            lineQuery.reset();
        }
        if (projectId != 0) {
            if (!projectQuery.ok()) return fail(withKey(kProjectSql, projectId), projectQuery.errorText());
            rc = lookUp(projectQuery, std::int64_t(projectId));
            if (rc == db::SQLITE_ROW) {
                projectName = projectQuery.columnText(0);
                projectNumber = toInt32(projectQuery.columnInt64(1));
            } else if (rc != db::SQLITE_DONE) {
                return fail(withKey(kProjectSql, projectId), projectQuery.errorText());
            }
            projectQuery.reset();
        }

        // 3. One entry per project.
        int projectIndex = -1;
        for (std::size_t i = 0; i < m_state.vP2DSPS.size(); ++i)
            if (m_state.vP2DSPS[i].project_id == projectId) {
                projectIndex = int(i);
                break;
            }
        if (projectIndex < 0) {
            projectIndex = int(m_state.vP2DSPS.size());
            m_state.vP2DSPS.push_back(MapSpsProject2D{projectName, projectId, projectNumber, 1});
        }

        // 4. The line.
        const int lineIndex = int(m_state.vAL.size());
        MapSpsLine2D line;
        line.line = lineName;
        line.line_id = request.alineId;
        line.project_id = projectId;
        line.project_index = projectIndex;
        line.draw = 1;
        line.relationsRead = 0;
        m_state.vAL.push_back(line);

        // 5. The points of the line, read with the other lines of its SPS file; a block file that does
        // not exist holds no points.
        if (!m_sps) continue;
        const RowId alineId = request.alineId;
        RequestPoints& points = walk.at(
            index, [&] { return m_sps->sps2DFor(alineId); }, kReceivers2DSql, kSources2DSql, read2D);
        if (!points.connected) {
            walk.release(index);
            continue;
        }

        // 6. Receivers in stored order; the first decrease of the point numbers is reported once.
        appendRun(points.kinds[0], m_state.vR2D, lineIndex, projectIndex);
        if (points.decreased)
            warn(QString::fromLatin1(kReceiverOrder)
                     .arg(lineName)
                     .arg(points.number / 100)
                     .arg(points.decreasedFrom / 100));
        if (points.kinds[0].failed) return fail(withKey(kReceivers2DSql, alineId), points.kinds[0].errorText);

        // 7. Sources in the order of their point numbers.
        appendRun(points.kinds[1], m_state.vS2D, lineIndex, projectIndex);
        if (points.kinds[1].failed) return fail(withKey(kSources2DSql, alineId), points.kinds[1].errorText);
        walk.release(index);
    }

    requests.clear();
    if (!m_state.vR2D.empty()) {
        m_state.m_show2DReceivers = 1;
        m_state.m_show2DSources = 1;
    }
    return 1;
}

int DisplayLoader::Load2DEnvelopes() {
    std::vector<std::int64_t>& ids = m_state.m_envelopeProjectIdsToDisplay2D;
    if (ids.empty()) return 1;
    m_changedLists |= kListEnvelopes2D;
    startProgress(QStringLiteral("Reading 2D contoures"), ids.size());
    ProgressFinisher finisher(m_progress);

    Statement projectQuery(m_db, kProjectSql);
    Statement pointQuery(m_db, kContours2DSql);

    for (const std::int64_t id : ids) {
        if (!m_progress.step()) break;

        MapEnvelopeProject2D project;
        project.project_id = id;
        if (!projectQuery.ok()) return fail(withKey(kProjectSql, id), projectQuery.errorText());
        int rc = lookUp(projectQuery, id);
        if (rc == db::SQLITE_ROW) {
            project.project = projectQuery.columnText(0);
            project.projnumber = toInt32(projectQuery.columnInt64(1));
        } else if (rc != db::SQLITE_DONE) {
            return fail(withKey(kProjectSql, id), projectQuery.errorText());
        }
        projectQuery.reset();
        project.draw = 1;
        const int projectIndex = int(m_state.m_envelopeProjects2D.size());
        m_state.m_envelopeProjects2D.push_back(std::move(project));

        if (!pointQuery.ok()) return fail(withKey(kContours2DSql, id), pointQuery.errorText());
        pointQuery.reset();
        pointQuery.bind(1, id);
        while ((rc = pointQuery.step()) == db::SQLITE_ROW)
            m_state.m_envelopePoints2D.push_back(MapEnvelopePoint2D{
                projectIndex, toInt32(pointQuery.columnInt64(0)), toInt32(pointQuery.columnInt64(1)), 1});
        if (rc != db::SQLITE_DONE) return fail(withKey(kContours2DSql, id), pointQuery.errorText());
        pointQuery.reset();
    }

    ids.clear();
    return 1;
}

int DisplayLoader::Load3DSpsSwathes() {
    std::vector<MapSwath>& requests = m_state.m_swathesToDisplay;
    if (requests.empty()) return 1;
    m_changedLists |= kListSpsProjects3D | kListSwathes;
    startProgress(QStringLiteral("Reading SPS coordinates of %1 swathes...").arg(requests.size()),
                  requests.size());
    ProgressFinisher finisher(m_progress);

    CodeStrings codes;

    // A swath whose project is not among the shown 3D acquisition projects has nothing to hang on.
    const auto shown = [this](const MapSwath& request) {
        return request.project_index >= 0 &&
               std::size_t(request.project_index) < m_state.m_spsProjects3D.size();
    };
    const auto projectOf = [this](const MapSwath& request) {
        return m_state.m_spsProjects3D[std::size_t(request.project_index)].project_id;
    };
    std::vector<long long> files(requests.size(), 0);
    std::vector<char> hasFile(requests.size(), 0);
    if (m_sps)
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (shown(requests[i])) {
                files[i] = m_sps->sps3DFile(projectOf(requests[i]));
                hasFile[i] = 1;
            }
    BlockWalk walk(files, hasFile);
    const auto read3D = [&requests, &codes](std::size_t j, Statement& receivers, Statement& sources,
                                            RequestPoints& points) {
        const QString& swathId = requests[j].swath_id;
        // The id column holds numbers: a numeric key compares the same and walks the index.
        bool numeric = false;
        const qlonglong swathKey = swathId.trimmed().toLongLong(&numeric);
        const auto bindSwath = [&](Statement& st) {
            if (numeric)
                st.bind(1, std::int64_t(swathKey));
            else
                st.bind(1, swathId);
        };
        Statement* kinds[] = {&receivers, &sources};
        for (std::size_t k = 0; k < 2; ++k) {
            PointRun& run = points.kinds[k];
            if (!readRun(*kinds[k], run, bindSwath, [&](const Statement& st) {
                    MapSpsPoint p = pointOf(st);
                    p.point_code = codes.get(codeOf(st));
                    run.points.push_back(std::move(p));
                }))
                return false;
        }
        return true;
    };

    for (std::size_t index = 0; index < requests.size(); ++index) {
        const MapSwath& request = requests[index];
        if (shown(request)) {
            const int swathIndex = int(m_state.m_swathes.size());
            MapSwath swath = request;
            swath.draw = 1;
            m_state.m_swathes.push_back(swath);

            if (m_sps) {
                const RowId projectId = projectOf(request);
                RequestPoints& points = walk.at(
                    index, [&] { return m_sps->sps3DFor(projectId); }, kReceivers3DSql, kSources3DSql,
                    read3D);
                if (points.connected) {
                    const struct {
                        const QString* sql;
                        DisplayList<MapSpsPoint>* list;
                    } kinds[] = {{&kReceivers3DSql, &m_state.m_receivers3D},
                                 {&kSources3DSql, &m_state.m_sources3D}};
                    for (std::size_t k = 0; k < 2; ++k) {
                        PointRun& run = points.kinds[k];
                        appendRun(run, *kinds[k].list, swathIndex, -1);
                        if (run.failed) return fail(withKey(*kinds[k].sql, request.swath_id), run.errorText);
                    }
                }
                walk.release(index);
            }
        }
        if (!m_progress.step()) break;
    }

    requests.clear();
    if (!m_state.m_receivers3D.empty()) m_state.m_show3DReceivers = 1;
    if (!m_state.m_sources3D.empty()) m_state.m_show3DSources = 1;
    return 1;
}

int DisplayLoader::Load3DEnvelopes() {
    std::vector<MapSpsProject3D>& requests = m_state.m_envelopeProjectsToDisplay3D;
    if (requests.empty()) return 1;
    m_changedLists |= kListEnvelopes3D;
    startProgress(QStringLiteral("Creating envelopes of %1 projects").arg(requests.size()), requests.size());
    ProgressFinisher finisher(m_progress);

    Statement pointQuery(m_db, kContours3DSql);
    for (const MapSpsProject3D& request : requests) {
        const int projectIndex = int(m_state.m_envelopeProjects3D.size());
        m_state.m_envelopeProjects3D.push_back(MapSpsProject3D{request.project, request.project_id, 1});

        if (!pointQuery.ok())
            return fail(withKey(kContours3DSql, request.project_id), pointQuery.errorText());
        pointQuery.reset();
        pointQuery.bind(1, std::int64_t(request.project_id));
        int rc;
        while ((rc = pointQuery.step()) == db::SQLITE_ROW)
            m_state.m_envelopePoints3D.push_back(MapEnvelopePoint3D{
                projectIndex, toInt32(pointQuery.columnInt64(0)), toInt32(pointQuery.columnInt64(1))});
        if (rc != db::SQLITE_DONE)
            return fail(withKey(kContours3DSql, request.project_id), pointQuery.errorText());
        pointQuery.reset();

        if (!m_progress.step()) break;
    }

    requests.clear();
    m_state.m_show3DEnvelopes = 1;
    return 1;
}

} // namespace mapview
