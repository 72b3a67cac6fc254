#pragma once

#include "db/ListedRow.h"
#include "wells/VspCoords.h"
#include "wells/WellWrite.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace wells {

// Writes the changed columns (permit, country_id, projection_id) of the permit of rowid (see
// db::WriteRowEdit); ok when the edit is in the file, otherwise edit says why. readAt: taken before the
// editor read the row (reference::StoredRow::readAt); a row found deleted or changed names who wrote since.
WellWriteResult UpdatePermit(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                             const db::ListingMark& readAt = db::ListingMark());
// Deletes the permits listed and their outlines in one transaction, each while it is still the permit listed
// (db::DeleteListedRows); a failure deletes none.
db::ListedRowsOutcome DeletePermits(CSqliteDB& db, const std::vector<db::ListedRow>& permits);

// One permit of the permit files: its position in reading order, name and outline in stored units.
struct PermitEntry {
    int index = 0;
    QString name;
    std::vector<StoredPoint> points;
};
// Reads one file's text into entries: trimmed rows, '*' comments and blank rows skipped, TABs as blanks;
// three columns name a permit (a new entry when the name differs from the current one) and add a point,
// two columns add a point to the current permit, which carries over from earlier texts. False with the
// message for a row of another column count or a point before any permit name, and for a coordinate that
// is not wholly a number (the message names the file, the line and the field); entries are then as they
// were. A first row whose coordinates are words is a header: it is not read and header holds it.
bool ReadPermitText(const QString& text, int factor, const QString& fileName,
                    std::vector<PermitEntry>& entries, QString& message, QString& header);

// A permit of the files beside the stored permit of the same name, country and projection system.
struct PermitComparison {
    QString permitId;
    // The stored outline without its closing point; -1 points when none is stored.
    int storedPoints = -1;
    std::vector<StoredPoint> stored;
    bool inDb() const { return !permitId.isEmpty(); }
    // Stored with the same points in the same order.
    bool same(const PermitEntry& entry) const;
};
bool ComparePermit(CSqliteDB& db, const QString& countryId, const QString& projectionId,
                   const PermitEntry& entry, PermitComparison& comparison, QString& error);

// Writes a permit in one transaction: the permit row when permitId is empty, its outline replaced by points
// and their closing point. The result's rowid is the permit's.
WellWriteResult WritePermit(CSqliteDB& db, const QString& permitId, const QString& name,
                            const QString& countryId, const QString& projectionId,
                            const std::vector<StoredPoint>& points);
// The same for a permit compared at comparedAt (MarkListing before the comparison): a permit stored,
// deleted or changed since is said as another program's only where another connection wrote the file since.
WellWriteResult WritePermit(CSqliteDB& db, const QString& permitId, const QString& name,
                            const QString& countryId, const QString& projectionId,
                            const std::vector<StoredPoint>& points, const db::ListingMark& comparedAt);

} // namespace wells
