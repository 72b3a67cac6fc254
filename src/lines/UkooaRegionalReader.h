#pragma once

#include "lines/WriteResult.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

// The regional line editor's reading of a CDP-coordinate file: every row of four fields belongs to the
// line being edited, other rows are skipped, and the CDP number is kept as text.
namespace lines {

struct RegionalCdpRow {
    QString cdpText;           // field 2 trimmed, padded on the left with blanks to 5 characters
    std::int32_t easting = 0;  // stored units
    std::int32_t northing = 0; // stored units
};

// The rows of the bytes in file order. Fails at a field of a four-field row that is not wholly a number
// (naming fileName when given and the row within it) and at a coordinate whose stored value does not fit
// 32 bits; rows are counted without the empty ones.
platform::Result<std::vector<RegionalCdpRow>> readRegionalRows(QByteArrayView bytes,
                                                               const QString& fileName = QString());
platform::Result<std::vector<RegionalCdpRow>> readRegionalFile(const QString& path);

// Inserts the rows as cdpcoords rows of the line, values bound; the CDP text goes into the integer column,
// whose affinity turns a numeric text into a number. Runs inside the caller's transaction, if any.
platform::Status insertRegionalRows(CSqliteDB& db, const QString& lineId,
                                    const std::vector<RegionalCdpRow>& rows);
// The same, stepping progress once per row; Cancelled as soon as a step reports the job cancelled.
WriteResult insertRegionalRows(CSqliteDB& db, const QString& lineId, const std::vector<RegionalCdpRow>& rows,
                               platform::Progress& progress);

// Replaces the line's CDP coordinates by the rows and marks the line as having coordinates, in one
// transaction: a failure or Cancel leaves the old coordinates and the flag as they were.
WriteResult replaceRegionalCoordinates(CSqliteDB& db, const QString& lineId,
                                       const std::vector<RegionalCdpRow>& rows, platform::Progress& progress);

} // namespace lines
