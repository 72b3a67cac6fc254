#pragma once

#include "db/ListedRow.h"
#include "wells/WellWrite.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace wells {

// A point in stored units.
struct StoredPoint {
    std::int64_t easting = 0;
    std::int64_t northing = 0;
    bool operator==(const StoredPoint&) const = default;
};

// One offset point of a VSP acquisition: its `vspcoords` rowid and position in metres ("%.1f"), and the
// position as stored, which identifies the point besides its rowid.
struct OffsetPoint {
    QString rowid;
    QString easting;
    QString northing;
    StoredPoint stored;
};

// The offset points of a VSP acquisition in the order they were stored; false with "sql\nerror".
bool LoadOffsetPoints(CSqliteDB& db, const QString& vspRowid, int factor, std::vector<OffsetPoint>& points,
                      QString& error);
// Stores a new point of the VSP (metres as text, each wholly a number, else the result's error names the
// coordinate and nothing is written); the new rowid in the result.
WellWriteResult InsertOffsetPoint(CSqliteDB& db, const QString& vspRowid, const QString& easting,
                                  const QString& northing, int factor);
// The same for a stored point; a coordinate whose text is still the shown one (when given) keeps its
// stored value. With listed, the point is written only while it is still the VSP's point listed (that
// position, looked at inside the write); otherwise nothing is written and the error says what is stored
// now. listedAt is the mark taken before the list was read (db::MarkListing): a point found deleted or
// changed since is another program's doing only where another connection wrote the file meanwhile; a
// point of the VSP the program itself moved since (from another window) is still the point chosen and is
// written. now (when given) receives the point as stored after the write.
WellWriteResult UpdateOffsetPoint(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                                  const QString& easting, const QString& northing, int factor,
                                  const QString& shownEasting = QString(),
                                  const QString& shownNorthing = QString(),
                                  const StoredPoint* listed = nullptr, StoredPoint* now = nullptr,
                                  const db::ListingMark& listedAt = db::ListingMark());
// Deletes a stored point; with listed, only while it is still the VSP's point listed (as above).
WellWriteResult DeleteOffsetPoint(CSqliteDB& db, const QString& pointRowid,
                                  const QString& vspRowid = QString(), const StoredPoint* listed = nullptr,
                                  int factor = 100, const db::ListingMark& listedAt = db::ListingMark());
WellWriteResult DeleteOffsetPoints(CSqliteDB& db, const QString& vspRowid);

// The points of an offset-coordinates text file: lines of exactly three fields separated by blanks or TABs
// (id, easting, northing in metres). Empty lines are passed over silently; a line of another field count
// and a line whose first field is exactly "id" are passed over and counted. Before the first point, a
// line of three fields whose coordinates are words is a header, passed over and counted too; header holds
// the first such line. A coordinate of a three-field line that is not wholly a number refuses the file:
// refusal names the file, the line and the field, and no point is kept.
struct VspCoordinatesRead {
    std::vector<StoredPoint> points;
    QString refusal;
    QString header;
    int passedOver = 0;
};
VspCoordinatesRead ReadVspCoordinates(const QString& text, int factor, const QString& fileName = QString());
// Replaces the VSP's points by points in one transaction; the result's rowid holds the number inserted.
WellWriteResult ReplaceOffsetPoints(CSqliteDB& db, const QString& vspRowid,
                                    const std::vector<StoredPoint>& points);

} // namespace wells
