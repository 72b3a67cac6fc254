#pragma once

#include "db/ListedRow.h"

#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace controls {

// One row a two-list picker listed: its rowid and what names it besides the id, as the picker read it.
struct PickedRow {
    QString rowid;
    // Compared, cell by cell, with the first columns of the membership's rowSql as stored now.
    QStringList identity;
    // How a message names the row.
    QString name;
};

// How the rows of a picker belong to its key. Every statement may use ?1 (the key) and ?2 (the row's
// rowid); a parameter a statement does not name is left unbound.
struct PickerMembership {
    // The row's identity as stored now; no row: the row is gone.
    QString rowSql;
    // One number: how many times the row belongs to the key now.
    QString memberSql;
    // Optional, for a row that belongs to one key at most: one row naming the other key it belongs to now,
    // no row when it belongs to none other.
    QString elsewhereSql;
    // Make the row belong to the key, take it out; each changes at least one row.
    QString addSql;
    QString removeSql;
    // Run after each row added or removed.
    QStringList afterAdd;
    QStringList afterRemove;
    // Run once at the end with ?1 (the key) and then cleanupValues: the key's links to rows that are gone or
    // that the picker never lists, what every row of the key carries.
    QStringList cleanupSql;
    std::vector<QString> cleanupValues;
    // What a message calls one row ("line", "swath") and the key ("project").
    QString rowWord;
    QString keyWord;
    // The identity columns (by index) that decide whether the row may belong to the key at all (a line's
    // projection): a row changed there is left as stored even where the program itself changed it.
    std::vector<int> conditionColumns;
};

// The rows the person moved: into the key's list and out of it.
struct PickerDifference {
    std::vector<PickedRow> added;
    std::vector<PickedRow> removed;
    bool empty() const { return added.empty() && removed.empty(); }
};

// The difference between the key's rows as listed when the picker was filled and its list at OK, by rowid,
// in the order of now (added) and of listed (removed). A rowid listed twice counts once.
PickerDifference pickerDifference(const std::vector<PickedRow>& listed, const std::vector<PickedRow>& now);

// What a picker's write did.
struct PickerWriteOutcome {
    int added = 0;
    int removed = 0;
    // One text per row left as stored, naming the row and what was done to it (by another program only
    // where writers says so).
    QStringList skipped;
    // Who wrote the file since the lists were read, as far as the write had to know: a row found otherwise
    // is another program's doing only where this is Other.
    db::WritesSince writers = db::WritesSince::Other;
    // "statement\nengine text" of a failure; nothing was written.
    QString failure;
    // Cancelled through the progress; nothing was written.
    bool cancelled = false;
    bool ok() const { return failure.isEmpty() && !cancelled; }
};

// Writes the rows the person moved against the rows as stored now, in one transaction: a row moved in that
// is gone, is no longer the row listed or belongs to another key now, and a row moved out that belongs to
// another key now, is left as stored and named in skipped; a row already where the person put it is left
// alone. The rows nobody moved are never touched. The lists were read at listedAt (MarkListing before the
// picker's first list was read): where no other connection wrote the file since, a row found otherwise is
// the program's own doing (another of its windows), named without blame, and a row it only renamed is still
// the row the person moved, and is written. progress (optional) steps once per row; a Cancel or a failure
// rolls everything back.
PickerWriteOutcome writePickerDifference(CSqliteDB& db, const QString& key,
                                         const PickerMembership& membership,
                                         const PickerDifference& difference, const db::ListingMark& listedAt,
                                         platform::Progress* progress = nullptr);

// The message a window shows after a write that left rows as stored; empty when it left none. It names
// another program only where outcome.writers does.
QString pickerSkippedMessage(const PickerWriteOutcome& outcome);

} // namespace controls
