// DisplayLoader: acquired 2D lines with their SPS points, swathes of 3D acquisition projects, and the
// envelopes of 2D projects and of 3D acquisition projects.
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/SpsConnections.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QStringView>

#include <climits>
#include <memory>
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

// The receiver and source statements of the SPS file last switched to. They are finalized before the
// next file is opened, because opening another block closes the connection they were prepared on.
struct SpsStatements {
    bool known = false;
    long long file = LLONG_MIN;
    CSqliteDB* db = nullptr;
    std::unique_ptr<Statement> receivers;
    std::unique_ptr<Statement> sources;

    template <typename Open>
    CSqliteDB* connect(long long fileKey, Open open, const QString& receiverSql, const QString& sourceSql) {
        if (known && file == fileKey) return db;
        receivers.reset();
        sources.reset();
        known = true;
        file = fileKey;
        db = open();
        if (db) {
            receivers = std::make_unique<Statement>(*db, receiverSql);
            sources = std::make_unique<Statement>(*db, sourceSql);
        }
        return db;
    }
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
    Statement projectQuery(m_db, kProjectSql);
    SpsStatements sps;

    for (const MapSpsLineRequest& request : requests) {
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

        // 5. The SPS file of the line; a block file that does not exist holds no points.
        if (!m_sps) continue;
        const RowId alineId = request.alineId;
        CSqliteDB* spsDb = sps.connect(
            m_sps->sps2DFile(alineId), [&] { return m_sps->sps2DFor(alineId); }, kReceivers2DSql,
            kSources2DSql);
        if (!spsDb) continue;

        const bool limited = request.firstPoint != 0 && request.lastPoint != 0;
        const auto inRange = [&](std::int32_t point) {
            return !limited || (point >= request.firstPoint && point <= request.lastPoint);
        };

        // 6. Receivers in stored order; the first decrease of the point numbers is reported once.
        Statement& receivers = *sps.receivers;
        if (!receivers.ok()) return fail(withKey(kReceivers2DSql, alineId), receivers.errorText());
        receivers.reset();
        receivers.bind(1, std::int64_t(alineId));
        bool havePrevious = false;
        bool warned = false;
        std::int32_t previous = 0;
        while ((rc = receivers.step()) == db::SQLITE_ROW) {
            MapSpsPoint p = pointOf(receivers);
            if (!inRange(p.pointNumber)) continue;
            p.project_index = projectIndex;
            p.line_index = lineIndex;
            const std::int32_t number = p.pointNumber;
            m_state.vR2D.push_back(std::move(p));
            if (havePrevious && number < previous && !warned) {
                warned = true;
                warn(QString::fromLatin1(kReceiverOrder).arg(lineName).arg(number / 100).arg(previous / 100));
            }
            previous = number;
            havePrevious = true;
        }
        if (rc != db::SQLITE_DONE) return fail(withKey(kReceivers2DSql, alineId), receivers.errorText());
        receivers.reset();

        // 7. Sources in the order of their point numbers.
        Statement& sources = *sps.sources;
        if (!sources.ok()) return fail(withKey(kSources2DSql, alineId), sources.errorText());
        sources.reset();
        sources.bind(1, std::int64_t(alineId));
        while ((rc = sources.step()) == db::SQLITE_ROW) {
            MapSpsPoint p = pointOf(sources);
            if (!inRange(p.pointNumber)) continue;
            p.project_index = projectIndex;
            p.line_index = lineIndex;
            m_state.vS2D.push_back(std::move(p));
        }
        if (rc != db::SQLITE_DONE) return fail(withKey(kSources2DSql, alineId), sources.errorText());
        sources.reset();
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

    SpsStatements sps;
    CodeStrings codes;

    for (const MapSwath& request : requests) {
        // A swath whose project is not among the shown 3D acquisition projects has nothing to hang on.
        if (request.project_index >= 0 &&
            std::size_t(request.project_index) < m_state.m_spsProjects3D.size()) {
            const int swathIndex = int(m_state.m_swathes.size());
            MapSwath swath = request;
            swath.draw = 1;
            m_state.m_swathes.push_back(swath);

            const RowId projectId = m_state.m_spsProjects3D[std::size_t(request.project_index)].project_id;
            CSqliteDB* spsDb = nullptr;
            if (m_sps)
                spsDb = sps.connect(
                    m_sps->sps3DFile(projectId), [&] { return m_sps->sps3DFor(projectId); }, kReceivers3DSql,
                    kSources3DSql);
            if (spsDb) {
                const QString& swathId = request.swath_id;
                // The id column holds numbers: a numeric key compares the same and walks the index.
                bool numeric = false;
                const qlonglong swathKey = swathId.trimmed().toLongLong(&numeric);
                const struct {
                    Statement* st;
                    const QString* sql;
                    DisplayList<MapSpsPoint>* list;
                } kinds[] = {{sps.receivers.get(), &kReceivers3DSql, &m_state.m_receivers3D},
                             {sps.sources.get(), &kSources3DSql, &m_state.m_sources3D}};
                for (const auto& kind : kinds) {
                    Statement& st = *kind.st;
                    if (!st.ok()) return fail(withKey(*kind.sql, swathId), st.errorText());
                    st.reset();
                    if (numeric)
                        st.bind(1, std::int64_t(swathKey));
                    else
                        st.bind(1, swathId);
                    int rc;
                    while ((rc = st.step()) == db::SQLITE_ROW) {
                        MapSpsPoint p = pointOf(st);
                        p.line_index = swathIndex;
                        p.point_code = codes.get(codeOf(st));
                        kind.list->push_back(std::move(p));
                    }
                    if (rc != db::SQLITE_DONE) return fail(withKey(*kind.sql, swathId), st.errorText());
                    st.reset();
                }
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
