#include "projects/ProjectDelete.h"

#include "db/ListedRow.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace projects {

namespace {

using Outcome = ProjectDeleteResult::Outcome;

ProjectDeleteResult failed(const QString& message) {
    ProjectDeleteResult result;
    result.outcome = Outcome::Failed;
    result.message = message;
    return result;
}

ProjectDeleteResult failed(const QString& sql, const QString& error) {
    return failed(sql + QLatin1Char('\n') + error);
}

} // namespace

platform::Result<std::vector<db::ListedRow>> ProjectLinesAsked(CSqliteDB& db, const QString& projectId) {
    const QString sql = QStringLiteral("SELECT rowid, line FROM lines WHERE project_id=?");
    // Marked before the query: what is written after it is seen as written since the question.
    const db::ListingMark listedAt = db::MarkListing(db);
    Statement select(db, sql);
    std::vector<db::ListedRow> lines;
    int rc = select.ok() ? db::SQLITE_ROW : db::SQLITE_ERROR;
    if (select.ok()) {
        select.bindAll({projectId});
        while ((rc = select.step()) == db::SQLITE_ROW) {
            const QString name = select.columnText(1);
            lines.push_back({select.columnInt64(0),
                             {{QStringLiteral("line"), name}},
                             QStringLiteral("Line %1 (%2)").arg(name).arg(select.columnInt64(0)),
                             listedAt});
        }
    }
    if (rc != db::SQLITE_DONE)
        return platform::Result<std::vector<db::ListedRow>>::failure(sql + QLatin1Char('\n') +
                                                                     select.errorText());
    return lines;
}

ProjectDeleteResult DeleteProject(CSqliteDB& db, const db::ListedRow& project, const QString& typeCode,
                                  bool deleteLines, const std::vector<db::ListedRow>& linesAsked,
                                  platform::Progress& progress) {
    // Immediate: no other program's commit falls between the look at the project and its lines and the
    // delete.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return failed(QStringLiteral("BEGIN"), db.m_errorText);
    {
        const platform::Result<db::ListedRowState> state =
            db::LookAtListedRow(db, QStringLiteral("projects"), project);
        if (!state) return failed(state.message());
        if (!state->stillChosen()) {
            ProjectDeleteResult left;
            left.outcome = Outcome::Left;
            left.projectLeft = *state;
            return left;
        }
    }

    const db::SqlValue id = QString::number(project.rowid);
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
        // Only the lines the person was asked about go, each while it is still the project's line of that
        // name; a line another program stored in the project since stays, without a project.
        const platform::Result<std::vector<db::ListedRow>> now =
            ProjectLinesAsked(db, QString::number(project.rowid));
        if (!now) return failed(now.message());
        QHash<std::int64_t, QString> asked;
        for (const db::ListedRow& line : linesAsked)
            asked.insert(line.rowid, line.identity.empty() ? QString() : line.identity.front().second);
        QSet<std::int64_t> kept;
        // Another program is named only where another connection wrote the file since the question.
        const bool byOther =
            db::WrittenSince(db, linesAsked.empty() ? project.listedAt : linesAsked.front().listedAt) ==
            db::WritesSince::Other;
        const QString by = byOther ? QStringLiteral(" by another program") : QString();
        const QString detachSql = QStringLiteral("UPDATE lines SET project_id = '' WHERE rowid=?");
        Statement detach(db, detachSql);
        if (!detach.ok()) return failed(detachSql, detach.errorText());
        for (const db::ListedRow& line : *now) {
            const auto was = asked.constFind(line.rowid);
            if (was != asked.cend() && was.value() == line.identity.front().second) {
                lineIds.push_back(line.rowid);
                continue;
            }
            if (detach.bindAll({line.rowid}).exec() != 0) return failed(detachSql, detach.errorText());
            result.left.append(QStringLiteral("%1: stored in the project%2 since the question; it is kept "
                                              "without a project.")
                                   .arg(line.what, by));
        }
        for (const std::int64_t lineId : lineIds)
            kept.insert(lineId);
        for (const db::ListedRow& line : linesAsked)
            if (!kept.contains(line.rowid))
                result.left.append(
                    QStringLiteral("%1: deleted, renamed or moved to another project%2 since the question; "
                                   "it is not deleted.")
                        .arg(line.what, by));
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
