// DisplayLoader: 3D processing projects with their outlines and the inlines and crosslines clipped to them.
#include "mapview/DisplayLoader.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/IlXlClip.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "geo/Geometry.h"

#include <algorithm>
#include <vector>

namespace mapview {

using loading::ProgressFinisher;
using loading::toInt32;
using loading::withKey;

namespace {

const QString k3DProjectSql =
    QStringLiteral("SELECT project,projectnumber1,projectnumber2 FROM projects WHERE rowid = ?");
// Only the grid with the lowest rowid is used when a project has several. The cells are read by
// position further down.
const QString kGridSql =
    QStringLiteral("SELECT il_binsize,xl_binsize,origoeast,origonorth,il_easting,xl_easting "
                   "FROM grids3D WHERE project_id = ? ORDER BY rowid LIMIT 1");
// The outline's vertices in their order along it, the last repeating the first.
const QString kVertexSql =
    QStringLiteral("SELECT inline,xline FROM poligons3D WHERE project_id = ? ORDER BY rowid");

// One outline corner as inline and crossline numbers, held until the project is known to be
// complete and its map position can be computed.
struct Vertex {
    std::int32_t iline;
    std::int32_t xline;
};

} // namespace

// Each project is read completely, with its name, grid and outline, before anything is appended,
// so a failed query leaves no half project. Projects finished earlier in the loop stay, and so
// does the request list.
int DisplayLoader::Load3DProjects() {
    std::vector<std::int64_t>& ids = m_state.m_projectIdsToDisplay3D;
    if (ids.empty()) return 1;
    m_changedLists |= kListPoligons3D;
    startProgress(QStringLiteral("Loading %1 3D processing projects...").arg(ids.size()), ids.size());
    ProgressFinisher finisher(m_progress);

    Statement projectQuery(m_db, k3DProjectSql);
    Statement gridQuery(m_db, kGridSql);
    Statement vertexQuery(m_db, kVertexSql);
    std::vector<Vertex> vertices;

    for (const std::int64_t id : ids) {
        // Stepped before the reading, so a cancel leaves out this project and those after it.
        if (!m_progress.step()) break;

        MapProject3D project;
        project.project_id = id;
        if (!projectQuery.ok()) return fail(withKey(k3DProjectSql, id), projectQuery.errorText());
        projectQuery.reset();
        projectQuery.bind(1, id);
        int rc = projectQuery.step();
        if (rc == db::SQLITE_ROW) {
            project.project = projectQuery.columnText(0);
            // The two numbers are joined as text, the second column first: projectnumber1 "7" and
            // projectnumber2 "12" give "127". A missing project row leaves name and number unset,
            // and loading goes on.
            project.projectnumber = projectQuery.columnText(2) + projectQuery.columnText(1);
        } else if (rc != db::SQLITE_DONE) {
            return fail(withKey(k3DProjectSql, id), projectQuery.errorText());
        }
        projectQuery.reset();

        // A project without a bin grid has no place on the map; the caller names it afterwards.
        if (!gridQuery.ok()) return fail(withKey(kGridSql, id), gridQuery.errorText());
        gridQuery.reset();
        gridQuery.bind(1, id);
        rc = gridQuery.step();
        if (rc == db::SQLITE_DONE) {
            gridQuery.reset();
            // The rowid stands in for an empty name, so that the notice still identifies the
            // project.
            m_projectsWithoutGrid.append(project.project.isEmpty() ? QString::number(id) : project.project);
            continue;
        }
        if (rc != db::SQLITE_ROW) return fail(withKey(kGridSql, id), gridQuery.errorText());
        project.ilbinsize = gridQuery.columnDouble(0);
        project.xlbinsize = gridQuery.columnDouble(1);
        project.origo_east = gridQuery.columnDouble(2);
        project.origo_north = gridQuery.columnDouble(3);
        // The table holds these two in millionths: 500000 becomes 0.5.
        project.ileasting = gridQuery.columnDouble(4) / 1000000.0;
        project.xleasting = gridQuery.columnDouble(5) / 1000000.0;
        gridQuery.reset();

        if (!vertexQuery.ok()) return fail(withKey(kVertexSql, id), vertexQuery.errorText());
        vertexQuery.reset();
        vertexQuery.bind(1, id);
        // The vector is shared by all projects of the load, so the previous outline must go first.
        vertices.clear();
        while ((rc = vertexQuery.step()) == db::SQLITE_ROW)
            vertices.push_back(
                Vertex{toInt32(vertexQuery.columnInt64(0)), toInt32(vertexQuery.columnInt64(1))});
        if (rc != db::SQLITE_DONE) return fail(withKey(kVertexSql, id), vertexQuery.errorText());
        vertexQuery.reset();

        // The numeric range of the vertices.
        if (!vertices.empty()) {
            // Starting from the first vertex instead of 0 keeps 0 out of the range. Corners
            // (100,200), (150,200), (150,260), (100,260), (100,200) give inlines 100 to 150 and
            // crosslines 200 to 260.
            project.minil = project.maxil = vertices.front().iline;
            project.minxl = project.maxxl = vertices.front().xline;
            for (const Vertex& v : vertices) {
                project.minil = std::min(project.minil, v.iline);
                project.maxil = std::max(project.maxil, v.iline);
                project.minxl = std::min(project.minxl, v.xline);
                project.maxxl = std::max(project.maxxl, v.xline);
            }
        }
        // The outline is the run of pointCount entries starting at index in the shared point list.
        // The start must be taken before the points are pushed, and the run must stay unbroken.
        project.index = int(m_state.m_poligonPoints.size());
        project.pointCount = int(vertices.size());
        project.draw = 1;
        project.layer = 0;
        project.ilxl_step = 0;
        project.extra_il = 0;
        project.extra_xl = 0;

        const int projectIndex = int(m_state.m_projects3D.size());
        // Built once the grid fields are filled, and used below for every corner.
        const geo::BinGrid grid = GridOf(project);
        // The project goes in before its points and lines, which refer to it by projectIndex.
        m_state.m_projects3D.push_back(project);
        ++m_state.m_projects3DCount;

        for (const Vertex& v : vertices) {
            geo::RealPoint at;
            geo::IlXlToEastNorth(v.iline, v.xline, at, grid);
            MapPoligonPoint p;
            p.project_index = projectIndex;
            p.iline = v.iline;
            p.xline = v.xline;
            // Both forms are kept: the exact position, and the rounded one that RoundStored makes
            // from it.
            p.eastingExact = at.x;
            p.northingExact = at.y;
            p.easting = RoundStored(at.x);
            p.northing = RoundStored(at.y);
            p.extra = 0;
            p.connect = 1;
            m_state.m_poligonPoints.push_back(p);
        }

        // Runs after the project and its outline are stored, since the clipping gets only the
        // state and the project's index. Both ends count, so 100 to 150 makes 51 calls. The 64-bit
        // counter lets the loop end even if the last number is the largest 32-bit value.
        for (std::int64_t il = project.minil; il <= project.maxil; ++il)
            ClipIlXlLine(m_state, m_state.m_inlines, int(il), projectIndex);
        for (std::int64_t xl = project.minxl; xl <= project.maxxl; ++xl)
            ClipIlXlLine(m_state, m_state.m_xlines, int(xl), projectIndex);
    }

    // A cancel ends here too, so projects not reached are dropped from the requests.
    ids.clear();
    return 1;
}

} // namespace mapview
