#pragma once

#include <QString>

class CzelmorApp;

namespace sps {

// Lists the stored header lines of one swath (or line) into the report fileName under title and shows
// it in the text editor. Makes the project's 3D SPS block current first. False when the report could not
// be opened or the query failed (both already told).
bool ListSwathHeaders(CzelmorApp& app, const QString& aprojectId, const QString& swathId,
                      const QString& fileName, const QString& title);

} // namespace sps
