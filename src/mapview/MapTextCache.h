#pragma once

#include "mapview/MapMask.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace mapview {

// The laid-out glyphs of the texts of one font. A map repeats its labels (CDP numbers recur on every
// line, names at every paint), so each text is shaped once and then only painted.
class MapTextCache {
public:
    // A text ready to paint: glyph runs with the baseline at y = 0 and the pen starting at x = 0.
    struct Shaped {
        QList<QGlyphRun> runs;
        qreal advance = 0.0;
        // Horizontal coverage masks by the pen's offset from the anchor (the alignment), made on demand.
        struct Placed {
            qreal dx = 0.0;
            qreal dy = 0.0;
            MapMask mask;
        };
        std::vector<Placed> masks;
    };

    // Beyond this many texts the cache starts afresh.
    static constexpr int kLimit = 20000;

    // Changing the font empties the cache.
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    qreal ascent() const { return m_metrics.ascent(); }
    qreal descent() const { return m_metrics.descent(); }

    // Whether shaping a text not yet kept empties the cache (and frees every mask it made).
    bool full() const { return m_shaped.size() >= kLimit; }
    Shaped& shape(const QString& text);
    // The text drawn horizontally with its pen starting at (dx, dy) from the anchor, as a mask.
    const MapMask& mask(Shaped& shaped, qreal dx, qreal dy);

private:
    QFont m_font;
    QFontMetricsF m_metrics{QFont()};
    QHash<QString, Shaped> m_shaped;
};

} // namespace mapview
