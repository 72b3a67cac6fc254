#pragma once

#include "db/SpsBlockWalker.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"

#include <QString>

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// The integrity checks between the main database and the SPS databases: acquired lines and swaths
// without SPS rows, and SPS rows whose acquired line or 3D project is gone. They move the application's
// SPS connections from file to file and leave them on the last file opened. Block files are only opened,
// never created: a missing one is reported.
class SpsChecks {
public:
    SpsChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair);

    CheckEnd CheckALinesHaveSps();
    CheckEnd CheckSps2DBelongToALines();
    CheckEnd CheckSwathesHaveSps();
    CheckEnd CheckSps3DBelongToAProjects();

    // One table scan of an SPS file: lists (and deletes with repair) the ids or projects missing from the
    // main database. found: whether it listed any; false when the scan did not run to its end.
    bool CheckSps2DTableIds(const QString& table, bool& found);
    bool CheckSps3DTableProjects(const QString& table, bool& found);
    // Writes the "H01" header texts of an acquired line's id from the open 2D SPS file.
    void ListSps2DHeaderLines(const db::SqlValue& id);

private:
    // Opens the block file of id on the application's connection unless it is open already; false with
    // the file's name in missing when the block file does not exist, false with an empty name when
    // it could not be opened (the opening has shown why).
    bool openBlockOf(db::SpsKind kind, long long id, QString& missing);
    CSqliteDB& sps(db::SpsKind kind);
    // The ids a table of an SPS file holds, as whole numbers; false after a failure (shown).
    bool distinctIds(CSqliteDB& db, const char* table, std::unordered_set<std::int64_t>& ids);
    // The typed values and texts of a one-column query; false after a failure (shown).
    bool groupedValues(CSqliteDB& db, const QString& sql,
                       std::vector<std::pair<db::SqlValue, QString>>& values);
    // The first cell of a bound query; false after a failure (shown).
    bool firstCell(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values, QString& cell,
                   bool& hasRow);
    bool execute(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values);
    void showStatementError(const QString& sql, const QString& message);
    void write(const QString& text);

    CzelmorApp& m_app;
    controls::ReportFile& m_report;
    CheckHost& m_host;
    bool m_repair;
    // The block file each connection was opened on by this run (empty: none yet).
    QString m_open2D;
    QString m_open3D;
};

} // namespace maintenance
