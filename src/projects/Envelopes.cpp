/*
 * Gathers the receiver positions behind 2D processed lines and stores a finished ring of vertices
 * as a project's outline in the contoures2D table. Reading goes from a line's rowid in the main
 * database to its acquired line ids, then to the SPS database for each id, and adds the points to
 * a vector the caller owns. MissingLineSpsFiles follows the same ids but only collects the files
 * reported absent. The ring is not computed here: ReplaceEnvelope takes it ready made and shares
 * no state with the reading functions.
 */
#include "projects/Envelopes.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"

namespace projects {

// AppendReceivers reads these columns by position (0 code, 1 easting, 2 northing) and appends a
// further condition to the end of the text, so the column order and the closing WHERE clause must
// stay as they are.
QString EnvelopeReceiversSql() {
    return QStringLiteral("SELECT point_code, easting, northing FROM receivers WHERE id=?");
}

platform::Status AppendReceivers(CSqliteDB& sps, std::int64_t alineId, bool skipKl,
                                 std::vector<geo::IntPoint>& points) {
    // A line another main database wrote into the file has no receivers here.
    const QString sql = EnvelopeReceiversSql() + db::spsOwner::OwnLinesOnly(sps);
    Statement select(sps, sql);
    if (!select.ok()) return platform::Status::failure(sql + QLatin1Char('\n') + select.errorText());
    select.bind(1, alineId);
    int rc = 0;
    // Only SQLITE_DONE means the set was read to its end. On another code the points already
    // appended stay in the vector, so after a failure the caller must not take it as complete.
    while ((rc = select.step()) == db::SQLITE_ROW) {
        // Only the code of exactly these two capitals marks a receiver that does not shape the outline.
        if (skipKl && select.columnType(0) == db::SQLITE_TEXT && select.columnTextView(0) == u"KL") continue;
        points.push_back(geo::IntPoint{int(select.columnInt64(1)), int(select.columnInt64(2))});
    }
    if (rc != db::SQLITE_DONE) return platform::Status::failure(sql + QLatin1Char('\n') + select.errorText());
    return {};
}

namespace {

// The line's name and the ids of its acquired lines.
platform::Status ReadLineAlines(CzelmorApp& app, const QString& lineId, QString& line,
                                QStringList& alineIds) {
    const QString sql = QStringLiteral("SELECT line, aline_id FROM lines WHERE rowid=?");
    Statement select(*app.m_mainDb, sql);
    if (!select.ok()) return platform::Status::failure(sql + QLatin1Char('\n') + select.errorText());
    select.bind(1, lineId);
    int rc = 0;
    // A rowid without a row is not an error: the name stays empty, no id is added, and both
    // callers find nothing to do for that line.
    while ((rc = select.step()) == db::SQLITE_ROW) {
        line = select.columnText(0);
        const QString alineId = select.columnText(1);
        // toLongLong gives 0 for text that is not a number, so an empty, zero or non-numeric id
        // counts as no acquired line.
        if (!alineId.isEmpty() && alineId.toLongLong() != 0) alineIds.append(alineId);
    }
    if (rc != db::SQLITE_DONE) return platform::Status::failure(sql + QLatin1Char('\n') + select.errorText());
    return {};
}

} // namespace

platform::Result<std::vector<MissingLineFile>> MissingLineSpsFiles(CzelmorApp& app,
                                                                   const QStringList& lineIds) {
    std::vector<MissingLineFile> missing;
    for (const QString& lineId : lineIds) {
        QString line;
        QStringList alineIds;
        if (platform::Status read = ReadLineAlines(app, lineId, line, alineIds); !read)
            return platform::Result<std::vector<MissingLineFile>>::failure(read.message());
        // An absent file is a finding here, not a failure, so the loop goes on; a file that two
        // ids need is listed twice.
        for (const QString& alineId : alineIds)
            if (const QString file = app.MissingSpsFile(db::SpsKind::TwoD, alineId); !file.isEmpty())
                missing.push_back(MissingLineFile{line, file});
    }
    return missing;
}

platform::Status AppendLineReceivers(CzelmorApp& app, const QString& lineId, bool skipKl,
                                     std::vector<geo::IntPoint>& points) {
    QString line;
    QStringList alineIds;
    if (platform::Status read = ReadLineAlines(app, lineId, line, alineIds); !read) return read;
    for (const QString& alineId : alineIds) {
        // Both file tests must stay ahead of OwnerSps, which is asked only for a database that
        // should exist. If a later id is refused, the receivers of the earlier ones remain in
        // points.
        if (const QString file = app.MissingSpsFile(db::SpsKind::TwoD, alineId); !file.isEmpty())
            return platform::Status::failure(app::LeftAsTheyWere({app::MissingSpsFileEntry(line, file)}));
        // An acquired line that never had SPS imported has no receiver; no file is made for it.
        if (app.SpsFileNeverMade(db::SpsKind::TwoD, alineId)) continue;
        const platform::Result<CSqliteDB*> sps = app::OwnerSps(app, db::SpsKind::TwoD, alineId, line);
        if (!sps) return platform::Status::failure(sps.message());
        if (platform::Status read = AppendReceivers(**sps, alineId.toLongLong(), skipKl, points); !read)
            return read;
    }
    return {};
}

EnvelopeResult ReplaceEnvelope(CSqliteDB& db, std::int64_t projectId, const std::vector<geo::IntPoint>& ring,
                               platform::Progress* progress) {
    // A savepoint: a transaction of its own, or one step of a caller's transaction over many projects.
    const QString begin = QStringLiteral("SAVEPOINT envelope");
    // Without a savepoint there is nothing to roll back, so this failure returns directly and does
    // not go through undo.
    if (db.Execute(begin) != 0)
        return EnvelopeResult{EnvelopeOutcome::Failed, begin + QLatin1Char('\n') + db.m_errorText};
    // ROLLBACK TO takes back the changes but leaves the savepoint open. The RELEASE closes it;
    // without that the connection would stay inside a transaction.
    const auto undo = [&db] {
        db.Execute(QStringLiteral("ROLLBACK TO envelope"));
        db.Execute(QStringLiteral("RELEASE envelope"));
    };
    const auto failed = [&undo](const QString& sql, const QString& error) {
        undo();
        return EnvelopeResult{EnvelopeOutcome::Failed, sql + QLatin1Char('\n') + error};
    };
    {
        const QString deleteSql = QStringLiteral("DELETE FROM contoures2D WHERE project_id=?");
        Statement remove(db, deleteSql);
        if (!remove.ok()) return failed(deleteSql, remove.errorText());
        remove.bind(1, projectId);
        if (remove.exec() != 0) return failed(deleteSql, remove.errorText());
        const QString insertSql =
            QStringLiteral("INSERT INTO contoures2D ( project_id,easting,northing ) VALUES (?,?,?)");
        Statement insert(db, insertSql);
        if (!insert.ok()) return failed(insertSql, insert.errorText());
        // The insert names no sequence column, so the vertex order rests on the order of
        // insertion.
        for (const geo::IntPoint& vertex : ring) {
            // A cancelled insertion keeps the old envelope whole.
            if (progress && !progress->step()) {
                undo();
                return EnvelopeResult{EnvelopeOutcome::Cancelled, QString()};
            }
            insert.bindAll({projectId, std::int64_t(vertex.x), std::int64_t(vertex.y)});
            if (insert.exec() != 0) return failed(insertSql, insert.errorText());
        }
    }
    const QString release = QStringLiteral("RELEASE envelope");
    if (db.Execute(release) != 0) return failed(release, db.m_errorText);
    return {};
}

} // namespace projects
