#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace projects {

// What a project's delete did.
struct ProjectDeleteResult {
    enum class Outcome { Deleted, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    // The statement and the engine's text of a failure ("sql\nerror").
    QString message;
    // Lines were deleted or detached: the processed-lines window shows something else now.
    bool linesChanged = false;
    // The rowids of the processed and regional lines deleted with the project.
    std::vector<std::int64_t> deletedLineIds;
};

// Deletes one project and what hangs on it in one transaction: its processors, 3D grid, polygon, swath
// and VSP links and its envelope whatever its type code; for a code holding a '2' its processed lines
// with their CDP coordinates and regional pairs when deleteLines is set (the coordinates line by line
// under the progress "Deleteing cdp coordinates belonging to the project", whose Cancel rolls everything
// back), otherwise its lines stay without a project. Any failure rolls the whole delete back.
ProjectDeleteResult DeleteProject(CSqliteDB& db, const QString& projectId, const QString& typeCode,
                                  bool deleteLines, platform::Progress& progress);

} // namespace projects
