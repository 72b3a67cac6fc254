#pragma once

#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace sps {

// One vertex of an envelope, in stored units.
struct EnvelopeVertex {
    std::int64_t easting = 0;
    std::int64_t northing = 0;

    bool operator==(const EnvelopeVertex&) const = default;
};

// The two ends of one receiver line: the points of the smallest and of the largest point number (the
// earlier row among equal numbers), points coded "KL" left out.
struct ReceiverLineEnds {
    std::int64_t line = 0;
    EnvelopeVertex first;
    EnvelopeVertex last;
};

// The ends of every receiver line of a project, in ascending line order, from one scan of its receivers
// on the 3D SPS connection; lines whose points are all "KL" are left out. The progress, when given, steps
// once per line found; Cancel gives no lines and cancelled set.
struct ReceiverEnds {
    std::vector<ReceiverLineEnds> lines;
    bool cancelled = false;
};
// schema is where spsDb reaches the SPS tables ("sps" inside a unit with the main database).
platform::Result<ReceiverEnds> ReadReceiverLineEnds(CSqliteDB& spsDb, std::int64_t projectId,
                                                    platform::Progress* progress = nullptr,
                                                    const QString& schema = QStringLiteral("main"));

// The closed polygon of the ends: the first ends from the first line to the last, the last ends back
// from the last line to the first, then the first vertex again; empty without lines.
std::vector<EnvelopeVertex> EnvelopePolygon(const std::vector<ReceiverLineEnds>& lines);

// Replaces the project's rows of contoures3D by the polygon in one transaction on the main database; a
// failure keeps the old polygon. An empty polygon deletes the old one.
platform::Status WriteEnvelope(CSqliteDB& mainDb, std::int64_t projectId,
                               const std::vector<EnvelopeVertex>& polygon);

// What RenewEnvelope did.
struct EnvelopeRenewal {
    bool stored = false; // the project had an envelope to renew
    int vertices = 0;    // vertices written (0 with stored: no receiver line is left, the envelope is gone)
};
// Renews a stored envelope of the project from the receivers its SPS file holds now, inside the
// transaction the caller holds open on mainDb (with the SPS file attached as schema), so that it changes
// with the rows it was computed from: after a swath is deleted it outlines only the receivers left. A
// project without a stored envelope gets none. Fails with "%s\n%s" (statement, engine message).
platform::Result<EnvelopeRenewal> RenewEnvelope(CSqliteDB& mainDb, std::int64_t projectId,
                                                const QString& schema);

// What BuildEnvelope did.
struct EnvelopeOutcome {
    // Vertices written (0: the project has no usable receiver line and no envelope any more).
    int vertices = 0;
    bool cancelled = false;
};
// Builds the envelope of a project from its receivers (SPS block current) and writes it. Cancel while the
// lines are read writes nothing and keeps the old polygon.
platform::Result<EnvelopeOutcome> BuildEnvelope(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t projectId,
                                                platform::Progress* progress = nullptr);

} // namespace sps
