#pragma once

#include <QString>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace sps {

// What the checks of one line or swath wrote: the line of the record table, the error counts of the
// summary ("%6d" per check that ran), the error section, and a query failure ("%s\n%s") when one stopped
// the chain.
struct SpsCheckOutput {
    QString recordLine;
    QString counts;
    QString errors;
    QString failure;
};

// Counts the R, S and X rows of a line or swath (aproject_id, id) and runs the ten consistency checks on
// them. Each step sets the bar's range to the rows it walks and steps once per row under its own message
// (progressText names the line or swath); while a statement runs (a sort returns its first row only once it
// read them all) the window still handles its events, and its Cancel ends the statement. An empty table
// ends the chain with its "does not exist" line; a cancel ends every check's loop at once, each still
// giving its count, and stops the chain of a later line or swath after its first count. At most maxListed
// errors of a check are listed; label is the line's name column of the record table.
SpsCheckOutput RunSpsTableChecks(CSqliteDB& db, const QString& aprojectId, const QString& id,
                                 const QString& label, const QString& progressText, int maxListed,
                                 platform::Progress& progress);

} // namespace sps
