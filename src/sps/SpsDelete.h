#pragma once

#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CSqliteDB;

namespace sps {

// What goes when an owner of SPS rows - an acquired line, a 3D acquisition project, a swath - is deleted:
// its rows of the four SPS tables and its rows in the main database.
struct SpsDeletion {
    // The condition on the SPS tables, with its values.
    QString spsWhere;
    std::vector<db::SqlValue> spsValues;
    // Statements on the main database, each run with mainValues.
    QStringList mainStatements;
    std::vector<db::SqlValue> mainValues;
    // Run last inside the unit (the SPS file attached as db::SpsUnit::schema()), for what was computed
    // from the rows deleted; empty on success, otherwise the message, and nothing is deleted.
    std::function<QString(CSqliteDB& mainDb)> renew = {};
    // When set, the owner's row of that table as a window listed it: deleted only while it is still the
    // row the person chose (db::LookAtListedRow, looked at inside the unit).
    QString listedTable = {};
    db::ListedRow listed = {};
    // When set, run inside the unit after the look at the listed row and before anything is deleted: false
    // leaves both files as they were (nothing deleted, no failure); a failure is returned as one.
    std::function<platform::Result<bool>(CSqliteDB& mainDb)> proceed = {};
};

// Runs deletion on spsFile (the owner's SPS database, opened and checked by the caller) and the main
// database as one unit over both files: everything goes or nothing does. "statement\nmessage" on failure.
// An empty spsFile is an owner for which no SPS file was ever made: only the main statements run, in one
// transaction, and no file is made.
// A line of the main database's own whose two files hold different marks is asked about through askReplace
// (the person chose the delete; unset: refused); answered no, kept (when given) says what was kept, as a
// choice, and nothing is deleted. An owner no longer the row the person chose (deletion.listedTable) is left: nothing
// is deleted and left (when given) says why.
platform::Status DeleteWithSpsRows(CSqliteDB& mainDb, const QString& spsFile, const SpsDeletion& deletion,
                                   const db::spsOwner::AskReplace& askReplace = {}, QString* kept = nullptr,
                                   db::ListedRowState* left = nullptr);

} // namespace sps
