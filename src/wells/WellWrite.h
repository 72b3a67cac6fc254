#pragma once

#include <QString>

#include <cstdint>

class CSqliteDB;
class Statement;
class Transaction;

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
};

// The folder's writes report a failed statement as "sql\nerror"; each helper puts it into result.
QString WriteFailure(const Statement& s);
// Runs a statement to its end; false with the failure in result.
bool RunWrite(Statement& s, WellWriteResult& result);
bool BeginWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result);
bool CommitWrite(Transaction& t, CSqliteDB& db, WellWriteResult& result);

// Inserts a well; the new rowid comes from the connection.
WellWriteResult InsertWell(CSqliteDB& db, const WellValues& values, int factor);

// Updates the well of rowid. With passProjection the projection system also goes to the first project
// linked to the well's lowest-rowid VSP acquisition, in the same transaction.
WellWriteResult UpdateWell(CSqliteDB& db, const QString& rowid, const WellValues& values, int factor,
                           bool passProjection);

// Deletes the well and unlinks its VSP acquisitions in one transaction.
WellWriteResult DeleteWell(CSqliteDB& db, const QString& rowid);

} // namespace wells
