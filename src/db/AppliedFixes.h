#pragma once

#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

class CSqliteDB;

namespace db {

// The record a data file keeps of the one-time fixes applied to it, so that a re-run after a Cancel or a
// kill leaves alone what was done. It lives in a table of its own, "applied_fixes" ('fix' TEXT, 'id' INT,
// 'data' TEXT), which the built-in tables do not know of and every other program that reads the file
// ignores. A record is written in the same transaction as the fix it records: both stay or neither.
namespace appliedFixes {

// The table of the records.
inline constexpr const char* kTable = "applied_fixes";

// The fixes that keep a record: the whole file's coordinates turned into real numbers, and the FFIDs of
// one acquired line (id) turned from octal to decimal.
inline constexpr const char* kCoordinatesToReal = "coordinates to real";
inline constexpr const char* kOctalFfids = "octal FFIDs";

// The data recorded for fix on id (0 for a fix of the whole file); none when the fix was not recorded.
// Fails with "%s\n%s" (statement, engine message).
platform::Result<std::optional<QString>> Recorded(CSqliteDB& db, const QString& fix, std::int64_t id = 0);

// Records fix on id with its data, in the transaction the caller holds open, replacing an earlier record
// of the same fix and id. Empty on success, otherwise "%s\n%s".
QString Record(CSqliteDB& db, const QString& fix, std::int64_t id, const QString& data);

// Uniting and separating SPS files move each line's rows into another file; its records go with them, in
// the transaction that moves the rows (the caller's), on one connection with both files attached (from and
// to are schema names). A record speaks for the rows of its key (id: the line, or the 3D acquisition
// project), whatever file holds them. A block file's record of the whole file (id 0) is kept in the united
// file as the record of that block, under the negative first key of the block, and becomes the whole-file
// record of the block file made from it again; a record of the whole united file holds for every block.
// Each carried record replaces one of the same fix and id in the target. Empty on success, otherwise
// "%s\n%s" (statement, engine message).

// The records of the block file whose keys start at first into the united file.
QString CarryIntoUnited(CSqliteDB& db, const QString& from, const QString& to, std::int64_t first);
// The records of the keys first..last of the united file, and its record of that block, into the block
// file.
QString CarryIntoBlock(CSqliteDB& db, const QString& from, const QString& to, std::int64_t first,
                       std::int64_t last);

} // namespace appliedFixes
} // namespace db
