/*
 * Runs one bound query for a project's references and one for a country's projections, and turns
 * the outcome into a Result. A failure of the database carries the SQL text and the error message.
 */
#include "lines/ProjectReferences.h"

#include "db/Statement.h"

namespace lines {

platform::Result<ProjectReferences> ProjectReferences::load(CSqliteDB& db, const QString& projectId) {
    const QString sql = QStringLiteral(
        "SELECT project,projectnumber2,country_id,client_id,projection_id FROM projects WHERE rowid=?");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, projectId);
    // 1 stands in for a statement that could not be prepared. It is neither SQLITE_ROW nor
    // SQLITE_DONE, so it ends in the failure at the bottom.
    const int rc = query.ok() ? query.step() : 1;
    if (rc == db::SQLITE_ROW) {
        ProjectReferences p;
        // The column numbers follow the order of the SELECT list.
        p.project = query.columnText(0);
        p.projectNumber = query.columnText(1);
        p.countryId = query.columnText(2);
        p.clientId = query.columnText(3);
        p.projectionId = query.columnText(4);
        return p;
    }
    // Done on the first step means that the query worked but no row has this rowid.
    if (rc == db::SQLITE_DONE)
        return platform::Result<ProjectReferences>::failure(
            QStringLiteral("The project (rowid %1) does not exist!").arg(projectId));
    return platform::Result<ProjectReferences>::failure(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
}

platform::Result<std::vector<std::pair<QString, QString>>> projectionsOfCountry(CSqliteDB& db,
                                                                                const QString& countryId) {
    using Rows = std::vector<std::pair<QString, QString>>;
    const QString sql =
        QStringLiteral("SELECT rowid,projection FROM projections WHERE country_id=? ORDER BY rowid");
    Statement query(db, sql);
    if (query.ok()) query.bind(1, countryId);
    Rows rows;
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.emplace_back(query.columnText(0), query.columnText(1));
        rc = query.step();
    }
    // The loop also stops on an error halfway. The rows read so far are then dropped, so a
    // successful result is a complete list, possibly an empty one.
    if (rc != db::SQLITE_DONE)
        return platform::Result<Rows>::failure(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
    return rows;
}

QString noProjectionMessage(const QString& countryName) {
    return QStringLiteral("%1 country has no projection system!\nFirst set a projection system for %2")
        .arg(countryName, countryName);
}

} // namespace lines
