#pragma once

#include "db/ListedRow.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace projects {

// What a project's delete did.
struct ProjectDeleteResult {
    // Left: the project is no longer the one listed; nothing is deleted and left says why.
    enum class Outcome { Deleted, Cancelled, Failed, Left };
    Outcome outcome = Outcome::Failed;
    // The statement and the engine's text of a failure ("sql\nerror").
    QString message;
    // Lines were deleted or detached: the processed-lines window shows something else now.
    bool linesChanged = false;
    // The rowids of the processed and regional lines deleted with the project.
    std::vector<std::int64_t> deletedLineIds;
    // Left: what became of the project.
    db::ListedRowState projectLeft;
    // The lines kept although the person answered to delete the project's lines: lines asked about that
    // another program deleted, renamed or moved since, and lines it stored in the project since the
    // question (kept without a project, as when the lines are not deleted).
    QStringList left;
};

// The project's lines as the question about deleting them meets them: rowid and name.
platform::Result<std::vector<db::ListedRow>> ProjectLinesAsked(CSqliteDB& db, const QString& projectId);

// Deletes one project and what hangs on it in one immediate transaction, while it is still the project
// listed (its name and type code, db::LookAtListedRow): its processors, 3D grid, polygon, swath and VSP
// links and its envelope whatever its type code; for a code holding a '2' its processed lines with their
// CDP coordinates and regional pairs when deleteLines is set - only the lines asked about (linesAsked) that
// are still the project's under their name; any other line of the project stays without a project -
// (the coordinates line by line under the progress "Deleteing cdp coordinates belonging to the project",
// whose Cancel rolls everything back), otherwise its lines stay without a project. Any failure rolls the
// whole delete back.
ProjectDeleteResult DeleteProject(CSqliteDB& db, const db::ListedRow& project, const QString& typeCode,
                                  bool deleteLines, const std::vector<db::ListedRow>& linesAsked,
                                  platform::Progress& progress);

} // namespace projects
