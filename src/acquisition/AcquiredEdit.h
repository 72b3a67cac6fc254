#pragma once

#include "db/EditedRow.h"

#include <QString>

class CSqliteDB;

namespace acquisition {

// Writes the values an acquired row's editor holds (only those the person changed) and tells the person
// of a write that was not made. True when the editor may close: written, nothing changed, or the row was
// deleted by another user (deleted is then set). After another program's change or the engine's refusal
// the editor stays open with the person's values. what names the row ("Acquired line L-1"). defaults are
// the fills the editor showed for fields read empty (db::EditedRow::write).
bool WriteAcquiredEdit(CSqliteDB& db, db::EditedRow& stored, const db::EditedRow::TypedValues& typed,
                       const QString& what, bool& deleted, const db::EditedRow::TypedValues& defaults = {});

} // namespace acquisition
