#pragma once

#include <QString>

#include <cstdint>

class CSqliteDB;
class QWidget;

namespace sps {

// What an edit of a swath row came to.
struct SwathEdit {
    enum class End {
        Cancelled, // nothing written: the person cancelled, or the row could not be read (said)
        Deleted,   // another program deleted the row (said): the caller's list is to be refreshed
        Done,      // the editor ended with OK: swath and comment are what the file holds now
    };
    End end = End::Cancelled;
    QString swath;
    QString comment;
};

// Runs the swath editor (CEditSwath) on the row of rowid in swathes as the file holds it, and writes only
// the fields the person changed (db::EditedRow): an untouched field keeps what is stored, a NULL comment
// included, and another program's value stays. A refusal is said; either way the result holds the row as
// the file holds it afterwards, for the caller's list.
SwathEdit EditSwathRow(CSqliteDB& mainDb, QWidget* parent, const QString& project, std::int64_t rowid,
                       const QString& listedName);

} // namespace sps
