#pragma once

#include "geo/GeoTypes.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;
class CzelmorApp;

namespace platform {
class Progress;
}

// The stored outlines ("envelopes", "contoures") of 2D processing projects: the receivers of the
// acquired lines behind a project's lines in, one closed ring per project in contoures2D out.
namespace projects {

// The receivers statement of one acquired line on its SPS database.
QString EnvelopeReceiversSql();

// Appends the receivers (easting, northing in stored units) of the acquired line alineId read from sps;
// with skipKl the receivers whose point code is exactly "KL" are left out. The statement and the
// engine's message on failure.
platform::Status AppendReceivers(CSqliteDB& sps, std::int64_t alineId, bool skipKl,
                                 std::vector<geo::IntPoint>& points);

// A processed line whose acquired line's SPS file is not there: the line's name and the missing file.
struct MissingLineFile {
    QString line;
    QString file;
};

// The lines among lineIds (processed lines' rowids) whose SPS file is missing. An outline computed without
// their receivers would be wrong, and opening them would create empty files that hide the missing ones.
platform::Result<std::vector<MissingLineFile>> MissingLineSpsFiles(CzelmorApp& app, const QStringList& lineIds);

// Appends the receivers of the acquired line of the processed line lineId, from the SPS database that
// holds it. A line without an acquired line adds nothing; a line whose SPS file is missing is refused,
// naming the file, and no file is created.
platform::Status AppendLineReceivers(CzelmorApp& app, const QString& lineId, bool skipKl,
                                     std::vector<geo::IntPoint>& points);

enum class EnvelopeOutcome { Stored, Cancelled, Failed };

struct EnvelopeResult {
    EnvelopeOutcome outcome = EnvelopeOutcome::Stored;
    QString message; // "%s\n%s" (statement, engine message) when failed
};

// Replaces the project's envelope with ring in one transaction: the old rows go and the ring's vertices
// come in order (an empty ring only removes the old one). A step of progress per vertex when given; its
// Cancel, like a failure, rolls back and the old envelope stays.
EnvelopeResult ReplaceEnvelope(CSqliteDB& db, std::int64_t projectId, const std::vector<geo::IntPoint>& ring,
                               platform::Progress* progress);

} // namespace projects
