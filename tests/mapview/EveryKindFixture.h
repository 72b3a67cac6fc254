#pragma once

#include "ViewTestSupport.h"

#include "db/SpsBlocks.h"

namespace mapviewtest {

// The view fixture with united SPS databases and one object of every kind ready to request.
class EveryKindFixture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        m_app->m_dbDirectory = m_dir.path();
    }

    void united() {
        m_app->m_separated = 0;
        ASSERT_EQ(m_app->OpenSps2DDatabase(m_dir.file(QString::fromLatin1(db::kUnitedSps2DName)),
                                           db::SpsOpening::Create),
                  1);
        ASSERT_EQ(m_app->OpenSps3DDatabase(m_dir.file(QString::fromLatin1(db::kUnitedSps3DName)),
                                           db::SpsOpening::Create),
                  1);
    }

    void addPoint(CSqliteDB& sps, const char* table, std::int64_t id, int point, const char* code, int e,
                  int n) {
        support::insertRow(
            sps,
            QStringLiteral("INSERT INTO %1 (aproject_id, id, line_name, point_number, point_index, "
                           "point_code, easting, northing, elevation) VALUES (0, ?, 100, ?, 1, ?, ?, ?, 0)")
                .arg(QLatin1String(table)),
            {id, std::int64_t(point), QString::fromLatin1(code), std::int64_t(e), std::int64_t(n)});
    }

    // One object of every kind, as their windows request them.
    void requestEveryKind() {
        united();
        exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (1, 'A-1')"));
        exec(QStringLiteral("UPDATE lines SET aline_id = 1 WHERE xid = 10"));
        addPoint(*m_app->m_sps2DDb, "receivers", 1, 10100, "", 65000000, 24500000);
        addPoint(*m_app->m_sps2DDb, "receivers", 1, 10200, "", 65002500, 24500000);
        addPoint(*m_app->m_sps2DDb, "sources", 1, 10150, "", 65001250, 24500000);
        exec(
            QStringLiteral("INSERT INTO contoures2D VALUES (3, 65000000, 24500000), (3, 65030000, 24500000), "
                           "(3, 65030000, 24530000), (3, 65000000, 24500000)"));
        exec(QStringLiteral("INSERT INTO projects (xid, project, projectnumber1, projectnumber2) VALUES "
                            "(5, 'Cube', '3D', 2020005)"));
        exec(
            QStringLiteral("INSERT INTO grids3d (project_id, il_binsize, xl_binsize, origoeast, origonorth, "
                           "il_easting, xl_easting) VALUES (5, 2500, 2500, 65000000, 24500000, 0, 1570796)"));
        exec(QStringLiteral(
            "INSERT INTO poligons3d (project_id, inline, xline) VALUES (5, 0, 0), (5, 0, 400), "
            "(5, 400, 400), (5, 400, 0), (5, 0, 0)"));
        addPoint(*m_app->m_sps3DDb, "receivers", 21, 500, "G1", 65004000, 24504000);
        addPoint(*m_app->m_sps3DDb, "sources", 21, 500, "E", 65004500, 24504500);
        exec(QStringLiteral(
            "INSERT INTO contoures3D VALUES (9, 65001000, 24501000), (9, 65002000, 24502000)"));
        exec(QStringLiteral(
            "INSERT INTO wells (xid, well, easting, northing) VALUES (1, 'W-1', 65006000, 24506000)"));
        exec(QStringLiteral(
            "INSERT INTO upholes (xid, uphole, easting, northing) VALUES (1, 'U-1', 65007000, 24507000)"));
        exec(QStringLiteral("INSERT INTO permits (xid, permit) VALUES (1, 'P-1')"));
        exec(QStringLiteral(
            "INSERT INTO permits_coords VALUES (1, 65000000, 24500000), (1, 65008000, 24508000)"));

        app::DisplayRequests& r = m_view->requests();
        r.m_lineIdsToDisplay = {10, 12};
        r.m_spsLinesToDisplay = {app::SpsLineRequest{10, 1, 0, 0}};
        r.m_envelopeProjectIdsToDisplay2D = {3};
        r.m_projectIdsToDisplay3D = {5};
        r.m_spsProjects3D = {app::SpsProjectRequest{QStringLiteral("A3D"), 7, 1}};
        r.m_swathesToDisplay = {app::SwathRequest{0, QStringLiteral("21"), QStringLiteral("S-21"), 1}};
        r.m_envelopeProjectsToDisplay3D = {app::SpsProjectRequest{QStringLiteral("E3D"), 9, 1}};
        r.m_wellIdsToDisplay = {1};
        r.m_upholeIdsToDisplay = {1};
        r.m_permitIdsToDisplay = {1};
    }
};

} // namespace mapviewtest
