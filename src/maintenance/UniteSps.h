#pragma once

#include "db/SpsBlocks.h"
#include "maintenance/CheckHost.h"

#include <QString>

class CzelmorApp;

namespace maintenance {

// How a unite or a separation ended and the box its command shows.
struct SpsMoveOutcome {
    CheckEnd end = CheckEnd::Completed;
    QString message;
};

// Builds the united SPS file of one kind in the working directory from every existing block file: a copy of
// the first block file, emptied and vacuumed, filled inside SQLite one block file per transaction, the
// records of the fixes applied to its rows with them (db::appliedFixes). It is built under the name
// "<united>.part" and renamed over the united file only when every block's rows arrived, so a failure or
// Cancel leaves an existing united file as it was. The mode does not change.
class UniteSps {
public:
    // windowPerFile: one progress window per block file with its statements on the message line.
    UniteSps(CzelmorApp& app, CheckHost& host, db::SpsKind kind, bool windowPerFile = false);

    SpsMoveOutcome Run();

    // "sps2D.db" or "sps3D.db".
    static QString UnitedName(db::SpsKind kind);

private:
    CzelmorApp& m_app;
    CheckHost& m_host;
    db::SpsKind m_kind;
    bool m_windowPerFile;
};

} // namespace maintenance
