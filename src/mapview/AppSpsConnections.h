#pragma once

#include "db/SpsBlocks.h"
#include "mapview/SpsConnections.h"

#include <QString>

#include <set>

class CzelmorApp;

namespace mapview {

// The SPS files of the application: the united "sps2D.db" and "sps3D.db", or in the separated layout the
// block file of the id, opened through the application's switching only when it exists.
class AppSpsConnections : public SpsConnections {
public:
    explicit AppSpsConnections(CzelmorApp& app) : m_app(app) {}

    long long sps2DFile(RowId alineId) const override;
    long long sps3DFile(RowId aprojectId) const override;
    CSqliteDB* sps2DFor(RowId alineId) override;
    CSqliteDB* sps3DFor(RowId aprojectId) override;
    bool saidWhy() const override { return m_saidWhy; }
    void newLoad() override {
        m_refused2D = 0;
        m_refused3D = 0;
        m_unitedRefused2D = false;
        m_unitedRefused3D = false;
        m_saidMissing.clear();
    }

private:
    CSqliteDB* connection(db::SpsKind kind, RowId id);
    // A united file that is not open: opened when it can be now, else named as not read, once a load.
    CSqliteDB* closedUnited(db::SpsKind kind, const QString& id);
    // No connection for an owner whose SPS file is not there; a file gone with counted rows is said.
    CSqliteDB* missing(db::SpsKind kind, const QString& id);

    CzelmorApp& m_app;
    bool m_saidWhy = false;
    // The block file refused last in this load, of each kind (0: none), so that it is said once.
    long long m_refused2D = 0;
    long long m_refused3D = 0;
    // Whether the closed united file of each kind was named as not read in this load.
    bool m_unitedRefused2D = false;
    bool m_unitedRefused3D = false;
    // The missing files named in this load.
    std::set<QString> m_saidMissing;
};

} // namespace mapview
