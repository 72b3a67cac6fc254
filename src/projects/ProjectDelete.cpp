#include "projects/ProjectDelete.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <vector>

namespace projects {

namespace {

using Outcome = ProjectDeleteResult::Outcome;

ProjectDeleteResult failed(const QString& sql, const QString& error) {
    ProjectDeleteResult result;
    result.outcome = Outcome::Failed;
    result.message = sql + QLatin1Char('\n') + error;
    return result;
}

} // namespace

ProjectDeleteResult DeleteProject(CSqliteDB& db, const QString& projectId, const QString& typeCode,
                                  bool deleteLines, platform::Progress& progress) {
    Transaction transaction(db);
    if (!transaction.ok()) return failed(QStringLiteral("BEGIN"), db.m_errorText);

    const db::SqlValue id = projectId;
    auto run = [&db, &id](const QString& sql, QString& error) {
        Statement statement(db, sql);
        if (!statement.ok()) {
            error = statement.errorText();
            return false;
        }
        statement.bindAll({id});
        if (statement.exec() != 0) {
            error = statement.errorText();
            return false;
        }
        return true;
    };

    // Whatever the code says: a later project that reuses this rowid must not inherit these rows.
    const QString common[] = {
        QStringLiteral("DELETE FROM projects WHERE rowid=?"),
        QStringLiteral("DELETE FROM ppLink WHERE project_id=?"),
        QStringLiteral("DELETE FROM grids3d WHERE project_id=?"),
        QStringLiteral("DELETE FROM poligons3d WHERE project_id=?"),
        QStringLiteral("DELETE FROM link3Dpps WHERE project_id=?"),
        QStringLiteral("DELETE FROM ppLinkVSP WHERE project_id=?"),
        QStringLiteral("DELETE FROM contoures2D WHERE project_id=?"),
    };
    QString error;
    for (const QString& sql : common)
        if (!run(sql, error)) return failed(sql, error);

    ProjectDeleteResult result;
    std::vector<std::int64_t> lineIds;
    if (typeCode.contains(QLatin1Char('2')) && deleteLines) {
        const QString linesSql = QStringLiteral("SELECT rowid FROM lines WHERE project_id=?");
        {
            Statement select(db, linesSql);
            if (!select.ok()) return failed(linesSql, select.errorText());
            select.bindAll({id});
            int rc;
            while ((rc = select.step()) == db::SQLITE_ROW)
                lineIds.push_back(select.columnInt64(0));
            if (rc != db::SQLITE_DONE) return failed(linesSql, select.errorText());
        }
        const QString coordsSql = QStringLiteral("DELETE FROM cdpcoords WHERE line_id=?");
        Statement coords(db, coordsSql);
        if (!coords.ok()) return failed(coordsSql, coords.errorText());
        progress.start(QStringLiteral("Deleteing cdp coordinates belonging to the project"), 0,
                       int(lineIds.size()));
        for (const std::int64_t lineId : lineIds) {
            if (!progress.step()) {
                progress.finish();
                result.outcome = Outcome::Cancelled;
                return result;
            }
            coords.bindAll({lineId});
            if (coords.exec() != 0) {
                progress.finish();
                return failed(coordsSql, coords.errorText());
            }
        }
        progress.finish();
        // rlLink2D has no index: one pass over it for all the project's lines, not one per line. The links
        // of the project's regional lines go with them as well as those of its processed lines.
        const QString rest[] = {
            QStringLiteral(
                "DELETE FROM rlLink2D WHERE line_id IN (SELECT rowid FROM lines WHERE project_id=?1) "
                "OR rline_id IN (SELECT rowid FROM lines WHERE project_id=?1)"),
            QStringLiteral("DELETE FROM lines WHERE project_id=?"),
        };
        for (const QString& sql : rest)
            if (!run(sql, error)) return failed(sql, error);
    } else {
        // Lines of a project that is gone belong to no project.
        const QString sql = QStringLiteral("UPDATE lines SET project_id = '' WHERE project_id = ?");
        if (!run(sql, error)) return failed(sql, error);
    }
    result.linesChanged = db.Changes() > 0 || typeCode.contains(QLatin1Char('2'));
    if (transaction.commit() != 0) return failed(QStringLiteral("COMMIT"), transaction.errorText());
    result.outcome = Outcome::Deleted;
    result.deletedLineIds = std::move(lineIds);
    return result;
}

} // namespace projects
