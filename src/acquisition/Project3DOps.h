#pragma once

#include "platform/Result.h"

#include <QString>

#include <cstdint>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace acquisition {

// The number of distinct receiver lines of a 3D project on its SPS connection.
platform::Result<int> CountReceiverLines(CSqliteDB& spsDb, std::int64_t projectId);

// What SwapSourceLinePoints did.
struct SwapOutcome {
    bool cancelled = false;
    int sources = 0;
    int relations = 0;
};
// Exchanges the line name and point number of every source of the project, and the source line name and
// source point number of every relation, values as stored, in one transaction on the SPS connection. The
// progress runs once over the sources and once over the relations; Cancel or a failure rolls everything
// back.
platform::Result<SwapOutcome> SwapSourceLinePoints(CSqliteDB& spsDb, std::int64_t projectId,
                                                   platform::Progress& progress);

// The listing body of the distances between neighbouring receivers that share a point number.
struct DistanceListing {
    // The mean gfpgap of the project's swathes, truncated; 0 without swathes.
    int receiverGap = 0;
    int lines = 0;
    QString text;
    bool cancelled = false;
};
// Reads the swathes' gaps on the main database and the receivers line by line (line order, rows of a
// line in storage order) on the SPS connection; the progress ("Processing %d receiver lines...") steps
// once per line and a Cancel ends the lines with what was written so far.
platform::Result<DistanceListing> IndexedPointDistances(CSqliteDB& mainDb, CSqliteDB& spsDb,
                                                        std::int64_t projectId, int factor,
                                                        platform::Progress& progress);

} // namespace acquisition
