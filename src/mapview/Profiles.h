#pragma once

#include "mapview/ViewState.h"

#include <QString>

#include <vector>

class CSqliteDB;

namespace mapview {

// How loading a profile ended: shown, a query that failed ("statement\nengine text" in message), or
// nothing to show (the message to show).
struct ProfileResult {
    enum class Outcome { Shown, QueryFailed, Empty };
    Outcome outcome = Outcome::Empty;
    QString message;
};

// The elevation profile and the recording spread of one acquired 2D line, read from the SPS file of its
// block, and what the profile modes compute from them: extents, axis ticks, record searches, listings.
class Profiles {
public:
    static constexpr const char* kNoElevations = "No elevations are entered yet!";
    static constexpr const char* kNoSpreads = "No spreads are entered yet!";
    static constexpr const char* kReceiversSql =
        "SELECT point_number,elevation,point_index FROM receivers WHERE id=? ORDER BY rowid";
    static constexpr const char* kSourcesSql =
        "SELECT point_number,elevation,point_index FROM sources WHERE id=? ORDER BY rowid";
    static constexpr const char* kRelationsSql =
        "SELECT from_channel,to_channel,from_receiver,to_receiver,source_point_number,source_point_index,"
        "field_record_number FROM relations WHERE id=? ORDER BY rowid";
    static constexpr const char* kLineSql = "SELECT line FROM alines WHERE rowid=?";
    static constexpr const char* kSourceCodesSql =
        "SELECT point_number,point_index,point_code FROM sources WHERE id=? ORDER BY rowid";

    // Receivers and sources with a non-zero point number and elevation, in stored order, and the extent
    // over both (point numbers along x, elevations along y). sps null: the line has no SPS file.
    static ProfileResult LoadElevations(ViewState& state, CSqliteDB* sps, RowId alineId);
    // One record per shot of the relation rows (consecutive rows of one source point and index form one),
    // its live receivers with their channels, and the extent (point numbers along x, the receivers'
    // distances from the source along y). A failed read leaves both lists empty.
    static ProfileResult LoadSpread(ViewState& state, CSqliteDB* sps, RowId alineId);

    // The name of the acquired line; a failed query gives its message, a missing line the empty name.
    static ProfileResult LineName(CSqliteDB& mainDb, RowId alineId, QString& name);

    // The ticks of a profile axis from `from` to `to`: a tenth of the range rounded to a power of ten;
    // a single tick when the range is under ten units.
    static std::vector<int> AxisTicks(int from, int to);
    // The spread's y ticks: 0 and its multiples of the step up to the upper edge, then the negative
    // multiples down to the lower edge.
    static std::vector<int> SpreadTicks(int lower, int upper);

    // The first record at the stored source point number, or with the FFID; -1 when none.
    static int FindSourcePoint(const ViewState& state, int storedPoint);
    static int FindFfid(const ViewState& state, int ffid);
    // A typed source point in stored units (times 100, rounded); false for text that is not a number.
    static bool ParseSourcePoint(const QString& text, int& stored);

    static QString ElevationListing(const ViewState& state);
    static QString SpreadListing(const ViewState& state);
};

} // namespace mapview
