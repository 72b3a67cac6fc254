/*
 * Finds where the segments of each map line cross segments of lines with other rowids, and writes
 * the result as a text table. The constructor builds the whole index: prepare() numbers the groups
 * and lists their segments, then buildGrid() registers each segment in the grid cells its box
 * touches. run() walks the lines, fetches candidates once for a chunk of neighbouring segments,
 * tests them segment by segment and hands finished text to a callback that the write() overloads
 * supply. The index holds positions into vL and vC, which are kept by reference, so both must
 * outlive the object and stay unchanged. Candidates, hits and query marks are shared members, so
 * one object can run only one report at a time.
 */
#include "mapview/LineCrossings.h"

#include "controls/ReportFile.h"
#include "geo/Geometry.h"
#include "mapview/DisplayLoaderSupport.h"
#include "platform/Progress.h"

#include <QIODevice>
#include <QLatin1StringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace mapview {

namespace {

// A crossing point is on a segment when it lies in the segment's box widened by this much.
constexpr double kMargin = 0.1;
// Registrations allowed per segment before the grid's cells are made coarser.
constexpr std::int64_t kRegistrationsPerSegment = 8;
// Added to the per-segment allowance so that small sets are not coarsened needlessly: 1000
// segments may take 8000 + 4194304 registrations.
constexpr std::int64_t kRegistrationsExtra = std::int64_t(1) << 22;
// Neighbouring segments looked up together: at most this many, in a box at most one cell across and this many
// cells long.
constexpr int kChunkSegments = 32;
constexpr double kChunkCells = 8.0;
// Characters of report text written to the file at a time.
constexpr qsizetype kFlushSize = 65536;

// Text already at or beyond the width comes back whole; nothing is cut.
QString padded(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

} // namespace

// An index past the end gives 0, and the last point, which starts no segment, gives its own
// number. Example: from CDP 100 at easting 0 to CDP 110 at easting 1000, x = 250 gives 2.5 + 100 +
// 0.5 = 103.
int InterpolateCdpAtPoint(const DisplayList<MapCdpPoint>& vC, std::size_t i, double x, double y) {
    if (i >= vC.size()) return 0;
    const MapCdpPoint& a = vC[i];
    if (i + 1 >= vC.size()) return a.cdpnumber;
    const MapCdpPoint& b = vC[i + 1];
    // Differences are taken in 64 bits because two 32-bit coordinates far apart can differ by more
    // than an int holds.
    const std::int64_t dx = std::int64_t(b.easting) - a.easting;
    const std::int64_t dy = std::int64_t(b.northing) - a.northing;
    const std::int64_t dc = std::int64_t(b.cdpnumber) - a.cdpnumber;
    // A segment of no length has no crossing to interpolate at.
    if (dx == 0 && dy == 0) return a.cdpnumber;
    double r;
    // Dividing by the longer axis keeps the divisor away from zero, as the case where both are
    // zero has already returned.
    if (std::llabs(dx) >= std::llabs(dy))
        r = double(dc) * (x - double(a.easting)) / double(dx) + double(a.cdpnumber) + 0.5;
    else
        r = double(dc) * (y - double(a.northing)) / double(dy) + double(a.cdpnumber) + 0.5;
    // Converting a NaN or an out-of-range double to int is undefined, so NaN leaves here and the
    // rest is clamped before the cast.
    if (std::isnan(r)) return a.cdpnumber;
    return int(std::clamp(std::trunc(r), double(INT_MIN), double(INT_MAX)));
}

// One crossing found for the current segment. The point stays in stored units and is divided by
// m_factor only when printed.
struct LineCrossings::Hit {
    int first = 0; // the other segment's first point in vC
    int line = 0;  // the other segment's vL index
    double x = 0.0;
    double y = 0.0;
};

// A factor of zero or less is replaced by 1, so the division in run() is always defined.
LineCrossings::LineCrossings(const DisplayList<MapLine2D>& vL, const DisplayList<MapCdpPoint>& vC,
                             int coordinateFactor)
    : m_vL(vL), m_vC(vC), m_factor(coordinateFactor > 0 ? double(coordinateFactor) : 1.0) {
    // The order matters: buildGrid() reads the groups, the segment list and the segment count that
    // prepare() fills.
    prepare();
    buildGrid();
}

// Defined here because destroying the vector of Hit needs the complete type, which the header only
// declares.
LineCrossings::~LineCrossings() = default;

void LineCrossings::prepare() {
    // The width starts at its default and only grows, so short names still get the default column.
    for (const MapLine2D& line : m_vL)
        m_nameWidth = std::max(m_nameWidth, int(std::min<qsizetype>(line.linename.size(), INT_MAX / 2)));

    // Groups are numbered in the order of their first line.
    std::unordered_map<RowId, int> groups;
    // emplace() leaves an existing entry alone, so a repeated rowid gets the number of its first
    // line: rowids 7, 3, 7 give groups 0, 1, 0.
    m_lineGroup.resize(m_vL.size());
    for (std::size_t k = 0; k < m_vL.size(); ++k)
        m_lineGroup[k] = groups.emplace(m_vL[k].line_id, int(groups.size())).first->second;

    // A segment is two consecutive points of one line.
    const std::size_t lineCount = m_vL.size();
    // The cap keeps every point index within the 32-bit integers that the lists store.
    const std::size_t n = std::min<std::size_t>(m_vC.size(), INT_MAX - 1);
    m_group.resize(n);
    m_groupSegmentsAt.assign(groups.size() + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Stays -1 where no segment starts: at the last point, at the last point of a line, and
        // where vL_index is outside vL. Later code can therefore use a segment's vL_index without
        // checking it.
        std::int32_t group = -1;
        if (i + 1 < n) {
            const std::int32_t line = m_vC[i].vL_index;
            if (line == m_vC[i + 1].vL_index && line >= 0 && std::size_t(line) < lineCount) {
                group = m_lineGroup[std::size_t(line)];
                // Counted one slot ahead, so the running sum below turns counts into starts:
                // counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
                ++m_groupSegmentsAt[std::size_t(group) + 1];
                ++m_segmentCount;
            }
        }
        m_group[i] = group;
    }

    // Each group's segments in vC order.
    for (std::size_t g = 0; g < groups.size(); ++g)
        m_groupSegmentsAt[g + 1] += m_groupSegmentsAt[g];
    m_groupSegments.resize(std::size_t(m_segmentCount));
    // A copy of the starts serves as write positions, which leaves m_groupSegmentsAt intact for
    // the readers.
    std::vector<int> fill(m_groupSegmentsAt.begin(), m_groupSegmentsAt.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        if (m_group[i] >= 0) m_groupSegments[std::size_t(fill[std::size_t(m_group[i])]++)] = std::int32_t(i);
}

void LineCrossings::buildGrid() {
    // Without segments the cell lists stay empty. That is harmless because run() then finds an
    // empty range for each group and never queries the grid.
    if (m_segmentCount == 0) return;
    const std::size_t n = m_group.size();

    std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_group[i] < 0) continue;
        for (const MapCdpPoint* p : {&m_vC[i], &m_vC[i + 1]}) {
            minX = std::min<std::int64_t>(minX, p->easting);
            maxX = std::max<std::int64_t>(maxX, p->easting);
            minY = std::min<std::int64_t>(minY, p->northing);
            maxY = std::max<std::int64_t>(maxY, p->northing);
        }
    }
    // The median segment length, from an even sample of the segments.
    std::vector<std::int64_t> lengths;
    // Up to 131071 segments all are sampled; 200000 give a stride of 3. The list is not empty
    // here, so there is always a median to read.
    const std::size_t stride = std::max<std::size_t>(1, std::size_t(m_segmentCount) / 65536);
    for (std::size_t g = 0; g < m_groupSegments.size(); g += stride) {
        const MapCdpPoint& a = m_vC[std::size_t(m_groupSegments[g])];
        const MapCdpPoint& b = m_vC[std::size_t(m_groupSegments[g]) + 1];
        lengths.push_back(std::max(std::llabs(std::int64_t(b.easting) - a.easting),
                                   std::llabs(std::int64_t(b.northing) - a.northing)));
    }
    // nth_element() puts only the median in its place, which is cheaper than a full sort. The
    // median, unlike a mean, is hardly moved by a few very long segments.
    const auto middle = lengths.begin() + std::ptrdiff_t(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    // A cell holds a few segments of a line running through it.
    double cell = std::max(1.0, 3.0 * double(*middle));

    // The boxes are widened by the margin, so the grid reaches one unit beyond them on every side.
    m_originX = double(minX) - 1.0;
    m_originY = double(minY) - 1.0;
    const double spanX = double(maxX) - double(minX) + 2.0;
    const double spanY = double(maxY) - double(minY) + 2.0;
    // Bounds the grid's memory by the number of segments however wide the area is. With 98976
    // segments the limit is 100000 cells, so an area of 1000000 by 1000000 needs cells of at least
    // about 3162 units.
    const double maxCells = double(m_segmentCount) + 1024.0;
    cell = std::max(cell, std::sqrt(spanX * spanY / maxCells));
    // The total must also fit the 32-bit starts kept in m_cellAt.
    const std::int64_t maxRegistrations =
        std::min<std::int64_t>(kRegistrationsPerSegment * m_segmentCount + kRegistrationsExtra, INT_MAX - 1);

    // Range of cells a segment is registered in, both ends included. It widens by the same margin
    // as collectCandidates(), and cellX() and cellY() clamp to the grid, so the indices are always
    // valid.
    const auto box = [this](std::size_t i, int& x0, int& x1, int& y0, int& y1) {
        const MapCdpPoint& a = m_vC[i];
        const MapCdpPoint& b = m_vC[i + 1];
        x0 = cellX(std::min(a.easting, b.easting) - kMargin);
        x1 = cellX(std::max(a.easting, b.easting) + kMargin);
        y0 = cellY(std::min(a.northing, b.northing) - kMargin);
        y1 = cellY(std::max(a.northing, b.northing) + kMargin);
    };

    std::int64_t registrations = 0;
    // Doubles the cell size until both limits hold. It must end, since the grid shrinks to a
    // single cell, which passes the cell limit and is exempt from the registration limit.
    for (;;) {
        // These members are set before box() is called, because cellX() and cellY() compute with
        // them.
        m_cellSize = cell;
        m_cellScale = 1.0 / cell;
        m_cellsX = int(std::min(spanX / cell + 1.0, double(INT_MAX / 4)));
        m_cellsY = int(std::min(spanY / cell + 1.0, double(INT_MAX / 4)));
        m_lastCellX = double(m_cellsX - 1);
        m_lastCellY = double(m_cellsY - 1);
        if (double(m_cellsX) * double(m_cellsY) > maxCells) {
            cell *= 2.0;
            continue;
        }
        registrations = 0;
        for (const std::int32_t i : m_groupSegments) {
            int x0, x1, y0, y1;
            box(std::size_t(i), x0, x1, y0, y1);
            registrations += std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
        }
        // Long segments among short ones would sit in too many cells: coarser cells hold them in fewer.
        if (registrations > maxRegistrations && (m_cellsX > 1 || m_cellsY > 1)) {
            cell *= 2.0;
            continue;
        }
        break;
    }

    // Cell lists are built like the group lists: count one slot ahead, sum to starts, then fill
    // through a copy of the starts. Cells are numbered row by row, cy * m_cellsX + cx.
    const std::size_t cells = std::size_t(m_cellsX) * std::size_t(m_cellsY);
    m_cellAt.assign(cells + 1, 0);
    for (const std::int32_t i : m_groupSegments) {
        int x0, x1, y0, y1;
        box(std::size_t(i), x0, x1, y0, y1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                ++m_cellAt[std::size_t(cy) * std::size_t(m_cellsX) + std::size_t(cx) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        m_cellAt[c + 1] += m_cellAt[c];
    // The total comes from the last pass of the loop, so it belongs to the cell size that was
    // accepted.
    m_cellSegments.resize(std::size_t(registrations));
    // Filled in vC order, so every cell lists its segments in vC order.
    DisplayList<std::int32_t> fill(m_cellAt.begin(), m_cellAt.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (m_group[i] < 0) continue;
        int x0, x1, y0, y1;
        box(i, x0, x1, y0, y1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                m_cellSegments[std::size_t(
                    fill[std::size_t(cy) * std::size_t(m_cellsX) + std::size_t(cx)]++)] = std::int32_t(i);
    }
    // Zero means never met: the first query is number 1.
    m_seen.assign(n, 0);
}

// A segment registered in several cells is taken once, because its mark in m_seen then equals the
// current query number. Numbering the queries avoids clearing the marks for each one. The
// candidates come out cell by cell, not in vC order.
void LineCrossings::collectCandidates(const Box& box, std::int32_t group) {
    m_candidates.clear();
    // When the counter wraps to zero, old marks could match new query numbers, so they are cleared
    // and counting restarts at 1.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const int x0 = cellX(box.minX - kMargin), x1 = cellX(box.maxX + kMargin);
    const int y0 = cellY(box.minY - kMargin), y1 = cellY(box.maxY + kMargin);
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const std::size_t cell = std::size_t(cy) * std::size_t(m_cellsX) + std::size_t(cx);
            const std::int32_t end = m_cellAt[cell + 1];
            for (std::int32_t k = m_cellAt[cell]; k < end; ++k) {
                const std::int32_t t = m_cellSegments[std::size_t(k)];
                if (m_group[std::size_t(t)] == group || m_seen[std::size_t(t)] == m_query) continue;
                m_seen[std::size_t(t)] = m_query;
                m_candidates.push_back(t);
            }
        }
    }
}

// Expects m_candidates to come from a box that contains segment i; otherwise crossings would be
// missed.
void LineCrossings::findHits(int i) {
    m_hits.clear();
    const MapCdpPoint& a1 = m_vC[std::size_t(i)];
    const MapCdpPoint& a2 = m_vC[std::size_t(i) + 1];
    const Box a = segmentBox(std::size_t(i));
    const geo::RealSegment first{double(a1.easting), double(a1.northing), double(a2.easting),
                                 double(a2.northing)};
    for (const std::int32_t t : m_candidates) {
        const MapCdpPoint& b1 = m_vC[std::size_t(t)];
        const MapCdpPoint& b2 = m_vC[std::size_t(t) + 1];
        // Boxes of whole units that do not meet stay apart by at least one unit, more than the two margins
        // together: the point cannot lie on both.
        if (std::min(b1.easting, b2.easting) > a.maxX || std::max(b1.easting, b2.easting) < a.minX ||
            std::min(b1.northing, b2.northing) > a.maxY || std::max(b1.northing, b2.northing) < a.minY)
            continue;
        const geo::RealSegment second{double(b1.easting), double(b1.northing), double(b2.easting),
                                      double(b2.northing)};
        geo::RealPoint p;
        if (geo::IntersectSegments(first, second, p)) m_hits.push_back(Hit{int(t), b1.vL_index, p.x, p.y});
    }
    // Sorting also brings hits on adjoining segments of another line next to each other, which the
    // repeat check in run() relies on.
    std::sort(m_hits.begin(), m_hits.end(), [](const Hit& l, const Hit& r) { return l.first < r.first; });
}

// The box is not widened; callers that need the margin add it themselves.
LineCrossings::Box LineCrossings::segmentBox(std::size_t i) const {
    const MapCdpPoint& a = m_vC[i];
    const MapCdpPoint& b = m_vC[i + 1];
    return Box{std::min(a.easting, b.easting), std::max(a.easting, b.easting),
               std::min(a.northing, b.northing), std::max(a.northing, b.northing)};
}

// The column widths here must match the formats of the rows in run(): ten characters per number
// and m_nameWidth per name.
QString LineCrossings::header() const {
    char numbers[128];
    QString text = padded(QStringLiteral("line"), m_nameWidth);
    std::snprintf(numbers, sizeof numbers, " %10s ", "cdp");
    text += QLatin1StringView(numbers);
    text += padded(QStringLiteral("crossing line"), m_nameWidth);
    std::snprintf(numbers, sizeof numbers, " %10s %10s %10s\n\n", "cdp", "easting", "northing");
    text += QLatin1StringView(numbers);
    return text;
}

// The view given to out is valid only during the call, since the buffer behind it is reused.
CrossingsOutcome LineCrossings::run(const std::function<void(QStringView)>& out,
                                    platform::Progress& progress) {
    CrossingsOutcome outcome;
    out(header());

    m_paddedNames.clear();
    m_paddedNames.reserve(m_vL.size());
    for (const MapLine2D& line : m_vL)
        m_paddedNames.push_back(padded(line.linename, m_nameWidth));
    const QString continuation(m_nameWidth, QLatin1Char(' '));

    const int lines = int(std::min<std::size_t>(m_vL.size(), INT_MAX));
    progress.start(QString::fromLatin1(kProgressTitle), 0, lines);
    progress.setPos(0);
    loading::ProgressFinisher finisher(progress);

    // Blocks are gathered into chunks of text for the file; the buffer keeps its room between chunks.
    QString text;
    text.reserve(kFlushSize + 4096);
    char numbers[256];
    for (int k = 0; k < lines; ++k) {
        // A cancel is noticed only between blocks, so no block is left half written, and blocks
        // already gathered are still sent after the loop.
        if (!progress.step()) {
            outcome.cancelled = true;
            break;
        }
        text += m_paddedNames[std::size_t(k)];
        std::int64_t rows = 0;
        // The row written last in this block: a hit at a vertex that two segments share comes twice in a row.
        int lastC1 = 0, lastC2 = 0, lastLine = -1;
        // The block covers all segments of the line's group, so lines sharing a rowid list the
        // same crossings under their own names.
        const int group = m_lineGroup[std::size_t(k)];
        const int end = m_groupSegmentsAt[std::size_t(group) + 1];
        for (int g = m_groupSegmentsAt[std::size_t(group)]; g < end;) {
            // Neighbouring segments of a line share one look-up of the grid: their candidates are those of
            // their common box, which holds each segment's own box.
            Box chunk = segmentBox(std::size_t(m_groupSegments[std::size_t(g)]));
            // The first segment is taken whatever its size, so each chunk has at least one segment
            // and the loop always advances.
            int h = g + 1;
            for (; h < end && h - g < kChunkSegments; ++h) {
                const Box next = segmentBox(std::size_t(m_groupSegments[std::size_t(h)]));
                const Box joined{std::min(chunk.minX, next.minX), std::max(chunk.maxX, next.maxX),
                                 std::min(chunk.minY, next.minY), std::max(chunk.maxY, next.maxY)};
                const double width = double(joined.maxX) - joined.minX;
                const double height = double(joined.maxY) - joined.minY;
                // With cells of 300 units a chunk may span 300 by 2400. A long diagonal run is
                // split, as its common box would cover many cells it never passes through.
                if (std::min(width, height) > m_cellSize ||
                    std::max(width, height) > kChunkCells * m_cellSize)
                    break;
                chunk = joined;
            }
            collectCandidates(chunk, group);
            for (; g < h; ++g) {
                const int s = m_groupSegments[std::size_t(g)];
                if (m_candidates.empty()) continue;
                findHits(s);
                const std::size_t first = std::size_t(s);
                for (const Hit& hit : m_hits) {
                    const int c1 = InterpolateCdpAtPoint(m_vC, first, hit.x, hit.y);
                    const int c2 = InterpolateCdpAtPoint(m_vC, std::size_t(hit.first), hit.x, hit.y);
                    // Only the two CDP numbers and the other line are compared, not the point, and
                    // only with the row just written. A skipped hit does not count as a row.
                    if (rows > 0 && c1 == lastC1 && c2 == lastC2 && hit.line == lastLine) continue;
                    // The first row follows the line's name; later rows start with blanks of the
                    // same width to keep the columns aligned.
                    if (rows > 0) text += continuation;
                    std::snprintf(numbers, sizeof numbers, " %10d ", c1);
                    text += QLatin1StringView(numbers);
                    text += m_paddedNames[std::size_t(hit.line)];
                    // Dividing by the factor undoes the stored scaling: 123456 with a factor of
                    // 100 prints as 1234.6.
                    std::snprintf(numbers, sizeof numbers, " %10d %10.1f %10.1f\n", c2, hit.x / m_factor,
                                  hit.y / m_factor);
                    text += QLatin1StringView(numbers);
                    lastC1 = c1;
                    lastC2 = c2;
                    lastLine = hit.line;
                    ++rows;
                }
            }
        }
        if (rows == 0) text += QLatin1StringView(kNoCrossing);
        outcome.rows += rows;
        ++outcome.blocks;
        // Checked only after a whole block, so a chunk of text can be larger than kFlushSize.
        if (text.size() >= kFlushSize) {
            out(text);
            text.resize(0);
        }
    }
    if (!text.isEmpty()) out(text);
    return outcome;
}

// Passes the text on with plain "\n"; only the QIODevice overload converts line ends here.
CrossingsOutcome LineCrossings::write(controls::ReportFile& report, platform::Progress& progress) {
    return run([&report](QStringView text) { report.write(text); }, progress);
}

CrossingsOutcome LineCrossings::write(QIODevice& device, platform::Progress& progress) {
    return run(
        [&device](QStringView text) {
            // Replacing after the encoding works because a newline byte never occurs inside a
            // multi-byte UTF-8 character.
            QByteArray bytes = text.toUtf8();
            device.write(bytes.replace("\n", "\r\n"));
        },
        progress);
}

} // namespace mapview
