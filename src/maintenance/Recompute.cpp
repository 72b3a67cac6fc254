/*
 * Recalculates stored figures in the main database: alines from the 2D SPS files, lines from their
 * CDP coordinates, and lines from the acquired line they refer to. These three jobs first read
 * their whole list of rows, then update row by row through a Batch, so a failure costs no more
 * than the open batch. A fourth job overwrites the line names inside the separate SPS block files,
 * with one transaction per file. Errors are shown through m_host as they occur, while the
 * RecomputeOutcome carries how the run ended, the count of updates, the entries left out and the
 * closing text.
 */
#include "maintenance/Recompute.h"

#include "app/MissingSpsFiles.h"
#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "platform/RunClosing.h"

#include <QByteArray>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace maintenance {

namespace {

// The number a "%.Nf" text of value stands for: what a column gets from that text.
double roundedAs(const char* format, double value) {
    // The detour over text makes the stored number equal to the printed one: 12.3456 with "%.2f"
    // becomes "12.35" and then 12.35.
    return QString::asprintf(format, value).toDouble();
}

// Whole lines committed together: a batch opens with the first line written into it and is committed
// after kBatchLines lines, at the end and after a Cancel; a failure rolls the open batch back.
class Batch {
public:
    Batch(CSqliteDB& db, std::function<void(const QString&, const QString&)> error)
        : m_db(db), m_error(std::move(error)) {}

    // Opens a batch unless one is open; false after a failed BEGIN (shown).
    bool open() {
        // Callers ask before each line they write, so an open batch is simply kept.
        if (m_transaction) return true;
        m_transaction = std::make_unique<Transaction>(m_db);
        if (m_transaction->ok()) return true;
        // The error text comes from the transaction, so it has to be read before the reset
        // destroys it.
        m_error(QStringLiteral("BEGIN"), m_transaction->errorText());
        m_transaction.reset();
        return false;
    }
    // One more line written; commits a full batch. False after a failed COMMIT (shown).
    bool lineDone() {
        // Counting before the test puts the commit on line kBatchLines of the batch, not on the
        // one after it.
        ++m_pending;
        return m_pending >= Recompute::kBatchLines ? commit() : true;
    }
    bool commit() {
        // No open batch counts as success. This covers a run that wrote nothing and one whose last
        // line had just filled and committed its batch.
        if (!m_transaction) return true;
        const int rc = m_transaction->commit();
        const QString failure = m_transaction->errorText();
        // The transaction goes away whether the commit worked or not, so the next open() begins a
        // new one. Its error text was copied above for that reason.
        m_transaction.reset();
        if (rc != 0) {
            m_pending = 0;
            m_error(QStringLiteral("COMMIT"), failure);
            return false;
        }
        // m_committed grows only here, after a successful COMMIT, so the number told to the user
        // never includes lines that were rolled back.
        m_committed += m_pending;
        m_pending = 0;
        return true;
    }
    void rollback() {
        // Dropping the transaction without a commit undoes the batch. m_committed stays as it is,
        // so committed() can still be read afterwards.
        m_transaction.reset();
        m_pending = 0;
    }
    // Whether the engine still holds the batch open (a severe error may have rolled it back already).
    bool stillOpen() const {
        // SQLite's autocommit flag is 0 inside a transaction and becomes nonzero once the engine
        // has rolled it back. If the function is not available the answer is false, which makes
        // the caller end the run.
        const db::SqliteApi* api = m_db.Api();
        return m_transaction && m_db.m_db && api && api->get_autocommit &&
               api->get_autocommit(m_db.m_db) == 0;
    }
    int committed() const { return m_committed; }

private:
    CSqliteDB& m_db;
    std::function<void(const QString&, const QString&)> m_error;
    std::unique_ptr<Transaction> m_transaction;
    int m_pending = 0;
    int m_committed = 0;
};

QString failureMessage(int committed) {
    return formatText("%1 lines were updated before the failure; the others are unchanged.",
                      {QString::number(committed)});
}

// The closing text of a run a Cancel stopped: how far it got (reached: the lines taken up before it), or
// done after a Cancel that came after the last line.
QString cancelledMessage(int committed, std::size_t lines, int reached, const QString& done) {
    const platform::RunTally tally{int(lines), committed, reached, true, QString()};
    if (!platform::stoppedShort(tally)) return done;
    return platform::runClosingHead(
        tally, {QStringLiteral("line"), QStringLiteral("lines"), QStringLiteral("updated")});
}

// The closing text with the lines left out listed under it.
QString withSkipped(const QString& closing, const QStringList& skipped) {
    if (skipped.isEmpty()) return closing;
    return closing + QStringLiteral("\n\nNot updated:\n") + skipped.join(QLatin1Char('\n'));
}

} // namespace

Recompute::Recompute(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

void Recompute::showStatementError(const QString& sql, const QString& message) {
    // Both texts go in with one arg() call on purpose: the SPS queries arrive here with their own
    // %1 still in them, and a second arg() call would put the message into that place.
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, message));
}

int Recompute::RoundGfpGap(double gap) {
    // From 10 upwards the gap goes to the nearest multiple of 5, below that to the nearest whole
    // number. So 12.4 gives int(14.9 / 5) * 5 = 10, 12.5 gives 15, and 9.6 gives 10.
    if (gap >= 10.0) return int((gap + 2.5) / 5.0) * 5;
    return int(gap + 0.5);
}

double Recompute::MeanGap(const std::vector<Point>& points, double scale) {
    // Averages the distance per point number over neighbouring points, so a jump in the numbering
    // does not widen the gap. Points 100 at (0,0), 102 at (30,40) and 103 at (30,60) give 50 / 2 =
    // 25 and 20 / 1 = 20, a mean of 22.5 with scale 1. Each pair weighs the same, however large
    // its step.
    double sum = 0.0;
    int pairs = 0;
    // Written as k + 1 < size() because size() - 1 would wrap around to a huge value for an empty
    // vector.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        // The step keeps its sign, so a pair whose numbers run downwards adds a negative share.
        // The order of the points therefore matters.
        const long long step = points[k + 1].number - points[k].number;
        // Two rows of one number have no step to divide by; they do not count in the mean.
        if (step == 0) continue;
        const double de = points[k + 1].easting - points[k].easting;
        const double dn = points[k + 1].northing - points[k].northing;
        sum += std::sqrt(de * de + dn * dn) / double(step) * scale;
        ++pairs;
    }
    // With fewer than two points, or when the neighbours all share one number, there is no pair
    // and the gap is 0.
    return pairs == 0 ? 0.0 : sum / pairs;
}

// ----- acquired-line statistics from the 2D SPS files

RecomputeOutcome Recompute::CalculateAlinesGfps() {
    // For each acquired line, runs five queries on the SPS file that holds it and writes the
    // results to its alines row. Lines are matched by alines.rowid, which is bound to the id
    // column of the SPS tables.
    RecomputeOutcome outcome;
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Updateing alines gfp min-max values from SPS files ....."), 0, 0);
    struct Line {
        std::int64_t rowid;
        QString name;
    };
    std::vector<Line> lines;
    {
        const QString sql = QStringLiteral("SELECT rowid, line FROM alines ORDER BY rowid");
        Statement statement(*m_app.m_mainDb, sql);
        // A statement that failed to prepare starts as SQLITE_MISUSE, so the loop is not entered
        // and the one test against SQLITE_DONE below reports both a failed prepare and a failed
        // step.
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            lines.push_back({statement.columnInt64(0), statement.columnText(1)});
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, statement.errorText());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
    }
    progress->start(formatText("Updateing %1 accquired line's gfp parameteres from SPS files..",
                               {QString::number(lines.size())}),
                    0, int(lines.size()));

    // In the five SPS queries the ? is the line id bound later, and the %1 right behind it is
    // where SpsStatements::own inserts a further condition. The two do not form a numbered
    // parameter. Grouping counts a record once, however many relation rows it has: record numbers
    // 1, 1, 2 count as 2.
    const QString countSql = QStringLiteral("SELECT count(*) FROM (SELECT field_record_number FROM relations "
                                            "WHERE id = ?%1 GROUP BY field_record_number)");
    const QString tracesSql = QStringLiteral("SELECT max(to_channel) FROM relations WHERE id = ?%1");
    // One row comes back for each point number, so receivers.size() below is the number of
    // distinct points. Comparing point_code with != also drops rows where it is NULL, here and in
    // the min and max queries.
    const QString receiversSql =
        QStringLiteral("SELECT point_number,easting,northing FROM receivers WHERE id = ?%1 "
                       "AND point_code != 'KL' GROUP BY point_number");
    const QString minSql =
        QStringLiteral("SELECT min( point_number ) FROM receivers WHERE id = ?%1 AND point_code != 'KL'");
    const QString maxSql =
        QStringLiteral("SELECT max( point_number ) FROM receivers WHERE id = ?%1 AND point_code!='KL'");
    const QString updateSql =
        QStringLiteral("UPDATE alines SET numberofrecords = ?, tracesperrecord = ?, numberofgfps = ?, "
                       "mingfp = ?, maxgfp = ?, gfpgap = ? WHERE rowid = ?");
    Statement update(*m_app.m_mainDb, updateSql);
    if (!update.ok()) {
        showStatementError(updateSql, update.errorText());
        outcome.end = CheckEnd::Failed;
        return outcome;
    }
    Batch batch(*m_app.m_mainDb,
                [this](const QString& sql, const QString& text) { showStatementError(sql, text); });
    auto fail = [&] {
        // The rollback comes first, and the count reported afterwards is that of the batches
        // already committed.
        batch.rollback();
        outcome.end = CheckEnd::Failed;
        outcome.updated = batch.committed();
        outcome.message = failureMessage(batch.committed());
        return outcome;
    };

    const bool separated = m_app.m_separated != 0;
    // The statements on the open SPS file; made again when the next block's file is opened.
    struct SpsStatements {
        // The order of the members follows spsSql[0] to spsSql[4] and the choice by k in the loop
        // below. All three must change together, or an error would be shown with the wrong SQL.
        Statement count, traces, receivers, min, max;
        explicit SpsStatements(CSqliteDB& db, const QString* sql)
            : count(db, own(db, sql[0])), traces(db, own(db, sql[1])), receivers(db, own(db, sql[2])),
              min(db, own(db, sql[3])), max(db, own(db, sql[4])) {}
        // A line another main database wrote into the file reads as having no rows.
        static QString own(CSqliteDB& db, const QString& sql) {
            return sql.arg(db::spsOwner::OwnLinesOnly(db));
        }
    };
    const QString spsSql[5] = {countSql, tracesSql, receiversSql, minSql, maxSql};
    std::unique_ptr<SpsStatements> sps;
    QString openName = separated ? QString() : QStringLiteral("united");
    QString missingName;
    // A united file that stayed closed since the start (refused) is tried once more: while it cannot be
    // read, nothing is computed and the run says why, rather than calling the file missing.
    if (const QString notRead = separated ? QString() : app::UnitedSpsNotRead(m_app, db::SpsKind::TwoD);
        !notRead.isEmpty()) {
        m_host.showError(notRead);
        outcome.end = CheckEnd::Failed;
        outcome.message = failureMessage(0);
        return outcome;
    }
    // A united file missing since the start is not made: no line is read from it.
    const bool unitedMissing = !separated && !m_app.m_sps2DDb->IsOpen();
    if (!separated && !unitedMissing) sps = std::make_unique<SpsStatements>(*m_app.m_sps2DDb, spsSql);
    // A line that never had SPS imported has nothing to count and is not missing; one whose figures came
    // from the missing file keeps them and is named.
    const auto skip = [&](const Line& line, const QString& name) {
        if (!m_app.SpsFileNeverMade(db::SpsKind::TwoD, QString::number(line.rowid)))
            outcome.skipped.append(app::MissingSpsFileEntry(line.name, name));
    };

    int reached = 0;
    for (const Line& line : lines) {
        // Skipped lines and lines without records count as reached too, so this number can be
        // higher than that of the updated lines.
        ++reached;
        if (unitedMissing) {
            skip(line, QLatin1String(db::kUnitedSps2DName));
            continue;
        }
        if (separated) {
            // A row id that does not fit a positive int is mapped to block 0 instead of being cut
            // to some other block's number.
            const int blockId = line.rowid < 1 || line.rowid > INT_MAX ? 0 : int(line.rowid);
            const QString name = db::SpsBlockFileName(db::SpsKind::TwoD, blockId);
            // A name just found missing is not looked up again, and neither is the file already
            // open. For other names MakeSps2DPath has to run before the open below, which takes
            // its path from m_sps2DPath.
            if (name == missingName || (name != openName && !m_app.MakeSps2DPath(blockId))) {
                // Only existing block files are read; the line keeps its figures.
                missingName = name;
                skip(line, name);
                continue;
            }
            if (name != openName) {
                // The statements were prepared on the connection that is about to change files, so
                // they must be gone before the open. openName stays empty until the new file is
                // open.
                sps.reset();
                openName.clear();
                if (!m_app.OpenSps2DDatabase(m_app.m_sps2DPath)) return fail();
                openName = name;
                sps = std::make_unique<SpsStatements>(*m_app.m_sps2DDb, spsSql);
            }
        }
        // Preparation is checked before any of the five is used, so a bad statement is reported
        // with its own SQL and not as a failed step.
        for (int k = 0; k < 5; ++k) {
            Statement& statement = k == 0   ? sps->count
                                   : k == 1 ? sps->traces
                                   : k == 2 ? sps->receivers
                                   : k == 3 ? sps->min
                                            : sps->max;
            if (!statement.ok()) {
                showStatementError(spsSql[k], statement.errorText());
                return fail();
            }
        }
        auto single = [&](Statement& statement, const QString& sql, QString& cell) {
            // SQLite refuses a bind on a statement that has been stepped and not reset, so the
            // reset must come first. A query without a row is no error; it leaves the cell empty.
            statement.reset();
            statement.bind(1, line.rowid);
            const int rc = statement.step();
            if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
                showStatementError(sql, statement.errorText());
                return false;
            }
            cell = rc == db::SQLITE_ROW ? statement.columnText(0) : QString();
            return true;
        };
        QString cell;
        if (!single(sps->count, countSql, cell)) return fail();
        const long long records = app::IntegerValue(cell);
        // A line without records keeps its old figures and is not listed as skipped. The remaining
        // queries are saved as well.
        if (records == 0) continue;
        if (!single(sps->traces, tracesSql, cell)) return fail();
        const long long traces = app::IntegerValue(cell);

        std::vector<Point> receivers;
        {
            Statement& statement = sps->receivers;
            statement.reset();
            statement.bind(1, line.rowid);
            int rc;
            while ((rc = statement.step()) == db::SQLITE_ROW) {
                // Receiver coordinates count in whole metres.
                const long long easting =
                    app::IntegerValue(statement.columnText(1)) / m_app.m_coordinateFactor;
                const long long northing =
                    app::IntegerValue(statement.columnText(2)) / m_app.m_coordinateFactor;
                receivers.push_back(
                    {app::IntegerValue(statement.columnText(0)), double(easting), double(northing)});
            }
            if (rc != db::SQLITE_DONE) {
                showStatementError(receiversSql, statement.errorText());
                return fail();
            }
        }
        // The scale of 100 turns a distance of 50 between points 100 and 102 into 2500. The mean
        // passes through float, with about seven significant digits, before "%.2f" rounds it.
        const float gap = float(MeanGap(receivers, 100.0));
        if (!single(sps->min, minSql, cell)) return fail();
        const long long minimum = app::IntegerValue(cell);
        if (!single(sps->max, maxSql, cell)) return fail();
        const long long maximum = app::IntegerValue(cell);

        // Opened only when a line is ready to be written, so a run that finds nothing to update
        // begins no transaction.
        if (!batch.open()) return fail();
        update.reset();
        update.bindAll({std::int64_t(records), std::int64_t(traces), std::int64_t(receivers.size()),
                        std::int64_t(minimum), std::int64_t(maximum), roundedAs("%.2f", double(gap)),
                        line.rowid});
        if (update.exec() != 0) {
            showStatementError(updateSql, update.errorText());
            return fail();
        }
        if (!batch.lineDone()) return fail();
        // Only a written line gets here, so lines passed over above neither move the bar nor
        // notice a Cancel. The line just written still counts, because the commit after the loop
        // also runs after a Cancel.
        if (!progress->step()) {
            outcome.end = CheckEnd::Cancelled;
            break;
        }
    }
    if (!batch.commit()) return fail();
    outcome.updated = batch.committed();
    const QString done = QStringLiteral("Setting alines numberofrecords, tracesperrecord,mingfp,maxgfp,"
                                        "gfpgap from SPS files is completed.");
    outcome.message = withSkipped(outcome.end == CheckEnd::Cancelled
                                      ? cancelledMessage(outcome.updated, lines.size(), reached, done)
                                      : done,
                                  outcome.skipped);
    return outcome;
}

// ----- processed-line CDP statistics from the CDP coordinates

RecomputeOutcome Recompute::CalculateLinesCdps() {
    // Stores for each processed line the number of its CDP coordinates, their mean gap and the
    // lowest and highest CDP number. A line without coordinates is written too, with zeros in all
    // four columns, unlike an acquired line without records.
    RecomputeOutcome outcome;
    std::vector<std::int64_t> lines;
    {
        const QString sql = QStringLiteral("SELECT rowid FROM lines ORDER BY rowid");
        Statement statement(*m_app.m_mainDb, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            lines.push_back(statement.columnInt64(0));
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, statement.errorText());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
    }
    m_app.m_message = formatText("Updateing cdp information of %1 lines...", {QString::number(lines.size())});
    ProgressGuard progress(m_host.createProgress());
    progress->start(m_app.m_message, 0, int(lines.size()));

    const QString cdpSql =
        QStringLiteral("SELECT cdpnumber, easting,northing FROM cdpcoords WHERE line_id = ? ORDER BY rowid");
    const QString updateSql = QStringLiteral(
        "UPDATE lines SET cdpcoords = ?, cdpgap = ?, firstcdp = ?, lastcdp = ? WHERE rowid = ?");
    Statement cdps(*m_app.m_mainDb, cdpSql);
    Statement update(*m_app.m_mainDb, updateSql);
    for (Statement* statement : {&cdps, &update}) {
        if (!statement->ok()) {
            showStatementError(statement->sql(), statement->errorText());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
    }
    Batch batch(*m_app.m_mainDb,
                [this](const QString& sql, const QString& text) { showStatementError(sql, text); });
    auto fail = [&] {
        batch.rollback();
        outcome.end = CheckEnd::Failed;
        outcome.updated = batch.committed();
        outcome.message = failureMessage(batch.committed());
        return outcome;
    };
    const double factor = m_app.m_coordinateFactor;
    std::vector<Point> points;
    int reached = 0;
    for (const std::int64_t rowid : lines) {
        // Here the step comes before the work, so the line at which a Cancel is seen is neither
        // changed nor counted in reached.
        if (!progress->step()) {
            outcome.end = CheckEnd::Cancelled;
            break;
        }
        ++reached;
        points.clear();
        cdps.reset();
        cdps.bind(1, rowid);
        int rc;
        while ((rc = cdps.step()) == db::SQLITE_ROW)
            points.push_back({app::IntegerValue(cdps.columnText(0)),
                              app::LeadingNumber(cdps.columnText(1)) / factor,
                              app::LeadingNumber(cdps.columnText(2)) / factor});
        if (rc != db::SQLITE_DONE) {
            showStatementError(cdpSql, cdps.errorText());
            return fail();
        }
        // The points come in rowid order, not by number, so both ends have to be searched for:
        // 205, 201, 210 give 201 and 210. The k == 0 test replaces the starting zeros, which would
        // otherwise win as the lowest number.
        long long first = 0;
        long long last = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            if (k == 0 || points[k].number < first) first = points[k].number;
            if (k == 0 || points[k].number > last) last = points[k].number;
        }
        const double gap = MeanGap(points, 1.0);
        if (!batch.open()) return fail();
        update.reset();
        update.bindAll({std::int64_t(points.size()), roundedAs("%.1f", gap), std::int64_t(first),
                        std::int64_t(last), rowid});
        if (update.exec() != 0) {
            // The failed line keeps its figures; the others go on unless the engine ended the batch.
            showStatementError(updateSql, update.errorText());
            // If the engine has ended the transaction, the earlier lines of this batch are lost
            // with it. Going on would count them as updated, so the run fails instead.
            if (!batch.stillOpen()) return fail();
            // Leaves out lineDone(), so the failed line is not counted in the batch.
            continue;
        }
        if (!batch.lineDone()) return fail();
    }
    if (!batch.commit()) return fail();
    outcome.updated = batch.committed();
    const QString done = QStringLiteral("completed");
    outcome.message = outcome.end == CheckEnd::Cancelled
                          ? cancelledMessage(outcome.updated, lines.size(), reached, done)
                          : done;
    return outcome;
}

// ----- processed lines take the figures of their acquired line

RecomputeOutcome Recompute::SetLinesGfpsFromAlines() {
    // Copies four figures unchanged from alines and the gap rounded by RoundGfpGap. There is no
    // progress window here, hence no Cancel. Lines whose aline_id is empty or NULL are filtered
    // out by the query and are not reported.
    RecomputeOutcome outcome;
    const QString sql = QStringLiteral(
        "SELECT l.rowid, l.line, l.aline_id, a.rowid, a.numberofrecords, a.numberofgfps, a.mingfp, a.maxgfp, "
        "a.gfpgap FROM lines l LEFT JOIN alines a ON a.rowid = l.aline_id WHERE l.aline_id != '' "
        "ORDER BY l.rowid");
    const QString updateSql = QStringLiteral("UPDATE lines SET numberofrecords = ?, numberofgfps = ?, mingfp "
                                             "= ?, maxgfp = ?, gfpgap = ? WHERE rowid = ?");
    struct Row {
        std::int64_t rowid;
        std::vector<db::SqlValue> figures;
        int gap;
    };
    std::vector<Row> rows;
    {
        Statement statement(*m_app.m_mainDb, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
            const QString name = statement.columnText(1);
            // Column 3 is a.rowid, which is NULL only when the LEFT JOIN found no acquired line.
            // An inner join would drop such lines without a word.
            if (statement.columnType(3) == db::SQLITE_NULL) {
                outcome.skipped.append(
                    formatText("%1: acquired line %2 does not exist", {name, statement.columnText(2)}));
                continue;
            }
            // The gap is stored as a rounded whole number here, so 37.6 in alines becomes 40 in
            // lines.
            Row row{statement.columnInt64(0), {}, RoundGfpGap(app::LeadingNumber(statement.columnText(8)))};
            bool empty = false;
            // Columns 4 to 7 are the record count, point count, lowest and highest point, in the
            // order of the first four placeholders of updateSql. The gap in column 8 is not part
            // of this test.
            for (int c = 4; c < 8; ++c) {
                if (statement.columnText(c).trimmed().isEmpty()) empty = true;
                row.figures.push_back(statement.columnValue(c));
            }
            // One empty figure is enough to leave the whole line alone, so a line never gets a mix
            // of new and old figures.
            if (empty) {
                outcome.skipped.append(
                    formatText("%1: acquired line %2 has no figures", {name, statement.columnText(2)}));
                continue;
            }
            rows.push_back(std::move(row));
        }
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, statement.errorText());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
    }
    Statement update(*m_app.m_mainDb, updateSql);
    if (!update.ok()) {
        showStatementError(updateSql, update.errorText());
        outcome.end = CheckEnd::Failed;
        return outcome;
    }
    Batch batch(*m_app.m_mainDb,
                [this](const QString& s, const QString& text) { showStatementError(s, text); });
    auto fail = [&] {
        batch.rollback();
        outcome.end = CheckEnd::Failed;
        outcome.updated = batch.committed();
        outcome.message = failureMessage(batch.committed());
        return outcome;
    };
    for (const Row& row : rows) {
        if (!batch.open()) return fail();
        update.reset();
        update.bindAll({row.figures[0], row.figures[1], row.figures[2], row.figures[3], std::int64_t(row.gap),
                        row.rowid});
        // Unlike in CalculateLinesCdps, one failed update ends the run and rolls the open batch
        // back.
        if (update.exec() != 0) {
            showStatementError(updateSql, update.errorText());
            return fail();
        }
        if (!batch.lineDone()) return fail();
    }
    if (!batch.commit()) return fail();
    outcome.updated = batch.committed();
    outcome.message = withSkipped(
        QStringLiteral("lines.numberofrecords,numberofgfps,mingfp,maxgfp,gfpgap is set from alines"),
        outcome.skipped);
    return outcome;
}

// ----- 2D SPS line numbers

RecomputeOutcome Recompute::SetLineNumbersToOne() {
    // Despite the name, the value written is 100. Each file has its own transaction, so files
    // committed before a failure or a Cancel stay changed.
    RecomputeOutcome outcome;
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Updateing 2D line names..."), 0, 13);
    // Only separate block files are handled. With a united file the outcome goes back as it was
    // constructed, and the guard closes the window.
    if (m_app.m_separated == 0) return outcome;
    const char* const statements[] = {"UPDATE receivers SET line_name=100",
                                      "UPDATE sources SET line_name=100",
                                      "UPDATE relations SET source_line_name=100, receiver_line_name=100"};
    int steps = 0;
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::TwoD)) {
        if (!m_app.OpenSps2DDatabase(file.path)) {
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
        // A copy beside the main database that wrote the files changes none of them.
        if (const platform::Status writable = m_app.MayWriteSps(file.path); !writable) {
            m_host.showError(writable.message());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
        // The bar has 13 steps; later files run on a full bar.
        if (steps < 13) {
            // With 20 files, the first 13 step the bar and the other 7 only ask cancelled(). Both
            // checks come before the transaction, so a Cancel never leaves a file half changed.
            ++steps;
            if (!progress->step()) {
                outcome.end = CheckEnd::Cancelled;
                return outcome;
            }
        } else if (progress->cancelled()) {
            outcome.end = CheckEnd::Cancelled;
            return outcome;
        }
        CSqliteDB& sps = *m_app.m_sps2DDb;
        // The exclusion of the lines left goes with the repair of the file, after its transaction.
        struct LeftForgotten {
            CSqliteDB& db;
            ~LeftForgotten() { db::spsOwner::ForgetLeft(db); }
        } forgotten{sps};
        // Declared after forgotten and therefore destroyed before it: on every way out the
        // transaction ends first, and ForgetLeft runs after that.
        Transaction transaction(sps);
        if (!transaction.ok()) {
            m_host.showError(QStringLiteral("sps2D: BEGIN\n%1").arg(transaction.errorText()));
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
        // Only this main database's own lines are repaired: the others are left as they are and listed.
        std::vector<db::spsOwner::LeftLine> left;
        // The UPDATE statements have no WHERE of their own, so keeping other databases' lines out
        // of them rests on this marking, which must come before them in the same transaction.
        if (const platform::Status owned = db::spsOwner::MarkFileLeaving(sps, *m_app.m_mainDb, left); !owned) {
            m_host.showError(owned.message());
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
        for (const db::spsOwner::LeftLine& line : left)
            outcome.skipped.append(line.text);
        // The list grows over all files and the message is rebuilt from it each time, so a later
        // failure or Cancel still returns the lines named so far.
        if (!outcome.skipped.isEmpty())
            outcome.message = formatText("These lines were left as they are:\n\n%1",
                                         {outcome.skipped.join(QStringLiteral("\n\n"))});
        for (const char* statement : statements) {
            if (sps.Execute(QString::fromLatin1(statement)) != 0) {
                m_host.showError(
                    QStringLiteral("sps2D: %1\n%2").arg(QString::fromLatin1(statement), sps.m_errorText));
                outcome.end = CheckEnd::Failed;
                return outcome;
            }
        }
        if (transaction.commit() != 0) {
            m_host.showError(QStringLiteral("sps2D: COMMIT\n%1").arg(transaction.errorText()));
            outcome.end = CheckEnd::Failed;
            return outcome;
        }
        // Counts files, not lines, and only those whose commit succeeded.
        ++outcome.updated;
    }
    return outcome;
}

} // namespace maintenance
