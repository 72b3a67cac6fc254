#pragma once

#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/MainCheckTables.h"

#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenancetest {

// The checks of the main database in their row-by-row form: every row of the checked table is loaded
// first, then each reference of each row is looked up by its own query (a count for every user table in
// the listings). Slow on large tables, and kept as the reference the set-based checks must match byte for
// byte, with the same bound values, empty and NULL handling and transaction units.
class PerRowChecks {
public:
    PerRowChecks(CSqliteDB& db, controls::ReportFile& report, maintenance::CheckHost& host, bool repair);

    maintenance::CheckEnd ListUnreferencedProcessors();
    maintenance::CheckEnd ListUnreferencedCountries();
    maintenance::CheckEnd ListUnreferencedClients();
    maintenance::CheckEnd ListUnreferencedContractors();
    maintenance::CheckEnd ListUnreferencedProjections();
    maintenance::CheckEnd ListUnreferencedProcessingTypes();
    maintenance::CheckEnd CheckPpLink();
    maintenance::CheckEnd CheckLink3Dpps();
    maintenance::CheckEnd CheckPpLinkVSP();
    maintenance::CheckEnd CheckRlLink2D();
    maintenance::CheckEnd CheckProjectsReferences();
    maintenance::CheckEnd CheckLinesReferences();
    maintenance::CheckEnd CheckALinesReferences();
    maintenance::CheckEnd CheckAProjects3DReferences();
    maintenance::CheckEnd CheckAvspReferences();
    maintenance::CheckEnd CheckWellsReferences();
    maintenance::CheckEnd CheckGrids3DReferences();
    maintenance::CheckEnd CheckPoligons3DReferences();
    maintenance::CheckEnd CheckContoures2DReferences();
    maintenance::CheckEnd CheckCdpcoordsReferences();
    maintenance::CheckEnd CheckSwathesReferences();

private:
    // One cell of a loaded row: its text (NULL reads as "") and its stored value.
    struct Cell {
        QString text;
        db::SqlValue value;
    };

    maintenance::CheckEnd reference(const maintenance::ReferenceCheckSpec& spec);
    maintenance::CheckEnd deletion(const maintenance::DeleteCheckSpec& spec);
    maintenance::CheckEnd link(const maintenance::LinkCheckSpec& spec);
    maintenance::CheckEnd unreferenced(const maintenance::UnreferencedSpec& spec);

    // Loads every row of sql into m_rows with its column names; false after a failure (shown).
    bool QueryRows(const QString& sql);
    int columnIndex(const char* column) const;
    // Runs a look-up with bound values: the rows' first cells, or false after a failure (shown).
    bool Lookup(const QString& sql, const std::vector<db::SqlValue>& values, QStringList& firstCells);
    bool Execute(const QString& sql, const std::vector<db::SqlValue>& values);
    // 1 found or unset, 0 missing (reset when repairing); a failed look-up or reset returns 0 as well.
    int CheckReference(const QString& target, const Cell& value, const QString& table, const QString& column);
    // Whether the row target(value) is missing, read without writing anything: for the reference checks
    // (emptyIsSet) an empty value never is; for the link checks a rowid 0 or a count() of 0 (countLookup)
    // is.
    bool Missing(const QString& target, const Cell& value, bool emptyIsSet, bool countLookup = false);
    // The line a cancelled check ends with when findings were left unvisited.
    void WriteNotReached(int notReached, int findings);
    // 1 found or unset, 0 reported missing, 2 the look-up failed.
    int ReportMissingReference(const QString& table, const QString& rowid, const QString& target,
                               const QString& column, const Cell& value);
    static QString deleteByValue(const QString& table, const QString& column, const db::SqlValue& value,
                                 std::vector<db::SqlValue>& bound);
    void write(const QString& text);

    CSqliteDB& m_db;
    controls::ReportFile& m_report;
    maintenance::CheckHost& m_host;
    bool m_repair;
    QStringList m_columnNames;
    std::vector<std::vector<Cell>> m_rows;
};

} // namespace maintenancetest
