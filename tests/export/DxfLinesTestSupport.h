/*
 * Turns written DXF bytes back into entities and sets up small writes for the tests to inspect.
 * dxfEntities cuts the code and value pairs into entities, which ofType filters and tags reduces
 * to their group 2. LineRig points an export at two in-memory buffers, so a test calls write first
 * and then parses the blocks and the inserts separately. The other helpers supply wells, VSP
 * offsets and numbered points, and measure how far a point lies from a polyline.
 */
#pragma once

#include "DxfTestSupport.h"

#include "export/DxfCdpLine.h"
#include "export/DxfKinds2D.h"

#include <algorithm>
#include <cmath>

namespace exporttest {

// One entity of a written part: its type and its groups in order.
struct DxfEntity {
    QByteArray type;
    std::vector<std::pair<int, QByteArray>> groups;
    // The first group with the code wins; repeated codes have to be read from groups. A missing
    // code gives an empty array.
    QByteArray value(int code) const {
        for (const auto& [c, v] : groups)
            if (c == code) return v;
        return QByteArray();
    }
    // An absent or unreadable group also gives 0, so a test that expects 0 here does not prove the
    // group was written.
    float number(int code) const { return value(code).toFloat(); }
};

inline std::vector<DxfEntity> dxfEntities(const QByteArray& bytes) {
    std::vector<DxfEntity> list;
    for (const auto& [code, value] : dxfPairs(bytes)) {
        if (code == 0) {
            list.push_back({value, {}});
            continue;
        }
        // Pairs ahead of the first code 0 belong to no entity and are dropped.
        if (!list.empty()) list.back().groups.emplace_back(code, value);
    }
    return list;
}

// An empty layer accepts any layer; otherwise group 8 must match exactly. Written order is kept,
// so results can be indexed.
inline std::vector<DxfEntity> ofType(const std::vector<DxfEntity>& all, const char* type,
                                     const QString& layer = QString()) {
    std::vector<DxfEntity> out;
    for (const DxfEntity& e : all)
        if (e.type == type && (layer.isEmpty() || e.value(8) == layer.toLatin1())) out.push_back(e);
    return out;
}

inline QStringList tags(const std::vector<DxfEntity>& all, const char* type) {
    QStringList out;
    for (const DxfEntity& e : ofType(all, type))
        out << QString::fromLatin1(e.value(2));
    return out;
}

// Distance of a point from a polyline.
inline double distanceToPolyline(const std::vector<mapexport::DxfNumberedPoint>& p, double x, double y) {
    // Stays at 1e300 when there are fewer than two points.
    double best = 1e300;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double ax = p[i - 1].x, ay = p[i - 1].y, bx = p[i].x, by = p[i].y;
        const double dx = bx - ax, dy = by - ay;
        const double len = dx * dx + dy * dy;
        // A segment of no length is measured to its start, which avoids dividing by zero.
        double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0.0;
        // Keeps the foot on the segment: from (0, 0) to (10, 0), the point (13, 4) has t = 1.3,
        // cut to 1, and the distance is 5.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

// A writer of one annotated line into two buffers, on a clip window with or without a frame.
struct LineRig {
    mapview::ViewState view = emptyView();
    mapexport::DxfExport e{view};
    QBuffer blocks;
    QBuffer entities;
    mapexport::DxfLineStyle style;

    LineRig(bool framed, float xmin = 0, float ymin = -1000, float xmax = 100000, float ymax = 1000) {
        blocks.open(QIODevice::WriteOnly);
        entities.open(QIODevice::WriteOnly);
        e.m_blocksFile = &blocks;
        e.m_entitiesFile = &entities;
        e.m_groups.m_clipXMin = xmin;
        e.m_groups.m_clipYMin = ymin;
        e.m_groups.m_clipXMax = xmax;
        e.m_groups.m_clipYMax = ymax;
        e.m_sheet.m_frameDefined = framed ? 1 : 0;
        style.lineLayer = QStringLiteral("L");
        style.nameLayer = QStringLiteral("N");
        style.tickLayer = QStringLiteral("T");
        style.numberLayer = QStringLiteral("P");
        style.numberHeight = 2.0f;
        style.tickSize = 1.0f;
        style.lineNameHeight = 3.0f;
        style.ticksStep = 10;
        style.annotationsStep = 100;
    }
    void write(const QString& name, const std::vector<mapexport::DxfNumberedPoint>& points,
               bool literal = false) {
        // The style is read at this call, so a test may change it beforehand; further calls append
        // to the same buffers.
        mapexport::DxfAnnotatedLine w(e, style);
        w.m_literalSearch = literal;
        w.WriteDxfCdpLine(name, points);
    }
    std::vector<DxfEntity> blockEntities() const { return dxfEntities(blocks.data()); }
    std::vector<DxfEntity> insertEntities() const { return dxfEntities(entities.data()); }
};

// A well "VSP-1" with three VSP offsets (id 31) and a deviated well "DEV-2" with its bottom.
inline void addVspAndDeviatedWells(mapview::ViewState& v) {
    addWell(v, QStringLiteral("VSP-1"), 31, {651000, 201000});
    addWell(v, QStringLiteral("DEV-2"), 0, {653000, 203000});
    // Indexes 0 and 1 are these two wells only if the view had none before.
    v.m_wells[1].e_bottom = stored(653400);
    v.m_wells[1].n_bottom = stored(203300);
    for (int i = 0; i < 3; ++i) {
        mapview::MapVspPoint p;
        p.wellIndex = 0;
        p.vsp_id = 31;
        p.easting = stored(651100 + 50.0 * i);
        p.northing = stored(201000 + 40.0 * i);
        v.m_vspPoints.push_back(p);
    }
}

// Points numbered first, first + step, ... count times, along x at 10 m per number from (x0, y0).
inline std::vector<mapexport::DxfNumberedPoint> straightLine(int first, int count, int step = 1, float x0 = 0,
                                                             float y0 = 0) {
    std::vector<mapexport::DxfNumberedPoint> p;
    // x grows by 10 per point whatever the step: first 1 and step 5 give 1, 6, 11 at x0, x0 + 10,
    // x0 + 20.
    for (int i = 0; i < count; ++i)
        p.push_back({first + i * step, x0 + 10.0f * float(i), y0});
    return p;
}

} // namespace exporttest
