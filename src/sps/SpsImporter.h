#pragma once

#include "sps/AcquisitionStatistics.h"
#include "sps/SpsLayout.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "db/SpsUnit.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

class CSqliteDB;
class CzelmorApp;

namespace platform {
class Progress;
}

namespace sps {

// Loads the R, S and X files of one acquired 2D line or one 3D swath into its SPS database, replacing what
// the line or swath held, and stores its acquisition statistics: the SPS rows, the swath row and the figures
// are one unit over the main and the SPS database, stored whole or not at all.
class CSpsImporter {
public:
    // NotOpened: the SPS file could not be opened (or converted); m_message says why, naming the file.
    // Kept: the person chose to keep the line as the SPS file holds it (m_askReplace answered no).
    enum class Outcome { Loaded, Failed, Cancelled, NotOpened, Kept };

    explicit CSpsImporter(CzelmorApp& app);

    // Set by the caller.
    QString m_dimension;    // "2D" or "3D"
    QString m_receiverFile; // the three files, resolved and checked by the caller
    QString m_sourceFile;
    QString m_relationFile;
    QString m_aprojectId; // 3D: the aprojects3D rowid; "0" for 2D
    QString m_lineId;     // 2D: the alines rowid
    int m_spsVersion = 0;
    // Asked when the field record numbers may be octal; true converts them. Unset means no.
    std::function<bool()> m_askOctal;
    // Asked, with the text of what each file holds, when the line is this main database's own but the SPS
    // file and the main database hold different marks of it (a backup put back on either side); true
    // replaces the line. Unset: the line is left as it is and the load fails saying so.
    std::function<bool(const QString& question)> m_askReplace;
    // 2D: a unit of the caller's with the line's SPS file attached and its transaction open across several
    // loads; each load then nests inside it as a savepoint. Unset: the load is a unit of its own.
    db::SpsUnit* m_unit = nullptr;

    // Set by InsertFiles.
    QString m_id;
    QString m_swathName;
    CSqliteDB* m_spsDb = nullptr;

    // Statistics of the last successful import.
    int m_numberOfRecords = 0;
    int m_tracesPerRecord = 0;
    int m_numberOfReceivers = 0;
    int m_numberOfSources = 0;
    int m_numberOfReceiverLines = 0;
    std::int64_t m_minReceiverPoint = 0;
    std::int64_t m_maxReceiverPoint = 0;
    int m_receiverGap = 0;
    std::int64_t m_minSourcePoint = 0;
    std::int64_t m_maxSourcePoint = 0;

    // The text of the last failure, for the caller to show, and the line of a file it names (none when it
    // names no line).
    QString m_message;
    SpsFileLine m_faultLine;
    QString m_sql;

    // Deletes the old rows, loads the three files and stores the statistics (3D: adds the swath row when the
    // project has none of that name), then commits the unit. Failed and Cancelled leave the line or swath,
    // in both databases, as it was.
    Outcome InsertFiles(platform::Progress& progress);
    // Deletes every SPS row of the id inside the unit.
    int ClearLineData(const QString& id);
    // Counts the figures of the rows and writes them to alines (2D) or swathes (3D, with the project's
    // envelope deleted) inside the unit; 0 with m_message on failure.
    int UpdateStatistics(const QString& aprojectId, const QString& id);
    // One statement with bound values on the SPS or main connection; 0 with "%s\n%s" in m_message.
    int ExecuteSpsSql(const QString& sql, const std::vector<db::SqlValue>& values = {});
    int ExecuteMainSql(const QString& sql, const std::vector<db::SqlValue>& values = {});
    // A query with bound values into m_spsSet or m_mainSet; 0 with "%s\n%s" in m_message.
    int QuerySpsDatabase(const QString& sql, const std::vector<db::SqlValue>& values = {});
    int QueryMainDatabase(const QString& sql, const std::vector<db::SqlValue>& values = {});

    // The rows of the last query on each connection.
    std::unique_ptr<CSqliteDBRecordSet> m_spsSet;
    std::unique_ptr<CSqliteDBRecordSet> m_mainSet;

    // The swath name of an R file: its extension without the first character, leading blanks removed.
    static QString swathNameOf(const QString& receiverFile);

private:
    int failWith(const Statement& statement);
    int query(CSqliteDBRecordSet& set, CSqliteDB* db, const QString& sql,
              const std::vector<db::SqlValue>& values);
    CSqliteDB& mainDb() const;

    CzelmorApp& m_app;
};

} // namespace sps
