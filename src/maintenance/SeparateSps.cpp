#include "maintenance/SeparateSps.h"

#include "app/zelmorApp.h"
#include "db/AppliedFixes.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <iterator>
#include <limits>
#include <set>

namespace maintenance {

namespace {

const char* const kTables[] = {"receivers", "sources", "relations", "headers"};

} // namespace

SeparateSps::SeparateSps(CzelmorApp& app, CheckHost& host, db::SpsKind kind)
    : m_app(app), m_host(host), m_kind(kind) {}

SpsMoveOutcome SeparateSps::Run() {
    SpsMoveOutcome outcome;
    if (m_app.m_separated != 0) {
        outcome.end = CheckEnd::Failed;
        outcome.message = QStringLiteral("SPS database already separated!");
        return outcome;
    }
    const bool twoD = m_kind == db::SpsKind::TwoD;
    const QString united = QDir(m_app.m_dbDirectory).filePath(UniteSps::UnitedName(m_kind));
    // Without a united file there is nothing to separate, and opening one would only make it empty.
    if (!QFile::exists(united)) {
        outcome.end = CheckEnd::Failed;
        outcome.message = formatText("There is nothing to separate: %1 does not exist.", {united});
        return outcome;
    }
    // A copy beside the main database that wrote the united file reads it, and makes no block files of it.
    if (const platform::Status writable = m_app.MayWriteSps(united); !writable) {
        outcome.end = CheckEnd::Failed;
        outcome.message = writable.message();
        return outcome;
    }
    CSqliteDB& live = twoD ? *m_app.m_sps2DDb : *m_app.m_sps3DDb;
    CSqliteDB& source = twoD ? *m_app.m_separate2DDb : *m_app.m_separate3DDb;
    auto reopenUnited = [&] {
        source.Close();
        return twoD ? m_app.OpenSps2DDatabase(united) : m_app.OpenSps3DDatabase(united);
    };
    live.Close();
    m_app.CloseParkedSps();
    if (!(twoD ? m_app.OpenSeparate2DTarget(united) : m_app.OpenSeparate3DTarget(united))) {
        reopenUnited();
        outcome.end = CheckEnd::Failed;
        return outcome;
    }
    const QString key = twoD ? QStringLiteral("id") : QStringLiteral("aproject_id");
    const QString quotedKey = db::quoteIdentifier(key);
    const QString valid = SpsMove::validKey(key);
    const int size = db::SpsBlockSize(m_kind);
    QString error;
    // The block file being made under its temporary name, removed on every way out before its rename.
    QString part;
    const auto removePart = [&] {
        if (part.isEmpty()) return;
        SpsMove::removeWithJournal(part);
        part.clear();
    };
    auto fail = [&](const QString& text, const QString& message) {
        if (!text.isEmpty()) m_host.showError(text);
        source.Execute(QStringLiteral("DETACH DATABASE tgt"));
        live.Close();
        removePart();
        reopenUnited();
        outcome.end = CheckEnd::Failed;
        outcome.message = message;
        return outcome;
    };

    // The blocks the rows belong to, and for each table whether its key is indexed. An indexed key gives
    // the blocks by one seek per block, and its rows without an id are counted at the end as the rows the
    // blocks did not take; otherwise one scan of the table gives both.
    std::set<long long> blocks;
    struct TableState {
        bool indexed = false;
        long long without = 0;
        long long placed = 0; // rows with an id in the blocks seen so far (indexed tables only)
    };
    TableState tables[std::size(kTables)];
    const auto blockOf = [size](long long key) { return (key - 1) / size; };
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        const QString name = QString::fromLatin1(kTables[t]);
        const QString table = db::quoteIdentifier(name);
        if (!SpsMove::leadingIndex(source, QStringLiteral("main"), name, key, tables[t].indexed, error))
            return fail(error, QString());
        if (tables[t].indexed) {
            const QString sql = QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM main.%2 WHERE %1 >= ? AND %3 "
                                               "ORDER BY %1 LIMIT 1")
                                    .arg(quotedKey, table, valid);
            Statement seek(source, sql);
            long long from = 1;
            int rc = seek.ok() ? db::SQLITE_DONE : db::SQLITE_MISUSE;
            while (seek.ok() && from <= std::numeric_limits<std::int32_t>::max()) {
                seek.reset();
                seek.bind(1, std::int64_t(from));
                if ((rc = seek.step()) != db::SQLITE_ROW) break;
                const long long block = blockOf(seek.columnInt64(0));
                blocks.insert(block);
                from = (block + 1) * size + 1;
                rc = db::SQLITE_DONE;
            }
            if (rc != db::SQLITE_DONE)
                return fail(QStringLiteral("%1\n%2").arg(sql, seek.errorText()), QString());
            continue;
        }
        // One scan: the block of every row, -1 for a row that has none.
        const QString sql =
            QStringLiteral("SELECT CASE WHEN %4 THEN (CAST(%1 AS INTEGER) - 1) / %2 ELSE -1 END AS "
                           "block, count(*) FROM main.%3 GROUP BY block")
                .arg(quotedKey)
                .arg(size)
                .arg(table, valid);
        Statement statement(source, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
            if (statement.columnInt64(0) < 0)
                tables[t].without = statement.columnInt64(1);
            else
                blocks.insert(statement.columnInt64(0));
        }
        if (rc != db::SQLITE_DONE)
            return fail(QStringLiteral("%1\n%2").arg(sql, statement.errorText()), QString());
    }

    ProgressGuard progress(m_host.createProgress());
    progress->start(twoD ? QStringLiteral("Separating 2D SPS records...")
                         : QStringLiteral("Separating 3D SPS records..."),
                    0, int(blocks.size()));
    QStringList leftAlone;
    int done = 0;
    bool cancelled = false;
    for (const long long block : blocks) {
        const long long first = block * size + 1;
        const long long last = first + size - 1;
        const QString name = db::SpsBlockFileName(m_kind, int(first));
        const QString path = QDir(m_app.m_dbDirectory).filePath(name);
        progress->setMessage(name);
        const bool existed = QFile::exists(path);
        // A new block file is made under a temporary name and takes its own name only once it holds its
        // tables and rows, so that a killed run leaves no block file without them.
        if (!existed) {
            part = path + QStringLiteral(".part");
            SpsMove::removeWithJournal(part);
        }
        const QString target = existed ? path : part;
        // The program's own opening gives a new block file its four tables and indexes.
        const db::SpsOpening making = db::SpsOpening::Create;
        if (!(twoD ? m_app.OpenSps2DDatabase(target, making) : m_app.OpenSps3DDatabase(target, making)))
            return fail(QString(), QString());
        live.Close();
        if (!SpsMove::run(source, QStringLiteral("ATTACH DATABASE ? AS tgt"), {target}, error))
            return fail(error, QString());
        bool holds = false;
        if (existed) {
            for (const char* table : kTables) {
                long long present = 0;
                if (!SpsMove::number(
                        source,
                        QStringLiteral("SELECT EXISTS (SELECT 1 FROM tgt.%1 WHERE %2 BETWEEN ? AND ?)")
                            .arg(db::quoteIdentifier(QString::fromLatin1(table)), quotedKey),
                        {std::int64_t(first), std::int64_t(last)}, present, error))
                    return fail(error, QString());
                holds = holds || present != 0;
            }
        }
        QString failure;
        if (holds) {
            leftAlone.append(formatText("%1 already holds rows; left unchanged", {name}));
            for (std::size_t t = 0; t < std::size(kTables); ++t) {
                if (!tables[t].indexed) continue;
                long long rows = 0;
                if (!SpsMove::number(
                        source,
                        QStringLiteral("SELECT count(*) FROM main.%1 WHERE %2 BETWEEN ? AND ? AND %3")
                            .arg(db::quoteIdentifier(QString::fromLatin1(kTables[t])), quotedKey, valid),
                        {std::int64_t(first), std::int64_t(last)}, rows, error))
                    return fail(error, QString());
                tables[t].placed += rows;
            }
        } else {
            // The block in one transaction; its statements are gone before the file is detached.
            Transaction transaction(source);
            if (!transaction.ok()) failure = QStringLiteral("BEGIN\n%1").arg(transaction.errorText());
            long long moved[std::size(kTables)] = {};
            for (std::size_t t = 0; t < std::size(kTables); ++t) {
                if (!failure.isEmpty()) break;
                const QString table = QString::fromLatin1(kTables[t]);
                QStringList targetColumns;
                QStringList sourceColumns;
                if (!SpsMove::columns(source, QStringLiteral("tgt"), table, targetColumns, failure) ||
                    !SpsMove::columns(source, QStringLiteral("main"), table, sourceColumns, failure))
                    break;
                const QString columns = SpsMove::commonColumns(targetColumns, sourceColumns);
                // The rows of one key keep their order. Along an index of the key, key order first walks
                // the index instead of sorting the block; without one, the scan gives the rowid order.
                const QString insert =
                    QStringLiteral(
                        "INSERT INTO tgt.%1 (%2) SELECT %2 FROM main.%1 WHERE %3 BETWEEN ? AND ? AND %4 "
                        "ORDER BY %5rowid")
                        .arg(db::quoteIdentifier(table), columns, quotedKey, valid,
                             tables[t].indexed ? quotedKey + QStringLiteral(", ") : QString());
                SpsMove::CancelWatch watch(source, *progress, done);
                Statement statement(source, insert);
                if (statement.ok()) statement.bindAll({std::int64_t(first), std::int64_t(last)});
                const int rc = statement.ok() ? statement.exec() : db::SQLITE_MISUSE;
                if (watch.cancelled()) {
                    cancelled = true;
                    break;
                }
                if (rc != 0) failure = QStringLiteral("%1\n%2").arg(insert, statement.errorText());
                moved[t] = source.Changes();
            }
            // A line's record of applied fixes moves with its rows, so a fix is never applied twice.
            if (!cancelled && failure.isEmpty())
                failure = db::appliedFixes::CarryIntoBlock(source, QStringLiteral("main"),
                                                           QStringLiteral("tgt"), first, last);
            if (!cancelled && failure.isEmpty())
                failure = db::spsOwner::CarryMarks(source, QStringLiteral("main"), QStringLiteral("tgt"),
                                                   QStringLiteral("%1 BETWEEN ? AND ?").arg(quotedKey),
                                                   {std::int64_t(first), std::int64_t(last)});
            if (cancelled || !failure.isEmpty()) {
                transaction.rollback();
            } else if (transaction.commit() != 0) {
                failure = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
            } else {
                for (std::size_t t = 0; t < std::size(kTables); ++t)
                    tables[t].placed += moved[t];
            }
        }
        if (!failure.isEmpty()) return fail(failure, QString());
        source.Execute(QStringLiteral("DETACH DATABASE tgt"));
        if (cancelled) {
            removePart();
            break;
        }
        if (!part.isEmpty()) {
            if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
                return fail(formatText("%1\ncannot be renamed to %2", {part, path}), QString());
            part.clear();
        }
        ++done;
        if (!progress->step()) {
            cancelled = true;
            break;
        }
    }
    // The rows without an id of the indexed tables: after a whole run, those the blocks did not take; after
    // a Cancel, counted.
    QStringList notPlaced;
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        const QString table = db::quoteIdentifier(QString::fromLatin1(kTables[t]));
        if (tables[t].indexed) {
            long long all = 0;
            const bool counted =
                cancelled ? SpsMove::number(
                                source,
                                QStringLiteral("SELECT count(*) FROM main.%1 WHERE NOT %2").arg(table, valid),
                                {}, tables[t].without, error)
                          : SpsMove::number(source, QStringLiteral("SELECT count(*) FROM main.%1").arg(table),
                                            {}, all, error);
            if (!counted) return fail(error, QString());
            if (!cancelled) tables[t].without = all - tables[t].placed;
        }
        if (tables[t].without > 0)
            notPlaced.append(
                formatText("%1: %2 rows without an id were not placed",
                           {QString::fromLatin1(kTables[t]), QString::number(tables[t].without)}));
    }
    const bool reopened = reopenUnited();
    QStringList notes = leftAlone + notPlaced;
    if (cancelled) {
        outcome.end = CheckEnd::Cancelled;
        outcome.message = formatText("Separating was cancelled after %1 of %2 blocks; every block is whole.",
                                     {QString::number(done), QString::number(blocks.size())});
    } else if (reopened) {
        outcome.message = twoD ? QStringLiteral("2D SPS united database is separated!")
                               : QStringLiteral("3D SPS united database is separated!");
    }
    if (!outcome.message.isEmpty() && !notes.isEmpty())
        outcome.message += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    return outcome;
}

} // namespace maintenance
