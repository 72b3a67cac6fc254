/*
 * Computes the receiver and CDP figures of a processed line. GfpFigures takes one add for each
 * acquired line and is then turned into text by cells. CdpFiguresReader::read fetches and scales
 * the sorted coordinates, from which CdpFigures::compute derives gap and length. Rounded gaps and
 * CDP lengths saturate at 32 bits, while the gfp length sum wraps.
 */
#include "projects/LineFigures.h"

#include "db/Statement.h"

#include <cmath>

namespace projects {

namespace {

// A real number truncated toward zero into 32 bits, its range's ends beyond it.
std::int32_t truncated32(double value) {
    // NaN fails both comparisons below, and casting it to an integer is undefined, so it is caught
    // first.
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

void GfpFigures::add(std::int64_t numberOfRecords, double gap, std::int32_t firstPoint,
                     std::int32_t lastPoint) {
    records += numberOfRecords;
    minGfp = std::min(minGfp, firstPoint);
    maxGfp = std::max(maxGfp, lastPoint);
    // The gap is not summed: the last line added wins, while the length uses the gap of each line.
    gfpGap = gap;
    roundedGap = truncated32(gap + 0.5);
    // The length wraps as 32-bit integers do.
    const std::int64_t product =
        std::int64_t(roundedGap) * (std::int64_t(lastPoint) - std::int64_t(firstPoint));
    // Added as unsigned because signed overflow is undefined. A gap of 25 over points 10000 to
    // 20000 adds 250000, which cells shows as 2500.00.
    lengthSum = static_cast<std::int32_t>(static_cast<std::uint32_t>(lengthSum) +
                                          static_cast<std::uint32_t>(product));
}

std::vector<QString> GfpFigures::cells() const {
    // Needs at least one add, since the minimum and maximum start at opposite ends of the range.
    // The integer division drops fractions of a point: 10150 is shown as 101.
    return {QString::number(static_cast<std::int32_t>(records)), QString::number(minGfp / 100),
            QString::number(maxGfp / 100), QString::asprintf("%.2f", gfpGap),
            QString::asprintf("%.2f", double(lengthSum) / 100.0)};
}

CdpFigures CdpFigures::compute(const std::vector<CdpPoint>& points) {
    CdpFigures figures;
    figures.count = int(points.size());
    if (points.empty()) return figures;
    double stepSum = 0.0;
    int pairs = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const std::int64_t steps = points[k + 1].cdp - points[k].cdp;
        // Two coordinates of one CDP give no step to divide by.
        if (steps == 0) continue;
        const double de = points[k].easting - points[k + 1].easting;
        const double dn = points[k].northing - points[k + 1].northing;
        // A pair counts once however many CDPs it spans: 50 m over 2 steps and 30 m over 1 step
        // give 25 and 30, so the gap is 27.5.
        stepSum += std::sqrt(de * de + dn * dn) / double(steps);
        ++pairs;
    }
    const std::int64_t first = points.front().cdp;
    const std::int64_t last = points.back().cdp;
    const float gap = pairs > 0 ? float(stepSum / pairs) : 0.0f;
    figures.first = QString::number(first);
    figures.last = QString::number(last);
    figures.gap = QString::asprintf("%.1f", double(gap));
    // The length follows the gap as displayed: 12.46 becomes "12.5", which over 100 steps gives
    // 1250, not 1246.
    figures.length = QString::number(truncated32(figures.gap.toDouble() * double(last - first)));
    return figures;
}

CdpFiguresReader::CdpFiguresReader(CSqliteDB& db, int coordinateFactor)
    : m_db(db), m_factor(coordinateFactor > 0 ? double(coordinateFactor) : 1.0) {}

QString CdpFiguresReader::sql() {
    // In CDP order: a line stored from its last CDP backwards gives the same steps.
    return QStringLiteral(
        "SELECT cdpnumber, easting,northing FROM cdpcoords WHERE line_id = ? ORDER BY cdpnumber");
}

bool CdpFiguresReader::read(std::int64_t lineRowid, CdpFigures& figures) {
    Statement select(m_db, sql());
    if (!select.ok()) {
        m_errorText = select.errorText();
        return false;
    }
    select.bind(1, lineRowid);
    // The buffer is kept between calls, so points of the previous line must go first.
    m_points.clear();
    int rc = 0;
    while ((rc = select.step()) == db::SQLITE_ROW)
        m_points.push_back(
            {select.columnInt64(0), select.columnDouble(1) / m_factor, select.columnDouble(2) / m_factor});
    // The loop also ends on an error; without this check a partial line would pass as complete. On
    // failure figures is left untouched.
    if (rc != db::SQLITE_DONE) {
        m_errorText = select.errorText();
        return false;
    }
    figures = CdpFigures::compute(m_points);
    return true;
}

bool IsGapText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace projects
