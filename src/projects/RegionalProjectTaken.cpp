/*
 * Reads the project's stored name and type code, and changes the application's state only after
 * each check has passed. A missing database, an empty rowid, an absent row or another type code
 * gives false, while an engine error gives a failure with the SQL and its text.
 */
#include "projects/RegionalProjectTaken.h"

#include "app/DisplayRequests.h"
#include "app/zelmorApp.h"
#include "db/RowEdit.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

namespace projects {

platform::Result<bool> TakeRegionalProject(CzelmorApp& app, app::DisplayRequests& requests,
                                           const QString& rowid) {
    if (!app.m_mainDb || rowid.isEmpty()) return false;
    const QString sql = QStringLiteral("SELECT project, projectnumber1 FROM projects WHERE rowid = ?");
    Statement read(*app.m_mainDb, sql);
    if (!read.ok()) return platform::Result<bool>::failure(sql + QLatin1Char('\n') + read.errorText());
    read.bindAll({rowid.toLongLong()});
    const int rc = read.step();
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
        return platform::Result<bool>::failure(db::StatementWithValues(sql, {rowid.toLongLong()}) +
                                               QLatin1Char('\n') + read.errorText());
    // Gone, or no longer regional: the map keeps no project it could not write into.
    if (rc == db::SQLITE_DONE || read.columnText(1) != QStringLiteral("2R")) return false;
    app.m_regionalProject = read.columnText(0);
    requests.m_regionalProjectId = rowid;
    // Runs after the name and the id are both set.
    app.UpdateTitle();
    return true;
}

} // namespace projects
