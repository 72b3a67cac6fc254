#pragma once

#include "mapview/MapRecords.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace mapview {

// The rowids of the crossings hand-over text (app::kCrossingsHandOverFile): every row (CR LF, LF or CR ends
// one; a UTF-8 byte-order mark is skipped) trimmed of white space and read as a leading sign and decimal
// digits; a row without digits gives 0, which names no line. A rowid given more than once is kept at its
// first place only.
std::vector<RowId> ParseCrossingsHandOver(const QByteArray& text);

// Reads the hand-over file at path; fails with "%s file open error!\n%s" (the path and the system's
// reason) when it cannot be read.
platform::Result<std::vector<RowId>> ReadCrossingsHandOver(const QString& path);

} // namespace mapview
