// DisplayLoader: acquired 2D lines with their SPS points, swathes of 3D acquisition projects, and the
// envelopes of 2D projects and of 3D acquisition projects.
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/SpsConnections.h"

#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <QString>

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;
using loading::withKey;

namespace {

const QString kAlineSql = QStringLiteral("SELECT line FROM alines WHERE rowid = ?");
const QString kLineProjectSql = QStringLiteral("SELECT project_id FROM lines WHERE rowid = ?");
const QString kSpsProjectSql = QStringLiteral("SELECT project,projectnumber2 FROM projects WHERE rowid = ?");
// Points come in the order they were stored; sources in the order of their numbers. Points whose code is
// exactly "KL" never reach the map; the engine leaves them out.
const QString kReceivers2DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM receivers WHERE id = ?%1 AND point_code IS NOT 'KL' ORDER BY rowid");
const QString kSources2DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM sources WHERE id = ?%1 AND point_code IS NOT 'KL' ORDER BY point_number,rowid");
const QString kReceivers3DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM receivers WHERE id = ?%1 AND point_code IS NOT 'KL' ORDER BY rowid");
const QString kSources3DSql =
    QStringLiteral("SELECT line_name,point_number,point_index,point_code,easting,northing,elevation "
                   "FROM sources WHERE id = ?%1 AND point_code IS NOT 'KL' "
                   "ORDER BY line_name, point_number,point_index,rowid");
const QString kContours2DSql =
    QStringLiteral("SELECT easting,northing FROM contoures2D WHERE project_id = ? ORDER BY rowid");
const QString kContours3DSql =
    QStringLiteral("SELECT easting,northing FROM contoures3D WHERE project_id = ? ORDER BY rowid");

// Columns of the point statements.
enum { P_LINE, P_POINT, P_INDEX, P_CODE, P_EASTING, P_NORTHING, P_ELEVATION };

// How the reading of one request's points went, and the points read ahead of its turn.
struct RequestPoints {
    bool read = false;      // read at its turn or ahead of it, or passed over for want of a connection
    bool stepped = false;   // its progress step is taken
    bool connected = false; // its file gave a connection
    std::vector<MapSpsPoint> kinds[2]; // receivers, sources read ahead of the request's turn
    // The statement that failed (0 receivers, 1 sources; -1 none), with the engine's text.
    int failedKind = -1;
    QString errorText;
    // The first decrease of the receiver numbers of a 2D line.
    bool decreased = false;
    std::int32_t number = 0;
    std::int32_t decreasedFrom = 0;
};

// Steps the rows of st, bound by bind, handing each to take; false, with the failure kept in points as
// that of kind, when the statement failed.
template <typename Bind, typename Take>
bool readRows(Statement& st, RequestPoints& points, int kind, Bind bind, Take take) {
    if (!st.ok()) {
        points.failedKind = kind;
        points.errorText = st.errorText();
        return false;
    }
    st.reset();
    bind(st);
    int rc;
    while ((rc = st.step()) == db::SQLITE_ROW)
        take(st);
    if (rc != db::SQLITE_DONE) {
        points.failedKind = kind;
        points.errorText = st.errorText();
        return false;
    }
    st.reset();
    return true;
}

// Reads the points of a load's requests through the SPS files that hold them. A request's points are read
// at its turn, straight into the map's lists, through the file last switched to. When the next request still
// to read lies in another file, the following requests of this file are read ahead, a bounded number of
// points at a time, and kept until their turn: requests that alternate between files then switch between
// them once per batch instead of once per request, and what is held ahead of its turn stays a small part
// of the load. Each request takes one progress step, when its points are read
// (or at its turn when there is nothing to read), so the bar moves with the reading and a Cancel is seen
// within a line of it. The statements live only while their connection is current, since switching to
// another file may close it.
//
// open(i) gives the connection of request i's file (nullptr for none); read(i, receivers, sources, points,
// push) reads request i, handing each point to push(kind, point), and says false when a statement failed.
template <typename Open, typename Read> class PointWalk {
public:
    // files[i]: the file of request i; requests with has[i] false read no file.
    PointWalk(std::vector<long long> files, std::vector<char> has, const QString& receiverSql,
              const QString& sourceSql, SpsConnections* connections, platform::Progress& progress, Open open,
              Read read)
        : m_files(std::move(files)), m_has(std::move(has)), m_next(m_files.size(), kNone),
          m_points(m_files.size()), m_receiverSql(receiverSql), m_sourceSql(sourceSql),
          m_connections(connections), m_progress(progress), m_open(std::move(open)), m_read(std::move(read)) {
        std::unordered_map<long long, std::size_t> last;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            if (!m_has[i]) continue;
            const auto [it, inserted] = last.try_emplace(m_files[i], i);
            if (!inserted) {
                m_next[it->second] = i;
                it->second = i;
            }
        }
    }

    // Takes request i's progress step, unless it was taken when its points were read ahead; false once
    // the load is cancelled.
    bool step(std::size_t i) {
        RequestPoints& points = m_points[i];
        if (!points.stepped) {
            points.stepped = true;
            if (!m_progress.step()) m_cancelled = true;
        }
        return !m_cancelled;
    }

    // Request i's reading at its turn. Points read now went to direct(kind, point); points read ahead are
    // in the record, for append().
    template <typename Direct> RequestPoints& at(std::size_t i, Direct direct) {
        RequestPoints& points = m_points[i];
        if (points.read) return points;
        points.read = true;
        points.connected = connect(i);
        if (points.connected && m_read(i, *m_receivers, *m_sources, points, direct)) readAhead(i);
        return points;
    }

    // Moves the points of kind read ahead for request i to the end of list, linked to its line and, for
    // projectIndex >= 0, its project.
    void append(std::size_t i, int kind, DisplayList<MapSpsPoint>& list, int lineIndex, int projectIndex) {
        std::vector<MapSpsPoint>& run = m_points[i].kinds[kind];
        for (MapSpsPoint& p : run) {
            p.line_index = lineIndex;
            if (projectIndex >= 0) p.project_index = projectIndex;
            list.push_back(std::move(p));
        }
        m_buffered -= run.size();
        std::vector<MapSpsPoint>().swap(run);
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    // Points read ahead in one batch, and at most held at once whatever the number of files.
    static constexpr std::size_t kBatchPoints = std::size_t(1) << 14;
    static constexpr std::size_t kHeldPoints = std::size_t(1) << 20;

    // Makes request i's file current; false when it gives no connection. A file refused with a word is
    // not asked for again in this load; one that gave none silently may exist for the next id.
    bool connect(std::size_t i) {
        const long long file = m_files[i];
        if (m_current && m_file == file) return true;
        if (m_unconnected.count(file)) return false;
        m_receivers.reset();
        m_sources.reset();
        m_current = false;
        CSqliteDB* db = m_open(i);
        if (!db) {
            if (m_connections && m_connections->saidWhy()) m_unconnected.insert(file);
            return false;
        }
        // A line another main database wrote into the file reads as having no points.
        const QString ownLines = db::spsOwner::OwnLinesOnly(*db);
        m_receivers = std::make_unique<Statement>(*db, m_receiverSql.arg(ownLines));
        m_sources = std::make_unique<Statement>(*db, m_sourceSql.arg(ownLines));
        m_current = true;
        m_file = file;
        return true;
    }

    // The first request after i whose points are still to read, or kNone.
    std::size_t nextUnread(std::size_t i) {
        if (m_firstUnread <= i) m_firstUnread = i + 1;
        while (m_firstUnread < m_files.size() && (!m_has[m_firstUnread] || m_points[m_firstUnread].read ||
                                                  m_unconnected.count(m_files[m_firstUnread])))
            ++m_firstUnread;
        return m_firstUnread < m_files.size() ? m_firstUnread : kNone;
    }

    // After request i was read from the current file: when the load goes on in another file, a batch of
    // the file's following requests is read now, each taking its step.
    void readAhead(std::size_t i) {
        const std::size_t next = nextUnread(i);
        if (next == kNone || m_files[next] == m_files[i]) return;
        std::size_t batch = 0;
        for (std::size_t j = m_next[i]; j != kNone && batch < kBatchPoints && m_buffered < kHeldPoints;
             j = m_next[j]) {
            RequestPoints& points = m_points[j];
            if (points.read || !step(j)) return;
            points.read = true;
            points.connected = true;
            const bool readWhole =
                m_read(j, *m_receivers, *m_sources, points,
                       [&points](int kind, MapSpsPoint&& p) { points.kinds[kind].push_back(std::move(p)); });
            const std::size_t count = points.kinds[0].size() + points.kinds[1].size();
            batch += count;
            m_buffered += count;
            // The load stops at that request: nothing after it in the file is needed.
            if (!readWhole) return;
        }
    }

    const std::vector<long long> m_files;
    const std::vector<char> m_has;
    std::vector<std::size_t> m_next;
    std::vector<RequestPoints> m_points;
    const QString& m_receiverSql;
    const QString& m_sourceSql;
    SpsConnections* m_connections;
    platform::Progress& m_progress;
    Open m_open;
    Read m_read;
    bool m_current = false;
    long long m_file = 0;
    std::unique_ptr<Statement> m_receivers;
    std::unique_ptr<Statement> m_sources;
    std::unordered_set<long long> m_unconnected;
    std::size_t m_firstUnread = 0;
    std::size_t m_buffered = 0;
    bool m_cancelled = false;
};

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
    Statement projectQuery(m_db, kSpsProjectSql);

    std::vector<long long> files(requests.size(), 0);
    std::vector<char> hasFile(requests.size(), m_sps ? 1 : 0);
    if (m_sps)
        for (std::size_t i = 0; i < requests.size(); ++i)
            files[i] = m_sps->sps2DFile(requests[i].alineId);
    // Receivers in stored order, sources in the order of their numbers, both within the line's range.
    const auto read2D = [&requests](std::size_t j, Statement& receivers, Statement& sources,
                                    RequestPoints& points, auto&& push) {
        const MapSpsLineRequest& request = requests[j];
        const bool limited = request.firstPoint != 0 && request.lastPoint != 0;
        const auto inRange = [&](std::int32_t point) {
            return !limited || (point >= request.firstPoint && point <= request.lastPoint);
        };
        const auto bindLine = [&request](Statement& st) { st.bind(1, std::int64_t(request.alineId)); };
        bool havePrevious = false;
        std::int32_t previous = 0;
        const bool receiversRead = readRows(receivers, points, 0, bindLine, [&](const Statement& st) {
            MapSpsPoint p = pointOf(st);
            if (!inRange(p.pointNumber)) return;
            const std::int32_t number = p.pointNumber;
            push(0, std::move(p));
            if (havePrevious && number < previous && !points.decreased) {
                points.decreased = true;
                points.number = number;
                points.decreasedFrom = previous;
            }
            previous = number;
            havePrevious = true;
        });
        if (!receiversRead) return false;
        return readRows(sources, points, 1, bindLine, [&](const Statement& st) {
            MapSpsPoint p = pointOf(st);
            if (inRange(p.pointNumber)) push(1, std::move(p));
        });
    };
    PointWalk walk(
        std::move(files), std::move(hasFile), kReceivers2DSql, kSources2DSql, m_sps, m_progress,
        [&](std::size_t j) { return m_sps->sps2DFor(requests[j].alineId); }, read2D);

    for (std::size_t index = 0; index < requests.size(); ++index) {
        const MapSpsLineRequest& request = requests[index];
        if (!walk.step(index)) break;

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
            if (!projectQuery.ok()) return fail(withKey(kSpsProjectSql, projectId), projectQuery.errorText());
            rc = lookUp(projectQuery, std::int64_t(projectId));
            if (rc == db::SQLITE_ROW) {
                projectName = projectQuery.columnText(0);
                projectNumber = toInt32(projectQuery.columnInt64(1));
            } else if (rc != db::SQLITE_DONE) {
                return fail(withKey(kSpsProjectSql, projectId), projectQuery.errorText());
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

        // 5. The points of the line, read now or with the other lines of its SPS file; a block file that does
        // not exist holds no points.
        if (!m_sps) continue;
        const RowId alineId = request.alineId;
        const RequestPoints& points =
            walk.at(index, [this, lineIndex, projectIndex](int kind, MapSpsPoint&& p) {
                p.line_index = lineIndex;
                p.project_index = projectIndex;
                (kind == 0 ? m_state.vR2D : m_state.vS2D).push_back(std::move(p));
            });
        if (!points.connected) continue;

        // 6. Receivers in stored order; the first decrease of the point numbers is reported once.
        walk.append(index, 0, m_state.vR2D, lineIndex, projectIndex);
        if (points.decreased)
            warn(QString::fromLatin1(kReceiverOrder)
                     .arg(lineName)
                     .arg(points.number / 100)
                     .arg(points.decreasedFrom / 100));
        if (points.failedKind == 0) return fail(withKey(kReceivers2DSql, alineId), points.errorText);

        // 7. Sources in the order of their point numbers.
        walk.append(index, 1, m_state.vS2D, lineIndex, projectIndex);
        if (points.failedKind == 1) return fail(withKey(kSources2DSql, alineId), points.errorText);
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

    Statement projectQuery(m_db, kSpsProjectSql);
    Statement pointQuery(m_db, kContours2DSql);

    for (const std::int64_t id : ids) {
        if (!m_progress.step()) break;

        MapEnvelopeProject2D project;
        project.project_id = id;
        if (!projectQuery.ok()) return fail(withKey(kSpsProjectSql, id), projectQuery.errorText());
        int rc = lookUp(projectQuery, id);
        if (rc == db::SQLITE_ROW) {
            project.project = projectQuery.columnText(0);
            project.projnumber = toInt32(projectQuery.columnInt64(1));
        } else if (rc != db::SQLITE_DONE) {
            return fail(withKey(kSpsProjectSql, id), projectQuery.errorText());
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
    const auto read3D = [&requests, &codes](std::size_t j, Statement& receivers, Statement& sources,
                                            RequestPoints& points, auto&& push) {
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
        for (int k = 0; k < 2; ++k)
            if (!readRows(*kinds[k], points, k, bindSwath, [&](const Statement& st) {
                    MapSpsPoint p = pointOf(st);
                    p.point_code = codes.get(codeOf(st));
                    push(k, std::move(p));
                }))
                return false;
        return true;
    };
    PointWalk walk(
        std::move(files), std::move(hasFile), kReceivers3DSql, kSources3DSql, m_sps, m_progress,
        [&](std::size_t j) { return m_sps->sps3DFor(projectOf(requests[j])); }, read3D);

    for (std::size_t index = 0; index < requests.size(); ++index) {
        const MapSwath& request = requests[index];
        if (shown(request)) {
            const int swathIndex = int(m_state.m_swathes.size());
            MapSwath swath = request;
            swath.draw = 1;
            m_state.m_swathes.push_back(swath);

            if (m_sps) {
                const RequestPoints& points = walk.at(index, [this, swathIndex](int kind, MapSpsPoint&& p) {
                    p.line_index = swathIndex;
                    (kind == 0 ? m_state.m_receivers3D : m_state.m_sources3D).push_back(std::move(p));
                });
                if (points.connected) {
                    const QString* sqls[] = {&kReceivers3DSql, &kSources3DSql};
                    DisplayList<MapSpsPoint>* lists[] = {&m_state.m_receivers3D, &m_state.m_sources3D};
                    for (int k = 0; k < 2; ++k) {
                        walk.append(index, k, *lists[k], swathIndex, -1);
                        if (points.failedKind == k)
                            return fail(withKey(*sqls[k], request.swath_id), points.errorText);
                    }
                }
            }
        }
        if (!walk.step(index)) break;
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
