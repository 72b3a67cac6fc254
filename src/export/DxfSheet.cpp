/*
 * Lays out a map sheet in metres and writes its frames, coordinate ticks and side label as DXF
 * entities. ComputeDxfWindow has to succeed first: it sets the map and label edges that the const
 * writers read, and the clip window of the groups object. WriteDxfAxes and WriteDxfSheet then work
 * from that geometry without calling each other; WriteDxfSheet calls the scale bar, scale,
 * projection and title writers itself. Paper sizes become map metres through m_scale, so 1 cm at
 * 1:10000 is 100 m.
 */
#include "export/DxfSheet.h"

#include "app/zelmorApp.h"
#include "export/DxfGroups.h"
#include "export/DxfLayers.h"
#include "mapview/ViewState.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mapexport {

using namespace DxfLayerNames;

namespace {

// The format must take exactly one double. The buffer holds even the largest double in "%1.0f",
// which has 309 digits.
QString formatNumber(const char* format, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

} // namespace

float DxfSheet::Centimetres(float n) const {
    return (n / 100.0f) * m_scale;
}

// Needs m_scale and m_drawSideLabel set beforehand, as the label's measures come from them. A
// false result still changes m_frameDefined and, once the factor is accepted, the map edges; the
// clip window and the label geometry change only on success.
bool DxfSheet::ComputeDxfWindow(const mapview::ViewState& view, DxfGroups& groups) {
    const bool frame = !view.m_frame.isEmpty();
    const mapview::MapRect& r = frame ? view.m_frame : view.m_visibleRect;
    m_frameDefined = frame ? 1 : 0;
    // The factor divides the stored coordinates, so this test must come first. With a factor of
    // 100, a left value of 250000 becomes 2500 m.
    if (view.m_coordinateFactor <= 0) return false;
    const double f = double(view.m_coordinateFactor);
    m_mapWest = double(r.left) / f;
    // The rectangle's top holds the lower northing, so it becomes the south edge.
    m_mapSouth = double(r.top) / f;
    m_mapEast = double(r.right) / f;
    m_mapNorth = double(r.bottom) / f;
    const double width = m_mapEast - m_mapWest;
    const double height = m_mapNorth - m_mapSouth;
    // Comparing products avoids dividing by a zero side. A window of 2000 by 100 m passes, one of
    // 2100 by 100 m does not.
    if (m_mapWest > m_mapEast || m_mapSouth > m_mapNorth || width > 20 * height || height > 20 * width)
        return false;

    groups.m_clipXMin = m_mapWest;
    groups.m_clipXMax = m_mapEast;
    groups.m_clipYMin = m_mapSouth;
    groups.m_clipYMax = m_mapNorth;
    m_mapMinSide = std::min(width, height);

    // Without the side label its measures are 0: the label collapses onto the map's west edge.
    const bool label = m_drawSideLabel != 0;
    m_labelGap = label ? Centimetres(1) : 0.0;
    m_sheetMargin = label ? Centimetres(2) : 0.0;
    m_labelWidth = label ? Centimetres(17) : 0.0;
    const double minimumHeight = label ? Centimetres(27) : 0.0;
    // The label hangs from the map's north edge and is never shorter than the map. At 1:10000 the
    // minimum is 2700 m, so beside a map 2000 m high it reaches 700 m below the south edge.
    m_labelHeight = std::max(minimumHeight, height);
    m_labelTop = m_mapNorth;
    // The label lies west of the map. At 1:10000 with the west edge at 50000, it runs from 48200
    // to 49900 and the sheet begins at 48000.
    m_labelRight = m_mapWest - m_labelGap;
    m_labelLeft = m_mapWest - m_labelGap - m_labelWidth;
    m_labelBottom = m_mapNorth - m_labelHeight;
    m_extMinX = m_labelLeft - m_sheetMargin;
    m_extMinY = m_labelBottom - m_sheetMargin;
    m_extMaxX = m_mapEast + m_sheetMargin;
    m_extMaxY = m_mapNorth + m_sheetMargin;
    return true;
}

void DxfSheet::DeclareSideLabelLayers(DxfLayerTable& table) const {
    if (!m_drawSideLabel) return;
    table.add(kMapTitle, 7);
    table.add(kMapFrame, 7);
    table.add(kMapScale, 7);
    table.add(kMapWnd, 5);
}

void DxfSheet::DeclareCrossLayers(DxfLayerTable& table) const {
    // Within this class only the cross strokes of WriteDxfAxes use this layer.
    if (m_drawCrosses) table.add(kMapNet, 5);
}

// Tries 10, 20, 25, 50, 100, 200, 250 and so on, and returns the first value above 0.16 of the
// shorter side. A side of 1000 m gives a limit of 160 and so ticks 200 m apart. The steps must
// stay in rising order for the first hit to be the smallest.
double DxfSheet::TickInterval() const {
    const double a = 0.16 * double(m_mapMinSide);
    static const double steps[] = {1.0, 2.0, 2.5, 5.0};
    for (int b = 1; b < 38; ++b)
        for (double step : steps) {
            const double value = std::pow(10.0, b) * step;
            if (value > a) return double(float(value));
        }
    return double(float(std::pow(10.0, 38)));
}

float DxfSheet::ScaleBarLength() const {
    const float q = float((m_labelWidth / 1000.0) * 0.25);
    static const double steps[] = {1.0, 2.5, 5.0};
    for (int b = -2; b < 38; ++b)
        for (double step : steps) {
            const float value = float(std::pow(10.0, b) * step);
            if (value > q) return value;
        }
    return float(std::pow(10.0, 38));
}

void DxfSheet::WriteDxfAxes(DxfGroups& groups, QIODevice& entities) const {
    if (!m_drawAxis) return;
    const double e = TickInterval();
    const double W = m_mapWest, S = m_mapSouth, E = m_mapEast, N = m_mapNorth;
    // Tick length and half the cross size: 1.5 mm on paper, or 15 m at 1:10000.
    const float g = float(((double(m_scale) * 0.01) * 0.2) * 0.75);
    // Ticks keep a fifth of the interval away from the window's corners, which leaves room for the
    // corner coordinates.
    const double m = 0.2 * e;
    const float size = m_axisTextSize;
    // Rounding down to a multiple of the interval puts ticks on round coordinates; the loops skip
    // those outside the window. With W = 1030, E = 2030 and an interval of 200, counting starts at
    // 1000 and the ticks fall on 1200, 1400, 1600 and 1800.
    const double firstEasting = std::floor(W / e) * e;
    const double firstNorthing = std::floor(S / e) * e;

    // Easting ticks on the south and north edges.
    int i = 1;
    for (double h = firstEasting; E - m > h; h += e) {
        if (h < W + m) continue;
        // This draws only the upright stroke of each cross. The northing loop adds the level one,
        // so both loops must visit the same grid points.
        if (m_drawCrosses)
            for (double t = firstNorthing; N - m > t; t += e) {
                if (t < S + m) continue;
                groups.WriteDxfLine(entities, kMapNet, h, t - g, h, t + g);
            }
        groups.WriteDxfLine(entities, kMapWnd, h, S, h, S - g);
        groups.WriteDxfLine(entities, kMapWnd, h, N, h, N + g);
        // Only drawn ticks are counted. A gap of 3 annotates the third, the sixth and so on; a gap
        // of 0 or less never matches, so no tick gets a number.
        if (i == m_annotationGap) {
            const QString text = formatNumber("%1.0f", h);
            const double k = text.size();
            // Centres the number on the tick by allowing half the text size per character: four
            // digits of size 20 start 35 m to the left.
            groups.WriteDxfText(entities, kMapWnd, text, h - (k - 0.5) * 0.5 * size, S - g - 1.5 * size, size,
                                0.0);
            i = 0;
        }
        ++i;
    }

    // Northing ticks on the west and east edges.
    int j = 1;
    for (double t = firstNorthing; N - m > t; t += e) {
        if (t < S + m) continue;
        if (m_drawCrosses)
            for (double a = firstEasting; E - m > a; a += e) {
                if (a < W + m) continue;
                groups.WriteDxfLine(entities, kMapNet, a - g, t, a + g, t);
            }
        groups.WriteDxfLine(entities, kMapWnd, W, t, W - g, t);
        groups.WriteDxfLine(entities, kMapWnd, E, t, E + g, t);
        if (j == m_annotationGap) {
            const QString text = formatNumber("%1.0f", t);
            const double k = text.size();
            // Turned by 90 degrees, the text runs northwards, so the centring shift moves from x
            // to y.
            groups.WriteDxfText(entities, kMapWnd, text, E + g + 1.5 * size, t - (k - 0.5) * 0.5 * size, size,
                                90.0);
            j = 0;
        }
        ++j;
    }

    // The corner coordinates.
    const double w = m_cornerTextSize;
    const QString west = formatNumber("%1.0f", W);
    const QString east = formatNumber("%1.0f", E);
    const QString south = formatNumber("%1.0f", S);
    const QString north = formatNumber("%1.0f", N);
    groups.WriteDxfText(entities, kMapWnd, west, W, S - g - 1.5 * w, m_cornerTextSize, 0.0);
    // Moves the start back by one text size for each character but the first, so the number ends
    // near the corner instead of running past it.
    groups.WriteDxfText(entities, kMapWnd, east, E - double(east.size() - 1) * w, S - g - 1.5 * w,
                        m_cornerTextSize, 0.0);
    groups.WriteDxfText(entities, kMapWnd, south, E + g + 1.5 * w, S, m_cornerTextSize, 90.0);
    groups.WriteDxfText(entities, kMapWnd, north, E + g + 1.5 * w, N - double(north.size() - 1) * w,
                        m_cornerTextSize, 90.0);
}

void DxfSheet::WriteDxfSheet(DxfGroups& groups, QIODevice& blocks, QIODevice& entities) const {
    const QString credit = QString::fromLatin1(kCreditFormat).arg(QString::fromLatin1(CzelmorApp::kVersion));
    if (m_drawSideLabel) {
        // The outer frame follows the sheet's extent; the next one encloses label and map together
        // at the distance of the label gap, 1 cm on paper.
        groups.WriteDxfRectangle(entities, kMapFrame, m_extMinX, m_extMinY, m_extMaxX, m_extMaxY);
        groups.WriteDxfRectangle(entities, kMapFrame, m_labelLeft - m_labelGap, m_labelBottom - m_labelGap,
                                 m_mapEast + m_labelGap, m_mapNorth + m_labelGap);
        groups.WriteDxfRectangle(entities, kMapTitle, m_labelLeft, m_labelBottom, m_labelRight, m_labelTop);
    }
    if (m_drawAxis) groups.WriteDxfRectangle(entities, kMapWnd, m_mapWest, m_mapSouth, m_mapEast, m_mapNorth);
    if (!m_drawSideLabel) return;

    WriteDxfScaleBar(groups, blocks, entities);
    WriteDxfScaleText(groups, entities);
    WriteDxfProjectionText(groups, entities);
    WriteDxfTitles(groups, entities);

    static const QString simplex = QStringLiteral("SIMPLEX");
    // Credit line and date are 2 mm high on paper, which is 20 m at 1:10000.
    const float d = float((double(m_scale) * 0.01) * 0.2);
    const double y = m_labelBottom + 0.66 * double(d);
    groups.WriteDxfText(entities, kMapTitle, credit, m_labelLeft + 2 * d, y, d, 0.0f);
    // In DXF a group belongs to the entity begun before it, so each style call must directly
    // follow its text.
    groups.WriteDxfTextStyle(entities, simplex);
    const float k = float(m_date.size());
    // One text height is reserved per character plus one as margin: ten characters of 20 m start
    // 220 m left of the label's edge.
    groups.WriteDxfText(entities, kMapTitle, m_date, m_labelRight - (k + 1) * d, y, d, 0.0f);
    groups.WriteDxfTextStyle(entities, simplex);
}

// The text's length is not measured here. The label's middle is passed as the alignment point, and
// the first point, two heights to its left, is only an estimate of the start.
void DxfSheet::centredText(DxfGroups& groups, QIODevice& entities, const QString& text, double height,
                           double y, const QString& style) const {
    const double c = m_labelLeft + 0.5 * m_labelWidth;
    groups.WriteDxfText(entities, kMapTitle, text, c - 2 * height, y, height, 0.0f);
    groups.WriteDxfTextAlignment(entities, c, y);
    groups.WriteDxfTextStyle(entities, style);
}

// The baselines lie 5, 7, 9 and 10 cm on paper below the label's top. The scale bar, scale and
// projection follow at 15, 16 and 17 cm, all within the label's minimum height of 27 cm.
void DxfSheet::WriteDxfTitles(DxfGroups& groups, QIODevice& entities) const {
    static const QString complex = QStringLiteral("COMPLEX");
    const double T = m_labelTop;
    const auto cm = [this](double h) { return float((double(m_scale) * 0.01) * h); };
    centredText(groups, entities, m_title1, cm(0.8), T - m_scale * 0.05f, complex);
    centredText(groups, entities, m_title2, cm(0.8), T - m_scale * 0.07f, complex);
    centredText(groups, entities, m_subtitle, cm(0.5), T - m_scale * 0.09f, complex);
    centredText(groups, entities, m_client, cm(0.5), T - m_scale * 0.1f, complex);
}

void DxfSheet::WriteDxfScaleText(DxfGroups& groups, QIODevice& entities) const {
    const QString text = formatNumber("M=1:%-2.0f", double(m_scale));
    centredText(groups, entities, text, float((double(m_scale) * 0.01) * 0.3), m_labelTop - m_scale * 0.16f,
                QStringLiteral("SIMPLEX"));
}

void DxfSheet::WriteDxfProjectionText(DxfGroups& groups, QIODevice& entities) const {
    const QString text = QStringLiteral("Projection system: %1").arg(m_projection);
    centredText(groups, entities, text, float((double(m_scale) * 0.01) * 0.3), m_labelTop - m_scale * 0.17f,
                QStringLiteral("SIMPLEX"));
}

void DxfSheet::WriteDxfScaleBar(DxfGroups& groups, QIODevice& blocks, QIODevice& entities) const {
    const float length = ScaleBarLength();
    const float segment = (length / 5.0f) * 1000.0f;
    const float height = float((double(m_scale) * 0.01) * 0.3);
    WriteDxfScaleBlock(groups, blocks, length, segment / height);
    const double c = m_labelLeft + 0.5 * m_labelWidth;
    groups.WriteDxfInsert(entities, kMapScale, QStringLiteral("SCALE"), 0, c - length * 1000.0f * 0.5f,
                          m_labelTop - 0.15f * m_scale, segment, height, 0.0f);
}

void DxfSheet::WriteDxfScaleBlock(DxfGroups& groups, QIODevice& blocks, float lengthKm, float ratio) const {
    static const QString simplex = QStringLiteral("SIMPLEX");
    groups.WriteDxfBlockHeader(blocks, kMapScale, QStringLiteral("SCALE"), 0, 0.0f, 0.0f);
    // One unit in x is a segment and one in y the bar height. The short lines at 0.333 mark the
    // first, third and fifth segments, giving the alternating pattern.
    static const float lines[][4] = {{0, 0, 5, 0},           {0, 0.666f, 5, 0.666f}, {0, 0, 0, 1},
                                     {5, 0, 5, 1},           {1, 0, 1, 0.666f},      {2, 0, 2, 0.666f},
                                     {3, 0, 3, 0.666f},      {4, 0, 4, 0.666f},      {0, 0.333f, 1, 0.333f},
                                     {2, 0.333f, 3, 0.333f}, {4, 0.333f, 5, 0.333f}};
    for (const auto& l : lines)
        groups.WriteDxfLine(blocks, kMapScale, l[0], l[1], l[2], l[3]);
    // The insert stretches x by this ratio more than y, so the texts are narrowed by its inverse
    // to keep their proportions. A ratio of 3.33 gives a width factor of 0.3.
    const float r = 1.0f / ratio;
    groups.WriteDxfText(blocks, kMapScale, QStringLiteral("0"), -0.4f * r, 1.2f, 1.0f, 0.0f);
    groups.WriteDxfWidthFactor(blocks, r);
    groups.WriteDxfTextStyle(blocks, simplex);
    // Lengths up to 3 km are written in metres: 2.5 becomes "2500 m", while 5 becomes "5.0 km".
    const QString label = lengthKm > 3 ? formatNumber("%1.1f km", double(lengthKm))
                                       : formatNumber("%1.0f m", double(lengthKm * 1000.0f));
    const float k = float(label.size());
    groups.WriteDxfText(blocks, kMapScale, label, 5 - (k - 0.5f) * r * 0.5f, 1.2f, 1.0f, 0.0f);
    groups.WriteDxfWidthFactor(blocks, r);
    groups.WriteDxfTextStyle(blocks, simplex);
    groups.WriteDxfBlockEnd(blocks, kMapScale);
}

} // namespace mapexport
