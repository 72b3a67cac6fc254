#pragma once

#include "db/SpsBlocks.h"

#include <QString>

#include <vector>

namespace db {

// One SPS database file a walk visits: a block file with its first and last id, or the united file.
struct SpsFileVisit {
    QString name;
    QString path;
    long long first = 0; // 0 for the united file
    long long last = 0;
    bool united = false;
};

// The SPS database files a tool visits, in block order. A block file counts only when its name is
// exactly the name the program gives one block ("2DSPS_00001_01000.db", "3DSPS_00011_00020.db") and it is a
// file; every existing block is visited, also after a missing one.
class SpsBlockWalker {
public:
    // The block files of directory.
    static std::vector<SpsFileVisit> blockFiles(const QString& directory, SpsKind kind);
    // The files to visit: the block files in separated mode, the united file of directory otherwise.
    static std::vector<SpsFileVisit> files(const QString& directory, SpsKind kind, bool separated);
    // Whether name is the exact name of one block file, and which block.
    static bool parseBlockName(const QString& name, SpsKind kind, long long& first, long long& last);
};

} // namespace db
