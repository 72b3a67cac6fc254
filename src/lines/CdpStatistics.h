#pragma once

#include "lines/UkooaFormat.h"
#include "platform/Result.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class CSqliteDB;

namespace lines {

// The CDP statistics a line keeps in `lines`: mean distance per CDP step, first and last CDP, row count.
struct CdpStatistics {
    QString cdpgap = QStringLiteral("0.00"); // metres per CDP step, "%.2f" of a single-precision value
    std::int64_t firstcdp = 0;
    std::int64_t lastcdp = 0;
    int cdpcoords = 0;

    // The statistics of rows in the order they are stored. One row, or pairs whose CDP numbers are equal
    // (no step to divide by), add no step; without any step the gap is 0.00.
    static CdpStatistics compute(const UkooaCdpRecord* rows, std::size_t count);
};

// Writes the statistics into the line's `lines` row (values bound); the statement and its message on failure.
platform::Status writeCdpStatistics(CSqliteDB& db, std::int64_t lineRowid, const CdpStatistics& statistics);

// Reads the line's cdpcoords rows, computes and writes its statistics.
platform::Status UpdateCdpStatistics(CSqliteDB& db, std::int64_t lineRowid);

} // namespace lines
