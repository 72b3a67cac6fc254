#pragma once

#include "db/CellTable.h"
#include "db/ListedRow.h"
#include "lines/UkooaBlockReader.h"
#include "lines/UkooaFormat.h"
#include "lines/WriteResult.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CSqliteDB;
class Statement;

namespace lines {

// The import of CDP coordinates from CDP-coordinate files: reads the files into line blocks (one per line
// name: the parts of a line are joined), looks each block's line up, compares it with the stored coordinates,
// proposes per line what to do, and writes the chosen lines in one transaction. In project mode the lines of
// one project are meant; in free mode the lines without project of the chosen country and client.
class UkooaImport {
public:
    enum Column : int {
        ColLine,       // the block's line name
        ColLineId,     // rowid of the one matching line; after writing, of the written line
        ColIndex,      // block index
        ColCdps,       // rows of the block
        ColIncreasing, // "OK" or "WRONG!"
        ColLines,      // number of matching lines; empty when none
        ColDbCdps,     // cdpcoords rows of the one matching line
        ColSame,       // "YES" or "NO"
        ColActivity,   // planned activity
        ColStatus,     // "completed" once written
        ColumnCount
    };

    static inline const QString kOk = QStringLiteral("OK");
    static inline const QString kWrong = QStringLiteral("WRONG!");
    static inline const QString kYes = QStringLiteral("YES");
    static inline const QString kNo = QStringLiteral("NO");
    static inline const QString kInsert = QStringLiteral("Insert line and coordinates");
    static inline const QString kReplace = QStringLiteral("Replace coordinates");
    static inline const QString kNothing = QStringLiteral("nothing");
    static inline const QString kCompleted = QStringLiteral("completed");

    explicit UkooaImport(CSqliteDB& db);

    // ----- mode and references (ids as decimal text; empty when not chosen)
    void setProjectId(const QString& id) { m_projectId = id; }
    const QString& projectId() const { return m_projectId; }
    bool projectMode() const { return !m_projectId.isEmpty(); }
    // Project mode: takes country, client and projection from the project and counts its lines.
    platform::Status loadProject();
    const QString& projectName() const { return m_project; }
    const QString& projectNumber() const { return m_projectNumber; }
    int linesInProject() const { return m_linesInProject; }

    void setCountryId(const QString& id) { m_countryId = id; }
    void setClientId(const QString& id) { m_clientId = id; }
    void setProjectionId(const QString& id) { m_projectionId = id; }
    const QString& countryId() const { return m_countryId; }
    const QString& clientId() const { return m_clientId; }
    const QString& projectionId() const { return m_projectionId; }
    bool referencesChosen() const;
    static inline const QString kChooseReferences =
        QStringLiteral("First the country,client and projection must be seletced!");

    // ----- reading. Replaces everything read before. A file that fails (its message returned) leaves an
    // empty list; a failed lookup leaves the rows read, none of them checked or checkable. A reading
    // cancelled in the progress window fails with an empty message and leaves an empty list.
    platform::Status readFiles(const QStringList& paths, platform::Progress* progress = nullptr);
    platform::Status readContents(const std::vector<QByteArray>& files);
    // Forgets everything read (the references changed: what was looked up no longer holds).
    void clear();

    // ----- the list, one row per block (per line name), sorted by line name
    const CellTable& table() const { return m_table; }
    int rowCount() const { return m_table.rowCount(); }
    QString cell(int row, int column) const { return m_table.cell(row, column).toString(); }
    bool isChecked(int row) const { return m_rows[std::size_t(row)].checked; }
    // Checks or clears a row under the rule: only an increasing block that differs from the stored rows
    // can be checked; the activity follows. Returns the row's check state afterwards.
    bool setChecked(int row, bool checked);
    int checkedCount() const;
    // Some checked row has something to do.
    bool canWrite() const;
    int linesInFiles() const { return m_linesInFiles; }

    const std::vector<UkooaLineBlock>& blocks() const { return m_blocks; }
    const std::vector<UkooaCdpRecord>& fileRows() const { return m_fileRows; }
    // The rows of one block as read, and the stored rows of its line as read at the lookup (after a
    // write, the rows written).
    std::vector<UkooaCdpRecord> fileRowsOfBlock(int block) const;
    std::vector<UkooaCdpRecord> dbRowsOfBlock(int block) const;
    // Positions of the stored rows that differ, as shown, from the file row at the same position or have
    // none.
    static std::vector<int> differingRows(const std::vector<UkooaCdpRecord>& fileRows,
                                          const std::vector<UkooaCdpRecord>& dbRows);

    // ----- writing: the checked rows in the given order of rows (all rows in list order when empty),
    // in one transaction that any failure or a cancel rolls back. A line looked up at the reading that
    // another user deleted since fails the write, which writes nothing and looks every row up again.
    WriteResult write(platform::Progress& progress, const std::vector<int>& order = {});
    static QString progressCaption(int lines);
    // Set once a write has inserted a line.
    int m_lineInserted = 0;

    // ----- project mode: names of the project's lines that no block names, in query order
    platform::Result<QStringList> projectLinesWithoutCoordinates() const;
    // The body of the report on them.
    static QString missingLinesText(const QStringList& names);

private:
    struct Row {
        int block = 0;
        bool checked = false;
        bool decided = false;    // looked up, so the activity can be chosen
        std::int64_t target = 0; // rowid of the line to write; 0 when a line is to be inserted
    };

    platform::Status read(const std::function<platform::Status(UkooaBlockReader&)>& source);
    // The look-up of a line by name under the mode's references, and its values for a name.
    QString lineLookupSql() const;
    void bindLineLookup(Statement& lines, const QString& name) const;
    platform::Status lookUp();
    // Looks every row up again (a line looked up before is gone), keeping cleared rows cleared.
    platform::Status lookUpAgain();
    void decide();
    void sortByName();
    void rebuildTable();
    void setActivity(std::size_t row);

    CSqliteDB& m_db;
    // Taken before the lines were looked up: a line found deleted or stored since is another user's doing
    // only where another connection wrote the file meanwhile.
    db::ListingMark m_lookedUpAt;
    QString m_projectId;
    QString m_project;
    QString m_projectNumber;
    QString m_countryId;
    QString m_clientId;
    QString m_projectionId;
    int m_linesInProject = 0;
    int m_linesInFiles = 0;

    std::vector<UkooaLineBlock> m_blocks;
    std::vector<UkooaCdpRecord> m_fileRows;
    std::vector<std::size_t> m_blockStart;             // first file row of each block
    std::vector<std::vector<UkooaCdpRecord>> m_dbRows; // stored rows per block
    std::vector<char> m_dbIsFile;                      // the block was written: stored rows = file rows
    std::vector<Row> m_rows;
    StringCellTable m_table{ColumnCount};
};

} // namespace lines
