#include "maintenance/UniteSps.h"

#include "app/zelmorApp.h"
#include "db/AppliedFixes.h"
#include "db/DatabaseFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace maintenance {

UniteSps::UniteSps(CzelmorApp& app, CheckHost& host, db::SpsKind kind, bool windowPerFile)
    : m_app(app), m_host(host), m_kind(kind), m_windowPerFile(windowPerFile) {}

QString UniteSps::UnitedName(db::SpsKind kind) {
    return QString::fromLatin1(kind == db::SpsKind::TwoD ? db::kUnitedSps2DName : db::kUnitedSps3DName);
}

SpsMoveOutcome UniteSps::Run() {
    SpsMoveOutcome outcome;
    if (m_app.m_separated == 0) {
        outcome.end = CheckEnd::Failed;
        outcome.message = QStringLiteral("SPS database already united!");
        return outcome;
    }
    const bool threeD = m_kind == db::SpsKind::ThreeD;
    ProgressGuard progress(m_host.createProgress());
    if (threeD) progress->start(QStringLiteral("Preparing unite 3D SPS files..."), 0, 0);
    const QString united = QDir(m_app.m_workingDirectory).filePath(UnitedName(m_kind));
    const QString part = united + QStringLiteral(".part");
    const std::vector<db::SpsFileVisit> files = db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, m_kind);
    CSqliteDB& target = *m_app.m_uniteSourceDb;
    target.Close();
    SpsMove::removeWithJournal(part);
    // The block files rewritten into the main database's text encoding; every closing message names them.
    const QString encoding = m_app.MainTextEncoding();
    QStringList converted;
    const auto withConverted = [&](const QString& message) {
        if (converted.isEmpty()) return message;
        return message + QStringLiteral("\n\n") +
               formatText("These files were converted to %1, the text encoding of the main database, so that "
                          "they could be united:\n%2",
                          {encoding, converted.join(QLatin1Char('\n'))});
    };
    // Every way out before the rename removes the part file; the united file is not touched.
    auto fail = [&](const QString& error, const QString& message) {
        if (!error.isEmpty()) m_host.showError(error);
        target.Close();
        SpsMove::removeWithJournal(part);
        outcome.end = CheckEnd::Failed;
        outcome.message = message.isEmpty() ? message : withConverted(message);
        return outcome;
    };
    const QString notUnited =
        formatText("The SPS files are not united; %1 is unchanged.", {UnitedName(m_kind)});
    // Only files of one text encoding can be attached together: a block file of another encoding than the
    // main database's is rewritten into it first, once, as any opening of it would, in this job's window.
    CSqliteDB& live = threeD ? *m_app.m_sps3DDb : *m_app.m_sps2DDb;
    // The block files are rewritten and read by other connections: none stays open here besides the
    // current one.
    m_app.CloseParkedSps();
    // Only this main database's own files are united: a file of another one is refused before any is
    // changed.
    for (const db::SpsFileVisit& file : files) {
        const platform::Result<QString> owned = m_app.CheckSpsOwner(file.path);
        if (!owned) return fail(QString(), owned.message() + QStringLiteral("\n") + notUnited);
        if (!owned->isEmpty()) m_host.showError(*owned);
        // A copy beside the main database that wrote them reads them, and makes no united file of them.
        if (const platform::Status writable = m_app.MayWriteSps(file.path); !writable)
            return fail(QString(), writable.message() + QStringLiteral("\n") + notUnited);
    }
    for (const db::SpsFileVisit& file : files) {
        const platform::Result<QString> match =
            m_app.ConvertSpsEncoding(live, file.path, encoding, &*progress);
        if (!match) return fail(QString(), match.message() + QStringLiteral("\n") + notUnited);
        if (!match->isEmpty()) converted.append(file.path);
    }
    if (threeD && !converted.isEmpty())
        progress->start(QStringLiteral("Preparing unite 3D SPS files..."), 0, 0);
    if (files.empty() || !m_app.CopyFileChunked(files.front().path, part))
        return fail(QString(), QStringLiteral("CopyFile failed!"));
    {
        // The united file is the team's as the main database is: its group and permission bits.
        QFile made(part);
        const QString mainFile =
            m_app.m_mainDb && m_app.m_mainDb->IsOpen() ? m_app.m_mainDb->m_fileName : m_app.m_seismicDatabase;
        // Without a main database on disk to take them from, the copy keeps what it was made with.
        if (QFileInfo::exists(mainFile) &&
            (!made.open(QIODevice::ReadWrite) || !db::TakeModeAndGroup(mainFile, made.handle())))
            return fail(
                QString(),
                QStringLiteral("%1\nThe file cannot be given the mode and group of %2.").arg(part, mainFile));
    }
    if (target.Open(part, QString()) != 0)
        return fail(QString(), QStringLiteral("%1\nconnect error\n%2").arg(part, target.m_errorText));

    QString error;
    QStringList targetTables;
    if (!SpsMove::tables(target, QStringLiteral("main"), targetTables, error)) return fail(error, notUnited);
    {
        Transaction transaction(target);
        if (!transaction.ok())
            return fail(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()), notUnited);
        for (const QString& table : targetTables)
            if (!SpsMove::run(target, QStringLiteral("DELETE FROM %1").arg(db::quoteIdentifier(table)), {},
                              error))
                return fail(error, notUnited);
        if (transaction.commit() != 0)
            return fail(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()), notUnited);
    }
    if (!SpsMove::run(target, QStringLiteral("VACUUM"), {}, error)) return fail(error, notUnited);

    const QString dimension = threeD ? QStringLiteral("3D") : QStringLiteral("2D");
    if (!m_windowPerFile)
        progress->start(formatText("Uniting %1 SPS %2 files..", {QString::number(files.size()), dimension}),
                        0, int(files.size()));
    int done = 0;
    for (const db::SpsFileVisit& file : files) {
        std::unique_ptr<ProgressGuard> own;
        platform::Progress* window = &*progress;
        if (m_windowPerFile) {
            own = std::make_unique<ProgressGuard>(m_host.createProgress());
            window = &**own;
            window->start(formatText("Moving tables from %1..", {file.name}), 0, 0);
        }
        if (!SpsMove::run(target, QStringLiteral("ATTACH DATABASE ? AS src"), {file.path}, error))
            return fail(error, notUnited);
        // The file's rows in one transaction; its statements are gone before the file is detached.
        enum class Moved { Whole, Cancelled, Failed };
        const auto moveFile = [&]() -> Moved {
            Transaction transaction(target);
            if (!transaction.ok()) {
                error = QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
                return Moved::Failed;
            }
            QStringList sourceTables;
            if (!SpsMove::tables(target, QStringLiteral("src"), sourceTables, error)) return Moved::Failed;
            for (const QString& table : sourceTables) {
                // The records of applied fixes follow the rows below, as records of the united file.
                // The lines' marks move as rows of their own; the whole-file records stay behind (the
                // united file records the main database that made it).
                if (table == QLatin1String(db::appliedFixes::kTable) ||
                    table == QLatin1String(db::spsOwner::kWriterTable) ||
                    table == QLatin1String(db::spsOwner::kLegacyTable))
                    continue;
                const QString quoted = db::quoteIdentifier(table);
                if (!targetTables.contains(table)) {
                    // A table only this block has is made as it stands there.
                    QString create;
                    if (!SpsMove::createStatement(target, QStringLiteral("src"), table, create, error) ||
                        !SpsMove::run(target, create, {}, error))
                        return Moved::Failed;
                    targetTables.append(table);
                }
                QStringList targetColumns;
                QStringList sourceColumns;
                if (!SpsMove::columns(target, QStringLiteral("main"), table, targetColumns, error) ||
                    !SpsMove::columns(target, QStringLiteral("src"), table, sourceColumns, error))
                    return Moved::Failed;
                const QString columns = SpsMove::commonColumns(targetColumns, sourceColumns);
                if (m_windowPerFile) {
                    window->setMessage(formatText("SELECT * FROM %1", {table}));
                    window->setPos(0);
                }
                // A mark moves only with rows of its line in this file (of its project, in 3D): a swath
                // deleted before deletes carried its mark keeps a mark and no rows, and its id may be
                // another project's swath in another block file.
                QString only;
                if (table == QLatin1String(db::spsOwner::kTable)) {
                    QStringList held;
                    for (const char* rows : {"receivers", "sources", "relations", "headers"})
                        if (sourceTables.contains(QLatin1String(rows)))
                            held.append(QStringLiteral("EXISTS (SELECT 1 FROM src.%1 WHERE %1.id = %2.id%3)")
                                            .arg(QLatin1String(rows), quoted,
                                                 threeD
                                                     ? QStringLiteral(" AND %1.aproject_id = %2.aproject_id")
                                                           .arg(QLatin1String(rows), quoted)
                                                     : QString()));
                    const QString condition =
                        held.isEmpty() ? QStringLiteral("0") : held.join(QStringLiteral(" OR "));
                    only = QStringLiteral(" WHERE ") + condition;
                    // A swath of the same id from a block file united before is another project's.
                    const QString taken =
                        QStringLiteral(
                            "SELECT %1.id, %1.aproject_id, m.aproject_id FROM src.%1 JOIN main.%1 m "
                            "ON m.id = %1.id WHERE (%2) LIMIT 1")
                            .arg(quoted, condition);
                    Statement clash(target, taken);
                    const int found = !threeD      ? db::SQLITE_DONE
                                      : clash.ok() ? clash.step()
                                                   : db::SQLITE_MISUSE;
                    if (found == db::SQLITE_ROW) {
                        error = formatText(
                            "%1 holds SPS rows of swath id %2 of the 3D project %3, and a file united before "
                            "holds that id's rows of the 3D project %4: the two cannot share one file.",
                            {file.path, QString::number(clash.columnInt64(0)),
                             QString::number(clash.columnInt64(1)), QString::number(clash.columnInt64(2))});
                        return Moved::Failed;
                    }
                    if (found != db::SQLITE_DONE) {
                        error = QStringLiteral("%1\n%2").arg(taken, clash.errorText());
                        return Moved::Failed;
                    }
                }
                long long rows = 0;
                if (!SpsMove::number(target,
                                     QStringLiteral("SELECT count(*) FROM src.%1%2").arg(quoted, only), {},
                                     rows, error))
                    return Moved::Failed;
                if (m_windowPerFile) window->setMessage(formatText("INSERT INTO %1", {table}));
                const QString insert =
                    QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1%3 ORDER BY rowid")
                        .arg(quoted, columns, only);
                SpsMove::CancelWatch watch(target, *window, m_windowPerFile ? 0 : done);
                Statement statement(target, insert);
                const int rc = statement.ok() ? statement.exec() : db::SQLITE_MISUSE;
                if (watch.cancelled()) return Moved::Cancelled;
                if (rc != 0) {
                    error = QStringLiteral("%1\n%2").arg(insert, statement.errorText());
                    return Moved::Failed;
                }
                if (target.Changes() != rows) {
                    error = formatText(
                        "%1\n%2 rows of %3 arrived instead of %4.",
                        {insert, QString::number(target.Changes()), file.name, QString::number(rows)});
                    return Moved::Failed;
                }
            }
            // A line's record of applied fixes moves with its rows, so a fix is never applied twice.
            error = db::appliedFixes::CarryIntoUnited(target, QStringLiteral("src"), QStringLiteral("main"),
                                                      file.first);
            if (!error.isEmpty()) return Moved::Failed;
            if (transaction.commit() != 0) {
                error = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
                return Moved::Failed;
            }
            return Moved::Whole;
        };
        const Moved moved = moveFile();
        target.Execute(QStringLiteral("DETACH DATABASE src"));
        if (moved == Moved::Failed) return fail(error, notUnited);
        const bool cancelled = moved == Moved::Cancelled;
        ++done;
        if (cancelled || (m_windowPerFile ? window->cancelled() : !progress->step())) {
            fail(QString(), QString());
            outcome.end = CheckEnd::Cancelled;
            outcome.message =
                withConverted(formatText("Uniting was cancelled; %1 is unchanged.", {UnitedName(m_kind)}));
            return outcome;
        }
    }
    // The united file is the main database's, as the files it was made from were.
    if (const QString recorded = db::spsOwner::RecordWriter(target, db::spsOwner::OwnerOf(*m_app.m_mainDb));
        !recorded.isEmpty())
        return fail(recorded, notUnited);
    target.Close();
    // The finished file takes the united name in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(united).constData()) != 0)
        return fail(formatText("%1\ncannot be renamed to %2", {part, united}), notUnited);
    target.Open(united, QString());
    outcome.message = withConverted(threeD ? QStringLiteral("SPS3D databases are united.")
                                           : QStringLiteral("SPS2D databases are united."));
    return outcome;
}

} // namespace maintenance
