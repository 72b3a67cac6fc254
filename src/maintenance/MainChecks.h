#pragma once

#include "db/Statement.h"
#include "maintenance/CheckHost.h"
#include "maintenance/MainCheckTables.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// The integrity checks of the main database: reference checks that reset references pointing nowhere,
// delete checks and link checks that delete such rows, and listings of reference rows nothing uses. Each
// check reads its table once, with every reference it tests joined by rowid, before it repairs anything;
// its findings are written in row order, and in each row in the order of its references.
class MainChecks {
public:
    // repair: the findings are repaired (reset or deleted) as well as written.
    MainChecks(CSqliteDB& db, controls::ReportFile& report, CheckHost& host, bool repair);

    // ----- unreferenced listings: never change anything
    CheckEnd ListUnreferencedProcessors();
    CheckEnd ListUnreferencedCountries();
    CheckEnd ListUnreferencedClients();
    CheckEnd ListUnreferencedContractors();
    CheckEnd ListUnreferencedProjections();
    CheckEnd ListUnreferencedProcessingTypes();

    // ----- link tables
    CheckEnd CheckPpLink();
    CheckEnd CheckLink3Dpps();
    CheckEnd CheckPpLinkVSP();
    CheckEnd CheckRlLink2D();

    // ----- reference checks
    CheckEnd CheckProjectsReferences();
    CheckEnd CheckLinesReferences();
    CheckEnd CheckALinesReferences();
    CheckEnd CheckAProjects3DReferences();
    CheckEnd CheckAvspReferences();
    CheckEnd CheckWellsReferences();
    CheckEnd CheckGrids3DReferences();

    // ----- delete checks
    CheckEnd CheckPoligons3DReferences();
    CheckEnd CheckContoures2DReferences();
    CheckEnd CheckCdpcoordsReferences();
    CheckEnd CheckSwathesReferences();

    // The generic forms the routines above run.
    CheckEnd runReferenceCheck(const ReferenceCheckSpec& spec);
    CheckEnd runDeleteCheck(const DeleteCheckSpec& spec);
    CheckEnd runLinkCheck(const LinkCheckSpec& spec);
    CheckEnd runUnreferenced(const UnreferencedSpec& spec);

    // The statements the checks read their rows with (the tests run them through the query planner).
    static QString referenceQuery(const ReferenceCheckSpec& spec);
    static QString deleteQuery(const DeleteCheckSpec& spec);
    static QString swathesQuery();
    static QString linkQuery(const LinkCheckSpec& spec);
    static QString unreferencedQuery(const UnreferencedSpec& spec);

    // A reference of a visited row that points nowhere.
    struct Finding {
        int row;            // index of the row in the visit
        int test;           // which reference of the row
        std::int64_t rowid; // the row's rowid
        QString text;       // the value as its text
        db::SqlValue value; // the value as stored
    };

private:
    // Runs a query whose column 0 is the row's rowid followed, for every test, by the value and a flag
    // that is 1 when the reference points nowhere. False after a failure (shown).
    bool collect(const QString& sql, int tests, int& rows, std::vector<Finding>& findings);
    // Runs one repair statement; false after a failure (shown).
    bool repair(const QString& sql, const std::vector<db::SqlValue>& values);
    // The statement that deletes every row of table whose column holds value (NULL through IS NULL).
    static QString deleteByValueSql(const char* table, const char* column, const db::SqlValue& value);
    static std::vector<db::SqlValue> boundValue(const db::SqlValue& value);
    void showStatementError(const QString& sql, const QString& message);
    void write(const QString& text);

    CSqliteDB& m_db;
    controls::ReportFile& m_report;
    CheckHost& m_host;
    bool m_repair;
};

} // namespace maintenance
