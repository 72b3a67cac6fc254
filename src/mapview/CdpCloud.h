#pragma once

#include "mapview/ViewState.h"

#include <QString>

#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace mapview {

// The CDP cloud of the shown acquired 2D lines: for every relation row of a line, the midpoints between
// its source points and the live receivers it names, found in the shown 2D SPS points.
class CdpCloud {
public:
    static constexpr const char* kRelationsSql =
        "SELECT id,source_line_name,source_point_number,source_point_index,receiver_line_name,from_receiver,"
        "to_receiver,receiver_index,rpoints FROM relations WHERE id = ? ORDER BY rowid";

    // Indexes the shown points: sources by (acquired line, point number, point index), all of them in list
    // order; receivers by (acquired line, point number), the first one whose point index is not 0.
    explicit CdpCloud(const ViewState& state);

    // Appends the relation rows of the acquired line to m_relations2D in stored order, stepping progress
    // once a row and stopping when it is cancelled. sps null: the line has no SPS file, nothing to read.
    // False, with "statement\nengine text" in error, when the query failed.
    static bool LoadLineRelations(ViewState& state, CSqliteDB* sps, RowId alineId,
                                  platform::Progress& progress, QString& error);

    // Appends the midpoints of the relations in m_relations2D for line vAL[lineIndex] to vector_cloud.
    // progress steps once a relation; false (and the rest of the line's relations skipped) once cancelled.
    bool AddMidpoints(ViewState& state, int lineIndex, platform::Progress& progress) const;

private:
    using SourceKey = std::tuple<RowId, std::int32_t, std::int32_t>;
    using ReceiverKey = std::pair<RowId, std::int32_t>;
    struct KeyHash {
        std::size_t operator()(const SourceKey& k) const;
        std::size_t operator()(const ReceiverKey& k) const;
    };
    std::unordered_map<SourceKey, std::vector<std::size_t>, KeyHash> m_sources;
    std::unordered_map<ReceiverKey, std::size_t, KeyHash> m_receivers;
};

} // namespace mapview
