#pragma once

#include <QString>

class CzelmorApp;

namespace sps {

// Lists the stored header lines of one swath (or line) into the report fileName under title and shows
// it in the text editor. Makes the project's 3D SPS block current first; a missing one is named with
// owner (the project or swath), not made, and no report is begun. False when the file could not be
// opened, the report could not be opened or the query failed (all already told).
bool ListSwathHeaders(CzelmorApp& app, const QString& aprojectId, const QString& swathId,
                      const QString& owner, const QString& fileName, const QString& title);

} // namespace sps
