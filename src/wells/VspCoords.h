#pragma once

#include "wells/WellWrite.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace wells {

// One offset point of a VSP acquisition: its `vspcoords` rowid and position in metres ("%.1f").
struct OffsetPoint {
    QString rowid;
    QString easting;
    QString northing;
};

// A point in stored units.
struct StoredPoint {
    std::int64_t easting = 0;
    std::int64_t northing = 0;
};

// The offset points of a VSP acquisition in the order they were stored; false with "sql\nerror".
bool LoadOffsetPoints(CSqliteDB& db, const QString& vspRowid, int factor, std::vector<OffsetPoint>& points,
                      QString& error);
// Stores a new point of the VSP (metres as text, each wholly a number, else the result's error names the
// coordinate and nothing is written); the new rowid in the result.
WellWriteResult InsertOffsetPoint(CSqliteDB& db, const QString& vspRowid, const QString& easting,
                                  const QString& northing, int factor);
// The same for a stored point; a coordinate whose text is still the shown one (when given) keeps its
// stored value.
WellWriteResult UpdateOffsetPoint(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                                  const QString& easting, const QString& northing, int factor,
                                  const QString& shownEasting = QString(),
                                  const QString& shownNorthing = QString());
WellWriteResult DeleteOffsetPoint(CSqliteDB& db, const QString& pointRowid);
WellWriteResult DeleteOffsetPoints(CSqliteDB& db, const QString& vspRowid);

// The points of an offset-coordinates text file: lines of exactly three fields separated by blanks or TABs
// (id, easting, northing in metres), empty lines passed over. A first line whose first field is "id" or
// whose coordinates are words is a header: header holds it and it is not read. A line of another field
// count, or a coordinate that is not wholly a number, refuses the file: refusal names the file and the
// line, and no point is kept.
struct VspCoordinatesRead {
    std::vector<StoredPoint> points;
    QString refusal;
    QString header;
};
VspCoordinatesRead ReadVspCoordinates(const QString& text, int factor, const QString& fileName = QString());
// Replaces the VSP's points by points in one transaction; the result's rowid holds the number inserted.
WellWriteResult ReplaceOffsetPoints(CSqliteDB& db, const QString& vspRowid,
                                    const std::vector<StoredPoint>& points);

} // namespace wells
