#pragma once

#include "db/ListedRow.h"
#include "db/RowEdit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;
class Statement;
class Transaction;

namespace reference {
struct StoredRow;
}

namespace wells {

// The values of one well as the editor holds them (coordinates in metres as text).
struct WellValues {
    QString name;
    QString countryId;
    QString projectionId;
    QString eastingTop;
    QString northingTop;
    QString eastingBottom;
    QString northingBottom;
    QString comment;
};

// What a write did: ok, or the failed statement and the engine's message as "sql\nerror".
struct WellWriteResult {
    bool ok = false;
    QString error;
    std::int64_t rowid = 0;
    // An update: what writing the edited row did (the columns another program changed meanwhile).
    db::RowEditOutcome edit;
    // Nothing was written because the row is no longer as it was listed (another program stored, changed
    // or deleted it since); error says how.
    bool changedMeanwhile = false;
};

// The folder's writes report a failed statement as "sql\nerror"; each helper puts it into result.
QString WriteFailure(const Statement& s);
// Runs a statement to its end; false with the failure in result.
bool RunWrite(Statement& s, WellWriteResult& result);
bool BeginWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result);
bool CommitWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result);
// Inserts a row of a located table (wells, upholes, VSPs) with an id no stored row still refers to, so rows a
// deleted one left behind are not taken over; refusal, when not empty, inserts nothing and is the error.
WellWriteResult InsertLocatedRow(CSqliteDB& db, const QString& table, const QStringList& columns,
                                 const std::vector<db::SqlValue>& row, const QString& refusal);

// Inserts a well; the new rowid comes from the connection. A coordinate that is not wholly a number (a
// blank one is 0, see ReadTypedMetres) inserts nothing, error naming it.
WellWriteResult InsertWell(CSqliteDB& db, const WellValues& values, int factor);

// The columns of `wells` the well editor shows, in the order of WellValues.
QStringList WellColumns();

// A well as the editor shows it, from its WellColumns() as stored: the coordinates in metres as the list
// shows them, an empty bottom for a stored 0.
WellValues ShownWell(const reference::StoredRow& stored, int factor);

// The edits of a well: for each of WellColumns() the stored value, and the value to write, which is the
// stored one wherever the editor's text is still the one it showed at opening (so another program's
// value and a coordinate's centimetres the editor does not show stay), else what the person gave, a
// coordinate read exactly as typed (one that is not wholly a number keeps the stored value).
std::vector<db::ColumnEdit> WellEdits(const reference::StoredRow& stored, const WellValues& shown,
                                      const WellValues& given, int factor);

// The edits of a located row (well or uphole): columns as stored in stored, the texts the editor showed and
// the person gave for them, and typed, the values given as they are written. Column 0 is the name, 1 and
// 2 are the country and projection ids (written as the integers they name), 3 to lastCoordinate are
// coordinates (one that is not wholly a number keeps the stored value); a field whose text is still the
// one shown keeps the stored value.
std::vector<db::ColumnEdit> LocatedRowEdits(const reference::StoredRow& stored, const QStringList& columns,
                                            const QStringList& shown, const QStringList& given,
                                            const std::vector<db::SqlValue>& typed, int lastCoordinate);

// Writes the changed columns of the well of rowid (see db::WriteRowEdit), in one IMMEDIATE transaction.
// With passProjection the projection system also goes to the first project linked to the well's
// lowest-rowid VSP acquisition, in the same transaction. ok when the edit is in the file; otherwise edit
// says why (deleted, changed by another program, or refused with the engine's text in error too). readAt:
// taken before the editor read the row (reference::StoredRow::readAt); a row found deleted or changed names
// who wrote since, the program itself blamed on nobody.
WellWriteResult UpdateWell(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                           const QString& projectionId, bool passProjection,
                           const db::ListingMark& readAt = db::ListingMark());

// Deletes the well listed and unlinks its VSP acquisitions in one transaction, while it is still the well
// listed (db::DeleteListedRows): a well another program deleted, renamed or stored under its id is left.
db::ListedRowsOutcome DeleteWell(CSqliteDB& db, const db::ListedRow& well);

} // namespace wells
