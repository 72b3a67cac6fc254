#pragma once

#include "db/SpsBlocks.h"
#include "maintenance/CheckHost.h"
#include "maintenance/UniteSps.h"

#include <QString>

class CzelmorApp;

namespace maintenance {

// Copies the rows of the united SPS file of one kind (in the database directory) into the block files of
// their acquired line (2D, key id) or 3D acquisition project (3D, key aproject_id), all four tables, with
// the records of the fixes applied to them (db::appliedFixes). Each target block is written whole in one
// transaction or not at all; a block file that already holds rows of its range is left as it is, so a
// second run resumes instead of duplicating. Rows without a usable key are counted, not placed. The
// united file is only read and the mode does not change.
class SeparateSps {
public:
    SeparateSps(CzelmorApp& app, CheckHost& host, db::SpsKind kind);

    SpsMoveOutcome Run();

private:
    CzelmorApp& m_app;
    CheckHost& m_host;
    db::SpsKind m_kind;
};

} // namespace maintenance
