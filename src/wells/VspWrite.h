#pragma once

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

// Whether a text is empty or a whole number (blanks around it allowed).
bool IsWholeOrEmpty(const QString& text);

// Inserts a VSP acquisition; the new rowid comes from the connection.
WellWriteResult InsertVsp(CSqliteDB& db, const VspValues& values);
WellWriteResult UpdateVsp(CSqliteDB& db, const QString& rowid, const VspValues& values);
// Deletes the VSP acquisition with its project links and offset points in one transaction.
WellWriteResult DeleteVsp(CSqliteDB& db, const QString& rowid);

} // namespace wells
