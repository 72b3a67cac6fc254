#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class CSqliteDB;

namespace lines {

// Deletes the CDP coordinates of a line and clears its `cdpcoords` flag in one transaction; on failure
// "%s\n%s" of the statement and its error, and nothing changed.
platform::Status DeleteCdpCoordinates(CSqliteDB& db, std::int64_t lineRowid);

// The stored H records of an acquired 2D line, in query order, from its SPS database.
platform::Result<QStringList> ReadHeaderLines(CSqliteDB& spsDb, std::int64_t alineRowid);

// The gfp gap of an acquired line brought to the nearest multiple of 5, halves upward: 5 x trunc((g + 2.5)
// / 5) of the gap read as a decimal number.
long long RoundedGfpGap(QStringView acquiredGap);

} // namespace lines
