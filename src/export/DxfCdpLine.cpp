/*
 * Writes a numbered line as one DXF block with its segments, ticks, numbers and name, plus the
 * insert that shows it. WriteDxfCdpLine first places the ticks by searching and interpolating the
 * numbers, because the headers of block and insert must already say whether attributes follow. It
 * then writes the visible segments, the ticks and the name label. Definitions go to the blocks
 * part and the matching attribute values to the entities part, so the two streams have to stay in
 * step between the insert and its closing SEQEND.
 */
#include "export/DxfCdpLine.h"

#include "export/DxfExport.h"

#include <algorithm>
#include <cmath>

namespace mapexport {

namespace {

constexpr double kPi = 3.14159265358979323846;

double degrees(double radians) {
    return radians * (180.0 / kPi);
}

// Both ends count, so a number on a shared point is bracketed by the segments on either side of
// it, and the searches settle on the first.
bool brackets(const std::vector<DxfNumberedPoint>& p, std::size_t j, long long k) {
    const long long a = p[j - 1].number;
    const long long b = p[j].number;
    return std::min(a, b) <= k && k <= std::max(a, b);
}

} // namespace

// ----- segment search

DxfSegmentSearch::DxfSegmentSearch(const std::vector<DxfNumberedPoint>& points) : m_points(points) {
    // Equal neighbours clear neither flag, so a list with one repeated number counts as rising.
    bool rising = true;
    bool falling = true;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].number < points[i - 1].number) rising = false;
        if (points[i].number > points[i - 1].number) falling = false;
    }
    m_direction = rising ? 1 : falling ? -1 : 0;
}

// Needs at least two points; without a bracketing segment the last one is returned, and the caller
// then extrapolates along it.
std::size_t DxfSegmentSearch::findLiterally(const std::vector<DxfNumberedPoint>& points, long long k) {
    const std::size_t n = points.size();
    for (std::size_t j = 1; j < n; ++j)
        if (brackets(points, j, k)) return j;
    return n - 1;
}

// Numbers that go up and down offer no order to follow, so they are searched from the start for
// each k. Otherwise the pointer kept between calls moves one way, and a whole pass over rising k
// costs about one walk along the line.
std::size_t DxfSegmentSearch::find(long long k) {
    const std::size_t n = m_points.size();
    if (m_direction == 0 || n < 2) return findLiterally(m_points, k);
    if (m_direction > 0) {
        // The first segment whose end number is not below k; it starts at or below k.
        if (!m_started) m_j = 1;
        // With numbers 10, 20, 30, k = 20 stays on segment 1 and k = 21 moves on to segment 2.
        while (m_j < n - 1 && m_points[m_j].number < k)
            ++m_j;
    } else {
        // The first segment whose end number is not above k: as k rises it moves towards the start.
        if (!m_started) {
            m_j = n - 1;
            // Start at the first segment from the end that no longer brackets a smaller k.
            std::size_t lo = 1, hi = n - 1;
            // Halving finds the first point from index 1 whose number is not above k. With 30, 20,
            // 10 and k = 15, point 1 (20) is too high, so lo becomes 2 and segment (20, 10) is
            // taken.
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (m_points[mid].number <= k)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            m_j = lo;
        }
        // Stepping back while the nearer point is still not above k ends on the first of several
        // bracketing segments: in the same list, k = 20 moves from segment 2 to segment 1.
        while (m_j > 1 && m_points[m_j - 1].number <= k)
            --m_j;
    }
    m_started = true;
    // A k outside the list's range lands here and gets the last segment, the same answer as the
    // literal search.
    if (!brackets(m_points, m_j, k)) return findLiterally(m_points, k);
    return m_j;
}

// ----- positions and numbers

DxfLinePosition DxfAnnotatedLine::InterpolateCdpPosition(long long k, const std::vector<DxfNumberedPoint>& p,
                                                         std::size_t j) {
    const DxfNumberedPoint& p0 = p[j - 1];
    const DxfNumberedPoint& p1 = p[j];
    DxfLinePosition pos;
    pos.angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
    // The weights keep their signs, so falling numbers work too, as a, b and c are then negative
    // together. For number 100 at x = 0 and 200 at x = 50, k = 120 gives (20 * 50 + 80 * 0) / 100
    // = 10.
    const double a = double(k - p0.number);
    const double b = double(p1.number - k);
    const double c = double(p1.number - p0.number);
    if (c == 0.0) {
        // Both ends carry the number: the segment's first point stands for it.
        pos.x = p0.x;
        pos.y = p0.y;
        return pos;
    }
    pos.x = (a * p1.x + b * p0.x) / c;
    pos.y = (a * p1.y + b * p0.y) / c;
    return pos;
}

int DxfAnnotatedLine::CdpAtPoint(const std::vector<DxfNumberedPoint>& p, std::size_t i, double x, double y) {
    const double d = double(p[i + 1].number - p[i].number);
    const double dx = std::fabs(p[i + 1].x - p[i].x);
    const double dy = std::fabs(p[i + 1].y - p[i].y);
    if (d == 0.0 || (dx == 0.0 && dy == 0.0)) return p[i].number;
    // The longer axis is never zero here, so the division holds. From number 100 at x = 0 to 200
    // at x = 50 on a level line, x = 25 gives 25 * 100 / 50 = 50, hence 150.
    const double f = dx <= dy ? std::fabs(y - p[i].y) * d / dy : std::fabs(x - p[i].x) * d / dx;
    const double value = std::trunc(f + double(p[i].number));
    // Clamped before the cast, because converting a double outside int's range is undefined.
    return int(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Moves the middle of the range halfway between two ticks, so the name keeps clear of them. For
// 100 to 210 with step 20, mid is 155 and m is 155 + (10 - 15) = 150, between 140 and 160. When m
// comes within a third of a step of either end, or beyond it, mid is used: 118 to 124 gives 130,
// which is too far, so 121.
long long DxfAnnotatedLine::NameNumber(long long lowV, long long highV, int ticksStep) {
    const long long mid = (highV + lowV) / 2;
    if (ticksStep <= 0) return mid;
    const long long t = ticksStep;
    const long long m = mid + (t / 2 - mid % t);
    if (m < lowV + t / 3 || m > highV - t / 3) return mid;
    return m;
}

// ----- the block

void DxfAnnotatedLine::WriteDxfTickAnnotation(int number, double angle, double x, double y, double h,
                                              double t) {
    DxfGroups& g = m_e.m_groups;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // (-sin, cos) is the line's direction turned left by 90 degrees; at angle 0 the tick runs from
    // y up to y + t.
    g.WriteDxfLine(*m_e.m_blocksFile, m_style.tickLayer, x, y, x - t * s, y + t * c);
    if (!(h > 0.0)) return;
    // The number starts a quarter of its height beyond the tick's end and reads along the tick,
    // hence the extra 90 degrees. At angle 0 it sits at (x + h / 2, y + t + h / 4).
    const double px = x + (h / 2) * c - (h / 4 + t) * s;
    const double py = y + (h / 2) * s + (h / 4 + t) * c;
    const double r = degrees(angle) + 90.0;
    const QString tag = QStringLiteral("p-%1").arg(number);
    const QString value = QString::number(number);
    static const QString simplex = QStringLiteral("SIMPLEX");
    // The definition in the block and the value after the insert share tag, place, height and
    // rotation; change them together. Each text style belongs to the entity written just before
    // it.
    g.WriteDxfAttdef(*m_e.m_blocksFile, m_style.numberLayer, tag, QString(), value, px, py, h, r);
    g.WriteDxfTextStyle(*m_e.m_blocksFile, simplex);
    g.WriteDxfAttrib(*m_e.m_entitiesFile, m_style.numberLayer, tag, value, px, py, h, r);
    g.WriteDxfTextStyle(*m_e.m_entitiesFile, simplex);
}

void DxfAnnotatedLine::label(const QString& name, double x, double y, double h, double angle) {
    // A label without text or height would be invisible.
    if (name.isEmpty() || !(h > 0.0)) return;
    DxfGroups& g = m_e.m_groups;
    static const QString simplex = QStringLiteral("SIMPLEX");
    static const QString tag = QStringLiteral("NAME");
    const double r = degrees(angle);
    g.WriteDxfAttdef(*m_e.m_blocksFile, m_style.nameLayer, tag, QStringLiteral("Name"), name, x, y, h, r);
    g.WriteDxfTextStyle(*m_e.m_blocksFile, simplex);
    g.WriteDxfAttrib(*m_e.m_entitiesFile, m_style.nameLayer, tag, name, x, y, h, r);
    g.WriteDxfTextStyle(*m_e.m_entitiesFile, simplex);
}

void DxfAnnotatedLine::WriteDxfLineMiddleLabel(const QString& name, double a, double x, double y, double h) {
    const double L = double(name.size());
    const double c = std::cos(a), s = std::sin(a);
    const double d = -(L - 0.5) / 2;
    label(name, x + h * (d * c + 1.5 * s), y + h * (d * s - 1.5 * c), h, a);
}

// Starts the text its own length plus half a height before the point, so that it ends short of it;
// half a height to the right centres it on the line.
void DxfAnnotatedLine::WriteDxfLineStartLabel(const QString& name, double a, double x, double y, double h) {
    const double L = double(name.size());
    const double c = std::cos(a), s = std::sin(a);
    const double d = -(L + 0.5);
    label(name, x + h * (d * c + 0.5 * s), y + h * (d * s - 0.5 * c), h, a);
}

void DxfAnnotatedLine::WriteDxfLineEndLabel(const QString& name, double a, double x, double y, double h) {
    const double c = std::cos(a), s = std::sin(a);
    label(name, x + h * (c + 0.5 * s), y + h * (s - 0.5 * c), h, a);
}

void DxfAnnotatedLine::WriteDxfCdpLine(const QString& name, const std::vector<DxfNumberedPoint>& p,
                                       const QString& blockName) {
    DxfGroups& g = m_e.m_groups;
    // A single point has no segment: ClipDxfPolyline gives 0 for it.
    if (g.ClipDxfPolyline(p) == 0) return;
    const bool framed = m_e.m_sheet.m_frameDefined != 0;
    const std::size_t n = p.size();
    const double h = m_style.numberHeight;
    const double t = m_style.tickSize;

    // The ticks are placed first: whether the block carries attributes decides its flags and the insert's.
    struct Tick {
        int number;
        double angle;
        double x;
        double y;
        bool numbered;
    };
    std::vector<Tick> ticks;
    // The first and last points always get a numbered tick when visible, even if their numbers are
    // not multiples of a step.
    if (!framed || g.DxfOutcode(p[0].x, p[0].y) == 0)
        ticks.push_back({p[0].number, std::atan2(p[1].y - p[0].y, p[1].x - p[0].x), p[0].x, p[0].y, true});
    const long long lo = std::min(p[0].number, p[n - 1].number);
    const long long hi = std::max(p[0].number, p[n - 1].number);
    // Each pass makes a new search, since the pointer needs k to rise and the second pass starts
    // again from lo.
    const auto along = [&](int step, bool numbered) {
        DxfSegmentSearch search(p);
        ForEachMultiple(lo, hi, step, [&](long long k) {
            const std::size_t j = m_literalSearch ? DxfSegmentSearch::findLiterally(p, k) : search.find(k);
            const DxfLinePosition pos = InterpolateCdpPosition(k, p, j);
            if (framed && g.DxfOutcode(pos.x, pos.y) != 0) return;
            ticks.push_back({numbered ? int(k) : 0, pos.angle, pos.x, pos.y, numbered});
        });
    };
    along(m_style.annotationsStep, true);
    along(m_style.ticksStep, false);
    if (!framed || g.DxfOutcode(p[n - 1].x, p[n - 1].y) == 0)
        ticks.push_back({p[n - 1].number, std::atan2(p[n - 1].y - p[n - 2].y, p[n - 1].x - p[n - 2].x),
                         p[n - 1].x, p[n - 1].y, true});
    const bool numbers =
        h > 0.0 && std::any_of(ticks.begin(), ticks.end(), [](const Tick& k) { return k.numbered; });
    const bool labelled = !name.isEmpty() && m_style.lineNameHeight > 0.0;
    const bool attributes = numbers || labelled;

    // Uses up a block number, so it comes after the early return for lines that are not visible.
    const QString block = m_e.TakeBlockName(blockName.isEmpty() ? name : blockName);
    QIODevice& blocks = *m_e.m_blocksFile;
    QIODevice& entities = *m_e.m_entitiesFile;
    // Inserted at the origin with scale 1 and no rotation, so the block holds plain drawing
    // coordinates.
    g.WriteDxfInsert(entities, m_style.lineLayer, block, attributes ? 1 : 0, 0.0, 0.0, 1.0, 1.0, 0.0);
    g.WriteDxfBlockHeader(blocks, m_style.lineLayer, block, attributes ? 2 : 0, 0.0, 0.0);

    long long lowV = p[n - 1].number;
    long long highV = p[0].number;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        geo::RealSegment s{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y};
        // s is cut to its visible part; even without a frame that part supplies the range of
        // numbers for the name's place.
        const int visible = g.ClipDxfSegment(s);
        if (!framed)
            g.WriteDxfLine(blocks, m_style.lineLayer, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
        else if (visible != 0)
            g.WriteDxfLine(blocks, m_style.lineLayer, s.x1, s.y1, s.x2, s.y2);
        if (visible != 0) {
            const long long a = CdpAtPoint(p, i, s.x1, s.y1);
            const long long b = CdpAtPoint(p, i, s.x2, s.y2);
            lowV = std::min({lowV, a, b});
            highV = std::max({highV, a, b});
        }
    }

    // A height of 0 makes WriteDxfTickAnnotation leave out the number.
    for (const Tick& k : ticks)
        WriteDxfTickAnnotation(k.number, k.angle, k.x, k.y, k.numbered ? h : 0.0, t);

    const long long m = NameNumber(lowV, highV, m_style.ticksStep);
    const std::size_t j = DxfSegmentSearch::findLiterally(p, m);
    const DxfLinePosition pos = InterpolateCdpPosition(m, p, j);
    WriteDxfLineMiddleLabel(name, pos.angle, pos.x, pos.y, m_style.lineNameHeight);

    ++m_e.m_listCounter;
    // SEQEND closes the run of attributes, so it is written only when the insert announced one.
    if (attributes) g.WriteDxfSeqEnd(entities, m_style.lineLayer);
    g.WriteDxfBlockEnd(blocks, m_style.lineLayer);
}

} // namespace mapexport
