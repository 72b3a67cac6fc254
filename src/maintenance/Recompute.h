#pragma once

#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

#include <functional>

class CzelmorApp;
class CSqliteDB;

namespace maintenance {

// How a recomputation ended and what its command shows afterwards.
struct RecomputeOutcome {
    CheckEnd end = CheckEnd::Completed;
    // Lines whose new figures are committed.
    int updated = 0;
    // Lines left as they were, each with why.
    QStringList skipped;
    // The closing box (empty: none is shown).
    QString message;
};

// Rewrites the derived figures of lines from the data they summarise: acquired-line statistics from the
// 2D SPS files, processed-line CDP statistics from the CDP coordinates, processed-line GFP figures from
// their acquired line, and the 2D SPS line numbers. Updates of the main database are committed in
// batches of whole lines, so Cancel or a failure never leaves a line half written.
class Recompute {
public:
    static constexpr int kBatchLines = 1000;

    Recompute(CzelmorApp& app, CheckHost& host);

    RecomputeOutcome CalculateAlinesGfps();
    RecomputeOutcome CalculateLinesCdps();
    RecomputeOutcome SetLinesGfpsFromAlines();
    RecomputeOutcome SetLineNumbersToOne();

    // The gap stored in lines.gfpgap for an acquired line's GFP gap: 10 or more goes to the nearest
    // multiple of 5, less to the nearest whole number.
    static int RoundGfpGap(double gap);
    // The mean of distance / (number step) over consecutive points, pairs with equal numbers left out;
    // 0 when no pair is left. scale multiplies every term.
    struct Point {
        long long number;
        double easting;
        double northing;
    };
    static double MeanGap(const std::vector<Point>& points, double scale);

private:
    void showStatementError(const QString& sql, const QString& message);

    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
