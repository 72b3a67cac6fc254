#pragma once

#include "platform/Result.h"

#include <cstdint>

class CSqliteDB;

namespace lines {

// The rowid a new processed line takes: one above every rowid of the lines table and above every line
// id that stored rows still refer to (the CDP coordinates and the regional-line links), so that a new line
// never inherits the coordinates or the regional lines of a line deleted before it. Files made by earlier
// versions and other programs keep their schema; the id is chosen here, not by the table. Called inside
// the transaction that inserts the line, so that no other program's insert falls between the two.
platform::Result<std::int64_t> newLineRowid(CSqliteDB& db);

} // namespace lines
