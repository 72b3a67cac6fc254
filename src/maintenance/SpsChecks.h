#pragma once

#include "db/SpsBlockWalker.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/SpsFileWalk.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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
// never created: a missing one is reported, one that cannot be opened is named as not checked (as are the
// block files of a server, which cannot be listed), and no closing line claims a file that was not read.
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
    enum class Block { Open, Missing, NotOpened };
    // Opens the block file of id on the application's connection unless it is open already. Missing
    // with the file's name in name when the block file does not exist; NotOpened when it cannot be opened
    // (the opening has shown why, once in a run, and walk names it as not checked).
    Block openBlockOf(db::SpsKind kind, long long id, SpsFileWalk& walk, QString& name);
    // Names the files of walk left after a Cancel as not checked.
    void cancelRest(SpsFileWalk& walk, const std::vector<db::SpsFileVisit>& files, std::size_t next);
    // Scans every SPS table of every SPS file of kind with scanTable, under question and a progress window
    // titled title; all or checked (%1: the files read) closes the answer.
    CheckEnd CheckSpsFilesBelong(db::SpsKind kind, const QString& question, const QString& title,
                                 const std::function<bool(const QString&, bool&)>& scanTable,
                                 const QString& all, const QString& checked);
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
    // The SPS files that could not be opened in this run: they are not tried again by the next check.
    QStringList m_unopened;
};

} // namespace maintenance
