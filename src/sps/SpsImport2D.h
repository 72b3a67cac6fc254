#pragma once

#include "db/ListedRow.h"
#include "platform/Result.h"
#include "sps/ImportFailures.h"
#include "sps/SpsCheck.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CzelmorApp;

namespace db {
class Savepoint;
}

namespace platform {
class Progress;
}

namespace sps {

// The rows and the runs behind the 2D SPS import: pairs each picked R file with its S and X files,
// cleans, detects and checks them, looks up the acquired and processed lines of the same name, and loads
// the ticked rows, creating or linking the processed lines in processed-line mode.
class SpsImport2D {
public:
    enum Column : int {
        COL_RECEIVER,
        COL_SOURCE,
        COL_RELATION,
        COL_VERSION,
        COL_CHECK,
        COL_CLEAN,
        COL_LINE,
        COL_LINE_ID,
        COL_SPS_IN_DB,
        COL_SPS_ACTION,
        COL_PROC_IN_DB,
        COL_PROC_ACTION,
        COL_STATUS,
        COLUMN_COUNT
    };

    struct Row {
        std::array<QString, COLUMN_COUNT> cells;
        bool ticked = false;
        // Both companions exist; rows without them are never checked nor loaded.
        bool complete = false;
        // Why the check refused the row (its message, or the cleaner's "tab found"); empty when it did not.
        QString refusal;
        // The line of the R, S or X file the row's message names (the check's refusal, or why the load
        // failed); none without one.
        SpsFileLine faultLine;
        QString cell(int column) const { return cells[std::size_t(column)]; }
    };

    // How a run ended.
    enum class RunEnd { Completed, Aborted };
    struct RunResult {
        RunEnd end = RunEnd::Completed;
        // The failing statement and its error text when aborted.
        QString message;
        // The run stopped at a Cancel.
        bool cancelled = false;
        // The lines the run loaded and those it could not, for its closing box.
        ImportFailures failures;
    };

    explicit SpsImport2D(CzelmorApp& app);

    // Set by the owner.
    int m_spsOnly = 0;
    // Asked when a line's SPS file holds it otherwise than this main database knows it (see
    // CSpsImporter::m_askReplace); unset leaves such a line as it is.
    std::function<bool(const QString& question)> m_askReplace;
    QString m_projectId;
    QString m_countryId;
    QString m_clientId;
    QString m_projectionId;
    QString m_contractorId;

    // The folder of the picked files.
    QString m_folder;

    // What runs have done, for the windows refreshed when the import ends.
    QStringList m_insertedAlineIds;
    // Acquired lines that existed and received new SPS data.
    QStringList m_replacedAlineIds;
    QStringList m_insertedLineIds;
    // Processed lines linked to a loaded line.
    QStringList m_unlinkedLineIds;

    // "?", "1.0", "2.1": a text's index is its layout.
    static const QStringList& versionTexts();
    // The index of a version text, 3 for a text that is not one.
    static int VersionIndex(const QString& text);

    // The country, client and projection ids of a project; empty texts for a missing row or column.
    struct ProjectIds {
        QString countryId;
        QString clientId;
        QString projectionId;
    };
    platform::Result<ProjectIds> projectIds(const QString& projectId) const;

    // Replaces the rows by one per R file: companions, cleaning and layout. Fails with the cleaner's
    // message when a file cannot be cleaned; the rows listed until then stay, and no check should run.
    platform::Status BuildSpsFileTriples(const QStringList& receiverPaths);
    // The format pass, then the database pass. Each failing row adds its file names, message and line to
    // findings (when given). A failed look-up ends the pass with "statement\nerror".
    platform::Status CheckSpsFiles(QStringList* findings);
    // The action rule after a row's tick changed; gives the tick the row keeps.
    bool OnRowChanged(int row, bool ticked);
    // Whether Process has something to do: a row that would insert or replace.
    bool HasWork() const;
    // Puts a version text into a row and clears its check result.
    void SetVersion(int row, const QString& text);

    // The full path of a row's file (COL_RECEIVER, COL_SOURCE or COL_RELATION).
    QString pathOf(int row, int column) const;

    // Loads every ticked row in order. run steps once per row and ends the run when cancelled; each load
    // gets a progress of its own from engineProgress. The rows the check refused are named in the result's
    // failures.
    RunResult InsertSpsFiles(platform::Progress& run,
                             const std::function<std::unique_ptr<platform::Progress>()>& engineProgress);

    const std::vector<Row>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    const Row& row(int i) const { return m_rows[std::size_t(i)]; }
    void setTicked(int i, bool ticked) { m_rows[std::size_t(i)].ticked = ticked; }
    void clear() { m_rows.clear(); }

private:
    // The unit and the open group of a run.
    struct Run;
    // How long a group of lines stays open before it is committed: a kill loses no more than that of a
    // run's work, and commits that wait for the disk stay few.
    static constexpr int kGroupMilliseconds = 2000;

    QString actionOfCount(const QString& count, bool processed) const;
    // The processed lines of a name under the chosen project (none: without project), country and client.
    platform::Result<QStringList> processedIds(const QString& line) const;
    // Why the row's planned actions no longer hold (a line or processed line stored, changed or deleted
    // since the check, named as another program's only where another connection wrote the file), looked up
    // inside the unit; empty when they still hold.
    platform::Result<QString> changedSinceCheck(const Row& row, const QString& alineId, bool inserted) const;
    // One ticked row of a run; false with message when a statement failed and the run must stop.
    bool processRow(Row& row, Run& run, platform::Progress& engine, QString& message, bool& cancelled);
    // Loads the row's files into its line inside the line's savepoint and links its processed line.
    bool loadLine(Row& row, Run& run, db::Savepoint& item, const QString& alineId, bool inserted,
                  platform::Progress& engine, QString& message, bool& cancelled);
    // Attaches the block file of the line to the run's unit and begins a group there, committing the group
    // of another block first.
    // Another program's write outlasting the wait is the line's failure (m_lockRefused set), not the run's.
    bool enterBlockOf(Run& run, const QString& alineId, QString& message);
    bool m_lockRefused = false;
    // Whether the run's group is open on the block file of the line.
    bool holdsBlockOf(const Run& run, const QString& alineId) const;
    // Commits the open group; when that fails, its lines are as before and their rows say "failed".
    bool commitGroup(Run& run, QString& message);
    // The lists a group changes, restored when its commit fails.
    std::array<QStringList*, 4> runLists();

    CzelmorApp& m_app;
    std::vector<Row> m_rows;
    // Taken before the check looked the lines up: a line found otherwise at the run is another program's
    // doing only where another connection wrote the main database since.
    db::ListingMark m_checkedAt;
};

} // namespace sps
