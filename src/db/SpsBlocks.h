#pragma once

#include "platform/Result.h"

#include <QString>

// Names of the SPS database files: the two united files, or one file per block of ids.
namespace db {

enum class SpsKind { TwoD, ThreeD };

// Whether an opening of an SPS file may make it: only an import (and the targets of a unite or a
// separation, which receive imported rows) makes one; every other opening finds an existing file or none.
enum class SpsOpening { Existing, Create };

inline constexpr const char* kUnitedSps2DName = "sps2D.db";
inline constexpr const char* kUnitedSps3DName = "sps3D.db";

// Acquired lines come in blocks of 1000 ids, 3D acquisition projects in blocks of 10.
int SpsBlockSize(SpsKind kind);

// First and last id of the block that holds id (64-bit, so the top block's last id cannot overflow).
struct SpsBlock {
    long long first = 0;
    long long last = 0;
};
SpsBlock SpsBlockOf(SpsKind kind, int id);

// "2DSPS_%05d_%05d.db" or "3DSPS_%05d_%05d.db" with the block's first and last id.
QString SpsBlockFileName(SpsKind kind, int id);

// The id of an acquired line or 3D acquisition project from its text: a whole number above 0, blanks
// around it allowed. Anything else fails with "Wrong SPS id: '%s'!".
platform::Result<int> ParseSpsId(const QString& text);

} // namespace db
