#pragma once

#include "db/RowEdit.h"

#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;
class QDialog;

namespace reference {

struct StoredRow;

// Says why an edit of a row is not in the file, when it is not: another user deleted the row, another
// user changed a field the person changed too (each said without blame where only the program itself
// wrote the file since the row was read: RowEditOutcome::writers), or the engine refused (the message then
// quotes the values the person gave, given). what names the row ("Client MOL"). True when the edit is in the
// file (written, or nothing to write).
bool SayEditOutcome(const db::RowEditOutcome& outcome, const QString& what, const QStringList& given);

// One text field of an editor: its column, the text it showed at opening and the text it holds now.
struct EditedField {
    QString column;
    QString shown;
    QString now;
};

// Writes the fields of editor that the person changed to the row of rowid in table (stored: the row as
// the editor read it when it opened, in the order of fields), and says why when the edit is not in the
// file. An edit that can no longer be written (the row was deleted, or another user changed a field the
// person changed too) ends the editor with Cancel; a refused one keeps it open with the values given.
// True when the edit is in the file.
bool WriteEditedRow(CSqliteDB& db, QDialog& editor, const StoredRow& stored, const QString& table,
                    const QString& rowid, const QString& what, const std::vector<EditedField>& fields);

} // namespace reference
