/*
 * Runs small repairs and a listing over the main database, reached through m_app.m_mainDb. A
 * changing method opens a Transaction, works inside it and commits as its last database step, so
 * an early return leaves without a commit. CountWellsToTruncate and TruncateWellCoordinates use
 * the same condition, which lets a caller ask about the rows that the second call then changes.
 * SetYearOfLines first reads the projects into memory and then goes over that list twice, once for
 * each column it fills. The caller gets only how the work ended, since the error text has been
 * shown by then.
 */
#include "maintenance/MainDataFixes.h"

#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"

#include <vector>

namespace maintenance {

namespace {

// Integer division in SQLite drops the remainder toward zero, so 123456 gives 123450 and -127
// gives -120. The cast comes first because dividing a real number would keep its fraction. A value
// cut once comes out unchanged the next time, and NULL stays NULL.
const QString kTruncated = QStringLiteral("CAST(%1 AS INTEGER) / 10 * 10");

QString truncated(const char* column) {
    return kTruncated.arg(QString::fromLatin1(column));
}

// Pads on the left to 14 characters. Longer text is not cut, so it pushes the rest of its line to
// the right.
QString field(const QString& text) {
    return text.rightJustified(14, QLatin1Char(' '));
}

// One 2D project as read before the passes. The processor is kept as the stored value, so that it
// can be written into lines without a change of type.
struct Project {
    std::int64_t rowid = 0;
    QString number2;
    db::SqlValue processor;
    // False when the processor's text is empty; the processor pass then skips the project.
    bool hasProcessor = false;
};

// Exactly four ASCII digits: "2005" passes, "05/1" does not. isDigit also accepts the digits of
// other scripts, which the test against 127 shuts out. The range is not checked, so "0000" passes
// too.
bool isYear(const QString& text) {
    if (text.size() != 4) return false;
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return true;
}

} // namespace

MainDataFixes::MainDataFixes(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

bool MainDataFixes::CountWellsToTruncate(long long& wells) {
    QString message;
    // IS NOT compares NULL as a value: a NULL coordinate equals its NULL truncation and does not
    // count, where <> would give NULL. Keep this condition the same as the one in
    // TruncateWellCoordinates, or the number in the question no longer fits the change.
    const QString sql =
        QStringLiteral("SELECT count(*) FROM wells WHERE easting IS NOT %1 OR northing IS NOT %2")
            .arg(truncated("easting"), truncated("northing"));
    if (SpsMove::number(*m_app.m_mainDb, sql, {}, wells, message)) return true;
    m_host.showError(message);
    return false;
}

CheckEnd MainDataFixes::TruncateWellCoordinates() {
    CSqliteDB& db = *m_app.m_mainDb;
    // Declared before the transaction and so destroyed after it: on an early return the
    // transaction ends while the progress is still there.
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Truncating well's coordinates to 1 decimal..."), 0, 1);
    Transaction transaction(db);
    if (!transaction.ok()) {
        m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
        return CheckEnd::Failed;
    }
    QString message;
    // A well with one coordinate to cut gets both columns written, the other one with the value it
    // already has. A second run finds no row to change.
    const QString sql =
        QStringLiteral("UPDATE wells SET easting = %1, northing = %2 WHERE easting IS NOT %1 OR "
                       "northing IS NOT %2")
            .arg(truncated("easting"), truncated("northing"));
    if (!SpsMove::run(db, sql, {}, message)) {
        m_host.showError(message);
        return CheckEnd::Failed;
    }
    // Success is reported only after the commit; the returns above leave the transaction
    // uncommitted.
    if (transaction.commit() != 0) {
        m_host.showError(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
        return CheckEnd::Failed;
    }
    progress->step();
    return CheckEnd::Completed;
}

CheckEnd MainDataFixes::ListIntervals(controls::ReportFile& report, const QString& table,
                                      const QString& countryRowid) {
    CSqliteDB& db = *m_app.m_mainDb;
    const QString projections = QStringLiteral("SELECT rowid FROM projections WHERE country_id = ? ");
    Statement projection(db, projections);
    projection.bindAll({countryRowid});
    // A statement that could not be prepared is never stepped. SQLITE_MISUSE stands in for its
    // result, so the test below treats it as a failure. SQLITE_DONE is no failure here: the
    // country just has no projection.
    const int found = projection.ok() ? projection.step() : db::SQLITE_MISUSE;
    if (found != db::SQLITE_ROW && found != db::SQLITE_DONE) {
        m_host.showError(QStringLiteral("%1\n%2").arg(projections, projection.errorText()));
        return CheckEnd::Failed;
    }
    // Only the first projection of the country.
    const db::SqlValue projectionId = found == db::SQLITE_ROW ? db::SqlValue(projection.columnInt64(0))
                                                              : db::SqlValue(QString(QLatin1String("")));
    // The table name is one of the program's own two. A border is listed as stored; a river by its
    // points' serial numbers, as the map joins them (a point replaced by a later import is a new row).
    const bool rivers = table == QLatin1String("rivers");
    // The loop below starts a new interval at each change of interval_id, so the rows of one
    // interval must come one after another. Ordering by rowid keeps a border's stored order, and
    // an interval whose rows are interrupted by another is listed in several parts.
    const QString sql =
        QStringLiteral("SELECT interval_id, easting, northing FROM %1 WHERE projection_id == ? ORDER BY %2")
            .arg(rivers ? QStringLiteral("rivers") : QStringLiteral("borders"),
                 rivers ? QStringLiteral("interval_id, river_id, rowid") : QStringLiteral("rowid"));
    Statement rows(db, sql);
    rows.bindAll({projectionId});
    // Written before the first row is read, so the headings stand in the report even when the
    // query fails. (0) marks the first point of an interval and (n) its last.
    report.write(field(QStringLiteral("interval_id")) + field(QStringLiteral("#ofpoints")) +
                 field(QStringLiteral("easting(0)")) + field(QStringLiteral("northing(0)")) +
                 field(QStringLiteral("easting(n)")) + field(QStringLiteral("northing(n)")) +
                 QLatin1Char('\n'));
    QString interval;
    QString firstEasting;
    QString firstNorthing;
    QString lastEasting;
    QString lastNorthing;
    long long points = 0;
    // Writes the interval gathered so far. The ends are compared as text: points (100, 200), (150,
    // 250), (100, 200) give 3 points and no mark, while a last point of (100, 210) adds "!!!".
    const auto close = [&] {
        QString line = field(interval) + field(QString::number(points)) + field(firstEasting) +
                       field(firstNorthing) + field(lastEasting) + field(lastNorthing) + QLatin1Char(' ');
        // An interval that does not end where it starts.
        if (firstEasting != lastEasting || firstNorthing != lastNorthing) line += QStringLiteral("!!!");
        report.write(line + QLatin1Char('\n'));
    };
    int rc = rows.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    bool first = true;
    while (rows.ok() && (rc = rows.step()) == db::SQLITE_ROW) {
        const QString id = rows.columnText(0);
        // The flag is needed because interval starts out empty: a first row with an empty id would
        // otherwise look like a continuation and its first point would not be kept.
        if (first || id != interval) {
            if (!first) close();
            first = false;
            interval = id;
            firstEasting = rows.columnText(1);
            firstNorthing = rows.columnText(2);
            points = 0;
        }
        ++points;
        // Overwritten at each row, so that at the change of interval these hold its last point. An
        // interval of one point starts and ends there.
        lastEasting = rows.columnText(1);
        lastNorthing = rows.columnText(2);
    }
    // Intervals closed before the failure stay in the report; the one being read is not written.
    if (rc != db::SQLITE_DONE) {
        m_host.showError(QStringLiteral("%1\n%2").arg(sql, rows.errorText()));
        return CheckEnd::Failed;
    }
    // No change of id follows the last interval, so it is closed here. Without rows this writes
    // one line with an empty id and 0 points.
    close();
    return CheckEnd::Completed;
}

MainDataFixes::YearsOutcome MainDataFixes::SetYearOfLines() {
    YearsOutcome outcome;
    CSqliteDB& db = *m_app.m_mainDb;
    const QString sql = QStringLiteral(
        "SELECT rowid, projectnumber2, processor_id FROM projects WHERE projectnumber1 LIKE ('2%')");
    std::vector<Project> projects;
    {
        Statement query(db, sql);
        int rc = query.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        // The list is filled completely, and the SELECT ends with this block, before the first
        // update begins.
        while (query.ok() && (rc = query.step()) == db::SQLITE_ROW)
            projects.push_back({query.columnInt64(0), query.columnText(1), query.columnValue(2),
                                !query.columnText(2).isEmpty()});
        if (rc != db::SQLITE_DONE) {
            m_host.showError(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
            return outcome;
        }
    }
    // One pass over the projects in its own transaction. The count grows with each update, so it
    // holds only when the pass returns true: after a false the updates it counted were not
    // committed.
    const auto pass = [&](const QString& update, bool years, long long& count) {
        Transaction transaction(db);
        if (!transaction.ok()) {
            m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
            return false;
        }
        Statement statement(db, update);
        if (!statement.ok()) {
            m_host.showError(QStringLiteral("%1\n%2").arg(update, statement.errorText()));
            return false;
        }
        for (const Project& project : projects) {
            db::SqlValue newValue;
            if (years) {
                // An empty number is passed over silently, while one that does not start with a
                // year is noted for the message. For example, "2005/12" gives 2005, and "AB/12"
                // goes to skipped.
                if (project.number2.isEmpty()) continue;
                const QString year = project.number2.left(4);
                if (!isYear(year)) {
                    outcome.skipped.append(project.number2);
                    continue;
                }
                newValue = std::int64_t(year.toLongLong());
            } else {
                if (!project.hasProcessor) continue;
                newValue = project.processor;
            }
            statement.bindAll({newValue, project.rowid});
            if (statement.exec() != 0) {
                m_host.showError(QStringLiteral("%1\n%2").arg(update, statement.errorText()));
                return false;
            }
            count += db.Changes();
        }
        if (transaction.commit() != 0) {
            m_host.showError(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
            return false;
        }
        return true;
    };
    // Only lines without a year are touched, so a year already entered is kept and a repeated run
    // fills just what is still empty.
    outcome.yearsDone =
        pass(QStringLiteral("UPDATE lines SET year = ? WHERE project_id = ? AND (year IS NULL OR "
                            "year = '')"),
             true, outcome.years);
    // A failed year pass ends the work. If the processor pass fails instead, the years stay, as
    // their transaction has been committed.
    if (!outcome.yearsDone) return outcome;
    outcome.processorsDone = pass(QStringLiteral("UPDATE lines SET processor_id = ? WHERE project_id = ? AND "
                                                 "(processor_id IS NULL OR processor_id = '')"),
                                  false, outcome.processors);
    return outcome;
}

// Meant for an outcome with yearsDone set. The skipped numbers are listed as they were met, so a
// number shared by two projects appears twice.
QString MainDataFixes::YearsMessage(const YearsOutcome& outcome) {
    QString text = formatText("%1 processed lines 'year' field is updated", {QString::number(outcome.years)});
    if (!outcome.skipped.isEmpty())
        text += formatText("\nLeft out, their projectnumber2 does not start with a year: %1",
                           {outcome.skipped.join(QStringLiteral(", "))});
    return text;
}

QString MainDataFixes::ProcessorsMessage(const YearsOutcome& outcome) {
    return formatText("%1 processed lines 'procdessor_id' field is updated",
                      {QString::number(outcome.processors)});
}

} // namespace maintenance
