#pragma once

#include "mapview/MapRecords.h"

class CSqliteDB;

namespace mapview {

// Where the map finds the SPS points of an acquired 2D line or of a 3D acquisition project's swathes:
// the united SPS files, or the block file that holds the id. Showing objects never creates a file, so a
// block file that does not exist gives no connection.
class SpsConnections {
public:
    virtual ~SpsConnections() = default;
    // Which file holds the id: ids with equal answers are read through one connection, so a caller may
    // keep its statements while the answer stays the same.
    virtual long long sps2DFile(RowId alineId) const = 0;
    virtual long long sps3DFile(RowId aprojectId) const = 0;
    // The open 2D SPS connection holding acquired line alineId; nullptr when there is none. The call may
    // close the connection it returned before, so no statement may be held on that one across it.
    virtual CSqliteDB* sps2DFor(RowId alineId) = 0;
    // The same for the swathes of 3D acquisition project aprojectId.
    virtual CSqliteDB* sps3DFor(RowId aprojectId) = 0;
    // A new load begins: a file refused in an earlier one is said again.
    virtual void newLoad() {}
    // Whether the last call that gave no connection told the person why (a file that could not be opened,
    // or that belongs to another main database), so that nothing else needs to be said of it.
    virtual bool saidWhy() const { return false; }
};

} // namespace mapview
