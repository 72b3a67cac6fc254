#include "mapview/MapTextCache.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace mapview {

void MapTextCache::setFont(const QFont& font) {
    m_font = font;
    m_metrics = QFontMetricsF(font);
    m_shaped.clear();
}

MapTextCache::Shaped& MapTextCache::shape(const QString& text) {
    const auto found = m_shaped.find(text);
    if (found != m_shaped.end()) return *found;
    if (m_shaped.size() >= kLimit) m_shaped.clear();

    Shaped shaped;
    QTextLayout layout(text, m_font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        // Runs come with the line's top at y = 0; move them onto the baseline.
        const qreal ascent = line.ascent();
        for (QGlyphRun run : layout.glyphRuns()) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= ascent;
            run.setPositions(positions);
            shaped.runs.append(run);
        }
        shaped.advance = line.horizontalAdvance();
    }
    return *m_shaped.insert(text, shaped);
}

const MapMask& MapTextCache::mask(Shaped& shaped, qreal dx, qreal dy) {
    for (const Shaped::Placed& p : shaped.masks)
        if (p.dx == dx && p.dy == dy) return p.mask;

    // The glyphs are rendered once with the pen at the same fraction of a pixel as on the map, into an
    // image a margin larger than their advance and height.
    const int margin = 2 + std::max(1, m_font.pixelSize()) / 2;
    const int left = int(std::floor(dx)) - margin;
    const int top = int(std::floor(dy - m_metrics.ascent())) - margin;
    const int width = int(std::ceil(shaped.advance)) + 2 * margin + 1;
    const int height = int(std::ceil(m_metrics.ascent() + m_metrics.descent())) + 2 * margin + 1;
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0));
        for (const QGlyphRun& run : shaped.runs)
            painter.drawGlyphRun(QPointF(dx - left, dy - top), run);
    }
    Shaped::Placed placed;
    placed.dx = dx;
    placed.dy = dy;
    // One run a row, from its first covered pixel to its last: uncovered pixels blend to what is there,
    // and long runs paint faster than many short ones.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int first = 0;
        int last = image.width();
        while (first < last && !row[first])
            ++first;
        while (last > first && !row[last - 1])
            --last;
        if (first == last) continue;
        MapMask::Run run;
        run.x = left + first;
        run.y = top + y;
        run.offset = std::uint32_t(placed.mask.alpha.size());
        // Whole groups of eight pixels paint fastest: the run is padded with uncovered pixels.
        run.length = (last - first + 7) / 8 * 8;
        placed.mask.alpha.insert(placed.mask.alpha.end(), row + first, row + last);
        placed.mask.alpha.resize(run.offset + std::size_t(run.length), 0);
        placed.mask.runs.push_back(run);
    }
    shaped.masks.push_back(std::move(placed));
    return shaped.masks.back().mask;
}

} // namespace mapview
