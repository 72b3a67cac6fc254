#pragma once

#include "app/CdpAtPoint.h"
#include "geo/GeoTypes.h"

#include <QString>

#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace wells {

// A well as the nearest-line reports read it.
struct WellRecord {
    QString rowid;
    QString name;
    QString countryId;
    QString projectionId;
    QString easting;
    QString northing;
};

// Reads a well by its rowid; false with "sql\nerror" in error on a failed query, and found false when
// the row does not exist.
bool ReadWell(CSqliteDB& db, const QString& rowid, WellRecord& well, bool& found, QString& error);

// The processed line nearest to a well in stored units.
struct NearestLine {
    bool found = false;
    QString lineName;
    QString lineRowid;
    // Truncated toward zero, before the sign.
    int distance = 0;
    geo::IntPoint foot;
    geo::IntPoint segmentStart;
    geo::IntPoint segmentEnd;
    // The CDP number at the foot.
    int cdp = 0;
    // Negative when the well lies strictly to the right of the line's direction.
    int signedDistance = 0;
};

struct NearestLineSearch {
    bool ok = true;
    QString error;
    bool cancelled = false;
    NearestLine nearest;
};

// Searches the processed lines of a projection system whose CDP points form at least one segment, weighing
// each line's segments in stored order during one pass over cdpcoords; the first line (in the order of the
// lines query) at the smallest distance wins. progress runs over the number of lines of the projection and
// moves on as each line with points is met; a cancel keeps the lines met so far.
NearestLineSearch FindNearestLine(CSqliteDB& db, const QString& projectionId, geo::IntPoint well,
                                  platform::Progress& progress);

// The report body after the header (metres are stored values divided by factor in integer division).
// Without a nearest line the body says so.
QString FormatNearestLineReport(const QString& wellName, geo::IntPoint well, const NearestLine& nearest,
                                int factor);

// The nearest inline and crossline of a well in one 3D processing project.
struct InlinePosition {
    QString projectRowid;
    QString project;
    int inlineNumber = 0;
    int xlineNumber = 0;
    double inlineDistance = 0.0;
    double xlineDistance = 0.0;
};

// The nearest inline and the crossline at its foot in a bin grid, the well at point (metres); the outline
// spans inlines ilMin to ilMax and crosslines xlMin to xlMax, all of them tried.
InlinePosition NearestInline(const geo::BinGrid& grid, geo::RealPoint point, int ilMin, int ilMax, int xlMin,
                             int xlMax);

struct InlineSearch {
    bool ok = true;
    QString error;
    std::vector<InlinePosition> positions;
};

// The 3D processing projects of the country of projectionId whose outline holds point (metres), in the
// order of the projects query, each with its nearest inline. A failed query stops the search with the
// positions found so far.
InlineSearch FindWell3DPositions(CSqliteDB& db, geo::RealPoint point, const QString& projectionId,
                                 int factor);

// "3D project  : %s\n" ... "distance fom XL: %d meter\n\n".
QString FormatInlineBlock(const InlinePosition& position);

} // namespace wells
