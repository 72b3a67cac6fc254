#pragma once

#include "mapview/LargeAllocator.h"
#include "mapview/MapRecords.h"

#include <QString>
#include <QStringView>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

namespace controls {
class ReportFile;
}

namespace platform {
class Progress;
}

namespace mapview {

// The CDP number at (x, y) on the segment that starts at point i of vC (stored units), interpolated along
// the segment's longer axis, +0.5 and truncated toward zero, held in 32 bits.
int InterpolateCdpAtPoint(const DisplayList<MapCdpPoint>& vC, std::size_t i, double x, double y);

// How a crossings report ended.
struct CrossingsOutcome {
    int blocks = 0;         // lines whose block was written
    std::int64_t rows = 0;  // crossing rows written
    bool cancelled = false; // the person stopped it before the last line
};

// The crossing report of the loaded processed lines: for every line of vL, in order, each place where one
// of its segments crosses a segment of a line with another rowid, with the CDP numbers on both lines and
// the crossing point. Candidate pairs come from a uniform grid over the segments' boxes, and the rows are
// written in the order of the line's own points, then of the other lines' points. A row equal to the one
// written just before it in the same block (the two hits at a vertex that two segments share) is dropped.
class LineCrossings {
public:
    static constexpr const char* kProgressTitle = "Computing line's crossings...";
    static constexpr const char* kNoCrossing = "    no crossing\n";

    LineCrossings(const DisplayList<MapLine2D>& vL, const DisplayList<MapCdpPoint>& vC, int coordinateFactor);
    ~LineCrossings();
    LineCrossings(const LineCrossings&) = delete;
    LineCrossings& operator=(const LineCrossings&) = delete;

    // Width of both name columns: 16, or the longest line name.
    int nameWidth() const { return m_nameWidth; }
    // The column header with its empty line.
    QString header() const;

    // Writes the header and one block per line, stepping progress once per line; a cancel ends the report
    // before the next block. "\n" reaches the file as CR LF, in UTF-8.
    CrossingsOutcome write(controls::ReportFile& report, platform::Progress& progress);
    CrossingsOutcome write(QIODevice& device, platform::Progress& progress);

    // The side length of the search grid's cells, in stored units.
    double cellSize() const { return m_cellSize; }

private:
    struct Hit;
    struct Box {
        std::int32_t minX, maxX, minY, maxY;
    };

    CrossingsOutcome run(const std::function<void(QStringView)>& out, platform::Progress& progress);
    void prepare();
    void buildGrid();
    Box segmentBox(std::size_t i) const;
    // The segments of lines outside group registered in the cells of box (widened by the margin), each once.
    void collectCandidates(const Box& box, std::int32_t group);
    // The candidates that cross the segment starting at vC index i, sorted by their first point.
    void findHits(int i);
    // Cells of a coordinate, held inside the grid; a positive value truncates as it floors.
    int cellX(double x) const {
        const double c = (x - m_originX) * m_cellScale;
        return c <= 0.0 ? 0 : c >= m_lastCellX ? int(m_lastCellX) : int(c);
    }
    int cellY(double y) const {
        const double c = (y - m_originY) * m_cellScale;
        return c <= 0.0 ? 0 : c >= m_lastCellY ? int(m_lastCellY) : int(c);
    }

    const DisplayList<MapLine2D>& m_vL;
    const DisplayList<MapCdpPoint>& m_vC;
    double m_factor = 100.0;
    int m_nameWidth = 16;

    // A segment is named by the vC index of its first point. Lines with one rowid form one group: they count
    // as one line and are never crossed with each other.
    std::vector<int> m_lineGroup;      // per vL index
    DisplayList<std::int32_t> m_group; // per vC index: the group of the segment starting there, or -1
    std::int64_t m_segmentCount = 0;
    std::vector<int> m_groupSegmentsAt; // per group, start in m_groupSegments (one more entry at the end)
    DisplayList<std::int32_t> m_groupSegments; // segments, in vC order within each group

    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cellSize = 1.0;
    double m_cellScale = 1.0; // 1 / m_cellSize
    int m_cellsX = 1;
    int m_cellsY = 1;
    double m_lastCellX = 0.0;
    double m_lastCellY = 0.0;
    DisplayList<std::int32_t> m_cellAt; // per cell, start in m_cellSegments (one more entry at the end)
    DisplayList<std::int32_t> m_cellSegments;
    DisplayList<std::uint32_t> m_seen; // per vC index, the last query that met the segment
    std::uint32_t m_query = 0;
    std::vector<std::int32_t> m_candidates;
    std::vector<Hit> m_hits;
    std::vector<QString> m_paddedNames; // per vL index, padded to the name width
};

} // namespace mapview
