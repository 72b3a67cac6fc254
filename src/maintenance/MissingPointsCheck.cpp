/*
 * Compares the receiver points named by the relations of each 2D line with those stored in its
 * receivers, and writes the difference to the report. Run goes through the block files, reads the
 * line ids and names of a block from alines and hands them one by one to checkLine. The progress
 * pointer, the pending heading and the last line name are members because they carry over from one
 * line to the next; Run resets them before the first line. A failed query is shown through the
 * host and ends the whole run.
 */
#include "maintenance/MissingPointsCheck.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"

#include <QHash>

#include <cmath>

namespace maintenance {

// Uses the same two fields as operator==, so equal keys hash alike. A field added to the
// comparison may be left out here, but one dropped from it must be dropped here too.
size_t ReceiverKeyHash::operator()(const ReceiverKey& key) const noexcept {
    return std::hash<std::int64_t>()(key.number) * 31u + size_t(qHash(key.index));
}

MissingPointsCheck::MissingPointsCheck(CzelmorApp& app, controls::ReportFile& report, CheckHost& host,
                                       bool countOnly)
    : m_app(app), m_report(report), m_host(host), m_countOnly(countOnly) {}

void MissingPointsCheck::write(const QString& text) {
    m_report.write(text);
}

std::vector<ReceiverKey> MissingPointsCheck::ExpectedPoints(const std::vector<Relation>& relations) {
    std::vector<ReceiverKey> keys;
    std::unordered_set<ReceiverKey, ReceiverKeyHash> seen;
    for (const Relation& relation : relations) {
        // Numbers are stored times 100, so a step of 100 is one point: 10100 to 10300 gives 10100,
        // 10200 and 10300. Both ends are included, and a range whose start lies above its end
        // gives nothing.
        for (std::int64_t number = relation.from; number <= relation.to; number += 100) {
            ReceiverKey key{number, relation.index};
            // The set only tells whether a key is new, while the vector keeps the order. After
            // 10100 to 10300, a range 10200 to 10400 with the same index adds just 10400.
            if (seen.insert(key).second) keys.push_back(std::move(key));
        }
    }
    return keys;
}

bool MissingPointsCheck::StoredNumber(int type, std::int64_t integer, double real, const QString& text,
                                      std::int64_t& number) {
    if (type == db::SQLITE_INTEGER) {
        number = integer;
        return true;
    }
    if (type == db::SQLITE_FLOAT) {
        // Below 9.0e15 a double holds every whole number exactly, so the cast neither rounds nor
        // overflows. A value such as 10100.5 is refused.
        if (!std::isfinite(real) || real != std::floor(real) || std::fabs(real) > 9.0e15) return false;
        number = std::int64_t(real);
        return true;
    }
    if (type != db::SQLITE_TEXT) return false;
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Whole-number text is tried first, so long numbers keep all their digits. Text such as
    // "10100.0" fails here and is read as a double below, giving 10100.
    const std::int64_t whole = trimmed.toLongLong(&ok);
    if (ok) {
        number = whole;
        return true;
    }
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15) return false;
    number = std::int64_t(value);
    return true;
}

CheckEnd MissingPointsCheck::Run() {
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Check points of X in S and R..."), 0, 26);
    progress->setPos(0);
    progress->setMessage(QStringLiteral("Check existence of receiver points..."));
    // Points into the guard that is local to Run, so checkLine may be called only while Run is
    // active.
    m_progress = &*progress;
    m_headingPending = true;
    m_lastLine.clear();
    // Outside separated mode there are no blocks to walk, and the run ends as completed with
    // nothing written.
    if (m_app.m_separated == 0) return CheckEnd::Completed;
    const QString linesSql =
        QStringLiteral("SELECT rowid, line FROM alines WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
    int steps = 0;
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::TwoD)) {
        m_app.MakeSps2DPath(int(file.first));
        if (!m_app.OpenSps2DDatabase(file.path)) return CheckEnd::Failed;
        // Only the ids of acquired lines are visited.
        std::vector<std::pair<std::int64_t, QString>> lines;
        {
            // The rows are copied out in a scope of their own, so this statement is gone before
            // checkLine starts its queries.
            Statement statement(*m_app.m_mainDb, linesSql);
            if (statement.ok()) statement.bindAll({std::int64_t(file.first), std::int64_t(file.last)});
            int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
            while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
                lines.emplace_back(statement.columnInt64(0), statement.columnText(1));
            if (rc != db::SQLITE_DONE) {
                m_host.showError(QStringLiteral("%1\n%2").arg(linesSql, statement.errorText()));
                return CheckEnd::Failed;
            }
        }
        for (const auto& [id, name] : lines)
            if (!checkLine(id, name)) return CheckEnd::Failed;
        // The bar has 26 steps; later blocks run on a full bar.
        if (steps < 26) {
            // With 30 blocks the first 26 move the bar and the last 4 only ask whether the user
            // cancelled. Cancelling takes effect between blocks, after the lines of the current
            // one are done.
            ++steps;
            if (!progress->step()) return CheckEnd::Cancelled;
        } else if (progress->cancelled()) {
            return CheckEnd::Cancelled;
        }
    }
    return CheckEnd::Completed;
}

bool MissingPointsCheck::checkLine(std::int64_t id, const QString& name) {
    CSqliteDB& sps = *m_app.m_sps2DDb;
    const QString idText = QString::number(id);
    std::vector<Relation> relations;
    {
        // The sort order decides the order of the report, since ExpectedPoints keeps points in the
        // order it first meets them.
        const QString sql =
            QStringLiteral("SELECT from_receiver,to_receiver,receiver_index FROM relations WHERE "
                           "id = ?%1 ORDER BY receiver_line_name, from_receiver, receiver_index")
                .arg(db::spsOwner::OwnLinesOnly(sps));
        Statement statement(sps, sql);
        if (statement.ok()) statement.bind(1, id);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            relations.push_back({app::IntegerValue(statement.columnText(0)),
                                 app::IntegerValue(statement.columnText(1)), statement.columnText(2)});
        if (rc != db::SQLITE_DONE) {
            m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
            return false;
        }
    }
    // Without relations no point is expected, so the receivers are not even queried.
    if (relations.empty()) return true;
    m_progress->setMessage(formatText("Create receiver list of line %1", {name}));
    const std::vector<ReceiverKey> expected = ExpectedPoints(relations);

    std::unordered_set<ReceiverKey, ReceiverKeyHash> stored;
    bool anyRow = false;
    m_app.m_sql = QStringLiteral("SELECT point_number, point_index FROM receivers WHERE id = ?%1")
                      .arg(db::spsOwner::OwnLinesOnly(sps));
    {
        Statement statement(sps, m_app.m_sql);
        if (statement.ok()) statement.bind(1, id);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
            // Set for a row even when its number is unreadable. The message about the absent table
            // is thus kept for lines with no receiver rows at all; otherwise the expected points
            // are compared as usual.
            anyRow = true;
            std::int64_t number = 0;
            if (StoredNumber(statement.columnType(0), statement.columnInt64(0), statement.columnDouble(0),
                             statement.columnText(0), number))
                stored.insert({number, statement.columnText(1)});
        }
        if (rc != db::SQLITE_DONE) {
            m_host.showError(QStringLiteral("%1\n%2").arg(m_app.m_sql, statement.errorText()));
            return false;
        }
    }
    if (!anyRow) {
        m_app.m_message = formatText("%1 line (id=%2) receiever table does not exists!\n", {name, idText});
        write(m_app.m_message + QLatin1Char('\n'));
        return true;
    }
    m_progress->setMessage(formatText("Check receiver points of line %1 in R", {name}));
    int missing = 0;
    for (const ReceiverKey& key : expected) {
        if (stored.count(key)) continue;
        if (!m_countOnly) {
            if (m_headingPending) {
                write(QStringLiteral("\n\nAz alábbi geofonpontok hiányoznak a vonal R táblájából.\n\n"));
                m_headingPending = false;
            }
            // Puts a blank line before the first point of a new line; m_lastLine changes only
            // after a point has been counted, so later points of the same line follow directly.
            if (name != m_lastLine) write(QStringLiteral("\n"));
            // The number is divided back by 100 for display, so 10150 prints as 101.50 in a field
            // 12 wide. Names longer than 15 characters are kept whole.
            write(QStringLiteral("%1 %2 %3\n")
                      .arg(name.rightJustified(15, QLatin1Char(' ')),
                           QString::asprintf("%12.2f", double(key.number) / 100.0), key.index));
        }
        ++missing;
        m_lastLine = name;
    }
    if (missing != 0) {
        // Reached with the heading still pending only when counting, because the full listing
        // writes its own heading at its first missing point. Either way it appears once per run.
        if (m_headingPending) {
            write(QStringLiteral(
                "\n\nAz alábbi listázott számú geofonpont hiányzik a vonal R táblájából.\n\n"));
            m_headingPending = false;
        }
        if (m_countOnly)
            write(QStringLiteral("%1 from %2 (id=%3)\n")
                      .arg(rightAligned5(QString::number(missing)), name, idText));
    }
    return true;
}

} // namespace maintenance
