#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

class CSqliteDB;

namespace projects {

// The receiver ("gfp") figures of a processed line, summed over its acquired lines.
struct GfpFigures {
    std::int64_t records = 0;
    std::int32_t minGfp = std::numeric_limits<std::int32_t>::max(); // point number times 100
    std::int32_t maxGfp = std::numeric_limits<std::int32_t>::min();
    double gfpGap = 0.0;         // metres, as the acquired line stores it
    std::int32_t roundedGap = 0; // the gap rounded to whole metres, as `lines` keeps it
    std::int32_t lengthSum = 0;  // rounded gap times the point-number span (times 100)

    // Adds one acquired line's row of `alines`.
    void add(std::int64_t numberOfRecords, double gap, std::int32_t firstPoint, std::int32_t lastPoint);
    // The texts of the lines list's columns "#rec.", "mingfp", "maxgfp", "gfpgap" and "gfplength".
    std::vector<QString> cells() const;
};

// One CDP coordinate, metres.
struct CdpPoint {
    std::int64_t cdp = 0;
    double easting = 0.0;
    double northing = 0.0;
};

// The CDP figures of a processed line from its CDP coordinates.
struct CdpFigures {
    int count = 0;
    QString first; // first CDP, empty without coordinates
    QString last;
    QString gap;    // "%.1f" metres per CDP step
    QString length; // "%d" metres, only shown

    // Points in ascending CDP order. Pairs with equal CDP numbers give no step; the gap is the mean step
    // over the pairs used, "0.0" when none remain (one coordinate among them), and the length follows it.
    static CdpFigures compute(const std::vector<CdpPoint>& points);
};

// Reads a line's CDP coordinates in ascending CDP order and computes its figures.
class CdpFiguresReader {
public:
    CdpFiguresReader(CSqliteDB& db, int coordinateFactor);

    static QString sql();
    // False on a failed query (errorText()).
    bool read(std::int64_t lineRowid, CdpFigures& figures);
    const QString& errorText() const { return m_errorText; }

private:
    CSqliteDB& m_db;
    double m_factor;
    std::vector<CdpPoint> m_points;
    QString m_errorText;
};

// A gap as typed for "Set gfp gap" and "Set cdp gap": a number in the C locale or the empty text.
bool IsGapText(const QString& text);

} // namespace projects
