#pragma once

#include "db/ListedRow.h"
#include "db/Statement.h"
#include "wells/WellWrite.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace wells {

// The values of one uphole as the editor holds them (coordinates in metres as text).
struct UpholeValues {
    QString name;
    QString countryId;
    QString projectionId;
    QString easting;
    QString northing;
    QString comment;
};

// Inserts an uphole; the new rowid comes from the connection. A coordinate that is not wholly a number
// (see ReadTypedMetres) inserts nothing, error naming it.
WellWriteResult InsertUphole(CSqliteDB& db, const UpholeValues& values, int factor);
// The columns of `upholes` the uphole editor shows, in the order of UpholeValues.
QStringList UpholeColumns();
// The edits of an uphole: for each of UpholeColumns() the stored value, and the value to write, which is
// the stored one wherever the editor's text is still the one it showed at opening (so another program's
// value stays), else what the person gave; a coordinate that is not wholly a number keeps the stored one.
std::vector<db::ColumnEdit> UpholeEdits(const reference::StoredRow& stored, const UpholeValues& shown,
                                        const UpholeValues& given, int factor);
// Writes the changed columns of the uphole of rowid (see db::WriteRowEdit); ok when the edit is in the
// file, otherwise edit says why. readAt: taken before the editor read the row (reference::StoredRow::readAt);
// a row found deleted or changed names who wrote since.
WellWriteResult UpdateUphole(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                             const db::ListingMark& readAt = db::ListingMark());
// Deletes the uphole listed and its layers in one transaction, while it is still the uphole listed
// (db::DeleteListedRows).
db::ListedRowsOutcome DeleteUphole(CSqliteDB& db, const db::ListedRow& uphole);

// The columns "Set selected" changes on many upholes at once.
enum class UpholeField { Country, Year, Projection, Comment };
// Sets one column of every uphole of rowids to value in one transaction; a failure changes none.
WellWriteResult SetUpholesField(CSqliteDB& db, UpholeField field, const db::SqlValue& value,
                                const std::vector<std::int64_t>& rowids);
// A year as typed: an optionally signed whole number, blanks around it allowed.
bool ParseYear(const QString& text, std::int64_t& year);

// The layer count and control text ("OK" or "wrong!") of one uphole.
struct LayersVerdict {
    int layers = 0;
    QString control;
};
struct LayersCheckResult {
    bool ok = false;
    QString error;
    // One verdict for each rowid asked about, in the same order.
    std::vector<LayersVerdict> verdicts;
};
// Counts and checks the layers of the upholes of rowids, reading `uphole_layers` in one pass, and stores
// each count and control text on its uphole in one transaction; a failure stores none.
LayersCheckResult CheckUpholeLayers(CSqliteDB& db, const std::vector<std::int64_t>& rowids);

} // namespace wells
