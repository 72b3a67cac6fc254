#pragma once

#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "wells/WellWrite.h"

#include <QString>

class CSqliteDB;

namespace wells {

// The values of one VSP acquisition as the editor holds them; year, offset, depths and step are whole
// numbers or empty.
struct VspValues {
    QString name;
    QString wellId;
    QString countryId;
    QString contractorId;
    QString typeId;
    QString sourceId;
    QString year;
    QString offset;
    QString upperDepth;
    QString lowerDepth;
    QString step;
    QString comment;
};

// Whether a text is empty or wholly an integer (blanks around it allowed; "125.00" counts as 125), read
// by the one strict reader.
bool IsWholeOrEmpty(const QString& text);

// Inserts a VSP acquisition; the new rowid comes from the connection.
WellWriteResult InsertVsp(CSqliteDB& db, const VspValues& values);
// The columns of `avsp` the VSP editor shows, in the order of VspValues.
QStringList VspColumns();
// The edits of a VSP acquisition: for each of VspColumns() the stored value, and the value to write,
// which is the stored one wherever the editor still holds what it showed at opening (so another
// program's value stays), else what the person gave.
std::vector<db::ColumnEdit> VspEdits(const reference::StoredRow& stored, const VspValues& shown,
                                     const VspValues& given);
// Writes the changed columns of the VSP acquisition of rowid (see db::WriteRowEdit); ok when the edit
// is in the file, otherwise edit says why. readAt: taken before the editor read the row
// (reference::StoredRow::readAt); a row found deleted or changed names who wrote since.
WellWriteResult UpdateVsp(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                          const db::ListingMark& readAt = db::ListingMark());
// Deletes the VSP acquisition listed with its project links and offset points in one transaction, while it is
// still the VSP listed (db::DeleteListedRows): a VSP another program deleted, renamed or stored under its id
// is left.
db::ListedRowsOutcome DeleteVsp(CSqliteDB& db, const db::ListedRow& vsp);

} // namespace wells
