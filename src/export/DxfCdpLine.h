#pragma once

#include "export/DxfGroups.h"

#include <QString>

#include <vector>

namespace mapexport {

class DxfExport;

// The layers and sizes an annotated line is written with: the line, name, tick, number and project-name
// layers; heights and the tick length in drawing units; the numbers between ticks and annotations.
struct DxfLineStyle {
    QString lineLayer;
    QString nameLayer;
    QString tickLayer;
    QString numberLayer;
    QString projectNameLayer;
    double projectNameHeight = 0.0;
    double lineNameHeight = 0.0;
    double numberHeight = 0.0;
    double tickSize = 0.0;
    int ticksStep = 0;
    int annotationsStep = 0;
};

// A position on a numbered line and the direction of the line there (radians).
struct DxfLinePosition {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

// Finds, for rising numbers k, the segment of a numbered point list whose two end numbers bracket k,
// whichever way the numbers run. On a list whose numbers only rise or only fall it moves a pointer;
// otherwise it searches from the start for every k. The segment found is always the first bracketing
// one, and the last segment when none brackets k.
class DxfSegmentSearch {
public:
    explicit DxfSegmentSearch(const std::vector<DxfNumberedPoint>& points);
    // The index j (1 to n - 1) of the segment (j - 1, j) for k; k must not fall between calls when
    // the pointer is in use. The list must hold at least two points.
    std::size_t find(long long k);
    // The same search done by walking from the first segment for k.
    static std::size_t findLiterally(const std::vector<DxfNumberedPoint>& points, long long k);

private:
    const std::vector<DxfNumberedPoint>& m_points;
    int m_direction = 0; // 1 never falling, -1 never rising, 0 neither
    std::size_t m_j = 1;
    bool m_started = false;
};

// The annotated-line block: one BLOCK with the line's segments, ticks, number annotations and name label,
// one INSERT of it with the attribute values. Shared by the processed and acquired 2D lines and the
// paths of deviated wells.
class DxfAnnotatedLine {
public:
    DxfAnnotatedLine(DxfExport& exporter, const DxfLineStyle& style) : m_e(exporter), m_style(style) {}

    // Writes nothing when no segment of the points lies in the clip window. The block is named after
    // blockName when one is given, else after the line's name. The insert says attributes follow, and
    // the block that it holds ATTDEFs, only when numbers or the name label are written.
    void WriteDxfCdpLine(const QString& name, const std::vector<DxfNumberedPoint>& points,
                         const QString& blockName = QString());

    // A tick at right angles to the line on its left and, with a height above 0, the number.
    void WriteDxfTickAnnotation(int number, double angle, double x, double y, double height, double tickSize);
    // The name label centred on the point, beside the line, and the labels before and after a point.
    void WriteDxfLineMiddleLabel(const QString& name, double angle, double x, double y, double height);
    void WriteDxfLineStartLabel(const QString& name, double angle, double x, double y, double height);
    void WriteDxfLineEndLabel(const QString& name, double angle, double x, double y, double height);

    // The position of number k on the segment j (1 to n - 1); the segment's first point when both its
    // numbers are equal.
    static DxfLinePosition InterpolateCdpPosition(long long k, const std::vector<DxfNumberedPoint>& points,
                                                  std::size_t j);
    // The number of a point on segment i (i, i + 1), by the segment's longer axis; the first number when
    // the segment has no length or both numbers are equal.
    static int CdpAtPoint(const std::vector<DxfNumberedPoint>& points, std::size_t i, double x, double y);
    // Where the name label of a line goes, given the visible range of numbers and the ticks step.
    static long long NameNumber(long long lowV, long long highV, int ticksStep);
    // Calls visit(k) for every multiple k of step with lo <= k < hi and k >= 0, rising.
    template <class Visit> static void ForEachMultiple(long long lo, long long hi, int step, Visit visit) {
        if (step <= 0 || hi <= 0) return;
        long long k = lo <= 0 ? 0 : ((lo + step - 1) / step) * step;
        for (; k < hi; k += step)
            visit(k);
    }

    // Uses the literal per-k search in place of the pointer (comparisons).
    bool m_literalSearch = false;

private:
    void label(const QString& name, double x, double y, double height, double angle);

    DxfExport& m_e;
    const DxfLineStyle& m_style;
};

} // namespace mapexport
